/*
 * Tests TAplicacao's marca and type lookups, which turn short codes into TMarca and TTipoMarca
 * values and pick table names. It also tests the revision rules, which read a test database
 * through a ConsultaBancoQt. The RevisaoVW fixture seeds three follow-up rows and one
 * model-edition row for empresa 1. The eligibility, window, message and request-range checks all
 * read these same vehicles.
 */
#include "app/aplicacao.h"
#include "app/consulta_banco.h"
#include "platform/core/programa.h"
#include "tests/app/apoio_app.h"
#include "tests/support/banco_teste.h"

#include <gtest/gtest.h>

using namespace ombrexa;

TEST(Marcas, CodigoParaMarca)
{
    // Codes are trimmed of blanks, tabs and newlines and matched in any case. Several codes can
    // give one marca: LEAP gives tmFiat, and both NIS and NISS give tmNissan. A shorter prefix
    // such as HYU gives tmNone.
    struct Caso { const char *codigo; TMarca marca; };
    const Caso casos[] = {
        {" vw ", tmVolkswagen}, {"\tVW\n", tmVolkswagen}, {"Fiat", tmFiat}, {"LEAP", tmFiat}, {"MBB", tmMercedes},
        {"GM", tmGM}, {"HYUN", tmHyundai}, {"HYU", tmNone}, {"NIS", tmNissan}, {"NISS", tmNissan}, {"TOYO", tmToyota},
        {"AUDI", tmAudi}, {"JEEP", tmJeep}, {"CHRY", tmChrysler}, {"BYD", tmBYD}, {"CHER", tmCHER}, {"CH", tmCH},
        {"CAOA", tmCAOA}, {"CHE", tmCHE}, {"FORD", tmNone}, {"", tmNone},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TAplicacao::MarcaDoCodigo(QString::fromLatin1(c.codigo)), c.marca) << c.codigo;
    struct CasoTipo { const char *codigo; TTipoMarca tipo; };
    // Type codes are single letters, trimmed and matched in any case; an unknown or empty code
    // gives ttmNone.
    for (const CasoTipo &c : {CasoTipo{"Q", ttmMaquinas}, CasoTipo{" a ", ttmAutomoveis}, CasoTipo{"C", ttmCaminhoes},
                              CasoTipo{"m", ttmMotos}, CasoTipo{"T", ttmTratores}, CasoTipo{"P", ttmPostos},
                              CasoTipo{"X", ttmNone}, CasoTipo{"", ttmNone}})
        EXPECT_EQ(TAplicacao::TipoMarcaDoCodigo(QString::fromLatin1(c.codigo)), c.tipo) << c.codigo;
}

TEST(Marcas, ComparacoesDeMarcaETipo)
{
    TAplicacao a;
    a.SetMarca(QStringLiteral("toyo"));
    a.SetTipoMarca(QStringLiteral("C"));
    EXPECT_EQ(a.Get_Marca(), tmToyota);
    EXPECT_EQ(a.Get_TipoMarca(), ttmCaminhoes);
    // In Get_Marca, tmNone and ttmNone act as wildcards, so only a mismatch on a given value gives
    // false. Get_TipoMarca(ttmNone) is false because a type is set.
    EXPECT_TRUE(a.Get_Marca(tmNone, ttmNone));
    EXPECT_TRUE(a.Get_Marca(tmToyota, ttmNone));
    EXPECT_TRUE(a.Get_Marca(tmNone, ttmCaminhoes));
    EXPECT_TRUE(a.Get_Marca(tmToyota, ttmCaminhoes));
    EXPECT_FALSE(a.Get_Marca(tmToyota, ttmAutomoveis));
    EXPECT_FALSE(a.Get_Marca(tmFiat, ttmNone));
    EXPECT_TRUE(a.Get_TipoMarca(ttmCaminhoes));
    EXPECT_FALSE(a.Get_TipoMarca(ttmNone));
}

TEST(Marcas, HyundaiETabelasAgco)
{
    TAplicacao a;
    // IsHyundai accepts "hmb" in any case but not with a leading blank, so this code is not
    // trimmed; HYUN counts too.
    a.SetMarca(QStringLiteral("hmb"));
    EXPECT_TRUE(a.IsHyundai());
    a.SetMarca(QStringLiteral(" HMB"));
    EXPECT_FALSE(a.IsHyundai());
    a.SetMarca(QStringLiteral("HYUN"));
    EXPECT_TRUE(a.IsHyundai());

    // TabelaAGCO is case-sensitive on the marca: "FEND" gives FEN_ tables and "fend" gives MAS_
    // ones, while the parameter table is AGC_PARAMETRO either way.
    a.SetMarca(QStringLiteral("FEND"));
    EXPECT_EQ(a.TabelaAGCO(tttTabelaDIn), QStringLiteral("FEN_D_IN"));
    EXPECT_EQ(a.TabelaAGCO(tttTabelaXML), QStringLiteral("FEN_XML"));
    EXPECT_EQ(a.TabelaAGCO(tttTabelaParametro), QStringLiteral("AGC_PARAMETRO"));
    a.SetMarca(QStringLiteral("fend"));
    EXPECT_EQ(a.TabelaAGCO(tttTabelaXML), QStringLiteral("MAS_XML"));
    EXPECT_EQ(a.TabelaAGCO(tttTabelaDIn), QStringLiteral("MAS_D_IN"));
}

