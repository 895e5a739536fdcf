// The business twin's ICMS-ST entry points.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "util/icms_st.h"

namespace ombrexa {

// Member entry point for the retained ICMS calculation. Every argument, the output references
// included, is passed unchanged to the namespace-level function of the same name. That function
// writes its results straight into the caller's BaseF_ICMS_Retido, Valor_ICMS_Retido,
// Valor_ICMS_Operacao_Propria and PValFCP.
void TdmFuncoesGeraisServer::CalculaValorICMSRetido(
    const QString &PPara_ICMS_Retido, double Quantidade, double Valor_IPI, double Pct_Margem_Lucro,
    double Base_ICMS_Retido, double Valor_Total_Item, double Aliquota_ICMS, double Aliq_ICMS_Retido,
    double ICMS_Interestadual, double &BaseF_ICMS_Retido, double &Valor_ICMS_Retido,
    double &Valor_ICMS_Operacao_Propria, double &PValFCP, const QString &PSuframa, double ValorTotalItemICMSNormal,
    double PPctCargaTribMedia, bool PUtilizaSuframaNordeste, const QString &PSomaIPIICMSCalcST,
    double PctBaseICMSRetido, const QString &PUFCliente, double PPctFECP, double PAliqFCPST,
    bool PbFCPCompoeICMSSTDIFAL, const QString &PEhOrgaoPublico, bool PbSomaICMSSTBasePCC,
    double PValICMSComoDesconto, int PNroOS, const QString &PConsumidorFinal)
{
    // The reseller's state is not a parameter of the member. It is read from the application at
    // each call and appended as the last argument, so callers cannot supply a different one.
    ombrexa::CalculaValorICMSRetido(PPara_ICMS_Retido, Quantidade, Valor_IPI, Pct_Margem_Lucro, Base_ICMS_Retido,
                                    Valor_Total_Item, Aliquota_ICMS, Aliq_ICMS_Retido, ICMS_Interestadual,
                                    BaseF_ICMS_Retido, Valor_ICMS_Retido, Valor_ICMS_Operacao_Propria, PValFCP,
                                    PSuframa, ValorTotalItemICMSNormal, PPctCargaTribMedia, PUtilizaSuframaNordeste,
                                    PSomaIPIICMSCalcST, PctBaseICMSRetido, PUFCliente, PPctFECP, PAliqFCPST,
                                    PbFCPCompoeICMSSTDIFAL, PEhOrgaoPublico, PbSomaICMSSTBasePCC,
                                    PValICMSComoDesconto, PNroOS, PConsumidorFinal, Aplicacao()->UFRevenda());
}

// Own-operation variant: it forwards its eight arguments in the same order, the three output
// references included, and adds no context of its own.
void TdmFuncoesGeraisServer::CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria,
                                                      double Valor_Total_Item, double Pct_Margem_Lucro,
                                                      double Aliquota_ICMS_Ret, double &Basef_ICMS_Retido,
                                                      double &Valor_ICMS_Retido, double &Valor_ICMS_Operacao_Propria)
{
    ombrexa::CalculaValorICMSRetidoOP(quantidade, Base_ICMS_Operacao_Propria, Valor_Total_Item, Pct_Margem_Lucro,
                                      Aliquota_ICMS_Ret, Basef_ICMS_Retido, Valor_ICMS_Retido,
                                      Valor_ICMS_Operacao_Propria);
}

} // namespace ombrexa
