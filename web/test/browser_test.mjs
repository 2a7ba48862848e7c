// The page, vorlane.js and the jsPsych plugin in Debian's Chromium, driven by
// playwright-core: the page's pictures are vorlane-render's pixel for pixel,
// its save writes the renderer's BMP bytes, the ramp steps as the window's,
// the staircase example's data remake its pictures. Prints the draw times
// (not asserted) and asserts the size of the WebAssembly build.
//
//   node web/test/browser_test.mjs [path/to/vorlane-render] [--screenshot FILE]
//
// Exits 77 (CTest's skip) with the reason when the web build, the npm
// packages, the renderer or Chromium are missing.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { createRequire } from 'node:module';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const shotAt = args.indexOf('--screenshot');
const screenshot = shotAt >= 0 ? resolve(args.splice(shotAt, 2)[1]) : null;
const renderer = resolve(args[0] || join(web, '..', 'build', 'render', 'vorlane-render'));
const chromium = process.env.VORLANE_CHROMIUM || '/usr/bin/chromium';

const missing = [
  [join(web, 'vorlane.wasm'), 'vorlane.wasm: build it with scripts/build-web'],
  [join(web, 'node_modules', 'playwright-core'), 'the npm packages: run (cd web && npm ci)'],
  [renderer, `${renderer}: build vorlane-render`],
  [chromium, `${chromium}: install Debian's chromium`],
].filter(([path]) => !existsSync(path));
if (missing.length) {
  console.log('SKIPPED: the browser test needs ' + missing.map(([, why]) => why).join('; '));
  process.exit(77);
}

const { chromium: playwright } = createRequire(import.meta.url)('playwright-core');
const { serve } = await import('./static_server.mjs');

const scratch = mkdtempSync(join(tmpdir(), 'vorlane-web-'));
let server, browser, page;

// The picture vorlane-render draws for the settings, as RGBA top row first,
// and its BMP file's bytes.
function rendererBmp(settings) {
  const out = join(scratch, 'picture.bmp');
  const words = [];
  for (const [keyword, value] of Object.entries(settings)) words.push('--' + keyword.replace(/_/g, '-'), String(value));
  execFileSync(renderer, [...words, '--out', out], { stdio: ['ignore', 'ignore', 'pipe'] });
  return readFileSync(out);
}
function rgbaOfBmp(bytes) {
  const width = bytes.readInt32LE(18), height = bytes.readInt32LE(22);
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = 54 + (height - 1 - y) * width * 4;
    for (let x = 0; x < width; ++x) {
      const from = row + 4 * x, to = 4 * (y * width + x);
      rgba[to] = bytes[from + 2];
      rgba[to + 1] = bytes[from + 1];
      rgba[to + 2] = bytes[from];
      rgba[to + 3] = 255;
    }
  }
  return { width, height, rgba };
}

// Where the page's canvas first differs from the picture, -1 where it does
// not: compared in the page, so that only the expected bytes travel.
async function canvasDifference(expected) {
  return page.evaluate(({ width, height, base64 }) => {
    const canvas = document.getElementById('Image1');
    if (canvas.width !== width || canvas.height !== height) return `size ${canvas.width} x ${canvas.height}`;
    const shown = canvas.getContext('2d').getImageData(0, 0, width, height).data;
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    for (let k = 0; k < bytes.length; ++k) if (bytes[k] !== shown[k]) return k;
    return -1;
  }, { width: expected.width, height: expected.height, base64: Buffer.from(expected.rgba).toString('base64') });
}

// A checksum (FNV-1a) of what a canvas of the page shows now.
const canvasChecksum = (selector) => page.$eval(selector, (c) => {
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let h = 0x811c9dc5;
  for (let k = 0; k < data.length; ++k) h = Math.imul(h ^ data[k], 16777619);
  return h >>> 0;
});

async function openPage(query = '') {
  await page.goto(`${server.url}/index.html${query}`);
  await page.waitForSelector('body[data-ready="true"]');
}

async function setField(id, value) {
  await page.fill('#' + id, String(value));
}

