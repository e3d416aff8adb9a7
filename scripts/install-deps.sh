#!/usr/bin/env bash
# Installs every Debian package the project needs. Runs apt only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-serialport-dev libqt6serialport6
  sqlite3 libsqlite3-dev
  libboost-locale-dev gettext
  libxlsxwriter-dev libcsv-dev python3-openpyxl
  qt6-charts-dev libqt6opengl6-dev
  libgensio-dev ser2net
  googletest libgtest-dev libgmock-dev
  xvfb xauth
  fonts-wqy-microhei
  libcsv-dev
  ccache
  dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
