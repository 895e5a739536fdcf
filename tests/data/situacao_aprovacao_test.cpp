/*
 * Checks how the general data module reads approval requests, billing-customer rules, zero-value
 * return blocking and main-window notices against a seeded test database. The fixture records
 * schema version 5.19 before calling Inicia. Pedido writes one GER_APROVACAO row for company 1 and
 * branch 2. Each test seeds its own approval, contact, payment, invoice or user rows, then
 * compares what BuscaSituacaoAprovacao, ValidaClienteFaturamento, BloqueiaCondicaoZerada and
 * IntervaloMsgTimer return. Across these tests, only the request with the highest APROVACAO number
 * for a contact and function decides the answer.
 */
#include "data/dm_geral.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"

#include <QLocale>

using namespace ombrexa;

class SituacaoAprovacao : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // The version row goes in before Inicia so start-up sees a database version. ASSERT_TRUE
        // ends the test at once when Inicia reports failure.
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
    }
    // QString::arg fills the lowest-numbered placeholder first, so the chain fills %1 with extras
    // through %8 with valores. A null aprovado becomes SQL null; any other value is quoted. The
    // value is written with two fixed decimals, so 1234.5 becomes 1234.50. Because arg without %L
    // ignores the default locale, the dot survives the Brazilian locale set by another test. Both
    // extras and valores must start with a comma and hold the same number of items.
    void Pedido(int aprovacao, int contato, int funcao, const char *aprovado, int condicao = 0, double valor = 0,
                const QString &extras = QString(), const QString &valores = QString())
    {
        banco.Executa(QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, "
                                     "APROVADO, CONDICAO, VAL_SOLICITADO%1) values (1, 2, %2, %3, %4, %5, %6, %7%8);")
                          .arg(extras)
                          .arg(aprovacao)
                          .arg(contato)
                          .arg(funcao)
                          .arg(aprovado ? QStringLiteral("'%1'").arg(QLatin1String(aprovado)) : QStringLiteral("null"))
                          .arg(condicao)
                          .arg(valor, 0, 'f', 2)
                          .arg(valores));
    }
};

TEST_F(SituacaoAprovacao, OnlyTheLatestRequestCounts)
{
    // Maps each answer of the newest request to the expected status: no answer gives 1, N or C
    // give 2, S or B give 3, and an unknown letter gives 0.
    struct Caso {
        const char *resposta;
        int situacao;
    } casos[] = {{nullptr, 1}, {"N", 2}, {"C", 2}, {"S", 3}, {"B", 3}, {"X", 0}};
    int contato = 100;
    for (const auto &c : casos) {
        ++contato;
        // Each contact gets an older approved request numbered contato * 10 and a newer one
        // numbered contato * 10 + 1. For contact 101 these are 1010 and 1011.
        Pedido(contato * 10, contato, 50, "S"); // an older answer never counts
        Pedido(contato * 10 + 1, contato, 50, c.resposta);
        // The sentinel -7 shows that the out-parameter is overwritten even when the status is 0.
        int aprovacao = -7;
        // The arguments are company 1, branch 2, the contact, function 50, the out-parameter,
        // condition -1 and value 0.
        EXPECT_EQ(dmGeral->BuscaSituacaoAprovacao(1, 2, contato, 50, aprovacao, -1, 0), c.situacao) << contato;
        // A recognised answer reports the newer request's number. Status 0 reports 0 rather than
        // the request that was found.
        EXPECT_EQ(aprovacao, c.situacao ? contato * 10 + 1 : 0) << contato;
    }
    int aprovacao = -7;
    // Contact 999 has no request at all. The status and the out-parameter are both 0.
    EXPECT_EQ(dmGeral->BuscaSituacaoAprovacao(1, 2, 999, 50, aprovacao, -1, 0), 0);
    EXPECT_EQ(aprovacao, 0);
}

