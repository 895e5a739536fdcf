// The business client module's tax-rule operations: forwarders to the twin and hand-overs to the rules of fiscal/
// (see regras_fiscais.h).

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "data/regras_fiscais.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {




// Fiscal printer, grid layouts, price history, DANFE files and the gatehouse release.

bool TdmFuncoesGerais::ImpressoraFiscalOK(const QString &PCaixa)
{
    // Adds the client's cbMensagem so the twin can report through it; PCaixa passes as given and
    // the bool comes back unchanged.
    return Servidor()->ImpressoraFiscalOK(PCaixa, cbMensagem);
}

// PDataReducao is both input and output, while the four counter strings are plain out-parameters
// filled by the twin.
void TdmFuncoesGerais::RetornaDadosUltimaRedZKestor(const QString &Pimpressora, TDateTime &PDataReducao,
                                                    QString &PUltimaContadorReducaoZ, QString &PUltimaContadorCOO,
                                                    QString &PUltimaContadorCRO, QString &PUltimaVendaBruta)
{
    // The twin works on text, so the caller's date is first formatted with TextoDataHora into a
    // local that the twin may overwrite.
    QString data = TextoDataHora(PDataReducao);
    Servidor()->RetornaDadosUltimaRedZKestor(Pimpressora, data, PUltimaContadorReducaoZ, PUltimaContadorCOO,
                                             PUltimaContadorCRO, PUltimaVendaBruta);
    // Always reassigned, even when the twin leaves data alone. In that case the caller gets back
    // its own date after a text round trip through TextoDataHora and DataHoraDeTexto.
    PDataReducao = DataHoraDeTexto(data);
}

bool TdmFuncoesGerais::PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                                const QString &PConteudo, const QString &PSerieOuValor,
                                                const QString &PImpressora)
{
    // Every value passes untouched, the counters included; the answer is decided entirely by the
    // twin and nothing is checked here.
    return Servidor()->PodeRecomporArquivoEcfSC(PContadorReducaoZ, PContadorCRO, PVendaBruta, PConteudo, PSerieOuValor,
                                                PImpressora);
}

void TdmFuncoesGerais::AtualizaVendaBrutaEcf(const QString &PPastaArqCriptECF, const QString &PSerieECF,
                                             double PGrandeTotal)
{
    // Unlike most of its neighbours, nothing comes back: there is no return value, no
    // out-parameter and no cbMensagem.
    Servidor()->AtualizaVendaBrutaEcf(PPastaArqCriptECF, PSerieECF, PGrandeTotal);
}

void TdmFuncoesGerais::GravaPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView, int iLcPContador,
                                       const QString &sLcPDesConfiguracao)
{
    // pView goes by reference, so the twin works on the caller's own grid view rather than a copy.
    // The user, unit name, counter and description travel with it.
    Servidor()->GravaPadraoGrid(pUsuario, pUnit, pView, iLcPContador, sLcPDesConfiguracao);
}

void TdmFuncoesGerais::RestauraPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView, int pContador)
{
    // Counterpart of GravaPadraoGrid: the twin again receives the caller's view by reference, with
    // pContador in place of a counter and description pair.
    Servidor()->RestauraPadraoGrid(pUsuario, pUnit, pView, pContador);
}

bool TdmFuncoesGerais::GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda)
{
    // cbMensagem is inserted between pPreco and bPfAgenda to match the twin's parameter order.
    return Servidor()->GravaPrecoHistorico(pEmpresa, pItemEstoque, pPreco, cbMensagem, bPfAgenda);
}

bool TdmFuncoesGerais::GravaArquivoDanfe(const QString &PArquivoOrigem, int PCliente, const QString &Pnota,
                                         const QString &PSerie)
{
    // Handled on the client side: the rule object from RegrasFiscaisFuncoesGerais receives this
    // module itself, not the twin, together with the source file, PCliente, Pnota and PSerie.
    return RegrasFiscaisFuncoesGerais().GravaArquivoDanfe(*this, PArquivoOrigem, PCliente, Pnota, PSerie);
}

bool TdmFuncoesGerais::VisualizaArquivoDanfe(const QString &PNomeArquivo)
{
    // Takes the same route as GravaArquivoDanfe; the bool is the rule's answer.
    return RegrasFiscaisFuncoesGerais().VisualizaArquivoDanfe(*this, PNomeArquivo);
}

bool TdmFuncoesGerais::PortariaLiberada(int pProposta, int pEmpresa, int pRevenda)
{
    // Scratch value for the overload below. Whatever date it receives is dropped once the call
    // returns.
    TDateTime liberacao = 0;
    // Resolves to the four-argument overload, which takes liberacao by reference.
    return PortariaLiberada(pProposta, pEmpresa, pRevenda, liberacao);
}

bool TdmFuncoesGerais::PortariaLiberada(int pProposta, int pEmpresa, int pRevenda, TDateTime &pDtLiberacao)
{
    // The rule receives pDtLiberacao by reference and can write a date back into the caller's
    // variable alongside the bool.
    return RegrasFiscaisFuncoesGerais().PortariaLiberada(*this, pProposta, pEmpresa, pRevenda, pDtLiberacao);
}

