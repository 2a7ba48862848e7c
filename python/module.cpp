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
#include "frame_stream.h"
// The settings and warnings of a FrameStream: the one use of the core beyond its door.
#include "messages.h"
#include "one_picture.h"
#include "vorlane/vorlane.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace vorlane::python {
namespace {

// The keywords that belong to the Python call, not to the picture.
constexpr const char* kReturnSeed = "return_seed";

[[noreturn]] void RefuseType(const std::string& keyword, const py::handle& value) {
  throw api::Refused(
      api::TypeRefusal(keyword, "str, int or float", std::string(py::str(value.get_type().attr("__name__")))));
}

// Whether a value is numpy's bool (numpy.bool_, numpy.bool), refused as
// Python's bool is: True is no number of pixels.
bool IsNumpyBool(const py::handle& value) {
  const std::string_view type = Py_TYPE(value.ptr())->tp_name;
  return type == "numpy.bool_" || type == "numpy.bool";
}

// A keyword's value as the option takes it: a str as the command line would
// hold it, an integer (numpy's too), or a float (numpy's too); a whole float
// is a whole number. Anything else (a bool, an array, a list) is refused
// naming the keyword.
api::Value ValueOf(const std::string& keyword, const py::handle& value) {
  if (py::isinstance<py::str>(value)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (text == nullptr) {
      // A lone surrogate: no UTF-8 holds it.
      PyErr_Clear();
      api::Refusal refusal;
      refusal.keyword = keyword;
      refusal.message = keyword + ": the text holds a character that is not Unicode text (a lone surrogate)";
      throw api::Refused(refusal);
    }
    return std::string(text, size_t(size));
  }
  if (py::isinstance<py::bool_>(value) || IsNumpyBool(value)) RefuseType(keyword, value);
  // An array of any size is no value, even one whose single element is.
  if (py::hasattr(value, "ndim") && py::hasattr(value, "shape") && !py::isinstance<py::int_>(value) &&
      !PyFloat_Check(value.ptr()) && py::cast<int>(value.attr("ndim")) > 0) {
    RefuseType(keyword, value);
  }
  if (PyIndex_Check(value.ptr())) {
    py::object integer = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!integer) {
      PyErr_Clear();
      RefuseType(keyword, value);
    }
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(integer.ptr(), &overflow);
    if (overflow == 0 && !(n == -1 && PyErr_Occurred())) return static_cast<int64_t>(n);
    PyErr_Clear();
    return py::str(integer).cast<std::string>();  // beyond 64 bits: its digits, refused as the option refuses them
  }
  if (PyFloat_Check(value.ptr()) ||
      (Py_TYPE(value.ptr())->tp_as_number != nullptr && Py_TYPE(value.ptr())->tp_as_number->nb_float != nullptr)) {
    const double d = PyFloat_AsDouble(value.ptr());
    if (d == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      RefuseType(keyword, value);
    }
    return d;
  }
  RefuseType(keyword, value);
}

struct Call {
  api::Call call;
  bool return_seed = false;
};

// The keywords of a call, return_seed set apart.
Call ReadSettings(const std::string& function, const py::kwargs& kwargs) {
  Call call;
  for (const auto& [key, value] : kwargs) {
    const std::string keyword = key.cast<std::string>();
    if (keyword == kReturnSeed) {
      if (!py::isinstance<py::bool_>(value)) {
        throw py::type_error(function + "() argument 'return_seed' must be True or False");
      }
      call.return_seed = value.cast<bool>();
      continue;
    }
    call.call.keywords.emplace_back(keyword, ValueOf(keyword, value));
  }
  return call;
}

