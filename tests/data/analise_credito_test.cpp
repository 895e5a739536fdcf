/*
 * Exercises ConsultarAnaliseCreditoDeps against a fake web API. Each case sets the ATIVO switch
 * for company 1, branch 1 and scripts the API's reply. It then checks the verdict, the text handed
 * back, whether a POST was sent, and that POST's JSON body.
 */
#include "data/dm_geral.h"
#include "tests/data/apoio_web.h"

#include <QLocale>
#include <QSqlQuery>

using namespace ombrexa;

namespace {

// The route on the fake API that answers the credit-analysis request.
const QString kRota = QStringLiteral("/IntegracaoDeps/ConsultarAnaliseCreditoDeps");

class AnaliseCredito : public teste::AmbienteWeb {
protected:
    void TearDown() override
    {
        // Puts back the system locale, because the test switches the default to C.
        QLocale::setDefault(QLocale::system());
        AmbienteWeb::TearDown();
    }
    // ATIVO of branch 1.1: "-" for no row, "0" for a null value.
    void Chave(const char *ativo)
    {
        // The table is emptied first, so each case sees only its own row, or none at all.
        banco.Executa(QStringLiteral("delete from GER_INTEGRA_DEPS"));
        if (*ativo == '-')
            return;
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into GER_INTEGRA_DEPS (EMPRESA, REVENDA, ATIVO) values (1, 1, ?)"));
        q.addBindValue(*ativo == '0' ? QVariant() : QVariant(QString::fromLatin1(ativo)));
        ASSERT_TRUE(q.exec());
    }
};

} // namespace

TEST_F(AnaliseCredito, VerdictOfTheOutsideAnalysis)
{
    // The machine's own locale must not change the limit's form.
    QLocale::setDefault(QLocale::c());
    // Each case gives whether to verify, the ATIVO value, the scripted status and body, the
    // expected verdict and returned text, and whether a request should go out.
    const struct {
        const char *caso;
        bool verifica;
        const char *ativo;
        int status;
        QByteArray resposta;
        bool resultado;
        const char *retorno;
        bool enviado;
    } casos[] = {
        {"sem verificar", false, "P", 200, "OK CLIENTE", true, "", false},
        {"sem linha", true, "-", 200, "OK CLIENTE", true, "", false},
        {"ATIVO nulo", true, "0", 200, "OK CLIENTE", true, "", false},
        {"ATIVO N", true, "N", 200, "OK CLIENTE", true, "", false},
        {"ok cliente em minusculas", true, "P", 200, "ok cliente|x", true, "OK CLIENTE\rX", true},
        {"homologacao sem OK CLIENTE", true, "H", 200, "\"cliente recusado\"|limite", false, "CLIENTE RECUSADO\rLIMITE",
         true},
        {"erro 500", true, "P", 500, "falha interna", false, " ", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Chave(c.ativo);
        api.LimpaChamadas();
        api.Joga(kRota, {c.status, c.resposta, "text/plain", 0});
        // Seeded with a stale value to show that every path overwrites it. The cases that send
        // nothing still return an empty text.
        QString retorno = QStringLiteral("antigo");
        EXPECT_EQ(geral().ConsultarAnaliseCreditoDeps(1, 1, 77, 1234567.891, retorno, c.verifica), c.resultado);
        const auto chamadas = api.ChamadasDe(kRota);
        ASSERT_EQ(chamadas.size(), c.enviado ? 1u : 0u);
        if (c.status >= 400) {
            // On an HTTP error, the returned text starts with a blank that is followed by further
            // text.
            EXPECT_TRUE(retorno.startsWith(QLatin1Char(' '))) << retorno.toStdString();
            EXPECT_GT(retorno.size(), 1);
        } else {
            EXPECT_EQ(retorno.toStdString(), c.retorno);
        }
        if (!c.enviado)
            continue;
        EXPECT_EQ(chamadas[0].Metodo, QStringLiteral("POST"));
        EXPECT_FALSE(chamadas[0].Cabecalho("Authorization").isEmpty());
        const IJsonObject corpo = TJsonObject::ParseString(QString::fromUtf8(chamadas[0].Corpo), true, false);
        ASSERT_EQ(JsonTypeOf(corpo), stObject);
        EXPECT_EQ(corpo->GetI(QStringLiteral("Empresa")), 1);
        EXPECT_EQ(corpo->GetI(QStringLiteral("Revenda")), 1);
        EXPECT_EQ(corpo->GetI(QStringLiteral("Cliente")), 77);
        // The limit 1234567.891 goes out with dots for thousands, a comma for decimals and two
        // decimal places, so it reads "1.234.567,89" even under the C locale.
        EXPECT_EQ(corpo->GetS(QStringLiteral("LimiteRequisitado")), QStringLiteral("1.234.567,89"));
    }
}