TEST_F(SituacaoAprovacao, ConditionNarrowsTheLatestAndTheValueTheMatch)
{
    // The default locale is saved before this change and restored at the end, so the comma-decimal
    // format does not leak into later tests in the same process.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Request 1 is approved under condition 3 for 1234.5. The newer request 2 is refused under
    // condition 4 for 99.
    Pedido(1, 7, 50, "S", 3, 1234.5);
    Pedido(2, 7, 50, "N", 4, 99);
    int aprovacao = 0;
    // Without condition the latest request of all (refused) counts.
    EXPECT_EQ(dmGeral->BuscaSituacaoAprovacao(1, 2, 7, 50, aprovacao, -1, 0), 2);
    // Condition 3 limits the search to request 1, which is approved. The status is 3 and the
    // out-parameter is 1.
    EXPECT_EQ(dmGeral->BuscaSituacaoAprovacao(1, 2, 7, 50, aprovacao, 3, 0), 3);
    EXPECT_EQ(aprovacao, 1);
    // 1234,5 in a comma-decimal locale is the stored 1234.5.
    EXPECT_EQ(dmGeral->BuscaSituacaoAprovacao(1, 2, 7, 50, aprovacao, 3, 1234.5), 3);
    // 1234.4 does not equal the stored 1234.50, so no request matches.
    EXPECT_EQ(dmGeral->BuscaSituacaoAprovacao(1, 2, 7, 50, aprovacao, 3, 1234.4), 0);
    // The value is not part of the latest-request search: the latest of all is
    // refused and asked for 99.
    EXPECT_EQ(dmGeral->BuscaSituacaoAprovacao(1, 2, 7, 50, aprovacao, -1, 1234.5), 0);
    QLocale::setDefault(anterior);
}

TEST_F(SituacaoAprovacao, InvoicingAnotherCustomerWithACashCondition)
{
    // Contact 70 belongs to customer 500. Counter service 80 belongs to customer 600. Condition 1
    // is cash (A) and condition 2 is term (P). Work order 9 pays type C with condition 1 and type
    // G with condition 2. Contact 80's payment uses condition 1.
    banco.Executa(QStringLiteral(
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 70, 500);insert into "
        "PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, CLIENTE_ATENDIMENTO) values (1, 2, 80, 600);insert into "
        "FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 1, 'A');insert into FAT_CONDICAO_PAGAMENTO "
        "(EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 2, 'P');insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, "
        "NRO_OS, TIPO_SERVICO_OS, CONDICAO) values (1, 2, 9, 'C', 1);insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, "
        "REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO) values (1, 2, 9, 'G', 2);insert into OFI_FORMA_PAGAMENTO "
        "(EMPRESA, REVENDA, CONTATO, CONDICAO) values (1, 2, 80, 1);"));
    struct Caso {
        int contato, os, cliente;
        const char *tipo;
        int esperado;
    } casos[] = {
        {70, 9, 500, "C", 0}, // the document's own customer: never an approval
        {70, 9, 501, "G", 0}, // no cash condition
        {70, 9, 501, "C", 1}, // no request yet
        {80, 0, 600, "", 0},  {80, 0, 601, "", 1},
    };
    for (const auto &c : casos)
        EXPECT_EQ(dmGeral->ValidaClienteFaturamento(1, 2, c.contato, c.os, c.cliente, QString::fromLatin1(c.tipo)),
                  c.esperado)
            << c.contato << " " << c.cliente << " " << c.tipo;
    // After each newer request for function 368, the expected result for another customer follows
    // its answer: pending gives 2, refused gives 3 and approved gives 4.
    const std::pair<const char *, int> respostas[] = {{nullptr, 2}, {"N", 3}, {"S", 4}};
    int numero = 1;
    for (const auto &[resposta, esperado] : respostas) {
        // numero increases on each pass, so every new request outranks the one before it.
        Pedido(numero++, 70, 368, resposta);
        EXPECT_EQ(dmGeral->ValidaClienteFaturamento(1, 2, 70, 9, 501, QStringLiteral("C")), esperado);
        // The own customer answers 0 whatever approvals exist.
        EXPECT_EQ(dmGeral->ValidaClienteFaturamento(1, 2, 70, 9, 500, QStringLiteral("C")), 0);
    }
}