// Settings that make no stimulus, as Python warnings of the calling line
// (errors where the caller asked for that).
void Warn(const std::vector<std::string>& warnings) {
  for (const std::string& text : warnings) {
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

// Runs a draw without the GIL, Ctrl-C stopping it; then its warnings.
template <typename Draw>
auto Drawing(Call& call, Draw draw) {
  decltype(draw()) drawn;
  bool cancelled = false;
  {
    const CancelOnCtrlC ctrl_c;
    call.call.cancel = ctrl_c.flag();
    // Everything in here is the core's C++ on objects of this call.
    py::gil_scoped_release release;
    try {
      drawn = draw();
    } catch (const api::Cancelled&) {
      cancelled = true;
    }
  }
  call.call.cancel = nullptr;
  if (cancelled) RaiseInterrupt();
  Warn(drawn.warnings);
  return drawn;
}

// The picture's levels as a rows x columns uint8 array that owns them.
py::array_t<uint8_t> ToArray(int32_t width, int32_t height, std::vector<uint8_t>&& grey) {
  auto* levels = new std::vector<uint8_t>(std::move(grey));
  py::capsule owner(levels, [](void* p) { delete static_cast<std::vector<uint8_t>*>(p); });
  return py::array_t<uint8_t>({static_cast<py::ssize_t>(height), static_cast<py::ssize_t>(width)}, levels->data(),
                              owner);
}

template <typename T>
py::array_t<T> Column(const std::vector<T>& cells) {
  return py::array_t<T>(static_cast<py::ssize_t>(cells.size()), cells.data());
}

// The columns of the pairs file, in its order and with its names: places as
// int32 pixels, or at exact positions as float64; bool columns as bool;
// polarity as uint8 codes (the names in vorlane.POLARITIES: one byte a pair,
// where a string would take 44).
py::dict PairColumns(const api::Pairs& pairs) {
  py::dict columns;
  for (const api::PairColumn& column : pairs.columns) {
    const std::string name(column.info->name);
    switch (column.type) {
      case api::ColumnType::Int32: columns[name.c_str()] = Column(column.whole); break;
      case api::ColumnType::Float64: columns[name.c_str()] = Column(column.real); break;
      case api::ColumnType::Bool: columns[name.c_str()] = Column(column.small).attr("astype")("bool"); break;
      case api::ColumnType::Code: columns[name.c_str()] = Column(column.small); break;
    }
  }
  return columns;
}

py::object Render(const py::kwargs& settings) {
  Call call = ReadSettings("render", settings);
  api::Picture drawn = Drawing(call, [&] { return api::DrawPicture(call.call); });
  py::array_t<uint8_t> array = ToArray(drawn.width, drawn.height, std::move(drawn.grey));
  if (call.return_seed) return py::make_tuple(array, drawn.seed);
  return array;
}

py::object Pairs(const py::kwargs& settings) {
  Call call = ReadSettings("pairs", settings);
  const api::Pairs drawn = Drawing(call, [&] { return api::DrawPairs(call.call); });
  py::dict columns = PairColumns(drawn);
  if (call.return_seed) return py::make_tuple(columns, drawn.seed);
  return columns;
}

// The shown dots' centres, as an array of rows x, y, white (1.0 or 0.0).
py::object DotCentres(const py::kwargs& settings) {
  Call call = ReadSettings("dot_centres", settings);
  const api::DotCentres drawn = Drawing(call, [&] { return api::DrawDotCentres(call.call); });
  py::array_t<double> array({py::ssize_t(drawn.x.size()), py::ssize_t(3)});
  double* out = array.mutable_data();
  for (size_t k = 0; k < drawn.x.size(); ++k) {
    out[3 * k] = drawn.x[k];
    out[3 * k + 1] = drawn.y[k];
    out[3 * k + 2] = drawn.white[k];
  }
  if (call.return_seed) return py::make_tuple(array, drawn.seed);
  return array;
}

// A count of frames: a Python int (not a bool), as the frames option takes it.
api::Value FrameCount(const std::string& function, const py::handle& n) {
  if (py::isinstance<py::bool_>(n) || IsNumpyBool(n) || !PyIndex_Check(n.ptr())) {
    throw py::type_error(function + "() argument 'n' must be int, not " +
                         std::string(py::str(n.get_type().attr("__name__"))));
  }
  return ValueOf("n", n);
}

py::object Frames(const py::handle& n, const py::kwargs& settings) {
  const api::Value count = FrameCount("frames", n);
  Call call = ReadSettings("frames", settings);
  // The array made before the first frame is drawn, and filled as the frames
  // are: no frame is held twice.
  py::object array;
  uint8_t* out = nullptr;
  size_t frame_size = 0;
  const api::Frames drawn = Drawing(call, [&] {
    return api::DrawFrames(
        count, call.call,
        [&](const api::FrameShape& shape) {
          py::gil_scoped_acquire gil;
          py::array_t<uint8_t> made({py::ssize_t(shape.count), py::ssize_t(shape.height), py::ssize_t(shape.width)});
          out = made.mutable_data();
          frame_size = size_t(shape.width) * size_t(shape.height);
          array = std::move(made);
        },
        [&](uint32_t f, const uint8_t* grey) { std::copy(grey, grey + frame_size, out + size_t(f) * frame_size); });
  });
  if (call.return_seed) return py::make_tuple(array, drawn.seed);
  return array;
}

// vorlane.stream(): the frames of a FrameStream, as a Python iterator. Each
// call holds the stream for as long as it runs, so that close() or the
// iterator's end on another thread never frees what a waiting call uses.
class Stream {
 public:
  Stream(const render::PictureSettings& settings, uint32_t lifetime, std::optional<uint64_t> count)
      : frames_(std::make_shared<FrameStream>(settings, lifetime, count)) {}

  py::array_t<uint8_t> Next() {
    std::shared_ptr<FrameStream> frames = frames_;
    if (!frames) throw py::stop_iteration();
    // The frame is waited for without the GIL, a tenth of a second at a time,
    // so that Ctrl-C is answered while it is drawn.
    while (true) {
      std::vector<render::Warning> warnings;
      std::optional<render::GreyPicture> picture;
      bool ended = false;
      {
        py::gil_scoped_release release;
        if (frames->Wait(std::chrono::milliseconds(100))) {
          api::Guarded(api::Spelling::Keyword, [&] { picture = frames->Take(&warnings, &ended); });
        }
        if (ended) frames.reset();  // the last holder waits for the drawing thread here
      }
      if (ended) throw py::stop_iteration();
      if (picture) {
        std::vector<std::string> texts;
        for (const render::Warning& warning : warnings) {
          texts.push_back(render::DescribeWarning(warning, api::Spelling::Keyword));
        }
        Warn(texts);
        return ToArray(picture->width, picture->height, std::move(picture->levels));
      }
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
  }

  uint32_t Seed() const {
    if (!frames_) throw py::value_error("the stream is closed");
    return frames_->seed();
  }

  // Stops the frame being drawn and ends the iterator, also for calls
  // waiting on other threads.
  void Close() {
    std::shared_ptr<FrameStream> frames = std::move(frames_);
    if (!frames) return;
    frames->Close();
    py::gil_scoped_release release;
    frames.reset();
  }

 private:
  std::shared_ptr<FrameStream> frames_;
};

Stream MakeStream(const py::object& n, const py::kwargs& settings) {
  std::optional<uint64_t> count;
  if (!n.is_none()) count = api::FrameCount(FrameCount("stream", n), api::Spelling::Keyword);
  const Call call = ReadSettings("stream", settings);
  if (call.return_seed) throw py::type_error("stream() takes no return_seed: its seed is the iterator's .seed");
  std::optional<Stream> stream;
  api::Guarded(api::Spelling::Keyword, [&] {
    render::SequenceOptions sequence;
    const render::PictureSettings read = render::SettingsOfKeywords(call.call.keywords, &sequence);
    stream.emplace(read, sequence.lifetime, count);
  });
  return std::move(*stream);
}

// A message as Python text; a field's text may hold bytes that are not UTF-8.
py::str MessageText(const std::string& message) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(message.data(), message.size(), "replace"));
}

// The words laid out in lines of at most 79 columns, after the first
// line's start.
std::string Wrapped(const std::vector<std::string>& words, std::string first) {
  std::string text;
  std::string line = std::move(first);
  for (size_t k = 0; k < words.size(); ++k) {
    const std::string word = words[k] + (k + 1 < words.size() ? "," : ".");
    if (line.size() + 1 + word.size() > 79) {
      text += line + "\n";
      line = word;
    } else {
      line += (line.empty() ? "" : " ") + word;
    }
  }
  return text + line;
}

constexpr const char* kModuleDoc = R"(Glass patterns drawn by Vorlane's engine, as numpy arrays.

The pictures are those of vorlane-render: the same settings and seed give the
same picture, pixel for pixel, as the PNG file the renderer writes.)";

