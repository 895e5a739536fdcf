// Documents of service items and of parts sales (every ICMS group, IPI, II, PIS, COFINS) written in 4.00 and 3.10
// validate against the published schemas; a 2.00 document keeps every element's children in the order of the 2.00
// binding (the schema's sequence).

#include "apoio_escritor.h"
#include "nfe/layout200/procnfe_v200.h"
#include "platform/core/programa.h"
#include "tests/support/valida_xsd.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <span>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Each variant is a named change applied in place to a freshly built note; the name is streamed
// into every failure message so the failing combination can be identified.
struct Variante {
    const char *nome;
    // Receives the note by reference and edits it before writing; the empty-bodied "producao"
    // lambda leaves the note exactly as NotaServico built it.
    std::function<void(TNotaFiscalEletronica &)> muda;
};

// Each entry is applied alone to a new note, so variants never combine; ValidaPecas skips "nfce"
// and both entries whose name starts with "contingencia".
const Variante kVariantes[] = {
    {"producao", [](TNotaFiscalEletronica &) {}},
    {"homologacao", [](TNotaFiscalEletronica &n) { n.Identificacao()->SettpAmb(TTipoAmbiente::taHomologacao); }},
    {"homologacao-cpf",
     [](TNotaFiscalEletronica &n) {
         // Only the environment changes here; homologacao-cpf keeps whatever IE the base recipient
         // has, unlike cpf-producao, which clears it.
         n.Identificacao()->SettpAmb(TTipoAmbiente::taHomologacao);
         n.Destinatario()->SetTipoPessoa(TTipoPessoa::tpPessoaFisica);
         // The same CPF string is reused by cpf-producao and by the autXML entry of
         // entrega-e-retirada.
         n.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
     }},
    {"cpf-producao",
     [](TNotaFiscalEletronica &n) {
         n.Destinatario()->SetTipoPessoa(TTipoPessoa::tpPessoaFisica);
         n.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
         // The IE is cleared and indFinal set to "1", so this variant exercises a private-person
         // final consumer in production.
         n.Destinatario()->SetIE(QString());
         n.Identificacao()->SetindFinal(QStringLiteral("1"));
     }},
    {"exterior",
     [](TNotaFiscalEletronica &n) {
         // The recipient address is edited through the pointer enderDest returns, so the changes
         // land in the note itself.
         TEndereco *e = n.Destinatario()->enderDest();
         e->SetUF(QStringLiteral("EX"));
         e->SetxMun(QStringLiteral("EXTERIOR"));
         // cMun and cPais are set together with UF "EX" and idEstrangeiro "A1", so every field of
         // the foreign address is filled consistently.
         e->SetcMun(9999999);
         e->SetcPais(1600);
         e->SetxPais(QStringLiteral("CHINA"));
         n.Destinatario()->SetidEstrangeiro(QStringLiteral("A1"));
     }},
    {"nfce",
     [](TNotaFiscalEletronica &n) {
         n.Identificacao()->SetmodNF(QStringLiteral("65"));
         n.Identificacao()->SetindFinal(QStringLiteral("1"));
         // The street is cleared in model 65, so the written NFC-e carries a recipient address
         // with an empty xLgr.
         n.Destinatario()->enderDest()->SetxLgr(QString());
     }},
    {"grupos-opcionais",
     [](TNotaFiscalEletronica &n) {
         // Items(0) relies on NotaServico creating at least one product; this variant fills
         // optional groups on that item and in the totals that the base note leaves empty.
         TISSQN *iss = n.Produtos()->Items(0)->Imposto()->ISSQN();
         iss->SetvDeducao(10);
         iss->SetvISSRet(2);
         iss->SetindISS(2);
         // The ISSQN totals repeat the item's deduction of 10 and retention of 2, so item and
         // total agree.
         n.TotalISSQN()->SetvDeducao(10);
         n.TotalISSQN()->SetvISSRet(2);
         n.TotalRetencaoTributos()->SetvIRRF(15);
         // QString(44, u'3') builds a referenced key of 44 identical characters.
         n.Identificacao()->NFref()->Add()->SetrefNFe(QString(44, u'3'));
         TFrete *f = n.Frete();
         f->SetmodFrete(TModalidadeFrete::pcEmitente);
         f->SetTipoPessoa(TTipoPessoa::tpPessoaJuridica);
         f->SetCNPFCPF(QStringLiteral("44555666000199"));
         f->SetxNome(QStringLiteral("TRANSPORTADORA"));
         f->SetUF(QStringLiteral("SP"));
         f->Setplaca(QStringLiteral("ABC1234"));
         f->SetUFPlaca(QStringLiteral("SP"));
         f->SetqVol(2);
         f->SetpesoB(12.5);
         f->SetvServ(50);
         f->SetvBCRet(50);
         f->SetCFOP(QStringLiteral("5353"));
         f->SetcMunFG(3550308);
         n.Pag()->Items(0)->SettPag(15);
         // Two instalments of 50 each are added, both numbered "1" and due on the same day.
         for (double v : {50.0, 50.0}) {
             TTitulo *t = n.Titulos()->Add();
             t->SetnDup(QStringLiteral("1"));
             t->SetvDup(v);
             t->SetdVenc(DataHoraTeste(2024, 6, 6));
         }
         // The same first product gets order data, additional information and a full DI group.
         TProduto *p = n.Produtos()->Items(0);
         p->SetxPed(QStringLiteral("PEDIDO 7"));
         p->SetnItemPed(QStringLiteral("1"));
         p->SetinfAdProd(QStringLiteral("Revisão de 10.000 km"));
         TDI *di = p->DI();
         di->SetnDI(QStringLiteral("2401234567"));
         di->SetdDI(DataHoraTeste(2024, 4, 1));
         di->SetxLocDesemb(QStringLiteral("SANTOS"));
         di->SetUFDesemb(QStringLiteral("SP"));
         di->SetdDesemb(DataHoraTeste(2024, 4, 2));
         di->SettpViaTransp(QStringLiteral("1"));
         di->SetvAFRMM(25);
         di->SetcExportador(QStringLiteral("EXP1"));
         di->SetnAdicao(1);
         di->SetnSeqAdic(1);
         di->SetcFabricante(QStringLiteral("FAB1"));
         di->SetvDescDI(3);
         // A second payment with a card group is appended after the existing one, so pag holds two
         // detPag entries.
         TTPag *cartao = n.Pag()->Add();
         cartao->SettPag(3);
         cartao->SetvPag(0.01);
         cartao->card()->SetCNPJ(QStringLiteral("11222333000181"));
         cartao->card()->SettBand(1);
         cartao->card()->SetcAut(QStringLiteral("AUT"));
     }},
    {"contingencia-nfce",
     [](TNotaFiscalEletronica &n) {
         n.Identificacao()->SetmodNF(QStringLiteral("65"));
         n.Identificacao()->SetindFinal(QStringLiteral("1"));
         n.Identificacao()->SettpEmis(TFormaEmissao::feContingenciaNFCE);
     }},
    {"contingencia",
     [](TNotaFiscalEletronica &n) { n.Identificacao()->SettpEmis(TFormaEmissao::feContingenciaOFF); }},
    {"entrega-e-retirada",
     [](TNotaFiscalEletronica &n) {
         n.Identificacao()->SetidDest(2);
         n.Identificacao()->SettpNF(TTipoNota::tnSaida);
         TLocal *l = n.LocalRetirada();
         l->SetCpfCnpj(QStringLiteral("11222333000181"));
         l->SetLogradouro(QStringLiteral("RUA B"));
         l->SetNumero(QStringLiteral("1"));
         l->SetBairro(QStringLiteral("CENTRO"));
         l->SetCodMunicipio(QStringLiteral("3550308"));
         l->SetNomeMunicipio(QStringLiteral("SAO PAULO"));
         l->SetUF(QStringLiteral("SP"));
         l->SetCEP(QStringLiteral("1001000"));
         n.AutXML()->Add()->SetCNPJCPF(QStringLiteral("12345678909"));
     }},
};