before(async () => {
  server = await serve(web);
  browser = await playwright.launch({ executablePath: chromium, args: ['--no-sandbox'] });
  page = await browser.newPage({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  page.on('pageerror', (error) => console.log('page error: ' + error.message));
  await openPage();
});
after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

describe('the page draws what vorlane-render draws', () => {
  const types = [['spiral', 'Button1'], ['parallel', 'Button7'], ['hyperbolic', 'Button8']];
  const cases = [];
  for (const [type, button] of types) {
    for (const style of ['dots', 'lines']) {
      for (const field of ['square', 'circular']) cases.push({ type, button, style, field });
    }
  }
  let seed = 4242;
  for (const c of cases) {
    test(`${c.type}, ${c.style}, ${c.field}`, async () => {
      seed += 1;
      await page.check(`input[name="style"][value="${c.style}"]`);
      await page.check(`input[name="field"][value="${c.field}"]`);
      await setField('seed', seed);
      await page.check('#keep-seed');
      await page.click('#' + c.button);
      const settings = await page.evaluate(() => window.vorlanePage.settings());
      assert.equal(settings.stimulus, c.type);
      assert.equal(settings.seed, seed);
      assert.equal(await canvasDifference(rgbaOfBmp(rendererBmp(settings))), -1, 'first differing byte');
    });
  }

  test('a research picture: grey background, mixed polarity, gaussian dots, annulus, fixation, degrees', async () => {
    await openPage();
    await page.click('details.research summary');
    const research = { background: 128, polarity: 'mixed', dot_shape: 'gaussian', aperture_inner: '1.5deg',
      aperture_edge: '0.5deg', fixation: '0.2deg', pixels_per_degree: 40, orientation_jitter: 5,
      coherence_rule: 'exact' };
    for (const [id, value] of Object.entries(research)) {
      if (await page.$eval('#' + id, (e) => e.tagName === 'SELECT')) await page.selectOption('#' + id, String(value));
      else await setField(id, value);
    }
    await setField('Edit9', 60);
    await setField('seed', 36000003);
    await page.check('#keep-seed');
    await page.click('#Button7');  // a change of type: the window's double draw
    const settings = await page.evaluate(() => window.vorlanePage.settings());
    assert.equal(settings.previous_type, 'spiral');
    assert.equal(await canvasDifference(rgbaOfBmp(rendererBmp(settings))), -1, 'first differing byte');
  });
});

describe('save', () => {
  test('save image writes the BMP bytes vorlane-render writes; save PNG the canvas', async () => {
    await openPage();
    await setField('Edit5', 'c:\\stimuli\\pattern7.bmp');
    await page.click('#Button8');
    const settings = await page.evaluate(() => window.vorlanePage.settings());
    const [bmp] = await Promise.all([page.waitForEvent('download'), page.click('#Button3')]);
    assert.equal(bmp.suggestedFilename(), 'pattern7.bmp');
    const saved = readFileSync(await bmp.path());
    assert.ok(saved.equals(rendererBmp(settings)), 'the BMP bytes differ from the renderer\'s');

    const [png] = await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
    assert.equal(png.suggestedFilename(), 'pattern7.png');
    const encoded = readFileSync(await png.path()).toString('base64');
    const same = await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const decoded = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const shown = window.vorlanePage.picture().rgba;
      return decoded.length === shown.length && decoded.every((v, k) => v === shown[k]);
    }, encoded);
    assert.ok(same, 'the PNG does not decode to the picture shown');
  });
});

