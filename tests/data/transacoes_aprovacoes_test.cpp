/*
 * Checks the static permission and approval helpers and the client dataset events of the general
 * data module. TTransacoesUsuario is checked for allowed transaction codes, the SQL condition
 * built from them, minimum profitability, menu activity and menu access logging. TAprovacoes is
 * checked for the state of the newest request and for the approved value against a payment. A
 * second fixture opens named datasets through Abre and checks the fields filled on Append and the
 * audit rows written to GER_LOG_CADASTROS and its items. Both fixtures seed their rows and the
 * 5.19 version before Inicia.
 */
#include "data/aprovacoes.h"
#include "data/dm_geral.h"
#include "data/transacoes_usuario.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

using namespace ombrexa;

class TransacoesAprovacoes : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // Group 1 allows G1 and G2, with two blanks between them. Group 2 has no list. Users 10
        // and 11 have their own lists. User 12's list is blank, so group 1 applies. User 13 has no
        // list and belongs to group 2. User 14's list has a code with a quote. User 15 has an
        // empty list and no group.
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into GER_GRUPO (GRUPO, "
            "TRANSACOES_EMITIR_NOTA) values (1, 'G1  G2');insert into GER_GRUPO (GRUPO, TRANSACOES_EMITIR_NOTA) values "
            "(2, null);insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO, TRANSACOES_EMITIR_NOTA) values (10, 'A', "
            "'Ana', 1, 'V1 V10');insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO, TRANSACOES_EMITIR_NOTA) values "
            "(11, 'B', 'Bia', 1, 'V10');insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO, TRANSACOES_EMITIR_NOTA) "
            "values (12, 'C', 'Caio', 1, '  ');insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO) values (13, 'D', "
            "'Davi', 2);insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO, TRANSACOES_EMITIR_NOTA) values (14, 'E', "
            "'Eva', 2, '01 O''X');insert into GER_USUARIO (USUARIO, LOGIN, NOME, TRANSACOES_EMITIR_NOTA) values (15, 'F', "
            "'Fabio', '');insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('V2', "
            "'Venda balcão');"));
        ASSERT_TRUE(Inicia().ok);
    }
};

TEST_F(TransacoesAprovacoes, AllowedTransactionsComeFromTheUserElseTheGroup)
{
    struct Caso {
        int usuario;
        const char *transacoes;
        bool permitido;
    } casos[] = {
        {10, "V1", true},     {11, "V1", false},    {10, "V1 V10", true},
        {10, "V2 V1", false}, {10, "V1 V2", false}, {10, "V1  V10", false}, // two blanks: an empty code between them
        {12, "G2", true},     {12, "V1", false},    {13, "QUALQUER", true},
        {0, "X", true},       {10, "   ", true},    {99, "X", true},
        {15, "V1", true}, // an empty list and no group: no restriction
    };
    for (const auto &c : casos)
        EXPECT_EQ(TTransacoesUsuario::ValidaTransacaoGrupoUsuario(c.usuario, QString::fromLatin1(c.transacoes), false),
                  c.permitido)
            << c.usuario << " [" << c.transacoes << "]";
    // With the third argument false, refusals show no dialog.
    EXPECT_TRUE(dialogos.Registros().empty());

    struct Condicao {
        int usuario;
        bool comAnd;
        const char *esperado;
    } condicoes[] = {
        {10, true, " and TIPO_TRANSACAO in ('V1','V10')"},
        {10, false, " TIPO_TRANSACAO in ('V1','V10')"},
        {12, true, " and TIPO_TRANSACAO in ('G1','G2')"},
        {14, false, " TIPO_TRANSACAO in ('01','O''X')"},
        {13, true, ""},
        {15, true, ""},
        {0, true, ""},
    };
    for (const auto &c : condicoes)
        EXPECT_EQ(
            TTransacoesUsuario::TransacoesPermitidasGrupoUsuario(c.usuario, QStringLiteral("TIPO_TRANSACAO"), c.comAnd),
            QString::fromLatin1(c.esperado))
            << c.usuario;
}

