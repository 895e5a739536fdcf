#pragma once

#include <QString>

namespace ombrexa {

// What a user may do beyond menu and function rights: the invoice transaction
// types he (or his group) may issue, his minimum profitability, and the menu
// access log. Queries run on dmConexao with bound values.
class TTransacoesUsuario {
public:
    // " [and] <campo> in ('01','02')" for the allowed list; empty when the user
    // has no restriction or piUsuario <= 0. A failing query raises Exception with
    // the connection's error text.
    static QString TransacoesPermitidasGrupoUsuario(int piUsuario, const QString &psCampoTransacao,
                                                    bool pbIncluirAndNoWhere);
    // Whether every code of the blank-separated list is allowed. Codes are cut at
    // each single blank, so two blanks in a row give an empty code, which is
    // never allowed. The first refused code ends the check (with the error dialog
    // when pbMostratrMensagem).
    static bool ValidaTransacaoGrupoUsuario(int piUsuario, const QString &psTransacoes, bool pbMostratrMensagem,
                                            const QString &psComplementoMsg = QString());
    // The user's minimum profitability for wholesale and retail (0 when not set
    // or not above 0).
    static void RentabilidadeMinAtacVarejPorUsuario(int iPfUsuario, double &atacado, double &varejo);
    // The wholesale percentage for a department of modality "A" of the current
    // company and branch, the retail one otherwise (also for a missing
    // department).
    static double RentabilidadeMinUsuarioDepartamento(int iPfUsuario, int iPfDepartamento);
    // Whether the menu row 56950 exists.
    static bool MenuAtivo();
    // One GER_LOG_ACESSO_MENU row for the logged-on user, company and branch;
    // failures are ignored.
    static void GravaLogAcessoMenu(int Menu);

private:
    // The user's list, else his group's; empty when neither is filled (no restriction).
    static QString TransacoesPermitidas(int piUsuario);
};

} // namespace ombrexa
