/*
 * Answers user permission questions from GER_USUARIO_MENU and GER_FUNCAO_USUARIO. Menu checks go
 * through PermissaoMenuCache, which keeps the current user's menu rows in two datasets: one is
 * searched by menu alone, the other by menu, company and branch, and one can be filled from the
 * other. Function checks keep a third dataset per user, while PermissaoFuncaoBanco asks the
 * database each time. The title-maintenance rule maps each financial document type through
 * kFuncoesTitulo to one function for the own branch and one for another branch. The markup rule
 * reads the parts parameters of the current company and branch.
 */
#include "data/direitos_usuario.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/datas.h"

#include <QStringList>

namespace ombrexa {

namespace {

// One row per document type, and for AD one per side: the own-branch function and its message
// line, then the other-branch function and its line.
struct FuncaoTitulo {
    const char *tipo;
    const char *pagarReceber; // empty: any
    int funcao;
    const char *linha;
    int funcaoOutra;
    const char *linhaOutra;
};

const FuncaoTitulo kFuncoesTitulo[] = {
    {"CH", "", 1002, "[1002] MANUTENÇÃO DE TÍTULOS DO TIPO CH -> CHEQUE PRÉ-DATADO", 996,
     "[0996] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CH -> CHEQUE PRÉ-DATADO"},
    {"AD", "R", 1003, "[1003] MANUTENÇÃO DE TÍTULOS DO TIPO AD -> ADIANTAMENTO (A RECEBER)", 997,
     "[0997] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO AD -> ADIANTAMENTO (A RECEBER)"},
    {"AD", "P", 1004, "[1004] MANUTENÇÃO DE TÍTULOS DO TIPO AD -> ADIANTAMENTO (A PAGAR)", 998,
     "[0998] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO AD -> ADIANTAMENTO (A PAGAR)"},
    {"CR", "", 1005, "[1005] MANUTENÇÃO DE TÍTULOS DO TIPO CR -> CONTAS A RECEBER", 999,
     "[0999] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CR -> CONTAS A RECEBER"},
    {"CP", "", 1006, "[1006] MANUTENÇÃO DE TÍTULOS DO TIPO CP -> CONTAS A PAGAR", 1000,
     "[1000] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CP -> CONTAS A PAGAR"},
    {"CT", "", 1007, "[1007] MANUTENÇÃO DE TÍTULOS DO TIPO CT -> CARTÃO DE CRÉDITO", 1001,
     "[1001] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CT -> CARTÃO DE CRÉDITO"},
};

// Returns the first row whose type matches and whose side is empty or equal. Example: ("AD", "P")
// gives 1004/998, while ("AD", "") and unknown types give nullptr, because both AD rows name a
// side.
const FuncaoTitulo *FuncaoDoTipo(const QString &tipo, const QString &pagarReceber)
{
    for (const FuncaoTitulo &f : kFuncoesTitulo) {
        if (tipo != QLatin1String(f.tipo))
            continue;
        if (*f.pagarReceber == '\0' || pagarReceber == QLatin1String(f.pagarReceber))
            return &f;
    }
    return nullptr;
}

// Without an application object this is user 0, whom PermissaoFuncaoBanco grants every function.
int UsuarioAtual()
{
    return Aplicacao() ? Aplicacao()->Usuario() : 0;
}

} // namespace

TDireitosUsuario::TDireitosUsuario()
    : cdsPermissaoMenuA(std::make_unique<TClientDataSet>()), cdsPermissaoMenuB(std::make_unique<TClientDataSet>()),
      cdsPermissaoFuncao(std::make_unique<TClientDataSet>())
{
    cdsPermissaoMenuA->setObjectName(QStringLiteral("cdsPermissaoMenuA"));
    cdsPermissaoMenuB->setObjectName(QStringLiteral("cdsPermissaoMenuB"));
    cdsPermissaoFuncao->setObjectName(QStringLiteral("cdsPermissaoFuncao"));
}

TDireitosUsuario::~TDireitosUsuario() = default;

TPacoteDados TDireitosUsuario::PermissaoMenuA(int pUsuario)
{
    return AbreConsultaConexao(
               QStringLiteral("select DISTINCT MENU, EMPRESA, REVENDA from GER_USUARIO_MENU where USUARIO = ?"),
               {pUsuario})
        ->Data();
}

TPacoteDados TDireitosUsuario::PermissaoFuncaoA(int PUsuario)
{
    return AbreConsultaConexao(
               QStringLiteral("select USUARIO, FUNCAO from GER_FUNCAO_USUARIO where USUARIO = ?"), {PUsuario})
        ->Data();
}

bool TDireitosUsuario::PermissaoMenuCache(TClientDataSet &principal, TClientDataSet &outro, const QString &campos,
                                          const QVariantList &chave)
{
    const int usuario = UsuarioAtual();
    // The cache reloads when it is closed or empty, or when the logged-on user differs from the
    // user it was filled for. A user with no menu rows therefore queries on every call.
    if (!principal.Active() || principal.IsEmpty() || usuario != iPvUsuarioMenu) {
        principal.Close();
        // Both datasets hold the same GER_USUARIO_MENU rows of iPvUsuarioMenu and differ only in
        // the search key, so the other dataset's data can be copied instead of running the query
        // again.
        if (outro.Active() && iPvUsuarioMenu == usuario) {
            principal.SetData(outro.Data());
        } else {
            iPvUsuarioMenu = usuario;
            principal.SetData(PermissaoMenuA(usuario));
        }
        principal.Open();
    }
    // Group 0 and the always-visible tags answer true only after the cache is loaded;
    // chave.first() is the menu tag in both overloads.
    if (Aplicacao() && Aplicacao()->GrupoUsu() == 0)
        return true;
    if (Aplicacao() && Aplicacao()->LstMenuSempreVisivel().contains(chave.first().toLongLong()))
        return true;
    return principal.Locate(campos, chave);
}

bool TDireitosUsuario::PermissaoMenu(int TagMenu)
{
    return PermissaoMenuCache(*cdsPermissaoMenuA, *cdsPermissaoMenuB, QStringLiteral("MENU"), {TagMenu});
}

bool TDireitosUsuario::PermissaoMenu(int TagMenu, int empresa, int revenda)
{
    return PermissaoMenuCache(*cdsPermissaoMenuB, *cdsPermissaoMenuA, QStringLiteral("MENU;EMPRESA;REVENDA"),
                              {TagMenu, empresa, revenda});
}

bool TDireitosUsuario::PermissaoFuncao(int PUsuario, int PFuncao)
{
    // A user without function rows leaves the dataset empty and so reloads on every call. User 0
    // still loads before answering true.
    if (!cdsPermissaoFuncao->Active() || cdsPermissaoFuncao->IsEmpty() || PUsuario != iPvUsuarioFuncao) {
        iPvUsuarioFuncao = PUsuario;
        cdsPermissaoFuncao->Close();
        cdsPermissaoFuncao->SetData(PermissaoFuncaoA(PUsuario));
        cdsPermissaoFuncao->Open();
    }
    if (PUsuario == 0)
        return true;
    return cdsPermissaoFuncao->Locate(QStringLiteral("FUNCAO"), {PFuncao});
}

bool TDireitosUsuario::PermissaoFuncaoBanco(int PUsuario, int PFuncao)
{
    if (PUsuario == 0)
        return true;
    // The query is not cached, so rights changed during the session are seen here.
    return !AbreConsultaConexao(QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = ? and    "
                                               "FUNCAO =  ?"),
                                {PUsuario, PFuncao})
                ->IsEmpty();
}

