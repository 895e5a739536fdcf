/*
 * Tests how a window's control values are saved to and restored from GER_DEFAULT. Each row is
 * keyed by company, branch, user, form name and counter. GravaDefault walks the window's controls
 * and writes one text made of "name||value;;" entries; RestauraDefault reads that text back into
 * the controls by name. A failing entry shows one information message and deletes the user's rows
 * for that form. The fixture installs apl as the application and connects a test database, and
 * undoes both in reverse order. The last test checks how HabilitaDesabilitaCampos switches
 * data-aware controls between editable and read-only.
 */
#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/telas/grava_default.h"
#include "platform/core/dialogos.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"
#include "tests/support/conexao_teste.h"
#include "platform/db/client_dataset.h"
#include "ui/combo_tav.h"
#include "ui/date_picker.h"
#include "ui/db_check_box.h"
#include "ui/db_date_picker.h"
#include "ui/db_edit_numero.h"
#include "ui/edit_sel_registro.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;

namespace {

// A date with no time part, used both to set pickers and to compare the dates they return.
TDateTime Dia(int a, int m, int d) { return ToDateTime(QDate(a, m, d)); }

// A folder edit of another kind: saved through its USER text property.
class EditPasta : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    using QWidget::QWidget;
    QString text() const { return m_texto; }
    void setText(const QString &t) { m_texto = t; }

private:
    QString m_texto;
};

// The filter controls of a window like the update task's, one of each kind, some inside containers.
struct Janela {
    // The root that gets walked. Its object name "frmAtualizaDados" is the FORMULARIO value that
    // Configuracao and GravaTexto use.
    QWidget form;
    QLineEdit *edtDirEntradaXML;
    EditPasta *edtPasta;
    TDatePicker *dtpInicial;
    TDatePicker *dtpFinal;
    QCheckBox *chkAutomatico;
    QComboBox *cmbTipo;
    TRadioGroup *rgOrdem;
    QSpinBox *spnLote;
    QPlainTextEdit *mmoObs;
    QListWidget *lstItens;
    QListWidget *clbMarcas;
    QLineEdit *edtRevendas;
    QLineEdit *edtAba;

    Janela()
    {
        form.setObjectName(QStringLiteral("frmAtualizaDados"));
        auto *layout = new QVBoxLayout(&form);
        // Names the widget, adds it to the layout and returns the same pointer with its own type,
        // so each field keeps its concrete class.
        auto cria = [&](auto *w, const char *nome) {
            w->setObjectName(QString::fromLatin1(nome));
            layout->addWidget(w);
            return w;
        };
        // The order of creation is the walk order that the end of the first test checks.
        edtDirEntradaXML = cria(new QLineEdit(&form), "edtDirEntradaXML");
        edtPasta = cria(new EditPasta(&form), "edtPasta");
        dtpInicial = cria(new TDatePicker(&form), "dtpInicial");
        dtpFinal = cria(new TDatePicker(&form), "dtpFinal");
        chkAutomatico = cria(new QCheckBox(&form), "chkAutomatico");
        cmbTipo = cria(new QComboBox(&form), "cmbTipo");
        cmbTipo->addItems({"Peças", "Veículos", "Todos"});
        rgOrdem = cria(new TRadioGroup(&form), "rgOrdem");
        rgOrdem->SetItems({"Data", "Nota"});
        spnLote = cria(new QSpinBox(&form), "spnLote");
        spnLote->setRange(0, 1000);
        mmoObs = cria(new QPlainTextEdit(&form), "mmoObs");
        lstItens = cria(new QListWidget(&form), "lstItens");
        clbMarcas = cria(new QListWidget(&form), "clbMarcas");
        // Each item is made user-checkable and starts unchecked, so the saved text holds one
        // clbMarcas[i] entry per item.
        for (const char *m : {"VW", "FIAT", "GM"}) {
            auto *item = new QListWidgetItem(QString::fromLatin1(m), clbMarcas);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        auto *grupo = cria(new QGroupBox(&form), "grpFiltro");
        // Children of the group box and of the tab page are not in the form's layout. They still
        // have to be found by the walk.
        edtRevendas = new QLineEdit(grupo);
        edtRevendas->setObjectName(QStringLiteral("edtRevendas"));
        auto *abas = cria(new QTabWidget(&form), "pgcFiltros");
        auto *pagina = new QWidget;
        pagina->setObjectName(QStringLiteral("tabGeral"));
        abas->addTab(pagina, QStringLiteral("Geral"));
        edtAba = new QLineEdit(pagina);
        edtAba->setObjectName(QStringLiteral("edtAba"));
    }
};

class ValoresPadrao : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application is installed before connecting. TearDown drops the connection first and
        // only then clears the application.
        DefineAplicacao(&apl);
        dm = teste::ConectaBancoTeste(apl, banco, 7, 1, 2);
    }
    void TearDown() override
    {
        dm.reset();
        DefineAplicacao(nullptr);
    }
    // Reads the text saved for EMPRESA 1, REVENDA 2, USUARIO 7 and this form at the given counter.
    QString Configuracao(int contador = 0)
    {
        return banco
            .Valor(QStringLiteral("select CONFIGURACAO from GER_DEFAULT where EMPRESA = 1 and REVENDA = 2 and USUARIO = 7 "
                                  "and FORMULARIO = 'frmAtualizaDados' and CONTADOR = %1")
                       .arg(contador))
            .toString();
    }
    // Inserts a hand-made text without going through GravaDefault, so restores can be tried on
    // texts that GravaDefault would not write. The ASSERT inside it only leaves this helper.
    void GravaTexto(const QString &config, int contador = 0)
    {
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, "
                                 "CONFIGURACAO) values (1, 2, 'frmAtualizaDados', 7, ?, ?)"));
        q.addBindValue(contador);
        q.addBindValue(config);
        ASSERT_TRUE(q.exec());
    }

    teste::BancoTeste banco;
    TAplicacao apl;
    std::unique_ptr<TdmConexao> dm;
};

