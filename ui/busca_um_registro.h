#pragma once

#include "platform/db/campo.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class QWidget;

namespace ombrexa {

class TClientDataSet;
class TcxDBGridTAV;

// The generic lookup form that callers fill and read themselves: they create its fields and columns, set the
// index (which also assembles the search statement), show it and read cdsConsRegistro ("Sel" rows or the current
// one) and, in picking-list mode, cdsSelecionado. Optional modes: a typed search (LinhaSELECT + LinhaJOIN +
// the LIKE condition on CampoBUSCA + LinhaORDEM, the typed text bound as a parameter), a detail grid filtered by
// the current row's CamposChave, and a picking list filled with "Seleciona" and emptied with "Remove".
// The search runs on the program's connection (dmConexao).
class TfrmBuscaUmRegistro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaUmRegistro(QWidget *parent = nullptr);
    ~TfrmBuscaUmRegistro() override;

    QWidget *pnlSELECAO;
    QLineEdit *edtSeleciona;
    QToolButton *SpdBuscaCli;
    TcxDBGridTAV *cxdbgrdtavConsulta;
    QWidget *PanelBotoes;
    QWidget *pnlButtons;
    QPushButton *btnSelecionar;
    QPushButton *btnRemover;
    QPushButton *btnSelTodos;
    QPushButton *BitBtn2;
    QWidget *pnlDetalhe;
    TcxDBGridTAV *cxdbgrdtavDetalhe;
    QWidget *pnlSelecionado;
    TcxDBGridTAV *cxdbgrdtavSelecionado;
    QPushButton *btnMarcaTodos;
    QPushButton *btnNenhum;
    QPushButton *btnOK;
    QPushButton *btnCancelar;
    QStatusBar *barMsg;
    TClientDataSet *cdsConsRegistro;
    TClientDataSet *cdsConsDetalhe;
    TClientDataSet *cdsSelecionado;

    bool SelecaoMultipla = false;
    bool EscolhaSelecao = false;
    bool PermiteSelTodos = false;
    bool TemDetalhes = false;
    QString LinhaSELECT;
    QString LinhaJOIN;
    QString LinhaORDEM;
    QString CampoBUSCA;
    QString LinhaSELECT_Detalhe;
    QString CamposSelecionados;
    QString NomeCampoSelecionados;
    QString CamposChave;
    // The assembled statement; its "%s" stands for the typed text, which is bound as a parameter when it runs.
    QString SQL_Busca;
    QStringList LstCampos;
    QStringList LstCamposDetalhe;
    QStringList LstNomeCol;
    QString vIndice;
    int iColuna = 0;
    int iColunaSelecao = 0;
    int iColunaDetalhe = 0;
    QStringList ListaCamposChave;
    QString SelecaoString;

    void CriaCampos(const QString &TNome, TFieldType TTipo, int TTamanho, const QString &TCampoSQL);
    void CriaCamposDetalhe(const QString &TNome, TFieldType TTipo, int TTamanho, const QString &TCampoSQL);
    void CriaDataSet();
    void CriaIndice(const QString &TIndice);
    void FinalizaSelecao();
    // The filter of the detail rows for the current row: "KEY = 5" for an integer field, "KEY = '5'" otherwise.
    QString FiltroDetalhe() const;

    void FormShow();
    void btnMarcaTodosClick();
    void btnNenhumClick();
    void btnSelecionarClick();
    void btnRemoverClick();
    void btnSelTodosClick();
    void BitBtn2Click();
    void SpdBuscaCliClick();
    void cdsConsRegistroAfterScroll();

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Busca();
    void ExecutaBusca();
    void MostraBusca();
    void CopiaLinhas(TClientDataSet &origem, TClientDataSet &destino, const QStringList &mapa);

    QVector<TFieldDef> m_defs;
    QVector<TFieldDef> m_defsDetalhe;
    // Detail rows of the other rows of cdsConsRegistro, out of cdsConsDetalhe while the filter leaves them out.
    QVector<QVector<QVariant>> m_detalhesOcultos;
};

} // namespace ombrexa
