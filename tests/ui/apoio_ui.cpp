/*
 * Provides database fixtures and a find-form helper for the UI tests. BancoComConexao seeds the
 * company and branches, registers the application object and then opens the connection, and tears
 * down in the reverse order. BancoComInativos chains to it, adds the inactive-flag tables and the
 * menu entries, and makes menu 10 current. NoFormulario polls the top-level widgets on the event
 * loop until a visible find form appears, then runs the caller's action on it.
 */
#include "tests/ui/apoio_ui.h"

#include "platform/db/sql_connection.h"
#include "tests/support/conexao_teste.h"
#include "ui/find_registro.h"

#include <QApplication>
#include <QTimer>

namespace ombrexa::teste {

void BancoComConexao::SetUp()
{
    banco.Executa(QStringLiteral(
        "insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Empresa');"
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA, CNPJ, UF) values "
        "(1, 1, 'Matriz', 'Zeta Matriz', '11111111000111', 'SP');"
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA, CNPJ, UF) values "
        "(1, 2, 'Filial', 'Alfa Filial', '22222222000122', 'RJ');"
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA, CNPJ, UF) values "
        "(1, 3, 'Loja', 'Beta D''Ávila', '33333333000133', 'MG');"
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA, CNPJ, UF) values "
        "(2, 9, 'Outra', 'Outra Empresa', '99999999000199', 'PR');"));
    // The application must be registered before ConectaBancoTeste builds the connection with it.
    // 7, 1 and 2 are the user, company and branch that the header documents.
    DefineAplicacao(&apl);
    dm = ConectaBancoTeste(apl, banco, 7, 1, 2);
}

void BancoComConexao::TearDown()
{
    // The connection is released while the application is still registered, which mirrors the
    // order in SetUp.
    dm.reset();
    DefineAplicacao(nullptr);
}

void BancoComInativos::SetUp()
{
    BancoComConexao::SetUp();
    banco.Executa(QStringLiteral(
        "create table TAB_A (ID integer, X varchar(10), INATIVO_CONSULTAS char(1));"
        "create table TAB_B (ID integer);"
        "create table TAB_C (ID integer, INATIVO_CONSULTAS char(1));"
        "insert into TAB_A values (1, 'um', 'N');"
        "insert into TAB_A values (2, 'dois', 'S');"
        "insert into TAB_A values (3, 'tres', null);"
        "insert into GER_MENU (MENU, DESCRICAO, TIPO_TELA) values (10, 'Cadastro', 'M');"
        "insert into GER_MENU (MENU, DESCRICAO, TIPO_TELA) values (11, 'Consulta', 'C');"));
    DefineMenuAtual(10);
}

void BancoComInativos::TearDown()
{
    // The current menu is reset before chaining, so the next test does not start with menu 10
    // current.
    DefineMenuAtual(0);
    BancoComConexao::TearDown();
}

TSQLConnection *BancoComConexao::Conexao() const { return dm->SQLConnection; }

void NoFormulario(std::function<void(TfrmFindRegistro &)> acao)
{
    // The attempt counter and the function live in shared_ptrs, so the lambda can reschedule
    // itself after NoFormulario has returned. The function captures its own pointer, which lets
    // each timer copy schedule the next try.
    auto tentativas = std::make_shared<int>(0);
    auto procura = std::make_shared<std::function<void()>>();
    *procura = [acao, tentativas, procura] {
        TfrmFindRegistro *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TfrmFindRegistro *>(w); f && f->isVisible())
                form = f;
        if (!form) {
            // With 200 tries at 5 ms apart, the form gets at least about one second to appear
            // before the test is failed.
            if (++*tentativas < 200)
                QTimer::singleShot(5, *procura);
            else
                ADD_FAILURE() << "the find form was not shown";
            return;
        }
        acao(*form);
        // The form is rejected only when the action left it open, so the modal exec of the code
        // under test returns.
        if (form->isVisible())
            form->reject();
    };
    // A delay of 0 starts the search only once the event loop runs, which lets the caller open the
    // modal form right after this call.
    QTimer::singleShot(0, *procura);
}

} // namespace ombrexa::teste
