#pragma once

#include <QObject>
#include <QString>

#include "data/vinculo_modulos.h"

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TMessageCallback;
class TSQLConnection;
class TSQLDataSet;

// The in-process server twin of the business module: its SQL datasets and providers, the session of the closed
// general-functions library, and the company-branch condition helpers.
class TdmFuncoesGeraisServer : public TServidorDados {
    Q_OBJECT
public:
    TdmFuncoesGeraisServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner);
    ~TdmFuncoesGeraisServer() override;

    TClientDataSet *cdsFordFacil = nullptr;
    TClientDataSet *cdsFordSEIS = nullptr;
    TClientDataSet *cdsImpostos = nullptr;

    void SetaConexao();
    void sdsPadraoBeforeOpen(TSQLDataSet &ds);
    // Opens the library session for the database version; pVersaoDll gets the library's version in any case.
    bool CriadmServer(QString &pVersaoDll);
    bool InicializaSessaoDLL();
    // Closes the SQL dataset of that component name; a name that is not one of the twin's SQL datasets raises.
    void FechaSds(const QString &pNomeSds);
    // The version check of the running program; a refusal raises.
    void VerificaVersao(const QString &pPrograma, const QString &pVersao);

    QString SQLChaveComposta(const QString &PLista, const QString &PCampos, const QString &SeparadorCampos,
                             const QString &SeparadorRegistros, const QString &PFormato) const;
    // Pairs "company.branch" separated by Separador: Opcao 0 "(E = x and R = y) or ...", 1 "E in (x,...)", any
    // other the bare company list.
    static QString SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa,
                                     const QString &PCampoRevenda, int Opcao, const QString &Separador);
    // Keeps the companies ("E"), branches of the current company ("R") or pairs ("ER") of the list in which the
    // grouped user holds the menu right.
    QString VerificaEmpresaRevenda(const QString &sPfCampo, const QString &sPfEmpresaRevenda, int iPfMenu,
                                   int iPfUsuario);
    // GRUPO of the user (0 without a row).
    int BuscaGrupo(int PUsuario);

    // Starts the general-functions library's certificate check on a thread of its own and returns at once
    // (defined in docservices/operations).
    void VerificaCertificados();
    // The DANFE settings of a branch: always tiKestor (0), the branch's logo and an empty watermark; database
    // errors raise (defined in docservices/operations). PUtiliza4DecimaisPecas is not read.
    void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString &pChaveNFe, int &pTipoIntegracaoNFe,
                          QString &pLogotipo, QString &pMarcaDagua, bool PUtiliza4DecimaisPecas);

    // Download by NSU (defined in docservices/operations): one request from the stored NSU of the pair (pNSU, when
    // not 0, instead), the batch of a "138" stored by access key, then the stored NSU moved forward, never back.
    // True whenever it returns; pStatus and pMotivo are set also when an error leaves it. Empty pCNPJ: the
    // settings' CNPJ.
    bool DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, TMessageCallback *cbPfMensagem, QString &pStatus,
                         QString &pMotivo, const QString &pCNPJ);
    bool DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, TMessageCallback *cbPfMensagem, QString &pStatus,
                         QString &pMotivo, const QString &pCNPJ);
    // The imports of one distribution reply; pNSU ends at the batch's last NSU (the reply's ultNSU without one).
    void ImportaXMLNFe(const QString &pXml, qint64 &pNSU, const QString &pCNPJ, bool pMesmaRaiz,
                       TMessageCallback *cbPfMensagem);
    void ImportaXMLCTe(const QString &pXml, qint64 &pNSU, const QString &pCNPJ, bool pMesmaRaiz,
                       TMessageCallback *cbPfMensagem);
    // The download filter: false only when the branch downloads its own CNPJ's documents and this one differs.
    bool DocumentoDaRevenda(const QString &pCNPJ) const;

    int iPvIDSessao = 0;
    QString sPvMensagemErro;
};

extern TdmFuncoesGeraisServer *dmFuncoesGeraisServer;

} // namespace ombrexa