// Builds one service note per variant in the given layout, writes it and validates the output
// against the published schema file named by esquema.
void ValidaVariantes(TVersao versao, const char *esquema)
{
    // The clock is fixed so every date the writer takes from it is the same on each run; an empty
    // function restores it after the loop.
    DefineRelogio([] { return QDateTime(QDate(2024, 5, 6), QTime(15, 0)); });
    for (const Variante &v : kVariantes) {
        auto nota = NotaServico(versao);
        v.muda(*nota);
        const Resultado r = Escreve(*nota);
        // A failed write leaves no XML to validate, so ASSERT_TRUE stops the whole loop at the
        // first variant that fails to write.
        ASSERT_TRUE(r.ok) << v.nome << r.erro.toStdString();
        // Validation runs on the output of ComAssinatura rather than on r.xml directly; schema
        // errors do not stop the loop.
        const QList<ErroXsd> erros = ValidaXsd(ComAssinatura(r.xml), EsquemaPublicado(QString::fromLatin1(esquema)));
        // Each variant reports its own schema errors, followed by the full written XML, so every
        // failing variant appears in one run.
        EXPECT_TRUE(erros.isEmpty()) << v.nome << "\n" << Descreve(erros).toStdString() << "\n" << r.xml.toStdString();
    }
    // Restoring the clock here keeps the fixed time from leaking into later tests.
    DefineRelogio({});
}

