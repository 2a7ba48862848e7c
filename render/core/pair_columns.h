#pragma once
// The columns of a picture's pairs, declared once: their names, types and
// meanings (the door's PairColumns()) and how each is read from a drawn
// stimulus. The pairs file, the Python module, the browser build and the
// Octave function all walk this one list; a new column is one entry here.
#include <cstddef>
#include <functional>
#include <vector>

#include "stimulus.h"
#include "vorlane/vorlane.h"

namespace vorlane::render {

struct PairColumnDeclaration {
  api::PairColumnInfo info;
  // The value of pair k of the stimulus (its place at exact positions where
  // the stimulus has them), exactly, as a double.
  std::function<double(const Stimulus& stimulus, size_t k)> read;
};

const std::vector<PairColumnDeclaration>& PairColumnDeclarations();

// The column's type in this stimulus: a place is Float64 at exact positions.
api::ColumnType TypeIn(const api::PairColumnInfo& info, const Stimulus& stimulus);

}  // namespace vorlane::render
