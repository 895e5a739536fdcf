/*
 * Exercises the selection grid TDBGridTAV on a shown form over an in-memory client dataset of
 * three customers. It covers title clicks (sorting, freezing, renaming), the per-user layout kept
 * in GER_USUARIO_GRID and its restore, text export, row shading, and the selection column's
 * images. The GradeSelecao fixture builds form, grid and data in SetUp, and Cria can rebuild the
 * data with extra fields. Helpers send synthetic mouse events to titles or cells and read back
 * stored layout rows or grabbed pixels. Dialogs go through the GravadorDialogos member, so answers
 * can be scripted and messages asserted.
 */
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"
#include "tests/ui/apoio_ui.h"
#include "tests/ui/teclado.h"
#include "ui/busca_dir_exp.h"
#include "ui/dataset_model.h"
#include "ui/grid_selecao.h"

#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QScrollBar>
#include <QFile>
#include <QGroupBox>
#include <QTabWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// A form named FRMCLIENTES holding the grid "GridClientes" over CODIGO, NOME, CIDADE and SEL.
class GradeSelecao : public BancoComConexao {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because Conexao() is handed to the grid a few lines
        // below.
        BancoComConexao::SetUp();
        form.setObjectName(QStringLiteral("FrmClientes"));
        form.resize(700, 300);
        grid = new TDBGridTAV(&form);
        grid->setObjectName(QStringLiteral("GridClientes"));
        grid->resize(680, 280);
        // Must match the USUARIO = 7 filter in Layout(); with another number every layout
        // assertion would read an empty table.
        grid->Usuario = 7;
        grid->SQLConnection = Conexao();
        grid->GridSelecao = true;
        Cria({});
        // Shown only after the data is attached, so the pixel and click tests work on a laid-out,
        // visible grid.
        form.show();
    }

    void Cria(const QVector<TFieldDef> &extras)
    {
        // Detaches the grid before make_unique replaces the owned dataset, since the old
        // TClientDataSet the grid points at is destroyed on that assignment.
        grid->SetDataSet(nullptr);
        dadosProprios = std::make_unique<TClientDataSet>();
        TClientDataSet &dados = *dadosProprios;
        QVector<TFieldDef> campos{{QStringLiteral("CODIGO"), TFieldType::ftInteger, 0},
                                  {QStringLiteral("NOME"), TFieldType::ftString, 40},
                                  {QStringLiteral("CIDADE"), TFieldType::ftString, 40},
                                  {QStringLiteral("SEL"), TFieldType::ftBoolean, 0}};
        // Extra fields are appended after the four base fields, so the grid column indexes 0 to 3
        // stay the same in every case.
        campos += extras;
        dados.DefineCampos(campos);
        dados.CreateDataSet();
        const char *nomes[] = {"Carla", "Ana", "Bruno"};
        const char *cidades[] = {"Santos", "Campinas", "Santos"};
        // Resulting rows: CODIGO 1..3, NOME Carla, Ana, Bruno, CIDADE Santos, Campinas, Santos, in
        // that append order.
        for (int i = 0; i < 3; ++i) {
            dados.Append();
            dados.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(i + 1);
            dados.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(nomes[i]));
            dados.FieldByName(QStringLiteral("CIDADE"))->SetAsString(QString::fromUtf8(cidades[i]));
            // Only i == 1 is true, so record 2 (Ana) starts ticked and the others unticked.
            dados.FieldByName(QStringLiteral("SEL"))->SetValue(i == 1);
            // _ORDEMLINHA gets i % 2 (0, 1, 0); any other extra gets 3 - i (3, 2, 1). Sorting by
            // NOME_ORD thus gives Bruno, Ana, Carla. Sorting by _ORDEMLINHA;NOME gives Bruno,
            // Carla (both 0), then Ana (1).
            for (const TFieldDef &e : extras)
                dados.FieldByName(e.nome)->SetValue(e.nome == QLatin1String("_ORDEMLINHA") ? QVariant(i % 2)
                                                                                           : QVariant(3 - i));
            dados.Post();
        }
        // Only the four base fields become grid columns, so extra order fields exist in the data
        // but never show.
        grid->SetDataSet(&dados, {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CIDADE"),
                                  QStringLiteral("SEL")});
    }

    // A press and release over the title of the column, on the grid's own titles or on the given ones.
    void Solta(int coluna, Qt::MouseButton botao, Qt::KeyboardModifiers mod = Qt::NoModifier,
               QHeaderView *titulos = nullptr)
    {
        QHeaderView *h = titulos ? titulos : grid->horizontalHeader();
        // sectionViewportPosition takes the logical index, so the click lands on the right title
        // even after sections are moved or scrolled.
        const QPoint p(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
        // The press lists the button both as cause and as held; the release holds no buttons,
        // matching the state Qt reports once a button is let go.
        QMouseEvent press(QEvent::MouseButtonPress, p, h->viewport()->mapToGlobal(p), botao, botao, mod);
        // sendEvent delivers synchronously, so the grid's reaction is complete when Solta returns.
        QCoreApplication::sendEvent(h->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, h->viewport()->mapToGlobal(p), botao, Qt::NoButton, mod);
        QCoreApplication::sendEvent(h->viewport(), &release);
    }

    // Runs the query on the shared connection and flattens each row into its values joined by '|',
    // so whole rows compare as single strings.
    QStringList Linhas(const QString &sql)
    {
        TSQLDataSet sds;
        sds.SetSQLConnection(Conexao());
        sds.SetCommandText(sql);
        sds.Open();
        QStringList linhas;
        for (; !sds.Eof(); sds.Next()) {
            QStringList v;
            for (int i = 0; i < sds.FieldCount(); ++i)
                v << sds.Fields(i)->AsString().trimmed();
            linhas << v.join(u'|');
        }
        return linhas;
    }

    QStringList Layout()
    {
        // Ordered by POSICAO, so the list follows the stored visual column order; the fifth value
        // is the S/N frozen flag.
        return Linhas(QStringLiteral("select NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, FIXO, TITULO_CAMPO from "
                                     "GER_USUARIO_GRID where USUARIO = 7 order by POSICAO"));
    }

    QStringList Nomes()
    {
        QStringList n;
        // Reads column 1 (NOME) row by row, so the result shows the order the model presents after
        // a sort.
        for (int r = 0; r < grid->Modelo()->rowCount(); ++r)
            n << grid->Modelo()->Texto(r, 1);
        return n;
    }

    // The colour the grid shows near the right edge of a cell (away from its text) and at the image's place.
    QColor Fundo(const QImage &imagem, int linha, int coluna)
    {
        const QRect r = Celula(linha, coluna);
        return imagem.pixelColor(r.right() - 3, r.center().y());
    }
    QColor Imagem(const QImage &imagem, int linha, int coluna)
    {
        const QRect r = Celula(linha, coluna);
        return imagem.pixelColor(r.left() + 12, r.top() + 3);
    }
    // visualRect is in viewport coordinates; shifting by the viewport's offset inside the grid
    // gives coordinates in grid->grab(), which also covers the headers.
    QRect Celula(int linha, int coluna)
    {
        return grid->visualRect(grid->Modelo()->index(linha, coluna))
            .translated(grid->viewport()->mapTo(grid, QPoint(0, 0)));
    }
    void Clica(int linha, int coluna)
    {
        // Stays in viewport coordinates because the events are sent to the viewport, not to the
        // grid itself.
        const QPoint p = grid->visualRect(grid->Modelo()->index(linha, coluna)).center();
        for (auto tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(tipo, p, grid->viewport()->mapToGlobal(p), Qt::LeftButton,
                          tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid->viewport(), &e);
        }
    }
    bool Marcado(int registro)
    {
        // Record numbers are 1-based: row 0 on screen is record 1 in these tests. The call also
        // moves the dataset's current record as a side effect.
        Dados().SetRecNo(registro);
        return Dados().FieldByName(QStringLiteral("SEL"))->Value().toBool();
    }

    QWidget form;
    TDBGridTAV *grid = nullptr;
    // Owns the dataset the grid shows; Cria replaces it, so never keep a reference to Dados()
    // across a Cria call.
    std::unique_ptr<TClientDataSet> dadosProprios;
    TClientDataSet &Dados() { return *dadosProprios; }
    // Captures the grid's dialogs: RespondeTexto scripts the next text answer, Registros lists the
    // titles and texts shown, Limpa empties the list between cases.
    GravadorDialogos dialogos;
};

} // namespace

