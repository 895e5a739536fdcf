/*
 * Exercises CarregaParamNfeRevenda, which reads a branch's NF-e settings for one note type into
 * the shared apl object. Each test edits GER_EMPRESA or GER_REVENDA rows or an environment
 * variable, reloads, and reads apl's getters. The cases show that the load chooses homologation or
 * production addresses, middleware or SAT paths and contingency addresses. They also show that
 * loading another branch, or a missing one, resets what the previous load left behind.
 */
#include "docservices/operations/servicos_nfe_revenda.h"
#include "tests/docservices/operations/apoio_servicos_nfe.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class ParametrosNfeRevendaTest : public AmbienteServicosNfe {
protected:
    void TearDown() override
    {
        // The homologation root is process-wide, so without this the last case's root would change
        // the addresses chosen in later tests.
        qunsetenv("OMBREXA_NFE_RAIZ_CNPJ_HOMOLOGACAO");
        AmbienteServicosNfe::TearDown();
    }
    // Always company 1. tipoNota defaults to "NFe", and passing "NFCe" or "CFe" selects the
    // middleware and SAT behaviour tested below.
    void Carrega(int revenda, const char *tipoNota = "NFe")
    {
        dmFuncoesGerais->CarregaParamNfeRevenda(1, revenda, QLatin1String(tipoNota));
    }
};

TEST_F(ParametrosNfeRevendaTest, BranchRowFillsEverySettingOfTheNormalAuthorizer)
{
    Carrega(1);
    EXPECT_EQ(S(apl.NfeTipoUtilizacao()), "1");
    EXPECT_EQ(S(apl.WsIntegracaoNfe()), "http://integra/");
    EXPECT_EQ(S(apl.PathSchemaNfe()), "schemas");
    EXPECT_EQ(apl.NfeAmbiente(), 2);
    EXPECT_EQ(apl.NfeCodigoUf(), 35);
    EXPECT_EQ(S(apl.NfeCertificado()), "serie-a1");
    EXPECT_EQ(S(apl.PathCertificado()), "a1.pfx");
    EXPECT_EQ(S(apl.PasswordCertificado()), "senha do A1") << "the stored password is deciphered";
    EXPECT_EQ(apl.PathNfeEmitida(), pastaEmitidas);
    EXPECT_TRUE(apl.UsaNFCe());
    EXPECT_EQ(S(apl.UrlTolvClient()), "http://tolv/");
    EXPECT_EQ(S(apl.VersaoNfeOrigem()), "4.00-SP");
    EXPECT_EQ(S(apl.SincroniaNfeOrigem()), "S-SP");
    EXPECT_EQ(S(apl.DiretorioTxtContigencia()), "txt");
    EXPECT_EQ(S(apl.WsRecepcaoDpec()), "https://dpec.hom");
    EXPECT_EQ(S(apl.WsNfeRecepcao()), "https://hom.sp/NFERECEPCAO");
    EXPECT_EQ(S(apl.WsNfeConsultaProtocolo()), "https://hom.sp/NFECONSULTAPROTOCOLO");
    EXPECT_EQ(S(apl.WsNfeCartaCorrecao()), "https://hom.sp/CARTA_CORRECAO");
    EXPECT_EQ(S(apl.WsNfeDistribuicaoCTe()), "https://hom.sp/DISTRIBUICAO_CTE");
    EXPECT_TRUE(apl.DownloadDocCnpjRevenda());
}

