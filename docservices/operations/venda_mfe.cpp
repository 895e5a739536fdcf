// The start of an MF-e card-payment sale through the integrator, and its client forwarder.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "docservices/connector/servicos_consulta.h"
#include "platform/core/exception.h"

namespace ombrexa {

namespace {

// The request key of a sale whose point of sale sends none: the integrator's shared default, which an
// installation may replace (OMBREXA_MFE_CHAVE_REQUISICAO) without a new program.
QString ChaveRequisicaoPadrao()
{
    const QString chave = qEnvironmentVariable("OMBREXA_MFE_CHAVE_REQUISICAO").trimmed();
    return chave.isEmpty() ? QStringLiteral("40172073-1720-4017-0314-702130470213") : chave;
}

} // namespace

bool TdmFuncoesGeraisServer::IniciaVendaSatTolv(int /*pEmpresa*/, int /*pRevenda*/, const QString &pEstabelecimento,
                                                const QString &pSerialPos, const QString & /*pCnpj*/,
                                                double pIcmsBaseSAT, double pValorTotalVenda,
                                                QString &pReferenciaClient, QString &pIdPagamento,
                                                const QString &pGuidPOS)
{
    try {
        TIniciaVendaTolvSat venda;
        venda.SetChaveRequisicao(pGuidPOS.isEmpty() ? ChaveRequisicaoPadrao() : pGuidPOS);
        venda.SetEstabelecimento(pEstabelecimento);
        venda.SetSerialPos(pSerialPos);
        venda.SetCnpj(m_apl->CNPJ());
        venda.SetIcmsBase(pIcmsBaseSAT);
        venda.SetValorTotalVenda(pValorTotalVenda);
        venda.SetHabilitarMultiplosPagamentos(QStringLiteral("false"));
        venda.SetHabilitarControleAntiFraude(QStringLiteral("false"));
        venda.SetEmitirCupomNFCE(QStringLiteral("false"));
        venda.SetOrigemPagamento(QStringLiteral("false"));
        venda.SetCodigoMoeda(QStringLiteral("BRL"));
        venda.SetUrlServico(m_apl->UrlTolvClient());
        // A connector that failed reports it in its result; its ids are then not the sale's.
        if (!venda.Executa())
            return false;
        pReferenciaClient = venda.IdReferenciaClient();
        pIdPagamento = venda.IdPagamento();
        return true;
    } catch (const Exception &) {
        return false;
    }
}

bool TdmFuncoesGerais::IniciaVendaSatTolv(int pEmpresa, int pRevenda, const QString &pEstabelecimento,
                                          const QString &pSerialPos, const QString &pCnpj, double pIcmsBaseSAT,
                                          double pValorTotalVenda, QString &pReferenciaClient, QString &pIdPagamento,
                                          const QString &pGuidPOS)
{
    return Servidor()->IniciaVendaSatTolv(pEmpresa, pRevenda, pEstabelecimento, pSerialPos, pCnpj, pIcmsBaseSAT,
                                          pValorTotalVenda, pReferenciaClient, pIdPagamento, pGuidPOS);
}

} // namespace ombrexa