// A member that the published schema places elsewhere than the binding's member order: right after `depoisDe`.
struct Deslocado {
    // Matched with qstrcmp against TXMLClass::className.
    const char *classe;
    // Matched against the tag of the member being placed.
    const char *tag;
    // Tag of the member after which the schema places the moved member.
    const char *depoisDe;
};

// The 2.00 binding keeps nFCI between DI and xPed; the published PL_006 schema has it after nItemPed.
const Deslocado kDeslocados200[] = {{"TXMLProd", "nFCI", "nItemPed"}};

// The place of member `indice` of `cls` in schema order: twice its member index, or one past its new predecessor.
int PosicaoNoEsquema(const TXMLClass *cls, int indice, std::span<const Deslocado> deslocados)
{
    // Positions are doubled so a moved member can take an odd slot between two neighbours: member
    // i sits at 2i, and a member moved after member j gets 2j+1. For example, if nFCI were member
    // 7 and nItemPed member 10, nFCI would get 21, after nItemPed's 20 and before member 11's 22.
    for (const Deslocado &d : deslocados) {
        if (qstrcmp(cls->className, d.classe) != 0 || qstrcmp(cls->members[indice].tag, d.tag) != 0)
            continue;
        // If depoisDe is not a member of the class, this loop finds nothing and the next Deslocado
        // is tried, falling through to the plain position.
        for (int i = 0; i < cls->memberCount; ++i)
            if (qstrcmp(cls->members[i].tag, d.depoisDe) == 0)
                return 2 * i + 1;
    }
    // Members not listed in deslocados keep the binding's own order.
    return 2 * indice;
}

// Walks the text with the binding's descriptors: each child must come at or after its predecessor's member, in the
// binding's order except for the members the schema places elsewhere.
QString PrimeiraForaDeOrdem(const QString &xml, const TXMLClass *raiz, std::span<const Deslocado> deslocados = {})
{
    // cls is the binding class for an open element and is null when the element has no class
    // descriptor; ultimo is the position of the last child seen, starting at -1 so that any first
    // child passes.
    struct Nivel {
        const TXMLClass *cls;
        int ultimo;
    };
    // One level is pushed per open element and popped at its end tag, so the stack depth always
    // matches the reader's nesting.
    QList<Nivel> pilha;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        const auto tipo = r.readNext();
        if (tipo == QXmlStreamReader::StartElement) {
            // The root element is paired with raiz whatever its name, and its own position is
            // never checked.
            if (pilha.isEmpty()) {
                pilha.append({raiz, -1});
                continue;
            }
            Nivel &pai = pilha.last();
            const TXMLClass *filho = nullptr;
            int indice = -1;
            // Every child of a Sequence class is an item of itemClass at index 0; setting indice
            // to 0 also makes the member search below skip, because that loop runs only while
            // indice is negative.
            if (pai.cls && pai.cls->kind == TXMLClassKind::Sequence) {
                indice = 0;
                filho = pai.cls->itemClass;
            }
            // The first member whose tag matches wins; Child members give their class, List
            // members give the class of their items, and other kinds leave filho null, so that
            // element's content goes unchecked.
            for (int i = 0; pai.cls && indice < 0 && i < pai.cls->memberCount; ++i) {
                const TXMLMember &m = pai.cls->members[i];
                if (r.name() != QLatin1String(m.tag))
                    continue;
                indice = i;
                if (m.kind == TXMLMemberKind::Child)
                    filho = m.cls;
                else if (m.kind == TXMLMemberKind::List)
                    filho = m.cls->itemClass;
            }
            // Sequence items keep position 0, so repeated items always pass; class members get
            // their schema position.
            const int posicao =
                pai.cls && indice >= 0 && pai.cls->kind != TXMLClassKind::Sequence
                    ? PosicaoNoEsquema(pai.cls, indice, deslocados)
                    : indice;
            // An unknown child (indice < 0) or one placed before the previous child fails,
            // reported as child name " em " parent class, e.g. "ide em TXMLInfNFe". Equal
            // positions pass, so a List member can repeat; under a null-class parent nothing is
            // checked.
            if (pai.cls && (indice < 0 || posicao < pai.ultimo))
                return r.name().toString() + QStringLiteral(" em ") + QString::fromLatin1(pai.cls->className);
            pai.ultimo = posicao;
            // A level is pushed even when filho is null, so the matching EndElement still pops the
            // right entry.
            pilha.append({filho, -1});
        } else if (tipo == QXmlStreamReader::EndElement) {
            pilha.removeLast();
        }
    }
    // An empty string means every checked child was in order; a parse error returns the reader's
    // message, so malformed XML still fails the comparison against an empty string.
    return r.hasError() ? r.errorString() : QString();
}

} // namespace

