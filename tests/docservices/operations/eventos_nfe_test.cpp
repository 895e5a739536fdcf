/*
 * Exercises the NF-e event operations: cancellation, correction letter, the other events and the
 * organ look-up, each against a scripted reply. Every test first sets the reply with
 * RespondeEventos. It then calls the server object (dmFuncoesGeraisServer) or the client object
 * (dmFuncoesGerais) and checks the outputs, the request recorded in chamadas, the files left in
 * pastaEmitidas and the database rows. Address and organ choices follow SP's GER_NFE_WEBSERVICE
 * row and the apl settings, which several tests change in place. Elemento pulls single values out
 * of the sent XML so each request can be checked field by field.
 */
#include "data/regras_fiscais.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "tests/docservices/operations/apoio_servicos_nfe.h"

#include <QFile>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Returns the text between the first plain opening tag of that name and the next closing tag after
// it, or "<ausente>" when the opening tag is missing; a tag written with attributes is not found.
// For "<a><nProt>135</nProt></a>" and "nProt": i is 3, inicio is 3 + 5 + 2 = 10 and the result is
// "135".
QString Elemento(const QString &xml, const QString &nome)
{
    const int i = xml.indexOf(QLatin1Char('<') + nome + QLatin1Char('>'));
    if (i < 0)
        return QStringLiteral("<ausente>");
    // The 2 skips the two angle brackets around the name.
    const int inicio = i + nome.size() + 2;
    return xml.mid(inicio, xml.indexOf(QStringLiteral("</") + nome + QLatin1Char('>'), inicio) - inicio);
}

// Reads the whole file as UTF-8 and gives an empty string when it cannot be opened, so a missing
// file shows up as a mismatch in the comparison.
QString LeArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class EventosNfeTest : public AmbienteServicosNfe {
protected:
    // The base setup must run first; only then are the parameters for (1, 1, "NFe") loaded on the
    // client object that several tests call.
    void SetUp() override
    {
        AmbienteServicosNfe::SetUp();
        dmFuncoesGerais->CarregaParamNfeRevenda(1, 1, QStringLiteral("NFe"));
    }

    // The server's cancellation with the usual arguments.
    bool Cancela(const QString &chave, QString &protocolo, const QString &tipo = QString())
    {
        // Passes the emission protocol "135000000000077", a justification padded with spaces, and
        // the fixture's fields as outputs, so every test reads descricao, status, xml and danfe
        // after the call; tipo stays empty unless an event type such as "110001" is given.
        return dmFuncoesGeraisServer->CancelaNFe(1, 1, chave, QStringLiteral("135000000000077"),
                                                 QStringLiteral("  cliente desistiu  "), QString(), QString(), 42,
                                                 descricao, protocolo, status, xml, 3, danfe, tipo, 0);
    }

    // Outputs written by Cancela and the event calls, shared by every call within one test.
    QString descricao, xml, danfe, envio;
    // Starts at -1, a value no case expects, so a status the call never wrote cannot pass.
    int status = -1;
};

