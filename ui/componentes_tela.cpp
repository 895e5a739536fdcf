/*
 * Builds the screen snapshot by walking an object tree and turning each recognised widget into a
 * TComponenteTela that carries its kind, name, help keyword, value text, items and marks. The
 * DefineTextoTela, DefineInteiroTela and DefineMarcaTela functions write values back, using the
 * kind recorded in the snapshot. Values travel as text: memos and list boxes use "\r\n" line
 * breaks, check boxes use "True"/"False", and radio groups and combos use their index. The file
 * also shows the borderless waiting window and hands back a closure that closes it.
 */
#include "ui/componentes_tela.h"

#include "platform/db/client_dataset.h"
#include "ui/combo_tav.h"
#include "ui/dataset_model.h"
#include "ui/date_picker.h"
#include "ui/edit_sel_registro.h"
#include "ui/radio_group.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSpinBox>

namespace ombrexa {

namespace {

const QString kQuebra = QStringLiteral("\r\n");

// A list counts as a check list as soon as one item carries a check state; an empty list is a
// plain list box.
bool EhListaMarcavel(const QListWidget &lista)
{
    for (int i = 0; i < lista.count(); ++i)
        if (lista.item(i)->data(Qt::CheckStateRole).isValid())
            return true;
    return false;
}

// The dataset a grid shows; null for a view over anything else.
TDataSet *DataSetDaGrade(const QAbstractItemView &grade)
{
    auto *modelo = qobject_cast<TDataSetModel *>(grade.model());
    return modelo ? modelo->DataSet() : nullptr;
}

QStringList ItensCombo(const QComboBox &combo)
{
    QStringList itens;
    for (int i = 0; i < combo.count(); ++i)
        itens << combo.itemText(i);
    return itens;
}

} // namespace

std::optional<TComponenteTela> ComponenteTela(QObject &obj)
{
    TComponenteTela c;
    c.objeto = &obj;
    c.nome = obj.objectName();
    c.ajuda = obj.property("HelpKeyword").toString();
    using T = TTipoComponenteTela;
    // Item views are tested first and need no name, but a grid is kept only when its model is a
    // TDataSetModel. QListWidget is itself an item view, so it is excluded here to reach the list
    // branches below.
    if (auto *grade = qobject_cast<QAbstractItemView *>(&obj); grade && !qobject_cast<QListWidget *>(&obj)) {
        c.dataSet = DataSetDaGrade(*grade);
        if (!c.dataSet)
            return std::nullopt;
        c.tipo = T::Grade;
        return c;
    }
    // Every other component needs an object name.
    if (c.nome.isEmpty())
        return std::nullopt;
    if (auto *cds = dynamic_cast<TClientDataSet *>(&obj)) {
        c.tipo = T::DataSet;
        c.dataSet = cds;
    } else if (auto *edit = qobject_cast<QLineEdit *>(&obj)) {
        c.tipo = T::Edit;
        c.valor = edit->text();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(&obj)) {
        c.tipo = T::Memo;
        // The editor separates lines with "\n"; the snapshot uses "\r\n".
        c.valor = memo->toPlainText().replace(QLatin1Char('\n'), kQuebra);
    } else if (auto *radio = qobject_cast<TRadioGroup *>(&obj)) {
        c.tipo = T::RadioGroup;
        c.itens = radio->Items();
        c.valor = QString::number(radio->ItemIndex());
    } else if (auto *lookup = qobject_cast<TDBComboBoxTAV *>(&obj)) {
        c.tipo = T::Lookup;
        c.itens = lookup->Items();
        c.valor = lookup->Value();
    } else if (auto *combo = qobject_cast<QComboBox *>(&obj)) {
        c.tipo = T::Combo;
        c.itens = ItensCombo(*combo);
        c.valor = QString::number(combo->currentIndex());
    } else if (auto *marca = qobject_cast<QCheckBox *>(&obj)) {
        c.tipo = T::CheckBox;
        c.valor = marca->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    } else if (auto *spin = qobject_cast<QSpinBox *>(&obj)) {
        c.tipo = T::SpinEdit;
        c.valor = QString::number(spin->value());
    } else if (auto *lista = qobject_cast<QListWidget *>(&obj)) {
        if (EhListaMarcavel(*lista)) {
            c.tipo = T::CheckList;
            for (int i = 0; i < lista->count(); ++i) {
                c.itens << lista->item(i)->text();
                c.marcas << (lista->item(i)->checkState() == Qt::Checked);
            }
        } else {
            // As a string list's text: every item followed by a line break.
            c.tipo = T::ListBox;
            for (int i = 0; i < lista->count(); ++i)
                c.valor += lista->item(i)->text() + kQuebra;
        }
    } else if (auto *data = qobject_cast<TDatePicker *>(&obj)) {
        c.tipo = T::DatePicker;
        c.valor = DataHoraParaTexto(data->Date());
    } else if (auto *codigo = qobject_cast<TEditSelRegistro *>(&obj)) {
        c.tipo = T::EditSelRegistro;
        c.valor = codigo->Text();
    } else {
        // An unrecognised object gives no component, which makes Percorre search its children
        // instead.
        return std::nullopt;
    }
    return c;
}

namespace {

// Children in creation order; what a recognised component holds (a picker's edit, a group's buttons) is its own.
void Percorre(QObject &pai, QList<TComponenteTela> &componentes)
{
    for (QObject *filho : pai.children()) {
        if (std::optional<TComponenteTela> c = ComponenteTela(*filho)) {
            componentes << *c;
            continue;
        }
        Percorre(*filho, componentes);
    }
}

} // namespace

void DefineTextoTela(QObject &obj, TTipoComponenteTela tipo, const QString &texto)
{
    // Multi-line widgets take the text with "\r\n" turned into "\n"; single-line ones take it
    // unchanged.
    QString linhas = texto;
    linhas.replace(kQuebra, QStringLiteral("\n"));
    switch (tipo) {
    case TTipoComponenteTela::Edit:
        // The kind must be the one ComponenteTela recorded for this object, because each case
        // casts to that widget type and uses the result directly.
        qobject_cast<QLineEdit *>(&obj)->setText(texto);
        break;
    case TTipoComponenteTela::Memo:
        qobject_cast<QPlainTextEdit *>(&obj)->setPlainText(linhas);
        break;
    case TTipoComponenteTela::Lookup: {
        auto *lookup = qobject_cast<TDBComboBoxTAV *>(&obj);
        // An empty text clears the selection instead of looking for an entry whose key is empty.
        if (texto.isEmpty())
            lookup->SetItemIndex(-1);
        else
            lookup->SetValue(texto);
        break;
    }
    case TTipoComponenteTela::ListBox: {
        auto *lista = qobject_cast<QListWidget *>(&obj);
        lista->clear();
        // Reverses the snapshot format: "a\r\nb\r\n" becomes "a\nb", giving the items "a" and "b".
        // An empty text leaves the list empty instead of adding one blank item.
        if (linhas.endsWith(QLatin1Char('\n')))
            linhas.chop(1);
        if (!texto.isEmpty())
            lista->addItems(linhas.split(QLatin1Char('\n')));
        break;
    }
    case TTipoComponenteTela::DatePicker: {
        TDateTime data = 0;
        // A text that does not parse as a date leaves the picker unchanged.
        if (TextoParaData(texto, data))
            qobject_cast<TDatePicker *>(&obj)->SetDate(data);
        break;
    }
    case TTipoComponenteTela::EditSelRegistro:
        qobject_cast<TEditSelRegistro *>(&obj)->SetText(texto);
        break;
    // Check boxes, check lists, radio groups, combos and spin boxes are written by the functions
    // below; datasets and grids are not written at all.
    default:
        break;
    }
}

void DefineInteiroTela(QObject &obj, TTipoComponenteTela tipo, int valor)
{
    // Kinds other than these three are ignored.
    if (tipo == TTipoComponenteTela::RadioGroup)
        qobject_cast<TRadioGroup *>(&obj)->SetItemIndex(valor);
    else if (tipo == TTipoComponenteTela::Combo)
        qobject_cast<QComboBox *>(&obj)->setCurrentIndex(valor);
    else if (tipo == TTipoComponenteTela::SpinEdit)
        qobject_cast<QSpinBox *>(&obj)->setValue(valor);
}

void DefineMarcaTela(QObject &obj, int item, bool marcado)
{
    // A check box ignores the item index; for a list, an index outside the items is ignored.
    if (auto *marca = qobject_cast<QCheckBox *>(&obj)) {
        marca->setChecked(marcado);
        return;
    }
    if (auto *lista = qobject_cast<QListWidget *>(&obj); lista && item >= 0 && item < lista->count())
        lista->item(item)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

std::function<void()> MostraJanelaEspera(const TJanelaEspera &j)
{
    auto *janela = new QDialog(nullptr, Qt::FramelessWindowHint | Qt::Dialog);
    janela->setObjectName(QStringLiteral("frmEspera"));
    // The window has no parent and deletes itself when closed.
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->resize(j.largura, j.altura);
    auto *forma = new QFrame(janela);
    forma->setObjectName(QStringLiteral("shpFundo"));
    forma->setFrameShape(QFrame::Box);
    forma->setGeometry(0, 0, j.largura, j.altura);
    auto *rotulo = new QLabel(j.texto, janela);
    rotulo->setObjectName(QStringLiteral("lblMensagem"));
    rotulo->setAttribute(Qt::WA_TranslucentBackground);
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setWordWrap(true);
    // The label keeps the left margin on both sides and is 100 pixels high; a zero width gives a
    // zero-width label instead of a negative one.
    rotulo->setGeometry(j.esquerda, j.topo, j.largura == 0 ? 0 : j.largura - 2 * j.esquerda, 100);
    QFont fonte = rotulo->font();
    fonte.setPointSize(j.fonte);
    rotulo->setFont(fonte);
    if (QScreen *tela = QApplication::primaryScreen())
        janela->move(tela->availableGeometry().center() - janela->rect().center());
    janela->show();
    // Paints at once, so the window is visible before the caller's work starts and without waiting
    // for the event loop.
    janela->repaint();
    // The QPointer turns null once the window is deleted, so the returned closure does nothing if
    // the window was already closed, and it can be called more than once.
    QPointer<QDialog> guarda(janela);
    return [guarda] {
        if (guarda)
            guarda->close();
    };
}

QList<TComponenteTela> ComponentesTela(QObject &tela)
{
    QList<TComponenteTela> componentes;
    Percorre(tela, componentes);
    return componentes;
}

} // namespace ombrexa
