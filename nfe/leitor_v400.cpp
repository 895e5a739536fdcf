// The layout 4.00 reader of TNFeSerializer: the reading frame and its group readers.

#include "nfe/leitor_comum.h"
#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/opcoes_impressao.h"
#include "nfe/layout400/procnfe_v400.h"
#include "platform/core/exception.h"
#include "util/texto.h"


#include <cmath>

namespace ombrexa {

using namespace procNFe_v400;
using namespace leitor;

namespace {

// The nfeProc element of the text when its start tag carries versao="4.00" and an http namespace, in any order of
// attributes; empty otherwise.
QStringView ElementoNfeProc(QStringView texto)
{
    // TrechoTagXML hands back a view of the nfeProc element; anything that does not open with
    // "<nfeProc" counts as no such element, and an empty view is returned.
    const QStringView elemento = TrechoTagXML(texto, QStringLiteral("nfeProc"), true);
    if (!elemento.startsWith(u"<nfeProc"))
        return {};
    // The start tag runs up to and including the first '>'. With no '>' at all, indexOf gives -1,
    // so left(0) is empty and both tests below fail.
    const QStringView abertura = elemento.left(elemento.indexOf(u'>') + 1);
    if (abertura.contains(u"versao=\"4.00\"") && abertura.contains(u"xmlns=\"http:"))
        return elemento;
    return {};
}

} // namespace

// Builds the layout 4.00 document from the nfeProc element when ElementoNfeProc accepts it.
// Otherwise the whole unindented text goes to NFeEmNfeProc, which wraps it in an nfeProc of
// version 4.00 with the NFe namespace.
IXMLDocument leitor::DocumentoV400(const QString &xml)
{
    // texto is kept in a local because nfeProc is a view into it; it must live until
    // DocumentoCarregado has read that view.
    const QString texto = TextoSemRecuo(xml);
    const QStringView nfeProc = ElementoNfeProc(texto);
    // An empty view covers both no nfeProc and an nfeProc with another version or namespace; both
    // cases take the wrapping path.
    if (!nfeProc.isEmpty())
        return DocumentoCarregado(nfeProc);
    return DocumentoCarregado(NFeEmNfeProc(texto, QStringLiteral("4.00"), NFeNamespace));
}

namespace {

// Code mappings of the ICMS ST groups of this layout.
TModDetBaseCalculoICMSST MapaA(const QString &codigo)
{
    // Codes "0" to "5" map by position onto the enumeration, so "3" becomes static_cast(3); this
    // relies on the enumeration's first six values keeping that code order. Any other code, an
    // empty one included, gives msValorOperacao.
    static const QString codigos[] = {u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs};
    for (int i = 0; i < 6; ++i) {
        if (codigo == codigos[i])
            return static_cast<TModDetBaseCalculoICMSST>(i);
    }
    return TModDetBaseCalculoICMSST::msValorOperacao;
}

// Used for ICMS70 and ICMS90. "5" gives msPauta, and "6" is the only code that yields
// msValorOperacao. Every other code goes through MapaA, and whatever MapaA turns into
// msValorOperacao becomes msPauta; for example, "9" or "" gives msPauta here but msValorOperacao
// through MapaA.
TModDetBaseCalculoICMSST MapaB(const QString &codigo)
{
    if (codigo == u"5")
        return TModDetBaseCalculoICMSST::msPauta;
    if (codigo == u"6")
        return TModDetBaseCalculoICMSST::msValorOperacao;
    const TModDetBaseCalculoICMSST a = MapaA(codigo);
    return a == TModDetBaseCalculoICMSST::msValorOperacao ? TModDetBaseCalculoICMSST::msPauta : a;
}

// The shared reading state: the note being filled and the document's NFe element.
class LeitorV400 {
public:
    // Holds a reference to the note, so the note must outlive the reader; the NFe handle is moved
    // in.
    LeitorV400(TNotaFiscalEletronica &nota, IXMLTNFe nfe) : m_nota(nota), m_nfe(std::move(nfe)) {}

