#pragma once

#include <QString>

namespace ombrexa {

class TNotaFiscalEletronica;

// Print options of the system's own documents: a ";"-separated list of KEY=VALUE pairs carried in an obsCont.

// ImpPerDesc, ImpValDesc, ImpTotDesc and ImpDtHrSaida false, ImpCRT "N"; NaoImpIPIItem and TranspBranco stay.
void ReiniciaOpcoesImpressao(TNotaFiscalEletronica &nota);

// Applies every recognised pair (PDESC, VDESC, TDESC, VTRANSP, SEMIPI, IDHSAIDA, IMPCRT; exact case) to the note and
// appends it to ObsCont as (key, value). Other pieces are ignored.
void AplicaOpcoesImpressao(TNotaFiscalEletronica &nota, const QString &texto);

} // namespace ombrexa
