#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;

namespace ombrexa {

// The reports' two outlets over Qt PrintSupport: a modal preview (print and export from there) and a PDF file
// written with the same printer device, so the file shows what the printer gets.
using TPintaRelatorio = std::function<void(QPagedPaintDevice &)>;
void VisualizaRelatorio(const QString &titulo, const TPintaRelatorio &pinta);
void GeraPDFRelatorio(const QString &arquivo, const QString &titulo, const TPintaRelatorio &pinta);

} // namespace ombrexa
