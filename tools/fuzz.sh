#!/usr/bin/env bash
# Builds every libFuzzer target with clang (ASan + UBSan) into build-fuzz/ and
# runs each for a few seconds on seeds from the repository's test data. A
# crash, a sanitizer report, a leak or a timeout fails the script.
#   QOV_FUZZ_SECONDS   time per target (default 5)
#   QOV_FUZZ_BUILD_DIR build folder (default build-fuzz/)
# New inputs the fuzzers find stay in <build>/fuzz/corpus (the next run starts
# from them); failing inputs in <build>/fuzz/artifacts. Replay one with
#   <build>/bin/<target> <artifact>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QOV_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${QOV_FUZZ_SECONDS:-5}"
started=$SECONDS

bash "$root/tools/setup.sh"
options=()
if [ -n "${QOV_WERROR:-}" ]; then options+=("-DQOV_WERROR=$QOV_WERROR"); fi
bash "$root/tools/configure.sh" fuzz "$build" "${options[@]}"
cmake --build "$build" --parallel "$(nproc)" --target qovcodecs_fuzzers qov_fuzz_lua_read fuzz_packpng

work="$build/fuzz"
photos="$root/tests/data/photos"
seeds="$work/seeds"
mkdir -p "$work/artifacts"
python3 "$root/tools/fuzzSeeds.py" "$photos" "$seeds"

export UBSAN_OPTIONS="print_stacktrace=1"
failed=()

# fuzz <target> <seed folder>...
fuzz() {
  local target="$1"
  shift
  local corpus="$work/corpus/$target"
  local log="$work/$target.log"
  mkdir -p "$corpus"
  if "$build/bin/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
      -artifact_prefix="$work/artifacts/$target-" "$corpus" "$@" >"$log" 2>&1; then
    echo "fuzz: $target: $(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 || true)"
  else
    failed+=("$target")
    echo "fuzz: $target FAILED (log: $log)"
    grep -E -A 40 'ERROR:|runtime error|deadly signal|ALARM' "$log" | head -n 60 || tail -n 40 "$log"
  fi
}

fuzz fuzz_jpeg "$photos"
fuzz fuzz_tiff "$photos"
fuzz fuzz_raw "$photos"
fuzz fuzz_rawthumb "$photos"
fuzz fuzz_metadata "$photos"
fuzz fuzz_xmp "$seeds/xmp"
fuzz fuzz_icc "$seeds/icc"
fuzz fuzz_loadinfo "$photos"
fuzz fuzz_loadsmall "$photos"
fuzz fuzz_loadfull "$photos"
fuzz fuzz_packpng "$seeds/png"
fuzz qov_fuzz_lua_read "$root/platform/QovFramework/fuzz/corpus" "$root/data/featureToggles"

echo "fuzz: $((SECONDS - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: no findings"
