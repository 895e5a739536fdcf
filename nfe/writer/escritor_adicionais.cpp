/*
 * Writes the closing groups of infNFe: the intermediary, the additional information with its
 * observations and process references, the export place, the purchase note and the technical
 * responsible. Each element is chosen at compile time by the layout number V. Values are read from
 * the note's TNotaFiscalEletronica, and most empty source fields are skipped. EscreveFechamento is
 * the entry point and writes in a fixed order. It calls EscreveInfAdic inside a try block, so any
 * Exception raised there comes back with its message prefixed by the section name.
 */
#include "nfe/writer/escritor.h"
#include "platform/core/exception.h"
#include "util/texto.h"

namespace ombrexa::escritor {

namespace {

// The observation field name that marks an entry as a payment. In layouts other than 200, such
// entries get numbered fields of their own instead of going into the options text.
const QString kPagamento = QStringLiteral("PAG");
const QString kOpcoes = QStringLiteral("OBSTAV");
const QString kRegistroDPEC = QStringLiteral("REGDPEC");
// In layout 400, payment entries after the ninth are dropped: the tenth PAG entry finds the
// counter at 9 and writes nothing.
constexpr int kMaximoPagamentos = 9;
// Width of each nProc chunk. A 120-character process number becomes three procRef entries of 55,
// 55 and 10 characters.
constexpr int kTamanhoProcesso = 55;

// Renders one observation as field=text; with the text passed through Limpo. Entries A/x and B/y
// concatenate to A=x;B=y; and the caller then chops the last semicolon.
QString ParOpcao(const TObsCont &o) { return o.xCampo() + u'=' + Limpo(o.xTexto()) + u';'; }

// Appends one entry to the given list node and fills its xCampo and xTexto.
template <class Lista>
void AdicionaObs(const Lista &lista, const QString &campo, const QString &texto)
{
    auto obs = lista.Add();
    obs.set_xCampo(campo);
    obs.set_xTexto(texto);
}

template <int V>
void EscreveInfAdic(Contexto<V> &c)
{
    TNotaFiscalEletronica &nota = c.nota;
    const TLista<TObsCont> &obsCont = *nota.ObsCont();
    // The infAdic group is created only when something from this test will go into it. The process
    // number counts only in layout 400, the one layout that writes procRef. RegDpec and ObsFisco
    // are not part of the test, so on their own they never open the group.
    const bool temAlgo = !nota.infAdFisco().isEmpty() || !nota.infCpl().isEmpty() || obsCont.Count() > 0
                         || (V == 400 && !nota.NProc().isEmpty());
    if (!temAlgo)
        return;
    auto inf = c.infNFe();
    auto adic = inf.infAdic();
    if (!nota.infAdFisco().isEmpty())
        adic.set_infAdFisco(V == 400 ? RetiraCaracteresEspeciais(nota.infAdFisco(), QString(), true).trimmed()
                                     : Limpo(nota.infAdFisco()));
    if (!nota.infCpl().isEmpty())
        adic.set_infCpl(Limpo(nota.infCpl()));

    if constexpr (V == 200) {
        // One obsCont in this layout: every entry, payments included, goes into the options text.
        QString opcoes;
        for (int i = 0; i < obsCont.Count(); ++i)
            opcoes += ParOpcao(*obsCont.Items(i));
        if (!opcoes.isEmpty()) {
            // Removes the trailing semicolon that ParOpcao leaves after the last pair.
            opcoes.chop(1);
            adic.obsCont().set_xCampo(kOpcoes);
            adic.obsCont().set_xTexto(opcoes);
        }
        // In layout 200 the DPEC registration goes to the single obsFisco, not to obsCont as in
        // the other layouts.
        if (!nota.RegDpec().isEmpty()) {
            adic.obsFisco().set_xCampo(kRegistroDPEC);
            adic.obsFisco().set_xTexto(nota.RegDpec());
        }
    } else {
        QString opcoes;
        if constexpr (V == 400) {
            // Counts the payments actually written, so their fields run PAG1, PAG2, ... in the
            // order met, whatever their position among the other observations.
            int pagamentos = 0;
            for (int i = 0; i < obsCont.Count(); ++i) {
                const TObsCont &o = *obsCont.Items(i);
                if (o.xCampo() != kPagamento)
                    opcoes += ParOpcao(o);
                else if (pagamentos < kMaximoPagamentos)
                    AdicionaObs(adic.obsCont(), kPagamento + QString::number(++pagamentos), Limpo(o.xTexto()));
            }
            // chop on an empty text leaves it empty, so a note whose entries are all payments
            // writes no options observation.
            opcoes.chop(1);
            if (!opcoes.isEmpty())
                AdicionaObs(adic.obsCont(), kOpcoes, opcoes);
        } else {
            for (int i = 0; i < obsCont.Count(); ++i)
                if (obsCont.Items(i)->xCampo() != kPagamento)
                    opcoes += ParOpcao(*obsCont.Items(i));
            opcoes.chop(1);
            // The schema wants at least one character in xTexto: no options, no observation.
            if (!opcoes.isEmpty())
                AdicionaObs(adic.obsCont(), kOpcoes, opcoes);
            // Payments are written after the options entry and take their list index as suffix: a
            // payment third in the list becomes PAG2, and a payment first in the list would be
            // PAG0.
            for (int i = 0; i < obsCont.Count(); ++i)
                if (obsCont.Items(i)->xCampo() == kPagamento)
                    AdicionaObs(adic.obsCont(), kPagamento + QString::number(i), Limpo(obsCont.Items(i)->xTexto()));
        }
        if (!nota.RegDpec().isEmpty())
            AdicionaObs(adic.obsCont(), kRegistroDPEC, nota.RegDpec());
    }

    // Layout 200 names the boarding place UFEmbarq and xLocEmbarq; the other layouts write the
    // same two note values as UFSaidaPais and xLocExporta.
    const TExporta &exp = *nota.Exporta();
    if constexpr (V == 200) {
        if (!exp.UFEmbarq().isEmpty())
            inf.exporta().set_UFEmbarq(exp.UFEmbarq());
        if (!exp.xLocEmbarq().isEmpty())
            inf.exporta().set_xLocEmbarq(exp.xLocEmbarq());
    } else {
        if (!exp.UFEmbarq().isEmpty())
            inf.exporta().set_UFSaidaPais(exp.UFEmbarq());
        if (!exp.xLocEmbarq().isEmpty())
            inf.exporta().set_xLocExporta(exp.xLocEmbarq());
    }

    if constexpr (V == 400) {
        // Fiscal observations are copied as they are, without Limpo.
        const TLista<TObsFisco> &obsFisco = *nota.ObsFisco();
        for (int i = 0; i < obsFisco.Count(); ++i)
            AdicionaObs(adic.obsFisco(), obsFisco.Items(i)->xCampo(), obsFisco.Items(i)->xTexto());
        const QString processo = nota.NProc();
        // Every chunk repeats the same indProc and, when set, the same tpAto. An empty process
        // number writes no procRef.
        for (qsizetype ini = 0; ini < processo.size(); ini += kTamanhoProcesso) {
            auto ref = adic.procRef().Add();
            ref.set_nProc(processo.mid(ini, kTamanhoProcesso));
            ref.set_indProc(QString::number(nota.IndProc()));
            if (!nota.TpAto().isEmpty())
                ref.set_tpAto(nota.TpAto());
        }
    }
}

} // namespace

// Writes in this order: the intermediary (layout 400), the additional information, the purchase
// note (not in 200) and the technical responsible (layout 400).
template <int V>
void EscreveFechamento(Contexto<V> &c)
{
    TNotaFiscalEletronica &nota = c.nota;
    auto inf = c.infNFe();
    if constexpr (V == 400) {
        const TLista<TInfIntermed> &intermed = *nota.InfIntermed();
        // The intermediary is written only when the note's indIntermed is 1. With no entries in
        // the list, the group is not touched.
        if (nota.Identificacao()->indIntermed() == 1) {
            // One element: each entry overwrites the previous one, so the last intermediary stands.
            for (int i = 0; i < intermed.Count(); ++i) {
                inf.infIntermed().set_CNPJ(intermed.Items(i)->CNPJ());
                inf.infIntermed().set_idCadIntTran(intermed.Items(i)->idCadIntTran());
            }
        }
    }
    // Any Exception from the additional information is rethrown with the section name before the
    // original message, so the caller sees where it failed.
    try {
        EscreveInfAdic(c);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Informações adicionais: %1").arg(e.Message()));
    }
    // xNEmp goes under compra in every layout except 200.
    if constexpr (V != 200) {
        if (!nota.xNEmp().isEmpty())
            inf.compra().set_xNEmp(nota.xNEmp());
    }
    if constexpr (V == 400) {
        const TRespTec &resp = *nota.RespTecnico();
        // The schema requires the CNPJ: a note without a technical responsible gets no group.
        if (!resp.CNPJ().isEmpty()) {
            auto g = inf.infRespTec();
            g.set_CNPJ(resp.CNPJ());
            g.set_xContato(resp.XContato());
            g.set_email(resp.Email());
            g.set_fone(resp.Fone());
            // idCSRT and hashCSRT are written together. hashCSRT receives the value of resp.CSRT()
            // as it is; this code does no hashing.
            if (!resp.IdCSRT().isEmpty()) {
                g.set_idCSRT(resp.IdCSRT());
                g.set_hashCSRT(resp.CSRT());
            }
        }
    }
}

OMBREXA_ESCRITOR_INSTANCIA(EscreveFechamento)

} // namespace ombrexa::escritor
