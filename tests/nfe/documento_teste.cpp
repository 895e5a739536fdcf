/*
 * Builds the text of hand-written NF-e documents for the reader's tests, and wraps the reader and
 * the file decoder for them. The constructor fills ide and one default det. Texto() joins the
 * root, infNFe with its optional Id attribute, ide, emit, dest, every det, the tail text and the
 * protocol. Le hands back the reader's error text only when the caller asks for it.
 */
#include "documento_teste.h"

#include "nfe/nfe_serializer.h"
#include "nfe/texto_xml.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

DocumentoTeste::DocumentoTeste()
{
    ide = QStringLiteral("<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>Venda</natOp><mod>55</mod><serie>1</serie>"
                         "<nNF>1231</nNF><dhEmi>2025-04-10T14:30:00-03:00</dhEmi><tpNF>1</tpNF><tpEmis>1</tpEmis>"
                         "<cDV>7</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><procEmi>0</procEmi></ide>");
    // A det with an empty prod still gets the default product code and description from Det, so
    // the skeleton carries one complete item.
    dets << Det(QString());
}

QString DocumentoTeste::Texto() const
{
    // A null id leaves out the attribute altogether, while an empty but non-null id writes Id="".
    const QString atributoId = id.isNull() ? QString() : QStringLiteral(" Id=\"%1\"").arg(id);
    // The closing tag is always </nfeProc>, whatever raiz holds.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + raiz
           + QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\"%1>")
                 .arg(atributoId)
           + ide + emit + dest + dets.join(QString()) + depois + QStringLiteral("</infNFe></NFe>") + protocolo
           + QStringLiteral("</nfeProc>");
}

QString Det(const QString &prod, const QString &imposto, const QString &depoisDoImposto)
{
    // The defaults are added only when prod lacks the tag, so a test can replace either one
    // without a duplicate. For example, prod "<cProd>X</cProd>" gives
    // <xProd>Peca</xProd><cProd>X</cProd>.
    const QString inicio = prod.contains(u"<cProd>") ? QString() : QStringLiteral("<cProd>P1</cProd>");
    const QString descricao = prod.contains(u"<xProd>") ? QString() : QStringLiteral("<xProd>Peca</xProd>");
    return QStringLiteral("<det nItem=\"1\"><prod>") + inicio + descricao + prod + QStringLiteral("</prod><imposto>")
           + imposto + QStringLiteral("</imposto>") + depoisDoImposto + QStringLiteral("</det>");
}

bool Le(const QString &xml, ombrexa::TNotaFiscalEletronica &nota, QString *erro)
{
    QString texto;
    const bool ok = ombrexa::CarregaNotaDoXML(xml, nota, texto);
    // erro is optional, and the reader's text is copied out only when a pointer is given.
    if (erro)
        *erro = texto;
    return ok;
}

QString ArquivoDecodificado(const char *variavel, const QString &caminho)
{
    QFile f(QDir(qEnvironmentVariable(variavel)).filePath(caminho));
    // A failed open is a non-fatal expectation that names the path, so the function goes on and
    // still decodes whatever the read returns.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return ombrexa::DecodificaTextoXML(f.readAll());
}
