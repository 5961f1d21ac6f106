#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QOV_BUILD_DIR:-$root/build}"
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh"
program="$build/bin/ztnv7"
if [ ! -x "$program" ]; then
  echo "The libraries and tests are built; the program itself (ztnv7) is not built yet."
  exit 0
fi
exec "$program" "$@"
