/*
 * Writes an item's tax-reform groups for layout 4.00, then vItem and DFeReferenciado at the end of
 * det. The groups are the IS group, the IBSCBS group with its state, municipal and CBS parts, and
 * the optional regular-taxation, public-purchase, credit-transfer, adjustment, credit-reversal and
 * presumed-credit groups. EscreveReforma and EscreveReformaFinal do nothing for other layouts or
 * when the note does not ask for reform tags. Each group is chosen by a filled field or by an IND_
 * flag equal to 1 in the item's tax model. Amounts go through the pattern "0.00" and rates through
 * "0.0000".
 */
#include "nfe/writer/tributos_item.h"

namespace ombrexa::escritor {

namespace {

QString Valor(const char *elemento, double valor) { return Num(elemento, valor, "0.00"); }
QString Aliquota(const char *elemento, double valor) { return Num(elemento, valor, "0.0000"); }

// A code written through a number: "1" gives "001"; a text that is no number, the empty one included, gives zeros.
QString Codigo(const char *elemento, const QString &texto, const char *padrao)
{
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    return Num(elemento, ok ? valor : 0.0, padrao);
}

// Adds gDif to whichever part it is given (UF, municipal or CBS), so one helper serves all three;
// Reducao does the same with gRed.
template <class G>
void Diferimento(const G &g, double p, double v)
{
    auto d = g.gDif();
    d.set_pDif(Aliquota("pDif", p));
    d.set_vDif(Valor("vDif", v));
}

template <class G>
void Reducao(const G &g, double pRed, double pEfet)
{
    auto r = g.gRed();
    r.set_pRedAliq(Aliquota("pRedAliq", pRed));
    r.set_pAliqEfet(Aliquota("pAliqEfet", pEfet));
}

template <class Det>
void GruposReforma(Contexto<400> &c, const Det &det, const TProduto &produto)
{
    const TImposto &imp = *produto.Imposto();
    const TIS &is = *imp.ISel();
    // The IS group is written only when its classification code is filled. Its CST and class codes
    // go through Codigo, so "2" becomes "002".
    if (!is.CClassTribIS().isEmpty()) {
        auto g = det.imposto().IS();
        g.set_CSTIS(Codigo("CSTIS", is.CSTIS(), "000"));
        g.set_cClassTribIS(Codigo("cClassTribIS", is.CClassTribIS(), "000000"));
        g.set_vBCIS(Valor("vBCIS", is.vBCIS()));
        g.set_pIS(Aliquota("pIS", is.pIS()));
        g.set_uTrib(is.uTrib());
        g.set_qTrib(Aliquota("qTrib", is.qTrib()));
        g.set_vIS(Valor("vIS", is.vIS()));
    }
    const TTribNFe &trib = *imp.TribNFe();
    const TIBSCBS &ibscbs = *imp.IBSCBS();
    const bool orgaoPublico = c.nota.EhOrgaoPublico();
    // Every later group is reached through this lambda, under det/imposto/IBSCBS, whether or not
    // the CST branch below has run.
    auto grupo = [&det] { return det.imposto().IBSCBS(); };
    if (!trib.CST().isEmpty()) {
        auto g = grupo();
        g.set_CST(trib.CST());
        g.set_cClassTrib(trib.cClassTrib());
        if (trib.IndDoacao() == u"1")
            g.set_indDoacao(trib.IndDoacao());
        if (imp.IND_GIBSCBS() == 1) {
            const bool dif = imp.IND_GDIF() == 1;
            // A public-body note always writes the reduction groups, whatever IND_GRED says.
            const bool red = imp.IND_GRED() == 1 || orgaoPublico;
            auto gi = g.gIBSCBS();
            gi.set_vBC(Valor("vBC", trib.GIBSCBS()->vBC()));
            const TIBSUF &uf = *ibscbs.IBSUF();
            auto gUF = gi.gIBSUF();
            gUF.set_pIBSUF(Aliquota("pIBSUF", uf.pIBSUF()));
            // Within each part the rate comes first, then the optional gDif and gRed, then the
            // value.
            if (dif)
                Diferimento(gUF, uf.Dif()->PDifIBSUF(), uf.Dif()->VDifIBSUF());
            if (red)
                Reducao(gUF, uf.Red()->pRedAliqUF(), uf.Red()->pAliqEfetUF());
            gUF.set_vIBSUF(Valor("vIBSUF", uf.vIBSUF()));
            const TIBSMun &mun = *ibscbs.IBSMun();
            auto gMun = gi.gIBSMun();
            gMun.set_pIBSMun(Valor("pIBSMun", mun.pIBSMun()));
            if (dif)
                Diferimento(gMun, mun.Dif()->pDifIBSMun(), mun.Dif()->vDifIBSMun());
            if (red)
                Reducao(gMun, mun.Red()->pRedAliqMun(), mun.Red()->pAliqEfetMun());
            gMun.set_vIBSMun(Valor("vIBSMun", mun.vIBSMun()));
            gi.set_vIBS(Valor("vIBS", ibscbs.vIBS()));
            const TCBS &cbs = *ibscbs.CBS();
            auto gCBS = gi.gCBS();
            gCBS.set_pCBS(Aliquota("pCBS", cbs.pCBS()));
            if (dif)
                Diferimento(gCBS, cbs.Dif()->PDifCBS(), cbs.Dif()->VDifCBS());
            if (red)
                Reducao(gCBS, cbs.Red()->PRedAliqCBS(), cbs.Red()->PAliqEfetCBS());
            gCBS.set_vCBS(Valor("vCBS", cbs.vCBS()));
        }
    }
    // gTribRegular is placed under gIBSCBS but depends only on its own flag, not on IND_GIBSCBS.
    if (imp.IND_G_TRIB_REGULAR() == 1) {
        const TTribRegular &r = *imp.TribRegular();
        auto g = grupo().gIBSCBS().gTribRegular();
        g.set_CSTReg(Codigo("CSTReg", r.CSTReg(), "000"));
        g.set_cClassTribReg(Codigo("cClassTribReg", r.cClassTribReg(), "000000"));
        g.set_pAliqEfetRegIBSUF(Aliquota("pAliqEfetRegIBSUF", r.pAliqEfetRegIBSUF()));
        g.set_vTribRegIBSUF(Valor("vTribRegIBSUF", r.vTribRegIBSUF()));
        g.set_pAliqEfetRegIBSMun(Aliquota("pAliqEfetRegIBSMun", r.pAliqEfetRegIBSMun()));
        g.set_vTribRegIBSMun(Valor("vTribRegIBSMun", r.vTribRegIBSMun()));
        g.set_pAliqEfetRegCBS(Aliquota("pAliqEfetRegCBS", r.pAliqEfetRegCBS()));
        g.set_vTribRegCBS(Valor("vTribRegCBS", r.vTribRegCBS()));
    }
    // The public-purchase group needs both a public-body note and the gIBSCBS flag.
    if (orgaoPublico && imp.IND_GIBSCBS() == 1) {
        const TTribCompraGov &gov = *imp.TribCompraGov();
        auto g = grupo().gIBSCBS().gTribCompraGov();
        g.set_pAliqIBSUF(Aliquota("pAliqIBSUF", gov.pAliqIBSUF()));
        g.set_vTribIBSUF(Valor("vTribIBSUF", gov.vTribIBSUF()));
        g.set_pAliqIBSMun(Aliquota("pAliqIBSMun", gov.pAliqIBSMun()));
        g.set_vTribIBSMun(Valor("vTribIBSMun", gov.vTribIBSMun()));
        g.set_pAliqCBS(Aliquota("pAliqCBS", gov.pAliqCBS()));
        g.set_vTribCBS(Valor("vTribCBS", gov.vTribCBS()));
    }
    // The state and municipal IBS summed before rounding, so the two parts are rounded once.
    const double vIBS = ibscbs.IBSMun()->vIBSMun() + ibscbs.IBSUF()->vIBSUF();
    // Example: municipal 0.004 and state 0.004 sum to 0.008, written "0.01", where rounding each
    // part alone would give "0.00". The transfer and adjustment groups share this sum.
    if (imp.IND_GTRANSFCRED() == 1) {
        auto g = grupo().gTransfCred();
        g.set_vIBS(Valor("vIBS", vIBS));
        g.set_vCBS(Valor("vCBS", ibscbs.CBS()->vCBS()));
    }
    if (imp.IND_GAJUSTECOMPET() == 1) {
        auto g = grupo().gAjusteCompet();
        g.set_competApur(imp.competApur());
        g.set_vIBS(Valor("vIBS", vIBS));
        g.set_vCBS(Valor("vCBS", ibscbs.CBS()->vCBS()));
    }
    if (imp.IND_GESTORNOCRED() == 1) {
        auto g = grupo().gEstornoCred();
        g.set_vIBSEstCred(Valor("vIBSEstCred", ibscbs.vIBSEstCred()));
        g.set_vCBSEstCred(Valor("vCBSEstCred", ibscbs.vCBSEstCred()));
    }
    const TCredPresOper &cred = *imp.CredPresOper();
    // A presumed-credit code of zero or below means there is none. The code goes through "00", so
    // 5 becomes "05". The IBS and CBS subgroups are reached twice each, once for the rate and once
    // for the value.
    if (cred.cCredPres() > 0) {
        auto g = grupo().gCredPresOper();
        g.set_vBCCredPres(Valor("vBCCredPres", cred.vBCCredPres()));
        g.set_cCredPres(Num("cCredPres", cred.cCredPres(), "00"));
        g.gIBSCredPres().set_pCredPres(Valor("pCredPres", cred.IBSCredPres()->pCredPres()));
        g.gIBSCredPres().set_vCredPres(Valor("vCredPres", cred.IBSCredPres()->vCredPres()));
        g.gCBSCredPres().set_pCredPres(Valor("pCredPres", cred.CBSCredPres()->pCredPres()));
        g.gCBSCredPres().set_vCredPres(Valor("vCredPres", cred.CBSCredPres()->vCredPres()));
    }
}

} // namespace

template <int V, class Det>
void EscreveReforma(Contexto<V> &c, const Det &det, const TProduto &produto)
{
    // Other layouts compile to an empty body; the casts keep their unused parameters from raising
    // warnings.
    if constexpr (V == 400) {
        if (c.nota.GeraTagsReforma())
            GruposReforma(c, det, produto);
    } else {
        (void)c;
        (void)det;
        (void)produto;
    }
}

template <int V, class Det>
void EscreveReformaFinal(Contexto<V> &c, const Det &det, const TProduto &produto)
{
    if constexpr (V == 400) {
        if (!c.nota.GeraTagsReforma())
            return;
        // vItem is written only when positive, DFeReferenciado only with an access key, and its
        // nItem only when positive.
        if (produto.vItem() > 0)
            det.set_vItem(Valor("vItem", produto.vItem()));
        const TDFeReferenciado &ref = *produto.DFeReferenciado();
        if (!ref.ChaveAcesso().isEmpty()) {
            auto g = det.DFeReferenciado();
            g.set_chaveAcesso(ref.ChaveAcesso());
            if (ref.NItem() > 0)
                g.set_nItem(QString::number(ref.NItem()));
        }
    } else {
        (void)c;
        (void)det;
        (void)produto;
    }
}

OMBREXA_TRIBUTO_INSTANCIA(EscreveReforma)
OMBREXA_TRIBUTO_INSTANCIA(EscreveReformaFinal)

} // namespace ombrexa::escritor
