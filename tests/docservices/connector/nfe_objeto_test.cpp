/*
 * Drives the connector-backed document classes (service status, NF-e query, distribution, CT-e
 * distribution, events, number voiding, MFE sale start and reconciliation) against the reply
 * envelopes the swapped connector can return. Each test installs lambdas on ConectorTrocado's
 * members, runs a class's Executa or a free helper, and checks where NfeStatus, NfeCStat,
 * NfeMotivo, NfeXMotivo, NfeDetalhe and the CDATA sections land among Status, Motivo, Detalhe and
 * the XML getters. Shared fixtures are two access keys, a compacted query document and a table of
 * envelope shapes that one test walks.
 */
#include "docservices/connector/evento.h"
#include "docservices/connector/inutiliza_nfe.h"
#include "docservices/connector/servicos_consulta.h"
#include "platform/core/exception.h"
#include "tests/support/conector_teste.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// The two keys differ only in the model digits, 65 here and 55 below. The cases show the
// NfceXmlComp document is read only for the 65 key.
const QString kChaveNfce = QStringLiteral("35260112345678000195650010000001001000000107");
const QString kChaveNfe = QStringLiteral("35260112345678000195550010000001001000000107");
// Once decompressed, its cStat, xMotivo and nProt are expected to override the envelope's own
// values.
const QString kDocumentoNfce =
    QStringLiteral("<retConsSitNFe><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                   "<protNFe><infProt><nProt>135260000000555</nProt></infProt></protNFe></retConsSitNFe>");

// Every envelope the connector may hand back, and what the reader makes of it.
struct CasoEnvelope {
    const char *nome;
    std::function<QString()> resposta; // raises to play a failing connector
    const char *status;
    const char *motivo;
    const char *detalhe;
    // Expected XmlRetorno and XmlEnvio are the NfeXml and NfeEnv texts with their CDATA wrapper
    // removed, or a null QString when the envelope lacks them.
    QString xmlRetorno;
    QString xmlEnvio;
};

// A throwing connector gives status 9000. The motive is the module failure text, then ']: ' and
// the exception message, and the detail is the message alone. The second case expects a message
// holding ']]>' and a closing tag to come back unchanged.
const CasoEnvelope kEnvelopes[] = {
    {"conector que falha", []() -> QString { throw Exception(QStringLiteral("boom")); }, "9000",
     "Erro ao executar módulo [VornDmsNfeCon]]: boom", "boom", QString(), QString()},
    {"falha cuja mensagem fecha CDATA", []() -> QString { throw Exception(QStringLiteral("a]]>b</NfeDetalhe>")); },
     "9000", "Erro ao executar módulo [VornDmsNfeCon]]: a]]>b</NfeDetalhe>", "a]]>b</NfeDetalhe>", QString(),
     QString()},
    {"0000 com NfeCStat",
     [] {
         // With NfeStatus 0000, a non-empty NfeCStat and NfeXMotivo become status and motive.
         return Envelope({{"NfeStatus", "0000"}, {"NfeMotivo", "Processado"}, {"NfeCStat", "107"},
                          {"NfeXMotivo", "Servico em Operacao"}, {"NfeXml", "<![CDATA[<retConsStatServ/>]]>"},
                          {"NfeEnv", "<![CDATA[<consStatServ/>]]>"}});
     },
     "107", "Servico em Operacao", "", QStringLiteral("<retConsStatServ/>"), QStringLiteral("<consStatServ/>")},
    {"0000 sem NfeCStat",
     [] {
         // An empty NfeCStat falls back to NfeStatus and NfeMotivo.
         return Envelope({{"NfeStatus", "0000"}, {"NfeMotivo", "Processado"}, {"NfeCStat", ""}, {"NfeXMotivo", ""}});
     },
     "0000", "Processado", "", QString(), QString()},
    {"sem NfeStatus", [] { return Envelope({{"NfeMotivo", "Sem status"}}); }, "", "Sem status", "", QString(),
     QString()},
    {"NFC-e compactada que descompacta",
     [] {
         // The decompressed document's 100 and its motive replace the envelope's 999 'Nao lido',
         // while XmlRetorno still comes from NfeXml.
         return Envelope({{"NfeStatus", "0000"}, {"NfeMotivo", "Processado"}, {"NfeChave", kChaveNfce},
                          {"NfeCStat", "999"}, {"NfeXMotivo", "Nao lido"},
                          {"NfceXmlComp", "<![CDATA[" + CompactaBase64GZip(kDocumentoNfce.toUtf8()) + "]]>"},
                          {"NfeXml", "<![CDATA[<nfeProc/>]]>"}});
     },
     "100", "Autorizado o uso da NF-e", "", QStringLiteral("<nfeProc/>"), QString()},
    {"NFC-e compactada que nao descompacta",
     [] {
         // When the compacted text is not gzip, status and motive are read from the NfeXml
         // document instead.
         return Envelope({{"NfeStatus", "0000"}, {"NfeMotivo", "Processado"}, {"NfeChave", kChaveNfce},
                          {"NfceXmlComp", "<![CDATA[isto nao e gzip]]>"},
                          {"NfeXml", "<![CDATA[<ret><cStat>217</cStat><xMotivo>Nao consta</xMotivo></ret>]]>"}});
     },
     "217", "Nao consta", "", QStringLiteral("<ret><cStat>217</cStat><xMotivo>Nao consta</xMotivo></ret>"),
     QString()},
    {"NF-e compactada le o proprio envelope",
     [] {
         // With the model 55 key the compacted field is skipped and the envelope's own 135 is
         // kept.
         return Envelope({{"NfeStatus", "0000"}, {"NfeMotivo", "Processado"}, {"NfeChave", kChaveNfe},
                          {"NfeCStat", "135"}, {"NfeXMotivo", "Evento registrado"},
                          {"NfceXmlComp", "<![CDATA[H4sIAAAA]]>"}});
     },
     "135", "Evento registrado", "", QString(), QString()},
    {"marcadores em qualquer caixa",
     [] {
         // CDATA markers match in any letter case. With status 9000 the motive is NfeMotivo, then
         // ']: ', then the detail.
         return Envelope({{"NfeStatus", "9000"}, {"NfeMotivo", "Falhou"}, {"NfeDetalhe", "<![cdata[detalhe]]>"},
                          {"NfeXml", "<![CData[<a/>]]>"}});
     },
     "9000", "Falhou]: detalhe", "detalhe", QStringLiteral("<a/>"), QString()},
    {"CDATA do proprio documento sobrevive",
     [] {
         // The split form ']]]]><![CDATA[>' carries a literal ']]>' inside a CDATA section, so the
         // document's own nested CDATA comes out whole.
         return Envelope({{"NfeStatus", "0000"}, {"NfeMotivo", "Processado"}, {"NfeCStat", "100"},
                          {"NfeXMotivo", "Autorizado"},
                          {"NfeXml", "<![CDATA[<nfeProc><qrCode><![CDATA[https://qr?p=1|2]]]]><![CDATA[></qrCode>"
                                     "</nfeProc>]]>"}});
     },
     "100", "Autorizado", "", QStringLiteral("<nfeProc><qrCode><![CDATA[https://qr?p=1|2]]></qrCode></nfeProc>"),
     QString()},
};

TEST(EnvelopeConector, ReadsEveryEnvelopeShape)
{
    for (const CasoEnvelope &caso : kEnvelopes) {
        SCOPED_TRACE(caso.nome);
        ConectorTrocado conector;
        conector->ConsultaStatus = [&caso](QString &r, auto &&...) { r = caso.resposta(); };
        // A fresh TConsultaServico per case, run with no fields set, so only the envelope decides
        // what it reports.
        TConsultaServico servico;
        servico.Executa();
        EXPECT_EQ(S(servico.Status()), caso.status);
        EXPECT_EQ(S(servico.Motivo()), caso.motivo);
        EXPECT_EQ(S(servico.Detalhe()), caso.detalhe);
        EXPECT_EQ(S(servico.XmlRetorno()), S(caso.xmlRetorno));
        EXPECT_EQ(S(servico.XmlEnvio()), S(caso.xmlEnvio));
    }
}

TEST(EnvelopeConector, FailureEnvelopeIsTheModuleTemplate)
{
    // The failure envelope is fixed text: an ISO-8859-1 declaration, two spaces before each child,
    // and only the detail wrapped in CDATA.
    EXPECT_EQ(S(EnvelopeFalhaModulo(QStringLiteral("9000"), kMotivoFalhaConector, QStringLiteral("boom"))),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><VornDmNfeRet>  <NfeStatus>9000</NfeStatus>  "
              "<NfeMotivo>Erro ao executar módulo [VornDmsNfeCon]</NfeMotivo>  "
              "<NfeDetalhe><![CDATA[boom]]></NfeDetalhe></VornDmNfeRet>");
}

TEST(EnvelopeConector, LimpaCDATAUnwrapsOnlyTheEnvelopeSections)
{
    const struct {
        const char *entrada;
        const char *saida;
    } casos[] = {
        {"<![CDATA[abc]]>", "abc"},
        {"<![cdata[abc]]>", "abc"},
        {"<![CdAtA[a b]]>", "a b"},
        {"sem marcador", "sem marcador"},
        {"", ""},
        {"<![CDATA[x]]]]><![CDATA[>y]]>", "x]]>y"},
        {"<![CDATA[<a><![CDATA[q]]]]><![CDATA[></a>]]>", "<a><![CDATA[q]]></a>"},
        {"<![CDATA[sem fim", "sem fim"},
    };
    // Worked case: '<![CDATA[x]]]]><![CDATA[>y]]>' is two sections, 'x]]' and '>y', joined into
    // 'x]]>y'. Text without a marker passes as is, and an opening marker with no end only loses
    // the marker.
    for (const auto &c : casos)
        EXPECT_EQ(S(LimpaCDATA(QString::fromUtf8(c.entrada))), c.saida) << c.entrada;
}

TEST(EnvelopeConector, CnpjIsZeroFilledToFourteen)
{
    const struct {
        const char *entrada;
        const char *guardado;
    } casos[] = {
        {"123", "00000000000123"},
        {"1234567890123456", "12345678901234"},
        {"", "00000000000000"},
        {"12345678000195", "12345678000195"},
    };
    // SetCnpj pads shorter input with leading zeros to 14 digits, so '123' becomes
    // '00000000000123' and empty becomes fourteen zeros; longer input keeps only its first 14.
    for (const auto &c : casos) {
        TConsultaServico servico;
        servico.SetCnpj(QString::fromLatin1(c.entrada));
        EXPECT_EQ(S(servico.Cnpj()), c.guardado) << c.entrada;
    }
}

// The success rule of each class over the same replies.
struct CasoSucesso {
    const char *nome;
    QString envelope;
    bool consulta, servico, distribuicao, cte, evento, inutilizacao;
};

TEST(EnvelopeConector, EachClassAnswersByItsSuccessRule)
{
    // Columns follow CasoSucesso's order. TConsultaServico succeeds only when NfeCStat is 107. The
    // other classes accept any NfeStatus but 9000, including M9999 and a missing one, and every
    // class fails on NfeCStat 999.
    const CasoSucesso casos[] = {
        {"107", Envelope({{"NfeStatus", "0000"}, {"NfeCStat", "107"}}), true, true, true, true, true, true},
        {"0000 sem NfeCStat", Envelope({{"NfeStatus", "0000"}}), true, false, true, true, true, true},
        {"M9999", Envelope({{"NfeStatus", "M9999"}}), true, false, true, true, true, true},
        {"9000", Envelope({{"NfeStatus", "9000"}}), false, false, false, false, false, false},
        {"rejeicao 999 da autoridade", Envelope({{"NfeStatus", "0000"}, {"NfeCStat", "999"}}), false, false, false,
         false, false, false},
        {"sem NfeStatus", Envelope({{"NfeMotivo", "x"}}), true, false, true, true, true, true},
    };
    for (const CasoSucesso &c : casos) {
        SCOPED_TRACE(c.nome);
        ConectorTrocado conector;
        // One lambda serves all six connector members; 'auto &&...' lets it take each member's own
        // argument list.
        const auto responde = [&c](QString &r, auto &&...) { r = c.envelope; };
        conector->ConsultaNfe = responde;
        conector->ConsultaStatus = responde;
        conector->DistribuicaoNFe = responde;
        conector->DistribuicaoCTe = responde;
        conector->EventoNfe = responde;
        conector->InutilizaNfe = responde;
        EXPECT_EQ(TConsultaNFe().Executa(), c.consulta);
        EXPECT_EQ(TConsultaServico().Executa(), c.servico);
        EXPECT_EQ(TDistribuicaoDFe().Executa(), c.distribuicao);
        EXPECT_EQ(TDistribuicaoCTe().Executa(), c.cte);
        TEvento evento;
        evento.SetTipoEvento(QStringLiteral("210210"));
        evento.SetFusoLocal(3);
        EXPECT_EQ(evento.Executa(), c.evento);
        EXPECT_EQ(TInutilizaNfe().Executa(), c.inutilizacao);
    }
}

TEST(EnvelopeConector, DomeNullIsNothingButOtherCaseIsParsed)
{
    const struct {
        const char *nome;
        std::function<QString()> resposta;
        bool resultado;
        const char *status;
        const char *motivo;
    } casos[] = {
        {"null", [] { return QStringLiteral("null"); }, false, "", ""},
        {"NULL", [] { return QStringLiteral("NULL"); }, true, "", ""},
        {"envelope", [] { return Envelope({{"NfeStatus", "0000"}, {"NfeCStat", "138"}}); }, true, "138", ""},
        {"falha", []() -> QString { throw Exception(QStringLiteral("boom")); }, false, "9000",
         "Erro ao executar módulo DOME [VornDmsNfeCon]]: boom"},
    };
    // Only the lowercase text 'null' makes ExecutaDome return false with nothing parsed. 'NULL'
    // returns true with an empty status, and a failure motive carries 'DOME' in the module text.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ConectorTrocado conector;
        QStringList recebidos;
        conector->DistribuicaoDome = [&](QString &r, int empresa, int revenda, const QString &url,
                                         const QString &tipo, const QString &cnpj, const QString &json) {
            recebidos << QString::number(empresa) << QString::number(revenda) << url << tipo << cnpj << json;
            r = c.resposta();
        };
        // ExecutaDome hands company, branch, URL, service type, CNPJ and JSON body to the
        // connector as its six arguments, in that order.
        TDistribuicaoDFe dome;
        dome.SetDomeEmpresa(1);
        dome.SetDomeRevenda(2);
        dome.SetUrlWebService(QStringLiteral("http://dome"));
        dome.SetTipoServico(QStringLiteral("MI"));
        dome.SetCnpj(QStringLiteral("123"));
        dome.SetDomeCorpoJson(QStringLiteral("{\"a\":1}"));
        EXPECT_EQ(dome.ExecutaDome(), c.resultado);
        EXPECT_EQ(S(dome.Status()), c.status);
        EXPECT_EQ(S(dome.Motivo()), c.motivo);
        // The CNPJ is zero-filled to 14 digits before it reaches the connector; the other
        // arguments pass as set.
        EXPECT_EQ(recebidos, (QStringList{"1", "2", "http://dome", "MI", "00000000000123", "{\"a\":1}"}));
    }
}

