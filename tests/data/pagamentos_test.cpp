/*
 * Tests TPagamentos on a database seeded with two branches. Branch 2 uses the card terminal and
 * branch 3 does not. The seed also holds the payment conditions of contact 50, a service order 900
 * for contact 60, and contact 50's department. LancadorFalso is installed as the browser launcher.
 * It records each launch, and its aoAbrir hook changes the database while the payment window
 * counts as open. The tests cover splitting a total between ordinary and card conditions,
 * completion read from QR item statuses, and the token passed to the payment page. A final test
 * launches a real script as the browser.
 */
#include "data/pagamentos.h"
#include "tests/data/apoio_dados.h"
#include "util/json/base64.h"
#include "util/lancador_navegador.h"

#include <QFile>

using namespace ombrexa;

namespace {
// Records what would be started; the "browser" closes at once.
struct LancadorFalso : ILancadorNavegador {
    // Fake browser process: it always reports as started, and its wait returns true at once after
    // copying the requested limit into the launcher.
    struct Processo : IProcessoNavegador {
        bool Iniciou() const override { return true; }
        bool AguardaFim(std::chrono::milliseconds limite) override
        {
            *esperado = limite;
            return true;
        }
        // Points to the launcher's limite field, so a Processo must not outlive the LancadorFalso
        // that made it.
        std::chrono::milliseconds *esperado;
    };
    // Records the program and its arguments, then runs aoAbrir before returning the process.
    // Changes made there are in place before PagamentOnline starts waiting.
    std::unique_ptr<IProcessoNavegador> Inicia(const QString &programa, const QStringList &argumentos) override
    {
        programas << programa;
        chamadas << argumentos;
        auto p = std::make_unique<Processo>();
        p->esperado = &limite;
        if (aoAbrir)
            aoAbrir();
        return p;
    }
    QStringList programas;
    QList<QStringList> chamadas;
    std::chrono::milliseconds limite{0};
    std::function<void()> aoAbrir;
};
} // namespace

class Pagamentos : public teste::AmbienteDados {
protected:
    // The branch rows set which conditions count as card ones. The OFI_FORMA_PAGAMENTO rows split
    // contact 50's sale, and the OFI_FORMA_PAGAMENTO_OS rows split order 900.
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // Branch 2 uses the card terminal (credit 10, debit 11); branch 3 has the
        // same conditions without it.
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into GER_REVENDA (EMPRESA, "
            "REVENDA, USA_POSCONECT, CONDICAO_PAGCRE_POSCONECT, CONDICAO_PAGDEB_POSCONECT) values (1, 2, 'S', 10, "
            "11);insert into GER_REVENDA (EMPRESA, REVENDA, USA_POSCONECT, CONDICAO_PAGCRE_POSCONECT, "
            "CONDICAO_PAGDEB_POSCONECT) values (1, 3, null, 10, 11);insert into FIN_REF_PAGTO_CARTAO (EMPRESA, "
            "REVENDA, CONDICAO) values (1, 3, 11);insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, "
            "CONDICAO, ORIGEM, NRO_DIAS, VALOR, ORDEM, CONTADOR) values (1, 2, 50, 1, 'P', 0, 100, 1, 1);insert into "
            "OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, NRO_DIAS, VALOR, ORDEM, CONTADOR) "
            "values (1, 2, 50, 11, 'P', 0, 100, 2, 2);insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, "
            "CONDICAO, ORIGEM, NRO_DIAS, VALOR, ORDEM, CONTADOR) values (1, 3, 50, 10, 'P', 0, 30, 1, 1);insert into "
            "OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, NRO_DIAS, VALOR, ORDEM, CONTADOR) "
            "values (1, 3, 50, 11, 'P', 0, 70, 2, 2);insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) "
            "values (1, 2, 900, 60);insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, "
            "CONDICAO, ORIGEM, NRO_DIAS, VALOR) values (1, 2, 900, 'C', 1, 'G', 0, 40);insert into "
            "OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO, ORIGEM, NRO_DIAS, VALOR) "
            "values (1, 2, 900, 'C', 10, 'G', 30, 60);insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, "
            "DEPARTAMENTO) values (1, 2, 50, 4);"));
        ASSERT_TRUE(Inicia().ok);
        // Installs the fake launcher for the whole test. The URL, login and password set next are
        // what the token tests look for.
        DefineLancadorNavegador(&lancador);
        apl.SetURLVornDMS(QStringLiteral("http://127.0.0.1:9/VornDMSPrincipal"));
        apl.SetLoginUsuario(QStringLiteral("ANA"));
        apl.SetsPbSenhaUsuario(QStringLiteral("s3nha"));
    }
    void TearDown() override
    {
        // Clears the launcher before the base teardown, since lancador is a member of this fixture
        // and is destroyed with it.
        DefineLancadorNavegador(nullptr);
        AmbienteDados::TearDown();
    }
    LancadorFalso lancador;
};

