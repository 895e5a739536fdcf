/*
 * Runs audit-logging checks on each database engine. Changes posted through the general module's
 * state dataset write a header row to GER_LOG_CADASTROS and item rows to GER_LOG_CADASTROS_ITENS.
 * Rejected deletions and posts are followed to see what stays behind. Generic handlers in the
 * general-functions module are called directly on a bare grid, which takes its table and key from
 * its aggregates. The fixture's connection (user 7, company 1, branch 2) supplies the header's
 * user, company and branch.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/dm_geral_bd.h"
#include "data/vinculo_modulos.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

#include <memory>

using namespace ombrexa;

class Auditoria : public ::testing::WithParamInterface<teste::MotorBanco>, public teste::AmbienteDados {
protected:
    // The engine parameter reaches AmbienteDados through the constructor, so the test database is
    // built on that engine before SetUp runs.
    Auditoria() : AmbienteDados(GetParam()) {}

    void SetUp() override
    {
        AmbienteDados::SetUp();
        // Two states are seeded, SP and RJ, each with three columns.
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"
                                     "insert into GER_ESTADO (UF, NOME, ALIQUOTA_ICMS) values ('SP', 'Sao Paulo', 18);"
                                     "insert into GER_ESTADO (UF, NOME, ALIQUOTA_ICMS) values ('RJ', 'Rio', 20);"));
        ASSERT_TRUE(Inicia().ok);
        // The state dataset is opened here so every test can locate and change rows at once.
        estado = dmGeral->Cds(QStringLiteral("cdsEstado"));
        estado->Open();
    }

    // Row counts under a condition; the tests pass an empty condition to count every row.
    int Cabecalhos(const QString &condicao) { return banco.Conta(QStringLiteral("GER_LOG_CADASTROS"), condicao); }
    int Itens(const QString &condicao) { return banco.Conta(QStringLiteral("GER_LOG_CADASTROS_ITENS"), condicao); }

    TClientDataSet *estado = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Motores, Auditoria, ::testing::ValuesIn(teste::kMotoresBanco), teste::NomeParametroMotor);

TEST_P(Auditoria, EditWritesOneHeaderAndOneItemPerChangedField)
{
    ASSERT_TRUE(estado->Locate(QStringLiteral("UF"), {QStringLiteral("SP")}));
    estado->Edit();
    estado->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("São Paulo"));
    estado->Post();
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_ESTADO where UF = 'SP'")).toString(),
              QStringLiteral("São Paulo"));
    EXPECT_EQ(Cabecalhos(QStringLiteral("TIPO_ALTERACAO = 'A' and TABELA = 'GER_ESTADO' and EMPRESA = 1 and "
                                        "REVENDA = 2 and USUARIO = 7 and DTA_ALTERACAO is not null")),
              1);
    EXPECT_EQ(Itens(QString()), 1);
    // Only NOME changed, so there is a single item, and it carries the UF value as its key
    // content.
    EXPECT_EQ(Itens(QStringLiteral("CAMPO = 'NOME' and VALOR_ANTERIOR = 'Sao Paulo' and VALOR_ATUAL = 'São Paulo' "
                                   "and CONTEUDO_CHAVE = 'SP'")),
              1);
    // The header number comes from the numbering column of company 1, branch 1.
    EXPECT_EQ(banco.Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 1 "
                                         "and NUMERADOR = 'LOG_CADASTROS' and TABELA = 'GER_LOG_CADASTROS'"))
                  .toInt(),
              2);

    // A change that leaves every field as it was writes nothing.
    estado->Edit();
    estado->Post();
    // The header count is still the one written by the earlier edit.
    EXPECT_EQ(Cabecalhos(QString()), 1);
}

TEST_P(Auditoria, InsertLogsItsFirstFieldAndDeleteLogsEveryOldValue)
{
    estado->Append();
    estado->FieldByName(QStringLiteral("UF"))->SetAsString(QStringLiteral("MG"));
    estado->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Minas"));
    estado->Post();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_ESTADO"), QStringLiteral("UF = 'MG'")), 1);
    EXPECT_EQ(Cabecalhos(QStringLiteral("TIPO_ALTERACAO = 'I'")), 1);
    // An insert logs its first field, UF, with no old value and no other item.
    EXPECT_EQ(Itens(QStringLiteral("CAMPO = 'UF' and VALOR_ATUAL = 'MG' and coalesce(VALOR_ANTERIOR, '') = '' and "
                                   "CONTEUDO_CHAVE = 'MG'")),
              1);
    EXPECT_EQ(Itens(QString()), 1);

    ASSERT_TRUE(estado->Locate(QStringLiteral("UF"), {QStringLiteral("RJ")}));
    estado->Delete();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_ESTADO"), QStringLiteral("UF = 'RJ'")), 0);
    EXPECT_EQ(Cabecalhos(QStringLiteral("TIPO_ALTERACAO = 'E' and TABELA = 'GER_ESTADO'")), 1);
    // A deletion logs one item for each of the row's three columns, each with an empty current
    // value.
    EXPECT_EQ(Itens(QStringLiteral("CONTEUDO_CHAVE = 'RJ' and coalesce(VALOR_ATUAL, '') = ''")), 3);
    EXPECT_EQ(Itens(QStringLiteral("CAMPO = 'NOME' and VALOR_ANTERIOR = 'Rio'")), 1);
    ASSERT_NE(dmGeral->cdsLcDelete, nullptr);
    // The deletion dataset belongs to the application object, not to the module.
    EXPECT_EQ(dmGeral->cdsLcDelete->parent(), &apl);
}

TEST_P(Auditoria, RejectedDeletionKeepsTheRowAndWritesNoAudit)
{
    // A reference the database enforces: the state cannot go while a row points at it.
    banco.Executa(QStringLiteral("create table TESTE_CIDADE (UF CHAR(2) references GER_ESTADO (UF));"
                                 "insert into TESTE_CIDADE (UF) values ('SP');"));
    ASSERT_TRUE(estado->Locate(QStringLiteral("UF"), {QStringLiteral("SP")}));
    estado->Delete();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_ESTADO"), QStringLiteral("UF = 'SP'")), 1);
    EXPECT_TRUE(estado->Locate(QStringLiteral("UF"), {QStringLiteral("SP")}));
    // The refused deletion leaves no pending change in the dataset and writes no header.
    EXPECT_EQ(estado->ChangeCount(), 0);
    EXPECT_EQ(Cabecalhos(QString()), 0);
}

TEST_P(Auditoria, RejectedPostStaysInEdit)
{
    estado->Append();
    estado->FieldByName(QStringLiteral("UF"))->SetAsString(QStringLiteral("SP"));
    estado->Post();
    // Posting a duplicate UF is refused; the dataset is then in edit state and the table still
    // holds two rows.
    EXPECT_EQ(estado->State(), TDataSetState::dsEdit);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_ESTADO")), 2);
    // Inserts are logged before they are applied, whether or not they succeed.
    EXPECT_EQ(Cabecalhos(QStringLiteral("TIPO_ALTERACAO = 'I'")), 1);
}

TEST_P(Auditoria, GoalWithoutKeyIsRefusedInSilence)
{
    TClientDataSet *objetivo = dmGeralBD->Cds(QStringLiteral("cdsObjetivoDepartamento"));
    objetivo->SetCommandText(QStringLiteral("select * from GER_OBJETIVO_DEPARTAMENTO"));
    objetivo->Open();
    objetivo->Append();
    objetivo->FieldByName(QStringLiteral("EMPRESA"))->SetValue(1);
    objetivo->FieldByName(QStringLiteral("REVENDA"))->SetValue(2);
    objetivo->FieldByName(QStringLiteral("DEPARTAMENTO"))->SetValue(3);
    // Without ANO_MES the post aborts silently: the dataset stays in insert, no dialog is shown
    // and nothing is logged.
    EXPECT_THROW(objetivo->Post(), EAbortaSilencioso);
    EXPECT_EQ(objetivo->State(), TDataSetState::dsInsert);
    EXPECT_TRUE(dialogos.Registros().empty());
    EXPECT_EQ(Cabecalhos(QString()), 0);
    objetivo->FieldByName(QStringLiteral("ANO_MES"))->SetValue(202401);
    objetivo->FieldByName(QStringLiteral("VAL_OBJETIVO_PECAS"))->SetValue(1500.5);
    objetivo->Post();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_OBJETIVO_DEPARTAMENTO"), QStringLiteral("ANO_MES = 202401")), 1);
    EXPECT_EQ(Cabecalhos(QStringLiteral("TABELA = 'GER_OBJETIVO_DEPARTAMENTO' and TIPO_ALTERACAO = 'I'")), 1);
    // The year-month field shows 202401 through the mask as 2024/01.
    EXPECT_EQ(objetivo->FieldByName(QStringLiteral("ANO_MES"))->EditMask(), QStringLiteral("0000/00"));
}

namespace {

// A master-data grid as a form binds it: table name in the first aggregate, key fields in a "CHAVE:" one.
std::unique_ptr<TClientDataSet> GradeAuditada(const QStringList &agregados)
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->DefineCampos({{QStringLiteral("EMPRESA"), TFieldType::ftInteger, 0},
                       {QStringLiteral("REVENDA"), TFieldType::ftInteger, 0},
                       {QStringLiteral("NOME"), TFieldType::ftString, 300}});
    cds->CreateDataSet();
    // The aggregates are set after CreateDataSet, in the form a form's binding supplies them.
    cds->Aggregates() = agregados;
    return cds;
}

} // namespace

TEST_P(Auditoria, GenericHandlersTakeTableAndKeyFromTheAggregates)
{
    struct Caso {
        QStringList agregados;
        const char *tabela; // nullptr: nothing logged
        const char *chave;
    };
    // Key fields are joined with "-", so EMPRESA 1 and REVENDA 2 give "1-2". The padded form with
    // an empty entry yields "1". With two CHAVE entries, the key still comes out "1-2". Without
    // aggregates, or with an empty table name, nothing is logged.
    const Caso casos[] = {
        {{QStringLiteral("GER_REVENDA"), QStringLiteral("CHAVE:EMPRESA;REVENDA")}, "GER_REVENDA", "1-2"},
        {{QStringLiteral("GER_REVENDA"), QStringLiteral("CHAVE: EMPRESA ;;REVENDA")}, "GER_REVENDA", "1"},
        {{QStringLiteral("GER_REVENDA"), QStringLiteral("CHAVE:EMPRESA:X"), QStringLiteral("CHAVE:REVENDA")},
         "GER_REVENDA", "1-2"},
        {{}, nullptr, ""},
        {{QString(), QStringLiteral("CHAVE:EMPRESA")}, nullptr, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.agregados.join(QLatin1Char('|')).toStdString());
        // Items are removed before headers in each round, so every case starts from empty audit
        // tables.
        banco.Executa(QStringLiteral("delete from GER_LOG_CADASTROS_ITENS; delete from GER_LOG_CADASTROS;"));
        auto cds = GradeAuditada(c.agregados);
        cds->Append();
        cds->FieldByName(QStringLiteral("EMPRESA"))->SetValue(1);
        cds->FieldByName(QStringLiteral("REVENDA"))->SetValue(2);
        // The handler is called directly while the grid is still in insert state, without a Post.
        dmFuncoesGerais->GravaLogAlteracaoBeforePost(*cds);
        if (!c.tabela) {
            EXPECT_EQ(Cabecalhos(QString()), 0);
            continue;
        }
        EXPECT_EQ(Cabecalhos(QStringLiteral("TIPO_ALTERACAO = 'I' and TABELA = '%1' and EMPRESA = 1 and REVENDA = 2")
                                 .arg(QString::fromLatin1(c.tabela))),
                  1);
        EXPECT_EQ(Itens(QStringLiteral("CAMPO = 'EMPRESA' and CONTEUDO_CHAVE = '%1'").arg(QString::fromLatin1(c.chave))),
                  1);
    }
}

TEST_P(Auditoria, GenericHandlersLogOnlyInTheirStates)
{
    auto cds = GradeAuditada({QStringLiteral("GER_REVENDA"), QStringLiteral("CHAVE:EMPRESA;REVENDA")});
    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetValue(1);
    cds->FieldByName(QStringLiteral("REVENDA"))->SetValue(2);
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Matriz"));
    cds->Post();
    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetValue(1);
    cds->FieldByName(QStringLiteral("REVENDA"))->SetValue(3);
    cds->Post();
    cds->MergeChangeLog();
    // Browse state: a post handler logs nothing.
    dmFuncoesGerais->GravaLogAlteracaoBeforePost(*cds);
    // No header exists at this point, so neither the two posts nor the browse-state call wrote
    // one.
    EXPECT_EQ(Cabecalhos(QString()), 0);
    // After a deletion the record the dataset now stands on is logged, with every data field's old value.
    ASSERT_TRUE(cds->Locate(QStringLiteral("REVENDA"), {2}));
    cds->Delete();
    dmFuncoesGerais->GravaLogAlteracaoAfterDelete(*cds);
    const QString chave = cds->FieldByName(QStringLiteral("EMPRESA"))->AsString() + QLatin1Char('-') +
                          cds->FieldByName(QStringLiteral("REVENDA"))->AsString();
    // After deleting the 1-2 row, the dataset stands on 1-3, and that is the key the deletion log
    // uses.
    EXPECT_EQ(chave, QStringLiteral("1-3"));
    EXPECT_EQ(Cabecalhos(QStringLiteral("TIPO_ALTERACAO = 'E'")), 1);
    // Two items carry key 1-3 and an empty current value.
    EXPECT_EQ(Itens(QStringLiteral("CONTEUDO_CHAVE = '1-3' and coalesce(VALOR_ATUAL, '') = ''")), 2);
    // Edit state: an "A" row for the changed field only.
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Filial"));
    dmFuncoesGerais->GravaLogAlteracaoBeforePost(*cds);
    EXPECT_EQ(Cabecalhos(QStringLiteral("TIPO_ALTERACAO = 'A'")), 1);
    EXPECT_EQ(Itens(QStringLiteral("CAMPO = 'NOME' and VALOR_ATUAL = 'Filial'")), 1);
}

TEST_P(Auditoria, AFailedItemLeavesNoHeaderBehind)
{
    auto cds = GradeAuditada({QStringLiteral("GER_REVENDA"), QStringLiteral("CHAVE:NOME")});
    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetValue(1);
    // The key text is longer than the audit column holds, so the item insert fails.
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QString(250, QLatin1Char('N')));
    dmFuncoesGerais->GravaLogAlteracaoBeforePost(*cds);
    // The failed item takes its header with it, and no transaction is left open.
    EXPECT_EQ(Cabecalhos(QString()), 0);
    EXPECT_EQ(Itens(QString()), 0);
    EXPECT_FALSE(conexao->EmTransacao());

    // Inside the caller's transaction the header and its items stay for the caller to commit.
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("curto"));
    ASSERT_TRUE(conexao->IniciaTransacao());
    dmFuncoesGerais->GravaLogAlteracaoBeforePost(*cds);
    // The handler leaves the caller's transaction open; the audit rows become visible only after
    // the caller commits.
    EXPECT_TRUE(conexao->EmTransacao());
    ASSERT_TRUE(conexao->ComitaTransacao());
    EXPECT_EQ(Cabecalhos(QString()), 1);
    EXPECT_EQ(Itens(QStringLiteral("CONTEUDO_CHAVE = 'curto'")), 1);
}
