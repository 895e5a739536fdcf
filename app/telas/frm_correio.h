#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;

namespace ombrexa {

class TClientDataSet;
class TDataSetModel;
class TRelCorreio;

// The internal mailbox "Correio Eletrônico": inbox and deleted box over the received messages, sent box over the
// sent ones, each listing the messages of the last 30 days before the processing date (or all of them). Deleting
// only moves SITUACAO (or SITUACAO_ORIGEM for the sender); each change is applied at once.
class TfrmCorreio : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCorreio(QWidget *parent = nullptr);
    ~TfrmCorreio() override;

    enum TPagina { pgEntrada, pgEnviados, pgLixeira };
    TPagina PaginaAtiva() const;
    void SelecionaPagina(TPagina pagina);

    void btnReceberClick();
    void pgcCorreioChange();
    void btnNovaClick();
    void btnExcluirClick();
    void btnResponderClick();
    void btnEncaminharClick();
    void btnImprimeEmailClick();
    void btnOpcoesClick();
    void grdEntradaDblClick();
    // Marks the current inbox row as read (the click on a cell and the row change with the inbox focused).
    void MarcaLida();

    // Rows shown by a page's grid, and the shown text of a column (by field name) of one of them.
    int LinhasVisiveis(TPagina pagina) const;
    QString TextoVisivel(TPagina pagina, int linha, const QString &campo) const;
    // Makes a shown row the current one of its dataset.
    void SelecionaLinha(TPagina pagina, int linha);

    // The body of the compose dialog for a new message, an answer or a forward, as the dialog would get it.
    QString CorpoNova() const;

    QString CampoIndice;
    QTabWidget *pgcCorreio;
    QWidget *tabEntrada;
    QWidget *tabEnviados;
    QWidget *tabLixeira;
    QWidget *tabImpressao;
    QTableView *grdEntrada;
    QTableView *grdEnviados;
    QTableView *grdLixeira;
    QPlainTextEdit *mmoMensagem;
    QCheckBox *ckbTodas;
    QPushButton *btnNova;
    QPushButton *btnExcluir;
    QPushButton *btnResponder;
    QPushButton *btnEncaminhar;
    QPushButton *btnReceber;
    QPushButton *btnImprimeEmail;
    QPushButton *btnOpcoes;
    QPushButton *btnFechar;
    // The print: caption line and heading captions set from the current message.
    QLabel *labMensagem;
    QLabel *labDe;
    QLabel *labPara;
    QLabel *labAssunto;
    QLabel *labEnviadoEm;
    TClientDataSet *cdsMensagem;

    // Where the print goes (the preview by default); tests write a PDF instead.
    static std::function<void(TRelCorreio &)> MostraImpressao;

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    struct TCaixa;
    TCaixa &Caixa(TPagina pagina) const;
    TClientDataSet *Recebidas() const;
    TClientDataSet *Enviadas() const;
    void Abre(TClientDataSet *ds);
    void Atualiza();
    void MostraMensagem();
    void AplicaAlteracao(TClientDataSet *ds, const char *campo, const QString &valor);
    void Responde(TClientDataSet *ds, const QString &para, const QString &assunto, const QString &citacao);
    QString Citacao(TClientDataSet &ds, bool assinaturaPorNome) const;
    QString Cabecalho() const;
    int LinhaAtual(TPagina pagina) const;

    std::unique_ptr<TCaixa> m_caixas[3];
    bool m_mostrado = false;
    bool m_marcando = false;
};

} // namespace ombrexa