TEST_F(SituacaoAprovacao, ZeroValueReturnBlocksOnlyWithoutSuchAnInvoice)
{
    // Parameter N leaves blocking to the invoice check. E9 is an entry transaction with subtype D;
    // S1 is an output. Invoice 500 has a discount equal to its total, so it nets zero; invoice 501
    // nets 90. Contacts 40 and 44 return against 500, 41 against 501, and 42 against 777, which
    // does not exist.
    banco.Executa(QStringLiteral(
        "insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_OS_ZERADA) values (1, 2, 'N');insert into "
        "FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E9', 'E', 'D');insert into "
        "FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S1', 'S', null);insert into "
        "FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, "
        "FATOPERACAO, TOT_NOTA_FISCAL, VALDESCONTO) values (1, 2, 1, 'U', 'S1', 1, 500, 100, 100);insert into "
        "FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, "
        "FATOPERACAO, TOT_NOTA_FISCAL, VALDESCONTO) values (1, 2, 2, 'U', 'S1', 1, 501, 100, 10);insert into "
        "FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, "
        "CONTATO, FATOPERACAO_ORIGINAL) values (1, 2, 3, 'U', 'E9', 1, 40, 500);insert into FAT_MOVIMENTO_CAPA "
        "(EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, "
        "FATOPERACAO_ORIGINAL) values (1, 2, 4, 'U', 'E9', 1, 41, 501);insert into FAT_MOVIMENTO_CAPA (EMPRESA, "
        "REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, FATOPERACAO_ORIGINAL) "
        "values (1, 2, 5, 'U', 'E9', 1, 42, 777);insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, "
        "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, FATOPERACAO_ORIGINAL) values (1, 2, "
        "6, 'U', 'E9', 1, 44, 500);insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
        "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, FATOPERACAO_ORIGINAL) values (1, 2, 7, 'U', 'E9', 1, "
        "44, 500);"));
    // Contact 44 has two such returns.
    const std::pair<int, bool> casos[] = {{40, false}, {41, true}, {42, true}, {43, true}, {44, false}};
    // The recorder is created before the calls so it captures every statement that mentions
    // BLOQUEAR_OS_ZERADA during them.
    teste::ComandosEnviados enviados(QStringLiteral("BLOQUEAR_OS_ZERADA"));
    for (const auto &[contato, bloqueia] : casos)
        EXPECT_EQ(dmGeral->BloqueiaCondicaoZerada(contato), bloqueia) << contato;
    teste::EsperaSemLimiteDeLinhas(enviados.lista);
    banco.Executa(QStringLiteral("update OFI_PARAMETRO set BLOQUEAR_OS_ZERADA = 'S';"));
    // With the parameter set to S, contact 40 is blocked even though its return would otherwise
    // exempt it.
    EXPECT_TRUE(dmGeral->BloqueiaCondicaoZerada(40));
}

