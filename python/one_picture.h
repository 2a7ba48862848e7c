#pragma once
// One picture of vorlane-render, drawn in memory instead of written to a file:
// the single entry point through which the Python module reaches the renderer.
// Settings arrive as the renderer's own command line, so they are parsed,
// checked and planned by the renderer's code and give the same picture, pixel
// for pixel, as the PNG that vorlane-render writes for them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grey_picture.h"

namespace vorlane::python {

struct OnePicture {
  render::GreyPicture picture;
  uint32_t seed = 0;  // the seed it was drawn from: given, or drawn as the renderer draws it
};

// True for an option of vorlane-render ("--dot-size") that sets the picture;
// false for unknown names and for the options that name files or make a set
// of several pictures (--out, --manifest, --repeat, --help).
bool IsPictureOption(std::string_view option);

// Draws the picture of the renderer's arguments ("--name=value", no --out).
// Throws render::UsageError for a command line the renderer refuses or that
// makes more than one picture (a list of stimulus types, an SN range), and
// Failure with the window's message for a value the window refuses. Touches
// no shared state: any number of threads may call it at once.
OnePicture DrawOnePicture(const std::vector<std::string>& args);

}  // namespace vorlane::python
