#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need. Idempotent and quiet when all
# packages are already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev libqt6sql6-ibase libqt6sql6-odbc qt6-base-dev-tools
  libfbclient2 firebird3.0-server-core firebird3.0-utils firebird-dev
  libpugixml-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev openssl
  libxml2-dev libxml2-utils libxmlsec1-dev libxmlsec1-openssl
  zlib1g-dev libpcre2-dev libjpeg-dev libpng-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev googletest libxml2-dev
  unixodbc-dev tdsodbc
  fonts-dejavu-core poppler-utils qt6-translations-l10n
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
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
