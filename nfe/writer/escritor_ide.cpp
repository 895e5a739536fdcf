/*
 * Fills the ide group of infNFe for the layouts 200, 310 and 400, which are chosen by the template
 * parameter V and split with if constexpr. EscreveIde reads the model's TIde through the Contexto
 * and sets each element in turn. Small helpers turn the model's enums into codes, pick idDest and
 * write the referenced documents. For a contingency emission code it writes a fixed justification
 * and records the moment in c.horaContingencia.
 */
#include "nfe/nfe_serializer.h"
#include "nfe/writer/escritor.h"
#include "platform/core/programa.h"

namespace ombrexa::escritor {

namespace {

// Always written as xJust for contingency in 310 and 400; in 200 it is written only when xJust is
// still blank.
const QString kJustificativa = QStringLiteral("Contingencia em funcao de problemas tecnico de internet");

// tpEmis by layout. The NFC-e contingency is "9" in 3.10 too (the 3.10 schema has the code), with dhCont and xJust
// as in 4.00; 2.00 has no NFC-e and writes no tpEmis for it.
QString CodigoEmissao(int versao, TFormaEmissao forma)
{
    // Indexed by the enum ordinal, so the TFormaEmissao enumerators must keep this order: ordinal
    // 4 gives "6" and ordinal 6 gives "9".
    static const char *const kCodigos[] = {"1", "2", "3", "4", "6", "7", "9"};
    const int i = static_cast<int>(forma);
    // An empty result makes EscreveIde leave tpEmis out.
    if (forma == TFormaEmissao::feContingenciaNFCE && versao == 200)
        return {};
    return QString::fromLatin1(kCodigos[i]);
}

QString CodigoFinalidade(int versao, TFinalidade fin)
{
    const int i = static_cast<int>(fin);
    // This is the highest ordinal each layout accepts: 400 takes 0 to 5 (codes 1 to 6), 310 takes
    // 0 to 3 and 200 takes 0 to 2. For example, ordinal 4 in 310 returns empty and finNFe is
    // omitted.
    const int limite = versao == 400 ? 5 : versao == 310 ? 3 : 2;
    return i <= limite ? QString::number(i + 1) : QString();
}

template <int V>
QString Destino(Contexto<V> &c)
{
    TNotaFiscalEletronica &nota = c.nota;
    // An idDest of 1 or more set in the model takes precedence over the derived value.
    if (nota.Identificacao()->idDest() >= 1)
        return QString::number(nota.Identificacao()->idDest());
    const QString ufDest = nota.Destinatario()->enderDest()->UF();
    // For a foreign destination, only the first digit of the last item's CFOP decides: "5102"
    // gives "1" and "7101" gives "3". A note with no items has an empty CFOP and also gives "3".
    if (ufDest == u"EX") {
        const int n = nota.Produtos()->Count();
        const QString cfop = n > 0 ? nota.Produtos()->Items(n - 1)->CFOP().left(1) : QString();
        return cfop == u"5" || cfop == u"1" ? QStringLiteral("1") : QStringLiteral("3");
    }
    // Same emitter and destination UF gives "1"; different UFs give "2".
    return nota.Emitente()->enderEmit()->UF() == ufDest ? QStringLiteral("1") : QStringLiteral("2");
}

template <int V, class Ide>
void EscreveReferencias(Contexto<V> &c, const Ide &ide)
{
    // Adds one NFref node per model reference; each sub-group inside it is written only when its
    // own marker field is set.
    TLista<TNFref> *lista = c.nota.Identificacao()->NFref();
    for (int i = 0; i < lista->Count(); ++i) {
        const TNFref *ref = lista->Items(i);
        auto no = ide.NFref().Add();
        // Layout 200 always writes refNFe, even when it is empty; the other layouts write it only
        // when it is filled.
        if (V == 200 || !ref->refNFe().isEmpty())
            no.set_refNFe(ref->refNFe());
        // A nonzero cUF marks a refNF reference as present, and the same rule applies to refNFP
        // below.
        if (const TRefNF *nf = ref->RefNF(); nf->cUF() != 0) {
            auto r = no.refNF();
            r.set_cUF(QString::number(nf->cUF()));
            r.set_AAMM(nf->AAMM());
            r.set_CNPJ(nf->CNPJ());
            r.set_mod(nf->modelo());
            r.set_serie(QString::number(nf->serie()));
            r.set_nNF(QString::number(nf->nNF()));
        }
        if (const TRefNFP *p = ref->RefNFP(); p->cUF() != 0) {
            auto r = no.refNFP();
            r.set_cUF(QString::number(p->cUF()));
            r.set_AAMM(p->AAMM());
            // A document of fewer than 12 characters goes to CPF and any longer one goes to CNPJ.
            if (p->CNPJCPF().size() < 12)
                r.set_CPF(p->CNPJCPF());
            else
                r.set_CNPJ(p->CNPJCPF());
            r.set_IE(p->IE());
            r.set_mod(p->modelo());
            r.set_serie(QString::number(p->serie()));
            r.set_nNF(QString::number(p->nNF()));
        }
        // A refECF reference counts as present when its modelo is filled.
        if (const TRefECF *e = ref->RefECF(); !e->modelo().isEmpty()) {
            auto r = no.refECF();
            r.set_mod(e->modelo());
            r.set_nECF(e->nECF());
            r.set_nCOO(e->nCOO());
        }
        if constexpr (V == 400) {
            if (!ref->RefNFeSig().isEmpty())
                no.set_refNFeSig(ref->RefNFeSig());
        }
    }
}

bool PrevisaoEntrega(const TNotaFiscalEletronica &nota)
{
    const TIde *ide = nota.Identificacao();
    const TFinalidade fin = ide->finNFe();
    const TModalidadeFrete frete = nota.Frete()->modFrete();
    // True only when a delivery date is set, the model is "55", the purpose is normal or
    // devolution/return, and the freight mode is one of the three listed.
    return ide->dtPrevEntrega() != 0 && ide->modNF() == u"55"
           && (fin == TFinalidade::fnNormal || fin == TFinalidade::fnDevolucaoRetorno)
           && (frete == TModalidadeFrete::pcEmitente || frete == TModalidadeFrete::pcTerceito
               || frete == TModalidadeFrete::pcProprioRemetente);
}

} // namespace

template <int V>
void EscreveIde(Contexto<V> &c)
{
    TNotaFiscalEletronica &nota = c.nota;
    const TIde *m = nota.Identificacao();
    auto ide = c.infNFe().ide();
    ide.set_cUF(Num("cUF", m->cUF(), "00"));
    ide.set_cNF(Num("cNF", m->cNF(), "00000000"));
    ide.set_natOp(m->natOp());
    // indPag exists only in 200 and 310.
    if constexpr (V != 400)
        ide.set_indPag(QString::number(static_cast<int>(m->indPag())));
    ide.set_mod(m->modNF());
    ide.set_serie(Num("serie", m->serie(), "0"));
    ide.set_nNF(Num("nNF", m->nNF(), "0"));
    if constexpr (V == 200) {
        // Layout 200 writes dates only. Later layouts write UTC date-times using the note's time
        // zone and omit dhSaiEnt for NFC-e.
        ide.set_dEmi(Data(m->dhEmi()));
        if (m->dhSaiEnt() != 0)
            ide.set_dSaiEnt(Data(m->dhSaiEnt()));
    } else {
        ide.set_dhEmi(FormataDataHoraUTC(m->dhEmi(), nota.TimeZone()));
        if (m->dhSaiEnt() != 0 && !c.EhNFCe())
            ide.set_dhSaiEnt(FormataDataHoraUTC(m->dhSaiEnt(), nota.TimeZone()));
    }
    if constexpr (V == 400) {
        if (PrevisaoEntrega(nota))
            ide.set_dPrevEntrega(Data(m->dtPrevEntrega()));
    }
    // "1" for an outgoing note and "0" for every other type.
    ide.set_tpNF(m->tpNF() == TTipoNota::tnSaida ? QStringLiteral("1") : QStringLiteral("0"));
    if constexpr (V != 200)
        ide.set_idDest(Destino(c));
    ide.set_cMunFG(Num("cMunFG", m->cMunFG(), "0"));
    // In 200 the references follow cMunFG. The other layouts write them after the contingency
    // fields.
    if constexpr (V == 200)
        EscreveReferencias(c, ide);
    // "4" for NFC-e in 310 and 400; otherwise "1".
    ide.set_tpImp(V != 200 && c.EhNFCe() ? QStringLiteral("4") : QStringLiteral("1"));
    const QString tpEmis = CodigoEmissao(V, m->tpEmis());
    if (!tpEmis.isEmpty())
        ide.set_tpEmis(tpEmis);
    ide.set_cDV(QString::number(m->cDV()));
    bool homologacao = m->tpAmb() == TTipoAmbiente::taHomologacao;
    if constexpr (V == 400) {
        const QString raiz = c.raizCNPJAmbienteTeste;
        // In 400, a nonempty raizCNPJAmbienteTeste that equals the first 8 characters of the
        // emitter's CNPJ forces tpAmb "2" even when the model says production.
        homologacao = homologacao || (!raiz.isEmpty() && nota.Emitente()->CNPJ().left(8) == raiz);
    }
    ide.set_tpAmb(homologacao ? QStringLiteral("2") : QStringLiteral("1"));
    const QString finNFe = CodigoFinalidade(V, m->finNFe());
    if (!finNFe.isEmpty())
        ide.set_finNFe(finNFe);
    if constexpr (V == 400) {
        // The credit and debit types are written only when reform tags are enabled and the model
        // has a value.
        if (nota.GeraTagsReforma() && !m->tpNFCredito().isEmpty())
            ide.set_tpNFCredito(m->tpNFCredito());
        if (nota.GeraTagsReforma() && !m->tpNFDebito().isEmpty())
            ide.set_tpNFDebito(m->tpNFDebito());
    }
    if constexpr (V != 200) {
        ide.set_indFinal(m->indFinal());
        ide.set_indPres(m->indPres());
    }
    if constexpr (V == 400) {
        const QString pres = m->indPres().left(1);
        // indIntermed is written only for indPres starting with 2, 3, 4 or 9, and only when the
        // model's value is not -1.
        if ((pres == u"2" || pres == u"3" || pres == u"4" || pres == u"9") && m->indIntermed() != -1)
            ide.set_indIntermed(QString::number(m->indIntermed()));
    }
    ide.set_procEmi(QString::number(static_cast<int>(m->procEmi())));
    ide.set_verProc(m->verProc());
    // The code just decided stands for the read-back of tpEmis: reading an unwritten one would add it empty.
    if constexpr (V == 200) {
        // In 200, dhCont and xJust come from the model for codes 2, 3 and 4.
        if (tpEmis == u"2" || tpEmis == u"3" || tpEmis == u"4") {
            if (m->dhCont() != 0)
                ide.set_dhCont(DataHora(m->dhCont()));
            if (!m->xJust().isEmpty())
                ide.set_xJust(m->xJust());
        }
        // For 2, 4, 6 and 7 a blank xJust gets the fixed text and the current time goes to
        // horaContingencia, but dhCont is not written here. Code 3 with an empty model xJust ends
        // up with no justification.
        if (tpEmis == u"2" || tpEmis == u"4" || tpEmis == u"6" || tpEmis == u"7") {
            if (ide.xJust().trimmed().isEmpty()) {
                c.horaContingencia = DataHora(ToDateTime(AgoraLocal()));
                ide.set_xJust(kJustificativa);
            }
        }
    } else {
        static const QStringList kCodigos = {"2", "3", "4", "6", "7", "9"};
        if (kCodigos.contains(tpEmis)) {
            // Every code except "1" overwrites dhCont and xJust with the current moment and the
            // fixed text, ignoring the model's values. horaContingencia keeps the formatted string
            // read back from ide.
            ide.set_dhCont(FormataDataHoraUTC(ToDateTime(AgoraLocal()), nota.TimeZone()));
            c.horaContingencia = ide.dhCont();
            ide.set_xJust(kJustificativa);
        }
        EscreveReferencias(c, ide);
    }
    if constexpr (V == 400) {
        // gCompraGov is written only for a public body with a nonzero tpEnteGov.
        if (nota.EhOrgaoPublico() && m->gCompraGov()->tpEnteGov() != 0) {
            auto g = ide.gCompraGov();
            g.set_tpEnteGov(QString::number(m->gCompraGov()->tpEnteGov()));
            g.set_pRedutor(Num("pRedutor", m->gCompraGov()->pRedutor(), "0.00"));
            g.set_tpOperGov(QString::number(m->gCompraGov()->tpOperGov()));
        }
        // Adds at most one advance-payment reference.
        if (!m->gPagAntecipado()->refNFe().isEmpty())
            ide.gPagAntecipado().Add(m->gPagAntecipado()->refNFe());
    }
}

OMBREXA_ESCRITOR_INSTANCIA(EscreveIde)

} // namespace ombrexa::escritor
