/*
 * Turns a TNotaFiscalEletronica into NF-e XML text for layout 2.00, 3.10 or 4.00. NotaToXML clears
 * the serializer's state and picks a NotaToXMLVnnn member by the note's version. That member
 * builds a Contexto around a fresh proc tree and calls escritor::Escreve, which runs the group
 * writers, takes the NFe element's text and applies PosProcessa. Any exception from a writer is
 * appended to FErroXML, and any error leaves the XML empty. The file also holds the formatting
 * helpers the group writers share.
 */
#include "nfe/writer/escritor.h"

#include "nfe/nfe_serializer.h"
#include "platform/core/exception.h"
#include "platform/core/padrao_numerico.h"
#include "util/texto.h"

#include <cmath>

namespace ombrexa {

namespace escritor {

QString Num(const char *elemento, double valor, const char *padrao)
{
    try {
        return AplicaPadraoNumerico(valor, QString::fromLatin1(padrao));
    } catch (const Exception &e) {
        // The rethrow prefixes the element name, so a failure reads as "elemento <name>: <original
        // message>".
        throw EConvertError(QStringLiteral("elemento %1: %2").arg(QString::fromLatin1(elemento), e.Message()));
    }
}

QString Data(TDateTime valor)
{
    return FromDateTime(valor).toString(QStringLiteral("yyyy-MM-dd"));
}

QString DataHora(TDateTime valor)
{
    return FromDateTime(valor).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString Limpo(const QString &texto)
{
    return RetiraCaracteresEspeciais(texto, QString(), false).trimmed();
}

bool NaoZero(double valor)
{
    // A tolerance, not an exact test: 0.0005 counts as zero, 0.002 does not.
    return std::fabs(valor) > 0.001;
}

namespace {

const QString kJustificativa = QStringLiteral("<xJust>Contingencia em funcao de problemas tecnico de internet</xJust>");

// The NFe element's text: its namespace was declared on nfeProc, which the text leaves out.
QString TextoNFe(const IXMLNode &nfe)
{
    QString texto = nfe.XML();
    const qsizetype fim = texto.indexOf(u'>');
    // Only the opening tag is searched for xmlns; position 4 is right after "<NFe", so
    // "<NFe><infNFe" becomes "<NFe xmlns=\"...\"><infNFe".
    if (texto.startsWith(u"<NFe") && fim > 0 && !texto.left(fim).contains(u"xmlns"))
        texto.insert(4, QStringLiteral(" xmlns=\"%1\"").arg(QString::fromLatin1(procNFe_v400::NFeNamespace)));
    return texto;
}

} // namespace

QString PosProcessa(QString texto, const QString &tpEmis, const QString &horaContingencia)
{
    texto.replace(QStringLiteral("<IE>-</IE>"), QStringLiteral("<IE></IE>"), Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<cEAN>-</cEAN>"), QStringLiteral("<cEAN></cEAN>"), Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<cEANTrib>-</cEANTrib>"), QStringLiteral("<cEANTrib></cEANTrib>"),
                  Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<pMVAST>0.00</pMVAST>"), QString(), Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<CNPJ>-</CNPJ>"), QStringLiteral("<CNPJ></CNPJ>"), Qt::CaseInsensitive);
    static const QStringList kContingencia = {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"),
                                              QStringLiteral("7")};
    // Runs only for tpEmis 2, 4, 6 or 7 and only when no dhCont is present yet. The time is
    // inserted where the exact fixed justification appears, in any letter case; without it the
    // text is unchanged.
    if (!texto.contains(u"<dhCont>") && kContingencia.contains(tpEmis))
        texto.replace(kJustificativa, QStringLiteral("<dhCont>") + horaContingencia + QStringLiteral("</dhCont>")
                                          + kJustificativa,
                      Qt::CaseInsensitive);
    return texto;
}

namespace {

template <int V>
QString Escreve(Contexto<V> &c)
{
    TNotaFiscalEletronica &nota = c.nota;
    // Any V other than 400 or 310 is written as "2.00".
    const char *versao = V == 400 ? "4.00" : V == 310 ? "3.10" : "2.00";
    c.proc.set_versao(QString::fromLatin1(versao));
    if constexpr (V == 400) {
        const TFinalidade fin = nota.Identificacao()->finNFe();
        // False only for a 4.00 note that generates reform tags and whose finality is credit or
        // debit.
        c.tributosCorrentes = !(nota.GeraTagsReforma()
                                && (fin == TFinalidade::fnCredito || fin == TFinalidade::fnDebito));
    }
    // This writes into the caller's note: 2.00 always forces model 55, while the other layouts
    // only fill an empty model.
    if (V == 200 || nota.Identificacao()->modNF().isEmpty())
        nota.Identificacao()->SetmodNF(QStringLiteral("55"));
    auto inf = c.infNFe();
    inf.set_versao(QString::fromLatin1(versao));
    inf.set_Id(QStringLiteral("NFe") + nota.ChaveDeAcesso());
    EscreveIde(c);
    EscrevePartes(c);
    EscreveItens(c);
    EscreveTotais(c);
    EscreveTransporte(c);
    EscreveCobrancaPagamento(c);
    EscreveFechamento(c);
    const QString texto = TextoNFe(c.proc.NFe());
    // tpEmis is read back from the tree the writers filled, not from the note.
    return PosProcessa(texto, c.proc.NFe().infNFe().ide().tpEmis(), c.horaContingencia);
}

} // namespace

} // namespace escritor

