/*
 * Drives the combo-box prompt of dmFuncoesGerais from inside its modal dialog. One test checks the
 * layout, the preselected item, and that OK returns true with the chosen text. The other checks
 * that Cancel returns false and keeps the caller's string.
 */
#include "data/dm_funcoes_gerais.h"
#include "tests/business/telas/dialogo_modal.h"
#include "tests/data/apoio_dados.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

using namespace ombrexa;

namespace {

class InputComboBoxTest : public teste::AmbienteModulos {};

TEST_F(InputComboBoxTest, OkTakesTheChosenItem)
{
    QString selecao = QStringLiteral("Prata");
    teste::NoDialogoModal<QDialog>([](QDialog &dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Cor"));
        EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("Prompt"))->text(), QStringLiteral("Escolha a cor:"));
        auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("Combo"));
        ASSERT_NE(combo, nullptr);
        EXPECT_FALSE(combo->isEditable());
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Prata")) << "the current selection comes chosen";
        auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("btnOK"));
        auto *cancelar = dlg.findChild<QPushButton *>(QStringLiteral("btnCancelar"));
        ASSERT_TRUE(ok && cancelar);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(cancelar->text(), QStringLiteral("Cancelar"));
        // OK sits left of Cancelar on the same row below the combo, and the dialog ends 13 pixels
        // under the buttons.
        EXPECT_EQ(ok->geometry().top(), cancelar->geometry().top());
        EXPECT_LT(ok->geometry().right(), cancelar->geometry().left());
        EXPECT_GT(ok->geometry().top(), combo->geometry().bottom());
        EXPECT_EQ(dlg.height(), ok->geometry().bottom() + 13);
        // Index 2 of Azul, Prata, Verde is Verde, which the call must write back into selecao.
        combo->setCurrentIndex(2);
        ok->click();
    });
    // The handler is armed first because this call blocks until the dialog closes; selecao is both
    // the preselection and the result.
    EXPECT_TRUE(dmFuncoesGerais->InputComboBox(QStringLiteral("Cor"), QStringLiteral("Escolha a cor:"),
                                               {QStringLiteral("Azul"), QStringLiteral("Prata"), QStringLiteral("Verde")},
                                               selecao));
    EXPECT_EQ(selecao, QStringLiteral("Verde"));
}

TEST_F(InputComboBoxTest, CancelLeavesTheSelection)
{
    QString selecao = QStringLiteral("Nenhuma");
    teste::NoDialogoModal<QDialog>([](QDialog &dlg) {
        auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("Combo"));
        EXPECT_EQ(combo->currentIndex(), -1) << "a selection that is not in the list chooses nothing";
        // Changing the item before cancelling shows that the choice is not written back.
        combo->setCurrentIndex(0);
        dlg.findChild<QPushButton *>(QStringLiteral("btnCancelar"))->click();
    });
    EXPECT_FALSE(dmFuncoesGerais->InputComboBox(QStringLiteral("Cor"), QStringLiteral("Escolha:"),
                                                {QStringLiteral("Azul")}, selecao));
    EXPECT_EQ(selecao, QStringLiteral("Nenhuma"));
}

} // namespace
