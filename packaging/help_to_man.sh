#!/bin/sh
# Writes the manual page of a program from what its --help prints, so that the
# two can never disagree.
#
#   help_to_man.sh PROGRAM NAME VERSION OUTPUT [EXAMPLES]
#
# EXAMPLES, a file of paragraphs of text and commands indented by two spaces,
# becomes the EXAMPLES section at the end; the help text stays a description
# of the options.
#
# The help text is read in the shape vorlane-render prints it:
#   - the first line "Usage: NAME ..."                 -> SYNOPSIS
#   - the paragraphs up to the first heading           -> DESCRIPTION (its first
#     sentence, up to ":" or ".", is also the NAME line)
#   - a heading: a line at the margin ending in ":"    -> a subsection of OPTIONS
#   - "  --option ARG   what it does", continued by lines indented to the
#     description's column                             -> a tagged paragraph
#   - lines indented beyond that column (a small table within an option)
#                                                      -> kept as they stand
#   - other indented paragraphs                        -> plain paragraphs
#   - paragraphs at the margin after the options       -> NOTES
set -eu
program=$1
name=$2
version=$3
output=$4
examples=${5:-}

help=$("$program" --help)
# Text for roff: backslashes shown as they are, a line never read as a request.
esc='
function esc(s) {
  gsub(/\\/, "\\e", s)
  # A dash that starts a word is an option or a minus sign, not a hyphen.
  s = " " s
  while (match(s, /[^A-Za-z0-9\\]-/)) s = substr(s, 1, RSTART) "\\-" substr(s, RSTART + 2)
  s = substr(s, 2)
  if (s ~ /^[.\047]/) s = "\\&" s
  return s
}'

printf '%s\n' "$help" | awk -v name="$name" -v version="$version" "$esc"'
# Options in bold, their arguments (words in capitals) in italics.
function markup(s,    n, i, w, out, parts) {
  n = split(s, parts, " ")
  out = ""
  for (i = 1; i <= n; i++) {
    w = parts[i]
    if (w ~ /^-/) {
      w = "\\fB" esc(w) "\\fR"
    } else if (w ~ /^[A-Z][A-Z:.,\[\]]*$/ || w ~ /^\[[A-Z]/) {
      w = "\\fI" esc(w) "\\fR"
    } else {
      w = esc(w)
    }
    out = out (i > 1 ? " " : "") w
  }
  return out
}
function indent_of(s) { match(s, /^ */); return RLENGTH }
function end_pre() { if (pre) { print ".fi"; pre = 0 } }
function text(s) { end_pre(); sub(/^ +/, "", s); print esc(s) }
{ lines[NR] = $0 }
END {
  print ".\\\" Made from the output of " name " --help; do not edit."
  print ".TH " toupper(name) " 1 \"\" \"" name " " version "\" \"User Commands\""

  synopsis = lines[1]
  sub(/^Usage: */, "", synopsis)
  sub("^" name " *", "", synopsis)
  # The first paragraph of the description: its first sentence names the
  # program in the NAME section.
  para = ""
  for (i = 2; i <= NR && lines[i] == ""; i++) {}
  for (; i <= NR && lines[i] != ""; i++) para = para (para == "" ? "" : " ") lines[i]
  whatis = para
  sub(/[:.].*$/, "", whatis)
  print ".SH NAME"
  print name " \\- " esc(tolower(substr(whatis, 1, 1)) substr(whatis, 2))
  print ".SH SYNOPSIS"
  print ".B " name
  print markup(synopsis)
  print ".SH DESCRIPTION"
  text(para)
  state = "description"

  for (; i <= NR; i++) {
    line = lines[i]
    if (line == "") {
      end_pre()
      blank = 1
      in_item = 0
      continue
    }
    ind = indent_of(line)
    if (line ~ /^[^ ].*:$/) {
      # A heading: starts the options.
      end_pre()
      if (state != "options") { print ".SH OPTIONS"; state = "options" }
      h = line
      sub(/:$/, "", h)
      print ".SS " esc(h)
    } else if (ind == 0) {
      if (state == "options") { print ".SH NOTES"; state = "notes" }
      else if (blank) print ".PP"
      text(line)
    } else if (line ~ /^ +-/) {
      # "  --option ARG   what it does": the description starts at the column
      # of the next line; or, when the option stands alone, after the first
      # double space.
      end_pre()
      body = substr(line, ind + 1)
      next_ind = (i < NR && lines[i + 1] ~ /^ +[^ -]/) ? indent_of(lines[i + 1]) : 0
      if (next_ind > ind && length(line) > next_ind && substr(line, next_ind, 1) == " " &&
          substr(line, next_ind + 1, 1) != " ") {
        desc_col = next_ind
        term = substr(line, ind + 1, next_ind - ind)
        desc = substr(line, next_ind + 1)
      } else if (match(body, /[^ ]  +[^ ]/)) {
        term = substr(body, 1, RSTART)
        desc = substr(body, RSTART + RLENGTH - 1)
        desc_col = ind + RSTART + RLENGTH - 2
      } else {
        term = body
        desc = ""
        desc_col = next_ind
      }
      sub(/ +$/, "", term)
      print ".TP"
      print markup(term)
      if (desc != "") text(desc)
      in_item = 1
      item_ind = ind
    } else if (in_item && ind > item_ind) {
      if (ind > desc_col) {
        # A small table within the description: kept as it stands.
        if (!pre) { print ".nf"; pre = 1 }
        print esc(substr(line, desc_col + 1))
      } else {
        text(line)
      }
    } else {
      if (blank || in_item) print ".PP"
      in_item = 0
      text(line)
    }
    blank = 0
  }
  end_pre()
}
' >"$output"

if [ -n "$examples" ]; then
  awk "$esc"'
  # A command is typed as shown: every dash in it is a minus sign.
  function command(s) { s = esc(s); gsub(/\\-/, "-", s); gsub(/-/, "\\-", s); return s }
  function end_commands() { if (in_commands) { print ".fi"; print ".RE"; in_commands = 0 } }
  BEGIN { print ".SH EXAMPLES" }
  /^#/ { next }
  /^$/ { end_commands(); blank = 1; next }
  /^  / {
    if (!in_commands) { print ".PP"; print ".RS"; print ".nf"; in_commands = 1 }
    print command(substr($0, 3))
    next
  }
  {
    if (blank && started) print ".PP"
    print esc($0)
    blank = 0
    started = 1
  }
  END { end_commands() }
  ' "$examples" >>"$output"
fi
