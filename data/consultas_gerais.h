#pragma once

#include "platform/core/datetime.h"

#include <QString>

namespace ombrexa {

class TDataSet;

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

    // Remanufactured parts, the partner bank's referral and pictures of blob fields.
    // The days within which a sale's remanufactured items must be invoiced (tipo "A": warned about); 999 when the
    // sale has none. tipo "P"/"C" counts the engine maker's order items, "B" a counter sale, "O" a service order;
    // any other tipo reads the days without counting.
    static int VerificaRecon(int Empresa, int Revenda, int Cliente, int Contato, const QString &tipo);
    // Opens the branch's lead-capture page in the browser with the filled values as query keys (each value
    // percent-encoded, so a "&" or "#" of a name cannot split or cut the referral); nothing without a page.
    static void IndiqueItau(int pfEmpresa, int pfRevenda, const QString &pfDMS, const QString &pfIndicadorVenda,
                            const QString &pfMomentoAtendimento, const QString &pfCNPJPDV,
                            const QString &pfCNPJCORBAN, const QString &pfRazaoSocial, const QString &pfFantasia,
                            const QString &pfMunicipio, const QString &pfUF, double pfCPF, const QString &pfNome,
                            const QString &pfTelefone, const QString &pfEmail, TDateTime pfDataNascimento,
                            TDateTime pfDataRenovacaoSeguro, const QString &pfPossuiSeguro, int pfAno,
                            const QString &pfMarca, const QString &pfModelo, const QString &pfChassi,
                            const QString &pfPlaca);
    // The JPEG file shrunk to largura x altura (black fill) into the blob field of the current record, which is
    // left in edit state, not posted. Nothing happens on an empty dataset; a missing file is told
    // ("Arquivo não encontrado."); a file that is no readable JPEG raises with the record unchanged.
    static void ReduzImagemJPG(const QString &CaminhoArquivo, int altura, int largura, TDataSet &cds,
                               const QString &NomeCampo);
};

} // namespace ombrexa
