/*
 * Tests two vehicle-stock queries of dmFuncoesGerais on a database filled by the fixture and the
 * helpers. ExisteVeiculosMaisAntigos looks for a vehicle of the same colour bought on an earlier
 * day that is in stock and not held by another proposal. DesconsideraServicos returns an SQL
 * expression that sums a vehicle's internal workshop services, or throws when an argument is not a
 * column reference. Vehicles and proposals are inserted through bound queries, so codes containing
 * quotes are stored unchanged.
 */
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QSqlQuery>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class EstoqueVeiculosTest : public AmbienteModulos {
protected:
    QString LinhasIniciais() const override
    {
        // Defines situations 1 and 2 for company 1. Veiculo uses 1 by default, and 2 marks the
        // sold vehicle in the tests.
        return QStringLiteral("insert into VEI_SITUACAO (EMPRESA, SITUACAO, LOCALIZACAO) values (1, 1, 'E');"
                              "insert into VEI_SITUACAO (EMPRESA, SITUACAO, LOCALIZACAO) values (1, 2, 'V');");
    }

    // A vehicle of model M1 with no optional items, in stock and silver unless told otherwise.
    void Veiculo(const QString &codigo, const QString &compra, int situacao = 1, const QString &cor = QStringLiteral("PRATA"))
    {
        // On failure, ASSERT_TRUE in this void helper leaves only the helper, and the test goes on
        // with the failure recorded.
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, COR, OPCIONAIS, SITUACAO, "
                                 "DTA_COMPRA_FABRICA) values (1, ?, ?, 'M1', ?, null, ?, ?)"));
        q.addBindValue(codigo);
        // The chassis is derived from the code, "CH-" plus codigo, and the follow-up record below
        // shares it.
        q.addBindValue(QStringLiteral("CH-") + codigo);
        q.addBindValue(cor);
        q.addBindValue(situacao);
        // compra is in ISO form, such as "2024-05-10". A string that does not parse binds an
        // invalid QDate.
        q.addBindValue(QDate::fromString(compra, Qt::ISODate));
        ASSERT_TRUE(q.exec());
        q.prepare(QStringLiteral("insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, ANO_FABRICACAO, ANO_MODELO, PACOTE) "
                                 "values (1, ?, 2024, 2025, null)"));
        q.addBindValue(QStringLiteral("CH-") + codigo);
        ASSERT_TRUE(q.exec());
    }

    // Proposals are always created for company 1, branch 2.
    void Proposta(int proposta, const QString &veiculo, const char *situacao)
    {
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, VEICULO, SITUACAO) values (1, 2, ?, ?, ?)"));
        q.addBindValue(proposta);
        q.addBindValue(veiculo);
        q.addBindValue(QString::fromLatin1(situacao));
        ASSERT_TRUE(q.exec());
    }

    QString MaisAntigo(const QString &veiculo, int proposta, bool &existe)
    {
        // Starts as "antes" so a test can see that the call wrote the out parameter, for example
        // empty when no vehicle qualifies.
        QString antigo = QStringLiteral("antes");
        // proposta is the proposal being made, so a vehicle held only by it still counts.
        existe = dmFuncoesGerais->ExisteVeiculosMaisAntigos(1, 2, proposta, veiculo, antigo);
        return antigo;
    }
};