int TdmFuncoesGerais::ShowModalVorn()
{
    // Returns 0 when m_apl is null. Otherwise it shows the web form with this module as argument
    // and returns whatever ExibeFormularioWeb returns.
    return m_apl ? m_apl->ExibeFormularioWeb(this) : 0;
}

// Chart, grid and print helpers of the report screens.

void TdmFuncoesGerais::CorDiasEstoque(const QString &pColuna, const QModelIndex &pAViewInfo,
                                      QStyleOptionViewItem &pACanvas)
{
    // From here on the report-screen helpers run on the client side through
    // RegrasFiscaisFuncoesGerais with *this. pACanvas is a non-const reference the rule may change
    // for the cell at pAViewInfo.
    RegrasFiscaisFuncoesGerais().CorDiasEstoque(*this, pColuna, pAViewInfo, pACanvas);
}

void TdmFuncoesGerais::AbreFormLegenda(const QString &pCaption, QWidget *pPanel)
{
    // pPanel is handed over as a raw pointer, unchecked; this forwarder neither owns nor deletes
    // it.
    RegrasFiscaisFuncoesGerais().AbreFormLegenda(*this, pCaption, pPanel);
}

void TdmFuncoesGerais::ConfiguraGrafico(TcxGridLevel *pLevel, int pItem)
{
    // pLevel and pItem go to the rule unchanged; the chart setup itself happens there.
    RegrasFiscaisFuncoesGerais().ConfiguraGrafico(*this, pLevel, pItem);
}

void TdmFuncoesGerais::TipoGrafico(const QString &pTipo, int pContador, TcxGridDBChartView *pView)
{
    // pView is a raw pointer passed straight on, with pTipo and pContador alongside it.
    RegrasFiscaisFuncoesGerais().TipoGrafico(*this, pTipo, pContador, pView);
}

void TdmFuncoesGerais::AgrupaExpandeGrid(QAbstractButton *pBotao, QTreeView *pView)
{
    // Both widgets pass as raw pointers; what happens to the button and the tree view is up to the
    // rule.
    RegrasFiscaisFuncoesGerais().AgrupaExpandeGrid(*this, pBotao, pView);
}

QString TdmFuncoesGerais::RetornarIndiceCxGridTAV(QString &AscDesc, bool &IndiceDefault, TcxDBGridTAV &Grade)
{
    // AscDesc and IndiceDefault are non-const references, so besides the returned text the rule
    // can write both back to the caller.
    return RegrasFiscaisFuncoesGerais().RetornarIndiceCxGridTAV(*this, AscDesc, IndiceDefault, Grade);
}

void TdmFuncoesGerais::ImprimeGridGrafico(TdxGridReportLink &pLink, TcxGridLevel *pLevelChart, const QString &pTitulo,
                                          const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                                          const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                                          const QString &pFiltro4, const QString &pFiltro5)
{
    // pLink goes by reference, so the rule works on the caller's report link itself; the five
    // filters pass as separate strings.
    RegrasFiscaisFuncoesGerais().ImprimeGridGrafico(*this, pLink, pLevelChart, pTitulo, pUsuario, pEmpresa, pRevenda,
                                                    pFiltro1, pFiltro2, pFiltro3, pFiltro4, pFiltro5);
}

void TdmFuncoesGerais::PadraoRelatorio(TdxGridReportLink &pLink, const QString &pTitulo, const QString &pUsuario,
                                       const QString &pEmpresa, const QString &pRevenda, const QString &pFiltro1,
                                       const QString &pFiltro2, const QString &pFiltro3, const QString &pFiltro4,
                                       const QString &pFiltro5)
{
    // Same as ImprimeGridGrafico without the chart level.
    RegrasFiscaisFuncoesGerais().PadraoRelatorio(*this, pLink, pTitulo, pUsuario, pEmpresa, pRevenda, pFiltro1,
                                                 pFiltro2, pFiltro3, pFiltro4, pFiltro5);
}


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
    // A large in/out call: PUFCliente, PCalcICMSOperInter and every double from
    // PPctParilhaICMSInter onwards are references the rule can fill, so callers read the results
    // from their own variables.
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
    // The four strings after PContato are out-parameters filled by the rule; PCliente and POrigem
    // stay const.
    RegrasFiscaisFuncoesGerais().ConfereEnderecoEntrega(*this, PCliente, POrigem, PContato, pUF_ClienteEntrega,
                                                        pConsumidorFinal_ClienteEntrega,
                                                        pContribuinte_ClienteEntrega,
                                                        pIndicadorPresencao_ClienteEntrega);
}

double TdmFuncoesGerais::BuscaAliquotaIR(int PCliente, const QString &PTipo)
{
    // Plain query of the twin. PCliente is an int here, unlike the QString client codes of
    // VeSeCalcICMSOperInter.
    return Servidor()->BuscaAliquotaIR(PCliente, PTipo);
}

