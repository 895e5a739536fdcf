#pragma once

#include "platform/core/datetime.h"

#include <QString>

namespace ombrexa {

// The conversions and the decoding the imports of downloaded documents use. None of them reads the machine's locale
// or switches a process-wide format: values and dates are read with fixed formats.

// One docZip: standard Base64 of a gzip stream, inflated and read as UTF-8 (the services send UTF-8 documents).
// Text that is not Base64, bytes that are not gzip and an empty content raise Exception.
QString DescompactaDocumentoDFe(const QString &docZip);

// A CT-e decimal: every "," dropped (a grouping mark), "." the decimal point; 0 when it is not a number.
double ConverteValorXML(const QString &valor);
// A summary's vNF: "." or "," the decimal point, no grouping; 0 when it is not a number.
double ConverteValorResumo(const QString &valor);
// An emission date-time "yyyy-mm-ddThh:nn:ss" followed by any zone, which is dropped; the clock's now
// (AgoraLocal) when the text does not read as one.
TDateTime ConverteDataHoraDFe(const QString &dhEmi);
// The calendar date of the first ten characters "yyyy-mm-dd"; today's date when they do not read as one.
TDateTime ConverteDataDFe(const QString &dhEmi);
// Whole numbers: 0 when the text is not one within the type's range. NSU values are 15-digit numbers.
qint64 NsuDFe(const QString &texto);
int InteiroDFe(const QString &texto);

// Test files of the CT-e download, off by default: while a setting names a file that exists, the CT-e distribution
// reads its reply from it (OMBREXA_CTE_RESPOSTA_TESTE) and each full CT-e of the batch from the other
// (OMBREXA_CTE_DOCUMENTO_TESTE), and the connector is not called for the reply. Code may set them too; an empty
// path turns the file off, and LimpaArquivosTesteCTe goes back to the environment.
struct TArquivosTesteCTe {
    QString Resposta;
    QString Documento;
};
TArquivosTesteCTe ArquivosTesteCTe();
void DefineArquivosTesteCTe(const TArquivosTesteCTe &arquivos);
void LimpaArquivosTesteCTe();

} // namespace ombrexa
