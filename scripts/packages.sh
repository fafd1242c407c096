# Installs the Debian packages named as arguments when they are missing:
# with apt-get when run as root, otherwise it prints the command to run
# (with sudo where there is sudo, else the apt-get to run as root).
# Sourced by the other scripts.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
      echo "Installing failed (see above). Once the cause is mended, run this, then the command again:"
      echo "  apt-get update && apt-get install -y ${missing[*]}"
      return 1
    fi
  elif command -v sudo >/dev/null 2>&1; then
    echo "Some Debian packages are missing. Run this, then run the command again:"
    echo "  sudo apt-get install -y ${missing[*]}"
    return 1
  else
    echo "Some Debian packages are missing, and there is no sudo here. Run this as root"
    echo "(for example after su), then run the command again:"
    echo "  apt-get install -y ${missing[*]}"
    return 1
  fi
}

# Packages to build talvor, and those the whole build and its tests need (the
# Python module and its tests among them; scipy only for the Python benchmark
# and the tests' reference computations).
TALVOR_PACKAGES=(g++ cmake ninja-build libcli11-dev nlohmann-json3-dev libeigen3-dev libtbb-dev libsleef-dev)
TEST_PACKAGES=(g++ cmake ninja-build libcli11-dev nlohmann-json3-dev libeigen3-dev libtbb-dev libsleef-dev libgtest-dev libbenchmark-dev qt6-base-dev fonts-dejavu-core
               pkgconf man-db desktop-file-utils
               pybind11-dev python3-dev python3-numpy python3-matplotlib python3-pytest python3-scipy python3-mpmath
               emscripten nodejs chromium chromium-driver python3-selenium)
# The web page's build (scripts/web.sh): emscripten, and node with npm for
# the plotting library. Debian ships npm apart from nodejs; a nodejs that
# brings its own npm needs no second one.
WEB_PACKAGES=(cmake ninja-build nlohmann-json3-dev libeigen3-dev emscripten nodejs)
command -v npm >/dev/null 2>&1 || WEB_PACKAGES+=(npm)
