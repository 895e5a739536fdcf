// The twin's tax operations hand over to the rules of fiscal/ (see regras_fiscais.h).

#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "data/regras_fiscais.h"

namespace ombrexa {

// Adds no caching or checks of its own. Two calls with the same company and resale each build a
// fresh rules object and repeat the work.
QString TdmFuncoesGeraisServer::TipoAutorizadorNFe(int pEmpresa, int pRevenda)
{
    // The temporary RegrasFiscaisFuncoesGeraisServer lives only for this statement. It receives
    // *this, so whatever it touches is reached through this data module, and nothing held in its
    // non-static members carries over to the next call.
    return RegrasFiscaisFuncoesGeraisServer().TipoAutorizadorNFe(*this, pEmpresa, pRevenda);
}

// Returns nothing, so any result has to land in the state the rules object reaches through *this,
// not in a return value.
void TdmFuncoesGeraisServer::BuscaUrlsEventoNFe(int pEmpresa, int pRevenda)
{
    RegrasFiscaisFuncoesGeraisServer().BuscaUrlsEventoNFe(*this, pEmpresa, pRevenda);
}

// The folder, name, XML text and suffix pass through unchanged, in the same order. All four are
// QString, so swapping two arguments at either end would still compile.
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

// All five readings come back through the non-const QString references. The caller must supply
// variables that stay alive for the call, and it reads them afterwards.
void TdmFuncoesGeraisServer::RetornaDadosUltimaRedZKestor(const QString &Pimpressora, QString &PDataReducao,
                                                          QString &PUltimaContadorReducaoZ,
                                                          QString &PUltimaContadorCOO, QString &PUltimaContadorCRO,
                                                          QString &PUltimaVendaBruta)
{
    // The out-parameters are handed straight through. Any value the rules object does not assign
    // keeps what the caller put in.
    RegrasFiscaisFuncoesGeraisServer().RetornaDadosUltimaRedZKestor(*this, Pimpressora, PDataReducao,
                                                                    PUltimaContadorReducaoZ, PUltimaContadorCOO,
                                                                    PUltimaContadorCRO, PUltimaVendaBruta);
}

// Takes three separate QString arguments next to the counters. Their order here must match the
// rules object's signature exactly, because a mix-up is not caught by the compiler.
bool TdmFuncoesGeraisServer::PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                                      const QString &PConteudo, const QString &PSerieOuValor,
                                                      const QString &PImpressora)
{
    return RegrasFiscaisFuncoesGeraisServer().PodeRecomporArquivoEcfSC(*this, PContadorReducaoZ, PContadorCRO,
                                                                       PVendaBruta, PConteudo, PSerieOuValor,
                                                                       PImpressora);
}

// Has no return value or error flag, so the caller cannot tell from this member alone whether the
// grand total was stored.
void TdmFuncoesGeraisServer::AtualizaVendaBrutaEcf(const QString &PPastaArqCriptECF, const QString &PSerieECF,
                                                   double PGrandeTotal)
{
    RegrasFiscaisFuncoesGeraisServer().AtualizaVendaBrutaEcf(*this, PPastaArqCriptECF, PSerieECF, PGrandeTotal);
}

// pView is a non-const reference, so the rules object can change the grid view while it saves the
// layout. iLcPContador and sLcPDesConfiguracao are forwarded unchanged.
void TdmFuncoesGeraisServer::GravaPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView,
                                             int iLcPContador, const QString &sLcPDesConfiguracao)
{
    RegrasFiscaisFuncoesGeraisServer().GravaPadraoGrid(*this, pUsuario, pUnit, pView, iLcPContador,
                                                       sLcPDesConfiguracao);
}

// The view again goes by non-const reference. This lets the restore path apply a stored layout to
// the same object the caller holds.
void TdmFuncoesGeraisServer::RestauraPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView,
                                                int pContador)
{
    RegrasFiscaisFuncoesGeraisServer().RestauraPadraoGrid(*this, pUsuario, pUnit, pView, pContador);
}

