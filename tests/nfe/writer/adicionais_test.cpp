// infAdic with the payment, options and contingency observations, exporta, compra, infIntermed and infRespTec.

#include "apoio_escritor.h"
#include "platform/core/programa.h"
#include "tests/support/valida_xsd.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// A short alias for the marker that Valor and CampoObs return when nothing is found, which keeps
// the case tables compact.
const QString &A = kAusente;

// Appends one entry to the note's ObsCont list. The cases below show how the writer regroups these
// entries by field name and layout.
void Obs(TNotaFiscalEletronica &n, const char *campo, const QString &texto)
{
    TObsCont *o = n.ObsCont()->Add();
    o->SetxCampo(QString::fromLatin1(campo));
    o->SetxTexto(texto);
}

// Adds payment entries numbered from 1, so the texts run from "PARCELA 1" up to "PARCELA n".
void Pagamentos(TNotaFiscalEletronica &n, int quantos)
{
    for (int i = 1; i <= quantos; ++i)
        Obs(n, "PAG", QStringLiteral("PARCELA %1").arg(i));
}

// The xCampo attribute of the n-th obsCont, read from the text.
QString CampoObs(const QString &xml, int n)
{
    // Starting at -1 makes the first search begin at offset 0. Each later search starts one past
    // the previous hit, so the n-th opening tag is found, and fewer than n occurrences give the
    // absent marker.
    qsizetype pos = -1;
    for (int i = 0; i < n; ++i) {
        pos = xml.indexOf(QStringLiteral("<obsCont xCampo=\""), pos + 1);
        if (pos < 0)
            return A;
    }
    // 17 is the length of the literal "<obsCont xCampo=\"", so ini points at the attribute's first
    // character, and the value runs to the next double quote. This relies on the writer emitting
    // xCampo first and in double quotes.
    const qsizetype ini = pos + 17;
    return xml.mid(ini, xml.indexOf(u'"', ini) - ini);
}

// One row of the observation table. It holds the layout, the change applied to the service note,
// the xCampo values expected on the obsCont elements in document order (any extra one fails the
// row), and value checks at paths below infNFe.
struct CasoObs {
    const char *nome;
    TVersao versao;
    std::function<void(TNotaFiscalEletronica &)> muda;
    QStringList campos; // xCampo of each obsCont, in order
    QList<QPair<QString, QString>> esperados; // path below infNFe/, value
};

} // namespace

