#pragma once
// Shared pieces of the renderer tests: a temporary folder, the window's own
// way to draw and save a picture, and runs of vorlane-render in-process or as
// the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing_surface.h"
#include "memory_form.h"
#include "pattern_engine.h"
#include "random_source.h"
#include "render_run.h"
#include "temp_dir.h"

namespace vorlane::render::testing {

namespace fs = std::filesystem;

using vorlane::testing::ReadAll;
using vorlane::testing::TempDir;
using vorlane::testing::WriteAll;

// The settings of one picture as the window's controls would show them.
struct WindowSettings {
  std::vector<std::pair<Field, std::string>> texts;  // fields that differ from the defaults
  int32_t stimulus = kSpiral;
  int32_t style = kDefaultPairStyle;
  int32_t field = kDefaultFieldShape;
  uint32_t seed = 0;
};

// The window's engine path: a form whose stimulus-type selector already
// shows the type, a clock that reads the seed, one draw.
inline void WindowDraw(const WindowSettings& s, DrawingSurface& surface) {
  vorlane::MemoryForm form;
  for (const auto& [field, text] : s.texts) form.Set(field, text);
  form.Set(Selector::StimulusType, s.stimulus);
  form.Set(Selector::PairStyle, s.style);
  form.Set(Selector::FieldShape, s.field);
  FixedClock clock(s.seed);
  RandomSource random(clock);
  PatternEngine engine(form, surface, random);
  engine.Draw(static_cast<StimulusType>(s.stimulus));
  EXPECT_EQ(form.type_changes, 0);  // one pass, no nested draw
}

// The bytes of the BMP file the window saves for those settings.
inline std::string WindowBmp(const WindowSettings& s, const TempDir& dir) {
  DrawingSurface surface;
  WindowDraw(s, surface);
  const std::string name = dir / "window-reference.bmp";
  surface.SaveToFile(name);
  std::string bytes = ReadAll(name);
  fs::remove(name);
  return bytes;
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// RunRender in this process; a run without --seed takes clock_ms as its seed.
inline RunResult RunInProcess(const std::vector<std::string>& args, bool show_progress = false, uint32_t clock_ms = 0) {
  std::ostringstream out, err;
  FixedSeedSource seeds(clock_ms);
  RunResult r;
  r.status = RunRender(args, out, err, seeds, show_progress);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Starts a program with the arguments, its standard output and error written
// to the files named (or thrown away, "/dev/null"), in a process of its own
// that an alarm ends after alarm_seconds (0: never); returns the process.
inline pid_t StartProgram(const char* program, const std::vector<std::string>& args, const std::string& out,
                          const std::string& err, unsigned alarm_seconds = 0) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (alarm_seconds > 0) ::alarm(alarm_seconds);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  return pid;
}

// The vorlane-render program, found through VORLANE_RENDER, run with its
// standard output and error in files of the folder. in_child runs in the
// program's process just before it starts (to limit it, or to change its
// standard output).
inline RunResult RunProgram(const std::vector<std::string>& args, const TempDir& scratch,
                            const std::function<void()>& in_child = {}) {
  const char* program = std::getenv("VORLANE_RENDER");
  if (program == nullptr) {
    ADD_FAILURE() << "VORLANE_RENDER is not set";
    return {};
  }
  const std::string out_name = (scratch.path().parent_path() / (scratch.path().filename().string() + ".out")).string();
  const std::string err_name = (scratch.path().parent_path() / (scratch.path().filename().string() + ".err")).string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out_fd = ::open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    // Opened before in_child: a child that gives up root may no longer reach
    // the build folder (one in a private temporary folder, say), but may
    // still run the program it holds.
    const int program_fd = ::open(program, O_RDONLY | O_CLOEXEC);
    if (in_child) in_child();
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::fexecve(program_fd, argv.data(), environ);
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  RunResult r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.out = ReadAll(out_name);
  r.err = ReadAll(err_name);
  fs::remove(out_name);
  fs::remove(err_name);
  return r;
}

// The CSV text with only the first n fields of each line, quoting kept as it
// stands: the manifest's columns that every manifest had from the start.
inline std::string FirstColumns(const std::string& csv, size_t n) {
  std::string kept;
  size_t field = 0;
  bool quoted = false;
  for (char c : csv) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '\n') {
      kept += c;
      field = 0;
      continue;
    }
    if (!quoted && c == ',') ++field;
    if (field < n) kept += c;
  }
  return kept;
}

// A PNG file's chunks, in order: type and data.
inline std::vector<std::pair<std::string, std::string>> PngChunks(const std::string& png) {
  std::vector<std::pair<std::string, std::string>> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto byte = [&](size_t k) { return uint32_t(uint8_t(png[at + k])); };
    const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    chunks.emplace_back(png.substr(at + 4, 4), png.substr(at + 8, length));
    at += 12 + length;
  }
  return chunks;
}

// The PNG file without its text chunks: its image as encoded.
inline std::string WithoutPngText(const std::string& png) {
  std::string kept = png.substr(0, 8);
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto byte = [&](size_t k) { return uint32_t(uint8_t(png[at + k])); };
    const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const std::string type = png.substr(at + 4, 4);
    if (type != "iTXt" && type != "tEXt" && type != "zTXt") kept += png.substr(at, 12 + length);
    at += 12 + length;
  }
  return kept;
}

// The text of a PNG file's iTXt chunk of that keyword ("" when none).
inline std::string PngText(const std::string& png, const std::string& keyword) {
  for (const auto& [type, data] : PngChunks(png)) {
    if (type != "iTXt" || data.compare(0, keyword.size() + 1, keyword + std::string(1, '\0')) != 0) continue;
    return data.substr(keyword.size() + 5);
  }
  return "";
}

// The fields of each line of a CSV text (quotes undone).
inline std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t k = 0; k < csv.size(); ++k) {
    const char c = csv[k];
    if (c == '"') {
      if (quoted && k + 1 < csv.size() && csv[k + 1] == '"') {
        rows.back().back() += '"';
        ++k;
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && c == ',') {
      rows.back().emplace_back();
    } else if (!quoted && c == '\n') {
      rows.emplace_back(1);
    } else {
      rows.back().back() += c;
    }
  }
  if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return rows;
}

}  // namespace vorlane::render::testing
