#!/bin/bash
# The bash completion of a program offers what its --help lists: each subcommand (and history's
# verbs), and every long option of each. Run as: check_completion.sh SCRIPT PROGRAM NAME
set -u
script=$1 program=$2 name=$3
# shellcheck source=/dev/null
source "$script" || exit 1
failed=0

# What completion offers after the words given (the last one is being typed).
offered() {
  COMP_WORDS=("$name" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  local function
  function=$(complete -p "$name" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  "$function" "$name" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}"
}

# The subcommands and long options a --help lists.
listed() {
  "$program" "$@" --help | awk '
    /^Subcommands:/ { section = "subcommands"; next }
    /^Options:/ { section = "options"; next }
    /^[^ ]/ { section = "" }
    section == "subcommands" && $1 != "" { print $1 }
    section == "options" && $1 ~ /^-/ {
      for (i = 1; i <= 2 && i <= NF; i++) {
        word = $i; sub(/^-[a-zA-Z],/, "", word); sub(/,$/, "", word)
        if (word ~ /^--[a-z-]+$/) print word } }' |
    sort -u
}

expect() {  # words-before... : each word `listed` gives for the command must be offered
  local -a command=("$@")
  local want got missing
  want=$(listed "${command[@]}")
  got=$(offered "${command[@]}" "" | sort -u)
  missing=$(comm -23 <(printf '%s\n' "$want") <(printf '%s\n' "$got"))
  if [[ -n $missing ]]; then
    echo "$name ${command[*]} <TAB> does not offer: $(echo $missing)"
    failed=1
  fi
}

expect
for subcommand in $(listed | grep -v '^-'); do
  expect "$subcommand"
  if [[ $name == krvacon && $subcommand == history ]]; then
    for verb in $("$program" history --help | awk '/^Subcommands:/{s=1;next} /^[^ ]/{s=0} s&&$1{print $1}'); do
      expect history "$verb"
    done
  fi
done

# A start of a word is completed to what it can only be.
case $name in
  krvacon) [[ $(offered hi) == history ]] || { echo "krvacon hi<TAB>: $(offered hi)"; failed=1; } ;;
  korva-installer)
    [[ $(offered run --save KN.) == "KN.1KR" ]] || { echo "--save KN.<TAB>: $(offered run --save KN.)"; failed=1; }
    [[ $(offered run --dr) == "--dry-run" ]] || { echo "run --dr<TAB>"; failed=1; } ;;
esac
[[ $failed == 0 ]] && echo "$name: completion offers every subcommand and option"
exit $failed
