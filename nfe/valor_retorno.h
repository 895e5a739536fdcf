#pragma once

#include "nfe/propriedade.h"

#include <QList>
#include <QString>

namespace ombrexa {

// One entry of the integrator's reconciliation reply. The spellings ValorReposta and IdReferenciaClient are the
// reply's own keys.
struct TRetornoIntegradorList {
    QString CodigoResposta;
    QString ValorReposta;
    int IdReferenciaClient = 0;
    int IdPagamento = 0;
    int IdFila = 0;
    QString Retorno;
    QString ValorParametro;
};

// The integrator's reconciliation reply, read from JSON by the fiscal services.
class TValorRetorno {
public:
    QList<TRetornoIntegradorList> RetornoIntegradorList;

    OMBREXA_PROP(QString, ID)
    OMBREXA_PROP(QString, chNFe)
    OMBREXA_PROP(QString, dhRetorno)
    OMBREXA_PROP(QString, nProt)
    OMBREXA_PROP(QString, cStat)
    OMBREXA_PROP(QString, xMotivo)
    OMBREXA_PROP(QString, xUrlDanfe)
    OMBREXA_PROP(QString, nCFe)
    OMBREXA_PROP(QString, nSerieSAT)
    OMBREXA_PROP(QString, Danfe)
    OMBREXA_PROP(QString, XmlCompactado)
};

} // namespace ombrexa
