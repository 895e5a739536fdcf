#!/usr/bin/env bash
# Creates an empty Ombrexa database (dialect 3, page size 8192, UTF8 unless another character set is asked for) and
# applies the schema of db/firebird, file by file in name order, with Firebird's isql (package firebird3.0-utils).
#
#   ISC_USER=SYSDBA ISC_PASSWORD=... bash scripts/cria-banco.sh servidor:/var/lib/firebird/3.0/data/ombrexa.fdb
#   ISC_USER=SYSDBA ISC_PASSWORD=... bash scripts/cria-banco.sh --charset WIN1252 --collation WIN_PTBR /srv/ombrexa/ombrexa.fdb
#
# The database is named as conexao.dat names it: "host:/path", "host/port:/path", or a plain path for an embedded
# file. The user and password come from ISC_USER and ISC_PASSWORD, never from the command line (where other users
# of the machine could read them). The user must be allowed to create databases on the server.
# --charset gives the database's default character set (the texts of every table, e.g. WIN1252 or ISO8859_1, as
# older dealership databases keep them) and --collation its default collation (e.g. WIN_PTBR or PT_BR); the program
# itself always speaks UTF8 to the database, which converts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

uso() {
  echo "uso: ISC_USER=... ISC_PASSWORD=... $0 [--charset <conjunto de caracteres> [--collation <ordenação>]] <banco de dados>" >&2
  exit 2
}
charset=UTF8
collation=
while [ $# -gt 1 ]; do
  case "$1" in
    --charset) charset=${2:-}; shift 2 ;;
    --charset=*) charset=${1#*=}; shift ;;
    --collation) collation=${2:-}; shift 2 ;;
    --collation=*) collation=${1#*=}; shift ;;
    *) uso ;;
  esac
done
if [ $# -ne 1 ] || [ -z "$1" ] || [ "${1#-}" != "$1" ]; then
  uso
fi
# Names only: they go into the statement as they are.
for nome in "$charset" "$collation"; do
  if ! [[ "$nome" =~ ^[A-Za-z0-9_]*$ ]] || [ "$charset" = "" ]; then
    echo "Conjunto de caracteres ou ordenação inválido: [$nome]." >&2
    exit 2
  fi
done
if [ -z "${ISC_USER:-}" ] || [ -z "${ISC_PASSWORD:-}" ]; then
  echo "Informe o usuário e a senha do Firebird nas variáveis ISC_USER e ISC_PASSWORD." >&2
  exit 2
fi
isql=$(command -v isql-fb || command -v isql || true)
if [ -z "$isql" ]; then
  echo "isql do Firebird não encontrado (pacote firebird3.0-utils)." >&2
  exit 2
fi

# The engine loads its character-set module only from the real path of its root folder, not through a link.
if [ -n "${FIREBIRD:-}" ] && [ -d "$FIREBIRD" ]; then
  FIREBIRD=$(cd "$FIREBIRD" && pwd -P)
  export FIREBIRD
fi

banco=${1//\'/\'\'}
{
  printf "SET SQL DIALECT 3;\nCREATE DATABASE '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET %s%s;\n" "$banco" "$charset" \
    "${collation:+ COLLATION $collation}"
  # A commit after each file: isql's work transaction is a snapshot, and a file may look for what the files
  # before it created (pec_itens.sql checks for PEC_PARAMETRO).
  for arquivo in "$root"/db/firebird/*.sql; do
    cat "$arquivo"
    printf "\nCOMMIT;\n"
  done
} | "$isql" -q -b -ch UTF8
