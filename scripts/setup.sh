#!/usr/bin/env bash
# Installs what Countproof needs to build, test and run on Debian 12.
# Idempotent and quiet when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qtbase5-dev qtdeclarative5-dev qtdeclarative5-dev-tools qtquickcontrols2-5-dev
  qtmultimedia5-dev libqt5charts5-dev libqt5sql5-sqlite
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtqml-models2
  qml-module-qtquick-controls qml-module-qtquick-controls2 qml-module-qtquick-templates2
  qml-module-qtquick-layouts qml-module-qtgraphicaleffects qml-module-qtquick-dialogs
  qml-module-qtcharts qml-module-qtmultimedia qml-module-qt-labs-settings qml-module-qttest
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg libsimdjson-dev
  fonts-roboto xvfb xauth libgl1-mesa-dri imagemagick libqt5svg5 xdotool desktop-file-utils
  python3 fonts-dejavu-core
  # reading the verification report back in its tests
  poppler-utils
  # SHA-256 of the recordings in the verification report
  libssl-dev
  # recordings written by other muxers, for the reader's tests
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
  gstreamer1.0-plugins-bad gstreamer1.0-libav
  # packaging: the .deb, its checks and its manual page
  dpkg-dev file lintian appstream help2man librsvg2-bin
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The pinned JavaScript libraries (bundled into the resources at build time).
stamp=node_modules/.countproof-stamp
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  echo "setup: npm ci"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  touch "$stamp"
fi