TEST_F(Pagamentos, OrdinaryAndCardConditionsSplitTheSale)
{
    // Each case gives branch, contact, service type and order, with the expected ordinary total
    // and the expected card total out of 555.
    struct Caso {
        int revenda, contato;
        const char *tipo;
        int os;
        double ordinarias, cartao;
    } casos[] = {
        {2, 50, "B", 0, 100, 100}, // half ordinary, half the terminal's debit
        {3, 50, "B", 0, 30, 70},   // no terminal: the credit condition is ordinary,
                                   // the referenced one a card
        {2, 60, "O", 900, 40, 60},
        {2, 60, "Oficina", 900, 40, 60},
        {2, 50, "X", 0, 0, 555},
        {2, 50, "", 0, 0, 555},
        {2, 51, "B", 0, 0, 555}, // no rows: the total comes back
    };
    // Branch 2 counts condition 11 (debit) as card and condition 1 as ordinary. Branch 3 has no
    // terminal, so condition 10 is ordinary and only condition 11, listed in FIN_REF_PAGTO_CARTAO,
    // is card. Types "O" and "Oficina" read order 900: 40 under condition 1, 60 under credit
    // condition 10. Types "X" and "" give 0 ordinary and return the full 555 as card.
    for (const auto &c : casos) {
        EXPECT_DOUBLE_EQ(TPagamentos::ValorCondicoesNaoSaoCondicoesConnect(
                             1, c.revenda, c.contato, QString::fromLatin1(c.tipo), QStringLiteral("C")),
                         c.ordinarias)
            << c.revenda << c.tipo;
        EXPECT_DOUBLE_EQ(TPagamentos::ValorCondicoesPosConnect(1, c.revenda, c.contato, 555,
                                                               QString::fromLatin1(c.tipo), c.os, QStringLiteral("C")),
                         c.cartao)
            << c.revenda << c.tipo;
    }
    // Only branch 3 has a FIN_REF_PAGTO_CARTAO row for condition 11, so branch 2 answers false.
    EXPECT_TRUE(TPagamentos::CondicaoReferenciaPagtoCartao(1, 3, 11));
    EXPECT_FALSE(TPagamentos::CondicaoReferenciaPagtoCartao(1, 2, 11));
}

TEST_F(Pagamentos, CardPaymentsCompleteOnlyWithTheirQrItemsDone)
{
    // Contact 51 has no condition rows, so there is nothing to wait for and the answer is true.
    // The unknown type "X" gives false.
    EXPECT_TRUE(TPagamentos::CondicoesPosConnectPagamentoCompleto(1, 2, 51, QStringLiteral("B"), QString()));
    EXPECT_FALSE(TPagamentos::CondicoesPosConnectPagamentoCompleto(1, 2, 50, QStringLiteral("X"), QString()));
    // The debit row has no QR item yet.
    EXPECT_FALSE(TPagamentos::CondicoesPosConnectPagamentoCompleto(1, 2, 50, QStringLiteral("B"), QString()));
    // Links contact 50's debit row (counter 2, condition 11) to QR item 1 with status 2, and order
    // 900's credit row to contact 60's QR item with status 5.
    banco.Executa(QStringLiteral(
        "insert into FAT_MEIOSPAGAMENTO_TITULO (EMP_FORMPAG, REV_FORMPAG, CONTATO_FORMPAG, CONTADOR_FORMPAG, "
        "CONDICAO_FORMPAG, NRO_DIAS_FORMPAG, EMP_QRVORN, REV_QRVORN, CONTATO_QRVORN, SEQUENCIA_QRVORN) values (1, 2, "
        "50, 2, 11, 0, 1, 2, 50, 1);insert into FAT_PAGTO_QRVORN_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS) "
        "values (1, 2, 50, 1, 2);insert into FAT_MEIOSPAGAMENTO_TITULO (EMP_FORMPAG_OS, REV_FORMPAG_OS, NRO_OS, "
        "TIPO_SERVICO_OS, CONDICAO_FORMPAG_OS, ORIGEM_OS, NRO_DIAS_FORMPAG_OS, EMP_QRVORN, REV_QRVORN, CONTATO_QRVORN, "
        "SEQUENCIA_QRVORN) values (1, 2, 900, 'C', 10, 'G', 30, 1, 2, 60, 1);insert into FAT_PAGTO_QRVORN_ITEM "
        "(EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS) values (1, 2, 60, 1, 5);"));
    // Status 2 does not complete the debit row.
    EXPECT_FALSE(TPagamentos::CondicoesPosConnectPagamentoCompleto(1, 2, 50, QStringLiteral("B"), QString()));
    banco.Executa(QStringLiteral("update FAT_PAGTO_QRVORN_ITEM set STATUS = 3 where CONTATO = 50;"));
    // Once the status is 3 the debit row counts as done. Order 900's row with status 5 is done
    // too.
    EXPECT_TRUE(TPagamentos::CondicoesPosConnectPagamentoCompleto(1, 2, 50, QStringLiteral("B"), QString()));
    EXPECT_TRUE(TPagamentos::CondicoesPosConnectPagamentoCompleto(1, 2, 60, QStringLiteral("O"), QStringLiteral("C")));
}