class RevisaoVW : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application reads the test database through this query object, which the fixture
        // owns for the whole test.
        m_consulta = std::make_unique<ConsultaBancoQt>(m_banco.Conexao().connectionName());
        m_apl.SetConsultaBanco(m_consulta.get());
        m_apl.SetBancoDados(QStringLiteral("INTERBASE"));
        m_apl.SetEmpresa(1);
        m_apl.SetRevenda(2);
        // CH1 is flagged N itself but its model edition is flagged S. CH2 is flagged S and has no
        // first sale. CH3 has neither flag.
        m_banco.Executa(QStringLiteral(
            "INSERT INTO OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, EDICAO, PROG_REVISAO_SERIE, "
            "DTA_PRIMEIRA_VENDA, DTA_VENDA) VALUES (1, 'CH1', 'GOL', 2020, 'E1', 'N', '2020-01-15 10:00:00', '2019-12-01');"
            "INSERT INTO OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, EDICAO, PROG_REVISAO_SERIE, "
            "DTA_PRIMEIRA_VENDA, DTA_VENDA) VALUES (1, 'CH2', 'UP', 2021, 'E2', 'S', NULL, '2021-03-31');"
            "INSERT INTO VEI_MODELO_EDICAO (EMPRESA, MODELO, ANO_MODELO, EDICAO, PROG_REVISAO_SERIE) VALUES (1, 'GOL', 2020, 'E1', 'S');"
            "INSERT INTO OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, EDICAO, PROG_REVISAO_SERIE) "
            "VALUES (1, 'CH3', 'POLO', 2022, 'E3', 'N')"));
    }
    // Adds months of average length, 365.25 / 12 = 30.4375 days each, to a date counted in days.
    TDateTime Meses(TDateTime base, double meses) { return base + meses * 30.4375; }

    teste::BancoTeste m_banco;
    std::unique_ptr<ConsultaBancoQt> m_consulta;
    TAplicacao m_apl;
};

TEST_F(RevisaoVW, VeiculoDoProgramaExigeOProjetoEAMarcacao)
{
    // No vehicle qualifies until active project P417 is re-read into the parameters. After
    // RelerParametros_GERProjeto, CH1 and CH2 qualify, and a chassis carrying quotes matches no
    // row.
    EXPECT_FALSE(m_apl.VeiculoValidaRevisaoSerieVW(QStringLiteral("CH1")));
    m_banco.Executa(QStringLiteral("INSERT INTO GER_PROJETOS (PROJETO, ATIVO) VALUES ('P417', 'S')"));
    TAplicacao::RelerParametros_GERProjeto();
    EXPECT_TRUE(m_apl.VeiculoValidaRevisaoSerieVW(QStringLiteral("CH1")));  // by the model edition
    EXPECT_TRUE(m_apl.VeiculoValidaRevisaoSerieVW(QStringLiteral("CH2")));  // by the follow-up row
    EXPECT_FALSE(m_apl.VeiculoValidaRevisaoSerieVW(QStringLiteral("CH3")));
    EXPECT_FALSE(m_apl.VeiculoValidaRevisaoSerieVW(QStringLiteral("CH1' OR '1'='1")));
}

TEST_F(RevisaoVW, JanelasEmMesesInteiros)
{
    const TDateTime base = ToDateTime(QDateTime(QDate(2020, 1, 15), QTime(10, 0)));
    // Revision n is valid from 15(n-1) to 15n whole months after the first sale. 15.9 average
    // months is still within month 15 for revision 1, 16 starts revision 2, and 46 is past
    // revision 3. Revisions 4 and 0 are never valid.
    EXPECT_TRUE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 1, Meses(base, 0)));
    EXPECT_TRUE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 1, Meses(base, 15.9)));
    EXPECT_FALSE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 1, Meses(base, 16)));
    EXPECT_TRUE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 2, Meses(base, 16)));
    EXPECT_TRUE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 2, Meses(base, 30)));
    EXPECT_FALSE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 2, Meses(base, 31)));
    EXPECT_TRUE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 3, Meses(base, 31)));
    EXPECT_TRUE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 3, Meses(base, 45.5)));
    EXPECT_FALSE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 3, Meses(base, 46)));
    EXPECT_FALSE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 4, Meses(base, 50)));
    EXPECT_FALSE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 0, Meses(base, 1)));
    // Before the first sale counts the same distance.
    EXPECT_TRUE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH1"), 1, Meses(base, -3)));

    // Without a request date the processing date is used; without a first sale, the sale date.
    m_apl.SetDataProcessamento(ToDateTime(QDate(2021, 4, 30)));
    // CH2 has no first sale, so its sale date is the base: a processing date one month later falls
    // in revision 1, and one about 21 months later falls in revision 2.
    EXPECT_TRUE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH2"), 1, 0));
    m_apl.SetDataProcessamento(ToDateTime(QDate(2023, 1, 1)));
    EXPECT_TRUE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("CH2"), 2, 0));
    // No follow-up row: measured from 30/12/1899, never valid today.
    EXPECT_FALSE(m_apl.PeriodoValidoRevisaoSerieVW(QStringLiteral("SEM"), 1, 0));
}

