/*
 * Shows the function list of dmFuncoesGerais for a comma-separated code string and inspects it
 * from a timer while it is modal. The fixture seeds thirty functions, numbered 1 to 30. The tests
 * check the title, the column headers, rows in ascending code order, and the window size. They
 * also check that pieces which are not codes select nothing.
 */
#include "data/dm_funcoes_gerais.h"
#include "tests/data/apoio_dados.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

struct JanelaVista {
    bool mostrada = false;
    QString titulo;
    QSize tamanho;
    int painel = 0;
    QStringList linhas;
    QStringList titulos;
};

// Reads the function list once it is shown modally and presses its OK button.
void LeJanela(JanelaVista &vista)
{
    auto *relogio = new QTimer;
    relogio->setInterval(5);
    // Polls every 5 ms for up to 400 ticks, about two seconds; if no dialog appears, the view
    // stays unshown, which the tests assert.
    QObject::connect(relogio, &QTimer::timeout, [relogio, &vista, tentativas = 0]() mutable {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg && ++tentativas < 400)
            return;
        relogio->stop();
        relogio->deleteLater();
        if (!dlg)
            return;
        vista.mostrada = true;
        vista.titulo = dlg->windowTitle();
        vista.tamanho = dlg->size();
        // The button panel's height is kept because the expected window height is derived from it.
        vista.painel = dlg->findChild<QWidget *>(QStringLiteral("pnlBotoes"))->height();
        const QAbstractItemModel *m = dlg->findChild<QTableView *>(QStringLiteral("grdFuncoes"))->model();
        for (int c = 0; c < m->columnCount(); ++c)
            vista.titulos << m->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < m->rowCount(); ++r)
            vista.linhas << m->index(r, 0).data().toString() + QLatin1Char(' ') + m->index(r, 1).data().toString();
        // Pressing OK ends the modal loop so that MostraGrigFuncoes returns.
        dlg->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    relogio->start();
}

class ListaFuncoesTest : public AmbienteModulos {
protected:
    QString LinhasIniciais() const override
    {
        QString s;
        for (int f = 1; f <= 30; ++f)
            s += QStringLiteral("insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (%1, 'Função %1');").arg(f);
        return s;
    }
};

TEST_F(ListaFuncoesTest, HeightFollowsTheRowsUpTo400)
{
    JanelaVista duas;
    LeJanela(duas);
    dmFuncoesGerais->MostraGrigFuncoes(QStringLiteral("12,3"), QStringLiteral("Funções do perfil"));
    ASSERT_TRUE(duas.mostrada);
    EXPECT_EQ(duas.titulo, QStringLiteral("Funções do perfil"));
    // Width is fixed at 500; for two rows the height comes out as 50 plus twice the button panel.
    EXPECT_EQ(duas.tamanho, QSize(500, 50 + 2 * duas.painel));
    EXPECT_EQ(duas.titulos, (QStringList{QStringLiteral("Função"), QStringLiteral("Descrição")}));
    EXPECT_EQ(duas.linhas, (QStringList{QStringLiteral("3 Função 3"), QStringLiteral("12 Função 12")}));

    QStringList todas;
    for (int f = 1; f <= 30; ++f)
        todas << QString::number(f);
    JanelaVista trinta;
    LeJanela(trinta);
    dmFuncoesGerais->MostraGrigFuncoes(todas.join(QLatin1Char(',')), QStringLiteral("Todas"));
    ASSERT_TRUE(trinta.mostrada);
    // Thirty rows would need more, so the height stops at 400 while all thirty rows remain in the
    // model.
    EXPECT_EQ(trinta.tamanho, QSize(500, 400));
    EXPECT_EQ(trinta.linhas.size(), 30);
}

TEST_F(ListaFuncoesTest, PiecesThatAreNoCodesAreLeftOut)
{
    JanelaVista vista;
    LeJanela(vista);
    // Only 5 survives. Function 1 exists but is not listed, so the text around the pieces does not
    // widen the selection.
    dmFuncoesGerais->MostraGrigFuncoes(QStringLiteral("'5', 1) or (1=1, x"), QStringLiteral("Funções"));
    ASSERT_TRUE(vista.mostrada);
    EXPECT_EQ(vista.linhas, QStringList{QStringLiteral("5 Função 5")});
}

} // namespace