// The bool result and the optional callback both come from or go to the rules object. bPfAgenda is
// only relayed; this member does not read it.
bool TdmFuncoesGeraisServer::GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco,
                                                 TMessageCallback *cbPfMensagem, bool bPfAgenda)
{
    return RegrasFiscaisFuncoesGeraisServer().GravaPrecoHistorico(*this, pEmpresa, pItemEstoque, pPreco,
                                                                  cbPfMensagem, bPfAgenda);
}

// Forwards the client code and type text unchanged. The rate returned is whatever the rules object
// computes.
double TdmFuncoesGeraisServer::BuscaAliquotaIR(int PCliente, const QString &PTipo)
{
    return RegrasFiscaisFuncoesGeraisServer().BuscaAliquotaIR(*this, PCliente, PTipo);
}

// PEmpresa and PRevenda arrive as QString here, while most members in this file take them as int.
// All eight parameters are QString, so argument order is the only thing keeping them apart.
QString TdmFuncoesGeraisServer::RetornaCSTIPI(const QString &PEmpresa, const QString &PRevenda,
                                              const QString &PTipoTransacao, const QString &PCFOP,
                                              const QString &PPessoaFisicaJurica, const QString &PComSemValorIPI,
                                              const QString &PPosicaoFiscal, const QString &PComSemBaseIPI)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaCSTIPI(*this, PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica, PComSemValorIPI,
                           PPosicaoFiscal, PComSemBaseIPI);
}

// Has two results besides the returned text: sPfNatOperacaoCred and sPfNAT_REC are non-const
// references. They sit among the inputs, not at the end, and keep that position in the forwarded
// call.
QString TdmFuncoesGeraisServer::RetornaCSTPisCofins(const QString &PEmpresa, const QString &PRevenda,
                                                    const QString &PTipoTransacao, const QString &PCFOP,
                                                    const QString &PPessoaFisicaJurica,
                                                    const QString &PComSemValorPisCofins,
                                                    const QString &PPosicaoFiscal, QString &sPfNatOperacaoCred,
                                                    const QString &PComSemBasePisCofins, QString &sPfNAT_REC)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaCSTPisCofins(*this, PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica,
                                 PComSemValorPisCofins, PPosicaoFiscal, sPfNatOperacaoCred, PComSemBasePisCofins,
                                 sPfNAT_REC);
}

// The double base comes first and three text keys follow. They are passed on in this exact order.
QString TdmFuncoesGeraisServer::RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString &PCFOP,
                                                            const QString &PSubTipo, const QString &PPessoaFisJur)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaCSTPisCofinsPorRegra(*this, PBasePisCofins, PCFOP, PSubTipo, PPessoaFisJur);
}

// The header package goes by const reference. This member itself changes nothing, and any totals
// are the rules object's to produce.
void TdmFuncoesGeraisServer::TotalizaNF(const TPacoteDados &cdsPCapa)
{
    RegrasFiscaisFuncoesGeraisServer().TotalizaNF(*this, cdsPCapa);
}

// Three bool flags sit side by side at the end, for Saturday, half-day and calendar-day counting.
// A swapped pair would compile and silently change the date returned.
QString TdmFuncoesGeraisServer::ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias,
                                               const QString &pParamDataReferencia, bool bLcParamConsiderarSabado,
                                               bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos)
{
    // The reference date goes on as the text the caller gave. This member does no parsing or
    // validation of it.
    return RegrasFiscaisFuncoesGeraisServer().ProximoDiaUtil(*this, iLcEmpresa, iLcRevenda, iLcQtdDias, pParamDataReferencia,
                            bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente, bLcDiasCorridos);
}

// The feature checks from here to UsaSMS all follow the same pattern. Each builds a rules object,
// asks it, and returns its bool without adding logic.
bool TdmFuncoesGeraisServer::UtilizaDataLake(int PEmpresa)
{
    return RegrasFiscaisFuncoesGeraisServer().UtilizaDataLake(*this, PEmpresa);
}

// Same pattern as above, keyed by company and resale.
bool TdmFuncoesGeraisServer::UtilizaCardex(int PEmpresa, int PRevenda)
{
    return RegrasFiscaisFuncoesGeraisServer().UtilizaCardex(*this, PEmpresa, PRevenda);
}

