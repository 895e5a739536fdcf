/*
 * Covers fiscal helper checks on the data module. These are the PIS/COFINS block for a document
 * model and CFOP, the accepted brand codes, and the PAF-ECF MD5 code by state with a São Paulo
 * fallback. They also include the warning for a salesperson whose department leads to a cost
 * centre. RetornaBlocoPisCofins is static and needs no fixture; the rest run on AmbienteModulos
 * with rows inserted per test.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "tests/data/apoio_dados.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

TEST(RetornaBlocoPisCofins, BlockByModelAndCfop)
{
    const struct {
        // "SERVICO" gives A100 but lower case falls to F. 55 and 1B give C100 with both CFOPs
        // tried, and 06 gives C500, as does 99 with 1252. 57 and 8B give D100, and 99 with 1302
        // gives D500. Other models, empty input and "0'6" give F.
        const char *modelo, *cfop, *bloco;
    } casos[] = {
        {"SERVICO", "5102", "A100"}, {"servico", "5102", "F"},  {"55", "1302", "C100"}, {"55", "5102", "C100"},
        {"1B", "5102", "C100"},      {"06", "5102", "C500"},    {"99", "1252", "C500"}, {"57", "5102", "D100"},
        {"8B", "5102", "D100"},      {"99", "1302", "D500"},    {"99", "5102", "F"},    {"5", "5102", "F"},
        {"", "", "F"},               {"0'6", "5102", "F"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TdmFuncoesGerais::RetornaBlocoPisCofins(QString::fromLatin1(c.modelo), QString::fromLatin1(c.cfop))
                      .toStdString(),
                  c.bloco)
            << c.modelo << " " << c.cfop;
}

class VerificacoesFiscaisTest : public AmbienteModulos {};

TEST_F(VerificacoesFiscaisTest, ValidaMarcaTakesFixedBrandCodesInTheirCase)
{
    const struct {
        const char *marca;
        bool valida;
    } casos[] = {{"FIAT", true}, {"LEAP", true}, {"Jeep", false}, {"JEEP", true}, {"CHRY", true}, {"PEUG", true},
                 {"CITR", true}, {"VW", true},   {"GM", false},   {"", false}};
    for (const auto &c : casos) {
        apl.SetMarca(QString::fromLatin1(c.marca));
        EXPECT_EQ(dmFuncoesGerais->ValidaMarca(), c.valida) << c.marca;
    }
}

TEST_F(VerificacoesFiscaisTest, RetornaCodigoMD5FallsBackToSaoPaulo)
{
    // Only PR and SP have rows.
    banco.Executa(QStringLiteral("insert into GER_DADOS_PAF_ECF (UF, CODIGO_MD5) values ('PR', 'md5-pr');"
                                 "insert into GER_DADOS_PAF_ECF (UF, CODIGO_MD5) values ('SP', 'md5-sp');"));
    apl.SetUFRevenda(QStringLiteral("PR"));
    EXPECT_EQ(dmFuncoesGerais->RetornaCodigoMD5(), QStringLiteral("md5-pr"));
    // RS has no row, so SP's code is returned.
    apl.SetUFRevenda(QStringLiteral("RS"));
    EXPECT_EQ(dmFuncoesGerais->RetornaCodigoMD5(), QStringLiteral("md5-sp"));
    // A quote in the state is a value, not SQL.
    apl.SetUFRevenda(QStringLiteral("'X"));
    EXPECT_EQ(dmFuncoesGerais->RetornaCodigoMD5(), QStringLiteral("md5-sp"));
    // With the SP row gone, a state without a row yields an empty string.
    banco.Executa(QStringLiteral("delete from GER_DADOS_PAF_ECF where UF = 'SP'"));
    apl.SetUFRevenda(QStringLiteral("RS"));
    EXPECT_EQ(dmFuncoesGerais->RetornaCodigoMD5(), QString());
}

TEST_F(VerificacoesFiscaisTest, CostCentreOfTheSalespersonsDepartment)
{
    // Salespeople 1 to 3 break the chain at one step each: no department, a department with no
    // cost-centre link, and a link to a centre not in CTB_CENTRO_CUSTO. Salesperson 4 reaches an
    // active centre and 5 an inactive one ('S').
    banco.Executa(QStringLiteral(
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, NOME) values (1, 2, 1, null, 'Sem Depto');"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, NOME) values (1, 2, 2, 20, 'Sem Elo');"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, NOME) values (1, 2, 3, 30, 'Sem Centro');"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, NOME) values (1, 2, 4, 40, 'Ana');"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, NOME) values (1, 2, 5, 50, 'Bruno');"
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) values (1, 2, 20, 'Peças');"
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) values (1, 2, 30, 'Oficina');"
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) values (1, 2, 40, 'Novos');"
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) values (1, 2, 50, 'Usados');"
        "insert into CTB_REL_CCUSTO_DEPTO (EMPRESA, REVENDA, DEPARTAMENTO, CENTRO_CUSTO) values (1, 2, 30, 300);"
        "insert into CTB_REL_CCUSTO_DEPTO (EMPRESA, REVENDA, DEPARTAMENTO, CENTRO_CUSTO) values (1, 2, 40, 400);"
        "insert into CTB_REL_CCUSTO_DEPTO (EMPRESA, REVENDA, DEPARTAMENTO, CENTRO_CUSTO) values (1, 2, 50, 500);"
        "insert into CTB_CENTRO_CUSTO (EMPRESA, REVENDA, CENTRO_CUSTO, DES_CENTRO_CUSTO, INATIVO_CONSULTAS) values (1, 2, 400, 'Vendas Novos', 'N');"
        "insert into CTB_CENTRO_CUSTO (EMPRESA, REVENDA, CENTRO_CUSTO, DES_CENTRO_CUSTO, INATIVO_CONSULTAS) values (1, 2, 500, 'Vendas Usados', 'S');"));
    // A broken chain or an unknown salesperson such as 99 returns false and leaves mensagem as it
    // was.
    for (int semCadeia : {1, 2, 3, 99}) {
        QString mensagem = QStringLiteral("antes");
        EXPECT_FALSE(dmFuncoesGerais->VerificaCentroCustoInativo(1, 2, semCadeia, mensagem)) << semCadeia;
        EXPECT_EQ(mensagem, QStringLiteral("antes")) << semCadeia;
    }
    QString ativo;
    // An active centre still returns false, yet a message with the warning header is written.
    EXPECT_FALSE(dmFuncoesGerais->VerificaCentroCustoInativo(1, 2, 4, ativo));
    EXPECT_TRUE(ativo.startsWith(QStringLiteral("ATENÇÃO: Centro de Custo [400 - Vendas Novos]")));
    QString bloqueado;
    // An inactive centre returns true with the full text naming centre, department and
    // salesperson, and a CRLF before the menu instructions.
    EXPECT_TRUE(dmFuncoesGerais->VerificaCentroCustoInativo(1, 2, 5, bloqueado));
    EXPECT_EQ(bloqueado, QStringLiteral("ATENÇÃO: Centro de Custo [500 - Vendas Usados] do Departamento [50 - Usados] "
                                        "do Vendedor [Bruno] está inativo.\r\nVerifique o cadastro do Centro de Custo "
                                        "no Menu: Contabilidade > Cadastros > Centro Custo"));
}

} // namespace
