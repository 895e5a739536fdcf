/*
 * Builds an NF-e document of an older layout as text, from replaceable string parts. The
 * constructor fills ide with the date element of its layout, one item and the protocol. Texto
 * joins the parts in order inside NFe and infNFe, and wraps them in nfeProc with the protocol when
 * processado is set.
 */
#include "documento_anterior.h"

#include "documento_teste.h"

DocumentoAnterior::DocumentoAnterior(const QString &versaoDoLeiaute) : versao(versaoDoLeiaute)
{
    // Layout 3.10 writes date-times with an offset; the older layouts a date in dEmi.
    const QString emissao = versao == u"3.10" ? QStringLiteral("<dhEmi>2017-03-15T18:10:30-03:00</dhEmi>")
                                              : QStringLiteral("<dEmi>2010-05-20</dEmi>");
    ide = QStringLiteral("<ide><cUF>35</cUF><cNF>00000030</cNF><natOp>Venda</natOp><indPag>1</indPag><mod>55</mod>"
                         "<serie>1</serie><nNF>30</nNF>")
          + emissao
          + QStringLiteral("<tpNF>1</tpNF><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV>"
                           "<tpAmb>1</tpAmb><finNFe>1</finNFe><procEmi>0</procEmi><verProc>1.0</verProc></ide>");
    // Det with an empty argument gives the skeleton its single item.
    dets << Det(QString());
    protocolo = QStringLiteral("<protNFe versao=\"%1\"><infProt><dhRecbto>2017-03-16T15:50:02-03:00</dhRecbto>"
                               "<nProt>135170001136476</nProt></infProt></protNFe>")
                    .arg(versao);
}

QString DocumentoAnterior::Texto() const
{
    const QString ns = QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    const QString nfe = QStringLiteral("<NFe%1><infNFe versao=\"%2\" Id=\"%3\">").arg(ns, versao, id) + ide + emit + dest
                        + dets.join(QString()) + depois + QStringLiteral("</infNFe></NFe>");
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // An unprocessed document is the bare NFe, without the protocol.
    if (!processado)
        return declaracao + nfe;
    return declaracao + QStringLiteral("<nfeProc versao=\"%1\"%2>").arg(versao, ns) + nfe + protocolo
           + QStringLiteral("</nfeProc>");
}