bool TdmFuncoesGeraisServer::UtilizaPagarme(int PEmpresa, int PRevenda)
{
    return RegrasFiscaisFuncoesGeraisServer().UtilizaPagarme(*this, PEmpresa, PRevenda);
}

bool TdmFuncoesGeraisServer::UtilizaWebVeiculos(int PEmpresa, int PRevenda)
{
    return RegrasFiscaisFuncoesGeraisServer().UtilizaWebVeiculos(*this, PEmpresa, PRevenda);
}

bool TdmFuncoesGeraisServer::UsaPrecoMarkUp(int PEmpresa, int PRevenda)
{
    return RegrasFiscaisFuncoesGeraisServer().UsaPrecoMarkUp(*this, PEmpresa, PRevenda);
}

// Like the other Usa/Utiliza checks. It is separate from EnviaSMS further down, which does not
// call it here.
bool TdmFuncoesGeraisServer::UsaSMS(int PEmpresa, int PRevenda)
{
    return RegrasFiscaisFuncoesGeraisServer().UsaSMS(*this, PEmpresa, PRevenda);
}

// Both results come back through references: the presence indicator as int and the final-consumer
// flag as bool. POrigem and PContato are inputs only.
void TdmFuncoesGeraisServer::RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato,
                                                                     const QString &POrigem,
                                                                     int &PIndicadorPresenca,
                                                                     bool &PConsumidorFinal)
{
    RegrasFiscaisFuncoesGeraisServer().RetornaIndicadorPresencaConsumidorFinal(*this, PEmpresa, PRevenda, PContato, POrigem, PIndicadorPresenca,
                                              PConsumidorFinal);
}

// The CFOP code is an int here. The result passes through unchanged.
int TdmFuncoesGeraisServer::RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaIndTotCFOP(*this, pEmpresa, pRevenda, pCFOP);
}

QString TdmFuncoesGeraisServer::RetornaUFCliente(int Empresa, int Revenda, int Cliente)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaUFCliente(*this, Empresa, Revenda, Cliente);
}

// Returns a QString from the rules object. The provider text and callback go on untouched, so any
// null or empty handling is not done here.
QString TdmFuncoesGeraisServer::EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString &sPfProvedor,
                                         TMessageCallback *cbPfMensagem)
{
    return RegrasFiscaisFuncoesGeraisServer().EnviaSMS(*this, iPfEmpresa, iPfRevenda, iPfContato, sPfProvedor, cbPfMensagem);
}

// A double km and a date go in, and an int comes out. Any conversion happens inside the rules
// object.
int TdmFuncoesGeraisServer::CalculaKmMedia(double pKm, TDateTime pDataVenda)
{
    return RegrasFiscaisFuncoesGeraisServer().CalculaKmMedia(*this, pKm, pDataVenda);
}

// Returns nothing. The date range and log folder go on as given, so any output has to go through
// *this or the log path.
void TdmFuncoesGeraisServer::BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, TDateTime pDtaInicio,
                                                TDateTime pDtaFim, const QString &pPastaLog)
{
    RegrasFiscaisFuncoesGeraisServer().BuscaMediaImpostos(*this, pEmpresa, pRevenda, PitemEstoque, pDtaInicio,
                                                          pDtaFim, pPastaLog);
}

// Forwards both strings as they are, in the order file then error.
QString TdmFuncoesGeraisServer::EscreveLogSemData(const QString &sLcArquivo, const QString &sLcErro)
{
    return RegrasFiscaisFuncoesGeraisServer().EscreveLogSemData(*this, sLcArquivo, sLcErro);
}

QString TdmFuncoesGeraisServer::RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaICMSDESONERADO_NOVAFORMULA(*this, PCodigoClienteNFrm);
}

