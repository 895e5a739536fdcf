/*
 * Tests the record picker opened by SelecionaRegistros and two form helpers, using a small
 * database of companies and dealers. Each picker test first queues an action with NoDialogo. That
 * action runs inside the modal TfrmBuscaUmRegistro, reads or edits its cdsConsRegistro, and closes
 * it with OK or Cancel; the test then checks the returned flag and the key list. Keys travel as
 * texts whose fields are joined by "<|>", and the same list both seeds the ticked rows and
 * receives the chosen ones. The last two tests build widget trees by hand to check
 * ColetaFiltrosControles and AjustaCampoIndeterminado.
 */
#include "business/telas/seleciona_registros.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "tests/business/telas/dialogo_modal.h"
#include "tests/data/apoio_dados.h"
#include "ui/busca_um_registro.h"
#include "ui/date_picker.h"
#include "ui/db_check_box.h"
#include "ui/radio_group.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>

using namespace ombrexa;

namespace {

// The action has to be queued before SelecionaRegistros is called, because the values it captures
// are only read after that call returns.
void NoDialogo(std::function<void(TfrmBuscaUmRegistro &)> acao)
{
    teste::NoDialogoModal<TfrmBuscaUmRegistro>(std::move(acao));
}

// Finds the row by the composite EMPRESA;REVENDA key and writes the Sel tick through an Edit/Post
// pair. ASSERT_TRUE returns only from this helper, so a missing row is reported as a fatal failure
// but the calling lambda keeps running.
void Marca(TClientDataSet &cds, int empresa, int revenda, bool marcado)
{
    ASSERT_TRUE(cds.Locate(QStringLiteral("EMPRESA;REVENDA"), {empresa, revenda}));
    cds.Edit();
    cds.FieldByName(QStringLiteral("Sel"))->SetValue(marcado);
    cds.Post();
}

// Seeds two companies and four dealers: three under company 1 with keys 1, 2 and 3, and one under
// company 2 with key 9. Their fantasy names sort in a different order from their keys.
class SelecaoRegistros : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"
            "insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Empresa');"
            "insert into GER_EMPRESA (EMPRESA, NOME) values (2, 'Outra');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA) values (1, 1, 'Matriz', 'Zeta');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA) values (1, 2, 'Filial', 'Alfa');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA) values (1, 3, 'Loja', 'Beta');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA) values (2, 9, 'Outra', 'Gama');"));
        ASSERT_TRUE(Inicia().ok);
        // modulo must be set once Inicia succeeds; every test passes it to the helpers and reads
        // its mode flag.
        modulo = dmFuncoesGerais;
        ASSERT_NE(modulo, nullptr);
    }

    // Ordering by EMPRESA, REVENDA fixes the row positions the tests rely on: (1,1), (1,2), (1,3),
    // (2,9).
    const QString sql = QStringLiteral("select EMPRESA, REVENDA, NOME from GER_REVENDA order by EMPRESA, REVENDA");
    TdmFuncoesGerais *modulo = nullptr;
};

} // namespace

// The entry key "1<|>2" must show only Filial ticked before anything is changed. Ticking (2,9)
// adds "2<|>9" to the result. The column spec "EMPRESA|5;REVENDA" gives EMPRESA a display width of
// 5.
TEST_F(SelecaoRegistros, MultipleChoiceMarksTheEntryKeysAndReturnsTheTickedOnes)
{
    QStringList lista{QStringLiteral("1<|>2")};
    QStringList marcadosNaEntrada;
    QString titulo;
    int largura = -1;
    NoDialogo([&](TfrmBuscaUmRegistro &dlg) {
        titulo = dlg.windowTitle();
        TClientDataSet &cds = *dlg.cdsConsRegistro;
        largura = cds.FieldByName(QStringLiteral("EMPRESA"))->DisplayWidth();
        // Collects the ticks as the dialog opened, before Marca changes any row.
        for (cds.First(); !cds.Eof(); cds.Next())
            if (cds.FieldByName(QStringLiteral("Sel"))->AsBoolean())
                marcadosNaEntrada << cds.FieldByName(QStringLiteral("NOME"))->AsString();
        Marca(cds, 2, 9, true);
        dlg.btnOK->click();
    });
    EXPECT_TRUE(SelecionaRegistros(*modulo, sql, QStringLiteral("EMPRESA;REVENDA"), QStringLiteral("Revendas"),
                                   QStringLiteral("EMPRESA|5;REVENDA"), lista));
    EXPECT_EQ(titulo, QStringLiteral("Revendas"));
    EXPECT_EQ(largura, 5);
    EXPECT_EQ(marcadosNaEntrada, QStringList{QStringLiteral("Filial")});
    EXPECT_EQ(lista, (QStringList{QStringLiteral("1<|>2"), QStringLiteral("2<|>9")}));
}

