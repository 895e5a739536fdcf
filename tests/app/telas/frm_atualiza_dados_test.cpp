#include "app/telas/frm_atualiza_dados.h"
#include "app/atualiza_xprod.h"
#include "app/parada_sinal.h"
#include "app/trava_pasta.h"
#include "platform/core/dialogos.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "tests/app/atualizacao/cenario_atualizacao.h"
#include "tests/ui/teclado.h"
#include "ui/date_picker.h"
#include "ferramentas/cenario_demo.h"
#include "util/cp1252.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

using namespace ombrexa;
using teste::CenarioAtualizacao;

namespace {

class JanelaAtualizacao : public ::testing::Test {
protected:
    JanelaAtualizacao()
    {
        DefinePastaPrograma(programa.path());
        c.apl.SetLoginUsuario(QStringLiteral("DEMO"));
        c.apl.SetsPbSenhaUsuario(QStringLiteral("SEGREDO"));
        LancadorReinicio() = [this](const QString &prog, const QStringList &args, const QProcessEnvironment &amb) {
            reinicios << QStringList{prog} + args;
            senhaReinicio = amb.value(QStringLiteral("OMBREXA_SENHA_REINICIO"));
            logAnterior = amb.value(QStringLiteral("OMBREXA_LOG_ANTERIOR"));
            return true;
        };
        janela = std::make_unique<TfrmAtualizaDados>(*c.dm, c.apl);
        janela->edtDirEntradaXML->setText(c.pasta.path());
        janela->edtDataIni->SetDate(ToDateTime(QDate(2026, 11, 1)));
        janela->edtDataFim->SetDate(ToDateTime(QDate(2026, 11, 30)));
        janela->edtRevendas->setText(QStringLiteral("1"));
    }
    ~JanelaAtualizacao() override
    {
        janela.reset();
        DefinePastaPrograma(QString());
    }

    void CriaArquivos(int n, int primeiro = 0)
    {
        for (int i = primeiro; i < primeiro + n; ++i) {
            const TNotaDemo nota = CenarioAtualizacao::Nota(500 + i, {QStringLiteral("ITEM %1").arg(i)});
            c.CriaNota(nota, 1, QDate(2026, 11, 10), {1});
            c.Arquivo(QStringLiteral("%1.xml").arg(i, 3, 10, QLatin1Char('0')), GeraXMLNFe(nota));
        }
    }

    // One more file of its own invoice, numbered after the ones this method made before; answers its name.
    QString UmArquivo()
    {
        CriaArquivos(1, m_proximo);
        return QStringLiteral("%1.xml").arg(m_proximo++, 3, 10, QLatin1Char('0'));
    }

    // The log printed to a PDF beside the program, as text.
    QString LogImpresso(const QString &nome)
    {
        const QString pdf = programa.filePath(nome);
        janela->ImprimeLogPDF(pdf);
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(texto.waitForFinished(30000));
        return QString::fromUtf8(texto.readAllStandardOutput());
    }

    QStringList ArquivosPrograma(const QString &filtro) const
    {
        return QDir(programa.path()).entryList({filtro}, QDir::Files);
    }

    QTemporaryDir programa;
    CenarioAtualizacao c;
    GravadorDialogos dialogos;
    std::unique_ptr<TfrmAtualizaDados> janela;
    QList<QStringList> reinicios;
    QString senhaReinicio;
    QString logAnterior;
    int m_proximo = 0;
};

} // namespace

TEST_F(JanelaAtualizacao, ValidationMessagesStopTheRun)
{
    struct Caso {
        const char *pasta;
        const char *revendas;
        const char *mensagem;
        int codigo;
    };
    const QString semPasta = c.pasta.filePath(QStringLiteral("nao-existe"));
    const Caso casos[] = {
        {"", "1", "Informe um diretório de entrada válido.", kSaidaPastaInvalida},
        {"X", "1", "Informe um diretório de entrada válido.", kSaidaPastaInvalida},
        {nullptr, "", "Informe as revendas.", kSaidaSemRevendas},
    };
    for (const auto &caso : casos) {
        dialogos.Limpa();
        janela->edtDirEntradaXML->setText(caso.pasta == nullptr ? c.pasta.path()
                                          : QString::fromLatin1(caso.pasta) == QLatin1String("X") ? semPasta
                                                                                                   : QString());
        janela->edtRevendas->setText(QString::fromLatin1(caso.revendas));
        janela->btnExecutarClick();
        ASSERT_EQ(dialogos.Registros().size(), 1u) << caso.mensagem;
        EXPECT_EQ(dialogos.Registros()[0].texto, QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
        EXPECT_EQ(janela->CodigoSaida(), caso.codigo) << caso.mensagem;
    }
    EXPECT_FALSE(QDir(c.pasta.filePath(QStringLiteral("XMLLidos"))).exists());

    // A subfolder that cannot be created: a file holds its name.
    c.Arquivo(QStringLiteral("XMLNaoLidos"), QByteArray("x"));
    CriaArquivos(1);
    janela->edtDirEntradaXML->setText(c.pasta.path());
    janela->edtRevendas->setText(QStringLiteral("1"));
    dialogos.Limpa();
    janela->btnExecutarClick();
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Não conseguiu criar ") +
                                             TAtualizaXProd::DirXMLNaoLidos(c.pasta.path())});
    EXPECT_EQ(janela->CodigoSaida(), kSaidaSubpastaNaoCriada);
    EXPECT_TRUE(c.Existe(QStringLiteral("000.xml")));

    // A period that ends before it starts matches no invoice: the run refuses to start.
    QFile::remove(c.pasta.filePath(QStringLiteral("XMLNaoLidos")));
    janela->edtDataIni->SetDate(ToDateTime(QDate(2026, 12, 1)));
    dialogos.Limpa();
    janela->btnExecutarClick();
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Período inválido: a data inicial (01/12/2026) é posterior "
                                                            "à data final (30/11/2026).")});
    EXPECT_EQ(janela->CodigoSaida(), kSaidaPeriodoInvertido);
    EXPECT_TRUE(c.Existe(QStringLiteral("000.xml")));
}

