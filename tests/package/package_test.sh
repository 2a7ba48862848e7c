#!/usr/bin/env bash
# The Debian package as a lab's administrator gets it: made by CPack from a
# built tree, its files and control fields, Debian's package checker, and (as
# root) installing it with apt, running what it installed from another folder,
# and removing it again.
#
#   tests/package/package_test.sh [BUILD_DIR]     (default: build)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "${1:-$source_dir/build}" && pwd)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# The one version number: the project() line of the top CMakeLists.txt.
version=$(sed -n 's/^project(vorlane VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in the project() line" >&2; exit 1; }
arch=$(dpkg --print-architecture)
has_python=0
[ -f "$source_dir/python/CMakeLists.txt" ] && has_python=1
# The Octave functions are built where Octave's mkoctfile is installed.
octave_dir=""
if [ -f "$source_dir/octave/CMakeLists.txt" ]; then
  octave_dir=$(sed -n 's/^VORLANE_OCTAVE_INSTALL_DIR:STRING=//p' "$build_dir/CMakeCache.txt")
  grep -qx 'VORLANE_OCTAVE:BOOL=ON' "$build_dir/CMakeCache.txt" || octave_dir=""
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then apt-get remove -y -qq vorlane >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the package's own build (scripts/package) has no test"
cmake -S "$source_dir" -B "$work/package-build" -DVORLANE_TESTS=OFF -DVORLANE_BENCHMARKS=OFF >/dev/null
targets=$(cmake --build "$work/package-build" --target help | sed -n 's/^\.\.\. //p')
check "it configures the programs" grep -qx vorlane-render <<<"$targets"
check "it configures no test and no benchmark" bash -c '! grep -E "_(tests|bench)$" <<<"$1"' _ "$targets"

echo "== making the package"
rm -f "$build_dir"/vorlane_*.deb
(cd "$build_dir" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$build_dir/vorlane_${version}_${arch}.deb
[ -f "$deb" ] || { echo "FAIL: $deb was not made" >&2; ls "$build_dir" >&2; exit 1; }

echo "== control fields"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is vorlane" test "$(field Package)" = vorlane
check "Version is the project's $version" test "$(field Version)" = "$version"
check "Architecture is $arch" test "$(field Architecture)" = "$arch"
check "Maintainer is a name and an address" grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(field Maintainer)"
check "Section is science" test "$(field Section)" = science
check "Description has a summary and a body" test "$(field Description | wc -l)" -gt 2
# Computed by dpkg-shlibdeps from what the programs link, with versions.
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  check "Depends on $lib" grep -Eq "(^|, )${lib//+/\\+} \(>= [^)]+\)" <<<"$depends"
done
# The window's Japanese captions need a font with their characters.
check "Depends on fonts-ipafont-gothic" grep -Eq "(^|, )fonts-ipafont-gothic($|,| )" <<<"$depends"
# TIFF is written through libtiff, which shlibdeps finds: no Qt image plugins.
check "does not depend on qt6-image-formats-plugins" bash -c '! grep -q qt6-image-formats-plugins <<<"$1"' _ "$depends"
if [ "$has_python" = 1 ]; then
  # The Python module's interpreter and numpy, which shlibdeps cannot see.
  check "Depends on python3 of one minor version" grep -Eq "python3 \(>= 3\.[0-9]+~\), python3 \(<< 3\.[0-9]+\)" <<<"$depends"
  check "Depends on python3-numpy" grep -Eq "(^|, )python3-numpy($|,| )" <<<"$depends"
fi

echo "== files"
root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/vorlane usr/bin/vorlane-render; do
  check "$f is an executable" test -x "$root/$f"
done
for f in usr/share/applications/vorlane.desktop usr/share/man/man1/vorlane-render.1.gz \
         usr/share/man/man1/vorlane.1.gz usr/share/doc/vorlane/copyright usr/share/doc/vorlane/changelog.gz; do
  check "$f is there" test -s "$root/$f"
done
if [ "$has_python" = 1 ]; then
  check "the Python module is in usr/lib/python3/dist-packages" \
    compgen -G "$root/usr/lib/python3/dist-packages/vorlane*" >/dev/null
fi
if [ -n "$octave_dir" ]; then
  for f in vorlane_render vorlane_pairs vorlane_frames vorlane_polarities; do
    check "the Octave function $f and its help are in usr/$octave_dir" \
      test -s "$root/usr/$octave_dir/$f.mex" -a -s "$root/usr/$octave_dir/$f.m"
  done
  check "Suggests octave" grep -Eq "(^|, )octave($|,| )" <<<"$(field Suggests)"
fi
# The set's statistics, with its manual page; what it needs is recommended
# (the rest of the package works without Python).
check "usr/bin/vorlane-report is an executable" test -x "$root/usr/bin/vorlane-report"
check "usr/share/man/man1/vorlane-report.1.gz is there" test -s "$root/usr/share/man/man1/vorlane-report.1.gz"
for p in python3-numpy python3-matplotlib; do
  check "Recommends $p" grep -Eq "(^|, )$p($|,| )" <<<"$(field Recommends)"
done
# The examples and the browser page, under the share folder.
for f in examples/octave/staircase.m web/examples/staircase.html web/examples/staircase.js web/index.html \
         web/app.js web/plugin-vorlane.js; do
  check "usr/share/vorlane/$f is there" test -s "$root/usr/share/vorlane/$f"
done
if [ -f "$source_dir/web/vorlane.wasm" ]; then
  check "the page's WebAssembly module is beside it" test -s "$root/usr/share/vorlane/web/vorlane.wasm"
fi
check "nothing outside /usr" test "$(ls "$root")" = usr
copyright=$root/usr/share/doc/vorlane/copyright
check "copyright is in Debian's machine-readable format" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright"
check "copyright gives the MIT licence (Debian's Expat) for all files" \
  bash -c 'grep -A2 -x "Files: \*" "$1" | grep -qx "License: Expat" && grep -q "MIT licence" "$1"' _ "$copyright"

# Icons: PNG files whose size (from the PNG header) is their folder's.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }
icons=$(cd "$root/usr/share/icons/hicolor" && ls -d */apps/vorlane.png 2>/dev/null || true)
check "icons in the hicolor theme" test -n "$icons"
for icon in $icons; do
  check "icon $icon is a PNG of its folder's size" test "$(png_size "$root/usr/share/icons/hicolor/$icon")" = "${icon%%/*}"
done

desktop=$root/usr/share/applications/vorlane.desktop
check "desktop entry passes desktop-file-validate" desktop-file-validate --no-hints "$desktop"
check "desktop entry is named Vorlane" grep -qx 'Name=Vorlane' "$desktop"
check "desktop entry runs vorlane" grep -qx 'Exec=vorlane' "$desktop"
check "desktop entry shows the vorlane icon" grep -qx 'Icon=vorlane' "$desktop"
categories=$(sed -n 's/^Categories=//p' "$desktop")
# One main category, so that the menu shows the entry once, and additional
# ones within it.
main_categories=$(tr ';' '\n' <<<"$categories" |
  grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' || true)
check "desktop entry has one main category" test "$main_categories" = 1
for category in Science Biology; do
  check "desktop entry is in $category" grep -q ";$category;" <<<";$categories"
done

# The manual page is what the packaged program's --help and the examples
# file make, and names every option that --help names.
render=$root/usr/bin/vorlane-render
"$source_dir/packaging/help_to_man.sh" "$render" vorlane-render "$version" "$work/expected.1" \
  "$source_dir/packaging/vorlane-render.examples"
check "manual page is made from the packaged program's --help" \
  cmp -s "$work/expected.1" <(zcat "$root/usr/share/man/man1/vorlane-render.1.gz")
for page in vorlane-render vorlane; do
  # An example is a command set apart from the text, as the page shows it.
  check "manual page of $page has examples" \
    bash -c 'zcat "$1" | sed -n "/^\.SH EXAMPLES/,/^\.SH [^E]/p" | grep -q "^\.nf"' _ \
    "$root/usr/share/man/man1/$page.1.gz"
done
options=$("$render" --help | grep -oE '^ +--[a-z-]+' | tr -d ' ' | sort -u)
check "--help names options" test -n "$options"
for option in $options; do
  check "manual page describes $option" grep -qF -- "\\fB\\-\\-${option#--}\\fR" "$work/expected.1"
done
check "manual page states the version" grep -q "\"vorlane-render $version\"" "$work/expected.1"

echo "== lintian"
# Errors fail; so do the hardening and desktop tags, which lintian reports at
# the warning or information level only, and which the level shown here
# (-I, information and up) lets through.
lintian_args=(--fail-on error --display-info)
[ "$(id -u)" -eq 0 ] && lintian_args+=(--allow-root)
if lintian "${lintian_args[@]}" "$deb" >"$work/lintian.log" 2>&1; then
  echo "ok: lintian reports no errors"
else
  fail "lintian reports errors"
fi
cat "$work/lintian.log"
check "lintian reports no hardening tags" bash -c '! grep -E "^[A-Z]: vorlane[^:]*: hardening-" "$1"' _ "$work/lintian.log"
check "lintian reports no desktop-entry tags" bash -c '! grep -E "^[A-Z]: vorlane[^:]*: desktop-" "$1"' _ "$work/lintian.log"

echo "== installing with apt"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: installing, running and removing the package needs root (CI runs as root)"
elif dpkg-query -W -f='${Status}' vorlane 2>/dev/null | grep -q 'ok installed'; then
  # Somebody uses Vorlane on this machine: their installation is left alone.
  echo "SKIPPED: a vorlane package is already installed here; remove it to run the install part"
else
  installed=1
  DEBIAN_FRONTEND=noninteractive apt install -y -q --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
  echo "ok: apt installed $deb"
  elsewhere=$(mktemp -d)
  (
    failures=0
    cd "$elsewhere"
    check "vorlane-render on the PATH is the installed one" test "$(command -v vorlane-render)" = /usr/bin/vorlane-render
    check "vorlane-render --version prints $version" test "$(vorlane-render --version)" = "vorlane-render $version"
    # A reader that stops early is no error of --help.
    check "vorlane-render --help | head -1 is quiet on standard error" \
      bash -c 'test -z "$( { vorlane-render --help | head -1 >/dev/null; } 2>&1)"'
    check "vorlane-report --help answers" bash -c 'vorlane-report --help | grep -q "^usage: vorlane-report"'

    # Answered without a window: no display is needed.
    nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
    check "vorlane --version prints $version without a display" test "$("${nodisplay[@]}" vorlane --version)" = "vorlane $version"
    check "vorlane --help describes the window without a display" \
      bash -c '"$@" vorlane --help | grep -q "^Usage: vorlane"' _ "${nodisplay[@]}"
    check "the window finds all its libraries" bash -c '! ldd /usr/bin/vorlane | grep -q "not found"'
    check "the installed desktop entry passes desktop-file-validate" \
      desktop-file-validate --no-hints /usr/share/applications/vorlane.desktop
    if [ "$has_python" = 1 ]; then
      # Debian's own python3 (another one on the PATH, a virtual environment
      # say, does not look in /usr/lib/python3/dist-packages).
      module=$(env -u PYTHONPATH /usr/bin/python3 -c 'import vorlane; print(vorlane.__file__)') || module=""
      check "python3 -c 'import vorlane' finds the installed module" grep -q '^/usr/lib/python3/dist-packages/' <<<"$module"
    else
      echo "(no python/ in this tree: the module is not checked)"
    fi
    if [ -n "$octave_dir" ] && command -v octave >/dev/null; then
      # Octave's own search path, with no site or user start-up file.
      found=$(octave --no-gui --no-window-system --norc --quiet \
        --eval 'disp(which("vorlane_render")); disp(size(vorlane_render("canvas_width", 30, "canvas_height", 20, "seed", 1)))' \
        2>/dev/null) || found=""
      check "Octave finds the installed vorlane_render and draws with it" \
        grep -q "^/usr/$octave_dir/vorlane_render.mex" <<<"$found"
      check "the installed vorlane_render draws rows x columns" grep -Eq '^ +20 +30$' <<<"$found"
    fi
    exit "$failures"
  ) || failures=$((failures + $?))
  rm -rf "$elsewhere"
  DEBIAN_FRONTEND=noninteractive apt remove -y -q vorlane >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
  installed=0
  check "apt removed the package" bash -c '! dpkg-query -W -f="\${Status}" vorlane 2>/dev/null | grep -q "ok installed"'
  check "apt removed the programs" test ! -e /usr/bin/vorlane-render -a ! -e /usr/bin/vorlane
  check "apt removed the desktop entry" test ! -e /usr/share/applications/vorlane.desktop
  if [ -n "$octave_dir" ]; then
    check "apt removed the Octave functions" test ! -e "/usr/$octave_dir/vorlane_render.mex"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "package test: $failures failure(s)" >&2
  exit 1
fi
echo "package test: all passed"
