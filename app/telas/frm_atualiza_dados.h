#pragma once

#include "app/atualiza_xprod.h"
#include "app/cadeia_copias.h"
#include "app/status_saida.h"

#include <memory>

#include <QEventLoop>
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
    // True while the run's files are processed, and while it hands over to the next copy: the run itself looks for a
    // stop then.
    bool ProcessandoArquivos() const;
    // A close asked for while the files are processed or the next copy is being started (of this window, or of the
    // program when `programa`) ends the run as a stop does: no further file, no next copy, the window says at once
    // where the log will be saved, and the window or the program closes when the file in hand is settled, with
    // kSaidaFechamento. False when no run is under way: the close goes on as usual (before an automatic run has
    // started, that run then never starts and the status is kSaidaFechamento too).
    bool PedeFechamento(bool programa);
    // A close that ends the program where nobody reads the window any more (a close passed on by the copy before, the
    // display gone): the lines not saved yet go beside the program as the run's "LogAutomatico_*.log", and standard
    // error says where.
    void GuardaLogDoFechamento(const QString &motivo);
    // Whether the window handles its events while a database call of the run waits (see EsperaBanco). On with a
    // display; without one nobody looks at the window, and the run keeps every statement on its own thread, which is
    // faster. Tests turn it on offscreen.
    bool RespondeDuranteEspera;
    // The last run's outcome as an exit status (0 when it did all its work).
    int CodigoSaida() const { return m_codigoSaida; }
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

Q_SIGNALS:
    // The program is to end with this status: "Fechar", the end of a run nobody attends, a stop, a close of the
    // program during a run, the hand-over to the next copy. The main window connects it; a window on its own closes
    // itself where the program would end.
    void EncerraPrograma(int codigo);
    // A close broke a run off, or an automatic run before it started, and only this window closes: the program's
    // status when it ends.
    void ExecucaoInterrompida(int codigo);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    // The run: the checks, the folder taken, the task over the folder, then its end as the way it ended asks.
    void ProcessaXMLs();
    // The saved values a run nobody attends needs, and the window's fields: false (with the message and the status)
    // when the run cannot start.
    bool PodeIniciar();
    TFiltroAtualizacao FiltroDaTela() const;
    // The task over the folder, with the window answering while a database call waits.
    TAtualizaXProd::Resultado ExecutaTarefa(const TFiltroAtualizacao &filtro);
    // The last state drawn, the hint of where the files went and the log's temporary copy.
    void MostraFimDaTarefa(const QString &pasta);
    // Ends a run a stop signal or a close broke off; false when neither did.
    bool EncerraInterrompida(const TAtualizaXProd::Resultado &r);
    // A run that went to its end: totals, status, the next copy after a full batch, the last message.
    void ConcluiExecucao(const TAtualizaXProd::Resultado &r, const QString &pasta);
    static QStringList FalhasDaExecucao(const TAtualizaXProd::Resultado &r, const QString &pasta, int ficaram);
    // Why the run is to stop for a close, as its log line says it; empty without one.
    QString MotivoFechamento() const;
    void AnunciaFechamento();
    // This run's "LogAutomatico_*.log" beside the program, named once a run.
    const QString &NomeLogAutomatico();
    // Delivers a close the window system sent before now (a close is refused and remembered here).
    void TomaFechamentos();
    // The window's events as the run handles them (ProcessaEventosDaTela): the display gone meanwhile ends the run as a
    // close of the program does.
    void ProcessaEventos(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    // While a database call of the run waits (an invoice another workstation holds, a slow trigger): the lines of the
    // files done are drawn, the window repaints and takes a close; nothing that could reach the database runs.
    void EsperaBanco();
    // Ends the run's closing steps for a close asked for during it; true when there was one.
    bool FechaAposExecucao();
    bool ValidaCampos();
    bool CriaDiretorio(const QString &pasta);
    void AdicionaLog(const QString &linha);
    void EsvaziaLog();
    // Saves the log as "LogAutomatico_*.log" beside the program, once a run.
    void SalvaLogAutomatico();
    // Without a standard output the log's lines were recorded nowhere: the log is saved and standard error says where.
    void GuardaLogSemSaida();
    // Falhou: the next copy could not be started; FalhaBanco: the database failed saving the values it reads.
    enum class TEntrega { Falhou, FalhaBanco, Interrompida, Iniciada };
    TEntrega Reinicia();
    TEntrega EntregaProximaCopia();
    // A stop or a close that came during the hand-over: no next copy, and the log saved for it says why.
    TEntrega InterrompeEntrega(const QString &motivo);
    // The log saved for the next copy takes the lines added since (saved now when it was not yet), so that a hand-over
    // broken off does not read as a finished one. False when no log is saved (a failure to save it is said on
    // standard error).
    bool AtualizaLogAutomatico();
    void HabilitaControles(bool habilitar);
    void Progresso(const QString &texto, int posicao, int maximo);
    // While files are processed the bar and the log grid are drawn a few times a second at most; every line is
    // kept and the last state is drawn when the run ends.
    void Pinta(bool sempre);
    void Erro(const QString &texto, QWidget *foco = nullptr);
    // Ends an automatic run without a display with the run's status: nobody is there to close the program.
    void EncerraAutomatico();
    // True when a main window ends the program for this window (EncerraPrograma is connected).
    bool ProgramaLigado() const;
    // Ends the program with the status, or closes this window when it stands on its own.
    void Encerra(int codigo);
    // A run nobody attends: "/AUT=S", or a start of a scheduled run (/MEN= with /PRO=).
    bool SemAtendente() const;
    // Restores the saved values for a run nobody attends: nothing is deleted, and what keeps them from being used
    // (a value that does not fit, a date missing or not a dd/mm/yyyy date) is answered; empty when they restored.
    QString RestauraSemAtendente();
    // The saved values' row as the message names it.
    QString ValoresSalvos() const;
    // The row an unattended run took its values from, as its messages name it: the saved values of "/AUT=S", or the
    // scheduled run's.
    QString ValoresDaExecucao() const;

    TdmConexao &m_conexao;
    TAplicacao &m_apl;
    TDataSetModel *m_modeloLog;
    QString m_arquivoLog;
    bool m_executando = false;
    bool m_processandoArquivos = false;
    bool m_entregando = false;    // the full batch's log and values are saved and the next copy started
    bool m_inicioPendente = false; // an automatic run is queued to start
    // Each later one outranks the ones before it: the display gone ends the program whatever was asked before.
    enum class TFechamento { Nenhum, Janela, Programa, Tela };
    TFechamento m_fechamento = TFechamento::Nenhum; // a close asked for during the run, or the display gone
    bool SolicitaFechamento(TFechamento pedido);
    int m_codigoSaida = 0;
    bool m_saidaPerdida = false;  // a log line could not be written to the standard output in this run
    QString m_logAutomatico;      // where this run's log was saved beside the program
    QString m_nomeLog;            // this run's log beside the program, saved or not yet
    QString m_logAnterior;        // the saved log of the copy that started this one after its full batch
    // Why the saved values cannot be used by a run nobody attends (empty when they can).
    QString m_valoresInutilizaveis;
    struct Pintura;
    std::unique_ptr<Pintura> m_pintura;
};

} // namespace ombrexa