TEST_F(JanelaAtualizacao, ABusyFolderIsLeftAsItWas)
{
    CriaArquivos(2);
    TTravaPasta outraExecucao;
    ASSERT_TRUE(outraExecucao.Trava(c.pasta.path()));
    janela->btnExecutarClick();
    EXPECT_EQ(janela->CodigoSaida(), kSaidaPastaOcupada);
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("A pasta [%1] está sendo processada por outra execução do "
                                                            "programa.")
                                                 .arg(c.pasta.path())});
    EXPECT_TRUE(c.Existe(QStringLiteral("000.xml")));
    EXPECT_TRUE(c.Existe(QStringLiteral("001.xml")));
    EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", 500, 1), QString());

    // Once the other run is over (or dead: the kernel drops its lock) the folder is free again.
    outraExecucao.Libera();
    dialogos.Limpa();
    janela->btnExecutarClick();
    EXPECT_EQ(janela->CodigoSaida(), 0);
    EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/001.xml")));
    TTravaPasta depois;
    EXPECT_TRUE(depois.Trava(c.pasta.path())) << "the run lets the folder go when it ends";
}

TEST_F(JanelaAtualizacao, WorkLeftUndoneEndsWithItsOwnStatus)
{
    struct Caso {
        const char *nome;
        int arquivos;
        bool bloqueiaLidos;     // "XMLLidos" on a file system that takes no files
        bool reinicioFalha;
        bool programaSemEspaco; // the program's folder takes no files: the restart log cannot be written
        int codigo;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"tudo feito", 3, false, false, false, 0, "Processo Concluído."},
        {"sem mover", 3, true, false, false, kSaidaArquivosNaoMovidos,
         "3 XML(s) não puderam ser movidos e ficaram na pasta."},
        {"sem reinício", 51, false, true, false, kSaidaReinicioFalhou,
         "O processamento dos XMLs restantes não pôde continuar: o programa não foi reiniciado."},
        {"pasta do programa cheia", 51, false, false, true, kSaidaReinicioFalhou,
         "O processamento dos XMLs restantes não pôde continuar: o programa não foi reiniciado."},
    };
    int primeiro = 0;
    for (const auto &caso : casos) {
        QDir(c.pasta.path()).removeRecursively();
        QDir().mkpath(c.pasta.path());
        if (caso.bloqueiaLidos) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), c.pasta.filePath(QStringLiteral("XMLLidos"))));
        }
        CriaArquivos(caso.arquivos, primeiro);
        primeiro += caso.arquivos;
        LancadorReinicio() = [&](const QString &, const QStringList &, const QProcessEnvironment &) {
            reinicios << QStringList{};
            return !caso.reinicioFalha;
        };
        reinicios.clear();
        DefinePastaPrograma(caso.programaSemEspaco ? QStringLiteral("/proc") : programa.path());
        dialogos.Limpa();
        janela->btnExecutarClick();
        DefinePastaPrograma(programa.path());
        EXPECT_EQ(janela->CodigoSaida(), caso.codigo) << caso.nome;
        EXPECT_EQ(dialogos.Textos(), QStringList{QString::fromUtf8(caso.mensagem)}) << caso.nome;
        if (caso.programaSemEspaco) {
            EXPECT_TRUE(reinicios.isEmpty()) << "no copy starts without its log";
        }
    }
}

// Files that leave the folder by other hands while the run has them (deleted, the folder renamed) are not said to
// be still there.
TEST_F(JanelaAtualizacao, FilesThatLeftTheFolderAreNotSaidToBeThere)
{
    struct Caso {
        const char *nome;
        bool renomeiaPasta;
    };
    const QString pasta = c.pasta.path();
    int primeiro = 0;
    for (const Caso &caso : {Caso{"arquivos apagados", false}, Caso{"pasta renomeada", true}}) {
        SCOPED_TRACE(caso.nome);
        QDir(pasta).removeRecursively();
        QDir(pasta + QStringLiteral("-renomeada")).removeRecursively();
        QDir().mkpath(pasta);
        CriaArquivos(3, primeiro);
        primeiro += 3;
        // The first pause of the run comes before its first file.
        QTimer::singleShot(0, [&]() {
            if (caso.renomeiaPasta) {
                QDir().rename(pasta, pasta + QStringLiteral("-renomeada"));
                return;
            }
            for (const QString &nome : QDir(pasta).entryList({QStringLiteral("*.xml")}, QDir::Files))
                QFile::remove(QDir(pasta).filePath(nome));
        });
        dialogos.Limpa();
        janela->btnExecutarClick();
        EXPECT_EQ(janela->LinhasLog().filter(QStringLiteral("O arquivo não está mais na pasta.")).size(), 3)
            << janela->LinhasLog().join(QLatin1Char('|')).toStdString();
        // The files read ahead before they went are the ones whose move failed; one gone before it was read had
        // nothing done and nothing to move.
        const qsizetype lidos = janela->LinhasLog().filter(QStringLiteral("Não foi possível mover")).size();
        EXPECT_EQ(janela->CodigoSaida(), lidos > 0 ? kSaidaArquivosNaoMovidos : 0);
        EXPECT_EQ(dialogos.Textos(),
                  QStringList{lidos > 0 ? QStringLiteral("%1 XML(s) não puderam ser movidos e não estão mais na pasta [%2].")
                                              .arg(lidos)
                                              .arg(pasta)
                                        : QStringLiteral("Processo Concluído.")});
    }
}

