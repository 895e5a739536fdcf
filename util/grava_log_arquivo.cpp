/*
 * Appends one timestamped line to a text log by reading every existing line, adding the new one
 * and writing all of them back. The two-argument form stamps the line with the current local time.
 */
#include "util/grava_log_arquivo.h"

#include "util/cp1252.h"

#include <QDateTime>
#include <QFileInfo>

namespace ombrexa {

QString GravaLogArquivo(const QString &arquivo, const QString &texto)
{
    return GravaLogArquivo(arquivo, texto, QDateTime::currentDateTime());
}

QString GravaLogArquivo(const QString &arquivo, const QString &texto, const QDateTime &momento)
{
    QStringList linhas;
    // A missing file starts from no lines, so the first call creates it.
    if (QFileInfo::exists(arquivo))
        linhas = LeLinhasArquivoTexto(arquivo);
    linhas << QStringLiteral("[%1] [%2] : %3")
                  .arg(momento.date().toString(QStringLiteral("dd/MM/yyyy")),
                       momento.time().toString(QStringLiteral("HH:mm:ss")), texto);
    GravaLinhasArquivoTexto(arquivo, linhas);
    return QStringLiteral("NULL");
}

} // namespace ombrexa
