/*
 * Tests TdmConexaoServerClient, which calls server methods as HTTP requests to
 * /datasnap/TdmConexaoServer.<method> on a fake web API. Input values are sent as a JSON array.
 * The reply array has one slot per parameter and the result last, and output parameters are read
 * back from their own slots. Ligacao opens a connection to the fake's local port and reads back
 * what each method last received. The last tests cover error replies, refused ports and
 * TSQLDataSetVorn running statements through the proxy in DataSnap mode.
 */
#include "app/conexao_datasnap.h"
#include "app/prx_kestor.h"
#include "platform/core/exception.h"
#include "platform/db/sql_dataset_vorn.h"
#include "tests/support/api_web_falsa.h"
#include "util/json/json_object.h"

#include <gtest/gtest.h>

using namespace ombrexa;
using ombrexa::teste::ApiWebFalsa;

namespace {

// Every server method path is this prefix followed by the method name.
const QString kRaiz = QStringLiteral("/datasnap/TdmConexaoServer.");

// The link pointed at the fake, opened.
struct Ligacao {
    ApiWebFalsa api;
    TDBXConnection conexao;
    Ligacao()
    {
        conexao.HostName = QStringLiteral("127.0.0.1");
        conexao.Port = api.Porta();
        conexao.Open();
    }
    void Responde(const char *metodo, const QByteArray &corpo) { api.Sucesso(kRaiz + QLatin1String(metodo), corpo); }
    // The parameters the last call of the method sent.
    IJsonObject Enviados(const char *metodo)
    {
        const auto chamadas = api.ChamadasDe(kRaiz + QLatin1String(metodo));
        if (chamadas.empty())
            return IJsonObject();
        return TJsonObject::ParseString(QString::fromUtf8(chamadas.back().Corpo), true);
    }
};

} // namespace

// Both a null connection and one never opened are refused with the same text.
TEST(ProxyMultiCamadas, ConstructorRefusesAMissingOrClosedConnection)
{
    const QString esperado = QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened.");
    TDBXConnection fechada;
    for (TDBXConnection *c : {static_cast<TDBXConnection *>(nullptr), &fechada}) {
        try {
            TdmConexaoServerClient proxy(c);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), esperado);
        }
    }
}

// The reply "[null,null,true]" holds one slot for each of the two inputs, then the result at
// position 2.
TEST(ProxyMultiCamadas, ExecutaDMLSendsStatementAndCloneFlagAndReadsTheResultAfterThem)
{
    Ligacao l;
    l.Responde("ExecutaDML", "[null,null,true]");
    TdmConexaoServerClient proxy(&l.conexao);
    EXPECT_TRUE(proxy.ExecutaDML(QStringLiteral("delete from GER_X where A = 'b'"), true));
    const IJsonObject enviados = l.Enviados("ExecutaDML");
    ASSERT_EQ(JsonTypeOf(enviados), stArray);
    ASSERT_EQ(enviados->AsArray()->Length(), 2);
    EXPECT_EQ(enviados->AsArray()->GetS(0), QStringLiteral("delete from GER_X where A = 'b'"));
    EXPECT_TRUE(enviados->AsArray()->GetB(1));
    l.Responde("ExecutaDML", "[null,null,false]");
    EXPECT_FALSE(proxy.ExecutaDML(QStringLiteral("x"), false));
    EXPECT_FALSE(l.Enviados("ExecutaDML")->AsArray()->GetB(1));
}