// One control kind: it is set to the value to save, then to another value before the restore, and
// then checked to confirm the saved value came back.
struct CasoControle {
    const char *controle;
    std::function<void(Janela &)> defineSalvo;
    std::function<void(Janela &)> defineOutro;
    std::function<void(const Janela &)> confere;
    const char *entrada; // the entry the saved text must hold
};

} // namespace

TEST_F(ValoresPadrao, EachControlKindComesBackAfterSaving)
{
    const CasoControle casos[] = {
        {"edit", [](Janela &j) { j.edtDirEntradaXML->setText(QStringLiteral("C:\\XML\\D'Ávila")); },
         [](Janela &j) { j.edtDirEntradaXML->clear(); },
         [](const Janela &j) { EXPECT_EQ(j.edtDirEntradaXML->text(), QStringLiteral("C:\\XML\\D'Ávila")); },
         "edtDirEntradaXML||C:\\XML\\D'Ávila;;"},
        {"folder edit", [](Janela &j) { j.edtPasta->setText(QStringLiteral("/dados/xml")); },
         [](Janela &j) { j.edtPasta->setText(QString()); },
         [](const Janela &j) { EXPECT_EQ(j.edtPasta->text(), QStringLiteral("/dados/xml")); },
         "edtPasta||/dados/xml;;"},
        {"date with value", [](Janela &j) { j.dtpInicial->SetDate(Dia(2024, 3, 5)); },
         [](Janela &j) { j.dtpInicial->SetDate(Dia(2020, 1, 1)); },
         [](const Janela &j) { EXPECT_EQ(j.dtpInicial->Date(), Dia(2024, 3, 5)); }, "dtpInicial||05/03/2024;;"},
        {"empty date", [](Janela &j) { j.dtpFinal->Clear(); },
         [](Janela &j) { j.dtpFinal->SetDate(Dia(2020, 1, 1)); },
         [](const Janela &j) {
             // An empty date is saved as "30/12/1899" and comes back as date 0 with empty text.
             EXPECT_EQ(j.dtpFinal->Date(), 0);
             EXPECT_EQ(j.dtpFinal->Text(), QString());
         },
         "dtpFinal||30/12/1899;;"},
        {"check box", [](Janela &j) { j.chkAutomatico->setChecked(true); },
         [](Janela &j) { j.chkAutomatico->setChecked(false); },
         [](const Janela &j) { EXPECT_TRUE(j.chkAutomatico->isChecked()); }, "chkAutomatico||True;;"},
        {"combo", [](Janela &j) { j.cmbTipo->setCurrentIndex(2); }, [](Janela &j) { j.cmbTipo->setCurrentIndex(0); },
         [](const Janela &j) { EXPECT_EQ(j.cmbTipo->currentIndex(), 2); }, "cmbTipo||2;;"},
        {"radio group", [](Janela &j) { j.rgOrdem->SetItemIndex(1); }, [](Janela &j) { j.rgOrdem->SetItemIndex(0); },
         [](const Janela &j) { EXPECT_EQ(j.rgOrdem->ItemIndex(), 1); }, "rgOrdem||1;;"},
        {"spin edit", [](Janela &j) { j.spnLote->setValue(50); }, [](Janela &j) { j.spnLote->setValue(1); },
         [](const Janela &j) { EXPECT_EQ(j.spnLote->value(), 50); }, "spnLote||50;;"},
        {"memo", [](Janela &j) { j.mmoObs->setPlainText(QStringLiteral("a\nb")); },
         [](Janela &j) { j.mmoObs->clear(); },
         [](const Janela &j) { EXPECT_EQ(j.mmoObs->toPlainText(), QStringLiteral("a\nb")); }, "mmoObs||a\r\nb;;"},
        {"list box", [](Janela &j) { j.lstItens->addItems({"x", "y"}); },
         [](Janela &j) { j.lstItens->clear(); j.lstItens->addItem(QStringLiteral("z")); },
         [](const Janela &j) {
             // An ASSERT inside a lambda only returns from that lambda, so the check on item 1 is
             // skipped when the count is wrong.
             ASSERT_EQ(j.lstItens->count(), 2);
             EXPECT_EQ(j.lstItens->item(1)->text(), QStringLiteral("y"));
         },
         "lstItens||x\r\ny\r\n;;"},
        {"check list", [](Janela &j) { j.clbMarcas->item(1)->setCheckState(Qt::Checked); },
         [](Janela &j) { j.clbMarcas->item(1)->setCheckState(Qt::Unchecked); j.clbMarcas->item(2)->setCheckState(Qt::Checked); },
         [](const Janela &j) {
             EXPECT_EQ(j.clbMarcas->item(1)->checkState(), Qt::Checked);
             EXPECT_EQ(j.clbMarcas->item(2)->checkState(), Qt::Unchecked);
         },
         "clbMarcas[0]||False;;clbMarcas[1]||True;;clbMarcas[2]||False;;"},
        {"edit in a group box", [](Janela &j) { j.edtRevendas->setText(QStringLiteral("1,3")); },
         [](Janela &j) { j.edtRevendas->clear(); },
         [](const Janela &j) { EXPECT_EQ(j.edtRevendas->text(), QStringLiteral("1,3")); }, "edtRevendas||1,3;;"},
        {"edit on a tab", [](Janela &j) { j.edtAba->setText(QStringLiteral("aba")); },
         [](Janela &j) { j.edtAba->clear(); },
         [](const Janela &j) { EXPECT_EQ(j.edtAba->text(), QStringLiteral("aba")); }, "edtAba||aba;;"},
    };
    // All controls are saved together in one text. Each expected entry is checked, each control is
    // changed, and then a single restore must bring every value back.
    Janela j;
    for (const auto &c : casos)
        c.defineSalvo(j);
    GravaDefault(&j.form, &j.form);
    const QString salvo = Configuracao();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.controle);
        // Worked forms: the memo "a\nb" is stored as "a\r\nb", each list line ends in "\r\n", a
        // check box stores True or False, and a combo or radio group stores its index.
        EXPECT_TRUE(salvo.contains(QString::fromUtf8(c.entrada))) << salvo.toStdString();
        c.defineOutro(j);
    }
    // Records every dialog shown during the restore, and none may appear when it succeeds.
    GravadorDialogos gravador;
    RestauraDefault(&j.form, &j.form);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.controle);
        c.confere(j);
    }
    EXPECT_TRUE(gravador.Registros().empty());
    // Walk order: the window's controls as they come, containers walked where they stand.
    EXPECT_TRUE(salvo.startsWith(QStringLiteral("edtDirEntradaXML||")));
    EXPECT_LT(salvo.indexOf(QStringLiteral("edtRevendas||")), salvo.indexOf(QStringLiteral("edtAba||")));
}

