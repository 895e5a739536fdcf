// det: prod with its groups, the export unit, the service decision and the ISSQN group.

#include "apoio_escritor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Short alias used in the expectations for tags that must not appear in the XML.
const QString &A = kAusente;

// Variant of the shared case type whose mutation also receives the note's first product, so most
// cases only change the item.
struct Caso {
    const char *nome;
    TVersao versao;
    std::function<void(TNotaFiscalEletronica &, TProduto &)> muda;
    QList<QPair<QString, QString>> esperados; // path below infNFe/det/, value
};

// Adapts each Caso to the shared CasoEscrita. The wrapper captures muda by copy because c is only
// a loop reference, and it passes item 0 of the note, so it relies on NotaServico creating at
// least one product. The teste:: qualification selects the shared helper by name, which receives
// the "infNFe/det/" prefix and the optional export table path.
void ConfereCasos(const QList<Caso> &casos, const QString &tabela = QString())
{
    QList<CasoEscrita> comNota;
    for (const Caso &c : casos)
        comNota.append({c.nome, c.versao,
                        [muda = c.muda](TNotaFiscalEletronica &n) { muda(n, *n.Produtos()->Items(0)); },
                        c.esperados});
    teste::ConfereCasos(comNota, QStringLiteral("infNFe/det/"), tabela);
}

} // namespace

