#pragma once

// Group readers shared by the layout readers of TNFeSerializer (internal to nfe/). The bindings of the layouts have
// the same member names wherever the groups agree, so each reader is a template over the binding's handle types.

#include "nfe/conversoes_nfe.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "platform/core/datetime.h"
#include "platform/core/exception.h"
#include "platform/xml/xml_document.h"
#include "util/texto.h"

#include <QString>

#include <memory>

namespace ombrexa::leitor {

inline double Num(const QString &texto) { return NumeroNFe(texto); }
inline int Int(const QString &texto) { return InteiroNFe(texto); }
inline bool Vazio(const QString &texto) { return AparadoNFe(texto).isEmpty(); }

// Base mode of the ICMS groups: "0" margin, "1" list price, "2" fixed price, anything else the operation value.
TModDetBaseCalculoICMS MapaM(const QString &codigo);
// ST base mode of the layouts 2.00 and 3.10: "0" to "4" as listed, anything else the list price (msPauta).
TModDetBaseCalculoICMSST MapaSTAnterior(const QString &codigo);
// Freight mode of the layouts 2.00 and 4.00: "0" to "4" as listed, anything else no freight.
TModalidadeFrete ModalidadeFrete(const QString &codigo);
// Emission type "1" to "4", "6" or "7"; any other leaves the value as it was.
void CarregaFormaEmissao(const QString &tpEmis, TIde &d);
// Emission process "0" to "2" as listed, anything else the tax office's application.
TProcessoEmissao ProcessoEmissao(const QString &procEmi);

// A new document loaded from the text; a text that does not parse raises EConvertError with the parser's message.
IXMLDocument DocumentoCarregado(QStringView texto);

// The access key of infNFe's Id: the 44 characters after the "NFe" prefix, or the Id itself when it comes without
// the prefix; an empty Id gives an empty key (built from the fields later). An Id that gives no 44 characters
// raises EConvertError: a key of another length would find no invoice and look like one read.
QString ChaveDoId(const QString &id);

// The document's text with the indentation after each line break removed (other text stays), and a B2B wrapper
// renamed so that it is not taken for nfeProc.
QString TextoSemRecuo(QString texto);
// The document the layout 4.00 reader reads from the whole XML text: the text without indentation, then its
// nfeProc element as it stands, or its NFe element wrapped in one. Raises EConvertError as DocumentoCarregado.
IXMLDocument DocumentoV400(const QString &xml);
// The text's NFe element inside an nfeProc of the given version and namespace, without protocol.
QString NFeEmNfeProc(const QString &texto, const QString &versao, const char *ns);

// The protocol's reception time (year-month-dayThh:nn:ss, an offset after it) read day first after rearranging it;
// the offset is not applied. A text that gives no date and time gives the time of the reading, as the layouts
// prescribe for the authorisation date.
TDateTime DataHoraAutorizacao(const QString &dhRecbto);

template <class InfProt>
void CarregaProtocolo(const InfProt &inf, TProtocolo &protocolo)
{
    protocolo.SetnProt(inf.nProt());
    protocolo.SetDtHrAutorizacao(DataHoraAutorizacao(inf.dhRecbto()));
}

// Every kind of reference is read, present or not.
template <class Ref>
void CarregaNFref(const Ref &ref, TNFref &novo)
{
    novo.SetrefNFe(ref.refNFe());
    novo.SetrefCTe(ref.refCTe());
    const auto nf = ref.refNF();
    novo.RefNF()->SetcUF(Int(nf.cUF()));
    novo.RefNF()->SetAAMM(nf.AAMM());
    novo.RefNF()->SetCNPJ(nf.CNPJ());
    novo.RefNF()->Setmodelo(nf.mod());
    novo.RefNF()->Setserie(Int(nf.serie()));
    novo.RefNF()->SetnNF(Int(nf.nNF()));
    const auto nfp = ref.refNFP();
    novo.RefNFP()->SetcUF(Int(nfp.cUF()));
    novo.RefNFP()->SetAAMM(nfp.AAMM());
    novo.RefNFP()->SetCNPJCPF(!nfp.CNPJ().isEmpty() ? nfp.CNPJ() : nfp.CPF());
    if (!nfp.IE().isEmpty())
        novo.RefNFP()->SetIE(nfp.IE());
    novo.RefNFP()->Setmodelo(nfp.mod());
    novo.RefNFP()->Setserie(Int(nfp.serie()));
    novo.RefNFP()->SetnNF(Int(nfp.nNF()));
    const auto ecf = ref.refECF();
    novo.RefECF()->Setmodelo(ecf.mod());
    novo.RefECF()->SetnECF(ecf.nECF());
    novo.RefECF()->SetnCOO(ecf.nCOO());
}

template <class Endereco>
void CarregaEndereco(const Endereco &origem, TEndereco &destino)
{
    destino.SetxLgr(origem.xLgr());
    destino.Setnro(origem.nro());
    destino.SetxCpl(origem.xCpl());
    destino.SetxBairro(origem.xBairro());
    destino.SetcMun(Int(origem.cMun()));
    destino.SetxMun(origem.xMun());
    destino.SetUF(origem.UF());
    destino.SetCEP(Int(origem.CEP()));
    destino.SetcPais(Int(origem.cPais()));
    destino.SetxPais(origem.xPais());
    destino.Setfone(origem.fone());
}

template <class Emit>
void CarregaEmitente(const Emit &emit, TEmitente &d)
{
    // Both identifiers are written, so the absent one becomes zeros.
    d.SetCNPJ(emit.CNPJ());
    d.SetCPF(emit.CPF());
    d.SetxNome(emit.xNome());
    d.SetxFant(emit.xFant());
    CarregaEndereco(emit.enderEmit(), *d.enderEmit());
    d.SetIE(emit.IE());
    d.SetIEST(emit.IEST());
    d.SetIM(emit.IM());
    d.SetCNAE(emit.CNAE());
    d.SetCRT(emit.CRT());
}

// With `regraDoModelo` (layouts 3.10 and 4.00) the address, IE, ISUF and e-mail are taken for model 55 only, or for
// NFC-e (65) and SAT (59) when the note already holds a street; layout 2.00 always takes them.
template <class Dest>
void CarregaDestinatario(const Dest &dest, TNotaFiscalEletronica &nota, bool regraDoModelo)
{
    TDestinatario *d = nota.Destinatario();
    // The person kind first: the number is padded to 14 or 11 digits by it.
    if (!dest.CNPJ().isEmpty()) {
        d->SetTipoPessoa(TTipoPessoa::tpPessoaJuridica);
        d->SetCNPJCPF(dest.CNPJ());
    } else {
        d->SetTipoPessoa(TTipoPessoa::tpPessoaFisica);
        d->SetCNPJCPF(dest.CPF());
    }
    d->SetxNome(dest.xNome());
    if (regraDoModelo) {
        const QString modelo = nota.Identificacao()->modNF();
        const bool leEndereco = modelo == u"55"
                                || ((modelo == u"65" || modelo == u"59")
                                    && !RetiraCaracteresEspeciais(d->enderDest()->xLgr()).isEmpty());
        if (!leEndereco)
            return;
    }
    CarregaEndereco(dest.enderDest(), *d->enderDest());
    d->SetIE(dest.IE());
    d->SetISUF(dest.ISUF());
    d->SetEmail(dest.email());
}

// The first DI and its first adi; the schema requires an adi in every DI, and one without it fails the document.
template <class Prod>
void CarregaDI(const Prod &prod, TDI &d)
{
    const auto dis = prod.DI();
    if (dis.Count() == 0)
        return;
    const auto di = dis.Items(0);
    d.SetnDI(di.nDI());
    d.SetdDI(DataNFe(di.dDI()));
    d.SetxLocDesemb(di.xLocDesemb());
    d.SetUFDesemb(di.UFDesemb());
    d.SetdDesemb(DataNFe(di.dDesemb()));
    d.SetcExportador(di.cExportador());
    const auto adi = di.adi().Items(0);
    d.SetnAdicao(Int(adi.nAdicao()));
    d.SetnSeqAdic(Int(adi.nSeqAdic()));
    d.SetcFabricante(adi.cFabricante());
    d.SetvDescDI(Num(adi.vDescDI()));
}

// Read for every item, the group present or not; an operation code other than 0 to 3 leaves tpOp as it was.
template <class VeicProd>
void CarregaVeiculo(const VeicProd &veic, TVeiculos &v)
{
    switch (Int(veic.tpOp())) {
    case 0: v.SettpOp(TTipoOperacaoVeic::toOutros); break;
    case 1: v.SettpOp(TTipoOperacaoVeic::toVendaConcessionaria); break;
    case 2: v.SettpOp(TTipoOperacaoVeic::toFaturamentoDireto); break;
    case 3: v.SettpOp(TTipoOperacaoVeic::toVendaDireta); break;
    default: break;
    }
    v.Setchassi(veic.chassi());
    v.SetcCor(veic.cCor());
    v.SetxCor(veic.xCor());
    v.Setpot(veic.pot());
    v.SetCM3(veic.cilin());
    v.SetpesoL(veic.pesoL());
    v.SetpesoB(veic.pesoB());
    v.SetnSerie(veic.nSerie());
    v.SettpComb(veic.tpComb());
    v.SetnMotor(veic.nMotor());
    v.SetCMKG(veic.CMT());
    v.Setdist(veic.dist());
    v.SetanoMod(Int(veic.anoMod()));
    v.SetanoFab(Int(veic.anoFab()));
    v.SettpPint(veic.tpPint());
    v.SettpVeic(Int(veic.tpVeic()));
    v.SetespVeic(Int(veic.espVeic()));
    v.SetVIN(veic.VIN());
    v.SetcondVeic(Int(veic.condVeic()));
    v.SetcMod(veic.cMod());
    v.SetcCorDENATRAN(veic.cCorDENATRAN());
    v.Setlota(Int(veic.lota()));
    v.SettpRest(Int(veic.tpRest()));
}

// Relief of an ICMS group: taken when positive; otherwise kept, or cleared to 0 (ICMS40).
template <class Grupo>
void Desoneracao(const Grupo &g, TIcms &icms, bool zeraSemValor)
{
    const double valor = Num(g.vICMSDeson());
    if (valor > 0) {
        icms.SetvICMSDeson(valor);
        icms.SetmotDesICMS(g.motDesICMS());
    } else if (zeraSemValor) {
        icms.SetvICMSDeson(0);
    }
}

// A group counts when its code (CST or CSOSN) is not blank; its code and origin are then taken.
template <class Grupo>
bool Inicia(const Grupo &g, const QString &cst, TIcms &icms)
{
    if (Vazio(cst))
        return false;
    icms.SetCST(cst);
    icms.Setorig(g.orig());
    return true;
}

// The group's own ICMS: base mode, base, rate and value; with the base reduction read after the mode.
template <bool ComReducao = false, class Grupo>
void ICMSProprio(const Grupo &g, TIcms &icms)
{
    icms.SetmodBC(MapaM(g.modBC()));
    if constexpr (ComReducao)
        icms.SetpRedBC(Num(g.pRedBC()));
    icms.SetvBC(Num(g.vBC()));
    icms.SetpICMS(Num(g.pICMS()));
    icms.SetvICMS(Num(g.vICMS()));
}

// ICMS ST after its base mode, which each layout maps its own way.
template <class Grupo>
void ICMSST(const Grupo &g, TIcms &icms)
{
    icms.SetpMVAST(Num(g.pMVAST()));
    icms.SetpRedBCST(Num(g.pRedBCST()));
    icms.SetvBCST(Num(g.vBCST()));
    icms.SetpICMSST(Num(g.pICMSST()));
    icms.SetvICMSST(Num(g.vICMSST()));
}

// ST of a Simples Nacional group.
template <class Grupo>
void ICMSSTSimples(const Grupo &g, TIcms &icms)
{
    icms.SetvBCST(Num(g.vBCST()));
    icms.SetpICMSST(Num(g.pICMSST()));
    icms.SetvICMSST(Num(g.vICMSST()));
}

template <class Grupo>
void CreditoSimples(const Grupo &g, TIcms &icms)
{
    icms.SetpCredSN(Num(g.pCredSN()));
    icms.SetvCredICMSSN(Num(g.vCredICMSSN()));
}

// ICMS of the layouts 2.00 and 3.10, which have no FCP. The schema gives an item one group; should a document
// carry more, each is read in this order and a later one overwrites what it shares with an earlier one. Layout
// 3.10 adds the relief (ICMS20, ICMS30, a second visit of ICMS40, ICMS70); layout 2.00 visits ICMS40 once.
template <bool ComDesoneracao, class Icms>
void CarregaICMSAnterior(const Icms &doc, TIcms &icms)
{
    const auto icms40 = doc.ICMS40();
    Inicia(icms40, icms40.CST(), icms);
    if (const auto g = doc.ICMS00(); Inicia(g, g.CST(), icms))
        ICMSProprio(g, icms);
    const auto st = [&icms](const auto &g) {
        icms.SetmodBCST(MapaSTAnterior(g.modBCST()));
        ICMSST(g, icms);
    };
    const auto proprio = [&icms](const auto &g) { ICMSProprio<true>(g, icms); };
    if (const auto g = doc.ICMS10(); Inicia(g, g.CST(), icms)) {
        ICMSProprio(g, icms);
        st(g);
    }
    if (const auto g = doc.ICMS20(); Inicia(g, g.CST(), icms)) {
        proprio(g);
        if constexpr (ComDesoneracao)
            Desoneracao(g, icms, false);
    }
    if (const auto g = doc.ICMS30(); Inicia(g, g.CST(), icms)) {
        st(g);
        if constexpr (ComDesoneracao)
            Desoneracao(g, icms, false);
    }
    if constexpr (ComDesoneracao) {
        if (Inicia(icms40, icms40.CST(), icms))
            Desoneracao(icms40, icms, true);
    }
    if (const auto g = doc.ICMS51(); Inicia(g, g.CST(), icms))
        proprio(g);
    if (const auto g = doc.ICMS60(); Inicia(g, g.CST(), icms)) {
        icms.SetvBCSTRet(Num(g.vBCSTRet()));
        icms.SetvICMSSTRet(Num(g.vICMSSTRet()));
    }
    if (const auto g = doc.ICMS70(); Inicia(g, g.CST(), icms)) {
        proprio(g);
        st(g);
        if constexpr (ComDesoneracao)
            Desoneracao(g, icms, false);
    }
    if (const auto g = doc.ICMS90(); Inicia(g, g.CST(), icms)) {
        proprio(g);
        st(g);
    }
    if (const auto g = doc.ICMSSN101(); Inicia(g, g.CSOSN(), icms))
        CreditoSimples(g, icms);
    const auto sn102 = doc.ICMSSN102();
    Inicia(sn102, sn102.CSOSN(), icms);
    // The Simples Nacional groups keep their ST base mode where the writer takes it from, so a note read and written
    // again carries the mode it came with.
    if (const auto g = doc.ICMSSN201(); Inicia(g, g.CSOSN(), icms)) {
        ICMSSTSimples(g, icms);
        CreditoSimples(g, icms);
        icms.SetmodBCST(MapaSTAnterior(g.modBCST()));
    }
    if (const auto g = doc.ICMSSN202(); Inicia(g, g.CSOSN(), icms)) {
        ICMSSTSimples(g, icms);
        icms.SetmodBCST(MapaSTAnterior(g.modBCST()));
    }
    if (const auto g = doc.ICMSSN500(); Inicia(g, g.CSOSN(), icms)) {
        icms.SetvBCSTRet(Num(g.vBCSTRet()));
        icms.SetvICMSSTRet(Num(g.vICMSSTRet()));
    }
    // vICMS of ICMSSN900 is not taken.
    if (const auto g = doc.ICMSSN900(); Inicia(g, g.CSOSN(), icms)) {
        icms.SetmodBC(MapaM(g.modBC()));
        icms.SetvBC(Num(g.vBC()));
        icms.SetpICMS(Num(g.pICMS()));
        ICMSSTSimples(g, icms);
        CreditoSimples(g, icms);
        icms.SetmodBCST(MapaSTAnterior(g.modBCST()));
    }
}

template <class Grupo, class Destino>
void PISAliquota(const Grupo &g, Destino &d)
{
    d.SetCST(g.CST());
    d.SetvBC(Num(g.vBC()));
    d.SetpPIS(Num(g.pPIS()));
    d.SetvPIS(Num(g.vPIS()));
}

template <class Grupo, class Destino>
void COFINSAliquota(const Grupo &g, Destino &d)
{
    d.SetCST(g.CST());
    d.SetvBC(Num(g.vBC()));
    d.SetpCOFINS(Num(g.pCOFINS()));
    d.SetvCOFINS(Num(g.vCOFINS()));
}

// IPI, PIS, PIS-ST, COFINS and COFINS-ST of an item; a group counts when its CST is not blank, the ST groups always.
template <class Imposto>
void CarregaIPIPISCOFINS(const Imposto &imposto, TImposto &t)
{
    const auto ipi = imposto.IPI();
    if (const auto trib = ipi.IPITrib(); !Vazio(trib.CST())) {
        t.IPI()->SetCST(trib.CST());
        t.IPI()->SetvBC(Num(trib.vBC()));
        t.IPI()->SetpIPI(Num(trib.pIPI()));
        t.IPI()->SetvIPI(Num(trib.vIPI()));
    }
    if (const auto nt = ipi.IPINT(); !Vazio(nt.CST()))
        t.IPI()->SetCST(nt.CST());

    const auto pis = imposto.PIS();
    if (const auto g = pis.PISAliq(); !Vazio(g.CST()))
        PISAliquota(g, *t.Pis());
    if (const auto g = pis.PISNT(); !Vazio(g.CST()))
        t.Pis()->SetCST(g.CST());
    if (const auto g = pis.PISOutr(); !Vazio(g.CST()))
        PISAliquota(g, *t.Pis());

    const auto pisST = imposto.PISST();
    t.PisST()->SetvBC(Num(pisST.vBC()));
    t.PisST()->SetpPIS(Num(pisST.pPIS()));
    t.PisST()->SetvPIS(Num(pisST.vPIS()));

    const auto cofins = imposto.COFINS();
    if (const auto g = cofins.COFINSAliq(); !Vazio(g.CST()))
        COFINSAliquota(g, *t.Cofins());
    if (const auto g = cofins.COFINSNT(); !Vazio(g.CST()))
        t.Cofins()->SetCST(g.CST());
    if (const auto g = cofins.COFINSOutr(); !Vazio(g.CST()))
        COFINSAliquota(g, *t.Cofins());

    const auto cofinsST = imposto.COFINSST();
    t.CofinsST()->SetvBC(Num(cofinsST.vBC()));
    t.CofinsST()->SetpCOFINS(Num(cofinsST.pCOFINS()));
    t.CofinsST()->SetvCOFINS(Num(cofinsST.vCOFINS()));
}

template <class ISSQN>
void CarregaISSQN(const ISSQN &issqn, TISSQN &d)
{
    d.SetvBC(Num(issqn.vBC()));
    d.SetvAliq(Num(issqn.vAliq()));
    d.SetvISSQN(Num(issqn.vISSQN()));
    d.SetcMunFG(Int(issqn.cMunFG()));
    d.SetcListServ(issqn.cListServ());
}

template <class RetTrib>
void CarregaRetencoes(const RetTrib &ret, TTotalRetencaoTributos &r)
{
    r.SetvRetPIS(Num(ret.vRetPIS()));
    r.SetvRetCOFINS(Num(ret.vRetCOFINS()));
    r.SetvRetCSLL(Num(ret.vRetCSLL()));
    r.SetvBCIRRF(Num(ret.vBCIRRF()));
    r.SetvIRRF(Num(ret.vIRRF()));
    r.SetvBCRetPrev(Num(ret.vBCRetPrev()));
    r.SetvRetPrev(Num(ret.vRetPrev()));
}

// ICMSTot in the document's order: layout 3.10 adds vICMSDeson, layout 4.00 also the FCP values and vIPIDevol.
template <int Layout, class ICMSTot>
void CarregaTotalICMS(const ICMSTot &icms, TTotalICMS &t)
{
    t.SetvBC(Num(icms.vBC()));
    t.SetvICMS(Num(icms.vICMS()));
    if constexpr (Layout >= 310)
        t.SetvICMSDeson(Num(icms.vICMSDeson()));
    t.SetvBCST(Num(icms.vBCST()));
    t.SetvST(Num(icms.vST()));
    if constexpr (Layout >= 400)
        t.SetvFCPST(Num(icms.vFCPST()));
    t.SetvProd(Num(icms.vProd()));
    if constexpr (Layout >= 400)
        t.SetvFCP(Num(icms.vFCP()));
    t.SetvFrete(Num(icms.vFrete()));
    t.SetvSeg(Num(icms.vSeg()));
    t.SetvDesc(Num(icms.vDesc()));
    t.SetvII(Num(icms.vII()));
    t.SetvIPI(Num(icms.vIPI()));
    if constexpr (Layout >= 400)
        t.SetvIPIDevol(Num(icms.vIPIDevol()));
    t.SetvPIS(Num(icms.vPIS()));
    t.SetvCOFINS(Num(icms.vCOFINS()));
    t.SetvOutro(Num(icms.vOutro()));
    t.SetvNF(Num(icms.vNF()));
}

// The totals of layout 2.00, 3.10 or 4.00 (the number): ICMS, ISSQN (4.00 adds vISSRet), retentions and, in 4.00,
// the selective tax.
template <int Layout, class Total>
void CarregaTotais(const Total &total, TNotaFiscalEletronica &nota)
{
    CarregaTotalICMS<Layout>(total.ICMSTot(), *nota.TotalICMS());

    const auto iss = total.ISSQNtot();
    TTotalISSQN *s = nota.TotalISSQN();
    s->SetvServ(Num(iss.vServ()));
    s->SetvBC(Num(iss.vBC()));
    s->SetvISS(Num(iss.vISS()));
    s->SetvPIS(Num(iss.vPIS()));
    s->SetvCOFINS(Num(iss.vCOFINS()));
    if constexpr (Layout >= 400)
        s->SetvISSRet(Num(iss.vISSRet()));

    CarregaRetencoes(total.retTrib(), *nota.TotalRetencaoTributos());
    if constexpr (Layout >= 400)
        nota.TotalISeletivo()->SetvIS(Num(total.ISTot().vIS()));
}

// The transport after its mode: carrier, retained ICMS, vehicle and the first volume.
template <class Transp>
void CarregaTransporte(const Transp &transp, TFrete &f)
{
    const auto transporta = transp.transporta();
    f.SetxNome(transporta.xNome());
    f.SetxEnder(transporta.xEnder());
    f.SetxMun(transporta.xMun());
    f.SetUF(transporta.UF());
    f.SetIE(transporta.IE());
    // TipoPessoa is not read, so a carrier's CPF is padded like a CNPJ.
    f.SetCNPFCPF(!Vazio(transporta.CNPJ()) ? transporta.CNPJ() : transporta.CPF());

    const auto ret = transp.retTransp();
    f.SetvServ(Num(ret.vServ()));
    f.SetvBCRet(Num(ret.vBCRet()));
    f.SetpICMSRet(Num(ret.pICMSRet()));
    f.SetvICMSRet(Num(ret.vICMSRet()));
    f.SetCFOP(ret.CFOP());
    f.SetcMunFG(Int(ret.cMunFG()));

    const auto veiculo = transp.veicTransp();
    f.Setplaca(veiculo.placa());
    f.SetUFPlaca(veiculo.UF());
    f.SetRNTC(veiculo.RNTC());

    const auto volumes = transp.vol();
    if (volumes.Count() > 0) {
        const auto vol = volumes.Items(0);
        f.SetqVol(Int(vol.qVol()));
        f.Setesp(vol.esp());
        f.Setmarca(vol.marca());
        f.SetnVol(vol.nVol());
        f.SetpesoL(Num(vol.pesoL()));
        f.SetpesoB(Num(vol.pesoB()));
    }
}

// Instalments in document order; one with a blank number is skipped.
template <class DupList>
void CarregaCobranca(const DupList &dups, TNotaFiscalEletronica &nota)
{
    const int total = dups.Count();
    for (int i = 0; i < total; ++i) {
        const auto dup = dups.Items(i);
        if (Vazio(dup.nDup()))
            continue;
        TTitulo *titulo = nota.Titulos()->Add();
        titulo->SetnDup(dup.nDup());
        titulo->SetdVenc(DataNFe(dup.dVenc()));
        titulo->SetvDup(Num(dup.vDup()));
    }
}

// Identification of the layouts 2.00 and 3.10; they differ in the names of the issue and exit dates only, which the
// caller passes as texts (read by the date-time rule). dhCont is read as a date, so a time of day in it gives 0.
template <class Ide>
void CarregaIdentificacaoAnterior(const Ide &ide, TIde &d, const QString &emissao, const QString &saidaEntrada)
{
    d.SetcUF(Int(ide.cUF()));
    d.SetcNF(Num(ide.cNF()));
    d.SetnatOp(ide.natOp());
    const QString indPag = ide.indPag();
    d.SetindPag(indPag == u"0" ? TFormaPagamento::fpAVista
                : indPag == u"1" ? TFormaPagamento::fpAPrazo
                                 : TFormaPagamento::fpOutros);
    d.SetmodNF(ide.mod());
    d.Setserie(Int(ide.serie()));
    d.SetnNF(Num(ide.nNF()));
    d.SetdhEmi(DataHoraNFe(emissao));
    d.SetdhSaiEnt(DataHoraNFe(saidaEntrada));
    d.SettpNF(ide.tpNF() == u"1" ? TTipoNota::tnSaida : TTipoNota::tnEntrada);
    d.SetcMunFG(Int(ide.cMunFG()));
    d.SettpImp(ide.tpImp() == u"1" ? TTipoImpressao::tiRetrato : TTipoImpressao::tiPaisagem);

    CarregaFormaEmissao(ide.tpEmis(), d);

    d.SetcDV(Int(ide.cDV()));
    d.SettpAmb(ide.tpAmb() == u"1" ? TTipoAmbiente::taProducao : TTipoAmbiente::taHomologacao);
    const QString finNFe = ide.finNFe();
    d.SetfinNFe(finNFe == u"1" ? TFinalidade::fnNormal
                : finNFe == u"2" ? TFinalidade::fnComplementar
                                 : TFinalidade::fnAjuste);
    d.SetprocEmi(ProcessoEmissao(ide.procEmi()));
    d.SetverProc(ide.verProc());
    d.SetdhCont(DataNFe(ide.dhCont()));
    d.SetxJust(ide.xJust());

    const auto refs = ide.NFref();
    const int total = refs.Count();
    for (int i = 0; i < total; ++i) {
        auto novo = std::make_unique<TNFref>();
        CarregaNFref(refs.Items(i), *novo);
        d.NFref()->Add(std::move(novo));
    }
}

// The product group from cProd to indTot; layouts 3.10 and 4.00 carry CEST.
template <bool ComCEST, class Prod>
void CarregaProdutoBasico(const Prod &prod, TProduto &p)
{
    p.SetcProd(prod.cProd());
    p.SetcEAN(prod.cEAN());
    p.SetxProd(prod.xProd());
    p.SetNCM(prod.NCM());
    if constexpr (ComCEST)
        p.SetCEST(prod.CEST());
    p.SetEXTIPI(prod.EXTIPI());
    p.SetCFOP(prod.CFOP());
    p.SetuCom(prod.uCom());
    p.SetqCom(Num(prod.qCom()));
    p.SetvUnCom(Num(prod.vUnCom()));
    p.SetvProd(Num(prod.vProd()));
    p.SetcEANTrib(prod.cEANTrib());
    p.SetuTrib(prod.uTrib());
    p.SetqTrib(Num(prod.qTrib()));
    p.SetvUnTrib(Num(prod.vUnTrib()));
    p.SetvFrete(Num(prod.vFrete()));
    p.SetvSeg(Num(prod.vSeg()));
    p.SetvDesc(Num(prod.vDesc()));
    p.SetvOutro(Num(prod.vOutro()));
    p.SetindTot(InteiroNFe(prod.indTot(), 1));
}

// The product group after the DI: FCI, the vehicle and the ANP fuel code (when given).
template <class Prod>
void CarregaFCIVeiculoCombustivel(const Prod &prod, TProduto &p)
{
    p.SetnFCI(prod.nFCI());
    CarregaVeiculo(prod.veicProd(), *p.veicProd());
    const QString cProdANP = prod.comb().cProdANP();
    if (!cProdANP.isEmpty())
        p.SetcProdANP(cProdANP);
}

// An infAdProd that cannot be read leaves the item's text empty.
template <class Det>
void CarregaInfAdProd(const Det &det, TProduto &p)
{
    try {
        p.SetinfAdProd(det.infAdProd());
    } catch (const Exception &) {
        p.SetinfAdProd(QString());
    }
}

// One item of the layouts 2.00 and 3.10. Layout 3.10 adds CEST, the ICMS relief and vISSRet of ISSQN.
template <bool Layout310, class Det>
void CarregaItemAnterior(const Det &det, TProduto &p)
{
    const auto prod = det.prod();
    CarregaProdutoBasico<Layout310>(prod, p);
    p.SetxPed(prod.xPed());
    p.SetnItemPed(prod.nItemPed());
    CarregaDI(prod, *p.DI());
    CarregaFCIVeiculoCombustivel(prod, p);

    const auto imposto = det.imposto();
    CarregaICMSAnterior<Layout310>(imposto.ICMS(), *p.Imposto()->ICMS());
    CarregaIPIPISCOFINS(imposto, *p.Imposto());
    CarregaISSQN(imposto.ISSQN(), *p.Imposto()->ISSQN());
    if constexpr (Layout310)
        p.Imposto()->ISSQN()->SetvISSRet(Num(imposto.ISSQN().vISSRet()));
    CarregaInfAdProd(det, p);
}

// Every det becomes one item, a blank product code included, so that position n is always the n-th det. An item
// that fails is not added; the error ends the reading.
template <bool Layout310, class DetList>
void CarregaItensAnteriores(const DetList &dets, TNotaFiscalEletronica &nota)
{
    const int total = dets.Count();
    for (int i = 0; i < total; ++i) {
        auto produto = std::make_unique<TProduto>();
        CarregaItemAnterior<Layout310>(dets.Items(i), *produto);
        nota.Produtos()->Add(std::move(produto));
    }
}

} // namespace ombrexa::leitor
