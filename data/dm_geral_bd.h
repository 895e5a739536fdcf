#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "data/vinculo_modulos.h"

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TSQLConnection;
class TSQLDataSet;

// Server twin of the module of messages, costs and department goals.
class TdmGeralBDServer : public TServidorDados {
    Q_OBJECT
public:
    TdmGeralBDServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner);
    void SetaConexao();
    void sdsPadraoBeforeOpen(TSQLDataSet &ds);
    // The binding does not call it: this twin fronts no closed library.
    bool CriadmServer(QString &) { return true; }
};

extern TdmGeralBDServer *dmGeralBDServer;

// The client module of internal messages, monthly department goals and cost percentages: datasets bound to
// the twin (case-sensitive names), their run-time fields, display settings and the audit trail of each change.
class TdmGeralBD : public QObject {
    Q_OBJECT
public:
    explicit TdmGeralBD(TAplicacao *apl, QObject *owner = nullptr);
    ~TdmGeralBD() override;

    TClientDataSet *Cds(const QString &nome) const;
    void SetaConexao();
    // Builds the run-time fields once per life of the module.
    void PreparaCampos();
    void cdsPadraoBeforeOpen(TDataSet &DataSet);
    int ShowModalVorn();

    bool dtsspreparados = false;
    int iPvItemEstoque = 0;
    double dPvDisponivel = 0;
    double dPvPrecoCusto = 0;
    QStringList Promocoes;
    QStringList Validades;
    QString Origem;
    QString sPbDeptoPromo;
    QString sPbValorizacao;
    QString sPbUFCLiente;
    QString sPbTipoTransacao;
    double dPbPctPolitica1Gar = 0, dPbPctPolitica2Gar = 0, dPbPctPolitica3Gar = 0, dPbPctPolitica4Gar = 0;
    bool bPbUtilizaPoliticaItem = false;
    int iPbDepartamento = 0;
    int iPbIndicadorPresenca = 0;
    TClientDataSet *cdsLcDelete = nullptr;

private:
    void InstalaEventos();
    void InstalaEdicaoAuditada(const QString &nome, const QString &tabela, const QStringList &chaves,
                               const QStringList &chavesObrigatorias);

    TAplicacao *m_apl;
};

extern TdmGeralBD *dmGeralBD;

// The layout query of the message datasets (an empty message row).
extern const char *const kComandoMensagemVazia;

} // namespace ombrexa
