#!/usr/bin/env bash
# scripts/desktop-entry into a scratch prefix: the command, the .desktop file and the icon land
# where a desktop looks for them, the installed game starts, and --uninstall takes away exactly
# what it put there, leaving saved progress alone.
# Usage: desktop_entry_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1" build="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix with space"
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ ! -x "$build/src/app/skyway" ] || [ ! -d "$build/content/scenes" ]; then
    echo "SKIP: the game is not built in $build (a partial build)"
    exit 77
fi

"$src/scripts/desktop-entry" --install --prefix "$prefix" --build "$build" >/dev/null

bin="$prefix/bin/skyway-stunts"
desktop="$prefix/share/applications/skyway-stunts.desktop"
icon="$prefix/share/icons/hicolor/256x256/apps/skyway-stunts.png"
[ -x "$bin" ] || fail "no command at $bin"
[ -f "$desktop" ] || fail "no desktop entry at $desktop"
[ -f "$icon" ] || fail "no icon at $icon"

# The entry: an application in the Game category, starting the installed command by its full
# path, with the icon by its theme name.
head -n1 "$desktop" | grep -qx '\[Desktop Entry\]' || fail "the entry does not start with its group"
grep -qx 'Type=Application' "$desktop" || fail "no Type=Application"
grep -qx 'Name=Skyway Stunts' "$desktop" || fail "no Name"
grep -qx "Exec=\"$bin\"" "$desktop" || fail "Exec does not name $bin: $(grep Exec "$desktop")"
grep -qx 'Icon=skyway-stunts' "$desktop" || fail "Icon is not the icon's theme name"
grep -q '^Categories=.*Game;' "$desktop" || fail "not in the Game category"
if command -v desktop-file-validate >/dev/null 2>&1; then desktop-file-validate "$desktop"; fi

# The icon: a 256x256 RGBA PNG.
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is no PNG"
[ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = "0 0 1 0 0 0 1 0" ] ||
    fail "the icon is not 256x256"

# The installed command runs the game on its own copy of the scenes, away from the source tree.
data="$tmp/data"
mkdir -p "$data"
(cd "$tmp" && "$bin" --headless --frames 3 --data-dir "$data" --log-level error) >/dev/null ||
    fail "the installed game does not run"
[ -f "$data/prefs.sqlite" ] || fail "the installed game kept no progress in its data folder"
# A window run opens the window module installed beside the game (SDL's dummy video has no GL:
# it goes on headless, but only after the module and SDL were loaded).
out=$(cd "$tmp" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --frames 3 --data-dir "$data" 2>&1) ||
    fail "the installed game does not run in a window: $out"
case "$out" in *"the game runs headless"*) ;; *) fail "the installed window run did not start SDL: $out" ;; esac

# Installing again over it is fine; then --uninstall leaves no file of ours, and the saves stay.
"$src/scripts/desktop-entry" --install --prefix "$prefix" --build "$build" >/dev/null
"$src/scripts/desktop-entry" --uninstall --prefix "$prefix" >/dev/null
for f in "$bin" "$desktop" "$icon" "$prefix/lib/skyway-stunts"; do
    [ ! -e "$f" ] || fail "$f is still there after --uninstall"
done
[ -f "$data/prefs.sqlite" ] || fail "--uninstall touched the saved progress"
left="$(find "$prefix" -type f)"
[ -z "$left" ] || fail "--uninstall left files behind: $left"

# Nothing installed: --uninstall says so and fails.
if "$src/scripts/desktop-entry" --uninstall --prefix "$prefix" 2>/dev/null; then
    fail "--uninstall with nothing installed succeeded"
fi
echo ok