TEST_F(GradeSelecao, CtrlRightClickFreezesUpToTheColumnAndTheLayoutStoresIt)
{
    // Ctrl with a right button on the CIDADE title freezes the columns up to it. FixedCols reads
    // one more than the frozen data columns: 4 here, with three S rows. The same pattern holds at
    // SetFixedCols(2) and SetFixedCols(3) later on.
    Solta(2, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(grid->FixedCols(), 4);
    // The click alone stores the layout; no GravaEstado call is needed. Stored form and grid names
    // come back upper-cased.
    EXPECT_EQ(Layout(), (QStringList{QStringLiteral("FRMCLIENTES|GRIDCLIENTES|CODIGO|0|S|CODIGO"),
                                     QStringLiteral("FRMCLIENTES|GRIDCLIENTES|NOME|1|S|NOME"),
                                     QStringLiteral("FRMCLIENTES|GRIDCLIENTES|CIDADE|2|S|CIDADE"),
                                     QStringLiteral("FRMCLIENTES|GRIDCLIENTES|SEL|3|N|SEL")}));
    // A left release keeps the frozen count.
    Solta(0, Qt::LeftButton);
    // Column 0 is already frozen, so a plain left click on its title must not change the count.
    EXPECT_EQ(grid->FixedCols(), 4);
}

TEST_F(GradeSelecao, TitleClickSortsByTheOrderFieldsWhenPresent)
{
    struct Caso {
        const char *nome;
        QVector<TFieldDef> extras;
        const char *fixa;
        const char *indice;
        QStringList nomes;
    };
    // Each case sets extra fields, a fixed sort prefix, the index expected after clicking NOME and
    // the row order. In the last case CIDADE;NOME puts Campinas/Ana first, then Santos/Bruno,
    // Santos/Carla.
    const Caso casos[] = {
        {"plain field", {}, "", "NOME", {"Ana", "Bruno", "Carla"}},
        {"own order field", {{QStringLiteral("NOME_ORD"), TFieldType::ftInteger, 0}}, "", "NOME_ORD",
         {"Bruno", "Ana", "Carla"}},
        {"rows grouped by line order", {{QStringLiteral("_ORDEMLINHA"), TFieldType::ftInteger, 0}}, "",
         "_ORDEMLINHA;NOME", {"Bruno", "Carla", "Ana"}},
        {"fixed first field", {}, "CIDADE", "CIDADE;NOME", {"Ana", "Bruno", "Carla"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Set before Cria, so the prefix is in place when the click on NOME builds the index.
        grid->CamposOrdenacaoFixa = QString::fromUtf8(c.fixa);
        Cria(c.extras);
        Solta(1, Qt::LeftButton);
        EXPECT_EQ(Dados().IndexFieldNames(), QString::fromUtf8(c.indice));
        EXPECT_EQ(Nomes(), c.nomes);
        // The sorted column's caption gains the "[*]" marker, whichever index fields are used
        // underneath.
        EXPECT_EQ(grid->Titulo(1), QStringLiteral("NOME[*]"));
    }
    // Stored captions never carry the marker.
    EXPECT_TRUE(Layout().filter(QStringLiteral("[*]")).isEmpty());
    // Four rebuilds of the dataset still leave one stored row per column, not one per rebuild.
    EXPECT_EQ(Layout().size(), 4);
}

TEST_F(GradeSelecao, SelectionTitleNeverSortsAndAnotherTitleSortsAgain)
{
    // SEL is the selection field: its title click leaves the index empty and the caption unmarked.
    Solta(3, Qt::LeftButton);
    EXPECT_EQ(Dados().IndexFieldNames(), QString());
    EXPECT_EQ(grid->Titulo(3), QStringLiteral("SEL"));
    Solta(2, Qt::LeftButton);
    EXPECT_EQ(Dados().IndexFieldNames(), QStringLiteral("CIDADE"));
    Solta(1, Qt::LeftButton);
    EXPECT_EQ(Dados().IndexFieldNames(), QStringLiteral("NOME"));
    // The marker moves: CIDADE loses it when NOME becomes the sort column.
    EXPECT_EQ(grid->Titulo(2), QStringLiteral("CIDADE"));
    EXPECT_EQ(grid->Titulo(1), QStringLiteral("NOME[*]"));
}

TEST_F(GradeSelecao, RightClickRenamesAndACaptionWithAQuoteSurvivesSaveAndRestore)
{
    // Scripts the answer to the caption prompt that the plain right-click below opens; the quote
    // checks that the stored caption is not cut or rejected.
    dialogos.RespondeTexto(QStringLiteral("Cidade D'Ávila"));
    Solta(2, Qt::RightButton);
    ASSERT_FALSE(dialogos.Registros().empty());
    EXPECT_EQ(dialogos.Registros()[0].titulo, QStringLiteral("Rótulo da Coluna"));
    EXPECT_EQ(dialogos.Registros()[0].texto, QStringLiteral("Informe o Rótulo da Coluna"));
    EXPECT_EQ(grid->Titulo(2), QStringLiteral("Cidade D'Ávila"));
    // Logical column 2 is moved to the front, column 1 is resized and one data column is frozen,
    // so position, width and frozen count all go through the save.
    grid->horizontalHeader()->moveSection(2, 0);
    grid->horizontalHeader()->resizeSection(1, 77);
    grid->SetFixedCols(2);
    grid->GravaEstado();

    QWidget outroForm;
    outroForm.setObjectName(QStringLiteral("FrmClientes"));
    // A second grid with the same form name, grid name and user reads the layout the first one
    // saved.
    TDBGridTAV outro(&outroForm);
    outro.setObjectName(QStringLiteral("GridClientes"));
    outro.Usuario = 7;
    outro.SQLConnection = Conexao();
    outro.SetDataSet(&Dados(), {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CIDADE"),
                              QStringLiteral("SEL")});
    // Restore is deferred: attaching data alone does not apply the stored layout, but the first
    // paint of the viewport does.
    EXPECT_FALSE(outro.Restaurado());
    outroForm.show();
    QPaintEvent pintura(outro.viewport()->rect());
    QCoreApplication::sendEvent(outro.viewport(), &pintura);
    EXPECT_TRUE(outro.Restaurado());
    EXPECT_EQ(outro.Titulo(2), QStringLiteral("Cidade D'Ávila"));
    // visualIndex(2) == 0 shows the moved section came back at the front.
    EXPECT_EQ(outro.horizontalHeader()->visualIndex(2), 0);
    EXPECT_EQ(outro.horizontalHeader()->sectionSize(1), 77);
    EXPECT_EQ(outro.FixedCols(), 2);
}

TEST_F(GradeSelecao, FailedSaveKeepsThePreviousLayout)
{
    // A first save gives the reference rows that the failed save must leave untouched.
    grid->GravaEstado();
    const QStringList antes = Layout();
    ASSERT_EQ(antes.size(), 4);
    // The caption is longer than the stored column holds, so the save below fails.
    grid->SetTitulo(3, QString(150, u'x'));  // longer than the column holds
    grid->horizontalHeader()->moveSection(0, 3);
    // The section move is valid on its own, yet it is not stored either, so a failing save changes
    // no row at all.
    grid->GravaEstado();
    EXPECT_EQ(Layout(), antes);
}

TEST_F(GradeSelecao, ShiftRForgetsTheStoredLayout)
{
    grid->GravaEstado();
    ASSERT_EQ(Layout().size(), 4);
    // Tecla sends the Shift press and release, so the R that follows finds Shift already let go
    // even though its own modifier flag says Shift.
    Tecla(grid, Qt::Key_Shift, Qt::ShiftModifier);
    QKeyEvent r(QEvent::KeyPress, Qt::Key_R, Qt::ShiftModifier, QStringLiteral("R"));
    QCoreApplication::sendEvent(grid, &r);
    // The release of Shift came before R in Tecla(); press it again and hold it.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(grid, &shift);
    // Neither the first R nor the Shift press alone forgets anything; the grid tracks the Shift
    // key itself, not the event's modifier flag.
    EXPECT_EQ(Layout().size(), 4);
    QCoreApplication::sendEvent(grid, &r);
    // R while Shift is held deletes every stored row for this grid.
    EXPECT_TRUE(Layout().isEmpty());
}

TEST_F(GradeSelecao, ExportWritesCaptionsAndValuesInCodePage1252)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("clientes.csv"));
    // The ';' in the caption, like the one in the city below, must not split a field: the expected
    // file shows both written without it.
    grid->SetTitulo(0, QStringLiteral("Cód;igo"));
    grid->SetTitulo(1, QStringLiteral("Nome"));
    Dados().Edit();
    // Edit acts on the current record, the last one Cria appended (Bruno), which is why the third
    // data line carries the city.
    Dados().FieldByName(QStringLiteral("CIDADE"))->SetAsString(QStringLiteral("São;Paulo"));
    Dados().Post();
    // The export walks every record, so the current position is set here to check that it is
    // restored afterwards.
    Dados().SetRecNo(2);
    // NaJanela arranges for the lambda to act on the TBuscaDirExp dialog the export opens, filling
    // in the path and accepting it.
    NaJanela<TBuscaDirExp>([arquivo](TBuscaDirExp &d) {
        EXPECT_TRUE(d.bPbForcarCSV);
        d.edtArquivo()->setText(arquivo);
        d.accept();
    });
    grid->ExportToTxt();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Captions replace field names in the first line. The SEL value is X when ticked and empty
    // otherwise. Lines end in CRLF, and accented letters are checked as raw bytes.
    const QByteArray esperado = QByteArray("C\xf3" "digo;Nome;CIDADE;SEL\r\n"
                                           "1;Carla;Santos;\r\n"
                                           "2;Ana;Campinas;X\r\n"
                                           "3;Bruno;S\xe3oPaulo;\r\n");
    EXPECT_EQ(f.readAll(), esperado);
    EXPECT_EQ(Dados().RecNo(), 2);
    // A successful export shows exactly one message, naming the file it wrote.
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].texto, QStringLiteral("Arquivo Texto [") + arquivo + QStringLiteral("] gerado."));
}

