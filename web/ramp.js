// The SN ramp of the window: an upward and a downward timer that step the
// signal-noise ratio field by the step field and redraw, each ending itself
// before the ratio would pass 100 or 0; stop ends both. The ratio lives only
// in its field: each tick reads it (and the step) again, so a value typed
// during a ramp is where the next step starts from. Ratio, step and bounds
// are 32-bit integers whose sums wrap.

const wrap = (n) => n | 0;

export class Ramp {
  // readInteger(id) reads a field as the window does (throws with its
  // message); writeSn(n) writes the ratio field; draw() runs the draw command
  // of the current type; focus(id) moves the keyboard focus; report(error)
  // shows a failure.
  constructor({ readInteger, writeSn, draw, focus, report }) {
    Object.assign(this, { readInteger, writeSn, draw, focus, report });
    this.timers = { up: { id: null, interval: null }, down: { id: null, interval: null } };
  }

  running(direction) { return this.timers[direction].interval !== null; }

  // Button4 (up) and Button6 (down): the interval field is read only here. A
  // ramp already running at that interval goes on counting; a new interval
  // starts its count again. An interval of 0 or less never ticks.
  start(direction) {
    let interval;
    try {
      interval = this.readInteger('Edit10');
    } catch (error) {
      this.report(error);
      return;
    }
    const timer = this.timers[direction];
    if (timer.interval !== interval) {
      clearInterval(timer.id);
      timer.id = interval > 0 ? setInterval(() => this.tick(direction), interval) : null;
      timer.interval = interval;
    }
    this.focus('Button5');
  }

  // Button5: both ramps end; the ratio and the picture stay.
  stop() {
    this.end('up', false);
    this.end('down', false);
    this.focus('Button1');
  }

  end(direction, moveFocus = true) {
    const timer = this.timers[direction];
    clearInterval(timer.id);
    timer.id = null;
    timer.interval = null;
    if (moveFocus) this.focus('Button1');
  }

  // One step, or the ramp's end at its bound. A field that is no integer ends
  // the tick with its message; the timer goes on.
  tick(direction) {
    let sn, step;
    try {
      sn = this.readInteger('Edit9');
      step = this.readInteger('Edit11');
    } catch (error) {
      this.report(error);
      return;
    }
    if (direction === 'up' ? sn > wrap(100 - step) : sn < step) {
      this.end(direction);
      return;
    }
    // The field first: the draw reads the new ratio from it.
    this.writeSn(wrap(direction === 'up' ? sn + step : sn - step));
    this.draw();
  }
}