TEST_F(EventosNfeTest, CancellationSavesTheReplyOnlyForTheStatusesOfARecordedCancellation)
{
    // Each case gives the reply's cStat text, the expected return, the number status must be
    // parsed to, and whether the reply is written to disk. "07000" is read as 7000, the unreadable
    // "abc" becomes 99 with a true result, and "999" makes the call return false.
    const struct {
        const char *status;
        bool resultado;
        int numero;
        bool salvo;
    } casos[] = {
        {"155", true, 155, true}, {"07000", true, 7000, true}, {"101", true, 101, true},
        {"573", true, 573, false}, {"abc", true, 99, false},   {"999", false, 999, false},
    };
    for (const auto &c : casos) {
        // The folder is emptied per case so the file count reflects only this call.
        QDir(pastaEmitidas).removeRecursively();
        RespondeEventos(Aceito(QLatin1String(c.status)));
        // Protocol and xml start with markers so the test can tell whether the call wrote them.
        QString protocolo = QStringLiteral("null");
        xml = QStringLiteral("antes");
        EXPECT_EQ(Cancela(kChaveNfe, protocolo), c.resultado) << c.status;
        EXPECT_EQ(status, c.numero) << c.status;
        // The description is expected the same in every case, the refused one included.
        EXPECT_EQ(S(descricao), "Evento registrado");
        EXPECT_EQ(ArquivosEmitidos().size(), c.salvo ? 1 : 0) << c.status;
        if (c.resultado) {
            EXPECT_EQ(S(protocolo), "135260000000001") << "a null protocol on entry takes the event's";
            EXPECT_TRUE(xml.contains(QStringLiteral("<retEvento>"))) << c.status;
        } else {
            EXPECT_EQ(S(protocolo), "null") << "a refused event leaves the outputs alone";
            EXPECT_EQ(S(xml), "antes");
        }
    }
    // One more accepted call refills the folder for the name and content checks below, since the
    // loop ended on a case that saves nothing.
    RespondeEventos(Aceito(QStringLiteral("155")));
    QString protocolo = QStringLiteral("null");
    Cancela(kChaveNfe, protocolo);
    // The saved name is the key plus "-can.xml", and its content is the reply exactly.
    EXPECT_EQ(S(ArquivosEmitidos().value(0)), S(kChaveNfe + QStringLiteral("-can.xml")));
    EXPECT_EQ(S(LeArquivo(pastaEmitidas + QLatin1Char('/') + kChaveNfe + QStringLiteral("-can.xml"))),
              "<retEvento><cStat>155</cStat></retEvento>");
    // The last recorded call is the cancellation request; its nProt carries the protocol Cancela
    // passes, and dhEvento ends in the -03:00 offset.
    const QString pedido = chamadas.back().xml;
    EXPECT_EQ(S(Elemento(pedido, QStringLiteral("nProt"))), "135000000000077") << "the emission protocol is referenced";
    EXPECT_TRUE(Elemento(pedido, QStringLiteral("dhEvento")).endsWith(QStringLiteral("-03:00")));
}

TEST_F(EventosNfeTest, GivenProtocolIsReferencedAndKept)
{
    RespondeEventos(Aceito(QStringLiteral("135")));
    QString protocolo = QStringLiteral("135999999999999");
    // With an event type the given protocol goes into nProtEvento and the output keeps it; the
    // request goes to the event address with UF code 35.
    EXPECT_TRUE(Cancela(kChaveNfe, protocolo, QStringLiteral("110001")));
    EXPECT_EQ(S(protocolo), "135999999999999");
    EXPECT_EQ(S(Elemento(chamadas.back().xml, QStringLiteral("nProtEvento"))), "135999999999999");
    EXPECT_EQ(S(chamadas.back().url), "https://hom.sp/NFEEVENTO") << "the cancellation of an event uses the event address";
    EXPECT_EQ(chamadas.back().codigoUf, 35);
}

TEST_F(EventosNfeTest, ContingencyKeyGoesToTheContingencyAddressAndTheSettingsComeBack)
{
    RespondeEventos(Aceito(QStringLiteral("135")));
    QString protocolo;
    EXPECT_TRUE(Cancela(kChaveContingencia, protocolo));
    EXPECT_EQ(S(chamadas.back().url), "https://hom.svc-an/NFECANCELAMENTO");
    // The contingency addresses are used only for that call: apl holds SP's addresses again
    // afterward, and the next call with the normal key goes to SP's cancellation address.
    EXPECT_EQ(S(apl.WsNfeCancelamento()), "https://hom.sp/NFECANCELAMENTO");
    EXPECT_EQ(S(apl.WsNfeEvento()), "https://hom.sp/NFEEVENTO");
    EXPECT_TRUE(Cancela(kChaveNfe, protocolo));
    EXPECT_EQ(S(chamadas.back().url), "https://hom.sp/NFECANCELAMENTO");
}

// Rules whose virtual-authorizer look-up fails, to see the cancellation put the settings back on a raise.
class RegrasQueFalham : public TRegrasFuncoesGeraisServer {
public:
    // Raises on every call, so any cancellation that reaches this look-up ends in EDatabaseError.
    QString TipoAutorizadorNFe(TdmFuncoesGeraisServer &, int, int) override
    {
        throw EDatabaseError(QStringLiteral("consulta falhou"));
    }
};