// A title starting with NOTMULT switches to single choice. The prefix is removed from the shown
// title and no Sel column is added. The list is replaced by the key of the row under the cursor.
TEST_F(SelecaoRegistros, SingleChoiceMarksNothingAndReturnsTheCurrentRow)
{
    QStringList lista{QStringLiteral("1<|>2")};
    QString titulo;
    bool temSel = true;
    NoDialogo([&](TfrmBuscaUmRegistro &dlg) {
        titulo = dlg.windowTitle();
        temSel = dlg.cdsConsRegistro->FindField(QStringLiteral("Sel")) != nullptr;
        // Locating by REVENDA alone puts the cursor on (1,3), which OK then returns as "1<|>3".
        ASSERT_TRUE(dlg.cdsConsRegistro->Locate(QStringLiteral("REVENDA"), {3}));
        dlg.btnOK->click();
    });
    EXPECT_TRUE(SelecionaRegistros(*modulo, sql, QStringLiteral("EMPRESA;REVENDA"),
                                   QStringLiteral("NOTMULTEscolha a revenda"), QString(), lista));
    EXPECT_EQ(titulo, QStringLiteral("Escolha a revenda"));
    EXPECT_FALSE(temSel);
    EXPECT_EQ(lista, QStringList{QStringLiteral("1<|>3")});
}

// ApenasConfirmaMultiSelecaoRegistros sets a confirm-only mode for the next call. All four rows
// come ticked, and the given text becomes the title, or "Confirme os dados" when the text is
// empty. The flag is cleared after the call, so both loop rounds start from a freshly set mode.
TEST_F(SelecaoRegistros, ConfirmOnlyShowsEveryRowMarkedAndHoldsForOneCall)
{
    struct Caso {
        QString texto, titulo;
    };
    for (const Caso &c : {Caso{QStringLiteral("Confira as revendas"), QStringLiteral("Confira as revendas")},
                          Caso{QString(), QStringLiteral("Confirme os dados")}}) {
        modulo->ApenasConfirmaMultiSelecaoRegistros(c.texto);
        QStringList lista;
        QString titulo;
        int marcados = 0;
        NoDialogo([&](TfrmBuscaUmRegistro &dlg) {
            titulo = dlg.windowTitle();
            TClientDataSet &cds = *dlg.cdsConsRegistro;
            for (cds.First(); !cds.Eof(); cds.Next())
                marcados += cds.FieldByName(QStringLiteral("Sel"))->AsBoolean();
            // The cursor goes back to (1,1) before OK, and the list holds only "1<|>1" even though
            // all four rows are ticked.
            cds.First();
            dlg.btnOK->click();
        });
        EXPECT_TRUE(SelecionaRegistros(*modulo, sql, QStringLiteral("EMPRESA;REVENDA"), QStringLiteral("Revendas"),
                                       QString(), lista));
        EXPECT_EQ(titulo, c.titulo);
        EXPECT_EQ(marcados, 4);
        EXPECT_EQ(lista, QStringList{QStringLiteral("1<|>1")});
        EXPECT_FALSE(modulo->FApenasConfirmaMultiSelecaoRegistros);
    }
}

// With one key field and the extra argument 1, the entry marks are matched against column 1 of the
// statement, REVENDA. So "3" ticks Loja, and OK with no change returns "3" again.
TEST_F(SelecaoRegistros, OneKeyFieldUsesTheIndexedFieldForTheEntryMarks)
{
    QStringList lista{QStringLiteral("3")};
    QStringList marcados;
    NoDialogo([&](TfrmBuscaUmRegistro &dlg) {
        TClientDataSet &cds = *dlg.cdsConsRegistro;
        for (cds.First(); !cds.Eof(); cds.Next())
            if (cds.FieldByName(QStringLiteral("Sel"))->AsBoolean())
                marcados << cds.FieldByName(QStringLiteral("NOME"))->AsString();
        dlg.btnOK->click();
    });
    EXPECT_TRUE(SelecionaRegistros(*modulo,
                                   QStringLiteral("select NOME, REVENDA from GER_REVENDA where EMPRESA = 1"),
                                   QStringLiteral("REVENDA"), QStringLiteral("Lojas"), QString(), 1, lista));
    EXPECT_EQ(marcados, QStringList{QStringLiteral("Loja")});
    EXPECT_EQ(lista, QStringList{QStringLiteral("3")});
}

