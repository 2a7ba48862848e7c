% RENDERER_ARGS  vorlane-render's command line for name-value settings.
%   args = renderer_args({'sn_ratio', 40, 'style', 'lines'}) gives
%   '--sn-ratio=40 --style=lines', each argument quoted for the shell.
function args = renderer_args(settings)
  args = '';
  for k = 1:2:numel(settings)
    value = settings{k + 1};
    if isnumeric(value)
      value = sprintf('%.17g', double(value));
    end
    args = [args, sprintf(' ''--%s=%s''', strrep(settings{k}, '_', '-'), value)];
  end
end
