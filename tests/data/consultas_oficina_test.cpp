/*
 * Tests the workshop queries against a seeded database: the check that a warranty service has
 * reached its minimum share of the standard time before a booking closes, the mapping of a
 * transaction type to the one a destination branch uses, and the warehousing statement that lists
 * per invoice the quantity still available. The fixture seeds the version row, three service
 * types, an 80% minimum and four time bookings on service order 9, then starts the environment.
 * Each test adds its own rows through banco.Executa and reads answers back from the same database,
 * so rows written by one statement are seen by the next call.
 */
#include "data/consultas_oficina.h"
#include "data/dm_geral.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QLocale>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

using namespace ombrexa;

// Fixture shared by the workshop query tests; every test starts from the rows seeded in SetUp.
class ConsultasOficina : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // Service 1 books 30 + 10 = 40 hours and service 2 books 9.9 + 30 = 39.9 hours, so against
        // a standard time of 50 they sit at 80% and 79.8%, just on either side of the 80% minimum.
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into OFI_TIPO_SERVICO (EMPRESA, "
            "REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'GAR', 'G');insert into OFI_TIPO_SERVICO (EMPRESA, "
            "REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'CLI', 'C');insert into OFI_TIPO_SERVICO (EMPRESA, "
            "REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'INT', 'I');insert into OFI_PARAMETRO_CDT (EMPRESA, "
            "REVENDA, PERC_MIN_TRAB_OS_GAR) values (1, 2, 80);insert into OFI_CDT (EMPRESA, REVENDA, NRO_OS, SERVICO, "
            "APONTAMENTO, HORA_REAL) values (1, 2, 9, 1, 1, 30);insert into OFI_CDT (EMPRESA, REVENDA, NRO_OS, "
            "SERVICO, APONTAMENTO, HORA_REAL) values (1, 2, 9, 1, 2, 10);insert into OFI_CDT (EMPRESA, REVENDA, "
            "NRO_OS, SERVICO, APONTAMENTO, HORA_REAL) values (1, 2, 9, 2, 1, 9.9);insert into OFI_CDT (EMPRESA, "
            "REVENDA, NRO_OS, SERVICO, APONTAMENTO, HORA_REAL) values (1, 2, 9, 2, 2, 30);"));
        // Inicia runs only after the seed rows exist; ASSERT stops the test when the environment
        // fails to start, since every case depends on it.
        ASSERT_TRUE(Inicia().ok);
    }
};