TEST_F(GradeSelecao, ExportWithoutNameOrToAnUnwritablePlaceWarns)
{
    struct Caso {
        int idioma;
        QString arquivo;
        const char *mensagem;
    };
    const Caso casos[] = {
        {1, QString(), "Campo requerido não informado: [Diretorio/Nome do arquivo de exportação]"},
        {2, QString(), "Campo necesario no informado: [Directorio/Nombre del archivo de exportación]"},
        {1, QStringLiteral("/sem/pasta/x.csv"), "Não foi possível gerar o arquivo de exportação!"},
        {2, QStringLiteral("/sem/pasta/x.csv"), "¡No fue posible generar el archivo de exportación!"},
    };
    // Idioma picks the message language; an empty name and a path in a folder that does not exist
    // each give one warning instead of a file.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        dialogos.Limpa();
        grid->Idioma = c.idioma;
        const QString arquivo = c.arquivo;
        NaJanela<TBuscaDirExp>([arquivo](TBuscaDirExp &d) {
            d.edtArquivo()->setText(arquivo);
            d.accept();
        });
        grid->ExportToTxt();
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].texto, QString::fromUtf8(c.mensagem));
    }
}

TEST_F(GradeSelecao, MarkAllAndNone)
{
    // Applies to every record of the dataset, not only the visible or selected rows, as the loops
    // over all records check.
    grid->MarcarTodos();
    for (Dados().First(); !Dados().Eof(); Dados().Next())
        EXPECT_TRUE(Dados().FieldByName(QStringLiteral("SEL"))->Value().toBool());
    grid->DesMarcarTodos();
    for (Dados().First(); !Dados().Eof(); Dados().Next())
        EXPECT_FALSE(Dados().FieldByName(QStringLiteral("SEL"))->Value().toBool());
}

