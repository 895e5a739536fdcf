/*
 * Tests the regular-expression helpers, TDataStore, and TAplicacao's lookups of project switches
 * in GER_PROJETOS and of parameter tables. The Projetos fixture installs a clock that reads
 * m_agora, a query object over the test database, user 1, company 1, reseller 2, brand type "A"
 * and brand "VW". Tests insert rows, then ask. Answers are cached per project and per procedure
 * name for 900 seconds of that clock, so tests move m_agora forward or call
 * RelerParametros_GERProjeto to force a fresh read. Some tests swap in a ConsultaFalsa to capture
 * the SQL sent or to make every query fail.
 */
#include "app/aplicacao.h"
#include "app/consulta_banco.h"
#include "app/data_store.h"
#include "app/expressao_regular.h"
#include "platform/core/programa.h"
#include "platform/core/exception.h"
#include "tests/app/apoio_app.h"
#include "tests/support/banco_teste.h"

#include <gtest/gtest.h>

using namespace ombrexa;

// EncontraPadrao looks for the pattern anywhere in the text, case-sensitively and across accented
// letters, and raises Exception on an invalid pattern. EscapaPadrao makes every character literal;
// for example, "A.B" no longer matches "AXB".
TEST(ExpressaoRegular, BuscaEmQualquerLugarEErroDePadrao)
{
    EXPECT_TRUE(EncontraPadrao(QStringLiteral("10,11"), QStringLiteral(",?1,?")));
    EXPECT_FALSE(EncontraPadrao(QStringLiteral("20,30"), QStringLiteral(",?1,?")));
    EXPECT_TRUE(EncontraPadrao(QStringLiteral("\"1.2\",\"1.3\""), QStringLiteral("[,\"]?1\\.3[,\"]?")));
    EXPECT_FALSE(EncontraPadrao(QStringLiteral("vw"), QStringLiteral("VW")));
    EXPECT_TRUE(EncontraPadrao(QStringLiteral("ação"), QStringLiteral("çã")));
    EXPECT_THROW(EncontraPadrao(QStringLiteral("x"), QStringLiteral("(")), Exception);
    EXPECT_TRUE(EncontraPadrao(QStringLiteral("A(B).C"), EscapaPadrao(QStringLiteral("(B).C"))));
    EXPECT_FALSE(EncontraPadrao(QStringLiteral("AXB"), EscapaPadrao(QStringLiteral("A.B"))));
}

// A new store reports a last change 480 hours before the clock, false and an empty text.
// SetData(true) stores "T" and stamps the clock's time, and only an upper-case "T" reads back as
// true.
TEST(DataStore, NovoEstaVencidoEGuardaTF)
{
    const QDateTime agora(QDate(2024, 6, 1), QTime(12, 0));
    DefineRelogio([&] { return agora; });
    TDataStore d;
    EXPECT_EQ(FromDateTime(d.LastChange()), agora.addSecs(-480 * 3600));
    EXPECT_FALSE(d.GetDataAsBoolean());
    EXPECT_EQ(d.GetDataAsString(), QString());
    d.SetData(true);
    EXPECT_EQ(d.GetDataAsString(), QStringLiteral("T"));
    EXPECT_TRUE(d.GetDataAsBoolean());
    EXPECT_EQ(FromDateTime(d.LastChange()), agora);
    d.SetData(QStringLiteral("t"));
    EXPECT_FALSE(d.GetDataAsBoolean());
    // Restores the default clock so later tests do not see the fixed time.
    DefineRelogio(nullptr);
}

