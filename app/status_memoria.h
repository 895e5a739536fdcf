#pragma once

#include <QString>

namespace ombrexa {

// The seven figures of the memory report: load in percent, then totals and free amounts in bytes.
struct TStatusMemoria {
    int Carga = 0;
    quint64 FisicaTotal = 0, FisicaLivre = 0;
    quint64 PaginacaoTotal = 0, PaginacaoLivre = 0;
    quint64 VirtualTotal = 0, VirtualLivre = 0;
};

// From the kernel's memory figures (/proc/meminfo): swap stands for the paging file, and physical plus swap for
// the virtual memory.
TStatusMemoria LeStatusMemoria();
// Parses the text of /proc/meminfo.
TStatusMemoria StatusMemoriaDeMeminfo(const QString &meminfo);
// Seven lines joined by a line feed, amounts with thousands separators.
QString RelatorioMemoria(const TStatusMemoria &status);

} // namespace ombrexa
