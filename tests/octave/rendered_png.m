% RENDERED_PNG  The PNG that vorlane-render writes for the settings, as a
% rows x columns uint8 matrix. Two-level pictures are stored at one bit per
% pixel, which imread gives as logical.
function picture = rendered_png(settings)
  file = [tempname(), '.png'];
  cleanup = onCleanup(@() delete(file));
  run_renderer(settings, sprintf('''--out=%s''', file));
  picture = imread(file);
  if islogical(picture)
    picture = uint8(picture) * 255;
  end
end
