#pragma once
// One picture of vorlane-render, drawn in memory instead of written to a file:
// the single entry point through which the Python module reaches the renderer.
// Settings arrive as the renderer's own command line, so they are parsed,
// checked and planned by the renderer's code and give the same picture, pixel
// for pixel, as the PNG that vorlane-render writes for them, and the same
// pairs as its pairs file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stimulus.h"

namespace vorlane::python {

struct OnePicture {
  render::Stimulus stimulus;  // the grey picture and the pair of every cell
  uint32_t seed = 0;          // the seed it was drawn from: given, or drawn as the renderer draws it
  // The renderer's warnings about settings that make no stimulus, one a line.
  std::vector<std::string> warnings;
};

// True for an option of vorlane-render ("--dot-size") that sets the picture;
// false for unknown names and for the options that name files, make a set of
// several pictures or print information (--out, --manifest, --pairs,
// --repeat, --help, --version).
bool IsPictureOption(std::string_view option);

// Draws the picture of the renderer's arguments ("--name=value", no --out).
// Throws render::UsageError for a command line the renderer refuses or that
// makes more than one picture (a list of stimulus types, an SN range), and
// Failure with the renderer's message (the option, the window's text and its
// explanation) for a value the renderer refuses. Touches no shared state: any
// number of threads may call it at once.
OnePicture DrawOnePicture(const std::vector<std::string>& args);

}  // namespace vorlane::python
