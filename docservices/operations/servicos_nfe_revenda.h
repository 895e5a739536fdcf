#pragma once

#include <QDate>
#include <QString>

namespace ombrexa {

// The eight-digit CNPJ root of a company that may only ever reach the homologation services, even with its
// branches set to production (OMBREXA_NFE_RAIZ_CNPJ_HOMOLOGACAO; none by default).
QString RaizCnpjSomenteHomologacao();

// The key of the middleware probe: the state's code, the date as "yymm", the branch's CNPJ in 14 digits, a fixed
// NFC-e tail (model 65, series 871, number 9) and its check digit.
QString ChaveSondaNfce(int codigoUf, const QString &cnpj, const QDate &data);

// Whether a reply may be saved under this access key: 44 digits and nothing else, so a key can never name a
// file outside the folder of issued documents.
bool ChaveValidaParaArquivo(const QString &chave);

} // namespace ombrexa