TEST_F(EventosNfeTest, SettingsComeBackWhenTheOrganLookUpRaises)
{
    RespondeEventos(Aceito(QStringLiteral("135")));
    RegrasQueFalham falhas;
    TRegrasFiscais regras;
    // regras points at the local falhas, so the default rules are reinstalled right after the
    // call, before the checks and before either local is destroyed.
    regras.FuncoesGeraisServer = &falhas;
    InstalaRegrasFiscais(regras);
    QString protocolo;
    EXPECT_THROW(Cancela(kChaveContingencia, protocolo), EDatabaseError);
    InstalaRegrasFiscaisPadrao();
    // Nothing may have been sent, and apl must still hold SP's addresses even though the call
    // raised.
    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(S(apl.WsNfeCancelamento()), "https://hom.sp/NFECANCELAMENTO");
    EXPECT_EQ(S(apl.WsNfeEvento()), "https://hom.sp/NFEEVENTO");
}

TEST_F(EventosNfeTest, OrganThatIsNoWholeNumberRaisesBeforeAnythingIsSent)
{
    RespondeEventos(Aceito(QStringLiteral("135")));
    // 'SP' is not a whole number, so reading the cancellation organ raises EConvertError before
    // any request is recorded.
    banco.Executa(QStringLiteral("update GER_NFE_WEBSERVICE set HOM_ORGAO_CANCEL = 'SP' where WS_UF = 'SP'"));
    QString protocolo;
    EXPECT_THROW(Cancela(kChaveNfe, protocolo), EConvertError);
    EXPECT_TRUE(chamadas.empty());
}

TEST_F(EventosNfeTest, CancellationOrganComesFromTheColumnsOrTheVirtualAuthorizer)
{
    RespondeEventos(Aceito(QStringLiteral("135")));
    const struct {
        const char *orgao;
        const char *tipoAutorizado;
        int codigoUf;
    } casos[] = {{"41", "", 41}, {"0", "SV", 90}, {"", "SV", 90}, {"0", "SR", 35}, {"", "", 35}};
    for (const auto &c : casos) {
        banco.Executa(QStringLiteral("update GER_NFE_WEBSERVICE set HOM_ORGAO_CANCEL = '%1', TIPO_AUTORIZADO = '%2' "
                                     "where WS_UF = 'SP'")
                          .arg(QLatin1String(c.orgao), QLatin1String(c.tipoAutorizado)));
        QString protocolo;
        // The return value is not checked; only the request's code and its cOrgao matter, and they
        // must agree.
        Cancela(kChaveNfe, protocolo);
        EXPECT_EQ(chamadas.back().codigoUf, c.codigoUf) << c.orgao << "/" << c.tipoAutorizado;
        EXPECT_EQ(S(Elemento(chamadas.back().xml, QStringLiteral("cOrgao"))), S(QString::number(c.codigoUf)));
    }
}

TEST_F(EventosNfeTest, NfceCancellationReturnsTheCompactedDocumentThroughTheMiddleware)
{
    // The middleware reply carries the status, the compacted document and the DANFE as separate
    // fields.
    RespondeEventos(Envelope({{"NfeStatus", QStringLiteral("135")},
                              {"NfeMotivo", QStringLiteral("ok")},
                              {"NfceXmlComp", QStringLiteral("COMPACTADO")},
                              {"NfceDanfe", QStringLiteral("DANFE")},
                              {"NfeXml", QStringLiteral("<retEvento/>")}}));
    QString protocolo;
    EXPECT_TRUE(Cancela(kChaveNfce, protocolo));
    EXPECT_EQ(S(chamadas.back().tipoServico), "MD");
    EXPECT_EQ(S(chamadas.back().urlWebService), "http://tolv/");
    EXPECT_EQ(S(xml), "COMPACTADO");
    EXPECT_EQ(S(danfe), "DANFE");
    EXPECT_TRUE(ArquivosEmitidos().isEmpty());

    // With NFC-e off the same key takes the ordinary path: service "1", xml becomes the NfeXml
    // field, danfe keeps its marker, and the reply is saved as for an NF-e.
    apl.SetUsaNFCe(false);
    danfe = QStringLiteral("intocado");
    EXPECT_TRUE(Cancela(kChaveNfce, protocolo));
    EXPECT_EQ(S(chamadas.back().tipoServico), "1");
    EXPECT_EQ(S(xml), "<retEvento/>");
    EXPECT_EQ(S(danfe), "intocado");
    EXPECT_EQ(ArquivosEmitidos().size(), 1);
}