TEST(ItensEscritor, ProductGroupByLayout)
{
    // Empty cEAN is written as an empty tag. vUnCom has 10 decimals in 4.00 and 5 in 2.00, and
    // EXTIPI "1" is padded to "01" only in 4.00. A whitespace nItemPed is dropped in 4.00 but
    // written as it stands in 3.10. In infAdProd, accents are stripped and "&" becomes "e", and a
    // blank value is omitted.
    ConfereCasos({
        {"cEAN vazio 4.00", TVersao::tv400, [](auto &, auto &) {},
         {{"prod/cEAN", ""}, {"prod/cEANTrib", ""}, {"prod/vUnCom", "100.0000000000"}, {"prod/qCom", "1.0000"}}},
        {"cEAN vazio 2.00", TVersao::tv200, [](auto &, auto &) {},
         {{"prod/cEAN", ""}, {"prod/vUnCom", "100.00000"}, {"prod/vUnTrib", "100.00000"}}},
        {"EXTIPI 4.00", TVersao::tv400, [](auto &, TProduto &p) { p.SetEXTIPI(QStringLiteral("1")); },
         {{"prod/EXTIPI", "01"}}},
        {"EXTIPI 3.10", TVersao::tv310, [](auto &, TProduto &p) { p.SetEXTIPI(QStringLiteral("1")); },
         {{"prod/EXTIPI", "1"}}},
        {"EXTIPI 2.00", TVersao::tv200, [](auto &, TProduto &p) { p.SetEXTIPI(QStringLiteral("1")); },
         {{"prod/EXTIPI", "1"}}},
        {"valores opcionais", TVersao::tv400,
         [](auto &, TProduto &p) {
             // Zero and negative freight and insurance are left out, and vDesc 2.345 rounds to
             // 2.35. The positive vOutro of 0.004 is still written, as 0.00.
             p.SetvFrete(0);
             p.SetvSeg(-1);
             p.SetvDesc(2.345);
             p.SetvOutro(0.004);
         },
         {{"prod/vFrete", A}, {"prod/vSeg", A}, {"prod/vDesc", "2.35"}, {"prod/vOutro", "0.00"}}},
        {"CEST com escala", TVersao::tv400,
         [](auto &, TProduto &p) {
             // With a CEST, indEscala defaults to S and CNPJFab is omitted.
             p.SetCEST(QStringLiteral("0100100"));
             p.SetCNPJFab(QStringLiteral("11222333000181"));
         },
         {{"prod/CEST", "0100100"}, {"prod/indEscala", "S"}, {"prod/CNPJFab", A}}},
        {"sem CEST", TVersao::tv400,
         [](auto &, TProduto &p) {
             // Without a CEST and with the scale indicator false, neither indEscala nor CNPJFab is
             // written.
             p.SetIndicadorEscala(false);
             p.SetCNPJFab(QStringLiteral("11222333000181"));
         },
         {{"prod/indEscala", A}, {"prod/CNPJFab", A}}},
        {"codigo de barras", TVersao::tv400,
         [](TNotaFiscalEletronica &n, TProduto &p) {
             // With GeraCBarra on, " 789 " is trimmed and an all-blank cBarraTrib is omitted.
             n.SetGeraCBarra(true);
             p.SetcBarra(QStringLiteral(" 789 "));
             p.SetcBarraTrib(QStringLiteral("   "));
         },
         {{"prod/cBarra", "789"}, {"prod/cBarraTrib", A}}},
        {"nItemPed brancos 4.00", TVersao::tv400, [](auto &, TProduto &p) { p.SetnItemPed(QStringLiteral("  ")); },
         {{"prod/nItemPed", A}}},
        {"nItemPed brancos 3.10", TVersao::tv310, [](auto &, TProduto &p) { p.SetnItemPed(QStringLiteral("  ")); },
         {{"prod/nItemPed", "  "}}},
        {"DI via maritima", TVersao::tv400,
         [](auto &, TProduto &p) {
             // Sea transport (tpViaTransp 1) writes vAFRMM 0.00 although none was set, plus
             // tpIntermedio 3 with the CNPJ and UFTerceiro shown. The zero vDescDI of the addition
             // is left out.
             TDI *di = p.DI();
             di->SetnDI(QStringLiteral("2401"));
             di->SetxLocDesemb(QStringLiteral("SANTOS"));
             di->SetUFDesemb(QStringLiteral("SP"));
             di->SettpViaTransp(QStringLiteral("1"));
             di->SetdDI(DataHoraTeste(2024, 4, 1));
             di->SetdDesemb(DataHoraTeste(2024, 4, 2));
             di->SetnAdicao(1);
             di->SetnSeqAdic(2);
             di->SetvDescDI(0);
         },
         {{"prod/DI/nDI", "2401"}, {"prod/DI/dDI", "2024-04-01"}, {"prod/DI/vAFRMM", "0.00"},
          {"prod/DI/tpIntermedio", "3"}, {"prod/DI/CNPJ", "11222333000181"}, {"prod/DI/UFTerceiro", "SP"},
          {"prod/DI/adi/nSeqAdic", "2"}, {"prod/DI/adi/vDescDI", A}}},
        {"DI via aerea", TVersao::tv400,
         [](auto &, TProduto &p) {
             // By air, vAFRMM is omitted even when it is set to 10.
             TDI *di = p.DI();
             di->SetnDI(QStringLiteral("2401"));
             di->SetxLocDesemb(QStringLiteral("GUARULHOS"));
             di->SetUFDesemb(QStringLiteral("SP"));
             di->SettpViaTransp(QStringLiteral("4"));
             di->SetvAFRMM(10);
         },
         {{"prod/DI/vAFRMM", A}, {"prod/DI/tpViaTransp", "4"}}},
        {"DI sem UF", TVersao::tv400,
         [](auto &, TProduto &p) {
             // Without UFDesemb the whole DI group is dropped.
             p.DI()->SetnDI(QStringLiteral("2401"));
             p.DI()->SetxLocDesemb(QStringLiteral("SANTOS"));
         },
         {{"prod/DI", A}}},
        {"veiculo sem chassi", TVersao::tv400, [](auto &, TProduto &p) { p.veicProd()->SetcCor(QStringLiteral("1")); },
         {{"prod/veicProd", A}}},
        {"veiculo", TVersao::tv400,
         [](auto &, TProduto &p) {
             // A vehicle needs a chassis; the case before, with only a colour, writes no veicProd.
             // Here toOutros is written as 0, CM3 goes to cilin, and the unset anoFab is written
             // as 0000.
             p.veicProd()->Setchassi(QStringLiteral("9BWZZZ377VT004251"));
             p.veicProd()->SetanoMod(2024);
             p.veicProd()->SettpOp(TTipoOperacaoVeic::toOutros);
             p.veicProd()->SetCM3(QStringLiteral("1600"));
         },
         {{"prod/veicProd/tpOp", "0"}, {"prod/veicProd/cilin", "1600"}, {"prod/veicProd/anoMod", "2024"},
          {"prod/veicProd/anoFab", "0000"}}},
        {"combustivel saida interna", TVersao::tv400,
         [](TNotaFiscalEletronica &n, TProduto &p) {
             // CFOP 5656 in 4.00 gives UFCons "SP" despite the RJ recipient, while the same change
             // in 2.00 takes the recipient's RJ.
             n.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
             p.SetcProdANP(QStringLiteral("820101001"));
             p.SetCFOP(QStringLiteral("5656"));
         },
         {{"prod/comb/UFCons", "SP"}}},
        {"combustivel 2.00", TVersao::tv200,
         [](TNotaFiscalEletronica &n, TProduto &p) {
             n.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
             p.SetcProdANP(QStringLiteral("820101001"));
             p.SetCFOP(QStringLiteral("5656"));
         },
         {{"prod/comb/UFCons", "RJ"}}},
        {"infAdProd", TVersao::tv400,
         [](auto &, TProduto &p) { p.SetinfAdProd(QStringLiteral("Peça & serviço 10%")); },
         {{"infAdProd", "Peca e servico 10%"}}},
        {"infAdProd brancos", TVersao::tv400, [](auto &, TProduto &p) { p.SetinfAdProd(QStringLiteral("   ")); },
         {{"infAdProd", A}}},
        {"imposto devolvido", TVersao::tv400,
         [](auto &, TProduto &p) {
             // With pDevol 0 the group is omitted even though vIPIDevol is set. pDevol 100 writes
             // it with two decimals.
             p.ImpostoDevolvido()->SetpDevol(0);
             p.ImpostoDevolvido()->SetvIPIDevol(10);
         },
         {{"impostoDevol", A}}},
        {"imposto devolvido com percentual", TVersao::tv400,
         [](auto &, TProduto &p) {
             p.ImpostoDevolvido()->SetpDevol(100);
             p.ImpostoDevolvido()->SetvIPIDevol(10);
         },
         {{"impostoDevol/pDevol", "100.00"}, {"impostoDevol/IPI/vIPIDevol", "10.00"}}},
    });
}

