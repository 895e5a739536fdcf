// Item readers of layout 4.00: product groups and taxes.

#include "documento_teste.h"

#include "nfe/nota_fiscal_eletronica.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Converts a QString to std::string so that expectations can compare against string literals and
// gtest prints readable values on failure.
std::string S(const QString &s) { return s.toStdString(); }

// Reads a document whose only item is `det` and returns that item (the note stays alive with the fixture).
class ItemLido {
public:
    // Builds a DocumentoTeste whose det list holds just `det`, keeping the fixture's other
    // defaults, and reads it into m_nota. A read failure is recorded with the reader's error text
    // but does not stop the test, so the accessors below still run afterwards.
    explicit ItemLido(const QString &det)
    {
        DocumentoTeste doc;
        // Replacing the whole list, rather than appending to it, makes Items(0) refer to this det.
        doc.dets = QStringList{det};
        QString erro;
        // Le fills m_nota in place and reports the reason for a failure through erro, which is
        // streamed into the failure message.
        m_ok = Le(doc.Texto(), m_nota, &erro);
        EXPECT_TRUE(m_ok) << S(erro);
    }
    // Lets a test write item->xProd() for the first and only product. The pointer belongs to
    // m_nota, so it is valid only while this ItemLido lives.
    const TProduto *operator->() const { return m_nota.Produtos()->Items(0); }
    // Shortcut to the tax group of the single item, used by tests that check IPI, PIS, COFINS, II,
    // ISSQN and the reform groups.
    const TImposto *Imposto() const { return m_nota.Produtos()->Items(0)->Imposto(); }
    // Shortcut one level deeper, to the ICMS group inside the item's taxes.
    const TIcms *ICMS() const { return Imposto()->ICMS(); }

private:
    // Owns every item and tax object that the accessors return. It is held by value so those
    // pointers stay valid for the fixture's lifetime.
    TNotaFiscalEletronica m_nota;
    // Holds the result of Le. It starts false until the constructor has read the document.
    bool m_ok = false;
};

// Wraps a single ICMS group, such as ICMS00 or ICMSSN101, in the outer ICMS element. The ICMS
// tests pass the result as Det's second argument.
QString ICMS(const QString &grupo) { return QStringLiteral("<ICMS>") + grupo + QStringLiteral("</ICMS>"); }

} // namespace

// Three dets are read back in document order. The second det has a product code made only of
// blanks, and it still occupies its own slot without shifting the third.
TEST(LeitorItens, EveryDetKeepsItsPosition)
{
    DocumentoTeste doc;
    doc.dets = QStringList{Det(u"<cProd>A1</cProd><xProd>Primeiro</xProd>"_qs),
                           Det(u"<cProd>  </cProd><xProd>Segundo sem codigo</xProd>"_qs),
                           Det(u"<cProd>A3</cProd><xProd>Terceiro</xProd>"_qs)};
    TNotaFiscalEletronica nota;
    // This is a fatal assertion, so the Items() calls below are never reached on a note that
    // failed to read.
    ASSERT_TRUE(Le(doc.Texto(), nota));
    ASSERT_EQ(nota.Produtos()->Count(), 3);
    EXPECT_EQ(S(nota.Produtos()->Items(0)->xProd()), "Primeiro");
    EXPECT_EQ(S(nota.Produtos()->Items(1)->xProd()), "Segundo sem codigo");
    // A cProd made only of blanks is expected to read back as an empty string.
    EXPECT_EQ(S(nota.Produtos()->Items(1)->cProd()), "");
    EXPECT_EQ(S(nota.Produtos()->Items(2)->xProd()), "Terceiro");
}

// A document with no det at all still reads successfully. The product list is then empty, so zero
// items is not an error.
TEST(LeitorItens, DocumentWithoutItems)
{
    DocumentoTeste doc;
    doc.dets.clear();
    TNotaFiscalEletronica nota;
    ASSERT_TRUE(Le(doc.Texto(), nota));
    EXPECT_EQ(nota.Produtos()->Count(), 0);
}

