#pragma once

#include <QString>
#include <functional>

class QObject;

namespace ombrexa {

class TAplicacao;
class TdmGeralBD;
class TdmRelatoriosKestor;

// Steps of the program start that sit between the data modules and belong to the start-up itself.
struct TPassosModulosDados {
    std::function<void()> CriaLogin;     // right after TdmGeral: the login form object
    std::function<void()> AntesConexao;  // after the report module: the "/PRO" switch and the machine's address
};

struct TResultadoModulosDados {
    bool ok = false;
    // The refusal or connection message; it was already shown to the user when ok is false.
    QString mensagem;
};

// Creates the data-module chain in the start-up order, owned by dono: TdmGeral (with its twin and the general
// and parts libraries' handshake), the login step, TdmFuncoesGerais (general-functions library handshake),
// TdmGeralBD, the report module, then the connection check (TdmGeral.ConexaoOK) and TdmGeralBD.PreparaCampos.
// A refused handshake or a failed connection stops the chain at once; the caller then ends the program with a
// non-zero status. The connection module and the settings object must exist (dmConexao, AtribuiConexao done).
TResultadoModulosDados CriaModulosDados(TAplicacao *apl, QObject *dono, const TPassosModulosDados &passos = {});

// The start-up steps that create the messages, goals and parts module TdmGeralBD and the report module
// TdmRelatoriosKestor, each with its twin, owned by dono; each becomes the process-wide instance.
TdmGeralBD *CriaDMGeral(TAplicacao *apl, QObject *dono);
TdmRelatoriosKestor *CriaDMRelatoriosKestor(TAplicacao *apl, QObject *dono);

// Installs the connection twin's copy of the SQL-opening hook on the current connection twin (when it has none).
void InstalaAberturaConexao(TAplicacao *apl);

} // namespace ombrexa
