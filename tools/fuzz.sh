#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang-16 (AddressSanitizer and UndefinedBehaviorSanitizer
# on) into build-fuzz/ (or $ZV_FUZZ_BUILD_DIR) and runs each one; tools/install-deps.sh --fuzz installs
# the compiler.
#
#   tools/fuzz.sh [--time SECONDS] [--jobs N] [harness...]
#
# Each harness runs SECONDS (default 10: the smoke run) from its seeds (made from the test tables and the
# conformance vectors) and the corpus it has grown in earlier runs (build-fuzz/corpus/<harness>/). N
# harnesses run at once (default 1). A crash, hang or out-of-memory input lands in
# build-fuzz/artifacts/<harness>/ and the script exits non-zero; each run's log is
# build-fuzz/logs/<harness>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=10
jobs=1
harnesses=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "tools/fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) harnesses+=("$1"); shift ;;
  esac
done

cc=${ZV_FUZZ_CC:-clang-16}
cxx=${ZV_FUZZ_CXX:-clang++-16}
if ! command -v "$cxx" >/dev/null; then
  echo "tools/fuzz.sh: $cxx not found; run tools/install-deps.sh --fuzz" >&2
  exit 1
fi
# libstdc++ 12 offers std::expected only to compilers that announce C++20 concepts in full; clang-16 has what
# it needs but still announces the draft's value.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only"
flags+=" -U__cpp_concepts -D__cpp_concepts=202002L"
# Sized deallocation, which g++ has by default and clang-16 only on request.
flags+=" -fsized-deallocation"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF -DZV_BUILD_FUZZ=ON \
  ${ZV_FUZZ_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target zv_fuzzers --parallel "$(nproc)"

shared=$(sed -n 's/^ZV_SHARED_DIR:PATH=//p' "$build/CMakeCache.txt")
rm -rf "$build/seeds"
"$build/fuzz/zv_fuzz_seeds" "$shared/conformance" "$root/fuzz/seeds" "$build/seeds"

all=(url_parser_fuzz url_pattern_fuzz shared_record_fuzz vault_blob_fuzz signout_marker_fuzz http_reply_fuzz
     bridge_message_fuzz installer_name_fuzz update_base64_fuzz image_decoder_fuzz)
for extra in "$build"/fuzz/*_fuzz; do
  name=$(basename "$extra")
  [[ " ${all[*]} " == *" $name "* ]] || all+=("$name")
done
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all[@]}")

# Inputs long enough for the nesting the bridge and the reply reader must bound; short ones elsewhere.
max_len() {
  case "$1" in
    bridge_message_fuzz|http_reply_fuzz|shared_record_fuzz) echo 262144 ;;
    *) echo 8192 ;;
  esac
}

source "$root/tools/sanitizer-env.sh"
mkdir -p "$build/logs"
run_one() {
  local name=$1
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
  local seeds=()
  [ -d "$build/seeds/$name" ] && seeds=("$build/seeds/$name")
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$name")" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" "$build/corpus/$name" "${seeds[@]}" \
    >"$build/logs/$name.log" 2>&1
}

failed=()
pids=()
names=()
finish() {
  local k=$1
  if wait "${pids[$k]}"; then
    echo "fuzz ${names[$k]}: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/${names[$k]}.log" | tail -1 | awk '{print $2}') runs, $(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$build/logs/${names[$k]}.log" | tail -1), no crash"
  else
    echo "fuzz ${names[$k]}: FAILED (see $build/logs/${names[$k]}.log and $build/artifacts/${names[$k]}/)"
    grep -E '^==[0-9]+==ERROR|SUMMARY|Test unit written' "$build/logs/${names[$k]}.log" | head -5 || true
    failed+=("${names[$k]}")
  fi
}
for name in "${harnesses[@]}"; do
  if [ ! -x "$build/fuzz/$name" ]; then
    echo "tools/fuzz.sh: no harness $name" >&2
    exit 2
  fi
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  if [ ${#pids[@]} -ge "$jobs" ]; then
    finish 0
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
while [ ${#pids[@]} -gt 0 ]; do
  finish 0
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
done
echo "$(( ${#harnesses[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
