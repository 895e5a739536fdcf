/*
 * Writes the note's parties into infNFe: the issuer and the recipient, and, outside 2.00, also the
 * pickup and delivery places and the authorized documents. The call order in EscrevePartes matters
 * because later steps read back what earlier ones wrote. The 3.10 places take the issuer address
 * from the written emit, the recipient UF from the written dest, and indPres and idDest from the
 * ide already in the XML. The recipient step can also change the model: in homologation it empties
 * the recipient's IE.
 */
#include "nfe/writer/escritor.h"
#include "util/datas.h"
#include "util/formatacao.h"
#include "util/texto.h"

namespace ombrexa::escritor {

namespace {

const QString kNomeHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kCNPJHomologacao = QStringLiteral("99999999000191");

// enderEmit and enderDest. The phone, the country name and a zero country code are left out when empty: the
// schemas reject them empty.
template <int V, class End>
void EscreveEndereco(const End &no, const TEndereco &e)
{
    no.set_xLgr(Limpo(e.xLgr()));
    no.set_nro(e.nro());
    // Layout 2.00 always writes xCpl, even when empty; the other layouts write it only when it is
    // non-empty after Limpo.
    if (V == 200 || !Limpo(e.xCpl()).isEmpty())
        no.set_xCpl(Limpo(e.xCpl()));
    no.set_xBairro(Limpo(e.xBairro()));
    no.set_cMun(QString::number(e.cMun()));
    no.set_xMun(Limpo(e.xMun()));
    no.set_UF(e.UF());
    // The CEP is a number in the model and goes through the pattern "00000000", so 1234567 is
    // written as "01234567".
    no.set_CEP(Num("CEP", e.CEP(), "00000000"));
    if (e.cPais() != 0)
        no.set_cPais(QString::number(e.cPais()));
    if (!e.xPais().isEmpty())
        no.set_xPais(e.xPais());
    if (!e.fone().isEmpty())
        no.set_fone(e.fone());
}

template <int V>
void EscreveEmitente(Contexto<V> &c)
{
    const TEmitente *m = c.nota.Emitente();
    auto emit = c.infNFe().emit();
    emit.set_CNPJ(m->CNPJ());
    emit.set_xNome(Limpo(m->xNome()));
    if (!Limpo(m->xFant()).isEmpty())
        emit.set_xFant(Limpo(m->xFant()));
    EscreveEndereco<V>(emit.enderEmit(), *m->enderEmit());
    // IE and IEST are tested after trimming, so a value of blanks only is left out; IM, CNAE and
    // CRT are tested as they are.
    if (!m->IE().trimmed().isEmpty())
        emit.set_IE(m->IE());
    if (!m->IEST().trimmed().isEmpty())
        emit.set_IEST(m->IEST());
    if (!m->IM().isEmpty())
        emit.set_IM(m->IM());
    if (!m->CNAE().isEmpty())
        emit.set_CNAE(m->CNAE());
    if (!m->CRT().isEmpty())
        emit.set_CRT(m->CRT());
}

template <int V>
void EscreveDestinatario(Contexto<V> &c)
{
    TNotaFiscalEletronica &nota = c.nota;
    TDestinatario *m = nota.Destinatario();
    const bool homologacao = nota.Identificacao()->tpAmb() == TTipoAmbiente::taHomologacao;
    const bool exterior = m->enderDest()->UF() == u"EX";
    // Twelve or more characters counts as a CNPJ, so an 11-digit CPF goes to CPF; the places below
    // split at the same point.
    const bool cnpj = m->CNPJCPF().size() >= 12;
    const QString ie = RetiraFormatacao(m->IE());
    const bool isento = m->IE() == u"ISENTO";
    auto dest = c.infNFe().dest();
    if constexpr (V == 200) {
        // In 2.00, outside homologation, a domestic recipient gets its real document. Otherwise
        // CNPJ gets the fixed homologation number only for a domestic CNPJ recipient, and "-" for
        // a CPF or a foreign one.
        if (!homologacao && !exterior)
            cnpj ? dest.set_CNPJ(m->CNPJCPF()) : dest.set_CPF(m->CNPJCPF());
        else
            dest.set_CNPJ(homologacao && !exterior && cnpj ? kCNPJHomologacao : QStringLiteral("-"));
        dest.set_xNome(homologacao ? kNomeHomologacao : m->xNome());
        EscreveEndereco<V>(dest.enderDest(), *m->enderDest());
        // 2.00 always writes IE, as "-" in homologation or when the cleaned IE is empty.
        dest.set_IE(homologacao || ie.isEmpty() ? QStringLiteral("-") : ie);
        if (!m->ISUF().isEmpty())
            dest.set_ISUF(m->ISUF());
        return;
    } else {
        // It is computed up front because both the foreign branch and the homologation block at
        // the end use it. The id is cut to 20 characters before CompletaTexto is called with
        // length 20 and '0'.
        const QString estrangeiro = CompletaTexto(m->idEstrangeiro().left(20), 20, true, u'0');
        if (exterior)
            dest.set_idEstrangeiro(estrangeiro);
        else if (cnpj || homologacao)
            dest.set_CNPJ(m->CNPJCPF());
        else
            dest.set_CPF(m->CNPJCPF());
        dest.set_xNome(homologacao ? kNomeHomologacao : m->xNome());
        // Model 55 always carries enderDest; an NFC-e carries it only when its street is not
        // blank.
        if (nota.Identificacao()->modNF() == u"55" || (c.EhNFCe() && !Limpo(m->enderDest()->xLgr()).isEmpty()))
            EscreveEndereco<V>(dest.enderDest(), *m->enderDest());
        if (c.EhNFCe() || exterior) {
            dest.set_indIEDest(QStringLiteral("9"));
        } else if (!m->indIEDest().isEmpty()) {
            dest.set_indIEDest(m->indIEDest());
        } else {
            // From the IE the model holds on entry, in homologation too: a CPF recipient's IE is emptied only at
            // the end of this group, so a second write of the same note derives "9".
            dest.set_indIEDest(isento                ? QStringLiteral("2")
                               : m->IE().isEmpty()   ? QStringLiteral("9")
                                                     : QStringLiteral("1"));
            // A final consumer overrides only the derived value: IE "123" gives "1" above, then
            // indFinal "1" makes it "9". A value taken from the model is kept.
            if (nota.Identificacao()->indFinal() == u"1")
                dest.set_indIEDest(QStringLiteral("9"));
        }
        if (!c.EhNFCe()) {
            // IE needs a cleaned value that is non-empty and not ISENTO. Homologation further
            // limits it to a domestic CNPJ recipient, and in 4.00 also admits a rural producer
            // with any IE.
            bool escreve = !ie.isEmpty() && !isento;
            if (homologacao) {
                escreve = !exterior && cnpj && escreve;
                if constexpr (V == 400)
                    escreve = escreve || (m->TpFisProdRural() && !m->IE().isEmpty());
            }
            if (escreve)
                dest.set_IE(ie);
        }
        if (!m->ISUF().isEmpty())
            dest.set_ISUF(m->ISUF());
        if (!m->IM().isEmpty())
            dest.set_IM(m->IM());
        if (!m->Email().isEmpty())
            dest.set_email(m->Email());
        // This block runs last so its replacements win. A domestic CPF recipient, whose CPF was
        // written as CNPJ above, ends with the fixed CNPJ; a foreign one gets idEstrangeiro again.
        if (homologacao && !exterior && !cnpj) {
            dest.set_CNPJ(kCNPJHomologacao);
            if constexpr (V == 310)
                dest.set_indIEDest(QStringLiteral("9"));
            m->SetIE(QString());
        } else if (homologacao && exterior) {
            dest.set_idEstrangeiro(estrangeiro);
            m->SetIE(QString());
        }
    }
}

template <class No>
void EscreveLocal(const No &no, const TLocal &l)
{
    l.CpfCnpj().size() <= 11 ? no.set_CPF(l.CpfCnpj()) : no.set_CNPJ(l.CpfCnpj());
    if (!l.Nome().isEmpty())
        no.set_xNome(l.Nome());
    no.set_xLgr(l.Logradouro());
    no.set_nro(l.Numero());
    if (!Limpo(l.Complemento()).isEmpty())
        no.set_xCpl(Limpo(l.Complemento()));
    no.set_xBairro(l.Bairro());
    no.set_cMun(l.CodMunicipio());
    no.set_xMun(l.NomeMunicipio());
    no.set_UF(l.UF());
    // The CEP is written only when its trimmed text is numeric; otherwise it is left out.
    if (!l.CEP().isEmpty() && IsNumber(l.CEP().trimmed()))
        no.set_CEP(Num("CEP", l.CEP().trimmed().toInt(), "00000000"));
    if (!l.CodPais().isEmpty())
        no.set_cPais(l.CodPais());
    if (!l.NomePais().isEmpty())
        no.set_xPais(l.NomePais());
    if (!l.Telefone().isEmpty())
        no.set_fone(l.Telefone());
    if (!l.IE().isEmpty())
        no.set_IE(l.IE());
}

// 3.10: the place is the recipient's document with the issuer's address as written in emit.
template <class No, class Inf>
void EscreveLocalDoEmitente(const No &no, const Inf &inf, const TNotaFiscalEletronica &nota)
{
    const QString doc = nota.Destinatario()->CNPJCPF();
    doc.size() <= 11 ? no.set_CPF(doc) : no.set_CNPJ(doc);
    auto end = inf.emit().enderEmit();
    no.set_xLgr(end.xLgr());
    no.set_nro(end.nro());
    // The complement is read from the model because the written emit may not hold xCpl.
    if (!Limpo(nota.Emitente()->enderEmit()->xCpl()).isEmpty())
        no.set_xCpl(Limpo(nota.Emitente()->enderEmit()->xCpl()));
    no.set_xBairro(end.xBairro());
    no.set_cMun(end.cMun());
    no.set_xMun(end.xMun());
    no.set_UF(end.UF());
}

template <int V>
void EscreveLocais(Contexto<V> &c)
{
    TNotaFiscalEletronica &nota = c.nota;
    auto inf = c.infNFe();
    if constexpr (V == 400) {
        // 4.00 writes each place only when its document is filled, and never writes delivery for
        // an NFC-e.
        if (!nota.LocalRetirada()->CpfCnpj().isEmpty())
            EscreveLocal(inf.retirada(), *nota.LocalRetirada());
        if (!nota.LocalEntrega()->CpfCnpj().isEmpty() && !c.EhNFCe())
            EscreveLocal(inf.entrega(), *nota.LocalEntrega());
    } else if constexpr (V == 310) {
        auto ide = inf.ide();
        // Non-creating reads: an NFC-e without enderDest must not get an empty one here.
        const IXMLNode enderDest = inf.dest().FindChild(QStringLiteral("enderDest"));
        const IXMLNode uf = enderDest ? enderDest.FindChild(QStringLiteral("UF")) : IXMLNode();
        const QString ufDest = uf ? uf.Text() : QString();
        const bool presencial = ide.indPres() == u"1";
        const QString idDest = ide.idDest();
        // Example: an entry note with indPres "1", idDest "1" and a domestic recipient gets
        // retirada. A sale with indPres "1", idDest "1", issuer UF "SP" and recipient UF "RJ" gets
        // entrega.
        if (nota.Identificacao()->tpNF() == TTipoNota::tnEntrada && presencial && idDest == u"1" && ufDest != u"EX")
            EscreveLocalDoEmitente(inf.retirada(), inf, nota);
        else if (!c.EhNFCe() && presencial
                 && (idDest == u"2"
                     || (idDest == u"1" && inf.emit().enderEmit().UF() != ufDest && ufDest != u"EX")))
            EscreveLocalDoEmitente(inf.entrega(), inf, nota);
    }
}

} // namespace

template <int V>
void EscrevePartes(Contexto<V> &c)
{
    EscreveEmitente(c);
    EscreveDestinatario(c);
    if constexpr (V != 200) {
        EscreveLocais(c);
        // Each authorized document becomes one autXML entry: CPF up to eleven characters, CNPJ
        // beyond.
        TLista<TautXML> *aut = c.nota.AutXML();
        for (int i = 0; i < aut->Count(); ++i) {
            auto no = c.infNFe().autXML().Add();
            const QString doc = aut->Items(i)->CNPJCPF();
            doc.size() <= 11 ? no.set_CPF(doc) : no.set_CNPJ(doc);
        }
    }
}

OMBREXA_ESCRITOR_INSTANCIA(EscrevePartes)

} // namespace ombrexa::escritor
