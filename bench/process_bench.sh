#!/usr/bin/env bash
# Process and batch speed of quenor-render, as wall time of whole runs.
#
#   bash bench/process_bench.sh [RENDER] [BEFORE]
#
# RENDER defaults to build/quenor-render. With BEFORE (another quenor-render, e.g. one built from
# an earlier commit) every measurement runs both, interleaved (each goes first in every other
# round), and prints after/before ratios.
# Measures:
#   1. start-up: `--version` against a one-sound render of the default preset (median of
#      interleaved pairs);
#   2. a batch of 200 light presets in one process (--jobs 1), runs interleaved: sounds a
#      second;
#   3. --jobs 1, 2, 4, 8 and the default (no --jobs) on 200 light and 48 heavy presets:
#      sounds a second, for RENDER and BEFORE;
#   4. (PARTS=4, needs strace) where a one-sound run's durable write waits: the file's fsync,
#      the folder's fsync and the rename, replacing one.wav and to a new file (medians of PAIRS
#      runs of RENDER under strace -T, which slows the other calls but not these waits).
#   5. the durable end of a batch on a quiet and on a busy disk: the light batch in one process
#      and the light and heavy batches with the default --jobs, RENDER and BEFORE interleaved,
#      first alone and then beside a writer of our own that keeps about BUSY_MB of other writes
#      pending on the same file system (as a build beside the batch does).
# PAIRS, ROUNDS, LIGHT, HEAVY, BUSY_MB and PARTS (below) choose the counts and the measurements.
# Times come from bash's EPOCHREALTIME (no process is started to read the clock). Outputs go to
# a temporary folder on the file system of TMPDIR (default /tmp), synced as the program syncs.
set -euo pipefail
cd "$(dirname "$0")/.."

RENDER=$(realpath "${1:-build/quenor-render}")
BEFORE=${2:+$(realpath "$2")}
PAIRS=${PAIRS:-200}    # start-up pairs
ROUNDS=${ROUNDS:-7}    # batch runs per program; the median counts
LIGHT=${LIGHT:-200}    # light presets in a batch
HEAVY=${HEAVY:-48}     # heavy presets in a batch
BUSY_MB=${BUSY_MB:-16} # part 5: the other writes pending on the busy disk
PARTS=${PARTS:-1235}   # the measurements to make, by number: PARTS=1 measures start-up alone
CORES=$(nproc)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quenor-bench-XXXXXX")
writer=""  # part 5's background writer, ended with the script however it ends
trap '[ -n "$writer" ] && kill "$writer" 2>/dev/null; rm -rf "$WORK"' EXIT

# ---- Presets, written field by field (docs/file-formats.md).
s16() {
  local v=$(($1 & 0xFFFF))
  printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8)))"
}
words() { for v in "$@"; do s16 "$v"; done; }
# lfoDepth pulseWidth frequency amplitude envDepth mute octaveUp twoOctavesUp detune waveform
oscillator() {
  words "$@"
  printf 'NA'
  head -c 198 /dev/zero
}
# five times, five levels, likeAmp
envelope() { words "$@"; }

light_preset() {
  printf 'SYNTH'
  words 1 2
  oscillator 0 50 0 255 0 0 0 0 0 1
  oscillator 0 50 0 255 0 1 0 0 0 1
  oscillator 0 50 0 255 0 1 0 0 0 1
  oscillator 0 50 12 255 0 0 0 0 0 2
  envelope 0 400 0 0 0 255 0 0 0 0 0
  envelope 0 400 0 0 0 255 0 0 0 0 1
  envelope 0 400 0 0 0 255 0 0 0 0 1
  words 64 64 0 -128 -128 0 0
  words 48 302 1 0 8788 1 3097 0 0 1
}

# Every oscillator and the LFO on with links and detune, own envelopes, a driven Post filter,
# Flange, Boost, Opt Amp and x2 (rendered at 44100 Hz stereo 16-bit below).
heavy_preset() {
  printf 'SYNTH'
  words 1 2
  oscillator 120 50 0 255 -80 0 1 0 1 0
  oscillator 120 50 700 255 -80 0 1 0 1 1
  oscillator 120 50 1400 255 -80 0 1 0 1 2
  oscillator 0 50 12 255 50 0 0 0 0 2
  for _ in 1 2 3; do envelope 200 1500 1500 1500 800 255 180 220 120 0 0; done
  words 64 64 200 -128 -128 40 64
  words 48 303 1 1 8789 1 3103 1 1 1
}

