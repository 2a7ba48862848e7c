// The Python module `vorlane`: the renderer's pictures as numpy arrays, drawn
// in the calling process by the same library as vorlane-render.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ctrl_c.h"
#include "failure.h"
#include "frame_stream.h"
#include "frames.h"
#include "messages.h"
#include "one_picture.h"
#include "option_table.h"
#include "place_columns.h"
#include "seeds.h"
#include "version.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace vorlane::python {
namespace {

// The keywords that belong to the Python call, not to the picture.
constexpr const char* kReturnSeed = "return_seed";

// A keyword's value as the option takes it: a str as the command line would
// hold it, an integer (numpy's too), or a float (numpy's too); a whole float
// is a whole number.
render::OptionValue ValueOf(const std::string& function, const std::string& keyword, const py::handle& value) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  if (!py::isinstance<py::bool_>(value)) {
    if (PyIndex_Check(value.ptr())) {
      py::object integer = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
      if (!integer) throw py::error_already_set();
      int overflow = 0;
      const long long n = PyLong_AsLongLongAndOverflow(integer.ptr(), &overflow);
      if (overflow == 0 && !(n == -1 && PyErr_Occurred())) return static_cast<int64_t>(n);
      PyErr_Clear();
      return py::str(integer).cast<std::string>();  // beyond 64 bits: its digits, refused as the option refuses them
    }
    if (PyFloat_Check(value.ptr()) ||
        (Py_TYPE(value.ptr())->tp_as_number != nullptr && Py_TYPE(value.ptr())->tp_as_number->nb_float != nullptr)) {
      const double d = PyFloat_AsDouble(value.ptr());
      if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
      return d;
    }
  }
  throw py::type_error(function + "() argument '" + keyword + "' must be str, int or float, not " +
                       std::string(py::str(value.get_type().attr("__name__"))));
}

struct Call {
  render::PictureSettings settings;
  render::SequenceOptions sequence;
  bool return_seed = false;
};

// The settings of a call; of a sequence's frames (sequence set), the
// sequence's keywords too.
Call ReadSettings(const std::string& function, const py::kwargs& kwargs, bool sequence = false) {
  Call call;
  std::vector<std::pair<std::string, render::OptionValue>> keywords;
  for (const auto& [key, value] : kwargs) {
    const std::string keyword = key.cast<std::string>();
    if (keyword == kReturnSeed) {
      if (!py::isinstance<py::bool_>(value)) {
        throw py::type_error(function + "() argument 'return_seed' must be True or False");
      }
      call.return_seed = value.cast<bool>();
      continue;
    }
    keywords.emplace_back(keyword, ValueOf(function, keyword, value));
  }
  try {
    call.settings = render::SettingsOfKeywords(keywords, sequence ? &call.sequence : nullptr);
  } catch (const render::UnknownSetting& e) {
    // As Python refuses a keyword a function does not take.
    std::string message = function + "() got an unexpected keyword argument '" + e.keyword() + "'";
    if (!e.nearest().empty()) message += "; did you mean '" + e.nearest() + "'?";
    throw py::type_error(message);
  }
  return call;
}

// Settings that make no stimulus, as Python warnings of the calling line
// (errors where the caller asked for that).
void Warn(const std::vector<render::Warning>& warnings) {
  for (const render::Warning& warning : warnings) {
    const std::string text = render::DescribeWarning(warning, render::Spelling::Python);
    if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 1) != 0) throw py::error_already_set();
  }
}

// A draw that Ctrl-C stopped: Python's handler has the signal, and raises
// its KeyboardInterrupt (or whatever the program's handler raises); a
// thread other than the main one gets KeyboardInterrupt itself.
[[noreturn]] void RaiseInterrupt() {
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  PyErr_SetNone(PyExc_KeyboardInterrupt);
  throw py::error_already_set();
}

render::OnePicture Draw(const render::PictureSettings& settings, bool with_pairs) {
  render::OnePicture drawn;
  bool cancelled = false;
  {
    const CancelOnCtrlC ctrl_c;
    // Everything in here is the core's C++ on objects of this call.
    py::gil_scoped_release release;
    try {
      drawn = render::DrawOnePicture(settings, with_pairs, ctrl_c.flag());
    } catch (const DrawCancelled&) {
      cancelled = true;
    }
  }
  if (cancelled) RaiseInterrupt();
  Warn(drawn.warnings);
  return drawn;
}

