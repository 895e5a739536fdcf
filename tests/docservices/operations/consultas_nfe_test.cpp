/*
 * Tests of the NF-e query services over AmbienteServicosNfe: InutilizaNFE requests, access-key
 * validation against the authority, MFE conciliation of payment ids into FAT_OPERACAO_CONDICAO,
 * and routing of the protocol query by key model. Each fixture swaps one connector call for a
 * lambda that records its arguments and answers a reply the test prepares. Tests can thus check
 * both the outputs and where each request went. dialogos collects the messages shown, and apl
 * holds the branch settings loaded along the way.
 */
#include "nfe/chave_acesso.h"
#include "tests/docservices/operations/apoio_servicos_nfe.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// A key of model 55 from SP with its right check digit, or with the next digit when errada.
QString ChaveSp(bool errada = false)
{
    // The first 43 digits of kChaveNfe, with its check digit recomputed by CalculaDigitoModulo11
    // (weights up to 9).
    const QString base = kChaveNfe.left(43);
    QString digito = CalculaDigitoModulo11(base, 9, false);
    if (errada)
        digito = QString::number((digito.toInt() + 1) % 10);
    return base + digito;
}

class InutilizacaoNfeTest : public AmbienteServicosNfe {
protected:
    void SetUp() override
    {
        AmbienteServicosNfe::SetUp();
        // Loads branch 1's NF-e settings into apl, which InutilizaNFE reads.
        dmFuncoesGerais->CarregaParamNfeRevenda(1, 1, QStringLiteral("NFe"));
        // The request XML is kept in the xml field of the record, and every call answers with
        // resposta.
        conector->InutilizaNfe = [this](QString &r, const QString &, const QString &tipo, const QString &url, int amb,
                                        int uf, const QString &urlInut, const QString &, const QString &,
                                        const QString &, const QString &pedido) {
            chamadas.push_back({tipo, url, amb, uf, urlInut, pedido});
            r = resposta;
        };
    }
    // The default answer: accepted with status 102 and a protocol.
    QString resposta = Envelope({{"NfeStatus", QStringLiteral("102")},
                                 {"NfeMotivo", QStringLiteral("Inutilizacao de numero homologado")},
                                 {"NfeProtocolo", QStringLiteral("135000000000555")}});
    QString status, motivo, protocolo;
    QByteArray xml;
};

TEST_F(InutilizacaoNfeTest, SettingsComeFromTheBranchOrTheArgumentsAndNfceGoesToTheMiddleware)
{
    // With year 2024, model 55 and branch settings, the request goes to branch 1's HOM address,
    // with type "1" and the integration address.
    EXPECT_TRUE(dmFuncoesGerais->InutilizaNFE(2024, 55, 1, QStringLiteral("numeracao pulada"), 10, 12, status, motivo,
                                              protocolo, xml));
    EXPECT_EQ(S(status), "102");
    EXPECT_EQ(S(protocolo), "135000000000555");
    EXPECT_TRUE(xml.contains("ProcInutNFe")) << xml.toStdString();
    EXPECT_EQ(S(chamadas.back().url), "https://hom.sp/NFEINUTILIZACAO");
    EXPECT_EQ(S(chamadas.back().tipoServico), "1");
    EXPECT_EQ(S(chamadas.back().urlWebService), "http://integra/");
    // Only the last two digits of the year go into the request.
    EXPECT_TRUE(chamadas.back().xml.contains(QStringLiteral("<ano>24</ano>"))) << S(chamadas.back().xml);

    // The server variant takes the state code 43, address, type "2" and integration address as
    // arguments, but model 65 replaces the type and integration address with the NFC-e middleware
    // settings.
    EXPECT_TRUE(dmFuncoesGerais->InutilizaNFEServer(2024, 65, 1, QStringLiteral("numeracao pulada"), 10, 12, 43, 1,
                                                    QStringLiteral("https://rs/inut"), QStringLiteral("2"),
                                                    QStringLiteral("http://outra/"), QString(), QString(), QString(),
                                                    QString(), status, motivo, protocolo, xml));
    EXPECT_EQ(S(chamadas.back().url), "https://rs/inut");
    EXPECT_EQ(S(chamadas.back().tipoServico), "MD") << "the NFC-e switch overrides the arguments";
    EXPECT_EQ(S(chamadas.back().urlWebService), "http://tolv/");
    // The state code and the service address do follow the arguments.
    EXPECT_EQ(chamadas.back().codigoUf, 43);
    EXPECT_TRUE(chamadas.back().xml.contains(QStringLiteral("<CNPJ>00000000000000</CNPJ>")))
        << "an empty CNPJ does not fall back to the branch's";
}