namespace {

template <int V>
bool Escreve(TNotaFiscalEletronica &nota, TNFeSerializer &serializer, const QString &raiz, QString &xml,
             QString &erro)
{
    xml.clear();
    try {
        // Each call starts with a new proc tree, a unit lookup that forwards to the serializer, an
        // empty contingency time and tributosCorrentes true.
        escritor::Contexto<V> c{escritor::Layout<V>::Novo(), nota,
                                [&serializer](const QString &cfop, const QString &ncm, const QString &unidade) {
                                    return serializer.RetornaUnidadeExportacao(cfop, ncm, unidade);
                                },
                                raiz, QString(), true};
        xml = escritor::Escreve(c);
    } catch (const Exception &e) {
        // Messages are appended, each after "\n\r", so erro must be cleared by the caller
        // beforehand.
        erro += QStringLiteral("\n\r") + e.Message();
    } catch (const std::exception &e) {
        erro += QStringLiteral("\n\r") + QString::fromLocal8Bit(e.what());
    }
    // An error already present in erro also empties the result.
    if (!erro.isEmpty())
        xml.clear();
    return erro.isEmpty();
}

} // namespace

bool TNFeSerializer::NotaToXMLV400()
{
    return Escreve<400>(*FNota, *this, FRaizCNPJAmbienteTeste, FXML, FErroXML);
}

bool TNFeSerializer::NotaToXMLV310()
{
    return Escreve<310>(*FNota, *this, FRaizCNPJAmbienteTeste, FXML, FErroXML);
}

bool TNFeSerializer::NotaToXMLV200()
{
    return Escreve<200>(*FNota, *this, FRaizCNPJAmbienteTeste, FXML, FErroXML);
}

bool TNFeSerializer::NotaToXML(TNotaFiscalEletronica &Nota, QString &Xml, QString &Erro)
{
    FNota = &Nota;
    // Clearing here keeps errors and text from an earlier call out of this one.
    FErroXML.clear();
    FXML.clear();
    bool ok = false;
    switch (Nota.Versao()) {
    case TVersao::tv400:
        ok = NotaToXMLV400();
        break;
    case TVersao::tv310:
        ok = NotaToXMLV310();
        break;
    case TVersao::tv200:
        ok = NotaToXMLV200();
        break;
    case TVersao::tv110:
    case TVersao::tv300:
        // Layouts 1.10 and 3.00 only set an error; ok stays false.
        FErroXML = QStringLiteral("\n\rO leiaute %1 da NF-e não tem gerador de XML; use 2.00, 3.10 ou 4.00")
                       .arg(Nota.Versao() == TVersao::tv110 ? QStringLiteral("1.10") : QStringLiteral("3.00"));
        break;
    }
    Erro = FErroXML;
    // On failure the caller gets an empty Xml even if FXML held partial text.
    Xml = ok ? FXML : QString();
    return ok;
}

} // namespace ombrexa