class Projetos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads m_agora on every call, so a test moves time simply by changing that
        // member.
        DefineRelogio([this] { return m_agora; });
        m_consulta = std::make_unique<ConsultaBancoQt>(m_banco.Conexao().connectionName());
        m_apl.SetConsultaBanco(m_consulta.get());
        m_apl.SetBancoDados(QStringLiteral("INTERBASE"));
        m_apl.SetUsuario(1);
        m_apl.SetEmpresa(1);
        m_apl.SetRevenda(2);
        m_apl.SetTipoMarca(QStringLiteral("A"));
        m_apl.SetMarca(QStringLiteral("VW"));
    }
    void TearDown() override { DefineRelogio(nullptr); }

    // Inserts an active row with TIPO 'P' and SITUACAO 'L'. colunas and valores must each be empty
    // or start with a comma, because they are appended after the fixed columns.
    void Projeto(const QString &projeto, const QString &colunas, const QString &valores)
    {
        m_banco.Executa(QStringLiteral("INSERT INTO GER_PROJETOS (PROJETO, ATIVO, TIPO, SITUACAO%1) VALUES ('%2', 'S', 'P', 'L'%3)")
                            .arg(colunas, projeto, valores));
    }
    // Asks for type "P" with every flag off. The procedure name is the second half of the cache
    // key, so passing a new name bypasses an earlier answer.
    bool Ativo(const QString &projeto, const QString &proc = QString())
    {
        return m_apl.ProjetoAtivo_GerProjeto(projeto, proc, false, false, QStringLiteral("P"), false);
    }

    teste::BancoTeste m_banco;
    std::unique_ptr<ConsultaBancoQt> m_consulta;
    TAplicacao m_apl;
    QDateTime m_agora{QDate(2024, 6, 1), QTime(8, 0)};
};

TEST_F(Projetos, LinhaSemRestricoesEValidaParaTodosQuandoOsFiltrosBatem)
{
    Projeto("P100", ", MARCA", ", 'FORD,VW'");
    Projeto("P101", ", MARCA", ", 'FORD'");
    Projeto("P102", "", "");
    EXPECT_TRUE(Ativo("P100"));
    EXPECT_FALSE(Ativo("P101"));
    // No brand in the row: the brand filter of the query leaves it out unless validation is forced.
    EXPECT_FALSE(Ativo("P102", QStringLiteral("filtrado")));
    EXPECT_TRUE(m_apl.ProjetoAtivo_GerProjetos(QStringLiteral("P102")));
    // The cache key holds neither the filters nor the forcing: the same name gets the first answer.
    EXPECT_TRUE(Ativo("P102"));
    // A project with no row is false.
    EXPECT_FALSE(Ativo("P999"));
}

// USUARIO matches the user id anywhere in its list. EMPRESA_REVENDA matches "company.reseller"
// ("1.2") with optional commas or quotes around it, and the point must be literal. TIPO_MARCA must
// contain the brand type, though 'X' also passes, as T1 shows. Every column filled in a row has to
// pass.
TEST_F(Projetos, TestesDaLinhaPorUsuarioEmpresaTipoEMarca)
{
    struct Caso { const char *projeto, *colunas, *valores; bool ativo; };
    const Caso casos[] = {
        {"U1", ", USUARIO, MARCA", ", '10,11', 'VW'", true},  // the id occurs inside 10
        {"U2", ", USUARIO, MARCA", ", '20,30', 'VW'", false},
        {"E1", ", EMPRESA_REVENDA, MARCA", ", '\"1.2\",\"1.3\"', 'VW'", true},
        {"E2", ", EMPRESA_REVENDA, MARCA", ", '\"1.3\",\"1.4\"', 'VW'", false},
        {"E3", ", EMPRESA_REVENDA, MARCA", ", '1x2', 'VW'", false}, // the point is literal
        {"T1", ", TIPO_MARCA, MARCA", ", 'X', 'VW'", true},
        {"T2", ", TIPO_MARCA, MARCA", ", 'C,A', 'VW'", true},
        {"T3", ", TIPO_MARCA, MARCA", ", 'C,M', 'VW'", false},
        {"B1", ", USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA", ", '1', '1.2', 'A', 'GM,VW'", true},
        {"B2", ", USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA", ", '5', '1.2', 'A', 'GM,VW'", false},
    };
    // All rows are inserted before any is asked.
    for (const Caso &c : casos)
        Projeto(QString::fromLatin1(c.projeto), QString::fromLatin1(c.colunas), QString::fromLatin1(c.valores));
    for (const Caso &c : casos)
        EXPECT_EQ(Ativo(QString::fromLatin1(c.projeto)), c.ativo) << c.projeto;
}

// With no brand type set, any TIPO_MARCA list passes.
TEST_F(Projetos, TipoDeMarcaVazioPassaQualquerLista)
{
    Projeto("T9", ", TIPO_MARCA, MARCA", ", 'C', 'VW'");
    m_apl.SetTipoMarca(QString());
    EXPECT_TRUE(Ativo("T9"));
}