TEST_F(InutilizacaoNfeTest, RefusalStillFillsEveryOutput)
{
    // A connector that throws stands for a failure before any answer.
    conector->InutilizaNfe = [](QString &, const QString &, const QString &, const QString &, int, int,
                                const QString &, const QString &, const QString &, const QString &,
                                const QString &) { throw Exception(QStringLiteral("sem certificado")); };
    EXPECT_FALSE(dmFuncoesGerais->InutilizaNFE(2024, 55, 1, QStringLiteral("x"), 10, 12, status, motivo, protocolo,
                                               xml));
    // The failure becomes status 9000 with the exception text in the reason, and the request XML
    // is still returned.
    EXPECT_EQ(S(status), "9000");
    EXPECT_TRUE(motivo.contains(QStringLiteral("sem certificado"))) << S(motivo);
    EXPECT_TRUE(xml.contains("ProcInutNFe"));
}

class ChaveAcessoTest : public AmbienteServicosNfe {
protected:
    void SetUp() override
    {
        AmbienteServicosNfe::SetUp();
        // The reachability check answers "S"; the query records type, address, state code and key,
        // throws while consultaFalha is set, and otherwise answers with situacao.
        conector->AcessoInternet = [](QString &r, const QString &, const QString &) { r = QStringLiteral("S"); };
        conector->ConsultaNfe = [this](QString &r, const QString &, const QString &tipo, const QString &, int,
                                       int uf, const QString &url, const QString &, const QString &,
                                       const QString &, const QString &chave) {
            consultas << QStringLiteral("%1|%2|%3|%4").arg(tipo, url).arg(uf).arg(chave);
            if (consultaFalha)
                throw Exception(QStringLiteral("caiu"));
            r = Envelope({{"NfeStatus", situacao},
                          {"NfeMotivo", QStringLiteral("Situação %1").arg(situacao)},
                          {"NfeProtocolo", QStringLiteral("135000000000001")},
                          {"NfeChave", chave}});
        };
        // Keys of another state point the query at that state's address.
        banco.Executa(QStringLiteral("update GER_NFE_WEBSERVICE set HOM_NFECONSULTAPROTOCOLO = 'https://hom.rs/cons' "
                                     "where WS_UF = 'RS'"));
        // Placeholders that validation must overwrite: the tests expect the branch's address and
        // 35 afterwards.
        apl.SetWsNfeConsultaProtocolo(QStringLiteral("antes"));
        apl.SetNfeCodigoUf(77);
    }

    // Always validates for company 1, branch 1.
    bool Valida(const QString &chave) { return dmFuncoesGerais->ValidaChaveAcesso(1, 1, chave); }
    QStringList Avisos() const { return dialogos.Textos(); }

    QStringList consultas;
    QString situacao = QStringLiteral("100");
    bool consultaFalha = false;
};

TEST_F(ChaveAcessoTest, KeysOfOtherModelsAndTheEmptyKeyPassUnchecked)
{
    // The empty key and the keys of models 65, 59 and 57 are accepted without a query or a
    // warning.
    for (const QString &chave : {QString(), kChaveNfce, kChaveSat, kChaveCte})
        EXPECT_TRUE(Valida(chave)) << S(chave);
    EXPECT_TRUE(consultas.isEmpty());
    EXPECT_TRUE(Avisos().isEmpty());
}

