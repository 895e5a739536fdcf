/*
 * Reads three real processed documents through CarregaNotaDoXML into a TNotaFiscalEletronica and
 * checks the fields the note exposes afterwards. It does this first across the whole table and
 * then in depth for the reform sample. Each table entry is read twice, once as loaded and once
 * with its lines rejoined by CR LF, so both line-ending forms must give the same note. Amostra
 * loads the sample text from the OMBREXA_SAMPLES_DIR tree, S converts Qt strings for readable
 * gtest output, and date-times are compared as TDateTime values built with ToDateTime.
 */
#include "documento_teste.h"

#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

QString Amostra(const QString &nome)
{
    return ArquivoDecodificado("OMBREXA_SAMPLES_DIR", QStringLiteral("nfe/") + nome);
}

// The update task hands the reader the file's lines joined with CR LF.
QString ComoATarefaLe(const QString &texto)
{
    // Splits on LF and drops a trailing CR from each piece, so a file already stored with CR LF
    // does not end up with CR CR LF: both "a\nb" and "a\r\nb" become "a\r\nb".
    QStringList linhas = texto.split(u'\n');
    for (QString &l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // A text ending in a line break leaves an empty last piece, so the result still ends with CR
    // LF.
    return linhas.join(QStringLiteral("\r\n"));
}

// One expected reading per sample; chave is the 44-character access key with no prefix, unlike the
// Id compared in the layout binding test.
struct Amostra400 {
    const char *arquivo;
    const char *chave;
    double nNF;
    const char *cnpjcpfDestinatario;
    TTipoPessoa tipoPessoa;
    const char *xProd;
    const char *nProt;
    QDateTime dhRecbto; // the authorisation date-time as written, offset not applied
};

const Amostra400 kAmostras[] = {
    {"procNFe-4.00-41170706117473000150550010000463202612756525.xml", "41170706117473000150550010000463202612756525",
     46320, "27373722000148", TTipoPessoa::tpPessoaJuridica,
     "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL", "141170000487910",
     QDateTime(QDate(2017, 7, 12), QTime(10, 3, 59))},
    {"NFe-4.00-35180834128745000152550010000476121675985748.xml", "35180834128745000152550010000476121675985748",
     47612, "68834846982", TTipoPessoa::tpPessoaFisica, "COOKIES GRANOLA CASTANHA 150G (#)", "135180553190074",
     QDateTime(QDate(2018, 8, 16), QTime(11, 55, 39))},
    {"NFe-4.00-reforma-tributaria.xml", "15231207933914000154550010006643501427015088", 664350, "00127912000129",
     TTipoPessoa::tpPessoaJuridica, "POLPA BRASFRUT 100G ACEROLA", "315230052780138",
     QDateTime(QDate(2023, 12, 6), QTime(22, 57, 7))},
};

} // namespace

TEST(LeitorAmostras, ProcessedDocumentsReadCompletely)
{
    for (const Amostra400 &a : kAmostras) {
        // false reads the text as loaded, true as ComoATarefaLe hands it over; a CR left in
        // element text by the reader would break the string equalities below.
        for (const bool crlf : {false, true}) {
            SCOPED_TRACE(std::string(a.arquivo) + (crlf ? " CRLF" : ""));
            TNotaFiscalEletronica nota;
            // erro starts non-empty, so the isEmpty check proves that a successful read clears it
            // rather than merely never writing it.
            QString erro = QStringLiteral("sujo");
            const QString texto = Amostra(QString::fromLatin1(a.arquivo));
            ASSERT_TRUE(CarregaNotaDoXML(crlf ? ComoATarefaLe(texto) : texto, nota, erro)) << S(erro);
            EXPECT_TRUE(erro.isEmpty());
            EXPECT_EQ(nota.Versao(), TVersao::tv400);
            EXPECT_EQ(S(nota.ChaveDeAcesso()), a.chave);
            EXPECT_EQ(nota.Identificacao()->nNF(), a.nNF);
            EXPECT_EQ(nota.Destinatario()->TipoPessoa(), a.tipoPessoa);
            EXPECT_EQ(S(nota.Destinatario()->CNPJCPF()), a.cnpjcpfDestinatario);
            // ASSERT because Items(0) is read next; every sample here holds exactly one item.
            ASSERT_EQ(nota.Produtos()->Count(), 1);
            EXPECT_EQ(S(nota.Produtos()->Items(0)->xProd()), a.xProd);
            EXPECT_EQ(S(nota.Protocolo()->nProt()), a.nProt);
            // Exact comparison of TDateTime doubles; the expected value is a whole second, so an
            // offset applied by the reader would show as a difference of hours.
            EXPECT_DOUBLE_EQ(nota.Protocolo()->DtHrAutorizacao(), ToDateTime(a.dhRecbto));
        }
    }
}