// A command is created on first use for each method name, prepared, and reused after that; only
// GetMensagemErro makes a second one.
TEST(ProxyMultiCamadas, ASecondCallReusesTheCommandOfTheFirst)
{
    Ligacao l;
    l.Responde("ExecutaDML", "[null,null,true]");
    l.Responde("GetMensagemErro", "[\"falhou\"]");
    TdmConexaoServerClient proxy(&l.conexao);
    EXPECT_EQ(proxy.Comando(QStringLiteral("ExecutaDML")), nullptr);
    proxy.ExecutaDML(QStringLiteral("a"), false);
    const TDBXCommand *primeiro = proxy.Comando(QStringLiteral("ExecutaDML"));
    ASSERT_NE(primeiro, nullptr);
    EXPECT_EQ(primeiro->Text(), QStringLiteral("TdmConexaoServer.ExecutaDML"));
    EXPECT_EQ(primeiro->CommandType(), QStringLiteral("DataSnap.ServerMethod"));
    EXPECT_TRUE(primeiro->Prepared());
    proxy.ExecutaDML(QStringLiteral("b"), false);
    EXPECT_EQ(proxy.Comando(QStringLiteral("ExecutaDML")), primeiro);
    EXPECT_EQ(l.conexao.ComandosCriados(), 1);
    EXPECT_EQ(proxy.GetMensagemErro(), QStringLiteral("falhou"));
    EXPECT_EQ(l.conexao.ComandosCriados(), 2);
    EXPECT_EQ(l.api.ChamadasDe(kRaiz + QStringLiteral("ExecutaDML")).size(), 2u);
}

// Four inputs mean the result is read from position 4.
TEST(ProxyMultiCamadas, ApplyUpdatesMemSendsFourValuesAndReadsTheFifthPosition)
{
    Ligacao l;
    l.Responde("ApplyUpdatesMem", "[null,null,null,null,true]");
    TdmConexaoServerClient proxy(&l.conexao);
    EXPECT_TRUE(proxy.ApplyUpdatesMem(QStringLiteral("{\"delta\":1}"), QStringLiteral("GER_MENU"), 3,
                                      QStringLiteral("MENU")));
    const IJsonObject e = l.Enviados("ApplyUpdatesMem");
    ASSERT_EQ(e->AsArray()->Length(), 4);
    EXPECT_EQ(e->AsArray()->GetS(0), QStringLiteral("{\"delta\":1}"));
    EXPECT_EQ(e->AsArray()->GetS(1), QStringLiteral("GER_MENU"));
    EXPECT_EQ(e->AsArray()->GetI(2), 3);
    EXPECT_EQ(e->AsArray()->GetS(3), QStringLiteral("MENU"));
}

// Positions 1 to 3 of the reply are copied into the by-reference texts, and the null at position 4
// empties the last one. The request carries the values the caller passed in.
TEST(ProxyMultiCamadas, ConectaBancoReadsItsFourTextsBackBeforeTheResult)
{
    Ligacao l;
    l.Responde("ConectaBanco", "[null,\"INTERBASE\",\"dbexpida40.dll\",\"/d/erp.fdb\",null,true]");
    TdmConexaoServerClient proxy(&l.conexao);
    QString banco = QStringLiteral("b"), driver = QStringLiteral("d"), base = QStringLiteral("x"),
            esp = QStringLiteral("espelho");
    EXPECT_TRUE(proxy.ConectaBanco(true, banco, driver, base, esp));
    EXPECT_EQ(banco, QStringLiteral("INTERBASE"));
    EXPECT_EQ(driver, QStringLiteral("dbexpida40.dll"));
    EXPECT_EQ(base, QStringLiteral("/d/erp.fdb"));
    EXPECT_EQ(esp, QString()); // null comes back as an empty text
    const IJsonObject e = l.Enviados("ConectaBanco");
    ASSERT_EQ(e->AsArray()->Length(), 5);
    EXPECT_TRUE(e->AsArray()->GetB(0));
    EXPECT_EQ(e->AsArray()->GetS(1), QStringLiteral("b"));
    EXPECT_EQ(e->AsArray()->GetS(3), QStringLiteral("x"));
}

// An error status with an "error" field gives that text, and otherwise the status itself. A
// non-array or truncated body is reported as invalid, a missing result names its position, and a
// non-boolean result mentions the logical type.
TEST(ProxyMultiCamadas, BadRepliesAndRefusedPortsRaise)
{
    struct Caso {
        const char *nome;
        int status;
        QByteArray corpo;
        const char *trecho; // part of the message
    };
    const Caso casos[] = {
        {"error reply", 500, "{\"error\":\"Tabela inexistente\"}", "Tabela inexistente"},
        {"error without text", 404, "nada", "404"},
        {"malformed", 200, "[null,", "inválida"},
        {"an object", 200, "{\"a\":1}", "inválida"},
        {"short", 200, "[null,null]", "falta a posição 2"},
        {"wrong type", 200, "[null,null,\"sim\"]", "lógico"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Ligacao l;
        l.api.Joga(kRaiz + QStringLiteral("ExecutaDML"), {c.status, c.corpo, "application/json", 0});
        TdmConexaoServerClient proxy(&l.conexao);
        try {
            proxy.ExecutaDML(QStringLiteral("x"), false);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.trecho))) << e.what();
        }
    }
    // A fake that has stopped listening also makes the call raise.
    Ligacao recusada;
    recusada.api.Fecha();
    TdmConexaoServerClient proxy(&recusada.conexao);
    EXPECT_THROW(proxy.ExecutaDML(QStringLiteral("x"), false), Exception);
}

