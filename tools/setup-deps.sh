#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# when any of them is missing. Recommended packages are not installed, so
# each package a file comes from is named here: POV-Ray's include files
# (colors.inc, textures.inc), which every scene includes, are only a
# recommendation of povray.
set -e
PACKAGES="build-essential cmake pkg-config libsdl2-dev libfreetype-dev libpng-dev
libgtest-dev libgmock-dev fonts-terminus-otb povray povray-includes xvfb xdotool
python3 python3-ezdxf clang libclang-rt-14-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
