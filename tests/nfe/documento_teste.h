#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa {
class TNotaFiscalEletronica;
}

// Hand-written NF-e 4.00 documents for the reader's tests: a valid skeleton whose parts each test replaces.
struct DocumentoTeste {
    QString raiz = QStringLiteral("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">");
    QString id = QStringLiteral("NFe35250412345678000190550010000012311123456787");
    QString ide;
    QString emit = QStringLiteral("<emit><CNPJ>12345678000190</CNPJ><xNome>Fornecedor</xNome></emit>");
    QString dest = QStringLiteral("<dest><CNPJ>98765432000198</CNPJ><xNome>Concessionaria</xNome></dest>");
    QStringList dets;
    QString depois; // total, transp, cobr, infAdic, compra, retirada, entrega
    QString protocolo = QStringLiteral("<protNFe versao=\"4.00\"><infProt><dhRecbto>2025-04-10T14:31:05-03:00"
                                       "</dhRecbto><nProt>135250000000001</nProt></infProt></protNFe>");

    DocumentoTeste();
    QString Texto() const;
};

// One det with the given content of prod (after a product code and a description) and of imposto.
QString Det(const QString &prod, const QString &imposto = QString(), const QString &depoisDoImposto = QString());

// A file below the folder named by the environment variable, decoded as the update task decodes it.
QString ArquivoDecodificado(const char *variavel, const QString &caminho);

// Reads the text into the note; the answer and the error text as CarregaNotaDoXML gives them.
bool Le(const QString &xml, ombrexa::TNotaFiscalEletronica &nota, QString *erro = nullptr);
