#!/usr/bin/env bash
# Creates an empty Ombrexa database (UTF8, dialect 3, page size 8192) and applies the schema of db/firebird, file
# by file in name order, with Firebird's isql (package firebird3.0-utils).
#
#   ISC_USER=SYSDBA ISC_PASSWORD=... bash scripts/cria-banco.sh servidor:/var/lib/firebird/3.0/data/ombrexa.fdb
#
# The database is named as conexao.dat names it: "host:/path", "host/port:/path", or a plain path for an embedded
# file. The user and password come from ISC_USER and ISC_PASSWORD, never from the command line (where other users
# of the machine could read them). The user must be allowed to create databases on the server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "uso: ISC_USER=... ISC_PASSWORD=... $0 <banco de dados>" >&2
  exit 2
fi
if [ -z "${ISC_USER:-}" ] || [ -z "${ISC_PASSWORD:-}" ]; then
  echo "Informe o usuário e a senha do Firebird nas variáveis ISC_USER e ISC_PASSWORD." >&2
  exit 2
fi
isql=$(command -v isql-fb || command -v isql || true)
if [ -z "$isql" ]; then
  echo "isql do Firebird não encontrado (pacote firebird3.0-utils)." >&2
  exit 2
fi

banco=${1//\'/\'\'}
{
  printf "SET SQL DIALECT 3;\nCREATE DATABASE '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n" "$banco"
  # A commit after each file: isql's work transaction is a snapshot, and a file may look for what the files
  # before it created (pec_itens.sql checks for PEC_PARAMETRO).
  for arquivo in "$root"/db/firebird/*.sql; do
    cat "$arquivo"
    printf "\nCOMMIT;\n"
  done
} | "$isql" -q -b -ch UTF8
