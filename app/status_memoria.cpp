/*
 * Turns the kernel's /proc/meminfo text into the seven memory figures and formats them as the
 * report that TAplicacao keeps as its message. LeStatusMemoria reads the file and hands its text
 * to StatusMemoriaDeMeminfo, which first builds a table of kilobyte counts by key and then derives
 * the figures from it. RelatorioMemoria renders a TStatusMemoria as text. AtualizaMemoriaUsada
 * runs this whole path and also stores the load percentage.
 */
#include "app/status_memoria.h"

#include "app/aplicacao.h"
#include "platform/core/programa.h"

#include <QFile>
#include <QHash>
#include <QStringList>

namespace ombrexa {

namespace {
QString ComMilhares(quint64 valor)
{
    QString digitos = QString::number(valor);
    // Inserts a dot every three digits counting from the right, and stops before the first digit:
    // 1234567 gets dots at positions 4 and then 1, giving 1.234.567; numbers of three digits or
    // fewer stay as they are.
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, QLatin1Char('.'));
    return digitos;
}
} // namespace

TStatusMemoria StatusMemoriaDeMeminfo(const QString &meminfo)
{
    QHash<QString, quint64> kb;
    for (const QString &linha : meminfo.split(QLatin1Char('\n'))) {
        const qsizetype doisPontos = linha.indexOf(QLatin1Char(':'));
        // A line without a colon, or starting with one, has no key, so it is skipped; this covers
        // the empty line after the last line feed.
        if (doisPontos <= 0)
            continue;
        const QStringList partes = linha.mid(doisPontos + 1).simplified().split(QLatin1Char(' '));
        // Only the first word after the colon counts, so "MemTotal:   16384 kB" stores 16384; a
        // first word that is not a number stores 0.
        kb.insert(linha.left(doisPontos), partes.value(0).toULongLong());
    }
    TStatusMemoria s;
    s.FisicaTotal = kb.value(QStringLiteral("MemTotal")) * 1024;
    // When the text has no MemAvailable line, MemFree stands in.
    s.FisicaLivre = kb.value(QStringLiteral("MemAvailable"), kb.value(QStringLiteral("MemFree"))) * 1024;
    s.PaginacaoTotal = kb.value(QStringLiteral("SwapTotal")) * 1024;
    s.PaginacaoLivre = kb.value(QStringLiteral("SwapFree")) * 1024;
    s.VirtualTotal = s.FisicaTotal + s.PaginacaoTotal;
    s.VirtualLivre = s.FisicaLivre + s.PaginacaoLivre;
    // The used share is rounded to the nearest percent: with a total of 1000 and 333 free,
    // (667*100 + 500) / 1000 = 67. Free is capped at the total so the difference never goes
    // negative, and a zero total leaves the load at 0.
    if (s.FisicaTotal > 0)
        s.Carga = static_cast<int>(((s.FisicaTotal - std::min(s.FisicaLivre, s.FisicaTotal)) * 100 + s.FisicaTotal / 2)
                                   / s.FisicaTotal);
    return s;
}

TStatusMemoria LeStatusMemoria()
{
    QFile arquivo(QStringLiteral("/proc/meminfo"));
    // A file that cannot be opened gives all-zero figures.
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return StatusMemoriaDeMeminfo(QString::fromLatin1(arquivo.readAll()));
}

QString RelatorioMemoria(const TStatusMemoria &s)
{
    const auto linha = [](const char *rotulo, quint64 valor) {
        return QLatin1String(rotulo) + ComMilhares(valor) + QStringLiteral(" bytes");
    };
    return QStringList{QStringLiteral("Current memory load: %1%").arg(s.Carga),
                       linha("Total physical memory: ", s.FisicaTotal),
                       linha("Total available physical memory: ", s.FisicaLivre),
                       linha("Total paging file size: ", s.PaginacaoTotal),
                       linha("Total available paging file memory: ", s.PaginacaoLivre),
                       linha("Total virtual memory: ", s.VirtualTotal),
                       linha("Total available virtual memory: ", s.VirtualLivre)}
        .join(QLatin1Char('\n'));
}

void TAplicacao::AtualizaMemoriaUsada(bool)
{
    const TStatusMemoria status = LeStatusMemoria();
    m_StrMensagem = RelatorioMemoria(status);
    // The log name is built only on the first call: it goes beside the program, with a slash added
    // only when the folder does not already end in a separator.
    if (m_NomeArquivoLog.isEmpty()) {
        const QString pasta = PastaPrograma();
        const bool comSeparador = pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\'));
        m_NomeArquivoLog = pasta + (comSeparador ? QString() : QStringLiteral("/")) + QStringLiteral("logmemo.txt");
    }
    m_PctMemoriaUsada = status.Carga;
}

} // namespace ombrexa