TEST_F(EventosNfeTest, CorrectionLetterIsTrimmedAndSavedWithItsSequence)
{
    RespondeEventos(Aceito(QStringLiteral("135")));
    QString protocolo;
    QByteArray xmlEvento, xmlEnvio;
    // The justification is padded and holds a non-ASCII byte; the expected xCorrecao has both ends
    // trimmed and only ASCII letters.
    EXPECT_TRUE(dmFuncoesGerais->CartaCorrecaoNFe(1, 1, 1, kChaveNfe, "  corrige o endere\xe7o  ", 7, descricao,
                                                  protocolo, status, xmlEvento, xmlEnvio));
    // The saved name is the key followed by "01-cce.xml".
    EXPECT_EQ(S(ArquivosEmitidos().value(0)), S(kChaveNfe + QStringLiteral("01-cce.xml")));
    const ChamadaConector &c = chamadas.back();
    EXPECT_EQ(S(Elemento(c.xml, QStringLiteral("xCorrecao"))), "corrige o endereco");
    EXPECT_EQ(S(c.url), "https://hom.sp/CARTA_CORRECAO");
    EXPECT_EQ(S(Elemento(c.xml, QStringLiteral("cOrgao"))), "35") << "the state's organ when the row has none";
    EXPECT_TRUE(Elemento(c.xml, QStringLiteral("dhEvento")).endsWith(QStringLiteral("-03:00")));
    // xmlEvento is the raw reply, and xmlEnvio is the sent request encoded by CodificaCp1252.
    EXPECT_EQ(xmlEvento, QByteArray("<retEvento><cStat>135</cStat></retEvento>"));
    EXPECT_EQ(xmlEnvio, CodificaCp1252(c.xml));
    // The protocol starts empty and takes the event's protocol from the reply.
    EXPECT_EQ(S(protocolo), "135260000000001");

    // A CT-e key of an NFC-e branch goes through the middleware with the branch's own usage type.
    dmFuncoesGerais->CartaCorrecaoNFe(1, 1, 2, kChaveCte, "x", 8, descricao, protocolo, status, xmlEvento, xmlEnvio);
    EXPECT_EQ(S(chamadas.back().urlWebService), "http://tolv/");
    EXPECT_EQ(S(chamadas.back().tipoServico), "1");
}