    // Each public loader fills one group of the note from infNFe; XMLToNotaV400 calls them one
    // after another inside a single try block.
    void CarregaIdentificacao();
    void CarregaEmitente();
    void CarregaDestinatario();
    void CarregaProdutos();
    void CarregaTotais();
    void CarregaTotaisIBSCBS();
    void CarregaTransporte();
    void CarregaCobranca();
    void CarregaInfAdic();
    void CarregaCompra();
    void CarregaLocais();

private:
    // Helpers for a single det: CarregaProduto drives the other three for that item.
    void CarregaProduto(const IXMLDet &det, TProduto &produto);
    void CarregaICMS(const IXMLICMS &g, TIcms &icms);
    void CarregaTributos(const IXMLImposto &imposto, TImposto &destino);
    void CarregaIBSCBS(const IXMLImposto &imposto, TProduto &produto);

    // Fetches infNFe afresh from the held NFe on every call instead of caching it.
    IXMLInfNFe Inf() const { return m_nfe.infNFe(); }

    // Not owned: it points at the caller's note.
    TNotaFiscalEletronica &m_nota;
    IXMLTNFe m_nfe;
};

// Runs the shared protocol reader, then adds cMsg and xMsg, which the shared reader does not set.
void CarregaProtocolo(TNotaFiscalEletronica &nota, const IXMLTNfeProc &proc)
{
    const IXMLInfProt inf = proc.protNFe().infProt();
    TProtocolo *protocolo = nota.Protocolo();
    leitor::CarregaProtocolo(inf, *protocolo);
    protocolo->SetCMsg(inf.cMsg());
    protocolo->SetXMsg(inf.xMsg());
}

void LeitorV400::CarregaIdentificacao()
{
    const IXMLIde ide = Inf().ide();
    TIde *d = m_nota.Identificacao();
    d->SetcUF(Int(ide.cUF()));
    d->SetcNF(Num(ide.cNF()));
    d->SetnatOp(ide.natOp());
    d->SetmodNF(ide.mod());
    d->Setserie(Int(ide.serie()));
    d->SetnNF(Num(ide.nNF()));
    d->SetdhEmi(DataHoraNFe(ide.dhEmi()));
    d->SetdhSaiEnt(DataHoraNFe(ide.dhSaiEnt()));
    d->SetdtPrevEntrega(DataHoraNFe(ide.dPrevEntrega()));
    // Only "1" means an outgoing note; any other value, an empty one included, reads as incoming.
    d->SettpNF(ide.tpNF() == u"1" ? TTipoNota::tnSaida : TTipoNota::tnEntrada);
    d->SetcMunFG(Int(ide.cMunFG()));
    // Only "1" gives portrait; every other value gives landscape.
    d->SettpImp(ide.tpImp() == u"1" ? TTipoImpressao::tiRetrato : TTipoImpressao::tiPaisagem);

    CarregaFormaEmissao(ide.tpEmis(), *d);
    d->SetcDV(Int(ide.cDV()));
    // Only "1" is production; anything else is treated as the homologation environment.
    d->SettpAmb(ide.tpAmb() == u"1" ? TTipoAmbiente::taProducao : TTipoAmbiente::taHomologacao);

    // "5" and "6" are honoured only when the note generates the reform tags. With GeraTagsReforma
    // false, a "5" falls through to fnAjuste, as do "3", "4" and any unknown code.
    const QString finNFe = ide.finNFe();
    if (finNFe == u"1") d->SetfinNFe(TFinalidade::fnNormal);
    else if (finNFe == u"2") d->SetfinNFe(TFinalidade::fnComplementar);
    else if (finNFe == u"5" && m_nota.GeraTagsReforma()) d->SetfinNFe(TFinalidade::fnCredito);
    else if (finNFe == u"6" && m_nota.GeraTagsReforma()) d->SetfinNFe(TFinalidade::fnDebito);
    else d->SetfinNFe(TFinalidade::fnAjuste);

    d->SetprocEmi(ProcessoEmissao(ide.procEmi()));
    d->SetverProc(ide.verProc());
    const IXMLTCompraGov compraGov = ide.gCompraGov();
    // The government-purchase group is filled only when tpEnteGov has text; otherwise it is left
    // as the note had it.
    if (!compraGov.tpEnteGov().isEmpty()) {
        d->gCompraGov()->SettpEnteGov(Int(compraGov.tpEnteGov()));
        d->gCompraGov()->SetpRedutor(Num(compraGov.pRedutor()));
        d->gCompraGov()->SettpOperGov(Int(compraGov.tpOperGov()));
    }
    d->SetdhCont(DataHoraNFe(ide.dhCont()));
    d->SetxJust(ide.xJust());

    const QString indPres = ide.indPres();
    // Only the first character of indPres is tested against 2, 3, 4 and 9; "1", for instance,
    // skips indIntermed. A result of -1 from Int leaves indIntermed unset.
    if (!indPres.isEmpty() && QStringLiteral("2349").contains(indPres.at(0))) {
        const int indIntermed = Int(ide.indIntermed());
        if (indIntermed != -1)
            d->SetindIntermed(indIntermed);
    }

    const IXMLNFrefList refs = ide.NFref();
    const int total = refs.Count();
    // References are appended in document order. refNFeSig is set only when present, so an empty
    // one does not overwrite whatever CarregaNFref left.
    for (int i = 0; i < total; ++i) {
        const IXMLNFref ref = refs.Items(i);
        auto novo = std::make_unique<TNFref>();
        CarregaNFref(ref, *novo);
        if (!ref.refNFeSig().isEmpty())
            novo->SetRefNFeSig(ref.refNFeSig());
        d->NFref()->Add(std::move(novo));
    }
}

void LeitorV400::CarregaEmitente()
{
    leitor::CarregaEmitente(Inf().emit(), *m_nota.Emitente());
}

void LeitorV400::CarregaDestinatario()
{
    leitor::CarregaDestinatario(Inf().dest(), m_nota, true);
}

void LeitorV400::CarregaProdutos()
{
    const IXMLDetList dets = Inf().det();
    const int total = dets.Count();
    for (int i = 0; i < total; ++i) {
        // Every det becomes one item, a blank product code included, so that position n is always the n-th det.
        const IXMLDet det = dets.Items(i);
        auto produto = std::make_unique<TProduto>();
        CarregaProduto(det, *produto);
        m_nota.Produtos()->Add(std::move(produto));
    }
}

// CarregaIBSCBS runs last because it reads the product's vProd, so the rest of the product is
// filled first.
void LeitorV400::CarregaProduto(const IXMLDet &det, TProduto &p)
{
    const IXMLProd prod = det.prod();
    CarregaProdutoBasico<true>(prod, p);
    p.SetindBemMovelUsado(prod.indBemMovelUsado());
    p.SetxPed(prod.xPed());
    p.SetnItemPed(prod.nItemPed());

    CarregaDI(prod, *p.DI());

    // Only the first gCred entry is read; any further ones are ignored.
    const IXMLGCredList creditos = prod.gCred();
    if (creditos.Count() > 0) {
        const IXMLGCred cred = creditos.Items(0);
        p.SetCCredPresumido(cred.cCredPresumido());
        p.SetPCredPresumido(Num(cred.pCredPresumido()));
        p.SetVCredPresumido(Num(cred.vCredPresumido()));
    }

    CarregaFCIVeiculoCombustivel(prod, p);

    const IXMLImposto imposto = det.imposto();
    CarregaTributos(imposto, *p.Imposto());

    const IXMLImpostoDevol devol = det.impostoDevol();
    p.ImpostoDevolvido()->SetpDevol(Num(devol.pDevol()));
    p.ImpostoDevolvido()->SetvIPIDevol(Num(devol.IPI().vIPIDevol()));

    CarregaInfAdProd(det, p);
    // A vItem that Num rejects with Exception becomes 0 instead of ending the reading of the whole
    // note.
    try {
        p.SetvItem(Num(det.vItem()));
    } catch (const Exception &) {
        p.SetvItem(0);
    }

    CarregaIBSCBS(imposto, p);
}

// Copies the three FCP ST fields; any group type with these accessors can be passed.
template <class Grupo>
void FCPST(const Grupo &g, TIcms &icms)
{
    icms.SetvBCFCPST(Num(g.vBCFCPST()));
    icms.SetpFCPST(Num(g.pFCPST()));
    icms.SetvFCPST(Num(g.vFCPST()));
}

// ICMSST fills the ST base and values, and FCPST adds the FCP ST trio.
template <class Grupo>
void ST(const Grupo &g, TIcms &icms)
{
    ICMSST(g, icms);
    FCPST(g, icms);
}

// The schema gives an item one ICMS group; should a document carry more, each is read in this order and a later
// one overwrites what it shares with an earlier one.
void LeitorV400::CarregaICMS(const IXMLICMS &icmsDoc, TIcms &icms)
{
    const IXMLICMS40 icms40 = icmsDoc.ICMS40();
    Inicia(icms40, icms40.CST(), icms); // a first pass; the group is read again in its own place
    // A group is loaded only when Inicia returns true for it, given its CST or CSOSN.
    if (const IXMLICMS00 g = icmsDoc.ICMS00(); Inicia(g, g.CST(), icms)) {
        ICMSProprio(g, icms);
        icms.SetpFCP(Num(g.pFCP()));
        icms.SetvFCP(Num(g.vFCP()));
    }
    if (const IXMLICMS10 g = icmsDoc.ICMS10(); Inicia(g, g.CST(), icms)) {
        ICMSProprio(g, icms);
        // Here and in ICMSPart, ICMS30 and the Simples groups the ST base mode goes through MapaA,
        // so an unknown code reads as msValorOperacao; ICMS70 and ICMS90 use MapaB instead.
        icms.SetmodBCST(MapaA(g.modBCST()));
        ST(g, icms);
        icms.SetvBCFCP(Num(g.vBCFCP()));
        icms.SetpFCP(Num(g.pFCP()));
        icms.SetvFCP(Num(g.vFCP()));
    }
    if (const IXMLICMSPart g = icmsDoc.ICMSPart(); Inicia(g, g.CST(), icms)) {
        icms.SetmodBC(MapaM(g.modBC()));
        icms.SetvBC(Num(g.vBC()));
        icms.SetpRedBC(Num(g.pRedBC()));
        icms.SetpICMS(Num(g.pICMS()));
        icms.SetvICMS(Num(g.vICMS()));
        icms.SetmodBCST(MapaA(g.modBCST()));
        ST(g, icms);
        icms.SetpBCOp(Num(g.pBCOp()));
        icms.SetUFST(g.UFST());
    }
    if (const IXMLICMS20 g = icmsDoc.ICMS20(); Inicia(g, g.CST(), icms)) {
        ICMSProprio<true>(g, icms);
        icms.SetpFCP(Num(g.pFCP()));
        icms.SetvFCP(Num(g.vFCP()));
        Desoneracao(g, icms, false);
    }
    if (const IXMLICMS30 g = icmsDoc.ICMS30(); Inicia(g, g.CST(), icms)) {
        icms.SetmodBCST(MapaA(g.modBCST()));
        ST(g, icms);
        Desoneracao(g, icms, false);
    }
    // The second pass over ICMS40; the true flag to Desoneracao is passed only for this group.
    if (Inicia(icms40, icms40.CST(), icms))
        Desoneracao(icms40, icms, true);
    if (const IXMLICMS51 g = icmsDoc.ICMS51(); Inicia(g, g.CST(), icms)) {
        ICMSProprio<true>(g, icms);
        icms.SetpDif(Num(g.pDif()));
        icms.SetvICMSDif(Num(g.vICMSDif()));
    }
    if (const IXMLICMS60 g = icmsDoc.ICMS60(); Inicia(g, g.CST(), icms)) {
        icms.SetvBCSTRet(Num(g.vBCSTRet()));
        icms.SetpST(Num(g.pST()));
        icms.SetvICMSSTRet(Num(g.vICMSSTRet()));
        icms.SetpRedBCEfet(Num(g.pRedBCEfet()));
        icms.SetvBCEfet(Num(g.vBCEfet()));
        icms.SetpICMSEfet(Num(g.pICMSEfet()));
        icms.SetvICMSEfet(Num(g.vICMSEfet()));
        icms.SetvICMSSubstituto(Num(g.vICMSSubstituto()));
    }
    if (const IXMLICMS70 g = icmsDoc.ICMS70(); Inicia(g, g.CST(), icms)) {
        ICMSProprio<true>(g, icms);
        icms.SetmodBCST(MapaB(g.modBCST()));
        ST(g, icms);
        Desoneracao(g, icms, false);
    }
    if (const IXMLICMS90 g = icmsDoc.ICMS90(); Inicia(g, g.CST(), icms)) {
        ICMSProprio<true>(g, icms);
        icms.SetmodBCST(MapaB(g.modBCST()));
        ST(g, icms);
    }
    if (const IXMLICMSSN101 g = icmsDoc.ICMSSN101(); Inicia(g, g.CSOSN(), icms))
        CreditoSimples(g, icms);
    const IXMLICMSSN102 sn102 = icmsDoc.ICMSSN102();
    // ICMSSN102 carries nothing beyond what Inicia reads from it.
    Inicia(sn102, sn102.CSOSN(), icms);
    // The Simples Nacional groups keep their ST base mode where the writer takes it from, so a note read and written
    // again carries the mode it came with.
    if (const IXMLICMSSN201 g = icmsDoc.ICMSSN201(); Inicia(g, g.CSOSN(), icms)) {
        ICMSSTSimples(g, icms);
        CreditoSimples(g, icms);
        icms.SetmodBCST(MapaA(g.modBCST()));
        FCPST(g, icms);
    }
    if (const IXMLICMSSN202 g = icmsDoc.ICMSSN202(); Inicia(g, g.CSOSN(), icms)) {
        ICMSSTSimples(g, icms);
        icms.SetmodBCST(MapaA(g.modBCST()));
        FCPST(g, icms);
    }
    if (const IXMLICMSSN500 g = icmsDoc.ICMSSN500(); Inicia(g, g.CSOSN(), icms)) {
        icms.SetvBCSTRet(Num(g.vBCSTRet()));
        icms.SetvICMSSTRet(Num(g.vICMSSTRet()));
    }
    if (const IXMLICMSSN900 g = icmsDoc.ICMSSN900(); Inicia(g, g.CSOSN(), icms)) {
        icms.SetmodBC(MapaM(g.modBC()));
        icms.SetvBC(Num(g.vBC()));
        icms.SetpICMS(Num(g.pICMS()));
        icms.SetvICMS(Num(g.vICMS()));
        ICMSSTSimples(g, icms);
        CreditoSimples(g, icms);
        icms.SetmodBCST(MapaA(g.modBCST()));
        FCPST(g, icms);
    }
    // Read last, so its retained-ST values overwrite those that ICMS60 or ICMSSN500 set.
    if (const IXMLICMSST g = icmsDoc.ICMSST(); Inicia(g, g.CST(), icms)) {
        icms.SetvBCSTRet(Num(g.vBCSTRet()));
        icms.SetpST(Num(g.pST()));
        icms.SetvICMSSTRet(Num(g.vICMSSTRet()));
    }
}

void LeitorV400::CarregaTributos(const IXMLImposto &imposto, TImposto &t)
{
    // ICMS first, then import tax, IPI/PIS/COFINS and ISSQN; vISSRet is set after CarregaISSQN, on
    // top of what it loaded.
    CarregaICMS(imposto.ICMS(), *t.ICMS());

    const IXMLII ii = imposto.II();
    t.II()->SetvII(Num(ii.vII()));
    t.II()->SetvDespAdu(Num(ii.vDespAdu()));

    CarregaIPIPISCOFINS(imposto, t);

    const IXMLISSQN issqn = imposto.ISSQN();
    CarregaISSQN(issqn, *t.ISSQN());
    t.ISSQN()->SetvISSRet(Num(issqn.vISSRet()));
}

// Reduction and deferral of one IBS/CBS group; TRed and TDif hold a pair of fields per group, named by the caller.
template <class Grupo>
void ReducaoDiferimento(const Grupo &g, TRed &red, void (TRed::*pRedAliq)(double), void (TRed::*pAliqEfet)(double),
                        TDif &dif, void (TDif::*pDif)(double), void (TDif::*vDif)(double))
{
    // The four values are read first and then passed through member-function pointers, so one
    // template serves CBS, IBS UF and IBS municipal with their own setters.
    const double reducao = Num(g.gRed().pRedAliq());
    const double efetiva = Num(g.gRed().pAliqEfet());
    (red.*pRedAliq)(reducao);
    (red.*pAliqEfet)(efetiva);
    const double diferido = Num(g.gDif().pDif());
    const double valorDiferido = Num(g.gDif().vDif());
    (dif.*pDif)(diferido);
    (dif.*vDif)(valorDiferido);
}

void LeitorV400::CarregaIBSCBS(const IXMLImposto &imposto, TProduto &produto)
{
    TImposto &t = *produto.Imposto();
    const IXMLTIS is = imposto.IS();
    const auto seletivo = [&is, &t] {
        t.ISel()->SetCSTIS(is.CSTIS());
        t.ISel()->SetCClassTribIS(is.cClassTribIS());
        t.ISel()->SetvBCIS(Num(is.vBCIS()));
        t.ISel()->SetpIS(Num(is.pIS()));
    };
    // The full selective-tax group, with unit and quantity, is read only when cClassTribIS has
    // text.
    if (!is.cClassTribIS().isEmpty()) {
        seletivo();
        t.ISel()->SetuTrib(is.uTrib());
        t.ISel()->SetqTrib(Num(is.qTrib()));
        t.ISel()->SetvIS(Num(is.vIS()));
    }

    const IXMLTTribNFe ibscbs = imposto.IBSCBS();
    // With no IBS/CBS CST the item keeps no IBS/CBS data, and the second selective-tax pass below
    // is skipped too.
    if (Vazio(ibscbs.CST()))
        return;
    const IXMLTCIBS g = ibscbs.gIBSCBS();
    t.IBSCBS()->SetvBC(Num(g.vBC()));
    t.IBSCBS()->SetvIBS(Num(g.vIBS()));

    TTribNFe *trib = t.TribNFe();
    trib->SetCST(ibscbs.CST());
    trib->SetcClassTrib(ibscbs.cClassTrib());
    trib->SetIndDoacao(ibscbs.indDoacao());
    trib->SetvIBS(Num(g.vIBS()));
    // An item counts as exempt when its base is within 0.001 of zero. For example, vBC 0.00 with
    // vProd 150 gives vIsento 150; vBC 100 gives 0.
    trib->SetvIsento(std::fabs(t.IBSCBS()->vBC()) <= 0.001 ? produto.vProd() : 0);

    TIBSCBS *grupos = trib->GIBSCBS();
    const IXMLGCBS cbs = g.gCBS();
    grupos->CBS()->SetpCBS(Num(cbs.pCBS()));
    grupos->CBS()->SetvCBS(Num(cbs.vCBS()));
    ReducaoDiferimento(cbs, *grupos->CBS()->Red(), &TRed::SetPRedAliqCBS, &TRed::SetPAliqEfetCBS,
                       *grupos->CBS()->Dif(), &TDif::SetPDifCBS, &TDif::SetVDifCBS);

    const IXMLGIBSUF uf = g.gIBSUF();
    grupos->IBSUF()->SetpIBSUF(Num(uf.pIBSUF()));
    grupos->IBSUF()->SetvIBSUF(Num(uf.vIBSUF()));
    ReducaoDiferimento(uf, *grupos->IBSUF()->Red(), &TRed::SetpRedAliqUF, &TRed::SetpAliqEfetUF,
                       *grupos->IBSUF()->Dif(), &TDif::SetPDifIBSUF, &TDif::SetVDifIBSUF);

    const IXMLGIBSMun mun = g.gIBSMun();
    grupos->IBSMun()->SetpIBSMun(Num(mun.pIBSMun()));
    grupos->IBSMun()->SetvIBSMun(Num(mun.vIBSMun()));
    ReducaoDiferimento(mun, *grupos->IBSMun()->Red(), &TRed::SetpRedAliqMun, &TRed::SetpAliqEfetMun,
                       *grupos->IBSMun()->Dif(), &TDif::SetpDifIBSMun, &TDif::SetvDifIBSMun);

    // The selective tax once more, without the test of its classification.
    seletivo();
    // uTrib and qTrib are not set in this pass, so they come only from the classified read above.
    t.ISel()->SetvIS(Num(is.vIS()));

    const IXMLTTribRegular reg = g.gTribRegular();
    t.TribRegular()->SetCSTReg(reg.CSTReg());
    t.TribRegular()->SetcClassTribReg(reg.cClassTribReg());
    t.TribRegular()->SetpAliqEfetRegIBSUF(Num(reg.pAliqEfetRegIBSUF()));
    t.TribRegular()->SetvTribRegIBSUF(Num(reg.vTribRegIBSUF()));
    t.TribRegular()->SetpAliqEfetRegIBSMun(Num(reg.pAliqEfetRegIBSMun()));
    t.TribRegular()->SetvTribRegIBSMun(Num(reg.vTribRegIBSMun()));
    t.TribRegular()->SetpAliqEfetRegCBS(Num(reg.pAliqEfetRegCBS()));
    t.TribRegular()->SetvTribRegCBS(Num(reg.vTribRegCBS()));

    const IXMLTTribCompraGov gov = g.gTribCompraGov();
    t.TribCompraGov()->SetpAliqIBSUF(Num(gov.pAliqIBSUF()));
    t.TribCompraGov()->SetvTribIBSUF(Num(gov.vTribIBSUF()));
    t.TribCompraGov()->SetpAliqIBSMun(Num(gov.pAliqIBSMun()));
    t.TribCompraGov()->SetvTribIBSMun(Num(gov.vTribIBSMun()));
    t.TribCompraGov()->SetpAliqCBS(Num(gov.pAliqCBS()));
    t.TribCompraGov()->SetvTribCBS(Num(gov.vTribCBS()));
}

void LeitorV400::CarregaTotais()
{
    leitor::CarregaTotais<400>(Inf().total(), m_nota);
}

void LeitorV400::CarregaTotaisIBSCBS()
{
    const IXMLTotal total = Inf().total();
    // Selective tax total, then the IBS/CBS totals by sphere: deferred, returned and due amounts
    // for UF, municipality and CBS.
    m_nota.TotalISeletivo()->SetvIS(Num(total.ISTot().vIS()));
    const IXMLTIBSCBSMonoTot tot = total.IBSCBSTot();
    TTotalIBSCBSTot *t = m_nota.TotalIBSCBSTot();
    t->SetvBCIBSCBS(Num(tot.vBCIBSCBS()));
    const IXMLGIBS ibs = tot.gIBS();
    t->SetvDif_IBSUF(Num(ibs.gIBSUF().vDif()));
    t->SetvDevTrib_IBSUF(Num(ibs.gIBSUF().vDevTrib()));
    t->SetvIBSUF(Num(ibs.gIBSUF().vIBSUF()));
    t->SetvDif_IBSMun(Num(ibs.gIBSMun().vDif()));
    t->SetvDevTrib_IBSMun(Num(ibs.gIBSMun().vDevTrib()));
    t->SetvIBSMun(Num(ibs.gIBSMun().vIBSMun()));
    t->SetvIBS(Num(ibs.vIBS()));
    const IXMLGCBS cbs = tot.gCBS();
    t->SetvDif_CBS(Num(cbs.vDif()));
    t->SetvDevTrib_CBS(Num(cbs.vDevTrib()));
    t->SetvCBS(Num(cbs.vCBS()));
    t->SetvNFTot(Num(total.vNFTot()));
}

void LeitorV400::CarregaTransporte()
{
    const IXMLTransp transp = Inf().transp();
    TFrete *f = m_nota.Frete();
    // ModalidadeFrete turns the code into the freight mode; the rest of the group goes through the
    // shared reader.
    f->SetmodFrete(ModalidadeFrete(transp.modFrete()));
    leitor::CarregaTransporte(transp, *f);
}

void LeitorV400::CarregaCobranca()
{
    leitor::CarregaCobranca(Inf().cobr().dup(), m_nota);
}

void LeitorV400::CarregaInfAdic()
{
    const IXMLInfAdic inf = Inf().infAdic();
    m_nota.SetinfAdFisco(inf.infAdFisco());
    m_nota.SetinfCpl(inf.infCpl());

    const IXMLProcRefList procs = inf.procRef();
    const int totalProcs = procs.Count();
    // Each field takes the last non-empty value across all procRef entries, so the fields can come
    // from different entries. For example, nProc "A" in the first entry and empty in the second
    // leaves "A".
    for (int i = 0; i < totalProcs; ++i) {
        const IXMLProcRef proc = procs.Items(i);
        if (!proc.nProc().isEmpty())
            m_nota.SetNProc(proc.nProc());
        if (!proc.indProc().isEmpty())
            m_nota.SetIndProc(InteiroNFeEstrito(proc.indProc()));
        if (!proc.tpAto().isEmpty())
            m_nota.SetTpAto(proc.tpAto());
    }

    // Print options are reset before the obsCont entries are read, so an absent group leaves the
    // defaults.
    ReiniciaOpcoesImpressao(m_nota);
    const IXMLObsContList observacoes = inf.obsCont();
    const int total = observacoes.Count();
    QString opcoes;
    if (total > 0) {
        bool achouOBSTAV = false;
        for (int i = 0; i < total; ++i) {
            const IXMLObsCont obs = observacoes.Items(i);
            const QString campo = obs.xCampo();
            if (campo == u"OBSTAV")
                achouOBSTAV = true;
            // Entries whose field starts with "PAG" are kept as note observations. Every other
            // entry overwrites opcoes, so the last non-PAG text wins, unlike the 3.10 reader,
            // which takes the first.
            if (campo.left(3) == u"PAG") {
                TObsCont *novo = m_nota.ObsCont()->Add();
                novo->SetxCampo(campo);
                novo->SetxTexto(obs.xTexto());
            } else {
                opcoes = obs.xTexto();
            }
        }
        // Without any OBSTAV entry the total discount is printed; with no obsCont at all this is
        // left as reset.
        if (!achouOBSTAV)
            m_nota.SetImpTotDesc(true);
        // The second entry's text becomes the DPEC register whatever its field name, even a PAG
        // one.
        if (total > 1)
            m_nota.SetRegDpec(observacoes.Items(1).xTexto());
    }
    // opcoes is empty when every entry was a PAG one or there were none.
    AplicaOpcoesImpressao(m_nota, opcoes);
}

void LeitorV400::CarregaCompra()
{
    const IXMLCompra compra = Inf().compra();
    m_nota.Compra()->SetxNEmp(compra.xNEmp());
    m_nota.Compra()->SetxPed(compra.xPed());
    m_nota.Compra()->SetxCont(compra.xCont());
}

void CarregaLocal(const IXMLTLocal &origem, TLocal &destino)
{
    // CNPJ and CPF are joined, so the one the document carries becomes the number when the other
    // reads empty.
    destino.SetCpfCnpj(origem.CNPJ() + origem.CPF());
    destino.SetNome(origem.xNome());
    destino.SetLogradouro(origem.xLgr());
    destino.SetNumero(origem.nro());
    destino.SetComplemento(origem.xCpl());
    destino.SetBairro(origem.xBairro());
    destino.SetCodMunicipio(origem.cMun());
    destino.SetNomeMunicipio(origem.xMun());
    destino.SetUF(origem.UF());
    destino.SetCEP(origem.CEP());
    destino.SetCodPais(origem.cPais());
    destino.SetNomePais(origem.xPais());
    destino.SetTelefone(origem.fone());
    destino.SetEmail(origem.email());
    destino.SetIE(origem.IE());
}

void LeitorV400::CarregaLocais()
{
    // Pickup and delivery places share CarregaLocal.
    CarregaLocal(Inf().retirada(), *m_nota.LocalRetirada());
    CarregaLocal(Inf().entrega(), *m_nota.LocalEntrega());
}

} // namespace

void TNFeSerializer::XMLToNotaV400(const QString &Xml)
{
    // The version is set before the try, so it stays on the note even when reading fails.
    FNota->SetVersao(TVersao::tv400);
    try {
        const IXMLDocument documento = DocumentoV400(Xml);
        const IXMLTNfeProc proc = GetNfeProc(documento);
        const IXMLTNFe nfe = proc.NFe();
        // Protocol and access key are taken before the group loaders, so they survive a failure in
        // any of them.
        CarregaProtocolo(*FNota, proc);
        FNota->SetChaveDeAcesso(leitor::ChaveDoId(nfe.infNFe().Id()));

        // The loaders run in this order; an exception stops the rest. For example, a failure in
        // CarregaProdutos leaves totals, transport, billing, additional information, purchase and
        // places unread.
        LeitorV400 leitor(*FNota, nfe);
        leitor.CarregaIdentificacao();
        leitor.CarregaEmitente();
        leitor.CarregaDestinatario();
        leitor.CarregaProdutos();
        leitor.CarregaTotais();
        leitor.CarregaTotaisIBSCBS();
        leitor.CarregaTransporte();
        leitor.CarregaCobranca();
        leitor.CarregaInfAdic();
        leitor.CarregaCompra();
        leitor.CarregaLocais();
    } catch (const std::exception &) {
        // What was read stays in the note; the caller learns that it is incomplete.
        FErroXML = QStringLiteral("Erro ao montar Nota");
    }
}

} // namespace ombrexa
