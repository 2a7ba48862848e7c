#include "manifest.h"

#include <filesystem>

#include "safe_file.h"

namespace vorlane::render {

namespace {

// A CSV field: quoted, with doubled quotes, when it holds a comma, a quote or
// a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

std::string ManifestText(const SetPlan& plan) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(plan.manifest_key).parent_path();
  const StimulusSettings& v = plan.values;
  // The settings every picture shares, in the window's field order.
  const std::string shared = "," + std::string(PairStyleName(plan.pair_style)) + "," +
                             std::string(FieldShapeName(plan.field_shape)) + "," + std::to_string(v.CanvasWidth) + "," +
                             std::to_string(v.CanvasHeight) + "," + std::to_string(v.BlockSizeX) + "," +
                             std::to_string(v.BlockSizeY) + "," + std::to_string(v.DotSize) + "," +
                             std::to_string(v.ShiftDistance) + "," + std::to_string(v.Phi) + ",";

  std::string text =
      "file,stimulus,style,field,canvas_width,canvas_height,block_size_x,block_size_y,dot_size,shift_distance,phi,"
      "sn_ratio,seed,n\n";
  for (const Picture& p : plan.pictures) {
    text += CsvField(fs::path(p.key).lexically_relative(folder).string());
    text += ',';
    text += StimulusName(p.stimulus);
    text += shared;
    text += std::to_string(p.sn.value) + "," + std::to_string(p.seed) + "," + std::to_string(p.n) + "\n";
  }
  return text;
}

void WriteManifest(const SetPlan& plan) {
  const std::string text = ManifestText(plan);
  SafeFileWriter writer(plan.manifest);
  writer.Write(text.data(), text.size());
  writer.Commit();
}

}  // namespace vorlane::render
