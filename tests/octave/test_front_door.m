% The same mistakes as every front end's (tests/front_door/mistakes.json):
% each function says the table's message, the setting spelled as a name of
% these functions, with the identifier vorlane:<kind>. And lifetimes: the
% frames of vorlane_frames with a lifetime are the renderer's.
table = jsondecode(fileread(fullfile('..', 'front_door', 'mistakes.json')));
cases = table.cases;
if isstruct(cases)
  cases = num2cell(cases);
end
for k = 1:numel(cases)
  c = cases{k};
  names = fieldnames(c.settings);
  args = {};
  for j = 1:numel(names)
    args = [args, {names{j}, c.settings.(names{j})}];
  end
  switch c.call
    case 'frames'
      f = @() vorlane_frames(c.n, args{:});
    case 'pairs'
      f = @() vorlane_pairs(args{:});
    otherwise
      f = @() vorlane_render(args{:});
  end
  expect_error(f, ['vorlane:', c.kind], ['^', regexptranslate('escape', c.message), '$'], c.message);
end

% The frames of a sequence with a lifetime: those that vorlane-render
% --frames --lifetime writes, frame for frame (its .npy stack).
settings = {'dot_shape', 'disc', 'lifetime', 3, 'sn_ratio', 50, 'canvas_width', 120, 'canvas_height', 90, 'seed', 17};
frames = vorlane_frames(5, settings{:});
stack = [tempname(), '.npy'];
run_renderer(settings, sprintf('--frames 5 --out %s', stack));
fid = fopen(stack, 'r');
bytes = fread(fid, Inf, 'uint8=>uint8');
fclose(fid);
delete(stack);
header = double(bytes(9)) + 256 * double(bytes(10));
levels = bytes(10 + header + 1:end);
% frames x rows x columns, C order: columns vary fastest.
expected = permute(reshape(levels, [120, 90, 5]), [2, 1, 3]);
assert(isequal(frames, expected), 'the frames with a lifetime differ from the renderer''s');
