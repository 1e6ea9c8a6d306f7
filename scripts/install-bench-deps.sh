#!/usr/bin/env bash
# Installs the Debian packages that only the benchmarks under bench/ need (peer tools run
# beside ours); the build and the tests never need them.
set -euo pipefail
# shellcheck source=install-deps.sh
source "$(dirname "${BASH_SOURCE[0]}")/install-deps.sh"
install_missing coinor-clp coinor-cbc glpk-utils python3-pulp time
