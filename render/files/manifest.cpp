/*
 * Builds the set's CSV manifest and the record each picture file carries, and checks a manifest
 * already there. The header and every line walk the option table in the same order, so each
 * column's name and value share one position, with CsvField quoting the fields.
 * CheckExistingManifest refuses a foreign manifest before anything is written. ManifestJournal
 * then replaces the manifest with the header and appends each picture's lines through one open
 * descriptor; Finish puts them on disk.
 */
#include "manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unordered_set>

#include "csv.h"
#include "failure.h"
#include "file_set.h"
#include "option_table.h"
#include "safe_file.h"
#include "version.h"

namespace vorlane::render {

// An argument made only of the listed characters goes as written. Any other, the empty one
// included, is wrapped in single quotes, with each quote inside written as '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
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

// The fixed columns end the line in the order ManifestLine writes them.
std::string ManifestHeader() {
  std::string text = "file";
  for (const OptionSpec& entry : OptionTable()) {
    for (const ManifestColumn& column : entry.columns) text += "," + column.name;
  }
  return text + ",pairs_file,pairs_drawn,signal_pairs_drawn,version,command_line\n";
}

std::string ManifestLine(const SetPlan& plan, const Options& options, size_t k, const DrawnPicture& drawn,
                         const std::string& command_line, std::optional<uint32_t> frame) {
  namespace fs = std::filesystem;
  // lexically_relative works on the text alone and never looks at the disk: for the manifest
  // /d/m.csv, /d/p/x.png is written p/x.png.
  const fs::path folder = fs::path(plan.manifest_key).parent_path();
  const auto relative = [&](const std::string& key) {
    return CsvField(fs::path(key).lexically_relative(folder).string());
  };
  const Picture& p = plan.pictures[k];
  std::string line = relative(p.key);
  const ColumnContext context{options.picture, plan.values, p.stimulus,       p.sn.value,
                              p.seed,          p.n,         options.sequence, frame ? frame : p.frame};
  for (const OptionSpec& entry : OptionTable()) {
    for (const ManifestColumn& column : entry.columns) {
      line += ',';
      line += CsvField(column.value(context));
    }
  }
  line += ',';
  // A picture without a pairs file leaves this field empty, so the columns stay aligned.
  if (!p.pairs_file.empty()) line += relative(p.pairs_key);
  line += "," + std::to_string(drawn.pairs_drawn) + "," + std::to_string(drawn.signal_pairs_drawn);
  line += "," + std::string(kVersion) + "," + CsvField(command_line) + "\n";
  return line;
}

PngText PictureRecord(const SetPlan& plan, const Options& options, size_t k, const std::string& command_line) {
  const Picture& p = plan.pictures[k];
  // Unlike ManifestLine, the values here are not CSV-quoted, and the picture's own frame is always
  // used.
  const ColumnContext context{options.picture, plan.values, p.stimulus,       p.sn.value,
                              p.seed,          p.n,         options.sequence, p.frame};
  std::string settings;
  for (const OptionSpec& entry : OptionTable()) {
    for (const ManifestColumn& column : entry.columns) settings += column.name + "=" + column.value(context) + "\n";
  }
  return {{"Software", "vorlane-render " + std::string(kVersion)},
          {"Vorlane settings", settings},
          {"Source", command_line}};
}

namespace {

// The fields of the CSV records in text, as a reader of CSV takes them:
// quoted fields may hold commas, quotes (doubled) and line breaks.
class CsvReader {
 public:
  explicit CsvReader(const std::string& text) : text_(text) {}
  // Gives false only once the text is used up, so a final line break yields no empty record. A
  // quote may open anywhere in a field, and a quoted stretch runs across commas and line breaks.
  // Outside quotes a carriage return is dropped, so CRLF lines read as LF lines.
  bool Next(std::vector<std::string>& fields) {
    fields.clear();
    if (pos_ >= text_.size()) return false;
    std::string field;
    bool quoted = false;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (quoted) {
        if (c == '"' && pos_ < text_.size() && text_[pos_] == '"') {
          field += '"';
          ++pos_;
        } else if (c == '"') {
          quoted = false;
        } else {
          field += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        fields.push_back(std::move(field));
        field.clear();
      } else if (c == '\n') {
        break;
      } else if (c != '\r') {
        field += c;
      }
    }
    fields.push_back(std::move(field));
    return true;
  }