TEST_F(RevisaoVW, MensagemDoPeriodoInvalido)
{
    // The message shows revision n's window, 15(n-1) to 15n months from the base, as
    // day/month/year. CH1's stored first sale carries a time, so its dates show one; revision 4
    // gives an empty message.
    EXPECT_EQ(m_apl.RetornaMsgPeriodoInvalidoRevisaoSerieVW(QStringLiteral("CH2"), 1),
              QStringLiteral("Data da 1º revisão não está dentro do período valido de 31/03/2021 a 30/06/2022"));
    EXPECT_EQ(m_apl.RetornaMsgPeriodoInvalidoRevisaoSerieVW(QStringLiteral("CH2"), 3),
              QStringLiteral("Data da 3º revisão não está dentro do período valido de 30/09/2023 a 31/12/2024"));
    EXPECT_EQ(m_apl.RetornaMsgPeriodoInvalidoRevisaoSerieVW(QStringLiteral("CH1"), 2),
              QStringLiteral("Data da 2º revisão não está dentro do período valido de 15/04/2021 10:00:00 a 15/07/2022 10:00:00"));
    EXPECT_EQ(m_apl.RetornaMsgPeriodoInvalidoRevisaoSerieVW(QStringLiteral("CH2"), 4), QString());
}

TEST_F(RevisaoVW, FaixaDaSolicitacao)
{
    m_banco.Executa(QStringLiteral(
        "INSERT INTO OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) VALUES (1, 2, 7, 1, 'PRIMEIRA REVISAO');"
        "INSERT INTO OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) VALUES (1, 2, 7, 2, 'COMPONENTES DA REVISAO');"
        "INSERT INTO OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) VALUES (1, 2, 7, 3, 'SEGUNDA REVISAO');"
        "INSERT INTO OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) VALUES (1, 2, 7, 4, 'TERCEIRA REVISAO');"
        "INSERT INTO OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) VALUES (1, 2, 7, 5, 'Primeira Revisao');"
        "INSERT INTO OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) VALUES (1, 2, 7, 6, 'COMPONENTES DA REVISAO');"
        "INSERT INTO OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) VALUES (1, 2, 7, 7, 'COMPONENTES DA REVISAO')"));
    // 'PRIMEIRA', 'SEGUNDA' and 'TERCEIRA REVISAO' give 1, 2 and 3, while the mixed-case
    // description gives 0. A COMPONENTES row gives 1 after the first revision request and 0 after
    // the mixed-case one; another contact gives 0.
    EXPECT_EQ(m_apl.RetornaFaixaSolicitacaoRevisaoVW(7, 1), 1);
    EXPECT_EQ(m_apl.RetornaFaixaSolicitacaoRevisaoVW(7, 2), 1);
    EXPECT_EQ(m_apl.RetornaFaixaSolicitacaoRevisaoVW(7, 3), 2);
    EXPECT_EQ(m_apl.RetornaFaixaSolicitacaoRevisaoVW(7, 4), 3);
    EXPECT_EQ(m_apl.RetornaFaixaSolicitacaoRevisaoVW(7, 5), 0);
    EXPECT_EQ(m_apl.RetornaFaixaSolicitacaoRevisaoVW(7, 6), 0);
    EXPECT_EQ(m_apl.RetornaFaixaSolicitacaoRevisaoVW(7, 7), 0);
    EXPECT_EQ(m_apl.RetornaFaixaSolicitacaoRevisaoVW(8, 1), 0);
}

TEST_F(RevisaoVW, FordSeis)
{
    // VerificaFordSEIS is true only when FOR_PARAMETRO has a row for empresa 1 and revenda 2 with
    // UTILIZA_FORDSEIS = 'S'; no row, or a row without the flag, gives false.
    EXPECT_FALSE(m_apl.VerificaFordSEIS());
    m_banco.Executa(QStringLiteral("INSERT INTO FOR_PARAMETRO (EMPRESA, REVENDA) VALUES (1, 2)"));
    EXPECT_FALSE(m_apl.VerificaFordSEIS());
    m_banco.Executa(QStringLiteral("UPDATE FOR_PARAMETRO SET UTILIZA_FORDSEIS = 'S'"));
    EXPECT_TRUE(m_apl.VerificaFordSEIS());
}
