/*
 * Sends a correction letter through dmFuncoesGerais and a cancellation through
 * dmFuncoesGeraisServer using the real connector. It checks the returned status, which authority
 * received each event and the files written. SetUp points the SP event URLs at one authority and
 * the SVC-AN ones at another, stores the A1 path and encrypted password on branch 1, and only then
 * loads the branch parameters.
 */
#include "platform/closed/vorndmsnfecon.h"
#include "tests/docservices/operations/apoio_servicos_nfe.h"
#include "tests/support/autoridade_fake.h"
#include "tests/support/certificados_teste.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

const QString kSenhaA1 = QStringLiteral("S3nh@-do-A1");

// The branch's normal state served by one fake authority and its contingency state by another, both over mutual
// TLS with the real connector: where each event went is read from the fakes' journals.
class EventosNaAutoridadeTest : public AmbienteServicosNfe {
protected:
    void SetUp() override
    {
        AmbienteServicosNfe::SetUp();
        // Sets the connector back to ConectorNfePadrao, because the events must go over the
        // network to the two authorities.
        ConectorNfe() = ConectorNfePadrao();
        QDir().mkpath(pasta.path() + QStringLiteral("/ca"));
        ca = std::make_unique<CertificadosTeste>(pasta.path() + QStringLiteral("/ca"));
        normal = std::make_unique<AutoridadeFake>(ca->Servidor(QStringLiteral("normal")), ca->CA());
        contingencia = std::make_unique<AutoridadeFake>(ca->Servidor(QStringLiteral("svc")), ca->CA());
        const QString a1 = ca->A1(QStringLiteral("a1"), kSenhaA1, -1, 365, 0x4242);
        TConfiguracaoNfeCon cfg;
        cfg.ArquivoCA = ca->CA();
        cfg.TempoLimiteSegundos = 10;
        DefineConfiguracaoNfeCon(cfg);
        // The password is stored through Cript, and the branch parameters below read it back.
        banco.Executa(QStringLiteral("update GER_REVENDA set PATH_CERTIFICADO = '%1', PASSWORD_CERTIFICADO = '%2', NFE_CERTIFICADO = '4242', "
                                     "TIPO_UTILIZACAO_NFE = '1' where REVENDA = 1;"
                                     "update GER_NFE_WEBSERVICE set HOM_NFECANCELAMENTO = '%3', HOM_NFEEVENTO = '%3', "
                                     "HOM_CARTA_CORRECAO = '%3' where WS_UF = 'SP';"
                                     "update GER_NFE_WEBSERVICE set HOM_NFECANCELAMENTO = '%4', HOM_NFEEVENTO = '%4' "
                                     "where WS_UF = 'SVC-AN'")
                          .arg(a1, Cript(kSenhaA1), normal->Url(QStringLiteral("NFeRecepcaoEvento4")),
                               contingencia->Url(QStringLiteral("NFeRecepcaoEvento4"))));
        // This must follow the update, because it loads the certificate and the URLs just written.
        dmFuncoesGerais->CarregaParamNfeRevenda(1, 1, QStringLiteral("NFe"));
        apl.SetVersaoNfeOrigem(QStringLiteral("4.00"));
    }
    void TearDown() override
    {
        LimpaConfiguracaoNfeCon();
        normal.reset();
        contingencia.reset();
        AmbienteServicosNfe::TearDown();
    }

    std::unique_ptr<CertificadosTeste> ca;
    std::unique_ptr<AutoridadeFake> normal, contingencia;
};

TEST_F(EventosNaAutoridadeTest, CorrectionLetterAndContingencyCancellationReachTheirAuthorities)
{
    QString descricao, protocolo;
    QByteArray xml, envio;
    int status = 0;
    // The text contains '<' and '&', and the check of Erros below shows that the normal authority
    // recorded no error for the request.
    ASSERT_TRUE(dmFuncoesGerais->CartaCorrecaoNFe(1, 1, 1, kChaveNfe, "Peso <10 kg & volume 2", 1, descricao,
                                                  protocolo, status, xml, envio))
        << S(descricao);
    EXPECT_EQ(status, 135);
    EXPECT_FALSE(protocolo.isEmpty());
    EXPECT_EQ(normal->Pedidos().size(), 1);
    EXPECT_TRUE(normal->Pedidos()[0].dados.contains(QStringLiteral("<tpEvento>110110</tpEvento>")));
    EXPECT_TRUE(contingencia->Pedidos().isEmpty());
    EXPECT_TRUE(normal->Erros().isEmpty()) << S(normal->Erros().join(QLatin1Char('\n')));

    QString xmlCancel, danfe, protocoloCancel = QStringLiteral("null");
    ASSERT_TRUE(dmFuncoesGeraisServer->CancelaNFe(1, 1, kChaveContingencia, QStringLiteral("135000000000077"),
                                                  QStringLiteral("cliente desistiu da compra"), QString(), QString(),
                                                  2, descricao, protocoloCancel, status, xmlCancel, 3, danfe,
                                                  QString(), 0))
        << S(descricao);
    EXPECT_EQ(status, 135);
    // The normal authority still has only the correction letter, so the cancellation did not reach
    // it.
    EXPECT_EQ(contingencia->Pedidos().size(), 1) << "a contingency key is cancelled at the contingency authorizer";
    EXPECT_EQ(normal->Pedidos().size(), 1);
    // After a contingency cancellation, the branch's cancellation URL is the normal authority's.
    EXPECT_EQ(S(apl.WsNfeCancelamento()), S(normal->Url(QStringLiteral("NFeRecepcaoEvento4"))));

    // The correction letter file is named with the key plus "01-cce.xml", and the cancellation
    // file with the contingency key plus "-can.xml".
    EXPECT_EQ(S(ArquivosEmitidos().join(QLatin1Char(','))),
              S(kChaveNfe + QStringLiteral("01-cce.xml,") + kChaveContingencia + QStringLiteral("-can.xml")));
}

} // namespace
