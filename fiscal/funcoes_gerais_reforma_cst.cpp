// Tax-reform switch of the branch, the statement of an invoice's lines, CST look-ups and checks, and the choice of
// a tax classification.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "fiscal/reforma_tributaria.h"
#include "fiscal/regras_funcoes_gerais.h"
#include "platform/core/datetime.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QDate>

namespace ombrexa {

namespace {

// Decides whether the branch applies the tax reform, builds the statement that lists an invoice's
// lines of one kind, looks up CST ids for a client and transaction, checks tax bases against what
// each CST demands, and lets the user pick a tax classification. ParametroCoringa and
// DataAlcancada read the dated parameters that ConsiderarReformaTributaria2025 weighs, and
// ComandoItensDaNF is the single builder behind RetornaSQLItensDaNF. The selection function lives
// in a function-local static. DefineSelecionaRegistrosFiscal replaces it and
// BuscaCOD_CLASSIF_CBSIBS reads it, so a pick made before any function is installed returns "N".
TSelecionaRegistrosFiscal &SelecaoInstalada()
{
    static TSelecionaRegistrosFiscal selecao;
    return selecao;
}

// VALOR of a free parameter; nullopt without a row.
std::optional<QString> ParametroCoringa(const QString &parametro, bool daRevenda, int empresa, int revenda)
{
    // The branch level ('R') is filtered by company and branch, while the base level ('B') is
    // matched by the parameter alone. Values are bound in the order of the ? marks.
    auto cds = daRevenda ? AbreConsultaConexao(QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = ? "
                                                              "and NIVEL = 'R' and EMPRESA = ? and REVENDA = ?"),
                                               {parametro, empresa, revenda})
                         : AbreConsultaConexao(QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = ? "
                                                              "and NIVEL = 'B'"),
                                               {parametro});
    if (cds->IsEmpty())
        return std::nullopt;
    return cds->Fields(0)->AsString();
}

// Whether the processing date reached the parameter's date; nullopt when there is no row or its value is no date
// (the next level then decides).
std::optional<bool> DataAlcancada(TAplicacao &apl, const QString &parametro, bool daRevenda)
{
    // Any Exception from the query or the parsing becomes nullopt, so a failed read lets the next
    // level decide instead of aborting the whole check.
    try {
        const auto valor = ParametroCoringa(parametro, daRevenda, apl.Empresa(), apl.Revenda());
        if (!valor)
            return std::nullopt;
        const QString texto = valor->trimmed();
        // The whole trimmed text is tried first. If that fails, only its first ten characters are
        // tried, so a value that has a time after its day/month/year part still parses.
        QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid())
            data = QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid())
            return std::nullopt;
        // This is true from the parameter's day on, compared with the application's processing
        // date and not the clock.
        return apl.DataProcessamento() >= ToDateTime(data);
    } catch (const Exception &) {
        return std::nullopt;
    }
}

// This makes a null column count as zero in the sums built below, e.g. "FMI.VAL_FRETE" becomes
// "coalesce(FMI.VAL_FRETE, 0)".
QString Coalesce(const QString &coluna)
{
    return QStringLiteral("coalesce(%1, 0)").arg(coluna);
}

} // namespace

void DefineSelecionaRegistrosFiscal(TSelecionaRegistrosFiscal selecao)
{
    // The new function replaces any earlier one for every later call of BuscaCOD_CLASSIF_CBSIBS.
    SelecaoInstalada() = std::move(selecao);
}

