#pragma once

#include <QString>

namespace ombrexa {

class TdmFuncoesGerais;

// The cell-by-cell description of a spreadsheet in the module's cdsPlanilhaExcel, read in sheet and cell order
// (as text: "A10" before "A2"); a cell exists once per sheet.

// Recreates the dataset empty with its fixed layout and the unique index CHAVE (WORKSHEET;CELULA).
void CriaDatasetPlanilhaExcel(TdmFuncoesGerais &modulo);
// Appends one cell; texts longer than their field are cut. A cell already present raises the key violation and
// leaves the dataset as it was; before CriaDatasetPlanilhaExcel it raises because the dataset is closed.
void GravaDatasetPlanilhaExcel(TdmFuncoesGerais &modulo, const QString &PWorkSheet, const QString &PCelula,
                               const QString &PValor, const QString &PAlinhamento, int PCor, bool PNegrito,
                               const QString &PNomeFonte, int PTamanhoFonte, int PCorFonte, bool PBorda, bool PMerge,
                               const QString &PVersaoPlanilha);

} // namespace ombrexa
