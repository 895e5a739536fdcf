// The reader of layouts 2.00 and 1.10: frame (CDATA sections, wrappers), groups and items.

#include "documento_anterior.h"
#include "documento_teste.h"

#include "nfe/nota_fiscal_eletronica.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Converts a QString to std::string so gtest can print both sides of a failed string comparison as
// readable text.
std::string S(const QString &s) { return s.toStdString(); }

// Resolves a file name under tests/nfe/fixtures/ and returns the text ArquivoDecodificado gives
// for it, using the directory setting named in the first argument. Each test loads its own copy,
// so edits made with replace stay local to that test.
QString Fixture(const char *nome)
{
    return ArquivoDecodificado("OMBREXA_SOURCE_DIR", QStringLiteral("tests/nfe/fixtures/") + nome);
}

// Builds the generated 2.00 document. Tests overwrite its ide, dets, depois or protocolo pieces
// and then take Texto(), so each case changes one group and keeps the rest of a document that
// reads.
DocumentoAnterior Doc() { return DocumentoAnterior(QStringLiteral("2.00")); }

// ASSERT_TRUE inside a void helper returns only from the helper, so a failed read still lets the
// caller's remaining EXPECTs run on a note that may be partly filled. The error text from Le is
// attached to the failure.
void LeOk(const QString &texto, TNotaFiscalEletronica &nota)
{
    QString erro;
    ASSERT_TRUE(Le(texto, nota, &erro)) << S(erro);
}

// One row of expected values per fixture file. xProd gives the item descriptions in document
// order, and its size is also the expected item count.
struct Fixture200 {
    const char *arquivo;
    TVersao versao;
    const char *chave;
    double nNF;
    const char *destinatario;
    TTipoPessoa tipoPessoa;
    QStringList xProd;
    // Empty for the bare NFe rows, which carry no protNFe.
    const char *nProt;
    QDateTime dhRecbto; // invalid: no protocol
};

} // namespace

TEST(LeitorV200, FixturesBareAndProcessedWithCdataAndWrapper)
{
    // There are two files per layout: one bare NFe and one wrapped in a processed envelope. The
    // rows with CDATA expect descriptions such as "Filtro de oleo <motor 1.0>" to come back with
    // their angle brackets as plain text.
    const Fixture200 casos[] = {
        {"nfe-2.00-com-cdata.xml", TVersao::tv200, "35100512345678000190550010000001231000001236", 123,
         "98765432000198", TTipoPessoa::tpPessoaJuridica, {"Filtro de oleo <motor 1.0>", "Pastilha de freio"}, "",
         QDateTime()},
        {"nfeproc-2.00-em-b2b.xml", TVersao::tv200, "41110412345678000190550010000045671000045670", 4567,
         "12345678901", TTipoPessoa::tpPessoaFisica, {"Amortecedor dianteiro"}, "141110000012345",
         QDateTime(QDate(2011, 4, 5), QTime(10, 15, 30))},
        {"nfe-1.10.xml", TVersao::tv110, "35080812345678000190550010000007891000007895", 789, "98765432000198",
         TTipoPessoa::tpPessoaJuridica, {"Vela de ignicao"}, "", QDateTime()},
        {"nfeproc-1.10-com-cdata.xml", TVersao::tv110, "31090912345678000190550020000011111000011119", 1111,
         "98765432000198", TTipoPessoa::tpPessoaJuridica, {"Junta do cabecote 1.6 <16V>", "Retentor"},
         "131090000099999", QDateTime(QDate(2009, 9, 9), QTime(16, 40))},
    };
    for (const Fixture200 &c : casos) {
        const QString texto = Fixture(c.arquivo);
        // As a file and as the update task hands it over (lines joined with CR LF).
        for (const QString &t : {texto, QString(texto).replace(u"\n"_qs, u"\r\n"_qs)}) {
            // A fresh note on each pass, so nothing read from the LF text can satisfy a check on
            // the CR LF text.
            TNotaFiscalEletronica nota;
            LeOk(t, nota);
            EXPECT_EQ(nota.Versao(), c.versao) << c.arquivo;
            EXPECT_EQ(S(nota.ChaveDeAcesso()), c.chave) << c.arquivo;
            EXPECT_EQ(nota.Identificacao()->nNF(), c.nNF) << c.arquivo;
            EXPECT_EQ(nota.Destinatario()->TipoPessoa(), c.tipoPessoa) << c.arquivo;
            EXPECT_EQ(S(nota.Destinatario()->CNPJCPF()), c.destinatario) << c.arquivo;
            // ASSERT rather than EXPECT, because the loop below indexes Items(i), and Items on an
            // index past the end throws EListError.
            ASSERT_EQ(nota.Produtos()->Count(), c.xProd.size()) << c.arquivo;
            for (int i = 0; i < c.xProd.size(); ++i)
                EXPECT_EQ(S(nota.Produtos()->Items(i)->xProd()), S(c.xProd.at(i))) << c.arquivo;
            EXPECT_EQ(S(nota.Protocolo()->nProt()), c.nProt) << c.arquivo;
            // A bare document leaves the protocol as a new note has it.
            EXPECT_DOUBLE_EQ(nota.Protocolo()->DtHrAutorizacao(), c.dhRecbto.isValid() ? ToDateTime(c.dhRecbto) : 0)
                << c.arquivo;
        }
    }
}

