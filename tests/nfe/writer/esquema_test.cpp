// Documents of service items written in 4.00 and 3.10 validate against the published schemas; a 2.00 document
// keeps every element's children in the order of the 2.00 binding (the schema's sequence).

#include "apoio_escritor.h"
#include "nfe/layout200/procnfe_v200.h"
#include "platform/core/programa.h"
#include "tests/support/valida_xsd.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

struct Variante {
    const char *nome;
    std::function<void(TNotaFiscalEletronica &)> muda;
};

const Variante kVariantes[] = {
    {"producao", [](TNotaFiscalEletronica &) {}},
    {"homologacao", [](TNotaFiscalEletronica &n) { n.Identificacao()->SettpAmb(TTipoAmbiente::taHomologacao); }},
    {"homologacao-cpf",
     [](TNotaFiscalEletronica &n) {
         n.Identificacao()->SettpAmb(TTipoAmbiente::taHomologacao);
         n.Destinatario()->SetTipoPessoa(TTipoPessoa::tpPessoaFisica);
         n.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
     }},
    {"cpf-producao",
     [](TNotaFiscalEletronica &n) {
         n.Destinatario()->SetTipoPessoa(TTipoPessoa::tpPessoaFisica);
         n.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
         n.Destinatario()->SetIE(QString());
         n.Identificacao()->SetindFinal(QStringLiteral("1"));
     }},
    {"exterior",
     [](TNotaFiscalEletronica &n) {
         TEndereco *e = n.Destinatario()->enderDest();
         e->SetUF(QStringLiteral("EX"));
         e->SetxMun(QStringLiteral("EXTERIOR"));
         e->SetcMun(9999999);
         e->SetcPais(1600);
         e->SetxPais(QStringLiteral("CHINA"));
         n.Destinatario()->SetidEstrangeiro(QStringLiteral("A1"));
     }},
    {"nfce",
     [](TNotaFiscalEletronica &n) {
         n.Identificacao()->SetmodNF(QStringLiteral("65"));
         n.Identificacao()->SetindFinal(QStringLiteral("1"));
         n.Destinatario()->enderDest()->SetxLgr(QString());
     }},
    {"grupos-opcionais",
     [](TNotaFiscalEletronica &n) {
         TISSQN *iss = n.Produtos()->Items(0)->Imposto()->ISSQN();
         iss->SetvDeducao(10);
         iss->SetvISSRet(2);
         iss->SetindISS(2);
         n.TotalISSQN()->SetvDeducao(10);
         n.TotalISSQN()->SetvISSRet(2);
         n.TotalRetencaoTributos()->SetvIRRF(15);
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
         for (double v : {50.0, 50.0}) {
             TTitulo *t = n.Titulos()->Add();
             t->SetnDup(QStringLiteral("1"));
             t->SetvDup(v);
             t->SetdVenc(DataHoraTeste(2024, 6, 6));
         }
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

void ValidaVariantes(TVersao versao, const char *esquema)
{
    DefineRelogio([] { return QDateTime(QDate(2024, 5, 6), QTime(15, 0)); });
    for (const Variante &v : kVariantes) {
        auto nota = NotaServico(versao);
        v.muda(*nota);
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << v.nome << r.erro.toStdString();
        const QList<ErroXsd> erros = ValidaXsd(ComAssinatura(r.xml), EsquemaPublicado(QString::fromLatin1(esquema)));
        EXPECT_TRUE(erros.isEmpty()) << v.nome << "\n" << Descreve(erros).toStdString() << "\n" << r.xml.toStdString();
    }
    DefineRelogio({});
}

// Walks the text with the binding's descriptors: each child must come at or after its predecessor's member.
QString PrimeiraForaDeOrdem(const QString &xml, const TXMLClass *raiz)
{
    struct Nivel {
        const TXMLClass *cls;
        int ultimo;
    };
    QList<Nivel> pilha;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        const auto tipo = r.readNext();
        if (tipo == QXmlStreamReader::StartElement) {
            if (pilha.isEmpty()) {
                pilha.append({raiz, -1});
                continue;
            }
            Nivel &pai = pilha.last();
            const TXMLClass *filho = nullptr;
            int indice = -1;
            if (pai.cls && pai.cls->kind == TXMLClassKind::Sequence) {
                indice = 0;
                filho = pai.cls->itemClass;
            }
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
            if (pai.cls && (indice < 0 || indice < pai.ultimo))
                return r.name().toString() + QStringLiteral(" em ") + QString::fromLatin1(pai.cls->className);
            pai.ultimo = indice;
            pilha.append({filho, -1});
        } else if (tipo == QXmlStreamReader::EndElement) {
            pilha.removeLast();
        }
    }
    return r.hasError() ? r.errorString() : QString();
}

} // namespace

TEST(EsquemaEscritor, ServiceDocumentsOf400ValidateAgainstTheSchema)
{
    ValidaVariantes(TVersao::tv400, "nfe-4.00/nfe_v4.00.xsd");
}

TEST(EsquemaEscritor, ServiceDocumentsOf310ValidateAgainstTheSchema)
{
    ValidaVariantes(TVersao::tv310, "nfe-3.10/nfe_v3.10.xsd");
}

TEST(EsquemaEscritor, DocumentsOf200FollowTheBindingOrder)
{
    DefineRelogio([] { return QDateTime(QDate(2024, 5, 6), QTime(15, 0)); });
    for (const Variante &v : kVariantes) {
        auto nota = NotaServico(TVersao::tv200);
        v.muda(*nota);
        TProduto *p = nota->Produtos()->Items(0);
        p->SetnFCI(QStringLiteral("12345678-1234-1234-1234-123456789012"));
        p->SetxPed(QStringLiteral("PED1"));
        p->DI()->SetnDI(QStringLiteral("123"));
        p->DI()->SetxLocDesemb(QStringLiteral("SANTOS"));
        p->DI()->SetUFDesemb(QStringLiteral("SP"));
        nota->Titulos()->Add()->SetvDup(100);
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << v.nome << r.erro.toStdString();
        EXPECT_EQ(PrimeiraForaDeOrdem(r.xml, &procNFe_v200::TXMLTNFe), QString()) << v.nome << r.xml.toStdString();
    }
    DefineRelogio({});
}

TEST(EsquemaEscritor, OrderCheckCatchesAMisplacedChild)
{
    const QString xml = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe><emit/><ide/>"
                                       "</infNFe></NFe>");
    EXPECT_EQ(PrimeiraForaDeOrdem(xml, &procNFe_v200::TXMLTNFe), QStringLiteral("ide em TXMLInfNFe"));
}
