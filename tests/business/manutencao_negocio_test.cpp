/*
 * Checks business maintenance routines of dmFuncoesGeraisServer and their client forwarders on
 * dmFuncoesGerais against a seeded test database. The ManutencaoNegocioTest fixture sets marca VW
 * and hands server calls a TMessageCallback that stores each message as text in mensagens. The
 * forwarders instead show their messages through dialogos. Covered are salespeople of an invoice,
 * the customer pool column, rental print forms, polling frequencies, AutopartLiberado,
 * single-value look-ups, the CRM contact check after a month's closing, and database space and
 * updater warnings.
 */
#include "business/espaco_banco.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"

#include <QDate>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Company 1, branch 2, user 7 (the fixture's logged-on session).
class ManutencaoNegocioTest : public AmbienteModulos {
protected:
    void SetUp() override
    {
        AmbienteModulos::SetUp();
        apl.SetMarca(QStringLiteral("VW"));
        // Each server message arrives as a JSON object whose text form, severity#$#text, is
        // appended to mensagens; the callback answers with an empty object.
        cb = std::make_unique<TMessageCallback>([this](const IJsonObject &arg) {
            mensagens << arg->AsString();
            return IJsonObject();
        });
    }

    QStringList mensagens;
    std::unique_ptr<TMessageCallback> cb;
};

// Salespeople of an invoice ----------------------------------------------------------------------------------

class VendedoresNotaTest : public ManutencaoNegocioTest {
protected:
    // Targets one fixed invoice: company 1, branch 2, number 500, series U, transaction V1,
    // counter 1. novo is the replacement salesperson for updates and -1 otherwise.
    bool Manutencao(const char *operacao, int vendedor, const char *tipo, int novo = -1)
    {
        return dmFuncoesGeraisServer->ManutencaoVendedorNota(QString::fromLatin1(operacao), 1, 2, 500,
                                                             QStringLiteral("U"), QStringLiteral("V1"), 1, vendedor,
                                                             QString::fromLatin1(tipo), cb.get(), novo);
    }
    // Lists the invoice's salespeople in ascending order as number plus type, with '-' for a null
    // type. With no rows, LIST yields null and the result is an empty QString.
    QString Vendedores()
    {
        return banco
            .Valor(QStringLiteral("select list(VENDEDOR || coalesce(TIPO_VENDEDOR, '-'), ',') from (select * from "
                                  "FAT_NOTAS_VENDEDOR order by VENDEDOR)"))
            .toString();
    }
    // Asks whether the fixed invoice has a salesperson of the given type. The tests expect
    // vendedor -1 to match any salesperson of that type.
    bool Existe(const char *tipo, int vendedor)
    {
        return dmFuncoesGeraisServer->ExisteVendedorTipo(1, 2, 500, QStringLiteral("U"), QStringLiteral("V1"), 1,
                                                         QString::fromLatin1(tipo), vendedor);
    }
};

// Expected texts as the callback stores them: severity, the #$# separator, then the numbered
// message.
const QString kErro2353 =
    QStringLiteral("mtError#$#[Erro 2353] O vendedor selecionado já está associado a esta nota fiscal.");
const QString kErro2354 = QStringLiteral(
    "mtError#$#[Erro 2354] O vendedor normal não pode ser excluído se existirem vendedores agregados");
const QString kErro2355 = QStringLiteral("mtError#$#[Erro 2355] Observe que a nota fiscal não possui mais nenhum "
                                         "vendedor. \r\nNotas fiscais sem vendedor podem afetar a emissão de vários "
                                         "relatórios!");