// The picture's levels as a rows x columns uint8 array that owns them.
py::array_t<uint8_t> ToArray(render::GreyPicture&& picture) {
  auto* levels = new std::vector<uint8_t>(std::move(picture.levels));
  py::capsule owner(levels, [](void* p) { delete static_cast<std::vector<uint8_t>*>(p); });
  return py::array_t<uint8_t>({static_cast<py::ssize_t>(picture.height), static_cast<py::ssize_t>(picture.width)},
                              levels->data(), owner);
}

// One column of the pairs, read from every record.
template <typename T, typename Record, typename Read>
py::array_t<T> Column(const std::vector<Record>& pairs, Read read) {
  py::array_t<T> column(static_cast<py::ssize_t>(pairs.size()));
  auto cells = column.template mutable_unchecked<1>();
  for (size_t i = 0; i < pairs.size(); ++i) cells(static_cast<py::ssize_t>(i)) = read(pairs[i]);
  return column;
}

// The columns of the renderer's pairs file, in its order and with its names:
// places as int32 pixels, or at exact positions as float64.
py::dict PairColumns(const render::Stimulus& stimulus) {
  using render::ExactPair;
  using render::PairRecord;
  const std::vector<PairRecord>& pairs = stimulus.pairs;
  const std::vector<ExactPair>& exact = stimulus.exact;
  py::dict columns;
  columns["column"] = Column<int32_t>(pairs, [](const PairRecord& r) { return r.column; });
  columns["row"] = Column<int32_t>(pairs, [](const PairRecord& r) { return r.row; });
  for (const render::PlaceColumn& place : render::kPlaceColumns) {
    if (exact.empty()) {
      columns[place.name] = Column<int32_t>(pairs, [m = place.whole](const PairRecord& r) { return r.*m; });
    } else {
      columns[place.name] = Column<double>(exact, [m = place.exact](const ExactPair& p) { return p.*m; });
    }
  }
  columns["angle"] = Column<double>(pairs, [](const PairRecord& r) { return r.angle; });
  columns["signal"] = Column<bool>(pairs, [](const PairRecord& r) { return r.signal; });
  columns["drawn"] = Column<bool>(pairs, [](const PairRecord& r) { return r.drawn; });
  // Small codes, the names in vorlane.POLARITIES: one byte a pair, where a
  // string would take 44.
  columns["polarity"] = Column<uint8_t>(pairs, [](const PairRecord& r) { return r.polarity; });
  if (exact.empty()) {
    columns["p1_shown"] = Column<bool>(pairs, [](const PairRecord& r) { return r.drawn; });
    columns["p2_shown"] = Column<bool>(pairs, [](const PairRecord& r) { return r.drawn; });
  } else {
    columns["p1_shown"] = Column<bool>(exact, [](const ExactPair& p) { return p.p1_shown; });
    columns["p2_shown"] = Column<bool>(exact, [](const ExactPair& p) { return p.p2_shown; });
  }
  return columns;
}

py::object Render(const py::kwargs& settings) {
  const Call call = ReadSettings("render", settings);
  render::OnePicture drawn = Draw(call.settings, false);
  py::array_t<uint8_t> array = ToArray(std::move(drawn.stimulus.picture));
  if (call.return_seed) return py::make_tuple(array, drawn.seed);
  return array;
}

py::object Pairs(const py::kwargs& settings) {
  const Call call = ReadSettings("pairs", settings);
  const render::OnePicture drawn = Draw(call.settings, true);
  py::dict columns = PairColumns(drawn.stimulus);
  if (call.return_seed) return py::make_tuple(columns, drawn.seed);
  return columns;
}

