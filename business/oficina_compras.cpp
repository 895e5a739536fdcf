// Workshop DTC codes, the manufacturer's sales orders and the available amount of a purchase budget.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {

namespace {

// Position i pairs with position i of kCodigosDestino. The copy loop in AtualizaDTC maps DTC1 to
// COD_DTC_1 and so on, so both arrays must keep the same order and six entries.
const char *const kCodigosGrade[] = {"DTC1", "DTC2", "DTC3", "DTC4", "DTC5", "DTC6"};
const char *const kCodigosDestino[] = {"COD_DTC_1", "COD_DTC_2", "COD_DTC_3", "COD_DTC_4", "COD_DTC_5", "COD_DTC_6"};

QString Campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome))->AsString();
}

// True only when all six code columns of the grid's current row are empty.
bool LinhaDTCVazia(const TDataSet &grade)
{
    for (const char *nome : kCodigosGrade)
        if (!Campo(grade, nome).isEmpty())
            return false;
    return true;
}

} // namespace

// Mirrors each grid row into the destination by TIPO_DTC. An existing row gets the six codes, or
// is deleted when the grid row has none. A missing row is appended with company, branch, order and
// type, but only when the grid row has codes. Example: a blank type-3 grid row removes the
// destination's type-3 row, and does nothing if there is none.
void TdmFuncoesGerais::AtualizaDTC(TClientDataSet &dPfCdsGrid, TClientDataSet &dPfCdsDestino, int iPfNroOS,
                                   int iPfNroLinha)
{
    for (dPfCdsGrid.First(); !dPfCdsGrid.Eof(); dPfCdsGrid.Next()) {
        const QVariant tipo = dPfCdsGrid.FieldByName(QStringLiteral("TIPO_DTC"))->Value();
        const bool vazia = LinhaDTCVazia(dPfCdsGrid);
        // Matching uses TIPO_DTC alone. A found row becomes the current row, which is the row
        // Delete and Edit act on.
        if (dPfCdsDestino.Locate(QStringLiteral("TIPO_DTC"), {tipo})) {
            if (vazia) {
                dPfCdsDestino.Delete();
                // Skips the shared copy and Post below, which need an edited or appended row.
                continue;
            }
            dPfCdsDestino.Edit();
        } else {
            if (vazia)
                continue;
            dPfCdsDestino.Append();
            dPfCdsDestino.FieldByName(QStringLiteral("EMPRESA"))->SetValue(m_apl->Empresa());
            dPfCdsDestino.FieldByName(QStringLiteral("REVENDA"))->SetValue(m_apl->Revenda());
            dPfCdsDestino.FieldByName(QStringLiteral("NRO_OS"))->SetValue(iPfNroOS);
            dPfCdsDestino.FieldByName(QStringLiteral("TIPO_DTC"))->SetValue(tipo);
            // -1 leaves LINHA and SEQUENCIA unset; any other value sets the line and sequence 1.
            if (iPfNroLinha != -1) {
                dPfCdsDestino.FieldByName(QStringLiteral("LINHA"))->SetValue(iPfNroLinha);
                dPfCdsDestino.FieldByName(QStringLiteral("SEQUENCIA"))->SetValue(1);
            }
        }
        for (int i = 0; i < 6; ++i)
            dPfCdsDestino.FieldByName(QString::fromLatin1(kCodigosDestino[i]))
                ->SetValue(Campo(dPfCdsGrid, kCodigosGrade[i]));
        dPfCdsDestino.Post();
    }
    dPfCdsGrid.First();
}

bool TdmFuncoesGerais::VerificaDTC(TClientDataSet &dPfCdsGrid)
{
    bool informado = false;
    for (dPfCdsGrid.First(); !dPfCdsGrid.Eof(); dPfCdsGrid.Next()) {
        const int tipo = dPfCdsGrid.FieldByName(QStringLiteral("TIPO_DTC"))->AsInteger();
        // Types 4 and 5 carry no fault codes of their own.
        if (tipo == 1 || tipo == 2 || tipo == 3 || tipo == 6)
            informado = informado || !LinhaDTCVazia(dPfCdsGrid);
    }
    // Only a false result rewinds the grid; a true one leaves its cursor past the last row.
    if (!informado)
        dPfCdsGrid.First();
    return informado;
}

