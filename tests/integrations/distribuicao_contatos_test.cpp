/*
 * Tests DistribuiContatos against a seeded CRM database, covering how it spreads a customer list
 * over salespeople and writes CAC_CONTATO rows. The fixture seeds salespeople, calendar days and
 * the CRM parameter, then exposes Distribui, which passes each Chamada field with otherwise fixed
 * arguments. It also exposes Contatos, which reads back the written contacts as comparable
 * strings. Each test adjusts the customer links, the vehicles or the Chamada defaults, runs one or
 * more distributions and checks the rows and dialogs produced.
 */
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "platform/db/client_dataset.h"
#include "tests/integrations/apoio_crm.h"

using namespace ombrexa;

namespace {

// Branch 1/2 on 10/03/2026 with salespeople 40, 41 and 42 (users 10, 11, 12) and the logged-on user's own
// salesperson 45 (user 15); working days from the 10th to the 13th and from the 16th on.
class DistribuicaoContatos : public teste::AmbienteCRM {
protected:
    void SetUp() override
    {
        // The base setup runs first because the inserts below go through its banco and apl.
        AmbienteCRM::SetUp();
        // Each salesperson v gets user v - 30, so 40 → 10 and 45 → 15; the numbers after the colon
        // in Contatos are these users.
        for (int v : {40, 41, 42, 45})
            banco.Executa(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO, "
                                         "FUNCAO) values (1, 2, %1, %2, 3, 'V');")
                              .arg(v)
                              .arg(v - 30));
        // Leaving out the 14th and 15th is what moves the daily-limit test's third contact from
        // the 13th straight to the 16th.
        for (int d : {10, 11, 12, 13, 16, 17, 18, 19, 20})
            Calendario(d, "N");
        // 'N' turns the per-salesperson daily limit off; only
        // DailyLimitMovesAFullSalespersonToHisNextFreeDay switches it to 'S'.
        banco.Executa(QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, UTILIZAR_NRO_CONTATOS) values (1, 2, "
                                     "'N');"));
        // Salesperson 45 is the one used for the customer's own link and for campaign destinations
        // 'T' and 'M', which is why user 15 shows up there.
        apl.SetVendedorUsuario(45);
    }

    // Builds a one-column packet with one row per code, kept in the given order, which is the
    // order the rotation follows.
    static TPacoteDados Clientes(const QList<int> &codigos)
    {
        QList<QVariantList> linhas;
        for (int c : codigos)
            linhas << QVariantList{c};
        return Pacote({QStringLiteral("CLIENTE")}, linhas);
    }

    // Both packets start empty; tests that need vehicles or customer-to-salesperson links replace
    // them before calling Distribui.
    TPacoteDados veiculos = Pacote({QStringLiteral("CLIENTE"), QStringLiteral("CHASSI")}, {});
    TPacoteDados venCliente = Pacote({QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                      QStringLiteral("VENDEDOR"), QStringLiteral("CLIENTE")},
                                     {});

    // Defaults of a plain call: origin 'C', three listed salespeople, no campaign, no open-contact
    // check, first day the 11th.
    struct Chamada {
        QString origem = QStringLiteral("C");
        QString campanha;
        // The mixed "\r\n" and "\n" separators and the trailing newline still yield 40, 41, 42 in
        // that order, as the first test's 10, 11, 12 rotation shows.
        QString vendedores = QStringLiteral("40\r\n41\n42\n");
        QString destino;
        QString selecionados;
        int campanhaNro = 0;
        int tipoRevisao = 0;
        bool verificaAberto = false;
        TDateTime inicio = ToDateTime(QDate(2026, 3, 11));
    };

    void Distribui(const TPacoteDados &clientes, const Chamada &c)
    {
        // The fixed 5, 6, 7, 8 are the kind fields the open-contact test matches (type, subtype,
        // form, traffic origin), and 2026, 4 come back as ANO_AGENDAMENTO || MES_AGENDAMENTO =
        // 20264. The description's apostrophe checks that it is stored intact.
        dmGeral->DistribuiContatos(clientes, venCliente, veiculos, c.origem, QString(), c.campanha, c.vendedores,
                                   QString(), c.destino, c.selecionados, QString::fromUtf8("Contato de D'ÁVILA"),
                                   c.tipoRevisao, 5, 6, 7, 8, 2026, 4, c.campanhaNro, c.verificaAberto, false, c.inicio,
                                   TTipoEncaminhamento::Ambos, TPrioridadeEncaminhamento::VendedorCadastroCliente,
                                   QString());
    }

    // "customer:forwarded user" of each contact written by the distribution (numbers below 900), in branch and
    // number order.
    QStringList Contatos(const char *extra = "")
    {
        QStringList r;
        // Counts the rows first, then fetches each one by position with "rows i to i", so this is
        // one query per contact. extra is spliced into the select list, so it must begin with a
        // concatenation.
        for (int i = 1; i <= banco.Conta(QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO < 900")); ++i)
            r << banco.Valor(QStringLiteral("select CLIENTE || ':' || USUARIO_ENCAMINHADO %1 from CAC_CONTATO where "
                                            "CONTATO < 900 order by EMPRESA, REVENDA, CONTATO rows %2 to %2")
                                 .arg(QLatin1String(extra))
                                 .arg(i))
                     .toString();
        return r;
    }
};

// Five customers over three salespeople wrap around: 51→40, 52→41, 53→42, then 54 back to 40 and
// 55 to 41.
TEST_F(DistribuicaoContatos, CustomersRotateOverTheListedSalespeople)
{
    Distribui(Clientes({51, 52, 53, 54, 55}), {});
    EXPECT_EQ(Contatos(), QStringList({QStringLiteral("51:10"), QStringLiteral("52:11"), QStringLiteral("53:12"),
                                       QStringLiteral("54:10"), QStringLiteral("55:11")}));
    // The SQL doubles the apostrophe to match the description passed in Distribui.
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO"),
                          QString::fromUtf8("cast(DTA_CONTATO as date) = '2026-03-11' and ORIGEM = 'C' and "
                                            "DES_CONTATO = 'Contato de D''ÁVILA' and TIPO_CONTATO = 5 and "
                                            "FORMA_CONTATO = 7")),
              5)
        << "without the daily limit every contact is dated the first day";
}

