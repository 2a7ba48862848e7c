/*
 * Builds the program's one option table and answers lookups in it. Each entry joins an option's
 * name, value name, help text, group and scope with two things: a function that stores a value
 * into Options, and the manifest columns that report the setting for each picture. MakeTable fills
 * the vector in the order of its add calls, and OptionTable keeps the result in a function-local
 * static, so it is built on first use and shared afterwards. FindOption searches that vector by
 * name, OptionOf reaches a numeric Field's entry through the field's option text, and Keyword
 * gives the underscore form of a name. The apply functions only store and range-check; a length
 * given in degrees is kept in an optional degree field for FinishOptions to convert.
 */
#include "option_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "decimal.h"
#include "dot_shapes.h"
#include "drawing_version.h"
#include "exact_pairs.h"
#include "failure.h"
#include "frames.h"
#include "option_values.h"
#include "pair_columns.h"

namespace vorlane::render {

namespace {

// Name-to-type pairs for the three stimulus types, shared by --stimulus (through Stimuli) and
// --previous-type, so both accept the same words.
constexpr std::array<std::pair<std::string_view, StimulusType>, 3> kStimulusNames{
    {{"spiral", kSpiral}, {"parallel", kParallel}, {"hyperbolic", kHyperbolic}}};

// Splits the text at each comma and maps every piece through Named, keeping the given order, which
// is the order the set is drawn in. For "spiral,parallel" the first find gives comma 6, so the
// piece is "spiral"; start moves to 7, the next find gives npos, and the piece is "parallel". The
// result is [kSpiral, kParallel].
std::vector<StimulusType> Stimuli(std::string_view option, const std::string& text) {
  std::vector<StimulusType> result;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // When no comma is left, npos is passed as the length, so substr takes the rest of the text
    // from start.
    const std::string name = text.substr(start, comma == std::string::npos ? comma : comma - start);
    const StimulusType type = Named(option, name, kStimulusNames);
    // A type may appear only once in the list; "spiral,spiral" is refused here rather than drawing
    // the set twice for one type.
    if (std::find(result.begin(), result.end(), type) != result.end()) {
      throw OptionError(option, "'" + name + "' is named twice");
    }
    result.push_back(type);
    // Returning only once no comma is found means a list of N items takes exactly N passes.
    if (comma == std::string::npos) return result;
    start = comma + 1;
  }
}

// A numeric field: its text as the window's field would hold it, or, for a
// length, degrees ending in "deg".
void SetField(Options& o, Field field, const OptionValue& value) {
  // Each Field owns one text slot and one optional degree slot, both indexed by the field's
  // integer value. Exactly one of them is meant to speak for the field after this call.
  PictureSettings& p = o.picture;
  const std::string text = TextOf(value);
  auto& degrees = p.field_degrees[static_cast<size_t>(field)];
  // Degrees are taken only for length fields and only from string values ending in "deg". A number
  // value, or a "deg" text on a non-length field such as Phi, falls through and is stored as text
  // for the engine to judge.
  if (IsLength(field) && std::holds_alternative<std::string>(value) && EndsInDeg(text)) {
    degrees = Degrees(OptionOf(field).name, text);
    return;
  }
  // Clearing the degrees means a value in pixels given after one in degrees wins, instead of being
  // overwritten later when FinishOptions converts the stale degrees.
  degrees.reset();
  // Numbers stay texts: the engine converts them as the window does, and a
  // text it refuses (a fraction among them) fails then, in the draw's order.
  p.Text(field) = text;
}

// The research lengths: whole pixels, or degrees ending in "deg".
void SetLength(Options& o, std::string_view option, const OptionValue& value, int32_t ResearchOptions::*pixels,
               std::optional<double> ResearchOptions::*degrees) {
  // Shared by the four research lengths through pointers to their pixel member and their degree
  // member. A "deg" text sets only the degrees and leaves the pixel member as it was; a number
  // sets the pixels and clears the degrees.
  ResearchOptions& r = o.picture.research;
  if (const auto* text = std::get_if<std::string>(&value); text && EndsInDeg(*text)) {
    r.*degrees = Degrees(option, *text);
    return;
  }
  // The bounds 0 to INT32_MAX make the int32_t cast below lose nothing. A fraction or a negative
  // number yields no value and is refused with the message that follows.
  const auto n = WholeIn(value, 0, INT32_MAX);
  if (!n) Refuse(option, value, "a whole number of pixels from 0 to 2147483647 (or degrees, such as 0.5deg)");
  r.*pixels = static_cast<int32_t>(*n);
  (r.*degrees).reset();
}

// ---- Manifest columns -------------------------------------------------------

std::string Optional(const std::optional<double>& value) { return value ? ShortDecimal(*value) : std::string(); }

// The column is named by the field's info. The SN column prints c.sn, the picture's own level,
// which matters when --sn-ratio gives a FROM:TO:STEP list of levels.
ManifestColumn FieldColumn(Field field) {
  return {std::string(Info(field).column), [field](const ColumnContext& c) {
            if (field == Field::SNRatio) return std::to_string(c.sn);
            // The shift and dot size with the fractions an exact-position
            // picture keeps.
            const int32_t whole = c.values.Value(field);
            // ExactLength may keep a fraction for an exact-position picture. When it equals the
            // whole value (3 and 3.0), the cell prints "3"; when it differs (2.5), ShortDecimal
            // prints the fraction.
            const double length = ExactLength(c.settings, field, whole);
            return length == whole ? std::to_string(whole) : ShortDecimal(length);
          }};
}

// Lets each column's lambda be passed as-is; brace initialisation turns the callable into the
// ManifestColumn's function member.
template <typename Get>
ManifestColumn Column(std::string name, Get get) {
  return {std::move(name), get};
}

// "column: the cell's column ...; row: ...; ...; p2_shown: ...": the pairs
// file's columns as they are declared.
std::string PairColumnList() {
  // The separator is added only when the list already holds text, so the result has no leading ";
  // ".
  std::string list;
  for (const PairColumnDeclaration& column : PairColumnDeclarations()) {
    list += (list.empty() ? "" : "; ") + std::string(column.info.name) + ": " + std::string(column.info.meaning);
  }
  return list;
}

// Appends the field's default text in parentheses to its help line.
std::string DefaultOf(Field field) { return " (default " + std::string(Info(field).default_text) + ")"; }

// Entries stay in the order of the add calls below. FindOption returns the first entry with a
// matching name, so each name may be added only once.
std::vector<OptionSpec> MakeTable() {
  using S = OptionScope;
  using G = OptionGroup;
  // Filled through the add lambda, which moves every argument into a new OptionSpec.
  std::vector<OptionSpec> t;
  // columns defaults to empty for the options that add nothing to the manifest: out, pairs,
  // manifest, jobs, help and version.
  const auto add = [&](std::string name, std::string value_name, std::string help, G group, S scope,
                       std::function<void(Options&, const OptionValue&)> apply,
                       std::vector<ManifestColumn> columns = {}) {
    // The brace list follows OptionSpec's member order: name, value name, help, group, scope,
    // apply, columns.
    t.push_back(
        {std::move(name), std::move(value_name), std::move(help), group, scope, std::move(apply), std::move(columns)});
  };

  // The manifest column reports c.stimulus, the type of the picture being listed, not the whole
  // list given to the option.
  add("stimulus", "TYPE[,TYPE...]",
      "spiral, parallel or hyperbolic (default spiral); a comma-separated list draws the set once for each type, in "
      "the order given",
      G::Stimulus, S::Picture,
      [](Options& o, const OptionValue& v) { o.picture.stimuli = Stimuli("stimulus", TextOf(v)); },
      {Column("stimulus", [](const ColumnContext& c) { return std::string(StimulusName(c.stimulus)); })});
  add("style", "dots|lines", "pair style (default dots)", G::Stimulus, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Only the two words are accepted; they map to the engine's kDots and kLines codes.
        o.picture.pair_style = Named<int32_t, 2>("style", v, {{{"dots", kDots}, {"lines", kLines}}});
      },
      {Column("style", [](const ColumnContext& c) { return std::string(PairStyleName(c.settings.pair_style)); })});
  add("field", "square|circular", "field shape (default circular)", G::Stimulus, S::Picture,
      [](Options& o, const OptionValue& v) {
        // As with style, the words map to the engine's integer codes kSquare and kCircular.
        o.picture.field_shape = Named<int32_t, 2>("field", v, {{{"square", kSquare}, {"circular", kCircular}}});
      },
      {Column("field", [](const ColumnContext& c) { return std::string(FieldShapeName(c.settings.field_shape)); })});
  // The help line for each numeric field. Each pair here becomes one option in the loop below.
  const std::array<std::pair<Field, std::string>, kFieldCount> field_help{{
      {Field::CanvasWidth, "canvas width in pixels"},
      {Field::CanvasHeight, "canvas height in pixels"},
      {Field::BlockSizeX, "grid cell width in pixels"},
      {Field::BlockSizeY, "grid cell height in pixels"},
      {Field::DotSize, "side of a dot in pixels"},
      {Field::ShiftDistance, "distance between the points of a pair"},
      {Field::Phi, "turn angle of signal pairs, degrees"},
      {Field::SNRatio,
       "signal-to-noise ratio in percent; or FROM:TO:STEP, one level for each value from FROM toward TO, STEP apart "
       "(STEP above 0; down when TO < FROM), TO included when a step lands on it"},
  }};
  // Every field option shares SetField and FieldColumn; only the field and its help differ.
  for (const auto& [field, help] : field_help) {
    // The option name is the field's option text without its first two characters, the dashes of
    // the command-line form: "--shift-distance" gives "shift-distance". OptionOf derives names the
    // same way, so the two must stay in step.
    const std::string name(std::string_view(Info(field).option).substr(2));
    add(name, "N", help + DefaultOf(field), G::Stimulus, S::Picture,
        [field = field](Options& o, const OptionValue& v) { SetField(o, field, v); }, {FieldColumn(field)});
  }