TEST_F(ParametrosNfeRevendaTest, EnvironmentAndHomologationOnlyRootChooseTheAddresses)
{
    const struct {
        int ambiente;
        const char *raiz;
        const char *recepcao;
        const char *dpec;
    } casos[] = {
        {1, "", "https://pro.sp/NFERECEPCAO", "https://dpec.pro"},
        {2, "", "https://hom.sp/NFERECEPCAO", "https://dpec.hom"},
        {1, "12345678", "https://hom.sp/NFERECEPCAO", "https://dpec.hom"},
        {1, "99999999", "https://pro.sp/NFERECEPCAO", "https://dpec.pro"},
    };
    for (const auto &c : casos) {
        // Both the row and the variable are rewritten before every load, so each case stands
        // alone; an empty root behaves like no root.
        banco.Executa(QStringLiteral("update GER_REVENDA set NFE_AMBIENTE = %1 where REVENDA = 1").arg(c.ambiente));
        qputenv("OMBREXA_NFE_RAIZ_CNPJ_HOMOLOGACAO", c.raiz);
        Carrega(1);
        EXPECT_EQ(S(apl.WsNfeRecepcao()), c.recepcao) << c.ambiente << "/" << c.raiz;
        EXPECT_EQ(S(apl.WsRecepcaoDpec()), c.dpec) << c.ambiente << "/" << c.raiz;
    }
}

TEST_F(ParametrosNfeRevendaTest, MiddlewareCompanyGetsTheMiddlewarePathsOnlyForNfe)
{
    // Middleware type 'M' together with contingency 'S' shows that the middleware path empties the
    // contingency type, DPEC, return and event addresses even when contingency is on.
    banco.Executa(QStringLiteral("update GER_EMPRESA set TIPOINT_NFE = 'M' where EMPRESA = 1;"
                                 "update GER_REVENDA set NFE_TIPO_CONTINGENCIA = 'S' where REVENDA = 1"));
    // Pre-set so the load can be shown not to touch the SVC event address in middleware mode.
    apl.SetWsNfeEventoSVC(QStringLiteral("anterior"));
    Carrega(1, "NFe");
    EXPECT_EQ(S(apl.NfeTipoUtilizacao()), "MI");
    EXPECT_EQ(S(apl.TipoContingenciaNFe()), "");
    EXPECT_EQ(S(apl.WsRecepcaoDpec()), "");
    EXPECT_EQ(S(apl.WsNfeRetRecepcao()), "");
    EXPECT_EQ(S(apl.WsNfeEvento()), "");
    const struct {
        QString (TAplicacao::*valor)() const;
        const char *caminho;
    } caminhos[] = {
        {&TAplicacao::WsNfeRecepcao, "http://tolv/NFe/Autoriza"},
        {&TAplicacao::WsNfeCancelamento, "http://tolv/NFe/CancelaXML"},
        {&TAplicacao::WsNfeInutilizacao, "http://tolv/NFe/Inutiliza"},
        {&TAplicacao::WsNfeConsultaProtocolo, "http://tolv/NFe/Consulta"},
        {&TAplicacao::WsNfeStatusServico, "http://tolv/Tolv/Consulta_Status"},
        {&TAplicacao::WsNfeCartaCorrecao, "http://tolv/NFe/CartaCorrecaoXML"},
        {&TAplicacao::WsNfeManifestoDest, "http://tolv/NFEntrada/ManifestaXml"},
        {&TAplicacao::WsNfeDistribuicaoDFe, "http://tolv/NFe/GetChaves_Destinacao"},
    };
    for (const auto &c : caminhos)
        EXPECT_EQ(S((apl.*c.valor)()), c.caminho);
    // CT-e distribution is not redirected and keeps the state's homologation address.
    EXPECT_EQ(S(apl.WsNfeDistribuicaoCTe()), "https://hom.sp/DISTRIBUICAO_CTE");
    EXPECT_EQ(S(apl.WsNfeEventoSVC()), "anterior") << "no contingency query for the middleware";

    // Same company reloaded as NFCe: the middleware paths apply only to NFe, so the type returns
    // to "1" and reception to the state address.
    Carrega(1, "NFCe");
    EXPECT_EQ(S(apl.NfeTipoUtilizacao()), "1");
    EXPECT_EQ(S(apl.WsNfeRecepcao()), "https://hom.sp/NFERECEPCAO");
}