TEST_F(DistribuicaoContatos, WithoutAFirstDayTheProcessingDateIsTaken)
{
    Chamada c;
    // A zero TDateTime counts as no first day.
    c.inicio = 0;
    Distribui(Clientes({51}), c);
    EXPECT_EQ(banco.Valor(QStringLiteral("select cast(DTA_CONTATO as date) from CAC_CONTATO")).toDate(),
              QDate(2026, 3, 10));
}

// Customer 52 is linked to the logged-on user's salesperson 45 and goes to user 15. 53 still gets
// user 12 rather than 11, because 52 used up 41's turn.
TEST_F(DistribuicaoContatos, OwnSalespersonStillAdvancesTheRotation)
{
    venCliente = Pacote({QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("VENDEDOR"),
                         QStringLiteral("CLIENTE")},
                        {{1, 2, 45, 52}});
    Chamada c;
    // The selected value matches the venCliente row's company, branch and salesperson.
    c.selecionados = QStringLiteral("'1.2.45'");
    Distribui(Clientes({51, 52, 53}), c);
    EXPECT_EQ(Contatos(), QStringList({QStringLiteral("51:10"), QStringLiteral("52:15"), QStringLiteral("53:12")}));
}

TEST_F(DistribuicaoContatos, CampaignDestinations)
{
    // The table row says DESTINO 'T', but each case below gets a different outcome from its own
    // c.destino, so the call's destination decides.
    banco.Executa(QStringLiteral("insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DES_CAMPANHA, DTA_VALIDADE_INI, "
                                 "DTA_VALIDADE_FIM, DESTINO) values (1, 9, 'V', 'Feirão', '2026-03-01', "
                                 "'2026-03-31', 'T');"));
    struct Caso {
        const char *destino;
        QStringList contatos;
    };
    // 'T' writes one contact for the rotated salesperson and one for user 15 per customer; 'A'
    // only the rotated one; 'M' only user 15.
    const Caso casos[] = {
        {"T", {"51:10", "51:15", "52:11", "52:15"}},
        {"A", {"51:10", "52:11"}},
        {"M", {"51:15", "52:15"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.destino);
        // Clearing between cases keeps Contatos and the count limited to the current case.
        banco.Executa(QStringLiteral("delete from CAC_CONTATO;"));
        Chamada c;
        c.campanha = QStringLiteral("9 - Feirão");
        c.campanhaNro = 9;
        c.destino = QString::fromLatin1(caso.destino);
        Distribui(Clientes({51, 52}), c);
        EXPECT_EQ(Contatos(), caso.contatos);
        // Campaign contacts are stored with ORIGEM 'V', not the call's default 'C'.
        EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO"), QStringLiteral("CAMPANHA = 9 and ORIGEM = 'V'")),
                  caso.contatos.size());
    }
    // A finished campaign writes nothing and tells why for each customer.
    banco.Executa(QStringLiteral("delete from CAC_CONTATO; update CAC_CAMPANHA set DTA_VALIDADE_FIM = '2026-03-05';"));
    Chamada c;
    c.campanha = QStringLiteral("9");
    c.campanhaNro = 9;
    c.destino = QStringLiteral("A");
    Distribui(Clientes({51, 52}), c);
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO")), 0);
    EXPECT_EQ(dialogos.Textos(), QStringList({QStringLiteral("Campanha 9 encerrada em 05/03/2026."),
                                              QStringLiteral("Campanha 9 encerrada em 05/03/2026.")}));
}