TEST(TDBGridTAV, LayoutNameComesFromTheFormTheGridStandsOn)
{
    QWidget principal;
    principal.setObjectName(QStringLiteral("FrmPrincipal"));
    QDialog filho(&principal);
    filho.setObjectName(QStringLiteral("FrmFilho"));
    QWidget painel(&filho);
    QGroupBox grupo(&painel);
    QTabWidget abas(&filho);
    auto *pagina = new QWidget;
    abas.addTab(pagina, QStringLiteral("Dados"));
    // Grids placed in the dialog, its plain panel, a group box or a tab page all resolve to the
    // dialog FrmFilho, never to FrmPrincipal or the unnamed containers in between.
    for (QWidget *pai : {static_cast<QWidget *>(&filho), &painel, static_cast<QWidget *>(&grupo), pagina}) {
        TDBGridTAV grid(pai);
        EXPECT_EQ(grid.NomeLayout(), QStringLiteral("FrmFilho"));
    }
    // With no parent there is no form name; NomeFormPai then supplies it.
    TDBGridTAV solto;
    EXPECT_EQ(solto.NomeLayout(), QString());
    solto.NomeFormPai = QStringLiteral("Outro");
    EXPECT_EQ(solto.NomeLayout(), QStringLiteral("Outro"));
}

