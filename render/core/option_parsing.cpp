/*
 * Turns command-line arguments, or options applied one at a time, into finished settings.
 * ParseOptions hands each "--name value" to the option table's apply, then calls FinishOptions.
 * FinishOptions must run after every option is set. It first fixes the pixels per degree from the
 * display, because each length in degrees, the minimum distance and the density are converted with
 * it; a density then sets both block sizes. Any OptionError raised while parsing comes back as a
 * UsageError spelled for the command line.
 */
#include "option_parsing.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "decimal.h"
#include "messages.h"
#include "option_table.h"
#include "refusals.h"

namespace vorlane::render {

void ApplyOption(Options& options, std::string_view name, const OptionValue& value) {
  const OptionSpec* entry = FindOption(name);
  // An unknown name here is a UsageError, with no suggestion of a nearby option.
  if (entry == nullptr) throw UsageError("unknown option '" + std::string(name) + "'");
  entry->apply(options, value);
}

namespace {

// Degrees to whole pixels at the picture's pixels per degree; the message
// names the limit a length in pixels has.
int32_t PixelsOf(std::string_view option, double degrees, const PictureSettings& p, int32_t low) {
  const std::string given = ShortDecimal(degrees) + "deg";
  if (!p.research.pixels_per_degree) throw OptionError(option, "'" + given + "' needs {--pixels-per-degree}");
  const std::optional<int32_t> pixels = DegreesToPixels(degrees, *p.research.pixels_per_degree);
  // Empty from DegreesToPixels, or below `low`, is refused. Field lengths pass INT32_MIN and so
  // may be negative, while aperture and fixation lengths pass 0.
  if (!pixels || *pixels < low) {
    throw OptionError(option, "'" + given + "' is " + ShortDecimal(degrees * *p.research.pixels_per_degree) +
                                  " pixels; a length is a whole number of pixels from " + std::to_string(low) +
                                  " to 2147483647");
  }
  return *pixels;
}

// The display's pixels per degree, where it is given.
void SetPixelsPerDegreeOfDisplay(ResearchOptions& r) {
  // Counts how many of the three display measures were given: none leaves the pixels per degree as
  // they are, and all three set them.
  const int given = int(r.viewing_distance_mm.has_value()) + int(r.screen_width_mm.has_value()) +
                    int(r.screen_pixels.has_value());
  if (given == 0) return;
  if (given < 3) {
    // Names the first missing measure, in the order viewing distance, screen width, screen pixels.
    throw OptionError(!r.viewing_distance_mm ? "viewing-distance" : !r.screen_width_mm ? "screen-width" : "screen-pixels",
                      "is needed with {--viewing-distance}, {--screen-width} and {--screen-pixels}: the three give "
                      "the pixels per degree");
  }
  // Equal when the options are finished again (the pixels per degree are
  // then the display's own).
  if (r.pixels_per_degree && *r.pixels_per_degree !=
                                 PixelsPerDegreeOfDisplay(*r.viewing_distance_mm, *r.screen_width_mm, *r.screen_pixels)) {
    throw OptionError("pixels-per-degree", "is given by the display ({--viewing-distance}, {--screen-width}, "
                                           "{--screen-pixels}); give one or the other");
  }
  r.pixels_per_degree = PixelsPerDegreeOfDisplay(*r.viewing_distance_mm, *r.screen_width_mm, *r.screen_pixels);
}

}  // namespace

// The display runs first because every conversion below reads the pixels per degree it may set.
void FinishOptions(Options& options) {
  PictureSettings& p = options.picture;
  SetPixelsPerDegreeOfDisplay(p.research);
  for (const FieldInfo& info : kFields) {
    const auto& degrees = p.field_degrees[static_cast<size_t>(info.field)];
    // A field given in degrees is rewritten as the text of its whole pixel count, so later checks
    // read it as if given in pixels.
    if (degrees) p.Text(info.field) = std::to_string(PixelsOf(OptionOf(info.field).name, *degrees, p, INT32_MIN));
  }
  ResearchOptions& r = p.research;
  if (r.aperture_inner_deg) r.aperture_inner = PixelsOf("aperture-inner", *r.aperture_inner_deg, p, 0);
  if (r.aperture_edge_deg) r.aperture_edge = PixelsOf("aperture-edge", *r.aperture_edge_deg, p, 0);
  if (r.aperture_outer_deg) r.aperture_outer = PixelsOf("aperture-outer", *r.aperture_outer_deg, p, 0);
  if (r.fixation_deg) r.fixation = PixelsOf("fixation", *r.fixation_deg, p, 0);
  if (r.min_distance_deg) {
    if (!r.pixels_per_degree) {
      throw OptionError("min-distance", "'" + ShortDecimal(*r.min_distance_deg) + "deg' needs {--pixels-per-degree}");
    }
    r.min_distance = *r.min_distance_deg * *r.pixels_per_degree;
    // Written as a negation so that NaN is refused as well.
    if (!(r.min_distance >= 0 && r.min_distance <= 1e6)) {
      throw OptionError("min-distance", "'" + ShortDecimal(*r.min_distance_deg) + "deg' is " +
                                            ShortDecimal(r.min_distance) + " pixels; at most 1000000");
    }
  }
  if (r.density_deg) {
    if (!r.pixels_per_degree) {
      throw OptionError("density", "'" + ShortDecimal(*r.density_deg) + "/deg2' needs {--pixels-per-degree}");
    }
    // A density per square degree divided by the square of the pixels per degree gives one per
    // square pixel: 100/deg² at 10 pixels per degree is 1.
    r.density = *r.density_deg / (*r.pixels_per_degree * *r.pixels_per_degree);
  }
  if (r.density) {
    // The density in place of the block sizes: one pair a cell, two dots.
    for (Field f : {Field::BlockSizeX, Field::BlockSizeY}) {
      // A block size given in degrees, or whose text differs from its default, conflicts with the
      // density.
      if (p.Text(f) != Info(f).default_text || p.field_degrees[static_cast<size_t>(f)]) {
        throw OptionError("density", "takes the place of the block sizes; give one or the other");
      }
    }
    // Rounds the side of a square cell that holds two dots: a density of 0.02 gives sqrt(100) =
    // 10. Zero or negative densities give infinity or NaN and are refused.
    const double side = std::nearbyint(std::sqrt(2.0 / *r.density));
    if (!(side >= 1 && side <= 2147483647.0)) {
      throw OptionError("density", ShortDecimal(*r.density) + " dots per square pixel gives no whole block size");
    }
    const std::string block = std::to_string(static_cast<int64_t>(side));
    p.Text(Field::BlockSizeX) = block;
    p.Text(Field::BlockSizeY) = block;
  }
}

namespace {

// "unknown option '--sn'; did you mean --sn-ratio?"
UsageError Unknown(const std::string& name) {
  // Strips the leading "--" and searches every scope, since the command line takes options of all
  // four.
  const std::string nearest = NearestOption(
      name.substr(2), {OptionScope::Picture, OptionScope::Sequence, OptionScope::Set, OptionScope::Program});
  return UsageError(UnknownText(name, nearest, Spelling::CommandLine));
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool have_out = false;
  std::set<std::string> given;
  try {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // "-h" returns at once and leaves the remaining arguments unread.
      if (arg == "-h") {
        o.help = true;
        return o;
      }
      if (arg == "--") {
        // The end of the options; the program takes no other arguments.
        if (i + 1 < args.size()) throw UsageError("unexpected argument '" + args[i + 1] + "'");
        break;
      }
      if (arg.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + arg + "'");
      // --name value, or --name=value
      std::string name = arg;
      std::optional<std::string> inline_value;
      // Splits at the first '=' only, so "--out=a=b" has the value "a=b".
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        inline_value = arg.substr(eq + 1);
      }
      const OptionSpec* entry = FindOption(std::string_view(name).substr(2));
      if (entry == nullptr) throw Unknown(name);
      // An option without a value is applied and the parse stops, so later arguments are never
      // read and --out is not demanded.
      if (entry->value_name.empty()) {
        // --help and --version win over everything after them.
        if (inline_value) throw UsageError(name + " takes no value");
        entry->apply(o, std::string());
        return o;
      }
      // Duplicates are caught by the name as written, without any "=value".
      if (!given.insert(name).second) throw UsageError(name + " is given more than once");
      if (!inline_value && i + 1 >= args.size()) throw UsageError(name + " needs a value");
      // The next argument is taken as the value even when it starts with "--".
      const std::string value = inline_value ? *inline_value : args[++i];
      entry->apply(o, value);
      if (entry->name == "out") have_out = true;
    }
    // --out is checked only after every argument is read, and FinishOptions runs only once all
    // options are applied.
    if (!have_out) throw UsageError("--out is required");
    FinishOptions(o);
  } catch (const OptionError& e) {
    // Only OptionError is rewritten; a UsageError thrown above passes through unchanged.
    throw UsageError(DescribeOptionError(e, Spelling::CommandLine));
  }
  return o;
}

}  // namespace vorlane::render
