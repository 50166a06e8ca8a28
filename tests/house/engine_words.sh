#!/usr/bin/env bash
# Fails, listing the lines, when a file of the engine uses one of the game's words.
#   engine_words.sh ENGINE_FOLDER WORDS_FILE
set -euo pipefail
engine="$1"
words="$2"
pattern="$(grep -v -e '^#' -e '^$' "$words" | paste -sd '|')"
[[ -n "$pattern" && -d "$engine" ]] || { echo "engine_words: nothing to check" >&2; exit 2; }
if grep -rniwE --include='*.h' --include='*.cpp' --include='*.txt' --include='*.js' --include='*.glsl' "$pattern" "$engine"; then
  echo "engine_words: the lines above speak of the game; the engine must not know it" >&2
  exit 1
fi
