/*
 * Turns the session's brand and brand-type codes into enums and table names, and applies the VW
 * serial revision rules. The chassis check asks whether the vehicle is in the program, the period
 * check asks whether a request falls in the month window of its revision number, the message check
 * builds the text with that window's dates, and the range check asks which revision a request
 * describes. Queries go through ConsultaBanco() with bound parameters. The two period functions
 * share kJanelas, indexed by period 1 to 3, and measure from BasePrimeiraVenda.
 */
#include "app/aplicacao.h"

#include "app/consulta_banco.h"

#include <QSqlRecord>
#include <cmath>

namespace ombrexa {

namespace {

// The platform's trim: blanks and control characters at both ends.
QString Apara(const QString &texto)
{
    qsizetype inicio = 0, fim = texto.size();
    // Characters at or below a space count as blanks, so tabs and line breaks are trimmed too.
    while (inicio < fim && texto.at(inicio) <= QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto.at(fim - 1) <= QLatin1Char(' '))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

struct JanelaRevisao {
    int mesesMinimo, mesesMaximo, inicio, fim;
};
// Each entry holds the whole-month range accepted by the period check, then the month offsets
// shown in the message. The checked ranges do not overlap (0-15, 16-30, 31-45), but the shown
// windows share their ends.
constexpr JanelaRevisao kJanelas[] = {{0, 15, 0, 15}, {16, 30, 15, 30}, {31, 45, 30, 45}};

// Calendar months with the time of day kept (the last day of a shorter month when the day does not exist).
TDateTime SomaMeses(TDateTime valor, int meses)
{
    // addMonths clamps the day: the 31st plus one month, into a 30-day month, gives the 30th.
    return ToDateTime(FromDateTime(valor).addMonths(meses));
}

QString TextoDataHora(TDateTime valor)
{
    const QDateTime dataHora = FromDateTime(valor);
    // Midnight is shown as a date alone.
    if (dataHora.time() == QTime(0, 0))
        return dataHora.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

int FaixaDaDescricao(const QString &descricao)
{
    if (descricao == QLatin1String("PRIMEIRA REVISAO"))
        return 1;
    if (descricao == QLatin1String("SEGUNDA REVISAO"))
        return 2;
    if (descricao == QLatin1String("TERCEIRA REVISAO"))
        return 3;
    // Only these exact upper-case descriptions map to a revision; anything else, including an
    // empty text, gives 0.
    return 0;
}

} // namespace

TMarca TAplicacao::MarcaDoCodigo(const QString &codigo)
{
    static const QHash<QString, TMarca> tabela = {
        {QStringLiteral("LEAP"), tmFiat},   {QStringLiteral("FIAT"), tmFiat},       {QStringLiteral("MBB"), tmMercedes},
        {QStringLiteral("GM"), tmGM},       {QStringLiteral("HYUN"), tmHyundai},    {QStringLiteral("NISS"), tmNissan},
        {QStringLiteral("NIS"), tmNissan},  {QStringLiteral("TOYO"), tmToyota},     {QStringLiteral("AUDI"), tmAudi},
        {QStringLiteral("JEEP"), tmJeep},   {QStringLiteral("CHRY"), tmChrysler},   {QStringLiteral("VW"), tmVolkswagen},
        {QStringLiteral("BYD"), tmBYD},     {QStringLiteral("CHER"), tmCHER},       {QStringLiteral("CH"), tmCH},
        {QStringLiteral("CAOA"), tmCAOA},   {QStringLiteral("CHE"), tmCHE},
    };
    // Codes are trimmed and upper-cased before lookup, and unknown codes give tmNone. Only "HYUN"
    // maps to tmHyundai here, while IsHyundai accepts the codes in MarcaHyundai.
    return tabela.value(Apara(codigo).toUpper(), tmNone);
}

TTipoMarca TAplicacao::TipoMarcaDoCodigo(const QString &codigo)
{
    const QString tipo = Apara(codigo).toUpper();
    if (tipo == QLatin1String("Q")) return ttmMaquinas;
    if (tipo == QLatin1String("A")) return ttmAutomoveis;
    if (tipo == QLatin1String("C")) return ttmCaminhoes;
    if (tipo == QLatin1String("M")) return ttmMotos;
    if (tipo == QLatin1String("T")) return ttmTratores;
    if (tipo == QLatin1String("P")) return ttmPostos;
    return ttmNone;
}

TMarca TAplicacao::Get_Marca() const { return MarcaDoCodigo(m_Marca); }

bool TAplicacao::Get_Marca(TMarca AMarca, TTipoMarca ATipoMarca) const
{
    // tmNone and ttmNone act as wildcards: Get_Marca(tmNone, ttmAutomoveis) is true for any brand
    // whose type is "A".
    return (AMarca == tmNone || AMarca == Get_Marca()) && (ATipoMarca == ttmNone || ATipoMarca == Get_TipoMarca());
}

TTipoMarca TAplicacao::Get_TipoMarca() const { return TipoMarcaDoCodigo(m_TipoMarca); }

// Unlike the two-argument form, ttmNone matches only an unknown type code here.
bool TAplicacao::Get_TipoMarca(TTipoMarca ATipoMarca) const { return ATipoMarca == Get_TipoMarca(); }

bool TAplicacao::IsHyundai() const
{
    // The brand must equal a list entry, ignoring case, and is not trimmed.
    return m_MarcaHyundai.contains(m_Marca, Qt::CaseInsensitive);
}

QString TAplicacao::TabelaAGCO(TTipoTabela ATipoTabela) const
{
    // "FEND" is matched exactly; any other brand, including empty, gets the Massey tables.
    const bool fendt = m_Marca == QLatin1String("FEND");
    switch (ATipoTabela) {
    case tttTabelaDIn: return fendt ? QStringLiteral("FEN_D_IN") : QStringLiteral("MAS_D_IN");
    case tttTabelaParametro: return QStringLiteral("AGC_PARAMETRO");
    case tttTabelaXML: return fendt ? QStringLiteral("FEN_XML") : QStringLiteral("MAS_XML");
    }
    return QString();
}

bool TAplicacao::VerificaFordSEIS()
{
    // Nothing in this statement differs between the database dialects.
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("select coalesce(UTILIZA_FORDSEIS, 'N') AS \"UTILIZA_FORDSEIS\" from FOR_PARAMETRO where "
                       "EMPRESA = ? and REVENDA = ?"),
        {m_Empresa, m_Revenda});
    // A missing row and a null column both give false, the null through coalesce.
    return !linhas.isEmpty() && linhas.first().value(0).toString() != QLatin1String("N");
}

bool TAplicacao::VeiculoValidaRevisaoSerieVW(const QString &pChassi)
{
    // The database is not consulted unless project P417 is active.
    if (!ProjetoAtivo_GerProjetos(QStringLiteral("P417")))
        return false;
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("SELECT OFS.CHASSI FROM OFI_FICHA_SEGUIMENTO OFS LEFT OUTER JOIN VEI_MODELO_EDICAO VME ON "
                       "(VME.EMPRESA = OFS.EMPRESA AND VME.MODELO = OFS.MODELO AND VME.ANO_MODELO = OFS.ANO_MODELO "
                       "AND VME.EDICAO = OFS.EDICAO) WHERE OFS.CHASSI = ? AND (OFS.PROG_REVISAO_SERIE = 'S' OR "
                       "VME.PROG_REVISAO_SERIE = 'S')"),
        {pChassi});
    // A chassis qualifies when its own record or its model edition is flagged 'S'.
    return !linhas.isEmpty();
}

TDateTime TAplicacao::BasePrimeiraVenda(const QString &pChassi)
{
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("SELECT DTA_PRIMEIRA_VENDA, DTA_VENDA FROM OFI_FICHA_SEGUIMENTO OFS WHERE OFS.CHASSI = ? AND "
                       "OFS.EMPRESA = ?"),
        {pChassi, m_Empresa});
    if (linhas.isEmpty())
        return 0;
    const auto valor = [](const QVariant &campo) { return campo.isNull() ? 0.0 : ToDateTime(campo.toDateTime()); };
    const TDateTime primeira = valor(linhas.first().value(0));
    // The first-sale date is used when set, then the sale date; no row, or both dates null, gives
    // 0.
    return primeira != 0 ? primeira : valor(linhas.first().value(1));
}

