/*
 * Implements the header's fixed-format conversions and the decoding of docZip elements, plus a
 * process-wide override of the CT-e test-file paths. The numeric helpers turn text that does not
 * parse into 0, and the date helpers fall back to the current clock. The override is an optional
 * guarded by one mutex: DefineArquivosTesteCTe fills it, LimpaArquivosTesteCTe empties it, and
 * ArquivosTesteCTe returns it while it is set and otherwise reads the two environment variables on
 * every call.
 */
#include "docservices/operations/documentos_dfe.h"

#include "nfe/descompacta.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <optional>

namespace ombrexa {

namespace {

QMutex travaArquivos;
// Empty means no code has set the paths, so the environment applies; every read and write happens
// under travaArquivos.
std::optional<TArquivosTesteCTe> arquivosDefinidos;

// Reads with the C locale, so "." is the decimal point whatever the machine's locale; a failed
// parse returns 0, which callers cannot tell apart from a real zero.
double NumeroC(const QString &texto)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(texto.trimmed(), &ok);
    return ok ? v : 0;
}

} // namespace

QString DescompactaDocumentoDFe(const QString &docZip)
{
    // Line breaks and blanks of a pretty-printed reply are no part of the content; any other character outside the
    // alphabet (a non-Latin one becomes "?") refuses the whole text.
    QByteArray base64 = docZip.toLatin1();
    base64.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray()).replace('\t', QByteArray());
    const auto decodificado = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        throw Exception(QStringLiteral("Documento do lote de distribuição não está em Base64."));
    return QString::fromUtf8(DescompactaGZip(*decodificado));
}

double ConverteValorXML(const QString &valor)
{
    QString texto = valor;
    // Example: "1,234.56" becomes "1234.56" and then 1234.56.
    texto.remove(QLatin1Char(','));
    return NumeroC(texto);
}

double ConverteValorResumo(const QString &valor)
{
    QString texto = valor;
    // Example: "1234,56" becomes "1234.56"; a text with both marks, such as "1.234,56", becomes
    // "1.234.56", which does not parse, so the result is 0.
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    return NumeroC(texto);
}

TDateTime ConverteDataHoraDFe(const QString &dhEmi)
{
    // Day, month, year and time by position, as the documents write them; the zone is not looked at.
    const QString texto = dhEmi.mid(8, 2) + QLatin1Char('/') + dhEmi.mid(5, 2) + QLatin1Char('/') + dhEmi.left(4) +
                          QLatin1Char(' ') + dhEmi.mid(11, 8);
    // A text shorter than nineteen characters leaves pieces missing or short, so the parse fails
    // and the current time is used.
    const QDateTime lida = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return ToDateTime(lida.isValid() ? lida : AgoraLocal());
}

TDateTime ConverteDataDFe(const QString &dhEmi)
{
    const QDate lida = QDate::fromString(dhEmi.left(10), QStringLiteral("yyyy-MM-dd"));
    return ToDateTime(lida.isValid() ? lida : AgoraLocal().date());
}

qint64 NsuDFe(const QString &texto)
{
    bool ok = false;
    // After trimming, anything but an optional sign and digits, or a value beyond the range of
    // qint64, makes toLongLong fail, and the result is 0.
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

int InteiroDFe(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

TArquivosTesteCTe ArquivosTesteCTe()
{
    {
        QMutexLocker guarda(&travaArquivos);
        // The lock is released before the environment is read, because that read touches no state
        // that this file shares.
        if (arquivosDefinidos)
            return *arquivosDefinidos;
    }
    return {qEnvironmentVariable("OMBREXA_CTE_RESPOSTA_TESTE"), qEnvironmentVariable("OMBREXA_CTE_DOCUMENTO_TESTE")};
}

void DefineArquivosTesteCTe(const TArquivosTesteCTe &arquivos)
{
    QMutexLocker guarda(&travaArquivos);
    arquivosDefinidos = arquivos;
}

void LimpaArquivosTesteCTe()
{
    QMutexLocker guarda(&travaArquivos);
    arquivosDefinidos.reset();
}

} // namespace ombrexa
