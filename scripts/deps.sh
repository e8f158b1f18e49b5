#!/usr/bin/env bash
# Installs the Debian packages that the build, the engine and the tests need.
# Idempotent: installs only what is missing. Needs root when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  # The layout check (scripts/check_format.sh).
  clang-format
  # The linker the build uses where present: it links the test programs
  # several times faster than the default one.
  mold
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev
  libmuparser-dev
  libluajit-5.1-dev liblua5.1-0-dev
  libsqlite3-dev
  libstb-dev
  libopenal-dev libsndfile1-dev
  zlib1g-dev libnoise-dev
  # The window and the pictures: SDL2 windows and input, OpenGL through
  # libepoxy on an EGL context (Mesa's llvmpipe renders without a GPU),
  # and an X server without a screen, with a key presser, for the window test.
  libsdl2-dev libx11-dev libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  xvfb xauth xdotool x11-apps
  libjsoncpp-dev
  libpcre2-dev
  libboost-graph-dev
  libtinyxml2-dev
  # The UI font: DejaVu Sans rendered through FreeType by tools/assets/font_maker.
  fonts-dejavu-core libfreetype-dev
  # Rigid bodies behind the physics layer.
  libbullet-dev
  # The scripts' HTTP requests (platform/http), HTTPS through OpenSSL.
  libcurl4-openssl-dev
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
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