TEST_F(EstoqueVeiculosTest, OlderTwinInStockAndFree)
{
    Veiculo(QStringLiteral("NOVO"), QStringLiteral("2024-05-10"));
    Veiculo(QStringLiteral("MESMODIA"), QStringLiteral("2024-05-10"));
    Veiculo(QStringLiteral("OUTRACOR"), QStringLiteral("2024-01-10"), 1, QStringLiteral("AZUL"));
    Veiculo(QStringLiteral("VENDIDO"), QStringLiteral("2024-01-11"), 2);
    Veiculo(QStringLiteral("RESERVADO"), QStringLiteral("2024-04-01"));
    Proposta(50, QStringLiteral("RESERVADO"), "1");
    bool existe = true;
    // Same day, another colour, sold, held by another proposal: none counts.
    EXPECT_EQ(MaisAntigo(QStringLiteral("NOVO"), 60, existe), QString());
    EXPECT_FALSE(existe);

    // A proposal in situation "8" no longer holds it, and the proposal being made never does.
    Veiculo(QStringLiteral("CANCELADA"), QStringLiteral("2024-02-01"));
    Proposta(51, QStringLiteral("CANCELADA"), "8");
    // With proposal 60, CANCELADA qualifies because its proposal is in situation "8", while
    // RESERVADO is still held.
    EXPECT_EQ(MaisAntigo(QStringLiteral("NOVO"), 60, existe), QStringLiteral("CANCELADA"));
    EXPECT_TRUE(existe);
    // With proposal 50, both CANCELADA (February) and RESERVADO (April) qualify, yet RESERVADO is
    // returned, so the answer is not simply the earliest purchase.
    EXPECT_EQ(MaisAntigo(QStringLiteral("NOVO"), 50, existe), QStringLiteral("RESERVADO"));
    EXPECT_TRUE(existe);
}

TEST_F(EstoqueVeiculosTest, CodeWithQuoteIsBound)
{
    Veiculo(QStringLiteral("O'1"), QStringLiteral("2024-05-10"));
    Veiculo(QStringLiteral("A'2"), QStringLiteral("2024-03-10"));
    bool existe = false;
    // Proposal 0 holds nothing, so A'2, bought two months earlier, is found.
    EXPECT_EQ(MaisAntigo(QStringLiteral("O'1"), 0, existe), QStringLiteral("A'2"));
    EXPECT_TRUE(existe);
}

TEST_F(EstoqueVeiculosTest, FailingQueryAnswersNoneWithEmptyCode)
{
    Veiculo(QStringLiteral("NOVO"), QStringLiteral("2024-05-10"));
    Veiculo(QStringLiteral("VELHO"), QStringLiteral("2024-03-10"));
    // Dropping VEI_PROPOSTA makes the lookup fail. The call then answers false and clears the code
    // instead of throwing.
    banco.Executa(QStringLiteral("drop table VEI_PROPOSTA"));
    bool existe = true;
    EXPECT_EQ(MaisAntigo(QStringLiteral("NOVO"), 0, existe), QString());
    EXPECT_FALSE(existe);
}

