#pragma once

#include "platform/db/dataset.h"
#include "platform/core/datetime.h"

#include <QObject>
#include <QString>
#include <functional>

#include "data/gera_texto.h"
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

    // Other report queries (business/consultas_relatorios.cpp). The first two keep their error in pErro and return
    // the rows built so far; the per-title look-ups complete the rows of a receivables packet and raise.
    TPacoteDados ValImpostoIBPT(const QString &pSituacoes, const QString &pUF, int pConsiderar, QString &pErro);
    TPacoteDados EstoqueGerencialVei(const QString &pComando, const QString &pFinanceira, QString &pErro);
    void BuscaDevolucoesCheques(TPacoteDados &pcdsFin, const QString &pDataIni, const QString &pDataFim);
    void BuscaDevolucoesEfetuados(TPacoteDados &pcdsFin, const QString &pDataIni, const QString &pDataFim);
    void BuscaLancamentosEfetuados(TPacoteDados &pcdsFin, bool pBonus, bool pFloorPlan, bool pHoldBack,
                                   bool pContribuicao, const QString &pDataIni, const QString &pDataFim);
    void BuscaValoresAdicionais(TPacoteDados &pcdsFin);
    void BuscaHistoricoTitulos(TPacoteDados &pcdsFin, TPacoteDados &pcdsHisTit);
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

    // Text export of report datasets (business/texto_relatorios.cpp) and its field picker (business/telas/).
    void CriaDatasetCamposArquivo();
    void SelecionaCamposArquivo(TDataSet &dtsTabela, bool TabelaMaster, const QString &NomeTabela);
    void GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool TabelaDetalhe, TDataSet *dtsTabelaDetalhe,
                             const GetFuncaoCarregaTabelaDetalhe &FuncaoCarregaTabelaDetalhe,
                             bool EscreveDetalheVazio, const TFunWriteLn &FuncaoWriteLn);
    void GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool TabelaDetalhe, const TFunWriteLn &FuncaoWriteLn,
                             bool FazAppend, bool ExibeMensagem);
    void GeraTextoRelatoriosUmaLinha(TDataSet &dtsTabelaMaster, bool TabelaDetalhe, TDataSet *dtsTabelaDetalhe,
                                     const GetFuncaoCarregaTabelaDetalhe &FuncaoCarregaTabelaDetalhe,
                                     int iLcNumeroOpcional, bool pRepeteCapa);
    static bool EncontrouCampo(const QString &lista, const QString &Campo);
    static QString RemoveCRLF(const QString &pLinha);

    // Forwarders of the other report queries (business/consultas_relatorios.cpp). The per-title look-ups load the
    // completed rows back into the caller's datasets; BuscaLancamentosEfetuados hands back a new dataset (the old one
    // is deleted) and keeps the caller's when the twin raises.
    TdmRelatoriosKestorServer *Servidor() const;
    TPacoteDados EstoqueGerencialVei(const QString &pComando, const QString &pFinanceira, QString &pErro);
    TPacoteDados ValImpostoIBPT(const QString &pSituacoes, const QString &pUF, int pConsiderar, QString &pErro);
    void BuscaDevolucoesCheques(TClientDataSet &pcdsFin, const QString &pDataIni, const QString &pDataFim);
    void BuscaDevolucoesEfetuados(TClientDataSet &pcdsFin, const QString &pDataIni, const QString &pDataFim);
    void BuscaValoresAdicionais(TClientDataSet &pcdsFin);
    void BuscaHistoricoTitulos(TClientDataSet &pcdsFin, TClientDataSet &pcdsHisTit);
    void BuscaLancamentosEfetuados(TClientDataSet *&pcdsFin, bool pBonus, bool pFloorPlan, bool pHoldBack,
                                   bool pContribuicao, const QString &pDataIni, const QString &pDataFim);
    // The user codes of the salespeople pCodigo (integer codes separated by commas), as "5, 9".
    QString BuscarVendedor(const QString &pCodigo, int pEmpresa, int pRevenda);

private:
    TAplicacao *m_apl;

    // Report row layouts and orders; number formats of the management reports (dm_relatorios_kestor_layouts.cpp)
public:
    void cdsRelGer1AfterOpen(TDataSet &DataSet);
    void cdsRelGer2AfterOpen(TDataSet &DataSet);
    void cdsRelGer3AfterOpen(TDataSet &DataSet);
    void cdsRelGer4AfterOpen(TDataSet &DataSet);
    void cdsRelGer5AfterOpen(TDataSet &DataSet);
    void cdsRelGer6AfterOpen(TDataSet &DataSet);
    void cdsRelGer7AfterOpen(TDataSet &DataSet);
    void cdsRelGer8AfterOpen(TDataSet &DataSet);
    void cdsRelGer10AfterOpen(TDataSet &DataSet);

private:
    void CriaLayoutsRelatorios();
};

extern TdmRelatoriosKestor *dmRelatoriosKestor;

} // namespace ombrexa
