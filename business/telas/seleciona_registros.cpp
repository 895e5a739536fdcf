/*
 * Holds the business module's record picker and its report-filter helpers. SelecionaRegistros runs
 * a statement through dmConexao and copies its fields and rows into the search dialog's own
 * dataset, under the caller's titles and widths. It marks the rows whose key text appears in the
 * caller's list, and after a confirmation rebuilds that list from the marked rows or the current
 * row. ColetaFiltrosControles walks a form's visible controls and appends each filled value to
 * cdsParametrosRel. AjustaCampoIndeterminado settles greyed data-aware check boxes of records
 * being edited.
 */
#include "business/telas/seleciona_registros.h"

#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "ui/busca_um_registro.h"
#include "ui/date_picker.h"
#include "ui/db_check_box.h"
#include "ui/grid_tav.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <memory>

namespace ombrexa {

namespace {

// Joins the values of several key fields into one key text, so the values 10 and A give "10<|>A".
const QString kSeparadorChave = QStringLiteral("<|>");

// The trimmed text cut at ";" with empty pieces kept; an empty text gives no piece.
QStringList SeparaLista(const QString &texto)
{
    const QString t = texto.trimmed();
    // For example " a;;b " gives "a", "" and "b".
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char(';'));
}

// Field names are looked up in the dialog's dataset. Its fields are created under the column
// titles, so key names must match those titles.
QString ChaveDaLinha(TClientDataSet &cds, const QStringList &campos)
{
    QStringList valores;
    for (const QString &campo : campos)
        valores << cds.FieldByName(campo)->AsString();
    return valores.join(kSeparadorChave);
}

void AplicaLargura(TfrmBuscaUmRegistro &dlg, const QString &titulo, const QString &largura)
{
    bool ok = false;
    // A width that is no integer raises EConvertError, and SelecionaRegistros passes it on. A
    // width of 0 or less changes nothing.
    const int valor = largura.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido.").arg(largura));
    if (valor <= 0)
        return;
    if (TField *f = dlg.cdsConsRegistro->FindField(titulo))
        f->SetDisplayWidth(valor);
    // The width is counted in characters. A width of 10 with a 7-pixel average character makes a
    // 70-pixel column.
    QTableView *view = dlg.cxdbgrdtavConsulta->View();
    auto *modelo = view->model();
    // Every column whose header equals the title gets the width, so two columns with the same
    // title both change.
    for (int c = 0; modelo && c < modelo->columnCount(); ++c)
        if (modelo->headerData(c, Qt::Horizontal).toString() == titulo)
            view->setColumnWidth(c, valor * view->fontMetrics().averageCharWidth());
}

} // namespace

