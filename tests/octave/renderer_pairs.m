% RENDERER_PAIRS  The pairs file vorlane-render writes for the settings: its
% header's names and its cells as text, one row per pair.
function [names, cells] = renderer_pairs(settings)
  base = tempname();
  cleanup = onCleanup(@() delete([base, '*']));
  run_renderer(settings, sprintf('''--out=%s.png'' ''--pairs=%s.csv''', base, base));
  lines = strsplit(strtrim(fileread([base, '.csv'])), "\n");
  names = strsplit(strtrim(lines{1}), ',');
  cells = cell(numel(lines) - 1, numel(names));
  for r = 2:numel(lines)
    cells(r - 1, :) = strsplit(strtrim(lines{r}), ',');
  end
end