// Each question uses its own procedure name so no answer comes from the cache. SITUACAO 'H' passes
// while the fourth flag is off, ATIVO 'N' never passes, and TIPO 'Q' passes only when type "Q" is
// asked for.
TEST_F(Projetos, FiltrosDeTipoSituacaoEAtivo)
{
    m_banco.Executa(QStringLiteral(
        "INSERT INTO GER_PROJETOS (PROJETO, ATIVO, TIPO, SITUACAO, MARCA) VALUES ('H1', 'S', 'P', 'H', 'VW');"
        "INSERT INTO GER_PROJETOS (PROJETO, ATIVO, TIPO, SITUACAO, MARCA) VALUES ('N1', 'N', 'P', 'L', 'VW');"
        "INSERT INTO GER_PROJETOS (PROJETO, ATIVO, TIPO, SITUACAO, MARCA) VALUES ('Q1', 'S', 'Q', 'L', 'VW')"));
    EXPECT_TRUE(m_apl.ProjetoAtivo_GerProjeto(QStringLiteral("H1"), QStringLiteral("a"), false, false, QStringLiteral("P"), false));
    EXPECT_FALSE(m_apl.ProjetoAtivo_GerProjeto(QStringLiteral("H1"), QStringLiteral("b"), false, true, QStringLiteral("P"), false));
    EXPECT_FALSE(m_apl.ProjetoAtivo_GerProjetos(QStringLiteral("N1")));
    EXPECT_FALSE(Ativo("Q1"));
    EXPECT_TRUE(m_apl.ProjetoAtivo_GerProjeto(QStringLiteral("Q1"), QStringLiteral("q"), false, false, QStringLiteral("Q"), false));
    // Every brand: the query's brand filter is left out, but the row test still asks for the brand it lists.
    m_banco.Executa(QStringLiteral("INSERT INTO GER_PROJETOS (PROJETO, ATIVO, TIPO, SITUACAO) VALUES ('H2', 'S', 'P', 'L')"));
    m_apl.SetMarca(QStringLiteral("FORD"));
    EXPECT_FALSE(m_apl.ProjetoAtivo_GerProjeto(QStringLiteral("H1"), QStringLiteral("c"), true, false, QStringLiteral("P"), false));
    EXPECT_TRUE(m_apl.ProjetoAtivo_GerProjeto(QStringLiteral("H2"), QStringLiteral("c"), true, false, QStringLiteral("P"), false));
    EXPECT_FALSE(m_apl.ProjetoAtivo_GerProjeto(QStringLiteral("H2"), QStringLiteral("d"), false, false, QStringLiteral("P"), false));
}

// The brand goes in as a bound parameter: a brand carrying quotes does not widen the match, and
// one carrying "(" yields false instead of raising. A new procedure name avoids the cached first
// answer.
TEST_F(Projetos, MarcaComAspasNaoMudaAConsulta)
{
    Projeto("A1", ", MARCA", ", 'VW'");
    m_apl.SetMarca(QStringLiteral("VW' OR '1'='1"));
    EXPECT_FALSE(Ativo("A1"));
    m_apl.SetMarca(QStringLiteral("V(W"));
    EXPECT_FALSE(Ativo("A1", QStringLiteral("x")));
}

// Both rows share a project name; the first one, whose USUARIO list lacks user 1, decides.
TEST_F(Projetos, SoAPrimeiraLinhaConta)
{
    Projeto("D1", ", USUARIO, MARCA", ", '99', 'VW'");
    Projeto("D1", ", USUARIO, MARCA", ", '1', 'VW'");
    EXPECT_FALSE(Ativo("D1"));
}

