// web/ as the npm package a jsPsych project installs: `npm pack`, the
// tarball installed into a fresh jsPsych 8 project (jsPsych as its lock file
// pins it, from the npm cache where it is there), the package's exports
// resolved by node, and a trial of the plugin run in Debian's Chromium from
// the project's node_modules.
//
//   node web/test/npm_pack_test.mjs
//
// Exits 77 (CTest's skip) with the reason when the web build, the npm
// packages or Chromium are missing.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const chromium = process.env.VORLANE_CHROMIUM || '/usr/bin/chromium';
const missing = [
  [join(web, 'vorlane.wasm'), 'vorlane.wasm: build it with scripts/build-web'],
  [join(web, 'node_modules', 'playwright-core'), 'the npm packages: run (cd web && npm ci)'],
  [chromium, `${chromium}: install Debian's chromium`],
].filter(([path]) => !existsSync(path));
if (missing.length) {
  console.log('SKIPPED: the npm package test needs ' + missing.map(([, why]) => why).join('; '));
  process.exit(77);
}
const { chromium: playwright } = createRequire(import.meta.url)('playwright-core');
const { serve } = await import('./static_server.mjs');
const jspsychVersion = JSON.parse(execFileSync('npm', ['pkg', 'get', 'devDependencies.jspsych'], { cwd: web }));

const scratch = mkdtempSync(join(tmpdir(), 'vorlane-npm-'));
const project = join(scratch, 'experiment');
const npm = (args, cwd) => execFileSync('npm', [...args, '--no-audit', '--no-fund', '--prefer-offline'],
  { cwd, stdio: ['ignore', 'pipe', 'inherit'], encoding: 'utf8' });
let server, browser;

before(() => {
  npm(['pack', '--pack-destination', scratch], web);
  const tarball = readdirSync(scratch).find((name) => name.endsWith('.tgz'));
  assert.ok(tarball, 'npm pack made no tarball');
  execFileSync('mkdir', [project]);
  writeFileSync(join(project, 'package.json'), JSON.stringify({
    name: 'coherence-experiment', version: '0.0.0', private: true, type: 'module',
    dependencies: { jspsych: jspsychVersion, vorlane: `file:../${tarball}` },
  }, null, 2));
  npm(['install'], project);
});
after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

test('the package holds the module, the plugin and their types, and nothing else', () => {
  const files = readdirSync(join(project, 'node_modules', 'vorlane')).sort();
  assert.deepEqual(files, ['package.json', 'plugin-vorlane.d.ts', 'plugin-vorlane.js', 'vorlane.d.ts', 'vorlane.js',
    'vorlane.wasm'].sort());
});

test('node resolves the exports and draws with the module', () => {
  const script = `
    import createVorlane from 'vorlane';
    const vorlane = await createVorlane();
    const p = vorlane.render({ canvas_width: 64, canvas_height: 48, seed: 3 });
    console.log(JSON.stringify({ width: p.width, height: p.height, plugin: import.meta.resolve('vorlane/plugin') }));`;
  // Debian's emscripten 3.1.6 loads the WebAssembly file through fs in node,
  // not through node's fetch.
  const answer = JSON.parse(execFileSync(process.execPath, ['--no-experimental-fetch', '--input-type=module', '-e', script],
    { cwd: project, encoding: 'utf8' }));
  assert.equal(answer.width, 64);
  assert.equal(answer.height, 48);
  assert.match(answer.plugin, /node_modules\/vorlane\/plugin-vorlane\.js$/);
});

test('a jsPsych 8 project runs a trial of the plugin in Chromium', async () => {
  // The project's page, as its author writes it: jsPsych's browser build,
  // then the plugin by its package name through an import map.
  writeFileSync(join(project, 'index.html'), `<!doctype html>
<html><head><meta charset="utf-8">
<link rel="stylesheet" href="node_modules/jspsych/css/jspsych.css">
<script src="node_modules/jspsych/dist/index.browser.js"></script>
<script type="importmap">{ "imports": { "vorlane/plugin": "./node_modules/vorlane/plugin-vorlane.js" } }</script>
<script type="module">
import VorlanePlugin from 'vorlane/plugin';
const jsPsych = jsPsychModule.initJsPsych({
  on_finish: () => { window.trialData = jsPsych.data.get().values(); document.body.dataset.finished = 'true'; },
});
jsPsych.run([{ type: VorlanePlugin, settings: { canvas_width: 200, canvas_height: 200, sn_ratio: 80, seed: 5 },
  fixation_frames: 2, stimulus_frames: 100000, choices: ['f', 'j'] }]);
</script></head><body></body></html>`);
  server = await serve(project);
  browser = await playwright.launch({ executablePath: chromium, args: ['--no-sandbox'] });
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.url}/index.html`);
  await page.waitForSelector('#vorlane-stimulus[data-shown="stimulus"]', { timeout: 15000 });
  await page.keyboard.press('j');
  await page.waitForSelector('body[data-finished="true"]', { timeout: 10000 });
  const data = await page.evaluate(() => window.trialData);
  assert.deepEqual(errors, []);
  assert.equal(data.length, 1);
  assert.equal(data[0].trial_type, 'vorlane');
  assert.equal(data[0].response, 'j');
  assert.equal(data[0].seed, 5);
  assert.ok(data[0].signal_count > 0);
});