TEST_F(VendedoresNotaTest, TheFirstIsNormalAndTheOthersAggregated)
{
    // Lower-case operations are accepted, and the first salesperson becomes normal even with an
    // empty type.
    EXPECT_TRUE(Manutencao("insert", 10, ""));
    EXPECT_TRUE(Manutencao("INSERT", 11, "N")); // an invoice holds one normal salesperson: this one is aggregated
    EXPECT_EQ(Vendedores(), QStringLiteral("10N,11A"));
    EXPECT_TRUE(mensagens.isEmpty());

    // A salesperson already on the invoice is refused with 2353 whatever type is asked, and the
    // list stays unchanged.
    for (const int repetido : {10, 11}) {
        mensagens.clear();
        EXPECT_FALSE(Manutencao("INSERT", repetido, "A"));
        EXPECT_EQ(mensagens, QStringList{kErro2353});
    }
    EXPECT_EQ(Vendedores(), QStringLiteral("10N,11A"));

    // Another invoice of the same number does not count.
    banco.Executa(QStringLiteral("insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) values (1, 2, "
                                 "500, 'U', 'V1', 2, 12, 'N');"));
    // Salesperson 12 sits on counter 2, so it is not found. The type matches case-insensitively,
    // and -1 finds the aggregated 11.
    EXPECT_FALSE(Existe("N", 12));
    EXPECT_TRUE(Existe("n", 10));
    EXPECT_TRUE(Existe("A", -1));
    EXPECT_FALSE(Existe("A", 10));
}

TEST_F(VendedoresNotaTest, ANullTypeCountsAsNormal)
{
    banco.Executa(QStringLiteral("insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, VENDEDOR) values (1, 2, 500, 'U', 'V1', "
                                 "1, 10);"));
    // A row with a null TIPO_VENDEDOR is found as N, so the next insert becomes aggregated while
    // the old row keeps its null type, listed as 10-.
    EXPECT_TRUE(Existe("N", 10));
    EXPECT_TRUE(Manutencao("insert", 11, "N"));
    EXPECT_EQ(Vendedores(), QStringLiteral("10-,11A"));
}

TEST_F(VendedoresNotaTest, UpdateReplacesTheSalespersonUnlessTheNewOneIsThere)
{
    ASSERT_TRUE(Manutencao("insert", 10, "N"));
    ASSERT_TRUE(Manutencao("insert", 11, "A"));
    // An update with no new salesperson (-1) fails without a message. With 11, already present, it
    // fails with 2353.
    EXPECT_FALSE(Manutencao("update", 10, "N", -1));
    EXPECT_FALSE(Manutencao("update", 10, "N", 11));
    EXPECT_EQ(mensagens, QStringList{kErro2353});
    // With a free number the row is replaced and keeps its normal type: 10N becomes 20N.
    EXPECT_TRUE(Manutencao("update", 10, "N", 20));
    EXPECT_EQ(Vendedores(), QStringLiteral("11A,20N"));
    // An unknown operation returns false.
    EXPECT_FALSE(Manutencao("MERGE", 20, "N"));
}

TEST_F(VendedoresNotaTest, DeletionKeepsTheNormalWhileAggregatedOnesExist)
{
    ASSERT_TRUE(Manutencao("insert", 10, "N"));
    ASSERT_TRUE(Manutencao("insert", 11, "A"));
    // While an aggregated salesperson exists, the normal one cannot be deleted, whether the type
    // argument says N or is empty.
    EXPECT_FALSE(Manutencao("delete", 10, "N"));
    EXPECT_FALSE(Manutencao("delete", 10, ""));
    EXPECT_EQ(mensagens, (QStringList{kErro2354, kErro2354}));
    EXPECT_EQ(Vendedores(), QStringLiteral("10N,11A"));

    mensagens.clear();
    // Deleting the aggregated salesperson posts no message and accepts a lower-case type.
    EXPECT_TRUE(Manutencao("delete", 11, "a"));
    EXPECT_EQ(Vendedores(), QStringLiteral("10N"));
    EXPECT_TRUE(mensagens.isEmpty());
    // Deleting the last salesperson succeeds but warns with 2355 that the invoice has none left.
    EXPECT_TRUE(Manutencao("delete", 10, "N"));
    EXPECT_EQ(Vendedores(), QString());
    EXPECT_EQ(mensagens, QStringList{kErro2355});
}

TEST_F(VendedoresNotaTest, ADatabaseFailureAnswersFalse)
{
    // A series longer than the column makes the insert fail.
    EXPECT_FALSE(dmFuncoesGeraisServer->ManutencaoVendedorNota(QStringLiteral("INSERT"), 1, 2, 500,
                                                               QStringLiteral("SERIE-LONGA-DEMAIS"),
                                                               QStringLiteral("V1"), 1, 10, QString(), cb.get(), -1));
    // The failed insert leaves no row behind.
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_NOTAS_VENDEDOR")), 0);
}

