#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Runs as root (or through sudo) on Debian 12; packages already there are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6xml6 libqt6network6
  libicu-dev
  libqt6printsupport6 zlib1g-dev
  libssl-dev ca-certificates
  firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 procps
  xvfb xauth qt6-translations-l10n fonts-liberation2
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "setup: every package is installed"
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# The Firebird server package must not start a service or ask for a password here;
# the test scripts start their own server instance.
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
