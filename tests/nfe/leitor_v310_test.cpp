// The layout 3.10 reader: frame, groups and items.

#include "documento_anterior.h"
#include "documento_teste.h"

#include "nfe/nota_fiscal_eletronica.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Converts a QString to std::string for readable gtest messages.
std::string S(const QString &s) { return s.toStdString(); }

// Loads a sample under nfe/ from the samples directory named by the first argument. The sample
// used here is a processed 3.10 document.
QString Amostra(const QString &nome)
{
    return ArquivoDecodificado("OMBREXA_SAMPLES_DIR", QStringLiteral("nfe/") + nome);
}

// Builds the generated 3.10 document. By default it is processed and reads with key
// 35170358716523000119550010000000301000000300, one item "Peca" and protocol 135170001136476.
// Later tests rely on these values after changing one piece.
DocumentoAnterior Doc() { return DocumentoAnterior(QStringLiteral("3.10")); }

// Reads the document, which must succeed.
void LeOk(const DocumentoAnterior &doc, TNotaFiscalEletronica &nota)
{
    QString erro;
    ASSERT_TRUE(Le(doc.Texto(), nota, &erro)) << S(erro);
    // Also checks that the version was detected as 3.10, so every test using this helper covers
    // layout detection too.
    ASSERT_EQ(nota.Versao(), TVersao::tv310);
}

} // namespace

TEST(LeitorV310, SampleReadsKeyNumberRecipientItemsAndProtocol)
{
    // As a file and as the update task hands it over (lines joined with CR LF).
    QString texto = Amostra(QStringLiteral("procNFe-3.10-2017.xml"));
    // The second pass turns every LF into CR LF, and both texts must give the same note.
    for (const QString &t : {texto, QString(texto).replace(u"\n"_qs, u"\r\n"_qs)}) {
        TNotaFiscalEletronica nota;
        QString erro;
        ASSERT_TRUE(Le(t, nota, &erro)) << S(erro);
        EXPECT_EQ(nota.Versao(), TVersao::tv310);
        EXPECT_EQ(S(nota.ChaveDeAcesso()), "35170358716523000119550010000000301000000300");
        EXPECT_EQ(nota.Identificacao()->nNF(), 30);
        EXPECT_EQ(S(nota.Identificacao()->modNF()), "55");
        // The expected emission time is built from the wall-clock time written in the sample, with
        // no offset.
        EXPECT_DOUBLE_EQ(nota.Identificacao()->dhEmi(), ToDateTime(QDateTime(QDate(2017, 3, 15), QTime(18, 10, 30))));
        EXPECT_EQ(S(nota.Emitente()->CNPJ()), "58716523000119");
        EXPECT_EQ(nota.Destinatario()->TipoPessoa(), TTipoPessoa::tpPessoaJuridica);
        EXPECT_EQ(S(nota.Destinatario()->CNPJCPF()), "02536490000170");
        ASSERT_EQ(nota.Produtos()->Count(), 1);
        EXPECT_EQ(S(nota.Produtos()->Items(0)->xProd()), "DELFOS 80 MESCLA TINTO C/ AMAC. S.T 1,78M");
        EXPECT_EQ(S(nota.Produtos()->Items(0)->Imposto()->ICMS()->CST()), "00");
        EXPECT_DOUBLE_EQ(nota.TotalICMS()->vNF(), 19466.30);
        EXPECT_EQ(nota.Frete()->modFrete(), TModalidadeFrete::pcDestinatario);
        // ASSERT_GE comes before Items(0), which would throw on an empty list.
        ASSERT_GE(nota.Titulos()->Count(), 1);
        EXPECT_EQ(S(nota.Titulos()->Items(0)->nDup()), "000030-1");
        EXPECT_EQ(S(nota.Protocolo()->nProt()), "135170001136476");
        EXPECT_DOUBLE_EQ(nota.Protocolo()->DtHrAutorizacao(),
                         ToDateTime(QDateTime(QDate(2017, 3, 16), QTime(15, 50, 2))));
    }
}

