/*
 * Turns vorlane-render's argument list into an Options value, and supplies the help text and the
 * list of option names. ParseOptions reads the arguments in one pass. It recognises each name
 * against the window's field table and two name lists, refuses repeats, and hands each value to a
 * small parser that throws UsageError naming the option. Lengths given in degrees are only
 * recorded during that pass and are converted to whole pixels after it ends, so
 * --pixels-per-degree may appear anywhere on the line. Plain field values stay as text for the
 * engine to convert.
 */
#include "render_options.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>

namespace vorlane::render {

namespace {

// The types --stimulus accepts, matched against their StimulusName text; any other name is
// refused.
constexpr std::array<StimulusType, 3> kStimuli{kSpiral, kParallel, kHyperbolic};

// A plain unsigned decimal number (digits only) no greater than max.
std::optional<uint64_t> ParseUnsigned(std::string_view text, uint64_t max) {
  // The digit test runs first because from_chars alone would stop at the first non-digit; here a
  // sign, a space or a trailing letter, as in "+5", " 5" or "5x", refuses the whole text, and so
  // does the empty text.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports a number beyond uint64_t as an error, and the max test covers the narrower
  // ranges, so "4294967296" with max UINT32_MAX gives nullopt.
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

// Splits the list at each comma and looks each piece up, keeping the order given; an empty piece,
// as in "spiral," or "spiral,,parallel", matches no name and is refused.
std::vector<StimulusType> ParseStimuli(std::string_view text) {
  std::vector<StimulusType> result;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // When no comma is left the count is npos, which takes the rest of the text as the last name.
    const std::string_view name = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    const auto it =
        std::find_if(kStimuli.begin(), kStimuli.end(), [&](StimulusType t) { return StimulusName(t) == name; });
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

// Returns 0 for name0 and 1 for name1; matching is exact, so a different case or an added space is
// refused.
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
  // Reached only for a value outside the three enumerators, which gets the empty text.
  return "";
}

// Any style other than kLines is named "dots", and any shape other than kSquare is named
// "circular".
std::string_view PairStyleName(int32_t style) { return style == kLines ? "lines" : "dots"; }
std::string_view FieldShapeName(int32_t shape) { return shape == kSquare ? "square" : "circular"; }

Options::Options() {
  // Each field starts at the window's default text, so a field whose option is never given keeps
  // it.
  for (const FieldInfo& info : kFields) Text(info.field) = std::string(info.default_text);
}

namespace {

// The options of the research picture and of units, by name.
constexpr std::array<std::string_view, 11> kResearchOptions{
    "--background",         "--polarity",       "--contrast", "--dot-shape",
    "--aperture-inner",     "--aperture-edge",  "--fixation", "--pixels-per-degree",
    "--orientation-jitter", "--coherence-rule", "--pairs"};
// Together with kFields and kResearchOptions, these names decide which arguments ParseOptions
// knows; an exact "--version" or "--" is handled before this lookup.
constexpr std::array<std::string_view, 9> kOtherOptions{"--stimulus", "--style",    "--field", "--seed", "--repeat",
                                                        "--out",      "--manifest", "--jobs",  "--help"};

// True for "0.5deg" and for "deg" itself; the test is case-sensitive, so "0.5DEG" is not taken as
// degrees.
bool EndsInDeg(std::string_view text) { return text.size() >= 3 && text.substr(text.size() - 3) == "deg"; }

// A number of degrees, the text without its "deg".
double ParseDegrees(std::string_view option, const std::string& value) {
  // The caller has already checked EndsInDeg, so the last three characters are "deg" and are
  // dropped before the number is read.
  const auto degrees = ParseDecimal(std::string_view(value).substr(0, value.size() - 3));
  if (!degrees) {
    throw UsageError(std::string(option) + ": '" + value + "' is not a number of degrees (such as 0.25deg)");
  }
  return *degrees;
}

double ParseBoundedDecimal(std::string_view option, const std::string& value, double low, double high,
                           const char* expected) {
  // Refuses a text ParseDecimal cannot read or a number outside low to high, with both ends
  // allowed; expected completes the message.
  const auto number = ParseDecimal(value);
  if (!number || *number < low || *number > high) {
    throw UsageError(std::string(option) + ": '" + value + "' is not " + expected);
  }
  return *number;
}

template <typename T, size_t N>
T ParseNamed(std::string_view option, std::string_view value,
             const std::array<std::pair<std::string_view, T>, N>& names) {
  // The list of accepted names is built during the search, so a miss among three names reads
  // "square, disc or gaussian": no separator before the first name, " or " before the last, and ",
  // " otherwise.
  std::string list;
  for (size_t k = 0; k < N; ++k) {
    if (names[k].first == value) return names[k].second;
    list += (k == 0 ? "" : k + 1 == N ? " or " : ", ") + std::string(names[k].first);
  }
  throw UsageError(std::string(option) + ": '" + std::string(value) + "' is not " + list);
}

// A research length: whole pixels (0 or more), or degrees when it ends in
// "deg"; the degrees are converted once --pixels-per-degree is known.
struct PendingLength {
  // These point into the Options being built in ParseOptions, which is still alive when the
  // pending lengths are converted after the loop.
  int32_t* pixels;
  std::optional<double>* degrees;
  std::string option;
  std::string value;
};

}  // namespace

// Options placed before --help or --version are still parsed, so an error in one of them is
// reported instead of the help or version.
Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool have_out = false;
  std::set<std::string> given;
  // Aperture and fixation lengths given in degrees wait here until the pixels per degree are
  // known.
  std::vector<PendingLength> lengths;
  // The degree texts of the field lengths as typed, kept only for the messages of the later
  // conversion.
  std::array<std::string, 8> field_deg_texts;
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
    if (arg == "--") {
      // The end of the options; the program takes no other arguments.
      if (i + 1 < args.size()) throw UsageError("unexpected argument '" + args[i + 1] + "'");
      break;
    }
    // A prefix test: anything not starting with "--" is refused, which leaves "-h" as the only
    // short form.
    if (arg.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + arg + "'");
    // --name value, or --name=value
    std::string name = arg;
    std::optional<std::string> inline_value;
    // Only the first '=' splits, so "--out=a=b.bmp" gives the value "a=b.bmp", and "--out=" gives
    // an empty value instead of taking the next argument.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const auto field =
        std::find_if(kFields.begin(), kFields.end(), [&](const FieldInfo& info) { return info.option == name; });
    const bool known = field != kFields.end() ||
                       std::find(kResearchOptions.begin(), kResearchOptions.end(), name) != kResearchOptions.end() ||
                       std::find(kOtherOptions.begin(), kOtherOptions.end(), name) != kOtherOptions.end();
    if (!known) throw UsageError("unknown option '" + name + "'");
    // Names are compared after the '=' split, so "--seed 1 --seed=2" counts as the same option
    // given twice.
    if (!given.insert(name).second) throw UsageError(name + " is given more than once");
    if (!inline_value && i + 1 >= args.size()) throw UsageError(name + " needs a value");
    // A separate value is taken whatever it looks like, so in "--out --seed" the file name becomes
    // "--seed".
    const std::string value = inline_value ? *inline_value : args[++i];

    if (field != kFields.end()) {
      // Only length fields take degrees; their text is replaced after the loop, while any other
      // field, or a length without "deg", keeps its text as given.
      if (IsLength(field->field) && EndsInDeg(value)) {
        o.field_degrees[static_cast<size_t>(field->field)] = ParseDegrees(name, value);
        field_deg_texts[static_cast<size_t>(field->field)] = value;
      } else {
        // Numbers stay texts here: the engine converts them as the window does.
        o.Text(field->field) = value;
      }
    } else if (name == "--stimulus") {
      o.stimuli = ParseStimuli(value);
    } else if (name == "--style") {
      o.pair_style = ParseChoice(name, value, "dots", "lines");
    } else if (name == "--field") {
      o.field_shape = ParseChoice(name, value, "square", "circular");
    } else if (name == "--seed") {
      // The range matches the seed's uint32_t, so the cast below loses nothing.
      const auto seed = ParseUnsigned(value, UINT32_MAX);
      if (!seed) throw UsageError("--seed: '" + value + "' is not a whole number from 0 to 4294967295");
      o.seed = static_cast<uint32_t>(*seed);
    } else if (name == "--repeat") {
      const auto repeat = ParseUnsigned(value, kMaxPictures);
      // ParseUnsigned accepts 0, so a repeat count of 0 is refused here; the upper bound is
      // kMaxPictures.
      if (!repeat || *repeat == 0) {
        throw UsageError("--repeat: '" + value + "' is not a whole number from 1 to " + std::to_string(kMaxPictures));
      }
      o.repeat = static_cast<uint32_t>(*repeat);
    } else if (name == "--jobs") {
      const auto jobs = ParseUnsigned(value, kMaxJobs);
      // Likewise, the job count must be from 1 to kMaxJobs.
      if (!jobs || *jobs == 0) {
        throw UsageError("--jobs: '" + value + "' is not a whole number from 1 to " + std::to_string(kMaxJobs));
      }
      o.jobs = static_cast<uint32_t>(*jobs);
    } else if (name == "--out") {
      o.out = value;
      // Only the presence of --out is checked after the loop; an empty value still counts as
      // given.
      have_out = true;
    } else if (name == "--manifest") {
      // An empty name would quietly give a set without its manifest.
      if (value.empty()) throw UsageError("--manifest: the file name is empty");
      o.manifest = value;
    } else if (name == "--background") {
      // A grey level: the digits-only parse refuses negatives, and the cast is exact for 0 to 255.
      const auto level = ParseUnsigned(value, 255);
      if (!level) throw UsageError("--background: '" + value + "' is not a whole number from 0 to 255");
      o.research.background = static_cast<int32_t>(*level);
    } else if (name == "--polarity") {
      o.research.polarity = ParseNamed<Polarity, 4>(name, value,
                                                    {{{"black", Polarity::Black},
                                                      {"white", Polarity::White},
                                                      {"mixed", Polarity::Mixed},
                                                      {"opposite", Polarity::Opposite}}});
    } else if (name == "--contrast") {
      o.research.contrast = ParseBoundedDecimal(name, value, 0, 1, "a number from 0 to 1");
    } else if (name == "--dot-shape") {
      o.research.dot_shape = ParseNamed<DotShape, 3>(
          name, value, {{{"square", DotShape::Square}, {"disc", DotShape::Disc}, {"gaussian", DotShape::Gaussian}}});
    } else if (name == "--coherence-rule") {
      o.research.coherence_rule = ParseNamed<CoherenceRule, 2>(
          name, value, {{{"per-pair", CoherenceRule::PerPair}, {"exact", CoherenceRule::Exact}}});
    } else if (name == "--pixels-per-degree") {
      o.research.pixels_per_degree = ParseBoundedDecimal(name, value, 0, 1e9, "a number of pixels above 0");
      // ParseBoundedDecimal allows its low end, so 0 passes it and is refused here; only values
      // above 0 remain.
      if (*o.research.pixels_per_degree <= 0) {
        throw UsageError("--pixels-per-degree: '" + value + "' is not a number of pixels above 0");
      }
    } else if (name == "--orientation-jitter") {
      // A standard deviation in degrees, from 0 to 1e6 with both ends allowed.
      o.research.orientation_jitter = ParseBoundedDecimal(name, value, 0, 1e6, "a number of degrees, 0 or more");
    } else if (name == "--pairs") {
      // Stored as the pattern given; PairsFileNames turns it into one name per picture.
      o.research.pairs = value;
    } else if (name == "--aperture-inner" || name == "--aperture-edge" || name == "--fixation") {
      ResearchOptions& r = o.research;
      const bool inner = name == "--aperture-inner", edge = name == "--aperture-edge";
      // Picks, by option name, the pixel member and the degree member of the same length in
      // ResearchOptions.
      PendingLength length{inner  ? &r.aperture_inner
                           : edge ? &r.aperture_edge
                                  : &r.fixation,
                           inner  ? &r.aperture_inner_deg
                           : edge ? &r.aperture_edge_deg
                                  : &r.fixation_deg,
                           name, value};
      // Degrees are parsed now, so a malformed number fails at once, but they are converted only
      // after the loop; pixels are stored directly, from 0 up to INT32_MAX.
      if (EndsInDeg(value)) {
        *length.degrees = ParseDegrees(name, value);
        lengths.push_back(length);
      } else {
        const auto pixels = ParseUnsigned(value, INT32_MAX);
        if (!pixels) {
          throw UsageError(name + ": '" + value + "' is not a whole number of pixels (or degrees, such as 0.5deg)");
        }
        *length.pixels = static_cast<int32_t>(*pixels);
      }
    }
  }
  // Checked after every argument is read, so a missing --out is reported before any degree
  // conversion error.
  if (!have_out) throw UsageError("--out is required");