TEST(AdicionaisEscritor, ObservationsPerLayout)
{
    // Each row starts from a fresh service note. An empty campos list asserts that no obsCont is
    // written at all, and the absent marker as an expected value asserts that the element is not
    // in the document.
    const QList<CasoObs> casos = {
        {"pagamento e opcoes 4.00", TVersao::tv400,
         [](TNotaFiscalEletronica &n) {
             // In 4.00, payment entries become PAG1, PAG2 and so on. The PDESC and VDESC options
             // are joined with ";" into one OBSTAV entry after the payments, in the order they
             // were added. The next row shows that eleven payments stop at PAG9.
             Obs(n, "PDESC", QStringLiteral("S"));
             Obs(n, "PAG", QStringLiteral("CARTAO VISA"));
             Obs(n, "VDESC", QStringLiteral("N"));
         },
         {QStringLiteral("PAG1"), QStringLiteral("OBSTAV")},
         {{"infAdic/obsCont[1]/xTexto", "CARTAO VISA"}, {"infAdic/obsCont[2]/xTexto", "PDESC=S;VDESC=N"}}},
        {"onze pagamentos 4.00", TVersao::tv400, [](TNotaFiscalEletronica &n) { Pagamentos(n, 11); },
         {QStringLiteral("PAG1"), QStringLiteral("PAG2"), QStringLiteral("PAG3"), QStringLiteral("PAG4"),
          QStringLiteral("PAG5"), QStringLiteral("PAG6"), QStringLiteral("PAG7"), QStringLiteral("PAG8"),
          QStringLiteral("PAG9")},
         {{"infAdic/obsCont[9]/xTexto", "PARCELA 9"}}},
        {"pagamento 3.10", TVersao::tv310, [](TNotaFiscalEletronica &n) { Pagamentos(n, 1); },
         {QStringLiteral("PAG0")}, {{"infAdic/obsCont/xTexto", "PARCELA 1"}}},
        {"opcoes antes dos pagamentos 3.10", TVersao::tv310,
         [](TNotaFiscalEletronica &n) {
             // In 3.10 the single payment is named PAG0. The OBSTAV options come first, and the
             // contingency registration follows the payments as REGDPEC.
             Pagamentos(n, 1);
             Obs(n, "PDESC", QStringLiteral("S"));
             n.SetRegDpec(QStringLiteral("123456789012345"));
         },
         {QStringLiteral("OBSTAV"), QStringLiteral("PAG0"), QStringLiteral("REGDPEC")},
         {{"infAdic/obsCont[1]/xTexto", "PDESC=S"}, {"infAdic/obsCont[3]/xTexto", "123456789012345"}}},
        {"contingencia 4.00", TVersao::tv400,
         [](TNotaFiscalEletronica &n) {
             // The "&" in infCpl is written as "e". In 4.00 the registration alone still produces
             // a REGDPEC observation.
             n.SetinfCpl(QStringLiteral("PECAS & ACESSORIOS"));
             n.SetRegDpec(QStringLiteral("123456789012345"));
         },
         {QStringLiteral("REGDPEC")}, {{"infAdic/infCpl", "PECAS e ACESSORIOS"}}},
        {"tudo numa observacao 2.00", TVersao::tv200,
         [](TNotaFiscalEletronica &n) {
             // In 2.00, payments and options share one OBSTAV text of "field=text" pairs joined by
             // ";", and the registration moves from obsCont to obsFisco.
             Pagamentos(n, 1);
             Obs(n, "PDESC", QStringLiteral("S"));
             n.SetRegDpec(QStringLiteral("123456789012345"));
         },
         {QStringLiteral("OBSTAV")},
         {{"infAdic/obsCont/xTexto", "PAG=PARCELA 1;PDESC=S"}, {"infAdic/obsFisco/xTexto", "123456789012345"}}},
        {"fisco mantem o e comercial 4.00", TVersao::tv400,
         [](TNotaFiscalEletronica &n) { n.SetinfAdFisco(QStringLiteral("ICMS & ST")); }, {},
         {{"infAdic/infAdFisco", "ICMS & ST"}}},
        {"fisco troca o e comercial 3.10", TVersao::tv310,
         [](TNotaFiscalEletronica &n) { n.SetinfAdFisco(QStringLiteral("ICMS & ST")); }, {},
         {{"infAdic/infAdFisco", "ICMS e ST"}}},
        {"caractere de controle no infCpl vira espaco", TVersao::tv400,
         [](TNotaFiscalEletronica &n) { n.SetinfCpl(QStringLiteral("A\x01" "B")); }, {},
         {{"infAdic/infCpl", "A B"}}},
        {"exportacao sem observacoes", TVersao::tv400,
         [](TNotaFiscalEletronica &n) { n.Exporta()->SetUFEmbarq(QStringLiteral("SP")); }, {},
         {{"infAdic", A}, {"exporta", A}}},
        {"exportacao 4.00", TVersao::tv400,
         [](TNotaFiscalEletronica &n) {
             // The rows above show three things: infAdFisco keeps "&" in 4.00 but turns it into
             // "e" in 3.10, a control character in infCpl becomes a blank, and UFEmbarq alone
             // yields neither infAdic nor exporta. With infCpl present, 4.00 writes UFEmbarq as
             // UFSaidaPais and xLocEmbarq as xLocExporta, and writes no xLocDespacho.
             n.SetinfCpl(QStringLiteral("EXPORTACAO"));
             n.Exporta()->SetUFEmbarq(QStringLiteral("SP"));
             n.Exporta()->SetxLocEmbarq(QStringLiteral("SANTOS"));
         },
         {}, {{"exporta/UFSaidaPais", "SP"}, {"exporta/xLocExporta", "SANTOS"}, {"exporta/xLocDespacho", A}}},
        {"exportacao 2.00", TVersao::tv200,
         [](TNotaFiscalEletronica &n) {
             // The 2.00 layout keeps the names UFEmbarq and xLocEmbarq, and leaves out an
             // xLocEmbarq that was never set.
             n.SetinfCpl(QStringLiteral("EXPORTACAO"));
             n.Exporta()->SetUFEmbarq(QStringLiteral("SP"));
         },
         {}, {{"exporta/UFEmbarq", "SP"}, {"exporta/xLocEmbarq", A}}},
        {"processo em pedacos 4.00", TVersao::tv400,
         [](TNotaFiscalEletronica &n) {
             // A 120-character process number is split into procRef groups of at most 55
             // characters: 55 + 55 + 10, with no fourth group. indProc and tpAto are checked on
             // the last piece, and obsFisco is still written. The following rows show nProc
             // ignored in 3.10, and compra written in 3.10 but not in 2.00.
             n.SetNProc(QString(120, u'7'));
             n.SetIndProc(1);
             n.SetTpAto(QStringLiteral("08"));
             TObsFisco *f = n.ObsFisco()->Add();
             f->SetxCampo(QStringLiteral("LEI"));
             f->SetxTexto(QStringLiteral("ART 1"));
         },
         {},
         {{"infAdic/procRef[1]/nProc", QString(55, u'7')}, {"infAdic/procRef[2]/nProc", QString(55, u'7')},
          {"infAdic/procRef[3]/nProc", QString(10, u'7')}, {"infAdic/procRef[3]/indProc", "1"},
          {"infAdic/procRef[3]/tpAto", "08"}, {"infAdic/procRef[4]", A}, {"infAdic/obsFisco/xTexto", "ART 1"}}},
        {"processo ignorado em 3.10", TVersao::tv310, [](TNotaFiscalEletronica &n) { n.SetNProc(QStringLiteral("1")); },
         {}, {{"infAdic", A}}},
        {"compra", TVersao::tv310, [](TNotaFiscalEletronica &n) { n.SetxNEmp(QStringLiteral("EMPENHO 1")); }, {},
         {{"compra/xNEmp", "EMPENHO 1"}}},
        {"compra nao existe em 2.00", TVersao::tv200,
         [](TNotaFiscalEletronica &n) { n.SetxNEmp(QStringLiteral("EMPENHO 1")); }, {}, {{"compra", A}}},
        {"ultimo intermediador", TVersao::tv400,
         [](TNotaFiscalEletronica &n) {
             // With two intermediaries, only the last one added is written. The next row shows
             // that without indIntermed the group is left out.
             n.Identificacao()->SetindIntermed(1);
             for (const char *cnpj : {"11222333000181", "44555666000199"}) {
                 TInfIntermed *i = n.InfIntermed()->Add();
                 i->SetCNPJ(QString::fromLatin1(cnpj));
                 i->SetidCadIntTran(QStringLiteral("LOJA"));
             }
         },
         {}, {{"infIntermed/CNPJ", "44555666000199"}, {"infIntermed/idCadIntTran", "LOJA"}}},
        {"intermediador sem indicador", TVersao::tv400,
         [](TNotaFiscalEletronica &n) { n.InfIntermed()->Add()->SetCNPJ(QStringLiteral("11222333000181")); }, {},
         {{"infIntermed", A}}},
        {"responsavel tecnico sem CSRT", TVersao::tv400,
         [](TNotaFiscalEletronica &n) {
             // Without idCSRT the group carries no idCSRT, yet it keeps an email element that is
             // empty because no email was set.
             n.RespTecnico()->SetCNPJ(QStringLiteral("11222333000181"));
             n.RespTecnico()->SetXContato(QStringLiteral("SUPORTE"));
         },
         {}, {{"infRespTec/CNPJ", "11222333000181"}, {"infRespTec/email", ""}, {"infRespTec/idCSRT", A}}},
        {"responsavel tecnico com CSRT", TVersao::tv400,
         [](TNotaFiscalEletronica &n) {
             // With idCSRT set, the value given to SetCSRT is expected unchanged in hashCSRT. The
             // last row shows that without a CNPJ no infRespTec is written.
             n.RespTecnico()->SetCNPJ(QStringLiteral("11222333000181"));
             n.RespTecnico()->SetIdCSRT(QStringLiteral("01"));
             n.RespTecnico()->SetCSRT(QStringLiteral("aWV0c2hhc2hjc3J0aGFzaGNzcnQ="));
         },
         {}, {{"infRespTec/idCSRT", "01"}, {"infRespTec/hashCSRT", "aWV0c2hhc2hjc3J0aGFzaGNzcnQ="}}},
        {"sem responsavel tecnico", TVersao::tv400,
         [](TNotaFiscalEletronica &n) { n.RespTecnico()->SetXContato(QStringLiteral("SUPORTE")); }, {},
         {{"infRespTec", A}}},
    };
    // Each row builds a fresh note, so changes never leak between rows. ASSERT ends the test at
    // the first failed write, because later checks would only read an empty document.
    for (const CasoObs &c : casos) {
        auto nota = NotaServico(c.versao);
        c.muda(*nota);
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << c.nome << r.erro.toStdString();
        for (int i = 0; i < c.campos.size(); ++i)
            EXPECT_EQ(CampoObs(r.xml, i + 1), c.campos.at(i)) << c.nome << " obsCont " << i + 1;
        // Checking one position past the expected list catches any extra obsCont.
        EXPECT_EQ(CampoObs(r.xml, c.campos.size() + 1), A) << c.nome << " obsCont a mais";
        for (const auto &[caminho, valor] : c.esperados)
            EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/") + caminho), valor) << c.nome << " " << caminho.toStdString();
    }
}

