#!/usr/bin/env bash
# Installs, when run as root, the Debian packages that the build, the tests and
# the tool need and that are not there yet. Sourced by the other scripts.
vantelle_packages=(
  cmake ninja-build pkg-config g++ clang git libgtest-dev googletest libbenchmark-dev zlib1g-dev
  libboost1.81-dev libcurl4-openssl-dev g++-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 xvfb xauth fonts-wqy-zenhei imagemagick procps iproute2 python3 nsis unzip nginx-light
  python3-yaml podman runc catatonit mmdebstrap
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
  vantelle_start_display
}

# Starts a virtual display of our own and points DISPLAY at it; its process id
# is left in VANTELLE_XVFB_PID. Xvfb picks a free number itself and writes it
# back (-displayfd), so that neither a stale lock file nor another program's
# display, whose socket may live on without its file, is ever taken for ours.
vantelle_start_display() {
  local number_file number=
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  VANTELLE_XVFB_PID=$!
  for _ in $(seq 100); do
    number=$(tr -dc '0-9' <"$number_file")
    [ -n "$number" ] && grep -q $'\n' "$number_file" && break
    number=
    kill -0 "$VANTELLE_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "no display could be started" >&2
    return 1
  fi
  export DISPLAY=:$number
  xdpyinfo >/dev/null 2>&1
}
