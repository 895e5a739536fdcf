// The tax-reform rows of an invoice (FAT_MOVIMENTO_IMPOSTOS) and their totals in its header, the place of the
// operation, the row ids and the apportionment of the PIS/COFINS/CSLL withheld on services.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "fiscal/api_web_fiscal.h"
#include "fiscal/movimento_impostos_classes.h"
#include "fiscal/reforma_tributaria.h"
#include "fiscal/regras_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/numeros.h"

#include <cmath>

namespace ombrexa {

namespace {

// Writes the CBS/IBS/IS rows of an invoice's lines into FAT_MOVIMENTO_IMPOSTOS and then sums them
// into FAT_MOVIMENTO_CAPA. InsereMovimentoImpostos reads the lines through ComandoItensDaNF. For
// each line it takes the values either from the web tax calculation, using the client's state and
// municipality from RetornaUfMunicipioCategoriaCliente, or from the rows of a referenced invoice,
// and it inserts or updates one row. The header flags of the last line handled travel in
// TValoresCapa to AtualizarImpostosNaCapaDaNF. A failed call, an unreadable reply or a failed
// write rolls back the connection's transaction and returns false with a message. BuscaIdMovImp
// hands out row ids, and CalculaPCCServico apportions withheld contributions when called once per
// service line in order.
const QString kSemCep = QStringLiteral("Cliente não possui CEP\r\nAtualize o cadastro do cliente e emita a nota "
                                       "novamente!");
const QString kCst400 = QStringLiteral("O CST CBS/IBS = 400, só poderá ser utilizado em notas fiscais de "
                                       "Serviço!\r\nReconfigure-o pelo Configurador da Reforma Tributária e emita a "
                                       "nota novamente!");
const QString kErroCapa = QStringLiteral("[Erro 2133] Erro ao gravar a capa da nota fiscal.");

// Reading of one row of a client dataset by column name.
class TLinhaDados {
public:
    // Only a reference to the dataset is kept, so every read follows its current row. The same
    // object reads each row as the caller moves the cursor with First/Next.
    explicit TLinhaDados(const TClientDataSet &cds) : m_cds(cds) {}
    QString S(const char *nome) const { return Campo(nome)->AsString(); }
    double D(const char *nome) const { return Campo(nome)->AsFloat(); }
    int I(const char *nome) const { return Campo(nome)->AsInteger(); }
    bool Nulo(const char *nome) const { return Campo(nome)->IsNull(); }

private:
    TField *Campo(const char *nome) const { return m_cds.FieldByName(QString::fromLatin1(nome)); }
    const TClientDataSet &m_cds;
};

// The column that keeps the line number of each origin letter; empty for a letter the table does not know.
QString ColunaOrdem(const QString &origem)
{
    // Origins 'B' and 'P' share the item order column. InsereMovimentoImpostos rejects any origin
    // for which this returns empty.
    if (origem == QLatin1String("B") || origem == QLatin1String("P"))
        return QStringLiteral("ORDEM_ITEM");
    if (origem == QLatin1String("S"))
        return QStringLiteral("ORDEM_SERVICO");
    if (origem == QLatin1String("D"))
        return QStringLiteral("ORDEM_DESC_LIVRE");
    if (origem == QLatin1String("V"))
        return QStringLiteral("ORDEM_VEICULO");
    return QString();
}

double BaseCalculo(const TLinhaDados &linha, const QString &tipoItem, double item, double impostos,
                   double outrosIcms, double itensImportados, double impostosImportados)
{
    // Example: item 100, taxes 30, no import parts gives 70. With CALCULAICMS_NAOGRAVA_NANF 'S'
    // and other ICMS 5, it gives 65.
    double valor = (item + itensImportados) - (impostos + impostosImportados);
    if (linha.S("CALCULAICMS_NAOGRAVA_NANF") == QLatin1String("S") && outrosIcms > 0)
        valor -= outrosIcms;
    // A negative result is replaced, not clipped to zero. With item 10 and taxes 30 (-20), a
    // free-description line ('L') takes 30 (the taxes) and the other kinds take 10 (the item).
    if (valor < 0)
        valor = tipoItem == QLatin1String("L") ? impostos + impostosImportados : item + itensImportados;
    return valor;
}

double ValorReferencia(const TLinhaDados &linha, const TResponse_GeraMovimentoImpostos &r)
{
    // When the invoice has no service total (the header column is coalesced to 0), the
    // calculation's own reference value is kept.
    if (linha.D("TOT_SERVICOS") <= 0)
        return r.VItemRefTrib;
    // Otherwise the reference is rebuilt from the line, e.g. value 100 + IPI 10 + ICMS ST 5 + FCP
    // ST 1 = 116. PIS/COFINS ST are added and desonerated ICMS subtracted only when their header
    // flags are 'S'.
    double valor = linha.D("VALOR_ITEM") + linha.D("VAL_IPI") + linha.D("VAL_ICMS_RETIDO") + linha.D("VAL_FCP_ST");
    if (linha.S("SOMA_PIS_COFINS") == QLatin1String("S"))
        valor += linha.D("VAL_PIS_ST") + linha.D("VAL_COFINS_ST");
    if (linha.S("ICMSDESONERADO_DESCONTADONOTA") == QLatin1String("S"))
        valor -= linha.D("VAL_ICMS_COMO_DESCONTO");
    return valor;
}

// "1" for a used movable good sold by a final consumer's kind of transaction, else "null".
QString IndicadorBemMovelUsado(const TLinhaDados &linha)
{
    const auto sim = [&linha](const char *c) { return linha.S(c) == QLatin1String("S"); };
    // A rural producer under any of the three flags rules out the indicator.
    const bool produtor = sim("PRODUTOR_RURAL") || sim("PRODUTOR_RURAL_OPT_FOLHAPAG") ||
                          sim("PRODUTOR_RURAL_SEM_CONTRA_NOTA");
    // The client must be an individual with IE indicator '9' or a company flagged as MEI.
    const bool pessoa = (linha.S("FISJUR") == QLatin1String("F") && linha.S("INDICADOR_IE") == QLatin1String("9")) ||
                        (linha.S("FISJUR") == QLatin1String("J") && sim("EH_MEI"));
    // The transaction must be of kind 'E' and must not mark vehicles or used vehicles as 'N'.
    const bool usado = linha.S("TIPO") == QLatin1String("E") && linha.S("UTILIZA_VEICULOS") != QLatin1String("N") &&
                       linha.S("UTILIZA_VEICULOS_USADOS") != QLatin1String("N") && !produtor && pessoa;
    // The text "1" is what AtualizarImpostosNaCapaDaNF turns into 1; anything else becomes a null
    // column.
    return usado ? QStringLiteral("1") : QStringLiteral("null");
}

TValorSql Dec(double v, int casas = 2)
{
    // Two decimal places unless a caller asks for more, as the rates at 3 and 4 places do.
    return ValorDecimal(v, casas);
}

// Null when zero or negative.
TValorSql Pos(double v, int casas = 2)
{
    return v <= 0 ? ValorNulo() : ValorDecimal(v, casas);
}

TValorSql IdOuNulo(int v)
{
    // An id below 1 is stored as null, so the zeros RetornaIdTabelaGerCst puts in unmatched
    // columns never reach the table.
    return v < 1 ? ValorNulo() : ValorInteiro(v);
}

TValorSql TextoOuNulo(const QString &t)
{
    // An empty reference or access key is stored as null rather than as an empty string.
    return t.isEmpty() ? ValorNulo() : ValorTexto(t);
}

void Executa(const TComandoSql &comando)
{
    // A failed statement becomes an EDatabaseError carrying the connection's message.
    // InsereMovimentoImpostos catches it per line and rolls back.
    if (!dmConexao->ExecutaDML(comando.Sql, comando.Parametros()))
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

TComandoSql InsercaoLinha(TdmFuncoesGerais &dm, const TLinhaDados &linha, const QString &origem,
                          const TResponse_GeraMovimentoImpostos &r)
{
    const QString colunaOrdem = ColunaOrdem(origem);
    // Only the order column that belongs to the origin gets the line's ORDEM, and the other three
    // are null. For example, origin 'S' fills ORDEM_SERVICO alone.
    const auto ordem = [&](const char *coluna) {
        return colunaOrdem == QLatin1String(coluna) ? ValorInteiro(linha.I("ORDEM")) : ValorNulo();
    };
    // The row is flagged as a donation for the two listed classification codes, for either of the
    // two listed fiscal book codes, or when INDTOT is present and 0.
    const bool doacao = r.CodClassifIbsCbs == 410003 || r.CodClassifIbsCbs == 410026 ||
                        linha.S("CODIGO_LIVROFISCAL") == QLatin1String("5910") ||
                        linha.S("CODIGO_LIVROFISCAL") == QLatin1String("6910") ||
                        (!linha.Nulo("INDTOT") && linha.I("INDTOT") == 0);
    // Names and values stay paired, so the insert's column list and value list cannot drift apart.
    // Building this list takes a new id from BuscaIdMovImp each time.
    const QList<QPair<const char *, TValorSql>> colunas = {
        {"ID_MOV_IMP", ValorInteiro(dm.BuscaIdMovImp().toLongLong())},
        {"EMPRESA", ValorInteiro(linha.I("EMPRESA"))},
        {"REVENDA", ValorInteiro(linha.I("REVENDA"))},
        {"NUMERO_NOTA_FISCAL", ValorInteiro(linha.I("NUMERO_NOTA_FISCAL"))},
        {"SERIE_NOTA_FISCAL", ValorTexto(linha.S("SERIE_NOTA_FISCAL"))},
        {"TIPO_TRANSACAO", ValorTexto(linha.S("TIPO_TRANSACAO"))},
        {"CONTADOR", ValorInteiro(linha.I("CONTADOR"))},
        {"ORIGEM_DA_TABELA_IMPOSTOS", ValorTexto(origem)},
        {"ORDEM_ITEM", ordem("ORDEM_ITEM")},
        {"ORDEM_SERVICO", ordem("ORDEM_SERVICO")},
        {"ORDEM_DESC_LIVRE", ordem("ORDEM_DESC_LIVRE")},
        {"ORDEM_VEICULO", ordem("ORDEM_VEICULO")},
        {"ENTRADA_SAIDA", ValorTexto(linha.S("TIPO"))},
        {"SUBTIPO_TRANSACAO", ValorTexto(linha.S("SUBTIPO_TRANSACAO"))},
        {"CST_CBSIBS", ValorInteiro(r.CstCbsIbs)},
        {"CST_IS", r.EhNullGrupoIs ? ValorNulo() : ValorInteiro(r.CstIs)},
        {"COD_CLASSIF_CBSIBS", ValorInteiro(r.CodClassifIbsCbs)},
        {"COD_CLASSIF_IS", r.EhNullGrupoIs ? ValorNulo() : ValorInteiro(r.CodClassTribIs)},
        {"BASE_CBSIBS", Dec(r.BaseCbsIbs)},
        {"ALIQ_IBS_MUNICIPAL", Dec(r.AliquotaIbsMunicipal, 3)},
        {"VAL_IBS_MUNICIPAL", Dec(r.ValorIbsMunicipal)},
        {"ALIQ_IBS_ESTADUAL", Dec(r.AliquotaIbsEstadual)},
        {"VAL_IBS_ESTADUAL", Dec(r.ValorIbsEstadual)},
        {"ALIQ_CBS", Dec(r.AliquotaCbs)},
        {"VAL_CBS", Dec(r.ValorCbs)},
        {"VAL_IBS_ISENTO", Dec(r.ValorIbsIsento)},
        {"VAL_CBS_ISENTO", Dec(r.ValorCbsIsento)},
        {"BASE_IS", Pos(r.BaseIs)},
        {"ALIQ_IS", Pos(r.AliquotaIs)},
        {"VAL_IS", Pos(r.ValorIs)},
        {"REDALIQ_CBS", Pos(r.ReducaoAliquotaCbs)},
        {"REDALIQ_IBS_MUN", Pos(r.ReducaoAliquotaIbsMun)},
        {"REDALIQ_IBS_EST", Pos(r.ReducaoAliquotaIbsEst)},
        {"PDIFCBS", Pos(r.DiferimentoCbs)},
        {"VDIFCBS", Pos(r.ValorDiferimentoCbs)},
        {"PDIFIBSUF", Pos(r.DiferimentoIbsEstadual)},
        {"VDIFIBSUF", Pos(r.ValorDiferimentoIbsEstadual)},
        {"PDIFIBSMUN", Pos(r.DiferimentoIbsMunicipal)},
        {"VDIFIBSMUN", Pos(r.ValorDiferimentoIbsMunicipal)},
        {"PALIQEFET_CBS", Pos(r.AliquotaEfetivaCbs, 4)},
        {"PALIQEFET_IBS_UF", Pos(r.AliquotaEfetivaIbsEstadual, 4)},
        {"PALIQEFET_IBS_MUN", Pos(r.AliquotaEfetivaIbsMunicipal, 4)},
        {"CST_REG", r.EhNullGrupoRegular ? ValorNulo() : ValorInteiro(r.CstReg)},
        {"CLASSTRIB_REG", r.EhNullGrupoRegular ? ValorNulo() : ValorInteiro(r.ClassifTribReg)},
        {"ALIQIBSUF_REG", Pos(r.AliquotaIbsUfReg)},
        {"VAL_TRIBIBSUF_REG", Pos(r.TribIbsUfReg)},
        {"ALIQIBSMUN_REG", Pos(r.AliquotaIbsMunReg)},
        {"VAL_TRIBIBSMUN_REG", Pos(r.TribIbsMunReg)},
        {"ALIQCBS_REG", Pos(r.AliquotaCbsReg)},
        {"VAL_TRIBCBS_REG", Pos(r.TribCbsReg)},
        {"ALIQIBSUF_GOV", Pos(r.AliquotaIbsUfGov)},
        {"VAL_TRIBIBSUF_GOV", Pos(r.TribIbsUfGov)},
        {"ALIQIBSMUN_GOV", Pos(r.AliquotaIbsMunGov)},
        {"VAL_TRIBIBSMUN_GOV", Pos(r.TribIbsMunGov)},
        {"ALIQCBS_GOV", Pos(r.AliquotaCbsGov)},
        {"VAL_TRIBCBS_GOV", Pos(r.TribCbsGov)},
        {"ID_CST_IS", IdOuNulo(r.IdCstIs)},
        {"ID_CST_IBSCBS", IdOuNulo(r.IdCstIbsCbs)},
        {"ID_CST_REGULAR", IdOuNulo(r.IdCstIbsCbsReg)},
        {"ID_REFERENCIA_CST", TextoOuNulo(r.IdReferenciaCst)},
        {"VAL_IBS", Dec(r.ValorIbsEstadual + r.ValorIbsMunicipal)},
        {"VAL_VITEM_REF_TRIB", Dec(ValorReferencia(linha, r))},
        {"COD_CLASSIF_PRESUMIDO", IdOuNulo(r.CodClassifPresumido)},
        {"BASE_CRED_PRESUMIDO", Dec(r.BaseCalculoCredPresumido)},
        {"PERC_CRED_PRES_IBS", Dec(r.PercentualCredPresIbs)},
        {"VALOR_CRED_PRES_IBS", Dec(r.ValorCredPresIbs)},
        {"PERC_CRED_PRES_CBS", Dec(r.PercentualCredPresCbs)},
        {"VALOR_CRED_PRES_CBS", Dec(r.ValorCredPresCbs)},
        {"VAL_CBSESTCRED", Dec(r.ValorEstCredCbs)},
        {"VAL_IBSESTCRED", Dec(r.ValorEstCredIbs)},
        {"NF_ENTRADA_ESTORNO", TextoOuNulo(r.LogNFChave)},
        {"IND_DOACAO", ValorInteiro(doacao ? 1 : 0)},
    };
    TComandoSql comando;
    QStringList nomes, marcas;
    // Names, ? marks and values are appended in one pass, in the same order.
    for (const auto &c : colunas) {
        nomes << QLatin1String(c.first);
        marcas << QStringLiteral("?");
        comando.Valores << c.second;
    }
    comando.Sql = QStringLiteral("insert into FAT_MOVIMENTO_IMPOSTOS (") + nomes.join(QStringLiteral(", ")) +
                  QStringLiteral(") values (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    return comando;
}

// The government rates of a credit or debit note entered in the back office, on the row already written.
TComandoSql AtualizacaoGoverno(const TLinhaDados &linha, const QString &origem,
                               const TResponse_GeraMovimentoImpostos &r)
{
    TComandoSql comando;
    // The row is found by invoice, origin and the origin's order column. If none matches, no row
    // changes, since nothing is inserted here.
    comando.Sql = QStringLiteral("update FAT_MOVIMENTO_IMPOSTOS set ALIQIBSUF_GOV = ?, VAL_TRIBIBSUF_GOV = ?, "
                                 "ALIQIBSMUN_GOV = ?, VAL_TRIBIBSMUN_GOV = ?, ALIQCBS_GOV = ?, VAL_TRIBCBS_GOV = ?, "
                                 "VAL_VITEM_REF_TRIB = ? where EMPRESA = ? and REVENDA = ? and NUMERO_NOTA_FISCAL = ? "
                                 "and SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ? and CONTADOR = ? and "
                                 "ORIGEM_DA_TABELA_IMPOSTOS = ? and ") +
                  ColunaOrdem(origem) + QStringLiteral(" = ?");
    comando.Valores = {Dec(r.AliquotaIbsUfGov),
                       Dec(r.TribIbsUfGov),
                       Dec(r.AliquotaIbsMunGov),
                       Dec(r.TribIbsMunGov),
                       Dec(r.AliquotaCbsGov),
                       Dec(r.TribCbsGov),
                       Dec(ValorReferencia(linha, r)),
                       ValorInteiro(linha.I("EMPRESA")),
                       ValorInteiro(linha.I("REVENDA")),
                       ValorInteiro(linha.I("NUMERO_NOTA_FISCAL")),
                       ValorTexto(linha.S("SERIE_NOTA_FISCAL")),
                       ValorTexto(linha.S("TIPO_TRANSACAO")),
                       ValorInteiro(linha.I("CONTADOR")),
                       ValorTexto(origem),
                       ValorInteiro(linha.I("ORDEM"))};
    return comando;
}

// Fills the reply from the rows of the referenced invoice (a return, a transfer, an adjustment): CBS and IBS values
// in proportion to the quantity, the rest as they were. False when that invoice has no matching row.
bool PreencheDaReferenciada(const TLinhaDados &linha, const QString &origem, const QString &chave, int empresa,
                            int revenda, TResponse_GeraMovimentoImpostos &r)
{
    // An empty access key means there is nothing to copy from.
    if (chave.isEmpty())
        return false;
    // %1 becomes the alias of each line table joined to the referenced header by its six key
    // columns.
    const QString chaves = QStringLiteral("%1.EMPRESA = FMC.EMPRESA and %1.REVENDA = FMC.REVENDA and "
                                          "%1.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and %1.SERIE_NOTA_FISCAL = "
                                          "FMC.SERIE_NOTA_FISCAL and %1.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and "
                                          "%1.CONTADOR = FMC.CONTADOR");
    const bool veiculo = origem == QLatin1String("V");
    bool numero = false;
    // A code that is not a whole number becomes 0, and the item and service joins are given that
    // 0.
    const int codigo = linha.S("CODIGO_ITEM").trimmed().toInt(&numero);
    const int codigoInteiro = numero ? codigo : 0;
    // The first value goes to FMI.ITEM_ESTOQUE as text and the second to FMS.SERVICO as a number.
    // The values that follow must keep the order of the ? marks as the text grows.
    QVariantList parametros{QString::number(codigoInteiro), codigoInteiro};
    QString sql = QStringLiteral("select coalesce(FMI.QUANTIDADE, FMS.QUANTIDADE, FMDL.QUANTIDADE, 1) "
                                 "QTD_NA_REFERENCIADA, FMC.TIPO_ENTIDADE_GOVERNO, FMC.EH_SUFRAMA, FMC.EH_ORGAO_PUBLICO, "
                                 "FMC.EH_ZONA_FRANCA, FMC.TIPO_OPERACAO_GOVERNO, FMC.PCT_REDUCAO_GOVERNO, "
                                 "FMC.SERVIDOR_PUBLICO, IMP.* from FAT_MOVIMENTO_CAPA FMC left join FAT_MOVIMENTO_ITEM "
                                 "FMI on ") +
                  chaves.arg(QStringLiteral("FMI")) +
                  QStringLiteral(" and FMI.ITEM_ESTOQUE = ? left join FAT_MOVIMENTO_SERVICO FMS on ") +
                  chaves.arg(QStringLiteral("FMS")) +
                  QStringLiteral(" and FMS.SERVICO = ? left join FAT_MOVIMENTO_DESC_LIVRE FMDL on ") +
                  chaves.arg(QStringLiteral("FMDL"));
    // The free-description match and the vehicle match exclude each other, so exactly one of these
    // two extra values is appended.
    if (!veiculo) {
        sql += QStringLiteral(" and FMDL.CODIGO_ITEM = ?");
        parametros << linha.S("CODIGO_ITEM");
    }
    sql += QStringLiteral(" left join FAT_MOVIMENTO_VEICULO FMV on ") + chaves.arg(QStringLiteral("FMV"));
    // A vehicle's code is text ("CH1", "007"): it is matched as written, never through its number.
    if (veiculo) {
        sql += QStringLiteral(" and FMV.VEICULO = ?");
        parametros << linha.S("CODIGO_ITEM");
    }
    // The tax row must have the same order as whichever line table matched (vehicle first, then
    // item, service, free description) and must carry a CBS/IBS or IS CST.
    sql += QStringLiteral(" join FAT_MOVIMENTO_IMPOSTOS IMP on ") + chaves.arg(QStringLiteral("IMP")) +
           QStringLiteral(" and coalesce(IMP.ORDEM_VEICULO, IMP.ORDEM_ITEM, IMP.ORDEM_SERVICO, IMP.ORDEM_DESC_LIVRE) = "
                          "coalesce(FMV.ORDEM, FMI.ORDEM, FMS.ORDEM, FMDL.ORDEM) and (IMP.CST_CBSIBS is not null or "
                          "IMP.CST_IS is not null) where FMC.EMPRESA = ? and FMC.REVENDA = ? and FMC.NFE_CHAVE_ACESSO "
                          "= ?");
    parametros << empresa << revenda << chave;
    auto cds = AbreConsultaConexao(sql, parametros);
    if (cds->IsEmpty())
        return false;
    // When several rows match, only the first is copied.
    cds->First();
    const TLinhaDados ref(*cds);
    const double naReferenciada = ref.D("QTD_NA_REFERENCIADA");
    // The factor is the share of the referenced quantity. Returning 2 of 5 gives 0.4, so a
    // referenced CBS of 50 becomes 20. A zero or non-finite ratio falls back to 1.
    const double fator = naReferenciada != 0 && std::isfinite(linha.D("QUANTIDADE") / naReferenciada)
                             ? linha.D("QUANTIDADE") / naReferenciada
                             : 1.0;
    r.VItemRefTrib = ref.D("VAL_VITEM_REF_TRIB");
    // Rates and CSTs are copied as they are and values are scaled, but only when the referenced
    // row has a CBS/IBS CST.
    if (!ref.Nulo("CST_CBSIBS")) {
        r.CstCbsIbs = ref.I("CST_CBSIBS");
        r.CodClassifIbsCbs = ref.I("COD_CLASSIF_CBSIBS");
        r.AliquotaIbsMunicipal = ref.D("ALIQ_IBS_MUNICIPAL");
        r.AliquotaIbsEstadual = ref.D("ALIQ_IBS_ESTADUAL");
        r.AliquotaCbs = ref.D("ALIQ_CBS");
        r.ReducaoAliquotaCbs = ref.D("REDALIQ_CBS");
        r.ReducaoAliquotaIbsMun = ref.D("REDALIQ_IBS_MUN");
        r.ReducaoAliquotaIbsEst = ref.D("REDALIQ_IBS_EST");
        r.DiferimentoCbs = ref.D("PDIFCBS");
        r.DiferimentoIbsEstadual = ref.D("PDIFIBSUF");
        r.DiferimentoIbsMunicipal = ref.D("PDIFIBSMUN");
        r.AliquotaEfetivaCbs = ref.D("PALIQEFET_CBS");
        r.AliquotaEfetivaIbsEstadual = ref.D("PALIQEFET_IBS_UF");
        r.AliquotaEfetivaIbsMunicipal = ref.D("PALIQEFET_IBS_MUN");
        r.IdCstIbsCbs = ref.I("ID_CST_IBSCBS");
        r.BaseCbsIbs = ref.D("BASE_CBSIBS") * fator;
        r.ValorIbsMunicipal = ref.D("VAL_IBS_MUNICIPAL") * fator;
        r.ValorIbsEstadual = ref.D("VAL_IBS_ESTADUAL") * fator;
        r.ValorCbs = ref.D("VAL_CBS") * fator;
        r.ValorIbsIsento = ref.D("VAL_IBS_ISENTO") * fator;
        r.ValorCbsIsento = ref.D("VAL_CBS_ISENTO") * fator;
        r.ValorDiferimentoCbs = ref.D("VDIFCBS") * fator;
        r.ValorDiferimentoIbsEstadual = ref.D("VDIFIBSUF") * fator;
        r.ValorDiferimentoIbsMunicipal = ref.D("VDIFIBSMUN") * fator;
    }
    // The IS group and the regular group copy their values unscaled, and the null flags follow the
    // referenced CSTs.
    r.EhNullGrupoIs = ref.Nulo("CST_IS");
    if (!r.EhNullGrupoIs) {
        r.CstIs = ref.I("CST_IS");
        r.CodClassTribIs = ref.I("COD_CLASSIF_IS");
        r.BaseIs = ref.D("BASE_IS");
        r.AliquotaIs = ref.D("ALIQ_IS");
        r.ValorIs = ref.D("VAL_IS");
        r.IdCstIs = ref.I("ID_CST_IS");
    }
    r.EhNullGrupoRegular = ref.Nulo("CST_REG");
    if (!r.EhNullGrupoRegular) {
        r.CstReg = ref.I("CST_REG");
        r.ClassifTribReg = ref.I("CLASSTRIB_REG");
        r.AliquotaIbsUfReg = ref.D("ALIQIBSUF_REG");
        r.AliquotaIbsMunReg = ref.D("ALIQIBSMUN_REG");
        r.AliquotaCbsReg = ref.D("ALIQCBS_REG");
        r.TribIbsUfReg = ref.D("VAL_TRIBIBSUF_REG");
        r.TribIbsMunReg = ref.D("VAL_TRIBIBSMUN_REG");
        r.TribCbsReg = ref.D("VAL_TRIBCBS_REG");
        r.IdCstIbsCbsReg = ref.I("ID_CST_REGULAR");
    }
    // The government values, and the header flags that go with them, are copied when any
    // government rate is present.
    if (!ref.Nulo("ALIQIBSUF_GOV") || !ref.Nulo("ALIQIBSMUN_GOV") || !ref.Nulo("ALIQCBS_GOV")) {
        r.AliquotaIbsUfGov = ref.D("ALIQIBSUF_GOV");
        r.TribIbsUfGov = ref.D("VAL_TRIBIBSUF_GOV");
        r.AliquotaIbsMunGov = ref.D("ALIQIBSMUN_GOV");
        r.TribIbsMunGov = ref.D("VAL_TRIBIBSMUN_GOV");
        r.AliquotaCbsGov = ref.D("ALIQCBS_GOV");
        r.TribCbsGov = ref.D("VAL_TRIBCBS_GOV");
        r.EhSuframa = ref.S("EH_SUFRAMA") == QLatin1String("S");
        r.EhOrgaoPublico = ref.S("EH_ORGAO_PUBLICO") == QLatin1String("S");
        r.EhZonaFranca = ref.S("EH_ZONA_FRANCA") == QLatin1String("S");
        r.ServidorPublico = ref.I("SERVIDOR_PUBLICO");
        r.TipoEnteGov = ref.I("TIPO_ENTIDADE_GOVERNO");
        r.TipoOperGov = ref.I("TIPO_OPERACAO_GOVERNO");
        r.PercentualRedutorGov = ref.D("PCT_REDUCAO_GOVERNO");
    }
    if (!ref.Nulo("ID_REFERENCIA_CST"))
        r.IdReferenciaCst = ref.S("ID_REFERENCIA_CST");
    // The presumed-credit values are copied unscaled whatever the CSTs.
    r.PercentualCredPresIbs = ref.D("PERC_CRED_PRES_IBS");
    r.PercentualCredPresCbs = ref.D("PERC_CRED_PRES_CBS");
    r.BaseCalculoCredPresumido = ref.D("BASE_CRED_PRESUMIDO");
    r.ValorCredPresIbs = ref.D("VALOR_CRED_PRES_IBS");
    r.ValorCredPresCbs = ref.D("VALOR_CRED_PRES_CBS");
    if (!ref.Nulo("COD_CLASSIF_PRESUMIDO"))
        r.CodClassifPresumido = ref.I("COD_CLASSIF_PRESUMIDO");
    return true;
}

// The reply text of the web call as a reply; a text that is not a JSON object is a failure of the line.
void LeResposta(const QString &texto, TResponse_GeraMovimentoImpostos &r)
{
    // Only the first 200 characters of the reply go into the message.
    if (!LeCorpoJson(r, texto))
        throw Exception(QStringLiteral("Resposta do cálculo dos impostos CBS / IBS / IS inválida: ") + texto.left(200));
}

// Holds the header-level values across the line loop. Each line handled overwrites them, so the
// header gets the last line's values, or these defaults when no line sets them.
struct TValoresCapa {
    bool EhSuframa = false, EhOrgaoPublico = false, EhZonaFranca = false;
    int ServidorPublico = 0, TipoEnteGov = 0, TipoOperGov = 0;
    double PercentualRedutorGov = 0;
    QString IndBemMovelUsado = QStringLiteral("null");
};

} // namespace

bool TRegrasFuncoesGerais::InsereMovimentoImpostos(
    TdmFuncoesGerais &dm, int iPfNumeroNota, const QString &sPfSerieNota, const QString &sPfTipoTransacao,
    const QString &sPfTipoItem, const QString &sPfOrigemDaTabelaImpostos, int iPfContato, int iPfContadorNota,
    int iPfNumeroOs, bool bPfEhNFEletronicaServicos, bool bPfFormularioEhNFe, QString &sPfMensagem,
    bool &bPfEmitiuNFeDePecas, QString &sPfSQLInsert, QString &sPfMsgException, int iPfEmpresaDest,
    int iPfRevendaDest, int iPfEmpresaOrig, int iPfRevendaOrig)
{
    TAplicacao &apl = *dm.AplicacaoDoModulo();
    // A zero company or branch means the application's own.
    const int empresaDest = iPfEmpresaDest == 0 ? apl.Empresa() : iPfEmpresaDest;
    const int revendaDest = iPfRevendaDest == 0 ? apl.Revenda() : iPfRevendaDest;
    const int empresaOrig = iPfEmpresaOrig == 0 ? apl.Empresa() : iPfEmpresaOrig;
    const int revendaOrig = iPfRevendaOrig == 0 ? apl.Revenda() : iPfRevendaOrig;
    // With the reform off nothing is written and success is reported. This is the only path that
    // sets bPfEmitiuNFeDePecas.
    if (!dm.ConsiderarReformaTributaria2025()) {
        bPfEmitiuNFeDePecas = true;
        return true;
    }
    const QString &origem = sPfOrigemDaTabelaImpostos;
    if (ColunaOrdem(origem).isEmpty()) {
        sPfMsgException = QStringLiteral("Origem da tabela de impostos inválida: ") + origem;
        return false;
    }
    std::unique_ptr<TClientDataSet> linhas;
    try {
        const TComandoSql itens = ComandoItensDaNF(iPfNumeroNota, sPfSerieNota, sPfTipoTransacao, sPfTipoItem,
                                                   iPfContadorNota, empresaDest, revendaDest);
        // An unknown item kind gives an empty statement and counts as success with nothing
        // written.
        if (itens.Sql.isEmpty())
            return true;
        linhas = AbreConsultaConexao(itens.Sql, itens.Parametros());
    } catch (const Exception &e) {
        sPfMsgException = e.Message();
        return false;
    }
    TValoresCapa capa;
    sPfMensagem.clear();
    // No lines counts as success, and the header is not updated.
    if (linhas->IsEmpty())
        return true;
    const TLinhaDados linha(*linhas);
    // Rolls back the connection's transaction and stores the message. It is used for failed calls,
    // unreadable replies and failed writes.
    const auto falhaDaLinha = [&](const QString &texto) {
        dmConexao->RollbackTransacao();
        sPfMsgException = texto;
        return false;
    };
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const QString tipo = linha.S("TIPO"), subtipo = linha.S("SUBTIPO_TRANSACAO");
        // An entry with subtype 'T' reads its own access key, and every other line reads the key
        // of the invoice it refers to.
        const bool transferencia = tipo == QLatin1String("E") && subtipo == QLatin1String("T");
        const QString chaveRef = linha.S(transferencia ? "NFE_CHAVE_ACESSO" : "NFE_REFERENCIAL_CHAVE_ACESSO");
        // Values come from the referenced invoice only for a return ('D'), a transfer or an
        // adjustment, and only with a key. Every other line is calculated on the web.
        const bool daReferenciada = !chaveRef.isEmpty() && (subtipo == QLatin1String("D") || transferencia ||
                                                            linha.S("NF_AJUSTE_ESTORNO") == QLatin1String("S"));
        QString textoWeb;
        QString uf;
        double primeiraBase = 0, isSalvo = 0;
        if (!daReferenciada) {
            QString municipio;
            int categoria = 0, clienteEntrega = 0;
            dm.RetornaUfMunicipioCategoriaCliente(linha.I("CLIENTE"), empresaDest, revendaDest, iPfContato, uf,
                                                  municipio, categoria, clienteEntrega);
            // A line outside state "EX" with no municipality stops the whole invoice with kSemCep
            // and without a rollback.
            if (uf != QLatin1String("EX") && (municipio.isEmpty() || municipio == QLatin1String("0"))) {
                sPfMensagem = kSemCep;
                return false;
            }
            const double item = linha.D("VALOR_ITEM"), impostos = linha.D("VAL_IMPOSTOS"),
                         outros = linha.D("VALOR_ICMS_AUX_OUTROS");
            // Import values are left out of this first base and are added only for state "EX".
            double base = BaseCalculo(linha, sPfTipoItem, item, impostos, outros, 0, 0);
            primeiraBase = base;
            const auto chama = [&](double baseCalculo) {
                return ChamaCalculoImpostos(
                    dm, MontaRequisicaoImpostos(linha.I("EMPRESA"), linha.I("REVENDA"), linha.S("TIPO_TRANSACAO"),
                                                origem, QStringLiteral("N"), iPfContato, clienteEntrega,
                                                linha.S("CODIGO_ITEM"), linha.I("ITEM_ESTOQUE"), linha.I("ORDEM"),
                                                linha.S("POSICAO_FISCAL"), baseCalculo, 0, 0, iPfNumeroOs, 0, 0, 0,
                                                linha.D("NBS_SERVICO"), linha.D("QUANTIDADE"), uf, municipio,
                                                categoria));
            };
            const auto usavel = [](const TRespostaCalculoImpostos &resposta) {
                return !resposta.Texto.isEmpty() && !resposta.Texto.contains(QLatin1String("Erro:")) &&
                       !resposta.Texto.contains(QStringLiteral("Nenhuma referência encontrada"));
            };
            // For state "EX" the service is called twice. The first call only gives the IS value,
            // which is then added to the import values. Example: item 100, taxes 20, imports 30,
            // import taxes 10, first IS 5 gives a first base of 80 and a second of
            // (100+30+5)-(20+10)=105.
            if (uf == QLatin1String("EX")) {
                const TRespostaCalculoImpostos primeira = chama(base);
                if (primeira.FalhaDeChamada)
                    return falhaDaLinha(primeira.MensagemFalha);
                // An empty reply, or one with an error or "no reference" text, returns false with
                // no message and no rollback.
                if (!usavel(primeira))
                    return false;
                try {
                    TResponse_GeraMovimentoImpostos r;
                    LeResposta(primeira.Texto, r);
                    isSalvo = r.ValorIs;
                } catch (const Exception &e) {
                    return falhaDaLinha(e.Message());
                }
                base = BaseCalculo(linha, sPfTipoItem, item, impostos, outros,
                                   linha.D("VAL_ITEM_IMPORTADOS") + isSalvo, linha.D("VAL_IMPOSTOS_IMPORTADOS"));
            }
            const TRespostaCalculoImpostos resposta = chama(base);
            if (resposta.FalhaDeChamada)
                return falhaDaLinha(resposta.MensagemFalha);
            if (!usavel(resposta))
                return false;
            textoWeb = resposta.Texto;
        }
        try {
            TResponse_GeraMovimentoImpostos r;
            if (!daReferenciada) {
                LeResposta(textoWeb, r);
                // For state "EX" the stored IS keeps the first call's value and the first base
                // rather than what the second call gave.
                if (uf == QLatin1String("EX")) {
                    r.ValorIs = isSalvo;
                    r.BaseIs = primeiraBase;
                }
            } else if (!PreencheDaReferenciada(linha, origem, chaveRef, empresaOrig, revendaOrig, r)) {
                return true;
            }
            capa.IndBemMovelUsado = IndicadorBemMovelUsado(linha);
            // CST 400 outside the service origin is refused unless the origin is 'D' and both NF-e
            // flags are set. The message is returned with true, and later lines and the header
            // update are skipped.
            if (r.CstCbsIbs == 400 && origem != QLatin1String("S") &&
                !(origem == QLatin1String("D") && bPfEhNFEletronicaServicos && bPfFormularioEhNFe)) {
                sPfMensagem = kCst400;
                return true;
            }
            capa.TipoOperGov = r.TipoOperGov;
            const QString modalidade = linha.S("MODALIDADE");
            // For back-office entry, only modality 'F' updates the government values of the
            // existing row and forces operation type 2. Other modalities write nothing for the
            // line.
            if (dm.EntraComValoresRTCNaRetaguarda(modalidade, linha.S("TIPO_NF_CREDDEB"))) {
                if (modalidade == QLatin1String("F")) {
                    capa.TipoOperGov = 2;
                    const TComandoSql comando = AtualizacaoGoverno(linha, origem, r);
                    // The statement text is kept before it runs, so on failure sPfSQLInsert shows
                    // the statement that failed.
                    sPfSQLInsert = comando.Texto();
                    Executa(comando);
                }
            } else {
                const TComandoSql comando = InsercaoLinha(dm, linha, origem, r);
                sPfSQLInsert = comando.Texto();
                Executa(comando);
            }
            capa.EhSuframa = r.EhSuframa;
            capa.EhOrgaoPublico = r.EhOrgaoPublico;
            capa.EhZonaFranca = r.EhZonaFranca;
            capa.ServidorPublico = r.ServidorPublico;
            capa.TipoEnteGov = r.TipoEnteGov;
            capa.PercentualRedutorGov = r.PercentualRedutorGov;
        } catch (const Exception &e) {
            return falhaDaLinha(e.Message());
        }
    }
    // The header is updated once, after all lines, with the last line's flags.
    return dm.AtualizarImpostosNaCapaDaNF(iPfNumeroNota, capa.ServidorPublico, capa.TipoEnteGov, capa.TipoOperGov,
                                          iPfContadorNota, sPfSerieNota, sPfTipoTransacao, capa.PercentualRedutorGov,
                                          capa.EhSuframa, capa.EhOrgaoPublico, capa.EhZonaFranca, sPfMsgException,
                                          empresaDest, revendaDest, capa.IndBemMovelUsado);
}

bool TRegrasFuncoesGerais::AtualizarImpostosNaCapaDaNF(TdmFuncoesGerais & /*dm*/, int iPfNumeroNota,
                                                       int iPfServidorPublico, int iPfTipoEnteGov, int iPfTipoOperGov,
                                                       int iPfContadorNota, const QString &sPfSerieNota,
                                                       const QString &sPfTipoTransacao, double dPfPercentualRedutorGov,
                                                       bool bPfEhSuframa, bool bPfEhOrgaoPublico, bool bPfEhZonaFranca,
                                                       QString &sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                                       const QString &sPfIndBemMovelUsado)
{
    // The order of this list is the order of the sums in the select and of the field index read
    // below.
    static const char *const somadas[] = {
        "BASE_CBSIBS",        "VAL_IBS_MUNICIPAL",   "VAL_IBS_ESTADUAL",    "VAL_CBS",           "VAL_IBS_ISENTO",
        "VAL_CBS_ISENTO",     "BASE_IS",             "VAL_IS",              "VDIFCBS",           "VDIFIBSUF",
        "VDIFIBSMUN",         "VAL_TRIBIBSUF_REG",   "VAL_TRIBIBSMUN_REG",  "VAL_TRIBCBS_REG",   "VAL_TRIBIBSMUN_GOV",
        "VAL_TRIBIBSUF_GOV",  "VAL_TRIBCBS_GOV",     "VAL_IBS",             "BASE_CRED_PRESUMIDO",
        "VALOR_CRED_PRES_IBS", "VALOR_CRED_PRES_CBS", "VAL_CBSESTCRED",     "VAL_IBSESTCRED"};
    const QVariantList nota{iPfEmpresa, iPfRevenda, iPfNumeroNota, sPfSerieNota, sPfTipoTransacao, iPfContadorNota};
    const QString condicao = QStringLiteral(" where EMPRESA = ? and REVENDA = ? and NUMERO_NOTA_FISCAL = ? and "
                                            "SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ? and CONTADOR = ?");
    QStringList somas;
    for (const char *coluna : somadas)
        somas << QStringLiteral("sum(%1) as %1").arg(QLatin1String(coluna));
    // The reference value is summed last, read at index size(somadas), and written to the header's
    // VAL_VNFTOT_REF_TRIB.
    somas << QStringLiteral("sum(VAL_VITEM_REF_TRIB) as VAL_VITEM_REF_TRIB");
    // A sums query that cannot be opened reaches the caller, as the rows' own failures do.
    auto totais = AbreConsultaConexao(QStringLiteral("select ") + somas.join(QStringLiteral(", ")) +
                                          QStringLiteral(" from FAT_MOVIMENTO_IMPOSTOS") + condicao,
                                      nota);
    try {
        QStringList atribuicoes;
        QVariantList valores;
        for (int i = 0; i < static_cast<int>(std::size(somadas)); ++i) {
            atribuicoes << QStringLiteral("%1 = ?").arg(QLatin1String(somadas[i]));
            // An empty result writes 0 to every summed column.
            valores << (totais->IsEmpty() ? 0.0 : totais->Fields(i)->AsFloat());
        }
        atribuicoes << QStringLiteral("VAL_VNFTOT_REF_TRIB = ?");
        valores << (totais->IsEmpty() ? 0.0 : totais->Fields(static_cast<int>(std::size(somadas)))->AsFloat());
        const auto simNao = [](bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); };
        atribuicoes << QStringLiteral("TIPO_ENTIDADE_GOVERNO = ?") << QStringLiteral("EH_SUFRAMA = ?")
                    << QStringLiteral("EH_ZONA_FRANCA = ?") << QStringLiteral("EH_ORGAO_PUBLICO = ?")
                    << QStringLiteral("TIPO_OPERACAO_GOVERNO = ?") << QStringLiteral("PCT_REDUCAO_GOVERNO = ?")
                    << QStringLiteral("SERVIDOR_PUBLICO = ?") << QStringLiteral("IND_BEM_MOVEL_USADO = ?");
        // Codes outside their ranges are stored as null: entity 1 to 4, operation 1 or 2, public
        // servant 0 to 4. The used-good indicator is 1 only for "1".
        valores << (iPfTipoEnteGov >= 1 && iPfTipoEnteGov <= 4 ? QVariant(iPfTipoEnteGov) : QVariant())
                << simNao(bPfEhSuframa) << simNao(bPfEhZonaFranca) << simNao(bPfEhOrgaoPublico)
                << (iPfTipoOperGov == 1 || iPfTipoOperGov == 2 ? QVariant(iPfTipoOperGov) : QVariant())
                << dPfPercentualRedutorGov
                << (iPfServidorPublico >= 0 && iPfServidorPublico <= 4 ? QVariant(iPfServidorPublico) : QVariant())
                << (sPfIndBemMovelUsado == QLatin1String("1") ? QVariant(1) : QVariant());
        // The six key values come last, to match the where clause after the set list.
        valores << nota;
        if (!dmConexao->ExecutaDML(QStringLiteral("update FAT_MOVIMENTO_CAPA set ") +
                                       atribuicoes.join(QStringLiteral(", ")) + condicao,
                                   valores))
            throw EDatabaseError(dmConexao->GetMensagemErro());
        return true;
    } catch (const Exception &) {
        // Any failure rolls back and replaces the database's message with the fixed kErroCapa.
        dmConexao->RollbackTransacao();
        sPfMsgException = kErroCapa;
        return false;
    }
}

void TRegrasFuncoesGerais::RetornaUfMunicipioCategoriaCliente(TdmFuncoesGerais & /*dm*/, int iPfCodigoCliente,
                                                              int iPfEmpresaDest, int iPfRevendaDest, int iPfContato,
                                                              QString &sPfUf, QString &sPfMunicipio,
                                                              int &iPfCategoriaCliente, int &iPfClienteEntrega)
{
    // Both are cleared first, so an empty state after the call means no address was found.
    sPfUf.clear();
    sPfMunicipio.clear();
    // An empty result leaves the outputs as they were. The category is only set when a row is
    // found.
    const auto preenche = [&](TClientDataSet &cds, const char *uf, const char *municipio) {
        if (cds.IsEmpty())
            return;
        sPfUf = cds.FieldByName(QLatin1String(uf))->AsString().trimmed();
        sPfMunicipio = cds.FieldByName(QLatin1String(municipio))->AsString().trimmed();
        iPfCategoriaCliente = cds.FieldByName(QStringLiteral("CATEGORIA"))->AsInteger();
    };
    // ENDERECO_MALA 2 takes the billing state and billing CEP's municipality, and any other value
    // takes the delivery ones.
    const auto enderecoProprio = [&](int cliente) {
        auto cds = AbreConsultaConexao(
            QStringLiteral("select FC.CATEGORIA, case when FC.ENDERECO_MALA = 2 then FC.UF_COBRANCA else "
                           "FC.UF_ENTREGA end UF, case when FC.ENDERECO_MALA = 2 then CC.COD_MUNICIPIO else "
                           "CE.COD_MUNICIPIO end COD_MUNICIPIO from FAT_CLIENTE FC left join FAT_CEP CC on CC.CEP = "
                           "FC.CEP_COBRANCA left join FAT_CEP CE on CE.CEP = FC.CEP_ENTREGA where FC.CLIENTE = ?"),
            {cliente});
        preenche(*cds, "UF", "COD_MUNICIPIO");
    };
    // A positive number reads that numbered address of the invoice's client. Otherwise the issuing
    // client and address of the contact's cash-front row are used, with the parts address before
    // the services one.
    const auto enderecoEscolhido = [&](int numero) {
        std::unique_ptr<TClientDataSet> cds;
        if (numero > 0)
            cds = AbreConsultaConexao(
                QStringLiteral("select FC.CATEGORIA, CEP.UF, CEP.COD_MUNICIPIO from FAT_CLIENTE_ENDERECO FCE join "
                               "FAT_CLIENTE FC on FC.CLIENTE = FCE.CLIENTE join FAT_CEP CEP on CEP.CEP = FCE.CEP where "
                               "FCE.CLIENTE = ? and FCE.NRO_ENDERECO = ?"),
                {iPfCodigoCliente, numero});
        else
            cds = AbreConsultaConexao(
                QStringLiteral("select FC.CATEGORIA, CEP.UF, CEP.COD_MUNICIPIO from FAT_FRENTE_CAIXA FFC join "
                               "FAT_CLIENTE FC on FC.CLIENTE = FFC.CLIENTE_EMISSAO_NF join FAT_CLIENTE_ENDERECO FCE on "
                               "FCE.CLIENTE = FFC.CLIENTE_EMISSAO_NF and FCE.NRO_ENDERECO = "
                               "coalesce(FFC.END_CLIENTE_EMISSAO_NF_PEC, FFC.END_CLIENTE_EMISSAO_NF_SER) join FAT_CEP "
                               "CEP on CEP.CEP = FCE.CEP where FFC.EMPRESA = ? and FFC.REVENDA = ? and FFC.CONTATO = ?"),
                {iPfEmpresaDest, iPfRevendaDest, iPfContato});
        preenche(*cds, "UF", "COD_MUNICIPIO");
    };
    auto adicional = AbreConsultaConexao(QStringLiteral("select COD_LOCAL_ENTREGA, NRO_ENDERECO_CLI_ENTREGA from "
                                                        "FAT_DADO_ADICIONAL where CONTATO = ? and COD_LOCAL_ENTREGA is "
                                                        "not null"),
                                         {iPfContato});
    // A delivery place set on the contact's additional data names the client whose address is
    // used.
    iPfClienteEntrega = adicional->IsEmpty() ? 0 : adicional->Fields(0)->AsInteger();
    const int numeroEndereco = adicional->IsEmpty() ? 0 : adicional->Fields(1)->AsInteger();
    // Without a delivery client, the invoice's client is used. A branch that allows changing the
    // address takes the chosen address and falls back to the client's own when that gives no
    // state; any other branch takes the client's own.
    if (iPfClienteEntrega <= 0) {
        iPfClienteEntrega = iPfCodigoCliente;
        const QString permite = dmConexao->ExecutaSQLString(
            QStringLiteral("select PERMITE_ALTERAR_ENDERECO_NF from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
            {iPfEmpresaDest, iPfRevendaDest});
        if (permite.trimmed() == QLatin1String("S")) {
            enderecoEscolhido(numeroEndereco);
            if (sPfUf.isEmpty())
                enderecoProprio(iPfCodigoCliente);
        } else {
            enderecoProprio(iPfCodigoCliente);
        }
    } else if (numeroEndereco <= 0) {
        // A delivery client with no address number uses its own address. With a number, the
        // numbered address of the invoice's client is read.
        enderecoProprio(iPfClienteEntrega);
    } else {
        enderecoEscolhido(numeroEndereco);
    }
}

QString TRegrasFuncoesGerais::BuscaIdMovImp(TdmFuncoesGerais & /*dm*/)
{
    int id = 0;
    // The next number is taken again while a row with it already exists, so the sequence skips ids
    // already in the table.
    do {
        id = dmGeral->BuscaProximoNumeroTran(dmConexao->SQLConnection, 1, 1, QStringLiteral("FAT_MOVIMENTO_IMPOSTOS"),
                                             QStringLiteral("ID_MOV_IMP"), 1);
    } while (dmConexao->ExecutaSQLInteger(
                 QStringLiteral("select count(*) from FAT_MOVIMENTO_IMPOSTOS where ID_MOV_IMP = ?"), {id}) > 0);
    return QString::number(id);
}

int TRegrasFuncoesGerais::BuscaClienteTomador(TdmFuncoesGerais &dm, int PContato)
{
    TAplicacao &apl = *dm.AplicacaoDoModulo();
    auto cds = AbreConsultaConexao(
        QStringLiteral("select CLIENTE from CAC_CONTATO where EMPRESA = ? and REVENDA = ? and CONTATO = ?"),
        {apl.Empresa(), apl.Revenda(), PContato});
    // 0 when the contact is not found or has no client.
    return cds->IsEmpty() || cds->Fields(0)->IsNull() ? 0 : cds->Fields(0)->AsInteger();
}

void TRegrasFuncoesGerais::CalculaPCCServico(TdmFuncoesGerais & /*dm*/, int iPfContadorItem, int iPfQtdServico,
                                             const QString &sPfTipoCalculo, const QString &sPfArredondaTruncaPCC,
                                             double dPfValServico, double dPfPAliquota, double &dPfValBaseAcumulada,
                                             double &dPfValItemAcumulado, double &dPfValItemCalculado,
                                             double &dPfDiferenca)
{
    // The cut drops the digits after the cents (1.549845 gives 1.54); the library's TruncaCasasDecimais would round
    // its third decimal first and give 1.55.
    const auto ajusta = [&sPfArredondaTruncaPCC](double v) {
        return sPfArredondaTruncaPCC == QLatin1String("A") ? Arredonda(-2, v) : TruncaDecimaisTexto(2, v);
    };
    // The difference is 0 except on the last line in total mode.
    dPfDiferenca = 0;
    const double valor = ajusta(dPfPAliquota / 100 * dPfValServico);
    dPfValItemCalculado = valor;
    dPfValItemAcumulado += valor;
    // In mode 'T', lines with a positive rate add their value to the accumulated base. The caller
    // must zero the accumulators before the first line.
    const bool total = sPfTipoCalculo == QLatin1String("T");
    if (total && dPfPAliquota > 0)
        dPfValBaseAcumulada += dPfValServico;
    // On the last line (counter equal to the count), the tax on the whole base is compared with
    // the sum of the line values, and the gap goes to this line. Example: rate 0.65 and three
    // lines of 10.00, cut: each line gives 0.06, the sum is 0.18, the whole gives 0.19, so the
    // last line becomes 0.07.
    if (total && iPfContadorItem == iPfQtdServico) {
        dPfDiferenca = ajusta(dPfPAliquota / 100 * dPfValBaseAcumulada) - dPfValItemAcumulado;
        // A negative gap lowers the last line and adjusts it again. The accumulated sum is not
        // corrected by the gap.
        if (dPfDiferenca > 0)
            dPfValItemCalculado += dPfDiferenca;
        else if (dPfDiferenca < 0)
            dPfValItemCalculado = ajusta(dPfValItemCalculado - std::fabs(dPfDiferenca));
    }
}

} // namespace ombrexa