// The search edit is one control: its code is its entry, and the edit, button and label inside it have none.
TEST_F(ValoresPadrao, SearchEditKeepsItsCodeBesideAPlainEdit)
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmAtualizaDados"));
    auto *edtNome = new QLineEdit(&form);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    auto *edtCliente = new TEditSelRegistro(&form);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtNome->setText(QStringLiteral("abc"));
    edtCliente->SetText(QStringLiteral("123"));

    GravaDefault(&form, &form);
    // The search edit gives exactly one entry, its code, while its inner edit, button and label
    // add nothing.
    EXPECT_EQ(Configuracao(), QStringLiteral("edtNome||abc;;edtCliente||123;;"));

    edtNome->clear();
    edtCliente->SetText(QString());
    GravadorDialogos gravador;
    RestauraDefault(&form, &form);
    EXPECT_TRUE(gravador.Registros().empty());
    EXPECT_EQ(edtNome->text(), QStringLiteral("abc"));
    EXPECT_EQ(edtCliente->Text(), QStringLiteral("123"));
    // Restoring the code also fills the inner edit.
    EXPECT_EQ(edtCliente->EditCampo()->text(), QStringLiteral("123"));
}

TEST_F(ValoresPadrao, NoSavedRowLeavesTheDesignValuesAndWritesNothing)
{
    Janela j;
    j.edtDirEntradaXML->setText(QStringLiteral("design"));
    RestauraDefault(&j.form, &j.form);
    EXPECT_EQ(j.edtDirEntradaXML->text(), QStringLiteral("design"));
    // Restoring with no saved row keeps the design values and does not create a row.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT")), 0);
}