TEST_F(JanelaAtualizacao, ALostDatabaseEndsWithItsStatusAndKeepsTheFiles)
{
    CriaArquivos(3);
    // The first pause of the run (before its first file) cuts the program's attachment from the server's side.
    QTimer::singleShot(0, [this]() {
        c.banco.Executa(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    });
    janela->btnExecutarClick();
    EXPECT_EQ(janela->CodigoSaida(), kSaidaFalhaBanco);
    // The file in hand and the two after it.
    EXPECT_EQ(dialogos.Textos(),
              QStringList{QStringLiteral("Falha do banco de dados: 3 XML(s) ficaram na pasta para a próxima execução.")});
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.path()), 3);
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).isEmpty());
    EXPECT_TRUE(reinicios.isEmpty());
}

TEST_F(JanelaAtualizacao, AStopSignalEndsTheRunBeforeTheNextFile)
{
    CriaArquivos(3);
    InstalaParadaPorSinal();
    std::raise(SIGTERM);
    janela->btnExecutarClick();
    LimpaSinalParada();
    EXPECT_EQ(janela->CodigoSaida(), 128 + SIGTERM);
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.path()), 3);
    ASSERT_EQ(janela->LinhasLog().size(), 1);
    EXPECT_TRUE(janela->LinhasLog()[0].startsWith(QStringLiteral("Processamento interrompido (sinal SIGTERM recebido)")));
    EXPECT_TRUE(reinicios.isEmpty());
}

TEST_F(JanelaAtualizacao, EveryUnreadableFileHasItsOwnLineEverywhere)
{
    for (int i = 0; i < 10; ++i)
        c.Arquivo(QStringLiteral("quebrado-%1.xml").arg(i), QByteArray("isto não é uma NF-e"));
    janela->btnExecutarClick();
    const QStringList linhas = janela->LinhasLog();
    ASSERT_EQ(linhas.size(), 10) << linhas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(janela->grdLog->model()->rowCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(linhas.filter(QStringLiteral("/Erro: XML [quebrado-%1.xml]: ").arg(i)).size(), 1) << i;

    const QString salvo = programa.filePath(QStringLiteral("erros.log"));
    janela->btnSalvarLogClick(salvo);
    EXPECT_EQ(LeLinhasArquivoTexto(salvo), linhas);

    const QString conteudo = LogImpresso(QStringLiteral("erros.pdf"));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(conteudo.count(QStringLiteral("[quebrado-%1.xml]").arg(i)), 1) << conteudo.toStdString();
}

TEST_F(JanelaAtualizacao, EmptyFolderEndsWithTheConclusionMessage)
{
    janela->btnExecutarClick();
    EXPECT_EQ(janela->LinhasLog(), QStringList{QStringLiteral("Na pasta [%1] não há XMLs a processar.").arg(c.pasta.path())});
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Processo Concluído.")});
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLLidos"))).exists());
    EXPECT_TRUE(QDir(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))).exists());
    EXPECT_TRUE(reinicios.isEmpty());
}

