// The JavaScript side of vorlane.js, inside the module's factory: the calls a
// page, a jsPsych plugin or a node script makes, on the WebAssembly module's
// plain answers. A refused call throws: a VorlaneError (kind 'badValue',
// 'unknownSetting' or 'outOfMemory', keyword the setting to blame, nearest
// the setting meant by an unknown one) or, for a value that is neither a
// string nor a number, a TypeError; the core words every message. Settings are the Python
// module's keywords (sn_ratio, dot_shape, ...), each a number or a string as
// the renderer's option takes it; warnings about settings that make no
// stimulus go to console.warn and come back in the answer's warnings.

class VorlaneError extends Error {
  constructor(error) {
    super(error.message);
    this.name = 'VorlaneError';
    this.kind = error.kind;
    this.keyword = error.keyword;
    if (error.nearest !== undefined) this.nearest = error.nearest;
  }
}

function checked(answer) {
  if (answer && answer.error) {
    const e = answer.error;
    if (e.kind === 'type') {
      const error = new TypeError(e.message);
      error.kind = e.kind;
      error.keyword = e.keyword;
      throw error;
    }
    throw new VorlaneError(e);
  }
  for (const text of answer.warnings || []) console.warn('vorlane: ' + text);
  return answer;
}

function settingsOf(settings) {
  if (settings !== undefined && (settings === null || typeof settings != 'object')) {
    throw new TypeError('settings must be an object of keywords, as {sn_ratio: 50}');
  }
  return settings || {};
}

Module['VorlaneError'] = VorlaneError;

// One picture: {width, height, grey (Uint8Array, a level a pixel, 0 black),
// rgba (Uint8ClampedArray, ImageData's layout), seed, pairs_drawn,
// signal_pairs_drawn, warnings}. new
// ImageData(p.rgba, p.width, p.height) shows it on a canvas.
Module['render'] = function (settings) {
  return checked(Module['drawPicture'](settings ? settingsOf(settings) : {}));
};

// The same picture drawn into RGBA bytes the caller holds: an ImageData (or
// its data, a Uint8ClampedArray or Uint8Array) of the picture's size, reused
// from frame to frame. Returns {width, height, seed, warnings}; a target of
// another size is refused (VorlaneError, kind 'badValue') and left as it was.
Module['renderInto'] = function (target, settings) {
  const bytes = target && target.data !== undefined ? target.data : target;
  if (!(bytes instanceof Uint8ClampedArray || bytes instanceof Uint8Array)) {
    throw new TypeError('renderInto(): the target must be an ImageData, a Uint8ClampedArray or a Uint8Array');
  }
  return checked(Module['drawPictureInto'](bytes, settings ? settingsOf(settings) : {}));
};

// The pairs of the picture that render(settings) draws, one per cell of the
// grid: {columns, seed, warnings}, columns as the renderer's pairs file.
Module['pairs'] = function (settings) {
  return checked(Module['drawPairs'](settingsOf(settings)));
};

// A dynamic pattern: n frames (1 to 100000), frame f drawn with
// frameSeed(seed, f), or with lifetime L among the settings each pair living
// L frames, as vorlane-render --frames n --lifetime L draws them:
// {frames: [pictures as render() gives them], seed, pairs_drawn,
// signal_pairs_drawn (each frame's), warnings}.
Module['frames'] = function (n, settings) {
  return checked(Module['drawFrames'](n, settingsOf(settings)));
};

// n seeds derived from one, as vorlane-render --repeat n derives them.
Module['seeds'] = function (seed, n) {
  return checked(Module['derivedSeeds'](seed, n)).seeds;
};

// The seed of frame f of a sequence drawn from seed.
Module['frameSeed'] = function (seed, frame) {
  return checked(Module['deriveFrameSeed'](seed, frame)).seed;
};

// The BMP file the window saves, of a picture from render() or frames().
Module['bmp'] = function (picture) {
  if (picture === null || typeof picture != 'object') {
    throw new TypeError('bmp(): the picture must be an object from render() or frames()');
  }
  return checked(Module['encodeBmp'](picture.width, picture.height, picture.grey)).bytes;
};

// The words of the polarity codes in pairs(): by code.
Object.defineProperty(Module, 'POLARITIES', { get: () => Module['polarityWords'](), enumerable: true });