// The closing groups take their schema places in the published layouts.
TEST(AdicionaisEscritor, ClosingGroupsPassTheSchemas)
{
    // The clock is pinned to a fixed moment before both layouts are written, and an empty function
    // is installed after the loop.
    DefineRelogio([] { return QDateTime(QDate(2024, 5, 6), QTime(15, 0)); });
    for (TVersao versao : {TVersao::tv400, TVersao::tv310}) {
        auto nota = NotaServico(versao);
        // Every closing group is filled at once, with an "&" in infAdFisco and accented text in
        // infCpl, so the schema sees all of them together and in their order.
        nota->SetinfAdFisco(QStringLiteral("ICMS & ST"));
        nota->SetinfCpl(QStringLiteral("Revisão de 10.000 km"));
        Obs(*nota, "PDESC", QStringLiteral("S"));
        Pagamentos(*nota, 2);
        nota->SetRegDpec(QStringLiteral("123456789012345"));
        nota->Exporta()->SetUFEmbarq(QStringLiteral("SP"));
        nota->Exporta()->SetxLocEmbarq(QStringLiteral("SANTOS"));
        TObsFisco *f = nota->ObsFisco()->Add();
        f->SetxCampo(QStringLiteral("LEI"));
        f->SetxTexto(QStringLiteral("ART 1"));
        nota->SetNProc(QString(60, u'7'));
        nota->SetIndProc(0);
        nota->SetxNEmp(QStringLiteral("EMPENHO 1"));
        nota->Identificacao()->SetindIntermed(1);
        // indPres changes from the base note's 1 to 2 together with the intermediary indicator.
        nota->Identificacao()->SetindPres(QStringLiteral("2"));
        TInfIntermed *i = nota->InfIntermed()->Add();
        i->SetCNPJ(QStringLiteral("44555666000199"));
        i->SetidCadIntTran(QStringLiteral("LOJA VIRTUAL"));
        nota->RespTecnico()->SetCNPJ(QStringLiteral("11222333000181"));
        nota->RespTecnico()->SetXContato(QStringLiteral("SUPORTE OMBREXA"));
        nota->RespTecnico()->SetEmail(QStringLiteral("suporte@ombrexa.com.br"));
        nota->RespTecnico()->SetFone(QStringLiteral("1133334444"));
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        // Each layout is validated against its own published schema. On failure the message
        // carries the schema errors and the whole written document.
        const char *esquema = versao == TVersao::tv400 ? "nfe-4.00/nfe_v4.00.xsd" : "nfe-3.10/nfe_v3.10.xsd";
        const QList<ErroXsd> erros = ValidaXsd(ComAssinatura(r.xml), EsquemaPublicado(QString::fromLatin1(esquema)));
        EXPECT_TRUE(erros.isEmpty()) << Descreve(erros).toStdString() << "\n" << r.xml.toStdString();
    }
    DefineRelogio({});
}

// A text the XML cannot carry ends the write like any other error: no document beside a False result.
TEST(AdicionaisEscritor, BadTextFailsTheWholeWrite)
{
    // In every layout, a control character in the registration must fail the write: ok is false,
    // there is no XML text, and the error names the section and the xTexto field. In 2.00 the same
    // text lands in obsFisco, whose text element is also xTexto.
    for (TVersao versao : {TVersao::tv400, TVersao::tv310, TVersao::tv200}) {
        auto nota = NotaServico(versao);
        nota->SetinfCpl(QStringLiteral("OBS"));
        nota->SetRegDpec(QStringLiteral("12\x02"));
        const Resultado r = Escreve(*nota);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.xml.isEmpty());
        EXPECT_TRUE(r.erro.contains(u"Informações adicionais") && r.erro.contains(u"xTexto")) << r.erro.toStdString();
    }
}
