#pragma once

#include "platform/db/dataset.h"
#include "platform/core/datetime.h"

#include <QObject>
#include <QString>
#include <functional>

#include "data/vinculo_modulos.h"

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSetProvider;
class TSQLConnection;
class TSQLDataSet;

// Server twin of the report module: the report datasets and their providers; no closed library.
class TdmRelatoriosKestorServer : public TServidorDados {
    Q_OBJECT
public:
    TdmRelatoriosKestorServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner);
    ~TdmRelatoriosKestorServer() override;
    void sdsPadraoBeforeOpen(TSQLDataSet &ds);
    bool CriadmServer(QString &) { return true; }
    // Runs a statement on a clone of the shared connection and returns all its rows.
    TPacoteDados RetornaDataOleVariant(const QString &pSelect);
    // Receivables position report (defined in business/posicao_titulos.cpp): never raises; the rows gathered
    // before a failure come back with the error text in pErro.
    TPacoteDados PosicaoTitulos(bool pSomenteRes, const QString &pComando, int pQuebraCont, const QString &pQuebras,
                                int pTipoData, int pIdentificacao, bool pTipo2, bool pTipo5, int pVencerVencido,
                                const QString &pDataFim, int pNroDias1, int pNroDias2, int pNroDias3, int pNroDias4,
                                QString &pErro, bool ConsiderarTitulosFinalSemana, bool ImprimeHistorico);
};

extern TdmRelatoriosKestorServer *dmRelatoriosKestorServer;

// The report client module: report datasets bound to the twin (case-insensitive names).
class TdmRelatoriosKestor : public QObject {
    Q_OBJECT
public:
    explicit TdmRelatoriosKestor(TAplicacao *apl, QObject *owner = nullptr);
    ~TdmRelatoriosKestor() override;
    TClientDataSet *Cds(const QString &nome) const;
    void cdsPadraoBeforeOpen(TDataSet &DataSet);
    void limpasPvNomeDiretorio() { sPvNomeDiretorio.clear(); }
    TPacoteDados RetornaDataOleVariant(const QString &pSelect);

    QString CamposTabelaMaster;
    QString CamposTabelaDetalhe;
    std::function<void()> vGetFuncaoCarregaTabelaDetalhe;
    QString sPvNomeDiretorio;
    // Receivables position report: the twin's, with the reference date as a date-time.
    TPacoteDados PosicaoTitulos(bool pSomenteRes, const QString &pComando, int pQuebraCont, const QString &pQuebras,
                                int pTipoData, int pIdentificacao, bool pTipo2, bool pTipo5, int pVencerVencido,
                                TDateTime pDataFim, int pNroDias1, int pNroDias2, int pNroDias3, int pNroDias4,
                                QString &pErro, bool ConsiderarTitulosFinalSemana, bool ImprimeHistorico);

private:
    TAplicacao *m_apl;
};

extern TdmRelatoriosKestor *dmRelatoriosKestor;

} // namespace ombrexa
