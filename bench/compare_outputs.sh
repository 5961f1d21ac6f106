#!/usr/bin/env bash
# Runs the programs of a build that write images, with fixed arguments, into a
# temporary folder, and prints one sha256 per output file, then the figures of
# the film-look end-to-end run and of the preview-burst benchmarks, and the
# peak resident memory of the film-look run and of a save of the same 24 MP
# JPEG. Two builds whose changes leave the pixels alone print the same hashes;
# the figures are medians and vary with the machine's load.
#
# Every image is made twice; a hash that differs between the two runs of the
# same build is printed with "NOT DETERMINISTIC" (the second hash follows).
# Older builds stamped the colour profiles they made with the second they
# were made; such a profile ends up in a saved file's bytes and in the render
# source's content id, which seeds the grain. --fixed-clock pins time() (a
# preloaded shim, built with cc) so those builds' outputs compare too.
#
# Usage: bench/compare_outputs.sh [--runs N] [--fixed-clock] [--keep] <build dir>
#   --runs N       timed runs of the film-look end-to-end program and of each
#                  preview-burst benchmark, and measured runs of the memory
#                  figures (default 5, 3 and 3); figures are medians.
#   --fixed-clock  time() returns one fixed date while the images are made
#                  (the timed runs keep the real clock).
#   --keep         keeps the temporary folder and prints its path.
# Programs are looked up by their current names first, then by their former
# names (w1_film, bench_previewBurstReal, bench_previewBurst), in build/tools/bin,
# build/bench/bin and build/bench, so older builds can be compared too.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=""
keep=0
fixed_clock=0
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --fixed-clock) fixed_clock=1; shift ;;
    -h|--help) sed -n '2,25p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
if [ -z "$build" ] || [ ! -d "$build" ]; then
  echo "usage: $0 [--runs N] [--fixed-clock] [--keep] <build dir>" >&2
  exit 2
fi
build="$(cd "$build" && pwd)"
photos="$root/tests/data/photos"

work="$(mktemp -d "${TMPDIR:-/tmp}/qov_compare_outputs.XXXXXX")"
if [ "$keep" = 1 ]; then
  echo "outputs kept in $work"
else
  trap 'rm -rf "$work"' EXIT
fi
# A private home: the programs never see the user's presets, packs or settings.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/home/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The first program found among the names given, in the folders programs are built into.
program() {
  local name folder
  for name in "$@"; do
    for folder in tools/bin bench/bin bench; do
      if [ -x "$build/$folder/$name" ]; then
        echo "$build/$folder/$name"
        return 0
      fi
    done
  done
  return 1
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) printf "%.1f\n", v[(NR + 1) / 2];
                   else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Milliseconds one command takes, its output sent to a log.
time_ms() {
  local log="$1" start end
  shift
  start=$EPOCHREALTIME
  "$@" >>"$log" 2>&1
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", (e - s) * 1000 }'
}

# Peak resident memory of one command in MiB (/usr/bin/time's %M, in KiB), its output sent to a log.
peak_mib() {
  local log="$1"
  shift
  /usr/bin/time -f %M -o "$work/peak.txt" "$@" >>"$log" 2>&1
  awk '{ printf "%.1f\n", $1 / 1024 }' "$work/peak.txt"
}

# The input of the film-look run: a 6000 x 4000 JPEG (q95) with the EXIF of a real photo, made
# the same way on every run (Pillow, as the engine data generators use). That EXIF says
# orientation 8 (a quarter turn); the second file is the same picture with orientation 1.
make_input() {
  /usr/bin/python3 - "$photos/canon_powershot_a85_orient8.jpg" "$1" "$2" <<'EOF'
import sys
from PIL import Image
source = Image.open(sys.argv[1])
exif = source.info.get("exif", b"")
picture = source.convert("RGB").resize((6000, 4000), Image.Resampling.BILINEAR)
picture.save(sys.argv[2], "JPEG", quality=95, exif=exif)
upright = source.getexif()
upright[0x0112] = 1
picture.save(sys.argv[3], "JPEG", quality=95, exif=upright.tobytes())
EOF
}

# A time() that always answers 14 November 2023, 22:13:20 UTC.
fixed_clock_shim() {
  printf '#include <time.h>\ntime_t time(time_t *t) { if (t) *t = 1700000000; return 1700000000; }\n' \
    >"$work/fixedClock.c"
  cc -shared -fPIC -o "$work/fixedClock.so" "$work/fixedClock.c"
}

