#pragma once

#include <QString>
#include <QStringList>

// Hand-written NF-e documents of the layouts 3.10, 2.00 and 1.10 for the readers' tests: a valid skeleton whose parts
// each test replaces. Items are made with Det() of documento_teste.h.
struct DocumentoAnterior {
    QString versao;
    bool processado = true;
    QString id = QStringLiteral("NFe35170358716523000119550010000000301000000300");
    QString ide;
    QString emit = QStringLiteral("<emit><CNPJ>58716523000119</CNPJ><xNome>Fornecedor</xNome></emit>");
    QString dest = QStringLiteral("<dest><CNPJ>02536490000170</CNPJ><xNome>Concessionaria</xNome></dest>");
    QStringList dets;
    QString depois; // total, transp, cobr, infAdic
    QString protocolo;

    explicit DocumentoAnterior(const QString &versaoDoLeiaute);
    QString Texto() const;
};