TEST(EnvelopeConector, MfeStartKeepsIdsOnFailureAndReportsTheText)
{
    {
        ConectorTrocado conector;
        conector->IniciaVendaTolvSat = [](QString &, auto &&...) { throw Exception(QStringLiteral("boom")); };
        TIniciaVendaTolvSat venda;
        // On a throwing connector XmlRetorno holds the module failure text without the exception
        // message.
        EXPECT_FALSE(venda.Executa());
        EXPECT_EQ(S(venda.XmlRetorno()), "Erro ao executar módulo [VornDmsNfeCon]");
        EXPECT_TRUE(venda.IdPagamento().isEmpty());
        EXPECT_TRUE(venda.IdReferenciaClient().isEmpty());

        TIniciaVendaTolvSat comIds;
        comIds.SetIdPagamento(QStringLiteral("p-antes"));
        comIds.SetIdReferenciaClient(QStringLiteral("r-antes"));
        // The same throwing connector still yields true here. The ids set before the call survive
        // the failure, and with no ids the result above was false.
        EXPECT_TRUE(comIds.Executa()); // the ids it already held
        EXPECT_EQ(S(comIds.IdPagamento()), "p-antes");
        EXPECT_EQ(S(comIds.IdReferenciaClient()), "r-antes");
    }
    ConectorTrocado conector;
    QString cnpjRecebido;
    double base = 0, total = 0;
    // The last two reference parameters are out-parameters that the class reads back as the
    // payment and client reference ids.
    conector->IniciaVendaTolvSat = [&](QString &r, const QString &, const QString &, const QString &,
                                       const QString &, const QString &cnpj, double icms, double valor,
                                       const QString &, const QString &, const QString &, const QString &,
                                       const QString &, QString &idPag, QString &idRef) {
        cnpjRecebido = cnpj;
        base = icms;
        total = valor;
        r = QStringLiteral("{\"ok\":true}");
        idPag = QStringLiteral("pag-1");
        idRef = QStringLiteral("ref-1");
    };
    TIniciaVendaTolvSat venda;
    venda.SetCnpj(QStringLiteral("123"));
    venda.SetIcmsBase(10.5);
    venda.SetValorTotalVenda(99.9);
    EXPECT_TRUE(venda.Executa());
    // Unlike the envelope classes, this class sends its CNPJ as given, without zero-filling, along
    // with the ICMS base and the sale total.
    EXPECT_EQ(S(cnpjRecebido), "123"); // this class's CNPJ goes unchanged
    EXPECT_DOUBLE_EQ(base, 10.5);
    EXPECT_DOUBLE_EQ(total, 99.9);
    EXPECT_EQ(S(venda.IdPagamento()), "pag-1");
    // Ids written by the connector replace the class's ids, and the raw reply text becomes
    // XmlRetorno.
    EXPECT_EQ(S(venda.IdReferenciaClient()), "ref-1");
    EXPECT_EQ(S(venda.XmlRetorno()), "{\"ok\":true}");
}

