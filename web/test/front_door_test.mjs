// The module's front door under node: the same mistakes as every front end's
// (tests/front_door/mistakes.json) give the same messages; every entry point
// refuses bad arguments naming them; frames with a lifetime are the
// renderer's; the counts of a picture are those of its pairs. Skipped (77)
// until scripts/build-web has put vorlane.js beside the page.
// Usage: node --no-experimental-fetch front_door_test.mjs path/to/vorlane-render
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const built = join(here, '..', 'vorlane.js');
if (!existsSync(built)) {
  console.log('skipped: web/vorlane.js is not built (scripts/build-web)');
  process.exit(77);
}
const renderer = process.argv[2];
const vorlane = await (await import(built)).default();
console.warn = () => {};

// What a call threw, as a plain object.
function thrown(f) {
  try {
    f();
  } catch (e) {
    return { name: e.name, kind: e.kind, keyword: e.keyword, nearest: e.nearest, message: e.message };
  }
  return null;
}

const table = JSON.parse(readFileSync(join(here, '..', '..', 'tests', 'front_door', 'mistakes.json'), 'utf8'));
for (const c of table.cases) {
  const error = thrown(() => (c.call === 'frames' ? vorlane.frames(c.n, c.settings) : vorlane[c.call](c.settings)));
  assert.ok(error, `no error for ${JSON.stringify(c)}`);
  assert.deepEqual([error.name, error.kind, error.message], ['VorlaneError', c.kind, c.message]);
  // The setting to blame: the unknown keyword, or the one the message starts with.
  const keyword = c.kind === 'unknownSetting' ? Object.keys(c.settings)[0] : c.message.split(':')[0];
  assert.equal(error.keyword, keyword, c.message);
}

// Every entry point refuses what it cannot take, naming the argument.
const refusals = [
  [() => vorlane.frameSeed('a', 1), 'VorlaneError', 'seed'],
  [() => vorlane.frameSeed(2 ** 40, 1), 'VorlaneError', 'seed'],
  [() => vorlane.frameSeed(-1, 1), 'VorlaneError', 'seed'],
  [() => vorlane.frameSeed(1, 1.5), 'VorlaneError', 'frame'],
  [() => vorlane.frameSeed({}, 1), 'TypeError', 'seed'],
  [() => vorlane.seeds(-1, 3), 'VorlaneError', 'seed'],
  [() => vorlane.seeds(1, 1000001), 'VorlaneError', 'n'],
  [() => vorlane.bmp({}), 'VorlaneError', 'width'],
  [() => vorlane.bmp({ width: 2, height: 2, grey: [1, 2, 3, 4] }), 'TypeError', 'grey'],
  [() => vorlane.bmp({ width: 2, height: 3, grey: new Uint8Array(4) }), 'VorlaneError', ''],
  [() => vorlane.frames(undefined, {}), 'TypeError', 'frames'],
  [() => vorlane.frames(2.5, {}), 'VorlaneError', 'frames'],
];
for (const [f, name, keyword] of refusals) {
  const error = thrown(f);
  assert.ok(error, f.toString());
  assert.deepEqual([error.name, error.keyword], [name, keyword], f.toString() + ': ' + error.message);
}
assert.equal(thrown(() => vorlane.bmp(null)).name, 'TypeError');
assert.equal(vorlane.frameSeed(0, 1), vorlane.frameSeed('0', 1));
assert.deepEqual(vorlane.seeds(7, 2), vorlane.seeds('7', 2));

// The counts of a picture are those of its pairs: drawn, and signal among them.
for (const settings of [{ sn_ratio: 40, seed: 3 }, { sn_ratio: 60, seed: 4, dot_shape: 'gaussian', canvas_width: 200 }]) {
  const picture = vorlane.render(settings);
  const { columns } = vorlane.pairs(settings);
  let drawn = 0, signal = 0;
  columns.drawn.forEach((d, k) => { drawn += d; signal += d & columns.signal[k]; });
  assert.deepEqual([picture.pairs_drawn, picture.signal_pairs_drawn], [drawn, signal]);
}

// Frames with a lifetime: the renderer's --frames --lifetime stack, frame for frame.
const scratch = mkdtempSync(join(tmpdir(), 'vorlane-door-'));
try {
  const settings = { dot_shape: 'disc', lifetime: 3, sn_ratio: 50, canvas_width: 120, canvas_height: 90, seed: 17 };
  const sequence = vorlane.frames(5, settings);
  const stack = join(scratch, 'frames.npy');
  const args = Object.entries(settings).map(([k, v]) => `--${k.replace(/_/g, '-')}=${v}`);
  execFileSync(renderer, [...args, '--frames', '5', '--out', stack]);
  const bytes = readFileSync(stack);
  const levels = bytes.subarray(10 + bytes.readUInt16LE(8));
  sequence.frames.forEach((frame, f) => {
    assert.ok(frame.grey.every((v, k) => v === levels[f * 120 * 90 + k]), `frame ${f}`);
  });
  assert.equal(sequence.pairs_drawn.length, 5);
  assert.ok(sequence.signal_pairs_drawn.every((n) => n === sequence.signal_pairs_drawn[0]));
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
console.log('front door: all checks passed');

// The jsPsych plugin's dynamic mode draws the same frames, lifetime and all,
// and records the core's counts (jsPsych's parameter types stand in for it).
globalThis.jsPsychModule = { ParameterType: new Proxy({}, { get: (_, name) => name }) };
const { patternsOf } = await import(join(here, '..', 'plugin-vorlane.js'));
{
  const settings = { dot_shape: 'disc', lifetime: 3, sn_ratio: 50, canvas_width: 120, canvas_height: 90, seed: 17 };
  const trial = patternsOf({ dynamic: true, stimulus_frames: 10, frames_per_pattern: 2, settings });
  const sequence = vorlane.frames(5, settings);
  assert.equal(trial.pictures.length, 5);
  trial.pictures.forEach((picture, f) => {
    assert.ok(picture.grey.every((v, k) => v === sequence.frames[f].grey[k]), `plugin frame ${f}`);
  });
  assert.deepEqual([trial.signal, trial.drawn], [sequence.signal_pairs_drawn, sequence.pairs_drawn]);
  const still = patternsOf({ dynamic: false, settings: { sn_ratio: 40, seed: 3 } });
  const { columns } = vorlane.pairs({ sn_ratio: 40, seed: 3 });
  let signal = 0;
  columns.drawn.forEach((d, k) => { signal += d & columns.signal[k]; });
  assert.deepEqual(still.signal, [signal]);
}
console.log('plugin: all checks passed');
