#pragma once
// The one door to Vorlane's core for every front end: the command line, the
// Python module, the browser build and the Octave functions ask here for a
// picture, its pairs, the frames of a dynamic pattern or derived seeds, and
// include nothing else of the core or the engine. A front end turns its
// native values into Values and a Refused into its own error; the words of
// every refusal, the did-you-mean and the out-of-memory text are made here,
// once, with the setting spelled as the front end spells it.
//
// Every function below throws only Refused (for a call that cannot be
// answered), Cancelled (for a draw that the cancel flag stopped) and what
// the caller's own callbacks throw.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorlane::api {

// ---- Settings ---------------------------------------------------------------

// A value as a front end hands it over: text exactly as the command line
// would hold it, a whole number, or a real (a whole real is a whole number).
using Value = std::variant<std::string, int64_t, double>;

// Settings by keyword, in the order given: each the name of an option of
// vorlane-render with underscores ("sn_ratio").
using Keywords = std::vector<std::pair<std::string, Value>>;

// How a front end spells an option: "--sn-ratio" or "sn_ratio".
enum class Spelling { CommandLine, Keyword };

// The option of the table named "sn-ratio", spelled so.
std::string Spell(std::string_view option, Spelling spelling);

// ---- Refusals ---------------------------------------------------------------

enum class RefusalKind {
  UnknownSetting,  // a keyword that names no setting of the call (TypeError in Python)
  BadType,         // a value of a kind no setting takes: a list, a bool (TypeError)
  BadValue,        // a value its setting refuses, or settings that make no picture (ValueError)
  BadArgument,     // an argument of the call itself: a target of the wrong size (ValueError)
  OutOfMemory,     // more memory than there is (MemoryError)
};

struct Refusal {
  RefusalKind kind = RefusalKind::BadValue;
  std::string keyword;  // the setting to blame, spelled the front end's way; empty when none is
  std::string nearest;  // of an unknown setting: the one nearest, spelled so; or empty
  std::string message;  // the whole text, the setting first ("sn_ratio: ...")
};

class Refused : public std::exception {
 public:
  explicit Refused(Refusal refusal) : refusal_(std::move(refusal)) {}
  const Refusal& refusal() const { return refusal_; }
  const char* what() const noexcept override { return refusal_.message.c_str(); }

 private:
  Refusal refusal_;
};

// A draw stopped because the cancel flag was set (a Ctrl-C).
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the draw was cancelled"; }
};

// The refusal of a value of a kind no setting takes, worded once for every
// front end: "sn_ratio: must be a str, an int or a float, not list", with
// accepted and given in the front end's own words.
Refusal TypeRefusal(std::string_view keyword, std::string_view accepted, std::string_view given);

// ---- Calls ------------------------------------------------------------------

struct Call {
  Keywords keywords;
  Spelling spelling = Spelling::Keyword;
  // Looked at while drawing: once it is not 0 the draw stops with Cancelled.
  const std::atomic<int>* cancel = nullptr;
};

// What every drawn picture or sequence gives besides its levels.
struct Drawn {
  uint32_t seed = 0;  // given, or drawn from the system's entropy source
  // Settings that make no stimulus, each "sn_ratio: 150 is above 100; ...".
  std::vector<std::string> warnings;
};

// The picture as the drawer holds it, to be read once by the caller. Either
// grey levels (grey, rows top first, 0 black) or, where the picture is the
// engine's plain black-and-white one, its pixels (rows top first, width a
// row): a pixel equal to black is black (level 0), any other white (255).
struct PictureView {
  int32_t width = 0, height = 0;
  const uint8_t* grey = nullptr;
  const uint32_t* pixels = nullptr;
  uint32_t black = 0;
};

struct Picture : Drawn {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> grey;  // width x height levels, rows top first
  int64_t pairs_drawn = 0;
  int64_t signal_pairs_drawn = 0;  // among the pairs drawn
};

// One picture, pixel for pixel the PNG that vorlane-render writes for the
// same settings. Any number of threads may draw at once. Each thread keeps
// its drawer's memory for its next call (a staircase's pictures, a trial's
// frames), whatever the size, and gives it back when a much smaller picture
// follows.
Picture DrawPicture(const Call& call);

// The same, the picture handed to look while it is still the drawer's own
// (for a caller that turns it into storage of its own); the answer's grey
// stays empty.
Picture LookAtPicture(const Call& call, const std::function<void(const PictureView&)>& look);

