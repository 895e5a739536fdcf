/*
 * Tests the period routines of dmGeral against a test database. They cover saving a period with a
 * status, storing a screen's components as "name||value;;" text plus grid rows, logging what
 * changed between snapshots, storing and writing back closing files, restoring a screen from a
 * snapshot or a configuration file, and the waiting window. PeriodoTela starts a session and
 * replaces MostraEspera with a hook that records each waiting text and counts closes.
 * TelaFechamento supplies the screen, and Salva saves company 1, dealer 2, menu 900 over March
 * 2024 unless told otherwise.
 */
#include "app/telas/acesso_tela.h"
#include "data/dm_geral.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"
#include "tests/support/impressao_qt.h"
#include "ui/combo_tav.h"
#include "ui/componentes_tela.h"
#include "ui/date_picker.h"
#include "ui/edit_sel_registro.h"
#include "ui/grid_selecao.h"
#include "ui/radio_group.h"
#include "util/cp1252.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWidget>

using namespace ombrexa;

namespace {

// Builds a TDateTime from a calendar date alone, so period bounds and restored dates compare
// without a time part.
TDateTime Dia(int a, int m, int d)
{
    return ToDateTime(QDate(a, m, d));
}

// Deletes from the first record until none is left. A test that empties a grid's dataset this way
// and then sees two records after a restore knows the rows came from the snapshot.
void Esvazia(TClientDataSet &cds)
{
    while (!cds.IsEmpty()) {
        cds.First();
        cds.Delete();
    }
}

// A closing screen holding one component of every kind the snapshot reads, created in this order.
struct TelaFechamento : QWidget {
    QLineEdit *edtNota = new QLineEdit(this);
    QPlainTextEdit *mmoObs = new QPlainTextEdit(this);
    TRadioGroup *rdgTipo = new TRadioGroup(this);
    QComboBox *cbxOrdem = new QComboBox(this);
    QCheckBox *chkAtivo = new QCheckBox(this);
    QListWidget *clbLojas = new QListWidget(this);
    QSpinBox *spnDias = new QSpinBox(this);
    TDatePicker *dtpData = new TDatePicker(this);
    QListWidget *lstNomes = new QListWidget(this);
    TEditSelRegistro *edtCliente = new TEditSelRegistro(this);
    // Its object name is what the snapshot stores in CAMPO for the grid's rows (TIPO 'C'). That is
    // why renaming it to 150 characters makes that insert fail.
    TClientDataSet *cdsItens = new TClientDataSet(this);
    TDBGridTAV *grdItens = new TDBGridTAV(this);

    TelaFechamento()
    {
        setObjectName(QStringLiteral("frmFechamento"));
        edtNota->setObjectName(QStringLiteral("edtNota"));
        // The change log names this field by its keyword with the spaces trimmed ("Nota").
        // Components without a keyword, like rdgTipo, are logged under their object name.
        edtNota->setProperty("HelpKeyword", QStringLiteral(" Nota "));
        mmoObs->setObjectName(QStringLiteral("mmoObs"));
        rdgTipo->setObjectName(QStringLiteral("rdgTipo"));
        rdgTipo->SetItems({QStringLiteral("Peças"), QStringLiteral("Serviços")});
        rdgTipo->SetItemIndex(0);
        cbxOrdem->setObjectName(QStringLiteral("cbxOrdem"));
        cbxOrdem->addItems({QStringLiteral("Data"), QStringLiteral("Valor")});
        chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
        clbLojas->setObjectName(QStringLiteral("clbLojas"));
        // Gives the checklist's log entries their prefix, as in "Lojas Item: Norte".
        clbLojas->setProperty("HelpKeyword", QStringLiteral("Lojas"));
        for (const char *loja : {"Centro", "Norte"}) {
            auto *item = new QListWidgetItem(QString::fromUtf8(loja), clbLojas);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        // The first store starts checked, so a fresh snapshot reads clbLojas[0]||True and
        // clbLojas[1]||False.
        clbLojas->item(0)->setCheckState(Qt::Checked);
        spnDias->setObjectName(QStringLiteral("spnDias"));
        spnDias->setRange(0, 99);
        dtpData->setObjectName(QStringLiteral("dtpData"));
        // Stored in the screen text as 15/03/2024, day first.
        dtpData->SetDate(Dia(2024, 3, 15));
        lstNomes->setObjectName(QStringLiteral("lstNomes"));
        lstNomes->addItems({QStringLiteral("Ana"), QStringLiteral("Bia")});
        edtCliente->setObjectName(QStringLiteral("edtCliente"));
        cdsItens->setObjectName(QStringLiteral("cdsItens"));
        // A single integer column. After two rows are posted, the snapshot's JSON for the grid is
        // expected to hold "item":2.
        cdsItens->DefineCampos({{QStringLiteral("ITEM"), TFieldType::ftInteger, 0}});
        cdsItens->CreateDataSet();
        for (int i : {1, 2}) {
            cdsItens->Append();
            cdsItens->FieldByName(QStringLiteral("ITEM"))->SetValue(i);
            cdsItens->Post();
        }
        grdItens->setObjectName(QStringLiteral("grdItens"));
        grdItens->GravarEstado = false;
        grdItens->SetDataSet(cdsItens);
    }
};

class PeriodoTela : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // The version row must exist before Inicia, which has to succeed for any test to run.
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
        InstalaAcessoTela();
        // Each waiting window appends its text, and the closer it returns bumps fechadas. Tests
        // compare the two counts to prove every window opened was also closed, including after an
        // exception.
        TdmGeral::MostraEspera = [this](const TJanelaEspera &j) {
            esperas << j.texto;
            return [this] { ++fechadas; };
        };
    }
    void TearDown() override
    {
        // Both are static, so they are reset here or the hook and the screen access would leak
        // into later tests.
        TdmGeral::MostraEspera = nullptr;
        TdmGeral::AcessoTela = {};
        AmbienteDados::TearDown();
    }

