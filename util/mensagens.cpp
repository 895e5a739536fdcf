/*
 * Shows message dialogs through the Dialogos service and appends timestamped lines to log files,
 * moving a file aside once it grows past kLimiteLog.
 */
#include "util/mensagens.h"


#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ombrexa {

int MensagemDlg(const QString &mensagem, TMsgDlgType tipo, TMsgDlgButtons botoes)
{
    // The platform's message dialog focuses OK, else Yes, else Retry.
    TMsgDlgBtn padrao = mbRetry;
    if (botoes & mbOK)
        padrao = mbOK;
    else if (botoes & mbYes)
        padrao = mbYes;
    return Dialogos().Mensagem(QString(), mensagem, tipo, botoes, padrao);
}

void GravaLog(const QString &arquivo, const QString &texto, const QString &complemento)
{
    const QDateTime agora = QDateTime::currentDateTime();
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray linha = (agora.toString(QStringLiteral("yyyy/MM/dd - HH:mm:ss:zzz")) + QStringLiteral(" : ") + texto
                              + complemento + QLatin1Char('\n'))
                                 .toUtf8();
    if (f.write(linha) != linha.size() || !f.flush())
        return;
    // The size is counted in whole 128-byte blocks: 500,050 bytes is 3906 blocks, or 499,968
    // bytes, so the file is not rotated yet.
    const qint64 blocos = f.size() / 128;
    // Closed before the rename, so the file is no longer held open when it is moved.
    f.close();
    if (blocos * 128 > kLimiteLog) {
        const QString destino = QFileInfo(arquivo).absoluteDir().filePath(
            QStringLiteral("Log") + agora.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".txt"));
        QFile::rename(arquivo, destino);
    }
}

} // namespace ombrexa
