#!/usr/bin/env bash
# Runs the tests under the sanitizers, each kind in its own build folder and
# with the options of its preset in CMakePresets.json:
#   asan  every test, built by gcc with AddressSanitizer, LeakSanitizer and
#         UndefinedBehaviorSanitizer (preset asan-ubsan, build-asan/)
#   tsan  the tests of the correction engine, its operations, the framework,
#         the document engine and the log file's start from several threads,
#         built by clang with ThreadSanitizer
#         (preset tsan, build-tsan/; gcc 12's ThreadSanitizer crashes before
#         main in programs that link Qt Widgets)
# Usage: tools/check.sh [asan] [tsan]   (both when none is named)
# Prints its run time and a summary of the findings; exits non-zero when a
# sanitizer reports anything or a test fails. The full reports stay in
# <build>/sanitizer-reports, one file per program run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
started=$SECONDS
kinds=("$@")
if [ ${#kinds[@]} -eq 0 ]; then kinds=(asan tsan); fi

bash "$root/tools/setup.sh"
cd "$root"
summary=()
status=0

# check <kind> <preset> <build folder> <what to build: all | tests>
# "tests" builds only the programs of the preset's tests, which all come from
# qov_add_qtest (labelled tests) and are the targets of their names.
check() {
  local kind="$1" preset="$2" build="$3" targets="$4"
  local reports="$build/sanitizer-reports"
  bash "$root/tools/configure.sh" "$preset" "$build"
  # Configured again so that test folders and files added since the last run
  # (found by globbing) are in the list of tests below.
  cmake "$build" > /dev/null
  local build_targets=()
  if [ "$targets" = tests ]; then
    # shellcheck disable=SC2207 # one target per test name
    build_targets=(--target $(ctest --preset "$preset" -N | sed -n 's/^ *Test *#[0-9]*: //p'))
  fi
  # A program that fails to build is a finding; the tests of the others still run.
  if ! cmake --build "$build" --parallel "$(nproc)" "${build_targets[@]}" -- -k 0; then
    summary+=("$kind: the build failed (see its output above)")
    status=1
  fi
  rm -rf "$reports"
  mkdir -p "$reports"
  # Reports go to files (children of a test included), named after the program.
  local log="log_path=$reports/report:log_exe_name=1"
  local failed=0
  ASAN_OPTIONS="$log" UBSAN_OPTIONS="$log" TSAN_OPTIONS="$log" \
    ctest --preset "$preset" --parallel "$(nproc)" | tee "$build/check-ctest.log" || failed=1

  # One line per distinct finding: the program, then the sanitizer's summary;
  # from the report files, and from the tests' output (gcc's UndefinedBehaviorSanitizer
  # writes there whatever log_path says).
  local findings
  findings="$( {
    if compgen -G "$reports/report*" >/dev/null; then
      grep -H '^SUMMARY:' "$reports"/report* | sed -E 's|^.*/report\.([^.]+)\.[0-9]+:SUMMARY: |\1: |'
    fi
    awk '/^[0-9]+\/[0-9]+ Testing: /{test=$3} /^SUMMARY: [A-Za-z]+Sanitizer/{sub(/^SUMMARY: /, ""); print test ": " $0}' \
      "$build/Testing/Temporary/LastTest.log"
  } | sort -u)"
  if [ -n "$findings" ]; then
    while IFS= read -r line; do summary+=("$kind: $line"); done <<<"$findings"
    echo "check: $kind: reports in $reports and $build/Testing/Temporary/LastTest.log"
    status=1
  fi
  if [ "$failed" -ne 0 ]; then
    summary+=("$kind: $(grep -E 'tests passed|tests failed' "$build/check-ctest.log" | tail -n 1)")
    status=1
  fi
}

for kind in "${kinds[@]}"; do
  case "$kind" in
    asan) check asan asan-ubsan "$root/build-asan" all ;;
    tsan) check tsan tsan "$root/build-tsan" tests ;;
    *) echo "check: unknown kind '$kind' (asan, tsan)" >&2; exit 2 ;;
  esac
done

echo "check: ${kinds[*]} in $((SECONDS - started)) s"
if [ ${#summary[@]} -eq 0 ]; then
  echo "check: no findings"
else
  echo "check: findings:"
  printf '  %s\n' "${summary[@]}"
fi
exit "$status"
