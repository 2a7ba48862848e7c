% VORLANE_POLARITIES  The words of the polarity codes of vorlane_pairs.
%
%   words = vorlane_polarities()
%
%   Returns {'black', 'white', 'black-white', 'white-black'}: the word of
%   code k (P1's colour first) is words{k + 1}, as vorlane-render's pairs
%   file spells it. For the pairs p = vorlane_pairs(...),
%   words(p.polarity + 1) is a cell array of their words.
%
%   See also VORLANE_PAIRS.