// Sets the status and STATUS_ENVIO 'A' on the order whose DMS number is pPedido, and copies the
// planned delivery date of proposal pPedido from the branch's agenda. Only orders whose NUMERO_DN
// is among the branch's FOR_PARAMETRO rows flagged 'S' change, so an unflagged branch updates
// nothing. With no agenda row the sub-select yields NULL and DATA_ENTREGA is cleared.
void TdmFuncoesGerais::AtualizaPedidoSalesFord(int pEmpresa, int pRevenda, int pPedido, const QString &pStatus)
{
    // 'Entrega' is stored as 'Billed'; any other status passes unchanged.
    const QString status = pStatus == QLatin1String("Entrega") ? QStringLiteral("Billed") : pStatus;
    // The delivery agenda is read in the order's own branch: a proposal number repeats across branches, and a
    // sub-select answering two rows would refuse the whole update.
    ExecutaComandoConexao(
        QStringLiteral("UPDATE FOR_SALES_PEDIDO SET FOR_SALES_PEDIDO.STATUS = ?, FOR_SALES_PEDIDO.STATUS_ENVIO = 'A', "
                       "DATA_ENTREGA = (SELECT AE.DTA_ENTREGA_PREVISTA FROM VEI_AGENDA_ENTREGA AE WHERE AE.EMPRESA = "
                       "? AND AE.REVENDA = ? AND AE.PROPOSTA = ?) WHERE FOR_SALES_PEDIDO.NUMERO_PEDIDO_DMS = ? AND "
                       "FOR_SALES_PEDIDO.NUMERO_DN IN (SELECT FP.NUMERO_DN FROM FOR_PARAMETRO FP WHERE FP.EMPRESA = ? "
                       "AND FP.REVENDA = ? AND FP.UTILIZA_SALES_FORCE = 'S')"),
        {status, pEmpresa, pRevenda, pPedido, pPedido, pEmpresa, pRevenda});
}

