/*
 * Checks that the general-functions module hands each e-mail and checkout request on to the
 * installed IServidorEnviosNegocio implementation. A recording twin is installed in SetUp and
 * removed in TearDown. It turns every call into the text "name(arg|arg|...)", so a test compares
 * one string per call; datasets are reduced to row and field counts and booleans to 1 or 0. One
 * test checks that EnviaEmailCardex hands over a temporary copy of the attachment, gone with its
 * folder after the call. The last test checks that a call with no twin installed raises.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/servidor_envios_negocio.h"
#include "platform/db/dataset.h"
#include "tests/data/apoio_dados.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// A twin that writes down what reaches it: the operation and its arguments joined by "|".
class ServidorGravador : public IServidorEnviosNegocio {
public:
    // Text of the last call, built by Junta; the table test clears it before each call, so a
    // forwarder that never reaches the twin leaves it empty.
    QString chamada;
    // Set only by EnviaEmailPagar, so the module check after the table loop reflects that call
    // alone.
    TdmFuncoesGeraisServer *modulo = nullptr;
    // The stream is read inside the call because the temporary copy no longer exists once the
    // forwarder returns.
    QByteArray anexoLido;
    QString copiaAnexo;

    void EnviaEmailPagar(TdmFuncoesGeraisServer &dm, const QString &PDestinatario, const QString &pempresa,
                         const QString &prevenda, const QString &PNrotitulo, const QString &pnroduplicata,
                         double pvalor, const QString &pdatapagto) override
    {
        modulo = &dm;
        chamada = Junta("EnviaEmailPagar", {PDestinatario, pempresa, prevenda, PNrotitulo, pnroduplicata,
                                            QString::number(pvalor), pdatapagto});
    }
    QString EnviaEmailCardex(TdmFuncoesGeraisServer &, const QString &pEmail, const QString &pUrl,
                             const QString &pAnexo, int pNroOS, QIODevice &pFileStr, const QString &pTipo,
                             const QString &pStatus) override
    {
        chamada = Junta("EnviaEmailCardex", {pEmail, pUrl, pAnexo, QString::number(pNroOS), pTipo, pStatus});
        // Reads the whole stream at call time; with no attachment this yields an empty array,
        // which overwrites the preset "sobra" in the attachment test.
        anexoLido = pFileStr.readAll();
        // qobject_cast gives null when the device is not a QFile, and copiaAnexo then keeps its
        // previous value.
        if (auto *arquivo = qobject_cast<QFile *>(&pFileStr))
            copiaAnexo = arquivo->fileName();
        return QStringLiteral("enviado");
    }
    void EnviaEmailGenerico(TdmFuncoesGeraisServer &, const QString &sPfDestinatario, const QString &sPfAssunto,
                            const QString &sPfCorpo, const QString &sPfAnexo) override
    {
        chamada = Junta("EnviaEmailGenerico", {sPfDestinatario, sPfAssunto, sPfCorpo, sPfAnexo});
    }
    void EnviaEmails(TdmFuncoesGeraisServer &, const QString &Anexo, const QString &Padrao) override
    {
        chamada = Junta("EnviaEmails", {Anexo, Padrao});
    }
    void EnviaEmailsLocacao(TdmFuncoesGeraisServer &, const QString &Anexo, int Recibo, const QString &DataEmissao,
                            QString &Retorno, const QString &NumeroNota, const QString &SerieNota,
                            const QString &NomeCliente) override
    {
        chamada = Junta("EnviaEmailsLocacao",
                        {Anexo, QString::number(Recibo), DataEmissao, Retorno, NumeroNota, SerieNota, NomeCliente});
        // Writing the out-parameter lets the test see the caller's own variable: the recorded text
        // still shows the incoming value, and the caller afterwards reads "falhou".
        Retorno = QStringLiteral("falhou");
    }
    void EnviaEmailsNFSe(TdmFuncoesGeraisServer &, const QStringList &pMensagem) override
    {
        chamada = Junta("EnviaEmailsNFSe", pMensagem);
    }
    bool EnviaEmailsTitulosReceber(TdmFuncoesGeraisServer &, const QString &pAssunto, const QString &pConteudo,
                                   const QString &pEmailUsuario, const QString &pDestinatarios,
                                   const TPacoteDados &pArquivos, bool pEnvUsuario) override
    {
        chamada = Junta("EnviaEmailsTitulosReceber", {pAssunto, pConteudo, pEmailUsuario, pDestinatarios,
                                                      Pacote(pArquivos), QString::number(pEnvUsuario)});
        return true;
    }
    QString PreCheckoutCardex(TdmFuncoesGeraisServer &, int pEmpresa, int pRevenda, int pNroOs,
                              const QString &pToken, const QString &pEmailCliente, double pValTotal,
                              double pValDesconto, const TPacoteDados &pDatasetPagamentos,
                              const TPacoteDados &pDatasetItens, const QString &pTipo) override
    {
        // QString::number drops trailing zeros, so 100.25 is recorded as 100.25 and a discount of
        // 5 as 5.
        chamada = Junta("PreCheckoutCardex",
                        {QString::number(pEmpresa), QString::number(pRevenda), QString::number(pNroOs), pToken,
                         pEmailCliente, QString::number(pValTotal), QString::number(pValDesconto),
                         Pacote(pDatasetPagamentos), Pacote(pDatasetItens), pTipo});
        return QStringLiteral("{\"ok\":true}");
    }
    void PreparaEmailarmazenagem(TdmFuncoesGeraisServer &, const TPacoteDados &pcdsPvAux) override
    {
        chamada = Junta("PreparaEmailarmazenagem", {Pacote(pcdsPvAux)});
    }
    void PreparaEmailTitulosReceber(TdmFuncoesGeraisServer &, const TPacoteDados &pcdsPvAux, bool pEnvUsuario,
                                    bool pSenhaBoleto) override
    {
        chamada = Junta("PreparaEmailTitulosReceber",
                        {Pacote(pcdsPvAux), QString::number(pEnvUsuario), QString::number(pSenhaBoleto)});
    }

private:
    static QString Junta(const char *nome, const QStringList &argumentos)
    {
        // For example, Junta("EnviaEmails", {"/tmp/r.pdf", "S"}) gives
        // "EnviaEmails(/tmp/r.pdf|S)".
        return QLatin1String(nome) + QLatin1Char('(') + argumentos.join(QLatin1Char('|')) + QLatin1Char(')');
    }
    static QString Pacote(const TPacoteDados &p)
    {
        // Rows first, then fields: 3 rows of 2 fields give "3x2".
        return QStringLiteral("%1x%2").arg(p.linhas.size()).arg(p.campos.size());
    }
};

class EncaminhamentosEnviosTest : public AmbienteModulos {
protected:
    void SetUp() override
    {
        AmbienteModulos::SetUp();
        // The base environment is set up first, so the module under test exists when the recorder
        // is installed for it.
        InstalaServidorEnviosNegocio(gravador);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the recorder is removed before the base environment is
        // torn down.
        InstalaServidorEnviosNegocio(nullptr);
        AmbienteModulos::TearDown();
    }

    static TPacoteDados Pacote(int linhas)
    {
        TPacoteDados p;
        // Every package built here has the same two fields, so Pacote(n) is recorded as "nx2" and
        // Pacote(0) as "0x2".
        p.campos = {{QStringLiteral("A"), TFieldType::ftString, 10}, {QStringLiteral("B"), TFieldType::ftInteger, 0}};
        for (int i = 0; i < linhas; ++i)
            p.linhas.append({QStringLiteral("x"), i});
        return p;
    }

    std::shared_ptr<ServidorGravador> gravador = std::make_shared<ServidorGravador>();
};

TEST_F(EncaminhamentosEnviosTest, EachForwarderReachesItsTwinMethodWithTheSameArguments)
{
    // The expected strings show the date formats: an instant with a time is written day/month/year
    // hours:minutes:seconds, and the midnight value given to EnviaEmailsLocacao is written as
    // day/month/year only.
    const TDateTime meioDia = ToDateTime(QDateTime(QDate(2026, 3, 9), QTime(12, 30, 5)));
    const TDateTime meiaNoite = ToDateTime(QDate(2026, 3, 10));
    const struct {
        const char *esperado;
        std::function<void()> chama;
    } casos[] = {
        {"EnviaEmailPagar(F1|1|2|T9|D3|150.5|09/03/2026 12:30:05)",
         [&] {
             dmFuncoesGerais->EnviaEmailPagar(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("2"),
                                              QStringLiteral("T9"), QStringLiteral("D3"), 150.5, meioDia);
         }},
        {"EnviaEmailGenerico(a@b.c|Assunto|Corpo|/tmp/x.pdf)",
         [&] {
             dmFuncoesGerais->EnviaEmailGenerico(QStringLiteral("a@b.c"), QStringLiteral("Assunto"),
                                                 QStringLiteral("Corpo"), QStringLiteral("/tmp/x.pdf"));
         }},
        {"EnviaEmails(/tmp/r.pdf|S)",
         [&] { dmFuncoesGerais->EnviaEmails(QStringLiteral("/tmp/r.pdf"), QStringLiteral("S")); }},
        {"EnviaEmailsNFSe(linha 1|linha 2)",
         [&] { dmFuncoesGerais->EnviaEmailsNFSe({QStringLiteral("linha 1"), QStringLiteral("linha 2")}); }},
        {"EnviaEmailsTitulosReceber(Ass|Cont|u@d|x@y;z@w|3x2|1)",
         [&] {
             EXPECT_TRUE(dmFuncoesGerais->EnviaEmailsTitulosReceber(QStringLiteral("Ass"), QStringLiteral("Cont"),
                                                                    QStringLiteral("u@d"),
                                                                    QStringLiteral("x@y;z@w"), Pacote(3), true));
         }},
        {"PreCheckoutCardex(1|2|70|tok|c@d|100.25|5|2x2|1x2|P)",
         [&] {
             EXPECT_EQ(dmFuncoesGerais->PreCheckoutCardex(1, 2, 70, QStringLiteral("tok"), QStringLiteral("c@d"),
                                                          100.25, 5, Pacote(2), Pacote(1), QStringLiteral("P")),
                       QStringLiteral("{\"ok\":true}"));
         }},
        {"PreparaEmailarmazenagem(4x2)", [&] { dmFuncoesGerais->PreparaEmailArmazenagem(Pacote(4)); }},
        {"PreparaEmailTitulosReceber(0x2|0|1)",
         [&] { dmFuncoesGerais->PreparaEmailTitulosReceber(Pacote(0), false, true); }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.esperado);
        // Without clearing, a case whose forwarder did nothing could still pass on the previous
        // case's record.
        gravador->chamada.clear();
        c.chama();
        EXPECT_EQ(gravador->chamada, QLatin1String(c.esperado));
    }
    // The forwarder must pass the module returned by Servidor(), not some other instance.
    EXPECT_EQ(gravador->modulo, dmFuncoesGerais->Servidor());

    // Kept outside the table because it also checks the value written back through the
    // by-reference argument.
    QString retorno = QStringLiteral("antes");
    dmFuncoesGerais->EnviaEmailsLocacao(QStringLiteral("/tmp/l.pdf"), 5, meiaNoite, retorno, QStringLiteral("123"),
                                        QStringLiteral("U"), QStringLiteral("Ana"));
    EXPECT_EQ(gravador->chamada, QStringLiteral("EnviaEmailsLocacao(/tmp/l.pdf|5|10/03/2026|antes|123|U|Ana)"));
    EXPECT_EQ(retorno, QStringLiteral("falhou"));
}

TEST_F(EncaminhamentosEnviosTest, PaymentLinkAttachmentTravelsAsAPrivateCopyRemovedAfterwards)
{
    // The name contains a space; the copy must still get the OSTemp prefix and the .pdf ending.
    const QString original = banco.Pasta() + QStringLiteral("/OS 70.pdf");
    {
        QFile f(original);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 os 70");
    }
    EXPECT_EQ(dmFuncoesGerais->EnviaEmailCardex(QStringLiteral("c@d"), QStringLiteral("https://pague/1"), original, 70,
                                                QStringLiteral("L"), QStringLiteral("A")),
              QStringLiteral("enviado"));
    EXPECT_EQ(gravador->chamada, QStringLiteral("EnviaEmailCardex(c@d|https://pague/1|") + original +
                                     QStringLiteral("|70|L|A)"));
    EXPECT_EQ(gravador->anexoLido, QByteArray("%PDF-1.4 os 70"));
    // The copy gets its own name, lives in a different folder, and both the copy and that folder
    // are removed before the call returns, while the original stays.
    EXPECT_TRUE(QFileInfo(gravador->copiaAnexo).fileName().startsWith(QLatin1String("OSTemp")));
    EXPECT_TRUE(gravador->copiaAnexo.endsWith(QLatin1String(".pdf")));
    EXPECT_NE(QFileInfo(gravador->copiaAnexo).absolutePath(), QFileInfo(original).absolutePath());
    EXPECT_FALSE(QFile::exists(gravador->copiaAnexo));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(gravador->copiaAnexo).absolutePath()));
    EXPECT_TRUE(QFile::exists(original));

    // Preset so an empty read is detectable: with no attachment path the twin must receive an
    // empty stream.
    gravador->anexoLido = "sobra";
    dmFuncoesGerais->EnviaEmailCardex(QStringLiteral("c@d"), QString(), QString(), 71, QString(), QString());
    EXPECT_TRUE(gravador->anexoLido.isEmpty());

    // A path to a file that does not exist raises EInOutError instead of reaching the twin.
    EXPECT_THROW(dmFuncoesGerais->EnviaEmailCardex(QStringLiteral("c@d"), QString(),
                                                   banco.Pasta() + QStringLiteral("/nao-existe.pdf"), 72, QString(),
                                                   QString()),
                 EInOutError);
}

TEST_F(EncaminhamentosEnviosTest, WithoutInstalledTwinMethodsTheCallRaises)
{
    // Removes the recorder installed by SetUp, so the module has no twin for this call.
    InstalaServidorEnviosNegocio(nullptr);
    EXPECT_THROW(dmFuncoesGerais->EnviaEmails(QString(), QString()), Exception);
}

} // namespace
