#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "platform/core/datetime.h"

#include "data/vinculo_modulos.h"

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TMessageCallback;
class TSQLConnection;
class TSQLDataSet;

// The in-process server twin of the general data module: its SQL datasets and providers (to which the client
// datasets of TdmGeral are bound by name), the start-up handshake with the closed general and parts libraries,
// numbering, the database's date and time and the error record sent to the client.
class TdmGeralServer : public TServidorDados {
    Q_OBJECT
public:
    explicit TdmGeralServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner);
    ~TdmGeralServer() override;

    TClientDataSet *cdsComandosds = nullptr;

    // Set-up of the datasets (hook, after-close, connection, rewrite) and the initial values.
    void SetaConexao();
    // Version handshake: true when both libraries accept the database version; pVersaoDll gets the general
    // library's version, followed by " e VXPecas01.dll " and the parts library's when that one refused.
    bool CriadmServer(QString &pVersaoDll);
    bool InicializaDLLsGeral(QString &texto);

    // The SQL-opening hook and its after-close partner.
    void sdsPadraoBeforeOpen(TSQLDataSet &ds);
    void sdsPadraoAfterClose(TSQLDataSet &ds);
    // true: sdsMenu gets no after-open handler; false: its own.
    void SetsdsMenuAfterOpen(bool pbNulo);

    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString &PTabela, const QString &PCampo,
                           TMessageCallback *cbPfMensagem, int PIncremento);
    int BuscaProximoNumeroTran(TSQLConnection *PConexao, int PEmpresa, int PRevenda, const QString &PTabela,
                               const QString &PCampo, int PIncremento);
    QString DataBD();
    QString DataHoraBD(bool DataBanco, bool FusoHorario);
    void RegistraMonitor(const QString &sPfRegistro);
    bool MonitorAtivo() const;
    void MensagemErro(const QString &PForm, const QString &PMens, const QString &PSQL, const QString &PEmesage,
                      int PUsuario, int PEmpresa, int PRevenda, const QString &PDataHora,
                      TMessageCallback *cbPfMensagem);
    void FinalizaGeral01() {}
    bool UtilizaNovaRefCTCFOP() const { return true; }
    static QString TrataRetornoVornDMS(const QString &PRetorno);
    // Web API requests and the application log (dm_geral_server_web.cpp). RequisicaoJSON: with PAutenticaVornDMS,
    // PUrl without every "<APIVornDMS>/" is the route of an authenticated call with the logged-on user's login,
    // password and code; else a plain JSON request. The exchange goes to the SQL trace when it is on; the web
    // calls' exceptions reach the caller.
    QString RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo, bool PAjustaCodificacao,
                           bool PAutenticaVornDMS, QByteArray *PMemoryRetorno = nullptr);
    void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                          const QString &PDescricao);
    // Queues the customer for the credit-limit integration when the branch uses it (REN_PARAMETRO.UTILIZA_PLR_API).
    void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao);
    // Sends the requested limit to the outside credit analysis when the branch uses it (GER_INTEGRA_DEPS.ATIVO "P"
    // or "H"); true when it answers "OK CLIENTE" or when nothing was sent. sPfRetorno: the answer upper-cased, "|"
    // as carriage returns, without double quotes; on a failed request, that text, a blank and the error.
    bool ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente, double dPfLimiteRequisitado,
                                     QString &sPfRetorno, bool bPfVerificarUtilizaIntegracao);
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                              const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                              int Contador, int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida);
    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                 const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                                 int Contador, int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada);
    // The dual-taxation log file (a fixed Windows path in the original; tests point it elsewhere).
    QString sPvArquivoLogBitributacao = QStringLiteral("C:\\Temp\\LogProcessoBitributacao.txt");

    // Readers and writers of the settings the client hands over.
    bool AtendeLigacao() const { return FAtendeLigacao; }
    void SetAtendeLigacao(bool v) { FAtendeLigacao = v; }
    int DDDLigacaoTelefonica() const { return FDDDLigacaoTelefonica; }
    void SetDDDLigacaoTelefonica(int v) { FDDDLigacaoTelefonica = v; }
    int NroLigacaoTelefonica() const { return FNroLigacaoTelefonica; }
    void SetNroLigacaoTelefonica(int v) { FNroLigacaoTelefonica = v; }
    bool bPbFormularioEhNFe() const { return FbPbFormularioEhNFe; }
    void SetbPbFormularioEhNFe(bool v) { FbPbFormularioEhNFe = v; }
    QString sPbSerieNFe() const { return FsPbSerieNFe; }
    void SetsPbSerieNFe(const QString &v) { FsPbSerieNFe = v; }
    QString sPbSerieNFeContingencia() const { return FsPbSerieNFeContingencia; }
    void SetsPbSerieNFeContingencia(const QString &v) { FsPbSerieNFeContingencia = v; }
    QString sPbDepartamentoPromocao() const { return FsPbDepartamentoPromocao; }
    void SetsPbDepartamentoPromocao(const QString &v) { FsPbDepartamentoPromocao = v; }

    int iPvIDSessao = 0;
    int iPvUsuarioFuncao = -1;
    int EmpresaA = -1;
    int RevendaA = -1;
    QStringList sPvPromocoes;
    int iPvEmpresaPromocaoAnt = -1;
    int iPvRevendaPromocaoAnt = -1;
    TDateTime tLcDataPromocaoAnt = 0;
    QString sPvDepartamentoPromocaoAnt;

private:
    void CriaComponentes();
    void InstalaAfterOpen();
    void AtualizaDLLGeral();
    void AtualizaQuantidadeDuasTributacoes(const char *operacao, const char *rotulo, int Empresa, int Revenda,
                                           int NumeroNotaFiscal, const QString &SerieNotaFiscal,
                                           const QString &TipoTransacao, int Contador, int ItemEstoque,
                                           int OrdemItemNf, double quantidade);

    bool FAtendeLigacao = false;
    int FDDDLigacaoTelefonica = 0;
    int FNroLigacaoTelefonica = 0;
    bool FbPbFormularioEhNFe = false;
    QString FsPbSerieNFe;
    QString FsPbSerieNFeContingencia;
    QString FsPbDepartamentoPromocao;
};

// The current general twin (the one the last binding created); every forwarder of TdmGeral reaches it here.
extern TdmGeralServer *dmGeralServer;

} // namespace ombrexa
