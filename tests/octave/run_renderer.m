% RUN_RENDERER  Runs vorlane-render with the settings and extra arguments;
% fails the test with its message when it does not exit 0.
function run_renderer(settings, extra)
  program = getenv('VORLANE_RENDER');
  if isempty(program)
    program = fullfile(fileparts(mfilename('fullpath')), '..', '..', 'build', 'render', 'vorlane-render');
  end
  [status, output] = system(sprintf('''%s''%s %s 2>&1', program, renderer_args(settings), extra));
  if status ~= 0
    error('vorlane-render %s %s exited %d: %s', renderer_args(settings), extra, status, output);
  end
end