bool TRegrasFuncoesGerais::ConsiderarReformaTributaria2025(TdmFuncoesGerais &dm)
{
    TAplicacao &apl = *dm.AplicacaoDoModulo();
    // This reads one row that joins the branch to its own client record, for the client's regime
    // flag.
    auto revenda = AbreConsultaConexao(
        QStringLiteral("select R.NFE_AMBIENTE, R.LUCRO_PRESUMIDO, R.COD_REGIME_TRIBUTARIO, C.ENQUADRADO_NO_SIMPLES "
                       "from GER_REVENDA R join FAT_CLIENTE C on C.CLIENTE = R.CLIENTE where R.EMPRESA = ? and "
                       "R.REVENDA = ?"),
        {apl.Empresa(), apl.Revenda()});
    int ambiente = 0;
    if (!revenda->IsEmpty()) {
        // The branch counts as outside the simplified regime when its client is not enrolled
        // ('N'), or it uses presumed profit ('S'), or its regime code is '3'. Any one of these is
        // enough.
        const bool foraDoSimples =
            revenda->FieldByName(QStringLiteral("ENQUADRADO_NO_SIMPLES"))->AsString() == QLatin1String("N") ||
            revenda->FieldByName(QStringLiteral("LUCRO_PRESUMIDO"))->AsString() == QLatin1String("S") ||
            revenda->FieldByName(QStringLiteral("COD_REGIME_TRIBUTARIO"))->AsString() == QLatin1String("3");
        // A branch in the simplified regime takes part only when its branch-level parameter is
        // exactly "S". A missing row or a failed read returns false before any date is looked at.
        if (!foraDoSimples) {
            std::optional<QString> envia;
            try {
                envia = ParametroCoringa(QStringLiteral("ENVIA_CBSIBSIS_SIMPLES_NACIONA"), true, apl.Empresa(),
                                         apl.Revenda());
            } catch (const Exception &) {
            }
            if (!envia || *envia != QLatin1String("S"))
                return false;
        }
        TField *campo = revenda->FieldByName(QStringLiteral("NFE_AMBIENTE"));
        // NFE_AMBIENTE 1 gives 1 and any other non-null value gives 2. With a null value, or no
        // branch row at all, it stays 0. Only 1 selects the production parameters.
        ambiente = campo->IsNull() ? 0 : (campo->AsInteger() == 1 ? 1 : 2);
    }
    const bool producao = ambiente == 1;
    // The branch's optional date wins whenever it parses, even when not yet reached. In that case
    // the answer is false without looking at the mandatory date.
    if (const auto r = DataAlcancada(
            apl, producao ? QStringLiteral("REFORMA_PROD_FACULTATIVO") : QStringLiteral("REFORMA_HOM_FACULTATIVO"),
            true))
        return *r;
    // The base-level mandatory date decides only when the branch has no usable optional date. If
    // neither parses, the reform is off.
    if (const auto r = DataAlcancada(
            apl, producao ? QStringLiteral("REFORMA_PROD_OBRIGATORIO") : QStringLiteral("REFORMA_HOM_OBRIGATORIO"),
            false))
        return *r;
    return false;
}