TEST_F(EventosNfeTest, OtherEventsSaveOnTheirOwnStatusAndChooseTheirAddresses)
{
    // Each case names a method, calls it with the fixture's outputs, and gives the address its
    // request must reach.
    struct Caso {
        const char *nome;
        std::function<bool(QString &, QString &)> chama;
        const char *url;
    };
    QString protocolo;
    const QString motivo = QStringLiteral("  motivo  ");
    const std::vector<Caso> casos = {
        {"EventoNFe", [&](QString &x, QString &e) {
             return dmFuncoesGeraisServer->EventoNFe(1, 1, 1, QStringLiteral("210200"), kChaveNfe, QString(), motivo,
                                                     1, descricao, protocolo, status, x, e, 3, QStringLiteral("91"),
                                                     QString());
         }, "https://hom.sp/MANIFESTO_DEST"},
        {"EventoProrrogSuspICMS", [&](QString &x, QString &e) {
             return dmFuncoesGeraisServer->EventoProrrogSuspICMS(1, 1, 1, QStringLiteral("111500"), kChaveNfe,
                                                                 QString(), motivo, QStringLiteral("999"), 1,
                                                                 descricao, protocolo, status, x, e, 3,
                                                                 QStringLiteral("35"), QString());
         }, "https://hom.sp/NFEEVENTO"},
        {"EventoAtorInteressado", [&](QString &x, QString &e) {
             return dmFuncoesGeraisServer->EventoAtorInteressado(1, 1, 1, QStringLiteral("110150"), kChaveNfe,
                                                                 QString(), motivo, 1, descricao, protocolo, status,
                                                                 x, e, 3, QStringLiteral("91"), QString(),
                                                                 QStringLiteral("123"), QStringLiteral("1"));
         }, "https://hom.sp/MANIFESTO_DEST"},
        {"EventoCBSIBS", [&](QString &x, QString &e) {
             return dmFuncoesGeraisServer->EventoCBSIBS(1, 1, 1, QStringLiteral("112110"), kChaveNfe,
                                                        QStringLiteral("1"), QStringLiteral("https://reforma/"),
                                                        motivo, QString(), 1, descricao, protocolo, status, x, e, 3,
                                                        QStringLiteral("91"), QString(), QString(), 0, 0, 0, 0, 0,
                                                        0, 0, 0, 0, 0);
         }, "https://reforma/"},
        {"EventoECONF", [&](QString &x, QString &e) {
             return dmFuncoesGeraisServer->EventoECONF(1, 1, 1, QStringLiteral("110750"), kChaveNfe, QString(),
                                                       motivo, 1, descricao, protocolo, status, x, e, 3,
                                                       QStringLiteral("35"), QString(), QStringLiteral("01"),
                                                       QStringLiteral("0"), QString(), QString(), QString(),
                                                       QString(), QString(), QString(), QString(), 10.0, 46000);
         }, "https://hom.sp/NFEEVENTO"},
    };
    // Each event runs once with reply status 135 and once with 128.
    for (const char *statusResposta : {"135", "128"}) {
        for (const auto &c : casos) {
            QDir(pastaEmitidas).removeRecursively();
            RespondeEventos(Aceito(QLatin1String(statusResposta)));
            QString x, e;
            EXPECT_TRUE(c.chama(x, e)) << c.nome;
            EXPECT_EQ(S(chamadas.back().url), c.url) << c.nome;
            // EventoNFe saves on 135 and the other four save on 128. With 135 and "EventoNFe" the
            // comparison is true == true, so a file is expected; with 128 and "EventoECONF" it is
            // false == false, also expected; the two mixed cases expect no file.
            const bool salva = (QLatin1String(statusResposta) == QLatin1String("135")) ==
                               (QLatin1String(c.nome) == QLatin1String("EventoNFe"));
            // The expected name is the key followed by "01-eve.xml"; joining the list lets any
            // extra file show in the failure message.
            EXPECT_EQ(S(ArquivosEmitidos().join(QLatin1Char(','))),
                      salva ? S(kChaveNfe + QStringLiteral("01-eve.xml")) : std::string())
                << c.nome << " " << statusResposta;
        }
    }

    // Without a manifestation address the manifestation goes to the event address; an EPEC always does.
    apl.SetWsNfeManifestoDest(QString());
    RespondeEventos(Aceito(QStringLiteral("135")));
    QString x, e;
    dmFuncoesGeraisServer->EventoNFe(1, 1, 1, QStringLiteral("210200"), kChaveNfe, QString(), motivo, 1, descricao,
                                     protocolo, status, x, e, 3, QString(), QString());
    EXPECT_EQ(S(chamadas.back().url), "https://hom.sp/NFEEVENTO");
    apl.SetWsNfeManifestoDest(QStringLiteral("https://manifesto"));
    dmFuncoesGeraisServer->EventoNFe(1, 1, 1, QStringLiteral("110140"), kChaveNfe, QString(), motivo, 1, descricao,
                                     protocolo, status, x, e, 3, QString(), QString());
    EXPECT_EQ(S(chamadas.back().url), "https://hom.sp/NFEEVENTO");
}

