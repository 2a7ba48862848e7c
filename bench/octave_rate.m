% Pictures per second: vorlane_render from Octave beside vorlane.render from
% Python (the module of the same build), timed alike.
%
% Both draw 600 x 600 pictures with the default settings, 200 calls a round,
% seeds 0 to 199; the best of 10 rounds is reported, since other work on a
% shared machine only ever adds time. Besides the rate by the clock, the rate
% by the processor time the calls took, which a machine whose cores are
% shared with others disturbs less.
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

% The best rates of rounds of 200 calls of draw(seed), by the clock and by
% processor time.
function [clock_rate, cpu_rate] = best_rates(draw, pictures, rounds)
  clock_best = Inf;
  cpu_best = Inf;
  for round = 1:rounds
    cpu_start = cputime();
    clock_start = tic();
    for seed = 0:pictures - 1
      draw(seed);
    end
    clock_best = min(clock_best, toc(clock_start));
    cpu_best = min(cpu_best, cputime() - cpu_start);
  end
  clock_rate = pictures / clock_best;
  cpu_rate = pictures / cpu_best;
end

function out = render(seed)
  out = vorlane_render('seed', seed);
end

function out = pairs(seed)
  out = vorlane_pairs('seed', seed);
end

render(0);  % loads the function before timing
[clock_render, cpu_render] = best_rates(@render, pictures, rounds);
printf('%-24s %5.0f pictures/s, %5.0f per processor second  (600 x 600, defaults)\n', 'vorlane_render', ...
       clock_render, cpu_render);
[clock_rate, cpu_rate] = best_rates(@pairs, pictures, rounds);
printf('%-24s %5.0f pictures/s, %5.0f per processor second  (600 x 600, defaults)\n', 'vorlane_pairs', ...
       clock_rate, cpu_rate);

% The Python module's rate, timed the same way (bench/python_rate.py has more).
python = sprintf(['import sys, time; sys.path.insert(0, "%s"); import vorlane\n', ...
                  'vorlane.render(seed=0)\n', ...
                  'clock, cpu = [], []\n', ...
                  'for _ in range(%d):\n', ...
                  '    c, p = time.perf_counter(), time.process_time()\n', ...
                  '    for seed in range(%d): vorlane.render(seed=seed)\n', ...
                  '    clock.append(time.perf_counter() - c); cpu.append(time.process_time() - p)\n', ...
                  'print(%d / min(clock), %d / min(cpu))\n'], fullfile(build, 'python'), rounds, pictures, ...
                 pictures, pictures);
script = [tempname(), '.py'];
fid = fopen(script, 'w');
fputs(fid, python);
fclose(fid);
[status, output] = system(['python3 ', script]);
delete(script);
if status == 0
  rates = sscanf(output, '%f');
  printf('%-24s %5.0f pictures/s, %5.0f per processor second  (600 x 600, defaults)\n', 'vorlane.render, Python', ...
         rates(1), rates(2));
  printf('Python / Octave: %.2f by the clock, %.2f by processor time\n', rates(1) / clock_render, ...
         rates(2) / cpu_render);
else
  printf('vorlane.render, Python: not measured (%s)\n', strtrim(output));
end
