/*
 * Runs the demo program's cifra-senha command as a child process, with the key file passed through
 * the environment and the password on standard input. It checks the printed cipher against
 * DLL_DeCript in this process, which reads the same key file. It also checks the refusals for
 * empty input and for a missing key.
 */
#include "platform/closed/cifra.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

struct Saida {
    int codigo = -1;
    QString saida;
    QString erro;
};

Saida CifraSenha(const QByteArray &entrada, const QString &chave)
{
    QProcess p;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    // Removed first, so a key variable inherited from the runner cannot stand in when a case
    // passes an empty key.
    amb.remove(QStringLiteral("OMBREXA_CHAVE"));
    if (!chave.isEmpty())
        amb.insert(QStringLiteral("OMBREXA_CHAVE"), chave);
    p.setProcessEnvironment(amb);
    p.start(QStringLiteral(OMBREXA_DEMO), {QStringLiteral("cifra-senha")});
    EXPECT_TRUE(p.waitForStarted());
    p.write(entrada);
    // Ends the child's input; a program reading to end of input would otherwise wait out the
    // 30-second limit below.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    // Output is trimmed so the trailing line break is not compared as part of the cipher; standard
    // error is kept whole for the contains checks.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// The enciphered text a login written by hand needs reads back, with the same key file, as the password exactly as
// typed (case and accents kept, the line break not part of it).
TEST(CifraSenha, ThePasswordOnStandardInputComesOutAsTheProgramReadsIt)
{
    QTemporaryDir pasta;
    const QString chave = QDir(pasta.path()).filePath(QStringLiteral("ombrexa.key"));
    CriaArquivoChave(chave);
    // Points this process at the same key file, so DLL_DeCript below can read what the child
    // produced.
    DefineArquivoChave(chave);
    for (const QByteArray &senha : {QByteArray("Agenda#2026"), QByteArray("Senha com ç e espaço")}) {
        const Saida s = CifraSenha(senha + "\n", chave);
        ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_FALSE(s.saida.contains(QString::fromUtf8(senha)));
        EXPECT_EQ(DLL_DeCript(s.saida), QString::fromUtf8(senha));
    }

    const Saida semSenha = CifraSenha(QByteArray(), chave);
    // Empty input must fail with the message asking for the password; no key must fail with the
    // configuration message and print nothing.
    EXPECT_NE(semSenha.codigo, 0);
    EXPECT_TRUE(semSenha.erro.contains(QStringLiteral("Informe a senha na entrada padrão."))) << semSenha.erro.toStdString();
    const Saida semChave = CifraSenha("x\n", QString());
    EXPECT_NE(semChave.codigo, 0);
    EXPECT_TRUE(semChave.erro.contains(QStringLiteral("Arquivo de chave de senhas não configurado (OMBREXA_CHAVE).")))
        << semChave.erro.toStdString();
    EXPECT_TRUE(semChave.saida.isEmpty());
}