TEST_F(ValoresPadrao, SavingTwiceKeepsOneRowAndSavingOffRemovesIt)
{
    Janela j;
    j.edtDirEntradaXML->setText(QStringLiteral("um"));
    GravaDefault(&j.form, &j.form);
    j.edtDirEntradaXML->setText(QStringLiteral("dois"));
    GravaDefault(&j.form, &j.form);
    // A second save replaces the first row instead of adding another.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT")), 1);
    EXPECT_TRUE(Configuracao().startsWith(QStringLiteral("edtDirEntradaXML||dois;;")));
    // Another branch keeps its own row.
    apl.SetRevenda(3);
    GravaDefault(&j.form, &j.form);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT")), 2);
    apl.SetRevenda(2);
    // Passing false removes the row for the current branch (2) only, so the row for branch 3
    // stays.
    GravaDefault(&j.form, &j.form, false);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT")), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT"), QStringLiteral("REVENDA = 3")), 1);
}

TEST_F(ValoresPadrao, ValueHoldingTheSeparatorIsCutThere)
{
    Janela j;
    j.edtDirEntradaXML->setText(QStringLiteral("antes;;depois"));
    GravaDefault(&j.form, &j.form);
    j.edtDirEntradaXML->clear();
    RestauraDefault(&j.form, &j.form);
    // The saved text is "edtDirEntradaXML||antes;;depois;;", and the restore stops the value at
    // the first ";;", giving "antes".
    EXPECT_EQ(j.edtDirEntradaXML->text(), QStringLiteral("antes"));
}