 private:
  // A reference, not a copy: the text must outlive the reader.
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

// Returns without a check when no manifest is named, or when the path is missing, is not a regular
// file, or is empty. A file that cannot be opened is left for the save to report.
void CheckExistingManifest(const SetPlan& plan) {
  namespace fs = std::filesystem;
  if (plan.manifest.empty()) return;
  struct stat st {};
  if (::stat(plan.manifest_key.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
  std::string text;
  {
    const int fd = ::open(plan.manifest_key.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;  // the save finds out what is wrong with it
    text.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      // A read error, or a file shorter than stat said, ends the loop, and the check goes on with
      // what was read.
      if (n <= 0) break;
      got += size_t(n);
    }
    ::close(fd);
    text.resize(got);
  }
  const std::string refuse_tail = "; choose another name with {--manifest}, or remove it";
  CsvReader reader(text);
  std::vector<std::string> header;
  if (!reader.Next(header) || header.empty() || header.front() != "file") {
    throw OptionError("manifest",
                      "'" + plan.manifest + "' is there and is no manifest of vorlane-render" + refuse_tail);
  }
  // Without a pairs_file column this index equals the header's length, so rows no longer than the
  // header skip it.
  const auto pairs_column = std::find(header.begin(), header.end(), "pairs_file") - header.begin();
  std::unordered_set<std::string> ours;
  ours.reserve(plan.pictures.size() * 2);
  for (const Picture& p : plan.pictures) {
    ours.insert(p.key);
    if (!p.pairs_key.empty()) ours.insert(p.pairs_key);
  }
  const fs::path folder = fs::path(plan.manifest_key).parent_path();
  std::vector<std::string> fields;
  while (reader.Next(fields)) {
    for (size_t column : {size_t{0}, size_t(pairs_column)}) {
      if (column >= fields.size() || fields[column].empty()) continue;
      // Each listed name is resolved against the manifest's folder and normalised, to match the
      // plan's keys. A manifest that lists only this set's own files passes, so a rerun of the
      // same set may replace it.
      const std::string key = (folder / fields[column]).lexically_normal().string();
      if (!ours.count(key)) {
        throw OptionError("manifest", "'" + plan.manifest + "' describes '" + fields[column] +
                                          "', which this set does not write" + refuse_tail);
      }
    }
  }
}

ManifestJournal::ManifestJournal(const SetPlan& plan, const Options& options, std::string command_line)
    : plan_(plan), options_(options), command_line_(std::move(command_line)) {
  const std::string header = ManifestHeader();
  SafeFileWriter writer(plan.manifest);
  writer.Write(header.data(), header.size());
  fd_ = writer.CommitKeepingOpen();
  struct stat st {};
  // A pipe or device is not regular, nor is a descriptor that fstat fails on. Such a descriptor
  // gets no O_APPEND, and Finish skips fsync for it.
  regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  // Each line goes to the end, whatever else happened to the file.
  if (regular_) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_APPEND);
}

ManifestJournal::~ManifestJournal() {
  if (fd_ >= 0) ::close(fd_);
}

void ManifestJournal::Add(size_t k, const DrawnPicture& drawn, std::optional<uint32_t> frame) {
  AddLines(ManifestLine(plan_, options_, k, drawn, command_line_, frame));
}

void ManifestJournal::AddLines(const std::string& lines) {
  // One write: the lines are in the file whole or not at all, whenever the
  // program is stopped.
  const char* p = lines.data();
  size_t left = lines.size();
  // A short write continues where it stopped, and EINTR retries. An error or a zero-length write
  // throws.
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure(msg::kWriteError);
    p += n;
    left -= size_t(n);
  }
}

void ManifestJournal::Finish() {
  if (regular_ && ::fsync(fd_) != 0) throw Failure(msg::kWriteError);
}

}  // namespace vorlane::render
