% STAIRCASE  A coherence staircase with Glass patterns, shown by Psychtoolbox.
%
%   trials = staircase()
%   trials = staircase('trials', 40, 'display', true, 'observer', 'keyboard')
%
%   Each trial shows a Glass pattern whose signal pairs follow a spiral or a
%   hyperbolic geometry, at the current coherence (the SN ratio, percent of
%   pairs that follow it); the observer answers which (left arrow: spiral,
%   right arrow: hyperbolic). Two correct answers in a row lower the
%   coherence by a step, a wrong one raises it (a 2-down 1-up staircase,
%   which converges on 71% correct). Each picture is drawn by vorlane_render
%   at exact positions (the signal level changes nothing but orientations)
%   from a seed of its own, derived from the first by vorlane_seeds and kept
%   in the trial's record, so every stimulus shown can be drawn again. At
%   the end it prints the threshold estimate: the mean coherence at the last
%   six reversals (all of them, when fewer).
%
%   Options, as name-value pairs:
%     'trials'    number of trials (default 40)
%     'start'     first coherence, percent (default 60)
%     'step'      coherence step, percent (default 5)
%     'display'   true (default): show each picture in a Psychtoolbox window;
%                 false: only draw them (for a test, or a machine without a
%                 screen)
%     'observer'  'keyboard' (default): the answer is a key press;
%                 'simulated': a model observer answers, whose chance of being
%                 right grows with the coherence (threshold 25%)
%     'seed'      the seed the trials' seeds are derived from: trial k uses
%                 vorlane_seeds(seed, trials)(k) (default 1). Never seed + k:
%                 neighbouring seeds draw dots that move by a fixed step.
%
%   Returns one record per trial: coherence, stimulus, seed, answer, correct.
%
%   Needs vorlane_render on the path and, to display, Psychtoolbox-3 (Debian:
%   apt install octave-psychtoolbox-3).
function trials = staircase(varargin)
  options = struct('trials', 40, 'start', 60, 'step', 5, 'display', true, 'observer', 'keyboard', 'seed', 1);
  for k = 1:2:numel(varargin)
    options.(lower(varargin{k})) = varargin{k + 1};
  end
  stimuli = {'spiral', 'hyperbolic'};
  settings = {'canvas_width', 400, 'canvas_height', 400, 'field', 'circular', 'background', 128, ...
              'dot_shape', 'gaussian', 'dot_size', 4, 'polarity', 'mixed', 'positions', 'exact', ...
              'coherence_rule', 'exact'};
  seeds = vorlane_seeds(options.seed, options.trials);

  screen = [];
  if options.display
    screen = open_screen();
    cleanup = onCleanup(@() Screen('CloseAll'));
  end
  rand('state', options.seed);  % the simulated observer's answers and the trial order
  coherence = options.start;
  correct_in_a_row = 0;
  trials = struct('coherence', {}, 'stimulus', {}, 'seed', {}, 'answer', {}, 'correct', {});
  for k = 1:options.trials
    stimulus = stimuli{1 + (rand() < 0.5)};
    seed = seeds(k);
    picture = vorlane_render(settings{:}, 'stimulus', stimulus, 'sn_ratio', round(coherence), 'seed', seed);
    if ~isempty(screen)
      show(screen, picture);
    end
    if strcmp(options.observer, 'keyboard')
      answer = keyboard_answer(stimuli);
    else
      answer = simulated_answer(stimuli, stimulus, coherence);
    end
    correct = strcmp(answer, stimulus);
    trials(end + 1) = struct('coherence', coherence, 'stimulus', stimulus, 'seed', seed, 'answer', answer, ...
                             'correct', correct);
    % 2-down 1-up, within 0 to 100 percent.
    if correct
      correct_in_a_row = correct_in_a_row + 1;
      if correct_in_a_row == 2
        coherence = max(0, coherence - options.step);
        correct_in_a_row = 0;
      end
    else
      coherence = min(100, coherence + options.step);
      correct_in_a_row = 0;
    end
  end
  printf('threshold estimate: %.1f%% coherence\n', threshold(trials));
end

function estimate = threshold(trials)
  % The coherence at each reversal (a step against the last step's
  % direction), averaged over the last six.
  levels = [trials.coherence];
  steps = diff(levels);
  steps = steps(steps ~= 0);
  moved = find(diff(levels) ~= 0);
  turns = find(diff(sign(steps)) ~= 0);
  reversals = levels(moved(turns) + 1);
  if isempty(reversals)
    reversals = levels(end);
  end
  estimate = mean(reversals(max(1, end - 5):end));
end

function screen = open_screen()
  % Timing is not measured here: the sync tests would refuse a virtual
  % display (Xvfb) or a laptop's panel. Keep them for a real experiment.
  Screen('Preference', 'SkipSyncTests', 1);
  Screen('Preference', 'VisualDebugLevel', 0);
  screen.window = Screen('OpenWindow', max(Screen('Screens')), 128);
end

function show(screen, picture)
  % The picture's rows x columns of grey levels are the texture's pixels as
  % they are: uint8 0 black, 255 white.
  texture = Screen('MakeTexture', screen.window, picture);
  Screen('DrawTexture', screen.window, texture);
  Screen('Flip', screen.window);
  Screen('Close', texture);
end

function answer = keyboard_answer(stimuli)
  keys = [KbName('LeftArrow'), KbName('RightArrow')];
  while true
    [~, key_code] = KbStrokeWait();
    pressed = find(key_code(keys), 1);
    if ~isempty(pressed)
      answer = stimuli{pressed};
      return;
    end
  end
end

function answer = simulated_answer(stimuli, stimulus, coherence)
  % A Weibull psychometric function from chance (50%) to always right.
  p_correct = 0.5 + 0.5 * (1 - exp(-(coherence / 25) ^ 2));
  if rand() < p_correct
    answer = stimulus;
  else
    answer = stimuli{3 - find(strcmp(stimuli, stimulus))};
  end
end