TEST(LeitorItens, ProductValues)
{
    // One det exercises several conversions together. It has an escaped ampersand in two fields, a
    // 10-digit NCM, a decimal comma in vProd, dot decimals elsewhere, and no indTot.
    ItemLido item(Det(u"<xProd>Oleo &amp; filtro</xProd><NCM>8421230000</NCM><qCom>1.5000</qCom>"
                      "<vProd>10,50</vProd><vUnCom>7.00</vUnCom><indEscala>N</indEscala><CFOP>5405</CFOP>"
                      "<xPed>Ped&amp;1</xPed><nItemPed>3</nItemPed><nFCI>ABC</nFCI>"_qs));
    // The escaped ampersand in xProd is expected to come back as "e", not "&". The same holds in
    // xPed below, where "Ped&amp;1" reads as "Pede1".
    EXPECT_EQ(S(item->xProd()), "Oleo e filtro");
    // Only the first 8 characters of the NCM are kept. For example, "8421230000" reads as
    // "84212300".
    EXPECT_EQ(S(item->NCM()), "84212300");
    EXPECT_DOUBLE_EQ(item->qCom(), 1.5);
    EXPECT_DOUBLE_EQ(item->vProd(), 0); // a decimal comma is not a number here
    EXPECT_DOUBLE_EQ(item->vUnCom(), 7);
    // When indTot is missing the reader yields 1. The second fixture below shows that an explicit
    // 0 is kept as 0.
    EXPECT_EQ(item->indTot(), 1); // absent
    // An indEscala of "N" is expected to make IndicadorEscala() true.
    EXPECT_TRUE(item->IndicadorEscala());
    EXPECT_EQ(S(item->CFOP()), "5405");
    EXPECT_EQ(S(item->xPed()), "Pede1");
    EXPECT_EQ(S(item->nItemPed()), "3");
    EXPECT_EQ(S(item->nFCI()), "ABC");

    ItemLido zero(Det(u"<indTot>0</indTot>"_qs));
    EXPECT_EQ(zero->indTot(), 0);
}

TEST(LeitorItens, ImportDeclarationFirstOnly)
{
    // Template for one import declaration: %1 is nDI, %2 is dDI and %3 is the first addition's
    // nAdicao. Each declaration carries two adi elements, the second with nAdicao 99.
    const QString di = u"<DI><nDI>%1</nDI><dDI>%2</dDI><xLocDesemb>Santos</xLocDesemb><UFDesemb>SP</UFDesemb>"
                       "<dDesemb>2024-03-16</dDesemb><cExportador>EX</cExportador>"
                       "<adi><nAdicao>%3</nAdicao><nSeqAdic>1</nSeqAdic><cFabricante>F</cFabricante>"
                       "<vDescDI>1.25</vDescDI></adi><adi><nAdicao>99</nAdicao></adi></DI>"_qs;
    // The det holds two declarations, D1 and D2. Only the first one is kept, and within it only
    // the first addition, so nAdicao is 7 and not 8 or 99.
    ItemLido item(Det(di.arg("D1", "2024-03-15", "7") + di.arg("D2", "2024-03-20", "8")));
    EXPECT_EQ(S(item->DI()->nDI()), "D1");
    // Dates are compared as the double that ToDateTime produces for the calendar day.
    EXPECT_DOUBLE_EQ(item->DI()->dDI(), ToDateTime(QDate(2024, 3, 15)));
    EXPECT_DOUBLE_EQ(item->DI()->dDesemb(), ToDateTime(QDate(2024, 3, 16)));
    EXPECT_EQ(item->DI()->nAdicao(), 7);
    EXPECT_DOUBLE_EQ(item->DI()->vDescDI(), 1.25);

    // A day that does not exist (February 30) and an empty date both read as 0 instead of failing
    // the item.
    ItemLido invalida(Det(di.arg("D1", "2024-02-30", "7")));
    EXPECT_DOUBLE_EQ(invalida->DI()->dDI(), 0);
    ItemLido vazia(Det(di.arg("D1", "", "7")));
    EXPECT_DOUBLE_EQ(vazia->DI()->dDI(), 0);
}

// The second item's declaration has no adi element. That makes the whole read fail with a generic
// message, yet the note keeps the item that was completed before it.
TEST(LeitorItens, ImportDeclarationWithoutAdditionFailsTheDocument)
{
    DocumentoTeste doc;
    doc.dets = QStringList{Det(u"<cProd>A1</cProd>"_qs), Det(u"<DI><nDI>D1</nDI></DI>"_qs)};
    TNotaFiscalEletronica nota;
    QString erro;
    EXPECT_FALSE(Le(doc.Texto(), nota, &erro));
    EXPECT_EQ(S(erro), "Erro ao montar Nota");
    EXPECT_EQ(nota.Produtos()->Count(), 1); // the item under construction never reaches the list
}