// For export CFOPs (5501 in 4.00, 7101 in 3.10), uTrib is taken from the table by NCM while uCom
// stays UN. A non-export CFOP, an NCM missing from the table, an empty table unit, layout 2.00 or
// no table at all keep the item's own PC.
TEST(ItensEscritor, ExportUnitFromTheTableForExportCfops)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Only the path is passed on, so the file must be written and closed before ConfereCasos runs.
    const QString tabela = pasta.filePath(QStringLiteral("NT2016-001.csv"));
    QFile f(tabela);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A header row, then one NCM with a unit and one with an empty unit.
    f.write("NCM;UNIDADE\n87032310;UNID\n40111000;\n");
    f.close();
    auto exportacao = [](const char *cfop, const char *ncm) {
        return [cfop, ncm](TNotaFiscalEletronica &, TProduto &p) {
            p.SetCFOP(QString::fromLatin1(cfop));
            p.SetNCM(QString::fromLatin1(ncm));
            p.SetuTrib(QStringLiteral("PC"));
        };
    };
    const QList<Caso> casos = {
        {"5501", TVersao::tv400, exportacao("5501", "87032310"), {{"prod/uTrib", "UNID"}, {"prod/uCom", "UN"}}},
        {"7101", TVersao::tv310, exportacao("7101", "87032310"), {{"prod/uTrib", "UNID"}}},
        {"5102", TVersao::tv400, exportacao("5102", "87032310"), {{"prod/uTrib", "PC"}}},
        {"NCM fora", TVersao::tv400, exportacao("5501", "12345678"), {{"prod/uTrib", "PC"}}},
        {"unidade vazia", TVersao::tv400, exportacao("5501", "40111000"), {{"prod/uTrib", "PC"}}},
        {"2.00", TVersao::tv200, exportacao("7101", "87032310"), {{"prod/uTrib", "PC"}}},
    };
    ConfereCasos(casos, tabela);
    // Called without the path, so the helper's default empty table applies.
    ConfereCasos({{"sem tabela", TVersao::tv400, exportacao("5501", "87032310"), {{"prod/uTrib", "PC"}}}});
}