bool TDireitosUsuario::ValidaSenhaUsuario(int PUsuario, const QString &PSenha)
{
    // An unknown user returns false before any decipher is tried; a stored form that DeCript
    // rejects with an Exception also gives false.
    auto cds = AbreConsultaConexao(QStringLiteral("select * from GER_USUARIO where USUARIO = ?"), {PUsuario});
    if (cds->IsEmpty())
        return false;
    // The stored form is enciphered with a fresh nonce each time, so the texts are compared, not the ciphers.
    try {
        return DeCript(cds->FieldByName(QStringLiteral("SENHA"))->AsString()).toUpper() == PSenha.toUpper();
    } catch (const Exception &) {
        return false;
    }
}

bool TDireitosUsuario::ValidaFuncao(int, int, int iPfUsuario, int iPfFuncao)
{
    try {
        // Holding the function, or being user 0, ends the check with false before the origins are
        // counted.
        if (PermissaoFuncaoBanco(iPfUsuario, iPfFuncao))
            return false;
        auto cds = AbreConsultaConexao(
            QStringLiteral("SELECT COALESCE(COUNT(ORIGEM), 0) ORIGEM   FROM FIN_USUARIO_ORIGEM WHERE USUARIO = ?"),
            {iPfUsuario});
        // True only when the user has at least one FIN_USUARIO_ORIGEM row. Any Exception from
        // either query gives false.
        return !cds->IsEmpty() && cds->FieldByName(QStringLiteral("ORIGEM"))->AsInteger() > 0;
    } catch (const Exception &) {
        return false;
    }
}

