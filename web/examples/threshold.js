// Threshold estimates of a staircase: the mean of the last reversals, and a
// Weibull psychometric function fitted by maximum likelihood.

// The levels at which the staircase turned: where a step up follows steps
// down, or the other way round, the level it turned at. levels: each trial's
// level, in order.
export function reversalLevels(levels) {
  const reversals = [];
  let direction = 0;
  for (let k = 1; k < levels.length; ++k) {
    const step = Math.sign(levels[k] - levels[k - 1]);
    if (step === 0) continue;
    if (direction !== 0 && step !== direction) reversals.push(levels[k - 1]);
    direction = step;
  }
  return reversals;
}

// The mean of the last `last` reversal levels (all of them when there are
// fewer); null with fewer than two, which say nothing of where it settles.
export function thresholdOfReversals(reversals, last) {
  if (reversals.length < 2) return null;
  const used = reversals.slice(-last);
  return used.reduce((sum, level) => sum + level, 0) / used.length;
}

// Two alternatives: chance is one half; a small lapse rate keeps a wrong
// answer at a high level from ruling a steep function out.
const GUESS = 0.5;
const LAPSE = 0.02;
const CRITERION = 0.75;

function pCorrect(level, alpha, beta) {
  return GUESS + (1 - GUESS - LAPSE) * (1 - Math.exp(-Math.pow(Math.max(level, 0) / alpha, beta)));
}

// The Weibull function p(x) = 0.5 + 0.48 (1 - exp(-(x / alpha)^beta)) of
// highest likelihood on a grid (alpha 0.5 to 100 by 0.5, beta 0.5 to 8 by
// 0.1), and its threshold: the level of 75 % correct. null with fewer than 10
// trials or when every answer was right or every one wrong (no finite
// maximum).
export function weibullFit(levels, correct) {
  const n = levels.length;
  const right = correct.filter(Boolean).length;
  if (n < 10 || right === 0 || right === n) return null;
  let best = null;
  for (let a = 1; a <= 200; ++a) {
    const alpha = a * 0.5;
    for (let b = 5; b <= 80; ++b) {
      const beta = b * 0.1;
      let logLikelihood = 0;
      for (let k = 0; k < n; ++k) {
        const p = pCorrect(levels[k], alpha, beta);
        logLikelihood += Math.log(correct[k] ? p : 1 - p);
      }
      if (!best || logLikelihood > best.logLikelihood) best = { alpha, beta, logLikelihood };
    }
  }
  const share = (CRITERION - GUESS) / (1 - GUESS - LAPSE);
  const threshold = best.alpha * Math.pow(-Math.log(1 - share), 1 / best.beta);
  return { threshold, alpha: best.alpha, slope: best.beta };
}
