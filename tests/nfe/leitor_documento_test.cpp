// The layout 4.00 reading frame and its note-level group readers.

#include "documento_teste.h"

#include "nfe/nota_fiscal_eletronica.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace ombrexa;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

// Reads tests/nfe/fixtures/<nome> under OMBREXA_SOURCE_DIR as UTF-8; a failed open is only
// recorded, and the empty text read from the closed file still reaches the reader.
QString Fixture(const char *nome)
{
    QFile f(QDir(qEnvironmentVariable("OMBREXA_SOURCE_DIR")).filePath(QStringLiteral("tests/nfe/fixtures/") + nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << S(f.fileName());
    return QString::fromUtf8(f.readAll());
}

// Every ide built here starts with cUF 35 and mod 55, so each test supplies only the fields it
// checks and leaves the rest absent.
QString IdeCom(const QString &elementos)
{
    return QStringLiteral("<ide><cUF>35</cUF><mod>55</mod>") + elementos + QStringLiteral("</ide>");
}

} // namespace

// Fills the ide fields the reader maps and checks the converted values. The &amp; in natOp is
// expected as the word "e", date-times keep their wall time with the -03:00 offset dropped,
// dPrevEntrega becomes a whole day, and numeric codes map to enums (tpNF 0 to tnEntrada, tpImp 4
// to tiPaisagem, tpEmis 6 to feSVCAN).
TEST(LeitorDocumento, Identification)
{
    DocumentoTeste doc;
    doc.ide = IdeCom(u"<natOp>Remessa &amp; retorno</natOp><serie>2</serie><nNF>99</nNF>"
                     "<dhEmi>2025-04-10T14:30:00-03:00</dhEmi><dhSaiEnt>2025-04-11T08:00:00-03:00</dhSaiEnt>"
                     "<dPrevEntrega>2025-04-20</dPrevEntrega><dhCont>2025-04-10T15:00:00-03:00</dhCont>"
                     "<xJust>Falha de comunicacao com a SEFAZ</xJust><tpNF>0</tpNF><cMunFG>3550308</cMunFG>"
                     "<tpImp>4</tpImp><tpEmis>6</tpEmis><cDV>7</cDV><tpAmb>2</tpAmb><finNFe>4</finNFe>"
                     "<procEmi>3</procEmi><verProc>App 1.0</verProc><indPres>9</indPres>"
                     "<indIntermed>1</indIntermed>"_qs);
    TNotaFiscalEletronica nota;
    ASSERT_TRUE(Le(doc.Texto(), nota));
    const TIde *ide = nota.Identificacao();
    EXPECT_EQ(S(ide->natOp()), "Remessa e retorno");
    EXPECT_EQ(ide->serie(), 2);
    EXPECT_EQ(ide->nNF(), 99);
    EXPECT_DOUBLE_EQ(ide->dhEmi(), ToDateTime(QDateTime(QDate(2025, 4, 10), QTime(14, 30))));
    EXPECT_DOUBLE_EQ(ide->dhSaiEnt(), ToDateTime(QDateTime(QDate(2025, 4, 11), QTime(8, 0))));
    EXPECT_DOUBLE_EQ(ide->dtPrevEntrega(), ToDateTime(QDate(2025, 4, 20)));
    EXPECT_DOUBLE_EQ(ide->dhCont(), ToDateTime(QDateTime(QDate(2025, 4, 10), QTime(15, 0))));
    EXPECT_EQ(ide->tpNF(), TTipoNota::tnEntrada);
    EXPECT_EQ(ide->cMunFG(), 3550308);
    EXPECT_EQ(ide->tpImp(), TTipoImpressao::tiPaisagem);
    EXPECT_EQ(ide->tpEmis(), TFormaEmissao::feSVCAN);
    EXPECT_EQ(ide->tpAmb(), TTipoAmbiente::taHomologacao);
    EXPECT_EQ(ide->finNFe(), TFinalidade::fnAjuste);
    EXPECT_EQ(ide->procEmi(), TProcessoEmissao::peAvulsaAplicativoFisco);
    EXPECT_EQ(S(ide->verProc()), "App 1.0");
    EXPECT_EQ(ide->indIntermed(), 1);
    // No gCompraGov group is written, so its tpEnteGov stays 0.
    EXPECT_EQ(ide->gCompraGov()->tpEnteGov(), 0);
}

TEST(LeitorDocumento, IdentificationCodeMappings)
{
    // Rows give ide elements, whether reform tags are on, and the expected tpEmis, finNFe and
    // indIntermed. finNFe 5 maps to fnAjuste without reform tags and to fnCredito with them,
    // tpEmis 9 and 5 both give feNormal, and a missing finNFe gives fnAjuste. indIntermed comes
    // out 0 for indPres 1, 2 and 4 even when written as 1, while the Identification test keeps 1
    // with indPres 9.
    struct Caso { QString elementos; bool reforma; TFormaEmissao tpEmis; TFinalidade fin; int indIntermed; };
    const Caso casos[] = {
        {u"<tpEmis>9</tpEmis><finNFe>5</finNFe>"_qs, false, TFormaEmissao::feNormal, TFinalidade::fnAjuste, 0},
        {u"<tpEmis>5</tpEmis><finNFe>5</finNFe>"_qs, true, TFormaEmissao::feNormal, TFinalidade::fnCredito, 0},
        {u"<tpEmis>7</tpEmis><finNFe>6</finNFe>"_qs, true, TFormaEmissao::feSVCRS, TFinalidade::fnDebito, 0},
        {u"<tpEmis>2</tpEmis><finNFe>2</finNFe>"_qs, false, TFormaEmissao::feContingenciaOFF,
         TFinalidade::fnComplementar, 0},
        {u"<indPres>1</indPres><indIntermed>1</indIntermed>"_qs, false, TFormaEmissao::feNormal,
         TFinalidade::fnAjuste, 0},
        {u"<indPres>2</indPres><indIntermed>-1</indIntermed>"_qs, false, TFormaEmissao::feNormal,
         TFinalidade::fnAjuste, 0},
        {u"<indPres>4</indPres><indIntermed>0</indIntermed>"_qs, false, TFormaEmissao::feNormal,
         TFinalidade::fnAjuste, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(S(c.elementos));
        DocumentoTeste doc;
        doc.ide = IdeCom(c.elementos);
        TNotaFiscalEletronica nota;
        // Set before Le, because the flag changes how finNFe is mapped during the read.
        nota.SetGeraTagsReforma(c.reforma);
        ASSERT_TRUE(Le(doc.Texto(), nota));
        EXPECT_EQ(nota.Identificacao()->tpEmis(), c.tpEmis);
        EXPECT_EQ(nota.Identificacao()->finNFe(), c.fin);
        EXPECT_EQ(nota.Identificacao()->indIntermed(), c.indIntermed);
    }
}

TEST(LeitorDocumento, ReferencedDocumentsAndGovernmentPurchase)
{
    DocumentoTeste doc;
    // Four NFref entries of different kinds, expected in document order; the refNFP one carries
    // both a CNPJ and a CPF.
    doc.ide = IdeCom(u"<NFref><refNFe>35250412345678000190550010000012311123456787</refNFe></NFref>"
                     "<NFref><refNFP><cUF>41</cUF><AAMM>2503</AAMM><CNPJ>11222333000144</CNPJ><CPF>12345678901</CPF>"
                     "<IE>ISENTO</IE><mod>04</mod><serie>1</serie><nNF>55</nNF></refNFP></NFref>"
                     "<NFref><refECF><mod>2D</mod><nECF>001</nECF><nCOO>000123</nCOO></refECF></NFref>"
                     "<NFref><refNFeSig>35250412345678000190550010000012311123456788</refNFeSig></NFref>"
                     "<gCompraGov><tpEnteGov>2</tpEnteGov><pRedutor>12.5</pRedutor><tpOperGov>1</tpOperGov>"
                     "</gCompraGov>"_qs);
    TNotaFiscalEletronica nota;
    ASSERT_TRUE(Le(doc.Texto(), nota));
    const TLista<TNFref> *refs = nota.Identificacao()->NFref();
    ASSERT_EQ(refs->Count(), 4);
    EXPECT_EQ(S(refs->Items(0)->refNFe()), "35250412345678000190550010000012311123456787");
    EXPECT_EQ(S(refs->Items(1)->RefNFP()->CNPJCPF()), "11222333000144"); // the CNPJ wins over the CPF
    EXPECT_EQ(S(refs->Items(1)->RefNFP()->IE()), "ISENTO");
    EXPECT_EQ(refs->Items(1)->RefNFP()->nNF(), 55);
    EXPECT_EQ(S(refs->Items(2)->RefECF()->nCOO()), "000123");
    EXPECT_EQ(S(refs->Items(3)->RefNFeSig()), "35250412345678000190550010000012311123456788");
    // Items(0) is a refNFe entry, so its RefNF group is expected empty with cUF 0.
    EXPECT_EQ(refs->Items(0)->RefNF()->cUF(), 0);
    EXPECT_EQ(nota.Identificacao()->gCompraGov()->tpEnteGov(), 2);
    EXPECT_DOUBLE_EQ(nota.Identificacao()->gCompraGov()->pRedutor(), 12.5);
}

TEST(LeitorDocumento, IssuerAndRecipient)
{
    DocumentoTeste doc;
    doc.emit = u"<emit><CPF>12345678901</CPF><xNome>Joao &amp; Filhos</xNome><enderEmit><xLgr>Rua Um</xLgr>"
               "<cMun>3550308</cMun><UF>SP</UF><CEP>01001000</CEP><fone>1133334444</fone></enderEmit>"
               "<IE>123</IE><CRT>1</CRT></emit>"_qs;
    doc.dest = u"<dest><CNPJ>98765432000198</CNPJ><xNome>A &amp; B Pecas</xNome><enderDest><xLgr>Av. Dois"
               "</xLgr><xMun>Curitiba</xMun></enderDest><IE>12 345</IE><ISUF>99</ISUF><email>a@b.com</email></dest>"_qs;
    doc.id = QString(); // no Id: the key is built from the fields, here with the issuer's zero CNPJ
    TNotaFiscalEletronica nota;
    ASSERT_TRUE(Le(doc.Texto(), nota));
    // With no CNPJ element the issuer's CNPJ is expected as fourteen zeros, and the same string
    // appears in the built key at position 6.
    EXPECT_EQ(S(nota.Emitente()->CNPJ()), "00000000000000");
    EXPECT_EQ(S(nota.Emitente()->CPF()), "12345678901");
    EXPECT_EQ(S(nota.Emitente()->xNome()), "Joao e Filhos");
    // CEP 01001000 is expected as the integer 1001000, so the leading zero is lost.
    EXPECT_EQ(nota.Emitente()->enderEmit()->CEP(), 1001000);
    EXPECT_EQ(S(nota.Emitente()->enderEmit()->fone()), "1133334444");
    EXPECT_EQ(S(nota.Emitente()->CRT()), "1");
    // The recipient's name keeps "&" for &amp;, while the issuer's name above turns it into "e".
    EXPECT_EQ(S(nota.Destinatario()->xNome()), "A & B Pecas");
    EXPECT_EQ(S(nota.Destinatario()->enderDest()->xMun()), "Curitiba");
    // IE "12 345" is expected with its space removed.
    EXPECT_EQ(S(nota.Destinatario()->IE()), "12345");
    EXPECT_EQ(S(nota.Destinatario()->Email()), "a@b.com");
    EXPECT_EQ(S(nota.ChaveDeAcesso().mid(6, 14)), "00000000000000");
    EXPECT_EQ(nota.ChaveDeAcesso().size(), 44);
}

// A model 65 recipient: the nine-digit CPF is expected left-padded to eleven, e.g. 123456789
// becomes 00123456789, and the address street and email are expected empty even though the
// document carries them.
TEST(LeitorDocumento, ConsumerInvoiceRecipientWithoutAddress)
{
    DocumentoTeste doc;
    doc.ide = u"<ide><cUF>35</cUF><mod>65</mod></ide>"_qs;
    doc.dest = u"<dest><CPF>123456789</CPF><xNome>Consumidor</xNome><enderDest><xLgr>Rua</xLgr></enderDest>"
               "<email>c@d.com</email></dest>"_qs;
    TNotaFiscalEletronica nota;
    ASSERT_TRUE(Le(doc.Texto(), nota));
    EXPECT_EQ(nota.Destinatario()->TipoPessoa(), TTipoPessoa::tpPessoaFisica);
    EXPECT_EQ(S(nota.Destinatario()->CNPJCPF()), "00123456789");
    EXPECT_EQ(S(nota.Destinatario()->xNome()), "Consumidor");
    EXPECT_EQ(S(nota.Destinatario()->enderDest()->xLgr()), "");
    EXPECT_EQ(S(nota.Destinatario()->Email()), "");
}

TEST(LeitorDocumento, TotalsTransportAndBilling)
{
    DocumentoTeste doc;
    doc.depois = u"<total><ICMSTot><vBC>1</vBC><vICMS>2</vICMS><vST>3</vST><vProd>4</vProd><vNF>5.55</vNF>"
                 "<vFCPUFDest>9</vFCPUFDest></ICMSTot><ISSQNtot><vServ>6</vServ><vISSRet>7</vISSRet></ISSQNtot>"
                 "<retTrib><vIRRF>8</vIRRF></retTrib></total>"
                 "<transp><modFrete>9</modFrete><transporta><CPF>12345678901</CPF><xNome>Transp &amp; Cia</xNome>"
                 "<IE>1 2</IE></transporta><retTransp><vServ>10</vServ><vBCRet>11</vBCRet><pICMSRet>12</pICMSRet>"
                 "<vICMSRet>13</vICMSRet><CFOP>5353</CFOP><cMunFG>4106902</cMunFG></retTransp><veicTransp>"
                 "<placa>ABC1D23</placa><UF>PR</UF></veicTransp><vol><qVol>1</qVol><esp>CX</esp>"
                 "<pesoL>1.5</pesoL></vol><vol><qVol>2</qVol></vol><vol><qVol>3</qVol></vol></transp>"
                 "<cobr><fat><nFat>1</nFat></fat><dup><nDup>001</nDup><dVenc>2025-05-10</dVenc><vDup>1.00</vDup>"
                 "</dup><dup><nDup>  </nDup><vDup>2</vDup></dup><dup><nDup>003</nDup><dVenc>2025-05-31T00:00"
                 "</dVenc><vDup>3</vDup></dup></cobr>"_qs;
    TNotaFiscalEletronica nota;
    ASSERT_TRUE(Le(doc.Texto(), nota));
    EXPECT_DOUBLE_EQ(nota.TotalICMS()->vNF(), 5.55);
    EXPECT_DOUBLE_EQ(nota.TotalICMS()->vST(), 3);
    // The existing note covers vFCPUFDest; vST and the ISSQN and retention totals are expected as
    // written.
    EXPECT_DOUBLE_EQ(nota.TotalICMS()->vFCPUFDest(), 0); // not read
    EXPECT_DOUBLE_EQ(nota.TotalISSQN()->vISSRet(), 7);
    EXPECT_DOUBLE_EQ(nota.TotalRetencaoTributos()->vIRRF(), 8);
    const TFrete *f = nota.Frete();
    // modFrete 9 is expected as pcSemFrete.
    EXPECT_EQ(f->modFrete(), TModalidadeFrete::pcSemFrete);
    // The carrier's eleven-digit CPF is expected left-padded to fourteen with zeros.
    EXPECT_EQ(S(f->CNPFCPF()), "00012345678901");
    EXPECT_EQ(S(f->xNome()), "Transp e Cia");
    // IE "1 2" is expected with the space removed.
    EXPECT_EQ(S(f->IE()), "12");
    EXPECT_DOUBLE_EQ(f->vBCRet(), 11);
    EXPECT_DOUBLE_EQ(f->pICMSRet(), 12);
    EXPECT_DOUBLE_EQ(f->vICMSRet(), 13);
    EXPECT_EQ(f->cMunFG(), 4106902);
    EXPECT_EQ(S(f->UFPlaca()), "PR");
    // Only the first of the three vol groups is read: qVol 1 with its esp and pesoL.
    EXPECT_EQ(f->qVol(), 1);
    EXPECT_EQ(S(f->esp()), "CX");
    EXPECT_DOUBLE_EQ(f->pesoL(), 1.5);
    // The dup whose nDup is only blanks is expected to be dropped, so three dup groups give two
    // titles, and the second title is the one numbered 003.
    ASSERT_EQ(nota.Titulos()->Count(), 2);
    EXPECT_EQ(S(nota.Titulos()->Items(1)->nDup()), "003");
    EXPECT_DOUBLE_EQ(nota.Titulos()->Items(0)->dVenc(), ToDateTime(QDate(2025, 5, 10)));
    EXPECT_DOUBLE_EQ(nota.Titulos()->Items(1)->dVenc(), 0); // a date with a time is no date
}

TEST(LeitorDocumento, PrintOptionsAndObservations)
{
    // Each case appends obsCont groups to a fixed infAdic. An OBSTAV text is expected split on ";"
    // into separate KEY=value entries. A key with no "=" gets an empty value, an empty piece
    // between ";;" is skipped, and anything after a second "=" is dropped. An obsCont named
    // Vendedor is not listed at all.
    struct Caso {
        const char *nome;
        QString obs;
        QStringList esperadas; // xCampo=xTexto of ObsCont, in order
        bool perDesc, totDesc;
        const char *crt, *regDpec;
    };
    // Only an upper-case PDESC=S sets ImpPerDesc, and IMPCRT=S sets ImpCRT to "S". RegDpec is
    // expected to hold the whole OBSTAV text only in the case that has IMPCRT=S. ImpTotDesc is
    // expected true only in the Vendedor case.
    const Caso casos[] = {
        {"payment and options",
         u"<obsCont xCampo=\"PAG1\"><xTexto>A</xTexto></obsCont>"
         "<obsCont xCampo=\"OBSTAV\"><xTexto>PDESC=S;IMPCRT=S</xTexto></obsCont>"_qs,
         {"PAG1=A", "PDESC=S", "IMPCRT=S"}, true, false, "S", "PDESC=S;IMPCRT=S"},
        {"supplier's note", u"<obsCont xCampo=\"Vendedor\"><xTexto>Joao</xTexto></obsCont>"_qs, {}, false, true, "N",
         ""},
        {"lower-case yes and extra =",
         u"<obsCont xCampo=\"OBSTAV\"><xTexto>PDESC=s;VDESC=S=X;TDESC;;VTRANSP=</xTexto></obsCont>"_qs,
         {"PDESC=s", "VDESC=S", "TDESC=", "VTRANSP="}, false, false, "N", ""},
        {"none", QString(), {}, false, false, "N", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        DocumentoTeste doc;
        doc.depois = u"<infAdic><infAdFisco>Fisco &amp; cia\nlinha</infAdFisco><infCpl>A &amp; B</infCpl>"_qs + c.obs
                     + u"</infAdic>"_qs;
        TNotaFiscalEletronica nota;
        ASSERT_TRUE(Le(doc.Texto(), nota));
        QStringList lidas;
        for (int i = 0; i < nota.ObsCont()->Count(); ++i)
            lidas << nota.ObsCont()->Items(i)->xCampo() + u'=' + nota.ObsCont()->Items(i)->xTexto();
        EXPECT_EQ(lidas, c.esperadas);
        EXPECT_EQ(nota.ImpPerDesc(), c.perDesc);
        EXPECT_EQ(nota.ImpTotDesc(), c.totDesc);
        EXPECT_EQ(S(nota.ImpCRT()), c.crt);
        EXPECT_EQ(S(nota.RegDpec()), c.regDpec);
        // In infAdFisco the &amp; stays "&" and the line break becomes a space, while infCpl turns
        // &amp; into "e".
        EXPECT_EQ(S(nota.infAdFisco()), "Fisco & cia linha");
        EXPECT_EQ(S(nota.infCpl()), "A e B");
    }
}

TEST(LeitorDocumento, ProcessReferencesPurchaseAndPlaces)
{
    DocumentoTeste doc;
    // Two procRef groups: NProc is expected from the second one (P2), while IndProc and TpAto keep
    // the first one's values where the second leaves them empty or absent.
    doc.depois = u"<infAdic><procRef><nProc>P1</nProc><indProc>1</indProc><tpAto>08</tpAto></procRef>"
                 "<procRef><nProc>P2</nProc><indProc></indProc></procRef></infAdic>"
                 "<compra><xNEmp>E1</xNEmp><xPed>Ped &amp; 2</xPed><xCont>C3</xCont></compra>"
                 "<retirada><CNPJ>11222333000144</CNPJ><xNome>Deposito Sao Joao</xNome><xLgr>Rua</xLgr>"
                 "<cMun>3550308</cMun><UF>SP</UF></retirada><entrega><CPF>12345678901</CPF><xNome>Cliente</xNome>"
                 "<CEP>80000000</CEP></entrega>"_qs;
    TNotaFiscalEletronica nota;
    ASSERT_TRUE(Le(doc.Texto(), nota));
    EXPECT_EQ(S(nota.NProc()), "P2");
    EXPECT_EQ(nota.IndProc(), 1);
    EXPECT_EQ(S(nota.TpAto()), "08");
    EXPECT_EQ(S(nota.Compra()->xNEmp()), "E1");
    EXPECT_EQ(S(nota.Compra()->xPed()), "Ped e 2");
    // The purchase's xNEmp is expected only on Compra(); the note-level xNEmp stays empty.
    EXPECT_EQ(S(nota.xNEmp()), "");
    EXPECT_EQ(S(nota.LocalRetirada()->CpfCnpj()), "11222333000144");
    // The municipality code is exposed as a string, kept as written.
    EXPECT_EQ(S(nota.LocalRetirada()->CodMunicipio()), "3550308");
    EXPECT_EQ(S(nota.LocalEntrega()->CpfCnpj()), "12345678901");
    EXPECT_EQ(S(nota.LocalEntrega()->CEP()), "80000000");
}

TEST(LeitorDocumento, ProcessOriginThatIsNoIntegerFailsTheRest)
{
    DocumentoTeste doc;
    // indProc "X" is no integer, so the read must stop there while what was read earlier stays in
    // the note.
    doc.depois = u"<infAdic><procRef><nProc>P1</nProc><indProc>X</indProc></procRef></infAdic>"
                 "<compra><xNEmp>E1</xNEmp></compra>"_qs;
    TNotaFiscalEletronica nota;
    QString erro;
    // The expected message is fixed, whichever group failed.
    EXPECT_FALSE(Le(doc.Texto(), nota, &erro));
    EXPECT_EQ(S(erro), "Erro ao montar Nota");
    EXPECT_EQ(S(nota.NProc()), "P1");
    EXPECT_EQ(S(nota.Compra()->xNEmp()), ""); // the readers after the failure did not run
    // The product and the 44-character key were read before infAdic, so they survive the failure.
    EXPECT_EQ(nota.Produtos()->Count(), 1);
    EXPECT_EQ(nota.ChaveDeAcesso().size(), 44);
}

TEST(LeitorDocumento, ProtocolOfAProcessedDocument)
{
    DocumentoTeste doc;
    // The expected authorisation time is the written 14:31:05, with the -03:00 offset dropped.
    doc.protocolo = u"<protNFe versao=\"4.00\"><infProt><dhRecbto>2025-04-10T14:31:05-03:00</dhRecbto>"
                    "<nProt>135250000000001</nProt><cMsg>200</cMsg><xMsg>Mensagem</xMsg></infProt></protNFe>"_qs;
    // The root's attributes in either order.
    for (const QString &raiz : {doc.raiz, u"<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"_qs}) {
        // Overwriting doc.raiz does not touch the loop's values, which were copied into the list
        // before the loop began, so both root forms are read.
        doc.raiz = raiz;
        TNotaFiscalEletronica nota;
        ASSERT_TRUE(Le(doc.Texto(), nota)) << S(raiz);
        EXPECT_EQ(S(nota.Protocolo()->nProt()), "135250000000001");
        EXPECT_EQ(S(nota.Protocolo()->CMsg()), "200");
        EXPECT_EQ(S(nota.Protocolo()->XMsg()), "Mensagem");
        EXPECT_DOUBLE_EQ(nota.Protocolo()->DtHrAutorizacao(),
                         ToDateTime(QDateTime(QDate(2025, 4, 10), QTime(14, 31, 5))));
    }
}

TEST(LeitorDocumento, BareNFeIsWrappedAndHasNoProtocol)
{
    // Taken a second before the read; the reading time must fall between this and a second after
    // the read.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    TNotaFiscalEletronica nota;
    QString erro;
    // The fixture is an NFe with no nfeProc around it; it must be accepted with its two products
    // and the key taken from its Id.
    ASSERT_TRUE(Le(Fixture("nfe-sem-nfeproc.xml"), nota, &erro)) << S(erro);
    EXPECT_EQ(S(nota.ChaveDeAcesso()), "41170706117473000150550010000463202612756525");
    ASSERT_EQ(nota.Produtos()->Count(), 2);
    EXPECT_EQ(S(nota.Produtos()->Items(1)->xProd()), "Filtro de oleo");
    EXPECT_EQ(S(nota.Protocolo()->nProt()), "");
    EXPECT_EQ(S(nota.Protocolo()->XMsg()), "");
    // Without a protocol the authorisation time is the time of the reading.
    const QDateTime lida = FromDateTime(nota.Protocolo()->DtHrAutorizacao());
    EXPECT_GE(lida, antes);
    EXPECT_LE(lida, QDateTime::currentDateTime().addSecs(1));
}

TEST(LeitorDocumento, KeyFromIdOrFromTheFields)
{
    DocumentoTeste doc;
    doc.id = QStringLiteral("NFe35180834128745000152550010000476121675985748");
    TNotaFiscalEletronica comId;
    ASSERT_TRUE(Le(doc.Texto(), comId));
    EXPECT_EQ(S(comId.ChaveDeAcesso()), "35180834128745000152550010000476121675985748");
    EXPECT_EQ(comId.Identificacao()->cDV(), 7); // as the document gives it

    // With no Id the key is built from the fields. The expected 44 characters hold cUF 35, then
    // 2504 from the April 2025 dhEmi, then mod 55, serie 1 as 001, nNF 1231 as 000001231, tpEmis 1
    // and cNF 12345678, in that order.
    doc.id = QString();
    doc.ide = u"<ide><cUF>35</cUF><cNF>12345678</cNF><mod>55</mod><serie>1</serie><nNF>1231</nNF>"
              "<dhEmi>2025-04-10T14:30:00-03:00</dhEmi><tpEmis>1</tpEmis></ide>"_qs;
    TNotaFiscalEletronica semId;
    ASSERT_TRUE(Le(doc.Texto(), semId));
    EXPECT_EQ(S(semId.ChaveDeAcesso()), "35250412345678000190550010000012311123456787");

    // A key that cannot be built (a letter in the model) makes the document unreadable.
    doc.ide.replace(u"<mod>55</mod>"_qs, u"<mod>5A</mod>"_qs);
    TNotaFiscalEletronica invalida;
    QString erro;
    EXPECT_FALSE(Le(doc.Texto(), invalida, &erro));
    EXPECT_EQ(S(erro), "Erro ao montar Nota");
}

// The key is the 44 characters of the Id after its "NFe" prefix, or the Id itself when it comes without the prefix;
// an Id that gives no 44 characters refuses the document instead of handing on a key of another length.
TEST(LeitorDocumento, KeyOfAnIdWithoutItsPrefixOrOfAnotherLength)
{
    const QString chave = QStringLiteral("35250412345678000190550010000012311123456787");
    // The fourth case is 44 characters long with its prefix but has only 41 after it, and the last
    // is 46 long with a wrong prefix; both must be refused, so checking the Id's total length
    // alone would not do.
    const struct {
        QString id;
        bool lido;
    } casos[] = {
        {chave, true},
        {QStringLiteral("NFe") + chave, true},
        {chave.left(41), false},
        {QStringLiteral("NFe") + chave.left(41), false},
        {QStringLiteral("NF") + chave, false},
    };
    for (const auto &c : casos) {
        DocumentoTeste doc;
        doc.id = c.id;
        TNotaFiscalEletronica nota;
        QString erro;
        EXPECT_EQ(Le(doc.Texto(), nota, &erro), c.lido) << S(c.id);
        if (c.lido)
            EXPECT_EQ(S(nota.ChaveDeAcesso()), S(chave)) << S(c.id);
        else
            EXPECT_EQ(S(erro), "Erro ao montar Nota") << S(c.id);
    }
}

TEST(LeitorDocumento, PrettyPrintedTextWithLineBreaks)
{
    DocumentoTeste doc;
    QString texto = doc.Texto();
    // Every tag boundary gets CR LF plus two spaces, and the values must come out unchanged, so
    // the reader has to drop that layout whitespace.
    texto.replace(u"><"_qs, u">\r\n  <"_qs);
    TNotaFiscalEletronica nota;
    QString erro;
    ASSERT_TRUE(Le(texto, nota, &erro)) << S(erro);
    EXPECT_EQ(S(nota.Produtos()->Items(0)->xProd()), "Peca");
    EXPECT_EQ(S(nota.Protocolo()->nProt()), "135250000000001");
}

TEST(LeitorDocumento, CommentsAreNoDeclarations)
{
    DocumentoTeste doc;
    // The comment contains "<!x", which must not be taken for a declaration of the kind the
    // hostile-input test refuses.
    const QString texto = QString(doc.Texto()).replace(u"<nfeProc"_qs, u"<!-- gerado <!x --><nfeProc"_qs);
    TNotaFiscalEletronica nota;
    QString erro;
    ASSERT_TRUE(Le(texto, nota, &erro)) << S(erro);
    EXPECT_EQ(nota.Produtos()->Count(), 1);
}

TEST(LeitorDocumento, BusinessToBusinessWrapper)
{
    DocumentoTeste doc;
    // Keeps the fixture text from <nfeProc onwards, dropping whatever came before it, and wraps it
    // in nfeProcB2B with a trailing NFeB2BFin sibling; the inner protocol and product must read as
    // usual.
    const QString texto = u"<nfeProcB2B>"_qs + doc.Texto().mid(doc.Texto().indexOf(u"<nfeProc"_qs))
                          + u"<NFeB2BFin><x>1</x></NFeB2BFin></nfeProcB2B>"_qs;
    TNotaFiscalEletronica nota;
    QString erro;
    ASSERT_TRUE(Le(texto, nota, &erro)) << S(erro);
    EXPECT_EQ(S(nota.Protocolo()->nProt()), "135250000000001");
    EXPECT_EQ(nota.Produtos()->Count(), 1);
}

TEST(LeitorDocumento, HostileInputGivesAFalseAnswer)
{
    DocumentoTeste doc;
    const QString valido = doc.Texto();
    QString enorme = valido;
    // One element with 20 * 1024 * 1024 = 20,971,520 characters of text.
    enorme.replace(u"<xProd>Peca</xProd>"_qs, u"<xProd>"_qs + QString(20 * 1024 * 1024, u'x') + u"</xProd>"_qs);
    QString doctype = valido;
    // A DOCTYPE declaring an external SYSTEM entity, which the next line uses as the xProd text;
    // the read must be refused rather than resolve it.
    doctype.replace(u"<nfeProc"_qs, u"<!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><nfeProc"_qs);
    doctype.replace(u"<xProd>Peca</xProd>"_qs, u"<xProd>&x;</xProd>"_qs);
    QString profundo = valido;
    // 100,000 nested a elements right after xProd, all closed, so the text stays well formed.
    profundo.replace(u"<xProd>Peca</xProd>"_qs, u"<xProd>Peca</xProd>"_qs + u"<a>"_qs.repeated(100000)
                                                  + u"</a>"_qs.repeated(100000));
    QString bomba = valido;
    // Entity b is six copies of a, but neither is ever used, so the refusal must come from the
    // declarations themselves.
    bomba.replace(u"<nfeProc"_qs, u"<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                                  "<nfeProc"_qs);
    struct Caso { const char *nome; QString texto; };
    // "truncated inside a tag" keeps the text up to indexOf("</infNFe>") + 4, so it ends in
    // "</in".
    const Caso casos[] = {
        {"truncated", valido.left(valido.size() / 2)},
        {"truncated inside a tag", valido.left(valido.indexOf(u"</infNFe>"_qs) + 4)},
        {"wrong root namespace",
         QString(valido).replace(u"http://www.portalfiscal.inf.br/nfe"_qs, u"http://exemplo.com/outro"_qs)},
        {"huge text", enorme},
        {"DOCTYPE with an external entity", doctype},
        {"entity expansion", bomba},
        {"entity declaration after a comment",
         QString(valido).replace(u"<nfeProc"_qs, u"<!-- x --><!ENTITY y \"z\"><nfeProc"_qs)},
        {"deep nesting", profundo},
        {"empty", QString()},
        {"junk", QStringLiteral("\x01\x02<<<NFe versao=\"4.00\"")},
        {"mismatched tags", QString(valido).replace(u"</prod>"_qs, u"</prd>"_qs)},
    };
    // A fresh note for each case; a product count of 0 shows nothing from a partial read is kept,
    // unlike the indProc failure, which keeps its product.
    for (const Caso &c : casos) {
        TNotaFiscalEletronica nota;
        QString erro;
        EXPECT_FALSE(Le(c.texto, nota, &erro)) << c.nome;
        EXPECT_FALSE(erro.isEmpty()) << c.nome;
        EXPECT_EQ(nota.Produtos()->Count(), 0) << c.nome;
    }
}