TEST_F(Pagamentos, NegativeValueWarnsAndOpensNothing)
{
    // A value below zero, even -0.01, makes the call fail with one warning dialog before anything
    // is launched.
    EXPECT_FALSE(TPagamentos::PagamentOnline(1, 2, 50, 8, QStringLiteral("B"), QString(), 200, -0.01, QString(), true));
    EXPECT_EQ(dialogos.Textos(),
              QStringList{QStringLiteral("Valor inválido! Verifique os valores da condição do tipo Q.")});
    EXPECT_TRUE(lancador.chamadas.isEmpty());
}

TEST_F(Pagamentos, OnlinePaymentOpensTheScreenWaitsAndReadsTheOutcome)
{
    // The payment completes while the window is open.
    lancador.aoAbrir = [this]() {
        // Runs during the launch, so a completed QR item (status 3) exists by the time the wait
        // ends and the payment reads as done.
        banco.Executa(QStringLiteral("insert into FAT_PAGTO_QRVORN_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS) "
                                     "values (1, 2, 50, 9, 3);"));
    };
    EXPECT_TRUE(TPagamentos::PagamentOnline(1, 2, 50, 8, QStringLiteral("Balcao"), QStringLiteral("C"), 200, 100,
                                            QStringLiteral("1,2"), false));
    ASSERT_EQ(lancador.chamadas.size(), 1);
    // The browser gets a single argument: the app URL with the token appended.
    ASSERT_EQ(lancador.chamadas[0].size(), 1);
    const QString argumento = lancador.chamadas[0][0];
    const QString prefixo = QStringLiteral("--app=http://127.0.0.1:9/VornDMSPrincipal/#/externallogin?token=");
    ASSERT_TRUE(argumento.startsWith(prefixo)) << argumento.toStdString();
    // The token is Base64 of the JSON that DadosTokenPagamento builds from the same inputs. The 4
    // passed there is contact 50's department from CAC_CONTATO.
    const QString json = QString::fromUtf8(DecodificaBase64Bytes(argumento.mid(prefixo.size()).toLatin1()));
    EXPECT_EQ(json, TPagamentos::DadosTokenPagamento(1, 2, 50, 8, QStringLiteral("Balcao"), QStringLiteral("C"), 200,
                                                     100, QStringLiteral("1,2"), 4));
    // The JSON carries the login and password set on apl. "Balcao" is sent as the service type
    // "B", and the type is "Q".
    for (const char *parte : {"\"login\":\"ANA\"", "\"senha\":\"s3nha\"", "\"pathFrontend\":\"meios-de-pagamento\"",
                              "\"TipoAtendimento\":\"B\"", "\"Departamento\":4", "\"Valor\":100", "\"Tipo\":\"Q\"",
                              "\"Usuario\":7", "\"SolicitacoesOs\":\"1,2\""})
        EXPECT_TRUE(json.contains(QLatin1String(parte))) << parte << " in " << json.toStdString();
    // The launcher's wait limit records that the screen is given 30 minutes.
    EXPECT_EQ(lancador.limite, std::chrono::milliseconds(std::chrono::minutes(30)));

    // At the counter, the card rows decide: the debit row has no completed QR
    // item.
    lancador.aoAbrir = nullptr;
    // With the last argument true, the card rows decide. Contact 50's debit row has no completed
    // QR item, so the call fails even though item 9 has status 3.
    EXPECT_FALSE(TPagamentos::PagamentOnline(1, 2, 50, 8, QStringLiteral("B"), QString(), 200, 100, QString(), true));
    // Without a contact the department is 0; a contact without a row gives -1.
    EXPECT_FALSE(TPagamentos::PagamentOnline(1, 2, 0, 8, QStringLiteral("B"), QString(), 0, 0, QString(), false));
    // The last recorded launch is the call with contact 0.
    EXPECT_TRUE(QString::fromUtf8(DecodificaBase64Bytes(lancador.chamadas.last()[0].mid(prefixo.size()).toLatin1()))
                    .contains(QLatin1String("\"Departamento\":0")));
    // Contact 77 has no CAC_CONTATO row; only the department in the token is checked here, not the
    // result.
    TPagamentos::PagamentOnline(1, 2, 77, 8, QStringLiteral("B"), QString(), 0, 0, QString(), false);
    EXPECT_TRUE(QString::fromUtf8(DecodificaBase64Bytes(lancador.chamadas.last()[0].mid(prefixo.size()).toLatin1()))
                    .contains(QLatin1String("\"Departamento\":-1")));
}

