#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ombrexa {

class TdmFuncoesGerais;

// Lets the user pick records of any statement in the record-selection dialog. SeleStList holds on entry the key
// texts (key fields' values joined by "<|>") shown as chosen and, after a confirmation, the chosen ones. A window
// title starting with "NOTMULT" allows one choice; titles are ";"-separated, each optionally "title|width". The
// confirm-only mode of the module (ApenasConfirmaMultiSelecaoRegistros) holds for one call. Raises on a failed
// statement or a width that is no number; false when the dialog was not confirmed (the list is then unchanged).
bool SelecionaRegistros(TdmFuncoesGerais &modulo, const QString &SqlString, const QString &CampoChave,
                        const QString &TituloJanela, const QString &ListaTitulos, int SeleIndex,
                        QStringList &SeleStList);
bool SelecionaRegistros(TdmFuncoesGerais &modulo, const QString &SqlString, const QString &CampoChave,
                        const QString &TituloJanela, const QString &ListaTitulos, QStringList &SeleStList);

// Appends to the module's cdsParametrosRel one row per filled filter control among the container's children
// (recursively through group boxes, panels and tab pages), named after the control's help keyword (the
// "HelpKeyword" property); controls without one are skipped.
void ColetaFiltrosControles(TdmFuncoesGerais &modulo, QWidget *container);

} // namespace ombrexa

namespace ombrexa {

// Every data-aware check box of the form left undecided (greyed) whose dataset is being edited or inserted gets
// its unchecked value written into its field.
void AjustaCampoIndeterminado(QWidget *PForm);

} // namespace ombrexa