TEST_F(VendedoresNotaTest, ClientForwardersUseTheModuleCallback)
{
    // The client forwarders take no callback, so messages appear through dialogos; the repeated
    // insert of 10 ends in a 2353 dialog.
    EXPECT_TRUE(dmFuncoesGerais->ManutencaoVendedorNota(QStringLiteral("INSERT"), 1, 2, 500, QStringLiteral("U"),
                                                        QStringLiteral("V1"), 1, 10, QString(), -1));
    EXPECT_TRUE(dmFuncoesGerais->ExisteVendedorTipo(1, 2, 500, QStringLiteral("U"), QStringLiteral("V1"), 1,
                                                    QStringLiteral("N"), 10));
    EXPECT_FALSE(dmFuncoesGerais->ManutencaoVendedorNota(QStringLiteral("INSERT"), 1, 2, 500, QStringLiteral("U"),
                                                         QStringLiteral("V1"), 1, 10, QString(), -1));
    ASSERT_FALSE(dialogos.Textos().isEmpty());
    EXPECT_TRUE(dialogos.Textos().last().contains(QStringLiteral("[Erro 2353]")));
}

// Customer pool ------------------------------------------------------------------------------------------------

TEST_F(ManutencaoNegocioTest, CustomerPoolIsWrittenOrRolledBack)
{
    banco.Executa(QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, BOLSAO) values (50, 'Ana', 'A');"));
    // An empty value leaves BOLSAO as it was.
    dmFuncoesGeraisServer->AtualizaClienteBolsao(50, QString(), cb.get());
    EXPECT_EQ(banco.Valor(QStringLiteral("select BOLSAO from FAT_CLIENTE where CLIENTE = 50")).toString(), "A");
    // The apostrophe is stored as given.
    dmFuncoesGeraisServer->AtualizaClienteBolsao(50, QStringLiteral("O'B"), cb.get());
    EXPECT_EQ(banco.Valor(QStringLiteral("select BOLSAO from FAT_CLIENTE where CLIENTE = 50")).toString(), "O'B");
    EXPECT_TRUE(mensagens.isEmpty());

    // Longer than the column: the update fails, nothing stays and the user is told.
    dmFuncoesGeraisServer->AtualizaClienteBolsao(50, QString(40, QLatin1Char('X')), cb.get());
    EXPECT_EQ(banco.Valor(QStringLiteral("select BOLSAO from FAT_CLIENTE where CLIENTE = 50")).toString(), "O'B");
    EXPECT_EQ(mensagens, QStringList{QStringLiteral(
                             "mtError#$#[Erro 2479] Erro ao atualizar [Campo \"Bolsão\" do Cadastro de Clientes].")});
    // After the failure, no transaction is left open on the connection.
    EXPECT_FALSE(dmConexao->EmTransacao());

    // The client forwarder, which takes no callback, writes the value as well.
    dmFuncoesGerais->AtualizaClienteBolsao(50, QStringLiteral("B"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select BOLSAO from FAT_CLIENTE where CLIENTE = 50")).toString(), "B");
}

// Rental print forms and polling frequencies -------------------------------------------------------------------

TEST_F(ManutencaoNegocioTest, RentalFormsOnlyForASingleModalityO)
{
    // Branch 1/2 uses form 31 for rental invoices and 32 for bank slips. Contacts 70, 71 and 72
    // have invoices of modality O only, O and E, and E only.
    banco.Executa(QStringLiteral(
        "insert into LOC_PARAMETRO (EMPRESA, REVENDA, MODELO_NFLOCACAO, MODELO_BLOQUETO) values (1, 2, 31, 32);"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CONTATO, MODALIDADE) values (1, 2, 1, 'U', 'L1', 1, 70, 'O');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CONTATO, MODALIDADE) values (1, 2, 2, 'U', 'L1', 1, 70, 'O');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CONTATO, MODALIDADE) values (1, 2, 3, 'U', 'L1', 1, 71, 'O');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CONTATO, MODALIDADE) values (1, 2, 4, 'U', 'L1', 1, 71, 'E');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CONTATO, MODALIDADE) values (1, 2, 5, 'U', 'L1', 1, 72, 'E');"));
    const struct {
        const char *transacao;
        int contato, nota, bloqueto;
    } casos[] = {
        {"L1", 70, 31, 32}, // two invoices, one modality
        {"L1", 71, 0, 0},   // two modalities
        {"L1", 72, 0, 0},   // another modality
        {"L1", 99, 0, 0},   // no invoice
        {"L2", 70, 0, 0},
    };
    // The table expects forms only when every invoice of the contact under that transaction has
    // modality O; otherwise both answers are 0.
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.transacao) + " " + std::to_string(c.contato));
        EXPECT_EQ(dmFuncoesGerais->BuscaFormularioNotaLocacao(QString::fromLatin1(c.transacao), c.contato), c.nota);
        EXPECT_EQ(dmFuncoesGerais->BuscaFormularioBloquetoLocacao(QString::fromLatin1(c.transacao), c.contato),
                  c.bloqueto);
    }
    // Without a parameter row the form is 0.
    banco.Executa(QStringLiteral("delete from LOC_PARAMETRO;"));
    EXPECT_EQ(dmFuncoesGerais->BuscaFormularioNotaLocacao(QStringLiteral("L1"), 70), 0);
}

