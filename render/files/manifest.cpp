#include "manifest.h"

#include <filesystem>

#include "csv.h"
#include "file_set.h"
#include "option_table.h"
#include "safe_file.h"
#include "version.h"

namespace vorlane::render {

std::string CommandLine(const std::vector<std::string>& args) {
  std::string line = "vorlane-render";
  for (const std::string& a : args) {
    line += ' ';
    const bool plain = !a.empty() && a.find_first_not_of(
                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-_./:=,+@%") == std::string::npos;
    if (plain) {
      line += a;
      continue;
    }
    line += '\'';
    for (char c : a) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

std::string ManifestText(const SetPlan& plan, const Options& options, const SetRecord& record) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(plan.manifest_key).parent_path();
  const auto relative = [&](const std::string& key) {
    return CsvField(fs::path(key).lexically_relative(folder).string());
  };
  const std::string provenance = "," + std::string(kVersion) + "," + CsvField(record.command_line) + "\n";

  std::string text = "file";
  for (const OptionSpec& spec : OptionTable()) {
    for (const ManifestColumn& column : spec.columns) text += "," + column.name;
  }
  text += ",pairs_file,pairs_drawn,signal_pairs_drawn,version,command_line\n";
  for (size_t k = 0; k < plan.pictures.size(); ++k) {
    const Picture& p = plan.pictures[k];
    const DrawnPicture drawn = k < record.pictures.size() ? record.pictures[k] : DrawnPicture{};
    text += relative(p.key);
    const ColumnContext context{options.picture, plan.values, p.stimulus, p.sn.value, p.seed, p.n};
    for (const OptionSpec& spec : OptionTable()) {
      for (const ManifestColumn& column : spec.columns) {
        text += ',';
        text += CsvField(column.value(context));
      }
    }
    text += ',';
    if (!p.pairs_file.empty()) text += relative(PathKey(p.pairs_file));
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
