#pragma once

#include <QString>

class QWidget;

namespace ombrexa {

// Per-user saved values of a window's filter controls, one row of GER_DEFAULT per company, branch, window (its
// objectName), user and counter, in the text CONFIGURACAO: "name||value;;" per control. Company, branch and user
// come from Aplicacao(); the statements run through dmConexao with bound values.
//
// Controls saved (named ones inside the container, walked in child order; group boxes, plain panels (QWidget,
// QFrame), tab widgets, stacked widgets and scroll areas are walked into):
//   QLineEdit: text | QPlainTextEdit, QTextEdit: text (lines joined by CR LF) | TRadioGroup: item index
//   QComboBox: current index | QCheckBox: "True"/"False" | QSpinBox: value
//   QListWidget whose items carry a check state: name[i]||"True"/"False" per item | other QListWidget: items by CR LF
//   TDatePicker: "dd/mm/yyyy" (0 = no date saves "30/12/1899" and comes back empty) | TEditSelRegistro: its code
//   any other widget with a USER property of type QString (a folder edit, say): that text.
//
// The update task: RestauraDefault(this, this) when the window opens, GravaDefault(this, this) before a restart.

// Saves the container's values under the counter (PGravar true) or deletes that row (PGravar false). Raises when
// the row cannot be written.
void GravaDefault(QWidget *PForm, QWidget *PPai, bool PGravar = true, int Contador = 0,
                  const QString &Titulo = QString());
// Restores the saved values of the counter. With spContadores every set below 999 is read (and set Contador applied);
// with bpAberto the rows read by the last restore are used again. A value that no longer fits its control shows
// "Não foi possível restaurar as opções de filtro..." and deletes the user's rows of the window; the controls keep
// what was restored before the error.
void RestauraDefault(QWidget *PForm, QWidget *PPai, int Contador = 0, bool spContadores = false,
                     bool bpAberto = false);

// The saved text CONFIGURACAO of the window's row of that counter, without applying or deleting anything; false when
// the user has no such row. Raises when the rows cannot be read.
bool LeDefault(QWidget *PForm, int Contador, QString &Config);

// The entries of the container's controls appended to Config.
void ObjetoToDefault(QWidget *PForm, QWidget *PPai, QString &Config);
// The values of Config written into the container's controls; a control without an entry stays as it is. Raises
// EConvertError when a value does not fit its control.
void DefaultToObjeto(QWidget *PForm, QWidget *PPai, const QString &Config);
// Switches the data-aware controls owned by Compo (its direct children only) between editable (Habilita) and
// read-only: memos, data-aware edits, number edits and check boxes turn read-only; data-aware date pickers and
// value combos, and the tool buttons except "btnFechar", are disabled instead. Plain filter controls stay as
// they are.
void HabilitaDesabilitaCampos(QWidget *Compo, bool Habilita);
// The value of a control's entry: an entry starts the text or follows ";;", so a name that ends another control's
// name never finds that control's entry. False when there is none.
bool ValorDefault(const QString &Config, const QString &nome, QString &valor);

} // namespace ombrexa
