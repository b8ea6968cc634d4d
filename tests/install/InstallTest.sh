#!/usr/bin/env bash
# `cmake --install` of the built tree into a fresh prefix gives a desktop application: the
# program, its desktop entry and its icon, nothing of the tests; the test component holds the
# simulated DeckLink library alone; the installed program starts from there on its own.
# Usage: InstallTest.sh <cmake> <build folder> <source folder>
set -uo pipefail
cmake=$1
build=$2
source=$3
work=$(mktemp -d)
program_pid=
# shellcheck disable=SC2317  # the EXIT trap runs it
cleanup() {
  if [ -n "$program_pid" ]; then
    kill -KILL "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL $*"; status=1; }
ok() { echo "ok   $*"; }

# installed_files <prefix>: every file under the prefix, relative to it, sorted.
installed_files() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | sort); }

expect_files() {  # expect_files <case name> <prefix> <file>...
  local name=$1 prefix=$2; shift 2
  local want got
  want=$(printf '%s\n' "$@" | sort)
  got=$(installed_files "$prefix")
  if [ "$got" = "$want" ]; then ok "$name"; else fail "$name: installed"$'\n'"$got"$'\n'"expected"$'\n'"$want"; fi
}

app=$work/app
if ! "$cmake" --install "$build" --prefix "$app" >"$work/install.log" 2>&1; then
  fail "the default install: $(cat "$work/install.log")"
  exit 1
fi
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
expect_files "the default install holds the application and nothing of the tests" "$app" \
  bin/orvelo \
  share/applications/orvelo.desktop \
  share/icons/hicolor/48x48/apps/orvelo.png \
  share/icons/hicolor/128x128/apps/orvelo.png \
  share/icons/hicolor/256x256/apps/orvelo.png \
  share/icons/hicolor/scalable/apps/orvelo.svg

if output=$(desktop-file-validate "$app/share/applications/orvelo.desktop" 2>&1) && [ -z "$output" ]; then
  ok "the desktop entry is valid"
else
  fail "the desktop entry: $output"
fi
entry=$app/share/applications/orvelo.desktop
command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
if [ -n "$command" ] && [ -x "$app/bin/$command" ] && [ -n "$icon" ] &&
   [ -f "$app/share/icons/hicolor/scalable/apps/$icon.svg" ]; then
  ok "the desktop entry starts the installed program and names the installed icon"
else
  fail "the desktop entry names the program '$command' and the icon '$icon', which were not installed"
fi

for size in 48 128 256; do
  png=$app/share/icons/hicolor/${size}x${size}/apps/orvelo.png
  got=$(identify -format '%wx%h %[channels]' "$png" 2>&1)
  if [[ "$got" == "${size}x${size} srgba"* ]]; then ok "the ${size} px icon"; else fail "the ${size} px icon is $got"; fi
done
# The icon is the logo's ring and play mark: at the logo's own scale, both on the logo's
# dark ground, they differ only where the icon's edges are smoothed.
logo=$source/src/engine/output/assets/OrveloLogo.png
convert "$logo" -crop 128x128+0+0 +repage -background 'rgb(13,14,16)' -flatten "$work/logo-mark.png"
convert "$app/share/icons/hicolor/128x128/apps/orvelo.png" -background 'rgb(13,14,16)' -flatten "$work/icon.png"
difference=$(compare -metric RMSE "$work/logo-mark.png" "$work/icon.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
if awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.07) }'; then
  ok "the icon reproduces the logo's mark (RMSE $difference)"
else
  fail "the icon departs from the logo's mark (RMSE ${difference:-unknown}, at most 0.07)"
fi

tests=$work/tests
"$cmake" --install "$build" --prefix "$tests" --component test >"$work/install-test.log" 2>&1 \
  || fail "the test component's install: $(cat "$work/install-test.log")"
expect_files "the test component holds the simulated DeckLink library alone" "$tests" \
  "$libdir/orvelo/liborvelo_simulated_decklink.so"

program=$app/bin/orvelo
if missing=$(ldd "$program" | grep 'not found'); then fail "libraries the program cannot find: $missing"
else ok "every library the installed program needs is found"; fi
if readelf -d "$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
  fail "the installed program looks for libraries in the build folder: $(readelf -d "$program" | grep -E 'R(UN)?PATH')"
else
  ok "the installed program does not look into the build folder"
fi

# The installed program, started with a bare environment and a home of its own, from a
# folder far from the build, shows its window; a private instance number keeps it from the
# devices and the OSC port.
home=$work/home
mkdir -m 700 "$home"
(cd "$home" && exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
  ZK_SYNC_INSTANCE=$((1000 + $$ % 100000)) "$program" >"$work/program.log" 2>&1) &
program_pid=$!
appeared="[APP-LIFECYCLE] PlaylistView initialization complete"
# Up to 30 s: that only bounds a hang, on a quiet machine the window shows within a second.
for _ in $(seq 300); do
  grep -qF "$appeared" "$work/program.log" && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if grep -qF "$appeared" "$work/program.log" && kill -0 "$program_pid" 2>/dev/null; then
  ok "the installed program starts and shows its window"
else
  fail "the installed program did not show its window; its output:"$'\n'"$(cat "$work/program.log")"
fi
exit $status
