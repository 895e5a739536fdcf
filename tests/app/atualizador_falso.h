#pragma once

// A stand-in for the updater "TAVUpd.exe": a script that writes each argument it gets on a line of its own to
// "argumentos.txt" beside itself (whole, once it is done) and replaces nothing.

#include "util/cp1252.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace ombrexa::teste {

inline void CriaAtualizadorFalso(const QString &caminho)
{
    QFile script(caminho);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/argumentos.tmp\"\n"
                 "mv \"$(dirname \"$0\")/argumentos.tmp\" \"$(dirname \"$0\")/argumentos.txt\"\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// What the updater at that path received, once it has run (empty when it did not within half a minute; the wait is
// only bounded, no timing is asserted).
inline QStringList ArgumentosDoAtualizadorFalso(const QString &caminho)
{
    const QString arquivo = QFileInfo(caminho).dir().filePath(QStringLiteral("argumentos.txt"));
    QElapsedTimer relogio;
    relogio.start();
    while (!QFile::exists(arquivo) && relogio.elapsed() < 30000)
        QThread::msleep(20);
    return QFile::exists(arquivo) ? LeLinhasArquivoTexto(arquivo) : QStringList();
}

} // namespace ombrexa::teste
