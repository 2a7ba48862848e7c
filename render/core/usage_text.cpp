// The text of --help (and so of the manual page), laid out from the option
// table: its options under their groups' headings, each option's paragraph
// wrapped beside its name.
#include <array>
#include <string>

#include "option_table.h"

namespace vorlane::render {

namespace {

struct GroupText {
  OptionGroup group;
  const char* heading;
  const char* note;  // after the group's options; may be empty
};

constexpr std::array<GroupText, 9> kGroups{{
    {OptionGroup::Stimulus, "Stimulus (each defaults to the window's default):",
     "Numbers are taken as the window's fields take their text: leading spaces, an optional sign, decimal digits, "
     "or hexadecimal after $, x, X, 0x or 0X. A text the window refuses stops the run with the window's message, "
     "before any file is written. A canvas of 0 pixels or fewer is refused."},
    {OptionGroup::Appearance, "Appearance (the defaults draw the window's black squares on white):", ""},
    {OptionGroup::Aperture, "Aperture (distances from the exact centre of the canvas):", ""},
    {OptionGroup::Units, "Units:", ""},
    {OptionGroup::Orientation, "Orientation and coherence:", ""},
    {OptionGroup::Seed, "Seed and set:", ""},
    {OptionGroup::Frames, "Frames (dynamic patterns):", ""},
    {OptionGroup::Output, "Output:", ""},
    {OptionGroup::Program, "Program:",
     "Ctrl-C, SIGTERM or SIGHUP end a run with the pictures in place and their manifest lines kept, and the exit "
     "status 128 + the signal's number."},
}};

// The text laid out in lines of at most `width` columns, each after `indent`
// spaces; the first line goes on after `first`. A line break in the text
// starts a new line; a line that then starts with a space is kept as it is
// (a small table).
std::string Wrap(const std::string& first, const std::string& text, size_t indent, size_t width) {
  std::string out = first;
  size_t column = first.size();
  if (column > indent) {
    out += '\n';
    column = 0;
  }
  out += std::string(indent - column, ' ');
  column = indent;
  size_t start = 0;
  for (bool first_line = true; start <= text.size(); first_line = false) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!first_line) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
    }
    if (!line.empty() && line[0] == ' ') {
      out += line;
      continue;
    }
    bool line_empty = true;
    for (size_t pos = 0; pos < line.size();) {
      size_t word_end = line.find(' ', pos);
      if (word_end == std::string::npos) word_end = line.size();
      const std::string word = line.substr(pos, word_end - pos);
      pos = word_end + 1;
      if (word.empty()) continue;
      if (!line_empty && column + 1 + word.size() > width) {
        out += '\n' + std::string(indent, ' ');
        column = indent;
        line_empty = true;
      }
      if (!line_empty) {
        out += ' ';
        ++column;
      }
      out += word;
      column += word.size();
      line_empty = false;
    }
  }
  return out + '\n';
}

}  // namespace

std::string UsageText() {
  std::string text =
      "Usage: vorlane-render [OPTION]... --out FILE\n\n"
      "Draws Glass patterns with the same engine and rules as the Vorlane window and\n"
      "writes them to files: one picture, or a whole stimulus set that can be made\n"
      "again, pixel for pixel, from the same settings and seed.\n";
  constexpr size_t kIndent = 29, kWidth = 79;
  for (const GroupText& group : kGroups) {
    text += std::string("\n") + group.heading + "\n";
    for (const OptionSpec& entry : OptionTable()) {
      if (entry.group != group.group) continue;
      std::string first = "  --" + entry.name;
      if (!entry.value_name.empty()) first += " " + entry.value_name;
      first += "  ";
      text += Wrap(first, entry.help, kIndent, kWidth);
    }
    if (group.group == OptionGroup::Program) text += Wrap("  --", "ends the options", kIndent, kWidth);
    if (*group.note) text += "\n" + Wrap("  ", group.note, 2, kWidth);
  }
  text +=
      "\n"
      "An option may be given once, as --name VALUE or --name=VALUE. Values that make\n"
      "no stimulus (an SN level below 0 or above 100, a dot size of 0 or below,\n"
      "partners all off the canvas) draw with a warning on standard error. A set of\n"
      "more than one picture shows its progress on standard error when that is a\n"
      "terminal. Exit status: 0 done; 1 a value or a file the window would refuse (its\n"
      "message is printed), memory that gives out, or a drawn seed that cannot be\n"
      "printed; 2 a command line that cannot be understood.\n";
  return text;
}

}  // namespace vorlane::render
