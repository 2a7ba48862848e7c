#!/usr/bin/env bash
# The window's command line: --help and --version answered on standard output
# without a window, hence without a display; any other command line starts the
# window (and so, with no display, fails as Qt does).
#
#   command_line_test.sh VORLANE VORLANE_RENDER
set -uo pipefail
vorlane=$1
render=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
ulimit -c 0  # Qt aborts without a display: no core files

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # run ARGS...: status, standard output and error of the window's program
  "$vorlane" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

# The version as the renderer prints it, under the window's name.
render_version=$("$render" --version)
[[ "$render_version" == "vorlane-render "?* ]] || fail "vorlane-render --version printed '$render_version'"
expected="vorlane ${render_version#vorlane-render }"
run --version
[ "$status" = 0 ] || fail "--version: exit status $status"
[ "$(cat "$work/out")" = "$expected" ] || fail "--version printed '$(cat "$work/out")', not '$expected'"
[ ! -s "$work/err" ] || fail "--version wrote on standard error: $(cat "$work/err")"

run --help
[ "$status" = 0 ] || fail "--help: exit status $status"
head -n 1 "$work/out" | grep -qx 'Usage: vorlane \[--help | --version\]' || fail "--help: no usage line"
grep -q 'vorlane-render --stimulus' "$work/out" || fail "--help does not show the line each draw writes"
[ ! -s "$work/err" ] || fail "--help wrote on standard error: $(cat "$work/err")"

# Only the one argument alone is answered.
for args in "--version extra" "--help --version" "--Version" "-h" "--help=1"; do
  # shellcheck disable=SC2086
  run $args
  [ "$status" != 0 ] || fail "'$args' did not try to open the window"
  [ ! -s "$work/out" ] || fail "'$args' answered: $(cat "$work/out")"
  grep -qi 'display\|platform plugin' "$work/err" || fail "'$args': not Qt's failure to open a window: $(cat "$work/err")"
done

if [ "$failures" -gt 0 ]; then
  echo "command line: $failures failure(s)" >&2
  exit 1
fi
echo "command line: all passed"
