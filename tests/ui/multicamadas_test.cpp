/*
 * Drives the selection component, the find form, both layout grids and the code edit in multi-tier
 * mode against an in-process fake web server. Each test checks what the component shows and the
 * JSON body of every remote call it makes. The fixture opens a connection to the fake server,
 * builds the proxy and the provider connection on it, and publishes them through process-wide
 * defaults along with the technology and database names; components read those defaults, and
 * TearDown clears them. Each test scripts replies per method path before the component runs, then
 * looks up the recorded calls by path to check provider names, statements and bound values.
 */
#include "app/conexao_datasnap.h"
#include "app/prx_kestor.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/dataset.h"
#include "tests/support/api_web_falsa.h"
#include "tests/ui/apoio_ui.h"
#include "platform/db/client_dataset.h"
#include "tests/ui/teclado.h"
#include "ui/edit_sel_registro.h"
#include "ui/find_registro.h"
#include "ui/grid_selecao.h"
#include "ui/grid_tav.h"
#include "ui/sel_registro.h"
#include "util/json/json_object.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <gtest/gtest.h>

using namespace ombrexa;
using ombrexa::teste::ApiWebFalsa;
using ombrexa::teste::Digita;
using ombrexa::teste::Entra;
using ombrexa::teste::Sai;

namespace {

// Every remote method path is this prefix plus the method name, so replies are scripted and calls
// looked up as kRaiz + name.
const QString kRaiz = QStringLiteral("/datasnap/TdmConexaoServer.");

// The process-wide multi-tier values pointed at a fake server while the test runs.
class ComponentesMultiCamadas : public ::testing::Test {
protected:
    // Order matters here: the connection must be open before the proxy is built on it, and the
    // proxy and provider must exist before their raw pointers go into the process-wide defaults
    // that components read.
    void SetUp() override
    {
        conexao.HostName = QStringLiteral("127.0.0.1");
        // The connection targets the fake server's own port, so every call lands in the recorder
        // instead of a real server.
        conexao.Port = api.Porta();
        conexao.Open();
        proxy = std::make_unique<TdmConexaoServerClient>(&conexao);
        remoto = std::make_unique<TDSProviderConnection>(*proxy);
        TecnologiaPadrao = QStringLiteral("DATASNAP");
        BancoDadosPadrao = QStringLiteral("INTERBASE");
        RemoteServerPadrao = remoto.get();
        ConexaoSCPadrao = proxy.get();
        // Default reply for the tests that do not script their own: two rows, 1 Matriz and 2
        // Filial Sul, with the row count at position 2 and the rows as JSON text at position 7.
        api.Sucesso(kRaiz + QStringLiteral("AS_GetRecords"),
                    R"([null,null,2,null,null,null,null,"[{\"REVENDA\":1,\"NOME\":\"Matriz\"},{\"REVENDA\":2,\"NOME\":\"Filial Sul\"}]"])");
    }
    // The defaults are cleared here because the proxy and provider they point to are destroyed
    // with this fixture; a later test reading them would otherwise get dangling pointers.
    void TearDown() override
    {
        TecnologiaPadrao.clear();
        BancoDadosPadrao.clear();
        RemoteServerPadrao = nullptr;
        ConexaoSCPadrao = nullptr;
    }

    // Shared setup of key, two displayed columns with widths and the statement. It runs after
    // construction, so the component already holds the process-wide defaults by then.
    void Configura(TSelRegistro &sel)
    {
        sel.SetCampoChave(QStringLiteral("Revenda"));
        sel.Columns().Add(QStringLiteral("Revenda"), 3);
        sel.Columns().Add(QStringLiteral("Nome"), 40);
        sel.SetCommandText(QStringLiteral("select REVENDA, NOME from GER_REVENDA"));
    }

    // Declared first so it is destroyed last, after the provider, proxy and connection that send
    // calls to it.
    ApiWebFalsa api;
    TDBXConnection conexao;
    std::unique_ptr<TdmConexaoServerClient> proxy;
    // Owned here; RemoteServerPadrao only borrows it for the length of one test.
    std::unique_ptr<TDSProviderConnection> remoto;
};

} // namespace

// A fresh selection copies the technology, database and remote server from the defaults.
// BuscaRegistro then reads the two scripted rows with one call, whose body names the provider at
// position 0 and carries the statement unchanged at position 4.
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
    // Upper-cased so the check holds whether the field keeps the declared title Revenda or the
    // packet's REVENDA.
    EXPECT_EQ(linhas.Fields(0)->FieldName().toUpper(), QStringLiteral("REVENDA"));
    // The last row is the second scripted record, so its second field reads Filial Sul.
    linhas.Last();
    EXPECT_EQ(linhas.Fields(1)->AsString(), QStringLiteral("Filial Sul"));

