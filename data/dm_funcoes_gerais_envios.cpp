// Forwarders of the business module to the twin's mail, payment-hub and maintenance-schedule methods.

#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "data/servidor_envios_negocio.h"
#include "platform/core/exception.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace ombrexa {

namespace {
// Process-wide holder of the sending service. It is empty until InstalaServidorEnviosNegocio runs,
// and every forwarder below reaches it only through ServidorEnviosNegocio().
std::shared_ptr<IServidorEnviosNegocio> g_servidor;
} // namespace

void InstalaServidorEnviosNegocio(std::shared_ptr<IServidorEnviosNegocio> servidor)
{
    // Replaces any earlier instance. Installing an empty pointer empties the holder, after which
    // every send throws.
    g_servidor = std::move(servidor);
}

IServidorEnviosNegocio &ServidorEnviosNegocio()
{
    // Checked on each access, so a send made before installation raises Exception instead of
    // dereferencing an empty pointer.
    if (!g_servidor)
        throw Exception(QStringLiteral("Serviços de envio do módulo de negócio não instalados."));
    // The reference lives only as long as some shared_ptr owns the object; a later install can
    // release it while a caller still holds the reference.
    return *g_servidor;
}

void TdmFuncoesGerais::EnviaEmailPagar(const QString &PDestinatario, const QString &pempresa, const QString &prevenda,
                                       const QString &PNrotitulo, const QString &pnroduplicata, double pvalor,
                                       TDateTime pdatapagto)
{
    // pdatapagto travels as text from TextoDataHora. Like every forwarder here, this one hands the
    // service *Servidor() as the first argument.
    ServidorEnviosNegocio().EnviaEmailPagar(*Servidor(), PDestinatario, pempresa, prevenda, PNrotitulo, pnroduplicata,
                                            pvalor, TextoDataHora(pdatapagto));
}

QString TdmFuncoesGerais::EnviaEmailCardex(const QString &pEmail, const QString &pUrl, const QString &pAnexo,
                                           int pNroOS, const QString &pTipo, const QString &pStatus)
{
    // Fetched first, so a missing installation throws before any file work starts.
    IServidorEnviosNegocio &servidor = ServidorEnviosNegocio();
    // With no attachment the service still gets a device: an empty QBuffer opened read-only, so it
    // reads zero bytes rather than needing a null check.
    if (pAnexo.isEmpty()) {
        QBuffer vazio;
        vazio.open(QIODevice::ReadOnly);
        return servidor.EnviaEmailCardex(*Servidor(), pEmail, pUrl, pAnexo, pNroOS, vazio, pTipo, pStatus);
    }
    // A folder of this call's own: the copy never lands beside the program or among another call's copies, and it
    // goes with the folder however the call ends.
    QTemporaryDir pasta;
    // Example: a call at 14:05:09 yields a name ending in 140509.pdf, prefixed by OSTemp and the
    // date. Two calls in the same second share the name but never the folder.
    const QString copia = pasta.filePath(QStringLiteral("OSTemp") +
                                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                                         QStringLiteral(".pdf"));
    QFile anexo(copia);
    // Short-circuit order matters: the folder must be valid before anything is copied into it, and
    // the copy must succeed before it is opened. QFile::copy also fails if the target already
    // exists.
    if (!pasta.isValid() || !QFile::copy(pAnexo, copia) || !anexo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível copiar o anexo [%1].").arg(pAnexo));
    // The service reads the copy through anexo but still receives the original path pAnexo.
    // Because anexo is declared after pasta, the file is closed before the folder and its copy are
    // removed on return or throw.
    return servidor.EnviaEmailCardex(*Servidor(), pEmail, pUrl, pAnexo, pNroOS, anexo, pTipo, pStatus);
}

void TdmFuncoesGerais::EnviaEmailGenerico(const QString &sPfDestinatario, const QString &sPfAssunto,
                                          const QString &sPfCorpo, const QString &sPfAnexo)
{
    ServidorEnviosNegocio().EnviaEmailGenerico(*Servidor(), sPfDestinatario, sPfAssunto, sPfCorpo, sPfAnexo);
}

void TdmFuncoesGerais::EnviaEmails(const QString &Anexo, const QString &Padrao)
{
    ServidorEnviosNegocio().EnviaEmails(*Servidor(), Anexo, Padrao);
}

void TdmFuncoesGerais::EnviaEmailsLocacao(const QString &Anexo, int Recibo, TDateTime DataEmissao, QString &Retorno,
                                          const QString &NumeroNota, const QString &SerieNota,
                                          const QString &NomeCliente)
{
    // Retorno is a non-const reference the service can write back into; DataEmissao becomes text.
    ServidorEnviosNegocio().EnviaEmailsLocacao(*Servidor(), Anexo, Recibo, TextoDataHora(DataEmissao), Retorno,
                                               NumeroNota, SerieNota, NomeCliente);
}

void TdmFuncoesGerais::EnviaEmailsNFSe(const QStringList &pMensagem)
{
    ServidorEnviosNegocio().EnviaEmailsNFSe(*Servidor(), pMensagem);
}

bool TdmFuncoesGerais::EnviaEmailsTitulosReceber(const QString &pAssunto, const QString &pConteudo,
                                                 const QString &pEmailUsuario, const QString &pDestinatarios,
                                                 const TPacoteDados &pArquivos, bool pEnvUsuario)
{
    // The bool is the service's own answer; pArquivos goes by const reference.
    return ServidorEnviosNegocio().EnviaEmailsTitulosReceber(*Servidor(), pAssunto, pConteudo, pEmailUsuario,
                                                             pDestinatarios, pArquivos, pEnvUsuario);
}

QString TdmFuncoesGerais::PreCheckoutCardex(int pEmpresa, int pRevenda, int pNroOs, const QString &pToken,
                                            const QString &pEmailCliente, double pValTotal, double pValDesconto,
                                            const TPacoteDados &pDatasetPagamentos, const TPacoteDados &pDatasetItens,
                                            const QString &pTipo)
{
    // Returns the service's text unchanged; both TPacoteDados go by const reference, so nothing is
    // written back to them.
    return ServidorEnviosNegocio().PreCheckoutCardex(*Servidor(), pEmpresa, pRevenda, pNroOs, pToken, pEmailCliente,
                                                     pValTotal, pValDesconto, pDatasetPagamentos, pDatasetItens,
                                                     pTipo);
}

void TdmFuncoesGerais::PreparaEmailArmazenagem(const TPacoteDados &pcdsPvAux)
{
    // The service method is spelled PreparaEmailarmazenagem, with a lower-case a, unlike this
    // forwarder.
    ServidorEnviosNegocio().PreparaEmailarmazenagem(*Servidor(), pcdsPvAux);
}

void TdmFuncoesGerais::PreparaEmailTitulosReceber(const TPacoteDados &pcdsPvAux, bool pEnvUsuario, bool pSenhaBoleto)
{
    // pEnvUsuario and pSenhaBoleto pass through as given.
    ServidorEnviosNegocio().PreparaEmailTitulosReceber(*Servidor(), pcdsPvAux, pEnvUsuario, pSenhaBoleto);
}

} // namespace ombrexa
