% Pictures per second: vorlane_render from Octave beside vorlane.render from
% Python (the module of the same build), timed alike.
%
% Both draw 600 x 600 pictures with the default settings, 200 calls a round,
% seeds 0 to 199, by the clock and by the processor time the calls took (a
% machine whose cores are shared with others disturbs the latter less). The
% rounds of the two alternate, so that both meet the same load, and the best
% of 10 rounds of each is reported, since other work only ever adds time.
% vorlane_pairs is timed the same way.
%
%   octave --no-gui -q --norc bench/octave_rate.m [BUILD_FOLDER]   % default: build
args = argv();
if isempty(args)
  build = fullfile(fileparts(mfilename('fullpath')), '..', 'build');
else
  build = args{1};
end
addpath(fullfile(build, 'octave'));
pictures = 200;
rounds = 10;

% One round of the Python module, timed in Python after its import.
python = sprintf(['import sys, time; sys.path.insert(0, "%s"); import vorlane\n', ...
                  'vorlane.render(seed=0)\n', ...
                  'c, p = time.perf_counter(), time.process_time()\n', ...
                  'for seed in range(%d): picture = vorlane.render(seed=seed)\n', ...
                  'print(time.perf_counter() - c, time.process_time() - p)\n'], fullfile(build, 'python'), pictures);
script = [tempname(), '.py'];
fid = fopen(script, 'w');
fputs(fid, python);
fclose(fid);
cleanup = onCleanup(@() delete(script));

vorlane_render('seed', 0);  % loads the functions before timing
vorlane_pairs('seed', 0);
best = struct('render', [Inf, Inf], 'pairs', [Inf, Inf], 'python', [Inf, Inf]);
for round = 1:rounds
  cpu = cputime();
  clock = tic();
  for seed = 0:pictures - 1
    img = vorlane_render('seed', seed);
  end
  best.render = min(best.render, [toc(clock), cputime() - cpu]);

  cpu = cputime();
  clock = tic();
  for seed = 0:pictures - 1
    p = vorlane_pairs('seed', seed);
  end
  best.pairs = min(best.pairs, [toc(clock), cputime() - cpu]);

  [status, output] = system(['python3 ', script]);
  if status == 0
    best.python = min(best.python, sscanf(output, '%f')');
  end
end

results = {'vorlane_render', best.render; 'vorlane_pairs', best.pairs; 'vorlane.render, Python', best.python};
for k = 1:size(results, 1)
  printf('%-24s %5.0f pictures/s, %5.0f per processor second  (600 x 600, defaults)\n', results{k, 1}, ...
         pictures ./ results{k, 2});
end
if all(isfinite(best.python))
  printf('Octave takes %.2f times as long as Python by the clock, %.2f by processor time\n', ...
         best.render ./ best.python);
else
  printf('vorlane.render, Python: not measured (%s)\n', strtrim(output));
end
