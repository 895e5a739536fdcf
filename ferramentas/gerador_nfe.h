#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace ombrexa {

// Demo and test NF-e 4.00 documents: an authorised nfeProc with one det per item, as suppliers send them.
struct TItemNotaDemo {
    QString cProd;
    QString xProd;
};

struct TNotaDemo {
    int cUF = 35;
    QDate emissao = QDate(2026, 11, 20);
    QString cnpjEmitente = QStringLiteral("34128745000152");
    QString cnpjDestinatario = QStringLiteral("11222333000181");
    int serie = 1;
    int nNF = 1;
    int cNF = 12345678;
    QList<TItemNotaDemo> itens;
};

// The 44-digit access key of the document, check digit included.
QString ChaveAcessoDemo(const TNotaDemo &nota);
QByteArray GeraXMLNFe(const TNotaDemo &nota);

} // namespace ombrexa
