// The business module's tax operations: its own rules hand over to fiscal/ (see regras_fiscais.h), the twin's
// operations are forwarded unchanged.

#include "data/dm_funcoes_gerais.h"

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "data/regras_fiscais.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {

void TdmFuncoesGerais::VeSeCalcICMSOperInter(const QString &PCliente, const QString &PCodCFOP, const QString &Porigem,
                                             int PContato, double PValorLiq, double PValIPI, QString &PUFCliente,
                                             bool &PCalcICMSOperInter, double &PPctParilhaICMSInter,
                                             double &PAliqICMSUFDest, double &PAliqICMSUFEnvol,
                                             double &PAliqICMSCombPobre, double &PValICMSPartilUFRem,
                                             double &PValICMSPartilUFDest, double &PValICMSCombPobreza,
                                             double &PVBCUFDest, double &PBCFCP, double &pPCT_FCP_DIFERIDO,
                                             double &pVAL_FCP_DIFERIDO, double &pVAL_FCP_EFETIVO,
                                             double &pVAL_ICMS_Normal)
{
    RegrasFiscaisFuncoesGerais().VeSeCalcICMSOperInter(
        *this, PCliente, PCodCFOP, Porigem, PContato, PValorLiq, PValIPI, PUFCliente, PCalcICMSOperInter,
        PPctParilhaICMSInter, PAliqICMSUFDest, PAliqICMSUFEnvol, PAliqICMSCombPobre, PValICMSPartilUFRem,
        PValICMSPartilUFDest, PValICMSCombPobreza, PVBCUFDest, PBCFCP, pPCT_FCP_DIFERIDO, pVAL_FCP_DIFERIDO,
        pVAL_FCP_EFETIVO, pVAL_ICMS_Normal);
}

void TdmFuncoesGerais::ConfereEnderecoEntrega(const QString &PCliente, const QString &POrigem, int PContato,
                                              QString &pUF_ClienteEntrega, QString &pConsumidorFinal_ClienteEntrega,
                                              QString &pContribuinte_ClienteEntrega,
                                              QString &pIndicadorPresencao_ClienteEntrega)
{
    RegrasFiscaisFuncoesGerais().ConfereEnderecoEntrega(*this, PCliente, POrigem, PContato, pUF_ClienteEntrega,
                                                        pConsumidorFinal_ClienteEntrega,
                                                        pContribuinte_ClienteEntrega,
                                                        pIndicadorPresencao_ClienteEntrega);
}

double TdmFuncoesGerais::BuscaAliquotaIR(int PCliente, const QString &PTipo)
{
    return Servidor()->BuscaAliquotaIR(PCliente, PTipo);
}

void TdmFuncoesGerais::CalculaIrServico(int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico,
                                        const QString &PTipoCalculo, double PValTotal, double &PBaseTotalIR,
                                        double &PValorIrItem, double &PValorTotalItem, double &PSomatorioIRItem,
                                        double &PAliquotaIrServico, const QString &PArredondaTruncaIR)
{
    RegrasFiscaisFuncoesGerais().CalculaIrServico(*this, PClienteEmissaoNFServ, PContadorItem, PQtdServico,
                                                  PTipoCalculo, PValTotal, PBaseTotalIR, PValorIrItem,
                                                  PValorTotalItem, PSomatorioIRItem, PAliquotaIrServico,
                                                  PArredondaTruncaIR);
}

void TdmFuncoesGerais::CalcularIrPecas_PorItem(const QString &PEmpresa, const QString &PTipoNota,
                                               const QString &PSomaICMSRetido, const QString &POrgaoPublico,
                                               int PProduto, int PCliente, double PValTotal, double PValIcmsRetido,
                                               QString &Pcategoria, QString &PDescCategoria, double &PBaseIRItem,
                                               double &PBaseTotalIR, double &PValorIrItem, double &PSomatorioIRItem,
                                               double &PAliquotaIRItem)
{
    RegrasFiscaisFuncoesGerais().CalcularIrPecas_PorItem(*this, PEmpresa, PTipoNota, PSomaICMSRetido, POrgaoPublico,
                                                         PProduto, PCliente, PValTotal, PValIcmsRetido, Pcategoria,
                                                         PDescCategoria, PBaseIRItem, PBaseTotalIR, PValorIrItem,
                                                         PSomatorioIRItem, PAliquotaIRItem);
}

