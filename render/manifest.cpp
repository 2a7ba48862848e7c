/*
 * Builds the CSV manifest of a stimulus set and writes it. ManifestText turns the plan's pictures,
 * the options' research settings and the record of what was drawn into a header plus one line per
 * picture, and WriteManifest hands the finished text to a SafeFileWriter. CommandLine rebuilds the
 * invocation as a shell-quoted line, which the record's command_line carries into the last column
 * of every row. The header and each row are assembled by hand, so their columns must stay in the
 * same order, field for field.
 */
#include "manifest.h"

#include <array>
#include <filesystem>

#include "dot_shapes.h"
#include "pairs_file.h"
#include "safe_file.h"
#include "version.h"

namespace vorlane::render {

namespace {

// A CSV field: quoted, with doubled quotes, when it holds a comma, a quote or
// a line break.
std::string CsvField(const std::string& text) {
  // Only text holding a comma, a quote, a CR or an LF is quoted, so ab"c becomes "ab""c" with the
  // outer quotes added, while plain text passes unchanged.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string Optional(const std::optional<double>& value) { return value ? ShortDecimal(*value) : std::string(); }

}  // namespace

std::string CommandLine(const std::vector<std::string>& args) {
  std::string line = "vorlane-render";
  for (const std::string& a : args) {
    line += ' ';
    // An argument made only of these characters goes bare; anything else, the empty argument
    // included, is wrapped in single quotes.
    const bool plain = !a.empty() && a.find_first_not_of(
                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-_./:=,+@%") == std::string::npos;
    if (plain) {
      line += a;
      continue;
    }
    line += '\'';
    // A single quote cannot stand inside single quotes, so it closes the quote, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'.
    for (char c : a) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

std::string ManifestText(const SetPlan& plan, const Options& options, const SetRecord& record) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(plan.manifest_key).parent_path();
  const StimulusSettings& v = plan.values;
  const ResearchOptions& r = options.research;
  // The settings every picture shares, formatted once; the SN ratio is each
  // picture's own.
  const std::string style =
      "," + std::string(PairStyleName(plan.pair_style)) + "," + std::string(FieldShapeName(plan.field_shape));
  // Indexed by Field, so the row loop picks each field's text by position; the SN ratio slot is
  // filled here but each row writes its picture's own value instead.
  std::array<std::string, kFieldCount> shared;
  for (const FieldInfo& info : kFields) shared[static_cast<size_t>(info.field)] = std::to_string(v.Value(info.field));
  // The fields given in degrees, in the columns "<field>_deg" of the lengths.
  std::string field_degrees;
  for (const FieldInfo& info : kFields) {
    if (IsLength(info.field)) field_degrees += Optional(options.field_degrees[static_cast<size_t>(info.field)]) + ",";
  }
  // Ends with a comma so the pairs_file column follows directly; the gaussian_sigma column stays
  // empty for every other dot shape.
  const std::string research =
      "," + std::to_string(r.background) + "," + std::string(PolarityName(r.polarity)) + "," +
      ShortDecimal(r.contrast) + "," + std::string(DotShapeName(r.dot_shape)) + "," +
      (r.dot_shape == DotShape::Gaussian ? ShortDecimal(GaussianSigma(v.DotSize)) : std::string()) + "," +
      std::to_string(r.aperture_inner) + "," + std::to_string(r.aperture_edge) + "," + std::to_string(r.fixation) +
      "," + ShortDecimal(r.orientation_jitter) + "," + std::string(CoherenceRuleName(r.coherence_rule)) + "," +
      Optional(r.pixels_per_degree) + "," + field_degrees + Optional(r.aperture_inner_deg) + "," +
      Optional(r.aperture_edge_deg) + "," + Optional(r.fixation_deg) + ",";
  const std::string provenance = "," + std::string(kVersion) + "," + CsvField(record.command_line) + "\n";

  std::string text = "file,stimulus,style,field";
  for (const FieldInfo& info : kFields) text += "," + std::string(info.column);
  text +=
      ",seed,n,background,polarity,contrast,dot_shape,gaussian_sigma,aperture_inner,aperture_edge,fixation,"
      "orientation_jitter,coherence_rule,pixels_per_degree,";
  for (const FieldInfo& info : kFields) {
    if (IsLength(info.field)) text += std::string(info.column) + "_deg,";
  }
  text +=
      "aperture_inner_deg,aperture_edge_deg,fixation_deg,pairs_file,pairs_drawn,signal_pairs_drawn,version,"
      "command_line\n";
  // For a manifest key out/set.csv and a picture key out/a/1.png the column reads a/1.png;
  // lexically_relative compares the paths as text and touches no file.
  const auto relative = [&](const std::string& key) {
    return CsvField(fs::path(key).lexically_relative(folder).string());
  };
  for (size_t k = 0; k < plan.pictures.size(); ++k) {
    const Picture& p = plan.pictures[k];
    // A picture past the end of the record gets a default DrawnPicture, so its drawn columns hold
    // defaults.
    const DrawnPicture drawn = k < record.pictures.size() ? record.pictures[k] : DrawnPicture{};
    text += relative(p.key);
    text += ',';
    text += StimulusName(p.stimulus);
    text += style;
    for (const FieldInfo& info : kFields) {
      text += ',';
      text += info.field == Field::SNRatio ? std::to_string(p.sn.value) : shared[static_cast<size_t>(info.field)];
    }
    text += "," + std::to_string(p.seed) + "," + std::to_string(p.n);
    text += research;
    if (!drawn.pairs_file.empty()) text += relative(PathKey(drawn.pairs_file));
    text += "," + std::to_string(drawn.pairs_drawn) + "," + std::to_string(drawn.signal_pairs_drawn);
    text += provenance;
  }
  return text;
}

void WriteManifest(const SetPlan& plan, const Options& options, const SetRecord& record) {
  const std::string text = ManifestText(plan, options, record);
  SafeFileWriter writer(plan.manifest);
  writer.Write(text.data(), text.size());
  writer.Commit();
}

}  // namespace vorlane::render
