#!/usr/bin/env bash
# Fails, listing the lines, when a file of the engine uses one of the game's words or includes a
# header of the game.
#   engine_words.sh ENGINE_FOLDER WORDS_FILE
set -euo pipefail
engine="$1"
words="$2"
pattern="$(grep -v -e '^#' -e '^$' "$words" | paste -sd '|')"
[[ -n "$pattern" && -d "$engine" ]] || { echo "engine_words: nothing to check" >&2; exit 2; }
files=(--include='*.h' --include='*.cpp' --include='*.txt' --include='*.js' --include='*.glsl')
status=0
if grep -rniwE "${files[@]}" "$pattern" "$engine"; then
  echo "engine_words: the lines above speak of the game; the engine must not know it" >&2
  status=1
fi
if grep -rnE "${files[@]}" '#include "(apps|assets|automation|game|progression|track|track_objects|crowd|screens|services|shared)/' "$engine"; then
  echo "engine_words: the lines above include the game; includes go from the game to the engine" >&2
  status=1
fi
exit $status