void TdmFuncoesGerais::CalcularIrPecas_PorTotal(const QString &PEmpresa, const QString &PTipoNota,
                                                const QString &PTipoServicoS, const QString &PSomaICMSRetido,
                                                const QString &POrgaoPublico, int PIdentificador, int PCliente,
                                                double &PValorIrItem)
{
    RegrasFiscaisFuncoesGerais().CalcularIrPecas_PorTotal(*this, PEmpresa, PTipoNota, PTipoServicoS,
                                                          PSomaICMSRetido, POrgaoPublico, PIdentificador, PCliente,
                                                          PValorIrItem);
}

QString TdmFuncoesGerais::RetornaCSTIPI(const QString &PEmpresa, const QString &PRevenda,
                                        const QString &PTipoTransacao, const QString &PCFOP,
                                        const QString &PPessoaFisicaJurica, const QString &PComSemValorIPI,
                                        const QString &PPosicaoFiscal, const QString &PComSemBaseIPI)
{
    return Servidor()->RetornaCSTIPI(PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica,
                                     PComSemValorIPI, PPosicaoFiscal, PComSemBaseIPI);
}

QString TdmFuncoesGerais::RetornaCSTPisCofins(const QString &PEmpresa, const QString &PRevenda,
                                              const QString &PTipoTransacao, const QString &PCFOP,
                                              const QString &PPessoaFisicaJurica,
                                              const QString &PComSemValorPisCofins, const QString &PPosicaoFiscal,
                                              QString &sPfNatOperacaoCred, const QString &PComSemBasePisCofins,
                                              QString &sPfNAT_REC)
{
    return Servidor()->RetornaCSTPisCofins(PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica,
                                           PComSemValorPisCofins, PPosicaoFiscal, sPfNatOperacaoCred,
                                           PComSemBasePisCofins, sPfNAT_REC);
}

QString TdmFuncoesGerais::RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString &PCFOP,
                                                      const QString &PSubTipo, const QString &PPessoaFisJur)
{
    return Servidor()->RetornaCSTPisCofinsPorRegra(PBasePisCofins, PCFOP, PSubTipo, PPessoaFisJur);
}

void TdmFuncoesGerais::TotalizaNF(TClientDataSet &cdsCapa)
{
    Servidor()->TotalizaNF(cdsCapa.Data());
}

TDateTime TdmFuncoesGerais::ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias,
                                           TDateTime dLcParamDataReferencia, bool bLcParamConsiderarSabado,
                                           bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos)
{
    return DataHoraDeTexto(Servidor()->ProximoDiaUtil(iLcEmpresa, iLcRevenda, iLcQtdDias,
                                                      TextoDataHora(dLcParamDataReferencia),
                                                      bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente,
                                                      bLcDiasCorridos));
}

bool TdmFuncoesGerais::UtilizaDataLake(int PEmpresa)
{
    return Servidor()->UtilizaDataLake(PEmpresa);
}

bool TdmFuncoesGerais::UtilizaCardex(int PEmpresa, int PRevenda)
{
    return Servidor()->UtilizaCardex(PEmpresa, PRevenda);
}

bool TdmFuncoesGerais::UtilizaCardex()
{
    return UtilizaCardex(m_apl->Empresa(), m_apl->Revenda());
}

bool TdmFuncoesGerais::UtilizaPagarme(int PEmpresa, int PRevenda)
{
    return Servidor()->UtilizaPagarme(PEmpresa, PRevenda);
}

bool TdmFuncoesGerais::UtilizaPagarme()
{
    return UtilizaPagarme(m_apl->Empresa(), m_apl->Revenda());
}

bool TdmFuncoesGerais::UtilizaWebVeiculos(int PEmpresa, int PRevenda)
{
    return Servidor()->UtilizaWebVeiculos(PEmpresa, PRevenda);
}

bool TdmFuncoesGerais::UtilizaWebVeiculos()
{
    return UtilizaWebVeiculos(m_apl->Empresa(), m_apl->Revenda());
}