bool SelecionaRegistros(TdmFuncoesGerais &modulo, const QString &SqlString, const QString &CampoChave,
                        const QString &TituloJanela, const QString &ListaTitulos, int SeleIndex,
                        QStringList &SeleStList)
{
    TfrmBuscaUmRegistro dlg;
    // The prefix is cut from the shown title: "NOTMULTClientes" shows "Clientes" and allows a
    // single choice.
    const bool unica = TituloJanela.left(7) == QLatin1String("NOTMULT");
    dlg.setWindowTitle(unica ? TituloJanela.mid(7) : TituloJanela);
    dlg.SelecaoMultipla = !unica;
    // Called on both the normal path and the exception path. So the confirm-only flag never
    // outlives one call, and the dialog is finalised even when something raises.
    const auto limpa = [&] {
        modulo.FApenasConfirmaMultiSelecaoRegistros = false;
        dlg.FinalizaSelecao();
    };
    try {
        QStringList titulos, larguras;
        for (const QString &t : SeparaLista(ListaTitulos)) {
            // Splits at the first bar and keeps at most 5 characters of the width. "Nome|30" gives
            // Nome and 30; "Nome" alone gives width 0.
            const qsizetype barra = t.indexOf(QLatin1Char('|'));
            titulos << (barra < 0 ? t : t.left(barra));
            larguras << (barra < 0 ? QStringLiteral("0") : t.mid(barra + 1, 5));
        }
        const QStringList chaves = SeparaLista(CampoChave);
        TClientDataSet *resultado = nullptr;
        if (!dmConexao || !dmConexao->RetornaDataset(resultado, SqlString))
            throw EDatabaseError(dmConexao ? dmConexao->GetMensagemErro() : QStringLiteral("Sem conexão."));
        // The guard owns the dataset returned by RetornaDataset, so it is freed on every return
        // and throw.
        std::unique_ptr<TClientDataSet> guarda(resultado);
        // With fewer than two key names, the entry marks are compared with result field SeleIndex,
        // so that field must exist. With two or more key names, SeleIndex is never read.
        if (chaves.size() < 2 && (SeleIndex < 0 || SeleIndex >= resultado->FieldCount()))
            throw EListError(QStringLiteral("Índice de campo %1 fora da consulta (%2 campos).")
                                 .arg(SeleIndex)
                                 .arg(resultado->FieldCount()));
        // Fields past the given titles take their display label and width 0. Titles past the field
        // count are ignored by the loops below.
        for (int i = titulos.size(); i < resultado->FieldCount(); ++i) {
            titulos << resultado->Fields(i)->DisplayLabel();
            larguras << QStringLiteral("0");
        }
        for (int i = 0; i < resultado->FieldCount(); ++i) {
            const TField *f = resultado->Fields(i);
            // Only string fields pass their size; every other type passes 0.
            dlg.CriaCampos(titulos.at(i), f->DataType(), f->DataType() == TFieldType::ftString ? f->Size() : 0,
                           QString());
        }
        dlg.CriaDataSet();
        for (int i = 0; i < resultado->FieldCount(); ++i)
            AplicaLargura(dlg, titulos.at(i), larguras.at(i));

        TClientDataSet &cds = *dlg.cdsConsRegistro;
        // In multiple selection, result field i is copied into dialog field i + 1, so the dialog's
        // first field is left out of the copy.
        const int desloc = unica ? 0 : 1;
        // A copy; the caller's list only changes after a confirmation.
        QStringList marcados = SeleStList;
        marcados.sort();
        for (resultado->First(); !resultado->Eof(); resultado->Next()) {
            cds.Append();
            for (int i = 0; i < resultado->FieldCount(); ++i)
                cds.Fields(i + desloc)->SetValue(resultado->Fields(i)->Value());
            // With one key field the entry marks are compared with result field SeleIndex.
            const QString chave = chaves.size() < 2 ? resultado->Fields(SeleIndex)->AsString()
                                                    : ChaveDaLinha(cds, chaves);
            // Marks are set only in multiple selection. A row starts marked when its key text
            // equals one of the entry texts, such as "10<|>A".
            if (!unica)
                cds.FieldByName(QStringLiteral("Sel"))->SetValue(marcados.contains(chave));
            cds.Post();
        }
        // With several keys, CampoChave keeps its ";" separators here as the list of index fields.
        cds.SetIndexFieldNames(CampoChave);
        cds.First();

        // Confirm-only mode marks every row, then turns off multiple selection and titles the
        // window with FTextoJanela or "Confirme os dados".
        if (modulo.FApenasConfirmaMultiSelecaoRegistros) {
            dlg.btnMarcaTodosClick();
            dlg.SelecaoMultipla = false;
            dlg.setWindowTitle(modulo.FTextoJanela.isEmpty() ? QStringLiteral("Confirme os dados")
                                                             : modulo.FTextoJanela);
        }
        // Read after the confirm-only switch, so in that mode the answer is only the current row's
        // key.
        const bool multipla = dlg.SelecaoMultipla;
        const bool confirmado = dlg.exec() == QDialog::Accepted;
        if (confirmado) {
            // The list is replaced only on confirmation. In multiple selection it can end up empty
            // when nothing is marked.
            SeleStList.clear();
            if (multipla) {
                for (cds.First(); !cds.Eof(); cds.Next())
                    if (cds.FieldByName(QStringLiteral("Sel"))->AsBoolean())
                        SeleStList << ChaveDaLinha(cds, chaves);
            } else {
                // Single selection answers the key of the row the dialog's dataset is on when the
                // dialog closes.
                SeleStList << ChaveDaLinha(cds, chaves);
            }
        }
        limpa();
        return confirmado;
    } catch (...) {
        limpa();
        throw;
    }
}

// The same picker with SeleIndex 0, the first result field.
bool SelecionaRegistros(TdmFuncoesGerais &modulo, const QString &SqlString, const QString &CampoChave,
                        const QString &TituloJanela, const QString &ListaTitulos, QStringList &SeleStList)
{
    return SelecionaRegistros(modulo, SqlString, CampoChave, TituloJanela, ListaTitulos, 0, SeleStList);
}

} // namespace ombrexa

