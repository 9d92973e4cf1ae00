#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Idempotent:
# only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  qtbase5-dev qttools5-dev qttools5-dev-tools qtwebengine5-dev
  libqt5svg5-dev libquazip1-qt5-dev
  libobs-dev obs-studio libx11-dev libxtst-dev libfontconfig-dev
  libcpp-httplib-dev
  libqrencode-dev zbar-tools
  xvfb xauth libegl1 libgl1-mesa-dri xdotool imagemagick
  ffmpeg nginx-light libnginx-mod-rtmp
  pulseaudio pulseaudio-utils
  fonts-wqy-microhei fonts-noto-cjk fonts-noto-color-emoji
  procps ccache
  qttranslations5-l10n
  clang-14 libfuzzer-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
APT_OPTS=(-o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
$SUDO apt-get "${APT_OPTS[@]}" install "${missing[@]}"
# nginx is only used as a local RTMP test server; do not leave the system one running.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now nginx >/dev/null 2>&1 || true; fi