TEST_F(JanelaAtualizacao, BatchLimitRestartsOnlyAfterAFullBatch)
{
    CriaArquivos(49);
    janela->btnExecutarClick();
    EXPECT_EQ(janela->LinhasLog().size(), 49);
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Processo Concluído.")});
    EXPECT_TRUE(reinicios.isEmpty());
    EXPECT_TRUE(ArquivosPrograma(QStringLiteral("LogAutomatico_*.log")).isEmpty());

    CriaArquivos(51, 100);
    dialogos.Limpa();
    janela->btnExecutarClick();
    ASSERT_EQ(reinicios.size(), 1);
    EXPECT_EQ(reinicios[0].mid(1), (QStringList{QStringLiteral("/USU=DEMO"), QStringLiteral("/EMP=1"),
                                                 QStringLiteral("/REV=1"), QStringLiteral("/AUT=S")}));
    EXPECT_FALSE(reinicios[0].join(QLatin1Char(' ')).contains(QLatin1String("SEGREDO")));
    EXPECT_EQ(senhaReinicio, QStringLiteral("SEGREDO"));
    EXPECT_TRUE(dialogos.Textos().isEmpty());
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.path()), 1);

    const QStringList logs = ArquivosPrograma(QStringLiteral("LogAutomatico_*.log"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(LeLinhasArquivoTexto(programa.filePath(logs[0])).size(), 50);
    EXPECT_EQ(logAnterior, programa.filePath(logs[0])) << "the next copy is told where the earlier lines are";
    EXPECT_EQ(c.banco.Conta(QStringLiteral("GER_DEFAULT"), QStringLiteral("USUARIO = 7")), 1);
}

TEST_F(JanelaAtualizacao, EveryLineAndTheLastProgressAreDrawnWhenTheRunEnds)
{
    CriaArquivos(12);
    c.Arquivo(QStringLiteral("999-lixo.xml"), QByteArray("isto não é xml"));
    int redesenhos = 0;
    const QMetaObject::Connection contagem =
        QObject::connect(janela->grdLog->model(), &QAbstractItemModel::modelReset, [&] { ++redesenhos; });
    janela->btnExecutarClick();
    QObject::disconnect(contagem);
    const QStringList linhas = janela->LinhasLog();
    ASSERT_EQ(linhas.size(), 13);
    EXPECT_TRUE(linhas.last().contains(QLatin1String("Erro")));
    EXPECT_GE(redesenhos, 1);
    EXPECT_LE(redesenhos, linhas.size());
    const QAbstractItemModel *grade = janela->grdLog->model();
    ASSERT_EQ(grade->rowCount(), linhas.size());
    for (int i = 0; i < grade->rowCount(); ++i)
        EXPECT_EQ(grade->index(i, 0).data().toString(), linhas[i]);
    EXPECT_EQ(janela->cxProgressBar->format(), QStringLiteral("Fim de Processamento"));
    EXPECT_EQ(janela->cxProgressBar->value(), 100);
    EXPECT_EQ(janela->cxProgressBar->maximum(), 100);
}

TEST_F(JanelaAtualizacao, FullBatchThatMovesNothingDoesNotRestart)
{
    // "XMLNaoLidos" on a file system that takes no files: not one of the unreadable files can leave, and none of them
    // counts toward the batch.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), c.pasta.filePath(QStringLiteral("XMLNaoLidos"))));
    for (int i = 0; i < 50; ++i)
        c.Arquivo(QStringLiteral("%1.xml").arg(i, 3, 10, QLatin1Char('0')), QByteArray("x"));
    janela->btnExecutarClick();
    EXPECT_TRUE(reinicios.isEmpty());
    EXPECT_EQ(janela->LinhasLog().filter(QStringLiteral("Não foi possível mover")).size(), 50);
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("50 XML(s) não puderam ser movidos e ficaram na pasta.")});
    EXPECT_EQ(janela->CodigoSaida(), kSaidaArquivosNaoMovidos);
}

TEST_F(JanelaAtualizacao, SaveAndPrintTheLog)
{
    janela->btnSalvarLogClick(c.pasta.filePath(QStringLiteral("vazio.log")));
    janela->ImprimeLogPDF(c.pasta.filePath(QStringLiteral("vazio.pdf")));
    EXPECT_EQ(dialogos.Textos(), (QStringList{QStringLiteral("O Log está vazio, não há o que salvar."),
                                              QStringLiteral("O Log está vazio, não há o que imprimir.")}));
    EXPECT_FALSE(QFile::exists(c.pasta.filePath(QStringLiteral("vazio.log"))));

    CriaArquivos(2);
    janela->btnExecutarClick();
    dialogos.Limpa();
    const QString salvo = programa.filePath(QStringLiteral("meu.log"));
    janela->btnSalvarLogClick(salvo);
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Log salvo em ") + salvo});
    EXPECT_EQ(LeLinhasArquivoTexto(salvo), janela->LinhasLog());

    const QString conteudo = LogImpresso(QStringLiteral("log.pdf"));
    EXPECT_TRUE(conteudo.contains(QStringLiteral("LOG DE EXECUÇÃO"))) << conteudo.toStdString();
    EXPECT_TRUE(conteudo.contains(QStringLiteral("ATUALIZAÇÃO CAMPO XPROD_XML DAS NOTAS DE ENTRADA DE PEÇAS/VEÍCULOS")));
    EXPECT_TRUE(conteudo.contains(QLatin1String("0000000500/OK: Atualizou XPROD_XML do XML [000.xml].")));
}

TEST_F(JanelaAtualizacao, ClearingEmptiesFiltersAndLog)
{
    CriaArquivos(1);
    janela->btnExecutarClick();
    ASSERT_FALSE(janela->LinhasLog().isEmpty());
    // The hint shows one folder a line.
    EXPECT_EQ(janela->lblDicas->text().split(QLatin1Char('\n')),
              QStringList({QStringLiteral("Os XMLs processados forão movidos:"),
                           QStringLiteral(" OK para   [%1].").arg(TAtualizaXProd::DirXMLLidos(c.pasta.path())),
                           QStringLiteral(" Erro para [%1].").arg(TAtualizaXProd::DirXMLNaoLidos(c.pasta.path()))}));
    EXPECT_FALSE(janela->cxProgressBar->isHidden());
    janela->btnLimparClick();
    EXPECT_TRUE(janela->lblDicas->text().isEmpty());
    EXPECT_TRUE(janela->cxProgressBar->isHidden());
    EXPECT_TRUE(janela->edtDirEntradaXML->text().isEmpty());
    EXPECT_TRUE(janela->edtRevendas->text().isEmpty());
    EXPECT_EQ(janela->edtDataIni->Date(), 0);
    EXPECT_EQ(janela->edtDataFim->Date(), 0);
    EXPECT_TRUE(janela->LinhasLog().isEmpty());
}

