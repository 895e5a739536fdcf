#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <functional>

namespace ombrexa {

class TClientDataSet;
class TDataSet;
class TDSProviderConnection;
class TSQLConnection;
class TSQLDataSet;
class TdmConexaoServerClient;

// One column of the selection: caption (also the field's name in the find form, without accents), width in
// characters (0 = default) and a numeric display format such as ",0.00".
struct TCamposColumn {
    QString Titulo;
    int Tamanho = 0;
    QString Mascara;
};

class TCamposColumns {
public:
    void Add(const QString &Title, int Width, const QString &Mask = QString());
    TCamposColumn &AddCamposColumn();
    void Clear() { m_itens.clear(); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    const TCamposColumn &operator[](int i) const { return m_itens[i]; }
    auto begin() const { return m_itens.begin(); }
    auto end() const { return m_itens.end(); }

private:
    QVector<TCamposColumn> m_itens;
};

// The settings of a selection made outside the dialog (a web front end). The datasets are not owned.
struct TPropriedadesSelResgistro {
    QString Caption;
    bool MultiplaEscolha = true;
    bool ChaveTipoString = false;
    QString SeparadorCampos;
    QString SeparadorRegistros;
    int Indice = 0;
    QString CampoChave;
    QString CampoDescricao;
    QString Selecionados;
    QString CommandText;
    TDataSet *ListaSelecao = nullptr;
    TDataSet *ListaColunas = nullptr;
};

// Record selection: shows the rows of a SELECT in the find form, lets the user mark one or more and hands the keys
// back. How the update task chooses branches:
//   TSelRegistro sel;
//   sel.SetConnection(dmConexao->SQLConnection);
//   sel.SetCampoChave("Revenda"); sel.SetCaption("Seleção de Revenda");
//   sel.Columns().Add("Revenda", 3); ...Add("Nome", 40); Add("CNPJ", 15); Add("UF", 2);
//   sel.SetCommandText("Select REVENDA, NOME_FANTASIA, CNPJ, UF from GER_REVENDA where EMPRESA = " + empresa ...);
//   sel.SetSelecionadosInteiros({1, 3});           // or SetSelecionados(edit text)
//   if (sel.Execute(true)) { edit = sel.Selecionados();  /* "1,3" */  keys = sel.ChavesInteiras(); }
// The keys go on to SQL as integers (ChavesInteiras / TextoParaChavesInteiras), never as the text.
class TSelRegistro : public QObject {
    Q_OBJECT
public:
    explicit TSelRegistro(QObject *owner = nullptr);
    ~TSelRegistro() override;

