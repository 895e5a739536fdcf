// The twin's tax operations hand over to the rules of fiscal/ (see regras_fiscais.h).

#include "data/dm_funcoes_gerais_server.h"
#include "data/regras_fiscais.h"

namespace ombrexa {

QString TdmFuncoesGeraisServer::TipoAutorizadorNFe(int pEmpresa, int pRevenda)
{
    return RegrasFiscaisFuncoesGeraisServer().TipoAutorizadorNFe(*this, pEmpresa, pRevenda);
}

void TdmFuncoesGeraisServer::BuscaUrlsEventoNFe(int pEmpresa, int pRevenda)
{
    RegrasFiscaisFuncoesGeraisServer().BuscaUrlsEventoNFe(*this, pEmpresa, pRevenda);
}

void TdmFuncoesGeraisServer::GravaArquivoXML(const QString &pPasta, const QString &pNome, const QString &pXml,
                                             const QString &pSufixo)
{
    RegrasFiscaisFuncoesGeraisServer().GravaArquivoXML(*this, pPasta, pNome, pXml, pSufixo);
}

// Fiscal printer control file, grid layouts and price history.

bool TdmFuncoesGeraisServer::ImpressoraFiscalOK(const QString &PCaixa, TMessageCallback *cbPfMensagem)
{
    return RegrasFiscaisFuncoesGeraisServer().ImpressoraFiscalOK(*this, PCaixa, cbPfMensagem);
}

void TdmFuncoesGeraisServer::RetornaDadosUltimaRedZKestor(const QString &Pimpressora, QString &PDataReducao,
                                                          QString &PUltimaContadorReducaoZ,
                                                          QString &PUltimaContadorCOO, QString &PUltimaContadorCRO,
                                                          QString &PUltimaVendaBruta)
{
    RegrasFiscaisFuncoesGeraisServer().RetornaDadosUltimaRedZKestor(*this, Pimpressora, PDataReducao,
                                                                    PUltimaContadorReducaoZ, PUltimaContadorCOO,
                                                                    PUltimaContadorCRO, PUltimaVendaBruta);
}

bool TdmFuncoesGeraisServer::PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                                      const QString &PConteudo, const QString &PSerieOuValor,
                                                      const QString &PImpressora)
{
    return RegrasFiscaisFuncoesGeraisServer().PodeRecomporArquivoEcfSC(*this, PContadorReducaoZ, PContadorCRO,
                                                                       PVendaBruta, PConteudo, PSerieOuValor,
                                                                       PImpressora);
}

void TdmFuncoesGeraisServer::AtualizaVendaBrutaEcf(const QString &PPastaArqCriptECF, const QString &PSerieECF,
                                                   double PGrandeTotal)
{
    RegrasFiscaisFuncoesGeraisServer().AtualizaVendaBrutaEcf(*this, PPastaArqCriptECF, PSerieECF, PGrandeTotal);
}

void TdmFuncoesGeraisServer::GravaPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView,
                                             int iLcPContador, const QString &sLcPDesConfiguracao)
{
    RegrasFiscaisFuncoesGeraisServer().GravaPadraoGrid(*this, pUsuario, pUnit, pView, iLcPContador,
                                                       sLcPDesConfiguracao);
}

void TdmFuncoesGeraisServer::RestauraPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView,
                                                int pContador)
{
    RegrasFiscaisFuncoesGeraisServer().RestauraPadraoGrid(*this, pUsuario, pUnit, pView, pContador);
}

bool TdmFuncoesGeraisServer::GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco,
                                                 TMessageCallback *cbPfMensagem, bool bPfAgenda)
{
    return RegrasFiscaisFuncoesGeraisServer().GravaPrecoHistorico(*this, pEmpresa, pItemEstoque, pPreco,
                                                                  cbPfMensagem, bPfAgenda);
}

} // namespace ombrexa