bool TDireitosUsuario::PermiteAlterarPorTipoDocumento(const QString &sPfTipoDocumento,
                                                      const QString &sPfPagarReceber, bool bPfBotaoHabilitado,
                                                      bool bPfManutencaoTitulo, bool bPfManutencaoOutra,
                                                      int iPfUsuario, bool &bPfExistemFuncoesComplementares,
                                                      QString &sPfMsge)
{
    bPfExistemFuncoesComplementares = false;
    sPfMsge.clear();
    const QString tipo = sPfTipoDocumento.toUpper();
    static const QStringList tipos = {QStringLiteral("CH"), QStringLiteral("AD"), QStringLiteral("CR"),
                                      QStringLiteral("CP"), QStringLiteral("CT")};
    // Types other than the five pass the button state through and leave the message empty; letter
    // case is ignored, so "cp" counts as "CP".
    if (!tipos.contains(tipo))
        return bPfBotaoHabilitado;
    sPfMsge = QStringLiteral("Não é possível prosseguir! Alteração do Título depende de permissão da função: \r\n");
    bool resposta = false;
    // Counts how many of the listed functions the user holds. With none, this kind of check does
    // not bind the user and the button state is returned. Otherwise the flag is set and the one
    // function for this type and side decides. Example: a "CP" title on the own branch, where the
    // user holds 1005 but not 1006, appends the [1006] line and returns false.
    auto verifica = [&](const QString &listaFuncoes, bool outraRevenda) {
        try {
            auto cds = AbreConsultaConexao(QStringLiteral("SELECT COUNT(FUNCAO) FUNCAO  FROM GER_FUNCAO_USUARIO WHERE "
                                                          "FUNCAO IN (%1)   AND USUARIO = ?")
                                               .arg(listaFuncoes),
                                           {iPfUsuario});
            if (cds->FieldByName(QStringLiteral("FUNCAO"))->AsInteger() <= 0)
                return bPfBotaoHabilitado;
            bPfExistemFuncoesComplementares = true;
            const FuncaoTitulo *f = FuncaoDoTipo(tipo, sPfPagarReceber);
            // AD with a side other than "R" or "P" finds no row and refuses.
            if (!f)
                return false;
            const int funcao = outraRevenda ? f->funcaoOutra : f->funcao;
            const bool permitido = PermissaoFuncaoBanco(iPfUsuario, funcao);
            if (!permitido)
                sPfMsge += QString::fromUtf8(outraRevenda ? f->linhaOutra : f->linha);
            return permitido;
        } catch (const Exception &) {
            return bPfBotaoHabilitado;
        }
    };
    if (bPfManutencaoTitulo)
        resposta = verifica(QStringLiteral("1002, 1003, 1004, 1005, 1006, 1007"), false);
    // When both flags are set, this other-branch answer replaces the own-branch one, though both
    // checks may add lines to the message. With neither flag the answer stays false.
    if (bPfManutencaoOutra)
        resposta = verifica(QStringLiteral("996, 997, 998, 999, 1000, 1001"), true);
    // The closing advice is appended for every listed type, even when the change is allowed, so
    // callers must go by the return value, not by an empty message.
    sPfMsge += QStringLiteral("\r\n\r\nCaso o Título tenha sido criado de forma indesejada, cancele este Título e "
                              "refaça o processo.");
    return resposta;
}

void TDireitosUsuario::DefinirUtilizaPrecoMarkup(int Departamento)
{
    // Without an application object, company and branch are 0.
    const int empresa = Aplicacao() ? Aplicacao()->Empresa() : 0;
    const int revenda = Aplicacao() ? Aplicacao()->Revenda() : 0;
    auto cds = AbreConsultaConexao(QStringLiteral("select USA_PRECO_MARKUP, DEPTOS_USAM_PRECO_MARCKUP  from "
                                                  "PEC_PARAMETRO  where EMPRESA = ?   and REVENDA = ?"),
                                   {empresa, revenda});
    const QString usa = cds->IsEmpty() ? QString() : cds->FieldByName(QStringLiteral("USA_PRECO_MARKUP"))->AsString();
    const QString lista =
        cds->IsEmpty() ? QString() : cds->FieldByName(QStringLiteral("DEPTOS_USAM_PRECO_MARCKUP"))->AsString();
    bpvUsaPrecoMarkUp = usa == QLatin1String("S");
    // Holders of function 566 keep markup pricing in every department.
    if (bpvUsaPrecoMarkUp && PermissaoFuncaoBanco(UsuarioAtual(), 566))
        return;
    // Markup off, or on with an empty department list: the flag set above stands, so an empty list
    // means every department.
    if (!bpvUsaPrecoMarkUp || lista.trimmed().isEmpty())
        return;
    // The department list is a setting: only its whole numbers reach the statement.
    QStringList departamentos;
    // Example: "3, 7,x" keeps 3 and 7, so the statement gets "3,7"; parts that are not whole
    // numbers are dropped.
    for (const QString &parte : lista.split(QLatin1Char(','))) {
        bool ok = false;
        const int d = parte.trimmed().toInt(&ok);
        if (ok)
            departamentos << QString::number(d);
    }
    if (departamentos.isEmpty()) {
        bpvUsaPrecoMarkUp = false;
        return;
    }
    // True only when Departamento exists in GER_DEPARTAMENTO for the current company and branch
    // and is in the list. Example: with list "3,7", department 7 gives true and 5 gives false.
    bpvUsaPrecoMarkUp = !AbreConsultaConexao(QStringLiteral("select DEPARTAMENTO  from GER_DEPARTAMENTO where EMPRESA = ? "
                                                            "  and REVENDA = ?   and DEPARTAMENTO = ?   and DEPARTAMENTO "
                                                            "IN ( %1 )")
                                                 .arg(departamentos.join(QLatin1Char(','))),
                                             {empresa, revenda, Departamento})
                             ->IsEmpty();
}

} // namespace ombrexa