// Nine arguments are forwarded in declaration order. The presence indicator and final-consumer
// flag are typically those produced by RetornaIndicadorPresencaConsumidorFinal.
double TdmFuncoesGeraisServer::CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString &PCodigoTransacao,
                                               double PValLiquidoItem_I, TMessageCallback *cbPfMensagem, int pEmpresa,
                                               int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal)
{
    return RegrasFiscaisFuncoesGeraisServer().CalculaICMSItem(*this, PCodigoItem, PCodigoCliente, PCodigoTransacao,
                                                              PValLiquidoItem_I, cbPfMensagem, pEmpresa, pRevenda,
                                                              PIndicadorPresenca, PConsumidorFinal);
}

// Shares the trailing parameters of CalculaICMSItem but adds the vehicle text and its own taxation
// code. The whole list is relayed positionally.
double TdmFuncoesGeraisServer::CalculaICMSDesoneradoVeiculo(const QString &PVeiculo, int PCodigoCliente,
                                                            const QString &PCodigoTransacao,
                                                            int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo,
                                                            TMessageCallback *cbPfMensagem, int pEmpresa,
                                                            int pRevenda, int PIndicadorPresenca,
                                                            bool PConsumidorFinal)
{
    return RegrasFiscaisFuncoesGeraisServer().CalculaICMSDesoneradoVeiculo(
        *this, PVeiculo, PCodigoCliente, PCodigoTransacao, PCodigoTributacaoVeiculo, PValLiquidoVeiculo, cbPfMensagem,
        pEmpresa, pRevenda, PIndicadorPresenca, PConsumidorFinal);
}

// Unlike its two siblings, it ends with PValorPisMaisValorCofins instead of PConsumidorFinal.
// Copying a call from them without adjusting the last argument would still compile, because a bool
// converts to double.
double TdmFuncoesGeraisServer::CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString &PCodigoTransacao,
                                                              int PCodigoTributacao, int PCodigoOperacao,
                                                              double PValLiquido, TMessageCallback *cbPfMensagem,
                                                              int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                                              double PValorPisMaisValorCofins)
{
    return RegrasFiscaisFuncoesGeraisServer().CalculaICMSDesoneradoDescLivre(
        *this, PCodigoCliente, PCodigoTransacao, PCodigoTributacao, PCodigoOperacao, PValLiquido, cbPfMensagem,
        pEmpresa, pRevenda, PIndicadorPresenca, PValorPisMaisValorCofins);
}

} // namespace ombrexa

namespace ombrexa {

// Does not go through the rules object. It hands the application data, a connection and the
// current session to DLL_AtualizaTAplicacaoFuncoesGerais01.
void TdmFuncoesGeraisServer::EntregaContextoDLL()
{
    // The connection comes from dmConexao when that pointer is non-null and falls back to
    // m_conexao otherwise. It is chosen at the moment of the call.
    DLL_AtualizaTAplicacaoFuncoesGerais01(DadosAplicacaoDLL(m_apl), dmConexao ? dmConexao->SQLConnection : m_conexao,
                                          SessaoAtualDLL());
}

// The valuation text, the mark-up flag and the item code go on unchanged. The flag is a plain
// argument, so the caller decides it, for instance from UsaPrecoMarkUp.
double TdmFuncoesGeraisServer::RetornaPrecoPublico(const QString &pValorizacao, bool pUsaPrecoMarkUp, int CodItem)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaPrecoPublico(*this, pValorizacao, pUsaPrecoMarkUp, CodItem);
}

// Has no parameters or result besides *this, so whatever it fills is stored in state reachable
// from this data module.
void TdmFuncoesGeraisServer::PovoaUsa4CasasDecimais()
{
    RegrasFiscaisFuncoesGeraisServer().PovoaUsa4CasasDecimais(*this);
}

// This member and the next two take only the client's UF text and return the rules object's bool
// unchanged.
bool TdmFuncoesGeraisServer::RetornaICMSSTPelaDIFAL(const QString &pUFCliente)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaICMSSTPelaDIFAL(*this, pUFCliente);
}

bool TdmFuncoesGeraisServer::CalculaStVeiculoNovoPorDIFAL(const QString &pUFCliente)
{
    return RegrasFiscaisFuncoesGeraisServer().CalculaStVeiculoNovoPorDIFAL(*this, pUFCliente);
}

