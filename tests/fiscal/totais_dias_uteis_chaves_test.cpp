/*
 * Tests general business and server routines against a seeded database. They cover invoice
 * totalling from item rows, the next-business-day search over GER_CALENDARIO, per-branch switches
 * read from GER_REVENDA and the parameter tables, NF-e presence and IndTot indicators, the
 * customer's state, event XML saving, a monthly km average and SMS sending through a replaceable
 * library function. The fixture helpers build the data. NotaComItens inserts a header for invoice
 * 10 of company 1, branch 2 with the given counter, followed by an item script from Item. Capa
 * builds an in-memory packet carrying only that invoice's key columns. Cabecalho reads one header
 * column back by counter, and Calendario inserts dated calendar rows.
 */
#include "platform/closed/vxfuncoesgerais01.h"
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "fiscal/envio_sms_dll.h"
#include "platform/db/client_dataset.h"
#include "tests/fiscal/apoio_fiscal.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class TotaisDiasUteisChavesTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        IniciaModulos();
    }

    // A header packet with only the invoice's key columns (company 1, branch 2, invoice 10/"1"/"V"), no counter.
    TClientDataSet &Capa()
    {
        // Each call replaces the previous packet. The returned reference stays valid only until
        // the next call or the end of the fixture.
        capa = std::make_unique<TClientDataSet>();
        capa->DefineCampos({{QStringLiteral("EMPRESA"), TFieldType::ftInteger},
                            {QStringLiteral("REVENDA"), TFieldType::ftInteger},
                            {QStringLiteral("NUMERO_NOTA_FISCAL"), TFieldType::ftInteger},
                            {QStringLiteral("SERIE_NOTA_FISCAL"), TFieldType::ftString, 5},
                            {QStringLiteral("TIPO_TRANSACAO"), TFieldType::ftString, 10}});
        // Fields are defined first, then the dataset is created, and only then can a row be
        // appended and posted.
        capa->CreateDataSet();
        capa->Append();
        capa->FieldByName(QStringLiteral("EMPRESA"))->SetValue(1);
        capa->FieldByName(QStringLiteral("REVENDA"))->SetValue(2);
        capa->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->SetValue(10);
        capa->FieldByName(QStringLiteral("SERIE_NOTA_FISCAL"))->SetValue(QStringLiteral("1"));
        capa->FieldByName(QStringLiteral("TIPO_TRANSACAO"))->SetValue(QStringLiteral("V"));
        capa->Post();
        return *capa;
    }

    void NotaComItens(int contador, const QString &itens)
    {
        // The item script is appended to the header insert, so both run in one Executa call.
        banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR) values (1, 2, 10, '1', 'V', %1);")
                          .arg(contador) +
                      itens);
    }

    static QString Item(int contador, int ordem, const QString &valores)
    {
        // The valores argument must supply six values in this column order: VAL_TOTAL_REAL_ITEM,
        // VAL_IPI, BASE_ICMS, VAL_ICMS, VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO.
        return QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                              "TIPO_TRANSACAO, CONTADOR, ORDEM, VAL_TOTAL_REAL_ITEM, VAL_IPI, BASE_ICMS, VAL_ICMS, "
                              "VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO) values (1, 2, 10, '1', 'V', %1, %2, %3);")
            .arg(contador)
            .arg(ordem)
            .arg(valores);
    }

    QVariant Cabecalho(const QString &coluna, int contador)
    {
        // The column name is placed into the select as text.
        return banco.Valor(QStringLiteral("select %1 from FAT_MOVIMENTO_CAPA where CONTADOR = %2").arg(coluna).arg(contador));
    }

    // Calendar rows of company 1, branch 2 from a list "yyyy-MM-dd=T".
    void Calendario(const QStringList &dias)
    {
        QString script;
        for (const QString &d : dias) {
            // The text before '=' is the date and the text after it is TIPO_DA_DATA.
            const QStringList partes = d.split(QLatin1Char('='));
            script += QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values "
                                     "(1, 2, '%1', '%2');")
                          .arg(partes[0], partes[1]);
        }
        banco.Executa(script);
    }

    std::unique_ptr<TClientDataSet> capa;
};

