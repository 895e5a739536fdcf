/*
 * Writes the federal tax groups of one item under a det node whose type Det comes from the caller:
 * IPI, import tax, PIS and COFINS with their ST variants. Values come from the product's TImposto
 * and are formatted with two decimals by N; the CST decides which subgroup opens. Forma maps a PIS
 * or COFINS CST to one of three subgroup shapes and may rewrite the CST it outputs.
 * EscrevePISCOFINS writes nothing when the context's tributosCorrentes is off, and only layout 400
 * may add the indSoma flags.
 */
#include "nfe/writer/tributos_item.h"

namespace ombrexa::escritor {

namespace {

QString N(const char *elemento, double valor) { return Num(elemento, valor, "0.00"); }

// Exact match against each code in the list; an empty list gives false.
bool Em(const QString &codigo, std::initializer_list<const char16_t *> lista)
{
    for (const char16_t *c : lista)
        if (codigo == c)
            return true;
    return false;
}

// Searched as one text, as the codes were always listed.
const QString kOutrasOperacoesPISCOFINS =
    QStringLiteral("49,50,51,52,53,54,55,56,60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99");

enum class FormaPISCOFINS { Aliquota, NaoTributado, Outras };

// The subgroup by CST; the quantity forms are never used, so "03" and any unknown code go as non-taxed "04".
FormaPISCOFINS Forma(const QString &cst, QString &cstEscrito)
{
    cstEscrito = cst;
    if (Em(cst, {u"01", u"02"}))
        return FormaPISCOFINS::Aliquota;
    if (Em(cst, {u"04", u"06", u"07", u"08", u"09", u"05"}))
        return FormaPISCOFINS::NaoTributado;
    // A code inside the comma list, such as 99 or 70, selects the Outras subgroup with base, rate
    // and value.
    if (kOutrasOperacoesPISCOFINS.contains(cst))
        return FormaPISCOFINS::Outras;
    cstEscrito = QStringLiteral("04");
    return FormaPISCOFINS::NaoTributado;
}

// Fills CST, base, rate and value of a rate-based subgroup. The rate and value setters come in as
// member pointers because PIS and COFINS name them differently, and their element names go to N.
template <class G, class SetP, class SetV>
void Aliquota(const G &g, const QString &cst, double vBC, double p, double v, SetP setP, const char *nomeP, SetV setV,
              const char *nomeV)
{
    g.set_CST(cst);
    g.set_vBC(N("vBC", vBC));
    (g.*setP)(N(nomeP, p));
    (g.*setV)(N(nomeV, v));
}

// An ST group opens when any of base, rate or value is nonzero.
bool ComST(double vBC, double p, double v) { return NaoZero(vBC) || NaoZero(p) || NaoZero(v); }

} // namespace

template <int V, class Det>
void EscreveIPIeII(Contexto<V> &, const Det &det, const TProduto &produto)
{
    const TIPI &ipi = *produto.Imposto()->IPI();
    const QString cst = ipi.CST();
    // A CFOP starting with 3 marks an import, which forces both the IPI and II groups.
    const bool importacao = produto.CFOP().left(1) == u"3";
    static const std::initializer_list<const char16_t *> kNaoTributados = {u"01", u"02", u"03", u"04", u"51",
                                                                           u"52", u"53", u"54", u"55"};
    static const std::initializer_list<const char16_t *> kTributados = {u"00", u"49", u"50", u"99"};
    // IPI is written for a non-blank CST with nonzero vIPI, for any import, or for a CST in the
    // non-taxed list or 50. A CST outside both lists then gets the common fields but neither
    // IPITrib nor IPINT.
    if ((!cst.trimmed().isEmpty() && ipi.vIPI() != 0) || importacao || Em(cst, kNaoTributados) || cst == u"50") {
        auto g = det.imposto().IPI();
        // clEnq is left out in layout 400.
        if constexpr (V != 400) {
            if (!ipi.clEnq().isEmpty())
                g.set_clEnq(ipi.clEnq());
        }
        if (!ipi.CNPJProd().isEmpty())
            g.set_CNPJProd(ipi.CNPJProd());
        if (!ipi.cSelo().isEmpty())
            g.set_cSelo(ipi.cSelo());
        if (ipi.qSelo() > 0)
            g.set_qSelo(Num("qSelo", ipi.qSelo(), "0"));
        // An empty cEnq falls back to 999.
        g.set_cEnq(ipi.cEnq().isEmpty() ? QStringLiteral("999") : ipi.cEnq());
        if (Em(cst, kTributados)) {
            auto t = g.IPITrib();
            t.set_CST(cst);
            t.set_vBC(N("vBC", ipi.vBC()));
            t.set_pIPI(N("pIPI", ipi.pIPI()));
            // CST 99 always writes vIPI 0.00, the item-side counterpart of ZeraIPI in the totals.
            t.set_vIPI(N("vIPI", cst == u"99" ? 0.0 : ipi.vIPI()));
        } else if (Em(cst, kNaoTributados)) {
            g.IPINT().set_CST(cst);
        }
    }
    const TII &ii = *produto.Imposto()->II();
    // II is written for a nonzero tax or any import, with all four amounts present even when zero.
    if (ii.vII() != 0 || importacao) {
        auto g = det.imposto().II();
        g.set_vBC(N("vBC", ii.vBC()));
        g.set_vDespAdu(N("vDespAdu", ii.vDespAdu()));
        g.set_vII(N("vII", ii.vII()));
        g.set_vIOF(N("vIOF", ii.vIOF()));
    }
}

OMBREXA_TRIBUTO_INSTANCIA(EscreveIPIeII)

template <int V, class Det>
void EscrevePISCOFINS(Contexto<V> &c, const Det &det, const TProduto &produto)
{
    // Without current taxes in the context, no PIS, COFINS or ST group is written.
    if (!c.tributosCorrentes)
        return;
    // The indSoma flags are passed on only in layout 400, and only when the note asks for them.
    const bool indSoma = V == 400 && c.nota.GeraIndSomaPISCOFINSST();
    const TImposto &imp = *produto.Imposto();
    // Shared by PIS and COFINS; Forma overwrites it before each use.
    QString cst;

    const TPIS &pis = *imp.Pis();
    // A blank CST writes no PIS group; the PIS-ST group below is decided separately.
    if (!pis.CST().trimmed().isEmpty()) {
        auto g = det.imposto().PIS();
        switch (Forma(pis.CST(), cst)) {
        case FormaPISCOFINS::Aliquota: {
            auto s = g.PISAliq();
            Aliquota(s, cst, pis.vBC(), pis.pPIS(), pis.vPIS(), &decltype(s)::set_pPIS, "pPIS", &decltype(s)::set_vPIS,
                     "vPIS");
            break;
        }
        case FormaPISCOFINS::Outras: {
            auto s = g.PISOutr();
            Aliquota(s, cst, pis.vBC(), pis.pPIS(), pis.vPIS(), &decltype(s)::set_pPIS, "pPIS", &decltype(s)::set_vPIS,
                     "vPIS");
            break;
        }
        case FormaPISCOFINS::NaoTributado:
            g.PISNT().set_CST(cst);
            break;
        }
    }
    const TPISST &pisST = *imp.PisST();
    if (ComST(pisST.vBC(), pisST.pPIS(), pisST.vPIS())) {
        auto g = det.imposto().PISST();
        g.set_vBC(N("vBC", pisST.vBC()));
        g.set_pPIS(N("pPIS", pisST.pPIS()));
        g.set_vPIS(N("vPIS", pisST.vPIS()));
        if constexpr (V == 400) {
            if (indSoma)
                g.set_indSomaPISST(pisST.indSomaPISST());
        }
    }

    const TCOFINS &cofins = *imp.Cofins();
    // The COFINS groups follow the same rules as PIS, from the item's own COFINS record.
    if (!cofins.CST().trimmed().isEmpty()) {
        auto g = det.imposto().COFINS();
        switch (Forma(cofins.CST(), cst)) {
        case FormaPISCOFINS::Aliquota: {
            auto s = g.COFINSAliq();
            Aliquota(s, cst, cofins.vBC(), cofins.pCOFINS(), cofins.vCOFINS(), &decltype(s)::set_pCOFINS, "pCOFINS",
                     &decltype(s)::set_vCOFINS, "vCOFINS");
            break;
        }
        case FormaPISCOFINS::Outras: {
            auto s = g.COFINSOutr();
            Aliquota(s, cst, cofins.vBC(), cofins.pCOFINS(), cofins.vCOFINS(), &decltype(s)::set_pCOFINS, "pCOFINS",
                     &decltype(s)::set_vCOFINS, "vCOFINS");
            break;
        }
        case FormaPISCOFINS::NaoTributado:
            g.COFINSNT().set_CST(cst);
            break;
        }
    }
    const TCOFINSST &cofinsST = *imp.CofinsST();
    if (ComST(cofinsST.vBC(), cofinsST.pCOFINS(), cofinsST.vCOFINS())) {
        auto g = det.imposto().COFINSST();
        g.set_vBC(N("vBC", cofinsST.vBC()));
        g.set_pCOFINS(N("pCOFINS", cofinsST.pCOFINS()));
        g.set_vCOFINS(N("vCOFINS", cofinsST.vCOFINS()));
        if constexpr (V == 400) {
            if (indSoma)
                g.set_indSomaCOFINSST(cofinsST.indSomaCOFINSST());
        }
    }
}

OMBREXA_TRIBUTO_INSTANCIA(EscrevePISCOFINS)

} // namespace ombrexa::escritor
