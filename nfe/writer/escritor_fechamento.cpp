/*
 * Writes the totals, transport, billing and payment groups of infNFe for each layout number V.
 * EscreveTotais copies the note's precomputed ICMS, ISSQN, retention and (in 400) reform totals,
 * formatting amounts through Num with two decimals. EscreveTransporte fills transp from the note's
 * freight record. EscreveCobrancaPagamento writes duplicates and payment details; in layout 400 it
 * first adjusts the note's own payments, last duplicate and vTroco, so later readers of those
 * values see the adjusted figures. EscreveTotais reads ide and dest back from the document being
 * built, so those groups must already be written when it runs.
 */
#include "nfe/writer/escritor.h"
#include "util/numeros.h"
#include "util/texto.h"

#include <algorithm>
#include <cmath>

namespace ombrexa::escritor {

namespace {

// Formats an amount with two decimals. The tag is passed to Num as the element name, and the set_
// method name is pasted from the same tag.
#define OMB_VALOR(no, tag, valor) no.set_##tag(Num(#tag, valor, "0.00"))
// Written only when the amount differs from zero by more than 0.001.
#define OMB_VALOR_NAO_ZERO(no, tag, valor)                                                                         \
    do {                                                                                                           \
        if (NaoZero(valor))                                                                                        \
            OMB_VALOR(no, tag, valor);                                                                             \
    } while (false)

template <int V>
bool ZeraIPI(const TNotaFiscalEletronica &nota)
{
    bool algum99 = false;
    bool outroComValor = false;
    for (int i = 0; i < nota.Produtos()->Count(); ++i) {
        const TIPI *ipi = nota.Produtos()->Items(i)->Imposto()->IPI();
        if (ipi->CST() == u"99")
            algum99 = true;
        else if (ipi->vIPI() > 0.001)
            outroComValor = true;
    }
    return V == 400 ? algum99 && !outroComValor : algum99;
}

} // namespace

template <int V>
void EscreveTotais(Contexto<V> &c)
{
    const TNotaFiscalEletronica &nota = c.nota;
    const TTotalICMS *t = nota.TotalICMS();
    auto inf = c.infNFe();
    auto total = inf.total();
    auto icms = total.ICMSTot();
    // All amounts come from the note's TotalICMS; nothing is summed here.
    OMB_VALOR(icms, vBC, t->vBC());
    OMB_VALOR(icms, vICMS, t->vICMS());
    if constexpr (V != 200) {
        // Outside layout 200, vICMSDeson is always written, while the three destination-share
        // totals appear only when nonzero.
        OMB_VALOR(icms, vICMSDeson, t->vICMSDeson());
        OMB_VALOR_NAO_ZERO(icms, vFCPUFDest, t->vFCPUFDest());
        OMB_VALOR_NAO_ZERO(icms, vICMSUFDest, t->vICMSUFDest());
        OMB_VALOR_NAO_ZERO(icms, vICMSUFRemet, t->vICMSUFRemet());
    }
    if constexpr (V == 400) {
        // The note's FCP shows in vFCPUFDest for an interstate sale to a final consumer who is no contributor.
        const bool fcpDestino = inf.ide().idDest() == u"2" && inf.ide().indFinal() == u"1"
                                && inf.dest().indIEDest() == u"9";
        // This is the same test DeveGerarFCP applies to item groups, here read from the ide and
        // dest already written.
        if (fcpDestino) {
            icms.set_vFCP(QStringLiteral("0.00"));
        } else {
            OMB_VALOR(icms, vFCP, t->vFCP());
            // Outside that case, any vFCPUFDest written above is overwritten with 0.00. A note
            // with vFCPUFDest 3.50 and idDest 1 shows its vFCP and a zero vFCPUFDest.
            if (NaoZero(t->vFCPUFDest()))
                icms.set_vFCPUFDest(QStringLiteral("0.00"));
        }
    }
    OMB_VALOR(icms, vBCST, t->vBCST());
    OMB_VALOR(icms, vST, t->vST());
    if constexpr (V == 400) {
        OMB_VALOR(icms, vFCPST, t->vFCPST());
        OMB_VALOR(icms, vFCPSTRet, t->vFCPSTRet());
    }
    OMB_VALOR(icms, vProd, t->vProd());
    OMB_VALOR(icms, vFrete, t->vFrete());
    OMB_VALOR(icms, vSeg, t->vSeg());
    OMB_VALOR(icms, vDesc, t->vDesc());
    OMB_VALOR(icms, vII, t->vII());
    // vIPI is forced to 0.00 when ZeraIPI holds for this layout.
    OMB_VALOR(icms, vIPI, ZeraIPI<V>(nota) ? 0.0 : t->vIPI());
    if constexpr (V == 400)
        OMB_VALOR(icms, vIPIDevol, t->vIPIDevol());
    OMB_VALOR(icms, vPIS, t->vPIS());
    OMB_VALOR(icms, vCOFINS, t->vCOFINS());
    OMB_VALOR(icms, vOutro, t->vOutro());
    OMB_VALOR(icms, vNF, t->vNF());

    const TTotalISSQN *s = nota.TotalISSQN();
    // ISSQNtot appears only for a nonzero service amount. vServ is then always written, and the
    // other amounts only when nonzero.
    if (NaoZero(s->vServ())) {
        auto iss = total.ISSQNtot();
        OMB_VALOR(iss, vServ, s->vServ());
        OMB_VALOR_NAO_ZERO(iss, vBC, s->vBC());
        OMB_VALOR_NAO_ZERO(iss, vISS, s->vISS());
        OMB_VALOR_NAO_ZERO(iss, vPIS, s->vPIS());
        OMB_VALOR_NAO_ZERO(iss, vCOFINS, s->vCOFINS());
        if constexpr (V != 200) {
            // The competence date is the note's emission date, formatted by Data.
            iss.set_dCompet(Data(nota.Identificacao()->dhEmi()));
            // Unlike the other ISSQN amounts, the deduction must be positive, so a negative one is
            // never written.
            if (s->vDeducao() > 0.001)
                OMB_VALOR(iss, vDeducao, s->vDeducao());
        }
        if constexpr (V == 400) {
            OMB_VALOR_NAO_ZERO(iss, vISSRet, s->vISSRet());
        }
    }

    const TTotalRetencaoTributos *r = nota.TotalRetencaoTributos();
    // A single nonzero value among these seven opens retTrib, which then lists only the nonzero
    // ones.
    const double retidos[] = {r->vRetPIS(), r->vRetCOFINS(), r->vRetCSLL(), r->vBCIRRF(),
                              r->vIRRF(),   r->vBCRetPrev(), r->vRetPrev()};
    if (std::any_of(std::begin(retidos), std::end(retidos), NaoZero)) {
        auto ret = total.retTrib();
        OMB_VALOR_NAO_ZERO(ret, vRetPIS, r->vRetPIS());
        OMB_VALOR_NAO_ZERO(ret, vRetCOFINS, r->vRetCOFINS());
        OMB_VALOR_NAO_ZERO(ret, vRetCSLL, r->vRetCSLL());
        OMB_VALOR_NAO_ZERO(ret, vBCIRRF, r->vBCIRRF());
        OMB_VALOR_NAO_ZERO(ret, vIRRF, r->vIRRF());
        OMB_VALOR_NAO_ZERO(ret, vBCRetPrev, r->vBCRetPrev());
        OMB_VALOR_NAO_ZERO(ret, vRetPrev, r->vRetPrev());
    }

    if constexpr (V == 400) {
        // The reform groups depend on the note's flags. With GeraTagsReforma off, none of the
        // groups below is written.
        if (!nota.GeraTagsReforma())
            return;
        const TTotalIBSCBSTot *b = nota.TotalIBSCBSTot();
        // ISTot takes its total from TotalISeletivo, not from the IBS/CBS record b.
        if (nota.DeveGerarTotaisIS())
            OMB_VALOR(total.ISTot(), vIS, nota.TotalISeletivo()->vIS());
        if (nota.DeveGerarTotaisCBSIBS()) {
            auto tot = total.IBSCBSTot();
            OMB_VALOR(tot, vBCIBSCBS, b->vBCIBSCBS());
            // Without DeveGerarIBSeCBSNosTotais, the IBSCBSTot group carries only the common base.
            if (nota.DeveGerarIBSeCBSNosTotais()) {
                auto ibs = tot.gIBS();
                auto uf = ibs.gIBSUF();
                OMB_VALOR(uf, vDif, b->vDif_IBSUF());
                OMB_VALOR(uf, vDevTrib, b->vDevTrib_IBSUF());
                OMB_VALOR(uf, vIBSUF, b->vIBSUF());
                auto mun = ibs.gIBSMun();
                OMB_VALOR(mun, vDif, b->vDif_IBSMun());
                OMB_VALOR(mun, vDevTrib, b->vDevTrib_IBSMun());
                OMB_VALOR(mun, vIBSMun, b->vIBSMun());
                OMB_VALOR(ibs, vIBS, b->vIBS());
                OMB_VALOR(ibs, vCredPres, b->vCredPresIBS());
                OMB_VALOR(ibs, vCredPresCondSus, b->vCredPresCondSusIBS());
                auto cbs = tot.gCBS();
                OMB_VALOR(cbs, vDif, b->vDif_CBS());
                OMB_VALOR(cbs, vDevTrib, b->vDevTrib_CBS());
                OMB_VALOR(cbs, vCBS, b->vCBS());
                OMB_VALOR(cbs, vCredPres, b->vCredPresCBS());
                OMB_VALOR(cbs, vCredPresCondSus, b->vCredPresCondSusCBS());
            }
        }
        // The credit-reversal values go under IBSCBSTot, behind their own flag.
        if (nota.DeveGerarTotaisEstCred()) {
            auto est = total.IBSCBSTot().gEstornoCred();
            OMB_VALOR(est, vIBSEstCred, b->vIBSEstCred());
            OMB_VALOR(est, vCBSEstCred, b->vCBSEstCred());
        }
        // vNFTot is written only when positive.
        if (b->vNFTot() > 0)
            OMB_VALOR(total, vNFTot, b->vNFTot());
    }
}

template <int V>
void EscreveTransporte(Contexto<V> &c)
{
    const TFrete *f = c.nota.Frete();
    auto transp = c.infNFe().transp();
    // An EhNFCe context outside layout 200 gets modFrete 9 and no other transport data.
    if (V != 200 && c.EhNFCe()) {
        transp.set_modFrete(QStringLiteral("9"));
        return;
    }
    const int modo = static_cast<int>(f->modFrete());
    // The highest freight mode the layout accepts is 1 in 310 and 4 otherwise. Any higher mode is
    // written as 9, so mode 2 in layout 310 becomes 9.
    const int limite = V == 310 ? 1 : 4;
    transp.set_modFrete(modo <= limite ? QString::number(modo) : QStringLiteral("9"));
    // modFrete is read back from the text just set. Only layout 200 stops at 9; other layouts
    // still write carrier, vehicle and volumes.
    if (V == 200 && transp.modFrete() == u"9")
        return;
    // The carrier group opens when any of its six fields is set.
    if (!f->CNPFCPF().isEmpty() || !f->xNome().isEmpty() || !f->xEnder().isEmpty() || !f->xMun().isEmpty()
        || !f->UF().isEmpty() || !f->IE().isEmpty()) {
        auto t = transp.transporta();
        // The document number goes to CNPJ or CPF according to TipoPessoa; other person types
        // write neither.
        if (!f->CNPFCPF().isEmpty() && f->TipoPessoa() == TTipoPessoa::tpPessoaJuridica)
            t.set_CNPJ(f->CNPFCPF());
        if (!f->CNPFCPF().isEmpty() && f->TipoPessoa() == TTipoPessoa::tpPessoaFisica)
            t.set_CPF(f->CNPFCPF());
        if (!f->xNome().isEmpty())
            t.set_xNome(Limpo(f->xNome()));
        if (!f->IE().isEmpty())
            t.set_IE(f->IE());
        if (!f->xEnder().isEmpty())
            t.set_xEnder(Limpo(f->xEnder()));
        if (!f->xMun().isEmpty())
            t.set_xMun(Limpo(f->xMun()));
        if (!f->UF().isEmpty())
            t.set_UF(f->UF());
    }
    if constexpr (V != 200) {
        // The ICMS retention on transport is written only for a nonzero service amount. cMunFG is
        // then formatted to seven digits.
        if (NaoZero(f->vServ())) {
            auto ret = transp.retTransp();
            OMB_VALOR(ret, vServ, f->vServ());
            OMB_VALOR(ret, vBCRet, f->vBCRet());
            OMB_VALOR(ret, pICMSRet, f->pICMSRet());
            OMB_VALOR(ret, vICMSRet, f->vICMSRet());
            ret.set_CFOP(f->CFOP());
            ret.set_cMunFG(Num("cMunFG", f->cMunFG(), "0000000"));
        }
    }
    // A plate made only of spaces counts as absent. The vehicle UF is written with the plate
    // without being checked.
    if (!f->placa().trimmed().isEmpty()) {
        auto veic = transp.veicTransp();
        veic.set_placa(f->placa());
        veic.set_UF(f->UFPlaca());
        if (!f->RNTC().isEmpty())
            veic.set_RNTC(f->RNTC());
    }
    // All volume data go into a single vol entry, opened when any count, text or weight is set.
    if (f->qVol() > 0 || !f->esp().isEmpty() || !f->marca().isEmpty() || !f->nVol().isEmpty() || f->pesoL() > 0
        || f->pesoB() > 0) {
        auto vol = transp.vol().Add();
        if (f->qVol() > 0)
            vol.set_qVol(Num("qVol", f->qVol(), "##############0"));
        if (!f->esp().isEmpty())
            vol.set_esp(Limpo(f->esp()));
        if (!f->marca().isEmpty())
            vol.set_marca(Limpo(f->marca()));
        if (!f->nVol().isEmpty())
            vol.set_nVol(f->nVol());
        if (f->pesoL() > 0)
            vol.set_pesoL(Num("pesoL", f->pesoL(), "0.000"));
        if (f->pesoB() > 0)
            vol.set_pesoB(Num("pesoB", f->pesoB(), "0.000"));
    }
}

namespace {

// Cuts the CNPJ to 14 characters and pads it to 14 with '0' through CompletaTexto.
QString Cnpj14(const QString &cnpj)
{
    return CompletaTexto(cnpj.left(14), 14, true, u'0');
}

// Writes the card subgroup of one detPag in layout 400. The shape depends on whether
// vigenciaNT2023 holds and on tPag.
template <class DetPag>
void EscreveCartao400(const DetPag &det, const TTPag &p, bool vigenciaNT2023)
{
    const Tcard *k = p.card();
    const int t = p.tPag();
    // The receiver's CNPJ and terminal id are added only when CNPJReceb is set.
    auto recebedor = [&](const auto &card) {
        if (!k->CNPJReceb().isEmpty()) {
            card.set_CNPJReceb(Cnpj14(k->CNPJReceb()));
            card.set_idTermPag(k->idTermPag());
        }
    };
    // Before NT2023 rules apply: a card CNPJ gives tpIntegra 1 with CNPJ, tBand and cAut. Without
    // a CNPJ, only tPag 3 or 4 gets a card, with tpIntegra 2 and tBand alone. Any other tPag
    // writes no card.
    if (!vigenciaNT2023) {
        if (!k->CNPJ().isEmpty()) {
            auto card = det.card();
            card.set_tpIntegra(QStringLiteral("1"));
            card.set_CNPJ(Cnpj14(k->CNPJ()));
            card.set_tBand(Num("tBand", k->tBand(), "00"));
            card.set_cAut(k->cAut());
        } else if (t == 3 || t == 4) {
            auto card = det.card();
            card.set_tpIntegra(QStringLiteral("2"));
            card.set_tBand(Num("tBand", k->tBand(), "00"));
        }
        return;
    }
    // A payment counts as integrated when it has a card CNPJ, a positive tpIntegra and an
    // authorization code.
    const bool integrado = !k->CNPJ().isEmpty() && k->tpIntegra() > 0 && !k->cAut().isEmpty();
    // tPag 3 or 4 always gets a card with the note's tpIntegra: the full data when integrated with
    // a positive tBand, otherwise tBand only. tPag 17 gets a card only when integrated, and never
    // a tBand.
    if (t == 3 || t == 4) {
        auto card = det.card();
        card.set_tpIntegra(QString::number(k->tpIntegra()));
        if (integrado && k->tBand() > 0) {
            card.set_CNPJ(Cnpj14(k->CNPJ()));
            card.set_tBand(Num("tBand", k->tBand(), "00"));
            card.set_cAut(k->cAut());
        } else {
            card.set_tBand(Num("tBand", k->tBand(), "00"));
        }
        recebedor(card);
    } else if (t == 17 && integrado) {
        auto card = det.card();
        card.set_tpIntegra(QString::number(k->tpIntegra()));
        card.set_CNPJ(Cnpj14(k->CNPJ()));
        card.set_cAut(k->cAut());
        recebedor(card);
    }
}

// Writes cobr and pag for layout 400. Along the way it may change the note's last payment, last
// duplicate and vTroco.
void EscreveCobrancaPagamento400(Contexto<400> &c)
{
    TNotaFiscalEletronica &nota = c.nota;
    TLista<TTPag> *pags = nota.Pag();
    TLista<TTitulo> *titulos = nota.Titulos();
    const double vNF = nota.TotalICMS()->vNF();
    auto inf = c.infNFe();
    const QString finNFe = inf.ide().finNFe();
    const bool devolucao = finNFe == u"3" || finNFe == u"4";
    double pago = 0;
    double aPrazo = 0;
    for (int i = 0; i < pags->Count(); ++i) {
        TTPag *p = pags->Items(i);
        const int t = p->tPag();
        // Term payments count only when the note has titles. Without titles, tPag 2, 14 or 15
        // creates no fat.
        if ((t == 2 || t == 14 || t == 15) && titulos->Count() > 0)
            aPrazo += p->vPag();
        pago += p->vPag();
        // An overpayment under 1 is taken off the last payment instead of becoming change. With
        // vNF 100.00 and payments of 60.00 and 40.40, the second becomes 40.00 and pago 100.00. An
        // excess of 1 or more, such as 150.00 paid on 100.00, is kept.
        if (i == pags->Count() - 1 && pago > 0 && pago > vNF) {
            const double troco = pago - vNF;
            if (troco < 1) {
                p->SetvPag(p->vPag() - troco);
                pago -= troco;
            }
        }
        nota.SetvTroco(0);
    }
    double soma = 0;
    // Duplicates are reconciled with vNF only for a non-devolucao note outside EhNFCe that has
    // titles and term payments.
    if (!devolucao && titulos->Count() > 0 && aPrazo > 0 && !c.EhNFCe()) {
        for (int i = 0; i < titulos->Count(); ++i)
            if (titulos->Items(i)->vDup() != 0)
                soma += titulos->Items(i)->vDup();
        soma = Arredonda(-2, soma);
        const double diferenca = Arredonda(-2, vNF - soma);
        // A rounding gap under 0.1 is put on the last title in the list. Three titles of 33.33
        // against vNF 100.00 give soma 99.99, and the last title becomes 33.34. Larger gaps are
        // left as they are.
        if (std::fabs(diferenca) < 0.1) {
            TTitulo *ultimo = titulos->Items(titulos->Count() - 1);
            if (vNF > soma)
                ultimo->SetvDup(ultimo->vDup() + (vNF - soma));
            else if (soma > vNF)
                ultimo->SetvDup(ultimo->vDup() - (soma - vNF));
        }
    }
    // vTroco is recomputed from the possibly trimmed payment total: 150.00 paid on vNF 100.00
    // gives 50.00.
    nota.SetvTroco(0);
    if (pago > 0 && pago > vNF)
        nota.SetvTroco(pago - vNF);
    if (aPrazo > 0) {
        auto fat = inf.cobr().fat();
        fat.set_nFat(inf.ide().nNF());
        // vOrig is the duplicates' sum when that sum is positive or reaches vNF, and otherwise the
        // term payments. With soma left at 0, 50.00 at term on vNF 80.00 gives vOrig 50.00. vLiq
        // repeats vOrig, and vDesc is 0.00.
        const double orig = soma >= vNF || soma > 0 ? soma : aPrazo;
        fat.set_vOrig(Num("vOrig", orig, "0.00"));
        fat.set_vDesc(QStringLiteral("0.00"));
        fat.set_vLiq(Num("vLiq", orig, "0.00"));
    }
    auto pag = inf.pag();
    auto semPagamento = [&pag] {
        auto det = pag.detPag().Add();
        det.set_tPag(QStringLiteral("90"));
        det.set_vPag(QStringLiteral("0"));
    };
    // A devolucao note (finNFe 3 or 4) gets one detPag with tPag 90 and vPag 0, and no duplicates
    // or payment entries.
    if (devolucao) {
        semPagamento();
    } else {
        if (titulos->Count() > 0 && aPrazo > 0 && !c.EhNFCe()) {
            int numero = 0;
            for (int i = 0; i < titulos->Count(); ++i) {
                const TTitulo *t = titulos->Items(i);
                if (t->vDup() == 0)
                    continue;
                auto dup = inf.cobr().dup().Add();
                // Duplicates are renumbered 001, 002, ... skipping zero-value titles; the titles'
                // own nDup is not used here.
                dup.set_nDup(Num("nDup", ++numero, "000"));
                dup.set_dVenc(Data(t->dVenc()));
                dup.set_vDup(Num("vDup", t->vDup(), "0.00"));
            }
        }
        // With no payments, the note still gets one tPag 90 entry, followed by nothing else.
        if (pags->Count() == 0)
            semPagamento();
        const bool homologacao = nota.Identificacao()->tpAmb() == TTipoAmbiente::taHomologacao;
        for (int i = 0; i < pags->Count(); ++i) {
            const TTPag *p = pags->Items(i);
            const int t = p->tPag();
            auto det = pag.detPag().Add();
            det.set_tPag(Num("tPag", t, "00"));
            // xPag is written only for tPag 99 with a description, and only in homologation or
            // when PreencherXPag is set.
            if ((homologacao || nota.PreencherXPag()) && !p->xPag().isEmpty() && t == 99)
                det.set_xPag(p->xPag());
            det.set_vPag(Num("vPag", p->vPag(), "0.00"));
            if (nota.Vigencia_NT2023_004()) {
                if (p->dPag() != 0)
                    det.set_dPag(Data(p->dPag()));
                // The payer's CNPJ and UF go only with tPag 3, 4, 15, 17 or 99.
                if (!p->CNPJPag().isEmpty() && (t == 3 || t == 4 || t == 15 || t == 17 || t == 99)) {
                    det.set_CNPJPag(Cnpj14(p->CNPJPag()));
                    det.set_UFPag(p->UFPag());
                }
            }
            EscreveCartao400(det, *p, nota.Vigencia_NT2023_004());
        }
    }
    // After the trim, any remaining excess is 1 or more, so change appears only for such
    // overpayments.
    if (nota.vTroco() > 0)
        pag.set_vTroco(Num("vTroco", nota.vTroco(), "0.00"));
}

} // namespace

// Layout 400 delegates to EscreveCobrancaPagamento400. Older layouts write duplicates with the
// titles' own nDup, skipping zero values: always in 200, and in 310 only outside EhNFCe.
template <int V>
void EscreveCobrancaPagamento(Contexto<V> &c)
{
    if constexpr (V == 400) {
        EscreveCobrancaPagamento400(c);
    } else {
        const TNotaFiscalEletronica &nota = c.nota;
        auto inf = c.infNFe();
        TLista<TTitulo> *titulos = nota.Titulos();
        if (V == 200 || !c.EhNFCe()) {
            for (int i = 0; i < titulos->Count(); ++i) {
                const TTitulo *t = titulos->Items(i);
                if (t->vDup() == 0)
                    continue;
                auto dup = inf.cobr().dup().Add();
                dup.set_nDup(t->nDup());
                dup.set_dVenc(Data(t->dVenc()));
                dup.set_vDup(Num("vDup", t->vDup(), "0.00"));
            }
        }
        // Layout 310 writes payments only for EhNFCe, as repeated pag elements. Each gets a card
        // subgroup when a card CNPJ is set.
        if constexpr (V == 310) {
            if (!c.EhNFCe())
                return;
            for (int i = 0; i < nota.Pag()->Count(); ++i) {
                const TTPag *p = nota.Pag()->Items(i);
                auto pag = inf.pag().Add();
                pag.set_tPag(Num("tPag", p->tPag(), "00"));
                pag.set_vPag(Num("vPag", p->vPag(), "0.00"));
                if (!p->card()->CNPJ().isEmpty()) {
                    auto card = pag.card();
                    card.set_CNPJ(Cnpj14(p->card()->CNPJ()));
                    card.set_tBand(Num("tBand", p->card()->tBand(), "00"));
                    card.set_cAut(p->card()->cAut());
                }
            }
        }
    }
}

OMBREXA_ESCRITOR_INSTANCIA(EscreveTotais)
OMBREXA_ESCRITOR_INSTANCIA(EscreveTransporte)
OMBREXA_ESCRITOR_INSTANCIA(EscreveCobrancaPagamento)

} // namespace ombrexa::escritor
