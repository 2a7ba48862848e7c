% Pictures per second: vorlane_render from Octave beside vorlane.render from
% Python (the module of the same build), timed alike.
%
% Both draw 600 x 600 pictures with the default settings, 200 calls a round,
% seeds 0 to 199, each picture held until the next is drawn, by the clock and
% by the processor time the calls took (a machine whose cores are shared with
% others disturbs the latter less). Every round is a process of its own, the
% rounds of the two languages alternating, so that both meet the same load
% and the same luck: where a process's memory happens to lie moves the time
% of every call in it by as much as a quarter on some machines. The best of
% 10 rounds of each is reported, since other work only ever adds time.
% vorlane_pairs is timed the same way.
%
%   octave --no-gui -q --norc bench/octave_rate.m [BUILD_FOLDER]   % default: build
args = argv();
if isempty(args)
  build = fullfile(fileparts(mfilename('fullpath')), '..', 'build');
else
  build = args{1};
end
build = make_absolute_filename(build);
pictures = 200;
rounds = 10;

% One round of each, timed inside its process after the first call has
% loaded everything.
octave_round = sprintf(['addpath("%s");\n', ...
                        'f = str2func(argv(){1}); f("seed", 0);\n', ...
                        'cpu = cputime(); clock = tic();\n', ...
                        'for seed = 0:%d, picture = f("seed", seed); end\n', ...
                        'printf("%%.9f %%.9f\\n", toc(clock), cputime() - cpu);\n'], fullfile(build, 'octave'), ...
                       pictures - 1);
python_round = sprintf(['import sys, time; sys.path.insert(0, "%s"); import vorlane\n', ...
                        'vorlane.render(seed=0)\n', ...
                        'c, p = time.perf_counter(), time.process_time()\n', ...
                        'for seed in range(%d): picture = vorlane.render(seed=seed)\n', ...
                        'print(time.perf_counter() - c, time.process_time() - p)\n'], fullfile(build, 'python'), ...
                       pictures);
folder = tempname();
mkdir(folder);
confirm_recursive_rmdir(false);  % a script of its own: no one to ask
cleanup = onCleanup(@() rmdir(folder, 's'));
scripts = struct('octave', fullfile(folder, 'round.m'), 'python', fullfile(folder, 'round.py'));
for [text, name] = struct('octave', octave_round, 'python', python_round)
  fid = fopen(scripts.(name), 'w');
  fputs(fid, text);
  fclose(fid);
end
octave_binary = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
% The Python the module was built for, as the build recorded it: the first
% python3 on the PATH may be another one, without numpy.
python_binary = 'python3';
interpreter = fullfile(build, 'python', 'interpreter');
if exist(interpreter, 'file')
  python_binary = strtrim(fileread(interpreter));
end
% numpy's OpenBLAS starts threads that wait for work by spinning for a while
% after the import: one thread, so that Python's processor time is the
% module's own (its clock time is the same either way).
commands = struct( ...
  'render', sprintf('"%s" -q --norc "%s" vorlane_render', octave_binary, scripts.octave), ...
  'pairs', sprintf('"%s" -q --norc "%s" vorlane_pairs', octave_binary, scripts.octave), ...
  'python', sprintf('OPENBLAS_NUM_THREADS=1 "%s" "%s"', python_binary, scripts.python));

best = struct('render', [Inf, Inf], 'pairs', [Inf, Inf], 'python', [Inf, Inf]);
failed = struct();
for round = 1:rounds
  for [command, name] = commands
    [status, output] = system(command);
    times = sscanf(output, '%f')';
    if status == 0 && numel(times) == 2
      best.(name) = min(best.(name), times);
    else
      failed.(name) = strtrim(output);
    end
  end
end

labels = struct('render', 'vorlane_render', 'pairs', 'vorlane_pairs', 'python', 'vorlane.render, Python');
for [label, name] = labels
  if all(isfinite(best.(name)))
    printf('%-24s %5.0f pictures/s, %5.0f per processor second  (600 x 600, defaults)\n', label, ...
           pictures ./ best.(name));
  else
    printf('%-24s not measured (%s)\n', label, failed.(name));
  end
end
if all(isfinite([best.render, best.python]))
  printf('Octave takes %.2f times as long as Python by the clock, %.2f by processor time\n', ...
         best.render ./ best.python);
end
