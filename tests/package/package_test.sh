#!/usr/bin/env bash
# Builds the Debian package from this build tree, unpacks it into a scratch root (as dpkg
# would install it, without touching the machine) and runs the game from there: it must
# find its content beside its own folder and its fonts where fonts-dejavu-core puts them,
# not in the source tree (hidden from it where a mount namespace can be had). Debian's
# package checker, where installed, must find no error and no warning in it.
set -euo pipefail
build_dir=$1
source_dir=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
# Every library the program needs at run time must come with the package's dependencies:
# those it links, and those it opens itself on first use (named in it by their sonames).
game="$root/usr/games/stuntcar"
needed=$(objdump -p "$game" | awk '/NEEDED/ {print $2}')
needed+=$'\n'$(grep -aoE 'lib(SDL2-2\.0|openal)\.so\.[0-9]+' "$game" | sort -u)
for pair in libSDL2:libsdl2 libBullet:libbullet libsqlite3:libsqlite3 libopenal:libopenal; do
  soname=${pair%%:*} package=${pair##*:}
  if grep -q "^$soname" <<<"$needed" && [[ $depends != *"$package"* ]]; then
    echo "FAIL: the program needs $soname but Depends lacks $package"; exit 1
  fi
done
[[ $depends == *fonts-dejavu-core* ]] || { echo "FAIL: Depends lacks fonts-dejavu-core"; exit 1; }
for f in usr/games/stuntcar usr/share/stuntcar/cars.json usr/share/applications/stuntcar.desktop \
         usr/share/icons/hicolor/256x256/apps/stuntcar.png usr/share/metainfo/io.github.stuntcar.stuntcar.metainfo.xml \
         usr/share/man/man6/stuntcar.6.gz usr/share/doc/stuntcar/copyright usr/share/doc/stuntcar/changelog.gz; do
  [ -e "$root/$f" ] || { echo "FAIL: the package has no $f"; exit 1; }
done
[ ! -e "$root/usr/bin" ] || { echo "FAIL: the package has a usr/bin; a game goes in usr/games"; exit 1; }
fonts=$(dpkg-deb -c "$deb" | grep -i '\.ttf' || true)
[ -z "$fonts" ] || { echo "FAIL: the package carries fonts of its own:"; echo "$fonts"; exit 1; }

# Runs the unpacked game with the source tree out of sight: an empty folder mounted over it
# in a mount namespace of its own, where the kernel allows one; else in plain sight (the
# content line of --version still shows which folder it took).
hidden() {
  if [ -n "$source_dir" ] && unshare --mount --map-root-user true 2>/dev/null; then
    mkdir -p "$scratch/empty"
    unshare --mount --map-root-user sh -c 'mount --bind "$0" "$1" && shift && exec "$@"' \
      "$scratch/empty" "$source_dir" "$@"
  else
    "$@"
  fi
}
if [ -n "$source_dir" ] && unshare --mount --map-root-user true 2>/dev/null; then
  hidden test ! -e "$source_dir/data/cars.json" || { echo "FAIL: the source tree is not hidden"; exit 1; }
  echo "source tree hidden from the game"
fi

hidden env -u STUNTCAR_CONTENT_DIR "$game" --version >"$scratch/version"
cat "$scratch/version"
grep -qx "content: $root/usr/share/stuntcar" "$scratch/version" ||
  { echo "FAIL: the unpacked game does not use its own content"; exit 1; }

hidden env -u STUNTCAR_CONTENT_DIR -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg" \
  "$game" --headless --autoplay --levels 1 >"$scratch/summary" 2>"$scratch/progress" ||
  { cat "$scratch/progress" "$scratch/summary"; echo "FAIL: the unpacked game did not play a level"; exit 1; }
grep -q "won" "$scratch/summary" || { cat "$scratch/summary"; echo "FAIL: no summary"; exit 1; }

# In a window the game draws its text with the system's DejaVu faces: a few frames, then quit.
# (A sanitizer build's leak check would report the GL driver's and D-Bus's own allocations.)
if command -v xvfb-run >/dev/null && [ -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ]; then
  printf '%s\n' '{"cmd":"frames","n":5}' '{"cmd":"quit"}' |
    hidden env -u STUNTCAR_CONTENT_DIR HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg" ASAN_OPTIONS=detect_leaks=0 \
      xvfb-run -a -s "-screen 0 1280x720x24" "$game" --automation >"$scratch/window" 2>"$scratch/window.err" ||
    { cat "$scratch/window.err" "$scratch/window"; echo "FAIL: the unpacked game did not open its window"; exit 1; }
  if grep -q "running headless\|fonts-dejavu-core" "$scratch/window.err"; then
    cat "$scratch/window.err"; echo "FAIL: the unpacked game's window did not come up with its fonts"; exit 1
  fi
  echo "window: $(wc -l <"$scratch/window") replies"
fi

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/stuntcar.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.stuntcar.stuntcar.metainfo.xml"
fi
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$root/usr/share/man/man6/stuntcar.6.gz" 2>&1 | grep -q "STUNTCAR_CONTENT_DIR" ||
    { echo "FAIL: the manual page does not read"; exit 1; }
fi
if command -v lintian >/dev/null; then
  # Info tags may stay; an error or a warning fails.
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1 | tee "$scratch/lintian" ||
    { echo "FAIL: lintian finds errors or warnings in the package"; exit 1; }
  echo "lintian: no error, no warning"
else
  echo "lintian is not installed: the package checker was not run"
fi
echo "ok"
