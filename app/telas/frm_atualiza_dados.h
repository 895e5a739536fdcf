#pragma once

#include <memory>

#include <QProcessEnvironment>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSetModel;
class TDatePicker;
class TdmConexao;

// Starts the restarted copy of the program; the default starts it detached. Tests install their own.
using TLancadorPrograma =
    std::function<bool(const QString &programa, const QStringList &argumentos, const QProcessEnvironment &ambiente)>;
TLancadorPrograma &LancadorReinicio();

// The update task's window: folder, entry-date range and branches; runs the task, shows its log, saves and prints
// it, and restarts the program after a full batch of files.
class TfrmAtualizaDados : public QWidget {
    Q_OBJECT
public:
    TfrmAtualizaDados(TdmConexao &conexao, TAplicacao &aplicacao, QWidget *parent = nullptr);
    ~TfrmAtualizaDados() override;

    // Restores the saved filter values; with "/AUT=S" starts a run.
    void FormCreate();
    void btnExecutarClick();
    void btnLimparClick();
    void btnFecharClick();
    void spbSelRevendaClick();
    void btnSalvarLogClick(const QString &arquivoEscolhido = QString());
    void btnImprimirClick();
    // The log print to a PDF file instead of the preview (tests and unattended use).
    void ImprimeLogPDF(const QString &arquivo);
    void CriaLog();
    void LimpaControlesFiltro(QWidget *container);

    QStringList LinhasLog() const;
    bool Executando() const { return m_executando; }
    QString sPvAut = QStringLiteral("N");

    QWidget *pnlGeral;
    QLineEdit *edtDirEntradaXML;
    QToolButton *btnDirEntradaXML;
    TDatePicker *edtDataIni;
    TDatePicker *edtDataFim;
    QLineEdit *edtRevendas;
    QToolButton *spbSelRevenda;
    QPushButton *btnLimpar;
    QPushButton *btnFechar;
    QPushButton *btnExecutar;
    QLabel *lblDicas;
    QProgressBar *cxProgressBar;
    QTableView *grdLog;
    QPushButton *btnSalvarLog;
    QPushButton *btnImprimir;
    TClientDataSet *cdsLog;

private:
    void ProcessaXMLs();
    bool ValidaCampos();
    bool CriaDiretorio(const QString &pasta);
    void AdicionaLog(const QString &linha);
    void EsvaziaLog();
    void SalvaLogAutomatico();
    bool Reinicia();
    void HabilitaControles(bool habilitar);
    void Progresso(const QString &texto, int posicao, int maximo);
    // While files are processed the bar and the log grid are drawn a few times a second at most; every line is
    // kept and the last state is drawn when the run ends.
    void Pinta(bool sempre);
    void Erro(const QString &texto, QWidget *foco = nullptr);

    TdmConexao &m_conexao;
    TAplicacao &m_apl;
    TDataSetModel *m_modeloLog;
    QString m_arquivoLog;
    bool m_executando = false;
    struct Pintura;
    std::unique_ptr<Pintura> m_pintura;
};

} // namespace ombrexa
