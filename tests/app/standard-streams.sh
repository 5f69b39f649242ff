#!/usr/bin/env bash
# The velto tool writes into pipes, FIFOs and standard output, and reads a hex file from
# standard input, instead of putting a regular file where they are.
# Usage: standard-streams.sh VELTO TEST_DATA_DIR
set -euo pipefail
velto=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export VELTO_LINK=sim VELTO_SIM_DIR="$work/sim" XDG_DATA_HOME="$work/data"
sample="$data/hex/sample.hex"
fail() { echo "FAILED: $*" >&2; exit 1; }

"$velto" hex convert "$sample" expected.hex >/dev/null

# '-' and /dev/stdout into a pipe: the data only, the report on stderr.
"$velto" hex convert "$sample" - 2>report | cat >piped.hex
cmp -s piped.hex expected.hex || fail "hex convert to - through a pipe"
grep -q "to - (Intel HEX)" report || fail "the report of hex convert - is not on stderr"
"$velto" hex convert "$sample" /dev/stdout 2>/dev/null | cat >piped.hex
cmp -s piped.hex expected.hex || fail "hex convert to /dev/stdout through a pipe"

# /dev/stdout redirected for appending keeps what the file held.
echo "kept" >appended.hex
"$velto" hex convert "$sample" /dev/stdout >>appended.hex 2>/dev/null
{ echo "kept"; cat expected.hex; } | cmp -s - appended.hex || fail "appending through /dev/stdout"

# A FIFO stays a FIFO; its reader gets the text.
mkfifo fifo.hex
cat fifo.hex >from-fifo.hex &
reader=$!
"$velto" hex convert "$sample" fifo.hex >/dev/null
wait "$reader"
[ -p fifo.hex ] || fail "the FIFO was replaced"
cmp -s from-fifo.hex expected.hex || fail "hex convert into a FIFO"

# '-' reads standard input.
"$velto" hex info - <"$sample" | grep -q "CRC-32:    0xD99ED209" || fail "hex info -"
"$velto" hex convert - copy.hex <"$sample" >/dev/null
cmp -s copy.hex expected.hex || fail "hex convert - FILE"
"$velto" firmware pack - - --version C1 <"$data/firmware/sample.hex" 2>/dev/null >packed.upd
"$velto" firmware check packed.upd | grep -q "version:           C1" || fail "firmware pack - -"
"$velto" slot build "$data/slot/pic18f4550_blink.hex" --device PIC18F4550 --description Blink \
    -o - 2>/dev/null >blink.slot.hex
"$velto" slot show - <blink.slot.hex | grep -q "PIC18F4550" || fail "slot build -o - / slot show -"

# Where a command asks its questions on standard input, '-' is no file name.
if "$velto" load-unit - --yes </dev/null 2>err; then fail "load-unit - was accepted"; fi
grep -q "standard input" err || fail "load-unit - does not say why it refuses: $(cat err)"

# A whole unit copied to standard output.
"$velto" sim init --type 2 >/dev/null
"$velto" load-unit "$data/unit/type2-three-slots.prg" --yes 2>/dev/null
"$velto" copy-unit - --yes 2>/dev/null | cat >unit.prg
"$velto" verify-unit unit.prg >/dev/null 2>&1 || fail "copy-unit -: the copy does not match"
echo "standard streams: ok"
