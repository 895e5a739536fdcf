#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace ombrexa::teste {

// One complaint of the schema validator: the line of the document (0 when the schema itself could not be read)
// and libxml2's message.
struct ErroXsd {
    int linha = 0;
    QString mensagem;
};

// Validates a document against an XSD file with libxml2, the network off: imports and includes resolve only as
// local files beside the schema. An empty list means the document is valid; a schema that cannot be read or a
// document that is not well formed gives errors too, never an empty list.
QList<ErroXsd> ValidaXsd(const QByteArray &documento, const QString &caminhoXsd);

// A schema of the published set copied into the repository (OMBREXA_SCHEMAS_DIR), e.g. "nfe-3.10/procNFe_v3.10.xsd".
QString EsquemaPublicado(const QString &relativo);

// The errors one per line as "linha N: mensagem", for failure messages.
QString Descreve(const QList<ErroXsd> &erros);

} // namespace ombrexa::teste
