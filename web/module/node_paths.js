// Put in front of vorlane.js (an ES module): under node, the loader of the
// WebAssembly file reaches for require, __dirname and __filename, which an ES
// module does not have. In a browser they stay undefined and are never read.
let require, __dirname, __filename;
if (typeof process == 'object' && typeof process.versions == 'object' && typeof process.versions.node == 'string') {
  const { createRequire } = await import('module');
  const { fileURLToPath } = await import('url');
  require = createRequire(import.meta.url);
  __filename = fileURLToPath(import.meta.url);
  __dirname = require('path').dirname(__filename);
}
