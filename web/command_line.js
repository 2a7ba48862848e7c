// The vorlane-render command line that draws the same picture as settings
// given by keyword: each keyword as its option (sn_ratio as --sn-ratio), each
// value quoted for a POSIX shell where it needs it.
function quoted(value) {
  const text = String(value);
  return /^[A-Za-z0-9_.,:+\-=/]+$/.test(text) ? text : `'${text.replace(/'/g, `'\\''`)}'`;
}

export function commandLine(settings, out = 'vorlane1.png') {
  const words = ['vorlane-render'];
  for (const [keyword, value] of Object.entries(settings)) {
    if (value === undefined) continue;
    words.push('--' + keyword.replace(/_/g, '-'), quoted(value));
  }
  words.push('--out', quoted(out));
  return words.join(' ');
}
