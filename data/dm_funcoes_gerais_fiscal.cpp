// The business client module's tax operations forward to the server twin with the same arguments.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/regras_fiscais.h"
#include "util/icms_st.h"

namespace ombrexa {

double TdmFuncoesGerais::RetornaPrecoPublico(const QString &pValorizacao, bool pUsaPrecoMarkUp, int CodItem)
{
    return Servidor()->RetornaPrecoPublico(pValorizacao, pUsaPrecoMarkUp, CodItem);
}

void TdmFuncoesGerais::PovoaUsa4CasasDecimais()
{
    Servidor()->PovoaUsa4CasasDecimais();
}

bool TdmFuncoesGerais::RetornaICMSSTPelaDIFAL(const QString &pUFCliente)
{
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
    return Servidor()->ExisteContatoLead(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

void TdmFuncoesGerais::AtualizaVMotors(int pAvaliacao, int pIDVMotors, const QString &pJSon)
{
    Servidor()->AtualizaVMotors(pAvaliacao, pIDVMotors, pJSon);
}

double TdmFuncoesGerais::BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                              const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                              const QString &PItemOriginal)
{
    return Servidor()->BuscaPercMargemLucro(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM,
                                            PItemOriginal);
}

QString TdmFuncoesGerais::BuscaTipoFamilia(const QString &sPfChassi)
{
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
    ombrexa::CalculaValorICMSRetido(PPara_ICMS_Retido, Quantidade, Valor_IPI, Pct_Margem_Lucro, Base_ICMS_Retido,
                                    Valor_Total_Item, Aliquota_ICMS, Aliq_ICMS_Retido, ICMS_Interestadual,
                                    BaseF_ICMS_Retido, Valor_ICMS_Retido, Valor_ICMS_Operacao_Propria, PValFCP, PSuframa,
                                    ValorTotalItemICMSNormal, PPctCargaTribMedia, PUtilizaSuframaNordeste,
                                    PSomaIPIICMSCalcST, PctBaseICMSRetido, PUFCliente, PPctFECP, PAliqFCPST,
                                    PbFCPCompoeICMSSTDIFAL, PEhOrgaoPublico, PbSomaICMSSTBasePCC, PValICMSComoDesconto,
                                    PNroOS, PConsumidorFinal, m_apl->UFRevenda());
}

} // namespace ombrexa

namespace ombrexa {

void TdmFuncoesGerais::RateioDadosAdicionais(TDataSet &dtsTabelaRateio, int PContato, const QString &POrigem,
                                             const QString &PEmpresa, const QString &PRevenda, double PTotalPecas,
                                             const QString &QuantidadeQTde)
{
    RegrasFiscaisFuncoesGerais().RateioDadosAdicionais(*this, dtsTabelaRateio, PContato, POrigem, PEmpresa, PRevenda,
                                                       PTotalPecas, QuantidadeQTde);
}

bool TdmFuncoesGerais::ProcuraStringEmString(const QString &pCampo, const QString &pCaracter)
{
    return RegrasFiscaisFuncoesGerais().ProcuraStringEmString(*this, pCampo, pCaracter);
}

QString TdmFuncoesGerais::MotivosDesoneracaoAceitos(const QString &sPCST)
{
    return RegrasFiscaisFuncoesGerais().MotivosDesoneracaoAceitos(*this, sPCST);
}

QString TdmFuncoesGerais::DescricaoMotivosDesoneracao(const QString &sPLista)
{
    return RegrasFiscaisFuncoesGerais().DescricaoMotivosDesoneracao(*this, sPLista);
}

bool TdmFuncoesGerais::VerificaMotivoDesoneracaoPorCST(const QString &sPCST, const QString &sPMotivoDesoneracao,
                                                       QString &sPErro)
{
    return RegrasFiscaisFuncoesGerais().VerificaMotivoDesoneracaoPorCST(*this, sPCST, sPMotivoDesoneracao, sPErro);
}

bool TdmFuncoesGerais::CalculaPercentualOrigemPeca(int pEmpresa, int pRevenda, double &percentual,
                                                   const QString &origem)
{
    return RegrasFiscaisFuncoesGerais().CalculaPercentualOrigemPeca(*this, pEmpresa, pRevenda, percentual, origem);
}

} // namespace ombrexa

namespace ombrexa {

void TdmFuncoesGerais::InsereSelecao(TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                                     const TContextoInsercaoPecas &contexto, const TColunasSelecaoPecas &colunas)
{
    Servidor()->InsereSelecao(pcdsSelecao, pcdsSelecionado, contexto, colunas);
}

void TdmFuncoesGerais::InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto,
                                    double pctdesconto, double val_frete, TPacoteDados &pcdsSelecao,
                                    const TContextoInsercaoPecas &contexto)
{
    Servidor()->InsereUmItem(Ordem, itemestoque, quantidade, valor, desconto, pctdesconto, val_frete, pcdsSelecao,
                             contexto);
}

} // namespace ombrexa