TEST_F(SituacaoAprovacao, NoticesOfTheMainWindow)
{
    banco.Executa(QStringLiteral(
        "insert into GER_USUARIO (USUARIO, LOGIN, TIPO_TELA_AUTORIZACAO) values (7, 'EU', null);insert into GER_FUNCAO "
        "(FUNCAO, TRATAMENTO) values (50, 'A');insert into GER_FUNCAO (FUNCAO, TRATAMENTO) values (51, null);"));
    teste::ComandosEnviados mensagens(QStringLiteral("GER_MENSAGEM"));
    teste::ComandosEnviados respondidas(QStringLiteral("USUARIO_SOLIC"));
    // The lambda returns IntervaloMsgTimer's three flags in order: unread messages, requests to
    // answer and answered requests. Fresh false values go in on every call.
    const auto avisos = [this]() {
        bool m = false, a = false, s = false;
        dmGeral->IntervaloMsgTimer(0, m, a, s);
        return std::tuple<bool, bool, bool>{m, a, s};
    };
    EXPECT_EQ(avisos(), std::make_tuple(false, false, false));

    // Each call stores one unread (SITUACAO N) message from user 3 to user 7. The flags show that
    // 7 is the session user here.
    dmGeral->GravaMensagem(3, 7, QStringLiteral("Assunto"), QStringLiteral("Olá"));
    dmGeral->GravaMensagem(3, 7, QStringLiteral("Outra"), QStringLiteral("De novo"));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENSAGEM"),
                          QStringLiteral("USUARIO_ORIGEM = 3 and USUARIO_DESTINO = 7 and SITUACAO = 'N'")),
              2);
    EXPECT_EQ(banco.Valor(QStringLiteral("select MENSAGEM from GER_MENSAGEM where ASSUNTO = 'Assunto'")).toString(),
              QStringLiteral("Olá"));
    EXPECT_EQ(avisos(), std::make_tuple(true, false, false));

    // A request of an outside integration is not announced.
    Pedido(1, 5, 51, nullptr, 0, 0, QStringLiteral(", USUARIO_APROV, ITEM_PARTNET"), QStringLiteral(", 7, 'P1'"));
    EXPECT_EQ(avisos(), std::make_tuple(true, false, false));
    Pedido(2, 5, 51, nullptr, 0, 0, QStringLiteral(", USUARIO_APROV"), QStringLiteral(", 7"));
    EXPECT_EQ(avisos(), std::make_tuple(true, true, false));
    // An answered request of a function that is not handled by approval is not
    // announced to its requester.
    Pedido(3, 6, 51, "B", 0, 0, QStringLiteral(", USUARIO_SOLIC"), QStringLiteral(", 7"));
    EXPECT_EQ(avisos(), std::make_tuple(true, true, false));
    // A C answer on function 50 raises the third flag, and a B answer on the same function keeps
    // it raised.
    Pedido(4, 6, 50, "C", 0, 0, QStringLiteral(", USUARIO_SOLIC"), QStringLiteral(", 7"));
    EXPECT_EQ(avisos(), std::make_tuple(true, true, true));
    Pedido(5, 6, 50, "B", 0, 0, QStringLiteral(", USUARIO_SOLIC"), QStringLiteral(", 7"));
    EXPECT_EQ(avisos(), std::make_tuple(true, true, true));

    // "M": the approval screens are silenced, the messages are not.
    banco.Executa(QStringLiteral("update GER_USUARIO set TIPO_TELA_AUTORIZACAO = 'M' where USUARIO = 7;"));
    EXPECT_EQ(avisos(), std::make_tuple(true, false, false));

    // An unattended run never opens the approvals to answer.
    banco.Executa(QStringLiteral("update GER_USUARIO set TIPO_TELA_AUTORIZACAO = null where USUARIO = 7;"));
    // With TIPO_TELA_AUTORIZACAO cleared and an automatic login process set, the second flag drops
    // while the third stays raised.
    apl.SetProcessoLoginAutomatico(QStringLiteral("5"));
    EXPECT_EQ(avisos(), std::make_tuple(true, false, true));
    teste::EsperaSemLimiteDeLinhas(mensagens.lista);
    teste::EsperaSemLimiteDeLinhas(respondidas.lista);
}

TEST_F(SituacaoAprovacao, WorkshopApprovalsOfTheUsersDepartments)
{
    // User 7 approves for department 3 only. The first workshop request is pending in department 4
    // and the second is already approved in department 3.
    banco.Executa(QStringLiteral("insert into OFI_DEPARTAMENTO_USUARIO_APROV (EMPRESA, REVENDA, DEPARTAMENTO, USUARIO) "
                                 "values (1, 2, 3, 7);insert into OFI_APROVACAO (EMPRESA, REVENDA, APROVACAO, "
                                 "DEPARTAMENTO, APROVADO) values (1, 2, 1, 4, null);insert into OFI_APROVACAO "
                                 "(EMPRESA, REVENDA, APROVACAO, DEPARTAMENTO, APROVADO) values (1, 2, 2, 3, 'S');"));
    bool m = false, a = false, s = false;
    dmGeral->IntervaloMsgTimer(0, m, a, s);
    // Neither seeded row is a pending request in user 7's department, so the second flag stays
    // false.
    EXPECT_FALSE(a);
    banco.Executa(QStringLiteral(
        "insert into OFI_APROVACAO (EMPRESA, REVENDA, APROVACAO, DEPARTAMENTO, APROVADO) values (1, 2, 3, 3, null);"));
    dmGeral->IntervaloMsgTimer(0, m, a, s);
    // The pending request 3 in department 3 raises the flag on the next call.
    EXPECT_TRUE(a);
}