TComandoSql ComandoItensDaNF(int numeroNota, const QString &serie, const QString &tipoTransacao,
                             const QString &tipoItem, int contador, int empresa, int revenda)
{
    struct Tipo {
        const char *tipo, *tabela, *alias;
    };
    // Each item letter maps to its line table and the alias that every column expression and join
    // below uses.
    static const Tipo tipos[] = {{"P", "FAT_MOVIMENTO_ITEM", "FMI"},
                                 {"L", "FAT_MOVIMENTO_DESC_LIVRE", "FMDL"},
                                 {"S", "FAT_MOVIMENTO_SERVICO", "FMS"},
                                 {"V", "FAT_MOVIMENTO_VEICULO", "FMV"}};
    const Tipo *t = nullptr;
    for (const Tipo &candidato : tipos)
        if (tipoItem == QLatin1String(candidato.tipo))
            t = &candidato;
    // An unknown letter gives an empty command. InsereMovimentoImpostos treats its empty Sql as
    // nothing to do.
    if (!t)
        return {};
    const QString a = QLatin1String(t->alias);
    // l qualifies a column with the alias, e.g. l("ORDEM") with alias FMS gives "FMS.ORDEM". c
    // also wraps it so a null counts as 0.
    const auto l = [&a](const char *coluna) { return a + QLatin1Char('.') + QLatin1String(coluna); };
    const auto c = [&l](const char *coluna) { return Coalesce(l(coluna)); };
    const bool P = tipoItem == QLatin1String("P"), L = tipoItem == QLatin1String("L"),
               S = tipoItem == QLatin1String("S"), V = tipoItem == QLatin1String("V");

    // The line value is net of discount. Services take the total minus discount only, and vehicles
    // and products add freight, insurance and financial charges (products also packaging).
    // Example: total 100, discount 10, freight 5 gives 95.
    QString valorItem;
    if (S)
        valorItem = c("VAL_NOTA_TOTAL") + " - " + c("VAL_DESCONTO");
    else if (V)
        valorItem = c("VAL_TOTAL") + " - " + c("VAL_DESCONTO") + " + " + c("VAL_FRETE") + " + " + c("VAL_SEGURO") +
                    " + " + c("VAL_ENCARGOS_FINANCEIROS");
    else
        valorItem = c("VAL_TOTAL_NOTA_ITEM") + " - " + c("VAL_DESCONTO") + " + " + c("VAL_FRETE") + " + " +
                    c("VAL_SEGURO") + " + " + c("VAL_EMBALAGEM") + " + " + c("VAL_ENCARGOS_FINANCEIROS");
    // The item's combined poverty-fund value is used when present, and the "outros" fund value (or
    // 0) when it is null.
    const QString pobreza = QStringLiteral("coalesce(%1, %2)").arg(l("VAL_ICMS_COMB_POBREZA"), c("VAL_FCP_OUTROS"));
    // Products and vehicles share the last branch. Only services leave out the poverty-fund value
    // and the freight/insurance ICMS.
    QString impostos;
    if (S)
        impostos = c("VAL_ICMS") + " + " + c("VAL_ISSQN") + " + " + c("VAL_ISS_RETIDO") + " + " + c("VAL_PIS") + " + " +
                   c("VAL_COFINS");
    else if (L)
        impostos = c("VAL_ICMS") + " + " + c("VAL_ICMS_FRETE_SEGURO") + " + " + c("VAL_ISSQN") + " + " +
                   c("VAL_ISS_RETIDO") + " + " + c("VAL_PIS") + " + " + c("VAL_COFINS") + " + " + pobreza;
    else
        impostos = c("VAL_ICMS") + " + " + c("VAL_ICMS_FRETE_SEGURO") + " + " + c("VAL_PIS") + " + " + c("VAL_COFINS") +
                   " + " + c("VAL_PIS_OUTROS") + " + " + c("VAL_COFINS_OUTROS") + " + " + pobreza;
    // Products and free-description lines without their own position read PIE, which only their
    // joins provide. Services get a constant '0' cast as text so the column type matches.
    QString posicaoFiscal = QStringLiteral("PIE.POSICAO_FISCAL");
    if (L)
        posicaoFiscal = l("POSICAO_FISCAL");
    else if (S)
        posicaoFiscal = QStringLiteral("cast('0' as varchar(20))");
    else if (V)
        posicaoFiscal = QStringLiteral("VEI.POSICAO_FISCAL");
    // Free-description lines take their own NBS, then their service category's, then 0. Services
    // read it from the CAT left join, so it can be null when no category matches.
    QString nbs = QStringLiteral("0");
    if (L)
        nbs = QStringLiteral("coalesce(FMDL.COD_NBS, (select CS.COD_NBS from OFI_CATEGORIA_SERVICO CS where CS.EMPRESA "
                             "= FMDL.EMPRESA and CS.CATEGORIA_SERVICO = FMDL.CATEGORIA), 0)");
    else if (S)
        nbs = QStringLiteral("CAT.COD_NBS");
    // Import costs exist only for products and vehicles. Products also add the SISCOMEX fee.
    QString importados = QStringLiteral("0");
    if (P)
        importados = c("IMPOSTO_IMPORTACAO") + " + " + c("VAL_TXSISCOMEX") + " + " + c("VAL_AFRMM") + " + " +
                     c("VAL_DESP_ADUANEIRA");
    else if (V)
        importados = c("IMPOSTO_IMPORTACAO") + " + " + c("VAL_DESP_ADUANEIRA") + " + " + c("VAL_AFRMM");
    QString impostosImportados = c("VAL_IPI");
    if (L)
        impostosImportados = c("VAL_ISSQN") + " + " + c("VAL_IPI");
    else if (S)
        impostosImportados = c("VAL_ISSQN");

    // The "as" names are the ones the tax-row code reads by column name, so renaming one breaks
    // that reader.
    const QStringList colunas = {
        l("EMPRESA"),
        l("REVENDA"),
        (P ? l("ITEM_ESTOQUE") : QStringLiteral("0")) + " as ITEM_ESTOQUE",
        l("ORDEM"),
        (P ? l("ITEM_ESTOQUE") : L ? l("CODIGO_ITEM") : S ? l("SERVICO") : l("VEICULO")) + " as CODIGO_ITEM",
        (V ? QStringLiteral("1") : l("QUANTIDADE")) + " as QUANTIDADE",
        valorItem + " as VALOR_ITEM",
        impostos + " as VAL_IMPOSTOS",
        posicaoFiscal + " as POSICAO_FISCAL",
        (S ? QStringLiteral("0") : c("VAL_IPI")) + " as VAL_IPI",
        nbs + " as NBS_SERVICO",
        QStringLiteral("FMC.CLIENTE, FMC.DTA_ENTRADA_SAIDA, FMC.CONTADOR, FMC.NUMERO_NOTA_FISCAL, "
                       "FMC.SERIE_NOTA_FISCAL"),
        (P ? l("ORDEM_DEVOLUCAO") : V ? l("ORDEM") : QStringLiteral("0")) + " as ORDEM_DEVOLUCAO",
        QStringLiteral("FMC.NFE_REFERENCIAL_CHAVE_ACESSO, FMC.NFE_CHAVE_ACESSO, FMC.MODALIDADE, FMC.TIPO_NF_CREDDEB, "
                       "coalesce(FMC.SOMA_PIS_COFINS, 'N') as SOMA_PIS_COFINS, "
                       "coalesce(FMC.ICMSDESONERADO_DESCONTADONOTA, 'N') as ICMSDESONERADO_DESCONTADONOTA, "
                       "coalesce(FMC.TOT_SERVICOS, 0) as TOT_SERVICOS"),
        (S ? QStringLiteral("0") : c("VAL_ICMS_RETIDO")) + " as VAL_ICMS_RETIDO",
        c("VAL_PIS_SUBTRIBUTARIA") + " as VAL_PIS_ST",
        (P ? c("VAL_COFINS_SUBST_TRIBUTARIA") : c("VAL_COFINS_SUBTRIBUTARIA")) + " as VAL_COFINS_ST",
        (S ? QStringLiteral("0") : V ? c("ICMS_DESONERADO") : c("VAL_ICMS_COMO_DESCONTO")) +
            " as VAL_ICMS_COMO_DESCONTO",
        (S ? QStringLiteral("0") : c("VAL_FCP_ST")) + " as VAL_FCP_ST",
        QStringLiteral("FTT.TIPO, FTT.SUBTIPO_TRANSACAO, coalesce(FMC.NF_AJUSTE_ESTORNO, 'N') as NF_AJUSTE_ESTORNO, "
                       "FMC.TIPO_TRANSACAO"),
        (S ? QStringLiteral("cast('N' as char(1))") : QStringLiteral("FCO.CALCULAICMS_NAOGRAVA_NANF")) +
            " as CALCULAICMS_NAOGRAVA_NANF",
        (S ? QStringLiteral("0") : c("VALOR_ICMS_AUX_OUTROS")) + " as VALOR_ICMS_AUX_OUTROS",
        importados + " as VAL_ITEM_IMPORTADOS",
        impostosImportados + " as VAL_IMPOSTOS_IMPORTADOS",
        QStringLiteral("FCO.CODIGO_LIVROFISCAL"),
        l("INDTOT"),
        QStringLiteral("FTT.UTILIZA_VEICULOS, FTT.UTILIZA_VEICULOS_USADOS, FC.FISJUR, FC.INDICADOR_IE, "
                       "FC.PRODUTOR_RURAL, FC.PRODUTOR_RURAL_OPT_FOLHAPAG, FC.PRODUTOR_RURAL_SEM_CONTRA_NOTA, "
                       "FC.EH_MEI"),
    };
    // Each kind needs different joins. Vehicles use an inner join, so a vehicle line with no
    // VEI_VEICULO row is left out. The services chain reaches the category through the service's
    // own category column.
    QString juncoes;
    if (P)
        juncoes = QStringLiteral(" left join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = FMI.EMPRESA and PIE.ITEM_ESTOQUE = "
                                 "FMI.ITEM_ESTOQUE");
    else if (L)
        juncoes = QStringLiteral(" left join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = FMDL.EMPRESA and "
                                 "PIE.ITEM_ESTOQUE_PUB = FMDL.CODIGO_ITEM");
    else if (V)
        juncoes = QStringLiteral(" join VEI_VEICULO VEI on VEI.EMPRESA = FMV.EMPRESA and VEI.VEICULO = FMV.VEICULO");
    else
        juncoes = QStringLiteral(" left join OFI_SERVICO SERV on SERV.EMPRESA = FMS.EMPRESA and SERV.SERVICO = "
                                 "FMS.SERVICO left join OFI_MAODEOBRA MO on MO.EMPRESA = FMS.EMPRESA and MO.MAODEOBRA "
                                 "= SERV.MAODEOBRA left join OFI_CATEGORIA_SERVICO CAT on CAT.EMPRESA = FMS.EMPRESA "
                                 "and CAT.CATEGORIA_SERVICO = SERV.CATEGORIA_SERVICO");
    // %1 is the line alias. %2 turns the fiscal-operation join into a left join for services only
    // and is empty for the other kinds.
    juncoes += QStringLiteral(" join FAT_MOVIMENTO_CAPA FMC on FMC.EMPRESA = %1.EMPRESA and FMC.REVENDA = %1.REVENDA "
                              "and FMC.NUMERO_NOTA_FISCAL = %1.NUMERO_NOTA_FISCAL and FMC.SERIE_NOTA_FISCAL = "
                              "%1.SERIE_NOTA_FISCAL and FMC.TIPO_TRANSACAO = %1.TIPO_TRANSACAO and FMC.CONTADOR = "
                              "%1.CONTADOR join FAT_CLIENTE FC on FC.CLIENTE = FMC.CLIENTE join FAT_TIPO_TRANSACAO FTT "
                              "on FTT.TIPO_TRANSACAO = %1.TIPO_TRANSACAO %2 join FAT_CODFISCAL_OPERACAO FCO on "
                              "FCO.EMPRESA = %1.EMPRESA and FCO.REVENDA = %1.REVENDA and FCO.CODFISCAL_OPERACAO = "
                              "%1.CODFISCAL_OPERACAO")
                   .arg(a, S ? QStringLiteral("left") : QString());
    TComandoSql comando;
    comando.Sql = QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                  QLatin1String(t->tabela) + QLatin1Char(' ') + a + juncoes +
                  QStringLiteral(" where %1.EMPRESA = ? and %1.REVENDA = ? and %1.NUMERO_NOTA_FISCAL = ? and "
                                 "%1.SERIE_NOTA_FISCAL = ? and %1.TIPO_TRANSACAO = ? and %1.CONTADOR = ? order by "
                                 "%1.ORDEM")
                      .arg(a);
    // The values follow the order of the where clause's ? marks: company, branch, number, series,
    // transaction type, counter.
    comando.Valores = {ValorInteiro(empresa),      ValorInteiro(revenda),     ValorInteiro(numeroNota),
                       ValorTexto(serie),          ValorTexto(tipoTransacao), ValorInteiro(contador)};
    return comando;
}