// Reads the bare 2.00 fixture once and checks one field from each group, from identification
// through transport and billing to the notes that drive the print options.
TEST(LeitorV200, BareDocumentGroups)
{
    TNotaFiscalEletronica nota;
    LeOk(Fixture("nfe-2.00-com-cdata.xml"), nota);
    const TIde *ide = nota.Identificacao();
    EXPECT_EQ(ide->indPag(), TFormaPagamento::fpAPrazo);
    EXPECT_DOUBLE_EQ(ide->dhEmi(), ToDateTime(QDate(2010, 5, 20)));
    EXPECT_DOUBLE_EQ(ide->dhSaiEnt(), ToDateTime(QDate(2010, 5, 21)));
    EXPECT_EQ(S(nota.Emitente()->xNome()), "Autopecas <Irmaos>");
    EXPECT_EQ(S(nota.Emitente()->enderEmit()->xMun()), "Sao Paulo");
    // In the 3.10 reader the recipient address is dropped for models other than 55 (see
    // RecipientByModel). Here the address is read whatever the model.
    EXPECT_EQ(S(nota.Destinatario()->enderDest()->xMun()), "Campinas") << "no rule of the model in this layout";
    const TProduto *p1 = nota.Produtos()->Items(0);
    // Each item's tax groups are read separately: item 0 keeps its ICMS and PIS codes, and item 1
    // keeps its ICMS value and its IPI code and value.
    EXPECT_EQ(S(p1->Imposto()->ICMS()->CST()), "60");
    EXPECT_EQ(S(p1->Imposto()->Pis()->CST()), "04");
    const TProduto *p2 = nota.Produtos()->Items(1);
    EXPECT_EQ(S(p2->cProd()), "PAST-02");
    EXPECT_DOUBLE_EQ(p2->vProd(), 80);
    EXPECT_DOUBLE_EQ(p2->Imposto()->ICMS()->vICMS(), 14.4);
    EXPECT_EQ(S(p2->Imposto()->IPI()->CST()), "50");
    EXPECT_DOUBLE_EQ(p2->Imposto()->IPI()->vIPI(), 4);
    EXPECT_EQ(S(p2->infAdProd()), "Lote 42");
    EXPECT_DOUBLE_EQ(nota.TotalICMS()->vNF(), 115);
    EXPECT_EQ(nota.Frete()->modFrete(), TModalidadeFrete::pcEmitente);
    EXPECT_EQ(nota.Frete()->qVol(), 2);
    EXPECT_DOUBLE_EQ(nota.Frete()->pesoB(), 4);
    ASSERT_EQ(nota.Titulos()->Count(), 1);
    EXPECT_EQ(S(nota.Titulos()->Items(0)->nDup()), "123-1");
    // A '<' inside a CDATA section of infCpl reaches the note as a literal character.
    EXPECT_EQ(S(nota.infCpl()), "Entrega: a<b portao 2");
    // The print flags and the two obsCont entries come from the notes group of the fixture,
    // following the same rules NotesAndBilling tabulates.
    EXPECT_TRUE(nota.ImpPerDesc());
    EXPECT_FALSE(nota.ImpTotDesc());
    EXPECT_EQ(S(nota.ImpCRT()), "S");
    EXPECT_EQ(nota.ObsCont()->Count(), 2);
}