// The shown dots' centres in the canvas's pixel coordinates (pixel k spans
// k to k + 1, y down) and whether each is white: what an element array
// draws. At pixel positions a centre is the square's (end point plus half
// the dot size).
py::object DotCentres(const py::kwargs& settings) {
  const Call call = ReadSettings("dot_centres", settings);
  const render::OnePicture drawn = Draw(call.settings, true);
  const render::Stimulus& st = drawn.stimulus;
  std::vector<double> rows;
  const auto put = [&](double x, double y, bool white) { rows.insert(rows.end(), {x, y, white ? 1.0 : 0.0}); };
  const auto p1_white = [](uint8_t c) { return c == render::kPairWhite || c == render::kPairWhiteBlack; };
  const auto p2_white = [](uint8_t c) { return c == render::kPairWhite || c == render::kPairBlackWhite; };
  if (render::PositionsOf(call.settings.research, call.settings.pair_style) == render::Positions::Exact) {
    for (const render::ExactPair& p : st.exact) {
      if (p.p1_shown) put(p.p1_x, p.p1_y, p1_white(p.polarity));
      if (p.p2_shown) put(p.p2_x, p.p2_y, p2_white(p.polarity));
    }
  } else {
    const double half = render::CheckOnePicture(call.settings).values.DotSize / 2.0;
    for (const render::PairRecord& r : st.pairs) {
      if (!r.drawn) continue;
      put(r.p1_x + half, r.p1_y + half, p1_white(r.polarity));
      put(r.p2_x + half, r.p2_y + half, p2_white(r.polarity));
    }
  }
  py::array_t<double> array({py::ssize_t(rows.size() / 3), py::ssize_t(3)});
  std::copy(rows.begin(), rows.end(), array.mutable_data());
  if (call.return_seed) return py::make_tuple(array, drawn.seed);
  return array;
}

// A count of frames: a Python int from 1 to kMaxFrames.
uint32_t FrameCount(const std::string& function, const py::handle& n) {
  if (py::isinstance<py::bool_>(n) || !PyIndex_Check(n.ptr())) {
    throw py::type_error(function + "() argument 'n' must be int, not " +
                         std::string(py::str(n.get_type().attr("__name__"))));
  }
  const py::int_ value = py::reinterpret_steal<py::int_>(PyNumber_Index(n.ptr()));
  if (!value) throw py::error_already_set();
  int overflow = 0;
  const long long count = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow != 0 || count < 1 || count > render::kMaxFrames) {
    throw py::value_error(function + "() n: '" + std::string(py::str(py::object(value))) +
                          "' is not a whole number of frames from 1 to " + std::to_string(render::kMaxFrames));
  }
  return uint32_t(count);
}

py::object Frames(const py::handle& n, const py::kwargs& settings) {
  const uint32_t count = FrameCount("frames", n);
  const Call call = ReadSettings("frames", settings, true);
  // The array first, filled as the frames are drawn: no frame is held twice.
  const render::CheckedPicture checked = render::CheckOnePicture(call.settings);
  render::CheckLifetime(call.settings, call.sequence.lifetime);
  const auto rows = size_t(checked.values.CanvasHeight), columns = size_t(checked.values.CanvasWidth);
  py::array_t<uint8_t> array({py::ssize_t(count), py::ssize_t(rows), py::ssize_t(columns)});
  uint8_t* out = array.mutable_data();
  render::SequenceInfo info;
  bool cancelled = false;
  {
    const CancelOnCtrlC ctrl_c;
    py::gil_scoped_release release;
    try {
      info = render::DrawFrames(
          call.settings, count, call.sequence.lifetime, ctrl_c.flag(), [&](uint32_t f, const render::Stimulus& frame) {
            if (frame.picture.levels.size() != rows * columns) {
              throw std::logic_error("a frame of another size than the canvas");
            }
            std::copy(frame.picture.levels.begin(), frame.picture.levels.end(), out + size_t(f) * rows * columns);
          });
    } catch (const DrawCancelled&) {
      cancelled = true;
    }
  }
  if (cancelled) RaiseInterrupt();
  Warn(info.warnings);
  if (call.return_seed) return py::make_tuple(array, info.seed);
  return array;
}

// vorlane.stream(): the frames of a FrameStream, as a Python iterator.
class Stream {
 public:
  Stream(const render::PictureSettings& settings, uint32_t lifetime, std::optional<uint64_t> count)
      : frames_(std::make_unique<FrameStream>(settings, lifetime, count)) {}