// ---- Pairs ------------------------------------------------------------------

enum class ColumnType { Int32, Float64, Bool, Code };  // Code: a small number named by PolarityWords()

// A column of the pairs file, declared once: its name, its type (at pixel
// positions; at exact positions the places are Float64), what it means.
struct PairColumnInfo {
  std::string_view name;
  ColumnType type;
  bool place;  // a place: Int32 pixels, or Float64 at exact positions
  std::string_view meaning;
};

// The sixteen columns, in the pairs file's order.
const std::vector<PairColumnInfo>& PairColumns();

struct PairColumn {
  const PairColumnInfo* info = nullptr;
  ColumnType type = ColumnType::Int32;  // as drawn: a place is Float64 at exact positions
  std::vector<int32_t> whole;           // Int32
  std::vector<double> real;             // Float64
  std::vector<uint8_t> small;           // Bool (0 or 1) and Code
};

struct Pairs : Drawn {
  size_t count = 0;  // pairs, one per cell of the grid (or per pair thrown, at exact positions)
  std::vector<PairColumn> columns;  // in PairColumns() order
};

// The pairs of the picture that DrawPicture draws for the same call.
Pairs DrawPairs(const Call& call);

// The words of the polarity codes, by code: black, white, black-white,
// white-black (P1's colour first).
std::vector<std::string> PolarityWords();

// The shown dots of the picture that DrawPicture draws for the same call,
// one each: its centre in the canvas's pixel coordinates (pixel k spans k to
// k + 1, y down; at pixel positions the centre of the dot's square) and
// whether it is white. What an element array (PsychoPy's, say) draws.
struct DotCentres : Drawn {
  std::vector<double> x, y;
  std::vector<uint8_t> white;  // 1 white, 0 black
};
DotCentres DrawDotCentres(const Call& call);

// ---- Frames -----------------------------------------------------------------

struct FrameShape {
  uint32_t count = 0;
  int32_t width = 0, height = 0;
  uint64_t bytes = 0;  // count x width x height
};

struct Frames : Drawn {
  // Of each frame, the pairs drawn and the signal pairs among them.
  std::vector<int64_t> pairs_drawn, signal_pairs_drawn;
};

// A dynamic pattern: count frames (the frames option's value, checked as the
// command line's --frames is) of the call's picture, the keywords of a
// sequence (lifetime) taken too. Before anything is drawn, start learns the
// frames' shape (to make the caller's storage: a std::bad_alloc it throws
// is refused as out of memory, with the figure); then take gets each frame's
// grey levels, in order, as it is drawn.
Frames DrawFrames(const Value& count, const Call& call, const std::function<void(const FrameShape&)>& start,
                  const std::function<void(uint32_t frame, const uint8_t* grey)>& take);

// The frame count as the frames option takes it (1 to 100000), for a front
// end that draws frames itself.
uint32_t FrameCount(const Value& count, Spelling spelling);

// ---- Seeds ------------------------------------------------------------------

// n seeds derived from seed, as vorlane-render --repeat n derives them: seed
// as the seed option takes it, n a whole number from 0 to 1000000.
std::vector<uint32_t> RepeatSeeds(const Value& seed, const Value& n, Spelling spelling);

// The seeds of frames first, first + 1, ... (n of them) of a sequence drawn
// from seed; frame as a whole number from 0 to 4294967295.
std::vector<uint32_t> FrameSeeds(const Value& seed, const Value& first, const Value& n, Spelling spelling);

// ---- Files and texts --------------------------------------------------------

// The window's BMP file of a picture of grey levels (rows top first).
std::vector<uint8_t> BmpFile(int32_t width, int32_t height, const uint8_t* grey, size_t size);

// A field's text as the window reads it (leading spaces, decimal or
// "$1F"-style hexadecimal, 32 bits); nothing, with the window's message in
// message, when it is none.
std::optional<int32_t> FieldInteger(const std::string& text, std::string* message);

// The keywords of a call of the given kind, in the option table's order:
// "picture" (render, pairs) or "sequence" (frames, stream: lifetime too).
std::vector<std::string> SettingKeywords(bool sequence);

// Runs work, a front end's own use of the core beyond this door (a frame
// stream), turning what the core throws into Refused as the calls above do.
void Guarded(Spelling spelling, const std::function<void()>& work);

// The program's version.
std::string Version();

}  // namespace vorlane::api
