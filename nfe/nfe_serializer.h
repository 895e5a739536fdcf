#pragma once

#include "platform/core/datetime.h"

#include <QHash>
#include <QString>

namespace ombrexa {

class TNotaFiscalEletronica;

// Reads NF-e XML text into a TNotaFiscalEletronica and writes one back (NotaToXML, defined by nfe/writer: its
// callers link ombrexa_nfe_writer). One serializer serves one document at a time.
//
// The answer of the reading operations is true when the whole document was read; false means the note is not
// complete (a malformed or unsupported document, a value that could not be taken, an access key that could not be
// built), and the error text then says so. Callers must not use the note of a false answer as a full document.
class TNFeSerializer {
public:
    // The export-unit table is loaded from `caminhoTabelaNT2016001` only when an export unit is first asked for.
    explicit TNFeSerializer(QString caminhoTabelaNT2016001 = CaminhoTabelaNT2016001());
    ~TNFeSerializer();
    TNFeSerializer(const TNFeSerializer &) = delete;
    TNFeSerializer &operator=(const TNFeSerializer &) = delete;

    // Chooses the reader by the `versao` written in the document's NFe element, fills `Nota` in place (lists are
    // appended to) and builds the access key when the document gave none. See the class comment for the answer.
    // A key that cannot be built (a non-digit among the fields of a document without Id) raises EConvertError,
    // leaving `Erro` as it was; what was read stays in the note.
    bool XMLToNota(const QString &Xml, TNotaFiscalEletronica &Nota, QString &Erro);

    // Writes the note as the text of its NFe element in the layout of `Nota.Versao()` (2.00, 3.10 or 4.00), the
    // NF-e namespace declared on NFe, no XML declaration. True means success (the opposite sense of XMLToNota): `Xml`
    // holds the whole text and `Erro` is empty. On any failure the answer is false, `Xml` is empty (never a partial
    // document) and `Erro` is "\n\r" followed by a Portuguese message naming the item and the element; layouts
    // 1.10 and 3.00 have no writer and are refused the same way. Numbers are written without the process locale, so
    // writers may run on several threads, one serializer each.
    //
    // The note is changed on purpose, as the document requires: an empty `modNF` becomes "55" (always "55" in
    // 2.00); the access key and `cDV` are built when empty; in homologation (4.00, 3.10) a recipient identified by
    // CPF or abroad loses its `IE`; in 4.00 `vTroco` is set, a change below one unit is taken off the last payment
    // and a rounding difference below 0.10 between the instalments and `vNF` goes to the last instalment. A second
    // write of the same note starts from those values and gives the same text.
    bool NotaToXML(TNotaFiscalEletronica &Nota, QString &Xml, QString &Erro);

    // The first eight digits of a CNPJ whose issuer always writes 4.00 documents for the test environment
    // (`tpAmb` 2). Empty by default: then only the note's own `tpAmb` counts.
    QString RaizCNPJAmbienteTeste() const { return FRaizCNPJAmbienteTeste; }
    void SetRaizCNPJAmbienteTeste(const QString &raiz) { FRaizCNPJAmbienteTeste = raiz; }

    // Export unit of an item for the writers: the unit of the NCM in "NT2016-001.csv" for export CFOPs, otherwise
    // `Unidade`. A table file that exists but cannot be read raises EInOutError.
    QString RetornaUnidadeExportacao(const QString &CFOP, const QString &NCM, const QString &Unidade);

    // "NT2016-001.csv" in the folder of the running program.
    static QString CaminhoTabelaNT2016001();

private:
    void XMLToNotaV400(const QString &Xml);
    void XMLToNotaV310(const QString &Xml);
    void XMLToNotaV200(const QString &Xml);
    void CarregaTabelaNT2016001();
    bool NotaToXMLV400();
    bool NotaToXMLV310();
    bool NotaToXMLV200();

    TNotaFiscalEletronica *FNota = nullptr;
    QString FErroXML;
    QString FXML;
    QString FRaizCNPJAmbienteTeste;
    QString FCaminhoTabela;
    bool FTabelaCarregada = false;
    QHash<QString, QString> NT2016001;
};

// Reads one document into a note the caller created; a fresh serializer per call. Never raises: every failure is
// a false answer with the error text in `Erro`.
bool CarregaNotaDoXML(const QString &Xml, TNotaFiscalEletronica &Nota, QString &Erro);

// The NCM -> export unit table of a file: the first line (header) skipped, every further line taken when it has
// exactly two ";"-separated fields, untrimmed; a later line replaces an earlier one with the same key. A missing
// file gives an empty table; a file that cannot be read raises EInOutError.
QHash<QString, QString> LeTabelaNT2016001(const QString &arquivo);

// NF-e UTC date-time text: YYYY-MM-DDTHH:NN:SS followed by the offset of `timeZone` hours ("-03:00", "+00:00").
QString FormataDataHoraUTC(TDateTime valor, int timeZone);

} // namespace ombrexa
