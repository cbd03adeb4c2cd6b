#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and benchmarks with.
# Idempotent: when everything is present it prints nothing and changes nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libjbig-dev jbigkit-bin
  libsqlite3-dev
  libgs-dev ghostscript libpng-dev libjpeg-dev
  libcairo2-dev libfreetype-dev libfontconfig-dev fonts-liberation2
  libusb-1.0-0-dev
  libglib2.0-dev libsystemd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  netpbm
  libcups2-dev cups-daemon cups-client cups-filters
  libgtkmm-4.0-dev libnotify-dev nlohmann-json3-dev adwaita-icon-theme
  libcli11-dev scdoc libpaper-dev patchelf
  xvfb xauth xdotool x11-utils imagemagick
)
if [ "${MARVO_BENCH_DEPS:-0}" = 1 ]; then
  # Only the side-by-side benchmarks need the reference toolchain.
  packages+=(printer-driver-foo2zjs poppler-utils hyperfine linux-perf)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
