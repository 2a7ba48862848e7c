% VORLANE_RENDER  One Glass pattern as a uint8 matrix.
%
%   img = vorlane_render('stimulus', 'spiral', 'sn_ratio', 40, ...)
%   [img, seed] = vorlane_render(...)
%
%   Draws one picture and returns it as a rows x columns uint8 matrix (0 black,
%   255 white), pixel for pixel the PNG that vorlane-render writes for the
%   same settings and seed: img(r, c) is the pixel of row r from the top and
%   column c from the left.
%
%   Settings come as name-value pairs. The names are vorlane-render's options
%   with underscores, in any case: stimulus, style, field, canvas_width,
%   canvas_height, block_size_x, block_size_y, dot_size, shift_distance, phi,
%   sn_ratio, seed, background, polarity, contrast, dot_shape,
%   aperture_inner, aperture_outer, aperture_edge, fixation,
%   orientation_jitter, coherence_rule, positions, min_distance, density,
%   pixels_per_degree, viewing_distance, screen_width, screen_pixels,
%   previous_type
%   (vorlane-render --help describes each). A value is a real number (a whole
%   one is a whole number: 40 and int32(40) are the same), an integer of any
%   class, or text exactly as the renderer takes it ('$1F' is 31, lengths in
%   degrees as '0.25deg'). Settings not given take the renderer's defaults.
%   The display's viewing_distance, screen_width and screen_pixels ('57cm',
%   '53cm', 1920) together give the pixels per degree in place of
%   pixels_per_degree.
%
%   seed: 0 to 4294967295. Without it the seed is drawn as vorlane-render
%   draws it; the second output is that seed as a double, and
%   vorlane_render(..., 'seed', seed) draws the same picture again.
%
%   Errors, by identifier:
%     vorlane:unknownSetting  a name that is no setting (with the nearest one)
%     vorlane:badValue        a value the renderer refuses, with its message
%     vorlane:badArgument     a name without a value, a value that is neither
%                             a real scalar nor text, too many outputs
%     vorlane:outOfMemory     a picture larger than the memory at hand
%   Settings that make no stimulus (an SN ratio above 100, say) give the
%   renderer's warning with the identifier vorlane:noStimulus.
%
%   Example:
%     img = vorlane_render('stimulus', 'parallel', 'sn_ratio', 60, 'seed', 7);
%     imshow(img)
%
%   See also VORLANE_PAIRS, VORLANE_FRAMES, VORLANE_POLARITIES.