  // Degrees to whole pixels, now that the pixels per degree are known.
  const auto need_scale = [&](const std::string& option, const std::string& value) {
    // Called only for a length given in degrees, so --pixels-per-degree is required just then, and
    // its place on the line does not matter.
    if (!o.research.pixels_per_degree) throw UsageError(option + ": '" + value + "' needs --pixels-per-degree");
    return *o.research.pixels_per_degree;
  };
  // Field lengths are converted first, in kFields order, then the research lengths in the order
  // given; the first failure ends the parse.
  for (const FieldInfo& info : kFields) {
    const auto& degrees = o.field_degrees[static_cast<size_t>(info.field)];
    if (!degrees) continue;
    const std::string option(info.option);
    const std::string& text = field_deg_texts[static_cast<size_t>(info.field)];
    // Rounded half to even, as the help text says; with 40 pixels per degree, 0.25deg gives 10,
    // and the field's text becomes "10". An empty result means the count does not fit.
    const auto pixels = DegreesToPixels(*degrees, need_scale(option, text));
    // Only a result that does not fit is refused here; a negative count still becomes the field's
    // text.
    if (!pixels) throw UsageError(option + ": '" + text + "' is too many pixels");
    o.Text(info.field) = std::to_string(*pixels);
  }
  for (const PendingLength& length : lengths) {
    const auto pixels = DegreesToPixels(**length.degrees, need_scale(length.option, length.value));
    // Aperture and fixation lengths must also come out at 0 or more, so a negative number of
    // degrees is refused here.
    if (!pixels || *pixels < 0) throw UsageError(length.option + ": '" + length.value + "' is not 0 or more pixels");
    *length.pixels = *pixels;
  }
  return o;
}

const std::vector<std::string_view>& OptionNames() {
  // Built once, on the first call, as a function-local static and returned by reference after
  // that; unlike the recognition lists, it also holds "--version" and "--".
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all{"--stimulus", "--style", "--field"};
    for (const FieldInfo& info : kFields) all.push_back(info.option);
    all.insert(all.end(), {"--seed", "--repeat", "--out", "--manifest", "--jobs", "--help", "--version", "--"});
    all.insert(all.end(), kResearchOptions.begin(), kResearchOptions.end());
    return all;
  }();
  return names;
}

