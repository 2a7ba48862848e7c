% The staircase example: its pictures are vorlane_render's for each trial's
% record, and its steps follow the 2-down 1-up rule. With Psychtoolbox and a
% display at hand (ctest runs it under Xvfb where xvfb-run is installed) it
% also shows them in a window; without, that part is skipped.
printed = evalc("trials = staircase('trials', 30, 'display', false, 'observer', 'simulated', 'seed', 5);");
assert(numel(trials) == 30);
% The trials' seeds are derived, all different; a threshold estimate ends it.
assert(isequal([trials.seed], vorlane_seeds(5, 30)));
assert(numel(unique([trials.seed])) == 30);
estimate = sscanf(printed, 'threshold estimate: %f%% coherence');
assert(~isempty(estimate) && estimate > 0 && estimate < 60, printed);
assert(trials(1).coherence == 60);
for k = 2:numel(trials)
  step = trials(k).coherence - trials(k - 1).coherence;
  if ~trials(k - 1).correct
    assert(step == 5 || trials(k - 1).coherence == 100, 'trial %d: up after a wrong answer', k);
  elseif k > 2 && trials(k - 2).correct && trials(k - 1).correct && trials(k - 1).coherence == trials(k - 2).coherence
    assert(step == -5 || trials(k - 1).coherence == 0, 'trial %d: down after two right', k);
  end
end
% The simulated observer converges near its threshold from above.
assert(trials(end).coherence < 60, 'coherence %g after 30 trials', trials(end).coherence);
% A trial's record draws its picture again.
t = trials(7);
picture = vorlane_render('canvas_width', 400, 'canvas_height', 400, 'field', 'circular', 'background', 128, ...
                         'dot_shape', 'gaussian', 'dot_size', 4, 'polarity', 'mixed', 'positions', 'exact', ...
                         'coherence_rule', 'exact', 'stimulus', t.stimulus, ...
                         'sn_ratio', t.coherence, 'seed', t.seed);
assert(isequal(size(picture), [400, 400]) && any(picture(:) ~= 128));

if exist('Screen', 'file') ~= 3 || isempty(getenv('DISPLAY'))
  disp('SKIPPED: showing the pictures needs Psychtoolbox (octave-psychtoolbox-3) and a display');
  return;
end
shown = staircase('trials', 3, 'display', true, 'observer', 'simulated', 'seed', 5);
assert(isequal([shown.coherence], [trials(1:3).coherence]) && isequal({shown.stimulus}, {trials(1:3).stimulus}));
