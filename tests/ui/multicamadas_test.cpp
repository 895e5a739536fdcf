#include "app/conexao_datasnap.h"
#include "app/prx_kestor.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/dataset.h"
#include "tests/support/api_web_falsa.h"
#include "tests/ui/apoio_ui.h"
#include "ui/find_registro.h"
#include "ui/grid_tav.h"
#include "ui/sel_registro.h"
#include "util/json/json_object.h"

#include <memory>
#include <gtest/gtest.h>

using namespace ombrexa;
using ombrexa::teste::ApiWebFalsa;

namespace {

const QString kRaiz = QStringLiteral("/datasnap/TdmConexaoServer.");

// The process-wide multi-tier values pointed at a fake server while the test runs.
class ComponentesMultiCamadas : public ::testing::Test {
protected:
    void SetUp() override
    {
        conexao.HostName = QStringLiteral("127.0.0.1");
        conexao.Port = api.Porta();
        conexao.Open();
        proxy = std::make_unique<TdmConexaoServerClient>(&conexao);
        remoto = std::make_unique<TDSProviderConnection>(*proxy);
        TecnologiaPadrao = QStringLiteral("DATASNAP");
        BancoDadosPadrao = QStringLiteral("INTERBASE");
        RemoteServerPadrao = remoto.get();
        ConexaoSCPadrao = proxy.get();
        api.Sucesso(kRaiz + QStringLiteral("AS_GetRecords"),
                    R"([null,null,2,null,null,null,null,"[{\"REVENDA\":1,\"NOME\":\"Matriz\"},{\"REVENDA\":2,\"NOME\":\"Filial Sul\"}]"])");
    }
    void TearDown() override
    {
        TecnologiaPadrao.clear();
        BancoDadosPadrao.clear();
        RemoteServerPadrao = nullptr;
        ConexaoSCPadrao = nullptr;
    }

    void Configura(TSelRegistro &sel)
    {
        sel.SetCampoChave(QStringLiteral("Revenda"));
        sel.Columns().Add(QStringLiteral("Revenda"), 3);
        sel.Columns().Add(QStringLiteral("Nome"), 40);
        sel.SetCommandText(QStringLiteral("select REVENDA, NOME from GER_REVENDA"));
    }

    ApiWebFalsa api;
    TDBXConnection conexao;
    std::unique_ptr<TdmConexaoServerClient> proxy;
    std::unique_ptr<TDSProviderConnection> remoto;
};

} // namespace

TEST_F(ComponentesMultiCamadas, TakesTheProcessWideModeAtCreationAndListsTheProvidersRows)
{
    TSelRegistro sel;
    EXPECT_EQ(sel.Tecnologia(), QStringLiteral("DATASNAP"));
    EXPECT_EQ(sel.BancoDados(), QStringLiteral("INTERBASE"));
    EXPECT_EQ(sel.RemoteServer(), remoto.get());
    Configura(sel);
    std::unique_ptr<TPropriedadesSelResgistro> p(sel.BuscaRegistro());
    ASSERT_NE(p->ListaSelecao, nullptr);
    TDataSet &linhas = *p->ListaSelecao;
    ASSERT_EQ(linhas.RecordCount(), 2);
    ASSERT_EQ(linhas.FieldCount(), 2);
    EXPECT_EQ(linhas.Fields(0)->FieldName().toUpper(), QStringLiteral("REVENDA"));
    linhas.Last();
    EXPECT_EQ(linhas.Fields(1)->AsString(), QStringLiteral("Filial Sul"));

    const auto chamadas = api.ChamadasDe(kRaiz + QStringLiteral("AS_GetRecords"));
    ASSERT_EQ(chamadas.size(), 1u);
    const IJsonObject enviados = TJsonObject::ParseString(QString::fromUtf8(chamadas[0].Corpo), true);
    EXPECT_EQ(enviados->AsArray()->GetS(0), QStringLiteral("dspSelRegistro"));
    EXPECT_EQ(enviados->AsArray()->GetS(4), QStringLiteral("select REVENDA, NOME from GER_REVENDA"));
}

TEST_F(ComponentesMultiCamadas, SearchOnlyFindsTheKeyAmongTheRemoteRows)
{
    TSelRegistro sel;
    Configura(sel);
    sel.SetMultiplaEscolha(false);
    sel.SetSoPesquisa(true);
    sel.SetCampoDescricao(QStringLiteral("Nome"));
    sel.SetSelecionados(QStringLiteral("2"));
    ASSERT_TRUE(sel.Execute(true)); // a shown form would block here
    EXPECT_EQ(sel.Selecionados(), QStringLiteral("2"));
    EXPECT_EQ(sel.DescSelecionados(), QStringLiteral("Filial Sul"));
}

TEST_F(ComponentesMultiCamadas, RightIsAskedThroughTheProxy)
{
    struct Caso {
        QByteArray resposta;
        bool permitido;
    };
    const Caso casos[] = {{"[null,7]", true}, {"[null,-1]", false}};
    for (const Caso &c : casos) {
        api.Sucesso(kRaiz + QStringLiteral("ExecutaSQLInteger"), c.resposta);
        GravadorDialogos dialogos;
        TSelRegistro sel;
        Configura(sel);
        sel.SetMultiplaEscolha(false);
        sel.SetSoPesquisa(true);
        sel.SetUsuario(7);
        sel.SetFuncaoPermissao(284);
        sel.SetSelecionados(QStringLiteral("1"));
        EXPECT_EQ(sel.Execute(true), c.permitido);
        EXPECT_EQ(dialogos.Registros().size(), c.permitido ? 0u : 1u);
    }
    const auto chamadas = api.ChamadasDe(kRaiz + QStringLiteral("ExecutaSQLInteger"));
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(TJsonObject::ParseString(QString::fromUtf8(chamadas[0].Corpo), true)->AsArray()->GetS(0),
              QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = 7 and    FUNCAO =  284"));
}

TEST_F(ComponentesMultiCamadas, ServerErrorsReachTheCaller)
{
    api.Joga(kRaiz + QStringLiteral("AS_GetRecords"), {500, "{\"error\":\"Tabela GER_REVENDA inexistente\"}", "application/json", 0});
    TSelRegistro sel;
    Configura(sel);
    try {
        std::unique_ptr<TPropriedadesSelResgistro> p(sel.BuscaRegistro());
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Tabela GER_REVENDA inexistente"));
    }
    RemoteServerPadrao = nullptr;
    TSelRegistro semServidor;
    Configura(semServidor);
    EXPECT_THROW(std::unique_ptr<TPropriedadesSelResgistro>(semServidor.BuscaRegistro()), EDatabaseError);
}

TEST_F(ComponentesMultiCamadas, FindFormAsksItsMetadataThroughTheRemoteProvider)
{
    struct Caso {
        QByteArray pacote;
        bool manutencao;
    };
    const Caso casos[] = {
        {R"([null,null,1,null,null,null,null,"[{\"TIPO_TELA\":\"M\"}]"])", true},
        {R"([null,null,1,null,null,null,null,"[{\"TIPO_TELA\":\"C\"}]"])", false},
        {R"([null,null,0,null,null,null,null,"[]"])", false},
    };
    DefineMenuAtual(220010);
    for (const Caso &c : casos) {
        api.LimpaChamadas();
        api.Sucesso(kRaiz + QStringLiteral("AS_GetRecords"), c.pacote);
        TfrmFindRegistro f;
        f.Tecnologia = QStringLiteral("DATASNAP");
        f.RemoteServer = remoto.get();
        EXPECT_EQ(f.VerificaTipoTelaManutencao(), c.manutencao);
        const auto chamadas = api.ChamadasDe(kRaiz + QStringLiteral("AS_GetRecords"));
        ASSERT_EQ(chamadas.size(), 1u);
        const IJsonObject e = TJsonObject::ParseString(QString::fromUtf8(chamadas[0].Corpo), true);
        EXPECT_EQ(e->AsArray()->GetS(0), QStringLiteral("dspBuscaInativo"));
        EXPECT_EQ(e->AsArray()->GetS(4), QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = ?"));
        // The menu entry travels bound, in the parameter stream.
        EXPECT_EQ(JsonParaBytes(e->AsArray()->GetO(5)), QByteArray("[220010]"));
    }
    DefineMenuAtual(0);
    TfrmFindRegistro semServidor;
    semServidor.Tecnologia = QStringLiteral("DATASNAP");
    DefineMenuAtual(1);
    EXPECT_THROW(semServidor.VerificaTipoTelaManutencao(), EDatabaseError);
    DefineMenuAtual(0);
}

TEST_F(ComponentesMultiCamadas, GridLayoutsAreKeptThroughTheRemoteProvider)
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmTeste"));
    auto *grade = new TcxDBGridTAV(&form);
    EXPECT_EQ(grade->Tecnologia, QStringLiteral("DATASNAP"));
    grade->SetNomeView(QStringLiteral("cxgrdbtblvwTeste"));
    grade->SetUsuario(7);
    grade->RestauraConfig = false;
    grade->cxEstiloLinha.cor = 0x00FF00;
    api.Sucesso(kRaiz + QStringLiteral("ExecutaDML"), "[null,null,false]");
    api.Sucesso(kRaiz + QStringLiteral("AS_Execute"), "[null,null,null,null]");
    ASSERT_TRUE(grade->GravaPadraoGrid(false));

    const auto exclusoes = api.ChamadasDe(kRaiz + QStringLiteral("ExecutaDML"));
    ASSERT_EQ(exclusoes.size(), 1u);
    EXPECT_EQ(TJsonObject::ParseString(QString::fromUtf8(exclusoes[0].Corpo), true)->AsArray()->GetS(0),
              QStringLiteral("delete from GER_GRID_USUARIO where USUARIO   = 7 and NOME_UNIT = 'FRMTESTE' and "
                             "NOME_GRID = 'CXGRDBTBLVWTESTE' and CONTADOR  = 0"));
    const auto execucoes = api.ChamadasDe(kRaiz + QStringLiteral("AS_Execute"));
    ASSERT_EQ(execucoes.size(), 1u);
    const IJsonObject e = TJsonObject::ParseString(QString::fromUtf8(execucoes[0].Corpo), true);
    EXPECT_EQ(e->AsArray()->GetS(0), QStringLiteral("dspDBGridTAV"));
    EXPECT_TRUE(e->AsArray()->GetS(1).startsWith(QStringLiteral("insert into GER_GRID_USUARIO")));
    const IJsonObject valores =
        TJsonObject::ParseString(QString::fromUtf8(JsonParaBytes(e->AsArray()->GetO(2))), true);
    ASSERT_EQ(JsonTypeOf(valores), stArray);
    ASSERT_EQ(valores->AsArray()->Length(), 6);
    EXPECT_EQ(valores->AsArray()->GetI(0), 7);
    EXPECT_EQ(valores->AsArray()->GetS(1), QStringLiteral("FRMTESTE"));
    EXPECT_EQ(valores->AsArray()->GetS(5), QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    const QString configuracao = valores->AsArray()->GetS(3);
    EXPECT_TRUE(configuracao.contains(QStringLiteral("<COR-BKG-LINHA>clLime</COR-BKG-LINHA>")));

    // Restore: the stored layout comes back from the provider.
    IJsonObject linha = TJsonObject::Create();
    linha->AsObject()->PutO(QStringLiteral("CONFIGURACAO"), TJsonObject::CreateString(configuracao));
    IJsonObject linhas = TJsonObject::Create(stArray);
    linhas->AsArray()->Add(linha);
    IJsonObject resposta = TJsonObject::Create(stArray);
    for (int i = 0; i < 7; ++i)
        resposta->AsArray()->Add(i == 2 ? TJsonObject::CreateInt(1) : IJsonObject());
    resposta->AsArray()->Add(linhas->AsJSon());
    api.Sucesso(kRaiz + QStringLiteral("AS_GetRecords"), resposta->AsJSon().toUtf8());
    grade->SetarVariaveisPadrao();
    ASSERT_NE(grade->cxEstiloLinha.cor, 0x00FF00);
    ASSERT_TRUE(grade->RestauraPadraoGrid());
    EXPECT_EQ(grade->cxEstiloLinha.cor, 0x00FF00);
    const auto leituras = api.ChamadasDe(kRaiz + QStringLiteral("AS_GetRecords"));
    ASSERT_FALSE(leituras.empty());
    EXPECT_EQ(TJsonObject::ParseString(QString::fromUtf8(leituras.back().Corpo), true)->AsArray()->GetS(0),
              QStringLiteral("dspDBGridTAV"));

    // Without a remote server nothing is kept and nothing raises.
    RemoteServerPadrao = nullptr;
    EXPECT_FALSE(grade->GravaPadraoGrid(false));
    EXPECT_FALSE(grade->RestauraPadraoGrid());
}