QString TRegrasFuncoesGerais::RetornaSQLItensDaNF(TdmFuncoesGerais & /*dm*/, int PNumeroNota,
                                                  const QString &PSerieNota, const QString &PTipoTransacao,
                                                  const QString &PTipoItem, int PContadorNota, int iPfEmpresa,
                                                  int iPfRevenda)
{
    // This gives the same statement as ComandoItensDaNF, turned into text by TComandoSql::Texto.
    return ComandoItensDaNF(PNumeroNota, PSerieNota, PTipoTransacao, PTipoItem, PContadorNota, iPfEmpresa,
                            iPfRevenda)
        .Texto();
}

void TRegrasFuncoesGerais::RetornaIdTabelaGerCst(TdmFuncoesGerais & /*dm*/, int &iPfIdCstIs, int &iPfIdCstIbsCbs,
                                                 int &iPfIdCstRegular, QString &sPfIdReferenciaCst,
                                                 const QString &sPfTipoTransacao, const QString &sPfCodFornecedor,
                                                 const QString &sPfCodClassifIs,
                                                 const QString &sPfCodClassifCbsIbs, const QString &sPfClassTribReg)
{
    // The reference is cleared first, so an early return leaves it empty while the three integer
    // outputs keep whatever the caller passed.
    sPfIdReferenciaCst.clear();
    // Without a client code, or with all three classifications empty, there is nothing to look up.
    if (sPfCodFornecedor.isEmpty() ||
        (sPfCodClassifIs.isEmpty() && sPfCodClassifCbsIbs.isEmpty() && sPfClassTribReg.isEmpty()))
        return;
    // The first branch yields reference CSTs valid for this transaction type and for the client's
    // category and delivery state, with zeros in the three id columns.
    QString uniao = QStringLiteral(
        "select R.ID_REFERENCIA_CST, 0 ID_CBSIBS, 0 ID_IS, 0 ID_REGULAR from FAT_REF_CST R join FAT_CLIENTE FC on "
        "FC.CLIENTE = ? where exists (select 1 from FAT_REF_CST_TIPO_TRANSACAO T where T.ID_REFERENCIA_CST = "
        "R.ID_REFERENCIA_CST and T.TIPO_TRANSACAO = ?) and exists (select 1 from FAT_REF_CST_CATEGORIA C where "
        "C.ID_REFERENCIA_CST = R.ID_REFERENCIA_CST and C.CATEGORIA = FC.CATEGORIA) and exists (select 1 from "
        "FAT_REF_CST_UF U where U.ID_REFERENCIA_CST = R.ID_REFERENCIA_CST and U.UF = FC.UF_ENTREGA)");
    QVariantList parametros{sPfCodFornecedor, sPfTipoTransacao};
    // Each non-empty classification adds one branch that puts GER_CST's ID_CST into its own
    // column. Its value is appended in the same order as the ? marks it adds.
    const auto junta = [&](const QString &classificacao, const char *colunas, const char *condicao) {
        if (classificacao.isEmpty())
            return;
        uniao += QStringLiteral(" union all select cast(null as integer), %1 from GER_CST where COD_CLASSIF_TRIB = ? "
                                "and %2")
                     .arg(QLatin1String(colunas), QLatin1String(condicao));
        parametros << classificacao;
    };
    junta(sPfCodClassifCbsIbs, "ID_CST, 0, 0", "IMPOSTO = 'CI'");
    junta(sPfCodClassifIs, "0, ID_CST, 0", "IMPOSTO = 'SI'");
    junta(sPfClassTribReg, "0, 0, ID_CST", "IND_G_TRIB_REGULAR = 1 and IMPOSTO = 'CI'");
    // The outer max folds all branches into one row. For example, a reference row (R, 0, 0, 0) and
    // a CBS/IBS row (null, 17, 0, 0) give (R, 17, 0, 0). Max skips the null reference of the
    // classification branches.
    auto cds = AbreConsultaConexao(QStringLiteral("select max(X.ID_REFERENCIA_CST) ID_REFERENCIA_CST, max(X.ID_CBSIBS) "
                                                  "ID_CBSIBS, max(X.ID_IS) ID_IS, max(X.ID_REGULAR) ID_REGULAR from (") +
                                       uniao + QStringLiteral(") X"),
                                   parametros);
    if (cds->IsEmpty())
        return;
    sPfIdReferenciaCst = cds->Fields(0)->AsString();
    iPfIdCstIbsCbs = cds->Fields(1)->AsInteger();
    iPfIdCstIs = cds->Fields(2)->AsInteger();
    iPfIdCstRegular = cds->Fields(3)->AsInteger();
}

