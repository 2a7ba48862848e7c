% VORLANE_SEEDS  The seeds of a set's repeats or of a sequence's frames.
%
%   seeds = vorlane_seeds(seed, n)
%   seeds = vorlane_seeds(seed, n, 'frames')
%
%   Returns a 1 x n row of the seeds vorlane-render's --repeat derives from
%   seed (or, with 'frames', the seeds of --frames' frames): mixed, so that
%   pictures of neighbouring seeds share no structure, and never the same
%   seed twice in one row. Use them for the trials of an experiment: seeds
%   seed, seed + 1, ... would draw pictures whose dots all move by one fixed
%   step from trial to trial.
%
%   See also VORLANE_RENDER.
