#include "render_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace vorlane::render {

namespace {

constexpr std::array<StimulusType, 3> kStimuli{kSpiral, kParallel, kHyperbolic};

// A plain unsigned decimal number (digits only) no greater than max.
std::optional<uint64_t> ParseUnsigned(std::string_view text, uint64_t max) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::vector<StimulusType> ParseStimuli(std::string_view text) {
  std::vector<StimulusType> result;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view name = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    const auto it = std::find_if(kStimuli.begin(), kStimuli.end(), [&](StimulusType t) { return StimulusName(t) == name; });
    if (it == kStimuli.end()) {
      throw UsageError("--stimulus: '" + std::string(name) + "' is not spiral, parallel or hyperbolic");
    }
    if (std::find(result.begin(), result.end(), *it) != result.end()) {
      throw UsageError("--stimulus: '" + std::string(name) + "' is named twice");
    }
    result.push_back(*it);
    if (comma == std::string_view::npos) return result;
    start = comma + 1;
  }
}

int32_t ParseChoice(std::string_view option, std::string_view text, std::string_view name0, std::string_view name1) {
  if (text == name0) return 0;
  if (text == name1) return 1;
  throw UsageError(std::string(option) + ": '" + std::string(text) + "' is not " + std::string(name0) + " or " +
                   std::string(name1));
}

}  // namespace

std::string_view StimulusName(StimulusType type) {
  switch (type) {
    case kSpiral: return "spiral";
    case kParallel: return "parallel";
    case kHyperbolic: return "hyperbolic";
  }
  return "";
}

std::string_view PairStyleName(int32_t style) { return style == kLines ? "lines" : "dots"; }
std::string_view FieldShapeName(int32_t shape) { return shape == kSquare ? "square" : "circular"; }

Options::Options() {
  for (const FieldInfo& info : kFields) Text(info.field) = std::string(info.default_text);
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool have_out = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      return o;
    }
    if (arg == "--version") {
      o.version = true;
      return o;
    }
    if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
      throw UsageError("unexpected argument '" + arg + "'");
    }
    // --name value, or --name=value
    std::string name = arg;
    std::string value;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    }

    const auto field =
        std::find_if(kFields.begin(), kFields.end(), [&](const FieldInfo& info) { return info.option == name; });
    if (field != kFields.end()) {
      // Numbers stay texts here: the engine converts them as the window does.
      o.Text(field->field) = value;
    } else if (name == "--stimulus") {
      o.stimuli = ParseStimuli(value);
    } else if (name == "--style") {
      o.pair_style = ParseChoice(name, value, "dots", "lines");
    } else if (name == "--field") {
      o.field_shape = ParseChoice(name, value, "square", "circular");
    } else if (name == "--seed") {
      const auto seed = ParseUnsigned(value, UINT32_MAX);
      if (!seed) throw UsageError("--seed: '" + value + "' is not a whole number from 0 to 4294967295");
      o.seed = static_cast<uint32_t>(*seed);
    } else if (name == "--repeat") {
      const auto repeat = ParseUnsigned(value, kMaxPictures);
      if (!repeat || *repeat == 0) {
        throw UsageError("--repeat: '" + value + "' is not a whole number from 1 to " + std::to_string(kMaxPictures));
      }
      o.repeat = static_cast<uint32_t>(*repeat);
    } else if (name == "--out") {
      o.out = value;
      have_out = true;
    } else if (name == "--manifest") {
      // An empty name would quietly give a set without its manifest.
      if (value.empty()) throw UsageError("--manifest: the file name is empty");
      o.manifest = value;
    } else {
      throw UsageError("unknown option '" + name + "'");
    }
  }
  if (!have_out) throw UsageError("--out is required");
  return o;
}

const std::vector<std::string_view>& OptionNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all{"--stimulus", "--style", "--field"};
    for (const FieldInfo& info : kFields) all.push_back(info.option);
    all.insert(all.end(), {"--seed", "--repeat", "--out", "--manifest", "--help"});
    return all;
  }();
  return names;
}

std::string UsageText() {
  return R"(Usage: vorlane-render [OPTION]... --out FILE

Draws Glass patterns with the same engine and rules as the Vorlane window and
writes them to files: one picture, or a whole stimulus set that can be made
again, pixel for pixel, from the same settings and seed.

Stimulus (each defaults to the window's default):
  --stimulus TYPE[,TYPE...]  spiral, parallel or hyperbolic (default spiral);
                             a comma-separated list draws the set once for
                             each type, in the order given
  --style dots|lines         pair style (default dots)
  --field square|circular    field shape (default circular)
  --canvas-width N           canvas width in pixels (default 600)
  --canvas-height N          canvas height in pixels (default 600)
  --block-size-x N           grid cell width in pixels (default 10)
  --block-size-y N           grid cell height in pixels (default 10)
  --dot-size N               side of a dot in pixels (default 2)
  --shift-distance N         distance between the points of a pair (default 10)
  --phi N                    turn angle of signal pairs, degrees (default 60)
  --sn-ratio N               signal-to-noise ratio in percent (default 100)
  --sn-ratio FROM:TO:STEP    one level for each value from FROM toward TO, STEP
                             apart (STEP above 0; down when TO < FROM); TO is
                             included when a step lands on it

  Numbers are taken as the window's fields take their text: leading spaces, an
  optional sign, decimal digits, or hexadecimal after $, x, X, 0x or 0X. A text
  the window refuses stops the run with the window's message, before any file
  is written.

Seed and set:
  --seed N        seed of the random source, 0 to 4294967295: the clock reading
                  in milliseconds since midnight (UTC) that the window would
                  use. Without it the clock is read once and the seed used is
                  printed ("seed: N").
  --repeat N      N pictures for each SN level and type, with the seeds S, S+1,
                  ..., S+N-1 (counted modulo 2^32); default 1. The same seeds
                  serve every level and type.

Output:
  --out FILE      the file of each picture. A name ending in .png (any case)
                  is written as PNG; any other name as a 32-bit BMP file exactly
                  as the window saves it. A file is replaced only once its new
                  content is complete. No folder is created. Placeholders:
                    {sn}        the SN ratio of the picture (decimal)
                    {seed}      the seed of the picture (decimal)
                    {stimulus}  spiral, parallel or hyperbolic
                    {n}         the picture's index within its repeats, from 0,
                                so that its seed is S+{n}
                  A pattern that would write two pictures of the set to one
                  file is refused before anything is written.
  --manifest FILE the CSV manifest of the set; default manifest.csv in the
                  folder of the first picture. A set of more than one picture
                  always gets one, a single picture only when this is given.
                  One line per picture: its file (relative to the manifest's
                  folder), stimulus, every setting and its seed. It is written
                  after the last picture. While a run writes the set, it holds
                  a lock on the manifest; a second run on it is refused.
  --help          show this text
  --version       show the program's version

A set of more than one picture shows its progress on standard error when that
is a terminal. Exit status: 0 done; 1 a value or a file the window would
refuse (its message is printed), memory that gives out, or a seed from the
clock that cannot be printed; 2 a command line that cannot be understood.
)";
}

}  // namespace vorlane::render
