% Every refusal is an error with an identifier and the renderer's words, the
% setting spelled as a name of these functions; warnings too.
cases = {
  % arguments                      identifier                message
  {{'sn', 50},                     'vorlane:unknownSetting', '^unknown setting ''sn''; did you mean ''sn_ratio''\?$'}
  {{'colour', 'red'},              'vorlane:unknownSetting', '^unknown setting ''colour''$'}
  {{'canvas-width', 600},          'vorlane:unknownSetting', '^unknown setting ''canvas-width'''}
  {{'out', 'x.png'},               'vorlane:unknownSetting', '^unknown setting ''out'''}
  {{'repeat', 2},                  'vorlane:unknownSetting', '^unknown setting ''repeat'''}
  {{'sn_ratio', 0.5},              'vorlane:badValue', '^sn_ratio: ''0.5'' is not a whole number \(''0.5'' は数値ではありません\)$'}
  {{'block_size_x', 0},            'vorlane:badValue', '^block_size_x: a block size of 0 divides the canvas into no cells'}
  {{'phi', 'abc'},                 'vorlane:badValue', '^phi: '}
  {{'phi', NaN},                   'vorlane:badValue', '^phi: '}
  {{'dot_size', 1e300},            'vorlane:badValue', '^dot_size: '}
  {{'stimulus', 'circle'},         'vorlane:badValue', '^stimulus: '}
  {{'seed', -1},                   'vorlane:badValue', '^seed: '}
  {{'seed', 4294967296},           'vorlane:badValue', '^seed: '}
  {{'seed', 1.5},                  'vorlane:badValue', '^seed: ''1.5'' is not a whole number from 0 to 4294967295$'}
  {{'seed', intmax('uint64')},     'vorlane:badValue', '^seed: ''18446744073709551615'''}
  {{'background', 256},            'vorlane:badValue', '^background: '}
  {{'sn_ratio', '0:100:5'},        'vorlane:badValue', 'range of levels'}
  {{'stimulus', 'spiral,parallel'},'vorlane:badValue', 'one stimulus type'}
  {{'sn_ratio'},                   'vorlane:badArgument', '''sn_ratio'' has no value'}
  {{50, 'sn_ratio'},               'vorlane:badArgument', 'argument [12] must be the name of a setting \(text\), not a double'}
  {{'sn_ratio', {50}},             'vorlane:badArgument', 'real number or text, not a cell'}
  {{'sn_ratio', [50 60]},          'vorlane:badArgument', 'not a 1x2 double'}
  {{'sn_ratio', []},               'vorlane:badArgument', 'not a 0x0 double'}
  {{'sn_ratio', true},             'vorlane:badArgument', 'not a 1x1 logical'}
  {{'sn_ratio', 50 + 2i},          'vorlane:badArgument', 'complex'}
  {{'sn_ratio', struct()},         'vorlane:badArgument', 'not a struct'}
  {{'stimulus', ['ab'; 'cd']},     'vorlane:badArgument', 'not a 2x2 char'}
};
for k = 1:numel(cases)
  [args, id, pattern] = cases{k}{:};
  what = sprintf('case %d', k);
  expect_error(@() vorlane_render(args{:}), id, pattern, [what, ' vorlane_render']);
  expect_error(@() vorlane_pairs(args{:}), id, pattern, [what, ' vorlane_pairs']);
  expect_error(@() vorlane_frames(2, args{:}), id, pattern, [what, ' vorlane_frames']);
end

% The first refused field is the one the window reports.
expect_error(@() vorlane_render('phi', 'a', 'block_size_x', 'b', 'seed', 1), 'vorlane:badValue', '''b''', 'order');

% Arguments of the functions themselves.
expect_error(@() vorlane_frames(), 'vorlane:badArgument', 'number of frames comes first', 'no count');
expect_error(@() vorlane_frames('sn_ratio', 50), 'vorlane:badArgument', 'number of frames must be a real', 'count');
expect_error(@() vorlane_frames([]), 'vorlane:badArgument', 'must be a real number, not a 0x0 double$', 'empty count');
expect_error(@() vorlane_frames(2 + 1i), 'vorlane:badArgument', 'not a 1x1 complex double$', 'complex count');
% Frames larger than any memory are refused before the first is drawn (the
% only place this message is made), with their size: 2.5 TB, beyond every
% machine.
expect_error(@() vorlane_frames(100000, 'canvas_width', 5000, 'canvas_height', 5000), 'vorlane:outOfMemory', ...
             '^frames: not enough memory for 100000 frames of 5000 x 5000 pixels \(2500000000000 bytes\)', 'memory');
for n = {0, 2.5, -1, 100001, 1e12, NaN, Inf}
  expect_error(@() vorlane_frames(n{1}), 'vorlane:badValue', '^frames: ''.*'' is not a whole number of frames', ...
               sprintf('%g frames', n{1}));
end
expect_error(@() vorlane_polarities(1), 'vorlane:badArgument', 'takes no arguments', 'polarities');
function three_outputs()
  [~, ~, ~] = vorlane_render();
end
expect_error(@three_outputs, 'vorlane:badArgument', 'returns at most 2 values', 'outputs');

% Settings that make no stimulus warn, once per reason, and still draw; a
% caller that made the warning an error gets it as one.
% (A warning that is off does not reach lastwarn: this one shows in the log.)
lastwarn('');
state = warning('on', 'vorlane:noStimulus');
picture = vorlane_render('sn_ratio', 150, 'seed', 1);
[message, id] = lastwarn();
message = regexprep(message, '^vorlane_render: ', '');
assert(strcmp(id, 'vorlane:noStimulus'), 'warning id %s', id);
assert(strncmp(message, 'sn_ratio: 150 is above 100', 26), message);
assert(isequal(picture, vorlane_render('sn_ratio', 100, 'seed', 1)));
warning('error', 'vorlane:noStimulus');
expect_error(@() vorlane_render('sn_ratio', 150, 'seed', 1), 'vorlane:noStimulus', '^sn_ratio: 150', 'as error');
warning(state);
