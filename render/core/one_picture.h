#pragma once
// One picture drawn in memory from settings given by keyword: the way the
// front ends that draw at run time (the Python module, the Octave function,
// the browser build) reach the core. The same settings give the same
// picture, pixel for pixel, as the PNG that vorlane-render writes for them,
// and the same pairs as its pairs file.
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "options.h"
#include "picture_check.h"
#include "refusals.h"
#include "stimulus.h"
#include "warning.h"

namespace vorlane::render {

// The settings of keywords: each the name of a picture option of the option
// table with underscores ("sn_ratio"), its value as the option takes it.
// Throws UnknownSetting (refusals.h), and OptionError for a value an option refuses.
PictureSettings SettingsOfKeywords(const std::vector<std::pair<std::string, OptionValue>>& keywords);

// The keywords of a sequence's frames: those of a picture and, when sequence
// is given, those of the sequence's options too (lifetime), set there.
PictureSettings SettingsOfKeywords(const std::vector<std::pair<std::string, OptionValue>>& keywords,
                                   SequenceOptions* sequence);

// The checks of DrawOnePicture before it draws: one stimulus type, one SN
// level, CheckPicture.
CheckedPicture CheckOnePicture(const PictureSettings& settings);

// The warnings of a picture drawn with its pairs: settings that make no
// stimulus, partners off the canvas, nothing drawn.
std::vector<Warning> PictureWarnings(const PictureSettings& settings, const CheckedPicture& checked,
                                     const Stimulus& stimulus);

struct OnePicture {
  Stimulus stimulus;  // the grey picture and, when asked for, the pair of every cell
  uint32_t seed = 0;  // the seed it was drawn from: given, or drawn from the entropy source
  // Settings that make no stimulus.
  std::vector<Warning> warnings;
};

// Checks the settings and draws their picture. Throws OptionError and Failure
// for a value that makes no picture, a list of stimulus types or an SN range
// among them. Touches no file and no shared
// state: any number of threads may call it at once.
// A flag, when given, is looked at while the picture is drawn: once it is not
// 0 the draw stops with DrawCancelled (a Ctrl-C in the calling program).
// The thread's drawer is kept for the next call (kept_drawer.h).
OnePicture DrawOnePicture(const PictureSettings& settings, bool with_pairs, const std::atomic<int>* cancel = nullptr);

// How a look reads the drawn picture.
enum class PictureForm {
  Grey,  // always as grey levels, drawn.picture
  // As the engine's own black-and-white surface where the settings leave the
  // engine's picture as the window draws it (drawn.picture then unfilled),
  // as grey levels otherwise: a caller that turns the picture into storage
  // of its own (a MEX function, into a matrix's columns) then reads each
  // pixel once, not once to make the grey levels and again to copy them.
  SurfaceWherePlain,
};

// What a caller does with the drawn stimulus while it is still the drawer's
// own: copy what it needs into its own memory, or into the stimulus of the
// answer. surface is the engine's picture when the form asked for it and
// the grey levels were left unfilled; null otherwise.
using PictureLook = std::function<void(const Stimulus& drawn, const DrawingSurface* surface, Stimulus& answer)>;

// DrawOnePicture, the drawn stimulus handed to look instead of copied: the
// answer's stimulus holds the counts of pairs, and whatever look puts in it.
OnePicture LookAtOnePicture(const PictureSettings& settings, bool with_pairs, PictureForm form, const PictureLook& look,
                            const std::atomic<int>* cancel = nullptr);

}  // namespace vorlane::render