TEST(LeitorItens, VehicleFuelAndCredit)
{
    // With no veicProd element, tpOp holds toOutros.
    ItemLido sem(Det(QString()));
    EXPECT_EQ(sem->veicProd()->tpOp(), TTipoOperacaoVeic::toOutros);

    // Vehicle data, a fuel code and two credit groups are read together. Here tpOp 2 maps to
    // toFaturamentoDireto, cilin is stored as text under CM3, and CMT is stored as text under CMKG
    // exactly as written ("3.5000"). Only the first gCred is read.
    ItemLido veiculo(Det(u"<veicProd><tpOp>2</tpOp><chassi>9BWZZZ</chassi><xCor>Prata &amp; preto</xCor>"
                         "<cilin>1598</cilin><CMT>3.5000</CMT><anoMod>2025</anoMod><tpVeic>6</tpVeic>"
                         "<lota>5</lota></veicProd><comb><cProdANP>210203001</cProdANP></comb>"
                         "<gCred><cCredPresumido>RS1</cCredPresumido><pCredPresumido>3</pCredPresumido></gCred>"
                         "<gCred><cCredPresumido>RS2</cCredPresumido></gCred>"_qs));
    EXPECT_EQ(veiculo->veicProd()->tpOp(), TTipoOperacaoVeic::toFaturamentoDireto);
    EXPECT_EQ(S(veiculo->veicProd()->chassi()), "9BWZZZ");
    EXPECT_EQ(S(veiculo->veicProd()->xCor()), "Prata e preto");
    EXPECT_EQ(S(veiculo->veicProd()->CM3()), "1598");
    EXPECT_EQ(S(veiculo->veicProd()->CMKG()), "3.5000");
    EXPECT_EQ(veiculo->veicProd()->anoMod(), 2025);
    EXPECT_EQ(veiculo->veicProd()->tpVeic(), 6);
    EXPECT_EQ(veiculo->veicProd()->lota(), 5);
    EXPECT_EQ(S(veiculo->cProdANP()), "210203001");
    EXPECT_EQ(S(veiculo->CCredPresumido()), "RS1");
    EXPECT_DOUBLE_EQ(veiculo->PCredPresumido(), 3);

    // A tpOp of 7 maps to toVendaConcessionaria, and an empty cProdANP stays empty.
    ItemLido outro(Det(u"<veicProd><tpOp>7</tpOp></veicProd><comb><cProdANP></cProdANP></comb>"_qs));
    EXPECT_EQ(outro->veicProd()->tpOp(), TTipoOperacaoVeic::toVendaConcessionaria);
    EXPECT_EQ(S(outro->cProdANP()), "");
}

TEST(LeitorItens, ReturnedTaxNotesAndItemValue)
{
    // The third argument of Det carries the content that follows the tax group: impostoDevol,
    // infAdProd and vItem.
    ItemLido item(Det(QString(), QString(),
                      u"<impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>12.34</vIPIDevol></IPI></impostoDevol>"
                      "<infAdProd>Lote 1.5, 10% &amp; mais</infAdProd><vItem>99.90</vItem>"_qs));
    EXPECT_DOUBLE_EQ(item->ImpostoDevolvido()->pDevol(), 50);
    EXPECT_DOUBLE_EQ(item->ImpostoDevolvido()->vIPIDevol(), 12.34);
    // Commas, dots and the percent sign in infAdProd are kept as written. Only the escaped
    // ampersand becomes "e".
    EXPECT_EQ(S(item->infAdProd()), "Lote 1.5, 10% e mais");
    EXPECT_DOUBLE_EQ(item->vItem(), 99.9);

    // Notes that cannot be read as one text are dropped and the item goes on.
    ItemLido estranho(Det(QString(), QString(), u"<infAdProd>a<b/>c</infAdProd><vItem><x/></vItem>"_qs));
    // Both infAdProd and vItem contain a child element here. The note text reads as empty and the
    // value reads as 0.
    EXPECT_EQ(S(estranho->infAdProd()), "");
    EXPECT_DOUBLE_EQ(estranho->vItem(), 0);
}

