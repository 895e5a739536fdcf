/*
 * Provides the default implementation of IServidorEnviosNegocio as a stateless adapter: each
 * method takes the data module as its first argument and passes the rest straight to that module.
 * InstalaEnviosNegocioPadrao creates one shared instance and hands it to
 * InstalaServidorEnviosNegocio. Results and the Retorno argument come back unchanged. Only the
 * Cardex file stream is changed before the call, into its bytes.
 */
#include "integrations/envios_negocio_padrao.h"

#include "data/dm_funcoes_gerais_server.h"
#include "data/servidor_envios_negocio.h"

#include <QIODevice>

namespace ombrexa {

namespace {

// Each call goes to the twin's own method of the same name.
class TEnviosNegocioPadrao : public IServidorEnviosNegocio {
public:
    void EnviaEmailPagar(TdmFuncoesGeraisServer &dm, const QString &PDestinatario, const QString &pempresa,
                         const QString &prevenda, const QString &PNrotitulo, const QString &pnroduplicata,
                         double pvalor, const QString &pdatapagto) override
    {
        dm.EnviaEmailPagar(PDestinatario, pempresa, prevenda, PNrotitulo, pnroduplicata, pvalor, pdatapagto);
    }
    QString EnviaEmailCardex(TdmFuncoesGeraisServer &dm, const QString &pEmail, const QString &pUrl,
                             const QString &pAnexo, int pNroOS, QIODevice &pFileStr, const QString &pTipo,
                             const QString &pStatus) override
    {
        // readAll takes the device from its current position to its end. A device already at its
        // end gives empty bytes, and afterwards the device is left at its end, so callers must not
        // expect to read it again.
        return dm.EnviaEmailCardex(pEmail, pUrl, pAnexo, pNroOS, pFileStr.readAll(), pTipo, pStatus);
    }
    void EnviaEmailGenerico(TdmFuncoesGeraisServer &dm, const QString &sPfDestinatario, const QString &sPfAssunto,
                            const QString &sPfCorpo, const QString &sPfAnexo) override
    {
        dm.EnviaEmailGenerico(sPfDestinatario, sPfAssunto, sPfCorpo, sPfAnexo);
    }
    void EnviaEmails(TdmFuncoesGeraisServer &dm, const QString &Anexo, const QString &Padrao) override
    {
        dm.EnviaEmails(Anexo, Padrao);
    }
    void EnviaEmailsLocacao(TdmFuncoesGeraisServer &dm, const QString &Anexo, int Recibo, const QString &DataEmissao,
                            QString &Retorno, const QString &NumeroNota, const QString &SerieNota,
                            const QString &NomeCliente) override
    {
        // Retorno is the only non-const argument in the interface. It is handed on as the caller's
        // own object.
        dm.EnviaEmailsLocacao(Anexo, Recibo, DataEmissao, Retorno, NumeroNota, SerieNota, NomeCliente);
    }
    void EnviaEmailsNFSe(TdmFuncoesGeraisServer &dm, const QStringList &pMensagem) override
    {
        dm.EnviaEmailsNFSe(pMensagem);
    }
    bool EnviaEmailsTitulosReceber(TdmFuncoesGeraisServer &dm, const QString &pAssunto, const QString &pConteudo,
                                   const QString &pEmailUsuario, const QString &pDestinatarios,
                                   const TPacoteDados &pArquivos, bool pEnvUsuario) override
    {
        // The module's boolean result is returned as is, with no check or logging here.
        return dm.EnviaEmailsTitulosReceber(pAssunto, pConteudo, pEmailUsuario, pDestinatarios, pArquivos,
                                            pEnvUsuario);
    }
    QString PreCheckoutCardex(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pNroOs,
                              const QString &pToken, const QString &pEmailCliente, double pValTotal,
                              double pValDesconto, const TPacoteDados &pDatasetPagamentos,
                              const TPacoteDados &pDatasetItens, const QString &pTipo) override
    {
        return dm.PreCheckoutCardex(pEmpresa, pRevenda, pNroOs, pToken, pEmailCliente, pValTotal, pValDesconto,
                                    pDatasetPagamentos, pDatasetItens, pTipo);
    }
    void PreparaEmailarmazenagem(TdmFuncoesGeraisServer &dm, const TPacoteDados &pcdsPvAux) override
    {
        dm.PreparaEmailarmazenagem(pcdsPvAux);
    }
    void PreparaEmailTitulosReceber(TdmFuncoesGeraisServer &dm, const TPacoteDados &pcdsPvAux, bool pEnvUsuario,
                                    bool pSenhaBoleto) override
    {
        // Both flags are bool, so swapping pEnvUsuario and pSenhaBoleto would still compile but
        // reverse their meaning downstream. Keep them in this order.
        dm.PreparaEmailTitulosReceber(pcdsPvAux, pEnvUsuario, pSenhaBoleto);
    }
};

} // namespace

void InstalaEnviosNegocioPadrao()
{
    // Each call builds a new instance. Since the class has no fields, every instance behaves the
    // same.
    InstalaServidorEnviosNegocio(std::make_shared<TEnviosNegocioPadrao>());
}

} // namespace ombrexa