// One read of the reform sample, checked group by group: identification with its two references
// and government purchase, both parties, the ICMS, IS and IBS/CBS totals, transport, billing and
// the first item's taxes down to the nested IBS/CBS groups.
TEST(LeitorAmostras, HeaderPartiesAndTotalsOfTheReformSample)
{
    TNotaFiscalEletronica nota;
    QString erro;
    ASSERT_TRUE(CarregaNotaDoXML(Amostra(QStringLiteral("NFe-4.00-reforma-tributaria.xml")), nota, erro)) << S(erro);
    const TIde *ide = nota.Identificacao();
    EXPECT_EQ(ide->cUF(), 15);
    EXPECT_EQ(ide->cNF(), 42701508);
    EXPECT_EQ(S(ide->modNF()), "55");
    EXPECT_EQ(ide->serie(), 1);
    EXPECT_DOUBLE_EQ(ide->dhEmi(), ToDateTime(QDateTime(QDate(2025, 7, 1), QTime(10, 0, 1))));
    EXPECT_EQ(ide->tpNF(), TTipoNota::tnSaida);
    EXPECT_EQ(ide->tpAmb(), TTipoAmbiente::taProducao);
    EXPECT_EQ(ide->cDV(), 8);
    ASSERT_EQ(ide->NFref()->Count(), 2);
    EXPECT_EQ(S(ide->NFref()->Items(1)->refNFe()), "21323412888283895737729149494949494171688099");
    EXPECT_EQ(ide->gCompraGov()->tpEnteGov(), 1);
    EXPECT_EQ(ide->gCompraGov()->pRedutor(), 10);
    EXPECT_EQ(S(nota.Emitente()->CNPJ()), "00127786000102");
    EXPECT_EQ(S(nota.Emitente()->CPF()), "00000000000");
    EXPECT_EQ(S(nota.Destinatario()->enderDest()->xMun()), "BELO HORIZONTE");
    EXPECT_EQ(S(nota.Destinatario()->IE()), "5462681890178");
    EXPECT_DOUBLE_EQ(nota.TotalICMS()->vNF(), 164746.81);
    EXPECT_DOUBLE_EQ(nota.TotalISeletivo()->vIS(), 1000);
    EXPECT_DOUBLE_EQ(nota.TotalIBSCBSTot()->vBCIBSCBS(), 2000.50);
    EXPECT_DOUBLE_EQ(nota.TotalIBSCBSTot()->vDevTrib_IBSUF(), 96);
    EXPECT_DOUBLE_EQ(nota.TotalIBSCBSTot()->vIBSMun(), 40);
    EXPECT_DOUBLE_EQ(nota.TotalIBSCBSTot()->vDif_CBS(), 41.88);
    EXPECT_DOUBLE_EQ(nota.TotalIBSCBSTot()->vNFTot(), 5000);
    EXPECT_DOUBLE_EQ(nota.TotalIBSCBSTot()->vCredPresIBS(), 0);
    EXPECT_EQ(nota.Frete()->modFrete(), TModalidadeFrete::pcEmitente);
    EXPECT_EQ(S(nota.Frete()->CNPFCPF()), "49929194000284");
    EXPECT_EQ(nota.Frete()->qVol(), 16);
    ASSERT_EQ(nota.Titulos()->Count(), 3);
    // A due date is compared as the TDateTime of a whole day, with no time part.
    EXPECT_DOUBLE_EQ(nota.Titulos()->Items(2)->dVenc(), ToDateTime(QDate(2024, 1, 20)));
    EXPECT_DOUBLE_EQ(nota.Titulos()->Items(2)->vDup(), 54916.71);
    // The sample yields no payment entries in Pag.
    EXPECT_EQ(nota.Pag()->Count(), 0);
    EXPECT_FALSE(nota.ImpTotDesc()); // no observation at all leaves the reset values

    // This test does not assert the item count first; it relies on the sample holding one item.
    const TProduto *p = nota.Produtos()->Items(0);
    EXPECT_EQ(S(p->cProd()), "98007");
    EXPECT_EQ(S(p->NCM()), "08119000");
    EXPECT_DOUBLE_EQ(p->qCom(), 6);
    EXPECT_DOUBLE_EQ(p->vProd(), 14.88);
    EXPECT_EQ(p->indTot(), 1);
    EXPECT_TRUE(p->IndicadorEscala());
    const TImposto *t = p->Imposto();
    EXPECT_EQ(S(t->ICMS()->CST()), "10");
    EXPECT_EQ(t->ICMS()->modBC(), TModDetBaseCalculoICMS::miValorOperacao);
    EXPECT_EQ(t->ICMS()->modBCST(), TModDetBaseCalculoICMSST::msMargemValorAgregado);
    EXPECT_DOUBLE_EQ(t->ICMS()->vICMSST(), 2384.28);
    EXPECT_EQ(S(t->IPI()->CST()), "51");
    EXPECT_EQ(S(t->Pis()->CST()), "01");
    EXPECT_DOUBLE_EQ(t->Cofins()->vCOFINS(), 3796.69);
    EXPECT_EQ(S(t->ISel()->CSTIS()), "000");
    EXPECT_EQ(S(t->ISel()->uTrib()), "KG");
    EXPECT_DOUBLE_EQ(t->ISel()->vIS(), 150);
    EXPECT_DOUBLE_EQ(t->ISel()->pISEspec(), 0); // not read
    EXPECT_DOUBLE_EQ(t->IBSCBS()->vBC(), 800);
    EXPECT_EQ(S(t->TribNFe()->cClassTrib()), "000001");
    EXPECT_DOUBLE_EQ(t->TribNFe()->vIsento(), 0);
    EXPECT_DOUBLE_EQ(t->TribNFe()->GIBSCBS()->IBSUF()->Red()->pAliqEfetUF(), 1.5);
    EXPECT_DOUBLE_EQ(t->TribNFe()->GIBSCBS()->IBSMun()->vIBSMun(), 25);
    EXPECT_DOUBLE_EQ(t->TribNFe()->GIBSCBS()->CBS()->vCBS(), 101);
    EXPECT_DOUBLE_EQ(t->TribRegular()->vTribRegCBS(), 30.50);
    EXPECT_EQ(t->IND_GIBSCBS(), 0);
}
