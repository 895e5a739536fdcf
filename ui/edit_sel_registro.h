#pragma once

#include "ui/find_registro.h"

#include <QFont>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ombrexa {

class TClientDataSet;
class TDSProviderConnection;
class TSQLConnection;

// A field for the code of a record: the code edit, a search button and a label with the record's description.
// The rows of CommandText are read once (on entering the edit, typing or searching, again after CommandText
// changes or Close) into a local dataset; a typed code is checked against FieldIndex there and FieldLabel shows.
// A code not found on leaving shows MensagemInvalido and is emptied, unless LiberaInvalidos keeps it. A numeric
// code refuses a typed non-digit at once. The search button opens the find form on the current code.
//   edt->SetConnection(dmConexao->SQLConnection);
//   edt->SetCommandText("select REVENDA, NOME_FANTASIA from GER_REVENDA");
//   edt->SetFieldIndex("REVENDA"); edt->SetFieldLabel("NOME_FANTASIA");
//   edt->Columns().Add("Revenda", 5, true); edt->Columns().Add("Nome", 40, false);
// Under "DATASNAP" (Tecnologia, else the process-wide value at the first load) the rows come from the remote
// server's provider "dspEditSelRegistro"; otherwise from Connection.
class TEditSelRegistro : public QWidget {
    Q_OBJECT
public:
    struct TCamposColumn {
        QString Titulo;
        int Tamanho = 0;
        bool CampoChave = false;
        QString Mascara;
    };
    class TCamposColumns {
    public:
        void Add(const QString &Title, int Width, bool CampoChave, const QString &Mask = QString())
        {
            m_itens.append({Title, Width, CampoChave, Mask});
        }
        void Clear() { m_itens.clear(); }
        int Count() const { return static_cast<int>(m_itens.size()); }
        const TCamposColumn &operator[](int i) const { return m_itens[i]; }
        auto begin() const { return m_itens.begin(); }
        auto end() const { return m_itens.end(); }

    private:
        QVector<TCamposColumn> m_itens;
    };

    explicit TEditSelRegistro(QWidget *parent = nullptr);
    ~TEditSelRegistro() override;

    TSQLConnection *Connection() const { return m_conexao; }
    void SetConnection(TSQLConnection *c) { m_conexao = c; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &c) { m_caption = c; }
    QString CommandText() const { return m_comando; }
    void SetCommandText(const QString &c) { m_comando = c; }
    TCamposColumns &Columns() { return m_colunas; }
    QString FieldIndex() const { return m_fieldIndex; }
    void SetFieldIndex(const QString &f) { m_fieldIndex = f; }
    QString FieldLabel() const { return m_fieldLabel; }
    void SetFieldLabel(const QString &f) { m_fieldLabel = f; }
    QString MensagemInvalido() const { return m_mensagemInvalido; }
    void SetMensagemInvalido(const QString &m) { m_mensagemInvalido = m; }
    QString BancoDados() const { return m_bancoDados; }
    void SetBancoDados(const QString &b) { m_bancoDados = b; }
    // Empty until the first load, which takes the proxy unit's process-wide technology and remote server;
    // "DATASNAP" reads the rows through the remote server's provider "dspEditSelRegistro".
    QString Tecnologia;
    TDSProviderConnection *RemoteServer = nullptr;
    bool SomenteMaiusculas = false;
    bool LiberaInvalidos = false;
    QString CampoChave() const { return m_campoChave; }

    int EditWidth() const;
    void SetEditWidth(int largura);
    void SetEditMaxLength(int n);
    bool LabelVisible() const { return m_labelVisivel; }
    void SetLabelVisible(bool v);
    QString LabelCaption() const { return m_captionTexto; }

    // The accepted code.
    QString Text() const { return m_textoEdit; }
    // Takes the code as accepted and shows its description when the rows are already read; never reads them
    // and never shows a message.
    void SetText(const QString &codigo);
    QString Selecionados() const { return m_selecionados; }
    QString DescSelecionados() const { return m_descSelecionados; }

    // Switches the edit to upper case when SomenteMaiusculas is set, back to normal otherwise.
    void Open();
    void Close();
    // Drops the process-wide answer of the last screen check, so the next load asks the menu table again.
    static void EsqueceTelaManutencao();
    // The edit's form of the inactive-record rewrite: every table of the FROM list, "INTERBASE" read as Firebird,
    // conditions joined by " AND ( ".
    static TfrmFindRegistro::VarianteInativo RegraInativo();
    void CopiaPropriedades(TEditSelRegistro &pOrigem);
    // Reads the rows when they are not read yet or CommandText changed; database errors reach the caller.
    void Carrega();
    // The find form on the rows; true when the user confirmed a row.
    bool Pesquisa();

    QLineEdit *EditCampo() const { return m_edit; }
    QPushButton *Botao() const { return m_botao; }
    QLabel *LabelTexto() const { return m_label; }
    bool Carregado() const { return m_aberto; }

    std::function<void(TEditSelRegistro &)> OnBeforeFind;
    std::function<void(TEditSelRegistro &)> OnAfterFind;

protected:
    void resizeEvent(QResizeEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool Pronto() const;
    // The description of the code in the rows; false when not found.
    bool Localiza(const QString &codigo, QString &descricao) const;
    void MostraLabel(const QString &texto);
    void EditMudou();
    void SaiDoEdit();
    void BotaoClick();

    TSQLConnection *m_conexao = nullptr;
    QString m_caption = QStringLiteral("Selecione um Registro");
    QString m_comando;
    QString m_comandoAnt;
    TCamposColumns m_colunas;
    QString m_fieldIndex;
    QString m_fieldLabel;
    QString m_mensagemInvalido = QStringLiteral("Registro não encontrado!");
    QString m_bancoDados;
    QString m_campoChave;
    QString m_textoEdit;
    QString m_captionTexto;
    QString m_selecionados;
    QString m_descSelecionados;
    bool m_labelVisivel = true;
    bool m_aberto = false;
    bool m_chaveTipoString = false;
    bool m_ajustando = false;
    bool m_maiusculas = false;
    QLineEdit *m_edit;
    QPushButton *m_botao;
    QLabel *m_label;
    TClientDataSet *m_cdsAux;
};

} // namespace ombrexa
