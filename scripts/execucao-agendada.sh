#!/bin/sh
# Runs one unattended job of the program as cron starts it, and says what needs a person on standard output (which
# cron mails) and in the system log (logger, tag "ombrexa"). A job that did all its work and sent no file to
# XMLNaoLidos prints nothing, so cron mails nothing.
#
#   sh execucao-agendada.sh <nome do trabalho> <log> <programa> <argumentos do programa...>
#
# The job's output and messages are appended to <log>, then "<date> status <n>". Needing a person: a status other
# than 0, and any file the job's last line counts in XMLNaoLidos ("N ignorado(s) e N com erro em XMLNaoLidos"),
# since no run takes a file there up again: a document with an error waits for its cause to be mended, and an ignored
# one (another period or branch, or an invoice not entered yet) may be one delivered too early. The job runs without
# a display (a display would make it wait for someone at the screen, and it would not write its last line). Ends
# with the job's status.
# A log this user cannot write (its folder missing, or the log or its folder another user's) would lose all the job
# says: the job is not started, the script says why, and it ends with a status of its own, 19. So does a log that
# did not take the job's lines (a full disk): the job ran, and the message gives its status.
set -u
if [ $# -lt 3 ]; then
  echo "uso: $0 <nome do trabalho> <log> <programa> [argumentos...]" >&2
  exit 2
fi
nome=$1
log=$2
shift 2
case $log in
  /*) ;;
  *) log=$(pwd)/$log ;;
esac

if ! causa=$( { true >>"$log"; } 2>&1); then
  m="ombrexa $nome: status 19, o trabalho não foi iniciado: o usuário $(id -un) não consegue gravar o log ($log)"
  echo "$m"
  printf '%s\n' "$causa"
  logger -p user.err -t ombrexa "$m"
  exit 19
fi

# Only this run's part of the log is read: the log keeps every earlier run too.
inicio=0
[ -f "$log" ] && inicio=$(wc -c <"$log")
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >>"$log" 2>&1
s=$?
# A log that opens but takes no lines (a full disk: appending nothing succeeds, writing fails) lost what the job said:
# the status line is written as the job's lines were, and its failure is said with cat's words under it (the shell's
# own echo says only "I/O error").
if ! causa=$( { echo "$(date) status $s" | cat >>"$log"; } 2>&1); then
  m="ombrexa $nome: status 19, o log ($log) não recebeu as linhas do trabalho, que terminou com status $s"
  echo "$m"
  printf '%s\n' "$causa"
  logger -p user.err -t ombrexa "$m"
  exit 19
fi

desta=$(tail -c +"$((inicio + 1))" "$log")
fim=$(printf '%s\n' "$desta" | grep '^Fim do trabalho, status ' | tail -n 1)
contagem=$(printf '%s\n' "$fim" |
  sed -n 's/^Fim do trabalho, status [0-9]*: [0-9]* XML(s) em XMLLidos, \([0-9]*\) ignorado(s) e \([0-9]*\) com erro em XMLNaoLidos.*/\1 \2/p')
ignorados=${contagem% *}
comErro=${contagem#* }

if [ -z "$contagem" ] && [ "$s" = 0 ]; then
  # A job that ends 0 writes its last line: without it in the log, the log lost the job's lines.
  m="ombrexa $nome: status 19, o log ($log) não recebeu a linha final do trabalho, que terminou com status 0"
  echo "$m"
  logger -p user.err -t ombrexa "$m"
  exit 19
elif [ -z "$contagem" ]; then
  m="ombrexa $nome: status $s, sem a linha final do trabalho ($log)"
elif [ "$s" = 0 ] && [ "$ignorados" = 0 ] && [ "$comErro" = 0 ]; then
  exit 0
else
  m="ombrexa $nome: status $s, $comErro XML(s) com erro e $ignorados ignorado(s) em XMLNaoLidos ($log)"
fi
echo "$m"
[ -n "$fim" ] && echo "$fim"
# All the job printed but the lines of the files done, the notes that name the log of the copy before and the job's
# last line (above): each file's line names it and says why (the files kept in the folder too), and the program's
# messages say what stopped it, with the lines under them that give the cause (a refused login's reason, the
# database's answer to "[Erro 2004]"). A long list is cut, the log has it all.
mensagens=$(printf '%s\n' "$desta" | sed '$d' |
  grep -v -e '^$' -e '^ NF: [0-9]*/OK: ' -e '^Continuação da execução anterior: ' -e '^Fim do trabalho, status ')
if [ -n "$mensagens" ]; then
  printf '%s\n' "$mensagens" | head -n 100
  [ "$(printf '%s\n' "$mensagens" | wc -l)" -gt 100 ] && echo "(lista cortada em 100 linhas; o restante está em $log)"
fi
if [ "$s" = 0 ]; then prioridade=user.warning; else prioridade=user.err; fi
logger -p "$prioridade" -t ombrexa "$m"
exit "$s"
