// Under node the WebAssembly file is read by path from the folder of
// vorlane.js, not fetched by URL.
if (typeof process == 'object' && typeof process.versions == 'object' && typeof process.versions.node == 'string' &&
    !Module['locateFile']) {
  Module['locateFile'] = (path, folder) => folder + path;
}