QString TRegrasFuncoesGerais::ConsisteBaseECodCSTReforma(TdmFuncoesGerais & /*dm*/, double dPfBaseCbsIbs,
                                                         double dPfBaseIs, double dPfValTribCbsReg,
                                                         double /*dPfValTribIbsMunReg*/, double dPfValTribIbsUfReg,
                                                         const QString &sCstCbsIbs, const QString &sCstIs,
                                                         const QString &sCstReg)
{
    // The column of the CST's row, or nullopt when the CST has none.
    const auto linha = [](const char *imposto, const QString &cst, const char *coluna) -> std::optional<QString> {
        // The column name is always one of the fixed literals passed below, and only the tax and
        // CST are bound.
        auto cds = AbreConsultaConexao(QStringLiteral("select %1 from GER_CST where IMPOSTO = ? and COD_CST = ?")
                                           .arg(QLatin1String(coluna)),
                                       {QLatin1String(imposto), cst});
        if (cds->IsEmpty())
            return std::nullopt;
        return cds->Fields(0)->AsString().trimmed();
    };
    const auto mensagem = [](const QString &cst, const char *fim) {
        return QStringLiteral("O CST [") + cst + QString::fromUtf8(fim);
    };
    // A CST with IND_GIBSCBS "1" demands a non-zero base, and any other indicator forbids a
    // positive one. A CST with no GER_CST row is not checked.
    if (!sCstCbsIbs.isEmpty()) {
        if (const auto ind = linha("CI", sCstCbsIbs, "IND_GIBSCBS")) {
            if (*ind != QLatin1String("1") && dPfBaseCbsIbs > 0)
                return mensagem(sCstCbsIbs, "] não permite informar valor da base de CBSIBS");
            if (*ind == QLatin1String("1") && dPfBaseCbsIbs == 0)
                return mensagem(sCstCbsIbs, "] exige o valor da base de CBSIBS");
        }
    }
    // The regular CST checks the base, the regular CBS value and the regular state IBS value in
    // that order. The regular municipal IBS parameter is not used.
    if (!sCstReg.isEmpty()) {
        if (const auto ind = linha("CI", sCstReg, "IND_GIBSCBS")) {
            if (*ind != QLatin1String("1")) {
                if (dPfBaseCbsIbs > 0)
                    return mensagem(sCstReg, "] não permite informar valor da base de CBSIBS regular");
                if (dPfValTribCbsReg > 0)
                    return mensagem(sCstReg, "] não permite informar valor de tributação regular");
                if (dPfValTribIbsUfReg > 0)
                    return mensagem(sCstReg, "] não permite informar valor de tributação estadual regular");
            } else {
                if (dPfBaseCbsIbs == 0)
                    return mensagem(sCstReg, "] exige o valor da base de CBSIBS regular");
                if (dPfValTribCbsReg == 0)
                    return mensagem(sCstReg, "] exige o valor de tributação regular");
                if (dPfValTribIbsUfReg == 0)
                    return mensagem(sCstReg, "] exige o valor de tributação estadual regular");
            }
        }
    }
    // The IS rule reads VBC_IS, where "SIM" in any case demands a base and any other value forbids
    // a positive base.
    if (!sCstIs.isEmpty()) {
        if (const auto vbc = linha("IS", sCstIs, "VBC_IS")) {
            const bool sim = vbc->toUpper() == QLatin1String("SIM");
            if (!sim && dPfBaseIs > 0)
                return mensagem(sCstIs, "] não permite informar valor da base de IS");
            if (sim && dPfBaseIs == 0)
                return mensagem(sCstIs, "] exige o valor da base de IS");
        }
    }
    // An empty text means every check passed. Otherwise the first failed rule's message is
    // returned and later rules are not checked.
    return QString();
}

