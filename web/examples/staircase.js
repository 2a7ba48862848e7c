// A coherence threshold by a 2-down-1-up staircase on the signal-noise ratio
// (it converges on 70.7 % correct): each trial shows a spiral or a parallel
// Glass pattern at the staircase's level for half a second at 60 Hz; F
// answers spiral, J parallel. Two correct answers in a row lower the level by
// the step, one error raises it. ?trials=N sets the number of trials,
// ?frames=N the frames the pattern stays.
import VorlanePlugin from '../plugin-vorlane.js';

const params = new URLSearchParams(location.search);
const trials = Number(params.get('trials') || 40);
const stimulusFrames = Number(params.get('frames') || 30);
const base = { canvas_width: 400, canvas_height: 400, dot_size: 2, block_size_x: 8, block_size_y: 8,
  background: 128, polarity: 'mixed', aperture_inner: 30, fixation: 6, coherence_rule: 'exact' };
const staircase = { level: 60, step: 10, correctInRow: 0, reversals: 0, lastMove: 0 };
const keyOf = { spiral: 'f', parallel: 'j' };

function move(direction) {
  if (staircase.lastMove !== 0 && direction !== staircase.lastMove) staircase.reversals += 1;
  staircase.lastMove = direction;
  staircase.level = Math.min(100, Math.max(0, staircase.level + direction * staircase.step));
}

const jsPsych = jsPsychModule.initJsPsych({
  on_finish: () => {
    window.experimentData = jsPsych.data.get().filter({ trial_type: 'vorlane' }).values();
    document.body.dataset.finished = 'true';
  },
});

let stimulus = 'spiral';
const trial = {
  type: VorlanePlugin,
  settings: () => {
    stimulus = Math.random() < 0.5 ? 'spiral' : 'parallel';
    return { ...base, stimulus, sn_ratio: staircase.level };
  },
  fixation_frames: 30,
  stimulus_frames: stimulusFrames,
  choices: ['f', 'j'],
  on_finish: (data) => {
    data.correct = data.response === keyOf[data.settings.stimulus];
    data.level = data.settings.sn_ratio;
    if (!data.correct) {
      staircase.correctInRow = 0;
      move(+1);
    } else if (++staircase.correctInRow === 2) {
      staircase.correctInRow = 0;
      move(-1);
    }
  },
};

jsPsych.run([
  { timeline: [trial], repetitions: trials },
]);
