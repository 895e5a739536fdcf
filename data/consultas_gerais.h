#pragma once

#include "platform/core/datetime.h"

#include <QString>

namespace ombrexa {

// Business look-ups and small services of the general module that run on the shared connection (dmConexao) and
// the settings object. Reads let database errors through unless stated; writes through ExecutaDML report nothing.
class TConsultasGerais {
public:
    // The production-database marker: the first database the system runs on marks itself in GER_EMPRESA of
    // company 1 (database name and user, enciphered) and answers true; a copy restored under another name or user
    // answers false.
    static bool EhBaseDeProducao();
    // Clears the user's wrong-password date and count.
    static void InicializaContagemSenha(int pfUsuario);
    // One GER_USUARIO_HISTORICO row: the user, the server's date and time, the password in stored form.
    static void GravaHistoricoSenha(int pfUsuario, const QString &pfSenha);
    // False when pfNovaSenha (stored form) is the same password as one of the user's newest pfNroSenhas history
    // rows. The stored forms carry a fresh nonce each, so the deciphered texts are compared.
    static bool VerificaUltimasSenhas(int pfUsuario, int pfNroSenhas, const QString &pfNovaSenha);
    // The database server's current date and time.
    static TDateTime DataBD();
    // Oracle only: whether the branch names can be aggregated with listagg.
    static bool UsaListag();
    // Keeps only letters A-Z (either case), digits and "_", ".", "@", "-".
    static QString RemoveCaracterEspecialEmail(const QString &Email);
    static bool ValidaClienteBloqueadoParaDesconto(int Cliente);
    // Warns when the customer is blocked for discounts.
    static void ValidaClienteBloqueadoParaDescontoAviso(int Cliente);
    static bool UtilizaServicoAutomatico(int AEmpresa, int ARevenda, bool AVeiculoNovo);
    static QString ObterDirFotoVei(int pEmpresa);
    static QString BuscaURLLeadsItau(int pfEmpresa, int pfRevenda);
    // The blocking message of a parts report whose branches are behind with the stock classification; empty when
    // the report may run. PRevendaRel: branch numbers of the logged-on company ("2,5") or company.branch pairs.
    static QString BloqueiaRelPecas(TDateTime PDataFim, const QString &PRevendaRel, const QString &PTipoRel);

    static void SetaNroCampanha(int NroCampanha, const QString &TipoCampanha);
    static int BuscaNroCampanha(QString &TipoCampanha);
};

} // namespace ombrexa
