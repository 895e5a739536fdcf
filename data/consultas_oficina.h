#pragma once

#include <QString>

namespace ombrexa {

// Workshop and warehouse look-ups the general module answers itself. Failed
// queries read as empty.
class TConsultasOficina {
public:
    // Empty when the warranty service may be closed; otherwise the refusal text
    // (shown too when pPfMsg). A standard time of 0 leaves nothing to measure
    // against: the check does not apply.
    static QString VerificaTempoServicoGarantia(int iPfEmpresa, int iPfRevenda, int iPfNroOS, int iPfServico,
                                                double dPfTPR, double dPfTempoAtual, const QString &sPfTipoServ,
                                                bool pPfMsg, const QString &sPfModelo, const QString &sPfMo);
    // The statement (not run) that lists the open warehousing entries of the part
    // in the logged-on company and branch; Contato and tipo take no part.
    static QString VerificaArmazem(int Contato, int item, const QString &tipo);
    // The transaction type that stands for pfTipoTransacaoOrigem in the
    // destination branch; empty when none.
    static QString RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino,
                                        const QString &pfTipoTransacaoOrigem);
};

} // namespace ombrexa