// The service item defaults to vBC 100.00, vAliq 5.00, indISS 1, indIncentivo 2 and no ICMS, and
// CRT 1 turns indISS into 3. The model's indISS is kept. The model's indIncentivo is kept only
// when indISS was also set; set alone, it is replaced by 2. A cMunFG of 0 is padded to seven
// zeros.
TEST(ItensEscritor, ServiceDecisionAndIssqnGroup)
{
    // Adapts a mutation of the item's ISSQN to the Caso signature.
    auto iss = [](std::function<void(TISSQN &)> f) {
        return [f](TNotaFiscalEletronica &, TProduto &p) { f(*p.Imposto()->ISSQN()); };
    };
    ConfereCasos({
        {"normal", TVersao::tv400, [](auto &, auto &) {},
         {{"imposto/ISSQN/vBC", "100.00"}, {"imposto/ISSQN/vAliq", "5.00"}, {"imposto/ISSQN/cMunFG", "3550308"},
          {"imposto/ISSQN/cListServ", "14.01"}, {"imposto/ISSQN/indISS", "1"},
          {"imposto/ISSQN/indIncentivo", "2"}, {"imposto/ICMS", A}, {"imposto/ISSQN/vISSRet", A}}},
        {"simples", TVersao::tv400, [](TNotaFiscalEletronica &n, auto &) { n.Emitente()->SetCRT("1"); },
         {{"imposto/ISSQN/indISS", "3"}, {"imposto/ISSQN/indIncentivo", "2"}}},
        {"indISS do modelo", TVersao::tv310, iss([](TISSQN &i) { i.SetindISS(2); }),
         {{"imposto/ISSQN/indISS", "2"}, {"imposto/ISSQN/indIncentivo", "2"}}},
        {"incentivo do modelo", TVersao::tv400,
         iss([](TISSQN &i) {
             i.SetindISS(-1);
             i.SetindIncentivo(1);
         }),
         {{"imposto/ISSQN/indISS", "-1"}, {"imposto/ISSQN/indIncentivo", "1"}}},
        {"incentivo com indISS padrao", TVersao::tv400, iss([](TISSQN &i) { i.SetindIncentivo(1); }),
         {{"imposto/ISSQN/indISS", "1"}, {"imposto/ISSQN/indIncentivo", "2"}}},
        {"municipio zero", TVersao::tv400, iss([](TISSQN &i) { i.SetcMunFG(0); }),
         {{"imposto/ISSQN/cMunFG", "0000000"}}},
        {"retencao e deducao", TVersao::tv400,
         iss([](TISSQN &i) {
             // A non-zero retention is written even when negative, while 0.0005 is left out. A
             // negative deduction is also omitted.
             i.SetvISSRet(-2);
             i.SetvDeducao(10);
         }),
         {{"imposto/ISSQN/vISSRet", "-2.00"}, {"imposto/ISSQN/vDeducao", "10.00"}}},
        {"retencao minima", TVersao::tv400, iss([](TISSQN &i) { i.SetvISSRet(0.0005); }),
         {{"imposto/ISSQN/vISSRet", A}}},
        {"deducao negativa", TVersao::tv400, iss([](TISSQN &i) { i.SetvDeducao(-10); }),
         {{"imposto/ISSQN/vDeducao", A}}},
        {"servico so pelo codigo", TVersao::tv400,
         iss([](TISSQN &i) {
             // A service list code alone still makes the item a service, written with vBC 0.00,
             // but the deduction of 10 is then dropped.
             i.SetvBC(0);
             i.SetvISSQN(0);
             i.SetcListServ(QStringLiteral("07.02"));
             i.SetvDeducao(10);
         }),
         {{"imposto/ISSQN/vBC", "0.00"}, {"imposto/ISSQN/vDeducao", A}}},
        {"nao e servico", TVersao::tv400,
         iss([](TISSQN &i) {
             // With no code, no situation and a vBC of only 0.0009, no ISSQN group is written.
             i.SetvBC(0.0009);
             i.SetvISSQN(0);
             i.SetcListServ(QString());
             i.SetcSitTrib(QString());
         }),
         {{"imposto/ISSQN", A}}},
        {"reforma modalidade F", TVersao::tv400,
         [](TNotaFiscalEletronica &n, auto &) {
             // Modality "F" with reform tags removes ISSQN, and the next case shows the match is
             // case-sensitive: "f" keeps it. A reform debit note keeps it too.
             n.SetGeraTagsReforma(true);
             n.SetModalidade(QStringLiteral("F"));
         },
         {{"imposto/ISSQN", A}}},
        {"reforma modalidade f", TVersao::tv400,
         [](TNotaFiscalEletronica &n, auto &) {
             n.SetGeraTagsReforma(true);
             n.SetModalidade(QStringLiteral("f"));
         },
         {{"imposto/ISSQN/vBC", "100.00"}}},
        {"debito com servico", TVersao::tv400,
         [](TNotaFiscalEletronica &n, auto &) {
             n.SetGeraTagsReforma(true);
             n.Identificacao()->SetfinNFe(TFinalidade::fnDebito);
         },
         {{"imposto/ISSQN/vBC", "100.00"}}},
        {"2.00 sem imposto", TVersao::tv200, iss([](TISSQN &i) { i.SetvISSQN(0); }),
         {{"imposto/ISSQN/cSitTrib", "I"}, {"imposto/ISSQN/indISS", A}}},
        {"2.00 com imposto", TVersao::tv200, iss([](TISSQN &i) { i.SetcSitTrib(QStringLiteral("R")); }),
         {{"imposto/ISSQN/cSitTrib", "N"}}},
        {"2.00 so pelo codigo", TVersao::tv200,
         iss([](TISSQN &i) {
             i.SetvBC(0);
             i.SetvISSQN(0);
             i.SetcSitTrib(QStringLiteral("R"));
         }),
         {{"imposto/ISSQN/cSitTrib", "R"}}},
    });
}

// The item NotaServico creates is nItem 1, and the two added items become 2 and 3 in list order,
// so det[3] holds P3. After Clear no det is written.
TEST(ItensEscritor, ItemsNumberedInListOrder)
{
    auto nota = NotaServico(TVersao::tv400);
    for (int i = 0; i < 2; ++i) {
        TProduto *p = nota->Produtos()->Add();
        p->SetcProd(QStringLiteral("P%1").arg(i + 2));
        p->Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
    }
    const Resultado r = Escreve(*nota);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.xml.contains(u"<det nItem=\"1\">"));
    EXPECT_TRUE(r.xml.contains(u"<det nItem=\"3\">"));
    EXPECT_EQ(Valor(r.xml, "infNFe/det[3]/prod/cProd"), QStringLiteral("P3"));
    nota->Produtos()->Clear();
    EXPECT_FALSE(Existe(Escreve(*nota).xml, "infNFe/det"));
}