TEST_F(TotaisDiasUteisChavesTest, InvoiceIsTotalledFromItsOwnRowsAndIpiSwitchFollowsTheSum)
{
    // The packet carries no counter: the invoice totalled is counter 0's; counter 1's header is left alone.
    NotaComItens(0, Item(0, 1, QStringLiteral("1000, 0.001, 1000, 180, 200, 36")) +
                        Item(0, 2, QStringLiteral("234.5, 0, 100, 18, null, null")));
    NotaComItens(1, Item(1, 1, QStringLiteral("999, 9, 999, 99, 9, 9")));
    dmFuncoesGerais->TotalizaNF(Capa());
    EXPECT_DOUBLE_EQ(Cabecalho(QStringLiteral("TOT_MERCADORIA"), 0).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(Cabecalho(QStringLiteral("VAL_BASE_ICMS"), 0).toDouble(), 1100);
    EXPECT_DOUBLE_EQ(Cabecalho(QStringLiteral("VAL_ICMS"), 0).toDouble(), 198);
    EXPECT_DOUBLE_EQ(Cabecalho(QStringLiteral("VAL_BASE_ICM_RETIDO"), 0).toDouble(), 200);
    EXPECT_DOUBLE_EQ(Cabecalho(QStringLiteral("VAL_ICMS_RETIDO"), 0).toDouble(), 36);
    // An IPI sum of 0.001 is expected to leave CALCULAR_IPI at 'N'.
    EXPECT_EQ(Cabecalho(QStringLiteral("CALCULAR_IPI"), 0).toString().trimmed(), QStringLiteral("N"));
    // Counter 1's totals must stay null, which shows that the counterless packet chose counter 0.
    EXPECT_TRUE(Cabecalho(QStringLiteral("TOT_MERCADORIA"), 1).isNull()) << "another invoice's header was touched";

    // Raising the first item's IPI to 0.002 is expected to switch CALCULAR_IPI to 'S' on the next
    // totalling.
    banco.Executa(QStringLiteral("update FAT_MOVIMENTO_ITEM set VAL_IPI = 0.002 where CONTADOR = 0 and ORDEM = 1;"));
    dmFuncoesGerais->TotalizaNF(Capa());
    EXPECT_EQ(Cabecalho(QStringLiteral("CALCULAR_IPI"), 0).toString().trimmed(), QStringLiteral("S"));
}

TEST_F(TotaisDiasUteisChavesTest, HeaderWithoutRowsGetsZeroTotals)
{
    NotaComItens(0, QString());
    dmFuncoesGerais->TotalizaNF(Capa());
    // A header with no items gets zero totals, stored as real zeros rather than left null.
    EXPECT_DOUBLE_EQ(Cabecalho(QStringLiteral("TOT_MERCADORIA"), 0).toDouble(), 0);
    EXPECT_FALSE(Cabecalho(QStringLiteral("TOT_MERCADORIA"), 0).isNull());
    EXPECT_EQ(Cabecalho(QStringLiteral("CALCULAR_IPI"), 0).toString().trimmed(), QStringLiteral("N"));
}

TEST_F(TotaisDiasUteisChavesTest, NextBusinessDayFollowsTheCalendarRules)
{
    // Fri 2025-01-10 reference; Sat 11 is "N" in one case table and "F" in the other.
    Calendario({QStringLiteral("2025-01-11=S"), QStringLiteral("2025-01-12=F"), QStringLiteral("2025-01-13=1"),
                QStringLiteral("2025-01-14=N"), QStringLiteral("2025-01-15=N"), QStringLiteral("2025-01-18=N"),
                QStringLiteral("2025-01-19=F"), QStringLiteral("2025-01-20=N")});
    // The calendar has no rows for 16 and 17, which is why three working days land on 18.
    const QDate sexta(2025, 1, 10);
    const struct {
        QDate referencia;
        int n;
        bool sabado, meio, corridos;
        QDate esperado;
    } casos[] = {
        // Working days: a Saturday of type "S" counts only with Saturdays, a half day only with half days.
        {sexta, 1, false, false, false, QDate(2025, 1, 14)},
        {sexta, 1, true, false, false, QDate(2025, 1, 11)},
        {sexta, 1, false, true, false, QDate(2025, 1, 13)},
        {sexta, 2, false, false, false, QDate(2025, 1, 15)},
        // Saturday 18 is of type "N": it counts whatever the flag.
        {sexta, 3, false, false, false, QDate(2025, 1, 18)},
        {sexta, 0, false, false, false, QDate(2025, 1, 11)},
        // Calendar days: the first working row after the target, moved past half days and Saturdays.
        {sexta, 1, false, false, true, QDate(2025, 1, 14)},
        {sexta, 1, false, true, true, QDate(2025, 1, 13)},
        {sexta, 4, false, false, true, QDate(2025, 1, 14)},
        {sexta, 5, true, true, true, QDate(2025, 1, 15)},
        // The next working day is Saturday 18: without Saturdays it is the working day after it.
        {QDate(2025, 1, 17), 1, false, false, true, QDate(2025, 1, 20)},
        {QDate(2025, 1, 17), 1, true, false, true, QDate(2025, 1, 18)},
    };
    // The recorder is created before the loop, so it captures the calendar statements of every
    // case.
    ComandosEnviados calendario(QStringLiteral("GER_CALENDARIO"));
    for (const auto &c : casos) {
        const TDateTime r = dmFuncoesGerais->ProximoDiaUtil(1, 2, c.n, ToDateTime(c.referencia), c.sabado, c.meio,
                                                            c.corridos);
        EXPECT_EQ(DateOf(r), c.esperado) << c.referencia.toString().toStdString() << " " << c.n << c.sabado
                                         << c.meio << c.corridos;
    }
    EsperaSemLimiteDeLinhas(calendario.lista);
}

TEST_F(TotaisDiasUteisChavesTest, CalendarThatRunsOutIsAnErrorNamingBranchAndDate)
{
    Calendario({QStringLiteral("2025-01-14=N")});
    const TDateTime sexta = ToDateTime(QDate(2025, 1, 10));
    // The calendar holds only the 14th, so five days runs past its end. Both modes must raise with
    // the company, the branch and a January 2025 date in dd/MM/yyyy.
    for (bool corridos : {false, true}) {
        try {
            dmFuncoesGerais->ProximoDiaUtil(1, 2, 5, sexta, false, false, corridos);
            ADD_FAILURE() << "a date past the calendar was answered";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("empresa 1, revenda 2"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("/01/2025"))) << e.Message().toStdString();
        }
    }
}

