% VORLANE_FRAMES  A dynamic Glass pattern: frames of fresh dots.
%
%   f = vorlane_frames(n, 'stimulus', 'spiral', 'sn_ratio', 40, ...)
%   [f, seed] = vorlane_frames(n, ...)
%   [f, seed, frame_seeds] = vorlane_frames(n, ...)
%
%   Draws n frames (1 to 100000) of one stimulus type and SN ratio and returns
%   them as a rows x columns x n uint8 array: f(:, :, k) is frame k, a
%   picture as vorlane_render draws it, with dots of its own. Each frame's
%   seed is derived from the sequence's seed, so the second output (a double)
%   given as 'seed' draws the same frames again. The third output holds the
%   seed of each frame (1 x n doubles): vorlane_render with 'seed',
%   frame_seeds(k) and the same settings draws frame k alone. Frames share no
%   structure: their seeds are derived by a mixing function.
%
%   Takes the settings of vorlane_render (see help vorlane_render), with the
%   same errors and warnings, and lifetime: with 'lifetime', L each pair
%   lives L frames, then a new pair takes its place (pairs at exact
%   positions only: 'dot_shape', 'disc' or 'gaussian', or 'positions',
%   'exact'), the frames vorlane-render --frames n --lifetime L writes; then
%   only the first frame is vorlane_render of its frame seed. An n
%   that is not a whole number from 1 to 100000 is the error
%   vorlane:badValue; frames larger than the memory at hand are refused at
%   once with vorlane:outOfMemory, their size in the message.
%
%   Example:
%     f = vorlane_frames(10, 'sn_ratio', 30, 'canvas_width', 300, ...
%                        'canvas_height', 300, 'seed', 11);
%     for k = 1:size(f, 3), imshow(f(:, :, k)); drawnow; end
%
%   See also VORLANE_RENDER.