void TdmFuncoesGerais::CalculaIrServico(int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico,
                                        const QString &PTipoCalculo, double PValTotal, double &PBaseTotalIR,
                                        double &PValorIrItem, double &PValorTotalItem, double &PSomatorioIRItem,
                                        double &PAliquotaIrServico, const QString &PArredondaTruncaIR)
{
    // PBaseTotalIR, PValorIrItem, PValorTotalItem, PSomatorioIRItem and PAliquotaIrServico are
    // references the rule can update, so any total built over several items lives in the caller's
    // variables.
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
    // Follows the same pattern for each part item: the category texts and IR figures come back
    // through the reference parameters.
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
    // Only PValorIrItem is written back; every other parameter is an input.
    RegrasFiscaisFuncoesGerais().CalcularIrPecas_PorTotal(*this, PEmpresa, PTipoNota, PTipoServicoS,
                                                          PSomaICMSRetido, POrgaoPublico, PIdentificador, PCliente,
                                                          PValorIrItem);
}

QString TdmFuncoesGerais::RetornaCSTIPI(const QString &PEmpresa, const QString &PRevenda,
                                        const QString &PTipoTransacao, const QString &PCFOP,
                                        const QString &PPessoaFisicaJurica, const QString &PComSemValorIPI,
                                        const QString &PPosicaoFiscal, const QString &PComSemBaseIPI)
{
    // Every input is text, PEmpresa and PRevenda included, and the returned string comes straight
    // from the twin.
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
    // The twin fills them only on some roads; a caller's old values must not pass for its answer.
    sPfNatOperacaoCred.clear();
    sPfNAT_REC.clear();
    // The strings are cleared before the call, so even if the twin throws they are left empty
    // rather than holding the caller's earlier values.
    return Servidor()->RetornaCSTPisCofins(PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica,
                                           PComSemValorPisCofins, PPosicaoFiscal, sPfNatOperacaoCred,
                                           PComSemBasePisCofins, sPfNAT_REC);
}

QString TdmFuncoesGerais::RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString &PCFOP,
                                                      const QString &PSubTipo, const QString &PPessoaFisJur)
{
    // There is no PEmpresa or PRevenda here: the twin answers from PBasePisCofins, PCFOP, PSubTipo
    // and PPessoaFisJur alone.
    return Servidor()->RetornaCSTPisCofinsPorRegra(PBasePisCofins, PCFOP, PSubTipo, PPessoaFisJur);
}

void TdmFuncoesGerais::TotalizaNF(TClientDataSet &cdsCapa)
{
    // The twin receives what cdsCapa.Data() returns, not the TClientDataSet object itself.
    Servidor()->TotalizaNF(cdsCapa.Data());
}

TDateTime TdmFuncoesGerais::ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias,
                                           TDateTime dLcParamDataReferencia, bool bLcParamConsiderarSabado,
                                           bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos)
{
    // Both directions go through text: the reference date leaves via TextoDataHora and the twin's
    // answer is parsed back with DataHoraDeTexto. iLcQtdDias and the three flags pass untouched.
    return DataHoraDeTexto(Servidor()->ProximoDiaUtil(iLcEmpresa, iLcRevenda, iLcQtdDias,
                                                      TextoDataHora(dLcParamDataReferencia),
                                                      bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente,
                                                      bLcDiasCorridos));
}

bool TdmFuncoesGerais::UtilizaDataLake(int PEmpresa)
{
    // A per-company switch read from the twin; nothing is cached here, so every call asks again.
    return Servidor()->UtilizaDataLake(PEmpresa);
}

bool TdmFuncoesGerais::UtilizaCardex(int PEmpresa, int PRevenda)
{
    // Answers for an explicit PEmpresa and PRevenda; the overload below fills them from the
    // application object.
    return Servidor()->UtilizaCardex(PEmpresa, PRevenda);
}

bool TdmFuncoesGerais::UtilizaCardex()
{
    // m_apl must be set: this overload reads Empresa() and Revenda() from it directly, unlike
    // ShowModalVorn, which tests it first.
    return UtilizaCardex(m_apl->Empresa(), m_apl->Revenda());
}

bool TdmFuncoesGerais::UtilizaPagarme(int PEmpresa, int PRevenda)
{
    return Servidor()->UtilizaPagarme(PEmpresa, PRevenda);
}

bool TdmFuncoesGerais::UtilizaPagarme()
{
    // Has the same precondition on m_apl as UtilizaCardex().
    return UtilizaPagarme(m_apl->Empresa(), m_apl->Revenda());
}

bool TdmFuncoesGerais::UtilizaWebVeiculos(int PEmpresa, int PRevenda)
{
    return Servidor()->UtilizaWebVeiculos(PEmpresa, PRevenda);
}

bool TdmFuncoesGerais::UtilizaWebVeiculos()
{
    // Likewise takes Empresa() and Revenda() from m_apl, which must not be null.
    return UtilizaWebVeiculos(m_apl->Empresa(), m_apl->Revenda());
}