TEST(EsquemaEscritor, ServiceDocumentsOf400ValidateAgainstTheSchema)
{
    // Runs every variant on the service note in layout 4.00.
    ValidaVariantes(TVersao::tv400, "nfe-4.00/nfe_v4.00.xsd");
}

TEST(EsquemaEscritor, ServiceDocumentsOf310ValidateAgainstTheSchema)
{
    // The same variants are checked against the 3.10 schema.
    ValidaVariantes(TVersao::tv310, "nfe-3.10/nfe_v3.10.xsd");
}

TEST(EsquemaEscritor, DocumentsOf200FollowTheSchemaOrder)
{
    // Layout 2.00 is checked only for child order against the binding descriptors, under the same
    // fixed clock as the other tests.
    DefineRelogio([] { return QDateTime(QDate(2024, 5, 6), QTime(15, 0)); });
    for (const Variante &v : kVariantes) {
        auto nota = NotaServico(TVersao::tv200);
        v.muda(*nota);
        TProduto *p = nota->Produtos()->Items(0);
        // nFCI, xPed and nItemPed are all filled, so the moved member and both of its neighbours
        // can appear; a DI and an instalment add those groups to the check as well.
        p->SetnFCI(QStringLiteral("12345678-1234-1234-1234-123456789012"));
        p->SetxPed(QStringLiteral("PED1"));
        p->SetnItemPed(QStringLiteral("1"));
        p->DI()->SetnDI(QStringLiteral("123"));
        p->DI()->SetxLocDesemb(QStringLiteral("SANTOS"));
        p->DI()->SetUFDesemb(QStringLiteral("SP"));
        nota->Titulos()->Add()->SetvDup(100);
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << v.nome << r.erro.toStdString();
        // kDeslocados200 is passed so that nFCI after nItemPed counts as in order.
        EXPECT_EQ(PrimeiraForaDeOrdem(r.xml, &procNFe_v200::TXMLTNFe, kDeslocados200), QString())
            << v.nome << r.xml.toStdString();
    }
    DefineRelogio({});
}

TEST(EsquemaEscritor, OrderCheckCatchesAMisplacedChild)
{
    // emit comes before ide inside infNFe, which is the reverse of the binding's member order.
    const QString xml = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe><emit/><ide/>"
                                       "</infNFe></NFe>");
    // No displaced members are passed; the expected string shows both the child that broke the
    // order and the parent class it was found in.
    EXPECT_EQ(PrimeiraForaDeOrdem(xml, &procNFe_v200::TXMLTNFe), QStringLiteral("ide em TXMLInfNFe"));
}

