#!/usr/bin/env bash
# Plays level 1 in the desktop build under a virtual X server with a synthetic mouse: the press
# low on the screen starts the level, the finger is held and dragged, the game-over screen's
# take button is clicked where the game draws it, and the next level stands ready. Before that,
# a launch on a level-2 profile whose last gift is a day old shows no gift ready (the countdown
# starts at every launch, on the real clock) and every upgrade priced from the first frame. The
# attempt played is kept as a replay that replays the same headless.
# Usage: desktop_play.sh VEXA_BINARY
set -euo pipefail
vexa="$1"
work="$(mktemp -d)"
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
log="$work/trace.log"

wait_for() {  # wait_for REGEX SECONDS
  local deadline=$((SECONDS + $2))
  until grep -qE "$1" "$log"; do
    if ((SECONDS > deadline)); then
      echo "timed out waiting for: $1"; echo "--- trace:"; tail -n 20 "$log"; exit 1
    fi
    sleep 0.2
  done
}

mkdir -p "$work/gift"
cat >"$work/gift/prefs.json" <<'JSON'
{"entries": {"CurrentGameLevel": {"kind": "int", "value": 2},
             "lastGivenGiftDate": {"kind": "string", "value": "2001-01-01 00:00:00"}}, "format": 1}
JSON
"$vexa" --data-dir "$work/gift" --size 540x960 --trace >"$log" 2>"$work/stderr.log" &
pid=$!
wait_for '^home ' 30
first="$(grep -m1 '^home ' "$log")"
[[ "$first" =~ ^home\ power\ 1\ 200\ firerate\ 3\ [0-9]+\ health\ 1\ 100\ gift\ 00:0[45]:[0-9][0-9]$ ]] ||
  { echo "launch: expected priced upgrades and no gift ready, got: $first"; exit 1; }
sleep 1.5  # a gift wrongly due shows within a few frames
if grep -q 'gift ready' "$log" || grep -q 'FreeGiftButton@' "$log"; then echo "the gift was ready at launch"; exit 1; fi
kill -TERM "$pid"
wait "$pid"
: >"$log"

"$vexa" --data-dir "$work/profile" --size 540x960 --trace >"$log" 2>"$work/stderr.log" &
pid=$!
wait_for '^status Waiting level 1' 30
wid="$(xdotool search --sync --name '^Vexa$' | head -n 1)"
# Bottom of the window (the lowest 2/7 start the level), then hold and drag a little.
xdotool mousemove --window "$wid" 270 880 mousedown 1
wait_for '^status Playing' 10
for x in 280 290 280 270; do xdotool mousemove --window "$wid" "$x" 880; sleep 0.3; done
wait_for '^status (Win|Lose)' 120
xdotool mouseup 1
won=0
grep -q '^status Win' "$log" && won=1
wait_for 'TakeGemButton@' 20
pos="$(grep -oE 'TakeGemButton@[0-9]+,[0-9]+' "$log" | tail -n 1 | cut -d@ -f2)"
xdotool mousemove --window "$wid" "${pos%,*}" "${pos#*,}" click 1
expected=$((1 + won))
wait_for "^status Waiting level $expected" 20
kill -TERM "$pid"
wait "$pid"
grep -q "\"CurrentGameLevel\"" "$work/profile/prefs.json" || { echo "profile not saved"; exit 1; }
# The attempt was kept as a replay; played headless it ends as the window played it, and the
# viewer draws it as pictures.
replay="$work/profile/replays/attempt-000001.replay.gz"
[ -f "$replay" ] || { echo "no replay kept in $work/profile/replays"; ls -la "$work/profile" || true; exit 1; }
"$(dirname "$vexa")/vexa-sim" replay "$replay" --check || { echo "the kept replay does not replay the same"; exit 1; }
"$vexa" --replay "$replay" --screenshot-every 5 --out "$work/pictures" >/dev/null
ls "$work/pictures"/frame-*.png >/dev/null || { echo "no pictures of the replay"; exit 1; }
echo "launch: $first"
echo "played level 1 through the game-over screen: $([ $won = 1 ] && echo won || echo lost), now at level $expected"