TEST_F(TransacoesAprovacoes, RefusedTransactionNamesItsDescriptionAndComplement)
{
    // With the third argument true, a refusal shows an error dialog. It names the code with the
    // description from FAT_TIPO_TRANSACAO, followed by two CRs and the complement when one is
    // given.
    EXPECT_FALSE(
        TTransacoesUsuario::ValidaTransacaoGrupoUsuario(10, QStringLiteral("V2"), true, QStringLiteral("Nota 15")));
    EXPECT_FALSE(TTransacoesUsuario::ValidaTransacaoGrupoUsuario(10, QStringLiteral("Z9"), true));
    ASSERT_EQ(dialogos.Registros().size(), 2u);
    EXPECT_EQ(
        dialogos.Registros()[0].texto,
        QStringLiteral("Usuário não possui permissão para utilização da transação 'V2 - Venda balcão'!\r\rNota 15"));
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    // Z9 has no description row and no complement is passed, so the text shows only the code.
    EXPECT_EQ(dialogos.Registros()[1].texto,
              QStringLiteral("Usuário não possui permissão para utilização da transação 'Z9'!"));
}

TEST_F(TransacoesAprovacoes, ProfitabilityAndMenuLog)
{
    // User 10 gets wholesale 12.5 and retail -1. Departments 5 (wholesale, A) and 6 (retail, V)
    // are in branch 2, and department 7 exists only in branch 3. User 11 gets retail 4.
    banco.Executa(QStringLiteral(
        "update GER_USUARIO set PER_MARGEM_MIN_RENT_ATACADO = 12.5, PER_MARGEM_MIN_RENT_VAREJO = -1 where USUARIO = "
        "10;insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 2, 5, 'A');insert "
        "into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 2, 6, 'V');insert into "
        "GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 3, 7, 'A');update GER_USUARIO set "
        "PER_MARGEM_MIN_RENT_VAREJO = 4 where USUARIO = 11;"));
    double atacado = -9, varejo = -9;
    TTransacoesUsuario::RentabilidadeMinAtacVarejPorUsuario(10, atacado, varejo);
    EXPECT_DOUBLE_EQ(atacado, 12.5);
    // The stored -1 retail margin is reported as 0.
    EXPECT_DOUBLE_EQ(varejo, 0);
    // A wholesale department takes the wholesale margin, and a retail department the retail one.
    EXPECT_DOUBLE_EQ(TTransacoesUsuario::RentabilidadeMinUsuarioDepartamento(10, 5), 12.5);
    EXPECT_DOUBLE_EQ(TTransacoesUsuario::RentabilidadeMinUsuarioDepartamento(11, 6), 4);
    // Department 7 is wholesale in another branch: here it is missing, so retail
    // applies.
    EXPECT_DOUBLE_EQ(TTransacoesUsuario::RentabilidadeMinUsuarioDepartamento(11, 7), 4);

    // MenuAtivo is false until GER_MENU holds menu 56950.
    EXPECT_FALSE(TTransacoesUsuario::MenuAtivo());
    banco.Executa(QStringLiteral("insert into GER_MENU (MENU) values (56950);"));
    EXPECT_TRUE(TTransacoesUsuario::MenuAtivo());

    TTransacoesUsuario::GravaLogAcessoMenu(42900);
    // One log row is written with the session's user 7, company 1 and branch 2, and a filled
    // access time.
    EXPECT_EQ(banco.Conta(
                  QStringLiteral("GER_LOG_ACESSO_MENU"),
                  QStringLiteral(
                      "USUARIO = 7 and EMPRESA = 1 and REVENDA = 2 and MENU = 42900 and DATAHORA_ACESSO is not null")),
              1);
}

