// What the real program, run as a scheduler runs it, leaves where: files it cannot read, a "kestor.ini" that names no
// folder, line ends of its messages, and a standard output that takes nothing.

#include "app/telas/frm_atualiza_dados.h"
#include "ferramentas/cenario_demo.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/app/telas/usuario_restrito.h"
#include "tests/support/banco_teste.h"
#include "util/cp1252.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ombrexa;
using teste::ProgramaTeste;
using teste::UsuarioRestrito;

namespace {

const QStringList kAutomatico{QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")};

using Area = teste::AreaDemo;

QString Causa(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

// Characters a terminal acts on instead of showing, other than the line feed that ends each line.
bool SoTextoVisivel(const QString &texto)
{
    return std::none_of(texto.begin(), texto.end(), [](QChar c) {
        return c != QLatin1Char('\n') && (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format);
    });
}

} // namespace

// A file the run cannot open is no fault of the document: it waits in the folder for a run that can read it, the
// others are done, and the run ends with the status of files kept in the folder.
TEST(SaidasDoPrograma, AFileThatCannotBeReadStaysInTheFolderAndTheRunEndsWith16)
{
    Area a(3);
    const QStringList nomes = a.Arquivos();
    ASSERT_EQ(nomes.size(), 3);
    const QString ilegivel = nomes[1];
    a.programa.ComoUsuarioRestrito();
    UsuarioRestrito::Entrega(a.area.path());
    UsuarioRestrito::TornaIlegivel(QDir(a.xml).filePath(ilegivel));

    const ProgramaTeste::Saida s = a.Executa();
    EXPECT_EQ(s.codigo, kSaidaArquivosMantidos) << s.erro.toStdString() << s.saida.toStdString();
    EXPECT_TRUE(s.saida.contains(QStringLiteral("/Erro: Não foi possível ler o arquivo XML [%1]: %2. Ficou na pasta "
                                                "para a próxima execução.\n")
                                     .arg(ilegivel, Causa(EACCES))))
        << s.saida.toStdString();
    EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), 2) << s.saida.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("1 XML(s) ficaram na pasta para a próxima execução."))) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(), QStringList{ilegivel});
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 2);
    EXPECT_TRUE(a.Arquivos(QStringLiteral("XMLNaoLidos")).isEmpty());
}

// "kestor.ini" names the folder of "conexao.dat" on its first line: without one the program does not go looking at
// the root of the file system, and bytes that are no text never reach the terminal.
TEST(SaidasDoPrograma, AKestorIniThatNamesNoFolderIsAConfigurationError)
{
    ProgramaTeste programa;
    QTemporaryDir trabalho;
    const QString ini = QDir(programa.Pasta()).filePath(QStringLiteral("kestor.ini"));
    struct Caso {
        const char *nome;
        QByteArray conteudo;
        const char *problema;
    };
    static const char aleatorios[] = "\x01\x9b" "31m\xff\x1b]0;titulo\x07\x90z\x00\xfe\r\n";
    const Caso casos[] = {
        {"vazio", QByteArray(), "está vazio"},
        {"só brancos", QByteArray(" \t \r\n   \r\n"), "está vazio"},
        {"primeira linha em branco", QByteArray("  \r\n/dados\r\n"), "tem a primeira linha em branco"},
        {"bytes aleatórios", QByteArray(aleatorios, sizeof aleatorios - 1), "não é um arquivo de texto"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        f.close();
        const ProgramaTeste::Saida s = programa.Executa(kAutomatico, trabalho.path(), QString());
        EXPECT_EQ(s.codigo, 2) << s.erro.toStdString();
        EXPECT_TRUE(s.erro.contains(QStringLiteral("O arquivo [%1] %2: a sua primeira linha deve trazer a pasta do "
                                                   "arquivo conexao.dat.")
                                        .arg(ini, QString::fromUtf8(c.problema))))
            << s.erro.toStdString();
        EXPECT_FALSE(s.erro.contains(QStringLiteral("conexao.dat]"))) << s.erro.toStdString();
        EXPECT_TRUE(SoTextoVisivel(s.erro)) << s.erro.toStdString();
    }
}

// Messages written without a display end every line with a line feed alone: the carriage return of a two-line
// message would make a terminal draw its second line over the first.
TEST(SaidasDoPrograma, AHeadlessMessageOfTwoLinesHasNoCarriageReturn)
{
    Area a(1);
    const QString conexao = QDir(a.Dados()).filePath(QStringLiteral("conexao.dat"));
    QStringList linhas = LeLinhasArquivoTexto(conexao);
    ASSERT_EQ(linhas.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("[DIRATUALIZACAO]")); }), 1);
    GravaLinhasArquivoTexto(conexao, linhas);
    const ProgramaTeste::Saida s = a.Executa();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Confirmação: Não foi possível localizar o diretório configurado para "
                                               "verificar se há nova versão do Vorn DMS.\nConfigure-o para poder "
                                               "utilizar o sistema.\n")))
        << s.erro.toStdString();
    EXPECT_FALSE(s.erro.contains(QLatin1Char('\r'))) << s.erro.toStdString();
    EXPECT_FALSE(s.saida.contains(QLatin1Char('\r'))) << s.saida.toStdString();
}

// A standard output that takes nothing (closed, or a full disk) loses every file's line: standard error says so once,
// and the run's log is saved beside the program, as on a hand-over to the next copy.
TEST(SaidasDoPrograma, AStandardOutputThatTakesNothingIsReportedOnceAndTheLogIsSaved)
{
    struct Caso {
        const char *nome;
        bool fechada;
        int erro;
    };
    const Caso casos[] = {{"fechada", true, EBADF}, {"disco cheio", false, ENOSPC}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Area a(3);
        QProcess p;
        a.Prepara(p);
        if (c.fechada)
            p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        else
            p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(a.programa.Executavel(), kAutomatico);
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);

        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        const QString aviso = QStringLiteral("Não foi possível escrever na saída padrão: %1; as linhas do log desta "
                                             "execução não foram registradas ali.")
                                  .arg(Causa(c.erro));
        EXPECT_EQ(s.erro.count(aviso), 1) << s.erro.toStdString();
        EXPECT_EQ(s.erro.count(QStringLiteral("Não foi possível escrever")), 1) << s.erro.toStdString();
        const QStringList logs =
            QDir(a.programa.Pasta()).entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files);
        ASSERT_EQ(logs.size(), 1) << s.erro.toStdString();
        const QString log = QDir(a.programa.Pasta()).filePath(logs[0]);
        EXPECT_TRUE(s.erro.contains(QStringLiteral("O log desta execução foi salvo em [%1].").arg(log)))
            << s.erro.toStdString();
        EXPECT_EQ(LeLinhasArquivoTexto(log).filter(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")).size(), 3);
        // Nothing else took the output's place: the run did all its work.
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 3);
    }
}