mkdir -p "$WORK/light" "$WORK/heavy"
light_preset >"$WORK/default.syn"
heavy_preset >"$WORK/heavy.syn"
for i in $(seq -w 1 "$LIGHT"); do cp "$WORK/default.syn" "$WORK/light/l$i.syn"; done
for i in $(seq -w 1 "$HEAVY"); do cp "$WORK/heavy.syn" "$WORK/heavy/h$i.syn"; done
[ "$(stat -c %s "$WORK/default.syn")" = 989 ] || { echo "preset is not 989 bytes" >&2; exit 1; }

# ---- Timing.
now_us() { local t=${EPOCHREALTIME/./}; echo "$((10#$t))"; }
# Wall time of one run of "$@" in microseconds; fails the script when the run fails.
run_us() {
  local start end
  start=$(now_us)
  "$@" >/dev/null 2>"$WORK/err" || { cat "$WORK/err" >&2; exit 1; }
  end=$(now_us)
  echo $((end - start))
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

programs=("$RENDER")
[ -n "$BEFORE" ] && programs+=("$BEFORE")
label() { [ "$1" = "$RENDER" ] && echo after || echo before; }
# The programs in the order of round $1. They take turns at running first: on a shared machine
# the same two builds measured a few per cent apart depending on which one ran first.
in_turn() {
  if (($1 % 2 == 0)); then printf '%s\n' "${programs[@]}"; else printf '%s\n' "${programs[@]}" | tac; fi
}

echo "quenor-render: $RENDER${BEFORE:+ (before: $BEFORE)}; $CORES cores; outputs in $WORK"

# 1. Start-up: --version and one render, interleaved pairs.
cd "$WORK"
if [[ $PARTS == *1* ]]; then
# "one render" replaces one.wav, as a run of the same command again does; "to a new file" writes
# a name that does not exist yet (removed before the timed run): on a file system that discards
# freed blocks, the replaced file's release is part of the first figure.
declare -A version_us render_us new_us
for p in "${programs[@]}"; do
  l=$(label "$p")
  : >"$WORK/v.$l" && : >"$WORK/r.$l" && : >"$WORK/n.$l"
done
for ((i = 0; i < PAIRS; i++)); do
  for p in $(in_turn "$i"); do
    l=$(label "$p")
    run_us "$p" --version >>"$WORK/v.$l"
    run_us "$p" -q default.syn one.wav >>"$WORK/r.$l"
    rm -f new.wav
    run_us "$p" -q default.syn new.wav >>"$WORK/n.$l"
  done
done
for p in "${programs[@]}"; do
  l=$(label "$p")
  version_us[$l]=$(median <"$WORK/v.$l")
  render_us[$l]=$(median <"$WORK/r.$l")
  new_us[$l]=$(median <"$WORK/n.$l")
  echo "start-up ($l): --version ${version_us[$l]} us, one render ${render_us[$l]} us" \
    "(render/version $(ratio "${render_us[$l]}" "${version_us[$l]}")), to a new file" \
    "${new_us[$l]} us ($(ratio "${new_us[$l]}" "${version_us[$l]}"))"
done
if [ -n "$BEFORE" ]; then
  echo "start-up: one render after/before $(ratio "${render_us[after]}" "${render_us[before]}")," \
    "to a new file $(ratio "${new_us[after]}" "${new_us[before]}")," \
    "--version after/before $(ratio "${version_us[after]}" "${version_us[before]}")"
fi
fi

# Interleaved rounds of one kind of batch; prints sounds a second of each program and the
# after/before ratio.
compare() {  # what, count, preset folder, options...
  local what=$1 count=$2 folder=$3
  shift 3
  for p in "${programs[@]}"; do : >"$WORK/c.$(label "$p")"; done
  for ((r = 0; r < ROUNDS; r++)); do
    for p in $(in_turn "$r"); do
      rm -rf "$WORK/out" && mkdir "$WORK/out"
      run_us "$p" -q "$@" --out-dir "$WORK/out" "$WORK/$folder"/*.syn >>"$WORK/c.$(label "$p")"
    done
  done
  local line="$what:" l
  declare -A rate
  for p in "${programs[@]}"; do
    l=$(label "$p")
    rate[$l]=$(median <"$WORK/c.$l" | awk -v n="$count" '{printf "%.0f", n * 1e6 / $1}')
    line+=" $l ${rate[$l]} sounds/s,"
  done
  [ -n "$BEFORE" ] && line+=" after/before $(ratio "${rate[after]}" "${rate[before]}")"
  echo "${line%,}"
}

# 2. One process: the programs' runs interleaved round by round.
declare -A one_process
if [[ $PARTS == *2* ]]; then
  for p in "${programs[@]}"; do : >"$WORK/b.$(label "$p")"; done
  for ((r = 0; r < ROUNDS; r++)); do
    for p in $(in_turn "$r"); do
      opts=()
      # A build from before --jobs renders in one process anyway.
      "$p" --help | grep -q -- --jobs && opts=(--jobs 1)
      rm -rf "$WORK/out" && mkdir "$WORK/out"
      run_us "$p" -q "${opts[@]}" --out-dir "$WORK/out" "$WORK/light"/*.syn >>"$WORK/b.$(label "$p")"
    done
  done
  for p in "${programs[@]}"; do
    l=$(label "$p")
    one_process[$l]=$(median <"$WORK/b.$l" | awk -v n="$LIGHT" '{printf "%.0f", n * 1e6 / $1}')
    echo "batch of $LIGHT light presets, one process ($l): ${one_process[$l]} sounds/s"
  done
  if [ -n "$BEFORE" ]; then
    echo "batch: after/before $(ratio "${one_process[after]}" "${one_process[before]}")"
  fi
fi

# 3. Batches in worker processes: sounds a second, the median of ROUNDS interleaved runs.
if [[ $PARTS == *3* ]]; then
  for jobs in 1 2 4 8 default; do
    opts=()
    [ "$jobs" != default ] && opts=(--jobs "$jobs")
    compare "--jobs $jobs, $LIGHT light" "$LIGHT" light "${opts[@]}"
    compare "--jobs $jobs, $HEAVY heavy" "$HEAVY" heavy "${opts[@]}" --rate 44100 --bits 16
  done
fi

# 5. A batch's durable end on a quiet and on a busy disk.
if [[ $PARTS == *5* ]]; then
  # Writes BUSY_MB files one after another, never syncing, so that about that much is always
  # waiting for the disk while the batches run.
  busy_writer() {
    local n=0
    while :; do
      head -c "${BUSY_MB}M" /dev/zero >"$WORK/busy.$((n++ % 2))"
    done
  }
  for disk in quiet busy; do
    writer=""
    if [ "$disk" = busy ]; then
      busy_writer &
      writer=$!
      sleep 1
    fi
    compare "$disk disk, $LIGHT light, --jobs 1" "$LIGHT" light --jobs 1
    compare "$disk disk, $LIGHT light, default --jobs" "$LIGHT" light
    compare "$disk disk, $HEAVY heavy, default --jobs" "$HEAVY" heavy --rate 44100 --bits 16
    if [ -n "$writer" ]; then
      kill "$writer"
      wait "$writer" 2>/dev/null || true
      writer=""
      rm -f "$WORK"/busy.*
    fi
  done
fi

# 4. The waits of a one-sound run's durable write, one line per case.
if [[ $PARTS == *4* ]]; then
  command -v strace >/dev/null || { echo "PARTS=4 needs strace" >&2; exit 1; }
  for target in replacing new; do
    : >"$WORK/calls"
    for ((i = 0; i < PAIRS; i++)); do
      [ "$target" = new ] && rm -f one.wav
      strace -T -e trace=fsync,rename -o "$WORK/trace" "$RENDER" -q default.syn one.wav
      # The first fsync is the file's, the second the folder's; -T ends each line with <seconds>.
      awk '/^fsync/ {n++; print (n == 1 ? "file-fsync" : "folder-fsync"), $NF}
           /^rename/ {print "rename", $NF}' "$WORK/trace" | tr -d '<>' >>"$WORK/calls"
    done
    line=""
    for call in file-fsync folder-fsync rename; do
      us=$(awk -v c="$call" '$1 == c {printf "%.0f\n", $2 * 1e6}' "$WORK/calls" | median)
      line+=" $call $us us,"
    done
    echo "one render ($target), median waits:${line%,}"
  done
fi
