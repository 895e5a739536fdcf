/*
 * Exercises the general server module's own client datasets against the test database. The fixture
 * installs a reconcile handler that records each refused update and aborts it, and a helper
 * reopens cdsDefault with fixed parameters. One test takes a row through insert, a refused edit,
 * cancel and delete, and checks after each step whether the change already reached the table. The
 * other checks that each own dataset sits on a provider named after it and which events it
 * carries. SetUp runs the base setup, then IniciaModulos, and only then installs the handler on
 * dmConexao.
 */
#include "app/dm_conexao.h"
#include "data/dm_geral_server.h"
#include "platform/db/client_dataset.h"
#include "platform/db/provider.h"
#include "tests/fiscal/apoio_fiscal.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class EventosClientesGeralTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        IniciaModulos();
        // Each reconcile error is stored as the dataset's object name, a colon and the error
        // message. Returning raAbort stops the apply, and the first test then expects the refused
        // row to still be in dsEdit.
        dmConexao->TrataErroReconcile = [this](TClientDataSet &ds, TUpdateKind, const TErroReconcile &erro) {
            reconciliacoes << ds.objectName() + QLatin1Char(':') + erro.mensagem;
            return TReconcileAction::raAbort;
        };
    }

    // Closes the dataset first so every call reopens it with the parameters below. The dataset
    // comes from dmGeralServer, so tests get the module's instance, not a copy of their own.
    TClientDataSet &Padrao()
    {
        TClientDataSet &cds = *dmGeralServer->ClienteProprio(QStringLiteral("cdsDefault"));
        cds.Close();
        cds.Params().ParamByName(QStringLiteral("Empresa")).valor = 1;
        cds.Params().ParamByName(QStringLiteral("Revenda")).valor = 2;
        cds.Params().ParamByName(QStringLiteral("Formulario")).valor = QStringLiteral("frmX");
        cds.Params().ParamByName(QStringLiteral("Usuario")).valor = 7;
        cds.Params().ParamByName(QStringLiteral("Contador")).valor = 0;
        cds.Params().ParamByName(QStringLiteral("Contador1")).valor = 99;
        cds.Open();
        return cds;
    }

    // One entry per refused update, in the order the handler was called.
    QStringList reconciliacoes;
};

TEST_F(EventosClientesGeralTest, SavedValuesAreWrittenAtOnceAndARefusedRowStaysInEdit)
{
    TClientDataSet &cds = Padrao();
    cds.Append();
    for (const auto &[campo, valor] : {std::pair<const char *, QVariant>{"EMPRESA", 1}, {"REVENDA", 2},
                                       {"FORMULARIO", QStringLiteral("frmX")}, {"USUARIO", 7}, {"CONTADOR", 1},
                                       {"TITULO", QStringLiteral("Minha")}})
        cds.FieldByName(QLatin1String(campo))->SetValue(valor);
    // ChangeCount of 0 right after Post shows the change was applied at once, with no separate
    // apply step; the count confirms exactly one matching row in GER_DEFAULT.
    cds.Post();
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT"), QStringLiteral("FORMULARIO = 'frmX' and TITULO = 'Minha'")), 1);

    cds.Edit();
    // The 150-character title is expected to be refused when applied, which produces exactly one
    // recorded message.
    cds.FieldByName(QStringLiteral("TITULO"))->SetValue(QString(150, QLatin1Char('x')));
    cds.Post();
    EXPECT_EQ(cds.State(), TDataSetState::dsEdit);
    ASSERT_EQ(reconciliacoes.size(), 1);
    EXPECT_TRUE(reconciliacoes[0].startsWith(QLatin1String("cdsDefault:")));
    // Cancel drops the pending edit, so the table still holds the earlier title "Minha".
    cds.Cancel();
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT"), QStringLiteral("TITULO = 'Minha'")), 1);

    // Delete is applied at once as well, leaving GER_DEFAULT empty.
    cds.Delete();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT")), 0);
    cds.Close();
}

TEST_F(EventosClientesGeralTest, EveryOwnDatasetIsOnItsProviderWithItsEvents)
{
    // Every listed dataset must carry OnReconcileError, and only cdsValorPorNCM is expected to
    // lack AfterPost, AfterDelete and AfterCancel.
    for (const char *nome : {"cdsDefault", "cdsPermissaoMenuA", "cdsPermissaoFuncao", "cdsNota", "cdsItens",
                             "cdsMovtoImpostos", "cdsValorPorNCM"}) {
        SCOPED_TRACE(nome);
        TClientDataSet *cds = dmGeralServer->ClienteProprio(QLatin1String(nome));
        ASSERT_NE(cds, nullptr);
        ASSERT_NE(cds->Provider(), nullptr);
        // The provider name replaces the first three characters with dsp, so cdsNota must be on
        // dspNota.
        EXPECT_EQ(cds->Provider()->objectName(), QString::fromLatin1(nome).replace(0, 3, QStringLiteral("dsp")));
        EXPECT_TRUE(static_cast<bool>(cds->OnReconcileError));
        const bool padrao = QLatin1String(nome) != QLatin1String("cdsValorPorNCM");
        EXPECT_EQ(static_cast<bool>(cds->AfterPost), padrao);
        EXPECT_EQ(static_cast<bool>(cds->AfterDelete), padrao);
        EXPECT_EQ(static_cast<bool>(cds->AfterCancel), padrao);
    }
    // The function-permission dataset, opened for user 7, should see exactly the one row inserted
    // here.
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 30)"));
    TClientDataSet &funcoes = *dmGeralServer->ClienteProprio(QStringLiteral("cdsPermissaoFuncao"));
    funcoes.Params().ParamByName(QStringLiteral("Usuario")).valor = 7;
    funcoes.Open();
    EXPECT_EQ(funcoes.RecordCount(), 1);
    funcoes.Close();
}

} // namespace
