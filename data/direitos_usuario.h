#pragma once

#include "platform/db/dataset.h"

#include <QString>
#include <memory>

namespace ombrexa {

class TClientDataSet;

// Rights of users on menu entries (GER_USUARIO_MENU, per company and branch) and on numbered functions
// (GER_FUNCAO_USUARIO), the password check and the two permission rules built on them. The menu and function
// rows of one user are cached and reloaded only when another user is asked for or the cache is empty; nothing
// invalidates them when rights change while the program runs. Queries run on dmConexao; database errors reach the
// caller except where stated.
class TDireitosUsuario {
public:
    TDireitosUsuario();
    ~TDireitosUsuario();

    // May the logged-on user (TAplicacao::Usuario) open the menu entry? Group 0 and the entries every user sees
    // answer true.
    bool PermissaoMenu(int TagMenu);
    // The same for one company and branch.
    bool PermissaoMenu(int TagMenu, int empresa, int revenda);
    // Does the user hold the function? User 0 holds every function. Answered from the cache.
    bool PermissaoFuncao(int PUsuario, int PFuncao);
    // The stored password and PSenha compared without regard to letter case; false for an unknown user or a
    // stored form that cannot be read back.
    static bool ValidaSenhaUsuario(int PUsuario, const QString &PSenha);

    // The user's menu rows (MENU, EMPRESA, REVENDA) and function rows (USUARIO, FUNCAO).
    static TPacoteDados PermissaoMenuA(int pUsuario);
    static TPacoteDados PermissaoFuncaoA(int PUsuario);
    // Direct query; user 0 answers true without one.
    static bool PermissaoFuncaoBanco(int PUsuario, int PFuncao);
    // True when the user lacks the function and has financial origins of his own; false on a database error.
    // Company and branch take no part.
    static bool ValidaFuncao(int iPfEmpresa, int iPfRevenda, int iPfUsuario, int iPfFuncao);
    // May the user change financial titles of the document type? sPfMsge names the missing functions.
    static bool PermiteAlterarPorTipoDocumento(const QString &sPfTipoDocumento, const QString &sPfPagarReceber,
                                               bool bPfBotaoHabilitado, bool bPfManutencaoTitulo,
                                               bool bPfManutencaoOutra, int iPfUsuario,
                                               bool &bPfExistemFuncoesComplementares, QString &sPfMsge);
    // Sets bpvUsaPrecoMarkUp for the department of the current company and branch.
    void DefinirUtilizaPrecoMarkup(int Departamento);
    bool bpvUsaPrecoMarkUp = false;

private:
    bool PermissaoMenuCache(TClientDataSet &principal, TClientDataSet &outro, const QString &campos,
                            const QVariantList &chave);

    std::unique_ptr<TClientDataSet> cdsPermissaoMenuA;
    std::unique_ptr<TClientDataSet> cdsPermissaoMenuB;
    std::unique_ptr<TClientDataSet> cdsPermissaoFuncao;
    int iPvUsuarioMenu = -1;
    int iPvUsuarioFuncao = -1;
};

} // namespace ombrexa
