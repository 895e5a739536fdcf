#pragma once

#include "platform/db/erro_banco.h"
#include "platform/db/dataset.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <functional>

class QTimer;

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSetProvider;
class TSQLConnection;
class TSQLDataSet;

// The connection's in-process server twin: the SQL behind the connection module's operations, the error rows,
// the user sessions.
class TdmConexaoServer : public QObject {
    Q_OBJECT
public:
    TdmConexaoServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner);
    ~TdmConexaoServer() override;

    void SetaConexao(TAplicacao *apl);
    TDataSetProvider *Provedor(const QString &nome) const;
    TSQLDataSet *SqlDataSet(const QString &nome) const;

    bool ExecutaDML(const QString &sPfComando, bool pClonaConexao);
    bool ExecutaDML(const QString &sPfComando, const QVariantList &parametros);
    bool ExecutaDireto(const QString &sPfComando);
    bool ExecutaDMLParam(TSQLDataSet &sdsPfDataset);
    QString ExecutaSQLString(const QString &sPfComando, const QVariantList &parametros = {});
    int ExecutaSQLInteger(const QString &sPfComando, const QVariantList &parametros = {});
    double ExecutaSQLFloat(const QString &sPfComando, const QVariantList &parametros = {});
    // tempoLockSegundos > 0: a row another transaction holds is waited for that long at most (see StartTransaction).
    bool IniciaTransacao(int tempoLockSegundos = 0, bool somenteLeitura = false);
    bool ComitaTransacao();
    bool RollbackTransacao();
    bool EmTransacao() const;
    QString GetMensagemErro() const { return sPvMensagemErro; }
    // What the database said of the error GetMensagemErro holds (empty when no database reported it).
    const ErroBanco &GetErroBanco() const { return m_erroBanco; }
    void SetMensagemErro(const QString &s)
    {
        sPvMensagemErro = s;
        m_erroBanco = {};
    }
    // Keeps a failure's text and the database's detail of it together.
    void GuardaErro(const Exception &e, const QString &prefixo = QString())
    {
        sPvMensagemErro = prefixo + e.Message();
        m_erroBanco = DetalheBanco(e);
    }
    bool ApplyUpdatesMem(const TDelta &pDelta, const QString &pTabela, int pMaxErro, const QString &pChave,
                         std::vector<bool> *aplicadas = nullptr);
    void FechaSds(const QString &pNomeSds);
    void SetChaveSdsConsulta(const QString &pChave) { sPvChave = pChave; }
    // Stores the rows of a JSON row package; errors reach the caller (see app/pacote_grava_banco.h).
    void GravaBanco(const QString &pJson);
    // The table's primary-key columns joined with ","; errors reach the caller.
    QString RetornaCamposChave(const QString &pTabela);

    // Sessions.
    void IncluiSessaoUsuario(int Usuario, const QString &pExeName);
    void RemoveSessaoAtiva();
    double RetornaIDSessaoUsuario() const { return idSessaoAtiva; }
    QString RetornaIDBD();
    double RetornaIDGeralBD();
    void tmrSessoesTimer();
    void LimpaSessoesVencidas();
    QTimer *tmrSessoes;

    // The opening hook every SQL dataset of the twin runs before opening (the dialect rewriter plugs in here).
    std::function<void(TSQLDataSet &)> sdsPadraoBeforeOpen;
    // A dataset wired as the twin's own: the opening hook, on the twin's connection.
    void PreparaDataset(TSQLDataSet &sds);

    int idUsuario = -1;
    double idSessaoAtiva = -1;

private:
    void sdsConsultaAfterOpen(TDataSet &ds);
    void sdsAgendaAfterOpen(TDataSet &ds);
    void GravaErro(const QString &rotina, const QString &comando, const QString &mensagem);
    void InsereErro(const QDateTime &quando, const QString &rotina, const QString &comando, const QString &mensagem);
    void GravaErrosPendentes();
    QString RetornaValorConsulta(const QString &comando, const QVariantList &parametros = {});
    QVariant ValorSQL(const QString &rotina, const QString &comando, const QVariantList &parametros, bool &ok);
    void AtualizaTimerSessoes();
    bool Oracle() const;
    bool Firebird() const;

    TAplicacao *m_apl;
    TSQLConnection *sqlCon;
    QString sPvMensagemErro;
    ErroBanco m_erroBanco;
    // Error rows of failures inside a transaction, written once it ends so its rollback cannot take them along.
    struct ErroPendente {
        QDateTime quando;
        QString rotina, comando, mensagem;
    };
    QList<ErroPendente> m_errosPendentes;
    QString sPvTabela;
    QString sPvChave;
    TSQLDataSet *sdsExecutaDML;
    TSQLDataSet *sdsExecutaSQL;
    TSQLDataSet *sdsConsultaLoc;
};

} // namespace ombrexa