    // Every call shares the fixture's March period, so repeated calls act on the same period row
    // and add movements to it.
    void Salva(const QString &status, QObject *tela = nullptr, const QString &arquivo = QString(),
               int menu = 900)
    {
        dmGeral->SalvaPeriodo(1, 2, menu, inicio, fim, status, tela, arquivo, true);
    }
    int Conta(const char *tabela, const QString &condicao = QString())
    {
        return banco.Conta(QString::fromLatin1(tabela), condicao);
    }
    // Sums all five period tables, so a zero proves neither the period, its movements, files,
    // snapshot rows nor log were written.
    int TodasAsLinhas()
    {
        return Conta("GER_PERIODO") + Conta("GER_PERIODO_MOVIMENTACAO") + Conta("GER_PERIODO_MOV_ARQ") +
               Conta("GER_PERIODO_MOV_CONFTELA") + Conta("GER_PERIODO_MOV_LOG");
    }
    // Reads the screen text of the TIPO 'T' row. Called where exactly one snapshot exists.
    QString TextoTela()
    {
        return banco.Valor(QStringLiteral("select CONFIGURACAO from GER_PERIODO_MOV_CONFTELA where TIPO = 'T'"))
            .toString();
    }

    TDateTime inicio = Dia(2024, 3, 1);
    TDateTime fim = Dia(2024, 3, 31);
    QStringList esperas;
    int fechadas = 0;
};

} // namespace

// "X" is no known status, while "C", "A" and "" find no period to act on. All four leave every
// table empty yet still open and close a waiting window.
TEST_F(PeriodoTela, UnknownStatusOrMissingPeriodWritesNothingAndClosesTheWaitingWindow)
{
    TelaFechamento tela;
    for (const char *status : {"X", "C", "A", ""})
        Salva(QString::fromLatin1(status), &tela);
    EXPECT_EQ(TodasAsLinhas(), 0);
    EXPECT_EQ(esperas.size(), 4);
    EXPECT_EQ(fechadas, 4);
    EXPECT_EQ(esperas.value(0), QStringLiteral("Aguarde, salvando os dados para exportação..."));
    EXPECT_EQ(dmGeral->BuscaSituacaoPeriodo(1, 2, 900, inicio, fim), QString());
}

