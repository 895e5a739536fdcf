#!/usr/bin/env bash
# Fuzzes the NF-e readers through the update task's path (text decoding, then CarregaNotaDoXML) with libFuzzer,
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, seeded with the test fixtures of one layout.
#
#   scripts/fuzz_leitores.sh <400|310|200> [seconds, default 600]
#   scripts/fuzz_leitores.sh cobertura
#
# Builds into build-fuzz/ (Clang; installs clang when missing), keeps the grown corpus in build-fuzz/corpus-<layout>
# and writes the crash/leak/timeout inputs there as well. An input slower than one second counts as a finding.
# At the end it prints the edges reached in each reader file (nfe/leitor*.cpp); sanitizer checks count as edges, so
# these figures are lower than the branch coverage. "cobertura" builds a source-coverage copy into build-fuzz-cov/,
# runs every grown corpus through it once and prints the branch coverage of each reader file (llvm-cov).
set -euo pipefail
layout=${1:?layout: 400, 310, 200 or cobertura}
seconds=${2:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$layout" = cobertura ]; then
  out="$root/build-fuzz-cov"
  flags="-fprofile-instr-generate -fcoverage-mapping"
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DOMBREXA_FUZZ=ON "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags" >/dev/null
  cmake --build "$out" -j"${FUZZ_BUILD_JOBS:-3}" --target fuzz_nfe_reader
  todos="$out/corpus"
  rm -rf "$todos" "$out"/perfil-*.profraw
  mkdir -p "$todos"
  for c in "$root"/build-fuzz/corpus-*; do cp -f "$c"/* "$todos"/ 2>/dev/null || true; done
  find "$root/tests/fixtures/amostras/nfe" "$root/tests/nfe" -name '*.xml' -exec cp -f {} "$todos"/ \;
  find "$todos" -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'slow-unit-*' | xargs -r rm -f
  (cd "$out" && LLVM_PROFILE_FILE="$out/perfil-%p.profraw" ./tests/nfe/fuzz_nfe_reader "$todos" -runs=0 >/dev/null 2>&1)
  llvm-profdata merge -sparse "$out"/perfil-*.profraw -o "$out/perfil.profdata"
  llvm-cov report "$out/tests/nfe/fuzz_nfe_reader" -instr-profile="$out/perfil.profdata" \
    "$root"/nfe/leitor_v400.cpp "$root"/nfe/leitor_v310.cpp "$root"/nfe/leitor_v200.cpp "$root"/nfe/leitor_comum.cpp \
    "$root"/nfe/leitor_comum.h
  exit 0
fi
case "$layout" in
  400) versao='4\.00' ;;
  310) versao='3\.10' ;;
  200) versao='(2\.00|1\.10)' ;;
  *) echo "layout desconhecido: $layout (400, 310, 200 ou cobertura)" >&2; exit 2 ;;
esac
out="$root/build-fuzz"

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang llvm >/dev/null
fi

san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DOMBREXA_FUZZ=ON "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_C_FLAGS=$san" >/dev/null
cmake --build "$out" -j"${FUZZ_BUILD_JOBS:-3}" --target fuzz_nfe_reader

# Seeds: every fixture document of the layout (the published samples, the reader fixtures, the group documents).
corpus="$out/corpus-$layout"
mkdir -p "$corpus"
grep -rlE --include='*.xml' "<(NFe|infNFe)[^>]*versao=\"$versao\"" "$root/tests/fixtures/amostras/nfe" \
  "$root/tests/nfe" | while read -r f; do cp -f "$f" "$corpus/semente-$(basename "$f")"; done

cd "$out"
status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./tests/nfe/fuzz_nfe_reader "$corpus" -dict="$root/tests/nfe/fuzz/nfe.dict" -max_total_time="$seconds" \
  -timeout=1 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$corpus/" \
  -print_final_stats=1 >"$out/fuzz-$layout.log" 2>&1 || status=$?
grep -E '^(stat::|Done|==[0-9]+==ERROR|SUMMARY)' "$out/fuzz-$layout.log" || tail -n 40 "$out/fuzz-$layout.log"
[ $status -ne 0 ] && { echo "fuzz $layout: achado (status $status), veja $out/fuzz-$layout.log" >&2; exit $status; }

# Coverage of the readers: one pass over the final corpus, edges per reader file.
./tests/nfe/fuzz_nfe_reader "$corpus" -runs=0 -print_coverage=1 2>&1 \
  | awk '/COVERED_FUNC|UNCOVERED_FUNC/ && /nfe\/leitor/ {
      for (i = 1; i <= NF; i++) if ($i == "edges:") { split($(i+1), e, "/"); }
      file = $NF; sub(/:.*/, "", file); sub(/.*\/nfe\//, "nfe/", file);
      if ($0 ~ /UNCOVERED_FUNC/) { tot[file] += 0; next }
      cov[file] += e[1]; tot[file] += e[2] }
    END { for (f in tot) printf "%s: %d/%d edges\n", f, cov[f], tot[f] }'