TEST_F(ValoresPadrao, NameEndingAnotherNameFindsOnlyItsOwnEntry)
{
    Janela j;
    auto *data = new QLineEdit(&j.form);
    data->setObjectName(QStringLiteral("Data"));
    auto *edtData = new QLineEdit(&j.form);
    edtData->setObjectName(QStringLiteral("edtData"));
    data->setText(QStringLiteral("design"));

    // "Data||" is the tail of "edtData||", yet the Data edit must not take edtData's value.
    GravaTexto(QStringLiteral("edtData||do edtData;;"));
    RestauraDefault(&j.form, &j.form);
    EXPECT_EQ(edtData->text(), QStringLiteral("do edtData"));
    EXPECT_EQ(data->text(), QStringLiteral("design")); // no entry of its own: unchanged

    // Clears the saved row so the next GravaTexto inserts the new text as the only row.
    GravaDefault(&j.form, &j.form, false);
    GravaTexto(QStringLiteral("edtData||do edtData;;Data||do Data;;"));
    RestauraDefault(&j.form, &j.form);
    EXPECT_EQ(data->text(), QStringLiteral("do Data"));
    EXPECT_EQ(edtData->text(), QStringLiteral("do edtData"));
}

TEST_F(ValoresPadrao, SetsOfOtherCountersAreReadTogetherAndAppliedOneByOne)
{
    Janela j;
    j.edtDirEntradaXML->setText(QStringLiteral("zero"));
    GravaDefault(&j.form, &j.form, true, 0);
    j.edtDirEntradaXML->setText(QStringLiteral("cinco"));
    // The title passed here is stored in TITULO of the row with counter 5.
    GravaDefault(&j.form, &j.form, true, 5, QStringLiteral("Meu filtro"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select TITULO from GER_DEFAULT where CONTADOR = 5")).toString(),
              QStringLiteral("Meu filtro"));

    j.edtDirEntradaXML->clear();
    RestauraDefault(&j.form, &j.form, 0, true);
    EXPECT_EQ(j.edtDirEntradaXML->text(), QStringLiteral("zero"));
    // The rows read above serve the next restore without a new query: a row written meanwhile is not seen.
    banco.Executa(QStringLiteral("update GER_DEFAULT set CONFIGURACAO = 'edtDirEntradaXML||mudou;;' where CONTADOR = 5"));
    RestauraDefault(&j.form, &j.form, 5, false, true);
    EXPECT_EQ(j.edtDirEntradaXML->text(), QStringLiteral("cinco"));
    // Without the last flag the restore queries again, so it sees the updated text.
    RestauraDefault(&j.form, &j.form, 5);
    EXPECT_EQ(j.edtDirEntradaXML->text(), QStringLiteral("mudou"));
}

TEST_F(ValoresPadrao, RestoreFailureShowsTheMessageAndDeletesTheUsersRows)
{
    struct Caso {
        const char *configuracao;
    };
    // Each text holds a value its control cannot take: "abc" for a radio index, 31 February, or "1
    // or 1=1" as a combo index.
    const Caso casos[] = {
        {"edtDirEntradaXML||restaurado;;rgOrdem||abc;;spnLote||9;;"},
        {"edtDirEntradaXML||restaurado;;dtpInicial||31/02/2024;;"},
        {"edtDirEntradaXML||restaurado;;cmbTipo||1 or 1=1;;"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.configuracao);
        Janela j;
        j.spnLote->setValue(1);
        GravaTexto(QString::fromLatin1(c.configuracao), 0);
        // A second counter for the same user and form, which the failure must delete too.
        GravaTexto(QStringLiteral("x"), 3);
        // Rows of another form and of user 8, which the failure must leave alone, giving the count
        // of 2 below.
        banco.Executa(QStringLiteral("insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, "
                                     "CONFIGURACAO) values (1, 2, 'frmOutra', 7, 0, 'y');"
                                     "insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, "
                                     "CONFIGURACAO) values (1, 2, 'frmAtualizaDados', 8, 0, 'z')"));
        GravadorDialogos gravador;
        RestauraDefault(&j.form, &j.form);
        ASSERT_EQ(gravador.Registros().size(), 1u);
        EXPECT_EQ(gravador.Registros()[0].tipo, TMsgDlgType::mtInformation);
        EXPECT_EQ(gravador.Registros()[0].texto,
                  QStringLiteral("Não foi possível restaurar as opções de filtro gravadas para seu usuário nesta tela. "
                                 "As opções de filtro serão apagadas e serão recriadas na próxima vez que forem "
                                 "informadas."));
        EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT"),
                              QStringLiteral("FORMULARIO = 'frmAtualizaDados' and USUARIO = 7")), 0);
        EXPECT_EQ(banco.Conta(QStringLiteral("GER_DEFAULT")), 2);
        // Entries before the bad one are applied. In the first case spnLote comes after the bad
        // entry, so it keeps its value of 1.
        EXPECT_EQ(j.edtDirEntradaXML->text(), QStringLiteral("restaurado"));
        EXPECT_EQ(j.spnLote->value(), 1);
        // Empties the table so the next case starts from no rows.
        banco.Executa(QStringLiteral("delete from GER_DEFAULT"));
    }
}

