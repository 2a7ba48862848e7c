// The page: the window's draw commands, selectors, fields, ramp and save, on
// vorlane.js, plus the research options, the seed and a dynamic preview.
import createVorlane from './vorlane.js';
import { commandLine } from './command_line.js';
import { Ramp } from './ramp.js';

const $ = (id) => document.getElementById(id);
const TYPES = ['spiral', 'parallel', 'hyperbolic'];
// The numeric fields, by keyword: their texts go to the core as typed, as the
// window's fields do ("$1F" is 31).
const FIELDS = {
  canvas_width: 'Edit7', canvas_height: 'Edit8', block_size_x: 'Edit1', block_size_y: 'Edit2',
  dot_size: 'Edit6', shift_distance: 'Edit3', phi: 'Edit4', sn_ratio: 'Edit9',
};
const RESEARCH = ['background', 'polarity', 'contrast', 'dot_shape', 'aperture_inner', 'aperture_edge', 'fixation',
  'pixels_per_degree', 'orientation_jitter', 'coherence_rule'];

const vorlane = await createVorlane();
const canvas = $('Image1');
const context = canvas.getContext('2d');
let picture = null;  // the picture shown: what save writes
let lastSettings = null;  // its settings, seed included
const history = [];  // the settings of every draw so far, for a look from outside

function checkedValue(name) { return document.querySelector(`input[name="${name}"]:checked`).value; }
function currentType() { return TYPES.indexOf(checkedValue('stimulus')); }

// The settings of the page as keywords: every field's text, the research
// options that are set, and the seed when one is kept.
function settings(type) {
  const s = { stimulus: TYPES[type], style: checkedValue('style'), field: checkedValue('field') };
  for (const [keyword, id] of Object.entries(FIELDS)) s[keyword] = $(id).value;
  for (const keyword of RESEARCH) {
    const value = $(keyword).value.trim();
    if (value !== '') s[keyword] = value;
  }
  return s;
}

function showError(error) {
  const box = $('error');
  box.textContent = error ? error.message : '';
  box.hidden = !error;
}

function show(drawn) {
  picture = drawn;
  if (canvas.width !== drawn.width || canvas.height !== drawn.height) {
    canvas.width = drawn.width;
    canvas.height = drawn.height;
  }
  if (drawn.width > 0 && drawn.height > 0) {
    context.putImageData(new ImageData(drawn.rgba, drawn.width, drawn.height), 0, 0);
  }
}

// The draw command of a type (0 spiral, 1 parallel, 2 hyperbolic). As in the
// window, a command of another type than the selector shows first sets the
// selector (and so draws twice, the first picture unseen): previous_type
// makes the core do the same. Each command draws a new dot field from a
// fresh seed, unless the seed is kept.
function drawCommand(type) {
  const shownBefore = currentType();
  document.querySelectorAll('input[name="stimulus"]')[type].checked = true;
  const s = settings(type);
  if (shownBefore !== type) s.previous_type = TYPES[shownBefore];
  if ($('keep-seed').checked && $('seed').value.trim() !== '') s.seed = $('seed').value.trim();
  try {
    const started = performance.now();
    const drawn = vorlane.render(s);
    const took = performance.now() - started;
    show(drawn);
    $('seed').value = String(drawn.seed);
    s.seed = drawn.seed;
    lastSettings = s;
    history.push(s);
    $('command-line').textContent = commandLine(s);
    $('status').textContent = `seed ${drawn.seed} · ${took.toFixed(1)} ms` +
      (drawn.warnings.length ? ' · ' + drawn.warnings.join('; ') : '');
    showError(null);
    return true;
  } catch (error) {
    showError(error);
    return false;
  }
}

const buttons = [$('Button1'), $('Button7'), $('Button8')];
buttons.forEach((button, type) => button.addEventListener('click', () => drawCommand(type)));
// The four captions of the ramp's fields draw a spiral when clicked, as the
// window's do.
for (const label of document.querySelectorAll('.draws-spiral')) label.addEventListener('click', () => drawCommand(0));
// A selector's change redraws the type the stimulus selector shows; choosing
// the item already chosen changes nothing and draws nothing.
for (const name of ['stimulus', 'style', 'field']) {
  for (const input of document.querySelectorAll(`input[name="${name}"]`)) {
    input.addEventListener('change', () => drawCommand(currentType()));
  }
}