TEST(EnvelopeConector, MfeReconciliationSucceedsOnAReturnedText)
{
    const struct {
        const char *nome;
        std::function<QString()> saida;
        bool resultado;
        const char *xmlRetorno;
    } casos[] = {
        {"texto", [] { return QStringLiteral("[{\"idPagamento\":\"1\"}]"); }, true, "bruto"},
        {"vazio", [] { return QString(); }, false, "bruto"},
        {"falha", []() -> QString { throw Exception(QStringLiteral("boom")); }, false,
         "Erro ao executar módulo [VornDmsNfeCon]"},
    };
    // Reconciliation succeeds only when the connector fills the output text. XmlRetorno is the raw
    // reply either way, or the bare module failure text when the connector throws.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ConectorTrocado conector;
        QString chaveRecebida;
        conector->ConciliarCFeMFE = [&](QString &r, const QString &, const QString &chave, QString &saida) {
            chaveRecebida = chave;
            saida = c.saida();
            r = QStringLiteral("bruto");
        };
        TConciliarCFeMFE conciliar;
        conciliar.SetChave(kChaveNfe);
        EXPECT_EQ(conciliar.Executa(), c.resultado);
        EXPECT_EQ(S(conciliar.XmlRetorno()), c.xmlRetorno);
        EXPECT_EQ(chaveRecebida, kChaveNfe);
    }
}