// Without a protNFe, the protocol number is empty and the authorization time is the time of
// reading. The 2.00 reader instead leaves it at 0 for a bare document.
TEST(LeitorV310, BareNFeHasNoProtocolAndTheReadingTime)
{
    DocumentoAnterior doc = Doc();
    // With processado false, Texto() produces the NFe without the protNFe envelope.
    doc.processado = false;
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    TNotaFiscalEletronica nota;
    LeOk(doc, nota);
    EXPECT_EQ(S(nota.ChaveDeAcesso()), "35170358716523000119550010000000301000000300");
    EXPECT_EQ(S(nota.Produtos()->Items(0)->xProd()), "Peca");
    EXPECT_EQ(S(nota.Protocolo()->nProt()), "");
    const QDateTime lida = FromDateTime(nota.Protocolo()->DtHrAutorizacao());
    EXPECT_GE(lida, antes);
    EXPECT_LE(lida, QDateTime::currentDateTime().addSecs(1));
}

// Each case changes only the outer frame of the same document, so the item and protocol must read
// the same.
TEST(LeitorV310, WrappersAttributeOrderAndIndentation)
{
    DocumentoAnterior doc = Doc();
    const QString base = doc.Texto();
    // corpo runs from "<nfeProc" to the end of the text, so the B2B case drops whatever the
    // generated text puts before it.
    const QString corpo = base.mid(base.indexOf(u"<nfeProc"_qs));
    struct Caso { const char *nome; QString texto; };
    // The B2B wrapper opens as "<NFEPROCB2B>", closes as "</nfeProcB2B>" and adds a NFeB2BFin
    // sibling. The swapped case moves versao after xmlns on nfeProc, and a versao of 9.99 on
    // nfeProc still reads. The indented case puts CR LF and a space between every pair of tags.
    const Caso casos[] = {
        {"B2B wrapper", u"<NFEPROCB2B>"_qs + corpo + u"<NFeB2BFin><x>1</x></NFeB2BFin></nfeProcB2B>"_qs},
        {"attributes swapped", QString(base).replace(u"<nfeProc versao=\"3.10\" xmlns"_qs, u"<nfeProc xmlns"_qs)
                                   .replace(u"/nfe\"><NFe"_qs, u"/nfe\" versao=\"3.10\"><NFe"_qs)},
        {"other nfeProc version", QString(base).replace(u"<nfeProc versao=\"3.10\""_qs, u"<nfeProc versao=\"9.99\""_qs)},
        {"indented", QString(base).replace(u"><"_qs, u">\r\n <"_qs)},
    };
    for (const Caso &c : casos) {
        TNotaFiscalEletronica nota;
        QString erro;
        ASSERT_TRUE(Le(c.texto, nota, &erro)) << c.nome << ": " << S(erro);
        EXPECT_EQ(S(nota.Protocolo()->nProt()), "135170001136476") << c.nome;
        EXPECT_EQ(S(nota.Produtos()->Items(0)->xProd()), "Peca") << c.nome;
    }
}

// A full identification group checks date parsing and the mapping of each code, including two
// NFref entries of different kinds.
TEST(LeitorV310, IdentificationDatesAndCodes)
{
    DocumentoAnterior doc = Doc();
    doc.ide = u"<ide><cUF>35</cUF><cNF>123</cNF><natOp>Venda</natOp><indPag>0</indPag><mod>55</mod><serie>2</serie>"
              "<nNF>77</nNF><dhEmi>2017-03-01T10:20:30-03:00</dhEmi><dhSaiEnt>2017-03-02T08:00:00-03:00</dhSaiEnt>"
              "<tpNF>0</tpNF><tpImp>2</tpImp><tpEmis>5</tpEmis><tpAmb>2</tpAmb><finNFe>3</finNFe><procEmi>3</procEmi>"
              "<dhCont>2017-03-01T10:20:30-03:00</dhCont><xJust>Sem rede</xJust>"
              "<NFref><refNFe>35170358716523000119550010000000291000000290</refNFe></NFref>"
              "<NFref><refNFP><cUF>35</cUF><CPF>12345678901</CPF><IE>ISENTO</IE><serie>3</serie></refNFP></NFref>"
              "</ide>"_qs;
    TNotaFiscalEletronica nota;
    LeOk(doc, nota);
    const TIde *ide = nota.Identificacao();
    // dhEmi written with a -03:00 offset reads as the written clock time 10:20:30; the offset is
    // not applied.
    EXPECT_DOUBLE_EQ(ide->dhEmi(), ToDateTime(QDateTime(QDate(2017, 3, 1), QTime(10, 20, 30))));
    EXPECT_DOUBLE_EQ(ide->dhSaiEnt(), ToDateTime(QDateTime(QDate(2017, 3, 2), QTime(8, 0))));
    EXPECT_EQ(ide->dhCont(), 0) << "a date-time in dhCont is no date";
    EXPECT_EQ(ide->indPag(), TFormaPagamento::fpAVista);
    EXPECT_EQ(ide->serie(), 2);
    EXPECT_EQ(ide->tpNF(), TTipoNota::tnEntrada);
    EXPECT_EQ(ide->tpImp(), TTipoImpressao::tiPaisagem);
    EXPECT_EQ(ide->tpEmis(), TFormaEmissao::feNormal) << "5 leaves the value of a new note";
    EXPECT_EQ(ide->tpAmb(), TTipoAmbiente::taHomologacao);
    EXPECT_EQ(ide->finNFe(), TFinalidade::fnAjuste);
    EXPECT_EQ(ide->procEmi(), TProcessoEmissao::peAvulsaAplicativoFisco);
    // Each NFref becomes one entry in order. A refNFP keeps its CPF in CNPJCPF, alongside IE and
    // serie.
    ASSERT_EQ(ide->NFref()->Count(), 2);
    EXPECT_EQ(S(ide->NFref()->Items(0)->refNFe()), "35170358716523000119550010000000291000000290");
    EXPECT_EQ(S(ide->NFref()->Items(1)->RefNFP()->CNPJCPF()), "12345678901");
    EXPECT_EQ(S(ide->NFref()->Items(1)->RefNFP()->IE()), "ISENTO");
    EXPECT_EQ(ide->NFref()->Items(1)->RefNFP()->serie(), 3);
}