TEST_F(TotaisDiasUteisChavesTest, ServerAnswersTheDateAsTextOfTheProcessFormat)
{
    Calendario({QStringLiteral("2025-01-14=N")});
    // The server form takes and returns dates as dd/MM/yyyy text: 10/01/2025 plus one working day
    // is 14/01/2025.
    EXPECT_EQ(dmFuncoesGeraisServer->ProximoDiaUtil(1, 2, 1, QStringLiteral("10/01/2025"), false, false, false),
              QStringLiteral("14/01/2025"));
}

TEST_F(TotaisDiasUteisChavesTest, PaymentHubSwitchesNeedEveryCredential)
{
    banco.Executa(QStringLiteral(
        "insert into GER_REVENDA (EMPRESA, REVENDA, USA_CARDEX, USR_CARDEX, PWD_CARDEX, URL_CREDENCIAL_CARDEX, "
        "URL_ENVIO_PAGTO_CARDEX, URL_BUSCA_PAGTO_CARDEX) values (1, 1, 'S', 'u', 'p', 'c', 'e', 'b');"
        "insert into GER_REVENDA (EMPRESA, REVENDA, USA_CARDEX, USR_CARDEX, PWD_CARDEX, URL_CREDENCIAL_CARDEX, "
        "URL_ENVIO_PAGTO_CARDEX, URL_BUSCA_PAGTO_CARDEX) values (1, 2, 'S', 'u', '', 'c', 'e', 'b');"
        "insert into GER_REVENDA (EMPRESA, REVENDA, USA_CARDEX, USR_CARDEX) values (1, 3, 'S', null);"
        "insert into GER_REVENDA (EMPRESA, REVENDA, USA_CARDEX, USR_CARDEX, PWD_CARDEX, URL_CREDENCIAL_CARDEX, "
        "URL_ENVIO_PAGTO_CARDEX, URL_BUSCA_PAGTO_CARDEX) values (1, 4, 'N', 'u', 'p', 'c', 'e', 'b');"));
    const struct {
        int revenda;
        bool cardex, pagarme;
    } casos[] = {{1, true, false}, {2, false, true}, {3, false, false}, {4, false, false}, {9, false, false}};
    for (const auto &c : casos) {
        EXPECT_EQ(dmFuncoesGerais->UtilizaCardex(1, c.revenda), c.cardex) << c.revenda;
        EXPECT_EQ(dmFuncoesGerais->UtilizaPagarme(1, c.revenda), c.pagarme) << c.revenda;
    }
    // The overloads without arguments take the logged-on company 1 and branch 2.
    EXPECT_FALSE(dmFuncoesGerais->UtilizaCardex());
    EXPECT_TRUE(dmFuncoesGerais->UtilizaPagarme());
}

