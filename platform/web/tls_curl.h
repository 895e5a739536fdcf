#pragma once

#include <QByteArray>

typedef void CURL;

namespace ombrexa {

// Trusts the CA file named by *arquivo beside the system's store on this transfer (the array must live until the
// transfer ends).
void AcrescentaArquivoCA(CURL *curl, const QByteArray *arquivo);

} // namespace ombrexa