TEST_F(ChaveAcessoTest, MalformedKeysShowTheWarningWithoutAnyQuery)
{
    const QString aviso =
        QStringLiteral("[Erro 2647] Não foi possível validar a chave de acesso.\r\nMotivo [99] - [Chave de Acesso da "
                       "Nota Fiscal Eletrônica inválida.] ");
    // A wrong check digit and a 40-digit key both fail locally with the status 99 warning.
    for (const QString &chave : {ChaveSp(true), ChaveSp().left(40)}) {
        dialogos.Limpa();
        EXPECT_FALSE(Valida(chave)) << S(chave);
        ASSERT_EQ(Avisos().size(), 1) << S(chave);
        EXPECT_EQ(S(Avisos()[0]), S(aviso));
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtWarning);
    }
    EXPECT_TRUE(consultas.isEmpty());
}

TEST_F(ChaveAcessoTest, KeyWithANonDigitUnderTheCheckDigitRaises)
{
    // Puts a letter at index 10; the check digit calculation raises EConvertError before any
    // warning or query.
    const QString comLetra = ChaveSp().left(10) + QLatin1Char('X') + ChaveSp().mid(11);
    EXPECT_THROW(Valida(comLetra), EConvertError);
    EXPECT_TRUE(Avisos().isEmpty());
    EXPECT_TRUE(consultas.isEmpty());
}

TEST_F(ChaveAcessoTest, AuthorityAnswerDecidesAndTheSettingsAreRestored)
{
    const struct {
        const char *situacao;
        bool valida;
    } casos[] = {{"100", true}, {"150", true}, {"124", true}, {"101", false}, {"217", false}};
    for (const auto &c : casos) {
        situacao = QLatin1String(c.situacao);
        dialogos.Limpa();
        EXPECT_EQ(Valida(ChaveSp()), c.valida) << c.situacao;
        EXPECT_EQ(Avisos().isEmpty(), c.valida) << c.situacao;
        if (!c.valida) {
            EXPECT_TRUE(Avisos()[0].contains(QStringLiteral("Motivo [%1] - [Situação %1] ").arg(situacao)))
                << S(Avisos()[0]);
        }
        // Each case goes to branch 1's HOM address with type "1" and state code 35.
        EXPECT_EQ(S(consultas.back()), S(QStringLiteral("1|https://hom.sp/NFECONSULTAPROTOCOLO|35|") + ChaveSp()))
            << c.situacao;
        EXPECT_EQ(S(apl.WsNfeConsultaProtocolo()), "https://hom.sp/NFECONSULTAPROTOCOLO")
            << "the branch's address as the reachability check loaded it";
    }
}

TEST_F(ChaveAcessoTest, KeyOfAnotherStateIsAskedThereAndTheSettingsComeBack)
{
    // "43" plus the next 41 digits of the SP key makes 43 digits, and its own check digit
    // completes an RS key.
    QString rs = QStringLiteral("43") + ChaveSp().mid(2, 41);
    rs += CalculaDigitoModulo11(rs, 9, false);
    QString urlConsultada;
    conector->ConsultaNfe = [&](QString &r, const QString &, const QString &, const QString &, int, int uf,
                                const QString &url, const QString &, const QString &, const QString &,
                                const QString &) {
        urlConsultada = url + QLatin1Char('|') + QString::number(uf);
        r = Envelope({{"NfeStatus", QStringLiteral("100")}, {"NfeMotivo", QStringLiteral("Autorizado")}});
    };
    EXPECT_TRUE(Valida(rs));
    // The RS row's overridden address is used with RS's code 43, and apl is back on SP's address
    // and 35 afterwards.
    EXPECT_EQ(S(urlConsultada), "https://hom.rs/cons|43");
    EXPECT_EQ(S(apl.WsNfeConsultaProtocolo()), "https://hom.sp/NFECONSULTAPROTOCOLO");
    EXPECT_EQ(apl.NfeCodigoUf(), 35);
}

TEST_F(ChaveAcessoTest, UnreachableServiceWarnsWithItsOwnStatus)
{
    // The reachability check answering "N" stops validation before any query, with status 9909.
    conector->AcessoInternet = [](QString &r, const QString &, const QString &) { r = QStringLiteral("N"); };
    EXPECT_FALSE(Valida(ChaveSp()));
    ASSERT_EQ(Avisos().size(), 1);
    EXPECT_TRUE(Avisos()[0].endsWith(QStringLiteral("Motivo [9909] - [Sem acesso a internet.] "))) << S(Avisos()[0]);
    EXPECT_TRUE(consultas.isEmpty());
}

