/*
 * Exercises the branch, menu and numerator client datasets of dmGeral against a seeded test
 * database. Each fixture derives from teste::AmbienteDados, inserts its rows through banco before
 * Inicia(), then fetches a dataset from dmGeral by name. The tests drive that dataset through
 * Append, Edit, Post, Delete and Cancel. Refusals show up as an EAbortaSilencioso exception plus
 * the text recorded by dialogos, and results are checked by querying banco directly rather than
 * through the dataset.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/vinculo_modulos.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

using namespace ombrexa;

// Seeds two companies, 1 and 3, with three branches: 1.1 has its own DIR_ARQUIVOS and a null
// head-office flag, 1.2 is flagged 'N' and owns the one PEC_GRUPOS_INTEGRADOS row, and 3.1 is
// flagged 'S'.
class Revendas : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into GER_EMPRESA (EMPRESA, "
            "NOME) values (1, 'Um');insert into GER_EMPRESA (EMPRESA, NOME) values (3, 'Tres');insert into GER_REVENDA "
            "(EMPRESA, REVENDA, CNPJ, NOME, DIR_ARQUIVOS) values (1, 1, '11222333000181', 'Matriz', "
            "'/dados/um/');insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, NOME, EMPRESA_REVENDA_MATRIZ) values (1, "
            "2, '11222333000262', 'Filial', 'N');insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, NOME, "
            "EMPRESA_REVENDA_MATRIZ) values (3, 1, '11444777000161', 'Outra', 'S');insert into PEC_GRUPOS_INTEGRADOS "
            "(EMPRESA, REVENDA, GRUPO) values (1, 2, 1);"));
        ASSERT_TRUE(Inicia().ok);
        // cdsRevenda is kept for the whole test; the tests reopen it instead of fetching it again.
        revenda = dmGeral->Cds(QStringLiteral("cdsRevenda"));
    }

    // Sets the application company to 1, then reopens cdsRevenda so it reloads from the database
    // before positioning on the branch. The ASSERT only leaves this helper, not the calling test,
    // so a missing branch still lets the test body run.
    void AbreRevenda(int numero)
    {
        apl.SetEmpresa(1);
        revenda->Close();
        revenda->Open();
        ASSERT_TRUE(revenda->Locate(QStringLiteral("REVENDA"), {numero}));
    }

    TClientDataSet *revenda = nullptr;
};

TEST_F(Revendas, BranchListFollowsTheCompanyScrolledTo)
{
    // Scrolling cdsEmpresa is what drives the branch list here; apl.Empresa() stays 1 throughout.
    TClientDataSet *empresa = dmGeral->Cds(QStringLiteral("cdsEmpresa"));
    empresa->Open();
    ASSERT_TRUE(empresa->Locate(QStringLiteral("EMPRESA"), {3}));
    EXPECT_EQ(apl.Empresa(), 1);
    ASSERT_TRUE(revenda->Active());
    // Company 3 has exactly one branch, 3.1, so the list holds one row.
    EXPECT_EQ(revenda->RecordCount(), 1);
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Outra"));
    ASSERT_TRUE(empresa->Locate(QStringLiteral("EMPRESA"), {1}));
    // Back on company 1 the list holds 1.1 and 1.2.
    EXPECT_EQ(revenda->RecordCount(), 2);
    // The masks are compared as exact strings, so any change to the field definitions fails here.
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("CNPJ"))->EditMask(),
              QStringLiteral("99\\.999\\.999\\.0000\\-00;0;_"));
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("HORARIO_BLOQUEIO_INI"))->EditMask(),
              QStringLiteral("!90:00:\\0\\0;1;_"));
}

TEST_F(Revendas, NewBranchStartsWithTheRootOfBranchOne)
{
    // Branch 1.1 exists at this point, so its CNPJ supplies the prefix for the new record.
    AbreRevenda(1);
    revenda->Append();
    // The new record gets the first eight digits of branch 1's CNPJ: '11222333000181' gives
    // '11222333'.
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("CNPJ"))->AsString(), QStringLiteral("11222333"));
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), 1);
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("DESC_ICMS"))->AsString(), QStringLiteral("N"));
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("SOMA_FRETEPF_ICMRET"))->AsString(), QStringLiteral("N"));
    // PCT_PIS must default to an actual 0, not null; the next line tells the two apart.
    EXPECT_DOUBLE_EQ(revenda->FieldByName(QStringLiteral("PCT_PIS"))->AsFloat(), 0);
    EXPECT_FALSE(revenda->FieldByName(QStringLiteral("PCT_PIS"))->IsNull());
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("EH_ENCERRAMES_CONVERSAO"))->AsString(), QStringLiteral("S"));
    // The processing date defaults to today's local date.
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("DTA_PROCESSAMENTO"))->Value().toDate(), AgoraLocal().date());
    revenda->Cancel();
    // A company without branch 1 starts with an empty CNPJ.
    banco.Executa(QStringLiteral("delete from GER_REVENDA where EMPRESA = 1 and REVENDA = 1;"));
    // Reopened so that the next Append runs against a company that no longer has branch 1.
    revenda->Close();
    revenda->Open();
    revenda->Append();
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("CNPJ"))->AsString(), QString());
    revenda->Cancel();
}

TEST_F(Revendas, ChecksBeforeSavingABranch)
{
    // Each case edits branch 1.2 with a CNPJ and the five integration fields, then expects either
    // one refusal text or a silent save.
    struct Caso {
        const char *cnpj;
        const char *usaFly, *tipoFly, *vendFly;
        int usuFly, depFly;
        // nullptr marks the case expected to save.
        const char *mensagem; // nullptr: saved
    } casos[] = {
        {"11222333000182", "N", "", "", 0, 0, "CNPJ informado não é válido."},
        {"11444777000161", "N", "", "", 0, 0,
         "[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas cadastradas."},
        {"11222333000343", "S", "V1", "1,2", 0, 5,
         "ATENÇÃO. É necessário informar os campos abaixo: \r\nUsuário na aba FlyChats.\r\n"},
        {"11222333000343", "S", "", "", 0, 0,
         "ATENÇÃO. É necessário informar os campos abaixo: \r\nTipos de Transação na aba FlyChats.\r\nUsuário na aba "
         "FlyChats.\r\nVendedores na aba FlyChats.\r\nDepartamento na aba FlyChats.\r\n"},
        {"11222333000343", "S", "V1", "1", 4, 5, nullptr},
    };
    // Every case reuses branch 1.2.
    AbreRevenda(2);
    // Cases run in order on the same record. Each refusal is cancelled, so only the last case
    // changes the database.
    for (const auto &c : casos) {
        dialogos.Limpa();
        revenda->Edit();
        revenda->FieldByName(QStringLiteral("CNPJ"))->SetAsString(QString::fromLatin1(c.cnpj));
        revenda->FieldByName(QStringLiteral("USA_INTEGRACAO_FLYCHAT"))->SetAsString(QString::fromLatin1(c.usaFly));
        revenda->FieldByName(QStringLiteral("TIPO_TRANSACAO_FLYCHAT"))->SetAsString(QString::fromLatin1(c.tipoFly));
        revenda->FieldByName(QStringLiteral("VENDEDORES_FLYCHAT"))->SetAsString(QString::fromLatin1(c.vendFly));
        revenda->FieldByName(QStringLiteral("USUARIO_FLYCHAT"))->SetValue(c.usuFly);
        revenda->FieldByName(QStringLiteral("DEPARTAMENTO_FLYCHAT"))->SetValue(c.depFly);
        if (c.mensagem) {
            EXPECT_THROW(revenda->Post(), EAbortaSilencioso) << c.cnpj;
            // Comparing the whole list proves each refusal shows exactly one dialog text.
            EXPECT_EQ(dialogos.Textos(), QStringList{QString::fromUtf8(c.mensagem)});
            revenda->Cancel();
        } else {
            revenda->Post();
            EXPECT_TRUE(dialogos.Registros().empty());
        }
    }
    // The stored CNPJ is the last case's, so none of the refused edits leaked through.
    EXPECT_EQ(banco.Valor(QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = 1 and REVENDA = 2")).toString(),
              QStringLiteral("11222333000343"));
    // Only the saved change is audited.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_CADASTROS"), QStringLiteral("TABELA = 'GER_REVENDA'")), 1);
}

TEST_F(Revendas, OneHeadOfficeInTheWholeDatabase)
{
    // Before the save, 3.1 holds 'S' and 1.1 holds null.
    AbreRevenda(2);
    revenda->Edit();
    revenda->FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ"))->SetAsString(QStringLiteral("S"));
    revenda->Post();
    // Afterwards one 'S' and two 'N' remain. Both other rows, including 1.1 with its null flag and
    // 3.1 in the other company, were written 'N'.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_REVENDA"), QStringLiteral("EMPRESA_REVENDA_MATRIZ = 'S'")), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_REVENDA"), QStringLiteral("EMPRESA_REVENDA_MATRIZ = 'N'")), 2);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_REVENDA"),
                          QStringLiteral("EMPRESA = 1 and REVENDA = 2 and EMPRESA_REVENDA_MATRIZ = 'S'")),
              1);
}

// The integrated group row of branch 1.2 gets DTA_ALTERACAO only when a pricing setting changes.
TEST_F(Revendas, ECommercePricesMarkedOnlyWhenTheirSettingsChange)
{
    AbreRevenda(2);
    revenda->Edit();
    revenda->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Filial 2"));
    revenda->Post();
    // A name change alone leaves DTA_ALTERACAO null.
    EXPECT_TRUE(banco.Valor(QStringLiteral("select DTA_ALTERACAO from PEC_GRUPOS_INTEGRADOS")).isNull());
    revenda->Edit();
    // Changing the default coefficient is what stamps the date.
    revenda->FieldByName(QStringLiteral("COEF_PADRAO_VORNCOMMERCE"))->SetValue(1.25);
    revenda->Post();
    EXPECT_FALSE(banco.Valor(QStringLiteral("select DTA_ALTERACAO from PEC_GRUPOS_INTEGRADOS")).isNull());
}

TEST_F(Revendas, CopyReachesOnlyTheSameBranchOfTheDuplicatingCompanies)
{
    // Makes company 1 a master whose destinations are '3,x,4' and marks 1.2 as a store ('L'). It
    // also creates branch 2 in companies 3 and 4 with a CNPJ of their own.
    banco.Executa(
        QStringLiteral("insert into DPA_PARAMETRO (EMPRESA, REVENDA, TIPO_LOJA) values (1, 2, 'L');update GER_EMPRESA "
                       "set EMPRESA_MASTER = 'S', EMPRESAS_DESTINO = '3,x,4' where EMPRESA = 1;insert into GER_EMPRESA "
                       "(EMPRESA, NOME) values (4, 'Quatro');insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, NOME) "
                       "values (3, 2, '11444777000161', 'Tres-2');insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, "
                       "NOME) values (4, 2, '11444777000161', 'Quatro-2');"));
    // The non-numeric 'x' becomes 0 and keeps its place in the list.
    EXPECT_EQ(TdmFuncoesGerais::EmpresasDuplicacao(1), (QList<int>{3, 0, 4}));
    AbreRevenda(2);
    revenda->Edit();
    revenda->FieldByName(QStringLiteral("PCT_PIS"))->SetValue(1.65);
    revenda->FieldByName(QStringLiteral("OBS_FRETE"))->SetAsString(QStringLiteral("frete por conta"));
    revenda->FieldByName(QStringLiteral("NFS_EMAIL_COPIA"))->SetAsString(QStringLiteral("copia@x.com"));
    revenda->Post();
    // Settings saved on 1.2 reach branch 2 of companies 3 and 4.
    for (int empresa : {3, 4}) {
        EXPECT_DOUBLE_EQ(
            banco
                .Valor(
                    QStringLiteral("select PCT_PIS from GER_REVENDA where EMPRESA = %1 and REVENDA = 2").arg(empresa))
                .toDouble(),
            1.65)
            << empresa;
        EXPECT_EQ(
            banco
                .Valor(QStringLiteral("select NFS_EMAIL_COPIA from GER_REVENDA where EMPRESA = %1 and REVENDA = 2")
                           .arg(empresa))
                .toString(),
            QStringLiteral("copia@x.com"));
        // Name and CNPJ are not settings: they stay the destination's own.
        EXPECT_EQ(
            banco.Valor(QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = %1 and REVENDA = 2").arg(empresa))
                .toString(),
            QStringLiteral("11444777000161"));
    }
    // Branch 3.1 is a different branch number, so its PCT_PIS stays null.
    EXPECT_TRUE(
        banco.Valor(QStringLiteral("select PCT_PIS from GER_REVENDA where EMPRESA = 3 and REVENDA = 1")).isNull());
    // The 0 from 'x' never produces a row for company 0.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_REVENDA"), QStringLiteral("EMPRESA = 0")), 0);
    // The copied column list is pinned at 306, so adding or dropping a copied column must update
    // this number.
    EXPECT_EQ(TdmGeral::ColunasCopiaRevenda().size(), 306);
    // removeDuplicates returning 0 proves no column appears twice.
    EXPECT_EQ(TdmGeral::ColunasCopiaRevenda().removeDuplicates(), 0);
}

// Duplication needs both a store parameter row for the branch and EMPRESA_MASTER 'S'. If either is
// absent the list is empty, even though EMPRESAS_DESTINO names company 3.
TEST_F(Revendas, NoDuplicationOutsideAStoreOrAMaster)
{
    banco.Executa(
        QStringLiteral("update GER_EMPRESA set EMPRESA_MASTER = 'S', EMPRESAS_DESTINO = '3' where EMPRESA = 1;"));
    EXPECT_TRUE(TdmFuncoesGerais::EmpresasDuplicacao(1).isEmpty()); // no store
    banco.Executa(QStringLiteral("insert into DPA_PARAMETRO (EMPRESA, REVENDA, TIPO_LOJA) values (1, 2, 'L');update "
                                 "GER_EMPRESA set EMPRESA_MASTER = 'N' where EMPRESA = 1;"));
    EXPECT_TRUE(TdmFuncoesGerais::EmpresasDuplicacao(1).isEmpty()); // no master
}

TEST_F(Revendas, FolderOfABranch)
{
    // BuscaDirArquivo uses the program folder set here when a branch has no DIR_ARQUIVOS.
    DefinePastaPrograma(banco.Pasta() + QStringLiteral("/"));
    // Branch 1.1 returns its own DIR_ARQUIVOS.
    EXPECT_EQ(dmGeral->BuscaDirArquivo(1, 1), QStringLiteral("/dados/um/"));
    // Branch 1.2 has no folder of its own, so it gets the program folder.
    EXPECT_EQ(dmGeral->BuscaDirArquivo(1, 2), banco.Pasta() + QStringLiteral("/"));
    // An unknown branch, 9, gives an empty string.
    EXPECT_EQ(dmGeral->BuscaDirArquivo(1, 9), QString());
    // Clears the program folder set above.
    DefinePastaPrograma(QString());
    apl.SetCNPJ(QStringLiteral("11222333000262"));
    EXPECT_EQ(dmGeral->RetornaCNPJAPlicacao(), QStringLiteral("11222333000262"));
}

// Seeds a menu tree: 100 with an active child 110 and an inactive child 120, 200 with only an
// inactive child 210, and a leaf 300. Menu 110 is granted to groups 1 and 2, and 210 to user 5 in
// branches 1.1 and 1.2.
class Menus : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into GER_MENU (MENU, MENU_PAI, "
            "ATIVO) values (100, 0, 'S');insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (110, 100, 'S');insert "
            "into GER_MENU (MENU, MENU_PAI, ATIVO) values (120, 100, 'N');insert into GER_MENU (MENU, MENU_PAI, ATIVO) "
            "values (200, 0, 'S');insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (210, 200, 'N');insert into "
            "GER_MENU (MENU, MENU_PAI, ATIVO) values (300, 0, 'S');insert into GER_GRUPO_MENU (GRUPO, MENU) values (1, "
            "110);insert into GER_GRUPO_MENU (GRUPO, MENU) values (2, 110);insert into GER_USUARIO_MENU (USUARIO, "
            "MENU, EMPRESA, REVENDA) values (5, 210, 1, 1);insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, "
            "REVENDA) values (5, 210, 1, 2);"));
        ASSERT_TRUE(Inicia().ok);
        menu = dmGeral->Cds(QStringLiteral("cdsMenu"));
        menu->Open();
    }
    TClientDataSet *menu = nullptr;
};

TEST_F(Menus, DeletionRefusedWhileTheEntryHasChildrenOrGrants)
{
    // Each case tries to delete one menu, expecting either one refusal text with a count or a
    // deletion.
    struct Caso {
        int menu;
        const char *mensagem;
    } casos[] = {
        {100, "Este item de menu possui [2] sub-menus. Impossível excluir."},
        {110, "Este item de menu está liberado para [2] Grupos de Usuários. Impossível excluir."},
        {210, "Este item de menu está liberado para [1] Usuários. Impossível excluir."},
        {300, nullptr},
    };
    for (const auto &c : casos) {
        dialogos.Limpa();
        ASSERT_TRUE(menu->Locate(QStringLiteral("MENU"), {c.menu}));
        if (c.mensagem) {
            EXPECT_THROW(menu->Delete(), EAbortaSilencioso);
            EXPECT_EQ(dialogos.Textos(), QStringList{QString::fromUtf8(c.mensagem)});
            // A refused delete leaves the row in place.
            EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENU"), QStringLiteral("MENU = %1").arg(c.menu)), 1);
        } else {
            menu->Delete();
            EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENU"), QStringLiteral("MENU = %1").arg(c.menu)), 0);
            // The one allowed deletion writes exactly one 'E' entry to the audit log.
            EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_CADASTROS"),
                                  QStringLiteral("TIPO_ALTERACAO = 'E' and TABELA = 'GER_MENU'")),
                      1);
        }
    }
}

TEST_F(Menus, DeactivationRefusedWhileActiveChildrenRemain)
{
    ASSERT_TRUE(menu->Locate(QStringLiteral("MENU"), {100}));
    menu->Edit();
    menu->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("N"));
    // Only active children block deactivation: 110 counts and 120 does not, giving [1].
    EXPECT_THROW(menu->Post(), EAbortaSilencioso);
    EXPECT_EQ(dialogos.Textos(),
              QStringList{QStringLiteral("Este item de menu possui [1] sub-menus. Impossível Desativá-lo")});
    // After the refusal the dataset is back in browse mode.
    EXPECT_EQ(menu->State(), TDataSetState::dsBrowse);
    // ATIVO is trimmed because the column comes back padded.
    EXPECT_EQ(banco.Valor(QStringLiteral("select ATIVO from GER_MENU where MENU = 100")).toString().trimmed(),
              QStringLiteral("S"));
    // Children all inactive: allowed.
    ASSERT_TRUE(menu->Locate(QStringLiteral("MENU"), {200}));
    menu->Edit();
    menu->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("N"));
    menu->Post();
    EXPECT_EQ(banco.Valor(QStringLiteral("select ATIVO from GER_MENU where MENU = 200")).toString().trimmed(),
              QStringLiteral("N"));
}

// Seeds department 40 in branch 1.2 and 90 in 1.3, user 77, menu 500, and an outgoing transaction
// S1 with an ECF invoice numbered 15 in 1.2. It also creates two ad-hoc tables: TESTE_SEM_EMPRESA,
// which has REVENDA but no EMPRESA column, and TESTE_CUPOM, which holds coupon 900.
class Numeradores : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into GER_DEPARTAMENTO (EMPRESA, "
            "REVENDA, DEPARTAMENTO) values (1, 2, 40);insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO) "
            "values (1, 3, 90);insert into GER_USUARIO (USUARIO, LOGIN) values (77, 'X');insert into GER_MENU (MENU) "
            "values (500);insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('S1', 'S');insert into "
            "FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR) "
            "values (1, 2, 15, 'ECF', 'S1', 1);create table TESTE_SEM_EMPRESA (CODIGO INTEGER, REVENDA INTEGER);insert "
            "into TESTE_SEM_EMPRESA values (60, 9);create table TESTE_CUPOM (NUMERO_CUPOM INTEGER);insert into "
            "TESTE_CUPOM values (900);"));
        ASSERT_TRUE(Inicia().ok);
        numerador = dmGeral->Cds(QStringLiteral("cdsMntNumerador"));
        // The first two parameters are set to company 1 and branch 2 before Open, matching the
        // rows the test appends.
        numerador->Params()[0].valor = 1;
        numerador->Params()[1].valor = 2;
        numerador->Open();
    }
    TClientDataSet *numerador = nullptr;
};

// The minimum is the highest number already in use: a PROXIMO_NUMERO equal to it is refused, and
// one above it is saved.
TEST_F(Numeradores, NextNumberMustBeAboveTheHighestInUse)
{
    struct Caso {
        const char *tabela, *coluna;
        int proximo;
        const char *minimo; // nullptr: saved
    } casos[] = {
        {"GER_DEPARTAMENTO", "DEPARTAMENTO", 40, "40"}, // this branch only: 90 is another branch's
        {"GER_DEPARTAMENTO", "DEPARTAMENTO", 41, nullptr},
        {"GER_USUARIO", "USUARIO", 77, "77"},
        {"GER_MENU", "MENU", 501, nullptr},
        {"TESTE_SEM_EMPRESA", "CODIGO", 60, "60"}, // no company column: the whole table
        // Coupons: the highest fiscal-printer invoice of an outgoing transaction,
        // whatever the table holds.
        {"TESTE_CUPOM", "NUMERO_CUPOM", 15, "15"},
        {"TESTE_CUPOM", "NUMERO_CUPOM", 16, nullptr},
        {"NAO_EXISTE", "X", 1, nullptr},
        {"GER_MENU", "COLUNA_QUE_NAO_HA", 1, nullptr},
        {"GER_MENU; delete from GER_MENU", "MENU", 1, nullptr}, // never placed in SQL
        {"GER_MENU", "MENU) from GER_MENU; --", 1, nullptr},
    };
    for (const auto &c : casos) {
        dialogos.Limpa();
        // Every case appends a new row for 1.2 with the given table, column and next number.
        numerador->Append();
        numerador->FieldByName(QStringLiteral("EMPRESA"))->SetValue(1);
        numerador->FieldByName(QStringLiteral("REVENDA"))->SetValue(2);
        numerador->FieldByName(QStringLiteral("TABELA"))->SetAsString(QString::fromLatin1(c.tabela));
        numerador->FieldByName(QStringLiteral("NUMERADOR"))->SetAsString(QString::fromLatin1(c.coluna));
        numerador->FieldByName(QStringLiteral("PROXIMO_NUMERO"))->SetValue(c.proximo);
        if (c.minimo) {
            EXPECT_THROW(numerador->Post(), EAbortaSilencioso) << c.tabela << " " << c.proximo;
            EXPECT_EQ(dialogos.Textos(),
                      QStringList{QStringLiteral("Número menor que o mínimo [%1] aceitável para esta tabela")
                                      .arg(QLatin1String(c.minimo))});
            // Cancel discards the refused row before the next case appends.
            numerador->Cancel();
        } else {
            numerador->Post();
            EXPECT_TRUE(dialogos.Registros().empty()) << c.tabela;
            EXPECT_EQ(numerador->State(), TDataSetState::dsBrowse) << c.tabela;
            // The row is saved; the next case may reuse the same key, so it goes
            // again.
            numerador->Delete();
        }
    }
    // GER_MENU still holds its single row, so none of the names carrying extra SQL text was ever
    // run.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENU")), 1);
    // Saved rows are audited as inserts ('I').
    EXPECT_GT(banco.Conta(QStringLiteral("GER_LOG_CADASTROS"),
                          QStringLiteral("TABELA = 'GER_NUMERADOR' and TIPO_ALTERACAO = 'I'")),
              0);
}
