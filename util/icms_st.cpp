/*
 * Computes the tax-substitution ICMS for one item by trying four cases in order, each of which
 * ends the call: an average tax burden; a sale with a Suframa code for Paraná or the Nordeste
 * mode; a customer without a state or with a margin; and otherwise the base "por dentro". Each
 * case fills the base, the withheld value and the own-operation value, and all three start at
 * zero. Only the margin case with PPctFECP also sets PValFCP. A second function derives the same
 * three values from the own-operation base.
 */
#include "util/icms_st.h"

#include "util/numeros.h"

#include <cmath>

namespace ombrexa {

namespace {

// Cents, half away from zero; the nudge keeps a half cent stored just below the half (2.675) going up.
double Round2(double valor)
{
    // The nudge works in both directions. For 2.675, multiplying by 100 gives 267.4999…, which the
    // nudge lifts above the half, so it rounds to 268 and the result is 2.68. For -2.675 the nudge
    // goes the other way and the result is -2.68.
    const double centavos = valor * 100.0;
    return std::round(centavos + (centavos >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

} // namespace

void CalculaValorICMSRetido(const QString &PPara_ICMS_Retido, double Quantidade, double Valor_IPI,
                            double Pct_Margem_Lucro, double Base_ICMS_Retido, double Valor_Total_Item,
                            double Aliquota_ICMS, double Aliq_ICMS_Retido, double ICMS_Interestadual,
                            double &BaseF_ICMS_Retido, double &Valor_ICMS_Retido, double &Valor_ICMS_Operacao_Propria,
                            double &PValFCP, const QString &PSuframa, double ValorTotalItemICMSNormal,
                            double PPctCargaTribMedia, bool PUtilizaSuframaNordeste, const QString &PSomaIPIICMSCalcST,
                            double PctBaseICMSRetido, const QString &PUFCliente, double PPctFECP, double PAliqFCPST,
                            bool PbFCPCompoeICMSSTDIFAL, const QString & /*PEhOrgaoPublico*/,
                            bool /*PbSomaICMSSTBasePCC*/, double PValICMSComoDesconto, int /*PNroOS*/,
                            const QString & /*PConsumidorFinal*/, const QString &UFRevenda)
{
    // These are short local names. vt and vtn are copies because later cases change them, while
    // baseF, st and op alias the output parameters.
    const QString &tipo = PPara_ICMS_Retido;
    const double q = Quantidade;
    const double ipi = Valor_IPI;
    const double mva = Pct_Margem_Lucro;
    const double aliq = Aliquota_ICMS;
    const double aliqSt = Aliq_ICMS_Retido;
    const double desc = PValICMSComoDesconto;
    double vt = Valor_Total_Item;
    double vtn = ValorTotalItemICMSNormal;
    double &baseF = BaseF_ICMS_Retido;
    double &st = Valor_ICMS_Retido;
    double &op = Valor_ICMS_Operacao_Propria;
    // All three outputs are cleared first, so any path that never sets one returns zero for it.
    baseF = st = op = 0;

    // With an average burden, st is that percentage of item plus IPI, and the base is grossed up
    // from op + st at the interstate rate. Example: vt 100, ipi 0, burden 10, aliq 12, vtn 100 and
    // interstate 12 give op 12, st 10 and a base of 22 / 12 × 100 = 183.33.
    if (PPctCargaTribMedia > 0) {
        op = desc > 0 ? desc : Round2(vtn * aliq / 100);
        st = Round2((vt + ipi) * PPctCargaTribMedia / 100);
        baseF = ICMS_Interestadual != 0 ? Round2((op + st) / ICMS_Interestadual * 100) : 0;
        return;
    }

    const bool parana = UFRevenda == QLatin1String("PR");
    // This case needs a sale, an ST rate above zero, a non-empty Suframa text, and either
    // UFRevenda "PR" or the Nordeste flag.
    if (aliqSt > 0 && tipo == QLatin1String("V") && (parana || PUtilizaSuframaNordeste) && !PSuframa.isEmpty()) {
        // Without a separate ICMS-normal total, the item total stands in for it.
        if (vtn == 0)
            vtn = vt;
        op = desc > 0 ? desc : (aliq > 0 ? Round2(aliq * (vtn + ipi) / 100) : 0);
        const bool nordesteComDesconto = PUtilizaSuframaNordeste && desc > 0;
        // Paraná, or Nordeste with a given ICMS discount, takes the own ICMS off the item before
        // the base is built, then adds the margin to that reduced base. The remaining Nordeste
        // case applies the margin to the full base and subtracts op afterwards.
        if (parana || nordesteComDesconto)
            vt -= op;
        // When PctBaseICMSRetido is above zero, only that share of the IPI enters the base.
        baseF = PctBaseICMSRetido <= 0 ? ipi : Round2(ipi * PctBaseICMSRetido / 100);
        baseF += vt;
        if (!nordesteComDesconto && !parana) {
            if (mva > 0)
                baseF = Round2((mva / 100 + 1) * baseF);
            baseF -= op;
        } else if (mva > 0) {
            baseF += Round2(mva / 100 * baseF);
        }
        // Example for Paraná: vt 100, ipi 0, aliq 12, mva 40 and aliqSt 18 give op 12, vt 88, a
        // base of 88 + 35.20 = 123.20, and st = 22.18 − 12 = 10.18.
        st = Round2(aliqSt / 100 * baseF) - op;
        return;
    }

    if (PUFCliente.isEmpty() || std::fabs(mva) > 0.001) {
        if (vtn == 0)
            vtn = vt;
        // This branch covers anything other than a sale with an ST rate. The base is the unit ST
        // base times the quantity. Only "P" with both rates, or "B" with an ST rate, gets a
        // withheld value; every other type keeps st at zero.
        if (aliqSt <= 0 || tipo != QLatin1String("V")) {
            baseF = Base_ICMS_Retido * q;
            if (tipo == QLatin1String("P") && aliq > 0 && ICMS_Interestadual > 0)
                st = (desc > 0 ? desc : Round2(baseF * aliq / 100)) - Round2(ICMS_Interestadual / 100 * vtn);
            if (tipo == QLatin1String("B") && aliqSt > 0)
                st = Round2(aliqSt / 100 * baseF);
        }
        // For a sale with an ST rate, the margin applies to item plus IPI share. The own ICMS
        // subtracted from it includes the IPI in its base only when PSomaIPIICMSCalcST is "S".
        if (aliqSt > 0 && tipo == QLatin1String("V")) {
            baseF = (PctBaseICMSRetido > 0 ? Round2(ipi * PctBaseICMSRetido / 100) : ipi) + vt;
            if (mva > 0)
                baseF = Round2((mva / 100 + 1) * baseF);
            double proprio = 0;
            if (aliq > 0) {
                if (desc > 0)
                    proprio = desc;
                else if (PSomaIPIICMSCalcST == QLatin1String("S"))
                    proprio = Round2((vtn + ipi) * aliq / 100);
                else
                    proprio = Round2(vtn * aliq / 100);
            }
            st = Round2(aliqSt / 100 * baseF) - proprio;
        }
        // The FCP is taken on the ST base and subtracted from st.
        if (PPctFECP > 0) {
            PValFCP = Round2(PPctFECP / 100 * baseF);
            st -= PValFCP;
        }
        return;
    }

    // Customer state given and no margin: the base "por dentro".
    if (vt > 0)
        vtn = vt;
    // Here a positive item total replaces vtn, the reverse of the other cases. The base is item
    // minus own ICMS, divided by one minus the rate; that rate also includes PAliqFCPST when
    // PbFCPCompoeICMSSTDIFAL is set. Example: vt 100, aliq 12 and aliqSt 18 give op 12 and a base
    // of 88 / 0.82, about 107.32.
    op = desc > 0 ? desc : (aliq > 0 ? Round2(aliq * vtn / 100) : 0);
    baseF = Arredonda(-2, vt - op);
    const double aliquotaDentro = PbFCPCompoeICMSSTDIFAL ? aliqSt + PAliqFCPST : aliqSt;
    baseF = Arredonda(-2, baseF / (1 - aliquotaDentro / 100));
    st = Round2(aliqSt / 100 * baseF) - op;
}

void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                              double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double &Basef_ICMS_Retido,
                              double &Valor_ICMS_Retido, double &Valor_ICMS_Operacao_Propria)
{
    // The own operation uses the ST rate on the item total, not an ICMS rate. Example: quantity 2,
    // base 50, total 100, margin 30 and rate 18 give op 18, base 130, and st = 23.40 − 18 = 5.40.
    Valor_ICMS_Operacao_Propria = Round2(Aliquota_ICMS_Ret / 100 * Valor_Total_Item);
    Basef_ICMS_Retido = Round2((Pct_Margem_Lucro / 100 + 1) * (Base_ICMS_Operacao_Propria * quantidade));
    Valor_ICMS_Retido = Round2(Aliquota_ICMS_Ret / 100 * Basef_ICMS_Retido) - Valor_ICMS_Operacao_Propria;
}

} // namespace ombrexa