// Tries pending budgets (status 'P') of the origin, department, company and branch in ascending
// number. The first whose available amount is strictly greater than dValorSol writes its number to
// iOrcamento and returns that amount. Available is VALOR minus entries of nature '-', plus entries
// of nature '+', minus approved unspent requests. Example: 1000 − 300 + 50 − 200 = 550, so a
// request of 549.99 takes this budget and one of 550 does not. With no match it returns 0 and
// leaves iOrcamento unchanged.
double TdmFuncoesGerais::VerificarValorDisponivelEmpenho(int iOrigem, int iDepartamento, int icliente, int iEmpresa,
                                                         int iRevenda, double dValorSol, int &iOrcamento)
{
    QString sql = QStringLiteral("select 1 from GMA_ORCAMENTO_VALORES where FORNECEDOR = ? and ORIGEM = ? and EMPRESA = "
                                 "? and REVENDA = ? and DEPARTAMENTO = ?");
    QVariantList parametros{icliente, iOrigem, iEmpresa, iRevenda, iDepartamento};
    if (iOrcamento > 0) {
        sql += QStringLiteral(" and ORCAMENTO = ?");
        parametros << iOrcamento;
    }
    // If the supplier icliente has budget values of its own, both the request sum and the budget
    // list are limited to it; otherwise any supplier counts.
    const bool doFornecedor = !AbreConsultaConexao(sql, parametros)->IsEmpty();

    // coalesce makes a budget without entries of that nature count as 0 instead of turning the
    // whole amount NULL.
    const auto lancamentos = [](char natureza) {
        return QStringLiteral("coalesce((select sum(L.VALOR) from GMA_ORCAMENTO_LCTOS L where L.EMPRESA = GOV.EMPRESA "
                              "and L.ORCAMENTO = GOV.ORCAMENTO and L.REVENDA = GOV.REVENDA and L.DEPARTAMENTO = "
                              "GOV.DEPARTAMENTO and L.ORIGEM = GOV.ORIGEM and L.NATUREZA = '%1'), 0)")
            .arg(QLatin1Char(natureza));
    };
    // What approved requests of the budget ask for and have not spent yet.
    QString solicitado = QStringLiteral(
        "coalesce((select sum(M.VALOR_UNITARIO * M.QTD_SOLICITADA) from GMA_SOLICITACAO_MATERIAL M join "
        "GMA_SOLICITACAO S on S.EMPRESA = M.EMPRESA and S.REVENDA = M.REVENDA and S.SOLICITACAO = M.SOLICITACAO join "
        "FIN_ORIGEM FO on FO.EMPRESA = S.EMPRESA and FO.ORIGEM = S.ORIGEM where S.EMPRESA = GOV.EMPRESA and "
        "S.REVENDA = GOV.REVENDA and S.ORIGEM = GOV.ORIGEM and S.DEPARTAMENTO = GOV.DEPARTAMENTO and (S.ORCAMENTO = "
        "GOV.ORCAMENTO or M.ORCAMENTO_EMP = GOV.ORCAMENTO) and M.SITUACAO in (2, 5, 6, 7, 8, 9, 10, 11, 12) and "
        "FO.PROCESSO_AUTOMATICO_SALDO = 'S' and exists (select 1 from GMA_SOLICITACAO_MATERIAL_APROV A where "
        "A.EMPRESA = M.EMPRESA and A.REVENDA = M.REVENDA and A.SOLICITACAO = M.SOLICITACAO and A.MATERIAL = "
        "M.MATERIAL and A.LINHA = M.LINHA)");
    // Values bind in placeholder order. The supplier filter inside the request sub-select comes
    // before the outer WHERE, so its value goes first.
    parametros.clear();
    if (doFornecedor) {
        solicitado += QStringLiteral(" and S.FORNECEDOR = ?");
        parametros << icliente;
    }
    // The sub-select was left open so that filter could go inside it; this closes it and its
    // coalesce.
    solicitado += QStringLiteral("), 0)");
    sql = QStringLiteral("select GOV.ORCAMENTO, coalesce(GOV.VALOR, 0) - ") + lancamentos('-') +
          QStringLiteral(" + ") + lancamentos('+') + QStringLiteral(" - ") + solicitado +
          QStringLiteral(" as VALOR_DISPONIVEL from GMA_ORCAMENTO_VALORES GOV join GMA_ORCAMENTO GO on GO.ORCAMENTO = "
                         "GOV.ORCAMENTO and GO.EMPRESA = GOV.EMPRESA and GO.REVENDA = GOV.REVENDA where GO.STATUS = "
                         "'P' and GOV.ORIGEM = ? and GOV.DEPARTAMENTO = ? and GOV.EMPRESA = ? and GOV.REVENDA = ?");
    parametros << iOrigem << iDepartamento << iEmpresa << iRevenda;
    if (doFornecedor) {
        sql += QStringLiteral(" and GOV.FORNECEDOR = ?");
        parametros << icliente;
    }
    if (iOrcamento > 0) {
        sql += QStringLiteral(" and GOV.ORCAMENTO = ?");
        parametros << iOrcamento;
    }
    sql += QStringLiteral(" order by GOV.ORCAMENTO");
    auto orcamentos = AbreConsultaConexao(sql, parametros);
    for (orcamentos->First(); !orcamentos->Eof(); orcamentos->Next()) {
        const double disponivel = orcamentos->Fields(1)->AsFloat();
        if (disponivel > dValorSol) {
            iOrcamento = orcamentos->Fields(0)->AsInteger();
            return disponivel;
        }
    }
    return 0;
}

} // namespace ombrexa