TEST_F(TransacoesAprovacoes, OnlyTheLatestRequestCountsForTheRequestedValues)
{
    // User 10 has screen type L. Contact 50 has approved request 1 for 100 and pending request 2
    // for 200 at 5%, both for approver 11. Contact 51 has approved request 3 for 300 at 2.5% for
    // approver 12.
    banco.Executa(QStringLiteral(
        "update GER_USUARIO set TIPO_TELA_SOLICITACAO = 'L' where USUARIO = 10;insert into GER_APROVACAO (EMPRESA, "
        "REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO, VAL_SOLICITADO, USUARIO_APROV) values (1, 2, 1, 50, 368, 'S', "
        "100, 11);insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO, VAL_SOLICITADO, "
        "PER_SOLICITADO, USUARIO_APROV) values (1, 2, 2, 50, 368, null, 200, 5, 11);insert into GER_APROVACAO "
        "(EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO, VAL_SOLICITADO, PER_SOLICITADO, USUARIO_APROV) "
        "values (1, 2, 3, 51, 368, 'S', 300, 2.5, 12);"));
    // aguardando starts true, so every case proves the call sets it to false.
    bool aguardando = true;
    struct Caso {
        int contato, usuario;
        double valor, percentual;
        bool verificaTela, aprovado, espera;
    } casos[] = {
        {51, 10, 0, 0, false, true, false},        // no values asked: the answer of the latest request
        {51, 10, 300.0005, 0, false, true, false}, // within the tolerance
        {51, 10, 300.01, 0, false, false, false},
        {51, 10, 300, 2.5, false, true, false},
        {51, 10, 300, 2.6, false, false, false},
        {50, 10, 100, 0, false, false, false}, // the approved first request no longer counts
        {50, 11, 200, 0, true, false, false},  // user without the "L" screen: no answer at all
        {52, 10, 0, 0, false, false, false},   // no request
    };
    for (const auto &c : casos) {
        EXPECT_EQ(TAprovacoes::SolicitacaoAprovada(1, 2, c.contato, 368, c.usuario, aguardando, c.valor, 0,
                                                   c.percentual, 0, c.verificaTela),
                  c.aprovado)
            << c.contato << " " << c.valor;
        EXPECT_EQ(aguardando, c.espera);
    }
    EXPECT_TRUE(dialogos.Registros().empty());
    // With screen checking on, user 10 and the pending newest request give false with aguardando
    // true. One dialog names the approver, Bia (user 11).
    EXPECT_FALSE(TAprovacoes::SolicitacaoAprovada(1, 2, 50, 368, 10, aguardando, 200, 0, 0, 0, true));
    EXPECT_TRUE(aguardando);
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].texto,
              QStringLiteral("Solicitação já enviada para o usuário:\r\n[Bia].\r\nAguarde aprovação."));

    // Request 3 names approver 12. A request that does not exist raises EConvertError instead of
    // returning 0.
    EXPECT_EQ(TAprovacoes::BuscaUsuarioAprovacao(1, 2, 51, 368, 3), 12);
    EXPECT_THROW(TAprovacoes::BuscaUsuarioAprovacao(1, 2, 51, 368, 9), EConvertError);
}