const ramp = new Ramp({
  readInteger: (id) => {
    const read = vorlane.fieldInteger($(id).value);
    if (read.value === null) throw new Error(read.message);
    return read.value;
  },
  writeSn: (sn) => { $('Edit9').value = String(sn); },
  draw: () => drawCommand(currentType()),
  focus: (id) => $(id).focus(),
  report: showError,
});
$('Button4').addEventListener('click', () => ramp.start('up'));
$('Button6').addEventListener('click', () => ramp.start('down'));
$('Button5').addEventListener('click', () => ramp.stop());

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}
function fileName(extension) {
  // The window's name may carry a folder ("c:\vorlane1.bmp"): a download keeps
  // the last part.
  const name = $('Edit5').value.split(/[\\/]/).pop().trim() || 'vorlane1.bmp';
  return extension ? name.replace(/\.[^.]*$/, '') + extension : name;
}
// The window's BMP file: the very bytes its save command writes.
$('Button3').addEventListener('click', () => {
  if (picture) download(new Blob([vorlane.bmp(picture)], { type: 'image/bmp' }), fileName(''));
});
// PNG through the browser's own encoder.
$('save-png').addEventListener('click', () => {
  canvas.toBlob((blob) => download(blob, fileName('.png')), 'image/png');
});

// The dynamic preview: at every frame of the display a new frame of the
// sequence of the seed shown, frame f drawn from frameSeed(seed, f), as
// frames() draws them.
let preview = null;
function stopPreview() {
  if (!preview) return;
  cancelAnimationFrame(preview.request);
  preview = null;
  $('preview').setAttribute('aria-pressed', 'false');
}
function startPreview() {
  const s = settings(currentType());
  if ($('seed').value.trim() === '') drawCommand(currentType());
  const seed = Number($('seed').value);
  preview = { frame: 0, request: 0, last: performance.now(), drawTime: 0 };
  $('preview').setAttribute('aria-pressed', 'true');
  const step = (now) => {
    if (!preview) return;
    try {
      const started = performance.now();
      // One ImageData for the whole preview, drawn into frame after frame.
      if (!preview.image || preview.image.width !== canvas.width || preview.image.height !== canvas.height) {
        preview.image = new ImageData(Math.max(canvas.width, 1), Math.max(canvas.height, 1));
      }
      const frame = { ...s, seed: vorlane.frameSeed(seed, preview.frame) };
      let drawn;
      try {
        drawn = vorlane.renderInto(preview.image, frame);
      } catch (error) {
        if (error.kind !== 'badValue' || !/renderInto/.test(error.message)) throw error;
        drawn = vorlane.render(frame);  // another size: show it, and take its size from now on
        show(drawn);
        preview.image = null;
      }
      if (preview.image) {
        const image = preview.image;
        context.putImageData(image, 0, 0);
        // What save writes: the frame shown, its grey levels read when asked.
        picture = {
          width: image.width,
          height: image.height,
          get grey() {
            const grey = new Uint8Array(image.width * image.height);
            for (let k = 0; k < grey.length; ++k) grey[k] = image.data[4 * k];
            return grey;
          },
        };
      }
      preview.drawTime = 0.9 * preview.drawTime + 0.1 * (performance.now() - started);
    } catch (error) {
      showError(error);
      stopPreview();
      return;
    }
    const interval = now - preview.last;
    preview.last = now;
    if (preview.frame % 30 === 0) {
      $('preview-rate').textContent = `frame ${preview.frame} · ${(1000 / interval).toFixed(0)} Hz · ` +
        `${preview.drawTime.toFixed(1)} ms a frame`;
    }
    preview.frame += 1;
    preview.request = requestAnimationFrame(step);
  };
  preview.request = requestAnimationFrame(step);
}
$('preview').addEventListener('click', () => (preview ? stopPreview() : startPreview()));

// The window draws the spiral as it opens.
drawCommand(0);
buttons[0].focus();
window.vorlanePage = { vorlane, picture: () => picture, settings: () => lastSettings, history, drawCommand, ramp };
document.body.dataset.ready = 'true';