// The log's temporary copy beside the program goes with its window, and copies a killed program left go when the
// next window opens.
TEST_F(JanelaAtualizacao, TheLogCopyBesideTheProgramGoesWithItsWindow)
{
    janela.reset();
    GravaLinhasArquivoTexto(programa.filePath(QStringLiteral("AtualizaXMLXProd_TMP_1170000.XML")), {QStringLiteral("x")});
    janela = std::make_unique<TfrmAtualizaDados>(*c.dm, c.apl);
    EXPECT_TRUE(ArquivosPrograma(QStringLiteral("AtualizaXMLXProd_TMP_*.XML")).isEmpty());
    janela->edtDirEntradaXML->setText(c.pasta.path());
    janela->edtRevendas->setText(QStringLiteral("1"));
    CriaArquivos(1);
    janela->btnExecutarClick();
    EXPECT_EQ(ArquivosPrograma(QStringLiteral("AtualizaXMLXProd_TMP_*.XML")).size(), 1);
    janela.reset();
    EXPECT_TRUE(ArquivosPrograma(QStringLiteral("AtualizaXMLXProd_TMP_*.XML")).isEmpty());
}

namespace {

// What the window looked like while its run waited on an invoice another workstation holds.
struct DuranteAEspera {
    bool visto = false;
    bool processando = false;
    QStringList linhas;      // the log's lines
    bool gradePintada = false; // the grid's rows drew something, as the window stood
    QString linhaNaGrade;      // the text of the grid's first row, where a person sees it
    bool barraVisivel = false;
    bool molduraAposFechar = false; // the window's frame still shown after its close was asked for
    QString dica;                   // what the window says right after the close
};

// True when the image holds more than one colour: something was drawn on the background.
bool NaoUniforme(const QImage &imagem)
{
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (imagem.pixel(x, y) != imagem.pixel(0, 0))
                return true;
    return false;
}

// True once a statement of another attachment is running an update of the parts rows: the run's update waiting on
// the held row.
bool AtualizacaoEsperando(TConexaoDemo &monitor)
{
    return monitor.Valor(QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID <> "
                                        "CURRENT_CONNECTION and MON$STATE = 1 and MON$SQL_TEXT containing "
                                        "'UPDATE FAT_MOVIMENTO_ITEM'"))
               .toInt() > 0;
}

} // namespace