TEST_F(DistribuicaoContatos, AnOpenContactOfTheSameKindSkipsTheCustomer)
{
    // 900 is open and of the same kind as the call for 51; 901 is the same kind but 'F' for 52;
    // 902 is open but TIPO_CONTATO 1 for 53.
    banco.Executa(QStringLiteral(
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO, "
        "SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 2, 900, 51, 'C', 'A', 5, 6, 7, 8);"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO, "
        "SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 2, 901, 52, 'C', 'F', 5, 6, 7, 8);"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO, "
        "SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 2, 902, 53, 'C', 'A', 1, 6, 7, 8);"));
    Chamada c;
    c.verificaAberto = true;
    Distribui(Clientes({51, 52, 53}), c);
    // With the check on, 52 and 53 each get a new contact and 51 keeps only 900.
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO < 900")), 2);
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO"), QStringLiteral("CLIENTE = 51")), 1);
    c.verificaAberto = false;
    Distribui(Clientes({51}), c);
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO"), QStringLiteral("CLIENTE = 51")), 2) << "check off";
}

TEST_F(DistribuicaoContatos, RevisionCallsCarryTypeChassisPendingRepairAndOriginBranch)
{
    // Salesperson 40 is also registered in branch 1.4 as user 10, which is where 51's contact
    // lands. Contact 900 is the earlier revision call for 53, type 3 and chassis CH53.
    banco.Executa(QStringLiteral(
        "insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO) values (3, '30.000 KM');"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 4, 40, 10, 9);"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, TIPO_REVISAO_SERVICO, CHASSI, "
        "SITUACAO) values (1, 2, 900, 53, 'R', 3, 'CH53', 'F');"));
    const TPacoteDados clientes =
        Pacote({QStringLiteral("CLIENTE"), QStringLiteral("TIPO_REVISAO_SERVICO"), QStringLiteral("EMPRESA_ORIGEM"),
                QStringLiteral("REVENDA_ORIGEM")},
               {{51, 3, 1, 4}, {52, 0, 1, 4}, {53, 3, 0, 0}});
    // Vehicle 50 has no customer in the list and is not used. 51's row carries the pending repair
    // 77 and branch 1.2.
    veiculos = Pacote({QStringLiteral("CLIENTE"), QStringLiteral("CHASSI"), QStringLiteral("CONTATO_REPARO_PEND"),
                       QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")},
                      {{50, QStringLiteral("CH50"), 0, 0, 0}, {51, QStringLiteral("CH51"), 77, 1, 2},
                       {53, QStringLiteral("CH53"), 0, 0, 0}});
    Chamada c;
    c.origem = QStringLiteral("R");
    c.verificaAberto = true;
    Distribui(clientes, c);
    // 51 goes back to branch 1.4 (a revision of another branch, no own salesperson there); 52 has no revision type;
    // 53 already has a revision call of that type and chassis, closed or not.
    EXPECT_EQ(Contatos("|| '|' || REVENDA || '|' || coalesce(TIPO_REVISAO_SERVICO, 0) || '|' || coalesce(CHASSI, '-') "
                       "|| '|' || coalesce(CONTATO_REPARO_PEND, -1) || '|' || DES_CONTATO || '|' || "
                       "ANO_AGENDAMENTO || MES_AGENDAMENTO"),
              QStringList({QString::fromUtf8("52:11|2|0|-|-1|Contato de D'ÁVILA|20264"),
                           QString::fromUtf8("51:10|4|3|CH51|77|Contato de D'ÁVILA - 30.000 KM|20264")}));
    // 53 keeps only the earlier contact 900.
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO"), QStringLiteral("CLIENTE = 53")), 1);
}