class ConsultaConciliacaoTest : public AmbienteServicosNfe {
protected:
    void SetUp() override
    {
        AmbienteServicosNfe::SetUp();
        dmFuncoesGerais->CarregaParamNfeRevenda(1, 1, QStringLiteral("NFe"));
        // Operation 500 of branch 1: condition 1 (reference 7, ids 1/1/1), condition 2 (reference
        // 7, no ids) and condition 3 (reference 8, ids 5/6/7).
        banco.Executa(QStringLiteral(
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, ID_REFERENCIA_CLIENT_SAT, "
            "ID_PAGAMENTO_SEFAZ_SAT, ID_FILA_SEFAZ_SAT, ID_RETORNO_SEFAZ_SAT) values (1, 1, 500, 1, 7, 1, 1, 1);"
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, ID_REFERENCIA_CLIENT_SAT) "
            "values (1, 1, 500, 2, 7);"
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, ID_REFERENCIA_CLIENT_SAT, "
            "ID_PAGAMENTO_SEFAZ_SAT, ID_FILA_SEFAZ_SAT, ID_RETORNO_SEFAZ_SAT) values (1, 1, 500, 3, 8, 5, 6, 7);"));
        // Records the address and key of each request, answers "ok" and hands resposta back as the
        // output.
        conector->ConciliarCFeMFE = [this](QString &r, const QString &url, const QString &chave, QString &saida) {
            pedidos << url + QLatin1Char('|') + chave;
            r = QStringLiteral("ok");
            saida = resposta;
        };
        TAVUtils::CreateCallback();
    }

    QString Ids(int condicao)
    {
        // Missing ids read as 0, as payment/queue/return.
        return banco
            .Valor(QStringLiteral("select coalesce(ID_PAGAMENTO_SEFAZ_SAT, 0) || '/' || coalesce(ID_FILA_SEFAZ_SAT, 0) "
                                  "|| '/' || coalesce(ID_RETORNO_SEFAZ_SAT, 0) from FAT_OPERACAO_CONDICAO where "
                                  "OPERACAO = 500 and CONDICAO = %1")
                       .arg(condicao))
            .toString();
    }

    QStringList pedidos;
    QString resposta;
};

TEST_F(ConsultaConciliacaoTest, PaymentIdsReachEveryConditionOfTheirReference)
{
    // Reference 7 fills both its conditions, reference 8 rewrites condition 3 with the same
    // values, and reference 99 matches no row and is ignored.
    resposta = QStringLiteral(R"({"cStat":"100","RetornoIntegradorList":[)"
                              R"({"IdReferenciaClient":7,"IdPagamento":11,"IdFila":12,"Retorno":"13"},)"
                              R"({"IdReferenciaClient":8,"IdPagamento":5,"IdFila":6,"Retorno":"7"},)"
                              R"({"IdReferenciaClient":99,"IdPagamento":1,"IdFila":1,"Retorno":"1"}]})");
    EXPECT_TRUE(dmFuncoesGerais->ConciliarCFeMFE(1, 1, 500, kChaveSat));
    // The request uses the NFC-e middleware address plus the integrator path, with the key passed
    // separately.
    EXPECT_EQ(S(pedidos.value(0)),
              S(QStringLiteral("http://tolv/Integrador/GetRetornoConciliacaoByChaveNota?chaveAcesso=|") + kChaveSat));
    EXPECT_EQ(S(Ids(1)), "11/12/13");
    EXPECT_EQ(S(Ids(2)), "11/12/13");
    EXPECT_EQ(S(Ids(3)), "5/6/7");
    EXPECT_TRUE(dialogos.Textos().isEmpty());
}