// A close of the task window during a run ends the run as a stop does: the file in hand finishes or rolls back, no
// further file is taken, the log says so and is kept beside the program, and then the window closes. While the run
// waits on an invoice another workstation holds, the lines of the files done are on screen and the close is taken
// at once; the window goes when the wait is over.
TEST_F(JanelaAtualizacao, ACloseDuringTheRunEndsItAsAStopDoesThenTheWindowCloses)
{
    struct Caso {
        const char *nome;
        bool notaEmUso;          // invoice 501 (the second file) is held by another transaction
        QStringList restantes;   // files left in the folder
        QStringList lidos;       // files in "XMLLidos"
        const char *antesDe;     // the file the run stopped before
    };
    const Caso casos[] = {
        {"a close at the first pause between files", false, {"000.xml", "001.xml", "002.xml"}, {}, "000.xml"},
        {"a close while a held invoice is waited for", true, {"001.xml", "002.xml"}, {"000.xml"}, "002.xml"},
    };
    c.apl.SetTempoLock(2);
    int primeiro = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QDir(c.pasta.path()).removeRecursively();
        QDir().mkpath(c.pasta.path());
        for (const QString &log : ArquivosPrograma(QStringLiteral("LogAutomatico_*.log")))
            QFile::remove(programa.filePath(log));
        CriaArquivos(3, primeiro);
        // The files are named by their position in this case.
        for (int i = 0; i < 3; ++i)
            QFile::rename(c.pasta.filePath(QStringLiteral("%1.xml").arg(primeiro + i, 3, 10, QLatin1Char('0'))),
                          c.pasta.filePath(QStringLiteral("%1.xml").arg(i, 3, 10, QLatin1Char('0'))));
        const int nNF = 500 + primeiro;

        // As with a display: the window handles its events while the run waits.
        janela->RespondeDuranteEspera = true;
        QMdiArea area;
        QMdiSubWindow *moldura = area.addSubWindow(janela.get());
        area.show();
        moldura->show();
        janela->show();

        TConexaoDemo outra(c.banco.Caminho());
        DuranteAEspera durante;
        std::atomic<bool> fim{false};
        std::thread vigia;
        if (caso.notaEmUso) {
            ASSERT_TRUE(outra.Banco().transaction());
            QSqlQuery trava(outra.Banco());
            ASSERT_TRUE(trava.exec(
                QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = XPROD_XML where NUMERO_NOTA_FISCAL = %1")
                    .arg(nNF + 1)));
            vigia = std::thread([&]() {
                TConexaoDemo monitor(c.banco.Caminho());
                // The first file's own update shows the same while it runs: the wait is an update seen once that file
                // has left the folder, which it never comes back to.
                const QString primeiroLido = c.pasta.filePath(QStringLiteral("XMLLidos/000.xml"));
                while (!fim && !(QFile::exists(primeiroLido) && AtualizacaoEsperando(monitor)))
                    QThread::msleep(20);
                QMetaObject::invokeMethod(
                    janela.get(),
                    [&]() {
                        durante.visto = true;
                        durante.processando = janela->ProcessandoArquivos();
                        durante.linhas = janela->LinhasLog();
                        // What the screen holds of the grid once the repaints the window asked for are done: a
                        // fresh drawing of the grid (its grab) would show rows it was never asked to repaint.
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                        QWidget *grade = janela->grdLog->viewport();
                        QWidget *topo = grade->window();
                        const QImage tela = topo->screen()->grabWindow(topo->winId()).toImage();
                        durante.gradePintada =
                            NaoUniforme(tela.copy(QRect(grade->mapTo(topo, QPoint(0, 0)), grade->size())));
                        durante.linhaNaGrade = janela->grdLog->indexAt(QPoint(4, 4)).data().toString();
                        durante.barraVisivel = janela->cxProgressBar->isVisible();
                        moldura->close();
                        durante.molduraAposFechar = moldura->isVisible();
                        durante.dica = janela->lblDicas->text();
                    },
                    Qt::QueuedConnection);
            });
        } else {
            QTimer::singleShot(0, moldura, [moldura]() { moldura->close(); });
        }
        dialogos.Limpa();
        janela->btnExecutarClick();
        fim = true;
        if (vigia.joinable())
            vigia.join();
        if (caso.notaEmUso)
            outra.Banco().rollback();

        const QStringList linhas = janela->LinhasLog();
        if (caso.notaEmUso) {
            ASSERT_TRUE(durante.visto);
            EXPECT_TRUE(durante.processando);
            EXPECT_EQ(durante.linhas, QStringList{QStringLiteral(" NF: %1/OK: Atualizou XPROD_XML do XML [000.xml].")
                                                      .arg(nNF, 10, 10, QLatin1Char('0'))})
                << "the close was taken after the wait, not during it";
            EXPECT_TRUE(durante.gradePintada) << "the line of the file done was not on screen during the wait";
            EXPECT_EQ(durante.linhaNaGrade, durante.linhas.value(0));
            EXPECT_TRUE(durante.barraVisivel);
            EXPECT_TRUE(durante.molduraAposFechar) << "the window went away under its run";
            ASSERT_EQ(linhas.size(), 3) << linhas.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(linhas[1].contains(QStringLiteral("Erro: XML [001.xml] ficou na pasta para a próxima execução: a "
                                                          "nota está em uso por outra transação")))
                << linhas[1].toStdString();
        } else {
            ASSERT_EQ(linhas.size(), 1) << linhas.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(linhas.last(), QStringLiteral("Processamento interrompido (fechamento da janela solicitado) antes do XML "
                                                "[%1]; os XMLs restantes ficam na pasta para a próxima execução.")
                                     .arg(QString::fromLatin1(caso.antesDe)));
        EXPECT_FALSE(moldura->isVisible());
        EXPECT_TRUE(dialogos.Textos().isEmpty()) << dialogos.Textos().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(reinicios.isEmpty());
        for (const QString &nome : caso.restantes)
            EXPECT_TRUE(c.Existe(nome)) << nome.toStdString();
        for (const QString &nome : caso.lidos)
            EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/") + nome)) << nome.toStdString();
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.filePath(QStringLiteral("XMLNaoLidos"))), 0);
        EXPECT_EQ(c.XProd("FAT_MOVIMENTO_ITEM", nNF, 1).isEmpty(), caso.lidos.isEmpty());
        EXPECT_TRUE(c.XProd("FAT_MOVIMENTO_ITEM", nNF + 1, 1).isEmpty());
        EXPECT_TRUE(c.XProd("FAT_MOVIMENTO_ITEM", nNF + 2, 1).isEmpty());
        const QStringList logs = ArquivosPrograma(QStringLiteral("LogAutomatico_*.log"));
        ASSERT_EQ(logs.size(), 1) << "the log of a closed run is kept beside the program";
        EXPECT_EQ(LeLinhasArquivoTexto(programa.filePath(logs[0])), linhas);
        EXPECT_EQ(janela->CodigoSaida(), kSaidaFechamento);
        if (caso.notaEmUso) {
            // Said at once, while the wait goes on, where the log the window will not be there to show goes.
            EXPECT_TRUE(durante.dica.startsWith(QStringLiteral("Fechamento solicitado: a execução termina quando o XML "
                                                                "em andamento for concluído")))
                << durante.dica.toStdString();
            EXPECT_TRUE(durante.dica.endsWith(
                QStringLiteral("O log desta execução será salvo em [%1].").arg(programa.filePath(logs[0]))))
                << durante.dica.toStdString();
        }

        janela->setParent(nullptr);
        primeiro += 3;
    }
}

