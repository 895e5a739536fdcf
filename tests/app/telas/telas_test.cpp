/*
 * Tests for the environment, about and password dialogs and the user skin, run against the login
 * test environment and its database. SetUp logs user 10 into company 1, branch 1 and opens a
 * session for him, so every test starts from the same logged-in branch. DefineExecutorModal
 * replaces how a modal dialog is run, which lets a test drive the TfrmMntAmbiente that
 * TrocaAmbiente opens. TearDown clears that executor. Messages the screens show are read back in
 * order through dialogos.
 */
#include "app/execucao_modal.h"
#include "app/telas/frm_mnt_ambiente.h"
#include "app/telas/frm_mnt_senha.h"
#include "app/telas/frm_sobre.h"
#include "app/telas/skin.h"
#include "platform/db/client_dataset.h"
#include "tests/support/ambiente_login.h"
#include "ui/date_picker.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStyleFactory>
#include <QToolButton>

using namespace ombrexa;

namespace {

class Telas : public teste::AmbienteLogin {
protected:
    // The ASSERT stops the test when branch 1's data cannot be loaded, since every test below
    // relies on it.
    void SetUp() override
    {
        AmbienteLogin::SetUp();
        apl->SetUsuario(10);
        apl->SetLoginUsuario(QStringLiteral("JOAO"));
        apl->SetEmpresa(1);
        apl->SetRevenda(1);
        ASSERT_TRUE(apl->BuscaDadosRevenda(true));
        // This is the session row that ChangeOfEnvironment later finds moved to branch 2.
        dm->IncluiSessaoUsuario(10);
    }
    void TearDown() override
    {
        // An executor left in place could capture a finished test's locals (aberto, escolhida) and
        // be run by the next test's dialog.
        DefineExecutorModal({});
        AmbienteLogin::TearDown();
    }

    // The branch combo's texts, in the order the dialog lists them.
    QStringList Itens(TfrmMntAmbiente &d)
    {
        QStringList itens;
        for (int i = 0; i < d.cbxRevenda->count(); ++i)
            itens << d.cbxRevenda->itemText(i);
        return itens;
    }
};

} // namespace

TEST_F(Telas, EnvironmentDialogOffersTheBranchesTheUserMayUse)
{
    TfrmMntAmbiente todos;
    todos.FormShow();
    EXPECT_EQ(Itens(todos), QStringList({QStringLiteral("[1.1] Matriz Ltda"), QStringLiteral("[1.2] Filial")}));
    EXPECT_EQ(todos.cbxRevenda->currentIndex(), 0);
    EXPECT_EQ(todos.lblBanco->text(), QStringLiteral("INTERBASE"));
    EXPECT_EQ(todos.lblLocal->text(), QStringLiteral("TAV - ") + banco.Caminho());

    // A user of a group sees his rights only; the current branch missing from them offers the first item.
    apl->SetGrupoUsu(4);
    // Group 4 holds rights to branch 1.1 only, and the current branch 2 is not among them, so the
    // selection falls back to index 0.
    apl->SetRevenda(2);
    TfrmMntAmbiente grupo;
    grupo.FormShow();
    EXPECT_EQ(Itens(grupo), QStringList({QStringLiteral("[1.1] Matriz Ltda")}));
    EXPECT_EQ(grupo.cbxRevenda->currentIndex(), 0);
}

