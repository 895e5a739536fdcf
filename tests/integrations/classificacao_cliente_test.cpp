/*
 * Runs ClassificaCliente of dmFuncoesGerais against a seeded test database for customer 50 at
 * company 1, branch 2, with 10/03/2026 as the reference date. It checks the returned set number
 * and the class and inclusion date left in FAT_CLIENTE. The fixture builds on teste::AmbienteCiclo
 * and adds the customer's vehicles and sales in SetUp. Each case writes one CAC_PARAMETRO row
 * holding three criteria sets through Parametro. The table-driven test resets the parameter, the
 * added contacts and services and the customer before every case, so no case leaks into the next.
 * Further tests check the realised and due counts from BuscaNroRevisoes and which condition values
 * TestaParametroClassificacao accepts.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "integrations/dm_integracao_vorn_dms_funcoes_gerais.h"
#include "tests/integrations/apoio_ciclo.h"

#include <QDate>

using namespace ombrexa;

namespace {

// Customer 50 (class 'X' since 01/01/2020) owns two KAs of brand FORD: CH1, new, bought at branch 1/2 on 15/01/2024
// (an earlier used sale of the same chassis in 2020 no longer counts), with only its 10,000 km revision realised
// of the three due at 25 months (12, 24 and 6 months); CH3, used, bought at branch 1/3 on 01/10/2025, nothing due
// yet. CH4, no longer his, does not count.
const char *const kCliente =
    "insert into FAT_CLIENTE (CLIENTE, NOME, TIPOCLI, DTA_INCLUSAO_ESPECIAL) values (50, 'CLIENTE', 'X', "
    "'2020-01-01');"
    "update OFI_FICHA_SEGUIMENTO set DTA_VENDA = '2024-01-15 10:30:00', REVENDA = 2 where CHASSI = 'CH1';"
    "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, DTA_VENDA, REVENDA) values (1, 'CH3', "
    "'KA', 2025, '2025-10-01 00:00:00', 3);"
    "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, DTA_VENDA, REVENDA) values (1, 'CH4', "
    "'KA', 2025, '2025-10-01 00:00:00', 2);"
    "insert into OFI_FICHA_PROPRIETARIO (CHASSI, CLIENTE, PROPRIETARIO_ATUAL) values ('CH1', 50, 'S');"
    "insert into OFI_FICHA_PROPRIETARIO (CHASSI, CLIENTE, PROPRIETARIO_ATUAL) values ('CH3', 50, 'S');"
    "insert into OFI_FICHA_PROPRIETARIO (CHASSI, CLIENTE, PROPRIETARIO_ATUAL) values ('CH4', 50, 'N');"
    "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, DTA_VENDA, NOVO_USADO) values (1, 'V0', 'CH1', 'KA', "
    "'2020-01-01 00:00:00', 'U');"
    "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, DTA_VENDA, NOVO_USADO) values (1, 'V1', 'CH1', 'KA', "
    "'2024-01-15 00:00:00', 'N');"
    "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, DTA_VENDA, NOVO_USADO) values (1, 'V3', 'CH3', 'KA', "
    "'2025-10-01 00:00:00', 'U');"
    "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, DTA_VENDA, NOVO_USADO) values (1, 'V4', 'CH4', 'KA', "
    "'2025-10-01 00:00:00', 'N');";

// The 20,000 km and oil-change revisions of CH1 done too.
const char *const kRevisoesEmDia =
    "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI, TIPO_REVISAO_SERVICO) values (1, 2, 110, 'CH1', 2);"
    "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI, TIPO_REVISAO_SERVICO) values (1, 2, 111, 'CH1', 4);"
    "insert into OFI_SERVICO (EMPRESA, SERVICO, DES_SERVICO, MAODEOBRA) values (1, 79, 'TROCA DE OLEO', 504);"
    "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, SERVICO, SITUACAO) values (1, 2, "
    "110, 510, 1, 78, 'N');"
    "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, SERVICO, SITUACAO) values (1, 2, "
    "111, 511, 1, 79, 'N');";

// One criteria set as written to CAC_PARAMETRO. A set whose nro is 0 takes no part in the
// classification. Defaults are condition 2, no revision requirement and empty brand, model, branch
// and vehicle type filters.
struct Conjunto {
    int nro = 0;
    int periodo = 0;
    int condicao = 2;
    QString marca, modelo, local, tipo;
    QString revisao = QStringLiteral("N");
};

// Wraps a value in apostrophes and doubles any inside, so O'B becomes 'O''B' and stays a single
// SQL literal.
QString Literal(const QString &v)
{
    return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The CRM parameter row of the branch with its three criteria sets.
QString Parametro(const char *habilita, const Conjunto &c1, const Conjunto &c2 = {}, const Conjunto &c3 = {},
                  int revenda = 2)
{
    // Columns and values are appended in the same order, so they pair up by position in the
    // insert.
    QStringList colunas{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                        QStringLiteral("CLASSIFICA_CLIENTE_ESPECIAL")};
    QStringList valores{QStringLiteral("1"), QString::number(revenda), Literal(QLatin1String(habilita))};
    int n = 1;
    for (const Conjunto *c : {&c1, &c2, &c3}) {
        // Suffixes _C1, _C2 and _C3 select the column group of the first, second and third set.
        const QString s = QStringLiteral("_C%1").arg(n++);
        colunas << QStringLiteral("NRO_VEICULO") + s << QStringLiteral("PERIODO_AQUISICAO") + s
                << QStringLiteral("CONDICAO") + s << QStringLiteral("MARCA") + s << QStringLiteral("MODELO") + s
                << QStringLiteral("LOCAL_COMPRA") + s << QStringLiteral("TIPO_VEICULO") + s
                << QStringLiteral("REVISAO") + s;
        valores << QString::number(c->nro) << QString::number(c->periodo) << QString::number(c->condicao)
                << Literal(c->marca) << Literal(c->modelo) << Literal(c->local) << Literal(c->tipo)
                << Literal(c->revisao);
    }
    // The two-argument arg fills %1 and %2 in one pass, so a % inside a value is not substituted
    // again.
    return QStringLiteral("insert into CAC_PARAMETRO (%1) values (%2);")
        .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

// Only the vehicle count is set, so a set built here matches any brand, model, branch or type and
// uses condition 2.
Conjunto Veiculos(int nro)
{
    Conjunto c;
    c.nro = nro;
    return c;
}

class ClassificacaoCliente : public teste::AmbienteCiclo {
protected:
    void SetUp() override
    {
        AmbienteCiclo::SetUp();
        // Runs after the base SetUp, so the customer's rows are added on top of the environment's
        // tables.
        banco.Executa(QLatin1String(kCliente));
    }

    int Classifica()
    {
        // Always classifies customer 50 at company 1, branch 2, as INTERBASE, on 10/03/2026.
        return dmFuncoesGerais->ClassificaCliente(conexao->SQLConnection, 1, 2, 50, QStringLiteral("INTERBASE"),
                                                  ToDateTime(QDate(2026, 3, 10)), 0);
    }

    QString Cliente()
    {
        // Produces TIPOCLI:date, with '-' for a null date, so X:2020-01-01 means untouched and N:-
        // means the class was removed.
        return banco
            .Valor(QStringLiteral("select TIPOCLI || ':' || coalesce(cast(DTA_INCLUSAO_ESPECIAL as varchar(10)), '-') "
                                  "from FAT_CLIENTE where CLIENTE = 50"))
            .toString();
    }
};

TEST_F(ClassificacaoCliente, CriteriaSetsAsATable)
{
    const QString intocado = QStringLiteral("X:2020-01-01");
    // Appended to the expected set number, because a met set is stored as the class together with
    // the reference date.
    const QString hoje = QStringLiteral(":2026-03-10");
    // Condition 1 with revision S is met only when every revision due is realised; CH1 has
    // realised 1 of its 3, so this set fails until kRevisoesEmDia adds the other two.
    Conjunto condicao1 = Veiculos(1);
    condicao1.condicao = 1;
    condicao1.revisao = QStringLiteral("S");
    Conjunto zero;
    // The type follows each chassis's latest sale: CH1 counts as new despite its 2020 used sale,
    // and CH3 counts as used. So two new fails, two used fails, and one used (spelled Usado) is
    // met, giving 3.
    Conjunto novos = Veiculos(2), usados2 = Veiculos(2), usados1 = Veiculos(1);
    novos.tipo = QStringLiteral("N");
    usados2.tipo = QStringLiteral("U");
    usados1.tipo = QStringLiteral("Usado");
    Conjunto recentes2 = Veiculos(2), recentes1 = Veiculos(1);
    // Twelve months back from 10/03/2026 reaches CH3 (01/10/2025) but not CH1 (15/01/2024), so
    // only the one-vehicle set is met.
    recentes2.periodo = recentes1.periodo = 12;
    Conjunto filial3 = Veiculos(2), filiais = Veiculos(2);
    filial3.local = QStringLiteral("1.3");
    // The trailing comma and the space after it must be tolerated; both CH1 (1.2) and CH3 (1.3)
    // match, while 1.3 alone gives one vehicle.
    filiais.local = QStringLiteral("1.2, 1.3,");
    Conjunto cortada = Veiculos(1), inteira = Veiculos(2), semAspas = Veiculos(2), modeloSql = Veiculos(1);
    // The unclosed last brand is dropped, leaving only VW, which matches nothing, so set 1 fails
    // and the complete list in set 2 is met.
    cortada.marca = QStringLiteral("'VW','FORD");
    inteira.marca = QStringLiteral("'VW','FORD'");
    semAspas.marca = QStringLiteral("VW, FORD");
    // Bound as a plain value, this text matches no model, so no set is met and the class is
    // removed.
    modeloSql.modelo = QStringLiteral("UNO) or (1=1");

    struct Caso {
        const char *nome;
        QString dados;
        int esperado;
        QString cliente;
    };
    // Customer 50 has two current vehicles (CH4 is not current), so in the sets 2 and 3 case the
    // three-vehicle set fails and the two-vehicle set is the first met, returning 2.
    const Caso casos[] = {
        {"classification disabled", Parametro("N", Veiculos(1)), 0, intocado},
        {"no parameter row for the branch", Parametro("S", Veiculos(1), {}, {}, 3), 0, intocado},
        {"credit-blocked customer keeps his class",
         Parametro("S", Veiculos(1)) + QStringLiteral("update FAT_CLIENTE set BLOQUEIO_CREDITO = '3';"), 0, intocado},
        {"sets 2 and 3 but not 1", Parametro("S", Veiculos(3), Veiculos(2), Veiculos(1)), 2, QStringLiteral("2") + hoje},
        {"no set met", Parametro("S", Veiculos(3)), 0, QStringLiteral("N:-")},
        {"set 1 at 0 and N takes no part", Parametro("S", zero, Veiculos(5), Veiculos(1)), 3, QStringLiteral("3") + hoje},
        {"condition 1 with a due revision not realised", Parametro("S", condicao1, Veiculos(2)), 2,
         QStringLiteral("2") + hoje},
        {"condition 1 with every due revision realised",
         Parametro("S", condicao1, Veiculos(2)) + QLatin1String(kRevisoesEmDia), 1, QStringLiteral("1") + hoje},
        {"new or used by the latest sale", Parametro("S", novos, usados2, usados1), 3, QStringLiteral("3") + hoje},
        {"acquisition period in months", Parametro("S", recentes2, recentes1), 2, QStringLiteral("2") + hoje},
        {"branches of purchase", Parametro("S", filial3, filiais), 2, QStringLiteral("2") + hoje},
        {"a cut last brand is dropped", Parametro("S", cortada, inteira), 2, QStringLiteral("2") + hoje},
        {"a brand list without apostrophes", Parametro("S", semAspas), 1, QStringLiteral("1") + hoje},
        {"a model holding SQL is only a value", Parametro("S", modeloSql), 0, QStringLiteral("N:-")},
    };
    for (const Caso &c : casos) {
        // Restores the shared rows before each case, then adds that case's parameter row and any
        // extra data.
        banco.Executa(QStringLiteral("delete from CAC_PARAMETRO; delete from CAC_CONTATO where CONTATO > 100; "
                                     "delete from OFI_SERVICO_OS where CONTATO > 100; delete from OFI_SERVICO where "
                                     "SERVICO = 79; update FAT_CLIENTE set TIPOCLI = 'X', DTA_INCLUSAO_ESPECIAL = "
                                     "'2020-01-01', BLOQUEIO_CREDITO = null;") +
                      c.dados);
        // Catches the exception so one case's error is reported and the remaining cases still run;
        // the customer row is still compared.
        try {
            EXPECT_EQ(Classifica(), c.esperado) << c.nome;
        } catch (const Exception &e) {
            ADD_FAILURE() << c.nome << ": " << e.what();
        }
        EXPECT_EQ(Cliente(), c.cliente) << c.nome;
    }
}

// A customer already in class 1 is reset to N with a null date when none of the sets is met.
TEST_F(ClassificacaoCliente, SpecialCustomerWithNoSetMetLosesTheClass)
{
    banco.Executa(QStringLiteral("update FAT_CLIENTE set TIPOCLI = '1', DTA_INCLUSAO_ESPECIAL = '2025-05-05';") +
                  Parametro("S", Veiculos(3)));
    EXPECT_EQ(Classifica(), 0);
    EXPECT_EQ(Cliente(), QStringLiteral("N:-"));
}

TEST_F(ClassificacaoCliente, ABrandWithAnApostropheIsOneValue)
{
    Conjunto c = Veiculos(2);
    c.marca = QStringLiteral("'VW', 'D''AVILA'");
    // Moving family F1 to brand D'AVILA makes the two-vehicle set pass only if '' inside the list
    // is read as an apostrophe within one value, not as a separator.
    banco.Executa(QStringLiteral("update VEI_FAMILIA set MARCA = 'D''AVILA' where FAMILIA = 'F1';") + Parametro("S", c));
    EXPECT_EQ(Classifica(), 1);
}

TEST_F(ClassificacaoCliente, MalformedBranchListRaisesAndWritesNothing)
{
    Conjunto c = Veiculos(1);
    c.local = QStringLiteral("1-2");
    // A branch written as 1-2 is not a valid list entry.
    banco.Executa(Parametro("S", c));
    try {
        Classifica();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        // The message must quote the bad entry, and FAT_CLIENTE must remain untouched.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'1-2'"))) << e.what();
    }
    EXPECT_EQ(Cliente(), QStringLiteral("X:2020-01-01"));
    EXPECT_EQ(dmIntegracaoVornDMSFuncoesGerais, nullptr) << "the call's module is gone after the error too";
}

TEST_F(ClassificacaoCliente, RevisionsDueByAgeAndAverage)
{
    // Adds an item at 0 km and 0 months, which is due as soon as the vehicle is sold, plus three
    // chassis: one with no sale, one sold on the reference day and one sold months earlier.
    banco.Executa(QStringLiteral(
        "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID_CICLO_TAB_PERIODICO, GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, "
        "KM, QTD_MESES, MAODEOBRA) values (10, 2, 5, 0, 0, 505);"
        "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO) values (1, 'SEMVENDA', 'KA', 2025);"
        "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, DTA_PRIMEIRA_VENDA, KM_MEDIA) values "
        "(1, 'HOJE', 'KA', 2026, '2026-03-10 09:00:00', 3000);"
        "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, DTA_PRIMEIRA_VENDA, KM_MEDIA) values "
        "(1, 'RODADO', 'KA', 2025, '2025-09-10 00:00:00', 2000);"));
    struct Caso {
        const char *chassi;
        int realizadas, devidas;
    };
    // HOJE (sold later in the day): age 0, only the delivery item (0 km, 0 months) is due; RODADO: 5 months at
    // 2,000 a month reach the 5,000 and 10,000 km items; CH1: 25 months.
    const Caso casos[] = {{"SEMVENDA", 0, 0}, {"HOJE", 0, 1}, {"RODADO", 0, 3}, {"CH1", 1, 4}};
    for (const Caso &c : casos) {
        // Starts at -1 so a call that never writes the output count fails the comparison.
        int devidas = -1;
        // The return value is the number of revisions realised; the count due comes back through
        // the last argument.
        EXPECT_EQ(dmFuncoesGerais->BuscaNroRevisoes(conexao->SQLConnection, QLatin1String(c.chassi), 1,
                                                    ToDateTime(QDate(2026, 3, 10)), devidas),
                  c.realizadas)
            << c.chassi;
        EXPECT_EQ(devidas, c.devidas) << c.chassi;
    }
}

TEST_F(ClassificacaoCliente, ConditionOtherThanOneOrTwoNeverHolds)
{
    for (int condicao : {0, 1, 2, 3}) {
        // With these arguments only condition 2 is expected to hold; 0, 1 and 3 all return false.
        const bool esperado = condicao == 2;
        EXPECT_EQ(dmFuncoesGerais->TestaParametroClassificacao(conexao->SQLConnection, 1, 50, 2, 0, condicao, QString(),
                                                               QString(), QString(), QString(),
                                                               QStringLiteral("INTERBASE"),
                                                               ToDateTime(QDate(2026, 3, 10))),
                  esperado)
            << condicao;
    }
}

} // namespace