TEST_F(GradeSelecao, AGridInsideAGroupBoxOrATabPageStoresItsLayout)
{
    auto *grupo = new QGroupBox(&form);
    auto *abas = new QTabWidget(&form);
    auto *pagina = new QWidget;
    abas->addTab(pagina, QStringLiteral("Clientes"));
    // setParent hides a widget in Qt, hence the show() before clicking; the table is emptied first
    // so each parent must store its own rows.
    for (QWidget *pai : {static_cast<QWidget *>(grupo), pagina}) {
        SCOPED_TRACE(pai->metaObject()->className());
        TSQLDataSet apaga;
        apaga.SetSQLConnection(Conexao());
        apaga.SetCommandText(QStringLiteral("delete from GER_USUARIO_GRID"));
        apaga.ExecSQL();
        grid->setParent(pai);
        grid->show();
        // A plain left click on a title is enough to store the layout, here still under
        // FRMCLIENTES through the extra container.
        Solta(0, Qt::LeftButton);
        EXPECT_EQ(Layout(), (QStringList{QStringLiteral("FRMCLIENTES|GRIDCLIENTES|CODIGO|0|N|CODIGO"),
                                         QStringLiteral("FRMCLIENTES|GRIDCLIENTES|NOME|1|N|NOME"),
                                         QStringLiteral("FRMCLIENTES|GRIDCLIENTES|CIDADE|2|N|CIDADE"),
                                         QStringLiteral("FRMCLIENTES|GRIDCLIENTES|SEL|3|N|SEL")}));
    }
}

