#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ (its own build directory, with
# AddressSanitizer and UndefinedBehaviorSanitizer, without the window; warnings are not
# errors there, as the project's warning set is tuned for GCC) and runs each for
# SECONDS seconds (default 60) on its seed corpus in fuzz/corpus/NAME. New inputs that the
# fuzzer finds go to build-fuzz/corpus/NAME, a failing input to build-fuzz/crashes/.
# Usage: fuzz/run.sh [SECONDS] [NAME...]   (names: exchange convert reorder codepage store
# rewrite; all when none is given). Not part of the test command.
# Needs clang and libclang-rt-14-dev (the fuzzer and sanitizer runtimes): installed when
# missing, as scripts/setup.sh installs the project's packages.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
names=("$@")
((${#names[@]})) || names=(exchange convert reorder codepage store rewrite)

bash scripts/install_missing.sh clang libclang-rt-14-dev

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache
                                          -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQINGHE_FUZZ=ON -DQINGHE_GUI=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${names[@]/#/fuzz_}"

mkdir -p build-fuzz/crashes
failed=()
for name in "${names[@]}"; do
  echo "== fuzz_$name, $seconds s"
  mkdir -p "build-fuzz/corpus/$name"
  log="build-fuzz/fuzz_$name.log"
  status=0
  build-fuzz/fuzz/"fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/crashes/$name-" "build-fuzz/corpus/$name" "fuzz/corpus/$name" \
    >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|.*broken:|Test unit written)' "$log" || true
  ((status == 0)) || failed+=("$name")
done
if ((${#failed[@]})); then
  echo "Failed: ${failed[*]} (inputs in build-fuzz/crashes/)"
  exit 1
fi
echo "No failure."
