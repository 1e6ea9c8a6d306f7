#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run, and any further
# package names given as arguments. Sourced, it only defines install_missing.
set -euo pipefail

# Installs those of the named packages that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  packages=(
    build-essential cmake ninja-build pkg-config git python3
    libgtest-dev libgmock-dev libboost-dev
    coinor-libclp-dev coinor-libcbc-dev coinor-libipopt-dev coinor-libbonmin-dev
    coinor-clp coinor-cbc
    unixodbc-dev libsqliteodbc sqlite3
    libzip-dev libexpat1-dev
    qt6-base-dev qt6-svg-dev r-base-dev
    glpk-utils
  )
  install_missing "${packages[@]}" "$@"
fi
