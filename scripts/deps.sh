#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need. Idempotent and quiet when all
# packages are already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git util-linux
  qt6-base-dev libqt6sql6-ibase libqt6sql6-odbc qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
  libfbclient2 firebird3.0-server-core firebird3.0-utils firebird-dev firebird3.0-server
  libpugixml-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev openssl
  libxml2-dev libxml2-utils libxmlsec1-dev libxmlsec1-openssl xmlsec1
  zlib1g-dev libpcre2-dev libjpeg-dev libpng-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev googletest
  unixodbc-dev tdsodbc
  fonts-dejavu-core poppler-utils qt6-translations-l10n unzip
  xvfb libxcb1-dev libfaketime openbox xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# The Firebird server package would start a system service on install. The tests start servers of their own on
# other ports, and a dealership enables the service deliberately, so nothing is started here: a policy that refuses
# service starts is put in place for the install unless the machine already has one.
policy=/usr/sbin/policy-rc.d
own_policy=""
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  own_policy=1
fi
status=0
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || status=$?
[ -n "$own_policy" ] && $SUDO rm -f "$policy"
exit $status
