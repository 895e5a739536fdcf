#pragma once

#include <QString>

namespace ombrexa {

class TdmFuncoesGeraisServer;
class TMessageCallback;
class TSQLConnection;

// The periodic-maintenance schedule of the followed vehicles (OFI_FICHA_PERIODICOS), rebuilt from the cycle that
// applies to each vehicle, its mileage and the workshop orders of its CRM contacts. Set statements do the bulk of
// the work; only the single-row updates of the loops are caught, reported through the callback (the error text
// left in the twin's sPvMensagemErro) and skipped. Every other database error raises, with the statements before
// it already applied.
class TPeriodicosManutencao {
public:
    explicit TPeriodicosManutencao(TdmFuncoesGeraisServer &dm) : m_dm(dm) {}

    // One chassis, or (pChassi empty) every vehicle of the cycles under the filters that are not empty; a table
    // code that is not a whole number raises before anything is touched.
    void CalculaPeriodicos(const QString &pChassi, int pKM_Atual, TMessageCallback *cbPfMensagem,
                           const QString &pMarca, const QString &pFamilia, const QString &pModelo,
                           const QString &pCodigoTabelaPeriodico, bool pRecalcularRealizados);
    // On Conexao: the revision type of each contact whose order did the labour of a cycle item of its vehicle,
    // and the contact on the vehicle's schedule row of that type; the table code is required.
    void AtualizaTipoRevisaoContatos(TSQLConnection *Conexao, const QString &pCodigoTabelaPeriodico,
                                     TMessageCallback *cbPfMensagem);

private:
    TdmFuncoesGeraisServer &m_dm;
};

} // namespace ombrexa