bool TAplicacao::PeriodoValidoRevisaoSerieVW(const QString &pChassi, int pPeriodo, TDateTime pdtSolicitacao)
{
    if (pPeriodo < 1 || pPeriodo > 3)
        return false;
    const TDateTime base = BasePrimeiraVenda(pChassi);
    // A request date of 0 stands for the processing date.
    const TDateTime solicitacao = pdtSolicitacao == 0 ? m_DataProcessamento : pdtSolicitacao;
    // Whole months of 30.4375 days between the two moments, counted in milliseconds.
    const qint64 ms = std::llround(std::fabs(solicitacao - base) * 86400000.0);
    // A month is 2629800000 ms and partial months are dropped. Example: 100 days is 3.28 months,
    // so 3, which falls in period 1; 487 days is 16.0 months, so period 2. fabs counts a request
    // before the sale the same way.
    const qint64 meses = ms / qint64(30.4375 * 86400000.0);
    const JanelaRevisao &janela = kJanelas[pPeriodo - 1];
    return meses >= janela.mesesMinimo && meses <= janela.mesesMaximo;
}

QString TAplicacao::RetornaMsgPeriodoInvalidoRevisaoSerieVW(const QString &pChassi, int pPeriodo)
{
    if (pPeriodo < 1 || pPeriodo > 3)
        return QString();
    const TDateTime base = BasePrimeiraVenda(pChassi);
    const JanelaRevisao &janela = kJanelas[pPeriodo - 1];
    // A period outside 1 to 3 gives an empty text above; here the window is shown from the inicio
    // and fim offsets, not the checked month ranges.
    return QStringLiteral("Data da %1º revisão não está dentro do período valido de %2 a %3")
        .arg(pPeriodo)
        .arg(TextoDataHora(SomaMeses(base, janela.inicio)), TextoDataHora(SomaMeses(base, janela.fim)));
}

int TAplicacao::RetornaFaixaSolicitacaoRevisaoVW(int pContato, int pSolicitacao)
{
    const QString sql = QStringLiteral("SELECT DES_SOLICITACAO FROM OFI_SOLICITACAO WHERE EMPRESA = ? AND REVENDA = ? "
                                       "AND CONTATO = ? AND NRO_SOLICITACAO = ?");
    const QString descricao = ConsultaBanco().ExecutaSQLString(sql, {m_Empresa, m_Revenda, pContato, pSolicitacao});
    if (descricao != QLatin1String("COMPONENTES DA REVISAO"))
        return FaixaDaDescricao(descricao);
    // The components of a revision belong to the request before them.
    return FaixaDaDescricao(ConsultaBanco().ExecutaSQLString(sql, {m_Empresa, m_Revenda, pContato, pSolicitacao - 1}));
}

} // namespace ombrexa