bool TdmFuncoesGerais::UsaPrecoMarkUp(int PEmpresa, int PRevenda)
{
    // Unlike the Utiliza* pairs, UsaPrecoMarkUp and UsaSMS have no overload that reads m_apl, so
    // callers always pass both keys.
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
    // PIndicadorPresenca and PConsumidorFinal are written back by the twin; the remaining four
    // parameters are inputs.
    Servidor()->RetornaIndicadorPresencaConsumidorFinal(PEmpresa, PRevenda, PContato, POrigem, PIndicadorPresenca,
                                                        PConsumidorFinal);
}

int TdmFuncoesGerais::RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP)
{
    // Plain query. pCFOP is an int here, while the CST look-ups above take the CFOP as text.
    return Servidor()->RetornaIndTotCFOP(pEmpresa, pRevenda, pCFOP);
}

QString TdmFuncoesGerais::RetornaUFCliente(int Empresa, int Revenda, int PCliente)
{
    // The result comes back as the twin's string. RetornaUfMunicipioCategoriaCliente returns more,
    // through references.
    return Servidor()->RetornaUFCliente(Empresa, Revenda, PCliente);
}

int TdmFuncoesGerais::CalculaKmMedia(TDateTime DtaVenda, int KmAtual)
{
    // The argument order flips: the client takes the date first and the twin takes KmAtual first.
    // The date also stays a TDateTime rather than text.
    return Servidor()->CalculaKmMedia(KmAtual, DtaVenda);
}

void TdmFuncoesGerais::BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, TDateTime pDtaInicio,
                                          TDateTime pDtaFim, const QString &pPastaLog)
{
    // pDtaInicio and pDtaFim go as TDateTime, not through TextoDataHora as in most forwarders of
    // this module; pPastaLog passes as is.
    Servidor()->BuscaMediaImpostos(pEmpresa, pRevenda, PitemEstoque, pDtaInicio, pDtaFim, pPastaLog);
}

QString TdmFuncoesGerais::RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm)
{
    // The result is returned as text, not as a number.
    return Servidor()->RetornaICMSDESONERADO_NOVAFORMULA(PCodigoClienteNFrm);
}

double TdmFuncoesGerais::CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString &PCodigoTransacao,
                                         double PValLiquidoItem_I, int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                         bool PConsumidorFinal)
{
    // cbMensagem goes right after the item value, ahead of pEmpresa and pRevenda, to fit the
    // twin's order.
    return Servidor()->CalculaICMSItem(PCodigoItem, PCodigoCliente, PCodigoTransacao, PValLiquidoItem_I, cbMensagem,
                                       pEmpresa, pRevenda, PIndicadorPresenca, PConsumidorFinal);
}

double TdmFuncoesGerais::CalculaICMSDesoneradoVeiculo(const QString &PVeiculo, int PCodigoCliente,
                                                      const QString &PCodigoTransacao, int PCodigoTributacaoVeiculo,
                                                      double PValLiquidoVeiculo, int pEmpresa, int pRevenda,
                                                      int PIndicadorPresenca, bool PConsumidorFinal)
{
    // cbMensagem is inserted at the same point as in CalculaICMSItem, right after
    // PValLiquidoVeiculo.
    return Servidor()->CalculaICMSDesoneradoVeiculo(PVeiculo, PCodigoCliente, PCodigoTransacao,
                                                    PCodigoTributacaoVeiculo, PValLiquidoVeiculo, cbMensagem, pEmpresa,
                                                    pRevenda, PIndicadorPresenca, PConsumidorFinal);
}

double TdmFuncoesGerais::CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString &PCodigoTransacao,
                                                        int PCodigoTributacao, int PCodigoOperacao, double PValLiquido,
                                                        int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                                        double PValorPisMaisValorCofins)
{
    // cbMensagem again follows the net value, and the single combined figure
    // PValorPisMaisValorCofins closes the list.
    return Servidor()->CalculaICMSDesoneradoDescLivre(PCodigoCliente, PCodigoTransacao, PCodigoTributacao,
                                                      PCodigoOperacao, PValLiquido, cbMensagem, pEmpresa, pRevenda,
                                                      PIndicadorPresenca, PValorPisMaisValorCofins);
}

QString TdmFuncoesGerais::EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString &sPfProvedor)
{
    // cbMensagem goes last, and the returned text is the twin's.
    return Servidor()->EnviaSMS(iPfEmpresa, iPfRevenda, iPfContato, sPfProvedor, cbMensagem);
}

void TdmFuncoesGerais::BuscaUrlsEventoNFe(int pEmpresa, int pRevenda)
{
    // Nothing is returned to the caller; whatever the twin looks up stays on its side.
    Servidor()->BuscaUrlsEventoNFe(pEmpresa, pRevenda);
}

void TdmFuncoesGerais::GravaArquivoXML(const QString &pPasta, const QString &pNome, const QString &pXml,
                                       const QString &pSufixo)
{
    // The folder, name, content and suffix pass as given; no file is touched on the client side.
    Servidor()->GravaArquivoXML(pPasta, pNome, pXml, pSufixo);
}