// Status G creates the period as 'A' and a movement as 'G' for the session's user 7. The screen
// text lists components in creation order: memo lines joined by CRLF, radio and combo as indexes,
// checks as True/False, one entry per checklist item, each list entry followed by CRLF. The grid
// appears only as its own 'C' row.
TEST_F(PeriodoTela, FirstSnapshotStoresScreenTextAndGridRowsWithoutLog)
{
    TelaFechamento tela;
    tela.edtNota->setText(QStringLiteral("10"));
    tela.mmoObs->setPlainText(QStringLiteral("linha 1\nlinha 2"));
    tela.spnDias->setValue(3);
    Salva(QStringLiteral("G"), &tela);

    EXPECT_EQ(Conta("GER_PERIODO", QStringLiteral("STATUS = 'A' and EMPRESA = 1 and REVENDA = 2 and MENU = 900")), 1);
    EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO", QStringLiteral("STATUS = 'G' and USUARIO = 7")), 1);
    EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA", QStringLiteral("TIPO = 'T' and (CAMPO is null or CAMPO = '')")), 1);
    EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA", QStringLiteral("TIPO = 'C' and CAMPO = 'cdsItens'")), 1);
    EXPECT_EQ(Conta("GER_PERIODO_MOV_LOG"), 0);
    EXPECT_EQ(TextoTela(), QStringLiteral("edtNota||10;;mmoObs||linha 1\r\nlinha 2;;rdgTipo||0;;cbxOrdem||0;;"
                                          "chkAtivo||False;;clbLojas[0]||True;;clbLojas[1]||False;;spnDias||3;;"
                                          "dtpData||15/03/2024;;lstNomes||Ana\r\nBia\r\n;;edtCliente||;;"));
    const QString json =
        banco.Valor(QStringLiteral("select CONFIGURACAO from GER_PERIODO_MOV_CONFTELA where TIPO = 'C'")).toString();
    EXPECT_TRUE(json.contains(QStringLiteral("\"item\":2"))) << json.toStdString();
    EXPECT_EQ(dmGeral->BuscaSituacaoPeriodo(1, 2, 900, inicio, fim), QStringLiteral("A"));
}

// On the second snapshot, each changed component known to the first is logged with readable
// values: item texts instead of indexes, Marcado/Desmarcado for checks. edtNovo had no earlier
// value and is not logged, giving five rows.
TEST_F(PeriodoTela, SecondSnapshotLogsShownChangesAndKeepsOnlyTheLatestSnapshot)
{
    TelaFechamento tela;
    tela.edtNota->setText(QStringLiteral("10"));
    Salva(QStringLiteral("G"), &tela);
    const QVariant primeiro = banco.Valor(QStringLiteral("select min(ID) from GER_PERIODO_MOVIMENTACAO"));

    tela.edtNota->setText(QStringLiteral("12"));
    tela.rdgTipo->SetItemIndex(1);
    tela.cbxOrdem->setCurrentIndex(1);
    tela.chkAtivo->setChecked(true);
    tela.clbLojas->item(1)->setCheckState(Qt::Checked);
    auto *novo = new QLineEdit(&tela);
    novo->setObjectName(QStringLiteral("edtNovo"));
    novo->setText(QStringLiteral("qualquer"));
    Salva(QStringLiteral("G"), &tela);

    struct Esperado {
        const char *campo, *anterior, *atual;
    };
    const Esperado linhas[] = {
        {"Nota", "10", "12"},
        {"rdgTipo", "Peças", "Serviços"},
        {"cbxOrdem", "Data", "Valor"},
        {"chkAtivo", "Desmarcado", "Marcado"},
        {"Lojas Item: Norte", "Desmarcado", "Marcado"},
    };
    EXPECT_EQ(Conta("GER_PERIODO_MOV_LOG"), 5);
    for (const Esperado &e : linhas)
        EXPECT_EQ(Conta("GER_PERIODO_MOV_LOG",
                        QStringLiteral("TIPO = 'A' and CAMPO = '%1' and VALOR_ANTERIOR = '%2' and VALOR_ATUAL = '%3' "
                                       "and ID_PERIODO_MOVIMENTACAO = (select max(ID) from GER_PERIODO_MOVIMENTACAO)")
                            .arg(QString::fromUtf8(e.campo), QString::fromUtf8(e.anterior),
                                 QString::fromUtf8(e.atual))),
                  1)
            << e.campo;
    // The earlier movement's snapshot rows are removed, leaving only the latest T and C rows. The
    // period row and both movements stay.
    EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA", QStringLiteral("ID_PERIODO_MOVIMENTACAO = %1").arg(primeiro.toInt())),
              0);
    EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 2);
    EXPECT_EQ(Conta("GER_PERIODO"), 1);
    EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO"), 2);
}

