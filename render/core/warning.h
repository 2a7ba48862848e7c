#pragma once
// A warning about a value that the renderer takes but that makes no
// stimulus, named by its option; messages.h words it for a front end.
#include <string>

namespace vorlane::render {

struct Warning {
  std::string option;  // the option table's name
  std::string text;    // without the option
};

}  // namespace vorlane::render