namespace ombrexa {

namespace {

// Rows without a name are dropped, so a control with no HelpKeyword writes nothing.
void GravaParametroRelatorio(TClientDataSet &parametros, const QString &nome, const QString &valor)
{
    if (nome.isEmpty())
        return;
    parametros.Append();
    parametros.FieldByName(QStringLiteral("NOME_CAMPO"))->SetAsString(nome);
    parametros.FieldByName(QStringLiteral("VALOR_CAMPO"))->SetAsString(valor);
    parametros.Post();
}

// Written when a radio group or combo has no valid current item.
const QString kNenhumItem = QStringLiteral(": Nenhum item selecionado");

// Check list boxes are read from the last item up: every ticked item but the topmost goes under a single blank,
// the topmost under the control's keyword.
void ColetaListaMarcada(TClientDataSet &parametros, const QString &nome, const QListWidget &lista)
{
    int primeiro = -1;
    for (int i = 0; i < lista.count(); ++i)
        if (lista.item(i)->checkState() == Qt::Checked) {
            primeiro = i;
            break;
        }
    // With A, B and C all ticked under keyword X, the rows are " "=C, " "=B, then X=A.
    for (int i = lista.count() - 1; i >= 0; --i)
        if (lista.item(i)->checkState() == Qt::Checked)
            GravaParametroRelatorio(parametros, i == primeiro ? nome : QStringLiteral(" "), lista.item(i)->text());
}

// A list with any user-checkable item is read by its ticked items. Any other list writes all its
// item texts joined by line breaks.
bool ListaComMarcas(const QListWidget &lista)
{
    for (int i = 0; i < lista.count(); ++i)
        if (lista.item(i)->flags() & Qt::ItemIsUserCheckable)
            return true;
    return false;
}

void ColetaControle(TClientDataSet &p, QWidget *w)
{
    // An empty property gives an empty name, which makes every write below do nothing.
    const QString nome = w->property("HelpKeyword").toString();
    const auto grava = [&](const QString &valor) { GravaParametroRelatorio(p, nome, valor); };
    // The casts are tried in this order and the first match wins. A widget that matches none
    // writes nothing.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (!e->text().isEmpty())
            grava(e->text());
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
        if (!t->toPlainText().isEmpty())
            grava(t->toPlainText());
    } else if (auto *pt = qobject_cast<QPlainTextEdit *>(w)) {
        if (!pt->toPlainText().isEmpty())
            grava(pt->toPlainText());
    } else if (auto *r = qobject_cast<TRadioGroup *>(w)) {
        const int i = r->ItemIndex();
        // A radio group always writes a row. An index of -1 or one past its items writes
        // kNenhumItem.
        grava(i >= 0 && i < r->Items().size() ? r->Items().at(i) : kNenhumItem);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // A combo with empty text writes nothing. Text with no current index, as typed into an
        // editable combo, writes kNenhumItem.
        if (!c->currentText().isEmpty())
            grava(c->currentIndex() >= 0 ? c->itemText(c->currentIndex()) : kNenhumItem);
    } else if (auto *cb = qobject_cast<QCheckBox *>(w)) {
        // Check boxes always write "True" or "False".
        grava(cb->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
        grava(QString::number(s->value()));
    } else if (auto *d = qobject_cast<TDatePicker *>(w)) {
        // Zero-padded day, month and four-digit year, joined by slashes.
        grava(DateOf(d->Date()).toString(QStringLiteral("dd/MM/yyyy")));
    } else if (auto *l = qobject_cast<QListWidget *>(w)) {
        if (ListaComMarcas(*l)) {
            ColetaListaMarcada(p, nome, *l);
        } else {
            QStringList itens;
            for (int i = 0; i < l->count(); ++i)
                itens << l->item(i)->text();
            grava(itens.join(QLatin1Char('\n')));
        }
    }
}

// QWidget and QFrame must match exactly, so their subclasses are not entered. Any group box is
// entered, but never a radio group.
bool EhRecipiente(QWidget *w)
{
    if (qobject_cast<TRadioGroup *>(w))
        return false;
    // Panels are plain widgets or frames; scroll areas and other frame-derived controls are not searched.
    return qobject_cast<QGroupBox *>(w) || w->metaObject() == &QWidget::staticMetaObject ||
           w->metaObject() == &QFrame::staticMetaObject;
}

void Coleta(TClientDataSet &p, QWidget *container)
{
    // Children are visited in the container's child order, which sets the order of the rows. A
    // hidden widget is skipped with everything inside it.
    for (QObject *filho : container->children()) {
        auto *w = qobject_cast<QWidget *>(filho);
        if (!w || w->isHidden())
            continue;
        ColetaControle(p, w);
        // Tab pages are reached through the tab widget's own page list, because their parent is
        // the tab widget's internal stack, not the tab widget.
        if (auto *abas = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < abas->count(); ++i)
                Coleta(p, abas->widget(i));
        } else if (EhRecipiente(w)) {
            Coleta(p, w);
        }
    }
}

} // namespace

void ColetaFiltrosControles(TdmFuncoesGerais &modulo, QWidget *container)
{
    TClientDataSet *parametros = modulo.Cds(QStringLiteral("cdsParametrosRel"));
    // Created only on first use. Nothing here empties the dataset, so rows from earlier calls
    // stay.
    if (!parametros->Active())
        parametros->CreateDataSet();
    Coleta(*parametros, container);
}

} // namespace ombrexa

namespace ombrexa {

void AjustaCampoIndeterminado(QWidget *PForm)
{
    // Boxes are skipped unless they are greyed, have a dataset and a field name, and their dataset
    // is in edit or insert state.
    for (TDBCheckBox *caixa : PForm->findChildren<TDBCheckBox *>()) {
        TDataSet *ds = caixa->DataSource();
        if (caixa->checkState() != Qt::PartiallyChecked || !ds || caixa->DataField().isEmpty())
            continue;
        if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
            continue;
        // The record gets the box's unchecked value, as text, in place of the undecided state.
        if (TField *f = caixa->Field())
            f->SetAsString(caixa->ValueUnchecked());
    }
}

} // namespace ombrexa