TEST_F(Telas, ChangeOfEnvironment)
{
    // Seller 8 and department 3 exist for user 10 in branch 2 only, so after the change they show
    // that the user's data was reloaded for the new branch.
    banco.Executa(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 2, 8, 10, 3)"));
    // Cancelled: nothing changes.
    DefineExecutorModal([](QDialog &d) {
        // The dialog is rejected without being shown, so TrocaAmbiente returns false and the
        // branch stays 1.
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(TrocaAmbiente(nullptr));
    EXPECT_EQ(apl->Revenda(), 1);

    // Branch 1.2 chosen.
    DefineExecutorModal([](QDialog &d) {
        auto &a = static_cast<TfrmMntAmbiente &>(d);
        a.FormShow();
        // Index 1 is "[1.2] Filial", following the order checked in the first test.
        a.cbxRevenda->setCurrentIndex(1);
        a.accept();
        return a.result();
    });
    ASSERT_TRUE(TrocaAmbiente(nullptr));
    EXPECT_EQ(apl->Revenda(), 2);
    EXPECT_EQ(apl->VendedorUsuario(), 8);
    EXPECT_EQ(apl->DepartamentoUsuario(), 3);
    EXPECT_EQ(TextoPainelEmpresa(), QStringLiteral("Empresa/Revenda [1.2] - Filial Ltda"));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("USUARIO = 10 and REVENDA = 2")), 1);

    // A branch that cannot be loaded puts the previous one back.
    QSqlQuery q(banco.Conexao());
    // Setting branch 1's closing date to Mes(-3) makes branch 1 fail to load. The test then
    // expects branch 2's data to be kept.
    q.prepare(QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = ? where REVENDA = 1"));
    q.addBindValue(Mes(-3));
    ASSERT_TRUE(q.exec());
    DefineExecutorModal([](QDialog &d) {
        auto &a = static_cast<TfrmMntAmbiente &>(d);
        a.FormShow();
        a.cbxRevenda->setCurrentIndex(0);
        a.accept();
        return a.result();
    });
    EXPECT_FALSE(TrocaAmbiente(nullptr));
    EXPECT_EQ(apl->Revenda(), 2);
    EXPECT_EQ(apl->RazaoSocial(), QStringLiteral("Filial Ltda"));
}

// The change of environment's date is the system's date field, as the task window's period is: a click on a day
// keeps the calendar open, and leaving the calendar applies the day picked, which becomes the processing date.
TEST_F(Telas, TheEnvironmentsDateBehavesAsTheTaskWindowsDates)
{
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (10, 247)"));
    const QDate atual = FromDateTime(apl->DataProcessamento()).date();
    // Stays inside the current month and differs from today. For example, the 15th gives the 14th
    // and the 1st gives the 2nd, so the calendar's month never has to change.
    const QDate escolhida = atual.day() > 1 ? atual.addDays(-1) : atual.addDays(1);
    bool aberto = false;
    DefineExecutorModal([&](QDialog &d) {
        auto &a = static_cast<TfrmMntAmbiente &>(d);
        a.FormShow();
        auto *data = a.findChild<TDatePicker *>(QStringLiteral("dtpData"));
        // Without the field the dialog is rejected, so the ASSERT on TrocaAmbiente below ends the
        // test after this recorded failure.
        if (!data) {
            ADD_FAILURE() << "the date is not the system's date field";
            a.reject();
            return a.result();
        }
        // The dialog is shown so that its drop-down can become visible, which aberto checks.
        a.show();
        EXPECT_EQ(data->Date(), apl->DataProcessamento());
        data->Botao()->click();
        data->DropDown()->Calendario()->setSelectedDate(escolhida);
        // Read right after a day is set, before the close. A click on a day that shut the calendar
        // would leave this false.
        aberto = data->IsDroppedDown() && data->DropDown()->isVisible();
        // Closing the calendar is what applies the picked day to the field.
        data->DropDown()->close();
        EXPECT_EQ(FromDateTime(data->Date()).date(), escolhida);
        a.accept();
        return a.result();
    });
    // On failure, every message the change showed is printed, joined by "|".
    ASSERT_TRUE(TrocaAmbiente(nullptr)) << dialogos.Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(aberto) << "a click on a day closed the calendar";
    EXPECT_EQ(FromDateTime(apl->DataProcessamento()).date(), escolhida);
}

TEST_F(Telas, StockCountBlocksTheChangeForOtherUsers)
{
    // Two statements in one call. User 20 holds a session in branch 2 with ACERTA_ESTOQUE 'S', the
    // branch the dialog is then switched to.
    banco.Executa(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (20, 'CONT', 'Contador');"
                                 "insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, ACERTA_ESTOQUE) values (951, 20, 1, 2, 'S')"));
    TfrmMntAmbiente d;
    d.FormShow();
    d.cbxRevenda->setCurrentIndex(1);
    // accept() leaves the result Rejected, and the message shown ends with the refusal text.
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(dialogos.Textos().value(0).endsWith(QStringLiteral(" Troca de ambiente não permitida.")));
}

TEST_F(Telas, AboutBoxWithoutModuleLibraries)
{
    apl->SetDriverBanco(QStringLiteral("dbexpida40.dll"));
    TFrmSobre sobre;
    sobre.FormShow();
    EXPECT_EQ(sobre.lblVerPrograma->text(), QStringLiteral("Programa versão: 5.19"));
    EXPECT_EQ(sobre.lblDtaComp->text(), QStringLiteral("Data de compilação: 28/03/2026 - 04:16"));
    EXPECT_EQ(sobre.lblDriverConexao->text(), QStringLiteral("Driver da conexão: dbexpida40.dll"));
    EXPECT_EQ(sobre.lblUltimaBuscaScript->text(), QStringLiteral("Última busca atualização BD: "));
    // Six module rows, starting at VornDmsNfeCon.dll. With no module libraries present, the loop
    // below expects ND for version and build date on each row.
    ASSERT_EQ(sobre.cdsModulos->RecordCount(), 6);
    sobre.cdsModulos->First();
    EXPECT_EQ(sobre.cdsModulos->FieldByName(QStringLiteral("MODULO"))->AsString(), QStringLiteral("VornDmsNfeCon.dll"));
    for (; !sobre.cdsModulos->Eof(); sobre.cdsModulos->Next()) {
        EXPECT_EQ(sobre.cdsModulos->FieldByName(QStringLiteral("VERSAO"))->AsString(), QStringLiteral("ND"));
        EXPECT_EQ(sobre.cdsModulos->FieldByName(QStringLiteral("DTA_BUILD"))->AsString(), QStringLiteral("ND"));
    }
}