// The answer is cached at 8:00. At exactly +900 s it is still served even though the row is now
// inactive. At +901 s it has expired, and the re-read gives false. Making the row active again
// changes nothing until RelerParametros_GERProjeto empties the cache.
TEST_F(Projetos, RespostaGuardadaPorNovecentosSegundos)
{
    Projeto("C1", ", MARCA", ", 'VW'");
    EXPECT_TRUE(Ativo("C1"));
    m_banco.Executa(QStringLiteral("UPDATE GER_PROJETOS SET ATIVO = 'N' WHERE PROJETO = 'C1'"));
    m_agora = m_agora.addSecs(900);
    EXPECT_TRUE(Ativo("C1"));
    // The key holds neither the user nor the brand.
    m_apl.SetMarca(QStringLiteral("FORD"));
    EXPECT_TRUE(Ativo("C1"));
    // Another procedure name is another entry.
    EXPECT_FALSE(Ativo("C1", QStringLiteral("outra")));
    m_agora = m_agora.addSecs(1);
    EXPECT_FALSE(Ativo("C1"));
    m_banco.Executa(QStringLiteral("UPDATE GER_PROJETOS SET ATIVO = 'S' WHERE PROJETO = 'C1'"));
    m_apl.SetMarca(QStringLiteral("VW"));
    EXPECT_FALSE(Ativo("C1"));
    TAplicacao::RelerParametros_GERProjeto();
    EXPECT_TRUE(Ativo("C1"));
}

// Once expired, a failing refresh raises but keeps the old true answer in the cache, and the next
// question tries the database again; two commands are recorded.
TEST_F(Projetos, FalhaNaAtualizacaoMantemOValorEtentaDeNovo)
{
    Projeto("F1", ", MARCA", ", 'VW'");
    EXPECT_TRUE(Ativo("F1"));
    m_agora = m_agora.addSecs(1000);
    teste::ConsultaFalsa quebrada;
    quebrada.Responde = [](const QString &, const QVariantList &) -> QList<QSqlRecord> {
        throw EDatabaseError(QStringLiteral("falhou"));
    };
    m_apl.SetConsultaBanco(&quebrada);
    EXPECT_THROW(Ativo("F1"), EDatabaseError);
    EXPECT_TRUE(CacheGerProjetos()[QStringLiteral("F1")][QString()]->GetDataAsBoolean());
    EXPECT_THROW(Ativo("F1"), EDatabaseError);
    EXPECT_EQ(quebrada.Comandos.size(), 2);
}

// Whether P537 is active decides whether the PPSo log name carries the "_RWIL" ending.
TEST_F(Projetos, StatusDoPpsoDefineONomeDoLog)
{
    Projeto("P537", "", "");
    EXPECT_TRUE(m_apl.ProjetoAtivo_StatusGerProjetos(QStringLiteral("P537")));
    EXPECT_EQ(m_apl.NomeLogXMLPPSo(), QStringLiteral("ILS_PPSVW_XML_RWIL"));
    EXPECT_FALSE(m_apl.ProjetoAtivo_StatusGerProjetos(QStringLiteral("P538")));
    EXPECT_EQ(m_apl.NomeLogXMLPPSo(), QStringLiteral("ILS_PPSVW_XML"));
}

// The recall switch reads OFI_PARAMETRO for company 1, reseller 2 and is cached under the "PGER"
// group, so the inserted 'S' shows only after 901 s. The online agenda switch reads REN_PARAMETRO
// and gets its own entry in the same group.
TEST_F(Projetos, ParametrosDoGrupoPGER)
{
    EXPECT_FALSE(m_apl.ParOfi_UtilizaGarRecall());
    m_banco.Executa(QStringLiteral("INSERT INTO OFI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_GAR_RECALL) VALUES (1, 2, 'S');"
                                   "INSERT INTO REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_AGENDA_ONLINE) VALUES (1, 2, 'S')"));
    EXPECT_FALSE(m_apl.ParOfi_UtilizaGarRecall()); // cached
    m_agora = m_agora.addSecs(901);
    EXPECT_TRUE(m_apl.ParOfi_UtilizaGarRecall());
    EXPECT_TRUE(m_apl.UtilizaAgendaOnline());
    EXPECT_TRUE(CacheGerProjetos()[QStringLiteral("PGER")].contains(QStringLiteral("UtilizaAgendaOnline")));
}