// After InstalaExecucaoRemota, ExecSQL in DataSnap mode is sent as ExecutaDML. Success does not
// ask for the error text. A false result fetches GetMensagemErro and raises EDatabaseError with
// it, and an HTTP 500 raises Exception.
TEST(ProxyMultiCamadas, SqlDataSetInMultiTierModeRunsThroughATemporaryProxy)
{
    Ligacao l;
    InstalaExecucaoRemota(&l.conexao);
    TSQLDataSetVorn sds;
    sds.SetTecnologia(TTecnologia::tDataSnap);
    sds.SetCommandText(QStringLiteral("update GER_X set A = 1"));
    l.Responde("ExecutaDML", "[null,null,true]");
    EXPECT_NO_THROW(sds.ExecSQL());
    EXPECT_EQ(l.Enviados("ExecutaDML")->AsArray()->GetS(0), QStringLiteral("update GER_X set A = 1"));
    EXPECT_TRUE(l.api.ChamadasDe(kRaiz + QStringLiteral("GetMensagemErro")).empty());

    l.Responde("ExecutaDML", "[null,null,false]");
    l.Responde("GetMensagemErro", "[\"violação de chave\"]");
    try {
        sds.ExecSQL();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("violação de chave"));
    }
    l.api.Joga(kRaiz + QStringLiteral("ExecutaDML"), {500, "{\"error\":\"caiu\"}", "application/json", 0});
    EXPECT_THROW(sds.ExecSQL(), Exception);
    // Removes the installed connection so later tests run locally again.
    InstalaExecucaoRemota(nullptr);
}

// A returned stream arrives as base64 text and is decoded into the byte array. Empty byte arrays
// are sent as null at positions 5 and 6, the record count is read back from position 2, and the
// package comes from the last slot.
TEST(ProxyMultiCamadas, VarStreamsTravelAsNullWhenEmptyAndComeBackDecoded)
{
    Ligacao l;
    // "bW9uaXRvcg==" is "monitor".
    l.Responde("MostraMonitor", "[null,\"bW9uaXRvcg==\",true]");
    l.Responde("AS_GetRecords", "[null,null,2,null,null,null,null,\"[{\\\"a\\\":1},{\\\"a\\\":2}]\"]");
    TdmConexaoServerClient proxy(&l.conexao);
    QByteArray arquivo;
    EXPECT_TRUE(proxy.MostraMonitor(QStringLiteral("7"), arquivo));
    EXPECT_EQ(arquivo, QByteArray("monitor"));
    int recebidos = 0;
    QByteArray parametros, dono;
    const QVariant pacote = proxy.AS_GetRecords(QStringLiteral("dspSelRegistro"), -1, recebidos, 0,
                                                QStringLiteral("select A from T"), parametros, dono);
    EXPECT_EQ(recebidos, 2);
    EXPECT_EQ(pacote.toString(), QStringLiteral("[{\"a\":1},{\"a\":2}]"));
    const IJsonObject e = l.Enviados("AS_GetRecords");
    ASSERT_EQ(e->AsArray()->Length(), 7);
    EXPECT_EQ(e->AsArray()->GetS(0), QStringLiteral("dspSelRegistro"));
    EXPECT_EQ(e->AsArray()->GetI(1), -1);
    EXPECT_EQ(JsonTypeOf(e->AsArray()->GetO(5)), stNull);
    EXPECT_EQ(JsonTypeOf(e->AsArray()->GetO(6)), stNull);
}