TEST_F(EventosNfeTest, NfceSwitchesOfTheInterestedActorAndTheTaxReformEvent)
{
    RespondeEventos(Aceito(QStringLiteral("128")));
    QString protocolo, x, e;
    // Sends the interested-actor event for a given key, with the 128 reply set above.
    const auto ator = [&](const QString &chave) {
        return dmFuncoesGeraisServer->EventoAtorInteressado(1, 1, 1, QStringLiteral("110150"), chave, QString(),
                                                            QString(), 1, descricao, protocolo, status, x, e, 3,
                                                            QString(), QString(), QStringLiteral("123"),
                                                            QStringLiteral("0"));
    };
    ator(kChaveNfce);
    EXPECT_EQ(S(chamadas.back().tipoServico), "MD");
    EXPECT_EQ(S(chamadas.back().urlWebService), "http://tolv/");
    ator(kChaveSat);
    EXPECT_EQ(S(chamadas.back().tipoServico), "1") << "a SAT key keeps the branch's settings";
    EXPECT_EQ(S(chamadas.back().urlWebService), "http://integra/");

    // Even with an NFC-e key, the tax reform event keeps the branch's integration address and
    // sends to the URL it is given.
    dmFuncoesGeraisServer->EventoCBSIBS(1, 1, 1, QStringLiteral("112110"), kChaveNfce, QStringLiteral("1"),
                                        QStringLiteral("https://reforma/"), QString(), QString(), 1, descricao,
                                        protocolo, status, x, e, 3, QStringLiteral("91"), QString(), QString(), 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(S(chamadas.back().url), "https://reforma/");
    EXPECT_EQ(S(chamadas.back().urlWebService), "http://integra/") << "never the middleware";
}

TEST_F(EventosNfeTest, ClientFormsAddOrganAndTimeZone)
{
    RespondeEventos(Aceito(QStringLiteral("128")));
    QString protocolo;
    QByteArray x, e;
    // The client object's version puts "91" into cOrgao when no organ is passed.
    dmFuncoesGerais->EventoCBSIBS(1, 1, 1, QStringLiteral("112110"), kChaveNfe, QStringLiteral("1"),
                                  QStringLiteral("https://reforma/"), QString(), QString(), 1, descricao, protocolo,
                                  status, x, e, QString(), QString(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(S(Elemento(chamadas.back().xml, QStringLiteral("cOrgao"))), "91");

    // Branch 2 has no time zone of its own: the machine's (180 minutes) is used; the interested actor always
    // lets the event read the machine's zone.
    DefineFonteFusoHorario([] { return std::optional<int>(120); });
    dmFuncoesGerais->EventoNFe(1, 2, 1, QStringLiteral("210210"), kChaveNfe, QString(), "ci\xeancia", 1, descricao,
                               protocolo, status, x, e, QString());
    EXPECT_TRUE(Elemento(chamadas.back().xml, QStringLiteral("dhEvento")).endsWith(QStringLiteral("-02:00")));
    dmFuncoesGerais->EventoNFe(1, 1, 1, QStringLiteral("210210"), kChaveNfe, QString(), "x", 1, descricao, protocolo,
                               status, x, e, QString());
    EXPECT_TRUE(Elemento(chamadas.back().xml, QStringLiteral("dhEvento")).endsWith(QStringLiteral("-03:00")))
        << "branch 1 has its own zone (3 hours)";
    // Branch 1 again, yet the interested actor gives -02:00, the machine's offset rather than the
    // branch's -03:00.
    dmFuncoesGerais->EventoAtorInteressado(1, 1, 1, QStringLiteral("110150"), kChaveNfe, QString(), QString(), 1,
                                           descricao, protocolo, status, x, e, 5, QStringLiteral("12"), QString(),
                                           QStringLiteral("123"), QStringLiteral("0"));
    EXPECT_TRUE(Elemento(chamadas.back().xml, QStringLiteral("dhEvento")).endsWith(QStringLiteral("-02:00")));

    // The manifestation organ of the branch's row; "0" passes unchanged; empty takes the state's.
    banco.Executa(QStringLiteral("update GER_NFE_WEBSERVICE set HOM_ORGAO_MANDEST = '0' where WS_UF = 'SP'"));
    // With HOM_ORGAO_MANDEST set to "0", the request still carries 35.
    dmFuncoesGerais->EventoNFe(1, 1, 1, QStringLiteral("210210"), kChaveNfe, QString(), "x", 1, descricao, protocolo,
                               status, x, e, QString());
    EXPECT_EQ(S(Elemento(chamadas.back().xml, QStringLiteral("cOrgao"))), "35")
        << "\"0\" reaches the event object, which then derives the organ";
}

TEST_F(EventosNfeTest, OrganOfTheClientPrefersTheCorrectionLetterColumnsWhenThatAddressIsSet)
{
    // Distinct organs per environment and address kind show which column is read: environment 2
    // reads the HOM_ columns and 1 reads the PRO_ ones, and a set correction-letter address picks
    // CCORRECAO over EVENTO.
    banco.Executa(QStringLiteral("update GER_NFE_WEBSERVICE set HOM_ORGAO_EVENTO = '11', HOM_ORGAO_CCORRECAO = '22', "
                                 "PRO_ORGAO_EVENTO = '33', PRO_ORGAO_CCORRECAO = '44' where WS_UF = 'SP'"));
    const struct {
        int ambiente;
        bool carta;
        const char *orgao;
    } casos[] = {{2, true, "22"}, {2, false, "11"}, {1, true, "44"}, {1, false, "33"}};
    for (const auto &c : casos) {
        apl.SetNfeAmbiente(c.ambiente);
        apl.SetWsNfeCartaCorrecao(c.carta ? QStringLiteral("https://carta") : QString());
        QString orgao;
        dmFuncoesGerais->BuscaOrgaoEventoNFe(1, 1, orgao);
        EXPECT_EQ(S(orgao), c.orgao) << c.ambiente << c.carta;
    }
    // "0" in the production correction-letter column with authorizer type "SV" gives 91.
    banco.Executa(QStringLiteral("update GER_NFE_WEBSERVICE set PRO_ORGAO_CCORRECAO = '0', TIPO_AUTORIZADO = 'SV' "
                                 "where WS_UF = 'SP'"));
    apl.SetNfeAmbiente(1);
    apl.SetWsNfeCartaCorrecao(QStringLiteral("https://carta"));
    QString orgao;
    dmFuncoesGerais->BuscaOrgaoEventoNFe(1, 1, orgao);
    EXPECT_EQ(S(orgao), "91");
    dmFuncoesGerais->BuscaOrgaoEventoNFe(1, 9, orgao);
    EXPECT_EQ(S(orgao), "35") << "a branch without a row ends in the state's organ";
}

TEST_F(EventosNfeTest, ReplyThatCannotBeKeptLeavesTheResultAndAnErrorRow)
{
    // A plain file takes the place of the output folder, so writing the reply under it fails.
    QFile bloqueio(pasta.path() + QStringLiteral("/arquivo"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    apl.SetPathNfeEmitida(bloqueio.fileName());
    RespondeEventos(Aceito(QStringLiteral("135")));
    QString protocolo, x, e;
    // The event still returns true with status 135: the failed save becomes exactly one
    // GER_LOG_ERRO row naming the key and the path.
    EXPECT_TRUE(dmFuncoesGeraisServer->EventoNFe(1, 1, 3, QStringLiteral("210210"), kChaveNfe, QString(), QString(),
                                                 1, descricao, protocolo, status, x, e, 3, QString(), QString()));
    EXPECT_EQ(status, 135);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO"),
                          QStringLiteral("MENSAGEM containing '%1' and MENSAGEM containing '%2'")
                              .arg(kChaveNfe, bloqueio.fileName())),
              1);

    // A key that is not 44 digits names no file.
    apl.SetPathNfeEmitida(pastaEmitidas);
    // A key with path separators and fewer than 44 digits yields no file in the folder, and none
    // at pasta's root named from it.
    dmFuncoesGeraisServer->EventoNFe(1, 1, 3, QStringLiteral("210210"), QStringLiteral("../../fora"), QString(),
                                     QString(), 1, descricao, protocolo, status, x, e, 3, QString(), QString());
    EXPECT_EQ(status, 135);
    EXPECT_TRUE(ArquivosEmitidos().isEmpty());
    EXPECT_FALSE(QFile::exists(pasta.path() + QStringLiteral("/fora03-eve.xml")));
}

} // namespace
