#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

namespace ombrexa {

class TDataSet;

// The components of a screen whose values a period snapshot keeps and restores.
enum class TTipoComponenteTela {
    Edit,
    Memo,
    RadioGroup,
    Lookup,
    Combo,
    CheckBox,
    SpinEdit,
    CheckList,
    DatePicker,
    ListBox,
    EditSelRegistro,
    Grade,
    DataSet,
};

// One component as the snapshot sees it. The value is its snapshot text (a memo's and a list box's line breaks are
// CR LF); a check list carries one mark per item instead.
struct TComponenteTela {
    QObject *objeto = nullptr;
    TTipoComponenteTela tipo = TTipoComponenteTela::Edit;
    QString nome;
    QString ajuda;       // the HelpKeyword dynamic property
    QStringList itens;   // captions of a radio group, a combo box or a check list
    QString valor;
    QList<bool> marcas;  // check-list items
    TDataSet *dataSet = nullptr; // a grid's dataset, or the dataset itself
};

// What the data module needs of the widgets; the widget layer installs it (TdmGeral::AcessoTela).
struct TAcessoTela {
    // The recognised components of a screen in creation order; what a recognised component holds is not walked.
    std::function<QList<TComponenteTela>(QObject &tela)> Componentes;
    // One component, when it is of a recognised kind.
    std::function<std::optional<TComponenteTela>(QObject &componente)> Componente;
    // Writers: the text of an edit, memo, code edit, lookup (empty clears it), list box (items, one per line;
    // "" empties it) or date picker (a text that is no date changes nothing); the ItemIndex of a radio group or
    // combo box and the value of a spin edit; the mark of a check box (item -1) or of a check-list item.
    std::function<void(QObject &, TTipoComponenteTela, const QString &)> DefineTexto;
    std::function<void(QObject &, TTipoComponenteTela, int)> DefineInteiro;
    std::function<void(QObject &, int item, bool)> DefineMarca;
};

// The waiting window shown while a snapshot is saved or a configuration file written or read.
struct TJanelaEspera {
    int largura = 0;
    int altura = 0;
    int esquerda = 0;
    int topo = 0;
    int fonte = 0;
    QString texto;
};

} // namespace ombrexa