bool TdmFuncoesGeraisServer::RetornaFCPCompoeICMSSTDIFAL(const QString &pUFCliente)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaFCPCompoeICMSSTDIFAL(*this, pUFCliente);
}

// The three int keys, company, resale and contact, are passed in that order.
bool TdmFuncoesGeraisServer::ExisteContatoLead(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return RegrasFiscaisFuncoesGeraisServer().ExisteContatoLead(*this, iLcParamEmpresa, iLcParamRevenda,
                                                                iLcParamContato);
}

// The JSON text goes on untouched. This member does not parse or check it.
void TdmFuncoesGeraisServer::AtualizaVMotors(int pAvaliacao, int pIDVMotors, const QString &pJSon)
{
    RegrasFiscaisFuncoesGeraisServer().AtualizaVMotors(*this, pAvaliacao, pIDVMotors, pJSon);
}

// Eight keys are forwarded positionally. PNCM and PItemOriginal are adjacent QStrings and must not
// be swapped.
double TdmFuncoesGeraisServer::BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                                    const QString &pTipoTransacao, const QString &pUF,
                                                    const QString &PNCM, const QString &PItemOriginal)
{
    return RegrasFiscaisFuncoesGeraisServer().BuscaPercMargemLucro(*this, pEmpresa, pRevenda, pCliente, PCodTributacao,
                                                                   pTipoTransacao, pUF, PNCM, PItemOriginal);
}

// pUFRevenda is the only text key. The others are int codes passed on in order.
double TdmFuncoesGeraisServer::RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente,
                                                const QString &pUFRevenda)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaAliqFCPST(*this, pEmpresa, pRevenda, pCodCFO, pCodCliente,
                                                               pUFRevenda);
}

// Four results come back through the trailing double references: two bases and two percentages.
// Everything before them is input.
void TdmFuncoesGeraisServer::RetornaBasePisCofinsRefNCM(int Empresa, int Revenda, const QString &UF,
                                                        const QString &TipoTransacao, int Cliente, int Tributacao,
                                                        const QString &TipoItem, const QString &UFForaMunicipio,
                                                        const QString &NCM, int PIndicadorPresenca,
                                                        double &PBasePISRefNCM, double &PBaseCOFINSRefNCM,
                                                        double &PPctPisRefNCM, double &PPctCofinsRefNCM)
{
    RegrasFiscaisFuncoesGeraisServer().RetornaBasePisCofinsRefNCM(
        *this, Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem, UFForaMunicipio, NCM,
        PIndicadorPresenca, PBasePISRefNCM, PBaseCOFINSRefNCM, PPctPisRefNCM, PPctCofinsRefNCM);
}

// Takes only the chassis text and returns the rules object's answer.
QString TdmFuncoesGeraisServer::BuscaTipoFamilia(const QString &sPfChassi)
{
    return RegrasFiscaisFuncoesGeraisServer().BuscaTipoFamilia(*this, sPfChassi);
}

} // namespace ombrexa

namespace ombrexa {

// pcdsSelecao is the only non-const package, so it is the one the rules object can modify.
// pcdsSelecionado, the context and the column set go by const reference.
void TdmFuncoesGeraisServer::InsereSelecao(TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                                           const TContextoInsercaoPecas &contexto,
                                           const TColunasSelecaoPecas &colunas)
{
    RegrasFiscaisFuncoesGeraisServer().InsereSelecao(*this, pcdsSelecao, pcdsSelecionado, contexto, colunas);
}

// Each numeric value of one item is relayed in order, and the item is added to pcdsSelecao under
// the given context. quantidade, valor, desconto, pctdesconto and val_frete are all double, so
// their order matters.
void TdmFuncoesGeraisServer::InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto,
                                          double pctdesconto, double val_frete, TPacoteDados &pcdsSelecao,
                                          const TContextoInsercaoPecas &contexto)
{
    RegrasFiscaisFuncoesGeraisServer().InsereUmItem(*this, Ordem, itemestoque, quantidade, valor, desconto,
                                                    pctdesconto, val_frete, pcdsSelecao, contexto);
}

} // namespace ombrexa