namespace {

QPixmap Quadrado(Qt::GlobalColor cor)
{
    QPixmap p(8, 8);
    p.fill(cor);
    return p;
}

// Shading expected behind even records when Zebrar is on.
const QColor kZebra(0xDF, 0xEF, 0xFF);

} // namespace

TEST_F(GradeSelecao, EvenRecordsAreShadedAndTheSelectionColumnShowsItsImages)
{
    // The first image is drawn for unticked rows and the second for ticked ones, as record 2 shows
    // red below.
    grid->ImageListSelecao = {Quadrado(Qt::blue), Quadrado(Qt::red)};
    const QColor base = grid->palette().color(QPalette::Base);
    QImage imagem = grid->grab().toImage();
    EXPECT_EQ(Fundo(imagem, 0, 1), base);
    EXPECT_EQ(Fundo(imagem, 1, 1), kZebra);  // record 2
    EXPECT_EQ(Fundo(imagem, 2, 1), base);
    EXPECT_EQ(Imagem(imagem, 0, 3), QColor(Qt::blue));  // not ticked
    EXPECT_EQ(Imagem(imagem, 1, 3), QColor(Qt::red));   // ticked
    EXPECT_EQ(Fundo(imagem, 1, 3), kZebra);
    // The images stand in for the column's title.
    EXPECT_EQ(grid->Titulo(3), QString());

    // A selected row keeps the highlight; its selection cell turns white around the image.
    // Straight through the selection model: selectRow() would read the keyboard modifiers earlier tests left.
    grid->selectionModel()->select(grid->Modelo()->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    imagem = grid->grab().toImage();
    // The highlight replaces the shading on the selected row, while its selection cell is painted
    // white around the image.
    EXPECT_NE(Fundo(imagem, 1, 1), kZebra);
    EXPECT_EQ(Fundo(imagem, 1, 3), QColor(Qt::white));
    EXPECT_EQ(Imagem(imagem, 1, 3), QColor(Qt::red));
    grid->clearSelection();

    grid->Zebrar = false;
    imagem = grid->grab().toImage();
    // With Zebrar off, record 2 gets the base colour like the others.
    EXPECT_EQ(Fundo(imagem, 1, 1), base);
}

TEST_F(GradeSelecao, FrozenColumnsAreDrawnPlainly)
{
    grid->ImageListSelecao = {Quadrado(Qt::blue), Quadrado(Qt::red)};
    grid->horizontalHeader()->moveSection(3, 0);  // SEL first
    grid->SetFixedCols(3);                         // SEL and CODIGO frozen
    // Lets the frozen overlay settle before grabbing.
    QCoreApplication::processEvents();
    int desenhadas = 0;
    // Only non-frozen cells may reach the hook; desenhadas > 0 rules out passing because nothing
    // at all was drawn.
    grid->OnDrawColumnCell = [&](TDBGridTAV &, QPainter &, const QStyleOptionViewItem &, const QModelIndex &i) {
        EXPECT_FALSE(grid->ColunaFixa(i.column()));
        ++desenhadas;
    };
    const QImage imagem = grid->grab().toImage();
    EXPECT_GT(desenhadas, 0);
    EXPECT_EQ(Fundo(imagem, 1, 0), grid->palette().color(QPalette::Base));  // CODIGO, frozen
    // Frozen SEL shows no image and keeps its caption, unlike the unfrozen case above.
    EXPECT_NE(Imagem(imagem, 1, 3), QColor(Qt::red));                      // SEL, frozen: no image
    EXPECT_EQ(Fundo(imagem, 1, 1), kZebra);                                 // NOME
    EXPECT_EQ(grid->Titulo(3), QStringLiteral("SEL"));
}

TEST_F(GradeSelecao, ClickOnTheSelectionImageTicksAndUnticks)
{
    // Without images the selection cell is a check box, and a click in the middle of the cell
    // misses it.
    Clica(0, 3);  // check boxes without images: a click beside the box changes nothing
    EXPECT_FALSE(Marcado(1));
    grid->ImageListSelecao = {Quadrado(Qt::blue), Quadrado(Qt::red)};
    Clica(0, 3);
    EXPECT_TRUE(Marcado(1));
    // Record 2 starts ticked, so this click unticks it.
    Clica(1, 3);
    EXPECT_FALSE(Marcado(2));
    Clica(0, 3);
    EXPECT_FALSE(Marcado(1));
    Clica(2, 1);  // another column
    EXPECT_FALSE(Marcado(3));
    grid->GridSelecao = false;
    // With GridSelecao off, clicks on SEL no longer toggle.
    Clica(2, 3);
    EXPECT_FALSE(Marcado(3));
}

TEST_F(GradeSelecao, FrozenColumnsStayInViewWhileTheOthersScroll)
{
    // Four 250-pixel columns in a 400 by 110 grid force both horizontal and vertical scrolling;
    // the ASSERT_GT below depends on that height.
    for (int c = 0; c < 4; ++c)
        grid->horizontalHeader()->resizeSection(c, 250);
    grid->resize(400, 110);
    grid->horizontalHeader()->moveSection(1, 0);  // NOME first
    // NOME is now the first visual column, so Ctrl with a right button on it freezes only NOME
    // (count 2).
    Solta(1, Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(grid->FixedCols(), 2);
    QCoreApplication::processEvents();
    // ColunasFixas is a separate view drawn over the grid's left edge; it shows only the frozen
    // column, at that column's width.
    QTableView *fixas = grid->ColunasFixas();
    ASSERT_TRUE(fixas->isVisible());
    EXPECT_FALSE(fixas->isColumnHidden(1));
    for (int c : {0, 2, 3})
        EXPECT_TRUE(fixas->isColumnHidden(c));
    EXPECT_EQ(fixas->width(), 250);
    EXPECT_EQ(fixas->mapTo(grid, QPoint(0, 0)).x(), grid->viewport()->mapTo(grid, QPoint(0, 0)).x());

    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_LT(grid->columnViewportPosition(1), 0);  // scrolled away under the overlay
    EXPECT_EQ(fixas->columnViewportPosition(1), 0);
    // indexAt maps overlay points to the same model indexes as the grid, so clicks on the overlay
    // reach the real cells.
    EXPECT_EQ(fixas->indexAt(QPoint(5, fixas->rowViewportPosition(1) + 2)), grid->Modelo()->index(1, 1));
    const QImage imagem = grid->grab().toImage();
    const QPoint linha2 = fixas->viewport()->mapTo(grid, QPoint(100, fixas->rowViewportPosition(1) + 3));
    // Frozen cells are drawn plainly, so record 2 shows the base colour there, not the shading.
    EXPECT_EQ(imagem.pixelColor(linha2), grid->palette().color(QPalette::Base));

    // A cell reached with the keyboard comes out from under the frozen columns.
    grid->setCurrentIndex(grid->Modelo()->index(0, 0));
    // setCurrentIndex scrolls so the cell's left edge lies past the overlay and the cell is not
    // hidden under it.
    EXPECT_GE(grid->visualRect(grid->Modelo()->index(0, 0)).left(), fixas->width());

    // The overlay follows the grid: widths, vertical scrolling, unfreezing.
    grid->horizontalHeader()->resizeSection(1, 120);
    EXPECT_EQ(fixas->width(), 120);
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_EQ(fixas->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    grid->SetFixedCols(1);
    // One means no frozen data columns, and the overlay is hidden.
    EXPECT_FALSE(fixas->isVisible());
}

TEST_F(GradeSelecao, FrozenTitlesAnswerClicksLikeTheGridsOwn)
{
    grid->SetFixedCols(3);
    QCoreApplication::processEvents();
    // Targets the overlay's own header: Ctrl with a right button on CODIGO there narrows the
    // frozen set to CODIGO alone.
    Solta(0, Qt::RightButton, Qt::ControlModifier, grid->ColunasFixas()->horizontalHeader());
    EXPECT_EQ(grid->FixedCols(), 2);
    // One S row shows the overlay's click also stored the layout.
    EXPECT_EQ(Layout().filter(QStringLiteral("|S|")).size(), 1);
}

TEST_F(GradeSelecao, ExportShowsTheHourglassAndHidesTheGridUntilItEnds)
{
    struct Caso {
        const char *nome;
        int falhaNoRegistro;
        const char *mensagem;
    };
    // falhaNoRegistro 0 never matches a 1-based record number, so the first case runs to the end;
    // the second throws when record 2 is reached.
    const Caso casos[] = {
        {"written", 0, "Arquivo Texto ["},
        {"failing half way", 2, "Não foi possível gerar o arquivo de exportação!"},
    };
    QTemporaryDir pasta;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        Dados().SetRecNo(3);
        const QString arquivo = pasta.filePath(QString::fromLatin1(c.nome) + QStringLiteral(".csv"));
        QList<bool> ocultas;
        QList<bool> ampulhetas;
        const int falha = c.falhaNoRegistro;
        // Fires on each record move during export, recording whether the grid is hidden and the
        // wait cursor is up at that moment.
        Dados().AfterScroll = [&](TDataSet &ds) {
            ocultas << grid->isHidden();
            ampulhetas << (QApplication::overrideCursor() &&
                           QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            if (ds.RecNo() == falha)
                throw Exception(QStringLiteral("leitura recusada"));
        };
        NaJanela<TBuscaDirExp>([arquivo](TBuscaDirExp &d) {
            d.edtArquivo()->setText(arquivo);
            d.accept();
        });
        grid->ExportToTxt();
        // Cleared before the assertions, since the hook refers to locals of this iteration and
        // throws on record moves.
        Dados().AfterScroll = nullptr;
        // Guards against the contains(false) checks passing only because the hook never ran.
        ASSERT_FALSE(ocultas.isEmpty());
        EXPECT_FALSE(ocultas.contains(false));
        EXPECT_FALSE(ampulhetas.contains(false));
        EXPECT_FALSE(grid->isHidden());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_TRUE(dialogos.Registros()[0].texto.startsWith(QString::fromUtf8(c.mensagem)));
        // A failure half way leaves no file at the path, and a success leaves one.
        EXPECT_EQ(QFile::exists(arquivo), falha == 0);
        // The record position is restored even when the export stops on an exception.
        EXPECT_EQ(Dados().RecNo(), 3);
    }
}
