#pragma once

// Internal to nfe/writer: the state of one write and the group writers, one template per group for the three
// layouts (V = 200, 310 or 400).

#include "nfe/layout200/procnfe_v200.h"
#include "nfe/layout310/procnfe_v310.h"
#include "nfe/layout400/procnfe_v400.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "platform/core/datetime.h"

#include <QString>
#include <functional>

namespace ombrexa::escritor {

template <int V>
struct Layout;
template <>
struct Layout<400> {
    using Proc = procNFe_v400::IXMLTNfeProc;
    static Proc Novo() { return procNFe_v400::NewNfeProc(); }
};
template <>
struct Layout<310> {
    using Proc = procNFe_v310::IXMLTNfeProc;
    static Proc Novo() { return procNFe_v310::NewNfeProc(); }
};
template <>
struct Layout<200> {
    using Proc = procNFe_v200::IXMLTNfeProc;
    static Proc Novo() { return procNFe_v200::NewNfeProc(); }
};

template <int V>
struct Contexto {
    typename Layout<V>::Proc proc;
    TNotaFiscalEletronica &nota;
    std::function<QString(const QString &, const QString &, const QString &)> unidadeExportacao;
    QString raizCNPJAmbienteTeste;
    // Contingency time that the text replacements insert before the fixed justification (2.00).
    QString horaContingencia;
    // 4.00: false on a credit or debit note with the reform groups; no ICMS, PIS or COFINS group is written then.
    bool tributosCorrentes = true;

    auto infNFe() const { return proc.NFe().infNFe(); }
    bool EhNFCe() const
    {
        const QString mod = nota.Identificacao()->modNF();
        return mod == u"65" || mod == u"59";
    }
};

// A number in a pattern of AplicaPadraoNumerico; a value that cannot be written raises EConvertError naming
// `elemento`.
QString Num(const char *elemento, double valor, const char *padrao);
QString Data(TDateTime valor);         // YYYY-MM-DD
QString DataHora(TDateTime valor);     // YYYY-MM-DDTHH:NN:SS, no offset
QString Limpo(const QString &texto);   // cleaned for an NF-e field, "&" turned into "e", trimmed
bool NaoZero(double valor);            // differs from zero by more than 0.001

// The replacements made on the finished text: the "-" placeholders of IE, cEAN, cEANTrib and CNPJ become empty
// elements and a zero pMVAST goes (any case of the tags); in contingency without dhCont (2.00) the remembered time
// goes before the fixed justification.
QString PosProcessa(QString texto, const QString &tpEmis, const QString &horaContingencia);

template <int V> void EscreveIde(Contexto<V> &c);
template <int V> void EscrevePartes(Contexto<V> &c);
template <int V> void EscreveItens(Contexto<V> &c);
template <int V> void EscreveTotais(Contexto<V> &c);
template <int V> void EscreveTransporte(Contexto<V> &c);
template <int V> void EscreveCobrancaPagamento(Contexto<V> &c);
// Intermediary, additional information with export, purchase and technical responsible.
template <int V> void EscreveFechamento(Contexto<V> &c);

} // namespace ombrexa::escritor

#define OMBREXA_ESCRITOR_INSTANCIA(F)                                                                              \
    template void F<200>(Contexto<200> &);                                                                         \
    template void F<310>(Contexto<310> &);                                                                         \
    template void F<400>(Contexto<400> &);