TEST_F(DistribuicaoContatos, DailyLimitMovesAFullSalespersonToHisNextFreeDay)
{
    // With NRO_CONTATOS 1, contacts 900 and 901 fill user 10's 11th and 12th, even though they
    // have no customer and origin 'X'.
    banco.Executa(QStringLiteral(
        "update CAC_PARAMETRO set UTILIZAR_NRO_CONTATOS = 'S';"
        "update FAT_VENDEDOR set NRO_CONTATOS = 1;"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, USUARIO_ENCAMINHADO, DTA_CONTATO) "
        "values (1, 2, 900, 'X', 'A', 10, '2026-03-11 10:00:00');"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, USUARIO_ENCAMINHADO, DTA_CONTATO) "
        "values (1, 2, 901, 'X', 'A', 10, '2026-03-12 10:00:00');"));
    Chamada c;
    // No trailing newline here; the list still splits into 40 and 41.
    c.vendedores = QStringLiteral("40\n41");
    Distribui(Clientes({51, 52, 53}), c);
    // 40 is full on the 11th and 12th; 41 is free on the 11th; the third customer finds 40 with a contact of
    // his own on the 13th only.
    EXPECT_EQ(Contatos("|| '|' || extract(day from DTA_CONTATO)"),
              QStringList({QStringLiteral("51:10|13"), QStringLiteral("52:11|11"), QStringLiteral("53:10|16")}))
        << "the contacts written meanwhile count too";
}

TEST_F(DistribuicaoContatos, ACustomerWithoutAnySalespersonIsSkippedWithAWarning)
{
    venCliente = Pacote({QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("VENDEDOR"),
                         QStringLiteral("CLIENTE")},
                        {{1, 2, 41, 52}});
    Chamada c;
    // With no salesperson list, only customers linked in venCliente to a selected salesperson can
    // be served.
    c.vendedores = QString();
    c.selecionados = QStringLiteral("1.2.41");
    Distribui(Clientes({51, 52}), c);
    EXPECT_EQ(Contatos(), QStringList{QStringLiteral("52:11")});
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Cliente 51 sem vendedor para receber o contato: informe "
                                                            "os vendedores da distribuição.")});
    // Only one dialog is expected, so the first record is the warning for 51.
    EXPECT_EQ(dialogos.Registros().front().tipo, TMsgDlgType::mtWarning);
}

} // namespace
