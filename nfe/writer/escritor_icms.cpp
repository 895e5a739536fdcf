/*
 * Writes the ICMS groups of one item for layouts 200, 310 and 400: the normal-regime CST groups,
 * the Simples Nacional CSOSN groups and the destination-share group. Each entry point reads the
 * item's TIcms, picks a group by code and fills it through helpers for origin, base, ST, FCP,
 * relief and effective values, formatting amounts with two decimals. DeveGerarFCP and the return
 * test in EscreveICMSUFDest read ide, dest and emit back from infNFe, so those groups must be
 * written before the items. EhCombustivelICMSST decides from the ANP product code whether a
 * layout-400 CST 60 item goes to ICMSST.
 */
#include "nfe/writer/tributos_item.h"

namespace ombrexa::escritor {

namespace {

QString N(const char *elemento, double valor) { return Num(elemento, valor, "0.00"); }

// Writes the base-calculation mode as its integer value.
QString Digito(TModDetBaseCalculoICMS modBC) { return QString::number(static_cast<int>(modBC)); }

// The codes of the fuels whose ST passed on between states is reported in ICMSST; each code stands between two
// commas, so that a search for ",code," matches whole codes only.
const QString kCombustiveisICMSST = QStringLiteral(
    ",210203001,320101001,320101002,320102002,320102001,320102003,320102005,320201001,"
    "320103001,220102001,320301001,320103002,820101032,820101026,820101027,820101004,"
    "820101005,820101022,820101031,820101030,820101014,820101006,820101016,820101015,"
    "820101025,820101017,820101018,820101019,820101020,820101021,420105001,420101005,"
    "420101004,420102005,420102004,420104001,820101033,820101034,420106001,820101011,"
    "820101003,820101013,820101012,420106002,830101001,420301004,420202001,420301001,"
    "420301002,410103001,410101001,410102001,430101004,510101001,510101002,510102001,"
    "510102002,510201001,510201003,510301003,510103001,510301001,");

// Spaces and control characters at both ends go, as the code may come from a fixed-width column.
QString SemBrancosNasPontas(const QString &texto)
{
    qsizetype ini = 0;
    qsizetype fim = texto.size();
    // Every character up to U+0020 counts as blank, including tabs and line breaks.
    while (ini < fim && texto.at(ini).unicode() <= u' ')
        ++ini;
    while (fim > ini && texto.at(fim - 1).unicode() <= u' ')
        --fim;
    return texto.mid(ini, fim - ini);
}

} // namespace

bool EhCombustivelICMSST(const QString &cProdANP)
{
    // A code such as " 320101001 " becomes ",320101001,", which is found. An empty or blank code
    // gives ",,", which never matches.
    return kCombustiveisICMSST.contains(u',' + SemBrancosNasPontas(cProdANP) + u',');
}

// Returns false only for idDest 2 with indFinal 1 and indIEDest 9; every other combination returns
// true.
template <int V>
bool DeveGerarFCP(const Contexto<V> &c)
{
    const IXMLNode inf = c.infNFe();
    const IXMLNode ide = inf.FindChild(QStringLiteral("ide"));
    if (ide.FindChild(QStringLiteral("idDest")).Text() != u"2")
        return true;
    if (ide.FindChild(QStringLiteral("indFinal")).Text() != u"1")
        return true;
    // Found without creating: a note without dest must not gain an empty one here.
    return inf.FindChild(QStringLiteral("dest")).FindChild(QStringLiteral("indIEDest")).Text() != u"9";
}
// Explicit instantiations for the three layouts, so other translation units can link to this
// definition.
template bool DeveGerarFCP<200>(const Contexto<200> &);
template bool DeveGerarFCP<310>(const Contexto<310> &);
template bool DeveGerarFCP<400>(const Contexto<400> &);

namespace {

template <int V, class G>
void OrigemCST(const G &g, const TIcms &m)
{
    g.set_orig(m.orig());
    g.set_CST(m.CST());
}

// The FCP trio (ICMS00 has no base).
template <int V, class G>
void FCP(const Contexto<V> &c, const G &g, const TIcms &m)
{
    if constexpr (V == 400) {
        // FCP values go in only in layout 400, only when positive and only when DeveGerarFCP
        // allows.
        if (m.vFCP() > 0 && DeveGerarFCP(c)) {
            // The requires test compiles the base element only into groups that have set_vBCFCP.
            if constexpr (requires { g.set_vBCFCP(QString()); })
                g.set_vBCFCP(N("vBCFCP", m.vBCFCP()));
            g.set_pFCP(N("pFCP", m.pFCP()));
            g.set_vFCP(N("vFCP", m.vFCP()));
        }
    }
}

// modBCST and the ST values. Layouts 3.10 and 2.00 know the modes "0" to "5" only: the operation value gives no
// element, or "0" where the group writes that first (ICMS10).
template <int V, class G>
void ST(const G &g, const TIcms &m, bool zeroSemModo = false)
{
    const int modo = static_cast<int>(m.modBCST());
    // Layout 400 writes any mode. In older layouts, mode 6 is dropped, or written as 0 when
    // zeroSemModo is set.
    if (V == 400 || modo <= 5)
        g.set_modBCST(QString::number(modo));
    else if (zeroSemModo)
        g.set_modBCST(QStringLiteral("0"));
    // MVA and ST reduction go in only when positive; the ST base, rate and value are always
    // written.
    if (m.pMVAST() > 0)
        g.set_pMVAST(N("pMVAST", m.pMVAST()));
    if (m.pRedBCST() > 0)
        g.set_pRedBCST(N("pRedBCST", m.pRedBCST()));
    g.set_vBCST(N("vBCST", m.vBCST()));
    g.set_pICMSST(N("pICMSST", m.pICMSST()));
    g.set_vICMSST(N("vICMSST", m.vICMSST()));
    if constexpr (V == 400) {
        if (m.vFCPST() > 0) {
            g.set_vBCFCPST(N("vBCFCPST", m.vBCFCPST()));
            g.set_pFCPST(N("pFCPST", m.pFCPST()));
            g.set_vFCPST(N("vFCPST", m.vFCPST()));
        }
    }
}

template <int V, class G>
void Desoneracao(const G &g, const TIcms &m, bool comDeducao)
{
    // Relief needs both a motive and a positive amount; otherwise none of its fields is written.
    if (m.motDesICMS().isEmpty() || !(m.vICMSDeson() > 0))
        return;
    g.set_vICMSDeson(N("vICMSDeson", m.vICMSDeson()));
    g.set_motDesICMS(m.motDesICMS());
    if constexpr (V == 400) {
        // indDeduzDeson applies in 400 when the caller allows it: CSTs 30, 40, 41, 50 and 70, but
        // not 20.
        if (comDeducao && !m.indDeduzDeson().isEmpty())
            g.set_indDeduzDeson(m.indDeduzDeson());
    }
}

template <int V, class G>
void BaseEValor(const G &g, const TIcms &m)
{
    g.set_vBC(N("vBC", m.vBC()));
    g.set_pICMS(N("pICMS", m.pICMS()));
    g.set_vICMS(N("vICMS", m.vICMS()));
}

template <int V, class G>
void ICMSPart(Contexto<V> &c, const G &g, const TIcms &m)
{
    OrigemCST<V>(g, m);
    g.set_modBC(Digito(m.modBC()));
    g.set_vBC(N("vBC", m.vBC()));
    if (m.pRedBC() > 0)
        g.set_pRedBC(N("pRedBC", m.pRedBC()));
    g.set_pICMS(N("pICMS", m.pICMS()));
    g.set_vICMS(N("vICMS", m.vICMS()));
    ST<V>(g, m);
    // pBCOp is the operation base as a percentage of the ST base: vBC 80 with vBCST 100 gives
    // 80.00. If either base is zero, it is 0.00.
    g.set_pBCOp(m.vBC() > 0 && m.vBCST() > 0 ? N("pBCOp", m.vBC() / m.vBCST() * 100) : QStringLiteral("0.00"));
    // UFST is taken from the recipient's address.
    g.set_UFST(c.nota.Destinatario()->enderDest()->UF());
}

template <int V, class G>
void ICMS51(const G &g, const TIcms &m, const TProduto &produto, const Contexto<V> &c)
{
    OrigemCST<V>(g, m);
    g.set_modBC(Digito(m.modBC()));
    if constexpr (V == 400) {
        // In 400, pRedBC and vICMS are always written and the other amounts only when positive.
        g.set_pRedBC(N("pRedBC", m.pRedBC()));
        if (!produto.CodBenefFiscalRBC().isEmpty())
            g.set_cBenefRBC(produto.CodBenefFiscalRBC());
        if (m.vBC() > 0)
            g.set_vBC(N("vBC", m.vBC()));
        if (m.pICMS() > 0)
            g.set_pICMS(N("pICMS", m.pICMS()));
        if (m.vICMSOp() > 0)
            g.set_vICMSOp(N("vICMSOp", m.vICMSOp()));
        if (m.pDif() > 0)
            g.set_pDif(N("pDif", m.pDif()));
        if (m.vICMSDif() > 0)
            g.set_vICMSDif(N("vICMSDif", m.vICMSDif()));
        g.set_vICMS(N("vICMS", m.vICMS()));
        // The deferred FCP values follow only when FCP itself is written and pFCPDif is positive.
        if (m.vFCP() > 0 && DeveGerarFCP(c)) {
            FCP(c, g, m);
            if (m.pFCPDif() > 0) {
                g.set_pFCPDif(N("pFCPDif", m.pFCPDif()));
                g.set_vFCPDif(N("vFCPDif", m.vFCPDif()));
                g.set_vFCPEfet(N("vFCPEfet", m.vFCPEfet()));
            }
        }
    } else {
        // Older layouts write every value of this group only when positive.
        if (m.pRedBC() > 0)
            g.set_pRedBC(N("pRedBC", m.pRedBC()));
        if (m.vBC() > 0)
            g.set_vBC(N("vBC", m.vBC()));
        if (m.pICMS() > 0)
            g.set_pICMS(N("pICMS", m.pICMS()));
        if (m.vICMS() > 0)
            g.set_vICMS(N("vICMS", m.vICMS()));
    }
}

template <int V, class G>
void ICMS60(Contexto<V> &c, const G &g, const TIcms &m, bool efetivo)
{
    OrigemCST<V>(g, m);
    // In layout 400, effective values replace the retained-ST fields; other layouts always write
    // them.
    if (V != 400 || !efetivo) {
        g.set_vBCSTRet(N("vBCSTRet", m.vBCSTRet()));
        if constexpr (V == 400) {
            g.set_pST(N("pST", m.pST()));
            // vICMSSubstituto falls back to the effective ICMS when no substitute amount is set.
            g.set_vICMSSubstituto(m.vICMSSubstituto() > 0 ? N("vICMSSubstituto", m.vICMSSubstituto())
                                                          : N("vICMSSubstituto", m.vICMSEfet()));
        }
        g.set_vICMSSTRet(N("vICMSSTRet", m.vICMSSTRet()));
    }
    if constexpr (V == 400) {
        // Two passes on the same three elements: the retained FCP-ST values, when present, replace the FCP ones.
        const bool fcp = DeveGerarFCP(c);
        if (m.vFCP() > 0 && fcp) {
            g.set_vBCFCPSTRet(N("vBCFCPSTRet", m.vBCFCP()));
            g.set_pFCPSTRet(N("pFCPSTRet", m.pFCP()));
            g.set_vFCPSTRet(N("vFCPSTRet", m.vFCP()));
        }
        // With vFCP 2.00 and vFCPSTRet 1.50, the three elements end up holding the retained FCP-ST
        // values.
        if (m.vFCPSTRet() > 0 && fcp) {
            g.set_vBCFCPSTRet(N("vBCFCPSTRet", m.vBCFCPSTRet()));
            g.set_pFCPSTRet(N("pFCPSTRet", m.pFCPSTRet()));
            g.set_vFCPSTRet(N("vFCPSTRet", m.vFCPSTRet()));
        }
    }
}

template <class G>
void Efetivos(const G &g, const TIcms &m)
{
    // All four effective values are written, zeros included.
    g.set_pRedBCEfet(N("pRedBCEfet", m.pRedBCEfet()));
    g.set_vBCEfet(N("vBCEfet", m.vBCEfet()));
    g.set_pICMSEfet(N("pICMSEfet", m.pICMSEfet()));
    g.set_vICMSEfet(N("vICMSEfet", m.vICMSEfet()));
}

template <int V, class G>
void ICMSST(Contexto<V> &c, const G &g, const TIcms &m, const TProduto &produto, bool efetivo)
{
    OrigemCST<V>(g, m);
    g.set_vBCSTRet(N("vBCSTRet", m.vBCSTRet()));
    g.set_pST(N("pST", m.pST()));
    // Unlike ICMS60, vICMSSubstituto is left out here when both it and vICMSEfet are zero.
    if (m.vICMSSubstituto() > 0)
        g.set_vICMSSubstituto(N("vICMSSubstituto", m.vICMSSubstituto()));
    else if (m.vICMSEfet() > 0)
        g.set_vICMSSubstituto(N("vICMSSubstituto", m.vICMSEfet()));
    g.set_vICMSSTRet(N("vICMSSTRet", m.vICMSSTRet()));
    if (m.vFCP() > 0 && DeveGerarFCP(c)) {
        g.set_vBCFCPSTRet(N("vBCFCPSTRet", m.vBCFCP()));
        g.set_pFCPSTRet(N("pFCPSTRet", m.pFCP()));
        g.set_vFCPSTRet(N("vFCPSTRet", m.vFCP()));
    }
    const TICMSUFDest *dest = produto.Imposto()->ICMSUFDest();
    // The destination ST values come from the item's ICMSUFDest record.
    g.set_vBCSTDest(N("vBCSTDest", dest->vBCUFDest()));
    g.set_vICMSSTDest(N("vICMSSTDest", dest->vICMSUFDest()));
    if (efetivo)
        Efetivos(g, m);
}

} // namespace

template <int V, class Det>
void EscreveICMSRegimeNormal(Contexto<V> &c, const Det &det, const TProduto &produto)
{
    const TIcms &m = *produto.Imposto()->ICMS();
    const QString cst = m.CST();
    // Each branch opens only the group for its CST; a CST not listed writes no ICMS group.
    auto icms = [&det] { return det.imposto().ICMS(); };
    if constexpr (V == 400) {
        // CSTs 10 and 90 share the interstate group when the note asks for it.
        if (c.nota.GeraICMSPART() && (cst == u"10" || cst == u"90")) {
            ICMSPart(c, icms().ICMSPart(), m);
            return;
        }
    }
    if (cst == u"00") {
        auto g = icms().ICMS00();
        OrigemCST<V>(g, m);
        g.set_modBC(Digito(m.modBC()));
        BaseEValor<V>(g, m);
        FCP(c, g, m);
    } else if (cst == u"10") {
        auto g = icms().ICMS10();
        OrigemCST<V>(g, m);
        g.set_modBC(Digito(m.modBC()));
        BaseEValor<V>(g, m);
        FCP(c, g, m);
        // ICMS10 writes modBCST as 0 when the layout lacks the item's mode.
        ST<V>(g, m, true);
    } else if (cst == u"20") {
        auto g = icms().ICMS20();
        OrigemCST<V>(g, m);
        g.set_modBC(Digito(m.modBC()));
        g.set_pRedBC(N("pRedBC", m.pRedBC()));
        BaseEValor<V>(g, m);
        FCP(c, g, m);
        // CST 20 writes relief without indDeduzDeson, while 30, 40, 41, 50 and 70 may carry it.
        if constexpr (V != 200)
            Desoneracao<V>(g, m, false);
    } else if (cst == u"30") {
        auto g = icms().ICMS30();
        OrigemCST<V>(g, m);
        ST<V>(g, m);
        if constexpr (V != 200)
            Desoneracao<V>(g, m, true);
    } else if (cst == u"40" || cst == u"41" || cst == u"50") {
        auto g = icms().ICMS40();
        OrigemCST<V>(g, m);
        if constexpr (V == 200) {
            // The 2.00 group carries the relieved amount as its vICMS.
            if (!m.motDesICMS().isEmpty() && m.vICMSDeson() > 0) {
                g.set_vICMS(N("vICMS", m.vICMSDeson()));
                g.set_motDesICMS(m.motDesICMS());
            }
        } else {
            Desoneracao<V>(g, m, true);
        }
    } else if (cst == u"51") {
        ICMS51(icms().ICMS51(), m, produto, c);
    } else if (cst == u"60") {
        // Effective values apply when vICMSEfet is positive and the note's indFinal is 1.
        const bool efetivo = m.vICMSEfet() > 0 && c.nota.Identificacao()->indFinal() == u"1";
        if constexpr (V == 400) {
            // In layout 400, a listed fuel code moves the item to ICMSST, which also carries the
            // destination ST values.
            if (EhCombustivelICMSST(produto.cProdANP())) {
                ICMSST(c, icms().ICMSST(), m, produto, efetivo);
                return;
            }
        }
        auto g = icms().ICMS60();
        ICMS60(c, g, m, efetivo);
        if constexpr (V == 400) {
            if (efetivo)
                Efetivos(g, m);
        }
    } else if (cst == u"70") {
        auto g = icms().ICMS70();
        OrigemCST<V>(g, m);
        g.set_modBC(Digito(m.modBC()));
        g.set_pRedBC(N("pRedBC", m.pRedBC()));
        BaseEValor<V>(g, m);
        FCP(c, g, m);
        ST<V>(g, m);
        if constexpr (V != 200)
            Desoneracao<V>(g, m, true);
    } else if (cst == u"90") {
        auto g = icms().ICMS90();
        OrigemCST<V>(g, m);
        g.set_modBC(Digito(m.modBC()));
        g.set_vBC(N("vBC", m.vBC()));
        // pRedBC appears only when positive here, while CSTs 20 and 70 always write it.
        if (m.pRedBC() > 0)
            g.set_pRedBC(N("pRedBC", m.pRedBC()));
        g.set_pICMS(N("pICMS", m.pICMS()));
        g.set_vICMS(N("vICMS", m.vICMS()));
        FCP(c, g, m);
        ST<V>(g, m);
    }
}

OMBREXA_TRIBUTO_INSTANCIA(EscreveICMSRegimeNormal)

namespace {

// The credit rate with two decimals, or with the third and fourth a document may carry (2.4199 stays 2.4199).
QString TaxaCredito(double valor)
{
    // Formats with four decimals, then drops trailing zeros while more than two decimals remain:
    // 2.4100 gives 2.41, 2.4190 gives 2.419, and 5 gives 5.00.
    QString texto = Num("pCredSN", valor, "0.0000");
    while (texto.endsWith(u'0') && texto.indexOf(u'.') < texto.size() - 3)
        texto.chop(1);
    return texto;
}

// The credit of the Simples Nacional. In 101 the item's own rate and amount give it when either is set; an item
// with neither keeps the credit it holds, which is where a note read from a document carries it. 201 and 900 write
// the credit the item holds ("0.00" when none).
template <class G>
void CreditoSN(const G &g, const TIcms &m, bool doICMS)
{
    // A 101 item with pICMS 2.5 and vICMS 1.25 writes 2.50 and 1.25 as the credit. With both zero,
    // its pCredSN and vCredICMSSN are written instead.
    const bool proprio = doICMS && (m.pICMS() != 0 || m.vICMS() != 0);
    g.set_pCredSN(TaxaCredito(proprio ? m.pICMS() : m.pCredSN()));
    g.set_vCredICMSSN(N("vCredICMSSN", proprio ? m.vICMS() : m.vCredICMSSN()));
}

// An item holds a credit when either the rate or the amount is nonzero.
bool TemCredito(const TIcms &m) { return m.pCredSN() != 0 || m.vCredICMSSN() != 0; }

// The ST part of 201, 202 and 900: no MVA and no reduction in these groups.
template <int V, class G>
void STSimples(const G &g, const TIcms &m, bool comFCPST)
{
    const int modo = static_cast<int>(m.modBCST());
    // Older layouts drop modes above 5, with no substitute value.
    if (V == 400 || modo <= 5)
        g.set_modBCST(QString::number(modo));
    g.set_vBCST(N("vBCST", m.vBCST()));
    g.set_pICMSST(N("pICMSST", m.pICMSST()));
    g.set_vICMSST(N("vICMSST", m.vICMSST()));
    if constexpr (V == 400) {
        if (comFCPST && m.vFCPST() > 0) {
            g.set_vBCFCPST(N("vBCFCPST", m.vBCFCPST()));
            g.set_pFCPST(N("pFCPST", m.pFCPST()));
            g.set_vFCPST(N("vFCPST", m.vFCPST()));
        }
    }
}

template <class G>
void OrigemCSOSN(const G &g, const TIcms &m)
{
    g.set_orig(m.orig());
    // The code kept in the item's CST is written as CSOSN.
    g.set_CSOSN(m.CST());
}

} // namespace

template <int V, class Det>
void EscreveICMSSimples(Contexto<V> &c, const Det &det, const TProduto &produto)
{
    const TIcms &m = *produto.Imposto()->ICMS();
    const QString cst = m.CST();
    auto icms = [&det] { return det.imposto().ICMS(); };
    if (cst == u"101") {
        auto g = icms().ICMSSN101();
        OrigemCSOSN(g, m);
        CreditoSN(g, m, true);
    } else if (cst == u"102" || cst == u"103" || cst == u"300" || cst == u"400") {
        OrigemCSOSN(icms().ICMSSN102(), m);
    } else if (cst == u"201") {
        auto g = icms().ICMSSN201();
        OrigemCSOSN(g, m);
        STSimples<V>(g, m, true);
        CreditoSN(g, m, false);
    } else if (cst == u"202" || cst == u"203") {
        // 202 and 203 share ICMSSN202, which carries no credit.
        auto g = icms().ICMSSN202();
        OrigemCSOSN(g, m);
        STSimples<V>(g, m, true);
    } else if (cst == u"500") {
        auto g = icms().ICMSSN500();
        OrigemCSOSN(g, m);
        g.set_vBCSTRet(N("vBCSTRet", m.vBCSTRet()));
        if constexpr (V == 400) {
            g.set_pST(N("pST", m.pST()));
            // vICMSSubstituto is always written in 400, falling back to vICMSEfet and reaching
            // 0.00 when both are zero.
            g.set_vICMSSubstituto(N("vICMSSubstituto", m.vICMSSubstituto() != 0 ? m.vICMSSubstituto() : m.vICMSEfet()));
        }
        g.set_vICMSSTRet(N("vICMSSTRet", m.vICMSSTRet()));
        if constexpr (V == 400) {
            if (m.vFCPSTRet() > 0 && DeveGerarFCP(c)) {
                g.set_vBCFCPSTRet(N("vBCFCPSTRet", m.vBCFCPSTRet()));
                g.set_pFCPSTRet(N("pFCPSTRet", m.pFCPSTRet()));
                g.set_vFCPSTRet(N("vFCPSTRet", m.vFCPSTRet()));
            }
            if (m.vICMSEfet() > 0 && c.nota.Identificacao()->indFinal() == u"1")
                Efetivos(g, m);
        }
    } else if (cst == u"900") {
        auto g = icms().ICMSSN900();
        OrigemCSOSN(g, m);
        // With a base, 900 writes modBC and vBC, plus rate and value when positive.
        if (m.vBC() > 0) {
            g.set_modBC(Digito(m.modBC()));
            g.set_vBC(N("vBC", m.vBC()));
            if (m.pICMS() > 0)
                g.set_pICMS(N("pICMS", m.pICMS()));
            if (m.vICMS() > 0)
                g.set_vICMS(N("vICMS", m.vICMS()));
            if (m.vBCST() > 0) {
                STSimples<V>(g, m, true);
                CreditoSN(g, m, false);
            } else if (TemCredito(m)) {
                // Without ST the group ends with its own ICMS, unless the item carries a credit.
                CreditoSN(g, m, false);
            }
        } else {
            // Without a base, the group gets the ST part (without FCP-ST) and the credit, which is
            // 0.00 when the item holds none.
            STSimples<V>(g, m, false);
            CreditoSN(g, m, false);
        }
    }
}

OMBREXA_TRIBUTO_INSTANCIA(EscreveICMSSimples)

template <int V, class Det>
void EscreveICMSUFDest(Contexto<V> &c, const Det &det, const TProduto &produto)
{
    // Layout 200 writes no destination-share group.
    if constexpr (V != 200) {
        const TICMSUFDest &m = *produto.Imposto()->ICMSUFDest();
        // The group opens for a nonzero destination rate or destination FCP amount.
        bool escreve = NaoZero(m.pICMSUFDest()) || NaoZero(m.vFCPUFDest());
        if constexpr (V == 400) {
            if (!c.tributosCorrentes)
                return;
            // An incoming return between two states keeps the sender's share even with no destination rate.
            if (!escreve) {
                const IXMLNode inf = c.infNFe();
                const IXMLNode ide = inf.FindChild(QStringLiteral("ide"));
                // Reads the UF from the written address under dest or emit; for the return case
                // the two must differ.
                const auto uf = [&inf](const char *parte, const char *endereco) {
                    return inf.FindChild(QString::fromLatin1(parte))
                        .FindChild(QString::fromLatin1(endereco))
                        .FindChild(QStringLiteral("UF"))
                        .Text();
                };
                escreve = ide.FindChild(QStringLiteral("tpNF")).Text() == u"0"
                          && ide.FindChild(QStringLiteral("finNFe")).Text() == u"4"
                          && uf("dest", "enderDest") != uf("emit", "enderEmit") && NaoZero(m.vICMSUFRemet());
            }
        }
        if (!escreve)
            return;
        auto g = det.imposto().ICMSUFDest();
        g.set_vBCUFDest(N("vBCUFDest", m.vBCUFDest()));
        if constexpr (V == 400) {
            // vBCFCPUFDest appears only in 400 and only when positive; the other eight amounts are
            // always written, zeros included.
            if (m.vBCFCPUFDest() > 0)
                g.set_vBCFCPUFDest(N("vBCFCPUFDest", m.vBCFCPUFDest()));
        }
        g.set_pFCPUFDest(N("pFCPUFDest", m.pFCPUFDest()));
        g.set_pICMSUFDest(N("pICMSUFDest", m.pICMSUFDest()));
        g.set_pICMSInter(N("pICMSInter", m.pICMSInter()));
        g.set_pICMSInterPart(N("pICMSInterPart", m.pICMSInterPart()));
        g.set_vFCPUFDest(N("vFCPUFDest", m.vFCPUFDest()));
        g.set_vICMSUFDest(N("vICMSUFDest", m.vICMSUFDest()));
        g.set_vICMSUFRemet(N("vICMSUFRemet", m.vICMSUFRemet()));
    } else {
        (void)c;
        (void)det;
        (void)produto;
    }
}

OMBREXA_TRIBUTO_INSTANCIA(EscreveICMSUFDest)

} // namespace ombrexa::escritor