TEST_F(TotaisDiasUteisChavesTest, ParameterSwitchesAreYesOnlyForS)
{
    banco.Executa(QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_WEBMOTORS) values (1, 2, 'S');"
                                 "insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_WEBMOTORS) values (1, 3, 'N');"
                                 "insert into PEC_PARAMETRO (EMPRESA, REVENDA, USA_PRECO_MARKUP) values (1, 2, 'S');"
                                 "insert into PEC_PARAMETRO (EMPRESA, REVENDA, USA_PRECO_MARKUP) values (1, 3, 's');"
                                 "insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS) values (1, 2, 'S');"
                                 "insert into CAC_PARAMETRO (EMPRESA, REVENDA) values (1, 3);"));
    EXPECT_TRUE(dmFuncoesGerais->UtilizaWebVeiculos(1, 2));
    EXPECT_TRUE(dmFuncoesGerais->UtilizaWebVeiculos());
    EXPECT_TRUE(dmFuncoesGerais->UsaPrecoMarkUp(1, 2));
    EXPECT_TRUE(dmFuncoesGerais->UsaSMS(1, 2));
    // Branch 3 covers 'N', lowercase 's' and a null column. Branch 9 has no parameter rows, and
    // all of these expect false.
    for (int revenda : {3, 9}) {
        EXPECT_FALSE(dmFuncoesGerais->UtilizaWebVeiculos(1, revenda)) << revenda;
        EXPECT_FALSE(dmFuncoesGerais->UsaPrecoMarkUp(1, revenda)) << revenda;
        EXPECT_FALSE(dmFuncoesGerais->UsaSMS(1, revenda)) << revenda;
    }
    // No row is seeded for this call, yet true is expected for 5.
    EXPECT_TRUE(dmFuncoesGerais->UtilizaDataLake(5));
}

TEST_F(TotaisDiasUteisChavesTest, PresenceIndicatorIndTotAndCustomerState)
{
    banco.Executa(QStringLiteral(
        "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL, INDICADOR_PRESENCA) "
        "values (1, 2, 50, 'P', 'N', 4);"
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, INDTOT) values (1, 2, 5102, 0);"
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 2, 5405);"
        "insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 2, 'SP');"
        "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, UF_COBRANCA, ENDERECO_MALA) values (1, 'RJ', 'MG', 1);"
        "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, UF_COBRANCA, ENDERECO_MALA) values (2, 'RJ', 'MG', 2);"
        "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, UF_COBRANCA, ENDERECO_MALA) values (3, 'RJ', 'MG', 3);"
        "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, ENDERECO_MALA) values (4, '', 1);"));
    // Both outputs are preset, so the second call must overwrite them even though no row exists
    // for origin 'V'.
    int presenca = -1;
    bool final = false;
    dmFuncoesGerais->RetornaIndicadorPresencaConsumidorFinal(1, 2, 50, QStringLiteral("P"), presenca, final);
    EXPECT_EQ(presenca, 4);
    EXPECT_FALSE(final);
    dmFuncoesGerais->RetornaIndicadorPresencaConsumidorFinal(1, 2, 50, QStringLiteral("V"), presenca, final);
    // With no additional-data row, presence 0 and final consumer true are expected.
    EXPECT_EQ(presenca, 0);
    EXPECT_TRUE(final);

    EXPECT_EQ(dmFuncoesGerais->RetornaIndTotCFOP(1, 2, 5102), 0);
    // A CFOP row with null INDTOT and a CFOP with no row both expect 1. Only the stored 0 is
    // returned as is.
    EXPECT_EQ(dmFuncoesGerais->RetornaIndTotCFOP(1, 2, 5405), 1);
    EXPECT_EQ(dmFuncoesGerais->RetornaIndTotCFOP(1, 2, 6102), 1);

    const struct {
        int cliente;
        const char *uf;
    } casos[] = {{1, "RJ"}, {2, "MG"}, {3, "SP"}, {4, "SP"}, {99, ""}};
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais->RetornaUFCliente(1, 2, c.cliente).toStdString(), c.uf) << c.cliente;
}