TEST_F(TransacoesAprovacoes, ApprovedValueMustCoverThePayment)
{
    // Approval 4 holds VAL_APROVADO 500 under condition 3, which is described as A prazo.
    banco.Executa(QStringLiteral("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO) values (1, 3, "
                                 "'A prazo');insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, "
                                 "CONDICAO, VAL_APROVADO) values (1, 2, 4, 50, 10, 3, 500);"));
    // A value equal to the approved one passes without a dialog, even with condition 99, which has
    // no row.
    EXPECT_TRUE(TAprovacoes::AutorizacaoLiberada(1, 2, 4, 99, 500));
    EXPECT_TRUE(dialogos.Registros().empty());
    // A value above the approved one fails with a warning dialog that shows both values and the
    // condition's code and description.
    EXPECT_FALSE(TAprovacoes::AutorizacaoLiberada(1, 2, 4, 3, 500.5));
    // Both values are written in the process's number format (pt_BR once started): no grouping, a comma.
    banco.Executa(QStringLiteral("update GER_APROVACAO set VAL_APROVADO = 10000.5 where APROVACAO = 4;"));
    // 10000.5 is shown as 10000,5 and 12345.67 as 12345,67: comma decimal and no thousands
    // separator.
    EXPECT_FALSE(TAprovacoes::AutorizacaoLiberada(1, 2, 4, 3, 12345.67));
    ASSERT_EQ(dialogos.Registros().size(), 2u);
    EXPECT_EQ(dialogos.Registros()[0].texto, QStringLiteral("Valor selecionado [500,5] é maior que o último valor "
                                                            "aprovado [500] para a condição [3 - A prazo]."));
    EXPECT_EQ(dialogos.Registros()[1].texto, QStringLiteral("Valor selecionado [12345,67] é maior que o último valor "
                                                            "aprovado [10000,5] para a condição [3 - A prazo]."));
    EXPECT_EQ(dialogos.Registros()[1].tipo, TMsgDlgType::mtWarning);
    // A missing approval counts as nothing approved.
    EXPECT_FALSE(TAprovacoes::AutorizacaoLiberada(1, 2, 77, 3, 0.01));
    EXPECT_TRUE(TAprovacoes::AutorizacaoLiberada(1, 2, 77, 3, 0));
}

class EventosCadastros : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // Branch 2 has NFE_ENVIA_PDF null and branch 3 has S. Department 4 is in branch 2. Tax
        // codes 10 and 20 exist for company 1.
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into GER_REVENDA (EMPRESA, "
            "REVENDA, NOME, NFE_ENVIA_PDF) values (1, 2, 'Dois', null);insert into GER_REVENDA (EMPRESA, REVENDA, "
            "NOME, NFE_ENVIA_PDF) values (1, 3, 'Tres', 'S');insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, "
            "DEPARTAMENTO, NOME) values (1, 2, 4, 'Oficina');insert into GER_CODIGO_TRIBUTACAO (EMPRESA, "
            "CODIGO_TRIBUTACAO, DESCRICAO) values (1, 10, 'Dez');insert into GER_CODIGO_TRIBUTACAO (EMPRESA, "
            "CODIGO_TRIBUTACAO, DESCRICAO) values (1, 20, 'Vinte');"));
        ASSERT_TRUE(Inicia().ok);
    }

    // Counts joined audit headers and items that match the condition. An empty condition counts
    // every audit item.
    int Auditorias(const QString &condicao)
    {
        return banco.Conta(
            QStringLiteral("GER_LOG_CADASTROS C join GER_LOG_CADASTROS_ITENS I on I.LOG_CADASTROS = C.LOG_CADASTROS"),
            condicao);
    }

    // Parameters are assigned by position, so the list must follow the order of the dataset's
    // parameters.
    TClientDataSet *Abre(const char *nome, const QVariantList &parametros)
    {
        TClientDataSet *cds = dmGeral->Cds(QString::fromLatin1(nome));
        for (int i = 0; i < parametros.size(); ++i)
            cds->Params()[i].valor = parametros[i];
        cds->Open();
        return cds;
    }
};