    const auto chamadas = api.ChamadasDe(kRaiz + QStringLiteral("AS_GetRecords"));
    ASSERT_EQ(chamadas.size(), 1u);
    const IJsonObject enviados = TJsonObject::ParseString(QString::fromUtf8(chamadas[0].Corpo), true);
    EXPECT_EQ(enviados->AsArray()->GetS(0), QStringLiteral("dspSelRegistro"));
    EXPECT_EQ(enviados->AsArray()->GetS(4), QStringLiteral("select REVENDA, NOME from GER_REVENDA"));
}

// With SoPesquisa no form is shown: Execute looks key 2 up among the remote rows and fills the
// description from the Nome column.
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

// The permission check goes through the proxy's ExecutaSQLInteger. The reply [null,7] lets Execute
// succeed with no dialog; [null,-1] makes it fail with exactly one recorded dialog.
TEST_F(ComponentesMultiCamadas, RightIsAskedThroughTheProxy)
{
    struct Caso {
        QByteArray resposta;
        bool permitido;
    };
    const Caso casos[] = {{"[null,7]", true}, {"[null,-1]", false}};
    for (const Caso &c : casos) {
        api.Sucesso(kRaiz + QStringLiteral("ExecutaSQLInteger"), c.resposta);
        // A new recorder for each case, so the dialog count belongs to that case alone.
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
    // Calls build up across both cases. The first shows the statement with user 7 and function 284
    // written into its text rather than bound.
    const auto chamadas = api.ChamadasDe(kRaiz + QStringLiteral("ExecutaSQLInteger"));
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(TJsonObject::ParseString(QString::fromUtf8(chamadas[0].Corpo), true)->AsArray()->GetS(0),
              QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = 7 and    FUNCAO =  284"));
}

// An HTTP 500 whose body has an error field must surface as an Exception carrying that text. With
// no default remote server, a new selection raises EDatabaseError instead.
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
    // Cleared before building the second selection, because the selection takes its server from
    // the default when it is created.
    RemoteServerPadrao = nullptr;
    TSelRegistro semServidor;
    Configura(semServidor);
    EXPECT_THROW(std::unique_ptr<TPropriedadesSelResgistro>(semServidor.BuscaRegistro()), EDatabaseError);
}

// The find form reads TIPO_TELA of the current menu through dspBuscaInativo. Row M means a
// maintenance screen; row C or no row at all means it is not.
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
    // The current menu is a process-wide value, so it is set once for all cases and reset to 0 at
    // the end.
    DefineMenuAtual(220010);
    for (const Caso &c : casos) {
        // Cleared per case so the lookup below sees only this case's single call.
        api.LimpaChamadas();
        api.Sucesso(kRaiz + QStringLiteral("AS_GetRecords"), c.pacote);
        TfrmFindRegistro f;
        f.Tecnologia = QStringLiteral("DATASNAP");
        f.RemoteServer = remoto.get();
        // The form is given technology and server by hand here instead of taking them from the
        // defaults.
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
    // No RemoteServer is assigned to this form, so the lookup with menu 1 must raise
    // EDatabaseError.
    TfrmFindRegistro semServidor;
    semServidor.Tecnologia = QStringLiteral("DATASNAP");
    DefineMenuAtual(1);
    EXPECT_THROW(semServidor.VerificaTipoTelaManutencao(), EDatabaseError);
    // Back to 0 so later tests see no current menu.
    DefineMenuAtual(0);
}

// Saving a default layout deletes the stored row with ExecutaDML, then inserts the new one through
// dspDBGridTAV with AS_Execute. Restoring reads it back with AS_GetRecords. Form and view names
// reach the statements upper-cased.
TEST_F(ComponentesMultiCamadas, GridLayoutsAreKeptThroughTheRemoteProvider)
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmTeste"));
    // Parented to the stack form, which deletes it when the test ends.
    auto *grade = new TcxDBGridTAV(&form);
    EXPECT_EQ(grade->Tecnologia, QStringLiteral("DATASNAP"));
    grade->SetNomeView(QStringLiteral("cxgrdbtblvwTeste"));
    grade->SetUsuario(7);
    grade->RestauraConfig = false;
    // A marker colour that must be written into the saved text and come back on restore.
    grade->cxEstiloLinha.cor = 0x00FF00;
    api.Sucesso(kRaiz + QStringLiteral("ExecutaDML"), "[null,null,false]");
    api.Sucesso(kRaiz + QStringLiteral("AS_Execute"), "[null,null,null,null]");
    ASSERT_TRUE(grade->GravaPadraoGrid(false));

    const auto exclusoes = api.ChamadasDe(kRaiz + QStringLiteral("ExecutaDML"));
    ASSERT_EQ(exclusoes.size(), 1u);
    // The delete carries its values as literals in the text; the insert below binds them instead.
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
    // Six bound values: user at 0, form at 1, layout text at 3, caption at 5.
    ASSERT_EQ(valores->AsArray()->Length(), 6);
    EXPECT_EQ(valores->AsArray()->GetI(0), 7);
    EXPECT_EQ(valores->AsArray()->GetS(1), QStringLiteral("FRMTESTE"));
    EXPECT_EQ(valores->AsArray()->GetS(5), QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    const QString configuracao = valores->AsArray()->GetS(3);
    // The colour 0x00FF00 is stored by the name clLime inside the layout text.
    EXPECT_TRUE(configuracao.contains(QStringLiteral("<COR-BKG-LINHA>clLime</COR-BKG-LINHA>")));

    // Restore: the stored layout comes back from the provider.
    IJsonObject linha = TJsonObject::Create();
    // The restore reply is built from the text just saved, so the whole round trip is checked
    // rather than a hand-written layout.
    linha->AsObject()->PutO(QStringLiteral("CONFIGURACAO"), TJsonObject::CreateString(configuracao));
    IJsonObject linhas = TJsonObject::Create(stArray);
    linhas->AsArray()->Add(linha);
    IJsonObject resposta = TJsonObject::Create(stArray);
    // Positions 0 to 6 are null except the count 1 at position 2; the rows follow as JSON text at
    // position 7, the same packet shape as the SetUp reply.
    for (int i = 0; i < 7; ++i)
        resposta->AsArray()->Add(i == 2 ? TJsonObject::CreateInt(1) : IJsonObject());
    resposta->AsArray()->Add(linhas->AsJSon());
    api.Sucesso(kRaiz + QStringLiteral("AS_GetRecords"), resposta->AsJSon().toUtf8());
    // Reset to defaults first, so the colour assertion below can only pass if the provider's row
    // was applied.
    grade->SetarVariaveisPadrao();
    ASSERT_NE(grade->cxEstiloLinha.cor, 0x00FF00);
    ASSERT_TRUE(grade->RestauraPadraoGrid());
    EXPECT_EQ(grade->cxEstiloLinha.cor, 0x00FF00);
    const auto leituras = api.ChamadasDe(kRaiz + QStringLiteral("AS_GetRecords"));
    ASSERT_FALSE(leituras.empty());
    // back() is used because the read done by SetarVariaveisPadrao or earlier steps may also be
    // recorded.
    EXPECT_EQ(TJsonObject::ParseString(QString::fromUtf8(leituras.back().Corpo), true)->AsArray()->GetS(0),
              QStringLiteral("dspDBGridTAV"));

    // Without a remote server nothing is kept and nothing raises.
    RemoteServerPadrao = nullptr;
    // Both return false without raising, even though the grid was built while a server was set.
    EXPECT_FALSE(grade->GravaPadraoGrid(false));
    EXPECT_FALSE(grade->RestauraPadraoGrid());
}

namespace {

// The JSON array a call carried.
IJsonObject Enviado(const ombrexa::teste::TChamadaApi &chamada)
{
    // Each recorded call keeps its raw body; parsing it as JSON gives the argument array.
    return TJsonObject::ParseString(QString::fromUtf8(chamada.Corpo), true);
}

// The values that travelled with an ExecutaDMLParam call.
QStringList ValoresDml(const ombrexa::teste::TChamadaApi &chamada)
{
    // Element 0 of the body is an object whose Params array holds one object per bound value, each
    // with a Value field.
    const IJsonObject params = Enviado(chamada)->AsArray()->GetO(0)->AsObject()->GetO(QStringLiteral("Params"));
    QStringList valores;
    for (int i = 0; i < params->AsArray()->Length(); ++i)
        valores << JsonParaVariante(params->AsArray()->GetO(i)->AsObject()->GetO(QStringLiteral("Value"))).toString();
    return valores;
}

// A selection grid "GridClientes" on the form "FrmClientes" over CODIGO and NOME, for user 7.
struct GradeRemota {
    // The form owns the grid through Qt parenting, so the grid goes away with the form.
    QWidget form;
    TClientDataSet dados;
    TDBGridTAV *grid;

    // Names are set before the grid is used, because they become the FRMCLIENTES and GRIDCLIENTES
    // keys of the stored rows.
    GradeRemota()
    {
        form.setObjectName(QStringLiteral("FrmClientes"));
        grid = new TDBGridTAV(&form);
        grid->setObjectName(QStringLiteral("GridClientes"));
        grid->Usuario = 7;
        dados.DefineCampos({{QStringLiteral("CODIGO"), TFieldType::ftInteger, 0},
                            {QStringLiteral("NOME"), TFieldType::ftString, 40}});
        dados.CreateDataSet();
        grid->SetDataSet(&dados);
        // A caption with an apostrophe and a [*] suffix; the save must drop the suffix and keep
        // the quote.
        grid->SetTitulo(1, QStringLiteral("Nome d'Agua[*]"));
    }
};

} // namespace

// GravaEstado runs in one proxy transaction: a delete of the old rows, one insert per column
// through ExecutaDMLParam, then a commit. The first refused statement stops the rest and rolls
// back, and a refused transaction start sends no statement at all.
TEST_F(ComponentesMultiCamadas, SelectionGridStoresItsLayoutThroughTheProxyInOneTransaction)
{
    struct Caso {
        const char *nome;
        QByteArray inicia;
        QByteArray dml;
        int dmls;
        int commits;
        int rollbacks;
    };
    const Caso casos[] = {
        {"stored", "[true]", "[null,true]", 3, 1, 0},
        // The first refused statement (the delete) undoes the save: the previous layout stays.
        {"refused statement", "[true]", "[null,false]", 1, 0, 1},
        {"no transaction", "[false]", "[null,true]", 0, 0, 0},
    };
    for (const Caso &c : casos) {
        // Tags failures with the case name, since all cases share one test.
        SCOPED_TRACE(c.nome);
        // Cleared so each case counts only its own calls.
        api.LimpaChamadas();
        api.Sucesso(kRaiz + QStringLiteral("IniciaTransacao"), c.inicia);
        api.Sucesso(kRaiz + QStringLiteral("ExecutaDMLParam"), c.dml);
        api.Sucesso(kRaiz + QStringLiteral("ComitaTransacao"), "[true]");
        api.Sucesso(kRaiz + QStringLiteral("RollbackTransacao"), "[true]");
        GradeRemota g;
        EXPECT_EQ(g.grid->Tecnologia, QStringLiteral("DATASNAP"));
        EXPECT_EQ(g.grid->ConexaoServerClient, proxy.get());
        // With two fixed columns, CODIGO is stored with the flag S and NOME with N.
        g.grid->SetFixedCols(2);
        g.grid->GravaEstado();
        const auto dmls = api.ChamadasDe(kRaiz + QStringLiteral("ExecutaDMLParam"));
        ASSERT_EQ(static_cast<int>(dmls.size()), c.dmls);
        EXPECT_EQ(static_cast<int>(api.ChamadasDe(kRaiz + QStringLiteral("ComitaTransacao")).size()), c.commits);
        EXPECT_EQ(static_cast<int>(api.ChamadasDe(kRaiz + QStringLiteral("RollbackTransacao")).size()), c.rollbacks);
        // Plain ExecutaDML must stay unused, so no value reaches a statement as text.
        EXPECT_TRUE(api.ChamadasDe(kRaiz + QStringLiteral("ExecutaDML")).empty());
        // Only the stored case sends the three statements inspected below.
        if (c.dmls < 3)
            continue;
        // The delete comes first, inside the transaction; every value is bound, the quote travels as it is.
        EXPECT_TRUE(Enviado(dmls[0])
                        ->AsArray()
                        ->GetO(0)
                        ->AsObject()
                        ->GetS(QStringLiteral("CommandText"))
                        .startsWith(QStringLiteral("delete from GER_USUARIO_GRID where USUARIO = ?")));
        EXPECT_EQ(ValoresDml(dmls[0]),
                  (QStringList{QStringLiteral("7"), QStringLiteral("FRMCLIENTES"), QStringLiteral("GRIDCLIENTES")}));
        // USUARIO .. TITULO_CAMPO, the width left out (it is the header's).
        const QStringList codigo = ValoresDml(dmls[1]);
        const QStringList nome = ValoresDml(dmls[2]);
        ASSERT_EQ(codigo.size(), 8);
        ASSERT_EQ(nome.size(), 8);
        // Position 4 is the column's place: 0 for CODIGO and 1 for NOME.
        EXPECT_EQ(codigo.mid(0, 5), (QStringList{QStringLiteral("7"), QStringLiteral("FRMCLIENTES"),
                                                 QStringLiteral("GRIDCLIENTES"), QStringLiteral("CODIGO"),
                                                 QStringLiteral("0")}));
        EXPECT_EQ(codigo[6], QStringLiteral("S"));
        EXPECT_EQ(nome.mid(3, 2), (QStringList{QStringLiteral("NOME"), QStringLiteral("1")}));
        // The caption arrives without [*] and with its quote unescaped, which holds only because
        // it is bound.
        EXPECT_EQ(nome.mid(6), (QStringList{QStringLiteral("N"), QStringLiteral("Nome d'Agua")}));
    }
}

// LeEstado reads the user's rows through dspDBGridTAV with the three keys bound, then applies
// position, width, fixed flag and caption; Restaurado reports that a layout was applied.
TEST_F(ComponentesMultiCamadas, SelectionGridRestoresItsLayoutFromTheRemoteProvider)
{
    // NOME first, frozen and renamed; CODIGO second without a caption (keeps its own).
    api.Sucesso(kRaiz + QStringLiteral("AS_GetRecords"),
                R"([null,null,2,null,null,null,null,"[{\"NOME_GRID\":\"GRIDCLIENTES\",\"NOME_CAMPO\":\"NOME\",\"POSICAO\":0,\"LARGURA\":150,\"FIXO\":\"S\",\"TITULO_CAMPO\":\"Raz\u00e3o d'Agua\"},)"
                R"({\"NOME_GRID\":\"GRIDCLIENTES\",\"NOME_CAMPO\":\"CODIGO\",\"POSICAO\":1,\"LARGURA\":60,\"FIXO\":\"N\",\"TITULO_CAMPO\":\"\"}]"])");
    GradeRemota g;
    g.grid->LeEstado();
    EXPECT_TRUE(g.grid->Restaurado());
    EXPECT_EQ(g.grid->Titulo(1), QStringLiteral("Razão d'Agua"));
    // Logical column 1, NOME, moves to visual position 0.
    EXPECT_EQ(g.grid->horizontalHeader()->visualIndex(1), 0);
    // Widths come from LARGURA: 150 for NOME and 60 for CODIGO.
    EXPECT_EQ(g.grid->horizontalHeader()->sectionSize(1), 150);
    EXPECT_EQ(g.grid->horizontalHeader()->sectionSize(0), 60);
    EXPECT_EQ(g.grid->FixedCols(), 2);
    const auto leituras = api.ChamadasDe(kRaiz + QStringLiteral("AS_GetRecords"));
    ASSERT_EQ(leituras.size(), 1u);
    const IJsonObject e = Enviado(leituras[0]);
    EXPECT_EQ(e->AsArray()->GetS(0), QStringLiteral("dspDBGridTAV"));
    EXPECT_TRUE(
        e->AsArray()->GetS(4).startsWith(QStringLiteral("select * from GER_USUARIO_GRID where USUARIO = ?")));
    // The keys travel in the parameter array, in user, form, grid order.
    EXPECT_EQ(JsonParaBytes(e->AsArray()->GetO(5)), QByteArray(R"([7,"FRMCLIENTES","GRIDCLIENTES"])"));
}

// ApagaEstado sends one ExecutaDMLParam with the three keys and does not raise when the server
// refuses it.
TEST_F(ComponentesMultiCamadas, SelectionGridForgetsItsLayoutThroughTheProxyOrNotAtAll)
{
    // A refused delete is not an error: the layout on screen is stored again at the next save.
    api.Sucesso(kRaiz + QStringLiteral("ExecutaDMLParam"), "[null,false]");
    GradeRemota g;
    EXPECT_NO_THROW(g.grid->ApagaEstado());
    const auto dmls = api.ChamadasDe(kRaiz + QStringLiteral("ExecutaDMLParam"));
    ASSERT_EQ(dmls.size(), 1u);
    EXPECT_EQ(ValoresDml(dmls[0]),
              (QStringList{QStringLiteral("7"), QStringLiteral("FRMCLIENTES"), QStringLiteral("GRIDCLIENTES")}));

    // Without the proxy nothing is deleted or stored; without the remote server nothing is read.
    api.LimpaChamadas();
    // Both pointers are cleared on the grid itself, so none of the three calls below may reach the
    // server.
    g.grid->ConexaoServerClient = nullptr;
    g.grid->RemoteServer = nullptr;
    g.grid->ApagaEstado();
    g.grid->GravaEstado();
    g.grid->LeEstado();
    EXPECT_TRUE(api.Chamadas().empty());
    // Nothing was read, so Restaurado stays false.
    EXPECT_FALSE(g.grid->Restaurado());
}

// The code edit starts with no technology and picks up the defaults when focus first enters it.
// That entry loads the rows, so typing 2 and leaving fills the label from the loaded rows without
// any dialog.
TEST_F(ComponentesMultiCamadas, CodeEditReadsItsRowsThroughTheRemoteProvider)
{
    GravadorDialogos dialogos;
    TEditSelRegistro edt;
    edt.SetBancoDados(QStringLiteral("OUTRO"));
    edt.SetCommandText(QStringLiteral("select REVENDA, NOME from GER_REVENDA"));
    edt.SetFieldIndex(QStringLiteral("REVENDA"));
    edt.SetFieldLabel(QStringLiteral("NOME"));
    EXPECT_TRUE(edt.Tecnologia.isEmpty());
    Entra(edt.EditCampo());
    EXPECT_EQ(edt.Tecnologia, QStringLiteral("DATASNAP"));
    EXPECT_EQ(edt.RemoteServer, remoto.get());
    // Carregado is already true after entry, before anything is typed.
    ASSERT_TRUE(edt.Carregado());
    Digita(edt.EditCampo(), QStringLiteral("2"));
    Sai(edt.EditCampo());
    EXPECT_EQ(edt.Text(), QStringLiteral("2"));
    EXPECT_EQ(edt.LabelCaption(), QStringLiteral("Filial Sul"));
    EXPECT_TRUE(dialogos.Registros().empty());

    // One read of the rows; the screen check asks the menu table through its own provider.
    QStringList linhas;
    // The edit's reads are told apart by provider: the row read uses dspEditSelRegistro, the menu
    // query dspTipoTela, and any other read must be dspBuscaInativo.
    for (const auto &c : api.ChamadasDe(kRaiz + QStringLiteral("AS_GetRecords"))) {
        const QString provedor = Enviado(c)->AsArray()->GetS(0);
        if (provedor == QLatin1String("dspEditSelRegistro"))
            linhas << Enviado(c)->AsArray()->GetS(4).toUpper();
        else if (Enviado(c)->AsArray()->GetS(4).contains(QLatin1String("GER_MENU")))
            EXPECT_EQ(provedor, QStringLiteral("dspTipoTela"));
        else
            EXPECT_EQ(provedor, QStringLiteral("dspBuscaInativo"));
    }
    // Exactly one row read, carrying the statement as it was set.
    EXPECT_EQ(linhas, QStringList{QStringLiteral("SELECT REVENDA, NOME FROM GER_REVENDA")});
}

// From Carrega, a server error and a missing remote server both surface as Exception with their
// own message.
TEST_F(ComponentesMultiCamadas, CodeEditErrorsOfTheRemoteReadReachTheCaller)
{
    struct Caso {
        const char *nome;
        bool comServidor;
        QString mensagem;
    };
    api.Joga(kRaiz + QStringLiteral("AS_GetRecords"),
             {500, "{\"error\":\"Tabela GER_REVENDA inexistente\"}", "application/json", 0});
    const Caso casos[] = {
        {"server error", true, QStringLiteral("Tabela GER_REVENDA inexistente")},
        {"no remote server", false, QStringLiteral("Servidor remoto não configurado para o modo multicamadas.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Chosen per case before the edit exists; the edit takes the default when it loads.
        RemoteServerPadrao = c.comServidor ? remoto.get() : nullptr;
        TEditSelRegistro edt;
        edt.SetBancoDados(QStringLiteral("OUTRO"));
        edt.SetCommandText(QStringLiteral("select REVENDA, NOME from GER_REVENDA"));
        try {
            edt.Carrega();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
        // The failed read counts as done, so it is not repeated at every key.
        EXPECT_TRUE(edt.Carregado());
    }
}