TResultArray TRegrasFuncoesGerais::BuscaCOD_CLASSIF_CBSIBS(TdmFuncoesGerais & /*dm*/, const QString &sPfImposto,
                                                           const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                                           const QString &sPfFiltroGer_CST)
{
    TResultArray resultado;
    // "N" in slot 0 tells the caller nothing changed, and it is what every early return carries.
    resultado[0] = QStringLiteral("N");
    // The dialog runs its statement as text: the tax code goes in as a quoted literal, the caller's filter as written.
    const QString sql = QStringLiteral("select ID_CST, COD_CST, DESCRICAO_CST, COD_CLASSIF_TRIB, "
                                       "DESCRICAO_CLASSIF_TRIB from GER_CST where IMPOSTO = ") +
                        ValorTexto(sPfImposto).Literal + QLatin1Char(' ') + sPfFiltroGer_CST +
                        QStringLiteral(" order by COD_CST, COD_CLASSIF_TRIB");
    QStringList selecao;
    const TSelecionaRegistrosFiscal &seleciona = SelecaoInstalada();
    // With no installed function, or when the function returns false, nothing was chosen.
    if (!seleciona ||
        !seleciona(sql, QStringLiteral("Classif.Trib"), selecao, 0,
                   QStringLiteral("ID|3;CST|4;Descr.CST|40;Classif.Trib|7;Descrição Classif.Trib|40"),
                   QStringLiteral("NOTMULTSeleção de CST e Cód.Classf.Tributária")))
        return resultado;
    const QString escolhida = selecao.isEmpty() ? QString() : selecao.first();
    // Picking the classification already in use counts as no change.
    if (escolhida.isEmpty() || escolhida == sPfCOD_CLASSIF_CBSIBS_Atual)
        return resultado;
    resultado[0] = QStringLiteral("S");
    resultado[1] = escolhida;
    // Slot 1 holds the new classification and slot 2 the CST that GER_CST pairs with it for the
    // same tax.
    resultado[2] = dmConexao->ExecutaSQLString(
        QStringLiteral("select COD_CST from GER_CST where IMPOSTO = ? and COD_CLASSIF_TRIB = ?"),
        {sPfImposto, escolhida});
    return resultado;
}

} // namespace ombrexa
