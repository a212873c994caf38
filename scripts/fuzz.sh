#!/usr/bin/env bash
# Builds the fuzz targets with clang for libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer
# on) and runs each for a number of seconds, starting from its seed corpus. An input that takes
# more than 10 seconds counts as a hang and is a finding.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target names, default all]
set -euo pipefail
cd -- "$(dirname -- "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do
    corpus=${corpus%/}
    targets+=("${corpus##*/}")
  done
fi

# libFuzzer comes with the compiler's run-time libraries, named after its major version.
scripts/setup.sh clang
clang_major=$(clang --version | sed -nE 's/.*clang version ([0-9]+)\..*/\1/p' | head -n 1)
scripts/setup.sh "libclang-rt-$clang_major-dev"

build="build-fuzz"
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  -DPHONEGEN_LIBFUZZER=ON -DPHONEGEN_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  # New inputs go to a working corpus in the build folder; the committed seeds stay as they are.
  work="$build/corpus/$t"
  artifacts="$build/artifacts/$t/"
  mkdir -p "$work" "$artifacts"
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  echo "== fuzz_$t for ${seconds}s"
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "${dict[@]}" "$work" "fuzz/corpus/$t" || status=1
done
exit $status
