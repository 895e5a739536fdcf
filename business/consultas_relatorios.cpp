/*
 * Builds the data packets for the report module. The server twin runs queries and either fills new
 * result datasets or completes rows of a receivables packet in place, and the client module ships
 * packets to the twin and loads the replies back. New reports go through LinhasAteOErro, which
 * captures the first error into pErro and keeps the rows built so far. Per-title enrichments go
 * through CompletaTitulos, one parameterised query per row, keyed by kCondicaoTitulo, with an
 * optional date range. BuscaLancamentosEfetuados reads DEVOLUCAO_CH, so BuscaDevolucoesCheques
 * must run on the same packet first. The named datasets are shared and closed after each use.
 */
#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_relatorios_kestor.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/executa_parametros.h"
#include "platform/db/sql_dataset.h"
#include "util/filtros_sql.h"
#include "util/numeros.h"
#include "util/processo.h"

#include <QDate>
#include <QSet>
#include <functional>
#include <memory>

namespace ombrexa {

namespace {

// One column to create: tamanho is 0 for the numeric and date types and the width for text.
struct Coluna {
    const char *nome;
    TFieldType tipo;
    int tamanho;
};

// Turns a table of columns into field definitions, in the listed order.
QVector<TFieldDef> Definicoes(std::initializer_list<Coluna> colunas)
{
    QVector<TFieldDef> defs;
    for (const Coluna &c : colunas)
        defs.append({QString::fromLatin1(c.nome), c.tipo, c.tamanho});
    return defs;
}

// Short aliases that keep the column tables readable.
constexpr TFieldType kInt = TFieldType::ftInteger;
constexpr TFieldType kTxt = TFieldType::ftString;
constexpr TFieldType kNum = TFieldType::ftFloat;
constexpr TFieldType kDth = TFieldType::ftDateTime;

// Layout of the tax report. Its names must match the fields that ValImpostoIBPT writes, and the
// static is built once and shared by every call.
const QVector<TFieldDef> &CamposImpostoIBPT()
{
    static const QVector<TFieldDef> defs = Definicoes({
        {"SEQUENCIA", kInt, 0}, {"CODIGO", kTxt, 20}, {"DESCRICAO", kTxt, 50}, {"POSICAO_FISCAL", kTxt, 20},
        {"PCT_ALIQ_NACIONAL", kNum, 0}, {"PCT_ALIQ_IMPORTA", kNum, 0}, {"PRECO_PUBLICO", kNum, 0},
        {"EH_PROD_IMPORTADO", kTxt, 1}, {"VAL_IMPOSTO_NACIONAL", kNum, 0}, {"VAL_IMPOSTO_IMPORTA", kNum, 0},
        {"PCT_ALIQ_ESTADUAL", kNum, 0}, {"PCT_ALIQ_MUNICIPAL", kNum, 0}, {"VAL_IMPOSTO_ESTADUAL", kNum, 0},
        {"VAL_IMPOSTO_MUNICIPAL", kNum, 0},
    });
    return defs;
}

// Stock layout, widened with financing columns when financeira is set. EstoqueGerencialVei copies
// only the columns whose names also come from the query.
const QVector<TFieldDef> &CamposEstoqueVeiculos(bool financeira)
{
    static const QVector<TFieldDef> base = Definicoes({
        {"EMPRESA", kInt, 0}, {"REVENDA", kInt, 0}, {"CHASSI", kTxt, 17}, {"EMPRESA_NFENTRADA", kInt, 0},
        {"REVENDA_NFENTRADA", kInt, 0}, {"VEICULO", kTxt, 20}, {"ANO_FABRICACAO", kInt, 0}, {"ANO_MODELO", kInt, 0},
        {"CATEGORIA", kInt, 0}, {"COMBUSTIVEL", kTxt, 1}, {"COR", kTxt, 10}, {"DEPARTAMENTO", kInt, 0},
        {"DES_CATEGORIA", kTxt, 40}, {"DES_COMERCIALIZACAO", kTxt, 40}, {"DES_COR", kTxt, 40},
        {"DES_DEPARTAMENTO", kTxt, 40}, {"DES_MODELO", kTxt, 40}, {"DES_PACOTE", kTxt, 40},
        {"DES_SITUACAO", kTxt, 40}, {"DTA_ENTRADA", kDth, 0}, {"DTA_FAT_FABRICA", kDth, 0}, {"DTA_VENDA", kDth, 0},
        {"EDICAO", kTxt, 1}, {"FRETE_VENDA", kNum, 0}, {"LOCALIZACAO", kTxt, 1}, {"MODELO", kTxt, 20},
        {"DES_FAMILIA_GRUPO", kTxt, 40}, {"NOVO_USADO", kTxt, 1}, {"NUMERO_NOTA_NFENTRADA", kNum, 0},
        {"NUMERO_NOTA_NFSAIDA", kNum, 0}, {"PACOTE", kTxt, 10}, {"PLACA", kTxt, 7}, {"PORTAS", kInt, 0},
        {"PRECO_CONCESSIONARIA", kNum, 0}, {"PRECO_MINIMO_COMERCIALIZACAO", kNum, 0}, {"PRECO_PUBLICO", kNum, 0},
        {"QUILOMETRAGEM", kInt, 0}, {"RESERVADO", kTxt, 1}, {"SITUACAO", kTxt, 2}, {"TIPO_COMERCIALIZACAO", kTxt, 1},
        {"VAL_CUSTO_CONTABIL", kNum, 0}, {"VAL_PRESENTE_VENDA", kNum, 0}, {"VAL_SEGURO", kNum, 0},
    });
    // Built once as the base list followed by the seven financing columns.
    static const QVector<TFieldDef> comFinanceira = base + Definicoes({
        {"EMPRESA_FIN", kInt, 0}, {"REVENDA_FIN", kInt, 0}, {"TAXA_PRESTACOES", kNum, 0}, {"PRAZO", kInt, 0},
        {"FATOR_PRESTACOES", kNum, 0}, {"CODIGO_FIN", kInt, 0}, {"TABELA_RETORNO", kTxt, 6},
    });
    return financeira ? comFinanceira : base;
}


// The report dates as the screens write them; a range is only applied when both ends are dates.
struct FaixaDatas {
    QDate inicio;
    QDate fim;
    // Both ends have to parse; one valid date alone applies no range at all.
    bool Valida() const { return inicio.isValid() && fim.isValid(); }
    // For example, "DTA_DEVOLUCAO" gives " and DTA_DEVOLUCAO BETWEEN ? and ?", or an empty string
    // when the range is not valid.
    QString Condicao(const char *coluna) const
    {
        return Valida() ? QStringLiteral(" and ") + QLatin1String(coluna) + QStringLiteral(" BETWEEN ? and ?")
                        : QString();
    }
    // These values go after the title key values, because the condition is appended after
    // kCondicaoTitulo.
    QVariantList Valores() const { return Valida() ? QVariantList{inicio, fim} : QVariantList(); }
};

// Empty text or text not in dd/MM/yyyy form gives an invalid QDate, which drops the range.
FaixaDatas LeFaixa(const QString &pDataIni, const QString &pDataFim)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    return {QDate::fromString(pDataIni.trimmed(), formato), QDate::fromString(pDataFim.trimmed(), formato)};
}

// Six placeholders, filled in this order by ValoresTitulo.
const QString kCondicaoTitulo = QStringLiteral(
    " where EMPRESA = ? and REVENDA = ? and TITULO = ? and DUPLICATA = ? and CLIENTE = ? and TIPO = ?");

// Company comes from the application and the rest of the key from the packet row itself.
QVariantList ValoresTitulo(int empresa, TDataSet &linha)
{
    const auto v = [&linha](const char *campo) { return linha.FieldByName(QString::fromLatin1(campo))->Value(); };
    return {empresa, v("REVENDA"), v("TITULO"), v("DUPLICATA"), v("CLIENTE"), v("TIPO")};
}

QString Texto(TDataSet &linha, const char *campo) { return linha.FieldByName(QString::fromLatin1(campo))->AsString(); }
double Numero(TDataSet &ds, const char *campo) { return ds.FieldByName(QString::fromLatin1(campo))->AsFloat(); }
void Grava(TDataSet &ds, const char *campo, const QVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

// Walks the rows of a receivables packet without change log, lets porLinha complete each one and hands the
// whole packet back.
void CompletaTitulos(TPacoteDados &pcdsFin, const std::function<void(TClientDataSet &)> &porLinha)
{
    // The packet is loaded into a local dataset without a change log, so the data returned is the
    // edited rows and not a delta.
    TClientDataSet cds;
    cds.SetData(pcdsFin);
    cds.SetLogChanges(false);
    LiberaMemoria();
    // Every row is put in edit and posted, even when porLinha returns early without writing.
    for (cds.First(); !cds.Eof(); cds.Next()) {
        cds.Edit();
        porLinha(cds);
        cds.Post();
    }
    // The caller's packet is replaced by the completed data.
    pcdsFin = cds.Data();
}

// The first eight characters of a fiscal code written as text, in the form of the database kind.
QString OitoPrimeiros(const QString &bancoDados, const QString &codigo)
{
    // For example, SQLSERVER with PIE.POSICAO_FISCAL gives "SUBSTRING ( CAST ( PIE.POSICAO_FISCAL
    // AS CHAR (10)), 1,8) ". The trailing space matters because callers append "and ..." directly
    // after it.
    if (bancoDados == QLatin1String("SQLSERVER"))
        return QStringLiteral("SUBSTRING ( CAST ( ") + codigo + QStringLiteral(" AS CHAR (10)), 1,8) ");
    // Firebird has no SUBSTR of its own (only as an optional UDF), so it gets its standard SUBSTRING.
    if (bancoDados == QLatin1String("INTERBASE"))
        return QStringLiteral("SUBSTRING ( CAST ( ") + codigo + QStringLiteral(" AS CHAR (10)) FROM 1 FOR 8) ");
    // Any other database name gets SUBSTR.
    return QStringLiteral("SUBSTR ( CAST ( ") + codigo + QStringLiteral(" AS CHAR (10)), 1,8) ");
}

// Ends with ", " so that the price column can follow it directly.
const QString kAliquotasNCM =
    QStringLiteral("NCM.PCT_ALIQ_NACIONAL, NCM.PCT_ALIQ_IMPORTA, NCM.PCT_ALIQ_ESTADUAL, NCM.PCT_ALIQ_MUNICIPAL, ");

// The tax of a rate over the public price, in cents; nothing without a price (or, for the state and city
// taxes, without a rate).
double ImpostoSobrePreco(double aliquota, double preco, bool exigeAliquota)
{
    // For example, a rate of 13.45 on a price of 1000 gives 134.5 before rounding. A rate of 0
    // yields nothing for the state and city taxes.
    if (preco <= 0 || (exigeAliquota && aliquota <= 0))
        return 0;
    return Arredonda(-2, aliquota / 100 * preco);
}

// The rows a report query builds into a new dataset of that layout. Any error closes the twin's dataset, keeps its
// message in pErro and returns the rows built so far.
TPacoteDados LinhasAteOErro(const QVector<TFieldDef> &campos, const QString &ordem, TSQLDataSet &sds, QString &pErro,
                            const std::function<void(TClientDataSet &)> &preenche)
{
    // The new dataset is indexed by ordem, so its rows are read back in that order and not in the
    // order they were appended.
    TClientDataSet resultado;
    resultado.DefineCampos(campos);
    resultado.SetIndexFieldNames(ordem);
    resultado.CreateDataSet();
    resultado.SetLogChanges(false);
    try {
        preenche(resultado);
    } catch (const Exception &e) {
        // An Append that failed halfway leaves a row in insert state, and cancelling it keeps that
        // row out of the packet.
        if (resultado.State() != TDataSetState::dsBrowse)
            resultado.Cancel();
        pErro = e.Message();
    }
    // sds is closed on both the normal path and the error path. Exceptions other than Exception
    // are not caught.
    sds.Close();
    return resultado.Data();
}

// Each tax of the burden list and the rate it comes from.
struct Imposto {
    const char *valor;
    const char *aliquota;
    bool exigeAliquota;
};
// National and import taxes are computed whenever a price exists. State and city taxes also need a
// positive rate.
const Imposto kImpostos[] = {
    {"VAL_IMPOSTO_NACIONAL", "PCT_ALIQ_NACIONAL", false},
    {"VAL_IMPOSTO_IMPORTA", "PCT_ALIQ_IMPORTA", false},
    {"VAL_IMPOSTO_ESTADUAL", "PCT_ALIQ_ESTADUAL", true},
    {"VAL_IMPOSTO_MUNICIPAL", "PCT_ALIQ_MUNICIPAL", true},
};

} // namespace

// Server twin ---------------------------------------------------------------------------------------------------

TPacoteDados TdmRelatoriosKestorServer::ValImpostoIBPT(const QString &pSituacoes, const QString &pUF,
                                                      int pConsiderar, QString &pErro)
{
    TSQLDataSet &sds = *SqlDataSet(QStringLiteral("sdsConsultaLoc"));
    return LinhasAteOErro(CamposImpostoIBPT(), QStringLiteral("DESCRICAO;POSICAO_FISCAL"), sds, pErro,
                          [&](TClientDataSet &resultado) {
        // The list is checked before it is pasted into the vehicle query as an in-list.
        if (!pSituacoes.isEmpty())
            ConfereListaSQL(pSituacoes, QStringLiteral("situações do veículo"));
        // Without an application, company and dealer fall back to 0.
        const int empresa = m_apl ? m_apl->Empresa() : 0;
        const int revenda = m_apl ? m_apl->Revenda() : 0;
        const QString banco = BancoDadosApl();
        struct Consulta {
            QString sql;
            QVariantList valores;
        };
        QList<Consulta> consultas;
        // pConsiderar selects stock items (0), vehicles (1), services (2) or all three (3). Any
        // other value builds no query and returns an empty packet.
        if (pConsiderar == 0 || pConsiderar == 3)
            consultas.append(
                {QStringLiteral("select PIE.ITEM_ESTOQUE_PUB CODIGO, PIE.DES_ITEM_ESTOQUE DESCRICAO, "
                                "PIE.POSICAO_FISCAL, ") +
                     kAliquotasNCM +
                     QStringLiteral("PIE.PRECO_PUBLICO_ATUAL PRECO_PUBLICO, case when PIE.PCT_PIS_IMPORTA > 0 then 'S' "
                                    "else 'N' end EH_PROD_IMPORTADO from PEC_ITEM_ESTOQUE PIE, FAT_IMPOSTO_NCM_NBS NCM "
                                    "where PIE.EMPRESA = ? and NCM.TABELA_NCM_NBS = 0 and NCM.UF = ? and "
                                    "NCM.CODIGO_NCM_NBS = ") +
                     OitoPrimeiros(banco, QStringLiteral("PIE.POSICAO_FISCAL")) +
                     QStringLiteral("and PIE.PRECO_PUBLICO_ATUAL > 0"),
                 {empresa, pUF}});
        // Vehicles have no price filter, unlike stock items, so a missing price yields zero taxes.
        if (pConsiderar == 1 || pConsiderar == 3)
            consultas.append(
                {QStringLiteral("select VV.VEICULO CODIGO, VM.DES_MODELO DESCRICAO, VV.POSICAO_FISCAL, ") +
                     kAliquotasNCM +
                     QStringLiteral("VM.PRECO_PUBLICO, case when VV.PCT_PIS_IMPORTA > 0 then 'S' else 'N' end "
                                    "EH_PROD_IMPORTADO from VEI_VEICULO VV, VEI_MODELO VM, FAT_IMPOSTO_NCM_NBS NCM "
                                    "where VM.EMPRESA = VV.EMPRESA and VM.MODELO = VV.MODELO and VV.EMPRESA = ? and "
                                    "NCM.TABELA_NCM_NBS = 0 and NCM.UF = ? and NCM.CODIGO_NCM_NBS = ") +
                     OitoPrimeiros(banco, QStringLiteral("VV.POSICAO_FISCAL")) +
                     (pSituacoes.isEmpty() ? QString()
                                           : QStringLiteral(" and   VV.SITUACAO in ( ") + pSituacoes +
                                                 QStringLiteral(" )")),
                 {empresa, pUF}});
        // Services are matched against table 1 of FAT_IMPOSTO_NCM_NBS instead of 0. Their price is
        // the unit value when positive, or else the public price of the default price policy; the
        // placeholders are company, dealer, company, UF.
        if (pConsiderar == 2 || pConsiderar == 3)
            consultas.append(
                {QStringLiteral("select SERV.SERVICO || SERV.MAODEOBRA CODIGO, OM.DES_RESUMIDA DESCRICAO, "
                                "CAT.COD_NBS POSICAO_FISCAL, ") +
                     kAliquotasNCM +
                     QStringLiteral("case when SERV.VAL_SERVICO_UNITARIO > 0 then SERV.VAL_SERVICO_UNITARIO else "
                                    "(select POL.PRC_PUBLICO from OFI_POLITICA_PRECO POL, OFI_PARAMETRO PAR where "
                                    "PAR.EMPRESA = ? and PAR.REVENDA = ? and POL.EMPRESA = PAR.EMPRESA and "
                                    "POL.REVENDA = PAR.REVENDA and POL.POLITICA_PRECO = PAR.POLITICA_PADRAO) end "
                                    "PRECO_PUBLICO, 'N' EH_PROD_IMPORTADO from OFI_SERVICO SERV, OFI_MAODEOBRA OM, "
                                    "OFI_CATEGORIA_SERVICO CAT, FAT_IMPOSTO_NCM_NBS NCM where OM.EMPRESA = "
                                    "SERV.EMPRESA and OM.MAODEOBRA = SERV.MAODEOBRA and CAT.EMPRESA = SERV.EMPRESA "
                                    "and CAT.CATEGORIA_SERVICO = SERV.CATEGORIA_SERVICO and SERV.EMPRESA = ? and "
                                    "NCM.TABELA_NCM_NBS = 1 and NCM.UF = ? and NCM.CODIGO_NCM_NBS = ") +
                     OitoPrimeiros(banco, QStringLiteral("CAT.COD_NBS")),
                 {empresa, revenda, empresa, pUF}});
        // The sequence runs across all queries, so with 3 the services are numbered after every
        // item and vehicle.
        int sequencia = 0;
        for (const Consulta &c : consultas) {
            for (AbreComParametros(sds, c.sql, c.valores).First(); !sds.Eof(); sds.Next()) {
                // The price is read before Append, while sds is still on the source row.
                const double preco = Numero(sds, "PRECO_PUBLICO");
                resultado.Append();
                Grava(resultado, "SEQUENCIA", ++sequencia);
                for (const char *campo : {"CODIGO", "DESCRICAO", "POSICAO_FISCAL", "EH_PROD_IMPORTADO"})
                    Grava(resultado, campo, Texto(sds, campo));
                for (const char *campo : {"PCT_ALIQ_NACIONAL", "PCT_ALIQ_IMPORTA", "PCT_ALIQ_ESTADUAL",
                                          "PCT_ALIQ_MUNICIPAL", "PRECO_PUBLICO"})
                    Grava(resultado, campo, Numero(sds, campo));
                for (const Imposto &i : kImpostos)
                    Grava(resultado, i.valor, ImpostoSobrePreco(Numero(sds, i.aliquota), preco, i.exigeAliquota));
                resultado.Post();
            }
            sds.Close();
        }
    });
}

// Runs pComando as given, with no parameters, and keeps the first row for each
// EMPRESA|REVENDA|CHASSI. For example, a second row with the key 1|2|ABC is skipped.
TPacoteDados TdmRelatoriosKestorServer::EstoqueGerencialVei(const QString &pComando, const QString &pFinanceira,
                                                           QString &pErro)
{
    TSQLDataSet &sds = *SqlDataSet(QStringLiteral("sdsAux5"));
    return LinhasAteOErro(CamposEstoqueVeiculos(!pFinanceira.isEmpty()), QStringLiteral("EMPRESA;REVENDA;CHASSI"), sds,
                          pErro, [&](TClientDataSet &resultado) {
        QSet<QString> vistos;
        for (AbreComParametros(sds, pComando, {}).First(); !sds.Eof(); sds.Next()) {
            const QString chave = Texto(sds, "EMPRESA") + QLatin1Char('|') + Texto(sds, "REVENDA") +
                                  QLatin1Char('|') + Texto(sds, "CHASSI");
            if (vistos.contains(chave))
                continue;
            vistos.insert(chave);
            resultado.Append();
            // Only columns found by name in the query are copied; the rest stay null.
            for (int i = 0; i < resultado.FieldCount(); ++i)
                if (const TField *origem = sds.FindField(resultado.Fields(i)->FieldName()))
                    resultado.Fields(i)->SetValue(origem->Value());
            resultado.Post();
        }
    });
}

// Writes to DEVOLUCAO_CH the sum of cheque returns for each title, within the date range when one
// is given.
void TdmRelatoriosKestorServer::BuscaDevolucoesCheques(TPacoteDados &pcdsFin, const QString &pDataIni,
                                                      const QString &pDataFim)
{
    const FaixaDatas faixa = LeFaixa(pDataIni, pDataFim);
    const int empresa = m_apl ? m_apl->Empresa() : 0;
    TSQLDataSet &sds = *SqlDataSet(QStringLiteral("sdsConsultaLoc"));
    const QString sql = QStringLiteral("select SUM(VAL_DEVOLUCAO) DEVOLUCAO_CH from FIN_DEVOLUCAO_CHEQUE") +
                        kCondicaoTitulo + faixa.Condicao("DTA_DEVOLUCAO");
    CompletaTitulos(pcdsFin, [&](TClientDataSet &linha) {
        AbreComParametros(sds, sql, ValoresTitulo(empresa, linha) + faixa.Valores());
        const double devolvido = Numero(sds, "DEVOLUCAO_CH");
        sds.Close();
        Grava(linha, "DEVOLUCAO_CH", devolvido);
        // A cheque already paid ("LP") also counts what came back as its return.
        if (Texto(linha, "TIPO") == QLatin1String("CH") && Texto(linha, "STATUS") == QLatin1String("LP"))
            Grava(linha, "DEVOLUCAO", devolvido);
    });
}

// Writes to DEVOLUCAO the sum of returns for each title, within the optional range.
void TdmRelatoriosKestorServer::BuscaDevolucoesEfetuados(TPacoteDados &pcdsFin, const QString &pDataIni,
                                                        const QString &pDataFim)
{
    const FaixaDatas faixa = LeFaixa(pDataIni, pDataFim);
    const int empresa = m_apl ? m_apl->Empresa() : 0;
    TSQLDataSet &sds = *SqlDataSet(QStringLiteral("sdsConsultaLoc"));
    const QString sql = QStringLiteral("select SUM(VAL_DEVOLUCAO) DEVOLUCAO from FIN_DEVOLUCAO") + kCondicaoTitulo +
                        faixa.Condicao("DTA_DEVOLUCAO");
    CompletaTitulos(pcdsFin, [&](TClientDataSet &linha) {
        AbreComParametros(sds, sql, ValoresTitulo(empresa, linha) + faixa.Valores());
        Grava(linha, "DEVOLUCAO", Numero(sds, "DEVOLUCAO"));
        sds.Close();
    });
}

// Fills the payment totals for each title. PAGAMENTO is net of fine, surcharge and discount, and
// each flag adds or subtracts one extra column.
void TdmRelatoriosKestorServer::BuscaLancamentosEfetuados(TPacoteDados &pcdsFin, bool pBonus, bool pFloorPlan,
                                                         bool pHoldBack, bool pContribuicao,
                                                         const QString &pDataIni, const QString &pDataFim)
{
    const FaixaDatas faixa = LeFaixa(pDataIni, pDataFim);
    const int empresa = m_apl ? m_apl->Empresa() : 0;
    TSQLDataSet &sds = *SqlDataSet(QStringLiteral("sdsConsultaLoc"));
    // The opening "SUM((" is closed by the ")" before PAGAMENTO. For example, with bonus and
    // hold-back the expression becomes "...VAL_DESCONTO) - coalesce(VAL_BONUS,0) +
    // coalesce(VAL_HOLD_BACK,0) ) PAGAMENTO".
    QString pagamento = QStringLiteral("SUM((VAL_PAGAMENTO + VAL_ACRESCIMO + VAL_MULTA - VAL_DESCONTO) ");
    if (pBonus)
        pagamento += QStringLiteral("- coalesce(VAL_BONUS,0) ");
    if (pFloorPlan)
        pagamento += QStringLiteral("+ coalesce(VAL_FLOOR_PLAN,0) ");
    if (pHoldBack)
        pagamento += QStringLiteral("+ coalesce(VAL_HOLD_BACK,0) ");
    if (pContribuicao)
        pagamento += QStringLiteral("+ coalesce(VAL_CONTRIBUICAO,0) ");
    const QString sql = QStringLiteral("select ") + pagamento +
                        QStringLiteral(") PAGAMENTO, SUM(VAL_FLOOR_PLAN) FLOOR_PLAN, SUM(VAL_HOLD_BACK) HOLD_BACK, "
                                       "SUM(VAL_CONTRIBUICAO) CONTRIBUICAO, SUM(VAL_BONUS) BONUS, SUM(VAL_PAGAMENTO) "
                                       "VAL_PAGO, SUM(VAL_MULTA) MULTA, SUM(coalesce(VAL_DESCONTO,0)) DESCONTO, "
                                       "SUM(coalesce(val_acrescimo,0)) ACRESCIMO from FIN_TITULO_PAGAMENTO") +
                        kCondicaoTitulo + faixa.Condicao("DTA_PAGAMENTO");
    CompletaTitulos(pcdsFin, [&](TClientDataSet &linha) {
        // A payment title still issued and already sent keeps the values it has.
        if (Texto(linha, "TIPO") == QLatin1String("CP") && Texto(linha, "STATUS") == QLatin1String("EM") &&
            linha.FieldByName(QStringLiteral("ENVIADO"))->AsInteger() == 1)
            return;
        AbreComParametros(sds, sql, ValoresTitulo(empresa, linha) + faixa.Valores());
        double pago = Numero(sds, "PAGAMENTO");
        // This subtraction relies on BuscaDevolucoesCheques having already filled DEVOLUCAO_CH in
        // this packet.
        if (Texto(linha, "TIPO") == QLatin1String("CH"))
            pago -= Numero(linha, "DEVOLUCAO_CH");
        Grava(linha, "PAGAMENTO", pago);
        for (const char *campo : {"VAL_PAGO", "MULTA", "DESCONTO", "ACRESCIMO", "FLOOR_PLAN", "HOLD_BACK",
                                  "CONTRIBUICAO", "BONUS"})
            Grava(linha, campo, Numero(sds, campo));
        sds.Close();
    });
}

// For titles of type CP in status EM, takes the extra values from the vehicles whose entry invoice
// has the title's OPERACAO.
void TdmRelatoriosKestorServer::BuscaValoresAdicionais(TPacoteDados &pcdsFin)
{
    const int empresa = m_apl ? m_apl->Empresa() : 0;
    TSQLDataSet &sds = *SqlDataSet(QStringLiteral("sdsConsultaLoc"));
    const QString sql = QStringLiteral(
        "select VEI.VAL_FLOOR_PLAN, VEI.VAL_HOLDBACK, VEI.VAL_CONTRIBUICAO, VEI.VAL_BONUS from FAT_MOVIMENTO_CAPA FMC, "
        "VEI_VEICULO VEI where FMC.EMPRESA = VEI.EMPRESA_NFENTRADA and FMC.REVENDA = VEI.REVENDA_NFENTRADA and "
        "FMC.NUMERO_NOTA_FISCAL = VEI.NUMERO_NOTA_NFENTRADA and FMC.SERIE_NOTA_FISCAL = VEI.SERIE_NOTA_NFENTRADA and "
        "FMC.TIPO_TRANSACAO = VEI.TIPO_TRANSACAO_NFENTRADA and FMC.CONTADOR = VEI.CONTADOR_NFENTRADA and "
        "FMC.EMPRESA = ? and FMC.REVENDA = ? and FMC.OPERACAO = ?");
    CompletaTitulos(pcdsFin, [&](TClientDataSet &linha) {
        if (Texto(linha, "TIPO") != QLatin1String("CP") || Texto(linha, "STATUS") != QLatin1String("EM"))
            return;
        AbreComParametros(sds, sql, {empresa, linha.FieldByName(QStringLiteral("REVENDA"))->Value(),
                        linha.FieldByName(QStringLiteral("OPERACAO"))->Value()});
        // When several vehicles match, each one overwrites the previous, so the last row read
        // wins.
        for (sds.First(); !sds.Eof(); sds.Next()) {
            Grava(linha, "FLOOR_PLAN", Numero(sds, "VAL_FLOOR_PLAN"));
            Grava(linha, "HOLD_BACK", Numero(sds, "VAL_HOLDBACK"));
            Grava(linha, "CONTRIBUICAO", Numero(sds, "VAL_CONTRIBUICAO"));
            Grava(linha, "BONUS", Numero(sds, "VAL_BONUS"));
            // The discount becomes the title's own VAL_DESCONTO plus the vehicle bonus.
            Grava(linha, "DESCONTO", Numero(linha, "VAL_DESCONTO") + Numero(sds, "VAL_BONUS"));
            Grava(linha, "ACRESCIMO", Numero(linha, "VAL_JUROS_MORA"));
        }
        sds.Close();
    });
}

// Appends to pcdsHisTit every contact and providence linked to each title. The title rows
// themselves are posted without changes.
void TdmRelatoriosKestorServer::BuscaHistoricoTitulos(TPacoteDados &pcdsFin, TPacoteDados &pcdsHisTit)
{
    const int empresa = m_apl ? m_apl->Empresa() : 0;
    TSQLDataSet &sds = *SqlDataSet(QStringLiteral("sdsConsultaLoc"));
    TClientDataSet historico;
    historico.SetData(pcdsHisTit);
    historico.SetLogChanges(false);
    const QString sql = QStringLiteral(
        "select CC.CONTATO, CP.DES_PROVIDENCIA from CAC_CONTATO CC, CAC_PROVIDENCIA CP where CP.EMPRESA = CC.EMPRESA "
        "and CP.REVENDA = CC.REVENDA and CP.CONTATO = CC.CONTATO and CC.EMPRESA = ? and CC.REVENDA = ? and "
        "CC.TITULO = ? and CC.DUPLICATA = ? and CC.CLIENTE = ? and CC.TIPO_DUPLICATA = ?");
    CompletaTitulos(pcdsFin, [&](TClientDataSet &linha) {
        // The last key value, the title TIPO, is matched against CC.TIPO_DUPLICATA.
        for (AbreComParametros(sds, sql, ValoresTitulo(empresa, linha)).First(); !sds.Eof(); sds.Next()) {
            historico.Append();
            Grava(historico, "EMPRESA", empresa);
            for (const char *campo : {"REVENDA", "TITULO", "DUPLICATA", "CLIENTE"})
                Grava(historico, campo, linha.FieldByName(QString::fromLatin1(campo))->Value());
            Grava(historico, "TIPO_DUPLICATA", Texto(linha, "TIPO"));
            Grava(historico, "CONTATO", sds.FieldByName(QStringLiteral("CONTATO"))->Value());
            Grava(historico, "DES_PROVIDENCIA", Texto(sds, "DES_PROVIDENCIA"));
            historico.Post();
        }
        sds.Close();
    });
    // The history packet is replaced by the old rows plus the appended ones.
    pcdsHisTit = historico.Data();
}

// Client module ---------------------------------------------------------------------------------------------------

TPacoteDados TdmRelatoriosKestor::EstoqueGerencialVei(const QString &pComando, const QString &pFinanceira,
                                                     QString &pErro)
{
    return Servidor()->EstoqueGerencialVei(pComando, pFinanceira, pErro);
}

TPacoteDados TdmRelatoriosKestor::ValImpostoIBPT(const QString &pSituacoes, const QString &pUF, int pConsiderar,
                                                QString &pErro)
{
    // Clearing pErro first lets the caller treat an empty message as success, since the server
    // only sets it on error.
    pErro.clear();
    return Servidor()->ValImpostoIBPT(pSituacoes, pUF, pConsiderar, pErro);
}

namespace {

// Sends the rows of a client dataset to the twin and loads what comes back into the same dataset.
void PelaTwin(TClientDataSet &cds, const std::function<void(TPacoteDados &)> &chamada)
{
    // The packet is copied out, completed by the twin and loaded back into the same dataset.
    TPacoteDados pacote = cds.Data();
    chamada(pacote);
    cds.SetData(pacote);
    LiberaMemoria();
}

} // namespace

void TdmRelatoriosKestor::BuscaDevolucoesCheques(TClientDataSet &pcdsFin, const QString &pDataIni,
                                                 const QString &pDataFim)
{
    PelaTwin(pcdsFin, [&](TPacoteDados &p) { Servidor()->BuscaDevolucoesCheques(p, pDataIni, pDataFim); });
}

void TdmRelatoriosKestor::BuscaDevolucoesEfetuados(TClientDataSet &pcdsFin, const QString &pDataIni,
                                                   const QString &pDataFim)
{
    PelaTwin(pcdsFin, [&](TPacoteDados &p) { Servidor()->BuscaDevolucoesEfetuados(p, pDataIni, pDataFim); });
}

void TdmRelatoriosKestor::BuscaValoresAdicionais(TClientDataSet &pcdsFin)
{
    PelaTwin(pcdsFin, [&](TPacoteDados &p) { Servidor()->BuscaValoresAdicionais(p); });
}

void TdmRelatoriosKestor::BuscaHistoricoTitulos(TClientDataSet &pcdsFin, TClientDataSet &pcdsHisTit)
{
    // Both packets make the round trip, and both datasets are reloaded afterwards.
    TPacoteDados titulos = pcdsFin.Data();
    TPacoteDados historico = pcdsHisTit.Data();
    Servidor()->BuscaHistoricoTitulos(titulos, historico);
    pcdsFin.SetData(titulos);
    pcdsHisTit.SetData(historico);
    LiberaMemoria();
}

void TdmRelatoriosKestor::BuscaLancamentosEfetuados(TClientDataSet *&pcdsFin, bool pBonus, bool pFloorPlan,
                                                    bool pHoldBack, bool pContribuicao, const QString &pDataIni,
                                                    const QString &pDataFim)
{
    if (!pcdsFin)
        throw Exception(QStringLiteral("Lista de títulos não informada."));
    // The dataset passed in is deleted and replaced by a new object, so the caller must hold no
    // other pointer to the old one.
    TPacoteDados pacote = pcdsFin->Data();
    // Only a completed packet replaces the caller's dataset: a failing look-up leaves it as it was.
    Servidor()->BuscaLancamentosEfetuados(pacote, pBonus, pFloorPlan, pHoldBack, pContribuicao, pDataIni, pDataFim);
    auto novo = std::make_unique<TClientDataSet>();
    novo->SetData(pacote);
    delete pcdsFin;
    pcdsFin = novo.release();
    LiberaMemoria();
}

QString TdmRelatoriosKestor::BuscarVendedor(const QString &pCodigo, int pEmpresa, int pRevenda)
{
    // The list is checked before the codes are pasted into the in-list.
    ConfereListaSQL(pCodigo, QStringLiteral("vendedores"), true);
    QStringList codigos;
    // Each code is rewritten as a number, and text that does not parse becomes 0.
    for (const QString &c : pCodigo.split(QLatin1Char(',')))
        codigos << QString::number(c.trimmed().toLongLong());
    const std::unique_ptr<TClientDataSet> vendedores = AbreConsultaConexao(
        QStringLiteral(" select usuario from fat_vendedor  where revenda = ? and   empresa = ? and   vendedor in (") +
            codigos.join(QStringLiteral(", ")) + QLatin1Char(')'),
        {pRevenda, pEmpresa});
    QString usuarios;
    for (vendedores->First(); !vendedores->Eof(); vendedores->Next()) {
        usuarios += QLatin1Char(' ') + vendedores->Fields(0)->AsString();
        // A comma follows every row except the last, so rows 5 and 7 build " 5, 7", which becomes
        // "5, 7" after trimming.
        if (vendedores->RecNo() < vendedores->RecordCount())
            usuarios += QLatin1Char(',');
    }
    return usuarios.trimmed();
}

} // namespace ombrexa