TEST_F(ManutencaoNegocioTest, PollingFrequenciesOfTheLoggedOnBranch)
{
    // Branch 1/2 holds 11, 12 and 13 and branch 1/3 holds 91, 92 and 93, so the results show which
    // row is read.
    banco.Executa(QStringLiteral(
        "insert into FOR_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_LEADS, FREQUENCIA_SEIS, FREQUENCIA_AGENDA) values "
        "(1, 2, 11, 12, 13);"
        "insert into FOR_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_LEADS, FREQUENCIA_SEIS, FREQUENCIA_AGENDA) values "
        "(1, 3, 91, 92, 93);"
        "insert into TRO_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_AGENDA) values (1, 2, 14);"
        "insert into FIN_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_AGENDA) values (1, 2, 15);"
        "insert into CUM_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_ENV, FREQUENCIA_IMP) values (1, 2, 16, 17);"
        "insert into CAC_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_SMS) values (1, 3, 18);"));
    // The company and branch given are not read, except by the SMS frequency.
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaFordFacil(1, 3), 11);
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaFordSEIS(1, 3), 12);
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaAgendaFord(1, 3), 13);
    // With marca TROL the agenda frequency comes from TRO_PARAMETRO (14) instead of the
    // FOR_PARAMETRO value (13) read with VW.
    apl.SetMarca(QStringLiteral("TROL"));
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaAgendaFord(1, 3), 14);
    // The remessa agenda frequency comes from FIN_PARAMETRO of the logged-on branch, even when 9/9
    // is given.
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaAgendaRemessa(9, 9), 15);
    // The first argument picks the column: 1 reads FREQUENCIA_ENV (16) and 0 reads FREQUENCIA_IMP
    // (17).
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaPartnet(1, 9, 9), 16);
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaPartnet(0, 9, 9), 17);
    // The SMS look-up uses the given company and branch: 1/3 has 18, while 1/2 has no row and
    // gives 0.
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaSMS(1, 3), 18);
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaSMS(1, 2), 0);

    // After this, missing rows and a null value each fall back to 0.
    banco.Executa(QStringLiteral("delete from FOR_PARAMETRO; delete from CUM_PARAMETRO;"
                                 "update FIN_PARAMETRO set FREQUENCIA_AGENDA = null;"));
    apl.SetMarca(QStringLiteral("FORD"));
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaAgendaFord(1, 2), 0);
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaAgendaRemessa(1, 2), 0);
    EXPECT_EQ(dmFuncoesGerais->BuscaFrequenciaPartnet(1, 1, 2), 0);
}

// Autopart, user group, single-value look-ups ---------------------------------------------------------------------

