% EXPECT_ERROR  Calls f, which must fail with the identifier id and a message
% that matches the regular expression pattern (after the function's name,
% which Octave puts in front of a MEX function's message).
function expect_error(f, id, pattern, what)
  try
    f();
  catch err
    message = regexprep(err.message, '^vorlane_\w+: ', '');
    if ~strcmp(err.identifier, id) || isempty(regexp(message, pattern, 'once'))
      error('%s: got %s "%s", expected %s matching "%s"', what, err.identifier, err.message, id, pattern);
    end
    return;
  end
  error('%s: no error, expected %s', what, id);
end