TEST_F(ConsultasOficina, WarrantyServiceNeedsItsMinimumCompletion)
{
    // A default-constructed QLocale holds the current default so it can be put back at the end;
    // the Brazilian locale is set because the expected text writes the percentages with a decimal
    // comma.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Refusal text for service 2 at 39.9 of 50 hours: 39.9 / 50 = 79.80% against the parameter
    // 80.00%.
    const QString recusa =
        QStringLiteral("Percentual mínimo de conclusão do serviço em garantia não foi atingido. Parametrizado [80,00] "
                       "- Concluído [79,80].\r\nApontamento não pode ser encerrado.");
    // One call per case: service number, standard time, hours being booked now, service type code,
    // brand set on the application, and whether the refusal text is expected instead of an empty
    // string.
    struct Caso {
        int servico;
        double tpr, atual;
        const char *tipo, *marca;
        bool recusado;
    } casos[] = {
        {1, 50, 0, "GAR", "", false},   // 40 of 50 hours: exactly 80%
        {2, 50, 0, "GAR", "", true},    // 39.9 of 50: 79.8%
        {2, 50, 0.1, "GAR", "", false}, // the time being booked now counts
        {2, 50, 0, "CLI", "", false},   // a customer service only for the brand SCA
        {2, 50, 0, "CLI", "SCA", true}, {2, 50, 0, "INT", "SCA", false},
        {2, 50, 0, "XXX", "", false},   {2, 0, 0, "GAR", "", false}, // no standard time: nothing to measure
    };
    // The brand is application state, so it is set before each call; a case with an empty brand
    // must clear the brand of the case before it.
    for (const auto &c : casos) {
        apl.SetMarca(QString::fromLatin1(c.marca));
        // With the interactive flag false the reason comes back as the return value and no dialog
        // opens; the model and labour names are then left empty.
        EXPECT_EQ(TConsultasOficina::VerificaTempoServicoGarantia(
                      1, 2, 9, c.servico, c.tpr, c.atual, QString::fromLatin1(c.tipo), false, QString(), QString()),
                  c.recusado ? recusa : QString())
            << c.servico << " " << c.tipo << " " << c.marca;
    }
    // None of the non-interactive calls above may have shown a dialog.
    EXPECT_TRUE(dialogos.Registros().empty());
    apl.SetMarca(QString());
    // The same 79.8% booking with the interactive flag true shows the refusal instead, with the
    // model and labour names put in front.
    TConsultasOficina::VerificaTempoServicoGarantia(1, 2, 9, 2, 50, 0, QStringLiteral("GAR"), true,
                                                    QStringLiteral("Gol"), QStringLiteral("Troca"));
    // Exactly one dialog: the refusal is shown once, and its line breaks differ from the returned
    // text.
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(
        dialogos.Registros()[0].texto,
        QStringLiteral(
            "Modelo [Gol] Mão-de-obra [Troca]\r\n\r\nPercentual mínimo de conclusão do serviço em garantia não foi "
            "atingido.\r\nParametrizado [80,00] - Concluído [79,80].\r\nApontamento não pode ser encerrado."));
    // With the minimum set to 0 even 79.8% passes, so the check answers an empty string.
    banco.Executa(QStringLiteral("update OFI_PARAMETRO_CDT set PERC_MIN_TRAB_OS_GAR = 0;"));
    EXPECT_EQ(TConsultasOficina::VerificaTempoServicoGarantia(1, 2, 9, 2, 50, 0, QStringLiteral("GAR"), false,
                                                              QString(), QString()),
              QString());
    // Puts the default locale back so later tests format numbers as before.
    QLocale::setDefault(anterior);
}

TEST_F(ConsultasOficina, TransactionTypeOfTheDestinationBranch)
{
    // One mapping row: company 1, destination branch 3, origin branch 2, type V1 becomes V9.
    banco.Executa(QStringLiteral("insert into FAT_MAPA_TIPO_TRANSACAO (EMPRESA, REVENDA, REVENDA_ORIGEM, "
                                 "TIPO_TRANSACAO_ORIGEM, TIPO_TRANSACAO_DESTINO) values (1, 3, 2, 'V1', 'V9');"));
    // Arguments run company, origin branch, destination branch, origin type, matching the mapping
    // row.
    EXPECT_EQ(TConsultasOficina::RetornaTipoTransacao(1, 2, 3, QStringLiteral("V1")), QStringLiteral("V9"));
    // The reverse direction has no row, so the answer is an empty string rather than the original
    // type.
    EXPECT_EQ(TConsultasOficina::RetornaTipoTransacao(1, 3, 2, QStringLiteral("V1")), QString());
    // A type holding quotes and an extra condition is compared as a plain value and matches no
    // row.
    EXPECT_EQ(TConsultasOficina::RetornaTipoTransacao(1, 2, 3, QStringLiteral("V1' or '1'='1")), QString());
}