TEST_F(ParametrosNfeRevendaTest, SatBranchUsesSatForNfceAndCfe)
{
    // A middleware company whose branch has SISTEMA_SAT = 1 gets type "SS" for both CFe and NFCe.
    banco.Executa(QStringLiteral("update GER_EMPRESA set TIPOINT_NFE = 'M' where EMPRESA = 1;"
                                 "update GER_REVENDA set SISTEMA_SAT = 1 where REVENDA = 1"));
    for (const char *tipo : {"CFe", "NFCe"}) {
        Carrega(1, tipo);
        EXPECT_EQ(S(apl.NfeTipoUtilizacao()), "SS") << tipo;
        EXPECT_EQ(apl.SistemaSAT(), 1);
    }
}

TEST_F(ParametrosNfeRevendaTest, ContingencyAddressesComeFromTheContingencyStateRow)
{
    // Contingency 'S' selects the SVC-AN group; the suffixes show that versions and sync flags
    // also come from that row.
    banco.Executa(QStringLiteral("update GER_REVENDA set NFE_TIPO_CONTINGENCIA = 'S' where REVENDA = 1"));
    Carrega(1);
    EXPECT_EQ(S(apl.TipoContingenciaSVC()), "SVC-AN");
    EXPECT_EQ(S(apl.VersaoNfeSVC()), "4.00-SVC-AN");
    EXPECT_EQ(S(apl.SincroniaNfeSVC()), "S-SVC-AN");
    EXPECT_EQ(S(apl.WsNfeRecepcaoSVC()), "https://hom.svc-an/NFERECEPCAO");
    EXPECT_EQ(S(apl.WsNfeEventoSVC()), "https://hom.svc-an/NFEEVENTO");
    EXPECT_EQ(S(apl.WsNfeCartaCorrecaoSVC()), "https://hom.svc-an/CARTA_CORRECAO");
    // The normal group is untouched by the contingency step.
    EXPECT_EQ(S(apl.WsNfeEvento()), "https://hom.sp/NFEEVENTO");
}

TEST_F(ParametrosNfeRevendaTest, LowerCaseNfceSwitchAndABranchChangeResetTheirFlags)
{
    // Lower-case 's' is not read as yes, so UsaNFCe stays false; the check is case-sensitive.
    banco.Executa(QStringLiteral("update GER_REVENDA set USA_NFCE = 's' where REVENDA = 1"));
    Carrega(1);
    EXPECT_FALSE(apl.UsaNFCe());
    EXPECT_TRUE(apl.DownloadDocCnpjRevenda());
    // Branch 2 loads right after branch 1 set the download flag, and state 43 shows its values
    // come from its own row.
    Carrega(2);
    EXPECT_FALSE(apl.DownloadDocCnpjRevenda()) << "the previous branch's download filter must not stay";
    EXPECT_EQ(apl.NfeCodigoUf(), 43);
}

TEST_F(ParametrosNfeRevendaTest, MissingBranchEmptiesTheSettingsAndLaterCallsFail)
{
    Carrega(1);
    // A missing branch loaded after a valid one must zero the numbers and empty the strings rather
    // than keep branch 1's values.
    Carrega(9);
    EXPECT_EQ(apl.NfeAmbiente(), 0);
    EXPECT_EQ(apl.NfeCodigoUf(), 0);
    EXPECT_EQ(S(apl.WsNfeEvento()), "");
    EXPECT_EQ(S(apl.WsIntegracaoNfe()), "");
    EXPECT_FALSE(apl.DownloadDocCnpjRevenda());

    // The real connector: an empty address cannot be called.
    ConectorNfe() = ConectorNfePadrao();
    QString descricao, protocolo;
    QByteArray xml, envio;
    int status = 0;
    EXPECT_FALSE(dmFuncoesGerais->CartaCorrecaoNFe(1, 9, 1, kChaveNfe, "texto", 1, descricao, protocolo, status, xml,
                                                   envio));
    // 9000 is the status reported when the connector call fails, the same value the server check
    // gives for a failing status query.
    EXPECT_EQ(status, 9000);
}

} // namespace
