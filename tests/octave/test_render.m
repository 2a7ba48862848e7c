% vorlane_render and vorlane_frames against the PNG files of vorlane-render.

% Every type, style and field, and the research drawing: grey backgrounds,
% Gaussian and disc dots, mixed polarity, an aperture in degrees, exact
% positions.
cases = {};
for stimulus = {'spiral', 'parallel', 'hyperbolic'}
  for style = {'dots', 'lines'}
    for field = {'square', 'circular'}
      cases{end + 1} = {'stimulus', stimulus{1}, 'style', style{1}, 'field', field{1}, 'sn_ratio', 60};
    end
  end
end
cases = [cases, {
  {'background', 128, 'polarity', 'mixed', 'dot_shape', 'gaussian', 'coherence_rule', 'exact', 'sn_ratio', 37}
  {'pixels_per_degree', 40.0, 'canvas_width', '12deg', 'canvas_height', '10deg', 'block_size_x', '0.25deg', ...
   'dot_size', '0.1deg', 'shift_distance', '0.25deg', 'aperture_inner', '1.5deg', 'aperture_edge', '0.5deg', ...
   'fixation', '0.2deg'}
  % The display instead of the pixels per degree.
  {'viewing_distance', '57cm', 'screen_width', '53cm', 'screen_pixels', 1920, 'canvas_width', '10deg', ...
   'canvas_height', '8deg', 'dot_shape', 'gaussian', 'dot_size', '0.1deg', 'shift_distance', '0.3deg'}
  {'polarity', 'opposite', 'contrast', '0.5', 'dot_shape', 'disc', 'dot_size', 4, 'stimulus', 'hyperbolic', ...
   'min_distance', 3, 'block_size_x', 24, 'block_size_y', 24}
  {'canvas_width', 123, 'canvas_height', 77, 'block_size_x', 7, 'block_size_y', '$5', 'dot_size', 3}
  % Sizes whose edges are not whole blocks of 16 (a pixel count of whole
  % doubles, and an odd one), from the engine's picture and from grey levels.
  {'canvas_width', 100, 'canvas_height', 36, 'stimulus', 'parallel', 'block_size_x', 5, 'block_size_y', 5}
  {'canvas_width', 100, 'canvas_height', 36, 'background', 100, 'block_size_x', 5, 'block_size_y', 5}
  {'canvas_width', 101, 'canvas_height', 37, 'background', 100, 'block_size_x', 5, 'block_size_y', 5}
}'];
for k = 1:numel(cases)
  settings = [cases{k}, {'seed', 36000003}];
  picture = vorlane_render(settings{:});
  expected = rendered_png(settings);
  assert(isa(picture, 'uint8'), 'case %d: class %s', k, class(picture));
  assert(isequal(size(picture), size(expected)), 'case %d: size %s, the renderer''s %s', k, ...
         mat2str(size(picture)), mat2str(size(expected)));
  assert(isequal(picture, expected), 'case %d (%s): %d pixels differ', k, renderer_args(settings), ...
         nnz(picture ~= expected));
end

% A canvas that is not square is rows x columns: the top row of the picture
% is the top row of the file (a transposed or flipped copy would differ).
wide = vorlane_render('canvas_width', 90, 'canvas_height', 30, 'stimulus', 'parallel', 'seed', 2);
assert(isequal(size(wide), [30, 90]));

% The returned seed makes the picture again; without a seed each call draws
% its own.
[picture, seed] = vorlane_render('sn_ratio', 50);
assert(isa(seed, 'double') && seed == fix(seed) && seed >= 0 && seed <= 4294967295);
assert(isequal(vorlane_render('sn_ratio', 50, 'seed', seed), picture));
[~, given] = vorlane_render('sn_ratio', 50, 'seed', seed);
assert(given == seed);
[~, other] = vorlane_render('canvas_width', 8, 'canvas_height', 8);
assert(other ~= seed);

% A number is the same setting whatever its class, as text, and in any case
% of the name.
expected = vorlane_render('sn_ratio', 35, 'dot_size', 3, 'seed', 7);
assert(isequal(vorlane_render('sn_ratio', int8(35), 'dot_size', '$3', 'seed', uint32(7)), expected));
assert(isequal(vorlane_render('SN_Ratio', '35', 'Dot_Size', single(3), 'SEED', int64(7)), expected));
assert(isequal(vorlane_render('sn_ratio', 35.0, 'dot_size', 3, 'seed', uint64(7)), expected));
% A name given twice: the last value holds, as with other name-value functions.
assert(isequal(vorlane_render('sn_ratio', 90, 'dot_size', 3, 'seed', 7, 'sn_ratio', 35), expected));

% Frames: n pictures, each the picture of its own seed, remade by the
% sequence's seed.
settings = {'canvas_width', 120, 'canvas_height', 80, 'sn_ratio', 40, 'style', 'lines'};
[frames, seed, frame_seeds] = vorlane_frames(4, settings{:});
assert(isa(frames, 'uint8') && isequal(size(frames), [80, 120, 4]));
assert(isequal(size(frame_seeds), [1, 4]) && numel(unique(frame_seeds)) == 4);
for k = 1:4
  assert(isequal(frames(:, :, k), vorlane_render(settings{:}, 'seed', frame_seeds(k))), 'frame %d', k);
end
assert(isequal(vorlane_frames(4, settings{:}, 'seed', seed), frames));
assert(isequal(size(vorlane_frames(1, settings{:})), [80, 120]));  % one frame: trailing 1 dropped
assert(isequal(vorlane_frames(uint8(2), settings{:}, 'seed', 5), vorlane_frames(2, settings{:}, 'seed', 5)));
