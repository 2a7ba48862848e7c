#pragma once
// Options set from values, by the option table: one value at a time (the
// front ends' keywords), or a whole command line.
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace vorlane::render {

// Sets the option of that name (in the option table) from the value. Throws
// UsageError for a name the table does not hold, OptionError for a value the
// option refuses. Lengths given in degrees wait for FinishOptions.
void ApplyOption(Options& options, std::string_view name, const OptionValue& value);

// After the last ApplyOption: converts the lengths given in degrees to whole
// pixels, now that the pixels per degree are known. Throws OptionError.
void FinishOptions(Options& options);

// Parses the arguments (without the program name). Throws UsageError or
// OptionError. --help and --version win over everything after them; "--"
// ends the options (the program takes no other arguments); an option may be
// given once; --out is required.
Options ParseOptions(const std::vector<std::string>& args);

}  // namespace vorlane::render
