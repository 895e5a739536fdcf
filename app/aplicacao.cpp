/*
 * Holds the session object's own logic: the process-wide instance pointer, the brand-driven VW
 * flag and window icon, the query source, the server's date and time for each database dialect,
 * the branch's web folders and the CNPJ base. DataHora and DataServidor send dialect-specific SQL
 * through ConsultaBanco(), which uses the injected query object when one was set and otherwise
 * builds and owns a default one on first use. KestorVW is worked out only in SetMarca and
 * SetKestorVW and reads TipoMarca at that moment, so TipoMarca must be set before Marca for a VW
 * brand of type "A" to count.
 */
#include "app/aplicacao.h"

#include "app/prx_kestor.h"

#include "app/consulta_banco.h"
#include "platform/core/programa.h"
#include "app/textos_portugues.h"
#include "platform/core/exception.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace ombrexa {

namespace {
// The first TAplicacao built claims this slot, and its destructor releases it; DefineAplicacao can
// replace it at any time.
TAplicacao *g_aplicacao = nullptr;

// Trunc and Frac of the platform's day count.
double Dias(TDateTime valor) { return std::trunc(valor); }
// Only the time of day is kept: a value of 45000.75 gives 0.75, which is 18:00.
double FracaoDia(TDateTime valor) { return valor - std::trunc(valor); }

// Oracle and SQL Server hand the timestamp back as text in this exact layout. Surrounding blanks
// are dropped first, and any other layout raises EConvertError instead of yielding a zero date.
TDateTime DataHoraDoTexto(const QString &texto)
{
    const QDateTime valor = QDateTime::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!valor.isValid())
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida.").arg(texto));
    return ToDateTime(valor);
}

// A null field reads as day zero, but a non-null value that is not a valid date and time raises
// EConvertError.
TDateTime DataHoraDoCampo(const QVariant &valor)
{
    if (valor.isNull())
        return 0;
    const QDateTime dataHora = valor.toDateTime();
    if (!dataHora.isValid())
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida.").arg(valor.toString()));
    return ToDateTime(dataHora);
}
} // namespace

TAplicacao *Aplicacao() { return g_aplicacao; }
void DefineAplicacao(TAplicacao *aplicacao) { g_aplicacao = aplicacao; }

TAplicacao::TAplicacao(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("Aplicacao"));
    // A second instance does not take over the global slot while the first one still holds it.
    if (!g_aplicacao)
        g_aplicacao = this;
    // An empty brand sets KestorVW to false and, when MostrarParametrosVW is set, picks the
    // "IconWKestor" icon.
    SetMarca(QString());
    m_LstMenuSempreVisivel = {10000, 19000, 980000, 982000, 983000, 984000, 990000, 999000};
    std::sort(m_LstMenuSempreVisivel.begin(), m_LstMenuSempreVisivel.end());
    InstalaTextosPortugues();
    m_MarcaCherry = QStringLiteral("CHE,CH,CHER,CAOA").split(QLatin1Char(','));
    m_MarcaHyundai = QStringLiteral("HYU,HYUN,HYD,HMB").split(QLatin1Char(','));
    RelerParametros_GERProjeto();
}

TAplicacao::~TAplicacao()
{
    if (g_aplicacao == this)
        g_aplicacao = nullptr;
}

void TAplicacao::SetMarca(const QString &valor)
{
    m_Marca = valor;
    // Example: with TipoMarca "A", SetMarca("VW") sets KestorVW to true; the same brand with
    // TipoMarca "C" leaves it false.
    SetKestorVW(valor == QLatin1String("AUDI") || (valor == QLatin1String("VW") && m_TipoMarca == QLatin1String("A")));
}

void TAplicacao::SetKestorVW(bool valor)
{
    // "AUDI" forces the flag to true whatever value is passed.
    m_KestorVW = valor || m_Marca == QLatin1String("AUDI");
    if (!m_MostrarParametrosVW)
        return;
    if (m_Marca == QLatin1String("AUDI"))
        m_iconeAplicacao = QStringLiteral("IconWAudi");
    else if (m_KestorVW)
        m_iconeAplicacao = QStringLiteral("IconVW");
    else
        m_iconeAplicacao = QStringLiteral("IconWKestor");
    const QString recurso = QStringLiteral(":/icones/%1").arg(m_iconeAplicacao);
    // The icon is applied only under a QGuiApplication and only when the resource exists, so
    // console runs and builds without icons skip it.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QFile::exists(recurso))
        QGuiApplication::setWindowIcon(QIcon(recurso));
}

