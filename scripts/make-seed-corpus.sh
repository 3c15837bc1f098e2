#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets from valid files and a few odd ones: presets as
# savePreset writes them (fresh and varied Patches, the 1.0 and 1.1 lengths, later versions, a
# wrong magic, short files), oscillator files (valid levels, 35 and 42 bytes, other tags), WAV
# files of every supported layout and the refused and damaged ones (for the reader over bytes and
# over files), and Make inputs, some naming the sound files make_fuzz keeps beside its presets.
#   bash scripts/make-seed-corpus.sh [BUILD] [CORPUS]
# BUILD: a fuzz configuration (default build-fuzz, configured by scripts/fuzz.sh); CORPUS: the
# folder that receives one subfolder per target (default BUILD/corpus). Seeds of the same name
# are rewritten; inputs the fuzzer added are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
corpus=${2:-$build/corpus}
cmake --build "$build" --target quenor_seed_corpus >/dev/null
"$build/quenor_seed_corpus" "$corpus"
for target in preset_fuzz oscillator_file_fuzz wave_fuzz wave_file_fuzz make_fuzz encode_fuzz; do
  echo "seed corpus: $target: $(find "$corpus/$target" -type f | wc -l) files"
done
