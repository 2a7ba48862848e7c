// A coherence threshold by a 2-down-1-up staircase on the signal-noise ratio
// (it converges on 70.7 % correct): instructions, then trials that show a
// spiral or a parallel Glass pattern at the staircase's level for half a
// second at 60 Hz (F answers spiral, J parallel), then an end screen with the
// threshold. The data are saved as CSV (jsPsych's own, one row per trial).
// Two correct answers in a row lower the level by the step, one error raises
// it. ?trials=N sets the number of trials, ?frames=N the frames the pattern
// stays, ?seed=S makes the order of the patterns the same each run.
import VorlanePlugin from '../plugin-vorlane.js';
import { reversalLevels, thresholdOfReversals, weibullFit } from './threshold.js';

const params = new URLSearchParams(location.search);
const trials = Number(params.get('trials') || 40);
const stimulusFrames = Number(params.get('frames') || 30);
const background = 128;
// Gaussian dots at their exact places: the level and the type change only
// the orientations of the pairs. The centre is kept free for the cross.
const base = { canvas_width: 400, canvas_height: 400, dot_shape: 'gaussian', dot_size: 3, positions: 'exact',
  block_size_x: 8, block_size_y: 8, background, polarity: 'mixed', aperture_inner: 30, aperture_edge: 20,
  coherence_rule: 'exact' };
const staircase = { level: 60, step: 10, correctInRow: 0 };
const keyOf = { spiral: 'f', parallel: 'j' };

// The page is the background's grey, so that the pattern's square has no
// edge on it.
document.body.style.background = `rgb(${background},${background},${background})`;
document.body.style.color = '#fff';

// A page of text that the space bar (or any of choices) ends: the
// instructions and the end screen, with no plugin beyond jsPsych itself.
const { ParameterType } = jsPsychModule;
class TextScreen {
  static info = {
    name: 'text-screen',
    version: '1.0.0',
    parameters: {
      html: { type: ParameterType.FUNCTION, default: () => '' },
      choices: { type: ParameterType.KEYS, default: [' '] },
    },
    data: { response: { type: ParameterType.STRING } },
  };
  constructor(jsPsych) {
    this.jsPsych = jsPsych;
  }
  trial(display_element, trial) {
    display_element.innerHTML = `<div class="vorlane-text" style="max-width: 40em; margin: auto">${trial.html()}</div>`;
    this.jsPsych.pluginAPI.getKeyboardResponse({
      callback_function: (info) => {
        display_element.innerHTML = '';
        this.jsPsych.finishTrial({ response: info.key });
      },
      valid_responses: trial.choices,
      persist: false,
    });
  }
}

const jsPsych = jsPsychModule.initJsPsych({
  on_finish: () => {
    const data = jsPsych.data.get().filter({ trial_type: 'vorlane' });
    window.experimentData = data.values();
    // jsPsych's own CSV, one row per trial, saved by the browser.
    data.localSave('csv', 'staircase.csv');
    document.body.dataset.finished = 'true';
  },
});

if (params.get('seed') !== null) jsPsych.randomization.setSeed(params.get('seed'));

let result = null;
function estimate() {
  const rows = jsPsych.data.get().filter({ trial_type: 'vorlane' }).values();
  const levels = rows.map((t) => t.level);
  const answers = rows.map((t) => t.correct);
  const reversals = reversalLevels(levels);
  result = {
    reversals: reversals.length,
    threshold: thresholdOfReversals(reversals, 6),
    weibull: weibullFit(levels, answers),
  };
  window.experimentResult = result;
  // Each trial's row carries the estimates too, so that the CSV holds them.
  jsPsych.data.get().filter({ trial_type: 'vorlane' }).addToAll({
    threshold_reversals: result.threshold,
    threshold_weibull: result.weibull ? result.weibull.threshold : null,
  });
}

const instructions = {
  type: TextScreen,
  html: () => `<h2>Spiral or parallel?</h2>
    <p>Look at the cross in the middle of the screen. A pattern of dots appears for half a second. Some of the dot
    pairs line up along circles (a <b>spiral</b>) or along straight lines (<b>parallel</b>); the others point
    anywhere.</p>
    <p>Press <b>F</b> for spiral and <b>J</b> for parallel. Guess when you are not sure.</p>
    <p>There are ${trials} trials. Press the space bar to start.</p>`,
};

let stimulus = 'spiral';
const trial = {
  type: VorlanePlugin,
  settings: () => {
    stimulus = Math.random() < 0.5 ? 'spiral' : 'parallel';
    return { ...base, stimulus, sn_ratio: staircase.level };
  },
  fixation_frames: 30,
  stimulus_frames: stimulusFrames,
  fixation_size: 12,
  fixation_stays: true,
  choices: ['f', 'j'],
  on_finish: (data) => {
    data.correct = data.response === keyOf[data.settings.stimulus];
    data.level = data.settings.sn_ratio;
    if (!data.correct) {
      staircase.correctInRow = 0;
      staircase.level = Math.min(100, staircase.level + staircase.step);
    } else if (++staircase.correctInRow === 2) {
      staircase.correctInRow = 0;
      staircase.level = Math.max(0, staircase.level - staircase.step);
    }
  },
};

const end = {
  type: TextScreen,
  on_start: estimate,
  html: () => {
    const mean = result.threshold === null ? 'not enough reversals' : `${result.threshold.toFixed(1)} % signal`;
    const fit = result.weibull ? `${result.weibull.threshold.toFixed(1)} % signal (slope ${result.weibull.slope.toFixed(2)})`
      : 'not enough data';
    return `<h2>Thank you</h2>
      <p id="vorlane-threshold">Threshold, mean of the last reversals: ${mean}.</p>
      <p>Weibull fit, 75 % correct: ${fit}.</p>
      <p>The data are saved as staircase.csv. Press the space bar to finish.</p>`;
  },
};

jsPsych.run([instructions, { timeline: [trial], repetitions: trials }, end]);
