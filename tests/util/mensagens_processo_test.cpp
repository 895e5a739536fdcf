/*
 * Tests message dialogs through a recorder, the timestamped text log and its size-based rotation,
 * and process helpers for memory, running commands and pruning files. Linhas and Preenche read and
 * fill the files that the log and pruning tests inspect.
 */
#include "util/grava_log_arquivo.h"
#include "util/mensagens.h"
#include "util/processo.h"

#include "platform/core/exception.h"

#include "tests/support/impressao_qt.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Returns the file's lines with CR removed and without the empty piece a final newline leaves. A
// file that cannot be opened gives an empty list.
QStringList Linhas(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList l = QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

void Preenche(const QString &arquivo, qint64 bytes)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

} // namespace

TEST(MensagemDlg, TituloEResposta)
{
    // The recorder answers dialogs with mrNo and keeps the title and text of each one shown.
    GravadorDialogos gravador;
    gravador.RespondeMensagem(mrNo);
    EXPECT_EQ(MensagemDlg(QStringLiteral("Continuar?"), TMsgDlgType::mtConfirmation, mbYesNo), mrNo);
    // The OK-only dialog returns mrOk, and each title follows from the dialog type.
    EXPECT_EQ(MensagemDlg(QStringLiteral("Pronto."), TMsgDlgType::mtInformation, mbOK), mrOk);
    ASSERT_EQ(gravador.Registros().size(), 2u);
    EXPECT_EQ(gravador.Registros()[0].titulo, QStringLiteral("Confirmação"));
    EXPECT_EQ(gravador.Registros()[1].titulo, QStringLiteral("Informação"));
    EXPECT_EQ(gravador.Registros()[1].texto, QStringLiteral("Pronto."));
}

TEST(GravaLog, LinhaComDataEHora)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("log.txt"));
    GravaLog(arquivo, QStringLiteral("Título: "), QStringLiteral("texto"));
    GravaLog(arquivo, QStringLiteral("segunda"));
    const QStringList l = Linhas(arquivo);
    ASSERT_EQ(l.size(), 2);
    // Each line holds the date with slashes, a dash, the time to milliseconds, then a colon
    // separator and the given title and text joined as passed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} - \\d{2}:\\d{2}:\\d{2}:\\d{3} : Título: texto$"))
                    .match(l[0])
                    .hasMatch())
        << l[0].toStdString();
    EXPECT_TRUE(l[1].endsWith(QStringLiteral(" : segunda")));
}

TEST(GravaLog, RotacaoPorTamanho)
{
    const QString linha = QStringLiteral("x");
    // This is the byte size of one log line holding x; only its length matters, not the timestamp
    // in it.
    const qint64 tamanhoLinha = QStringLiteral("2024/01/01 - 00:00:00:000 : x\n").toUtf8().size();
    struct {
        qint64 final;
        bool roda;
    } casos[] = {{500095, false}, {500096, true}, {499999, false}, {600000, true}};
    for (const auto &c : casos) {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("saida.txt"));
        Preenche(arquivo, c.final - tamanhoLinha);
        GravaLog(arquivo, linha);
        const QStringList girados = QDir(pasta.path()).entryList({QStringLiteral("Log*.txt")}, QDir::Files);
        EXPECT_EQ(QFile::exists(arquivo), !c.roda) << c.final;
        EXPECT_EQ(girados.size(), c.roda ? 1 : 0) << c.final;
        if (c.roda) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Log\\d{17}\\.txt$")).match(girados.value(0)).hasMatch());
            EXPECT_EQ(QFileInfo(pasta.filePath(girados.value(0))).size(), c.final);
        }
    }
}

TEST(GravaLog, PastaInexistenteNaoLevantaErro)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nao/existe/log.txt"));
    // A log in a missing folder is dropped: there is no exception and no file appears.
    EXPECT_NO_THROW(GravaLog(arquivo, QStringLiteral("perdida")));
    EXPECT_FALSE(QFile::exists(arquivo));
}


TEST(Processo, MemoriaEExecutavel)
{
    EXPECT_GT(MemoriaUtilizadaKB(), 0);
    EXPECT_NO_THROW(LiberaMemoria());
    EXPECT_TRUE(CaminhoExecutavel().endsWith(QStringLiteral("test_util")));
}

TEST(Processo, ExecutaEAguarda)
{
    QTemporaryDir pasta;
    const QString marca = pasta.filePath(QStringLiteral("feito"));
    // The result is the command's exit code, and the marker file proves the call waited for it.
    EXPECT_EQ(ExecutaEAguarda(QStringLiteral("touch \"%1\"").arg(marca), 1), 0);
    EXPECT_TRUE(QFile::exists(marca)); // waited for the end
    EXPECT_NE(ExecutaEAguarda(QStringLiteral("programa-que-nao-existe-ombrexa"), 1), 0);
}

TEST(Processo, ApagaArquivosExcedentes)
{
    QTemporaryDir pasta;
    for (int i = 0; i < 5; ++i)
        Preenche(pasta.filePath(QStringLiteral("LogAutomatico_%1.log").arg(i)), 1);
    Preenche(pasta.filePath(QStringLiteral("outro.txt")), 1);
    // Only files matching the pattern are counted and deleted, which leaves 2 of 5. outro.txt is
    // untouched, and a limit above the count removes nothing.
    ApagaArquivosExcedentes(pasta.filePath(QStringLiteral("LogAutomatico_*.log")), 2);
    EXPECT_EQ(QDir(pasta.path()).entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files).size(), 2);
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("outro.txt"))));
    ApagaArquivosExcedentes(pasta.filePath(QStringLiteral("LogAutomatico_*.log")), 5);
    EXPECT_EQ(QDir(pasta.path()).entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files).size(), 2);
}