TEST_F(ManutencaoNegocioTest, AutopartOnlyWhereTheBranchAllowsIt)
{
    // Branch 2 allows Autopart with S, branch 3 refuses it with N, and branch 4 has no row.
    banco.Executa(QStringLiteral("insert into VWB_PARAMETRO (EMPRESA, REVENDA, AUTOPART) values (1, 2, 'S');"
                                 "insert into VWB_PARAMETRO (EMPRESA, REVENDA, AUTOPART) values (1, 3, 'N');"));
    const QString aviso = QStringLiteral("mtWarning#$#Autopart não liberado para uso nesta revenda.");
    const struct {
        int empresa, revenda;
        bool exibe, liberado;
    } casos[] = {
        {-1, -1, true, true}, {1, 2, true, true}, {1, 3, true, false}, {1, 3, false, false}, {1, 4, true, false},
    };
    // Per case: -1/-1 and 1/2 are allowed. 1/3 is refused, with or without the warning depending
    // on exibe. 1/4, which has no row, is refused.
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.empresa) + "/" + std::to_string(c.revenda));
        mensagens.clear();
        EXPECT_EQ(dmFuncoesGeraisServer->AutopartLiberado(cb.get(), c.empresa, c.revenda, c.exibe), c.liberado);
        // The warning is posted only when access is refused and exibe is true.
        EXPECT_EQ(mensagens, !c.liberado && c.exibe ? QStringList{aviso} : QStringList());
    }
    dialogos.Limpa();
    // Through the client forwarder the warning becomes one dialog.
    EXPECT_FALSE(dmFuncoesGerais->AutopartLiberado(1, 3, true));
    EXPECT_EQ(dialogos.Textos().size(), 1u);
}

TEST_F(ManutencaoNegocioTest, SingleValueLookUps)
{
    banco.Executa(QStringLiteral(
        "insert into GER_FUNCAO (FUNCAO, DESCRICAO, DES_FUNCAO) values (3, 'x', 'Mecânico');"
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, VALORIZACAO) values ('V1', 'Venda', 'M');"
        "insert into VEI_VEICULO (EMPRESA, VEICULO, EMPRESA_NFENTRADA, REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, "
        "SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA) values (1, 'USADO1', 1, 2, 40, 'U', "
        "'E1', 1);"
        "insert into VEI_VEICULO (EMPRESA, VEICULO) values (1, 'SEMNOTA');"
        "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, VEICULO, VAL_CUSTO) values (1, 2, 40, 'U', 'E1', 1, 1, 'OUTRO', 9.5);"
        "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, VEICULO, VAL_CUSTO) values (1, 2, 40, 'U', 'E1', 1, 2, 'USADO1', 35000.25);"));
    // The description comes from DES_FUNCAO, not DESCRICAO. An unknown function yields a fixed
    // text.
    EXPECT_EQ(dmFuncoesGerais->BuscaDescricaoFuncao(3), QStringLiteral("Mecânico"));
    EXPECT_EQ(dmFuncoesGerais->BuscaDescricaoFuncao(4), QStringLiteral("FUNÇÃO NÃO ENCONTRADA"));
    // The cost comes from the vehicle's own item on its entry invoice (ORDEM 2, 35000.25), not
    // from the 9.5 of the other vehicle at ORDEM 1.
    EXPECT_DOUBLE_EQ(dmFuncoesGerais->BuscaValorCompraVeicUsado(QStringLiteral("1"), QStringLiteral("USADO1")),
                     35000.25);
    // A vehicle without an entry invoice costs 0.
    EXPECT_DOUBLE_EQ(dmFuncoesGerais->BuscaValorCompraVeicUsado(QStringLiteral("1"), QStringLiteral("SEMNOTA")), 0);
    // The company text must convert to a number; otherwise EConvertError is thrown.
    EXPECT_THROW(dmFuncoesGerais->BuscaValorCompraVeicUsado(QStringLiteral("1 or 1=1"), QStringLiteral("USADO1")),
                 EConvertError);

    // The attribute name matches case-insensitively. An unknown transaction yields an empty string
    // and, as the dialog check below shows, no dialog even with exibe.
    EXPECT_EQ(dmFuncoesGerais->BuscaAtributoTransacao(QStringLiteral("V1"), QStringLiteral("valorizacao"), true), "M");
    EXPECT_EQ(dmFuncoesGerais->BuscaAtributoTransacao(QStringLiteral("V9"), QStringLiteral("VALORIZACAO"), true),
              QString());
    EXPECT_TRUE(dialogos.Textos().isEmpty());
}