QString TAplicacao::APIVornDMS() const
{
    return m_URL_API_VORN.isEmpty() ? m_APIVornDMS : m_URL_API_VORN;
}

void TAplicacao::SetDirArquivosExportacao(const QString &valor)
{
    m_DirArquivosExportacao = valor;
    // Both the instance's value and the process-wide default export folder change together.
    DirArquivosExportacaoPadrao = valor;
}

IConsultaBanco &TAplicacao::ConsultaBanco()
{
    // An injected object always takes precedence, even after the default one has been built.
    if (m_consulta)
        return *m_consulta;
    if (!m_consultaPadrao)
        m_consultaPadrao = std::make_unique<ConsultaBancoQt>();
    return *m_consultaPadrao;
}

TDateTime TAplicacao::DataHora(bool DataBanco, bool FusoHorario)
{
    TDateTime valor = 0;
    if (m_BancoDados == QLatin1String("ORACLE") || m_BancoDados == QLatin1String("SQLSERVER")) {
        const QString sql = m_BancoDados == QLatin1String("ORACLE")
            ? QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from DUAL")
            : QStringLiteral("SELECT convert(varchar, CURRENT_TIMESTAMP, 103) + ' ' + convert(varchar, "
                             "CURRENT_TIMESTAMP, 108) Campo1 from GER_DBVERSAO where VERSAO is not null");
        // When the query returns no rows, valor stays 0, and the hour shift and date replacement
        // below still apply to it.
        const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(sql);
        if (!linhas.isEmpty())
            valor = DataHoraDoTexto(linhas.first().value(0).toString());
    } else {
        const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
            QStringLiteral("SELECT CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null"));
        if (!linhas.isEmpty())
            valor = DataHoraDoCampo(linhas.first().value(0));
    }
    if (FusoHorario)
        valor = ToDateTime(FromDateTime(valor).addSecs(qint64(m_QtdHorasDifServidor) * 3600));
    if (!DataBanco)
        valor = Dias(m_DataProcessamento) + FracaoDia(valor);
    return valor;
}

TDateTime TAplicacao::DataServidor()
{
    if (m_BancoDados == QLatin1String("ORACLE")) {
        const QList<QSqlRecord> linhas =
            ConsultaBanco().Consulta(QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/RRRR') from DUAL"));
        if (linhas.isEmpty())
            return 0;
        const QString texto = linhas.first().value(0).toString().trimmed();
        // The query asks for RRRR but reads the result as a four-digit year; any other text raises
        // EConvertError.
        const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid())
            throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(texto));
        return ToDateTime(data);
    }
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("SELECT cast(CURRENT_TIMESTAMP as date) Campo1 from GER_DBVERSAO where VERSAO is not null"));
    // Dias drops any time part the driver returns along with the date.
    return linhas.isEmpty() ? 0 : Dias(DataHoraDoCampo(linhas.first().value(0)));
}

QString TAplicacao::VerificaDiretorioWeb()
{
    // Example: DirArquivosWebPadrao "web\", company 1 and branch 2 give "web\1.2\".
    const QString relativo =
        m_DirArquivosWebPadrao + QString::number(m_Empresa) + QLatin1Char('.') + QString::number(m_Revenda) + QLatin1Char('\\');
    for (const QString &pasta : {m_DirArquivosWeb, m_DirArquivosWeb + m_DirArquivosWebPadrao, m_DirArquivosWeb + relativo}) {
        // QDir is given forward slashes, but the error message shows the folder as it was
        // configured.
        const QString local = QString(pasta).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The base folder, then the default folder, then the branch folder are each created when
        // missing; mkpath also creates any missing parent folders.
        if (!QDir(local).exists() && !QDir().mkpath(local))
            throw EInOutError(QStringLiteral("Não foi possível criar a pasta [%1].").arg(pasta));
    }
    return relativo;
}

QString TAplicacao::BuscaCnpjBase(const QString &PCNPJ)
{
    const QString cnpj = PCNPJ.trimmed();
    // A 14-character CNPJ keeps its first 8 characters; six characters or fewer give an empty
    // text.
    return cnpj.size() <= 6 ? QString() : cnpj.left(cnpj.size() - 6);
}

} // namespace ombrexa