QString TdmFuncoesGerais::RetornaFileLogImpostos()
{
    // The rules from here down to ChamaGravaNotaPecPecaDuasTributacoes run through
    // RegrasFiscaisFuncoesGerais with *this. Here only the rule's returned text comes back.
    return RegrasFiscaisFuncoesGerais().RetornaFileLogImpostos(*this);
}

QString TdmFuncoesGerais::ChamaAPICalculoMovimentoImpostos(
    int PEmpresa, int PRevenda, const QString &PTipoTransacao, const QString &POrigemDaTabelaImpostos,
    const QString &PRealizaGravacao, int PContato, int PCodigoCliente, const QString &PVeiculoServico,
    int PItemEstoque, int POrdemDoItem, const QString &PNCM, double PBaseCalculo, int PPropostaVeiculo,
    int PNegociacaoVeiculo, int PNroOs, int PNroLancamento, int PNroSolicitacao, int PNroLancamentoSol,
    double PNBSServico, double dPQuantidade, const QString &sPfUf, const QString &sPfMunicipio,
    int iPfCategoriaCliente)
{
    // Twenty-three inputs go through in declaration order, all by value or const reference, so
    // nothing is written back and the only result is the returned text. PRealizaGravacao is a
    // string, not a bool.
    return RegrasFiscaisFuncoesGerais().ChamaAPICalculoMovimentoImpostos(
        *this, PEmpresa, PRevenda, PTipoTransacao, POrigemDaTabelaImpostos, PRealizaGravacao, PContato,
        PCodigoCliente, PVeiculoServico, PItemEstoque, POrdemDoItem, PNCM, PBaseCalculo, PPropostaVeiculo,
        PNegociacaoVeiculo, PNroOs, PNroLancamento, PNroSolicitacao, PNroLancamentoSol, PNBSServico, dPQuantidade,
        sPfUf, sPfMunicipio, iPfCategoriaCliente);
}

bool TdmFuncoesGerais::EntraComValoresRTCNaRetaguarda(const QString &pModalidade, const QString &pTipoNfCredDeb)
{
    // The rule decides from pModalidade and pTipoNfCredDeb alone.
    return RegrasFiscaisFuncoesGerais().EntraComValoresRTCNaRetaguarda(*this, pModalidade, pTipoNfCredDeb);
}

bool TdmFuncoesGerais::ConsiderarReformaTributaria2025()
{
    // Takes no input besides *this.
    return RegrasFiscaisFuncoesGerais().ConsiderarReformaTributaria2025(*this);
}

QString TdmFuncoesGerais::RetornaSQLItensDaNF(int PNumeroNota, const QString &PSerieNota,
                                              const QString &PTipoTransacao, const QString &PTipoItem,
                                              int PContadorNota, int iPfEmpresa, int iPfRevenda)
{
    // Returns the rule's SQL text. iPfEmpresa and iPfRevenda come last and are passed explicitly
    // rather than taken from m_apl.
    return RegrasFiscaisFuncoesGerais().RetornaSQLItensDaNF(*this, PNumeroNota, PSerieNota, PTipoTransacao,
                                                            PTipoItem, PContadorNota, iPfEmpresa, iPfRevenda);
}

void TdmFuncoesGerais::RetornaIdTabelaGerCst(int &iPfIdCstIs, int &iPfIdCstIbsCbs, int &iPfIdCstRegular,
                                             QString &sPfIdReferenciaCst, const QString &sPfTipoTransacao,
                                             const QString &sPfCodFornecedor, const QString &sPfCodClassifIs,
                                             const QString &sPfCodClassifCbsIbs, const QString &sPfClassTribReg)
{
    // The three int ids and sPfIdReferenciaCst are outputs written by the rule; the classification
    // codes after them are inputs.
    RegrasFiscaisFuncoesGerais().RetornaIdTabelaGerCst(*this, iPfIdCstIs, iPfIdCstIbsCbs, iPfIdCstRegular,
                                                      sPfIdReferenciaCst, sPfTipoTransacao, sPfCodFornecedor,
                                                      sPfCodClassifIs, sPfCodClassifCbsIbs, sPfClassTribReg);
}

QString TdmFuncoesGerais::ConsisteBaseECodCSTReforma(double dPfBaseCbsIbs, double dPfBaseIs, double dPfValTribCbsReg,
                                                     double dPfValTribIbsMunReg, double dPfValTribIbsUfReg,
                                                     const QString &sCstCbsIbs, const QString &sCstIs,
                                                     const QString &sCstReg)
{
    // The five doubles and three CST strings are inputs only, and the returned string is the
    // rule's result.
    return RegrasFiscaisFuncoesGerais().ConsisteBaseECodCSTReforma(*this, dPfBaseCbsIbs, dPfBaseIs,
                                                                   dPfValTribCbsReg, dPfValTribIbsMunReg,
                                                                   dPfValTribIbsUfReg, sCstCbsIbs, sCstIs, sCstReg);
}

