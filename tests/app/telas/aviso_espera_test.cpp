/*
 * These tests check the "frmAguarde" wait panel that the SAP credit check shows while the server
 * hook pauses. SetUp installs the panel factory, and TearDown clears it again. Each test replaces
 * EsperaSAP with a lambda that runs at every pause. Once the call ends, by an exception or by
 * timing out, the form must be destroyed and the wait cursor popped.
 */
#include "app/telas/aviso_espera.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// topLevelWidgets also lists hidden widgets, so nullptr means the form no longer exists, not just
// that it is hidden.
QWidget *FormularioAguarde()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmAguarde"))
            return w;
    return nullptr;
}

class AvisoEsperaTest : public AmbienteModulos {
protected:
    QString LinhasIniciais() const override
    {
        return QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NOME, TEMPOESPERA_SAP) values (1, 2, 'Filial', 1);");
    }
    void SetUp() override
    {
        AmbienteModulos::SetUp();
        InstalaAvisoEspera();
    }
    void TearDown() override
    {
        // Cleared so the factory installed in SetUp does not carry over to later tests.
        TdmFuncoesGerais::CriaAvisoEspera = nullptr;
        AmbienteModulos::TearDown();
    }
};

TEST_F(AvisoEsperaTest, PanelShownDuringTheCallAndGoneAfterARaisingServer)
{
    bool visto = false;
    dmFuncoesGeraisServer->EsperaSAP = [&visto](int) {
        QWidget *form = FormularioAguarde();
        // ASSERT inside the lambda only returns from the lambda; visto then stays false, and the
        // check after the call fails.
        ASSERT_NE(form, nullptr);
        visto = true;
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->size(), QSize(332, 82));
        const QLabel *painel = form->findChild<QLabel *>(QStringLiteral("pnlAguarde"));
        ASSERT_NE(painel, nullptr);
        EXPECT_EQ(painel->text(), QStringLiteral("Aguardando Verificação de crédito no SAP..."));
        EXPECT_EQ(painel->geometry(), QRect(1, 1, 330, 80));
        EXPECT_EQ(painel->palette().color(QPalette::WindowText), QColor(0, 128, 128));
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Throwing from inside the wait takes the call down its exception path while the panel is
        // still up.
        throw Exception(QStringLiteral("servidor caiu"));
    };
    double limite = 0, utilizado = 0, disponivel = 0;
    int faturamento = 0;
    EXPECT_THROW(dmFuncoesGerais->VerificaClienteSAP(10, limite, utilizado, disponivel, faturamento), Exception);
    EXPECT_TRUE(visto);
    EXPECT_EQ(FormularioAguarde(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AvisoEsperaTest, PanelGoneAfterATimeOut)
{
    int pausas = 0;
    // This hook never throws, so the check runs to its time-out. It leaves limite at -1 after two
    // pauses.
    dmFuncoesGeraisServer->EsperaSAP = [&pausas](int) { ++pausas; };
    double limite = 0, utilizado = 0, disponivel = 0;
    int faturamento = 0;
    EXPECT_FALSE(dmFuncoesGerais->VerificaClienteSAP(10, limite, utilizado, disponivel, faturamento));
    EXPECT_DOUBLE_EQ(limite, -1);
    EXPECT_EQ(pausas, 2);
    EXPECT_EQ(FormularioAguarde(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