// For every model, the recipient's CPF (padded from 9 to 11 digits) and name are read, but only
// model 55 also reads the address and the IE.
TEST(LeitorV310, RecipientByModel)
{
    struct Caso { const char *modelo; bool comEndereco; };
    const Caso casos[] = {{"55", true}, {"65", false}, {"59", false}, {"01", false}};
    for (const Caso &c : casos) {
        DocumentoAnterior doc = Doc();
        // Only the model code changes between cases.
        doc.ide.replace(u"<mod>55</mod>"_qs, QStringLiteral("<mod>%1</mod>").arg(QLatin1String(c.modelo)));
        doc.dest = u"<dest><CPF>123456789</CPF><xNome>Fulano</xNome><enderDest><xLgr>Rua A</xLgr><cMun>3550308</cMun>"
                   "</enderDest><IE>12 34</IE><email>a@b.com</email></dest>"_qs;
        TNotaFiscalEletronica nota;
        LeOk(doc, nota);
        const TDestinatario *d = nota.Destinatario();
        EXPECT_EQ(d->TipoPessoa(), TTipoPessoa::tpPessoaFisica) << c.modelo;
        EXPECT_EQ(S(d->CNPJCPF()), "00123456789") << c.modelo;
        EXPECT_EQ(S(d->xNome()), "Fulano") << c.modelo;
        EXPECT_EQ(S(d->enderDest()->xLgr()), c.comEndereco ? "Rua A" : "") << c.modelo;
        // IE "12 34" loses its space to give "1234", the same rule SetIE shows in the model tests.
        EXPECT_EQ(S(d->IE()), c.comEndereco ? "1234" : "") << c.modelo;
    }
}

