// The twin's tax operations hand over to the rules of fiscal/ (see regras_fiscais.h).

#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "platform/closed/vxfuncoesgerais01.h"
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

} // namespace ombrexa

namespace ombrexa {

void TdmFuncoesGeraisServer::EntregaContextoDLL()
{
    DLL_AtualizaTAplicacaoFuncoesGerais01(DadosAplicacaoDLL(m_apl), dmConexao ? dmConexao->SQLConnection : m_conexao,
                                          SessaoAtualDLL());
}

double TdmFuncoesGeraisServer::RetornaPrecoPublico(const QString &pValorizacao, bool pUsaPrecoMarkUp, int CodItem)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaPrecoPublico(*this, pValorizacao, pUsaPrecoMarkUp, CodItem);
}

void TdmFuncoesGeraisServer::PovoaUsa4CasasDecimais()
{
    RegrasFiscaisFuncoesGeraisServer().PovoaUsa4CasasDecimais(*this);
}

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

bool TdmFuncoesGeraisServer::ExisteContatoLead(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return RegrasFiscaisFuncoesGeraisServer().ExisteContatoLead(*this, iLcParamEmpresa, iLcParamRevenda,
                                                                iLcParamContato);
}

void TdmFuncoesGeraisServer::AtualizaVMotors(int pAvaliacao, int pIDVMotors, const QString &pJSon)
{
    RegrasFiscaisFuncoesGeraisServer().AtualizaVMotors(*this, pAvaliacao, pIDVMotors, pJSon);
}

double TdmFuncoesGeraisServer::BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                                    const QString &pTipoTransacao, const QString &pUF,
                                                    const QString &PNCM, const QString &PItemOriginal)
{
    return RegrasFiscaisFuncoesGeraisServer().BuscaPercMargemLucro(*this, pEmpresa, pRevenda, pCliente, PCodTributacao,
                                                                   pTipoTransacao, pUF, PNCM, PItemOriginal);
}

double TdmFuncoesGeraisServer::RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente,
                                                const QString &pUFRevenda)
{
    return RegrasFiscaisFuncoesGeraisServer().RetornaAliqFCPST(*this, pEmpresa, pRevenda, pCodCFO, pCodCliente,
                                                               pUFRevenda);
}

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

QString TdmFuncoesGeraisServer::BuscaTipoFamilia(const QString &sPfChassi)
{
    return RegrasFiscaisFuncoesGeraisServer().BuscaTipoFamilia(*this, sPfChassi);
}

} // namespace ombrexa

namespace ombrexa {

void TdmFuncoesGeraisServer::InsereSelecao(TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                                           const TContextoInsercaoPecas &contexto,
                                           const TColunasSelecaoPecas &colunas)
{
    RegrasFiscaisFuncoesGeraisServer().InsereSelecao(*this, pcdsSelecao, pcdsSelecionado, contexto, colunas);
}

void TdmFuncoesGeraisServer::InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto,
                                          double pctdesconto, double val_frete, TPacoteDados &pcdsSelecao,
                                          const TContextoInsercaoPecas &contexto)
{
    RegrasFiscaisFuncoesGeraisServer().InsereUmItem(*this, Ordem, itemestoque, quantidade, valor, desconto,
                                                    pctdesconto, val_frete, pcdsSelecao, contexto);
}

} // namespace ombrexa