TEST_F(ConsultasOficina, WarehousingStatementListsOnlyWhatIsStillAvailable)
{
    // Warehousing invoices 100 and 101 hold 10 and 4 units of item 500 under type A1, which is
    // marked for warehousing; invoice 102 uses A2, which is not, and 103 holds item 501, so
    // neither of those two may appear in the statement.
    banco.Executa(QStringLiteral(
        "insert into FAT_CLIENTE (CLIENTE, NOME) values (5, 'Cliente');insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, "
        "ARMAZENAGEM) values ('A1', 'S');insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, ARMAZENAGEM) values ('A2', "
        "'N');insert into PEC_ARMAZENAGEM values (1, 2, 100, 'U', 'A1', 1, 500, 5, '2025-03-01', 10);insert into "
        "PEC_ARMAZENAGEM values (1, 2, 101, 'U', 'A1', 1, 500, 5, '2025-03-02', 4);insert into PEC_ARMAZENAGEM values "
        "(1, 2, 102, 'U', 'A2', 1, 500, 5, '2025-03-03', 4);insert into PEC_ARMAZENAGEM values (1, 2, 103, 'U', 'A1', "
        "1, 501, 5, '2025-03-03', 4);"
        // Nota 100: 3 returned over the counter, 2 invoiced (closed invoice), 1
        // on a service order: 4 left.
        "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, QUANTIDADE, "
        "EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, "
        "TRANSACAO_REFERENCIAL_ARMAZ, CONTADOR_REFERENCIAL_ARMAZ) values (1, 2, 1, 500, 3, 1, 2, 100, 'U', 'A1', "
        "1);insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, STATUS) values (1, 2, 900, 'U', 'S1', 1, 'F');insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, "
        "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
        "EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, "
        "TRANSACAO_REFERENCIAL_ARMAZ, CONTADOR_REFERENCIAL_ARMAZ) values (1, 2, 900, 'U', 'S1', 1, 1, '500', 2, 1, 2, "
        "100, 'U', 'A1', 1);insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
        "ITEM_ESTOQUE, QUANTIDADE, TIPO_LANCAMENTO, SITUACAO, EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, "
        "NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, TRANSACAO_REFERENCIAL_ARMAZ, "
        "CONTADOR_REFERENCIAL_ARMAZ) values (1, 2, 7, 1, 1, 500, 1, 1, 'R', 1, 2, 100, 'U', 'A1', 1);"
        // Nota 101: a service-order part not yet released does not count; fully
        // sold over the counter: gone.
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, TIPO_LANCAMENTO, SITUACAO, EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, "
        "NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, TRANSACAO_REFERENCIAL_ARMAZ, "
        "CONTADOR_REFERENCIAL_ARMAZ) values (1, 2, 7, 1, 2, 500, 4, 1, 'A', 1, 2, 101, 'U', 'A1', 1);"));
    // VerificaArmazem returns statement text, not rows; the lambda below runs it on the test
    // connection each time it is called, so later updates are seen.
    const QString sql = TConsultasOficina::VerificaArmazem(0, 500, QString());
    // Available quantity per invoice, as the statement lists it.
    const auto disponivel = [this, &sql]() {
        QSqlQuery q(banco.Conexao());
        QMap<int, double> porNota;
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next())
            porNota[q.value(QStringLiteral("NUMERO_NOTA_FISCAL")).toInt()] =
                q.value(QStringLiteral("QUANTIDADE_DISP")).toDouble();
        return porNota;
    };
    // Invoice 100: 10 − 3 over the counter − 2 invoiced − 1 on the service order = 4; invoice 101
    // keeps its 4 because the service-order part in situation 'A' is not counted.
    EXPECT_EQ(disponivel(), (QMap<int, double>{{100, 4}, {101, 4}}));
    // In situation 'T' the service-order part of 4 counts against invoice 101, leaving 0, and the
    // invoice drops out of the list.
    banco.Executa(QStringLiteral("update OFI_PECA_OS set SITUACAO = 'T' where NRO_LANCAMENTO = 2;"));
    EXPECT_EQ(disponivel(), (QMap<int, double>{{100, 4}}));
    // Another branch sees nothing of these.
    apl.SetRevenda(3);
    QSqlQuery q(banco.Conexao());
    ASSERT_TRUE(q.exec(TConsultasOficina::VerificaArmazem(0, 500, QString())));
    EXPECT_FALSE(q.next());
}