// A status F save with a file that does not exist still records the movement but stores no file,
// so nothing can be written back for menu 901. The real file is stored under its name without
// folders.
TEST_F(PeriodoTela, ClosingFilesAreStoredAndWrittenBackByNameOnly)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("fechamento.txt"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo\x01\x02");
    }
    Salva(QStringLiteral("F"), nullptr, pasta.filePath(QStringLiteral("naoexiste.txt")), 901);
    EXPECT_EQ(Conta("GER_PERIODO_MOV_ARQ"), 0);
    EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO", QStringLiteral("STATUS = 'F'")), 1);
    EXPECT_EQ(dmGeral->BaixaArquivoPeriodo(1, 2, 901, inicio, fim, pasta.path()), QString());

    Salva(QStringLiteral("F"), nullptr, arquivo);
    EXPECT_EQ(Conta("GER_PERIODO_MOV_ARQ", QStringLiteral("NOME_ARQUIVO = 'fechamento.txt'")), 1);
    EXPECT_EQ(dmGeral->BuscaSituacaoPeriodo(1, 2, 900, inicio, fim), QStringLiteral("F"));

    QTemporaryDir saida;
    // A blank folder writes nothing. A folder padded with spaces is trimmed and the file is
    // written there byte for byte, binary bytes included.
    EXPECT_EQ(dmGeral->BaixaArquivoPeriodo(1, 2, 900, inicio, fim, QStringLiteral("   ")), QString());
    const QString gravado = dmGeral->BaixaArquivoPeriodo(1, 2, 900, inicio, fim, QStringLiteral(" %1 ").arg(saida.path()));
    EXPECT_EQ(gravado, saida.path() + QStringLiteral("/fechamento.txt"));
    QFile lido(gravado);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), QByteArray("conteudo\x01\x02"));

    // A stored name with folders writes only its last part inside the chosen folder.
    banco.Executa(QStringLiteral("update GER_PERIODO_MOV_ARQ set NOME_ARQUIVO = '../x';"));
    const QString movimento =
        banco.Valor(QStringLiteral("select ID_PERIODO_MOVIMENTACAO from GER_PERIODO_MOV_ARQ")).toString();
    QDir(saida.path()).mkdir(QStringLiteral("dentro"));
    const QString dentro = saida.filePath(QStringLiteral("dentro"));
    // This overload takes the movement's ID directly. "../x" lands inside dentro, not one level
    // up.
    EXPECT_EQ(dmGeral->BaixaArquivoPeriodo(movimento.toDouble(), dentro), dentro + QStringLiteral("/x"));
    EXPECT_TRUE(QFile::exists(dentro + QStringLiteral("/x")));
    EXPECT_FALSE(QFile::exists(saida.filePath(QStringLiteral("x"))));

    // Closing an existing period with C changes its situation to "C".
    Salva(QStringLiteral("C"));
    EXPECT_EQ(dmGeral->BuscaSituacaoPeriodo(1, 2, 900, inicio, fim), QStringLiteral("C"));
}

