% A thousand calls keep no memory: the pictures, pairs and frames handed to
% Octave, and the calls that fail (their message leaves the function by a
% jump, past no object of the call). One picture of 600 x 600 kept per call
% would add 360 MB; the bound leaves room for Octave's own allocator.
function test_memory()
  work = @(k) {vorlane_render('seed', k), ...
               vorlane_pairs('seed', k, 'canvas_width', 200, 'canvas_height', 200), ...
               vorlane_frames(2, 'seed', k, 'canvas_width', 100, 'canvas_height', 100), ...
               refused('sn_ratio', 0.5), refused('sn', 5), refused('seed', {k})};
  for k = 1:50  % warm-up: the drawer's kept memory, Octave's pools
    work(k);
  end
  before = resident_kib();
  for k = 1:1000
    work(k);
  end
  grown = resident_kib() - before;
  fprintf('resident memory grew by %d KiB over 1000 calls\n', grown);
  assert(grown < 40 * 1024, 'resident memory grew by %d KiB', grown);
end

function ok = refused(varargin)
  ok = false;
  try
    vorlane_render(varargin{:});
  catch
    ok = true;
  end
end

function kib = resident_kib()
  status = fileread('/proc/self/status');
  kib = regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once');
  kib = str2double(kib{1});
end
