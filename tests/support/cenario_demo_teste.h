#pragma once

// The demo workspace of the update task (ferramentas/cenario_demo.h) for tests that make many of them.

#include "ferramentas/cenario_demo.h"
#include "platform/core/exception.h"
#include "tests/support/banco_teste.h"
#include "util/cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ombrexa::teste {

// CriaCenarioDemo on a copy of the test program's schema model (tests/support/banco_teste.h) instead of a database
// given the schema anew, its rows put in without forced writes: the schema's statements and the rows, each written
// through to disk, cost seconds for every workspace (tens of seconds on a busy machine), the copy milliseconds. The
// workspace is the same: its embedded file in its folder, named so by its connection file, written through to disk
// from then on as a dealership's database is. A scenario with a database of its own (on a server, or made
// beforehand) is made as it asks.
inline QString CriaCenarioDemoDoModelo(TCenarioDemo c)
{
    if (c.bancoCriado || !c.dataBase.isEmpty())
        return CriaCenarioDemo(c);
    // The workspace's folder is made anew by CriaCenarioDemo: the copy waits outside it until the rows are in.
    QTemporaryDir fora;
    const QString inicial = fora.filePath(QStringLiteral("ombrexa.fdb"));
    CopiaBancoComEsquema(inicial);
    c.dataBase = inicial;
    c.bancoCriado = true;
    const QString xml = CriaCenarioDemo(c);
    EscritaForcada(inicial, true);
    const QString banco = BancoDemo(c.pasta);
    if (!QFile::rename(inicial, banco))
        throw EInOutError(QStringLiteral("Não foi possível mover o banco de demonstração para ") + banco);
    const QString conexao = QDir(c.pasta).filePath(QStringLiteral("conexao.dat"));
    GravaLinhasArquivoTexto(conexao, LeLinhasArquivoTexto(conexao).replaceInStrings(inicial, banco));
    return xml;
}

} // namespace ombrexa::teste