// The identification group carries only cUF, mod, nNF, tpEmis and dhCont, so every other code
// takes the value the reader gives to an absent element. These values are specific members such as
// taHomologacao or fpOutros, not the first member of each enum.
TEST(LeitorV200, AbsentCodesDatesAndLineBreaks)
{
    DocumentoAnterior doc = Doc();
    doc.ide = u"<ide><cUF>35</cUF><mod>55</mod><nNF>5</nNF><tpEmis>5</tpEmis>"
              "<dhCont>2010-05-20T10:00:00</dhCont></ide>"_qs;
    // A CR LF followed by a space inside xProd is removed together with that space, so "Peca\r\n
    // nova" becomes "Pecanova", not "Peca nova".
    doc.dets = QStringList{Det(u"<xProd>Peca\r\n nova</xProd>"_qs)};
    TNotaFiscalEletronica nota;
    LeOk(doc.Texto(), nota);
    const TIde *ide = nota.Identificacao();
    EXPECT_EQ(ide->tpAmb(), TTipoAmbiente::taHomologacao);
    EXPECT_EQ(ide->tpImp(), TTipoImpressao::tiPaisagem);
    EXPECT_EQ(ide->tpNF(), TTipoNota::tnEntrada);
    EXPECT_EQ(ide->indPag(), TFormaPagamento::fpOutros);
    EXPECT_EQ(ide->finNFe(), TFinalidade::fnAjuste);
    EXPECT_EQ(ide->procEmi(), TProcessoEmissao::peAvulsaAplicativoFisco);
    // tpEmis 5 is present yet leaves feNormal, as in the 3.10 reader.
    EXPECT_EQ(ide->tpEmis(), TFormaEmissao::feNormal);
    // A dhCont written with a time part reads as 0, as does the absent dhEmi.
    EXPECT_EQ(ide->dhCont(), 0);
    EXPECT_EQ(ide->dhEmi(), 0);
    EXPECT_EQ(nota.Frete()->modFrete(), TModalidadeFrete::pcSemFrete);
    EXPECT_EQ(S(nota.Produtos()->Items(0)->xProd()), "Pecanova");
}

// Four items check that each det becomes one product in document order, including one with a blank
// cProd. They also check how two ICMS groups, a relief, ICMSPart and vehicle data are read.
TEST(LeitorV200, ItemsKeepTheirPositionsAndReadTheirGroups)
{
    DocumentoAnterior doc = Doc();
    doc.dets = QStringList{
        Det(u"<cProd>A</cProd><xProd>Dois grupos</xProd>"_qs,
            u"<ICMS><ICMS00><orig>0</orig><CST>0</CST><modBC>3</modBC><vBC>10</vBC><pICMS>18</pICMS><vICMS>1.8</vICMS>"
            "</ICMS00><ICMSSN900><orig>1</orig><CSOSN>900</CSOSN><vBC>20</vBC><pICMS>7</pICMS><vICMS>99</vICMS>"
            "</ICMSSN900></ICMS><PIS><PISQtde><CST>03</CST></PISQtde></PIS>"_qs),
        Det(u"<cProd></cProd><xProd>Sem codigo</xProd>"_qs,
            u"<ICMS><ICMS20><orig>0</orig><CST>20</CST><vICMSDeson>5</vICMSDeson><motDesICMS>9</motDesICMS>"
            "</ICMS20></ICMS>"_qs),
        Det(u"<xProd>Parte</xProd><veicProd><tpOp>5</tpOp><chassi>9BW</chassi><anoMod>2011</anoMod></veicProd>"_qs,
            u"<ICMS><ICMSPart><orig>0</orig><CST>10</CST><vBC>5</vBC></ICMSPart></ICMS>"_qs),
        Det(u"<xProd>Quarto</xProd><comb><cProdANP>210203001</cProdANP></comb>"_qs,
            u"<ICMS><ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>4</modBCST></ICMSSN201></ICMS>"_qs),
    };
    TNotaFiscalEletronica nota;
    LeOk(doc.Texto(), nota);
    ASSERT_EQ(nota.Produtos()->Count(), 4) << "a blank product code keeps its place";
    const TIcms *dois = nota.Produtos()->Items(0)->Imposto()->ICMS();
    // With two groups under ICMS, the later ICMSSN900 overwrites CST with its CSOSN 900, along
    // with orig 1, vBC 20 and pICMS 7. vICMS keeps 1.8 from ICMS00, because the 99 in ICMSSN900 is
    // not taken.
    EXPECT_EQ(S(dois->CST()), "900");
    EXPECT_EQ(S(dois->orig()), "1");
    EXPECT_DOUBLE_EQ(dois->vBC(), 20);
    EXPECT_DOUBLE_EQ(dois->pICMS(), 7);
    EXPECT_DOUBLE_EQ(dois->vICMS(), 1.8) << "ICMSSN900 brings no vICMS";
    // A PIS group of type PISQtde leaves the PIS CST empty.
    EXPECT_EQ(S(nota.Produtos()->Items(0)->Imposto()->Pis()->CST()), "");
    // Item 0 has no veicProd group and gets toOutros, while a new TProduto starts at
    // toVendaConcessionaria. Compare item 2, where tpOp 5 leaves the new item's value.
    EXPECT_EQ(nota.Produtos()->Items(0)->veicProd()->tpOp(), TTipoOperacaoVeic::toOutros);
    EXPECT_EQ(S(nota.Produtos()->Items(1)->xProd()), "Sem codigo");
    EXPECT_DOUBLE_EQ(nota.Produtos()->Items(1)->Imposto()->ICMS()->vICMSDeson(), 0) << "no relief in this layout";
    EXPECT_EQ(S(nota.Produtos()->Items(1)->Imposto()->ICMS()->motDesICMS()), "");
    const TProduto *parte = nota.Produtos()->Items(2);
    EXPECT_EQ(S(parte->Imposto()->ICMS()->CST()), "") << "ICMSPart is not read";
    EXPECT_EQ(parte->veicProd()->tpOp(), TProduto().veicProd()->tpOp()) << "5 leaves a new item's value";
    EXPECT_EQ(S(parte->veicProd()->chassi()), "9BW");
    EXPECT_EQ(parte->veicProd()->anoMod(), 2011);
    const TProduto *quarto = nota.Produtos()->Items(3);
    EXPECT_EQ(S(quarto->cProdANP()), "210203001");
    // ICMSSN201 carries no modBC, so modBC stays as a new TIcms has it, and modBCST 4 maps to
    // msMargemValorAgregado.
    EXPECT_EQ(quarto->Imposto()->ICMS()->modBC(), TIcms().modBC());
    EXPECT_EQ(quarto->Imposto()->ICMS()->modBCST(), TModDetBaseCalculoICMSST::msMargemValorAgregado);
}