TEST_F(Pagamentos, OnlinePaymentIsDoneWhenAnyQrItemOfTheContactCompleted)
{
    struct Caso {
        const char *nome;
        // Statuses become QR items numbered from 1 in this order; "null" inserts an item with no
        // status.
        const char *itens; // STATUS of the contact's QR items, in the order written
        bool pago;
    };
    const Caso casos[] = {
        {"no item", "", false},
        {"only pending or refused", "1, null, 2", false},
        {"a completed item after pending ones", "1, 2, 3", true},
        {"a completed item before a pending one", "5, 1", true},
        {"both completed states", "3, 5", true},
    };
    // Records the statements sent to FAT_PAGTO_QRVORN_ITEM across all cases, for the check at the
    // end.
    teste::ComandosEnviados enviados(QStringLiteral("FAT_PAGTO_QRVORN_ITEM"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with no QR items, so items from the previous case cannot change its
        // result.
        banco.Executa(QStringLiteral("delete from FAT_PAGTO_QRVORN_ITEM;"));
        int sequencia = 0;
        // Splitting on ", " with empty parts skipped turns "" into no items, so the first case has
        // none.
        for (const QString &status : QString::fromLatin1(c.itens).split(QStringLiteral(", "), Qt::SkipEmptyParts))
            banco.Executa(QStringLiteral("insert into FAT_PAGTO_QRVORN_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, "
                                         "STATUS) values (1, 2, 50, %1, %2);")
                              .arg(++sequencia)
                              .arg(status));
        // Status 3 or 5 on any of contact 50's items marks the payment as done, whatever its
        // position; 1, 2 or no status do not.
        EXPECT_EQ(TPagamentos::PagamentOnline(1, 2, 50, 8, QStringLiteral("Balcao"), QStringLiteral("C"), 200, 100,
                                              QString(), false),
                  c.pago);
    }
    // Checks the recorded statements with teste::EsperaSemLimiteDeLinhas. The "1, 2, 3" case shows
    // a completed item after pending ones must still be found.
    teste::EsperaSemLimiteDeLinhas(enviados.lista);
}

TEST_F(Pagamentos, RealBrowserProcessThatExitsEndsTheWait)
{
    // Without the fake launcher, PagamentOnline starts a real process for the default browser set
    // below.
    DefineLancadorNavegador(nullptr);
    // The stand-in browser records its address and closes its "window" at once.
    const QString registro = banco.Pasta() + QStringLiteral("/endereco.txt");
    const QString programa = banco.Pasta() + QStringLiteral("/navegador.sh");
    QFile script(programa);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its first argument to endereco.txt and exits with 0, so the wait ends when
    // the process ends and does not run to the 30-minute limit.
    script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > \"%1\"\nexit 0\n").arg(registro).toUtf8());
    script.close();
    // Adds the owner's execute bit so the script can be started.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    apl.SetNavegadorPadrao(programa);
    // No completed QR item exists for contact 50, so the payment reads as not done once the
    // process has exited.
    EXPECT_FALSE(TPagamentos::PagamentOnline(1, 2, 50, 8, QStringLiteral("B"), QString(), 200, 100, QString(), false));
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The address recorded by the script is the same app URL and token prefix the fake launcher
    // receives.
    EXPECT_TRUE(f.readAll().startsWith("--app=http://127.0.0.1:9/VornDMSPrincipal/#/externallogin?token="));
}
