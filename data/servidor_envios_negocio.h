#pragma once

// The mail and payment-hub methods of the business twin are defined in integrations/, which data/ does not link.
// The business module's forwarders reach them through this interface, installed at the program's start by
// InstalaEnviosNegocioPadrao() (and by the tests with a recorder), so the forwarders' own work (dates as text,
// the attachment copy) is tested on its own.

#include "platform/core/datetime.h"

#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

namespace ombrexa {

class TSQLConnection;
class TdmFuncoesGeraisServer;
struct TPacoteDados;

class IServidorEnviosNegocio {
public:
    virtual ~IServidorEnviosNegocio() = default;

    virtual void EnviaEmailPagar(TdmFuncoesGeraisServer &dm, const QString &PDestinatario, const QString &pempresa,
                                 const QString &prevenda, const QString &PNrotitulo, const QString &pnroduplicata,
                                 double pvalor, const QString &pdatapagto) = 0;
    virtual QString EnviaEmailCardex(TdmFuncoesGeraisServer &dm, const QString &pEmail, const QString &pUrl,
                                     const QString &pAnexo, int pNroOS, QIODevice &pFileStr, const QString &pTipo,
                                     const QString &pStatus) = 0;
    virtual void EnviaEmailGenerico(TdmFuncoesGeraisServer &dm, const QString &sPfDestinatario,
                                    const QString &sPfAssunto, const QString &sPfCorpo, const QString &sPfAnexo) = 0;
    virtual void EnviaEmails(TdmFuncoesGeraisServer &dm, const QString &Anexo, const QString &Padrao) = 0;
    virtual void EnviaEmailsLocacao(TdmFuncoesGeraisServer &dm, const QString &Anexo, int Recibo,
                                    const QString &DataEmissao, QString &Retorno, const QString &NumeroNota,
                                    const QString &SerieNota, const QString &NomeCliente) = 0;
    virtual void EnviaEmailsNFSe(TdmFuncoesGeraisServer &dm, const QStringList &pMensagem) = 0;
    virtual bool EnviaEmailsTitulosReceber(TdmFuncoesGeraisServer &dm, const QString &pAssunto,
                                           const QString &pConteudo, const QString &pEmailUsuario,
                                           const QString &pDestinatarios, const TPacoteDados &pArquivos,
                                           bool pEnvUsuario) = 0;
    virtual QString PreCheckoutCardex(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pNroOs,
                                      const QString &pToken, const QString &pEmailCliente, double pValTotal,
                                      double pValDesconto, const TPacoteDados &pDatasetPagamentos,
                                      const TPacoteDados &pDatasetItens, const QString &pTipo) = 0;
    virtual void PreparaEmailarmazenagem(TdmFuncoesGeraisServer &dm, const TPacoteDados &pcdsPvAux) = 0;
    virtual void PreparaEmailTitulosReceber(TdmFuncoesGeraisServer &dm, const TPacoteDados &pcdsPvAux,
                                            bool pEnvUsuario, bool pSenhaBoleto) = 0;
};

void InstalaServidorEnviosNegocio(std::shared_ptr<IServidorEnviosNegocio> servidor);
// Raises "Serviços de envio do módulo de negócio não instalados." before installation.
IServidorEnviosNegocio &ServidorEnviosNegocio();

} // namespace ombrexa