// One text after the items covers totals, transport with a carrier and three volumes, billing and
// notes.
TEST(LeitorV310, TotalsTransportBillingAndNotes)
{
    DocumentoAnterior doc = Doc();
    doc.depois = u"<total><ICMSTot><vBC>10.5</vBC><vICMSDeson>1.25</vICMSDeson><vNF>99.90</vNF></ICMSTot>"
                 "<ISSQNtot><vServ>5</vServ></ISSQNtot><retTrib><vRetPrev>2</vRetPrev></retTrib></total>"
                 "<transp><modFrete>2</modFrete><transporta><CPF>123</CPF><xNome>Transp</xNome></transporta>"
                 "<vol><qVol>3</qVol><pesoL>1.5</pesoL></vol><vol><qVol>9</qVol></vol><vol><qVol>8</qVol></vol></transp>"
                 "<cobr><dup><nDup> </nDup><vDup>1</vDup></dup><dup><nDup>001</nDup><dVenc>2017-04-15</dVenc>"
                 "<vDup>50.5</vDup></dup></cobr>"
                 "<infAdic><infCpl>Obs</infCpl><obsCont xCampo=\"OBSTAV\"><xTexto>PDESC=S</xTexto></obsCont></infAdic>"_qs;
    TNotaFiscalEletronica nota;
    LeOk(doc, nota);
    EXPECT_DOUBLE_EQ(nota.TotalICMS()->vBC(), 10.5);
    EXPECT_DOUBLE_EQ(nota.TotalICMS()->vICMSDeson(), 1.25);
    EXPECT_DOUBLE_EQ(nota.TotalICMS()->vNF(), 99.90);
    EXPECT_DOUBLE_EQ(nota.TotalISSQN()->vServ(), 5);
    EXPECT_DOUBLE_EQ(nota.TotalRetencaoTributos()->vRetPrev(), 2);
    EXPECT_EQ(nota.Frete()->modFrete(), TModalidadeFrete::pcSemFrete) << "2 is not a mode of this layout";
    // CPF "123" in transporta is padded to 14 digits, because the carrier's person type follows
    // the note's legal person and not the CPF tag.
    EXPECT_EQ(S(nota.Frete()->CNPFCPF()), "00000000000123") << "padded as the note's legal person";
    // Only the first of the three vol groups is read: qVol 3 and pesoL 1.5 come from it, and the 9
    // and 8 are ignored.
    EXPECT_EQ(nota.Frete()->qVol(), 3);
    EXPECT_DOUBLE_EQ(nota.Frete()->pesoL(), 1.5);
    // The dup with a blank nDup is dropped; the one left keeps its number and due date.
    ASSERT_EQ(nota.Titulos()->Count(), 1);
    EXPECT_EQ(S(nota.Titulos()->Items(0)->nDup()), "001");
    EXPECT_DOUBLE_EQ(nota.Titulos()->Items(0)->dVenc(), ToDateTime(QDate(2017, 4, 15)));
    EXPECT_EQ(S(nota.infCpl()), "Obs");
    EXPECT_TRUE(nota.ImpPerDesc());
    EXPECT_FALSE(nota.ImpTotDesc());
    ASSERT_EQ(nota.ObsCont()->Count(), 1);
    // The entry's field name is the key of its text ("PDESC" from "PDESC=S"), not the xCampo
    // attribute OBSTAV.
    EXPECT_EQ(S(nota.ObsCont()->Items(0)->xCampo()), "PDESC");
}

// No obsCont leaves both flags false, unlike the 2.00 reader. PDESC=S under another field sets
// both. With OBSTAV second, its text becomes the DPEC register, the count is 1 for two obsCont,
// and neither flag is set. TDESC=N sets neither.
TEST(LeitorV310, PrintOptionNotes)
{
    struct Caso { const char *nome; QString infAdic; bool impTotDesc; bool impPerDesc; int entradas; const char *regDpec; };
    const Caso casos[] = {
        {"no obsCont", u"<infAdic><infCpl>x</infCpl></infAdic>"_qs, false, false, 0, ""},
        {"other field", u"<infAdic><obsCont xCampo=\"OUTRO\"><xTexto>PDESC=S</xTexto></obsCont></infAdic>"_qs, true,
         true, 1, ""},
        {"OBSTAV second",
         u"<infAdic><obsCont xCampo=\"A\"><xTexto>VDESC=S</xTexto></obsCont>"
         "<obsCont xCampo=\"OBSTAV\"><xTexto>DPEC 1</xTexto></obsCont></infAdic>"_qs,
         false, false, 1, "DPEC 1"},
        {"TDESC clears", u"<infAdic><obsCont xCampo=\"X\"><xTexto>TDESC=N</xTexto></obsCont></infAdic>"_qs, false,
         false, 1, ""},
    };
    for (const Caso &c : casos) {
        DocumentoAnterior doc = Doc();
        // Here depois holds only the infAdic group.
        doc.depois = c.infAdic;
        TNotaFiscalEletronica nota;
        LeOk(doc, nota);
        EXPECT_EQ(nota.ImpTotDesc(), c.impTotDesc) << c.nome;
        EXPECT_EQ(nota.ImpPerDesc(), c.impPerDesc) << c.nome;
        EXPECT_EQ(nota.ObsCont()->Count(), c.entradas) << c.nome;
        EXPECT_EQ(S(nota.RegDpec()), c.regDpec) << c.nome;
    }
}

