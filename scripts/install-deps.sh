#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, down to a minimal system
# (debootstrap --variant=minbase). Idempotent: only packages that are missing are installed, and
# with nothing missing it needs neither root nor the network.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  qtbase5-dev qttools5-dev qttools5-dev-tools qtwebengine5-dev
  libqt5svg5-dev libquazip1-qt5-dev
  libobs-dev obs-studio libx11-dev libxtst-dev libfontconfig-dev
  libcpp-httplib-dev
  libqrencode-dev zbar-tools
  xvfb xauth libegl1 libgl1-mesa-dri xdotool imagemagick openbox
  ffmpeg nginx-light libnginx-mod-rtmp
  pulseaudio pulseaudio-utils
  fonts-dejavu-core fonts-wqy-microhei fonts-noto-cjk fonts-noto-color-emoji
  procps ccache
  qttranslations5-l10n
  # The sanitizer and libFuzzer runtimes are only recommended by clang, so name them.
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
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

explain() {
  cat >&2 <<EOF
These Debian packages are needed and not installed:
  ${missing[*]}
${1:-Installing them needs root.} Run as root (or ask your administrator to run):
  apt-get update && apt-get install --no-install-recommends ${missing[*]}
or run $0 again as root or as a user who may use sudo.
EOF
}

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    explain
    exit 1
  fi
  SUDO=(sudo)
fi

# A package's start-up script must not launch a system service (nginx would take port 80, and in a
# container nothing would ever stop it): an absent policy-rc.d means "allowed", so hold one during
# the install unless the system already has its own.
policy=/usr/sbin/policy-rc.d
own_policy=0
restore_policy() {
  if [ $own_policy -eq 1 ]; then "${SUDO[@]}" rm -f "$policy"; fi
}
trap restore_policy EXIT
if [ ! -e "$policy" ]; then
  if ! printf '#!/bin/sh\nexit 101\n' | "${SUDO[@]}" tee "$policy" >/dev/null ||
    ! "${SUDO[@]}" chmod 755 "$policy"; then
    explain
    exit 1
  fi
  own_policy=1
fi

APT_OPTS=(-o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q ||
  ! "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${APT_OPTS[@]}" install "${missing[@]}"; then
  explain "The installation failed (apt-get's messages are above)."
  exit 1
fi

# nginx is only our local RTMP test server: keep the system one from starting at boot too.
if [[ " ${missing[*]} " == *" nginx-light "* ]]; then
  if command -v systemctl >/dev/null 2>&1; then
    "${SUDO[@]}" systemctl disable --now nginx >/dev/null 2>&1 || true
  fi
  if command -v update-rc.d >/dev/null 2>&1; then
    "${SUDO[@]}" update-rc.d nginx disable >/dev/null 2>&1 || true
  fi
fi