// Each row replaces the groups after the items and checks the print flags, the obsCont count, the
// DPEC register text and the number of instalments.
TEST(LeitorV200, NotesAndBilling)
{
    struct Caso { const char *nome; QString depois; bool impTotDesc; bool impPerDesc; int entradas; const char *regDpec; int titulos; };
    // In this layout a note with no obsCont sets ImpTotDesc. An OBSTAV entry with PDESC=S clears
    // it and sets ImpPerDesc, while the same text under another field sets both flags. The DPEC
    // text comes from an obsFisco entry, and a dup with a blank nDup is dropped, leaving 1 of 2
    // instalments.
    const Caso casos[] = {
        {"no obsCont", u"<infAdic><infCpl>x</infCpl></infAdic>"_qs, true, false, 0, "", 0},
        {"OBSTAV", u"<infAdic><obsCont xCampo=\"OBSTAV\"><xTexto>PDESC=S</xTexto></obsCont></infAdic>"_qs, false, true,
         1, "", 0},
        {"other field, fiscal note",
         u"<infAdic><obsCont xCampo=\"X\"><xTexto>PDESC=S</xTexto></obsCont>"
         "<obsFisco xCampo=\"DPEC\"><xTexto>Registro 9</xTexto></obsFisco></infAdic>"_qs,
         true, true, 1, "Registro 9", 0},
        {"instalments", u"<cobr><dup><nDup>  </nDup></dup><dup><nDup>1</nDup><vDup>2</vDup></dup></cobr>"_qs, true,
         false, 0, "", 1},
    };
    for (const Caso &c : casos) {
        DocumentoAnterior doc = Doc();
        doc.depois = c.depois;
        TNotaFiscalEletronica nota;
        LeOk(doc.Texto(), nota);
        EXPECT_EQ(nota.ImpTotDesc(), c.impTotDesc) << c.nome;
        EXPECT_EQ(nota.ImpPerDesc(), c.impPerDesc) << c.nome;
        EXPECT_EQ(nota.ObsCont()->Count(), c.entradas) << c.nome;
        EXPECT_EQ(S(nota.RegDpec()), c.regDpec) << c.nome;
        EXPECT_EQ(nota.Titulos()->Count(), c.titulos) << c.nome;
    }
}