// The period and movement rows are written before the grid row fails. Finding no rows afterwards
// shows all three were undone together, with the database's message raised, one window closed and
// no transaction left open.
TEST_F(PeriodoTela, FailingInsertLeavesNoRowsAndRaisesTheDatabaseText)
{
    TelaFechamento tela;
    // CAMPO holds 100 characters: the grid's row is refused after the period and movement were written.
    tela.cdsItens->setObjectName(QString(150, QLatin1Char('c')));
    try {
        Salva(QStringLiteral("G"), &tela);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(TodasAsLinhas(), 0);
    EXPECT_EQ(fechadas, 1);
    EXPECT_FALSE(dmConexao->EmTransacao());
}

TEST_F(PeriodoTela, RestoreLeavesUnmentionedComponentsAndNamesTheLastHandled)
{
    TelaFechamento tela;
    // A restore with no snapshot answers an empty name.
    EXPECT_EQ(dmGeral->CarregaConfTelaPeriodo(1, 2, 900, inicio, fim, &tela), QString());
    tela.edtNota->setText(QStringLiteral("10"));
    tela.mmoObs->setPlainText(QStringLiteral("a\nb"));
    tela.rdgTipo->SetItemIndex(1);
    tela.cbxOrdem->setCurrentIndex(1);
    tela.chkAtivo->setChecked(true);
    tela.spnDias->setValue(7);
    tela.dtpData->SetDate(Dia(2024, 2, 29));
    Salva(QStringLiteral("G"), &tela);

    TelaFechamento outra;
    auto *extra = new QLineEdit(&outra);
    extra->setObjectName(QStringLiteral("edtExtra"));
    extra->setText(QStringLiteral("fica"));
    Esvazia(*outra.cdsItens);
    outra.lstNomes->addItem(QStringLiteral("sobra"));
    // The answer is the name of the last component handled. edtExtra is the last child created and
    // is not in the snapshot, yet it keeps its text.
    EXPECT_EQ(dmGeral->CarregaConfTelaPeriodo(1, 2, 900, inicio, fim, &outra), QStringLiteral("edtExtra"));
    EXPECT_EQ(outra.edtNota->text(), QStringLiteral("10"));
    EXPECT_EQ(outra.mmoObs->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(outra.rdgTipo->ItemIndex(), 1);
    EXPECT_EQ(outra.cbxOrdem->currentIndex(), 1);
    EXPECT_TRUE(outra.chkAtivo->isChecked());
    EXPECT_EQ(outra.clbLojas->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(outra.spnDias->value(), 7);
    EXPECT_EQ(outra.dtpData->Date(), Dia(2024, 2, 29));
    // The extra "sobra" is gone, so the list is replaced by the stored entries rather than added
    // to. The emptied dataset comes back with its two rows.
    EXPECT_EQ(outra.lstNomes->count(), 2);
    EXPECT_EQ(outra.cdsItens->RecordCount(), 2);
    EXPECT_EQ(extra->text(), QStringLiteral("fica"));

    // The extended restore empties what the snapshot does not mention.
    dmGeral->CarregaConfTelaPeriodoExt(1, 2, 900, inicio, fim, &outra);
    EXPECT_EQ(extra->text(), QString());
    EXPECT_EQ(outra.edtNota->text(), QStringLiteral("10"));
}

// A value is what lies between "name||" and the next ";;". A missing name, an empty value and a
// value with no closing ";;" all give an empty string.
TEST_F(PeriodoTela, ReadingValuesOutOfTheScreenText)
{
    const QString texto = QStringLiteral("a||1;;bb||;;c||sem fim");
    EXPECT_EQ(TdmGeral::LeValor(QStringLiteral("a"), texto), QStringLiteral("1"));
    EXPECT_EQ(TdmGeral::LeValor(QStringLiteral("bb"), texto), QString());
    EXPECT_EQ(TdmGeral::LeValor(QStringLiteral("z"), texto), QString());
    EXPECT_EQ(TdmGeral::LeValor(QStringLiteral("c"), texto), QString());
}

// With an empty value the radio group falls to index 0, while the combo and the spin box keep
// their values, even for the non-numeric "abc".
TEST_F(PeriodoTela, ComponentRestoreRules)
{
    TelaFechamento tela;
    tela.rdgTipo->SetItemIndex(1);
    tela.cbxOrdem->setCurrentIndex(1);
    tela.spnDias->setValue(4);
    dmGeral->ConfiguraComponente(tela.rdgTipo, QString(), QString());
    dmGeral->ConfiguraComponente(tela.cbxOrdem, QString(), QString());
    dmGeral->ConfiguraComponente(tela.spnDias, QString(), QString());
    dmGeral->ConfiguraComponente(tela.spnDias, QStringLiteral("abc"), QString());
    EXPECT_EQ(tela.rdgTipo->ItemIndex(), 0);
    EXPECT_EQ(tela.cbxOrdem->currentIndex(), 1);
    EXPECT_EQ(tela.spnDias->value(), 4);
    // The checklist reads its items from the full text passed. An item with no entry there ends
    // unchecked, even one that was checked before.
    dmGeral->ConfiguraComponente(tela.clbLojas, QString(), QStringLiteral("clbLojas[1]||True;;"));
    EXPECT_EQ(tela.clbLojas->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(tela.clbLojas->item(1)->checkState(), Qt::Checked);
}

TEST_F(PeriodoTela, ConfigurationFileRoundTripAndCleanup)
{
    TelaFechamento tela;
    tela.mmoObs->setPlainText(QStringLiteral("primeira\nsegunda"));
    Salva(QStringLiteral("G"), &tela);
    TelaFechamento outroPeriodo;
    // A second period (April) with its own snapshot, so the cleanup after writing the file can be
    // seen to touch only March's rows.
    dmGeral->SalvaPeriodo(1, 2, 900, Dia(2024, 4, 1), Dia(2024, 4, 30), QStringLiteral("G"), &outroPeriodo,
                          QString(), false);

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("tela.cfg"));
    // The file holds three lines: the screen's section, a Components= line with each line break
    // written as $|#, and one line per grid named by its dataset.
    dmGeral->GravaConfig(arquivo, 1, 2, 900, inicio, fim, &tela, true, true);
    const QStringList linhas = LeLinhasArquivoTexto(arquivo);
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], QStringLiteral("[frmFechamento]"));
    EXPECT_TRUE(linhas.filter(QStringLiteral("Components=")).value(0).contains(QStringLiteral("primeira$|#segunda")));
    EXPECT_TRUE(linhas.filter(QStringLiteral("cdsItens=")).size() == 1);
    // Only this period's snapshot rows are gone.
    EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 2);
    EXPECT_EQ(esperas.last(), QStringLiteral("Aguarde, gerando o arquivo..."));

    TelaFechamento destino;
    Esvazia(*destino.cdsItens);
    // Loading the file restores the memo's lines and refills the emptied grid with both rows.
    dmGeral->CarregaConfig(arquivo, &destino, true);
    EXPECT_EQ(destino.mmoObs->toPlainText(), QStringLiteral("primeira\nsegunda"));
    EXPECT_EQ(destino.cdsItens->RecordCount(), 2);
    EXPECT_EQ(esperas.last(), QStringLiteral("Aguarde, carregando o arquivo..."));

    // Without a snapshot no file is written; a missing file changes nothing.
    const QString vazio = pasta.filePath(QStringLiteral("vazio.cfg"));
    // Menu 999 has no snapshot, so no file appears. Loading that missing file then leaves the memo
    // as it was.
    dmGeral->GravaConfig(vazio, 1, 2, 999, inicio, fim, &tela, false, true);
    EXPECT_FALSE(QFile::exists(vazio));
    destino.mmoObs->setPlainText(QStringLiteral("fica"));
    dmGeral->CarregaConfig(vazio, &destino, true);
    EXPECT_EQ(destino.mmoObs->toPlainText(), QStringLiteral("fica"));
    // Every waiting window was closed and no dialog was shown on this path.
    EXPECT_EQ(fechadas, static_cast<int>(esperas.size()));
    EXPECT_TRUE(dialogos.Registros().empty());
}

