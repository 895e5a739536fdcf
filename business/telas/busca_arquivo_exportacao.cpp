/*
 * Registers a file chooser that shows TfrmBuscaDiretorioExportacao modally and gives back its
 * typed file name, or false when cancelled.
 */
#include "business/telas/busca_arquivo_exportacao.h"

#include "data/gera_texto.h"
#include "ui/busca_dir_exp.h"

#include <QLineEdit>

namespace ombrexa {

void InstalaBuscaArquivoExportacao()
{
    DefineEscolheArquivoExportacao([](QString &arquivo) {
        TfrmBuscaDiretorioExportacao frm;
        if (frm.exec() != QDialog::Accepted)
            return false;
        arquivo = frm.edtArquivo()->text();
        return true;
    });
}

} // namespace ombrexa
