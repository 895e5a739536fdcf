#pragma once

#include <QString>
#include <functional>

namespace ombrexa {

// The tax code of an operation and the CFOP of a sale, answered by the general server twin's rules of the tax
// codes (RetornaCodTributacao, RetornaCFO). The relief calculations reach them here; a test may put its own
// answers in.
using TRetornaCodTributacao = std::function<int(int empresa, int revenda, const QString &tipoTransacao,
                                                int codTributacao, int cliente, const QString &ncm,
                                                int indicadorPresenca)>;
using TRetornaCFO = std::function<int(int empresa, int revenda, const QString &uf, const QString &tipoTransacao,
                                      int cliente, int tributacao, const QString &tipoItem,
                                      const QString &ufForaMunicipio, const QString &ncm, int indicadorPresenca,
                                      double endClienteEmissaoNF)>;
void DefineRegrasCodTributacaoCFO(TRetornaCodTributacao codTributacao, TRetornaCFO cfo);
int ChamaRetornaCodTributacao(int empresa, int revenda, const QString &tipoTransacao, int codTributacao, int cliente,
                              const QString &ncm, int indicadorPresenca);
int ChamaRetornaCFO(int empresa, int revenda, const QString &uf, const QString &tipoTransacao, int cliente,
                    int tributacao, const QString &tipoItem, const QString &ufForaMunicipio, const QString &ncm,
                    int indicadorPresenca, double endClienteEmissaoNF);

} // namespace ombrexa