// The data-aware controls owned by the container switch between read-only and editable; plain filter controls,
// the close button and controls inside a child container are left alone.
TEST(HabilitaDesabilitaCampos, SwitchesOnlyTheDataAwareControlsOwnedByTheContainer)
{
    TClientDataSet cds;
    cds.DefineCampos({{QStringLiteral("ATIVO"), TFieldType::ftString, 1}});
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("N"));
    cds.Post();

    QWidget form;
    auto *mmoPlano = new QPlainTextEdit(&form);
    auto *mmoRico = new QTextEdit(&form);
    auto *edtValor = new TDBEditNumero(&form);
    auto *chkAtivo = new TDBCheckBox(&form);
    chkAtivo->SetValueChecked(QStringLiteral("S"));
    chkAtivo->SetValueUnchecked(QStringLiteral("N"));
    chkAtivo->SetDataSource(&cds);
    chkAtivo->SetDataField(QStringLiteral("ATIVO"));
    auto *dtpData = new TDBDatePicker(&form);
    auto *cmbTipo = new TDBComboBoxTAV(&form);
    auto *spbPesquisa = new QToolButton(&form);
    auto *btnFechar = new QToolButton(&form);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    auto *edtFiltro = new QLineEdit(&form);
    auto *grupo = new QGroupBox(&form);
    auto *mmoDentro = new QPlainTextEdit(grupo);
    auto *spbDentro = new QToolButton(grupo);
    // btnFechar starts disabled, so the check below shows that enabling leaves it off because of
    // its name.
    btnFechar->setEnabled(false);

    for (bool habilita : {false, true}) {
        SCOPED_TRACE(habilita);
        // Memos, TDBEditNumero and TDBCheckBox switch their read-only state. TDBDatePicker,
        // TDBComboBoxTAV and the unnamed tool button switch their enabled state.
        HabilitaDesabilitaCampos(&form, habilita);
        EXPECT_EQ(mmoPlano->isReadOnly(), !habilita);
        EXPECT_EQ(mmoRico->isReadOnly(), !habilita);
        EXPECT_EQ(edtValor->isReadOnly(), !habilita);
        EXPECT_EQ(chkAtivo->ReadOnly(), !habilita);
        EXPECT_EQ(dtpData->isEnabled(), habilita);
        EXPECT_EQ(cmbTipo->isEnabled(), habilita);
        EXPECT_EQ(spbPesquisa->isEnabled(), habilita);
        EXPECT_FALSE(btnFechar->isEnabled());
        EXPECT_FALSE(edtFiltro->isReadOnly());
        EXPECT_FALSE(mmoDentro->isReadOnly());
        EXPECT_TRUE(spbDentro->isEnabled());
    }

    // A read-only check box ignores the click and leaves its field as it was.
    HabilitaDesabilitaCampos(&form, false);
    chkAtivo->click();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("N"));
    EXPECT_EQ(chkAtivo->checkState(), Qt::Unchecked);
    // The dataset stays in browse, so the refused click did not even start an edit.
    EXPECT_EQ(cds.State(), TDataSetState::dsBrowse);
    HabilitaDesabilitaCampos(&form, true);
    // Once editable again, the click checks the box and writes the checked value "S" to the field.
    chkAtivo->click();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("S"));
    // The last call passes a null container and must simply return.
    HabilitaDesabilitaCampos(nullptr, true);
}

#include "grava_default_test.moc"