constexpr const char* kRenderDoc = R"(render(**settings) -> numpy.ndarray

Draws one picture and returns it as a 2-D uint8 array (rows x columns, 0 black,
255 white), pixel for pixel the PNG that vorlane-render writes for the same
settings and seed.

{settings}
Each value is an int, a float, or a str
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
pairs file:
{columns}
Places are int32 pixels from the top-left corner (each the top-left corner of
its square), or float64 exact centres at exact positions; the polarity codes
are those of vorlane.POLARITIES (numpy.array(vorlane.POLARITIES)[codes] gives
the words).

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

std::string Replaced(std::string text, const std::string& mark, const std::string& with) {
  return text.replace(text.find(mark), mark.size(), with);
}

// The settings, as the option table holds them: no list to keep by hand.
std::string RenderDoc() {
  return Replaced(kRenderDoc, "{settings}",
                  Wrapped(api::SettingKeywords(false), "Settings are vorlane-render's options with underscores:"));
}

// The columns, as the core declares them.
std::string PairsDoc() {
  std::string columns;
  for (const api::PairColumnInfo& column : api::PairColumns()) {
    static const char* const kTypes[] = {"int32", "float64", "bool", "uint8"};
    columns += "  " + std::string(column.name) + " (" + kTypes[static_cast<int>(column.type)] +
               (column.place ? " or float64" : "") + "): " + std::string(column.meaning) + "\n";
  }
  return Replaced(kPairsDoc, "{columns}", columns);
}

}  // namespace
}  // namespace vorlane::python

