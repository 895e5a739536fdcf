#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ombrexa {

class TClientDataSet;
class TDataSet;

// The internal mail's compose dialog "Nova Mensagem": one GER_MENSAGEM row per recipient, all written in one
// apply. The caller may fill recipient, subject and body first; the dialog ends with OK only after a message was
// sent. A failed apply shows the database's text and keeps the dialog open with nothing sent.
class TfrmNovaMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNovaMensagem(QWidget *parent = nullptr);

    void btnEnviarClick();
    void btnParaClick();
    void btnAbrirClick();
    void btnSalvarClick();

    QPushButton *btnPara;
    QLineEdit *edtPara;
    QLineEdit *edtAssunto;
    QPlainTextEdit *mmoMensagem;
    QPushButton *btnEnviar;
    QPushButton *btnCancelar;
    QPushButton *btnAbrir;
    QPushButton *btnSalvar;

    // The file dialogs of "Abrir" and "Salvar" (title, default extension); empty when cancelled. Tests replace
    // them.
    static std::function<QString(QWidget *, const QString &, const QString &)> EscolheArquivoAbrir;
    static std::function<QString(QWidget *, const QString &, const QString &)> EscolheArquivoSalvar;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Avisa(const QString &texto, QWidget *foco);
    bool Requerido(const QString &valor, const QString &campo, QWidget *foco);
};

// The recipient dialog "Seleção de Usuários": logins of the users chosen by one of the listed groups; OK leaves
// the ticked ones in lstUsuarios.
class TfrmSelUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelUsuario(QWidget *parent = nullptr);

    QStringList lstUsuarios;

    QRadioButton *radTodos;
    QRadioButton *radLogados;
    QRadioButton *radGrupo;
    QComboBox *cbxGrupo;
    QRadioButton *radRevenda;
    QComboBox *cbxRevenda;
    QRadioButton *rbtAcaoCorretiva;
    QCheckBox *chkInativos;
    QListWidget *clbUsuarios;
    QPushButton *btnMarcaTodos;
    QPushButton *btnDesmarcaTodos;
    QPushButton *btnOk;
    QPushButton *btnCancelar;

    // The handlers of the choices (a click on a radio button runs its own).
    void radTodosClick();
    void radLogadosClick();
    void rbtAcaoCorretivaClick();
    void radGrupoClick();
    void radRevendaClick();
    void chkInativosClick();
    void btnOkClick();
    void Marca(bool marcado);
    QStringList Logins() const;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    using TFiltro = std::function<bool(TDataSet &)>;
    void Escolhe(QComboBox *propria, const TFiltro &filtro);
    TFiltro FiltroTodos() const;
    void PreencheLista();
    int GrupoEscolhido() const;

    TFiltro m_filtro;
    bool m_gruposCarregados = false;
    QList<int> m_grupos;
    QList<QPair<int, int>> m_revendas;
};

} // namespace ombrexa