TEST_F(ManutencaoNegocioTest, TransactionAttributeMustBeAPlainColumnName)
{
    banco.Executa(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO) values ('V1', 'M');"));
    // Every case answers an empty string. With exibe, the 2368 error names the whole attribute
    // text upper-cased; without it, nothing is posted.
    const struct {
        const char *atributo;
        bool exibe;
        const char *mensagem;
    } casos[] = {
        {"NAO_EXISTE", true, "mtError#$#[Erro 2368] Não foi possível obter o campo [NAO_EXISTE] da transação ['V1']."},
        {"valorizacao from FAT_CLIENTE --", true,
         "mtError#$#[Erro 2368] Não foi possível obter o campo [VALORIZACAO FROM FAT_CLIENTE --] da transação "
         "['V1']."},
        {"(select 1 from RDB$DATABASE)", false, nullptr},
        {"", true, "mtError#$#[Erro 2368] Não foi possível obter o campo [] da transação ['V1']."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.atributo);
        mensagens.clear();
        EXPECT_EQ(dmFuncoesGeraisServer->BuscaAtributoTransacao(QStringLiteral("V1"), QString::fromUtf8(c.atributo),
                                                                cb.get(), c.exibe),
                  QString());
        EXPECT_EQ(mensagens, c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
    }
}

// CRM contacts after the month's closing ----------------------------------------------------------------------

class VerificaContatosTest : public ManutencaoNegocioTest {
protected:
    // Only branch 1/2 has calendar rows, and no April day is marked ULTIMO_DIA = 'S'.
    void SetUp() override
    {
        ManutencaoNegocioTest::SetUp();
        // March 2026: the 25th closes the month and the 26th and 27th are working days; the 28th is not.
        banco.Executa(QStringLiteral(
            "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA) values (1, 2, "
            "'2026-03-24', 'N', 'N');"
            "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA) values (1, 2, "
            "'2026-03-25', 'N', 'S');"
            "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA) values (1, 2, "
            "'2026-03-26', 'N', 'N');"
            "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA) values (1, 2, "
            "'2026-03-27', 'N', 'N');"
            "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA) values (1, 2, "
            "'2026-03-28', 'F', 'N');"
            "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA) values (1, 2, "
            "'2026-03-30', 'N', 'N');"
            "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA) values (1, 2, "
            "'2026-04-10', 'N', 'N');"));
    }
    // Inserts a contact plus one interest whose POSSIBILIDADE_FECHAR is chance. A null situacao
    // becomes SQL null. By default the contact is in systematic VN and forwarded to user 30.
    void Contato(int contato, const char *data, const char *situacao, int chance, const char *sistematica = "VN",
                 int usuario = 30)
    {
        banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, SITUACAO, "
                                     "USUARIO_ENCAMINHADO, SISTEMATICA) values (1, 2, %1, '%2', %3, %4, '%5');"
                                     "insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE, "
                                     "POSSIBILIDADE_FECHAR) values (1, 2, %1, 1, %6);")
                          .arg(contato)
                          .arg(QString::fromLatin1(data))
                          .arg(situacao ? QStringLiteral("'%1'").arg(QString::fromLatin1(situacao))
                                        : QStringLiteral("null"))
                          .arg(usuario)
                          .arg(QString::fromLatin1(sistematica))
                          .arg(chance));
    }
    // Checks month mes of 2026 for the given user and systematic VN, the values Contato uses by
    // default.
    bool Verifica(int mes = 3, int usuario = 30)
    {
        return dmFuncoesGerais->VerificaContatos(mes, 2026, usuario, QStringLiteral("VN"));
    }
};

TEST_F(VerificaContatosTest, BeforeThePeriodEndsNothingIsLookedUp)
{
    // On the 27th the working days after the closing day are not over yet, and true is expected
    // even with no contacts.
    apl.SetDataProcessamento(ToDateTime(QDate(2026, 3, 27)));
    EXPECT_TRUE(Verifica());
}

