#!/usr/bin/env bash
# The Debian package holds a game that plays where it is installed: unpacked into a temporary
# root, started from another working folder, it plays level 1 through the shipped demo to its
# outcome; without its content folder it says so in one line and ends with status 1.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libbullet libssl; do
  grep -q "$lib" <<<"$depends" || { echo "the package does not depend on $lib: $depends"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/robot-game usr/share/robot-game/levels/levels.json usr/share/applications/robot-game.desktop \
         usr/share/icons/hicolor/256x256/apps/robot-game.png; do
  [ -e "$work/root/$f" ] || { echo "the package lacks $f"; exit 1; }
done
if find "$work/root" -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt | grep -q .; then
  echo "the package carries source files"; exit 1
fi

mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
game="$work/root/usr/bin/robot-game"
out=$(env -u RG_CONTENT_DIR -u DISPLAY -u WAYLAND_DISPLAY "$game" --headless --scene GamePlay --level 1 --player 1 \
  --data-dir "$work/data" --script "$work/root/usr/share/robot-game/scripts/level1_demo.txt" 2>&1)
grep -q "Level 1 won" <<<"$out" || { echo "the installed demo did not win level 1:"; tail -5 <<<"$out"; exit 1; }

mv "$work/root/usr/share/robot-game" "$work/root/usr/share/moved"
set +e
err=$(env -u RG_CONTENT_DIR "$game" --headless --frames 1 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] || { echo "without content the game ended with status $status"; exit 1; }
[ "$(wc -l <<<"$err")" -eq 1 ] && grep -q "no game content found" <<<"$err" ||
  { echo "without content the game said: $err"; exit 1; }
echo "package ok: $(basename "$deb")"
