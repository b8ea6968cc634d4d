#!/usr/bin/env bash
# The layering check passes on the project's own tree and fails, naming the file, on trees
# that break the order: an include from a higher folder, an engine header other than its C
# interface from outside the engine, an engine stage including a later one, Qt in the
# engine, a folder or stage with no place, a path that climbs out of its folder.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

expect() {  # expect <pass|fail> <case name> <tree> [text the failure must name]
  local want=$1 name=$2 tree=$3 text=${4:-}
  local output rc
  output=$("$check" "$tree" 2>&1); rc=$?
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL $name: expected to pass, got: $output"; status=1
  elif [ "$want" = fail ] && { [ $rc -eq 0 ] || [[ "$output" != *"$text"* ]]; }; then
    echo "FAIL $name: expected a failure naming '$text', got rc=$rc: $output"; status=1
  else
    echo "ok   $name"
  fi
}

tree() {  # tree <name> <file>=<line> ... : a small src/ with one line per file
  local dir="$work/$1"; shift
  mkdir -p "$dir/src"/{log,core,engine,model,player}
  for entry in "$@"; do
    mkdir -p "$(dirname "$dir/src/${entry%%=*}")"
    printf '%s\n' "${entry#*=}" >"$dir/src/${entry%%=*}"
  done
  echo "$dir"
}

expect pass "the project's own tree" "$root"
expect pass "includes that point down" \
  "$(tree down 'player/P.h=#include "model/M.h"' 'model/M.h=#include "core/C.h"' 'engine/E.cpp=#include "log/L.h"' \
    'player/Q.cpp=#include "engine/player_api.h"' 'engine/F.cpp=#include "engine/PixelBuffer.h"')"
expect fail "a model header including the player" \
  "$(tree up 'model/Bad.h=#include "player/VideoPlayer.h"')" 'src/model/Bad.h:1: src/model may not include "player/VideoPlayer.h"'
expect pass "sync including the OSC commands it relays" \
  "$(tree osc-down 'sync/S.h=#include "remote/osc/OSCCommand.h"' 'remote/osc/OSCCommand.h=#include "log/L.h"' \
    'remote/R.cpp=#include "remote/osc/OSCCommand.h"')"
expect fail "the OSC commands including sync" \
  "$(tree osc-up 'remote/osc/Bad.cpp=#include "sync/SyncEngine.h"' 'sync/SyncEngine.h=#pragma once')" \
  'src/remote/osc/Bad.cpp:1: src/remote/osc may not include "sync/SyncEngine.h"'
expect fail "an engine source including core" \
  "$(tree engine-core 'engine/Bad.cpp=#include "core/AppTime.h"')" 'src/engine/Bad.cpp:1'
expect fail "the player including an engine header other than its C interface" \
  "$(tree engine-inside 'player/Bad.h=#include "engine/PixelBuffer.h"')" \
  'src/player/Bad.h:1: outside the engine only "engine/player_api.h" may be included'
expect pass "engine stages that include earlier ones" \
  "$(tree stages-down 'engine/playback/P.cpp=#include "engine/media/M.h"' \
    'engine/media/M.h=#include "engine/base/B.h"' 'engine/api/A.cpp=#include "engine/player_api.h"')"
expect fail "the media stage including the player's playback stage" \
  "$(tree stages-up 'engine/media/Bad.cpp=#include "engine/playback/VideoFilePlayerImpl.h"')" \
  'src/engine/media/Bad.cpp:1: the engine'"'"'s media stage may not include "engine/playback/VideoFilePlayerImpl.h"'
expect fail "an engine stage with no place" \
  "$(tree stage-unknown 'engine/misc/N.h=#pragma once')" 'src/engine/misc has no place among the engine'"'"'s stages'
expect fail "Qt inside the engine" \
  "$(tree engine-qt 'engine/Bad.cpp=#include <QString>')" 'src/engine is plain C++'
expect fail "a folder with no place in the layering" \
  "$(tree unknown 'newroom/N.h=#pragma once')" 'src/newroom has no place'
expect fail "a path that climbs out of its folder" \
  "$(tree climb 'model/Bad.cpp=#include "../player/VideoPlayer.h"')" 'reaches outside its folder'
exit $status