// Table of ICMS groups pinning, for each group, the CST (or CSOSN) text, orig, modBC and modBCST
// the reader produces. When a group is not read at all, the enums keep miMargemValorAgregado and
// msPrecoTabelado and both strings stay empty.
TEST(LeitorItens, ICMSGroups)
{
    using M = TModDetBaseCalculoICMS;
    using B = TModDetBaseCalculoICMSST;
    // One case per ICMS group. nome labels failures, grupo is the inner group XML, and the other
    // fields are the expected readings. For CSOSN groups, cst holds the CSOSN.
    struct Caso {
        const char *nome;
        QString grupo;
        const char *cst;
        const char *orig;
        M modBC;
        B modBCST;
    };
    // Some rows pin defaults that depend on the group. In ICMS00, modBC "01" and a missing modBC
    // both give miValorOperacao, while "0" gives miMargemValorAgregado. A missing modBCST gives
    // msValorOperacao in ICMS10, msPauta in ICMS70 and ICMS90, and msPrecoTabelado in ICMS00. A
    // CST of blanks discards the whole group, orig included, but a CST with a leading blank is
    // kept verbatim.
    const Caso casos[] = {
        {"ICMS00 modBC 3", u"<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC></ICMS00>"_qs, "00", "0",
         M::miValorOperacao, B::msPrecoTabelado},
        {"ICMS00 without modBC", u"<ICMS00><orig>1</orig><CST>00</CST></ICMS00>"_qs, "00", "1", M::miValorOperacao,
         B::msPrecoTabelado},
        {"ICMS00 modBC 0", u"<ICMS00><orig>0</orig><CST>00</CST><modBC>0</modBC></ICMS00>"_qs, "00", "0",
         M::miMargemValorAgregado, B::msPrecoTabelado},
        {"ICMS00 modBC 01", u"<ICMS00><orig>0</orig><CST>00</CST><modBC>01</modBC></ICMS00>"_qs, "00", "0",
         M::miValorOperacao, B::msPrecoTabelado},
        {"ICMS10 modBCST 6", u"<ICMS10><orig>0</orig><CST>10</CST><modBC>2</modBC><modBCST>6</modBCST></ICMS10>"_qs,
         "10", "0", M::miPrecoTabelado, B::msValorOperacao},
        {"ICMS10 without modBCST", u"<ICMS10><orig>0</orig><CST>10</CST></ICMS10>"_qs, "10", "0",
         M::miValorOperacao, B::msValorOperacao},
        {"ICMSPart modBCST 3", u"<ICMSPart><orig>0</orig><CST>90</CST><modBCST>3</modBCST></ICMSPart>"_qs, "90",
         "0", M::miValorOperacao, B::msListaNeutra},
        {"ICMS30 modBCST 4", u"<ICMS30><orig>0</orig><CST>30</CST><modBCST>4</modBCST></ICMS30>"_qs, "30", "0",
         M::miMargemValorAgregado, B::msMargemValorAgregado},
        {"ICMS70 modBCST 5", u"<ICMS70><orig>0</orig><CST>70</CST><modBC>1</modBC><modBCST>5</modBCST></ICMS70>"_qs,
         "70", "0", M::miPauta, B::msPauta},
        {"ICMS70 modBCST 6", u"<ICMS70><orig>0</orig><CST>70</CST><modBCST>6</modBCST></ICMS70>"_qs, "70", "0",
         M::miValorOperacao, B::msValorOperacao},
        {"ICMS70 without modBCST", u"<ICMS70><orig>0</orig><CST>70</CST></ICMS70>"_qs, "70", "0",
         M::miValorOperacao, B::msPauta},
        {"ICMS90 modBCST 0", u"<ICMS90><orig>0</orig><CST>90</CST><modBCST>0</modBCST></ICMS90>"_qs, "90", "0",
         M::miValorOperacao, B::msPrecoTabelado},
        {"ICMS90 without modBCST", u"<ICMS90><orig>0</orig><CST>90</CST></ICMS90>"_qs, "90", "0",
         M::miValorOperacao, B::msPauta},
        {"ICMSSN201 modBCST 4",
         u"<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>4</modBCST></ICMSSN201>"_qs, "201", "0",
         M::miMargemValorAgregado, B::msMargemValorAgregado},
        {"ICMSSN201 modBCST 1",
         u"<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>1</modBCST></ICMSSN201>"_qs, "201", "0",
         M::miMargemValorAgregado, B::msListaNegativa},
        {"ICMSSN202 modBCST 2",
         u"<ICMSSN202><orig>2</orig><CSOSN>202</CSOSN><modBCST>2</modBCST></ICMSSN202>"_qs, "202", "2",
         M::miMargemValorAgregado, B::msListaPositiva},
        {"ICMSSN900 modBC and modBCST",
         u"<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>2</modBC><modBCST>1</modBCST></ICMSSN900>"_qs, "900",
         "0", M::miPrecoTabelado, B::msListaNegativa},
        {"ICMSSN102", u"<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"_qs, "102", "0",
         M::miMargemValorAgregado, B::msPrecoTabelado},
        {"ICMS61 not read", u"<ICMS61><orig>0</orig><CST>61</CST></ICMS61>"_qs, "", "", M::miMargemValorAgregado,
         B::msPrecoTabelado},
        {"ICMS00 blank CST", u"<ICMS00><orig>0</orig><CST>  </CST><modBC>3</modBC></ICMS00>"_qs, "", "",
         M::miMargemValorAgregado, B::msPrecoTabelado},
        {"ICMS00 CST with a leading blank", u"<ICMS00><orig>0</orig><CST> 00</CST></ICMS00>"_qs, " 00", "0",
         M::miValorOperacao, B::msPrecoTabelado},
        {"ICMS40 CST 41", u"<ICMS40><orig>0</orig><CST>41</CST></ICMS40>"_qs, "41", "0", M::miMargemValorAgregado,
         B::msPrecoTabelado},
    };
    // Each case reads a fresh document, so no value can carry over from a previous case.
    for (const Caso &c : casos) {
        // Labels any failure in this iteration with the case name, since all cases share the same
        // four expectations.
        SCOPED_TRACE(c.nome);
        ItemLido item(Det(QString(), ICMS(c.grupo)));
        EXPECT_EQ(S(item.ICMS()->CST()), c.cst);
        EXPECT_EQ(S(item.ICMS()->orig()), c.orig);
        EXPECT_EQ(item.ICMS()->modBC(), c.modBC);
        EXPECT_EQ(item.ICMS()->modBCST(), c.modBCST);
    }
}

