#pragma once

#include "data/tela_periodo.h"

namespace ombrexa {

// The screen snapshot's view of the widgets: edit QLineEdit, memo QPlainTextEdit, TRadioGroup, lookup
// TDBComboBoxTAV (its stored value), combo QComboBox, check box, spin box, QListWidget (a check list when its items
// carry a check state, a list box otherwise), TDatePicker, TEditSelRegistro, grids (item views over a dataset model) and
// client datasets. The label of a component is its "HelpKeyword" dynamic property.
QList<TComponenteTela> ComponentesTela(QObject &tela);
std::optional<TComponenteTela> ComponenteTela(QObject &componente);

// The writers of TAcessoTela.
void DefineTextoTela(QObject &componente, TTipoComponenteTela tipo, const QString &texto);
void DefineInteiroTela(QObject &componente, TTipoComponenteTela tipo, int valor);
void DefineMarcaTela(QObject &componente, int item, bool marcado);

// The waiting window: borderless, centred on the desktop, one centred label on a framed surface; shown and
// painted at once. Answers what closes it.
std::function<void()> MostraJanelaEspera(const TJanelaEspera &janela);

} // namespace ombrexa
