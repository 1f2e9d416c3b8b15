#!/usr/bin/env bash
# Builds the libraries, qinghe-cli and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ (its own build directory; build/ is not
# touched) and runs their tests there. Any sanitizer report ends the test that made it,
# which then fails. The window is left out (-DQINGHE_GUI=OFF): the browser engine inside
# Qt WebEngine trips AddressSanitizer by itself (a new/delete size mismatch when a page is
# destroyed, and leaks at exit), in code that is not ours. Warnings are not errors here
# (the sanitizers make the compiler warn wrongly at times); the normal build is where
# warnings are errors.
# Run after scripts/setup.sh (or the README's test command) has installed the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache
                                          -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQINGHE_SANITIZE=ON -DQINGHE_GUI=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build-sanitize -j "$(nproc)"
export ASAN_OPTIONS=abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-sanitize
ctest --output-on-failure -j "$(nproc)"