describe('the API', () => {
  test('frames are the pictures of their frame seeds; seeds are the renderer\'s; errors name their setting', async () => {
    await openPage();
    const answer = await page.evaluate(() => {
      const { vorlane } = window.vorlanePage;
      const settings = { sn_ratio: 40, stimulus: 'hyperbolic', canvas_width: 200, canvas_height: 150, seed: 99 };
      const { frames, seed } = vorlane.frames(3, settings);
      const same = frames.map((frame, f) => {
        const alone = vorlane.render({ ...settings, seed: vorlane.frameSeed(seed, f) });
        return frame.grey.every((v, k) => v === alone.grey[k]) && frame.width === 200 && frame.height === 150;
      });
      const errors = [{ sn: 5 }, { sn_ratio: '0.5' }, { background: 256 }, { seed: true }, { block_size_x: 0 }].map((s) => {
        try {
          vorlane.render(s);
          return null;
        } catch (e) {
          return { name: e.name, kind: e.kind, keyword: e.keyword, nearest: e.nearest, message: e.message };
        }
      });
      let badCount = null;
      try { vorlane.frames(0, settings); } catch (e) { badCount = e.kind; }
      // renderInto draws the same picture into an ImageData, and leaves one
      // of another size as it was.
      const image = new ImageData(200, 150);
      const alone = vorlane.render(settings);
      const into = vorlane.renderInto(image, settings);
      const intoSame = into.seed === alone.seed && image.data.every((v, k) => v === alone.rgba[k]);
      const small = new ImageData(10, 10);
      let intoRefused = null;
      try { vorlane.renderInto(small, settings); } catch (e) { intoRefused = e.kind; }
      const smallUntouched = small.data.every((v) => v === 0);
      return { same, errors, badCount, seeds: vorlane.seeds(36000000, 3), fresh: vorlane.render({}).seed,
        intoSame, intoRefused, smallUntouched };
    });
    assert.deepEqual(answer.same, [true, true, true]);
    assert.deepEqual([answer.intoSame, answer.intoRefused, answer.smallUntouched], [true, 'badValue', true]);
    const [unknown, fraction, level, type, zero] = answer.errors;
    assert.deepEqual([unknown.name, unknown.kind, unknown.keyword, unknown.nearest], ['VorlaneError', 'unknownSetting', 'sn', 'sn_ratio']);
    assert.deepEqual([fraction.kind, fraction.keyword], ['badValue', 'sn_ratio']);
    assert.match(fraction.message, /^sn_ratio: '0\.5' is not a whole number/);
    assert.deepEqual([level.kind, level.keyword], ['badValue', 'background']);
    assert.deepEqual([type.name, type.keyword], ['TypeError', 'seed']);
    assert.deepEqual([zero.kind, zero.keyword], ['badValue', 'block_size_x']);
    assert.equal(answer.badCount, 'badValue');
    assert.ok(Number.isInteger(answer.fresh) && answer.fresh >= 0 && answer.fresh <= 0xffffffff);
    // The renderer's --repeat seeds: its manifest's seed column.
    const manifest = join(scratch, 'manifest.csv');
    execFileSync(renderer, ['--seed', '36000000', '--repeat', '3', '--canvas-width', '20', '--canvas-height', '20',
      '--out', join(scratch, 'r{n}.bmp'), '--manifest', manifest]);
    const rows = readFileSync(manifest, 'utf8').trim().split('\n');
    const column = rows[0].split(',').indexOf('seed');
    assert.deepEqual(answer.seeds, rows.slice(1).map((row) => Number(row.split(',')[column])));
  });
});

describe('the SN ramp', () => {
  const levels = () => page.evaluate(() => window.vorlanePage.history.map((s) => Number(s.sn_ratio)));
  const focused = () => page.evaluate(() => document.activeElement.id);

  test('down from 12 by 5 draws 7 and 2, then ends with the focus on the spiral command', async () => {
    await openPage();
    await setField('Edit9', 12);
    await setField('Edit11', 5);
    await setField('Edit10', 40);
    const before = (await levels()).length;
    await page.click('#Button6');
    assert.equal(await focused(), 'Button5');
    await page.waitForFunction(() => document.activeElement.id === 'Button1', null, { timeout: 5000 });
    assert.deepEqual((await levels()).slice(before), [7, 2]);
    assert.equal(await page.inputValue('#Edit9'), '2');
  });

  test('up from 88 by "$5" (the window reads hexadecimal) draws 93 and 98 and stops before 100', async () => {
    await setField('Edit9', 88);
    await setField('Edit11', '$5');
    const before = (await levels()).length;
    await page.click('#Button4');
    await page.waitForFunction(() => document.activeElement.id === 'Button1', null, { timeout: 5000 });
    assert.deepEqual((await levels()).slice(before), [93, 98]);
  });

  test('stop ends a running ramp; an interval of 0 never ticks; a bad interval is reported', async () => {
    await setField('Edit9', 50);
    await setField('Edit10', 30);
    const before = (await levels()).length;
    await page.click('#Button6');
    await page.waitForFunction((n) => window.vorlanePage.history.length >= n + 2, before);
    await page.click('#Button5');
    const stoppedAt = (await levels()).length;
    await page.waitForTimeout(200);
    assert.equal((await levels()).length, stoppedAt);
    assert.equal(await focused(), 'Button1');

    await setField('Edit10', 0);
    await page.click('#Button4');
    await page.waitForTimeout(200);
    assert.equal((await levels()).length, stoppedAt);
    await page.click('#Button5');

    await setField('Edit10', 'soon');
    await page.click('#Button4');
    assert.match(await page.textContent('#error'), /'soon' は数値ではありません/);
  });

  test('a value the core refuses is shown with its keyword', async () => {
    await setField('Edit9', 'abc');
    await page.click('#Button1');
    assert.match(await page.textContent('#error'), /^sn_ratio: 'abc' is not a whole number/);
  });
});