TEST(LeitorItens, ICMSValuesAndRelief)
{
    // vICMSDeson is present but 0.00, and motDesICMS is 9. The reader keeps the other values but
    // leaves motDesICMS empty.
    ItemLido sem(Det(QString(), ICMS(u"<ICMS20><orig>0</orig><CST>20</CST><pRedBC>10</pRedBC><vBC>90.00</vBC>"
                                      "<vICMSDeson>0.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS20>"_qs)));
    EXPECT_DOUBLE_EQ(sem.ICMS()->pRedBC(), 10);
    EXPECT_DOUBLE_EQ(sem.ICMS()->vBC(), 90);
    EXPECT_DOUBLE_EQ(sem.ICMS()->vICMSDeson(), 0);
    EXPECT_EQ(S(sem.ICMS()->motDesICMS()), "");

    // With a nonzero vICMSDeson (12.50), the same motDesICMS of 9 is kept.
    ItemLido com(Det(QString(), ICMS(u"<ICMS20><orig>0</orig><CST>20</CST><vICMSDeson>12.50</vICMSDeson>"
                                      "<motDesICMS>9</motDesICMS></ICMS20>"_qs)));
    EXPECT_DOUBLE_EQ(com.ICMS()->vICMSDeson(), 12.5);
    EXPECT_EQ(S(com.ICMS()->motDesICMS()), "9");

    // An ICMS40 without relief fields gives a relief value of 0 and an empty reason.
    ItemLido icms40(Det(QString(), ICMS(u"<ICMS40><orig>0</orig><CST>41</CST></ICMS40>"_qs)));
    EXPECT_DOUBLE_EQ(icms40.ICMS()->vICMSDeson(), 0);
    EXPECT_EQ(S(icms40.ICMS()->motDesICMS()), "");

    // ICMS10 with its own ICMS, substitution and FCP values. These are all dot decimals and read
    // as written.
    ItemLido st(Det(QString(), ICMS(u"<ICMS10><orig>0</orig><CST>10</CST><vBC>100</vBC><pICMS>18</pICMS>"
                                     "<vICMS>18</vICMS><pMVAST>40</pMVAST><vBCST>140</vBCST><pICMSST>18</pICMSST>"
                                     "<vICMSST>7.2</vICMSST><vBCFCPST>140</vBCFCPST><pFCPST>2</pFCPST>"
                                     "<vFCPST>2.8</vFCPST><vBCFCP>100</vBCFCP><pFCP>1</pFCP><vFCP>1</vFCP></ICMS10>"_qs)));
    EXPECT_DOUBLE_EQ(st.ICMS()->vICMS(), 18);
    EXPECT_DOUBLE_EQ(st.ICMS()->pMVAST(), 40);
    EXPECT_DOUBLE_EQ(st.ICMS()->vICMSST(), 7.2);
    EXPECT_DOUBLE_EQ(st.ICMS()->vFCPST(), 2.8);
    EXPECT_DOUBLE_EQ(st.ICMS()->vBCFCP(), 100);

    // ICMS60 with retained substitution values, including the substitute's ICMS and the effective
    // ICMS.
    ItemLido retido(Det(QString(), ICMS(u"<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>50</vBCSTRet><pST>18</pST>"
                                         "<vICMSSubstituto>3</vICMSSubstituto><vICMSSTRet>9</vICMSSTRet>"
                                         "<vICMSEfet>4</vICMSEfet></ICMS60>"_qs)));
    EXPECT_DOUBLE_EQ(retido.ICMS()->vBCSTRet(), 50);
    EXPECT_DOUBLE_EQ(retido.ICMS()->pST(), 18);
    EXPECT_DOUBLE_EQ(retido.ICMS()->vICMSSubstituto(), 3);
    EXPECT_DOUBLE_EQ(retido.ICMS()->vICMSEfet(), 4);

    // A deferral percentage with two decimals (33.33) reads back exactly.
    ItemLido diferido(Det(QString(), ICMS(u"<ICMS51><orig>0</orig><CST>51</CST><pDif>33.33</pDif>"
                                           "<vICMSDif>6</vICMSDif></ICMS51>"_qs)));
    EXPECT_DOUBLE_EQ(diferido.ICMS()->pDif(), 33.33);
    EXPECT_DOUBLE_EQ(diferido.ICMS()->vICMSDif(), 6);

    // ICMSPart also accepts CST 10 and reads the operation base percentage and the destination
    // state.
    ItemLido partilha(Det(QString(), ICMS(u"<ICMSPart><orig>0</orig><CST>10</CST><pBCOp>100</pBCOp>"
                                           "<UFST>MG</UFST></ICMSPart>"_qs)));
    EXPECT_DOUBLE_EQ(partilha.ICMS()->pBCOp(), 100);
    EXPECT_EQ(S(partilha.ICMS()->UFST()), "MG");

    ItemLido simples(Det(QString(), ICMS(u"<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.5</pCredSN>"
                                          "<vCredICMSSN>1.25</vCredICMSSN></ICMSSN101>"_qs)));
    EXPECT_DOUBLE_EQ(simples.ICMS()->pCredSN(), 2.5);
    EXPECT_DOUBLE_EQ(simples.ICMS()->vCredICMSSN(), 1.25);

    // ICMSSN500 reads vICMSSTRet, but not the pST that is present in the same group.
    ItemLido sn500(Det(QString(), ICMS(u"<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>10</vBCSTRet>"
                                        "<pST>18</pST><vICMSSTRet>1.8</vICMSSTRet></ICMSSN500>"_qs)));
    EXPECT_DOUBLE_EQ(sn500.ICMS()->vICMSSTRet(), 1.8);
    EXPECT_DOUBLE_EQ(sn500.ICMS()->pST(), 0); // not read in this group

    // The ICMSST group reads its CST and pST, unlike ICMSSN500 above, where pST stays 0.
    ItemLido icmsST(Det(QString(), ICMS(u"<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>5</vBCSTRet><pST>12</pST>"
                                         "<vICMSSTRet>0.6</vICMSSTRet></ICMSST>"_qs)));
    EXPECT_EQ(S(icmsST.ICMS()->CST()), "41");
    EXPECT_DOUBLE_EQ(icmsST.ICMS()->pST(), 12);
}

