% VORLANE_PAIRS  The pairs of a Glass pattern, as the renderer's pairs file.
%
%   p = vorlane_pairs('stimulus', 'spiral', 'sn_ratio', 40, ...)
%   [p, seed] = vorlane_pairs(...)
%
%   The pairs of the picture that vorlane_render draws for the same settings
%   and seed, one row per cell of the grid (column by column, rows inner), as
%   a struct of column vectors holding the columns of vorlane-render's pairs
%   file, in its order:
%     column, row              int32, the cell
%     dot_x, dot_y, partner_x, partner_y, p1_x, p1_y, p2_x, p2_y
%                              int32 pixels from the top-left corner (P1 is
%                              the turned partner and P2 the turned dot, each
%                              the top-left corner of its square); double at
%                              exact positions ('positions', 'exact')
%     angle                    double, degrees
%     signal, drawn            logical
%     polarity                 uint8 codes: 0 black, 1 white, 2 black-white,
%                              3 white-black (P1's colour first);
%                              words = vorlane_polarities(); words(p.polarity + 1)
%                              gives them as text
%     p1_shown, p2_shown       logical
%
%   Takes the settings of vorlane_render (see help vorlane_render), with the
%   same errors and warnings; the second output is the seed, a double.
%
%   Example:
%     p = vorlane_pairs('sn_ratio', 50, 'seed', 3);
%     mean(p.signal(p.drawn))
%
%   See also VORLANE_RENDER, VORLANE_POLARITIES.