TEST_F(EventosCadastros, DepartmentDefaultsFollowTheBranch)
{
    struct Caso {
        const char *dataset;
        int revenda;
        const char *pdf;
    } casos[] = {{"cdsDepartamento", 2, "N"}, {"cdsCadDepartamento", 3, "S"}, {"cdsConDepartamento", 9, "N"}};
    for (const auto &c : casos) {
        // The session branch and the dataset parameter are set to the same branch, so the defaults
        // are checked for that branch.
        apl.SetRevenda(c.revenda);
        TClientDataSet *cds = Abre(c.dataset, {1, c.revenda});
        cds->Append();
        // COBRA_TAXA is always N on Append. NFE_ENVIA_PDF copies the branch's flag: S for branch
        // 3, and N for branch 2 (null) and for branch 9 (missing).
        EXPECT_EQ(cds->FieldByName(QStringLiteral("COBRA_TAXA"))->AsString(), QStringLiteral("N")) << c.dataset;
        EXPECT_EQ(cds->FieldByName(QStringLiteral("NFE_ENVIA_PDF"))->AsString(), QString::fromLatin1(c.pdf))
            << c.dataset;
        cds->Cancel();
        cds->Close();
    }
}

TEST_F(EventosCadastros, DepartmentChangesAreAuditedByTheirKey)
{
    // cdsCadDepartamento inserts department 8 without a modality. The save fills V and writes no
    // audit.
    TClientDataSet *cds = Abre("cdsCadDepartamento", {1, 2});
    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetValue(1);
    cds->FieldByName(QStringLiteral("REVENDA"))->SetValue(2);
    cds->FieldByName(QStringLiteral("DEPARTAMENTO"))->SetValue(8);
    cds->Post();
    // The maintenance dataset fills an empty modality; its posts are not audited.
    EXPECT_EQ(banco.Valor(QStringLiteral("select MODALIDADE from GER_DEPARTAMENTO where DEPARTAMENTO = 8")).toString(),
              QStringLiteral("V"));
    EXPECT_EQ(Auditorias(QString()), 0);
    cds->Close();

    TClientDataSet *dep = Abre("cdsDepartamento", {1, 2});
    ASSERT_TRUE(dep->Locate(QStringLiteral("DEPARTAMENTO"), {4}));
    dep->Edit();
    dep->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Oficina 2"));
    dep->Post();
    // An edit through cdsDepartamento writes one change (A) audit item for NOME. Its key is
    // company, branch and department joined by hyphens: 1-2-4.
    EXPECT_EQ(Auditorias(QStringLiteral("C.TABELA = 'GER_DEPARTAMENTO' and C.TIPO_ALTERACAO = 'A' and I.CONTEUDO_CHAVE "
                                        "= '1-2-4' and I.CAMPO = 'NOME'")),
              1);
    ASSERT_TRUE(dep->Locate(QStringLiteral("DEPARTAMENTO"), {8}));
    dep->Delete();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEPARTAMENTO"), QStringLiteral("DEPARTAMENTO = 8")), 0);
    // Deleting department 8 removes the row and writes deletion (E) audit items keyed 1-2-8.
    EXPECT_GT(Auditorias(QStringLiteral("C.TIPO_ALTERACAO = 'E' and I.CONTEUDO_CHAVE = '1-2-8'")), 0);
}

TEST_F(EventosCadastros, DocumentsTakeTheCompanyAndAreAuditedOnInsertAndChange)
{
    TClientDataSet *doc = Abre("cdsDocumento", {1});
    doc->Append();
    // Append fills EMPRESA from the company parameter and TIPO with C.
    EXPECT_EQ(doc->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), 1);
    EXPECT_EQ(doc->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("C"));
    doc->FieldByName(QStringLiteral("DOCUMENTO"))->SetAsString(QStringLiteral("DUP"));
    doc->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Duplicata"));
    doc->Post();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DOCUMENTO"), QStringLiteral("DOCUMENTO = 'DUP' and TIPO = 'C'")), 1);
    EXPECT_EQ(Auditorias(QStringLiteral(
                  "C.TABELA = 'GER_DOCUMENTO' and C.TIPO_ALTERACAO = 'I' and I.CONTEUDO_CHAVE = '1-DUP'")),
              1);
    doc->Edit();
    doc->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Duplicata mercantil"));
    doc->Post();
    EXPECT_EQ(Auditorias(QStringLiteral(
                  "C.TABELA = 'GER_DOCUMENTO' and C.TIPO_ALTERACAO = 'A' and I.CONTEUDO_CHAVE = '1-DUP'")),
              1);
}

