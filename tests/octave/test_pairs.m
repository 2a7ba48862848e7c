% vorlane_pairs against the pairs files of vorlane-render: the same columns,
% in the same order, with the same values, at pixel and at exact positions.
words = vorlane_polarities();
assert(isequal(words, {'black', 'white', 'black-white', 'white-black'}));
cases = {
  {}
  {'style', 'lines', 'field', 'square', 'sn_ratio', 50}
  {'background', 128, 'polarity', 'mixed', 'dot_shape', 'gaussian', 'coherence_rule', 'exact', 'sn_ratio', 37}
  {'polarity', 'opposite', 'contrast', '0.5', 'dot_shape', 'square', 'stimulus', 'hyperbolic', 'canvas_width', 300}
};
logical_columns = {'signal', 'drawn', 'p1_shown', 'p2_shown'};
for k = 1:numel(cases)
  settings = [cases{k}, {'seed', 777}];
  p = vorlane_pairs(settings{:});
  [names, cells] = renderer_pairs(settings);
  assert(isequal(fieldnames(p)', names), 'case %d: columns %s', k, strjoin(fieldnames(p)', ','));
  exact = isa(p.dot_x, 'double');
  assert(exact == any(strcmp(settings, 'gaussian')), 'case %d: exact positions', k);
  for c = 1:numel(names)
    name = names{c};
    values = p.(name);
    assert(iscolumn(values) && numel(values) == rows(cells), 'case %d: %s has %d values', k, name, numel(values));
    if strcmp(name, 'polarity')
      assert(isa(values, 'uint8'));
      assert(isequal(reshape(words(values + 1), [], 1), cells(:, c)), 'case %d: polarity', k);
    elseif any(strcmp(name, logical_columns))
      assert(islogical(values));
      assert(isequal(values, strcmp(cells(:, c), '1')), 'case %d: %s', k, name);
    elseif strcmp(name, 'angle') || (exact && ~any(strcmp(name, {'column', 'row'})))
      assert(isa(values, 'double'));
      assert(isequal(values, str2double(cells(:, c))), 'case %d: %s', k, name);
    else
      assert(isa(values, 'int32'), 'case %d: %s is %s', k, name, class(values));
      assert(isequal(double(values), str2double(cells(:, c))), 'case %d: %s', k, name);
    end
  end
end

% The seed comes back as vorlane_render's does and describes its picture.
[p, seed] = vorlane_pairs('sn_ratio', 30);
assert(isequal(vorlane_pairs('sn_ratio', 30, 'seed', seed), p));
% A picture with no cell has no pairs: empty columns of their classes.
p = vorlane_pairs('canvas_width', 5, 'canvas_height', 5, 'seed', 1);
assert(isempty(p.column) && isa(p.column, 'int32') && islogical(p.signal));