// Four items: the first with CEST, an ICMS20 relief and ISSQN; one with a blank cProd; one with
// ICMS10 and PISAliq; and one with ICMSSN201.
TEST(LeitorV310, ItemsKeepTheirPositionsAndReadTheirGroups)
{
    DocumentoAnterior doc = Doc();
    doc.dets = QStringList{
        Det(u"<cProd>A</cProd><xProd>Primeiro</xProd><CEST>0100100</CEST><qCom>2.5</qCom>"_qs,
            u"<ICMS><ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>10</pRedBC><vBC>90</vBC>"
            "<vICMSDeson>4.5</vICMSDeson><motDesICMS>9</motDesICMS></ICMS20></ICMS>"
            "<ISSQN><vISSRet>1.5</vISSRet><cMunFG>123</cMunFG></ISSQN>"_qs),
        Det(u"<cProd>  </cProd><xProd>Sem codigo</xProd>"_qs,
            u"<ICMS><ICMS40><orig>1</orig><CST>41</CST></ICMS40></ICMS>"_qs),
        Det(u"<xProd>Terceiro</xProd>"_qs,
            u"<ICMS><ICMS10><orig>0</orig><CST>10</CST><modBCST>4</modBCST></ICMS10></ICMS>"
            "<PIS><PISAliq><CST>01</CST><vPIS>1.1</vPIS></PISAliq></PIS>"_qs),
        Det(u"<xProd>Quarto</xProd>"_qs,
            u"<ICMS><ICMSSN201><orig>2</orig><CSOSN>201</CSOSN><modBCST>4</modBCST><vBCST>7</vBCST></ICMSSN201></ICMS>"_qs),
    };
    TNotaFiscalEletronica nota;
    LeOk(doc, nota);
    ASSERT_EQ(nota.Produtos()->Count(), 4) << "a blank product code keeps its place";
    const TProduto *p0 = nota.Produtos()->Items(0);
    EXPECT_EQ(S(p0->xProd()), "Primeiro");
    EXPECT_EQ(S(p0->CEST()), "0100100");
    EXPECT_DOUBLE_EQ(p0->qCom(), 2.5);
    // indTot is 1 although the item carries no indTot element.
    EXPECT_EQ(p0->indTot(), 1);
    EXPECT_EQ(S(p0->Imposto()->ICMS()->CST()), "20");
    // modBC 3 maps to miValorOperacao. The relief value and reason are read in this layout, where
    // the 2.00 reader leaves them empty.
    EXPECT_EQ(p0->Imposto()->ICMS()->modBC(), TModDetBaseCalculoICMS::miValorOperacao);
    EXPECT_DOUBLE_EQ(p0->Imposto()->ICMS()->vICMSDeson(), 4.5);
    EXPECT_EQ(S(p0->Imposto()->ICMS()->motDesICMS()), "9");
    EXPECT_DOUBLE_EQ(p0->Imposto()->ISSQN()->vISSRet(), 1.5);
    EXPECT_EQ(p0->Imposto()->ISSQN()->cMunFG(), 123);
    EXPECT_EQ(S(nota.Produtos()->Items(1)->xProd()), "Sem codigo");
    // ICMS40 reads the CST as written (41), with no relief value.
    EXPECT_EQ(S(nota.Produtos()->Items(1)->Imposto()->ICMS()->CST()), "41");
    EXPECT_DOUBLE_EQ(nota.Produtos()->Items(1)->Imposto()->ICMS()->vICMSDeson(), 0);
    const TProduto *p2 = nota.Produtos()->Items(2);
    EXPECT_EQ(S(p2->xProd()), "Terceiro");
    EXPECT_EQ(p2->Imposto()->ICMS()->modBCST(), TModDetBaseCalculoICMSST::msMargemValorAgregado);
    // PISAliq is read, where the 2.00 reader left the CST of PISQtde empty.
    EXPECT_EQ(S(p2->Imposto()->Pis()->CST()), "01");
    EXPECT_DOUBLE_EQ(p2->Imposto()->Pis()->vPIS(), 1.1);
    const TIcms *sn = nota.Produtos()->Items(3)->Imposto()->ICMS();
    // The CSOSN 201 fills CST.
    EXPECT_EQ(S(sn->CST()), "201");
    EXPECT_EQ(sn->modBC(), TIcms().modBC()) << "left as a new record has it";
    EXPECT_EQ(sn->modBCST(), TModDetBaseCalculoICMSST::msMargemValorAgregado);
    EXPECT_DOUBLE_EQ(sn->vBCST(), 7);
}

