#pragma once

namespace ombrexa {

// Makes the text exports ask for their file with TfrmBuscaDiretorioExportacao (for a program with a display).
void InstalaBuscaArquivoExportacao();

} // namespace ombrexa
