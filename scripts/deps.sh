#!/usr/bin/env bash
# Installs, when run as root, the Debian packages that the build, the tests and
# the tool need and that are not there yet. Sourced by the other scripts.
vantelle_packages=(
  cmake ninja-build pkg-config g++ clang git libgtest-dev googletest libbenchmark-dev zlib1g-dev
  libboost1.81-dev g++-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 xvfb xauth fonts-wqy-zenhei imagemagick procps python3
)

vantelle_install_missing() {
  local missing=() pkg
  for pkg in "${vantelle_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages (run as root to install them): ${missing[*]}" >&2
    return 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Gives the Windows programs a display: the user's own, or a virtual one.
vantelle_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n
  for n in 99 98 97 96; do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
      Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      VANTELLE_XVFB_PID=$!
      export DISPLAY=:$n
      for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
      done
    fi
  done
  echo "no display could be started" >&2
  return 1
}
