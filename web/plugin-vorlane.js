// plugin-vorlane: a jsPsych 8 trial that shows a fixation mark, then a static
// or dynamic Glass pattern drawn by vorlane.js, and records the key pressed,
// its response time, the seed, the settings, the signal pairs drawn and the
// time of every frame. Frames are counted with requestAnimationFrame, so
// durations are whole frames of the display. Load jsPsych's browser build
// (window.jsPsychModule) before this module.
import createVorlane from './vorlane.js';

const vorlane = await createVorlane();
const { ParameterType } = globalThis.jsPsychModule;

const info = {
  name: 'vorlane',
  version: '1.0.0',
  parameters: {
    // The pattern's settings, the keywords of vorlane.render() (sn_ratio,
    // stimulus, dot_shape, ...). A seed among them draws that picture again.
    settings: { type: ParameterType.OBJECT, default: {} },
    // false: one picture; true: a new frame of a dynamic pattern every
    // frames_per_pattern display frames, frame f drawn from frameSeed(seed, f)
    // (or, with lifetime among the settings, pairs that live that many frames).
    dynamic: { type: ParameterType.BOOL, default: false },
    frames_per_pattern: { type: ParameterType.INT, default: 1 },
    // Display frames of the fixation mark (on the background) and of the
    // pattern; after the pattern the background stays until the response.
    fixation_frames: { type: ParameterType.INT, default: 30 },
    stimulus_frames: { type: ParameterType.INT, default: 30 },
    // Side of the fixation cross in pixels; 0 shows none.
    fixation_size: { type: ParameterType.INT, default: 12 },
    // Whether the cross stays over the pattern and after it (on a layer of
    // its own: the pattern's canvas holds the picture alone); otherwise it
    // goes when the pattern comes.
    fixation_stays: { type: ParameterType.BOOL, default: false },
    choices: { type: ParameterType.KEYS, default: ['f', 'j'] },
    // Milliseconds from the pattern's onset after which the trial ends
    // without a response; null waits.
    trial_duration: { type: ParameterType.INT, default: null },
    response_ends_trial: { type: ParameterType.BOOL, default: true },
  },
  data: {
    response: { type: ParameterType.STRING },
    rt: { type: ParameterType.INT },
    seed: { type: ParameterType.INT },
    settings: { type: ParameterType.OBJECT },
    signal_count: { type: ParameterType.COMPLEX },
    pairs_drawn: { type: ParameterType.COMPLEX },
    frame_times: { type: ParameterType.COMPLEX },
    fixation_times: { type: ParameterType.COMPLEX },
  },
};

// The pictures of a trial, drawn: one, or the frames of a dynamic pattern
// (with lifetime among the settings, pairs that live that many frames), with
// the seed and, of each picture, the pairs drawn and the signal pairs among
// them, as the core counts them while it draws.
function patternsOf(trial) {
  if (trial.dynamic) {
    const patterns = Math.max(1, Math.ceil(trial.stimulus_frames / Math.max(1, trial.frames_per_pattern)));
    const sequence = vorlane.frames(patterns, trial.settings);
    return { pictures: sequence.frames, seed: sequence.seed, signal: sequence.signal_pairs_drawn,
      drawn: sequence.pairs_drawn };
  }
  const picture = vorlane.render(trial.settings);
  return { pictures: [picture], seed: picture.seed, signal: [picture.signal_pairs_drawn],
    drawn: [picture.pairs_drawn] };
}

class VorlanePlugin {
  static info = info;

  constructor(jsPsych) {
    this.jsPsych = jsPsych;
  }