PYBIND11_MODULE(vorlane, m) {
  using namespace vorlane;
  // The docstrings start with the signature that Python users call.
  py::options options;
  options.disable_function_signatures();
  m.doc() = python::kModuleDoc;
  m.attr("__version__") = api::Version();
  // numpy's C API, looked up once here, at import. pybind11 looks it up on
  // the first array made, in a static initialiser that imports numpy: were
  // that first array made by two threads at once, the one initialising
  // would give up the GIL while importing and the other, waiting for the
  // initialiser with the GIL held, would never let it back.
  (void)py::dtype::of<uint8_t>();
  py::register_local_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const api::Refused& e) {
      // An unknown keyword is refused as Python refuses a keyword a function
      // does not take.
      PyObject* type = PyExc_ValueError;
      switch (e.refusal().kind) {
        case api::RefusalKind::UnknownSetting:
        case api::RefusalKind::BadType: type = PyExc_TypeError; break;
        case api::RefusalKind::OutOfMemory: type = PyExc_MemoryError; break;
        case api::RefusalKind::BadValue:
        case api::RefusalKind::BadArgument: break;
      }
      PyErr_SetObject(type, python::MessageText(e.refusal().message).ptr());
    }
  });
  // The polarity codes of pairs(), by code: "black", "white", "black-white",
  // "white-black" (P1's colour first).
  m.attr("POLARITIES") = py::tuple(py::cast(api::PolarityWords()));
  m.def(
      "seeds",
      [](uint32_t seed, uint32_t n) { return api::RepeatSeeds(int64_t{seed}, int64_t{n}, api::Spelling::Keyword); },
      python::kSeedsDoc, py::arg("seed"), py::arg("n"));
  m.def(
      "frame_seeds",
      [](uint32_t seed, uint32_t n) {
        return api::FrameSeeds(int64_t{seed}, int64_t{0}, int64_t{n}, api::Spelling::Keyword);
      },
      python::kFrameSeedsDoc, py::arg("seed"), py::arg("n"));
  static const std::string render_doc = python::RenderDoc();
  static const std::string pairs_doc = python::PairsDoc();
  m.def("render", &python::Render, render_doc.c_str());
  m.def("frames", &python::Frames, python::kFramesDoc, py::arg("n"));
  py::class_<python::Stream>(m, "FrameStream", "The iterator of vorlane.stream().")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &python::Stream::Next)
      .def_property_readonly("seed", &python::Stream::Seed)
      .def("close", &python::Stream::Close);
  m.def("stream", &python::MakeStream, python::kStreamDoc, py::arg("n") = py::none());
  m.def("pairs", &python::Pairs, pairs_doc.c_str());
  m.def("dot_centres", &python::DotCentres,
        "dot_centres(**settings) -> numpy.ndarray\n\nThe shown dots of render()'s picture of the same settings, one row "
        "each: x, y (the dot's exact centre in pixels, pixel k spanning k to k + 1, y down) and 1.0 for a white dot, "
        "0.0 for a black one. return_seed=True returns (centres, seed).");
}
