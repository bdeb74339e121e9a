#!/usr/bin/env bash
# Checks the bash completion against the tool: exactly the verbs that
# `ftsdegrade --help` lists are offered as a first word, and for each such
# verb exactly the options its --help names are offered after a '-'.
# usage: check_completion.sh TOOL COMPLETION_SCRIPT
set -euo pipefail
tool=$1
# shellcheck source=/dev/null
source "$2"
fail() { echo "completion: $*" >&2; exit 1; }

offered() {  # the completions of the words given, the last one being completed
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  _ftsdegrade
  printf '%s\n' "${COMPREPLY[@]}" | sort -u
}
options_in_help() {  # the options a help text names at the start of its lines
  grep -oE '^ +(-[a-zA-Z], )?-{1,2}[a-z-]+' | grep -oE -- '-[a-zA-Z]\b|--[a-z-]+' | sort -u
}

cd "$(mktemp -d)"
verbs=$("$tool" --help | sed -n '/^Verbs/,/^$/p' | awk '/^  [a-z]/ {print $1}')
[ -n "$verbs" ] || fail "ftsdegrade --help lists no verbs"
first=$(offered ftsdegrade "")
# A tool built without the HTTP library has no serve verb; the completion
# offers it all the same.
grep -qx serve <<<"$verbs" || first=$(grep -vx serve <<<"$first")
# In an empty folder the first word offers the verbs and nothing else.
[ "$first" = "$(sort <<<"$verbs")" ] || fail "first words offered: $first; verbs: $verbs"
for verb in $verbs; do
  grep -qx "$verb" <<<"$first" || fail "verb $verb is not offered"
  want=$("$tool" "$verb" --help | options_in_help)
  got=$(offered ftsdegrade "$verb" - | grep -v -x -- '--' || true)
  [ "$want" = "$got" ] || fail "$verb: options offered differ from its help:
$(diff <(echo "$want") <(echo "$got") || true)"
done
apod=$(offered ftsdegrade reduce -a nb-)
[ "$apod" = "$(printf 'nb-medium\nnb-strong\nnb-weak')" ] || fail "apodization names: $apod"
echo "completion: $(echo "$verbs" | wc -w) verbs checked"
