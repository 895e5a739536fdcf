/*
 * Produces demo NF-e documents as text from fixed templates. ChaveAcessoDemo lays the invoice
 * fields out as fixed-width digits and appends a check digit from CalculaDigitoModulo11.
 * GeraXMLNFe reuses that key as the Id, as the cDV source and as the protocol's chNFe, and inserts
 * one det per item built by Item. Every item is priced at 100.00 with 18.00 of ICMS, so the totals
 * depend only on the item count.
 */
#include "ferramentas/gerador_nfe.h"

#include "nfe/chave_acesso.h"

namespace ombrexa {

namespace {

// The ampersand is replaced first; doing it after the other two would turn the &lt; and &gt; just
// added into &amp;lt; and &amp;gt;. Quotes are left alone, since only element text passes through
// here.
QString Escapa(QString texto)
{
    return texto.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

// %1 is filled first with the position, then %2 and %3 together with the escaped code and
// description. The multi-argument arg does not rescan substituted text, so a % in a description
// stays literal.
QString Item(int n, const TItemNotaDemo &item)
{
    return QStringLiteral(
               "<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>SEM GTIN</cEAN><xProd>%3</xProd><NCM>87089990</NCM>"
               "<CFOP>5405</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>100.0000000000</vUnCom><vProd>100.00</vProd>"
               "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>100.0000000000</vUnTrib>"
               "<indTot>1</indTot></prod><imposto><vTotTrib>0.00</vTotTrib><ICMS><ICMS00><orig>0</orig><CST>00</CST>"
               "<modBC>3</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS00></ICMS>"
               "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto>"
               "</det>")
        .arg(n)
        .arg(Escapa(item.cProd), Escapa(item.xProd));
}

} // namespace

// Each field is zero-padded to a minimum width: cUF 35 gives "35", series 1 gives "001", number
// 1001 gives "000001001", and code 20000001 stays "20000001". A value longer than its width is not
// cut, which lengthens the key.
QString ChaveAcessoDemo(const TNotaDemo &nota)
{
    const QString semDigito = QStringLiteral("%1%2%3%4%5%6%7%8")
                                  .arg(nota.cUF, 2, 10, QLatin1Char('0'))
                                  .arg(nota.emissao.toString(QStringLiteral("yyMM")))
                                  .arg(FormataCNPJ(nota.cnpjEmitente))
                                  .arg(QStringLiteral("55"))
                                  .arg(nota.serie, 3, 10, QLatin1Char('0'))
                                  .arg(nota.nNF, 9, 10, QLatin1Char('0'))
                                  .arg(QStringLiteral("1"))
                                  .arg(nota.cNF, 8, 10, QLatin1Char('0'));
    return semDigito + CalculaDigitoModulo11(semDigito, 9, false);
}

// The first template's placeholders are filled before the item text is appended, and the totals
// template is filled on its own, so % markers inside item text are never taken as placeholders.
// Each arg replaces every occurrence of its number, which is how %6 fills both dates.
QByteArray GeraXMLNFe(const TNotaDemo &nota)
{
    const QString chave = ChaveAcessoDemo(nota);
    const QString data = nota.emissao.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T10:00:00-03:00");
    QString itens;
    for (int i = 0; i < nota.itens.size(); ++i)
        itens += Item(i + 1, nota.itens[i]);
    // Three items give vBC, vProd and vNF of 300.00 and vICMS of 54.00; an invoice without items
    // gets no det and 0.00 totals.
    const double total = 100.0 * static_cast<double>(nota.itens.size());
    const QString xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
            "<infNFe versao=\"4.00\" Id=\"NFe%1\"><ide><cUF>%2</cUF><cNF>%3</cNF><natOp>Venda de mercadoria</natOp>"
            "<mod>55</mod><serie>%4</serie><nNF>%5</nNF><dhEmi>%6</dhEmi><dhSaiEnt>%6</dhSaiEnt><tpNF>1</tpNF>"
            "<idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%7</cDV><tpAmb>1</tpAmb>"
            "<finNFe>1</finNFe><indFinal>0</indFinal><indPres>0</indPres><procEmi>0</procEmi><verProc>1.0</verProc></ide>"
            "<emit><CNPJ>%8</CNPJ><xNome>Fornecedor de Pecas Ltda</xNome><enderEmit><xLgr>Rua A</xLgr><nro>1</nro>"
            "<xBairro>Centro</xBairro><cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF><CEP>01001000</CEP>"
            "<cPais>1058</cPais><xPais>Brasil</xPais></enderEmit><IE>111111111111</IE><CRT>3</CRT></emit>"
            "<dest><CNPJ>%9</CNPJ><xNome>Concessionaria Demo Ltda</xNome><enderDest><xLgr>Av B</xLgr><nro>2</nro>"
            "<xBairro>Centro</xBairro><cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF><CEP>01002000</CEP>"
            "<cPais>1058</cPais><xPais>Brasil</xPais></enderDest><indIEDest>1</indIEDest><IE>222222222222</IE></dest>")
            .arg(chave)
            .arg(nota.cUF)
            .arg(nota.cNF, 8, 10, QLatin1Char('0'))
            .arg(nota.serie)
            .arg(nota.nNF)
            .arg(data)
            .arg(chave.right(1))
            .arg(nota.cnpjEmitente, nota.cnpjDestinatario) +
        itens +
        QStringLiteral(
            "<total><ICMSTot><vBC>%1</vBC><vICMS>%2</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
            "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>%1</vProd>"
            "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
            "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>%1</vNF>"
            "</ICMSTot></total><transp><modFrete>9</modFrete></transp><pag><detPag><tPag>90</tPag><vPag>0.00</vPag>"
            "</detPag></pag></infNFe></NFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE</verAplic>"
            "<chNFe>%3</chNFe><dhRecbto>%4</dhRecbto><nProt>135000000000001</nProt><digVal>AAAA</digVal><cStat>100</cStat>"
            "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>\n")
            .arg(QString::number(total, 'f', 2), QString::number(total * 0.18, 'f', 2), chave, data);
    return xml.toUtf8();
}

} // namespace ombrexa
