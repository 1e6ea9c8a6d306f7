#!/usr/bin/env bash
# Builds everything and runs every test: a plain pass, then a pass under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESMO_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESMO_WERROR=ON -DKESMO_SANITIZE=ON
cmake --build build-san -j "$jobs"
# The nonlinear solvers are opened with dlopen; sanitizers misread such a module's dynamic
# TLS at the leak check unless __tls_get_addr is left alone. A failed allocation answers as
# in a plain build (the start-up pool search asks for more than the machine has), and a
# cap keeps that search from poisoning gigabytes of shadow memory at every step.
ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0:allocator_may_return_null=1:max_allocation_size_mb=4096 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
  ctest --test-dir build-san --output-on-failure -j "$jobs"