# Makes every image into folder $1; prints "<name> <sha256>" lines.
make_images() {
  local out="$1" exe
  mkdir -p "$out"
  if [ "$fixed_clock" = 1 ]; then
    export LD_PRELOAD="$work/fixedClock.so"
  fi
  if exe=$(program film_look_end_to_end w1_film); then
    "$exe" "$work/input-24mp.jpg" "$out/film_look_end_to_end.jpg" >>"$work/log.txt" 2>&1 ||
      echo "film_look_end_to_end failed" >&2
    "$exe" --whole "$work/input-24mp.jpg" "$out/film_look_end_to_end-whole.jpg" >>"$work/log.txt" 2>&1 ||
      echo "film_look_end_to_end --whole failed" >&2
  fi
  if exe=$(program film_preset_render); then
    "$exe" "$photos/canon_eos_6d_linear.dng" KodakTriX400 "$out/film_preset_render-KodakTriX400.jpg" \
      >>"$work/log.txt" 2>&1 || echo "film_preset_render failed" >&2
    "$exe" "$work/input-24mp.jpg" KodakTriX400 "$out/film_preset_render-24mp-KodakTriX400.jpg" \
      >>"$work/log.txt" 2>&1 || echo "film_preset_render of the 24 MP JPEG failed" >&2
    "$exe" "$work/input-24mp-upright.jpg" KodakTriX400 "$out/film_preset_render-24mp-upright-KodakTriX400.jpg" \
      >>"$work/log.txt" 2>&1 || echo "film_preset_render of the upright 24 MP JPEG failed" >&2
    "$exe" "$work/input-24mp.jpg" KodakTriX400 "$out/film_preset_render-24mp-KodakTriX400-16bit.tif" \
      >>"$work/log.txt" 2>&1 || echo "film_preset_render of the 24 MP JPEG to a TIFF failed" >&2
    "$exe" "$photos/flower_rgb16_small.tif" KodakTriX400 "$out/film_preset_render-tiff16-KodakTriX400.tif" \
      >>"$work/log.txt" 2>&1 || echo "film_preset_render of the 16-bit TIFF failed" >&2
  fi
  if exe=$(program film_contact_sheet); then
    "$exe" -o "$out/film_contact_sheet.png" >>"$work/log.txt" 2>&1 || echo "film_contact_sheet failed" >&2
    "$exe" --grain -o "$out/film_contact_sheet-grain.png" >>"$work/log.txt" 2>&1 ||
      echo "film_contact_sheet --grain failed" >&2
  fi
  if exe=$(program preset_contact_sheet); then
    "$exe" -o "$out/preset_contact_sheet.png" >>"$work/log.txt" 2>&1 || echo "preset_contact_sheet failed" >&2
  fi
  unset LD_PRELOAD
  (cd "$out" && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs -r sha256sum | awk '{ print $2, $1 }')
}

echo "build: $build"
for pair in "film look end to end:film_look_end_to_end w1_film" "film preset render:film_preset_render" \
            "film contact sheet:film_contact_sheet" "preset contact sheet:preset_contact_sheet" \
            "preview burst, engine:bench_previewBurstEngine bench_previewBurstReal" \
            "preview burst, scheduler:bench_previewBurstScheduler bench_previewBurst"; do
  # shellcheck disable=SC2086
  printf '  %-26s %s\n' "${pair%%:*}" "$(program ${pair#*:} || echo 'not built')"
done

make_input "$work/input-24mp.jpg" "$work/input-24mp-upright.jpg"
echo
echo "input 6000 x 4000 JPEG: $(sha256sum "$work/input-24mp.jpg" | cut -d' ' -f1)"
echo "the same, upright: $(sha256sum "$work/input-24mp-upright.jpg" | cut -d' ' -f1)"
echo
if [ "$fixed_clock" = 1 ]; then
  fixed_clock_shim
  echo "outputs (sha256; time() fixed while they are made)"
else
  echo "outputs (sha256)"
fi
make_images "$work/first" >"$work/first.txt"
make_images "$work/second" >"$work/second.txt"
LC_ALL=C join -a1 -a2 -e missing -o 0,1.2,2.2 "$work/first.txt" "$work/second.txt" |
  while read -r name first second; do
    if [ "$first" = "$second" ]; then
      printf '  %-44s %s\n' "$name" "$first"
    else
      printf '  %-44s %s NOT DETERMINISTIC (second run %s)\n' "$name" "$first" "$second"
    fi
  done

echo
echo "figures (medians; wall time depends on the machine's load, $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg))"
if exe=$(program film_look_end_to_end w1_film); then
  n="${runs:-5}"
  for mode in banded whole; do
    args=()
    [ "$mode" = whole ] && args=(--whole)
    # One run first, so the input and the engine data are in the page cache.
    time_ms "$work/log.txt" "$exe" "${args[@]}" "$work/input-24mp.jpg" "$work/timed.jpg" >/dev/null
    for _ in $(seq "$n"); do
      time_ms "$work/log.txt" "$exe" "${args[@]}" "$work/input-24mp.jpg" "$work/timed.jpg"
    done | median | xargs printf "  film look end to end (24 MP JPEG -> JPEG q90), $mode: %s ms wall, median of $n runs\n"
  done
fi
if [ -x /usr/bin/time ]; then
  n="${runs:-3}"
  if exe=$(program film_look_end_to_end w1_film); then
    for mode in banded whole; do
      args=()
      [ "$mode" = whole ] && args=(--whole)
      for _ in $(seq "$n"); do
        peak_mib "$work/log.txt" "$exe" "${args[@]}" "$work/input-24mp.jpg" "$work/timed.jpg"
      done | median | xargs printf "  film look end to end, $mode: %s MiB peak resident, median of $n runs\n"
    done
  fi
  if exe=$(program film_preset_render); then
    for _ in $(seq "$n"); do
      peak_mib "$work/log.txt" "$exe" "$work/input-24mp.jpg" KodakTriX400 "$work/saved.jpg"
    done | median | xargs printf "  film preset render (save of the 24 MP JPEG, turned by orientation 8): %s MiB peak resident, median of $n runs\n"
    for _ in $(seq "$n"); do
      peak_mib "$work/log.txt" "$exe" "$work/input-24mp-upright.jpg" KodakTriX400 "$work/saved.jpg"
    done | median | xargs printf "  film preset render (save of the upright 24 MP JPEG): %s MiB peak resident, median of $n runs\n"
  fi
fi
if exe=$(program bench_previewBurstEngine bench_previewBurstReal); then
  echo "  preview burst through the engine ($(basename "$exe") 100 5 2 ${runs:-3}):"
  "$exe" 100 5 2 "${runs:-3}" 2>>"$work/log.txt" | sed 's/^/    /'
fi
if exe=$(program bench_previewBurstScheduler bench_previewBurst); then
  echo "  preview burst through the scheduler, simulated render ($(basename "$exe") 100 5 30 ${runs:-3}):"
  "$exe" 100 5 30 "${runs:-3}" 2>>"$work/log.txt" | sed 's/^/    /'
fi
