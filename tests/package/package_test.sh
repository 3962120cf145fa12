#!/usr/bin/env bash
# Builds the Debian package from this build tree, unpacks it into a scratch root (as dpkg
# would install it, without touching the machine) and runs the game from there: it must
# find its content beside its own folder, not in the source tree.
set -euo pipefail
build_dir=$1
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
# Every library the program needs at run time must come with the package's dependencies.
needed=$(objdump -p "$root/usr/bin/stuntcar" | awk '/NEEDED/ {print $2}')
for pair in libSDL2:libsdl2 libBullet:libbullet libsqlite3:libsqlite3 libopenal:libopenal; do
  soname=${pair%%:*} package=${pair##*:}
  if grep -q "^$soname" <<<"$needed" && [[ $depends != *"$package"* ]]; then
    echo "FAIL: the program links $soname but Depends lacks $package"; exit 1
  fi
done
for f in usr/bin/stuntcar usr/share/stuntcar/cars.json usr/share/applications/stuntcar.desktop \
         usr/share/icons/hicolor/256x256/apps/stuntcar.png usr/share/metainfo/io.github.stuntcar.stuntcar.metainfo.xml \
         usr/share/man/man6/stuntcar.6; do
  [ -e "$root/$f" ] || { echo "FAIL: the package has no $f"; exit 1; }
done

env -u STUNTCAR_CONTENT_DIR "$root/usr/bin/stuntcar" --version >"$scratch/version"
cat "$scratch/version"
grep -qx "content: $root/usr/share/stuntcar" "$scratch/version" ||
  { echo "FAIL: the unpacked game does not use its own content"; exit 1; }

env -u STUNTCAR_CONTENT_DIR -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg" \
  "$root/usr/bin/stuntcar" --headless --autoplay --levels 1 >"$scratch/summary" 2>"$scratch/progress" ||
  { cat "$scratch/progress" "$scratch/summary"; echo "FAIL: the unpacked game did not play a level"; exit 1; }
grep -q "won" "$scratch/summary" || { cat "$scratch/summary"; echo "FAIL: no summary"; exit 1; }

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/stuntcar.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.stuntcar.stuntcar.metainfo.xml"
fi
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$root/usr/share/man/man6/stuntcar.6" 2>&1 | grep -q "STUNTCAR_CONTENT_DIR" ||
    { echo "FAIL: the manual page does not read"; exit 1; }
fi
echo "ok"