// The read stops at the import declarations. Le returns false, the first item stays in the note
// with its first DI and the cFabricante of its adi, and the total placed after the items stays
// unread.
TEST(LeitorV310, ImportDeclarationWithoutAdditionFailsTheRest)
{
    DocumentoAnterior doc = Doc();
    // The first item has a DI with an adi followed by a DI without one. The second has a DI
    // without adi, and the third has no fields at all.
    doc.dets = QStringList{
        Det(u"<DI><nDI>1</nDI><dDI>2017-01-02</dDI><adi><nAdicao>1</nAdicao><cFabricante>F</cFabricante></adi></DI>"
            "<DI><nDI>2</nDI></DI>"_qs),
        Det(u"<xProd>Sem adicao</xProd><DI><nDI>3</nDI></DI>"_qs),
        Det(QString()),
    };
    doc.depois = u"<total><ICMSTot><vNF>5</vNF></ICMSTot></total>"_qs;
    TNotaFiscalEletronica nota;
    QString erro;
    EXPECT_FALSE(Le(doc.Texto(), nota, &erro));
    EXPECT_EQ(S(erro), "Erro ao montar Nota");
    // Exactly one product survives; the note is not cleared on this failure, unlike the
    // malformed-text case, where nothing is kept.
    ASSERT_EQ(nota.Produtos()->Count(), 1);
    EXPECT_EQ(S(nota.Produtos()->Items(0)->DI()->nDI()), "1");
    EXPECT_DOUBLE_EQ(nota.Produtos()->Items(0)->DI()->dDI(), ToDateTime(QDate(2017, 1, 2)));
    EXPECT_EQ(S(nota.Produtos()->Items(0)->DI()->cFabricante()), "F");
    EXPECT_DOUBLE_EQ(nota.TotalICMS()->vNF(), 0) << "groups after the failure stay unread";
}

// Renaming the closing tag "</prod>" to "</prd>" makes the text not well formed. The version is
// still reported as 3.10, while no item or emitter data is kept.
TEST(LeitorV310, MalformedTextSetsOnlyTheVersion)
{
    DocumentoAnterior doc = Doc();
    const QString texto = doc.Texto().replace(u"</prod>"_qs, u"</prd>"_qs);
    TNotaFiscalEletronica nota;
    QString erro;
    EXPECT_FALSE(Le(texto, nota, &erro));
    EXPECT_EQ(S(erro), "Erro ao montar Nota");
    EXPECT_EQ(nota.Versao(), TVersao::tv310);
    EXPECT_EQ(nota.Produtos()->Count(), 0);
    EXPECT_EQ(S(nota.Emitente()->CNPJ()), "");
}

// Each case must fail with "Erro ao montar Nota" and leave the item list empty.
TEST(LeitorV310, HostileInputGivesAFalseAnswer)
{
    const QString valido = Doc().Texto();
    QString doctype = valido;
    doctype.replace(u"<nfeProc"_qs, u"<!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><nfeProc"_qs);
    // The entity is also referenced in xProd, so the document uses what its DOCTYPE declares.
    doctype.replace(u"<xProd>Peca</xProd>"_qs, u"<xProd>&x;</xProd>"_qs);
    QString cdata = valido;
    // Opens a CDATA section in xProd with no "]]>", so every closing tag after it falls inside the
    // section.
    cdata.replace(u"<xProd>Peca</xProd>"_qs, u"<xProd><![CDATA[Peca</xProd>"_qs);
    struct Caso { const char *nome; QString texto; };
    // "truncated inside a tag" keeps four characters past the start of "</infNFe>", so the text
    // ends in "</in".
    const Caso casos[] = {
        {"truncated", valido.left(valido.size() / 2)},
        {"truncated inside a tag", valido.left(valido.indexOf(u"</infNFe>"_qs) + 4)},
        {"DOCTYPE with an external entity", doctype},
        {"CDATA without its end", cdata},
        {"wrong namespace", QString(valido).replace(u"http://www.portalfiscal.inf.br/nfe"_qs, u"urn:x"_qs)},
    };
    for (const Caso &c : casos) {
        TNotaFiscalEletronica nota;
        QString erro;
        EXPECT_FALSE(Le(c.texto, nota, &erro)) << c.nome;
        EXPECT_EQ(S(erro), "Erro ao montar Nota") << c.nome;
        EXPECT_EQ(nota.Produtos()->Count(), 0) << c.nome;
    }
}
