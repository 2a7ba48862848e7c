/*
 * Turns a drawn stimulus's pair records into the pairs CSV, and names the pairs file of each
 * picture of a set from the --pairs pattern. PairsText writes each record's ten places, then the
 * angle through ShortDecimal and the polarity through PolarityWord. PairsFileNames checks the
 * expanded names against one another and against the set's other files before anything is written.
 */
#include "pairs_file.h"

#include <charconv>
#include <unordered_map>

namespace vorlane::render {

const char* PolarityWord(uint8_t polarity) {
  switch (polarity) {
    case kPairWhite: return "white";
    case kPairBlackWhite: return "black-white";
    case kPairWhiteBlack: return "white-black";
    // Any code other than the three named ones reads as black.
    default: return "black";
  }
}

std::string ShortDecimal(double value) {
  char buffer[32];
  // to_chars with no format gives the shortest form that reads back exactly: 45.0 is written 45
  // and 0.1 is written 0.1.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string PairsText(const Stimulus& stimulus) {
  std::string text = "column,row,dot_x,dot_y,partner_x,partner_y,p1_x,p1_y,p2_x,p2_y,angle,signal,drawn,polarity\n";
  text.reserve(text.size() + stimulus.pairs.size() * 56);
  for (const PairRecord& r : stimulus.pairs) {
    for (int32_t v : {r.column, r.row, r.dot_x, r.dot_y, r.partner_x, r.partner_y, r.p1_x, r.p1_y, r.p2_x, r.p2_y}) {
      text += std::to_string(v);
      text += ',';
    }
    text += ShortDecimal(r.angle);
    text += r.signal ? ",1," : ",0,";
    text += r.drawn ? "1," : "0,";
    text += PolarityWord(r.polarity);
    text += '\n';
  }
  return text;
}

std::vector<std::string> PairsFileNames(const Options& options, const SetPlan& plan) {
  std::vector<std::string> names;
  if (!options.research.pairs) return names;
  const std::string& pattern_text = *options.research.pairs;
  std::optional<NamePattern> pattern;
  try {
    pattern.emplace(pattern_text);
  } catch (const UsageError& e) {
    // The pattern's own complaint names --out; this one is --pairs.
    std::string message = e.what();
    // Only a message that starts with --out is renamed, by replacing its first five characters.
    if (message.rfind("--out", 0) == 0) message.replace(0, 5, "--pairs");
    throw UsageError(message);
  }
  std::unordered_map<std::string, std::string> taken;  // key -> what it is
  // Seeded with every picture and the manifest, so a pairs name that collides with either, or with
  // an earlier pairs name, is refused; the stored text names what already holds the key.
  for (size_t k = 0; k < plan.pictures.size(); ++k)
    taken.emplace(plan.pictures[k].key, "picture '" + plan.pictures[k].file + "'");
  if (!plan.manifest.empty()) taken.emplace(plan.manifest_key, "the manifest '" + plan.manifest + "'");
  names.reserve(plan.pictures.size());
  for (const Picture& p : plan.pictures) {
    std::string name = pattern->Expand(p.stimulus, p.sn.value, p.seed, p.n);
    const auto [it, fresh] = taken.emplace(PathKey(name), "the pairs file '" + name + "'");
    if (!fresh) {
      throw UsageError("--pairs: '" + name + "' would overwrite " + it->second +
                       "; name each pairs file apart with the placeholders of --out");
    }
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace vorlane::render
