#!/usr/bin/env bash
# Runs the whole test suite several rounds in a row on a busy machine: eight processes that only burn the processor
# run beside `ctest -j 8` for as long as the rounds last, as the suite meets a shared or loaded machine. Every round
# must pass whole; the script ends with the first round's failure status, after printing each round's result and the
# slowest entries. Builds first, as scripts/test.sh does.
#
#   bash scripts/rodadas-carga.sh [rounds (3)] [busy processes (8)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBREXA_BUILD_DIR:-$root/build}
rodadas=${1:-3}
ocupados=${2:-8}
"$root/scripts/deps.sh"

export QT_QPA_PLATFORM=offscreen
. "$root/scripts/compilacao.sh"
cmake --build "$build" -j "$jobs"

carga=()
encerra_carga() {
  [ ${#carga[@]} -eq 0 ] || kill "${carga[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap encerra_carga EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$ocupados"); do
  (while :; do :; done) &
  carga+=($!)
done

cd "$build"
status=0
for rodada in $(seq "$rodadas"); do
  log="$build/rodada-carga-$rodada.log"
  inicio=$(date +%s)
  rc=0
  ctest --output-on-failure -j 8 >"$log" 2>&1 || rc=$?
  resumo=$(grep -E '^[0-9]+% tests passed' "$log" || echo "sem resumo do ctest")
  echo "Rodada $rodada de $rodadas: status $rc, $(( $(date +%s) - inicio )) s, $resumo (saída em $log)"
  # The five slowest entries of the round, as ctest timed them.
  grep -E '^ *[0-9]+/[0-9]+ Test +#' "$log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' |
    sort -rn | head -5 | sed 's/^/    /'
  grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|Not Run|SEGFAULT|Subprocess aborted)\)' "$log" || true
  [ "$rc" -eq 0 ] || [ "$status" -ne 0 ] || status=$rc
done
exit "$status"
