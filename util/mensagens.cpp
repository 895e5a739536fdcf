#include "util/mensagens.h"

#include "platform/core/exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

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
    const qint64 blocos = f.size() / 128;
    f.close();
    if (blocos * 128 > kLimiteLog) {
        const QString destino = QFileInfo(arquivo).absoluteDir().filePath(
            QStringLiteral("Log") + agora.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".txt"));
        QFile::rename(arquivo, destino);
    }
}

QString GravaLogArquivo(const QString &arquivo, const QString &texto)
{
    const QDateTime agora = QDateTime::currentDateTime();
    const QString linha = QLatin1Char('[') + agora.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("] [")
        + agora.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] : ") + texto;
    QStringList linhas;
    QFile atual(arquivo);
    if (atual.exists()) {
        if (!atual.open(QIODevice::ReadOnly | QIODevice::Text))
            throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo [%1].").arg(arquivo));
        const QString conteudo = QString::fromUtf8(atual.readAll());
        linhas = conteudo.split(QLatin1Char('\n'));
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
    }
    linhas << linha;
    QSaveFile novo(arquivo);
    if (!novo.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(arquivo));
    novo.write((linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!novo.commit())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(arquivo));
    return QStringLiteral("NULL");
}

} // namespace ombrexa