// What a clerk meets when a run cannot start: the message, the focus on the field to mend (the checks come before
// the controls are disabled), nothing of the last run's end left on screen, and no file touched. A period missing a
// date is refused as a reversed one is: it would match no invoice and send every file away.
TEST_F(JanelaAtualizacao, ARefusedRunFocusesTheFieldToMendAndClearsTheLastRunsEnd)
{
    struct Caso {
        const char *nome;
        std::function<void(TfrmAtualizaDados &)> prepara;
        const char *mensagem;
        int codigo;
        // The focus: on the widget named, or where the person was when nothing else can take it.
        std::function<QWidget *(TfrmAtualizaDados &)> foco;
    };
    const QString pasta = c.pasta.path();
    const Caso casos[] = {
        {"no folder", [](TfrmAtualizaDados &j) { j.edtDirEntradaXML->clear(); }, "Informe um diretório de entrada válido.",
         kSaidaPastaInvalida, [](TfrmAtualizaDados &j) -> QWidget * { return j.edtDirEntradaXML; }},
        {"no branches", [](TfrmAtualizaDados &j) { j.edtRevendas->clear(); }, "Informe as revendas.", kSaidaSemRevendas,
         [](TfrmAtualizaDados &j) -> QWidget * { return j.edtDirEntradaXML; }},
        {"cleared", [](TfrmAtualizaDados &j) { j.btnLimparClick(); },
         "Informe o período p/ a atualização: falta a data inicial.", kSaidaPeriodoInvertido,
         [](TfrmAtualizaDados &j) -> QWidget * { return j.edtDataIni->Edit(); }},
        {"no end date", [](TfrmAtualizaDados &j) { j.edtDataFim->Clear(); },
         "Informe o período p/ a atualização: falta a data final.", kSaidaPeriodoInvertido,
         [](TfrmAtualizaDados &j) -> QWidget * { return j.edtDataFim->Edit(); }},
    };
    janela->show();
    QApplication::setActiveWindow(janela.get());
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A run that went well leaves its end on screen.
        const QString arquivo = UmArquivo();
        janela->btnExecutarClick();
        ASSERT_TRUE(c.Existe(QStringLiteral("XMLLidos/") + arquivo));
        ASSERT_FALSE(janela->lblDicas->text().isEmpty());
        ASSERT_FALSE(janela->cxProgressBar->isHidden());

        const QString novo = UmArquivo();
        caso.prepara(*janela);
        if (janela->edtDirEntradaXML->text().isEmpty() && QString::fromUtf8(caso.nome) != QLatin1String("no folder"))
            janela->edtDirEntradaXML->setText(pasta);
        if (janela->edtRevendas->text().isEmpty() && QString::fromUtf8(caso.nome) != QLatin1String("no branches"))
            janela->edtRevendas->setText(QStringLiteral("1"));
        // The clerk presses Enter in the folder field.
        janela->edtDirEntradaXML->setFocus();
        dialogos.Limpa();
        teste::Tecla(janela->edtDirEntradaXML, Qt::Key_Return);
        EXPECT_EQ(dialogos.Textos(), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(janela->CodigoSaida(), caso.codigo);
        EXPECT_EQ(QApplication::focusWidget(), caso.foco(*janela))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        if (auto *data = qobject_cast<QLineEdit *>(caso.foco(*janela)); data && data->parentWidget() != janela->pnlGeral) {
            // The digits typed next fill the empty date from its start.
            teste::Digita(data, QStringLiteral("05112026"));
            EXPECT_EQ(data->text(), QStringLiteral("05/11/2026"));
        }
        EXPECT_TRUE(janela->lblDicas->text().isEmpty()) << janela->lblDicas->text().toStdString();
        EXPECT_TRUE(janela->cxProgressBar->isHidden());
        EXPECT_TRUE(c.Existe(novo));
        EXPECT_TRUE(janela->btnExecutar->isEnabled());

        // Mended, the next run goes.
        janela->edtDirEntradaXML->setText(pasta);
        janela->edtRevendas->setText(QStringLiteral("1"));
        janela->edtDataIni->SetDate(ToDateTime(QDate(2026, 11, 1)));
        janela->edtDataFim->SetDate(ToDateTime(QDate(2026, 11, 30)));
        janela->btnExecutarClick();
        EXPECT_TRUE(c.Existe(QStringLiteral("XMLLidos/") + novo));
    }
}

// "Executar" is the window's default button: Enter in a field runs it, as a click does; a focused button takes Enter
// for itself.
TEST_F(JanelaAtualizacao, EnterRunsTheDefaultButtonUnlessAButtonHasTheFocus)
{
    janela->show();
    QApplication::setActiveWindow(janela.get());
    struct Caso {
        const char *nome;
        std::function<QWidget *(TfrmAtualizaDados &)> onde;
        bool executa;
    };
    const Caso casos[] = {
        {"the folder field", [](TfrmAtualizaDados &j) -> QWidget * { return j.edtDirEntradaXML; }, true},
        {"a date", [](TfrmAtualizaDados &j) -> QWidget * { return j.edtDataIni->Edit(); }, true},
        {"the log", [](TfrmAtualizaDados &j) -> QWidget * { return j.grdLog; }, true},
        {"the button \"Limpar\"", [](TfrmAtualizaDados &j) -> QWidget * { return j.btnLimpar; }, false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString arquivo = UmArquivo();
        QWidget *alvo = caso.onde(*janela);
        alvo->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), alvo);
        dialogos.Limpa();
        teste::Tecla(alvo, Qt::Key_Return);
        EXPECT_EQ(c.Existe(QStringLiteral("XMLLidos/") + arquivo), caso.executa);
        EXPECT_EQ(dialogos.Textos().contains(QStringLiteral("Processo Concluído.")), caso.executa)
            << dialogos.Textos().join(QLatin1Char('|')).toStdString();
        if (!caso.executa) {
            EXPECT_TRUE(janela->edtDirEntradaXML->text().isEmpty()) << "the focused button did not take the Enter";
            QFile::remove(c.pasta.filePath(arquivo));
        }
    }
}

// A line longer than the grid is wide can be read whole on screen: it wraps in its row, and resting the mouse on it
// shows it whole in a tip that wraps too.
TEST_F(JanelaAtualizacao, ALongLogLineIsShownWhole)
{
    janela->resize(500, 400);
    janela->show();
    c.Arquivo(QStringLiteral("%1.xml").arg(QString(150, QLatin1Char('x'))), QByteArray("isto não é xml"));
    janela->btnExecutarClick();
    ASSERT_EQ(janela->LinhasLog().size(), 1);
    QCoreApplication::processEvents();
    const QString linha = janela->LinhasLog()[0];
    ASSERT_GT(janela->grdLog->fontMetrics().horizontalAdvance(linha), janela->grdLog->columnWidth(0))
        << "the line fits the grid anyway";
    EXPECT_TRUE(janela->grdLog->wordWrap());
    EXPECT_GT(janela->grdLog->rowHeight(0), 2 * janela->grdLog->fontMetrics().lineSpacing());

    const QRect celula = janela->grdLog->visualRect(janela->grdLog->model()->index(0, 0));
    QHelpEvent dica(QEvent::ToolTip, celula.center(), janela->grdLog->viewport()->mapToGlobal(celula.center()));
    QCoreApplication::sendEvent(janela->grdLog->viewport(), &dica);
    QTextDocument texto;
    texto.setHtml(QToolTip::text());
    EXPECT_EQ(texto.toPlainText(), linha.trimmed());
    EXPECT_TRUE(QToolTip::isVisible());
    QToolTip::hideText();
}

