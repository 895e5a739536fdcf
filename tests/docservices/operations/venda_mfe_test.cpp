/*
 * Covers starting an MFE sale through the HTTP integrator. IniciaVendaSatTolv posts a body to
 * UrlTolvClient and copies idReferenciaClient and idPagamento from the JSON answer into the
 * caller's outputs. SetUp fixes the branch CNPJ and points the URL at a fake HTTP service, so
 * tests can read back each request body. The cases cover the key chosen for the body and a failed
 * start.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "tests/data/apoio_dados.h"
#include "tests/support/autoridade_fake.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class VendaMfeTest : public AmbienteModulos {
protected:
    void SetUp() override
    {
        AmbienteModulos::SetUp();
        apl.SetCNPJ(QStringLiteral("12345678000195"));
        apl.SetUrlTolvClient(integrador.Url(QStringLiteral("venda")));
    }

    // Fake server: Responde registers a canned answer for a path and Pedidos keeps every request
    // received, in order.
    ServicoHttpFake integrador;
};

TEST_F(VendaMfeTest, TheSaleStartsWithTheDefaultKeyWhenThePosSendsNone)
{
    integrador.Responde(QStringLiteral("/venda"), 200,
                        QStringLiteral("{\"idPagamento\":\"PG-7\",\"idReferenciaClient\":\"REF-3\"}"),
                        QStringLiteral("application/json"));
    QString referencia = QStringLiteral("antes"), pagamento = QStringLiteral("antes");
    EXPECT_TRUE(dmFuncoesGerais->IniciaVendaSatTolv(1, 2, QStringLiteral("EST-1"), QStringLiteral("POS-9"),
                                                    QStringLiteral("99999999000199"), 80.5, 100.25, referencia,
                                                    pagamento, QString()));
    EXPECT_EQ(referencia, QStringLiteral("REF-3"));
    EXPECT_EQ(pagamento, QStringLiteral("PG-7"));
    ASSERT_EQ(integrador.Pedidos().size(), 1);
    const QString corpo = integrador.Pedidos().last().corpo;
    // With an empty key argument the body carries this fixed default key.
    EXPECT_TRUE(corpo.contains(QStringLiteral("40172073-1720-4017-0314-702130470213"))) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("12345678000195"))) << "the branch's CNPJ, not the one given";
    EXPECT_FALSE(corpo.contains(QStringLiteral("99999999000199")));
    for (const char *valor : {"EST-1", "POS-9", "BRL"})
        EXPECT_TRUE(corpo.contains(QString::fromLatin1(valor))) << valor;

    // An empty CNPJ and a key from the POS this time: the given key replaces the default, which
    // must no longer appear.
    EXPECT_TRUE(dmFuncoesGerais->IniciaVendaSatTolv(1, 2, QStringLiteral("EST-1"), QStringLiteral("POS-9"), QString(),
                                                    80.5, 100.25, referencia, pagamento, QStringLiteral("GUID-POS")));
    EXPECT_TRUE(integrador.Pedidos().last().corpo.contains(QStringLiteral("GUID-POS")));
    EXPECT_FALSE(integrador.Pedidos().last().corpo.contains(QStringLiteral("40172073")));
}

TEST_F(VendaMfeTest, AFailedStartAnswersFalseAndKeepsTheIds)
{
    // No answer is registered for this path, so the start fails; the call through the server
    // module must return false and keep "r" and "p".
    apl.SetUrlTolvClient(integrador.Url(QStringLiteral("sem-servico")));
    QString referencia = QStringLiteral("r"), pagamento = QStringLiteral("p");
    EXPECT_FALSE(dmFuncoesGeraisServer->IniciaVendaSatTolv(1, 2, QString(), QString(), QString(), 0, 10, referencia,
                                                           pagamento, QString()));
    EXPECT_EQ(referencia, QStringLiteral("r"));
    EXPECT_EQ(pagamento, QStringLiteral("p"));
}

} // namespace