    TSQLConnection *Connection() const { return m_conexao; }
    void SetConnection(TSQLConnection *c) { m_conexao = c; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    bool MultiplaEscolha() const { return m_multipla; }
    void SetMultiplaEscolha(bool v) { m_multipla = v; }
    bool ChaveTipoString() const { return m_chaveTexto; }
    void SetChaveTipoString(bool v) { m_chaveTexto = v; }
    QString CommandText() const { return m_comando; }
    void SetCommandText(const QString &v) { m_comando = v; }
    QString SeparadorCampos() const { return m_sepCampos; }
    void SetSeparadorCampos(const QString &v) { m_sepCampos = v; }
    QString SeparadorRegistros() const { return m_sepRegistros; }
    void SetSeparadorRegistros(const QString &v) { m_sepRegistros = v; }
    TCamposColumns &Columns() { return m_colunas; }
    void SetColumns(const TCamposColumns &c) { m_colunas = c; }
    int Indice() const { return m_indice; }
    void SetIndice(int v) { m_indice = v; }
    // Key, description and order names are kept without accents, as the find form names its fields.
    QString CampoChave() const { return m_campoChave; }
    void SetCampoChave(const QString &v);
    QString CampoDescricao() const { return m_campoDescricao; }
    void SetCampoDescricao(const QString &v);
    QString CamposOrdenacao() const { return m_camposOrdenacao; }
    void SetCamposOrdenacao(const QString &v);
    bool SoPesquisa() const { return m_soPesquisa; }
    void SetSoPesquisa(bool v) { m_soPesquisa = v; }
    int Largura() const { return m_largura; }
    void SetLargura(int v) { m_largura = v; }
    int FuncaoPermissao() const { return m_funcao; }
    void SetFuncaoPermissao(int v) { m_funcao = v; }
    int Usuario() const { return m_usuario; }
    void SetUsuario(int v) { m_usuario = v; }
    int Idioma() const { return m_idioma; }
    void SetIdioma(int v) { m_idioma = v; }
    // The data-access mode, taken from the proxy unit's process-wide values at creation and again when a search
    // runs: "DATASNAP" reads through the remote server's provider "dspSelRegistro" and runs statements through
    // the proxy; anything else uses Connection.
    QString Tecnologia() const { return m_tecnologia; }
    QString BancoDados() const { return m_bancoDados; }
    TDSProviderConnection *RemoteServer() const { return m_remoteServer; }

    // Input (keys shown marked) and output (chosen keys), e.g. "1,3" or "'A','B'".
    QString Selecionados() const { return m_selecionados; }
    void SetSelecionados(const QString &v) { m_selecionados = v; }
    QString DescSelecionados() const { return m_descSelecionados; }
    // One line per chosen record, its key columns joined by "<|>".
    const QStringList &ListaSelecionados() const { return m_lista; }

    // The chosen keys as integers (single-column integer keys). Raises EConvertError when a key is no integer.
    QList<qint64> ChavesInteiras() const;
    // Preselection from integers: sets Selecionados to the keys joined by SeparadorRegistros.
    void SetSelecionadosInteiros(const QList<qint64> &chaves);
    // Reads a key text such as "1,3" (blanks allowed around the keys) into integers; false, with nothing written,
    // when any piece is not an integer. An empty text gives an empty list.
    static bool TextoParaChavesInteiras(const QString &texto, QList<qint64> &chaves,
                                        const QString &separador = QStringLiteral(","));

    // Runs the selection; true when the user confirmed (or search-only needed no form). With pRealizarPesquisa
    // false the rows opened by BuscaRegistro are used.
    bool Execute(bool pRealizarPesquisa = true);
    // Opens the SELECT and packs the settings for a selection made elsewhere (the caller owns the packet).
    TPropriedadesSelResgistro *BuscaRegistro();

    // The handler that sends a packet to the web front end and answers its JSON; Execute does not call it.
    std::function<QString(TPropriedadesSelResgistro *pParametros)> ExecutaSelRegistro;

    // Result text <-> keys ("<|>" between key columns).
    QStringList LeSelecionados(const QString &texto) const;
    QString MontaSelecionados(const QStringList &chaves) const;

private:
    void ResolveAcesso();
    bool TemPermissao();
    bool NegaPermissao();
    void AbreOrigem();
    bool MultiCamadas() const;
    TDataSet *Origem() const;

    TSQLConnection *m_conexao = nullptr;
    QString m_caption = QStringLiteral("Selecione um Registro");
    bool m_multipla = true;
    bool m_chaveTexto = false;
    QString m_comando;
    QString m_sepCampos = QStringLiteral(";");
    QString m_sepRegistros = QStringLiteral(",");
    TCamposColumns m_colunas;
    int m_indice = 0;
    QString m_campoChave;
    QString m_campoDescricao;
    bool m_soPesquisa = false;
    int m_largura = 411;
    QString m_camposOrdenacao;
    int m_funcao = 0;
    int m_usuario = 0;
    int m_idioma = 1;
    QString m_tecnologia;
    QString m_bancoDados;
    QString m_selecionados;
    QString m_descSelecionados;
    QStringList m_lista;
    TSQLDataSet *sdsAux = nullptr;
    TClientDataSet *cdsSelRegistro = nullptr;
    TDSProviderConnection *m_remoteServer = nullptr;
    TdmConexaoServerClient *fConexaoSC = nullptr;
};

} // namespace ombrexa
