/*
 * Tests the wiring between the client data modules and their server twins. It covers how a
 * provider name is derived from a dataset name, how a provider is found among a server object's
 * children, and how server datasets get their SQL rewritten and an open hook installed. The
 * fixture tests each insert a GER_DBVERSAO row and require Inicia() to succeed. They then check
 * that each client dataset is tied to the expected provider and carries a BeforeOpen handler, and
 * they open datasets against rows inserted into the test database.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "data/dm_geral_bd.h"
#include "data/dm_geral_server.h"
#include "data/dm_relatorios_kestor.h"
#include "data/vinculo_modulos.h"
#include "platform/db/provider.h"
#include "platform/db/sql_dataset.h"
#include "platform/db/sql_dataset_vorn.h"
#include "tests/data/apoio_dados.h"
#include "util/sql_dialeto.h"

using namespace ombrexa;

// One NomeProvedorDe case: the dataset name, the prefix to replace, whether the prefix match
// ignores case, and the provider name expected back.
struct CasoNome {
    const char *nome;
    const char *prefixo;
    bool ignoraCaixa;
    const char *esperado;
};

TEST(VinculoModulos, ProviderNameFromTheFirstPrefixOnly)
{
    // "cdsAux" with "cds" gives "dspAux". "CdsEstado" only matches when case is ignored and comes
    // back unchanged otherwise. In "cdsCdsDuplo" and "sdsBuscasdsX" only the first occurrence is
    // replaced. "xcdsMeio" shows the match need not be at the start. A name without the prefix,
    // such as "tmrQualquer", is returned as is.
    const CasoNome casos[] = {
        {"cdsAux", "cds", false, "dspAux"},
        {"sdsAux2", "sds", false, "dspAux2"},
        {"cdscustoRentabilidade", "cds", false, "dspcustoRentabilidade"},
        {"CdsEstado", "cds", true, "dspEstado"},
        {"SdsAux", "sds", true, "dspAux"},
        {"CdsEstado", "cds", false, "CdsEstado"},
        {"cdsCdsDuplo", "cds", true, "dspCdsDuplo"},
        {"sdsBuscasdsX", "sds", false, "dspBuscasdsX"},
        {"xcdsMeio", "cds", false, "xdspMeio"},
        {"tmrQualquer", "cds", true, "tmrQualquer"},
    };
    // The dataset name is streamed into the failure message so a failing case can be told apart
    // from the others.
    for (const CasoNome &c : casos)
        EXPECT_EQ(NomeProvedorDe(QString::fromLatin1(c.nome), QString::fromLatin1(c.prefixo), c.ignoraCaixa),
                  QString::fromLatin1(c.esperado))
            << c.nome;
}

TEST(VinculoModulos, ProviderLookUpIgnoresCaseAndTakesOnlyProviders)
{
    // Both objects are parented to servidor, so Qt deletes them when it leaves scope.
    QObject servidor;
    auto *dsp = new TDataSetProvider(&servidor);
    dsp->setObjectName(QStringLiteral("dspCustoRentabilidade"));
    auto *sds = new TSQLDataSet(&servidor);
    // A non-provider child carrying a provider-like name must not be returned, so the lookup
    // filters by type as well as by name.
    sds->setObjectName(QStringLiteral("dspNaoProvedor"));
    // The name given differs in case from the object's name, and the second lookup is all upper
    // case: matching ignores case.
    EXPECT_EQ(ProvedorPorNome(&servidor, QStringLiteral("dspcustoRentabilidade")), dsp);
    EXPECT_EQ(ProvedorPorNome(&servidor, QStringLiteral("DSPCUSTORENTABILIDADE")), dsp);
    EXPECT_EQ(ProvedorPorNome(&servidor, QStringLiteral("dspNaoProvedor")), nullptr);
    // No child with this name at all also yields nullptr.
    EXPECT_EQ(ProvedorPorNome(&servidor, QStringLiteral("dspOutro")), nullptr);
}

TEST(VinculoModulos, ServerSetUpRewritesOnlyTextsWithParametersAndKeepsOwnHandlers)
{
    QObject servidor;
    auto *comParametro = new TSQLDataSet(&servidor);
    comParametro->SetCommandText(QStringLiteral("select * from GER_REVENDA where EMPRESA = :EMPRESA"));
    auto *semParametro = new TSQLDataSet(&servidor);
    semParametro->SetCommandText(QStringLiteral("select * from GER_EMPRESA"));
    auto *proprio = new TSQLDataSet(&servidor);
    bool proprioChamado = false;
    // A handler already set on a dataset must survive the set-up call rather than be replaced by
    // the hook.
    proprio->BeforeOpen = [&](TDataSet &) { proprioChamado = true; };
    int ganchos = 0;
    // The last argument is the hook; it counts how often it runs when an installed BeforeOpen
    // fires.
    PreparaDataSetsServidor(&servidor, nullptr, QStringLiteral("SQLSERVER"), 1, false,
                            [&](TSQLDataSet &) { ++ganchos; });
    // The expected text is produced by the same conversion with the same dialect, so only a
    // command with a :EMPRESA style parameter is rewritten.
    EXPECT_EQ(comParametro->CommandText(),
              ConverteSQLParaSQLServer(QStringLiteral("select * from GER_REVENDA where EMPRESA = :EMPRESA"),
                                       QStringLiteral("SQLSERVER"), 1, true));
    // A command without parameters keeps its text unchanged.
    EXPECT_EQ(semParametro->CommandText(), QStringLiteral("select * from GER_EMPRESA"));
    // The rewritten dataset is also switched to run without metadata.
    EXPECT_TRUE(comParametro->NoMetadata());
    // Firing both handlers yields one hook call: the hook ran for comParametro, while proprio kept
    // its own handler and did not count.
    comParametro->BeforeOpen(*comParametro);
    proprio->BeforeOpen(*proprio);
    EXPECT_EQ(ganchos, 1);
    EXPECT_TRUE(proprioChamado);
}

using VinculoDosModulos = teste::AmbienteDados;

// One expected tie: the client module key, the dataset's object name, and the provider name that
// must be attached to it.
struct CasoVinculo {
    const char *modulo;
    const char *dataset;
    const char *provedor; // nullptr: left without one
};

TEST_F(VinculoDosModulos, ClientDatasetsAreTiedToTheirTwinsProviders)
{
    // Each fixture test inserts this version row before calling Inicia().
    banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
    ASSERT_TRUE(Inicia().ok);
    // The cases span the four client modules and both cds and sds prefixes.
    // "cdscustoRentabilidade" is tied to "dspCustoRentabilidade" although the case differs. The
    // nullptr cases must stay without a provider.
    const CasoVinculo casos[] = {
        {"geral", "cdsUsuarioV", "dspUsuarioV"},
        {"geral", "cdslocacoes", "dsplocacoes"},
        {"geral", "cdsServidorNFe", "dspServidorNFe"},
        {"geral", "cdsConsFornecedor", "dspConsFornecedor"},
        {"geral", "cdsPermissaoMenuB", nullptr},
        {"geral", "cdsMarcaCumpas", nullptr},
        {"geral", "cdsGrupoCumpas", nullptr},
        {"geral", "sdsMensagemRec", "dspMensagemRec"},
        {"geral", "sdsAux", "dspAux"},
        {"bd", "cdscustoRentabilidade", "dspCustoRentabilidade"},
        {"bd", "cdsPrecoRegiao", nullptr},
        {"bd", "sdsMensagemRec2", "dspMensagemRec2"},
        {"funcoes", "cdsMovtoCapaSubstituido", "dspMovtoCapaSubstituido"},
        {"funcoes", "sdsAux2", "dspAux2"},
        {"funcoes", "cdsParametrosRel", nullptr},
        {"relatorios", "cdsAux5", "dspAux5"},
        {"relatorios", "cdsControleHoras", "dspControleHoras"},
        {"relatorios", "cdsRelGer1", nullptr},
    };
    for (const CasoVinculo &c : casos) {
        SCOPED_TRACE(c.dataset);
        const QString modulo = QString::fromLatin1(c.modulo);
        // The module key picks the client data module; any key other than the first three falls
        // through to dmRelatoriosKestor.
        QObject *cliente = modulo == QLatin1String("geral")     ? static_cast<QObject *>(dmGeral)
                           : modulo == QLatin1String("bd")      ? static_cast<QObject *>(dmGeralBD)
                           : modulo == QLatin1String("funcoes") ? static_cast<QObject *>(dmFuncoesGerais)
                                                                : static_cast<QObject *>(dmRelatoriosKestor);
        // Only direct children of the module are searched, so a nested object with the same name
        // is not picked up.
        auto *cds = cliente->findChild<TClientDataSet *>(QString::fromLatin1(c.dataset), Qt::FindDirectChildrenOnly);
        ASSERT_NE(cds, nullptr);
        if (!c.provedor) {
            EXPECT_EQ(cds->Provider(), nullptr);
        } else {
            ASSERT_NE(cds->Provider(), nullptr);
            EXPECT_EQ(cds->Provider()->objectName(), QString::fromLatin1(c.provedor));
        }
        // Every listed dataset, including those left without a provider, must carry a BeforeOpen
        // handler.
        EXPECT_TRUE(static_cast<bool>(cds->BeforeOpen));
        // Datasets that are also TSQLDataSetVorn must share the environment's connection and use
        // the client-server technology.
        if (auto *vorn = qobject_cast<TSQLDataSetVorn *>(cds)) {
            EXPECT_EQ(vorn->SQLConnection(), conexao->SQLConnection);
            EXPECT_EQ(vorn->Tecnologia(), TTecnologia::tClientServer);
        }
    }
}

TEST_F(VinculoDosModulos, DefaultBeforeOpenFollowsTheCurrentTwin)
{
    banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"
                                 "insert into GER_ESTADO (UF, NOME) values ('SP', 'São Paulo');"));
    ASSERT_TRUE(Inicia().ok);
    TClientDataSet *estado = dmGeral->Cds(QStringLiteral("cdsEstado"));
    // The provider is cleared before Open, so the default BeforeOpen has to find dspEstado on
    // dmGeralServer by itself and attach it.
    estado->SetProvider(nullptr);
    estado->Open();
    EXPECT_EQ(estado->RecordCount(), 1);
    // After Open the attached provider is the exact object held by the current server twin.
    EXPECT_EQ(estado->Provider(), dmGeralServer->Provedor(QStringLiteral("dspEstado")));
    EXPECT_EQ(estado->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("São Paulo"));
}

TEST_F(VinculoDosModulos, TwinAfterOpenMarksKeyColumns)
{
    banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"
                                 "insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Um');"
                                 "insert into GER_REVENDA (EMPRESA, REVENDA, NOME) values (1, 2, 'Dois');"));
    ASSERT_TRUE(Inicia().ok);
    TClientDataSet *revenda = dmGeral->Cds(QStringLiteral("cdsRevenda"));
    // cdsRevenda takes the company as a parameter; EMPRESA = 1 selects the single inserted branch.
    revenda->Params().ParamByName(QStringLiteral("EMPRESA")).valor = 1;
    revenda->Open();
    // EMPRESA and REVENDA are marked as key columns (update, where and key flags), while NOME only
    // takes part in updates.
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("EMPRESA"))->ProviderFlags(), pfInUpdate | pfInWhere | pfInKey);
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("REVENDA"))->ProviderFlags(), pfInUpdate | pfInWhere | pfInKey);
    EXPECT_EQ(revenda->FieldByName(QStringLiteral("NOME"))->ProviderFlags(), static_cast<TProviderFlags>(pfInUpdate));
    // An update goes by the key only.
    revenda->Edit();
    revenda->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Filial"));
    // Post must write back through the provider; the direct query on the database confirms the new
    // name was stored for REVENDA 2.
    revenda->Post();
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_REVENDA where REVENDA = 2")).toString(),
              QStringLiteral("Filial"));
}