bool TdmFuncoesGerais::UsaPrecoMarkUp(int PEmpresa, int PRevenda)
{
    return Servidor()->UsaPrecoMarkUp(PEmpresa, PRevenda);
}

bool TdmFuncoesGerais::UsaSMS(int PEmpresa, int PRevenda)
{
    return Servidor()->UsaSMS(PEmpresa, PRevenda);
}

void TdmFuncoesGerais::RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato,
                                                               const QString &POrigem, int &PIndicadorPresenca,
                                                               bool &PConsumidorFinal)
{
    Servidor()->RetornaIndicadorPresencaConsumidorFinal(PEmpresa, PRevenda, PContato, POrigem, PIndicadorPresenca,
                                                        PConsumidorFinal);
}

int TdmFuncoesGerais::RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP)
{
    return Servidor()->RetornaIndTotCFOP(pEmpresa, pRevenda, pCFOP);
}

QString TdmFuncoesGerais::RetornaUFCliente(int Empresa, int Revenda, int PCliente)
{
    return Servidor()->RetornaUFCliente(Empresa, Revenda, PCliente);
}

int TdmFuncoesGerais::CalculaKmMedia(double pKm, TDateTime pDataVenda)
{
    return Servidor()->CalculaKmMedia(pKm, pDataVenda);
}

void TdmFuncoesGerais::BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, TDateTime pDtaInicio,
                                          TDateTime pDtaFim, const QString &pPastaLog)
{
    Servidor()->BuscaMediaImpostos(pEmpresa, pRevenda, PitemEstoque, pDtaInicio, pDtaFim, pPastaLog);
}

QString TdmFuncoesGerais::RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm)
{
    return Servidor()->RetornaICMSDESONERADO_NOVAFORMULA(PCodigoClienteNFrm);
}

double TdmFuncoesGerais::CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString &PCodigoTransacao,
                                         double PValLiquidoItem_I, int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                         bool PConsumidorFinal)
{
    return Servidor()->CalculaICMSItem(PCodigoItem, PCodigoCliente, PCodigoTransacao, PValLiquidoItem_I, cbMensagem,
                                       pEmpresa, pRevenda, PIndicadorPresenca, PConsumidorFinal);
}

double TdmFuncoesGerais::CalculaICMSDesoneradoVeiculo(const QString &PVeiculo, int PCodigoCliente,
                                                      const QString &PCodigoTransacao, int PCodigoTributacaoVeiculo,
                                                      double PValLiquidoVeiculo, int pEmpresa, int pRevenda,
                                                      int PIndicadorPresenca, bool PConsumidorFinal)
{
    return Servidor()->CalculaICMSDesoneradoVeiculo(PVeiculo, PCodigoCliente, PCodigoTransacao,
                                                    PCodigoTributacaoVeiculo, PValLiquidoVeiculo, cbMensagem, pEmpresa,
                                                    pRevenda, PIndicadorPresenca, PConsumidorFinal);
}

double TdmFuncoesGerais::CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString &PCodigoTransacao,
                                                        int PCodigoTributacao, int PCodigoOperacao, double PValLiquido,
                                                        int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                                        double PValorPisMaisValorCofins)
{
    return Servidor()->CalculaICMSDesoneradoDescLivre(PCodigoCliente, PCodigoTransacao, PCodigoTributacao,
                                                      PCodigoOperacao, PValLiquido, cbMensagem, pEmpresa, pRevenda,
                                                      PIndicadorPresenca, PValorPisMaisValorCofins);
}

QString TdmFuncoesGerais::EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString &sPfProvedor)
{
    return Servidor()->EnviaSMS(iPfEmpresa, iPfRevenda, iPfContato, sPfProvedor, cbMensagem);
}

void TdmFuncoesGerais::BuscaUrlsEventoNFe(int pEmpresa, int pRevenda)
{
    Servidor()->BuscaUrlsEventoNFe(pEmpresa, pRevenda);
}

void TdmFuncoesGerais::GravaArquivoXML(const QString &pPasta, const QString &pNome, const QString &pXml,
                                       const QString &pSufixo)
{
    Servidor()->GravaArquivoXML(pPasta, pNome, pXml, pSufixo);
}

} // namespace ombrexa
