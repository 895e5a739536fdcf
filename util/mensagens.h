#pragma once

#include "util/grava_log_arquivo.h"

#include "platform/core/dialogos.h"

#include <QString>

namespace ombrexa {

// Modal message with the Portuguese title of its kind, through the dialog service; the modal result.
int MensagemDlg(const QString &mensagem, TMsgDlgType tipo, TMsgDlgButtons botoes);

// Size from which GravaLog moves the file aside: more than 500,000 bytes counted in whole 128-byte blocks.
constexpr qint64 kLimiteLog = 500000;

// Appends "yyyy/mm/dd - HH:nn:ss:zzz : " + texto + complemento; once the file passes the limit it is renamed, in
// its folder, to "Log" + "yyyymmddHHnnsszzz" + ".txt". Never raises: a file that cannot be written loses the line.
void GravaLog(const QString &arquivo, const QString &texto, const QString &complemento = QString());

} // namespace ombrexa
