#!/usr/bin/env bash
# Configures and builds everything into build/ (QOV_BUILD_DIR elsewhere).
# QOV_JOBS limits the parallel compile jobs (default: every core).
# QOV_WERROR=ON (what CI sets) turns warnings into errors; a folder configured
# before with another value is configured again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QOV_BUILD_DIR:-$root/build}"
options=()
if [ -n "${QOV_WERROR:-}" ]; then options+=("-DQOV_WERROR=$QOV_WERROR"); fi
bash "$root/tools/configure.sh" default "$build" "${options[@]}"
cmake --build "$build" --parallel "${QOV_JOBS:-$(nproc)}"