TEST_F(ConsultaConciliacaoTest, EmptyListDoesNothingAndBadRepliesFail)
{
    resposta = QStringLiteral(R"({"RetornoIntegradorList":[]})");
    // An empty list succeeds and leaves the ids of condition 1 as they were.
    EXPECT_TRUE(dmFuncoesGerais->ConciliarCFeMFE(1, 1, 500, kChaveSat));
    EXPECT_EQ(S(Ids(1)), "1/1/1");

    const struct {
        const char *resposta;
        const char *trecho;
    } falhas[] = {{"", "Erro ao conciliar o MFE\n"}, {"<html>erro</html>", "Erro ao conciliar o MFE\n"}};
    for (const auto &f : falhas) {
        dialogos.Limpa();
        resposta = QLatin1String(f.resposta);
        EXPECT_FALSE(dmFuncoesGerais->ConciliarCFeMFE(1, 1, 500, kChaveSat)) << f.resposta;
        ASSERT_EQ(dialogos.Textos().size(), 1) << f.resposta;
        EXPECT_TRUE(dialogos.Textos()[0].startsWith(QLatin1String(f.trecho))) << S(dialogos.Textos()[0]);
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    }
}

TEST_F(ConsultaConciliacaoTest, ReturnThatIsNoNumberStopsButKeepsEarlierUpdates)
{
    // Entries are applied in order: reference 8 is written first, then reference 7's return "12a"
    // is no number.
    resposta = QStringLiteral(R"({"RetornoIntegradorList":[)"
                              R"({"IdReferenciaClient":8,"IdPagamento":50,"IdFila":60,"Retorno":"70"},)"
                              R"({"IdReferenciaClient":7,"IdPagamento":11,"IdFila":12,"Retorno":"12a"}]})");
    EXPECT_FALSE(dmFuncoesGerais->ConciliarCFeMFE(1, 1, 500, kChaveSat));
    EXPECT_EQ(S(Ids(3)), "50/60/70");
    // Only the return of condition 1 stays at its old value 1.
    EXPECT_EQ(S(Ids(1)), "11/12/1") << "the payment and queue ids of the row stay updated";
    ASSERT_EQ(dialogos.Textos().size(), 1);
    EXPECT_TRUE(dialogos.Textos()[0].contains(QStringLiteral("12a"))) << S(dialogos.Textos()[0]);
}

TEST_F(ConsultaConciliacaoTest, QueryRoutesNfceAndSatKeysThroughTheMiddleware)
{
    QStringList rotas;
    conector->ConsultaNfe = [&](QString &r, const QString &, const QString &tipo, const QString &url, int, int,
                                const QString &urlConsulta, const QString &, const QString &, const QString &,
                                const QString &) {
        // Records type, integration address and service address of each query.
        rotas << tipo + QLatin1Char('|') + url + QLatin1Char('|') + urlConsulta;
        r = Envelope({{"NfeStatus", QStringLiteral("100")},
                      {"NfeMotivo", QStringLiteral("Autorizado")},
                      {"NfeProtocolo", QStringLiteral("135")},
                      {"NfeDtHrProcessamento", QStringLiteral("2026-01-15T10:20:30")}});
    };
    QString status, motivo, protocolo;
    TDateTime quando = 0;
    dmFuncoesGerais->ConsultaNfe(kChaveSat, status, motivo, protocolo, quando, 0);
    dmFuncoesGerais->ConsultaNfe(kChaveNfce, status, motivo, protocolo, quando, 0);
    dmFuncoesGerais->ConsultaNfe(kChaveNfe, status, motivo, protocolo, quando, 0);
    apl.SetUsaNFCe(false);
    dmFuncoesGerais->ConsultaNfe(kChaveNfce, status, motivo, protocolo, quando, 0);
    EXPECT_EQ(S(rotas.join(QLatin1Char(','))),
              "SS|http://tolv/|https://hom.sp/NFECONSULTAPROTOCOLO,MD|http://tolv/|https://hom.sp/NFECONSULTAPROTOCOLO,"
              "1|http://integra/|https://hom.sp/NFECONSULTAPROTOCOLO,1|http://integra/|https://hom.sp/"
              "NFECONSULTAPROTOCOLO");
    // The outputs hold the last answer, its processing time read into quando.
    EXPECT_EQ(S(status), "100");
    EXPECT_EQ(S(protocolo), "135");
    EXPECT_EQ(FromDateTime(quando), QDateTime(QDate(2026, 1, 15), QTime(10, 20, 30)));
}

} // namespace