// An empty key-field text still yields one entry per ticked row. Two rows are ticked here, so the
// list holds two empty texts.
TEST_F(SelecaoRegistros, EmptyKeyListGivesOneEmptyTextPerChosenRow)
{
    QStringList lista;
    NoDialogo([&](TfrmBuscaUmRegistro &dlg) {
        Marca(*dlg.cdsConsRegistro, 1, 1, true);
        Marca(*dlg.cdsConsRegistro, 1, 3, true);
        dlg.btnOK->click();
    });
    EXPECT_TRUE(SelecionaRegistros(*modulo, sql, QString(), QStringLiteral("Revendas"), QString(), lista));
    EXPECT_EQ(lista, (QStringList{QString(), QString()}));
}

// Cancel returns false and leaves the list as it was. A query on a missing table raises Exception
// and still clears the confirm-only mode set just before it. A width that is not a number
// ("EMPRESA|x") also raises. None of these failures touch the list.
TEST_F(SelecaoRegistros, CancelKeepsTheListAndErrorsRaiseAfterClearingTheMode)
{
    QStringList lista{QStringLiteral("1<|>2")};
    NoDialogo([](TfrmBuscaUmRegistro &dlg) { dlg.btnCancelar->click(); });
    EXPECT_FALSE(SelecionaRegistros(*modulo, sql, QStringLiteral("EMPRESA;REVENDA"), QStringLiteral("Revendas"),
                                    QString(), lista));
    EXPECT_EQ(lista, QStringList{QStringLiteral("1<|>2")});

    modulo->ApenasConfirmaMultiSelecaoRegistros(QString());
    EXPECT_THROW(SelecionaRegistros(*modulo, QStringLiteral("select X from TABELA_QUE_NAO_EXISTE"),
                                    QStringLiteral("X"), QStringLiteral("T"), QString(), lista),
                 Exception);
    EXPECT_FALSE(modulo->FApenasConfirmaMultiSelecaoRegistros);
    EXPECT_THROW(SelecionaRegistros(*modulo, sql, QStringLiteral("EMPRESA;REVENDA"), QStringLiteral("T"),
                                    QStringLiteral("EMPRESA|x"), lista),
                 Exception);
    // A field index beyond the statement's columns is refused before any row is read.
    EXPECT_THROW(SelecionaRegistros(*modulo, sql, QStringLiteral("REVENDA"), QStringLiteral("T"), QString(), 3, lista),
                 EListError);
    EXPECT_EQ(lista, QStringList{QStringLiteral("1<|>2")});
}

