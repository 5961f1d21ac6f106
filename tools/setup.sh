#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: only missing packages are installed, and the package lists are
# refreshed once, only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
  # the welcome pages' web view
  qt6-webengine-dev
  qt6-l10n-tools qt6-translations-l10n libgl-dev
  # logging, archives
  liblog4cplus-dev libminizip-dev zlib1g-dev
  # images, metadata, colour, lens data
  libjpeg62-turbo-dev libtiff-dev libraw-dev libexiv2-dev liblcms2-dev
  libpng-dev libdeflate-dev
  liblensfun-dev liblensfun-data-v1
  libglib2.0-dev
  # sanitizer builds and fuzz targets (tools/check.sh, tools/fuzz.sh): clang,
  # its sanitizer and libFuzzer runtimes, llvm-symbolizer for the reports
  clang libclang-rt-14-dev llvm
  # tests and benchmarks; LibRaw's and libjpeg-turbo's own tools are the references
  # of the raw brightness test and the raw and JPEG benchmarks
  libbenchmark-dev xvfb xauth fonts-roboto fonts-open-sans fonts-quicksand
  # the photo host plug-in's own windows (plain Xlib and Xft), its UUIDs
  libx11-dev libxft-dev uuid-dev
  libraw-bin libjpeg-turbo-progs
  # the raw benchmark's 8 MP CR2 (/usr/share/doc/rawtran/IMG_5952.CR2)
  rawtran-doc
  # the print tests read the printed PDF files back (pdfinfo, pdfimages, pdftoppm)
  poppler-utils
  # the catalogue host's preset reader in the preset writer's test
  lua5.4
  python3
  zip
  # generators of the engine data (film looks, grain, texture, leak and frame packs)
  python3-numpy python3-pil fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