TEST_F(VerificaContatosTest, AfterThePeriodAnOpenPromisingContactInItCounts)
{
    apl.SetDataProcessamento(ToDateTime(QDate(2026, 3, 28)));
    // From the 28th the check runs, and with no qualifying contact it answers false.
    EXPECT_FALSE(Verifica()) << "no contact at all";

    // Each contact fails exactly one condition. Chance 3 is too low, while chances 1 and 2 count
    // later in this test.
    Contato(1, "2026-03-20 10:00:00", nullptr, 1);     // before the period
    Contato(2, "2026-03-26 10:00:00", "F", 1);         // closed
    Contato(3, "2026-03-26 10:00:00", nullptr, 3);     // little chance
    Contato(4, "2026-03-26 10:00:00", nullptr, 2, "VU"); // another systematic
    Contato(5, "2026-03-26 10:00:00", nullptr, 2, "VN", 31); // forwarded to someone else
    EXPECT_FALSE(Verifica());

    // The latest open providence brings an old contact into the period; a closed one does not.
    banco.Executa(QStringLiteral(
        "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA, "
        "PROVIDENCIA_ENCERRADA) values (1, 2, 1, 1, '2026-03-28 09:00:00', 'S');"));
    // A closed providence does not count, even on the 28th.
    EXPECT_FALSE(Verifica());
    banco.Executa(QStringLiteral(
        "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA, "
        "PROVIDENCIA_ENCERRADA) values (1, 2, 1, 2, '2026-03-27 09:00:00', null);"));
    // An open providence on the 27th brings contact 1 into the period.
    EXPECT_TRUE(Verifica());

    banco.Executa(QStringLiteral("delete from CAC_PROVIDENCIA;"));
    // Situation A is not treated as closed; only the time decides here.
    Contato(6, "2026-03-28 18:00:00", "A", 2); // after the day following the period end
    EXPECT_FALSE(Verifica());
    // Moved to midnight of the 28th, the same contact counts.
    banco.Executa(QStringLiteral("update CAC_CONTATO set DTA_CONTATO = '2026-03-28 00:00:00' where CONTATO = 6;"));
    EXPECT_TRUE(Verifica());
}

TEST_F(VerificaContatosTest, AMonthWithoutAClosingDayEndsOnItsFirstDay)
{
    // With no closing day in April, the period ends on the 1st, and this contact falls on it at
    // 08:00.
    Contato(1, "2026-04-01 08:00:00", nullptr, 1);
    apl.SetDataProcessamento(ToDateTime(QDate(2026, 4, 1)));
    EXPECT_TRUE(Verifica(4));
    apl.SetDataProcessamento(ToDateTime(QDate(2026, 4, 2)));
    EXPECT_TRUE(Verifica(4)) << "the contact of the 1st lies between the 1st and the 2nd";
    banco.Executa(QStringLiteral("update CAC_CONTATO set DTA_CONTATO = '2026-04-05 08:00:00';"));
    // Dated the 5th, the contact lies after the period and no longer counts.
    EXPECT_FALSE(Verifica(4));
    // Month 13 cannot form a date and throws EConvertError.
    EXPECT_THROW(Verifica(13), EConvertError);
}

// Database space and the updater service ---------------------------------------------------------------------

