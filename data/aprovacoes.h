#pragma once

#include <QString>

namespace ombrexa {

// Approval requests (GER_APROVACAO) as the business screens ask about them:
// whether the latest request of a contact and function was granted for the
// values now asked, whether an approved value covers a payment, and who
// approved. Queries run on dmConexao with bound values; database errors reach
// the caller.
class TAprovacoes {
public:
    // True when the latest request was approved ("S") for the same values (each
    // value above 0 compared within 0.001). With bPfVerificaTipoTela only users
    // whose approval screen is "L" get an answer, and a request still waiting
    // shows who must answer it and sets bPfAguardandoAprovacao.
    static bool SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                                    bool &bPfAguardandoAprovacao, double dPfVlrSolicitado, double dPfVlrSolicitadoMO,
                                    double dPfPerSolicitado, double dPfPerSolicitadoMO, bool bPfVerificaTipoTela);
    // True when the approved value of the request covers pValor; otherwise warns
    // with the condition. pCondicao takes no part (the request's own condition is
    // named).
    static bool AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int pCondicao, double pValor);
    // The approver of a request; a missing request raises EConvertError.
    static int BuscaUsuarioAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int Aprovacao);
};

} // namespace ombrexa