// A close that comes while a full batch hands over to the next copy (the log and the values being saved) ends the chain
// as a close during the files does: no next copy, the log says so and is kept, the status says the run was broken off.
// The window names the log it saved, although the log was named before the close came (a clock that moves at every
// look tells two names apart).
TEST_F(JanelaAtualizacao, ACloseDuringTheHandOverStartsNoNextCopy)
{
    CriaArquivos(51);
    QDateTime agora(QDate(2026, 11, 20), QTime(10, 0));
    DefineRelogio([&agora]() { return agora = agora.addMSecs(7); });
    const std::shared_ptr<void> restauraRelogio(nullptr, [](void *) { DefineRelogio({}); });
    QMdiArea area;
    QMdiSubWindow *moldura = area.addSubWindow(janela.get());
    area.show();
    moldura->show();
    // The close comes once the bar shows the end of the files: after the last file, before the next copy is started.
    bool pedido = false;
    QObject::connect(janela->cxProgressBar, &QProgressBar::valueChanged, moldura, [&]() {
        if (pedido || janela->cxProgressBar->format() != QLatin1String("Fim de Processamento"))
            return;
        pedido = true;
        QTimer::singleShot(0, moldura, [moldura]() { moldura->close(); });
    });
    janela->btnExecutarClick();
    ASSERT_TRUE(pedido);
    EXPECT_TRUE(reinicios.isEmpty()) << "the next copy started after the close";
    EXPECT_EQ(janela->CodigoSaida(), kSaidaFechamento);
    EXPECT_FALSE(moldura->isVisible());
    EXPECT_TRUE(dialogos.Textos().isEmpty()) << dialogos.Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(c.pasta.path()), 1);
    const QStringList linhas = janela->LinhasLog();
    ASSERT_EQ(linhas.size(), 51);
    EXPECT_EQ(linhas.last(), QStringLiteral("Processamento interrompido (fechamento da janela solicitado): o programa não "
                                            "será reiniciado; os XMLs restantes ficam na pasta para a próxima execução."));
    const QStringList logs = ArquivosPrograma(QStringLiteral("LogAutomatico_*.log"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(LeLinhasArquivoTexto(programa.filePath(logs[0])), linhas);
    EXPECT_TRUE(janela->lblDicas->text().endsWith(
        QStringLiteral("O log desta execução será salvo em [%1].").arg(programa.filePath(logs[0]))))
        << janela->lblDicas->text().toStdString();
    janela->setParent(nullptr);
}

// Ctrl+F4 closes the task window as its own close does: at once when idle; during a run the close is refused and ends
// the run after the file in hand, and then the window closes. The window takes the key itself: in an MDI frame Qt's
// own binding of Ctrl+F4 depends on the desktop's keyboard scheme (none under X11), so the window is tested on its own.
TEST_F(JanelaAtualizacao, CtrlF4ClosesTheWindowAsItsOwnCloseDoes)
{
    struct Caso {
        const char *nome;
        bool durante;
    };
    for (const Caso &caso : {Caso{"idle", false}, Caso{"during a run", true}}) {
        SCOPED_TRACE(caso.nome);
        janela = std::make_unique<TfrmAtualizaDados>(*c.dm, c.apl);
        janela->edtDirEntradaXML->setText(c.pasta.path());
        janela->edtDataIni->SetDate(ToDateTime(QDate(2026, 11, 1)));
        janela->edtDataFim->SetDate(ToDateTime(QDate(2026, 11, 30)));
        janela->edtRevendas->setText(QStringLiteral("1"));
        janela->show();
        QApplication::setActiveWindow(janela.get());
        const QString primeiro = UmArquivo();
        const QString segundo = UmArquivo();
        if (caso.durante) {
            QTimer::singleShot(0, janela.get(), [&]() {
                QWidget *foco = janela->grdLog;
                foco->setFocus();
                teste::Tecla(foco, Qt::Key_F4, Qt::ControlModifier);
                EXPECT_TRUE(janela->isVisible()) << "the window went away under its run";
            });
            janela->btnExecutarClick();
            const QStringList linhas = janela->LinhasLog();
            ASSERT_FALSE(linhas.isEmpty());
            EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("Processamento interrompido (fechamento da janela "
                                                                "solicitado) antes do XML [")))
                << linhas.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(c.Existe(segundo));
            EXPECT_EQ(janela->CodigoSaida(), kSaidaFechamento);
        } else {
            janela->edtDirEntradaXML->setFocus();
            teste::Tecla(janela->edtDirEntradaXML, Qt::Key_F4, Qt::ControlModifier);
            EXPECT_TRUE(c.Existe(primeiro));
        }
        EXPECT_FALSE(janela->isVisible());
        QFile::remove(c.pasta.filePath(primeiro));
        QFile::remove(c.pasta.filePath(segundo));
    }
}