TEST(AvisosEspacoBancoTest, AreasAndTheSystemMaximum)
{
    const QString naoExpansivel = QStringLiteral(
        "O tamanho da tablespace <DADOS> precisará ser aumentado em breve e a mesma não está definida como "
        "autoexpansível. Percentual de espaço livre [8,40]. Em caso de dúvidas contate seu administrador do banco de "
        "dados.");
    const QString noMaximo = QStringLiteral(
        "O tamanho da tablespace <IDX> precisará ser aumentado em breve e a mesma já está com o seu tamanho máximo. "
        "Percentual de espaço livre [5,00]. Em caso de dúvidas contate seu administrador do banco de dados.");
    const auto total = [](const char *pct) {
        return QStringLiteral("O tamanho máximo da base de dados definido em Empresas e Revendas, aba [Parâmetros], "
                              "subaba [Troca de Senha/Banco de Dados] está para ser atingido. Percentual de espaço "
                              "livre [%1]. Em caso de dúvidas contate seu administrador do banco de dados.")
            .arg(QString::fromLatin1(pct));
    };
    // Each area holds a name, an autoextend flag, a maximum size, a current size and a free
    // percentage. DADOS reports its own 8,40, while IDX, already at its maximum, reports 5,00,
    // matching (200 − 190) / 200.
    const TAreaBanco dados{QStringLiteral("DADOS"), QStringLiteral("NO"), 0, 500.9, 8.4};
    const TAreaBanco idx{QStringLiteral("IDX"), QStringLiteral("YES"), 200, 190, 9.6};
    const TAreaBanco folgada{QStringLiteral("LIVRE"), QStringLiteral("NO"), 0, 10, 60};
    // Threshold 0 checks nothing. An area warns when its rounded free percentage is at most the
    // threshold, so IDX's 9.6 becomes 10 and passes at 9 but not at 10. Maximum 0 skips the total
    // check. For a maximum of 700, sizes are cut to whole megabytes: 500 + 190 = 690, leaving (700
    // − 690) / 700 = 1,43% free.
    const struct {
        const char *nome;
        QList<TAreaBanco> areas;
        int pct;
        double maximo;
        QStringList avisos;
    } casos[] = {
        {"threshold 0 checks nothing", {dados, idx}, 0, 100, {}},
        {"each area", {dados, idx, folgada}, 10, 0, {naoExpansivel, noMaximo}},
        {"rounded free percentage above the threshold", {idx}, 9, 0, {}},
        {"whole megabytes against the maximum", {dados, idx}, 10, 700, {naoExpansivel, noMaximo, total("1,43")}},
        {"far from the maximum", {folgada}, 10, 700, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(AvisosEspacoBanco(c.areas, c.pct, c.maximo), c.avisos);
    }
}

TEST_F(ManutencaoNegocioTest, FirebirdSizeAgainstTheSystemMaximum)
{
    // A maximum of 1 is below the test database's size, so the system-maximum warning is expected.
    // A ULTIMA_BUSCA_SCRIPT at the current time keeps the updater warning from being posted.
    banco.Executa(QStringLiteral(
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, PCT_LIVRE_BD, TAMANHO_MAXIMO_BD) values (1, 1, 'Matriz', 10, "
        "1);"
        "insert into GER_EMPRESA (EMPRESA, NOME, ULTIMA_BUSCA_SCRIPT) values (1, 'Empresa', CURRENT_TIMESTAMP);"));
    dmFuncoesGeraisServer->VerificaTablespaces(cb.get());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("mtWarning#$#O tamanho máximo da base de dados definido em "
                                                       "Empresas e Revendas")))
        << mensagens[0].toStdString();

    mensagens.clear();
    // With a maximum of 100000, nothing is posted and no error is logged.
    banco.Executa(QStringLiteral("update GER_REVENDA set TAMANHO_MAXIMO_BD = 100000;"));
    dmFuncoesGeraisServer->VerificaTablespaces(cb.get());
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 0);
}

TEST_F(ManutencaoNegocioTest, AnIdleUpdaterServiceIsLoggedAndTold)
{
    const QString aviso = QStringLiteral("O serviço [Vorn - Serviço atualizador da base de dados] deve ser instalado "
                                         "e precisa estar em execução no Windows da máquina servidora de aplicação!");
    // Threshold 0: no space check, the updater is still checked.
    banco.Executa(QStringLiteral(
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, PCT_LIVRE_BD, TAMANHO_MAXIMO_BD) values (1, 1, 'Matriz', 0, "
        "1);"
        "insert into GER_EMPRESA (EMPRESA, NOME, ULTIMA_BUSCA_SCRIPT) values (1, 'Empresa', null);"));
    dmFuncoesGeraisServer->VerificaTablespaces(cb.get());
    EXPECT_TRUE(mensagens.isEmpty()) << "never fetched: nothing to say";

    // A last fetch two days old triggers the updater warning. Through the client forwarder it is
    // shown as one dialog and logged once in GER_LOG_ERRO for user 7, with company, branch, form,
    // SQL and exception columns null.
    banco.Executa(QStringLiteral("update GER_EMPRESA set ULTIMA_BUSCA_SCRIPT = dateadd(-2 day to CURRENT_TIMESTAMP);"));
    dialogos.Limpa();
    dmFuncoesGerais->VerificaTablespaces();
    EXPECT_EQ(dialogos.Textos(), QStringList{aviso});
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO"),
                          QStringLiteral("VORN_DMS = 'B' and USUARIO = 7 and EMPRESA is null and REVENDA is null and "
                                         "FORMULARIO is null and SQL is null and EMESSAGE is null and DTA_ERRO is not "
                                         "null and MENSAGEM = '") +
                              aviso + QStringLiteral("'")),
              1);
}

} // namespace