// ColetaFiltrosControles adds a NOME_CAMPO/VALOR_CAMPO row to cdsParametrosRel for each control
// that has a HelpKeyword and a value. Empty edits, edits without a keyword and hidden controls are
// skipped. A radio group with no item chosen writes ": Nenhum item selecionado", a check box
// writes True, and a combo box writes its current text. Controls inside a group box and a tab page
// are reached, and dates come out as dd/MM/yyyy.
TEST_F(SelecaoRegistros, FilterCollectorRecordsTheFilledControls)
{
    QWidget form;
    auto *painel = new QWidget(&form);
    // Sets the HelpKeyword that becomes NOME_CAMPO, and returns the widget so the next call can be
    // chained.
    const auto chave = [](QWidget *w, const char *nome) {
        w->setProperty("HelpKeyword", QString::fromUtf8(nome));
        return w;
    };
    chave(new QLineEdit(QStringLiteral("Ana"), painel), "Cliente");
    chave(new QLineEdit(painel), "Vazio");
    new QLineEdit(QStringLiteral("sem nome"), painel);
    chave(new QLineEdit(QStringLiteral("oculto"), painel), "Oculto")->setHidden(true);
    auto *radio = static_cast<TRadioGroup *>(chave(new TRadioGroup(painel), "Situação"));
    radio->SetItems({QStringLiteral("Aberta"), QStringLiteral("Fechada")});
    radio->SetItemIndex(-1);
    static_cast<QCheckBox *>(chave(new QCheckBox(painel), "Detalhado"))->setChecked(true);
    static_cast<QSpinBox *>(chave(new QSpinBox(painel), "Dias"))->setValue(5);
    auto *combo = static_cast<QComboBox *>(chave(new QComboBox(painel), "Ordem"));
    combo->addItems({QStringLiteral("Nome"), QStringLiteral("Código")});
    combo->setCurrentIndex(1);
    auto *marcas = static_cast<QListWidget *>(chave(new QListWidget(painel), "Revendas"));
    // Odd i are checked, so items 1, 3 and 5 are ticked. The expected rows list them last to
    // first, and only the final row, for item 1, carries the keyword; the others get a blank name.
    for (int i = 1; i <= 5; ++i) {
        auto *item = new QListWidgetItem(QString::number(i), marcas);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i % 2 ? Qt::Checked : Qt::Unchecked);
    }
    auto *grupo = new QGroupBox(painel);
    chave(new QLineEdit(QStringLiteral("dentro"), grupo), "Grupo");
    auto *abas = new QTabWidget(painel);
    // The page has no parent until addTab takes it, so the collector can only reach it through the
    // tab widget.
    auto *pagina = new QWidget;
    chave(new QLineEdit(QStringLiteral("na aba"), pagina), "Aba");
    abas->addTab(pagina, QStringLiteral("Filtro"));
    auto *data = static_cast<TDatePicker *>(chave(new TDatePicker(painel), "Data"));
    data->SetDate(ToDateTime(QDate(2024, 3, 10)));

    // The rows are read back in insertion order, which follows the order in which the controls
    // were created.
    TClientDataSet *parametros = modulo->Cds(QStringLiteral("cdsParametrosRel"));
    ColetaFiltrosControles(*modulo, painel);
    QStringList linhas;
    for (parametros->First(); !parametros->Eof(); parametros->Next())
        linhas << parametros->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString() + QLatin1Char('=') +
                      parametros->FieldByName(QStringLiteral("VALOR_CAMPO"))->AsString();
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("Cliente=Ana"),
                          QStringLiteral("Situação=: Nenhum item selecionado"),
                          QStringLiteral("Detalhado=True"),
                          QStringLiteral("Dias=5"),
                          QStringLiteral("Ordem=Código"),
                          QStringLiteral(" =5"),
                          QStringLiteral(" =3"),
                          QStringLiteral("Revendas=1"),
                          QStringLiteral("Grupo=dentro"),
                          QStringLiteral("Aba=na aba"),
                          QStringLiteral("Data=10/03/2024"),
                      }));
}

// A data-aware box whose field is null shows as partially checked. While the dataset is in edit,
// AjustaCampoIndeterminado writes that box's unchecked value into the field. It leaves fields that
// already hold a value, and boxes without a data field, untouched; in browse state it writes
// nothing.
TEST(AjustaCampoIndeterminado, UndecidedBoxesWriteTheirUncheckedValueWhileEditing)
{
    TClientDataSet cds;
    cds.DefineCampos({{QStringLiteral("ATIVO"), TFieldType::ftString, 1},
                      {QStringLiteral("REVISADO"), TFieldType::ftString, 1},
                      {QStringLiteral("OUTRO"), TFieldType::ftString, 1}});
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(QStringLiteral("REVISADO"))->SetAsString(QStringLiteral("S"));
    // Only REVISADO gets a value, "S", so its box starts checked while ATIVO and OUTRO stay null.
    cds.Post();

    QWidget form;
    auto *painel = new QWidget(&form);
    const auto caixa = [&](const char *campo) {
        auto *c = new TDBCheckBox(painel);
        c->SetValueChecked(QStringLiteral("S"));
        c->SetValueUnchecked(QStringLiteral("N"));
        c->SetDataSource(&cds);
        c->SetDataField(QString::fromLatin1(campo));
        return c;
    };
    TDBCheckBox *ativo = caixa("ATIVO");
    TDBCheckBox *revisado = caixa("REVISADO");
    // This box has no data field, so its forced partial state must not reach OUTRO or any other
    // field.
    auto *semCampo = new TDBCheckBox(painel);
    semCampo->SetDataSource(&cds);
    semCampo->setCheckState(Qt::PartiallyChecked);
    // Moving to the row makes the boxes read their fields: ATIVO is null, so partial; REVISADO is
    // "S", so checked.
    cds.First();
    EXPECT_EQ(ativo->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(revisado->checkState(), Qt::Checked);

    // In browse state nothing is written.
    AjustaCampoIndeterminado(&form);
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("ATIVO"))->IsNull());

    cds.Edit();
    AjustaCampoIndeterminado(&form);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("N"));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("REVISADO"))->AsString(), QStringLiteral("S"));
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("OUTRO"))->IsNull());
    cds.Post();
    // After Post the box reads "N" back and shows unchecked.
    EXPECT_EQ(ativo->checkState(), Qt::Unchecked);

    // A click writes the ticked value.
    ativo->click();
    EXPECT_EQ(cds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("S"));
}
