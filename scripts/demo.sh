#!/usr/bin/env bash
# Sets up and runs the update task on the embedded Firebird database: installs dependencies, builds, creates a
# fresh demo workspace (database, configuration, NF-e files) and runs the task unattended as the user DEMO.
# With a display the windows show (close the program when done); without one it runs headless and ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBREXA_BUILD_DIR:-$root/build}
workspace=${OMBREXA_DEMO_DIR:-$root/demo}
"$root/scripts/deps.sh"

. "$root/scripts/compilacao.sh"
cmake --build "$build" -j "$jobs" --target ombrexa ombrexa-demo

programa="$build/main"
"$build/ferramentas/ombrexa-demo" prepara "$workspace" "$programa" "${OMBREXA_DEMO_NOTAS:-6}"

export FIREBIRD="$build/firebird"
export OMBREXA_CHAVE="$workspace/ombrexa.key"
echo "Executando: ombrexa /USU=DEMO /SEN=DEMO /AUT=S"
(cd "$workspace" && "$programa/ombrexa" /USU=DEMO /SEN=DEMO /AUT=S) || status=$?
echo
"$build/ferramentas/ombrexa-demo" resumo "$workspace"
echo "Dois arquivos vão para XMLNaoLidos de propósito: arquivo-quebrado.xml, um XML cortado a um terço do tamanho (a linha"
echo "\"NF: 0000000000/Erro: XML [arquivo-quebrado.xml]: Erro ao montar Nota\"), e sem-nota-de-entrada.xml, a nota 9999"
echo "sem nota de entrada no banco com a sua chave de acesso (a linha \"NF: 0000009999/Erro: XML [...] foi ignorado ...\")."
exit "${status:-0}"