TResultArray TdmFuncoesGerais::BuscaCOD_CLASSIF_CBSIBS(const QString &sPfImposto,
                                                       const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                                       const QString &sPfFiltroGer_CST)
{
    // Returns a TResultArray by value from the rule, with sPfCOD_CLASSIF_CBSIBS_Atual and
    // sPfFiltroGer_CST passed alongside sPfImposto.
    return RegrasFiscaisFuncoesGerais().BuscaCOD_CLASSIF_CBSIBS(*this, sPfImposto, sPfCOD_CLASSIF_CBSIBS_Atual,
                                                                sPfFiltroGer_CST);
}

bool TdmFuncoesGerais::InsereMovimentoImpostos(int iPfNumeroNota, const QString &sPfSerieNota,
                                               const QString &sPfTipoTransacao, const QString &sPfTipoItem,
                                               const QString &sPfOrigemDaTabelaImpostos, int iPfContato,
                                               int iPfContadorNota, int iPfNumeroOs, bool bPfEhNFEletronicaServicos,
                                               bool bPfFormularioEhNFe, QString &sPfMensagem,
                                               bool &bPfEmitiuNFeDePecas, QString &sPfSQLInsert,
                                               QString &sPfMsgException, int iPfEmpresaDest, int iPfRevendaDest,
                                               int iPfEmpresaOrig, int iPfRevendaOrig)
{
    // Besides the bool, sPfMensagem, bPfEmitiuNFeDePecas, sPfSQLInsert and sPfMsgException come
    // back through references, so all of them can be read after the call whatever it returns.
    return RegrasFiscaisFuncoesGerais().InsereMovimentoImpostos(
        *this, iPfNumeroNota, sPfSerieNota, sPfTipoTransacao, sPfTipoItem, sPfOrigemDaTabelaImpostos, iPfContato,
        iPfContadorNota, iPfNumeroOs, bPfEhNFEletronicaServicos, bPfFormularioEhNFe, sPfMensagem,
        bPfEmitiuNFeDePecas, sPfSQLInsert, sPfMsgException, iPfEmpresaDest, iPfRevendaDest, iPfEmpresaOrig,
        iPfRevendaOrig);
}

bool TdmFuncoesGerais::AtualizarImpostosNaCapaDaNF(int iPfNumeroNota, int iPfServidorPublico, int iPfTipoEnteGov,
                                                   int iPfTipoOperGov, int iPfContadorNota,
                                                   const QString &sPfSerieNota, const QString &sPfTipoTransacao,
                                                   double dPfPercentualRedutorGov, bool bPfEhSuframa,
                                                   bool bPfEhOrgaoPublico, bool bPfEhZonaFranca,
                                                   QString &sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                                   const QString &sPfIndBemMovelUsado)
{
    // sPfMsgException is the only out-parameter; sPfIndBemMovelUsado, last in the list, is an
    // input.
    return RegrasFiscaisFuncoesGerais().AtualizarImpostosNaCapaDaNF(
        *this, iPfNumeroNota, iPfServidorPublico, iPfTipoEnteGov, iPfTipoOperGov, iPfContadorNota, sPfSerieNota,
        sPfTipoTransacao, dPfPercentualRedutorGov, bPfEhSuframa, bPfEhOrgaoPublico, bPfEhZonaFranca,
        sPfMsgException, iPfEmpresa, iPfRevenda, sPfIndBemMovelUsado);
}

void TdmFuncoesGerais::RetornaUfMunicipioCategoriaCliente(int iPfCodigoCliente, int iPfEmpresaDest,
                                                          int iPfRevendaDest, int iPfContato, QString &sPfUf,
                                                          QString &sPfMunicipio, int &iPfCategoriaCliente,
                                                          int &iPfClienteEntrega)
{
    // sPfUf, sPfMunicipio, iPfCategoriaCliente and iPfClienteEntrega are all written back. The
    // first three match the last three inputs of ChamaAPICalculoMovimentoImpostos by name and
    // type.
    RegrasFiscaisFuncoesGerais().RetornaUfMunicipioCategoriaCliente(*this, iPfCodigoCliente, iPfEmpresaDest,
                                                                   iPfRevendaDest, iPfContato, sPfUf, sPfMunicipio,
                                                                   iPfCategoriaCliente, iPfClienteEntrega);
}

QString TdmFuncoesGerais::BuscaIdMovImp()
{
    // Takes no input beyond *this, and the result comes back as text.
    return RegrasFiscaisFuncoesGerais().BuscaIdMovImp(*this);
}

int TdmFuncoesGerais::BuscaClienteTomador(int PContato)
{
    // Takes an int and returns an int, both through the rule.
    return RegrasFiscaisFuncoesGerais().BuscaClienteTomador(*this, PContato);
}