TEST(JanelaEspera, ShowsItsTextUntilClosed)
{
    const std::function<void()> fecha =
        MostraJanelaEspera({500, 200, 50, 80, 14, QStringLiteral("Aguarde, salvando os dados para exportação...")});
    QWidget *janela = nullptr;
    // The window is found among visible top-level widgets by its object name, so the check does
    // not depend on how it was created.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmEspera") && w->isVisible())
            janela = w;
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->size(), QSize(500, 200));
    EXPECT_TRUE(janela->windowFlags() & Qt::FramelessWindowHint);
    auto *rotulo = janela->findChild<QLabel *>(QStringLiteral("lblMensagem"));
    ASSERT_NE(rotulo, nullptr);
    EXPECT_EQ(rotulo->text(), QStringLiteral("Aguarde, salvando os dados para exportação..."));
    EXPECT_EQ(rotulo->font().pointSize(), 14);
    EXPECT_EQ(rotulo->geometry().topLeft(), QPoint(50, 80));
    // Closing only hides it here; the pointer is still used for the check that follows.
    fecha();
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(PeriodoTela, ConfigurationFileThatCannotBeWrittenIsShownAndKeepsTheRows)
{
    TelaFechamento tela;
    Salva(QStringLiteral("G"), &tela);
    QTemporaryDir pasta;
    // The folders in the path do not exist, so the write fails. The failure is shown in one dialog
    // naming the file, and the period's two snapshot rows stay in place.
    dmGeral->GravaConfig(pasta.filePath(QStringLiteral("nao/existe/tela.cfg")), 1, 2, 900, inicio, fim, &tela, true,
                         true);
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_TRUE(dialogos.Registros()[0].texto.contains(QStringLiteral("tela.cfg")))
        << dialogos.Registros()[0].texto.toStdString();
    EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 2);
    EXPECT_EQ(fechadas, static_cast<int>(esperas.size()));
}
