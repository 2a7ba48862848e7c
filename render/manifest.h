#pragma once
// The CSV manifest of a stimulus set: one line per picture with its file,
// stimulus type, every setting and its seed, enough to make it again.
#include <string>

#include "set_plan.h"

namespace vorlane::render {

// The header line and one line per picture, in the plan's order. Each file is
// given relative to the manifest's folder.
std::string ManifestText(const SetPlan& plan);

// Writes ManifestText under plan.manifest, replacing it only when complete.
void WriteManifest(const SetPlan& plan);

}  // namespace vorlane::render