  // The seed column prints c.seed, the seed the picture was drawn with, whether it was given or
  // drawn from the entropy source.
  add("seed", "N",
      "seed of the random source, 0 to " + std::to_string(UINT32_MAX) + ": the clock reading in milliseconds since midnight (UTC) that the "
      "window would use. Without it a seed is drawn from the system's entropy source and printed (\"seed: N\").",
      G::Seed, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Bounded to 0 through UINT32_MAX, so the cast to uint32_t loses nothing.
        o.picture.seed = static_cast<uint32_t>(WholeOrRefuse("seed", v, 0, UINT32_MAX));
      },
      {Column("seed", [](const ColumnContext& c) { return std::to_string(c.seed); })});
  // The option is set-wide (S::Set); its column n is the picture's index within its repeats.
  add("repeat", "N",
      "N pictures for each SN level and type, each with a seed derived from S by a mixing function, so that no two "
      "pictures share structure (consecutive seeds do: the random source is linear in its seed, and their dot fields "
      "move from one to the next); default 1, at most " + std::to_string(kMaxPictures) + " pictures in a set. The same seeds serve every level "
      "and type; the manifest gives each picture's seed, which makes it again alone.",
      G::Seed, S::Set,
      [](Options& o, const OptionValue& v) {
        // At least 1 and at most kMaxPictures, the same bound the help text prints.
        o.set.repeat = static_cast<uint32_t>(WholeOrRefuse("repeat", v, 1, kMaxPictures));
      },
      {Column("n", [](const ColumnContext& c) { return std::to_string(c.n); })});

  // Three columns: frames is empty when the option was not given, and frame and frame_seed are
  // empty for a line that does not stand for a single frame (c.frame unset).
  add("frames", "N",
      "N frames of each picture, a dynamic pattern (1 to " + std::to_string(kMaxFrames) + "): frame f is the picture of a seed derived from the "
      "picture's seed S and f (FrameSeed(S, f)), at the picture's level and type, every option applying to every "
      "frame. The frames go to a file each through {frame} in --out, or to one stack file: .npy (uint8 frames x "
      "rows x columns), a multi-page .tif or .tiff without {frame}, or a lossless video (.mkv: FFV1, grey; .webm: "
      "VP9 lossless, where the program was built with them). The manifest has a line per frame, with its frame and "
      "its frame's seed.",
      G::Frames, S::Set,
      [](Options& o, const OptionValue& v) {
        o.sequence.frames = static_cast<uint32_t>(WholeOrRefuse("frames", v, 1, kMaxFrames, "of frames"));
      },
      {Column("frames",
              [](const ColumnContext& c) {
                return c.sequence.frames ? std::to_string(*c.sequence.frames) : std::string();
              }),
       Column("frame", [](const ColumnContext& c) { return c.frame ? std::to_string(*c.frame) : std::string(); }),
       Column("frame_seed", [](const ColumnContext& c) {
         // The frame seed is recomputed from the picture's seed and the frame index, so the
         // manifest gives each frame's seed without storing it.
         return c.frame ? std::to_string(FrameSeed(c.seed, *c.frame)) : std::string();
       })});
  // The column stays empty when no rate was given, even though a video's container then uses a
  // default of its own.
  add("frame-rate", "HZ",
      "the frames per second a player shows the frames at (above 0, at most 1000): in the manifest, and in a video's "
      "container (default 60 there)",
      G::Frames, S::Set,
      [](Options& o, const OptionValue& v) {
        // DecimalIn accepts the lower bound, so the separate check refuses 0: "0" passes
        // DecimalIn(v, 0, kMaxFrameRate) but fails *rate <= 0.
        const auto rate = DecimalIn(v, 0, kMaxFrameRate);
        if (!rate || *rate <= 0) Refuse("frame-rate", v, "a number of frames per second above 0 and at most 1000");
        o.sequence.frame_rate = *rate;
      },
      {Column("frame_rate", [](const ColumnContext& c) {
        // The ternary yields std::string, with "" converted, so both branches have one type.
        return c.sequence.frame_rate ? ShortDecimal(*c.sequence.frame_rate) : "";
      })});
  add("lifetime", "L",
      "each pair lives L frames (1 to " + std::to_string(kMaxLifetime) + "), then a new pair takes its place at a new place; lives are staggered "
      "so that about one pair in L is replaced each frame, and a living pair does not move. Each pair keeps its "
      "role, signal or noise, and whether it lies in the aperture, for the whole sequence: every frame has as many "
      "signal pairs as the first (with --coherence-rule exact, exactly the level's share). Needs pairs at exact "
      "positions and no --min-distance. 1 (or none) draws every frame afresh.",
      G::Frames, S::Sequence,
      [](Options& o, const OptionValue& v) {
        // At least 1; a value of 1 draws every frame afresh, as the help says.
        o.sequence.lifetime = static_cast<uint32_t>(WholeOrRefuse("lifetime", v, 1, kMaxLifetime, "of frames"));
      },
      {Column("lifetime", [](const ColumnContext& c) {
        // A lifetime of 0, the state when the option is not given, leaves the cell empty; a given
        // value, 1 included, is printed.
        return c.sequence.lifetime > 0 ? std::to_string(c.sequence.lifetime) : std::string();
      })});

  add("background", "L", "grey level 0-255 of the background (default 255)", G::Appearance, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Whole grey levels 0 through 255 only; the cast to int32_t is exact within that range.
        o.picture.research.background = static_cast<int32_t>(WholeOrRefuse("background", v, 0, 255));
      },
      {Column("background", [](const ColumnContext& c) { return std::to_string(c.settings.research.background); })});
  add("polarity", "P",
      "black (default), white, mixed (each pair black or white at random, both dots alike) or opposite (one black "
      "and one white dot per pair)",
      G::Appearance, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Four words map to the four Polarity values; any other word is refused by Named.
        o.picture.research.polarity = Named<Polarity, 4>("polarity", v,
                                                         {{{"black", Polarity::Black},
                                                           {"white", Polarity::White},
                                                           {"mixed", Polarity::Mixed},
                                                           {"opposite", Polarity::Opposite}}});
      },
      {Column("polarity",
              [](const ColumnContext& c) { return std::string(PolarityName(c.settings.research.polarity)); })});
  // With background L 200 and C 0.5, a black dot gets 200 * 0.5 = 100 and a white one 200 + 55 *
  // 0.5 = 127.5 above 100, that is 227.5.
  add("contrast", "C", "0 to 1 (default 1): a black dot has the level L * (1 - C), a white one L + (255 - L) * C",
      G::Appearance, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Both ends are accepted: 0 and 1 are valid contrasts, unlike the rate and density checks
        // that refuse 0.
        const auto contrast = DecimalIn(v, 0, 1);
        if (!contrast) Refuse("contrast", v, "a number from 0 to 1");
        o.picture.research.contrast = *contrast;
      },
      {Column("contrast", [](const ColumnContext& c) { return ShortDecimal(c.settings.research.contrast); })});
  add("dot-shape", "S",
      "square (default, the engine's), disc (an anti-aliased disc of diameter dot size) or gaussian (a blob of sigma "
      "= dot size / sqrt(2 pi), as dark in sum as the square); both centred where the square is, on the same end "
      "points. Lines stay lines, in the polarity's colours. Disc and gaussian dots are drawn up to 1024 pixels.",
      G::Appearance, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Three words map to the three DotShape values.
        o.picture.research.dot_shape = Named<DotShape, 3>(
            "dot-shape", v,
            {{{"square", DotShape::Square}, {"disc", DotShape::Disc}, {"gaussian", DotShape::Gaussian}}});
      },
      {Column("dot_shape",
              [](const ColumnContext& c) { return std::string(DotShapeName(c.settings.research.dot_shape)); }),
       Column("gaussian_sigma", [](const ColumnContext& c) {
         // Filled only for gaussian dots, computed from the picture's own dot size; the cell is
         // empty for other shapes.
         return c.settings.research.dot_shape == DotShape::Gaussian ? ShortDecimal(GaussianSigma(c.values.DotSize))
                                                                    : std::string();
       })});

  // The four research lengths use SetLength. Only aperture-outer brings its own _deg column here;
  // the inner, edge and fixation degree columns are attached to pixels-per-degree below.
  add("aperture-inner", "R", "no dot closer than R to the centre (an annulus, with the circular field)", G::Aperture,
      S::Picture,
      [](Options& o, const OptionValue& v) {
        // Passes the pixel member and degree member so SetLength fills one and clears the other.
        SetLength(o, "aperture-inner", v, &ResearchOptions::aperture_inner, &ResearchOptions::aperture_inner_deg);
      },
      {Column("aperture_inner",
              [](const ColumnContext& c) { return std::to_string(c.settings.research.aperture_inner); })});
  add("aperture-outer", "R",
      "no dot farther than R from the centre (a circular aperture of its own, within the field; 0 for none)",
      G::Aperture, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Same pattern as aperture-inner, with the outer aperture's pair of members.
        SetLength(o, "aperture-outer", v, &ResearchOptions::aperture_outer, &ResearchOptions::aperture_outer_deg);
      },
      {Column("aperture_outer", [](const ColumnContext& c) { return std::to_string(c.settings.research.aperture_outer); }),
       Column("aperture_outer_deg",
              [](const ColumnContext& c) { return Optional(c.settings.research.aperture_outer_deg); })});
  add("aperture-edge", "W",
      "contrast falls off as a raised cosine over the W pixels inside each aperture edge (the circle or the canvas "
      "border, and the inner circle)",
      G::Aperture, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Same pattern, for the width of the fading band inside each edge.
        SetLength(o, "aperture-edge", v, &ResearchOptions::aperture_edge, &ResearchOptions::aperture_edge_deg);
      },
      {Column("aperture_edge",
              [](const ColumnContext& c) { return std::to_string(c.settings.research.aperture_edge); })});
  add("fixation", "D", "a fixation disc of diameter D at the centre, black on a background of 128 or more, else white",
      G::Aperture, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Same pattern, for the fixation disc's diameter.
        SetLength(o, "fixation", v, &ResearchOptions::fixation, &ResearchOptions::fixation_deg);
      },
      {Column("fixation", [](const ColumnContext& c) { return std::to_string(c.settings.research.fixation); })});

  add("orientation-jitter", "SD",
      "Gaussian noise of SD degrees (0 to 1000000) on each signal pair's angle (default 0), from a random stream of "
      "its own",
      G::Orientation, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Decimal degrees from 0 to 1e6; 0 is allowed and means no jitter.
        const auto sd = DecimalIn(v, 0, 1e6);
        if (!sd) Refuse("orientation-jitter", v, "a number of degrees from 0 to 1000000");
        o.picture.research.orientation_jitter = *sd;
      },
      {Column("orientation_jitter",
              [](const ColumnContext& c) { return ShortDecimal(c.settings.research.orientation_jitter); })});
  add("coherence-rule", "R",
      "per-pair (default: the engine's draw per pair) or exact: round-half-even(N * SN / 100) signal pairs among the "
      "N pairs drawn, and for one seed the signal pairs of a level are among those of every higher level. Mixed "
      "polarity, jitter and the exact rule each draw from a stream of their own, so the dot field is the one the "
      "window draws.",
      G::Orientation, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Two words map to the CoherenceRule values.
        o.picture.research.coherence_rule = Named<CoherenceRule, 2>(
            "coherence-rule", v, {{{"per-pair", CoherenceRule::PerPair}, {"exact", CoherenceRule::Exact}}});
      },
      {Column("coherence_rule", [](const ColumnContext& c) {
        return std::string(CoherenceRuleName(c.settings.research.coherence_rule));
      })});

  // When the option is absent, the default depends on dot shape and pair style, so the columns
  // below report the effective value rather than the stored one.
  add("positions", "P",
      "pixels or exact: where dots and lines are drawn. pixels: on the engine's end points, rounded to pixels, as "
      "the window draws them (the mean level then varies with the signal level). exact: each pair at its exact "
      "place and angle (shift and dot size or line width keep their fractions), pair centres thrown at random "
      "where the whole pair fits the aperture at every angle, dots and anti-aliased lines added to the background, "
      "a central hole (its radius in the manifest): the signal level and the pattern type change nothing but the "
      "orientations (README: what the research drawing guarantees). Default exact for disc and gaussian dots, "
      "pixels for square dots and lines.",
      G::Orientation, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Stores only what was given; PositionsOf in the column resolves the effective positions.
        o.picture.research.positions =
            Named<Positions, 2>("positions", v, {{{"pixels", Positions::Pixels}, {"exact", Positions::Exact}}});
      },
      {Column("positions",
              [](const ColumnContext& c) {
                // PositionsOf combines the stored choice with the pair style, so the manifest
                // shows the positions actually used, also when none was given.
                return std::string(PositionsName(PositionsOf(c.settings.research, c.settings.pair_style)));
              }),
       // The drawing that made an exact-position picture, and the radius within
       // which its dots are not as dense as elsewhere.
       Column("drawing_version",
              [](const ColumnContext& c) {
                // The drawing version is written only for exact positions; pixel-position lines
                // leave it empty.
                return PositionsOf(c.settings.research, c.settings.pair_style) == Positions::Exact
                           ? std::to_string(kExactDrawingVersion)
                           : std::string();
              }),
       Column("central_hole", [](const ColumnContext& c) {
         // Pixel-position pictures have no central hole, so the cell is empty.
         if (PositionsOf(c.settings.research, c.settings.pair_style) != Positions::Exact) return std::string();
         // A layout built from the picture's type, its shift with the fraction kept, and the
         // research settings gives the hole radius through CentralHole.
         ExactLayout layout;
         layout.type = c.stimulus;
         layout.shift = ExactLength(c.settings, Field::ShiftDistance, c.values.ShiftDistance);
         layout.research = c.settings.research;
         return ShortDecimal(CentralHole(layout));
       })});
  add("min-distance", "D",
      "at exact positions, no dot comes closer than D pixels (or degrees, as 0.1deg) to a dot of another pair, at "
      "any angle: pair centres are a Poisson-disc sample D plus the shift apart, as many as without it; a density "
      "it cannot hold is refused, naming the largest it holds (default 0: dots may overlap)",
      G::Orientation, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Written out rather than through SetLength, because the pixel distance is a decimal and
        // not an int32_t member. It follows the same rule: degrees leave the pixels as they were,
        // and pixels clear the degrees.
        ResearchOptions& r = o.picture.research;
        if (const auto* text = std::get_if<std::string>(&v); text && EndsInDeg(*text)) {
          r.min_distance_deg = Degrees("min-distance", *text);
          return;
        }
        // Decimal pixels from 0 to 1e6; 0, the default, lets dots overlap.
        const auto d = DecimalIn(v, 0, 1e6);
        if (!d) Refuse("min-distance", v, "a number of pixels from 0 to 1000000 (or degrees, such as 0.1deg)");
        r.min_distance = *d;
        r.min_distance_deg.reset();
      },
      {Column("min_distance", [](const ColumnContext& c) { return ShortDecimal(c.settings.research.min_distance); }),
       Column("min_distance_deg",
              [](const ColumnContext& c) { return Optional(c.settings.research.min_distance_deg); })});
  add("density", "D",
      "dots per square pixel (0.02), or per square degree (40/deg2, with --pixels-per-degree), in place of the "
      "block sizes: at pixel positions both block sizes become round(sqrt(2 / D)) pixels; at exact positions the "
      "pairs are as many as D asks. The manifest gives the density drawn.",
      G::Stimulus, S::Picture,
      [](Options& o, const OptionValue& v) {
        // Accepts a plain number or a text with a unit suffix. "40/deg2" sets density_deg to 40,
        // "0.02/px2" and "0.02" set density to 0.02.
        ResearchOptions& r = o.picture.research;
        std::string text = TextOf(v);
        // The size checks strip a suffix only when a number comes before it: "/deg2" alone keeps
        // its text and is refused by DecimalIn.
        const bool per_degree = text.size() > 5 && text.substr(text.size() - 5) == "/deg2";
        if (per_degree || (text.size() > 4 && text.substr(text.size() - 4) == "/px2")) {
          text.erase(text.size() - (per_degree ? 5 : 4));
        }
        // A number value is passed through unchanged; only a string value is replaced by its
        // stripped text.
        const auto d = DecimalIn(std::holds_alternative<std::string>(v) ? OptionValue(text) : v, 0, 1e9);
        // As with frame-rate, 0 passes the range but is refused by the *d <= 0 check.
        if (!d || *d <= 0) Refuse("density", v, "a number of dots above 0 per square pixel (or 40/deg2)");
        // Both slots are cleared first, so after any call exactly one of density and density_deg
        // holds a value.
        r.density_deg.reset();
        r.density.reset();
        if (per_degree) {
          r.density_deg = *d;
        } else {
          r.density = *d;
        }
      },
      {Column("density", [](const ColumnContext& c) { return Optional(c.settings.research.density); }),
       Column("density_deg", [](const ColumnContext& c) { return Optional(c.settings.research.density_deg); }),
       Column("density_drawn",
              [](const ColumnContext& c) {
                // Reports the density the picture was drawn at, from the research settings, style
                // and block sizes, whichever way the density was asked.
                return ShortDecimal(
                    DensityDrawn(c.settings.research, c.settings.pair_style, c.values.BlockSizeX, c.values.BlockSizeY));
              }),
       Column("density_drawn_deg", [](const ColumnContext& c) {
         // Per square pixel times pixels per degree squared gives per square degree: 0.02 at 40
         // pixels per degree gives 32. The cell is empty without a pixels-per-degree value.
         const auto& ppd = c.settings.research.pixels_per_degree;
         return ppd ? ShortDecimal(DensityDrawn(c.settings.research, c.settings.pair_style, c.values.BlockSizeX,
                                                c.values.BlockSizeY) *
                                   *ppd * *ppd)
                    : std::string();
       })});

  {
    // pixels_per_degree, then each length as given in degrees.
    std::vector<ManifestColumn> columns{Column(
        "pixels_per_degree", [](const ColumnContext& c) { return Optional(c.settings.research.pixels_per_degree); })};
    // One "<column>_deg" column for each length field, in kFields order, reading the degree slot
    // SetField fills.
    for (const FieldInfo& info : kFields) {
      if (!IsLength(info.field)) continue;
      // field = info.field captures the field by value, so each column keeps its own field after
      // the loop moves on.
      columns.push_back(Column(std::string(info.column) + "_deg", [field = info.field](const ColumnContext& c) {
        return Optional(c.settings.field_degrees[static_cast<size_t>(field)]);
      }));
    }
    // The three research degree columns that have no other home are appended here, so all
    // length-in-degree columns sit together after pixels_per_degree.
    columns.push_back(Column("aperture_inner_deg",
                             [](const ColumnContext& c) { return Optional(c.settings.research.aperture_inner_deg); }));
    columns.push_back(Column("aperture_edge_deg",
                             [](const ColumnContext& c) { return Optional(c.settings.research.aperture_edge_deg); }));
    columns.push_back(
        Column("fixation_deg", [](const ColumnContext& c) { return Optional(c.settings.research.fixation_deg); }));
    // The option owns the columns gathered above, which are moved into its entry.
    add(
        "pixels-per-degree", "P",
        "then every length (canvas, block, dot size, shift distance, aperture, fixation) also takes degrees, as in "
        "--shift-distance 0.25deg, converted to whole pixels rounded half to even; P above 0, at most 1000000000",
        G::Units, S::Picture,
        [](Options& o, const OptionValue& v) {
          // Above 0 and at most kMaxPixelsPerDegree; 0 is refused because every degree length is
          // multiplied by this value.
          const auto p = DecimalIn(v, 0, kMaxPixelsPerDegree);
          if (!p || *p <= 0) Refuse("pixels-per-degree", v, "a number of pixels above 0 and at most 1000000000");
          o.picture.research.pixels_per_degree = *p;
        },
        std::move(columns));
  }

  {
    // The display instead of --pixels-per-degree: all three together.
    const auto length = [](std::string name, std::optional<double> ResearchOptions::*field, double max_mm) {
      // Builds the apply function for one display length. DisplayLengthMm reads the text with its
      // unit and stores millimetres, with the option's own upper bound.
      return [name, field, max_mm](Options& o, const OptionValue& v) {
        o.picture.research.*field = DisplayLengthMm(name, TextOf(v), max_mm);
      };
    };
    // Builds a column that prints the stored millimetres, or nothing when the option was not
    // given.
    const auto millimetres = [](std::optional<double> ResearchOptions::*field) {
      return [field](const ColumnContext& c) { return Optional(c.settings.research.*field); };
    };
    // Allows up to 1e6 millimetres, ten times the bound screen-width gets.
    add("viewing-distance", "D",
        "the distance from the eye to the screen, with its unit, cm or mm (57cm); with --screen-width and "
        "--screen-pixels in place of --pixels-per-degree, which they give: the pixels that one degree spans at the "
        "centre of the screen, 2 D tan(0.5 deg) at --screen-pixels / --screen-width pixels per unit of length (in "
        "the manifest's pixels_per_degree)",
        G::Units, S::Picture, length("viewing-distance", &ResearchOptions::viewing_distance_mm, 1e6),
        {Column("viewing_distance_mm", millimetres(&ResearchOptions::viewing_distance_mm))});
    // The width is bounded at 1e5 millimetres.
    add("screen-width", "W", "the width of the screen's picture, with its unit, cm or mm (53cm)", G::Units,
        S::Picture, length("screen-width", &ResearchOptions::screen_width_mm, 1e5),
        {Column("screen_width_mm", millimetres(&ResearchOptions::screen_width_mm))});
    add("screen-pixels", "N", "the width of the screen in pixels (1920), 1 to 1000000", G::Units, S::Picture,
        [](Options& o, const OptionValue& v) {
          // Whole pixels from 1 to 1000000; 0 is excluded so the pixels per unit of length stay
          // defined.
          const auto n = WholeIn(v, 1, 1'000'000);
          if (!n) Refuse("screen-pixels", v, "a whole number of pixels from 1 to 1000000");
          o.picture.research.screen_pixels = static_cast<int32_t>(*n);
        },
        {Column("screen_pixels", [](const ColumnContext& c) {
          const auto& n = c.settings.research.screen_pixels;
          return n ? std::to_string(*n) : std::string();
        })});
  }

  // Named deduces its types from kStimulusNames, so the same three words as --stimulus are
  // accepted.
  add("previous-type", "TYPE",
      "the type the window's stimulus-type selector showed before the draw. The window's draw buttons draw twice "
      "when they change the type (the selector's change runs a complete draw first, and the button's draw goes on "
      "with its dot field and random sequence): with this, so does the renderer, and it gives the window's "
      "picture. The window prints the command line of each of its pictures on standard output.",
      G::Seed, S::Picture,
      [](Options& o, const OptionValue& v) { o.picture.previous_type = Named("previous-type", v, kStimulusNames); },
      {Column("previous_type", [](const ColumnContext& c) {
        // Empty when no previous type was given.
        return c.settings.previous_type ? std::string(StimulusName(*c.settings.previous_type)) : std::string();
      })});

  // Stores the pattern as given; the checks the help describes are not made in this function.
  add("out", "FILE",
      "the file of each picture, by its extension: .bmp (or no extension) a 32-bit BMP file, exactly as the window "
      "saves it when no appearance, aperture, jitter or coherence option is used; .png greyscale PNG; .tif or .tiff "
      "TIFF; with --frames also .npy, .mkv and .webm, stacks of the frames. Any other extension is refused. A file is "
      "replaced only once its new content is complete. No folder is created. Placeholders:\n"
      "  {sn}        the picture's SN level\n"
      "  {seed}      the picture's seed\n"
      "  {stimulus}  spiral, parallel or hyperbolic\n"
      "  {n}         the picture's index within its\n"
      "              repeats, from 0\n"
      "  {frame}     the frame's index within its\n"
      "              sequence (--frames), from 0\n"
      "A pattern that would write two files of the set to one file is refused before anything is written.",
      G::Output, S::Set, [](Options& o, const OptionValue& v) { o.set.out = TextOf(v); });
  // The help text lists the pairs file's columns from their declarations at table build time, so
  // it follows any change to them.
  add("pairs", "FILE",
      "a CSV file per picture (placeholders as --out), one row per cell with the columns " + PairColumnList() +
          "; each whether is 1 or 0. With --frames each row starts with the frame's index (frame); a stack's pairs file holds the rows of "
          "all its frames.",
      G::Output, S::Set, [](Options& o, const OptionValue& v) { o.set.pairs = TextOf(v); });
  // Without an empty-name check, an empty --manifest would pass as a given name.
  add("manifest", "FILE",
      "the CSV manifest of the set; default manifest.csv in the folder of the first picture. A set of more than one "
      "picture always gets one, a single picture only when this is given. One line per picture: its file (relative "
      "to the manifest's folder), stimulus, every setting, its seed, the pairs drawn and the signal pairs among them, "
      "the version and the command line. Its header is written before the first picture and each line as soon as "
      "its picture is in place, so that however the run stops it lists exactly the pictures in place. A manifest "
      "that lists other pictures than this set's is not replaced: the run is refused. A run that would write a file "
      "another run is writing is refused.",
      G::Output, S::Set, [](Options& o, const OptionValue& v) {
        // An empty name would quietly give a set without its manifest.
        const std::string name = TextOf(v);
        // Refuses "" with its own message, before any file is touched.
        if (name.empty()) throw OptionError("manifest", "the file name is empty");
        o.set.manifest = name;
      });
  add("jobs", "N",
      "draw N pictures at once (1 to " + std::to_string(kMaxJobs) + "); default one for each processor. The files, the manifest, the progress and "
      "any failure are the same for every N: pictures are put in place in set order, and a failure leaves exactly "
      "the pictures before the failing one written.",
      G::Output, S::Set, [](Options& o, const OptionValue& v) {
        // From 1 to kMaxJobs; the default of one job per processor applies only when the option is
        // absent.
        o.set.jobs = static_cast<uint32_t>(WholeOrRefuse("jobs", v, 1, kMaxJobs));
      });
  // Both program options ignore their value and only set a flag; ParseOptions lets them win over
  // later arguments.
  add("help", "", "show this text", G::Program, S::Program, [](Options& o, const OptionValue&) { o.help = true; });
  add("version", "", "show the program's version", G::Program, S::Program,
      [](Options& o, const OptionValue&) { o.version = true; });
  return t;
}

}  // namespace

// The front ends' keyword form of the name: "frame-rate" becomes "frame_rate", and names without
// dashes stay as they are.
std::string OptionSpec::Keyword() const {
  std::string keyword = name;
  std::replace(keyword.begin(), keyword.end(), '-', '_');
  return keyword;
}

// The function-local static is built once, on the first call, with initialisation guarded by the
// language, and the returned reference stays valid for the program's life.
const std::vector<OptionSpec>& OptionTable() {
  static const std::vector<OptionSpec> table = MakeTable();
  return table;
}

// A linear, case-sensitive search for the exact name; nullptr when no entry matches, which
// ApplyOption reports as a UsageError.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& entry : OptionTable()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Finds the entry the field loop in MakeTable added, by the same name derived by dropping the
// option text's first two characters.
const OptionSpec& OptionOf(Field field) { return *FindOption(std::string_view(Info(field).option).substr(2)); }

}  // namespace vorlane::render
