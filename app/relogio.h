#pragma once

#include <QDateTime>
#include <functional>

namespace ombrexa {

// The local time the settings object reads (caches, server time fall-backs). Tests install their own clock;
// an empty function restores the system clock.
QDateTime AgoraLocal();
void DefineRelogio(std::function<QDateTime()> relogio);

// The program's folder, where "kestor.ini" and the other files beside the program live; tests point it at a
// temporary folder. An empty text restores the executable's folder.
QString PastaPrograma();
void DefinePastaPrograma(const QString &pasta);

} // namespace ombrexa
