/*
 * Answers workshop questions through dmConexao. The warranty check returns a refusal text or
 * empty, the warehousing call only builds a statement for the caller to run, and the
 * transaction-type lookup binds its values as parameters.
 */
#include "data/consultas_oficina.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "util/mensagens.h"

#include <QLocale>

namespace ombrexa {

QString TConsultasOficina::VerificaTempoServicoGarantia(int iPfEmpresa, int iPfRevenda, int iPfNroOS, int iPfServico,
                                                        double dPfTPR, double dPfTempoAtual, const QString &sPfTipoServ,
                                                        bool pPfMsg, const QString &sPfModelo, const QString &sPfMo)
{
    // The trimmed service-type code decides whether the check applies: "G" always does, "C" only
    // when the application's Marca is "SCA", and any other code returns empty.
    const QString tipo = dmConexao
                             ->ExecutaSQLString(QStringLiteral("select TIPO_SERVICO_OS from OFI_TIPO_SERVICO where "
                                                               "EMPRESA = ? and REVENDA = ? and TIPO_SERVICO = ?"),
                                                {iPfEmpresa, iPfRevenda, sPfTipoServ})
                             .trimmed();
    const bool aplica =
        tipo == QLatin1String("G") || (tipo == QLatin1String("C") && Aplicacao()->Marca() == QLatin1String("SCA"));
    // Returning on a zero standard time here keeps the division below from dividing by zero.
    if (!aplica || dPfTPR == 0)
        return QString();
    const double minimo = dmConexao->ExecutaSQLFloat(
        QStringLiteral("select PERC_MIN_TRAB_OS_GAR from OFI_PARAMETRO_CDT where EMPRESA = ? and REVENDA = ?"),
        {iPfEmpresa, iPfRevenda});
    // A missing or non-positive minimum means there is no minimum, so the service may close.
    if (minimo <= 0)
        return QString();
    const double apontado =
        dmConexao->ExecutaSQLFloat(QStringLiteral("select coalesce(sum(HORA_REAL), 0) from OFI_CDT where EMPRESA = ? "
                                                  "and REVENDA = ? and NRO_OS = ? and SERVICO = ?"),
                                   {iPfEmpresa, iPfRevenda, iPfNroOS, iPfServico});
    // Share done in percent, with a negative logged total counted as 0. Example: standard 2.0 h,
    // current 0.5 h and logged 0.7 h give (0.5 + 0.7) * 100 / 2.0 = 60.
    const double concluido = (dPfTempoAtual + (apontado > 0 ? apontado : 0)) * 100 / dPfTPR;
    // The 0.001 tolerance lets a share just under the minimum pass: minimum 60 and done 59.9995
    // return empty, while done 59 refuses.
    if (minimo - concluido <= 0.001)
        return QString();
    const QLocale local;
    const QString texto =
        QStringLiteral("Percentual mínimo de conclusão do serviço em garantia não foi atingido.\r\nParametrizado [%1] "
                       "- Concluído [%2].\r\nApontamento não pode ser encerrado.")
            .arg(local.toString(minimo, 'f', 2), local.toString(concluido, 'f', 2));
    if (pPfMsg) {
        // The model and labour header goes only into the dialog, never into the returned text.
        const QString cabeca = sPfModelo.isEmpty()
                                   ? QString()
                                   : QStringLiteral("Modelo [%1] Mão-de-obra [%2]\r\n\r\n").arg(sPfModelo, sPfMo);
        MensagemDlg(cabeca + texto, TMsgDlgType::mtWarning, mbOK);
    }
    // Only the first line break becomes a space, so the returned text keeps two lines: the reason
    // with both percentages, then the closing sentence.
    QString resposta = texto;
    return resposta.replace(resposta.indexOf(QLatin1String("\r\n")), 2, QLatin1Char(' '));
}

QString TConsultasOficina::VerificaArmazem(int /*Contato*/, int item, const QString & /*tipo*/)
{
    // Company and branch come from the logged-on application. All three numbers enter the
    // statement as text, not as bound parameters.
    const TAplicacao *apl = Aplicacao();
    const QString e = QString::number(apl->Empresa());
    const QString r = QString::number(apl->Revenda());
    const QString i = QString::number(item);
    // This clause is appended to each subquery and ties a consuming row to warehousing row A
    // through the six referencial columns.
    const QString referencia = QStringLiteral(
        " and X.EMPRESA_REFERENCIAL_ARMAZ = A.EMPRESA and X.REVENDA_REFERENCIAL_ARMAZ = A.REVENDA and "
        "X.NOTA_FISCAL_REFERENCIAL_ARMAZ = A.NUMERO_NOTA_FISCAL and X.SERIE_REFERENCIAL_ARMAZ = A.SERIE_NOTA_FISCAL "
        "and X.TRANSACAO_REFERENCIAL_ARMAZ = A.TIPO_TRANSACAO and X.CONTADOR_REFERENCIAL_ARMAZ = A.CONTADOR");
    const QString balcao = QStringLiteral("coalesce((select sum(X.QUANTIDADE) from PEC_PECA_BALCAO X where X.EMPRESA = "
                                          "%1 and X.REVENDA = %2 and X.ITEM_ESTOQUE = %3%4), 0)")
                               .arg(e, r, i, referencia);
    const QString notas =
        QStringLiteral(
            "coalesce((select sum(X.QUANTIDADE) from FAT_MOVIMENTO_ITEM X join FAT_MOVIMENTO_CAPA C on C.EMPRESA = "
            "X.EMPRESA and C.REVENDA = X.REVENDA and C.NUMERO_NOTA_FISCAL = X.NUMERO_NOTA_FISCAL and "
            "C.SERIE_NOTA_FISCAL = X.SERIE_NOTA_FISCAL and C.TIPO_TRANSACAO = X.TIPO_TRANSACAO and C.CONTADOR = "
            "X.CONTADOR where X.REVENDA = %1 and C.STATUS = 'F' and X.ITEM_ESTOQUE = %2%3), 0)")
            .arg(r, i, referencia);
    const QString os =
        QStringLiteral("coalesce((select sum(X.QUANTIDADE) from OFI_PECA_OS X where X.EMPRESA = %1 and X.REVENDA = %2 "
                       "and X.ITEM_ESTOQUE = %3 and X.TIPO_LANCAMENTO = 1 and X.SITUACAO in ('R', 'T')%4), 0)")
            .arg(e, r, i, referencia);
    // Example: 10 sold, 3 at the counter, 2 invoiced and 1 on service orders leaves 10 - (3 + 2 +
    // 1) = 4.
    const QString disponivel = QStringLiteral("A.QTDE_VENDIDA - (%1 + %2 + %3)").arg(balcao, notas, os);
    // %1 appears twice, as the QUANTIDADE_DISP column and in the filter that drops entries with
    // nothing left.
    return QStringLiteral(
               "select distinct A.EMPRESA, A.REVENDA, A.NUMERO_NOTA_FISCAL, A.SERIE_NOTA_FISCAL, A.TIPO_TRANSACAO, "
               "A.CONTADOR, A.DTA_VENDA DTA_ENTRADA_SAIDA, A.QTDE_VENDIDA QUANTIDADE, %1 QUANTIDADE_DISP from "
               "PEC_ARMAZENAGEM A join FAT_CLIENTE FC on FC.CLIENTE = A.CLIENTE join FAT_TIPO_TRANSACAO T on "
               "T.TIPO_TRANSACAO = A.TIPO_TRANSACAO where A.EMPRESA = %2 and A.REVENDA = %3 and A.ITEM_ESTOQUE = %4 "
               "and T.ARMAZENAGEM = 'S' and A.QTDE_VENDIDA > 0.009 and %1 > 0")
        .arg(disponivel, e, r, i);
}

QString TConsultasOficina::RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino,
                                                const QString &pfTipoTransacaoOrigem)
{
    // The row is looked up under the destination branch (REVENDA), with the origin branch in
    // REVENDA_ORIGEM, so the bound values are not in argument order.
    return dmConexao->ExecutaSQLString(
        QStringLiteral("select TIPO_TRANSACAO_DESTINO from FAT_MAPA_TIPO_TRANSACAO where EMPRESA = ? and REVENDA = ? "
                       "and REVENDA_ORIGEM = ? and TIPO_TRANSACAO_ORIGEM = ?"),
        {pfEmpresa, pfRevendaDestino, pfRevendaOrigem, pfTipoTransacaoOrigem});
}

} // namespace ombrexa