TEST(LeitorItens, IPIPISCOFINSIIAndISSQN)
{
    // Non-taxed groups: IPINT, PISQtde and COFINSNT, with no ISSQN element.
    ItemLido nt(Det(QString(), u"<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
                               "<PIS><PISQtde><CST>03</CST><qBCProd>1</qBCProd></PISQtde></PIS>"
                               "<COFINS><COFINSNT><CST>06</CST></COFINSNT></COFINS>"_qs));
    EXPECT_EQ(S(nt.Imposto()->IPI()->CST()), "53");
    EXPECT_DOUBLE_EQ(nt.Imposto()->IPI()->vIPI(), 0);
    EXPECT_EQ(S(nt.Imposto()->IPI()->cEnq()), ""); // not read
    // PISQtde is not read, so the PIS CST stays empty even though the XML has 03.
    EXPECT_EQ(S(nt.Imposto()->Pis()->CST()), "");
    EXPECT_EQ(S(nt.Imposto()->Cofins()->CST()), "06");
    // With no ISSQN element, its numbers read as 0 and cListServ reads as empty.
    EXPECT_DOUBLE_EQ(nt.Imposto()->ISSQN()->vBC(), 0);
    EXPECT_EQ(nt.Imposto()->ISSQN()->cMunFG(), 0);
    EXPECT_EQ(S(nt.Imposto()->ISSQN()->cListServ()), "");

    // Taxed groups: II, IPITrib, PISAliq with PISST, COFINSOutr with COFINSST, and ISSQN.
    ItemLido trib(Det(QString(),
                      u"<II><vBC>100</vBC><vDespAdu>5</vDespAdu><vII>10</vII><vIOF>1</vIOF></II>"
                      "<IPI><IPITrib><CST>50</CST><vBC>100</vBC><pIPI>10</pIPI><vIPI>10</vIPI></IPITrib></IPI>"
                      "<PIS><PISAliq><CST>01</CST><vBC>100</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq></PIS>"
                      "<PISST><vBC>10</vBC><pPIS>1</pPIS><vPIS>0.1</vPIS></PISST>"
                      "<COFINS><COFINSOutr><CST>99</CST><vBC>100</vBC><pCOFINS>7.6</pCOFINS><vCOFINS>7.6</vCOFINS>"
                      "</COFINSOutr></COFINS><COFINSST><vBC>20</vBC><pCOFINS>3</pCOFINS><vCOFINS>0.6</vCOFINS>"
                      "</COFINSST><ISSQN><vBC>50</vBC><vAliq>5</vAliq><vISSQN>2.5</vISSQN><cMunFG>3550308</cMunFG>"
                      "<cListServ>14.01</cListServ><vISSRet>1</vISSRet></ISSQN>"_qs));
    const TImposto *t = trib.Imposto();
    EXPECT_DOUBLE_EQ(t->II()->vII(), 10);
    EXPECT_DOUBLE_EQ(t->II()->vDespAdu(), 5);
    // The II vBC is present in the XML (100) but reads as 0. Only vII and vDespAdu are expected to
    // be read.
    EXPECT_DOUBLE_EQ(t->II()->vBC(), 0);
    EXPECT_EQ(S(t->IPI()->CST()), "50");
    EXPECT_DOUBLE_EQ(t->IPI()->vIPI(), 10);
    EXPECT_EQ(S(t->Pis()->CST()), "01");
    EXPECT_DOUBLE_EQ(t->Pis()->pPIS(), 1.65);
    EXPECT_DOUBLE_EQ(t->PisST()->vPIS(), 0.1);
    EXPECT_EQ(S(t->Cofins()->CST()), "99");
    EXPECT_DOUBLE_EQ(t->Cofins()->vCOFINS(), 7.6);
    EXPECT_DOUBLE_EQ(t->CofinsST()->vCOFINS(), 0.6);
    EXPECT_DOUBLE_EQ(t->ISSQN()->vISSQN(), 2.5);
    // cMunFG is read as an integer, so "3550308" becomes 3550308.
    EXPECT_EQ(t->ISSQN()->cMunFG(), 3550308);
    EXPECT_EQ(S(t->ISSQN()->cListServ()), "14.01");
    EXPECT_DOUBLE_EQ(t->ISSQN()->vISSRet(), 1);
}