// RunRender prints this only for --help, and checks the output stream after writing it.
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
  is written. A canvas of 0 pixels or fewer is refused.

Appearance (the defaults draw the window's black squares on white):
  --background L             grey level 0-255 of the background (default 255)
  --polarity P               black (default), white, mixed (each pair black or
                             white at random, both dots alike) or opposite (one
                             black and one white dot per pair)
  --contrast C               0 to 1 (default 1): a black dot has the level
                             L * (1 - C), a white one L + (255 - L) * C
  --dot-shape S              square (default, the engine's), disc (an
                             anti-aliased disc of diameter dot size) or
                             gaussian (a blob of sigma = dot size / sqrt(2 pi),
                             as dark in sum as the square); both centred where
                             the square is, on the same end points. Lines stay
                             lines, in the polarity's colours.

Aperture (distances from the exact centre of the canvas):
  --aperture-inner R         no dot closer than R to the centre (an annulus,
                             with the circular field)
  --aperture-edge W          contrast falls off as a raised cosine over the W
                             pixels inside each aperture edge (the circle or
                             the canvas border, and the inner circle)
  --fixation D               a fixation disc of diameter D at the centre, black
                             on a background of 128 or more, else white

Units:
  --pixels-per-degree P      then every length (canvas, block, dot size, shift
                             distance, aperture, fixation) also takes degrees,
                             as in --shift-distance 0.25deg, converted to whole
                             pixels rounded half to even

Orientation and coherence:
  --orientation-jitter SD    Gaussian noise of SD degrees on each signal pair's
                             angle (default 0), from a random stream of its own
  --coherence-rule R         per-pair (default: the engine's draw per pair) or
                             exact: round-half-even(N * SN / 100) signal pairs
                             among the N pairs drawn, and for one seed the
                             signal pairs of a level are among those of every
                             higher level. Mixed polarity, jitter and the exact
                             rule each draw from a stream of their own, so the
                             dot field is the one the window draws.

Seed and set:
  --seed N        seed of the random source, 0 to 4294967295: the clock reading
                  in milliseconds since midnight (UTC) that the window would
                  use. Without it a seed is drawn from the system's entropy
                  source and printed ("seed: N").
  --repeat N      N pictures for each SN level and type, with the seeds S, S+1,
                  ..., S+N-1 (counted modulo 2^32); default 1. The same seeds
                  serve every level and type.

Output:
  --out FILE      the file of each picture, by its extension: .bmp (or no
                  extension) a 32-bit BMP file, exactly as the window saves it
                  when no appearance, aperture, jitter or coherence option is
                  used; .png greyscale PNG; .tif or .tiff TIFF. Any other
                  extension is refused. A file is replaced only once its new
                  content is complete. No folder is created. Placeholders:
                    {sn}        the SN ratio of the picture (decimal)
                    {seed}      the seed of the picture (decimal)
                    {stimulus}  spiral, parallel or hyperbolic
                    {n}         the picture's index within its repeats, from 0,
                                so that its seed is S+{n}
                  A pattern that would write two pictures of the set to one
                  file is refused before anything is written.
  --pairs FILE    a CSV file per picture (placeholders as --out), one row per
                  cell: column,row,dot_x,dot_y,partner_x,partner_y,p1_x,p1_y,
                  p2_x,p2_y,angle,signal,drawn,polarity (polarity black,
                  white, black-white or white-black, P1's colour first)
  --manifest FILE the CSV manifest of the set; default manifest.csv in the
                  folder of the first picture. A set of more than one picture
                  always gets one, a single picture only when this is given.
                  One line per picture: its file (relative to the manifest's
                  folder), stimulus, every setting, its seed, the pairs drawn
                  and the signal pairs among them, the version and the command
                  line. It is written after the last picture. While a run
                  writes the set, it holds a lock on the manifest; a second run
                  on it is refused.
  --jobs N        draw N pictures at once (1 to 256); default one for each
                  processor. The files, the manifest, the progress and any
                  failure are the same for every N: pictures are put in place
                  in set order, and a failure leaves exactly the pictures
                  before the failing one written.
  --help          show this text
  --version       show the program's version
  --              ends the options

An option may be given once. Values that make no stimulus (an SN level below
0 or above 100, a dot size of 0 or below, partners all off the canvas) draw
with a warning on standard error. A set of more than one picture shows its
progress on standard error when that is a terminal. Exit status: 0 done; 1 a
value or a file the window would refuse (its message is printed), memory that
gives out, or a drawn seed that cannot be printed; 2 a command line
that cannot be understood.
)";
}

}  // namespace vorlane::render