TEST_F(Projetos, ChavesNomeadas)
{
    m_banco.Executa(QStringLiteral("INSERT INTO OFI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_GAR_RECALL) VALUES (1, 2, 'S')"));
    Projeto("P639", ", MARCA", ", 'VW'");
    Projeto("P649", ", MARCA", ", 'VW'");
    Projeto("P519", ", MARCA", ", 'VW'");
    EXPECT_TRUE(m_apl.UtilizaGarantiaRemessaPertencenteTerceiro());
    EXPECT_TRUE(m_apl.UtilizaGrupoEconomico());
    EXPECT_FALSE(m_apl.UtilizaLeadsNok());
    EXPECT_FALSE(m_apl.UtilizaServiceBoxPSA());
    EXPECT_FALSE(m_apl.UtilizaReagendamentoRenault()); // no Renault parameter row
    // "P639" asked plainly is another entry than the recall switch's.
    EXPECT_TRUE(CacheGerProjetos()[QStringLiteral("P639")].contains(QStringLiteral("ProjetoGarRecallAtivo")));
    EXPECT_FALSE(CacheGerProjetos()[QStringLiteral("P639")].contains(QString()));

    // With the cache cleared and every query failing, the first two switches answer false while
    // the others pass the error on.
    TAplicacao::RelerParametros_GERProjeto();
    teste::ConsultaFalsa quebrada;
    quebrada.Responde = [](const QString &, const QVariantList &) -> QList<QSqlRecord> {
        throw EDatabaseError(QStringLiteral("falhou"));
    };
    m_apl.SetConsultaBanco(&quebrada);
    EXPECT_FALSE(m_apl.UtilizaGarantiaRemessaPertencenteTerceiro());
    EXPECT_FALSE(m_apl.UtilizaLeadsNok());
    EXPECT_THROW(m_apl.UtilizaGrupoEconomico(), EDatabaseError);
    EXPECT_THROW(m_apl.UtilizaServiceBoxPSA(), EDatabaseError);
    EXPECT_THROW(m_apl.UtilizaReagendamentoRenault(), EDatabaseError);
}

// Revenda 3 has no row, so false is not kept. Revenda 1 reads 'S', and that answer then stays for
// this object: revenda 2's 'N' is never read.
TEST_F(Projetos, ContabilidadeLidaUmaVezPorObjeto)
{
    m_banco.Executa(QStringLiteral("INSERT INTO GER_REVENDA (EMPRESA, REVENDA, NAO_USA_CONTABILIDADE) VALUES (1, 1, 'S');"
                                   "INSERT INTO GER_REVENDA (EMPRESA, REVENDA, NAO_USA_CONTABILIDADE) VALUES (1, 2, 'N')"));
    m_apl.SetRevenda(3);
    EXPECT_FALSE(m_apl.NaoUsaContabilidade()); // no row: asked again next time
    m_apl.SetRevenda(1);
    EXPECT_TRUE(m_apl.NaoUsaContabilidade());
    m_apl.SetRevenda(2);
    EXPECT_TRUE(m_apl.NaoUsaContabilidade());
}

// The brand is trimmed and wrapped in commas, giving ",VW,", and bound after project and type.
// Oracle searches with INSTR and SQL Server with CHARINDEX. The last condition allows SITUACAO 'H'
// because the fourth flag is off.
TEST_F(Projetos, BuscaDeMarcaNosOutrosBancos)
{
    teste::ConsultaFalsa banco;
    m_apl.SetConsultaBanco(&banco);
    m_apl.SetMarca(QStringLiteral(" VW "));
    for (const char *tipo : {"ORACLE", "SQLSERVER"}) {
        m_apl.SetBancoDados(QString::fromLatin1(tipo));
        m_apl.ProjetoAtivo_GerProjeto(QStringLiteral("X"), QString::fromLatin1(tipo), false, false, QStringLiteral("P"), false);
    }
    ASSERT_EQ(banco.Comandos.size(), 2);
    EXPECT_TRUE(banco.Comandos[0].contains(QStringLiteral("INSTR(',' || MARCA || ',', ?)")));
    EXPECT_TRUE(banco.Comandos[1].contains(QStringLiteral("CHARINDEX(?, ',' + MARCA + ',')")));
    EXPECT_EQ(banco.Parametros[0], (QVariantList{QStringLiteral("X"), QStringLiteral("P"), QStringLiteral(",VW,")}));
    EXPECT_TRUE(banco.Comandos[0].endsWith(QStringLiteral(" AND SITUACAO IN('H','L')")));
}