TEST_F(EventosCadastros, TaxCodeDeletionIsKeyedByTheDeletedRowOfItsOwnDataset)
{
    // Both datasets read the same table but stand on different rows: 10 in the entry dataset and
    // 20 in the output one.
    TClientDataSet *entrada = Abre("cdsCodigoTributacao", {1});
    ASSERT_TRUE(entrada->Locate(QStringLiteral("CODIGO_TRIBUTACAO"), {10}));
    TClientDataSet *saida = Abre("cdsCodigoTributacaoSai", {1});
    ASSERT_TRUE(saida->Locate(QStringLiteral("CODIGO_TRIBUTACAO"), {20}));
    saida->Delete();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_CODIGO_TRIBUTACAO")), 1);
    // The deletion audit takes its key from the deleted row of its own dataset, 1-20. Nothing is
    // written for 1-10, the other dataset's current row.
    EXPECT_GT(Auditorias(QStringLiteral(
                  "C.TABELA = 'GER_CODIGO_TRIBUTACAO' and C.TIPO_ALTERACAO = 'E' and I.CONTEUDO_CHAVE = '1-20'")),
              0);
    EXPECT_EQ(Auditorias(QStringLiteral("I.CONTEUDO_CHAVE = '1-10'")), 0);
}

TEST_F(EventosCadastros, TaxCodeCheckRefusalAsksForTheScript)
{
    // The added check constraint makes the database refuse code 5000 on insert.
    banco.Executa(QStringLiteral(
        "alter table GER_CODIGO_TRIBUTACAO add constraint CK_TESTE_COD check (CODIGO_TRIBUTACAO < 1000);"));
    TClientDataSet *cds = Abre("cdsCodigoTributacaoBonif", {1});
    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetValue(1);
    cds->FieldByName(QStringLiteral("CODIGO_TRIBUTACAO"))->SetValue(5000);
    // Post does not throw here: the row is not stored and a dialog asks for the complementary
    // script instead.
    cds->Post();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_CODIGO_TRIBUTACAO"), QStringLiteral("CODIGO_TRIBUTACAO = 5000")), 0);
    EXPECT_TRUE(dialogos.Textos().contains(QStringLiteral("Execute o scrip complementar da versão 2.07.")))
        << dialogos.Textos().join(QLatin1Char('|')).toStdString();
}

TEST_F(EventosCadastros, UserListsNarrowTheirCodeAndReadOnlyListsStopLogging)
{
    banco.Executa(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN) values (1, 'X');"));
    // The first list has its statement on the server; the others take the
    // screen's.
    const std::pair<const char *, bool> listas[] = {
        {"cdsUsuarioCon", false}, {"cdsUsuarioV", true}, {"cdsUsuarioConfirmacaoEntrega", true}};
    for (const auto &[nome, comando] : listas) {
        TClientDataSet *cds = dmGeral->Cds(QString::fromLatin1(nome));
        // Only cdsUsuarioCon opens with the statement it already has. The other two lists need a
        // command text before Open.
        if (comando)
            cds->SetCommandText(QStringLiteral("select * from GER_USUARIO"));
        cds->Open();
        // Every list shows USUARIO with a display width of 7.
        EXPECT_EQ(cds->FieldByName(QStringLiteral("USUARIO"))->DisplayWidth(), 7) << nome;
        cds->Close();
    }
    TClientDataSet *status = dmGeral->Cds(QStringLiteral("cdsDigitroStatus"));
    status->SetCommandText(QStringLiteral("select * from GER_USUARIO"));
    status->Open();
    // The read-only status list opens with change logging turned off.
    EXPECT_FALSE(status->LogChanges());
}
