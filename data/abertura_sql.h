#pragma once

#include "util/sql_dialeto.h"

#include <QString>
#include <QStringList>

namespace ombrexa {

class TClientDataSet;
class TDataSet;
class TParams;
class TSQLDataSet;

// The SQL-opening hook of the server data modules: before a SQL dataset opens, its statement passes through the
// dialect rewriter for the configured database kind. On SQL Server the values of the parameters are first written
// into the text of statements that need it (after the comment /*NAME*/, as a quoted literal, so that a later
// opening finds and replaces them) and the parameter list is cleared. The modules hold five copies of the hook
// that differ in the details below.
struct TCopiaAbertura {
    bool lembraComando;   // remembers the text as written, to put it back when the dataset closes
    bool testaSubSelect;  // writes the values only when the statement holds a sub-select
    bool reescreveSempre; // rewrites even when parameters remain (else the text is then left exactly as it was)
    bool apara;           // trims the rewritten text
    bool revendaFixa;     // hands the rewriter branch 1 instead of the current one
};

extern const TCopiaAbertura kAberturaGeralServer;
extern const TCopiaAbertura kAberturaConexaoServer;
extern const TCopiaAbertura kAberturaGeralBDServer;
extern const TCopiaAbertura kAberturaFuncoesGeraisServer;
extern const TCopiaAbertura kAberturaConexao;
extern const TCopiaAbertura kAberturaRelatoriosServer;

// The texts of a statement on SQL Server shorter than this are remembered by the general twin.
constexpr int kTamanhoMaximoComandoLembrado = 20000;

// The hook as a function: the text to send for (command text, parameters, database kind, branch, copy). Clears
// the parameters when it wrote any value into the text. A quote inside a value is doubled, so a value never
// ends its literal early. Exceptions of the rewriter pass.
QString TextoAbertura(const QString &comando, TParams &parametros, const QString &bancoDados, int revenda,
                      const TCopiaAbertura &copia);

// The hook on a dataset: sets its command text (and clears its parameters when values were written). With a
// command cache (the general twin's cdsComandosds), a parameterised text shorter than 20000 characters opened on
// SQL Server is remembered under the dataset's component name first.
void AplicaAbertura(TSQLDataSet &ds, const QString &bancoDados, int revenda, const TCopiaAbertura &copia,
                    TClientDataSet *cacheComandos = nullptr);

// The general twin's command cache: fields SDS (50) and COMANDO (20000), unique index IDX_SDS on SDS, no change
// log; empty and open.
void CriaCacheComandos(TClientDataSet &cache);
// AfterClose of the general twin's datasets: puts the remembered text back and parses its parameters again
// (values of parameters of the same name are kept).
void RestauraComando(TSQLDataSet &ds, TClientDataSet &cache);

} // namespace ombrexa
