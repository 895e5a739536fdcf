#pragma once

#include <QString>

namespace ombrexa {

// ICMS withheld by tax substitution. PPara_ICMS_Retido: "V" sale, "P" purchase, "B" fixed base. Money results
// are rounded to cents half away from zero. PEhOrgaoPublico, PbSomaICMSSTBasePCC, PNroOS and PConsumidorFinal do
// not change the result. With an average tax burden and an interstate rate of 0 the base comes out 0.
void CalculaValorICMSRetido(const QString &PPara_ICMS_Retido, double Quantidade, double Valor_IPI,
                            double Pct_Margem_Lucro, double Base_ICMS_Retido, double Valor_Total_Item,
                            double Aliquota_ICMS, double Aliq_ICMS_Retido, double ICMS_Interestadual,
                            double &BaseF_ICMS_Retido, double &Valor_ICMS_Retido, double &Valor_ICMS_Operacao_Propria,
                            double &PValFCP, const QString &PSuframa, double ValorTotalItemICMSNormal,
                            double PPctCargaTribMedia, bool PUtilizaSuframaNordeste, const QString &PSomaIPIICMSCalcST,
                            double PctBaseICMSRetido, const QString &PUFCliente, double PPctFECP, double PAliqFCPST,
                            bool PbFCPCompoeICMSSTDIFAL, const QString &PEhOrgaoPublico, bool PbSomaICMSSTBasePCC,
                            double PValICMSComoDesconto, int PNroOS, const QString &PConsumidorFinal,
                            const QString &UFRevenda);

// From the own-operation base; a negative Valor_ICMS_Retido means that nothing is withheld.
void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                              double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double &Basef_ICMS_Retido,
                              double &Valor_ICMS_Retido, double &Valor_ICMS_Operacao_Propria);

} // namespace ombrexa
