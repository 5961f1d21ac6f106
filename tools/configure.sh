#!/usr/bin/env bash
# configure.sh <preset> <build dir> [-DNAME=VALUE ...]
# Configures <build dir> from a preset of CMakePresets.json when it is not
# configured yet, or when one of the given values differs from its cache, so
# a build folder made earlier without an option gets it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="$1"
build="$2"
shift 2

needed=0
cache="$build/CMakeCache.txt"
if [ ! -f "$build/build.ninja" ] || [ ! -f "$cache" ]; then
  needed=1
else
  for definition in "$@"; do
    name="${definition#-D}"
    value="${name#*=}"
    name="${name%%=*}"
    name="${name%%:*}"
    cached="$(sed -n "s/^$name:[A-Z]*=//p" "$cache")"
    if [ "$cached" != "$value" ]; then
      echo "configure: $name is '$cached' in $build, wants '$value'"
      needed=1
    fi
  done
fi

if [ "$needed" -eq 1 ]; then
  cd "$root"
  cmake --preset "$preset" -B "$build" "$@"
fi