  py::array_t<uint8_t> Next() {
    if (!frames_ || frames_->Done()) throw py::stop_iteration();
    // The frame is waited for without the GIL, a tenth of a second at a time,
    // so that Ctrl-C is answered while it is drawn.
    while (true) {
      bool ready;
      {
        py::gil_scoped_release release;
        ready = frames_->Wait(std::chrono::milliseconds(100));
      }
      if (ready) break;
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
    std::vector<render::Warning> warnings;
    render::GreyPicture picture = frames_->Take(&warnings);
    Warn(warnings);
    return ToArray(std::move(picture));
  }

  uint32_t Seed() const {
    if (!frames_) throw py::value_error("the stream is closed");
    return frames_->seed();
  }

  // Stops the frame being drawn and ends the iterator.
  void Close() {
    std::unique_ptr<FrameStream> frames = std::move(frames_);
    py::gil_scoped_release release;
    frames.reset();
  }

 private:
  std::unique_ptr<FrameStream> frames_;
};

Stream MakeStream(const py::object& n, const py::kwargs& settings) {
  std::optional<uint64_t> count;
  if (!n.is_none()) count = FrameCount("stream", n);
  const Call call = ReadSettings("stream", settings, true);
  if (call.return_seed) throw py::type_error("stream() takes no return_seed: its seed is the iterator's .seed");
  return Stream(call.settings, call.sequence.lifetime, count);
}

// A message as Python text; a field's text may hold bytes that are not UTF-8.
py::str MessageText(const std::string& message) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(message.data(), message.size(), "replace"));
}

constexpr const char* kModuleDoc = R"(Glass patterns drawn by Vorlane's engine, as numpy arrays.

The pictures are those of vorlane-render: the same settings and seed give the
same picture, pixel for pixel, as the PNG file the renderer writes.)";

constexpr const char* kRenderDoc = R"(render(**settings) -> numpy.ndarray

Draws one picture and returns it as a 2-D uint8 array (rows x columns, 0 black,
255 white), pixel for pixel the PNG that vorlane-render writes for the same
settings and seed.

Settings are vorlane-render's options with underscores: stimulus, style, field,
canvas_width, canvas_height, block_size_x, block_size_y, dot_size,
shift_distance, phi, sn_ratio, seed, background, polarity, contrast, dot_shape,
aperture_inner, aperture_edge, fixation, pixels_per_degree,
orientation_jitter, coherence_rule. Each value is an int, a float, or a str
holding the option's text exactly as the renderer takes it (numbers as the
window's fields take them, so "$1F" is 31; lengths in degrees as "0.25deg").
Settings not given take the renderer's defaults.

seed: 0 to 4294967295. Without it the seed is drawn as vorlane-render draws
it; pass return_seed=True to get it back: render(..., return_seed=True)
returns (array, seed), and render(..., seed=seed) draws the same picture again.

Raises TypeError for a keyword that is not a setting, and ValueError, with the
renderer's message, for a value the renderer refuses; the renderer's warnings
about settings that make no stimulus are UserWarnings. Draws without holding
the GIL: threads may draw at the same time.)";

constexpr const char* kPairsDoc = R"(pairs(**settings) -> dict of numpy.ndarray

The pairs of the picture that render(**settings) draws, one entry per cell of
the grid (column by column, rows inner), as the columns of vorlane-render's
pairs file: column, row, dot_x, dot_y, partner_x, partner_y, p1_x, p1_y, p2_x,
p2_y (int32, pixels from the top-left corner; P1 is the turned partner and P2
the turned dot, each the top-left corner of its square), angle (float64,
degrees), signal and drawn (bool), polarity (uint8 codes of
vorlane.POLARITIES: 0 black, 1 white, 2 black-white, 3 white-black, P1's
colour first; numpy.array(vorlane.POLARITIES)[codes] gives the words).

Takes the same settings as render(); with the same seed it describes the same
picture. return_seed=True returns (columns, seed).)";

constexpr const char* kFramesDoc = R"(frames(n, **settings) -> numpy.ndarray

Draws n frames (1 to 100000) of a dynamic pattern and returns them as a 3-D
uint8 array, frames x rows x columns: frame f is the picture of the seed
vorlane.frame_seeds(seed, n)[f], exactly the frames that vorlane-render
--frames n writes for the same settings and seed.