namespace {

// One part sold with every ICMS value filled, so that each group writes all it can; PIS and COFINS by rate, IPI
// taxed.
void AdicionaPeca(TNotaFiscalEletronica &n, const char *cst, int numero)
{
    // Each call appends a new product; numero keeps cProd and xProd distinct across the note.
    TProduto *p = n.Produtos()->Add();
    p->SetcProd(QStringLiteral("PEC-%1").arg(numero));
    p->SetxProd(QStringLiteral("PECA %1 CST %2").arg(numero).arg(QLatin1String(cst)));
    p->SetNCM(QStringLiteral("87089990"));
    p->SetCFOP(QStringLiteral("5102"));
    p->SetuCom(QStringLiteral("UN"));
    p->SetqCom(2);
    p->SetvUnCom(50);
    // vProd 100 is qCom 2 times vUnCom 50, and the taxable quantity and unit price repeat those
    // values.
    p->SetvProd(100);
    p->SetuTrib(QStringLiteral("UN"));
    p->SetqTrib(2);
    p->SetvUnTrib(50);
    p->SetindTot(1);
    // Every ICMS field is filled whatever the CST, so the group that each CST selects can write
    // all of the fields it has.
    TIcms *m = p->Imposto()->ICMS();
    m->Setorig(QStringLiteral("0"));
    m->SetCST(QString::fromLatin1(cst));
    m->SetmodBCST(TModDetBaseCalculoICMSST::msMargemValorAgregado);
    m->SetvBC(100);
    m->SetpRedBC(10);
    m->SetpICMS(18);
    // vICMS 16.2 is 18% of the base 100 reduced by 10%: 90 × 0.18 = 16.2.
    m->SetvICMS(16.2);
    m->SetvBCFCP(100);
    m->SetpFCP(2);
    m->SetvFCP(2);
    m->SetpMVAST(40);
    m->SetpRedBCST(5);
    // vBCST 140 is the base 100 plus the 40% margin.
    m->SetvBCST(140);
    m->SetpICMSST(18);
    m->SetvICMSST(9);
    m->SetvBCFCPST(140);
    m->SetpFCPST(2);
    m->SetvFCPST(0.8);
    m->SetvICMSDeson(3);
    m->SetmotDesICMS(QStringLiteral("9"));
    m->SetindDeduzDeson(QStringLiteral("1"));
    m->SetvICMSOp(18);
    m->SetpDif(10);
    m->SetvICMSDif(1.8);
    m->SetpFCPDif(10);
    m->SetvFCPDif(0.2);
    m->SetvFCPEfet(1.8);
    m->SetvBCSTRet(80);
    m->SetpST(18);
    m->SetvICMSSubstituto(10);
    m->SetvICMSSTRet(4.4);
    m->SetvBCFCPSTRet(80);
    m->SetpFCPSTRet(2);
    // vFCPSTRet 1.6 is 2% of the retained base of 80.
    m->SetvFCPSTRet(1.6);
    m->SetpRedBCEfet(0);
    m->SetvBCEfet(100);
    m->SetpICMSEfet(18);
    m->SetvICMSEfet(18);
    m->SetpCredSN(1.25);
    m->SetvCredICMSSN(1.25);
    TIPI *ipi = p->Imposto()->IPI();
    ipi->SetCST(QStringLiteral("50"));
    ipi->SetvBC(100);
    ipi->SetpIPI(5);
    // vIPI 5 is 5% of 100.
    ipi->SetvIPI(5);
    p->Imposto()->Pis()->SetCST(QStringLiteral("01"));
    p->Imposto()->Pis()->SetvBC(100);
    p->Imposto()->Pis()->SetpPIS(1.65);
    // PIS and COFINS are by rate: 1.65% and 7.6% of 100 give exactly their rates as values.
    p->Imposto()->Pis()->SetvPIS(1.65);
    p->Imposto()->Cofins()->SetCST(QStringLiteral("99"));
    p->Imposto()->Cofins()->SetvBC(100);
    p->Imposto()->Cofins()->SetpCOFINS(7.6);
    p->Imposto()->Cofins()->SetvCOFINS(7.6);
    p->Imposto()->PisST()->SetvBC(10);
    p->Imposto()->PisST()->SetpPIS(1);
    // PIS ST 0.1 is 1% of 10; indSomaPISST is set on every part.
    p->Imposto()->PisST()->SetvPIS(0.1);
    p->Imposto()->PisST()->SetindSomaPISST(QStringLiteral("0"));
}

// A sale of parts by a dealership: one item of each group of the regime, with the note's other optional groups.
std::unique_ptr<TNotaFiscalEletronica> NotaPecas(TVersao versao, const char *crt, const QList<const char *> &csts)
{
    // Starts from the service note, drops its products and zeroes the ISSQN totals so the note
    // carries goods only.
    auto nota = NotaServico(versao);
    nota->Produtos()->Clear();
    nota->TotalISSQN()->SetvServ(0);
    nota->TotalISSQN()->SetvBC(0);
    nota->TotalISSQN()->SetvISS(0);
    nota->Emitente()->SetCRT(QString::fromLatin1(crt));
    nota->Identificacao()->SetnatOp(QStringLiteral("VENDA DE PECAS"));
    // The flag named for indSomaPISST/COFINSST generation is switched on to match the indSomaPISST
    // that each part sets.
    nota->SetGeraIndSomaPISCOFINSST(true);
    int numero = 0;
    // Items are numbered from 1 in csts order, so Items(i) in a case's muda is the part with
    // csts[i].
    for (const char *cst : csts)
        AdicionaPeca(*nota, cst, ++numero);
    return nota;
}

struct NotaPecasCaso {
    // Printed in failure messages together with the variant's name.
    const char *nome;
    // Passed to the issuer's SetCRT.
    const char *crt;
    // One part per entry in this order; duplicate codes give separate items.
    QList<const char *> csts;
    // Runs after the variant's change, so anything set here wins over the variant.
    std::function<void(TNotaFiscalEletronica &)> muda;
};

const QList<NotaPecasCaso> &CasosPecas()
{
    // Built once on the first call; the QList of cases is shared by every later call.
    static const QList<NotaPecasCaso> casos = {
        {"regime normal", "3", {"00", "10", "20", "30", "40", "41", "50", "51", "60", "60", "70", "90"},
         [](TNotaFiscalEletronica &n) {
             // The second CST 60 item is fuel; the first item is an import with DI and import tax.
             TProduto *comb = n.Produtos()->Items(9);
             // Items(9) is the second "60" in the list (indices 0 to 11 for twelve codes).
             comb->SetcProdANP(QStringLiteral("320102001"));
             comb->SetdescANP(QStringLiteral("GASOLINA C COMUM"));
             comb->SetCFOP(QStringLiteral("5656"));
             // Items(0) is the CST 00 part, which gets both the import tax and the vehicle group
             // below.
             n.Produtos()->Items(0)->Imposto()->II()->SetvII(12);
             n.Produtos()->Items(0)->Imposto()->II()->SetvBC(100);
             // Items(1) is the CST 10 part and Items(2) the CST 20 part, so their IPI and PIS CSTs
             // differ from the defaults AdicionaPeca sets.
             n.Produtos()->Items(1)->Imposto()->IPI()->SetCST(QStringLiteral("53"));
             n.Produtos()->Items(2)->Imposto()->Pis()->SetCST(QStringLiteral("03"));
             // The CST 00 item is a new car.
             TProduto *carro = n.Produtos()->Items(0);
             carro->SetNCM(QStringLiteral("87032310"));
             carro->SetCFOP(QStringLiteral("5403"));
             // Every field of the vehicle group is filled, so the writer emits the whole veicProd
             // group.
             TVeiculos *v = carro->veicProd();
             v->SettpOp(TTipoOperacaoVeic::toVendaConcessionaria);
             v->Setchassi(QStringLiteral("9BWZZZ377VT004251"));
             v->SetcCor(QStringLiteral("1"));
             v->SetxCor(QStringLiteral("PRATA"));
             v->Setpot(QStringLiteral("110"));
             v->SetCM3(QStringLiteral("1600"));
             v->SetpesoL(QStringLiteral("1200"));
             v->SetpesoB(QStringLiteral("1300"));
             v->SetnSerie(QStringLiteral("123456"));
             v->SettpComb(QStringLiteral("16"));
             v->SetnMotor(QStringLiteral("MOTOR123"));
             v->SetCMKG(QStringLiteral("1700"));
             v->Setdist(QStringLiteral("2600"));
             v->SetanoMod(2024);
             v->SetanoFab(2024);
             v->SettpPint(QStringLiteral("S"));
             v->SettpVeic(6);
             v->SetespVeic(1);
             v->SetVIN(QStringLiteral("N"));
             v->SetcondVeic(1);
             v->SetcMod(QStringLiteral("123456"));
             v->SetcCorDENATRAN(QStringLiteral("04"));
             v->Setlota(5);
             v->SettpRest(0);
         }},
        {"partilha", "3", {"10", "90"}, [](TNotaFiscalEletronica &n) { n.SetGeraICMSPART(true); }},
        {"consumidor final de outro estado", "3", {"00", "51", "60", "70"},
         [](TNotaFiscalEletronica &n) {
             // All four parts go to a final consumer in another state with no IE (indIEDest "9").
             n.Identificacao()->SetidDest(2);
             n.Identificacao()->SetindFinal(QStringLiteral("1"));
             n.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
             n.Destinatario()->enderDest()->SetcMun(3304557);
             n.Destinatario()->enderDest()->SetxMun(QStringLiteral("RIO DE JANEIRO"));
             n.Destinatario()->SetIE(QString());
             n.Destinatario()->SetindIEDest(QStringLiteral("9"));
             // Every item gets CFOP 6108 and a destination-state ICMS group; vICMSUFDest 8 is (20
             // − 12)% of 100 with a 100% share, and vFCPUFDest 2 is 2% of 100.
             for (int i = 0; i < n.Produtos()->Count(); ++i) {
                 n.Produtos()->Items(i)->SetCFOP(QStringLiteral("6108"));
                 TICMSUFDest *d = n.Produtos()->Items(i)->Imposto()->ICMSUFDest();
                 d->SetvBCUFDest(100);
                 d->SetvBCFCPUFDest(100);
                 d->SetpFCPUFDest(2);
                 d->SetpICMSUFDest(20);
                 d->SetpICMSInter(12);
                 d->SetpICMSInterPart(100);
                 d->SetvFCPUFDest(2);
                 d->SetvICMSUFDest(8);
             }
         }},
        {"simples nacional", "1", {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900", "900"},
         [](TNotaFiscalEletronica &n) {
             // Items(10) is the second "900", here with a zero base; Items(8) is the "500" part,
             // with no SN credit rate.
             TIcms *sem = n.Produtos()->Items(10)->Imposto()->ICMS();
             sem->SetvBC(0);
             n.Produtos()->Items(8)->Imposto()->ICMS()->SetpCredSN(0);
         }},
    };
    return casos;
}

// Checks every case against every variant that applies to goods; a null esquema switches from
// schema validation to the 2.00 order check.
void ValidaPecas(TVersao versao, const char *esquema)
{
    DefineRelogio([] { return QDateTime(QDate(2024, 5, 6), QTime(15, 0)); });
    for (const NotaPecasCaso &caso : CasosPecas()) {
        for (const Variante &v : kVariantes) {
            // The NFC-e and contingency variants are left out of the goods cases.
            if (QLatin1String(v.nome) == QLatin1String("nfce") || QLatin1String(v.nome).startsWith(QLatin1String("contingencia")))
                continue;
            auto nota = NotaPecas(versao, caso.crt, caso.csts);
            // The variant is applied before the case, so where both touch a field the case's value
            // is the one written.
            v.muda(*nota);
            caso.muda(*nota);
            const Resultado r = Escreve(*nota);
            ASSERT_TRUE(r.ok) << caso.nome << r.erro.toStdString();
            // Layouts with a schema are validated; otherwise only the order of children is
            // checked.
            if (esquema) {
                const QList<ErroXsd> erros =
                    ValidaXsd(ComAssinatura(r.xml), EsquemaPublicado(QString::fromLatin1(esquema)));
                EXPECT_TRUE(erros.isEmpty()) << caso.nome << "/" << v.nome << "\n"
                                             << Descreve(erros).toStdString() << "\n"
                                             << r.xml.toStdString();
            } else {
                // No displaced members are passed here, since these notes set no nFCI.
                EXPECT_EQ(PrimeiraForaDeOrdem(r.xml, &procNFe_v200::TXMLTNFe), QString())
                    << caso.nome << "/" << v.nome << r.xml.toStdString();
            }
        }
    }
    DefineRelogio({});
}

} // namespace

TEST(EsquemaEscritor, GoodsDocumentsOf400ValidateAgainstTheSchema)
{
    // Every goods case under each remaining variant must validate against the 4.00 schema.
    ValidaPecas(TVersao::tv400, "nfe-4.00/nfe_v4.00.xsd");
}

TEST(EsquemaEscritor, GoodsDocumentsOf310ValidateAgainstTheSchema)
{
    // The same goods cases are validated against the 3.10 schema.
    ValidaPecas(TVersao::tv310, "nfe-3.10/nfe_v3.10.xsd");
}

TEST(EsquemaEscritor, GoodsDocumentsOf200FollowTheBindingOrder)
{
    // A null schema path selects the order check instead of validation.
    ValidaPecas(TVersao::tv200, nullptr);
}
