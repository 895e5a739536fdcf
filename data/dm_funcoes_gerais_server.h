#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "data/vinculo_modulos.h"

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TMessageCallback;
class TSQLConnection;
class TSQLDataSet;

// One entry of a check list: its text and whether it carries a check mark.
struct TItemMarcado {
    QString Texto;
    bool Marcado = false;
};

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

    // Fiscal and sales checks (defined in docservices/operations). The rental check stores its report (delete of
    // an earlier one and insert in one transaction) and warns through the callback as the branch's method says;
    // database errors raise.
    void ConsisteMovimentosLocacoes(TMessageCallback *cbPfMensagem);
    // True when the salesperson's cost centre is blocked; the message is filled whenever the chain exists.
    bool VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor, QString &pMensagemInativo);

    // Credit limit from the outside ERP through the command queue (defined in integrations/). Database failures
    // only make it false; a time-out leaves pVlrLimite at -1.
    bool VerificaClienteSAP(int pCliente, double &pVlrLimite, double &pVlrUtilizado, double &pVlrDisponivel,
                            int &pCodClienteFaturamento);
    // The pause between two polls of the queue, in milliseconds; by default it lets the caller's window paint
    // meanwhile. Tests put a clock of their own here.
    std::function<void(int)> EsperaSAP;

    // Small look-ups and checks of the business screens (defined in business/).
    bool KmValida(TSQLConnection *Conexao, const QString &pChassi, int pKM, TMessageCallback *cbPfMensagem,
                  int pNroVirada, const QString &pDataEmissao);
    bool PlublicaConsultaCxGrid(const QList<TItemMarcado> &LstUsuarios, const QString &pFormulario,
                                int PConsultaSalvar);
    bool RetornaCMC7Dividido(const QString &pCMC7, int &pBanco, int &pAgencia, int &pNroCheque, QString &pConta);
    QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString &Veiculo,
                                                   const QString &DataLimite, int &pCliente, QString &pFisJur);
    QString RetornaContratosManutencao(const QString &PChassi);
    bool VerificaSeNotaCumpas(const QString &PEmpresa, const QString &PRevenda, const QString &NroNota);
    QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString &PSerieNota,
                        const QString &PTipoTransacao);
    bool DeveReabrirOS(int iPfFatOperacaoOri, QString &sPfTipoOS, QString &sPfTipoNFOS, int &iPfContatoOS,
                       QString &sPfSolicitacoesOs);
    bool UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda);
    // Whether the branch's service orders close per request (brand "SCA"); false while none is installed.
    std::function<bool()> EncerraOSPorSolicitacao;

    int iPvIDSessao = 0;
    QString sPvMensagemErro;
};

extern TdmFuncoesGeraisServer *dmFuncoesGeraisServer;

} // namespace ombrexa
