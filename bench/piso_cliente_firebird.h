#pragma once

#include <QString>

namespace ombrexa {

// Runs the update task's work over the folder's files on Firebird's client API (statements prepared once, one
// transaction per file, the file moved after its commit); answers milliseconds per file, or -1 on a failure
// (reported on standard error). indiceDaChave: the database has its index on the access key (the schema's), so the
// query reads the header through it alone. paginas, where given, takes the pages the connection wrote per file.
double PisoClienteFirebird(const QString &banco, const QString &pastaXml, bool indiceDaChave = true,
                           double *paginas = nullptr);

} // namespace ombrexa