void TdmFuncoesGerais::CalculaPCCServico(int iPfContadorItem, int iPfQtdServico, const QString &sPfTipoCalculo,
                                         const QString &sPfArredondaTruncaPCC, double dPfValServico,
                                         double dPfPAliquota, double &dPfValBaseAcumulada,
                                         double &dPfValItemAcumulado, double &dPfValItemCalculado,
                                         double &dPfDiferenca)
{
    // dPfValBaseAcumulada, dPfValItemAcumulado, dPfValItemCalculado and dPfDiferenca are
    // references the rule can update. iPfContadorItem and iPfQtdServico are passed alongside them.
    RegrasFiscaisFuncoesGerais().CalculaPCCServico(*this, iPfContadorItem, iPfQtdServico, sPfTipoCalculo,
                                                  sPfArredondaTruncaPCC, dPfValServico, dPfPAliquota,
                                                  dPfValBaseAcumulada, dPfValItemAcumulado, dPfValItemCalculado,
                                                  dPfDiferenca);
}

bool TdmFuncoesGerais::VerificaSeJaTemLancamentoNoOrcamento(int pOrcamento, int pNroLancamento, int pItemEstoque,
                                                            int pEmpresa, int pRevenda, int pContato,
                                                            int pNroSolicitacao)
{
    // All seven keys are inputs, and the bool is the rule's answer.
    return RegrasFiscaisFuncoesGerais().VerificaSeJaTemLancamentoNoOrcamento(
        *this, pOrcamento, pNroLancamento, pItemEstoque, pEmpresa, pRevenda, pContato, pNroSolicitacao);
}

void TdmFuncoesGerais::ChamaGravaNotaPecPecaDuasTributacoes(int pEmpresa, int pRevenda, double pNumeroNotaFiscal,
                                                            const QString &pSerieNotaFiscal,
                                                            const QString &pTipoTransacao, int pContador)
{
    // pNumeroNotaFiscal is a double here, unlike the int note numbers of InsereMovimentoImpostos
    // and AtualizarImpostosNaCapaDaNF.
    RegrasFiscaisFuncoesGerais().ChamaGravaNotaPecPecaDuasTributacoes(*this, pEmpresa, pRevenda, pNumeroNotaFiscal,
                                                                     pSerieNotaFiscal, pTipoTransacao, pContador);
}


double TdmFuncoesGerais::RetornaPrecoPublico(const QString &pValorizacao, bool pUsaPrecoMarkUp, int CodItem)
{
    // This call goes back to the twin: pValorizacao, pUsaPrecoMarkUp and CodItem are all it
    // receives for the returned price.
    return Servidor()->RetornaPrecoPublico(pValorizacao, pUsaPrecoMarkUp, CodItem);
}

void TdmFuncoesGerais::PovoaUsa4CasasDecimais()
{
    // Nothing passes in either direction, so any effect stays inside the twin.
    Servidor()->PovoaUsa4CasasDecimais();
}

bool TdmFuncoesGerais::RetornaICMSSTPelaDIFAL(const QString &pUFCliente)
{
    // This call and the two after it take only pUFCliente and ask the twin anew each time.
    return Servidor()->RetornaICMSSTPelaDIFAL(pUFCliente);
}

bool TdmFuncoesGerais::CalculaStVeiculoNovoPorDIFAL(const QString &pUFCliente)
{
    return Servidor()->CalculaStVeiculoNovoPorDIFAL(pUFCliente);
}

bool TdmFuncoesGerais::RetornaFCPCompoeICMSSTDIFAL(const QString &pUFCliente)
{
    return Servidor()->RetornaFCPCompoeICMSSTDIFAL(pUFCliente);
}