Takes render()'s settings and lifetime=L: each pair lives L frames, then a new
pair takes its place at a new place, lives staggered so that about one pair in
L is replaced every frame; each pair keeps its role (signal or noise) for the
whole sequence. Needs pairs at exact positions (disc or gaussian dots, or
positions="exact"); a renewed pair keeps a min_distance from the living ones. return_seed=True returns (frames,
seed). Draws without holding the GIL.)";

constexpr const char* kStreamDoc = R"(stream(n=None, **settings) -> iterator of numpy.ndarray

The frames of frames(n, **settings), one at a time, each a rows x columns
uint8 array: while the caller shows one, the next is drawn on a thread of its
own, without the GIL, for experiments that draw as they show. n=None goes on
without end. The iterator's .seed is the sequence's seed (drawn when not
given); .close() stops it. Frame for frame, the same as frames().)";

constexpr const char* kFrameSeedsDoc = R"(frame_seeds(seed, n) -> list of int

The seeds of the n first frames of a sequence drawn from seed, as frames(),
stream() and vorlane-render --frames derive them: with lifetimes left out,
frame f is render(seed=frame_seeds(seed, n)[f]).)";

constexpr const char* kSeedsDoc = R"(seeds(seed, n) -> list of int

n seeds derived from one by a mixing function, as vorlane-render derives the
seeds of --repeat n: pictures drawn from them share no structure. Consecutive
seeds (seed, seed + 1, ...) do: the random source is linear in its seed, so
their dot fields move from one to the next, a motion signal in a sequence.)";

}  // namespace
}  // namespace vorlane::python

PYBIND11_MODULE(vorlane, m) {
  using namespace vorlane;
  // The docstrings start with the signature that Python users call.
  py::options options;
  options.disable_function_signatures();
  m.doc() = python::kModuleDoc;
  m.attr("__version__") = std::string(kVersion);
  py::register_local_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const render::OptionError& e) {
      const std::string text = render::DescribeOptionError(e, render::Spelling::Python);
      PyErr_SetObject(PyExc_ValueError, python::MessageText(text).ptr());
    } catch (const Failure& e) {
      const std::string text = render::DescribeFailure(e, render::Spelling::Python);
      PyErr_SetObject(PyExc_ValueError, python::MessageText(text).ptr());
    } catch (const render::UsageError& e) {
      PyErr_SetObject(PyExc_ValueError, python::MessageText(e.what()).ptr());
    }
  });
  // The polarity codes of pairs(), by code: "black", "white", "black-white",
  // "white-black" (P1's colour first).
  py::tuple polarities(4);
  for (uint8_t code = 0; code < 4; ++code) polarities[code] = render::PolarityWord(code);
  m.attr("POLARITIES") = polarities;
  m.def(
      "seeds",
      [](uint32_t seed, uint32_t n) {
        std::vector<uint32_t> seeds(n);
        for (uint32_t k = 0; k < n; ++k) seeds[k] = render::DerivedSeed(seed, k, render::SeedUse::Repeat);
        return seeds;
      },
      python::kSeedsDoc, py::arg("seed"), py::arg("n"));
  m.def(
      "frame_seeds",
      [](uint32_t seed, uint32_t n) {
        std::vector<uint32_t> seeds(n);
        for (uint32_t k = 0; k < n; ++k) seeds[k] = render::FrameSeed(seed, k);
        return seeds;
      },
      python::kFrameSeedsDoc, py::arg("seed"), py::arg("n"));
  m.def("render", &python::Render, python::kRenderDoc);
  m.def("frames", &python::Frames, python::kFramesDoc, py::arg("n"));
  py::class_<python::Stream>(m, "FrameStream", "The iterator of vorlane.stream().")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &python::Stream::Next)
      .def_property_readonly("seed", &python::Stream::Seed)
      .def("close", &python::Stream::Close);
  m.def("stream", &python::MakeStream, python::kStreamDoc, py::arg("n") = py::none());
  m.def("pairs", &python::Pairs, python::kPairsDoc);
  m.def("dot_centres", &python::DotCentres,
        "dot_centres(**settings) -> numpy.ndarray\n\nThe shown dots of render()'s picture of the same settings, one row "
        "each: x, y (the dot's exact centre in pixels, pixel k spanning k to k + 1, y down) and 1.0 for a white dot, "
        "0.0 for a black one. return_seed=True returns (centres, seed).");
}