  trial(display_element, trial) {
    // Every picture is drawn before the fixation starts, so that no frame
    // waits for a draw.
    const { pictures, seed, signal, drawn } = patternsOf(trial);
    const first = pictures[0];
    const settings = { ...trial.settings, seed };
    const images = pictures.map((p) => new ImageData(p.rgba, p.width, p.height));
    const { width, height } = first;
    const background = first.grey.length ? backgroundOf(settings) : 255;

    display_element.innerHTML = '';
    const stage = document.createElement('div');
    stage.style.position = 'relative';
    stage.style.width = `${width}px`;
    stage.style.height = `${height}px`;
    stage.style.margin = '0 auto';
    const layer = (id) => {
      const c = document.createElement('canvas');
      c.width = width;
      c.height = height;
      c.id = id;
      c.style.position = 'absolute';
      c.style.left = '0';
      c.style.top = '0';
      stage.appendChild(c);
      return c;
    };
    const canvas = layer('vorlane-stimulus');
    // The cross on a transparent layer above the pattern.
    const crossLayer = layer('vorlane-fixation');
    display_element.appendChild(stage);
    const context = canvas.getContext('2d');
    const blank = () => {
      context.fillStyle = `rgb(${background},${background},${background})`;
      context.fillRect(0, 0, width, height);
    };
    const crossContext = crossLayer.getContext('2d');
    const cross = (shown) => {
      crossContext.clearRect(0, 0, width, height);
      const s = trial.fixation_size;
      if (!shown || s <= 0) return;
      crossContext.fillStyle = background >= 128 ? '#000' : '#fff';
      crossContext.fillRect(Math.round(width / 2 - s / 2), Math.round(height / 2 - 1), s, 2);
      crossContext.fillRect(Math.round(width / 2 - 1), Math.round(height / 2 - s / 2), 2, s);
    };

    const fixationTimes = [], frameTimes = [];
    let onset = null, response = null, listener = null, timeout = null, request = null, done = false;

    const finish = () => {
      if (done) return;
      done = true;
      cancelAnimationFrame(request);
      clearTimeout(timeout);
      if (listener) this.jsPsych.pluginAPI.cancelKeyboardResponse(listener);
      display_element.innerHTML = '';
      this.jsPsych.finishTrial({
        response: response ? response.key : null,
        rt: response ? response.rt : null,
        seed,
        settings,
        dynamic: trial.dynamic,
        signal_count: trial.dynamic ? signal : signal[0],
        pairs_drawn: trial.dynamic ? drawn : drawn[0],
        frame_times: frameTimes,
        fixation_times: fixationTimes,
      });
    };

    const respond = (info) => {
      if (response) return;
      response = info;
      if (trial.response_ends_trial || canvas.dataset.shown === 'blank') finish();
    };

    let frame = 0;
    const step = (now) => {
      if (done) return;
      if (frame < trial.fixation_frames) {
        if (frame === 0) {
          blank();
          cross(true);
          canvas.dataset.shown = 'fixation';
        }
        fixationTimes.push(now);
      } else if (frame < trial.fixation_frames + trial.stimulus_frames) {
        const k = frame - trial.fixation_frames;
        const pattern = trial.dynamic ? Math.floor(k / Math.max(1, trial.frames_per_pattern)) : 0;
        if (k === 0 || (trial.dynamic && k % Math.max(1, trial.frames_per_pattern) === 0)) {
          context.putImageData(images[Math.min(pattern, images.length - 1)], 0, 0);
        }
        if (k === 0) {
          cross(trial.fixation_stays);
          onset = now;
          canvas.dataset.shown = 'stimulus';
          // The response time counts from the frame that shows the pattern.
          listener = this.jsPsych.pluginAPI.getKeyboardResponse({
            callback_function: respond,
            valid_responses: trial.choices,
            rt_method: 'performance',
            persist: false,
            allow_held_key: false,
          });
          if (trial.trial_duration !== null) timeout = setTimeout(finish, trial.trial_duration);
        }
        frameTimes.push(now - onset);
      } else if (frame === trial.fixation_frames + trial.stimulus_frames) {
        blank();
        canvas.dataset.shown = 'blank';
        if (response) finish();
        return;
      }
      frame += 1;
      request = requestAnimationFrame(step);
    };
    request = requestAnimationFrame(step);
  }
}

// The background's grey level of settings (255 unless set).
function backgroundOf(settings) {
  const level = settings.background === undefined ? 255 : Number(settings.background);
  return Number.isFinite(level) ? level : 255;
}

export default VorlanePlugin;
export { vorlane, patternsOf };
