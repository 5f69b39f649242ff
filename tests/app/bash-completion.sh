#!/usr/bin/env bash
# velto's bash completion completes commands, subcommands, options, device names from the
# device database and file names, from velto's own help.
# Usage: bash-completion.sh VELTO COMPLETION_FILE TEST_DATA_DIR
set -uo pipefail
velto=$1
completion=$2
data=$3
export PATH="$(dirname "$velto"):$PATH"
unset VELTO_PROGRAM_DIR
# shellcheck source=/dev/null
source "$completion"
failures=0

# The words a line completes to, sorted, on one line.
completions() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _velto velto "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local wanted=$1
    shift
    local got
    got=$(completions "$@")
    if [[ $got != "$wanted" ]]; then
        echo "FAILED: '$*' completes to '$got', not '$wanted'" >&2
        failures=$((failures + 1))
    fi
}

# Every command velto --help lists, and nothing else.
commands=$(velto --help | awk '$0 == "Commands:" {on=1; next} on && /^$/ {on=0} on {print $1}' |
    sort | tr '\n' ' ' | sed 's/ $//')
[[ $commands == *"doctor"* && $commands == *"load-unit"* ]] || {
    echo "FAILED: velto --help lists no commands: $commands" >&2
    exit 1
}
expect "$(printf '%s\n' $commands help | sort | tr '\n' ' ' | sed 's/ $//')" velto ""
expect "list load-unit log" velto l
expect "list" velto --programmer P2A li
expect "--help --programmer --version" velto --
expect "check convert info" velto hex ""
expect "build show" velto slot ""
expect "check pack update" velto firmware ""
expect "--device --devices" velto new x.hex --dev
expect "--no-verify" velto load-unit u.prg --yes --no
expect "--yes" velto erase-unit --ye
expect "PIC18F4550" velto new x.hex --device PIC18F455
expect "PIC16F877A" velto slot build x.hex -o s.hex --device PIC16F877
expect "no-isp-echo no-supply-voltage" velto sim fault no-
expect "srec" velto hex convert a.hex b.srec --to sr
expect "0 1 2 3" velto sim init --type ""

# Devices from another database named on the line.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf '; a database of ours\n[PIC99X1]\r\n[PIC99X2]\n' >"$folder/mine.ini"
expect "PIC99X1 PIC99X2" velto new x.hex --devices "$folder/mine.ini" --device PIC99

# File arguments.
expect "$data/unit/type2-three-slots.prg" velto load-unit "$data/unit/type2-three"
expect "$data/unit/type2-three-slots.prg" velto --programmer 1-2 verify-unit "$data/unit/type2-th"

[[ $failures -eq 0 ]] && echo "bash completion: ok"
exit $((failures > 0))