TEST(LeitorItens, ReformGroups)
{
    // Template for the IS group, where %1 is cClassTribIS. The last case passes an empty string to
    // check how an unclassified IS is treated.
    const QString is = u"<IS><CSTIS>000</CSTIS><cClassTribIS>%1</cClassTribIS><vBCIS>10</vBCIS><pIS>5</pIS>"
                       "<uTrib>KG</uTrib><qTrib>2</qTrib><vIS>0.5</vIS></IS>"_qs;

    // With no reform groups at all, the strings read as empty and the values as 0.
    ItemLido nenhum(Det(QString()));
    EXPECT_EQ(S(nenhum.Imposto()->ISel()->CSTIS()), "");
    EXPECT_EQ(S(nenhum.Imposto()->TribNFe()->CST()), "");
    EXPECT_DOUBLE_EQ(nenhum.Imposto()->TribNFe()->vIsento(), 0);

    // Full IBSCBS group on an item whose vProd is 100. It includes per-state and per-municipality
    // rates, a deferral, a rate reduction, a regular-taxation group and a government-purchase
    // group.
    ItemLido cst000(Det(u"<vProd>100.00</vProd>"_qs,
                        is.arg("000001")
                            + u"<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><indDoacao>1</indDoacao>"
                              "<gIBSCBS><vBC>100.00</vBC><gIBSUF><pIBSUF>0.1</pIBSUF><vIBSUF>0.1</vIBSUF></gIBSUF>"
                              "<gIBSMun><pIBSMun>0.05</pIBSMun><gDif><pDif>10</pDif><vDif>0.01</vDif></gDif>"
                              "<vIBSMun>0.05</vIBSMun></gIBSMun><vIBS>0.15</vIBS><gCBS><pCBS>0.9</pCBS>"
                              "<gRed><pRedAliq>60</pRedAliq><pAliqEfet>0.36</pAliqEfet></gRed><vCBS>0.36</vCBS>"
                              "</gCBS><gTribRegular><CSTReg>000</CSTReg><cClassTribReg>000001</cClassTribReg>"
                              "<vTribRegCBS>0.9</vTribRegCBS></gTribRegular><gTribCompraGov><pAliqIBSUF>1"
                              "</pAliqIBSUF><vTribCBS>2</vTribCBS></gTribCompraGov></gIBSCBS></IBSCBS>"_qs));
    const TImposto *t = cst000.Imposto();
    EXPECT_DOUBLE_EQ(t->IBSCBS()->vBC(), 100);
    EXPECT_DOUBLE_EQ(t->IBSCBS()->vIBS(), 0.15);
    // vIBS is copied to both IBSCBS and TribNFe.
    EXPECT_DOUBLE_EQ(t->TribNFe()->vIBS(), 0.15);
    EXPECT_EQ(S(t->TribNFe()->CST()), "000");
    EXPECT_EQ(S(t->TribNFe()->cClassTrib()), "000001");
    EXPECT_EQ(S(t->TribNFe()->IndDoacao()), "1");
    EXPECT_DOUBLE_EQ(t->TribNFe()->vIsento(), 0);
    // GIBSCBS inside TribNFe holds the rates of each sphere: CBS with its reduction, state IBS,
    // and municipal IBS with its deferral.
    const TIBSCBS *g = t->TribNFe()->GIBSCBS();
    EXPECT_DOUBLE_EQ(g->CBS()->pCBS(), 0.9);
    EXPECT_DOUBLE_EQ(g->CBS()->Red()->PRedAliqCBS(), 60);
    EXPECT_DOUBLE_EQ(g->CBS()->Red()->PAliqEfetCBS(), 0.36);
    EXPECT_DOUBLE_EQ(g->CBS()->Red()->pRedAliqUF(), 0); // each sphere fills only its own properties
    EXPECT_DOUBLE_EQ(g->IBSUF()->pIBSUF(), 0.1);
    EXPECT_DOUBLE_EQ(g->IBSMun()->Dif()->pDifIBSMun(), 10);
    EXPECT_DOUBLE_EQ(g->IBSMun()->Dif()->vDifIBSMun(), 0.01);
    EXPECT_DOUBLE_EQ(g->vBC(), 0);              // vBC and vIBS go to the item-level group only
    EXPECT_DOUBLE_EQ(t->IBSCBS()->CBS()->pCBS(), 0); // rates go to the TribNFe group only
    // gTribRegular and gTribCompraGov land in their own item-level groups.
    EXPECT_EQ(S(t->TribRegular()->CSTReg()), "000");
    EXPECT_DOUBLE_EQ(t->TribRegular()->vTribRegCBS(), 0.9);
    EXPECT_DOUBLE_EQ(t->TribCompraGov()->pAliqIBSUF(), 1);
    EXPECT_DOUBLE_EQ(t->TribCompraGov()->vTribCBS(), 2);
    EXPECT_EQ(S(t->ISel()->uTrib()), "KG");
    // All four IND_ flags stay 0, even though this XML carries gRed, gDif and gTribRegular.
    for (int flag : {t->IND_GIBSCBS(), t->IND_GRED(), t->IND_GDIF(), t->IND_G_TRIB_REGULAR()})
        EXPECT_EQ(flag, 0);

    // CST 410 has no gIBSCBS here. vIsento is taken from vProd (250), no rates are filled, and no
    // regular-taxation group is created.
    ItemLido isento(Det(u"<vProd>250.00</vProd>"_qs, u"<IBSCBS><CST>410</CST><cClassTrib>410001</cClassTrib>"
                                                    "</IBSCBS>"_qs));
    EXPECT_DOUBLE_EQ(isento.Imposto()->TribNFe()->vIsento(), 250);
    EXPECT_DOUBLE_EQ(isento.Imposto()->TribNFe()->GIBSCBS()->CBS()->pCBS(), 0);
    EXPECT_EQ(S(isento.Imposto()->TribRegular()->CSTReg()), "");

    // With CST 000 and a vProd of 250, a vBC of 0.0005 counts as no base, so vIsento becomes 250.
    // A vBC of 0.01 leaves vIsento at 0.
    struct CasoVBC { const char *vBC; double vIsento; };
    for (const CasoVBC &c : {CasoVBC{"0.0005", 250}, CasoVBC{"0.01", 0}}) {
        ItemLido item(Det(u"<vProd>250.00</vProd>"_qs,
                          u"<IBSCBS><CST>000</CST><gIBSCBS><vBC>%1</vBC></gIBSCBS></IBSCBS>"_qs.arg(c.vBC)));
        EXPECT_DOUBLE_EQ(item.Imposto()->TribNFe()->vIsento(), c.vIsento) << c.vBC;
    }

    // A CST made only of blanks discards the IBSCBS group. Its vBC of 100 is not read and the CST
    // stays empty.
    ItemLido branco(Det(QString(), u"<IBSCBS><CST>   </CST><gIBSCBS><vBC>100</vBC></gIBSCBS></IBSCBS>"_qs));
    EXPECT_DOUBLE_EQ(branco.Imposto()->IBSCBS()->vBC(), 0);
    EXPECT_EQ(S(branco.Imposto()->TribNFe()->CST()), "");

    // An IS without classification is taken only through the IBS/CBS step, without uTrib and qTrib.
    ItemLido soIS(Det(QString(), is.arg("")));
    EXPECT_EQ(S(soIS.Imposto()->ISel()->CSTIS()), "");
    // Adding an IBSCBS with CST 000 makes the IS values, such as CSTIS and vIS, be read.
    ItemLido isComIBSCBS(Det(QString(), is.arg("") + u"<IBSCBS><CST>000</CST></IBSCBS>"_qs));
    EXPECT_EQ(S(isComIBSCBS.Imposto()->ISel()->CSTIS()), "000");
    EXPECT_DOUBLE_EQ(isComIBSCBS.Imposto()->ISel()->vIS(), 0.5);
    EXPECT_EQ(S(isComIBSCBS.Imposto()->ISel()->uTrib()), "");
    EXPECT_DOUBLE_EQ(isComIBSCBS.Imposto()->ISel()->qTrib(), 0);
}