TEST_F(TotaisDiasUteisChavesTest, EventReplyIsSavedAsKeyDashEve)
{
    QTemporaryDir tmp;
    const QString chave = QStringLiteral("35250112345678000199550010000000101000000109");
    // A plain-ASCII reply with no encoding declaration is expected back unchanged, in a file named
    // after the key plus "-eve.xml".
    dmFuncoesGerais->GravaArquivoXML(tmp.path(), chave, QStringLiteral("<retEvento/>"), QStringLiteral("eve"));
    QFile arquivo(QDir(tmp.path()).filePath(chave + QStringLiteral("-eve.xml")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("<retEvento/>"));
}

TEST_F(TotaisDiasUteisChavesTest, MonthlyKmAverageOverTheMonthsSinceTheSale)
{
    // The processing date fixed here is the end point of every interval. The commented cases imply
    // 30-day months.
    apl.SetDataProcessamento(ToDateTime(QDate(2025, 7, 1)));
    const struct {
        int km;
        TDateTime venda;
        int esperado;
    } casos[] = {
        {12000, ToDateTime(QDate(2025, 1, 2)), 2000}, // 180 days, 6 months
        {1000, ToDateTime(QDate(2025, 6, 20)), 1000}, // under a month counts as one
        {1000, 0, 1000},                              // no sale date: one month
        {0, ToDateTime(QDate(2025, 1, 2)), 0},
        {-5, ToDateTime(QDate(2025, 1, 2)), 0},
        {250, ToDateTime(QDate(2025, 3, 3)), 62},     // 120 days: 62.5 rounds to even
    };
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais->CalculaKmMedia(c.venda, c.km), c.esperado) << c.km;
}

TEST_F(TotaisDiasUteisChavesTest, SmsGoesThroughTheLibraryAndItsTextComesBackUnchanged)
{
    // This callback is only compared by address. Its body is never expected to run.
    TMessageCallback callback([](const IJsonObject &) { return IJsonObject(); });
    int empresa = 0, revenda = 0, contato = 0;
    QString provedor;
    TMessageCallback *recebido = nullptr;
    // The installed function records every argument it receives and returns a fixed text, so the
    // test can check what the server passes through and that its answer comes back unchanged.
    DefineEnvioSMSDLL([&](int e, int r, int c, const QString &p, TMessageCallback *cb, int) {
        empresa = e;
        revenda = r;
        contato = c;
        provedor = p;
        recebido = cb;
        return QStringLiteral("Enviado: 1 de 1");
    });
    EXPECT_EQ(dmFuncoesGeraisServer->EnviaSMS(1, 2, 77, QStringLiteral("ZENVIA"), &callback),
              QStringLiteral("Enviado: 1 de 1"));
    EXPECT_EQ(recebido, &callback);
    // The business module hands over its own callback.
    EXPECT_EQ(dmFuncoesGerais->EnviaSMS(1, 2, 77, QStringLiteral("ZENVIA")), QStringLiteral("Enviado: 1 de 1"));
    // The overload without a callback hands over the module's cbMensagem.
    EXPECT_EQ(recebido, cbMensagem);
    // The server form is called again, so the recorded fields checked below come from an explicit
    // callback call.
    dmFuncoesGeraisServer->EnviaSMS(1, 2, 77, QStringLiteral("ZENVIA"), &callback);
    EXPECT_EQ(empresa, 1);
    EXPECT_EQ(revenda, 2);
    EXPECT_EQ(contato, 77);
    EXPECT_EQ(provedor, QStringLiteral("ZENVIA"));
    EXPECT_EQ(recebido, &callback);

    // Without a library nothing can be sent: the call says so instead of reporting a send.
    DefineEnvioSMSDLL({});
    int avisos = 0;
    TMessageCallback anota([&avisos](const IJsonObject &) {
        ++avisos;
        return IJsonObject();
    });
    try {
        dmFuncoesGeraisServer->EnviaSMS(1, 2, 78, QStringLiteral("ZENVIA"), &anota);
        ADD_FAILURE() << "sem biblioteca de SMS o envio deveria falhar";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nenhum SMS foi enviado ao contato 78")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(avisos, 0);
}

} // namespace
