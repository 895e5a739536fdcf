/*
 * Answers whether a numbered project is active for the current user, company, branch and brand,
 * and reads yes/no branch parameters. Each answer is kept in a shared two-level cache of data
 * stores, keyed by group and name. ProjetoAtivo_GerProjeto and ParametroPGER look up their entry
 * first: an existing entry changed within the last fifteen minutes answers directly; otherwise the
 * database is queried and the result, true or false, is stored back. RelerParametros_GERProjeto
 * empties the whole cache, so the next call of either look-up queries again. The feature switches
 * at the end are fixed calls of these look-ups.
 */
#include "app/aplicacao.h"

#include "app/consulta_banco.h"
#include "app/data_store.h"
#include "app/expressao_regular.h"
#include "platform/core/programa.h"

#include <QSqlRecord>

namespace ombrexa {

namespace {

// Lifetime of a cached answer, in seconds: 900 s is fifteen minutes after the entry's last change.
constexpr int kSegundosCache = 900;

// The comparison is strict, so an entry changed exactly 900 s ago still counts as fresh.
bool Vencido(const IDataStore &entrada)
{
    return AgoraLocal() > FromDateTime(entrada.LastChange()).addSecs(kSegundosCache);
}

// The holder of (grupo, nome), created when missing; novo tells whether it was.
std::shared_ptr<IDataStore> Entrada(const QString &grupo, const QString &nome, bool &novo)
{
    // operator[] creates the group's inner table on first use, so a new group needs no separate
    // setup.
    auto &interno = CacheGerProjetos()[grupo];
    auto it = interno.find(nome);
    novo = it == interno.end();
    if (novo) {
        // The store is inserted empty before any query runs, so callers must test novo rather than
        // read its data.
        it = interno.insert(nome, std::make_shared<TDataStore>());
        interno.squeeze();
    }
    return it.value();
}

// Reads a column by name as text.
QString Texto(const QSqlRecord &linha, const char *coluna)
{
    return linha.value(QLatin1String(coluna)).toString();
}

} // namespace

// The cache key is only (AProjeto, AProcName), and AProcName takes no part in the query. Calls
// that share these two strings share one cached answer even when their flags or type differ. A
// false result is cached just like a true one.
bool TAplicacao::ProjetoAtivo_GerProjeto(const QString &AProjeto, const QString &AProcName, bool AConsideraTodasMarcas,
                                         bool ALiberado, const QString &ATipo, bool ForcaValidacao)
{
    bool novo = false;
    const std::shared_ptr<IDataStore> entrada = Entrada(AProjeto, AProcName, novo);
    if (!novo && !Vencido(*entrada))
        return entrada->GetDataAsBoolean();

    QString sql = QStringLiteral("SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, DESCRICAO FROM "
                                 "GER_PROJETOS WHERE PROJETO = ? AND ATIVO = 'S'");
    QVariantList parametros{AProjeto};
    // With ForcaValidacao the type, brand and situation filters are all skipped, and any active
    // row for the project is enough to reach the row checks.
    if (!ForcaValidacao) {
        sql += QStringLiteral(" AND TIPO = ?");
        parametros << ATipo;
        if (!AConsideraTodasMarcas) {
            // The branch's brand must be one of the comma-separated list, in each database's own text search.
            if (m_BancoDados == QLatin1String("ORACLE"))
                sql += QStringLiteral(" AND (INSTR(',' || MARCA || ',', ?) > 0)");
            else if (m_BancoDados == QLatin1String("SQLSERVER"))
                sql += QStringLiteral(" AND (CHARINDEX(?, ',' + MARCA + ',') > 0)");
            else if (m_BancoDados == QLatin1String("DB2"))
                sql += QStringLiteral(" AND (LOCATE(CAST(? AS VARCHAR(120)), ',' || MARCA || ',') > 0)");
            else
                sql += QStringLiteral(" AND (POSITION(CAST(? AS VARCHAR(120)) IN ',' || MARCA || ',') > 0)");
            // The brand is sent wrapped in commas to match the comma-wrapped column. Brand VW
            // against MARCA 'VW,AUDI' searches ',VW,' in ',VW,AUDI,' and matches, while brand V
            // does not match a bare VW.
            parametros << QStringLiteral(",%1,").arg(m_Marca.trimmed());
        }
        // ALiberado accepts only situation L; otherwise H and L both pass.
        sql += ALiberado ? QStringLiteral(" AND SITUACAO IN('L')") : QStringLiteral(" AND SITUACAO IN('H','L')");
    }

    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(sql, parametros);
    bool ativo = false;
    if (!linhas.isEmpty()) {
        // Only the first row counts. The delimiters are optional, so each value passes wherever it occurs.
        const QSqlRecord &linha = linhas.first();
        const QString usuario = Texto(linha, "USUARIO");
        const QString empresaRevenda = Texto(linha, "EMPRESA_REVENDA");
        const QString tipoMarca = Texto(linha, "TIPO_MARCA");
        const QString marca = Texto(linha, "MARCA");
        ativo = true;
        // A blank column places no restriction. Each non-blank column must contain the current
        // value, and the first failing check settles the result as false.
        if (ativo && !usuario.trimmed().isEmpty())
            ativo = EncontraPadrao(usuario, QStringLiteral(",?%1,?").arg(m_Usuario));
        if (ativo && !empresaRevenda.trimmed().isEmpty())
            ativo = EncontraPadrao(empresaRevenda, QStringLiteral("[,\"]?%1\\.%2[,\"]?").arg(m_Empresa).arg(m_Revenda));
        // A brand type of exactly X accepts any type; the type and brand values go through
        // EscapaPadrao before entering their patterns.
        if (ativo && !tipoMarca.trimmed().isEmpty())
            ativo = tipoMarca == QLatin1String("X")
                || EncontraPadrao(tipoMarca, QStringLiteral(",?%1,?").arg(EscapaPadrao(m_TipoMarca)));
        if (ativo && !marca.trimmed().isEmpty())
            ativo = EncontraPadrao(marca, QStringLiteral(",?%1,?").arg(EscapaPadrao(m_Marca)));
    }
    entrada->SetData(ativo);
    return ativo;
}

bool TAplicacao::ProjetoAtivo_GerProjetos(const QString &AProjeto)
{
    // Forced validation: only the project's active row and the row-level user, company, brand type
    // and brand checks apply. It shares its cache entry with every other call for the same project
    // that passes an empty AProcName.
    return ProjetoAtivo_GerProjeto(AProjeto, QString(), false, false, QString(), true);
}

bool TAplicacao::ProjetoAtivo_StatusGerProjetos(const QString &AProjeto)
{
    const bool ativo = ProjetoAtivo_GerProjetos(AProjeto);
    // An active project P537 selects the ILS_PPSVW_XML_RWIL log name; any other project, or an
    // inactive one, selects ILS_PPSVW_XML.
    m_NomeLogXMLPPSo = AProjeto == QLatin1String("P537") && ativo ? QStringLiteral("ILS_PPSVW_XML_RWIL")
                                                                   : QStringLiteral("ILS_PPSVW_XML");
    return ativo;
}

void TAplicacao::RelerParametros_GERProjeto()
{
    // Drops every group, PGER included.
    CacheGerProjetos().clear();
}

// Caches a yes/no parameter in the PGER group under nome. The sql is bound with the company and
// then the branch. Only a first column of exactly S yields true; no row yields false, which is
// cached as well.
bool TAplicacao::ParametroPGER(const QString &nome, const QString &sql)
{
    bool novo = false;
    const std::shared_ptr<IDataStore> entrada = Entrada(QStringLiteral("PGER"), nome, novo);
    if (!novo && !Vencido(*entrada))
        return entrada->GetDataAsBoolean();
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(sql, {m_Empresa, m_Revenda});
    const bool valor = !linhas.isEmpty() && linhas.first().value(0).toString() == QLatin1String("S");
    entrada->SetData(valor);
    return valor;
}

bool TAplicacao::ParOfi_UtilizaGarRecall()
{
    return ParametroPGER(QStringLiteral("ParOfi_UtilizaGarRecall"),
                         QStringLiteral("SELECT UTILIZA_GAR_RECALL FROM OFI_PARAMETRO WHERE EMPRESA = ? AND REVENDA = ?"));
}

bool TAplicacao::UtilizaAgendaOnline()
{
    return ParametroPGER(
        QStringLiteral("UtilizaAgendaOnline"),
        QStringLiteral("SELECT rn.UTILIZA_AGENDA_ONLINE FROM REN_PARAMETRO rn WHERE rn.EMPRESA = ? AND rn.REVENDA = ?"));
}

bool TAplicacao::NaoUsaContabilidade()
{
    // Kept in members with no expiry and not cleared by RelerParametros_GERProjeto. It is marked
    // as read only when a row exists, so a missing row returns the member's current value and
    // queries again on the next call.
    if (m_naoUsaContabilidadeLido)
        return m_naoUsaContabilidade;
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("select NAO_USA_CONTABILIDADE from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
        {m_Empresa, m_Revenda});
    if (!linhas.isEmpty()) {
        m_naoUsaContabilidade = linhas.first().value(0).toString() == QLatin1String("S");
        m_naoUsaContabilidadeLido = true;
    }
    return m_naoUsaContabilidade;
}

bool TAplicacao::UtilizaGarantiaRemessaPertencenteTerceiro()
{
    try {
        // The && short-circuits, so the OFI_PARAMETRO setting is queried only when project P639 is
        // active. Any std::exception from either look-up makes the switch false.
        return ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QStringLiteral("ProjetoGarRecallAtivo"), false, false,
                                       QStringLiteral("P"), false)
            && ParOfi_UtilizaGarRecall();
    } catch (const std::exception &) {
        return false;
    }
}

bool TAplicacao::UtilizaGrupoEconomico()
{
    return ProjetoAtivo_GerProjeto(QStringLiteral("P649"), QString(), false, false, QStringLiteral("P"), false);
}

bool TAplicacao::UtilizaLeadsNok()
{
    try {
        // A std::exception from the look-up makes the switch read as off.
        return ProjetoAtivo_GerProjeto(QStringLiteral("P521"), QString(), false, false, QStringLiteral("P"), false);
    } catch (const std::exception &) {
        return false;
    }
}

bool TAplicacao::UtilizaServiceBoxPSA()
{
    return ProjetoAtivo_GerProjeto(QStringLiteral("P027"), QString(), false, false, QStringLiteral("P"), false);
}

bool TAplicacao::UtilizaReagendamentoRenault()
{
    // The agenda parameter is read only when project P519 is active.
    return ProjetoAtivo_GerProjeto(QStringLiteral("P519"), QString(), false, false, QStringLiteral("P"), false)
        && UtilizaAgendaOnline();
}

} // namespace ombrexa
