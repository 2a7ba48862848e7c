#include "manifest.h"

#include <array>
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
  std::string text = "file,stimulus,style,field";
  for (const FieldInfo& info : kFields) text += "," + std::string(info.column);
  text += ",seed,n\n";
  // The settings every picture shares, formatted once; the SN ratio is each
  // picture's own.
  const std::string style =
      "," + std::string(PairStyleName(plan.pair_style)) + "," + std::string(FieldShapeName(plan.field_shape));
  std::array<std::string, kFieldCount> shared;
  for (const FieldInfo& info : kFields) shared[static_cast<size_t>(info.field)] = std::to_string(v.Value(info.field));
  for (const Picture& p : plan.pictures) {
    text += CsvField(fs::path(p.key).lexically_relative(folder).string());
    text += ',';
    text += StimulusName(p.stimulus);
    text += style;
    for (const FieldInfo& info : kFields) {
      text += ',';
      text += info.field == Field::SNRatio ? std::to_string(p.sn.value) : shared[static_cast<size_t>(info.field)];
    }
    text += "," + std::to_string(p.seed) + "," + std::to_string(p.n) + "\n";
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