describe('the jsPsych staircase', () => {
  test('instructions, trials with key presses, an end screen with a threshold, and a CSV of the trials', async () => {
    const trials = 12;
    // The pattern stays until the key, however slowly the test looks at it;
    // the seed makes the order of the patterns, and so the reversals, fixed.
    await page.goto(`${server.url}/examples/staircase.html?trials=${trials}&frames=100000&seed=11`);
    const saved = page.waitForEvent('download');
    await page.waitForSelector('text=Press the space bar to start', { timeout: 10000 });
    // The page is the pattern's background grey.
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(128, 128, 128)');
    await page.keyboard.press('Space');
    const shown = [];
    for (let k = 0; k < trials; ++k) {
      await page.waitForSelector('#vorlane-stimulus[data-shown="stimulus"]', { timeout: 10000 });
      shown.push(await canvasChecksum('#vorlane-stimulus'));
      // The fixation cross stays over the pattern: the middle of its layer
      // is drawn, its corner is not.
      const cross = await page.$eval('#vorlane-fixation', (c) => {
        const context = c.getContext('2d');
        return [context.getImageData(c.width / 2, c.height / 2 - 3, 1, 1).data[3],
          context.getImageData(0, 0, 1, 1).data[3]];
      });
      assert.deepEqual(cross, [255, 0], `trial ${k}: the cross is not over the pattern`);
      await page.keyboard.press(k % 3 ? 'j' : 'f');
    }
    const endText = await page.textContent('#vorlane-threshold', { timeout: 10000 });
    const result = await page.evaluate(() => window.experimentResult);
    await page.keyboard.press('Space');
    await page.waitForSelector('body[data-finished="true"]', { timeout: 10000 });
    const data = await page.evaluate(() => window.experimentData);
    assert.equal(data.length, trials);

    // The threshold: the mean of the last (up to 6) levels the staircase
    // turned at.
    const reversals = [];
    let direction = 0;
    for (let k = 1; k < data.length; ++k) {
      const step = Math.sign(data[k].level - data[k - 1].level);
      if (step === 0) continue;
      if (direction !== 0 && step !== direction) reversals.push(data[k - 1].level);
      direction = step;
    }
    assert.ok(reversals.length >= 2, `${reversals.length} reversals: choose another seed`);
    const last = reversals.slice(-6);
    assert.equal(result.threshold, last.reduce((a, b) => a + b, 0) / last.length);
    assert.ok(endText.includes(`${result.threshold.toFixed(1)} % signal`), endText);
    if (result.weibull) assert.ok(Number.isFinite(result.weibull.threshold) && result.weibull.threshold > 0);

    // jsPsych's CSV, saved by the browser: a header and one row per trial,
    // with the responses, the levels and the threshold.
    const file = join(scratch, 'staircase.csv');
    const download = await saved;
    assert.equal(download.suggestedFilename(), 'staircase.csv');
    await download.saveAs(file);
    const lines = readFileSync(file, 'utf8').trim().split(/\r?\n/);
    assert.equal(lines.length, trials + 1);
    const header = lines[0].split(',').map((name) => name.replace(/"/g, ''));
    for (const column of ['rt', 'response', 'level', 'correct', 'seed', 'threshold_reversals']) {
      assert.ok(header.includes(column), `no column ${column} in ${header}`);
    }
    lines.slice(1).forEach((line, k) => {
      assert.ok(line.includes(`"${data[k].rt}"`) || line.includes(`,${data[k].rt},`), `row ${k}: not trial ${k}`);
    });

    for (const [k, trial] of data.entries()) {
      assert.equal(trial.response, k % 3 ? 'j' : 'f');
      assert.ok(trial.rt >= 0);
      assert.ok(trial.frame_times.length >= 1);
      assert.equal(typeof trial.signal_count, 'number');
      assert.equal(trial.settings.dot_shape, 'gaussian');
      if (k >= 4) continue;  // the pictures of the first few trials remade
      const remade = await page.evaluate(async (settings) => {
        const { vorlane } = await import('../plugin-vorlane.js');
        const p = vorlane.render(settings);
        let h = 0x811c9dc5;
        for (let i = 0; i < p.rgba.length; ++i) h = Math.imul(h ^ p.rgba[i], 16777619);
        const { columns } = vorlane.pairs(settings);
        let signal = 0;
        for (let i = 0; i < columns.drawn.length; ++i) signal += columns.drawn[i] & columns.signal[i];
        return { checksum: h >>> 0, signal };
      }, trial.settings);
      assert.equal(shown[k], remade.checksum, `trial ${k}: the seed draws another picture`);
      assert.equal(trial.signal_count, remade.signal);
      assert.ok(trial.signal_count > 0 && trial.signal_count <= trial.pairs_drawn);
    }
    // 2-down-1-up from 60 by 10: each trial's level follows from the answers before it.
    let level = 60, inRow = 0;
    for (const trial of data) {
      assert.equal(trial.level, level);
      assert.equal(trial.correct, trial.response === (trial.settings.stimulus === 'spiral' ? 'f' : 'j'));
      if (!trial.correct) {
        inRow = 0;
        level = Math.min(100, level + 10);
      } else if (++inRow === 2) {
        inRow = 0;
        level = Math.max(0, level - 10);
      }
    }
  });
});

describe('speed and size', () => {
  test('draw times in Chromium (printed, not asserted)', async () => {
    await openPage();
    const times = await page.evaluate(() => {
      const { vorlane } = window.vorlanePage;
      const degree = { pixels_per_degree: 40, canvas_width: '12deg', canvas_height: '12deg',
        block_size_x: '0.25deg', block_size_y: '0.25deg', dot_size: '0.1deg', shift_distance: '0.25deg', phi: 90,
        background: 128, polarity: 'mixed', dot_shape: 'gaussian', aperture_inner: '1.5deg', aperture_edge: '0.5deg',
        fixation: '0.2deg', coherence_rule: 'exact', sn_ratio: 60 };
      // As a dynamic pattern draws: frame after frame into one ImageData.
      const median = (settings) => {
        const size = vorlane.render(settings);
        const image = new ImageData(size.width, size.height);
        for (let k = 0; k < 30; ++k) vorlane.renderInto(image, { ...settings, seed: k });  // compiled at its best
        const t = [];
        for (let k = 0; k < 40; ++k) {
          const started = performance.now();
          vorlane.renderInto(image, { ...settings, seed: 1000 + k });
          t.push(performance.now() - started);
        }
        t.sort((a, b) => a - b);
        return t[t.length >> 1];
      };
      return { standard: median({}), degree: median(degree) };
    });
    console.log(`# draw in Chromium into one ImageData, median of 40: default picture ${times.standard.toFixed(2)} ms ` +
      `(target 3 ms); README's degree stimulus, 480 x 480 gaussian ${times.degree.toFixed(2)} ms (target 5 ms)`);
  });

  test('vorlane.js + vorlane.wasm under 300 KB with gzip -9', () => {
    const bytes = gzipSync(Buffer.concat([readFileSync(join(web, 'vorlane.js')), readFileSync(join(web, 'vorlane.wasm'))]),
      { level: 9 }).length;
    console.log(`# vorlane.js + vorlane.wasm: ${bytes} bytes with gzip -9`);
    assert.ok(bytes < 300 * 1024, `${bytes} bytes`);
  });

  if (screenshot) {
    test('screenshot of the page', async () => {
      await openPage();
      await page.screenshot({ path: screenshot });
      console.log('# screenshot: ' + screenshot);
    });
  }
});