TEST_F(EstoqueVeiculosTest, InternalServicesSinceTheLatestStockEntry)
{
    // The vehicle entered on 2024-01-10. OS 901 has four workshop lines: internal 30, external
    // 1000, an internal line in situation 'C' worth 500, and an internal line with TIPO_REQUISICAO
    // 2 worth 700.
    banco.Executa(QStringLiteral(
        "insert into VEI_VEICULO (EMPRESA, VEICULO, REVENDA_ORIGEM, CHASSI, MODELO, DTA_ENTRADA) values (1, 'V1', 2, 'CH1', 'M1', '2024-01-10 00:00:00');"
        "insert into VEI_PARAMETRO (EMPRESA, REVENDA, DTA_INVENTARIO_VEICULO) values (1, 2, 'E');"
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 500, 'CH1');"
        "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'INT', 'I');"
        "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'EXT', 'E');"
        // Emitted before the entry, closed after it.
        "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, DTA_ENCERRAMENTO) values (1, 2, 900, 500, '2024-01-05 08:00:00', '2024-01-15 17:00:00');"
        // Both after the entry.
        "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, DTA_ENCERRAMENTO) values (1, 2, 901, 500, '2024-01-20 08:00:00', '2024-01-25 17:00:00');"
        "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, TIPO_SERVICO, VAL_SERVICO, QUANTIDADE, SITUACAO, TIPO_REQUISICAO) values (1, 2, 500, 900, 1, 'INT', 100, 2, 'N', 1);"
        "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, TIPO_SERVICO, VAL_SERVICO, QUANTIDADE, SITUACAO, TIPO_REQUISICAO) values (1, 2, 500, 901, 1, 'INT', 30, 1, 'N', 1);"
        "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, TIPO_SERVICO, VAL_SERVICO, QUANTIDADE, SITUACAO, TIPO_REQUISICAO) values (1, 2, 500, 901, 2, 'EXT', 1000, 1, 'N', 1);"
        "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, TIPO_SERVICO, VAL_SERVICO, QUANTIDADE, SITUACAO, TIPO_REQUISICAO) values (1, 2, 500, 901, 3, 'INT', 500, 1, 'C', 1);"
        "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, TIPO_SERVICO, VAL_SERVICO, QUANTIDADE, SITUACAO, TIPO_REQUISICAO) values (1, 2, 500, 901, 4, 'INT', 700, 1, 'N', 2);"));
    const QString colunas[] = {QStringLiteral("VV.EMPRESA"), QStringLiteral("VV.REVENDA_ORIGEM"), QStringLiteral("VV.CHASSI")};
    dmFuncoesGerais->bPvDesconsideraServicos = false;
    // With the option off, the expression is just the literal "0".
    EXPECT_EQ(dmFuncoesGerais->DesconsideraServicos(colunas[0], colunas[1], colunas[2]), QStringLiteral("0"));

    dmFuncoesGerais->bPvDesconsideraServicos = true;
    const QString expressao = dmFuncoesGerais->DesconsideraServicos(colunas[0], colunas[1], colunas[2]);
    EXPECT_TRUE(expressao.startsWith(QStringLiteral("coalesce((SELECT sum(")));
    EXPECT_TRUE(expressao.endsWith(QStringLiteral("0)")));
    const struct {
        const char *parametro;
        double servicos;
    } casos[] = {{"E", 30}, {"N", 230}, {"X", 0}};
    for (const auto &c : casos) {
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("update VEI_PARAMETRO set DTA_INVENTARIO_VEICULO = ?"));
        q.addBindValue(QString::fromLatin1(c.parametro));
        ASSERT_TRUE(q.exec());
        // The columns handed to DesconsideraServicos use the VV alias, so the expression only
        // works inside a query that names VEI_VEICULO VV.
        const auto custo = AbreConsultaConexao(QStringLiteral("select VV.VEICULO, ") + expressao +
                                               QStringLiteral(" SERVICOS from VEI_VEICULO VV where VV.EMPRESA = 1"));
        ASSERT_EQ(custo->RecordCount(), 1);
        EXPECT_DOUBLE_EQ(custo->FieldByName(QStringLiteral("SERVICOS"))->AsFloat(), c.servicos) << c.parametro;
    }
}

TEST_F(EstoqueVeiculosTest, DesconsideraServicosTakesOnlyColumnReferences)
{
    for (bool ligado : {false, true}) {
        dmFuncoesGerais->bPvDesconsideraServicos = ligado;
        // Each value throws whether the option is on or off, so the check comes before the "0"
        // shortcut. "A.B.C" shows that at most one qualifier is accepted, and the empty string is
        // rejected too.
        for (const char *valor : {"1; delete from VEI_VEICULO", "'CH1'", "", "VV.CHASSI or 1=1", "A.B.C"})
            EXPECT_THROW(dmFuncoesGerais->DesconsideraServicos(QStringLiteral("VV.EMPRESA"),
                                                               QStringLiteral("VV.REVENDA_ORIGEM"),
                                                               QString::fromLatin1(valor)),
                         Exception)
                << valor;
        // A bare column name and an alias-qualified one are both accepted.
        EXPECT_NO_THROW(dmFuncoesGerais->DesconsideraServicos(QStringLiteral("EMPRESA"), QStringLiteral("VV.REVENDA"),
                                                              QStringLiteral("VV.CHASSI")));
    }
}

} // namespace