TEST(EnvelopeConector, InternetCheckIsTrueOnlyForUpperCaseS)
{
    const struct {
        const char *nome;
        std::function<QString()> resposta;
        bool resultado;
        const char *erro;
    } casos[] = {
        {"S", [] { return QStringLiteral("S"); }, true, ""},
        {"s", [] { return QStringLiteral("s"); }, false, ""},
        {"N", [] { return QStringLiteral("N"); }, false, ""},
        {"falha", []() -> QString { throw Exception(QStringLiteral("boom")); }, false,
         "Erro ao executar módulo [VornDmsNfeCon]: boom"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ConectorTrocado conector;
        // Only the exact uppercase 'S' counts as access. erro is overwritten in every case: it is
        // emptied on any answer, and set to the failure text with the message when the connector
        // throws.
        conector->AcessoInternet = [&c](QString &r, const QString &, const QString &) { r = c.resposta(); };
        QString erro = QStringLiteral("anterior");
        EXPECT_EQ(VerificaAcessoInternet(QStringLiteral("MI"), QStringLiteral("http://x"), erro), c.resultado);
        EXPECT_EQ(S(erro), c.erro);
    }
}

TEST(ConsultaNFe, ReadsKeyProtocolDanfeAndProcessingTime)
{
    ConectorTrocado conector;
    QString chavePedida;
    QString envelope;
    conector->ConsultaNfe = [&](QString &r, const QString &, const QString &, const QString &, int, int,
                                const QString &, const QString &, const QString &, const QString &,
                                const QString &chave) {
        chavePedida = chave;
        r = envelope;
    };
    // NfeChave replaces the key that was asked for. The '-03:00' suffix is not applied, so the
    // processing time keeps its clock reading of 10:20:30.
    envelope = Envelope({{"NfeStatus", "0000"}, {"NfeCStat", "100"}, {"NfeXMotivo", "Autorizado"},
                         {"NfeProtocolo", "135260000000001"}, {"NfeChave", kChaveNfe},
                         {"NfeDtHrProcessamento", "2026-01-10T10:20:30-03:00"},
                         {"NfceDanfe", "<![CDATA[danfe]]>"}, {"NfceUrl", "<![CDATA[https://nfce?p=1]]>"}});
    TConsultaNFe consulta;
    // The key set here is what goes to the connector as its last argument.
    consulta.SetChaveNfe(QStringLiteral("pedida"));
    EXPECT_TRUE(consulta.Executa());
    EXPECT_EQ(S(chavePedida), "pedida");
    EXPECT_EQ(S(consulta.ChaveNfe()), S(kChaveNfe));
    EXPECT_EQ(S(consulta.Protocolo()), "135260000000001");
    EXPECT_EQ(S(consulta.Danfe()), "danfe");
    EXPECT_EQ(S(consulta.UrlDanfe()), "https://nfce?p=1");
    EXPECT_EQ(FromDateTime(consulta.DtHrProcessamento()), QDateTime(QDate(2026, 1, 10), QTime(10, 20, 30)));

    // No key, no processing time: the key empties and the time is now.
    envelope = Envelope({{"NfeStatus", "0000"}, {"NfeCStat", "217"}});
    // Without NfeChave the key set beforehand is cleared. Without NfeDtHrProcessamento the time is
    // the clock at Executa, checked within a second either side.
    TConsultaNFe semChave;
    semChave.SetChaveNfe(kChaveNfe);
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    semChave.Executa();
    const QDateTime depois = QDateTime::currentDateTime().addSecs(1);
    EXPECT_TRUE(semChave.ChaveNfe().isEmpty());
    EXPECT_GE(FromDateTime(semChave.DtHrProcessamento()), antes);
    EXPECT_LE(FromDateTime(semChave.DtHrProcessamento()), depois);

    // A compacted document without nProt empties the protocol the envelope gave.
    envelope = Envelope({{"NfeStatus", "0000"}, {"NfeChave", kChaveNfce}, {"NfeProtocolo", "135260000000001"},
                         {"NfceXmlComp", CompactaBase64GZip("<ret><cStat>100</cStat></ret>")}});
    // The NFC-e key makes the compacted document the source. With no nProt the envelope's protocol
    // is dropped, and the document's cStat 100 becomes the status.
    TConsultaNFe semProt;
    semProt.Executa();
    EXPECT_TRUE(semProt.Protocolo().isEmpty());
    EXPECT_EQ(S(semProt.Status()), "100");

    // Here the decompressed nProt 135260000000555 overrides the envelope's '1'.
    envelope = Envelope({{"NfeStatus", "0000"}, {"NfeChave", kChaveNfce}, {"NfeProtocolo", "1"},
                         {"NfceXmlComp", CompactaBase64GZip(kDocumentoNfce.toUtf8())}});
    TConsultaNFe comProt;
    comProt.Executa();
    EXPECT_EQ(S(comProt.Protocolo()), "135260000000555");
}

TEST(ConsultaNFe, StatusQueryHandsBackStatusAndMotiveOfEveryOutcome)
{
    const struct {
        const char *nome;
        std::function<QString()> resposta;
        const char *status;
        const char *motivo;
    } casos[] = {
        {"em operacao",
         [] { return Envelope({{"NfeStatus", "0000"}, {"NfeCStat", "107"}, {"NfeXMotivo", "Servico em Operacao"}}); },
         "107", "Servico em Operacao"},
        {"falha", []() -> QString { throw Exception(QStringLiteral("boom")); }, "9000",
         "Erro ao executar módulo [VornDmsNfeCon]]: boom"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ConectorTrocado conector;
        QStringList recebidos;
        // The recorded order shows how ConsultaStatusServico maps its arguments: version, then the
        // service type passed tenth ('1'), the web service URL passed fifth, environment 2, UF 35,
        // and the status URL passed second. Serial, certificate path and password follow, and the
        // CNPJ '123' is not passed on.
        conector->ConsultaStatus = [&](QString &r, const QString &versao, const QString &tipo, const QString &url,
                                       int ambiente, int uf, const QString &urlStatus, const QString &serial,
                                       const QString &caminho, const QString &senha) {
            recebidos << versao << tipo << url << QString::number(ambiente) << QString::number(uf) << urlStatus
                      << serial << caminho << senha;
            r = c.resposta();
        };
        // Status and motive are out-parameters; their prior values 'x' and 'y' are replaced in
        // both outcomes.
        QString status = QStringLiteral("x"), motivo = QStringLiteral("y");
        ConsultaStatusServico(QStringLiteral("4.00"), QStringLiteral("https://status"), 2, 35,
                              QStringLiteral("https://ws"), QStringLiteral("123"), QStringLiteral("serial"),
                              QStringLiteral("/a1.pfx"), QStringLiteral("senha"), QStringLiteral("1"), status, motivo);
        EXPECT_EQ(S(status), c.status);
        EXPECT_EQ(S(motivo), c.motivo);
        EXPECT_EQ(recebidos, (QStringList{"4.00", "1", "https://ws", "2", "35", "https://status", "serial",
                                          "/a1.pfx", "senha"}));
    }
}

} // namespace