// A dhRecbto that does not parse ("ontem") is replaced by the time of reading. The check accepts
// any time from one second before the read to one second after it.
TEST(LeitorV200, ProtocolDateThatDoesNotReadIsTheReadingTime)
{
    DocumentoAnterior doc = Doc();
    doc.protocolo = u"<protNFe versao=\"2.00\"><infProt><dhRecbto>ontem</dhRecbto><nProt>1</nProt></infProt>"
                    "</protNFe>"_qs;
    // The one-second margins keep the check from depending on how finely the stored time is kept.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    TNotaFiscalEletronica nota;
    LeOk(doc.Texto(), nota);
    const QDateTime lida = FromDateTime(nota.Protocolo()->DtHrAutorizacao());
    EXPECT_GE(lida, antes);
    EXPECT_LE(lida, QDateTime::currentDateTime().addSecs(1));
}

// 100000 adjacent CDATA sections, each holding "<n>", must all be unwrapped in order, so the text
// read back starts "<0><1><2>" with no CDATA markers between them.
TEST(LeitorV200, ManyCdataSectionsAreConvertedInOnePass)
{
    DocumentoAnterior doc = Doc();
    QString secoes;
    for (int i = 0; i < 100000; ++i)
        secoes += QStringLiteral("<![CDATA[<%1>]]>").arg(i);
    doc.depois = u"<infAdic><infCpl>"_qs + secoes + u"</infCpl></infAdic>"_qs;
    TNotaFiscalEletronica nota;
    LeOk(doc.Texto(), nota);
    // Only the prefix is compared; the failure message shows the first 40 characters read.
    EXPECT_TRUE(nota.infCpl().startsWith(u"<0><1><2>"_qs)) << S(nota.infCpl().left(40));
}

// Each case must make Le return false with the message "Erro ao montar Nota" and leave no item and
// an empty emitter CNPJ.
TEST(LeitorV200, UnreadableTextsGiveAFalseAnswer)
{
    const QString valido = Fixture("nfeproc-1.10-com-cdata.xml");
    QString fimAntes = valido;
    fimAntes.replace(u"<natOp>Venda</natOp>"_qs, u"<natOp>Venda ]]></natOp>"_qs);
    QString doctype = valido;
    // A DOCTYPE that declares an external entity makes the whole text fail.
    doctype.replace(u"<nfeProc "_qs, u"<!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><nfeProc "_qs);
    QString outroNamespace = valido;
    // Replacing the NFe namespace with another URN fails the read, though every element keeps its
    // name.
    outroNamespace.replace(u"http://www.portalfiscal.inf.br/nfe"_qs, u"urn:outro"_qs);
    struct Caso { const char *nome; QString texto; };
    // Besides the fixture with an unclosed CDATA, the cases cover a "]]>" with no section open and
    // a cut in the middle of the text. They also cover a cut at "16V", which sits inside the CDATA
    // section of "Junta do cabecote 1.6 <16V>", so that section never closes. The last cases are
    // the DOCTYPE and namespace variants, a root that is neither NFe nor nfeProc, and an empty
    // string.
    const Caso casos[] = {
        {"CDATA without its end", Fixture("cdata-sem-fim.xml")},
        {"CDATA end before any section", fimAntes},
        {"truncated", valido.left(valido.size() / 2)},
        {"truncated inside a CDATA section", valido.left(valido.indexOf(u"16V"_qs))},
        {"DOCTYPE", doctype},
        {"other namespace", outroNamespace},
        {"neither NFe nor nfeProc", u"<?xml version=\"1.0\"?><retorno><cStat>100</cStat></retorno>"_qs},
        {"empty", QString()},
    };
    for (const Caso &c : casos) {
        TNotaFiscalEletronica nota;
        QString erro;
        EXPECT_FALSE(Le(c.texto, nota, &erro)) << c.nome;
        EXPECT_EQ(S(erro), "Erro ao montar Nota") << c.nome;
        EXPECT_EQ(nota.Produtos()->Count(), 0) << c.nome;
        EXPECT_EQ(S(nota.Emitente()->CNPJ()), "") << c.nome;
    }
}

// A CDATA section's "&" is not escaped by the clean-up; the XML layer takes a lone "&" that starts no entity as text.
TEST(LeitorV200, AmpersandOutOfACdataSectionStaysText)
{
    QString texto = Fixture("nfeproc-1.10-com-cdata.xml");
    texto.replace(u"Pedido 77"_qs, u"Pedido & 77"_qs);
    TNotaFiscalEletronica nota;
    LeOk(texto, nota);
    // The lone "&" then passes through the infCpl setter, which turns "&" into "e", as
    // TextRulesOfTheSetters also shows.
    EXPECT_EQ(S(nota.infCpl()), "Pedido e 77") << "the note's rule turns & into e";
}