TEST_F(Telas, PasswordDialogMeterAndChecks)
{
    TfrmMntSenha senha;
    senha.edtNovaSenha->setText(QStringLiteral("abc"));
    // "abc" lights only the weak panel. "Abcdefg1" reaches medium, turns the weak panel blue and
    // keeps strong hidden. An empty field hides all three.
    EXPECT_FALSE(senha.pnlFraca->isHidden());
    EXPECT_EQ(senha.pnlFraca->text(), QStringLiteral("Fraca"));
    EXPECT_TRUE(senha.pnlMedia->isHidden());
    senha.edtNovaSenha->setText(QStringLiteral("Abcdefg1"));
    EXPECT_EQ(senha.pnlMedia->text(), QStringLiteral("Media"));
    EXPECT_TRUE(senha.pnlFraca->styleSheet().contains(QStringLiteral("blue")));
    EXPECT_TRUE(senha.pnlForte->isHidden());
    senha.edtNovaSenha->clear();
    EXPECT_TRUE(senha.pnlFraca->isHidden() && senha.pnlMedia->isHidden() && senha.pnlForte->isHidden());

    senha.edtSenhaAtual->setText(QStringLiteral("SENHA1"));
    senha.edtNovaSenha->setText(QStringLiteral("Nova1234"));
    senha.edtConfirmacao->setText(QStringLiteral("Nova1235"));
    // dialogos keeps every message, so value(n) is the n-th one shown in this test.
    senha.btnOkClick();
    EXPECT_EQ(dialogos.Textos().value(0), QStringLiteral("\"Senha\" e \"Confirma senha\" devem ser iguais."));
    // The new "SENHA1 " is refused as equal to the current "SENHA1", so the comparison does not
    // count the trailing blank.
    senha.edtNovaSenha->setText(QStringLiteral("SENHA1 "));
    senha.edtConfirmacao->setText(QStringLiteral("SENHA1 "));
    senha.btnOkClick();
    EXPECT_EQ(dialogos.Textos().value(1), QStringLiteral("Nova Senha não pode ser igual Senha Atual."));

    // A refused change keeps the password the program restarts with.
    apl->SetsPbSenhaUsuario(QStringLiteral("SENHA1"));
    senha.edtSenhaAtual->setText(QStringLiteral("OUTRA"));
    senha.edtNovaSenha->setText(QStringLiteral("Nova1234"));
    senha.edtConfirmacao->setText(QStringLiteral("Nova1234"));
    senha.btnOkClick();
    EXPECT_EQ(dialogos.Textos().value(2), QStringLiteral("Senha atual não é válida."));
    EXPECT_EQ(apl->sPbSenhaUsuario(), QStringLiteral("SENHA1"));

    // Lowercase "senha1" matches the stored "SENHA1", so the current-password check ignores case,
    // and the new password replaces the stored one.
    senha.edtSenhaAtual->setText(QStringLiteral("senha1"));
    senha.btnOkClick();
    EXPECT_EQ(dialogos.Textos().value(3), QStringLiteral("Senha alterada com sucesso."));
    EXPECT_EQ(apl->sPbSenhaUsuario(), QStringLiteral("Nova1234"));
}

TEST_F(Telas, UserSkin)
{
    ASSERT_FALSE(QStyleFactory::keys().isEmpty());
    // Uses the first style Qt offers on this machine, whatever it is named.
    const QString estilo = QStyleFactory::keys().first();
    // A name that is not offered leaves the user skin as it was and still switches skins on.
    TrocaSkin(QStringLiteral("Padrão"));
    const QString antes = ControladorSkin().EstiloUsuario;
    TrocaSkin(QStringLiteral("NaoExiste"));
    EXPECT_TRUE(ControladorSkin().UseSkins);
    EXPECT_EQ(ControladorSkin().SkinName, QStringLiteral("UserSkin"));
    EXPECT_EQ(ControladorSkin().EstiloUsuario, antes);

    QSqlQuery q(banco.Conexao());
    // VerificaSkin reads the user's SKIN column. The list of skins then holds the style as
    // "name=name" and it becomes the user's style.
    q.prepare(QStringLiteral("update GER_USUARIO set SKIN = ? where USUARIO = 10"));
    q.addBindValue(estilo);
    ASSERT_TRUE(q.exec());
    VerificaSkin();
    EXPECT_TRUE(RetornaListaSkins().contains(estilo + QLatin1Char('=') + estilo));
    EXPECT_EQ(ControladorSkin().EstiloUsuario, estilo);
    EXPECT_TRUE(ControladorSkin().UseSkins);

    // "Padrão" turns skins off and empties SkinName.
    TrocaSkin(QStringLiteral("Padrão"));
    EXPECT_FALSE(ControladorSkin().UseSkins);
    EXPECT_TRUE(ControladorSkin().SkinName.isEmpty());
}
