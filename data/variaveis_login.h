#pragma once

#include <QString>
#include <functional>

namespace ombrexa {

// Values of the logged-on user, company and branch that the settings object needs after a login, and the
// workshop agenda's parameters. Both write into TAplicacao and hand the values back.
class TVariaveisLogin {
public:
    // Records the workstation's address in the user's row, clears the wrong-password counters and looks up the
    // extension, salesperson, department, modality, mechanic and brand type. Never raises: the first failing step
    // leaves the later ones undone and the out values unset. A value whose row is missing keeps what TAplicacao
    // held before.
    static void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString &pIP, QString &pRamalUsuario,
                                 QString &pModalidade, QString &pTipoMarca, int &pVendedorUsuario,
                                 int &pDepartamentoUsuario, int &pMecanicoUsuario);

    // Warranty manufacturer and the four agenda dates counted in working days after the processing date.
    // cbPfMensagem receives "mtInformation#$#..." when fewer than 15 working days are registered (pBuscarDados then
    // becomes false and the dates stay). Database errors reach the caller.
    static void AtualizaParametros(int &pClienteOSGarantiaFabrica, int &iDiasLembrar, int &iDiasPreAgendado,
                                   int &iDiasToleranciaPre, int &iDiasToleranciaLem, bool &pBuscarDados,
                                   QString &pDataLembrar, QString &pDataPreAgendado, QString &pDataToleranciaPre,
                                   QString &pDataToleranciaLem,
                                   const std::function<void(const QString &)> &cbPfMensagem);
};

} // namespace ombrexa