bool TdmFuncoesGerais::ExisteContatoLead(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    // A plain test on the twin for the three keys.
    return Servidor()->ExisteContatoLead(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

void TdmFuncoesGerais::AtualizaVMotors(int pAvaliacao, int pIDVMotors, const QString &pJSon)
{
    // pJSon goes to the twin as text; it is not parsed on this side.
    Servidor()->AtualizaVMotors(pAvaliacao, pIDVMotors, pJSon);
}

double TdmFuncoesGerais::BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                              const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                              const QString &PItemOriginal)
{
    // Eight inputs go in and one double comes back; PNCM and PItemOriginal are text.
    return Servidor()->BuscaPercMargemLucro(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM,
                                            PItemOriginal);
}

QString TdmFuncoesGerais::BuscaTipoFamilia(const QString &sPfChassi)
{
    // Keyed by sPfChassi alone, with no company or revenda key.
    return Servidor()->BuscaTipoFamilia(sPfChassi);
}

void TdmFuncoesGerais::CalculaValorICMSRetido(
    const QString &PPara_ICMS_Retido, double Quantidade, double Valor_IPI, double Pct_Margem_Lucro,
    double Base_ICMS_Retido, double Valor_Total_Item, double Aliquota_ICMS, double Aliq_ICMS_Retido,
    double ICMS_Interestadual, double &BaseF_ICMS_Retido, double &Valor_ICMS_Retido,
    double &Valor_ICMS_Operacao_Propria, double &PValFCP, const QString &PSuframa, double ValorTotalItemICMSNormal,
    double PPctCargaTribMedia, bool PUtilizaSuframaNordeste, const QString &PSomaIPIICMSCalcST,
    double PctBaseICMSRetido, const QString &PUFCliente, double PPctFECP, double PAliqFCPST,
    bool PbFCPCompoeICMSSTDIFAL, const QString &PEhOrgaoPublico, bool PbSomaICMSSTBasePCC,
    double PValICMSComoDesconto, int PNroOS, const QString &PConsumidorFinal)
{
    // A long in/out call. BaseF_ICMS_Retido, Valor_ICMS_Retido, Valor_ICMS_Operacao_Propria and
    // PValFCP are the only references and receive the twin's results; every other parameter is an
    // input passed in the same order.
    Servidor()->CalculaValorICMSRetido(PPara_ICMS_Retido, Quantidade, Valor_IPI, Pct_Margem_Lucro, Base_ICMS_Retido,
                                       Valor_Total_Item, Aliquota_ICMS, Aliq_ICMS_Retido, ICMS_Interestadual,
                                       BaseF_ICMS_Retido, Valor_ICMS_Retido, Valor_ICMS_Operacao_Propria, PValFCP,
                                       PSuframa, ValorTotalItemICMSNormal, PPctCargaTribMedia, PUtilizaSuframaNordeste,
                                       PSomaIPIICMSCalcST, PctBaseICMSRetido, PUFCliente, PPctFECP, PAliqFCPST,
                                       PbFCPCompoeICMSSTDIFAL, PEhOrgaoPublico, PbSomaICMSSTBasePCC,
                                       PValICMSComoDesconto, PNroOS, PConsumidorFinal);
}

} // namespace ombrexa

namespace ombrexa {

void TdmFuncoesGerais::RateioDadosAdicionais(TDataSet &dtsTabelaRateio, int PContato, const QString &POrigem,
                                             const QString &PEmpresa, const QString &PRevenda, double PTotalPecas,
                                             const QString &QuantidadeQTde)
{
    // dtsTabelaRateio goes by reference, so the rule works on the caller's dataset. QuantidadeQTde
    // is text, not a number.
    RegrasFiscaisFuncoesGerais().RateioDadosAdicionais(*this, dtsTabelaRateio, PContato, POrigem, PEmpresa, PRevenda,
                                                       PTotalPecas, QuantidadeQTde);
}

bool TdmFuncoesGerais::ProcuraStringEmString(const QString &pCampo, const QString &pCaracter)
{
    // Even this string test goes through the rule object rather than being done here.
    return RegrasFiscaisFuncoesGerais().ProcuraStringEmString(*this, pCampo, pCaracter);
}

QString TdmFuncoesGerais::MotivosDesoneracaoAceitos(const QString &sPCST)
{
    // Returns the rule's text for the given sPCST.
    return RegrasFiscaisFuncoesGerais().MotivosDesoneracaoAceitos(*this, sPCST);
}

QString TdmFuncoesGerais::DescricaoMotivosDesoneracao(const QString &sPLista)
{
    // sPLista passes to the rule as a single string.
    return RegrasFiscaisFuncoesGerais().DescricaoMotivosDesoneracao(*this, sPLista);
}

bool TdmFuncoesGerais::VerificaMotivoDesoneracaoPorCST(const QString &sPCST, const QString &sPMotivoDesoneracao,
                                                       QString &sPErro)
{
    // sPErro is an out-parameter the rule can fill alongside the bool.
    return RegrasFiscaisFuncoesGerais().VerificaMotivoDesoneracaoPorCST(*this, sPCST, sPMotivoDesoneracao, sPErro);
}

bool TdmFuncoesGerais::CalculaPercentualOrigemPeca(int pEmpresa, int pRevenda, double &percentual,
                                                   const QString &origem)
{
    // percentual is written back by reference, separately from the bool result.
    return RegrasFiscaisFuncoesGerais().CalculaPercentualOrigemPeca(*this, pEmpresa, pRevenda, percentual, origem);
}

} // namespace ombrexa

namespace ombrexa {

void TdmFuncoesGerais::InsereSelecao(TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                                     const TContextoInsercaoPecas &contexto, const TColunasSelecaoPecas &colunas)
{
    // Selection insertion goes back to the twin. pcdsSelecao is a reference it can change, while
    // pcdsSelecionado, contexto and colunas are const.
    Servidor()->InsereSelecao(pcdsSelecao, pcdsSelecionado, contexto, colunas);
}

void TdmFuncoesGerais::InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto,
                                    double pctdesconto, double val_frete, TPacoteDados &pcdsSelecao,
                                    const TContextoInsercaoPecas &contexto)
{
    // Inserts one item from explicit values into pcdsSelecao, taking the same contexto type as
    // InsereSelecao but no column set.
    Servidor()->InsereUmItem(Ordem, itemestoque, quantidade, valor, desconto, pctdesconto, val_frete, pcdsSelecao,
                             contexto);
}

} // namespace ombrexa
