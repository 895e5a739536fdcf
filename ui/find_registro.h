#pragma once

#include "platform/db/campo.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QStatusBar;

namespace ombrexa {

class TDSProviderConnection;

class TClientDataSet;
class TcxDBGridTAV;
class TSQLDataSet;

// The current menu entry of the process (0 until something sets it); the inactive-record rule asks the menu
// table whether that entry is a maintenance screen.
int MenuAtual();
void DefineMenuAtual(int menu);

// Sets "Sel" of the rows passing the grid's find text, or of every row (from the last back when doFim) when no
// text is typed; the cursor ends on the first row.
void MarcaSelecao(TcxDBGridTAV &grid, TClientDataSet &cds, bool valor, bool doFim);

// The modal form in which the record selection and the code look-up show the rows of their SELECT. The caller
// builds grid columns and fields, creates the dataset, inserts the rows, sets the order, shows the form and reads
// the rows: with multiple choice those whose "Sel" is true, with single choice the current one.
//   form.SelecaoMultipla = true;
//   form.CriaCamposGrid("Nome", 0); form.CriaCampos("Nome", TFieldType::ftString, 40, QString());
//   form.CriaDataSet(); ...insert rows in form.cdsConsRegistro...; form.exec(); ...; form.FinalizaSelecao();
class TfrmFindRegistro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFindRegistro(QWidget *parent = nullptr);
    ~TfrmFindRegistro() override;

    TcxDBGridTAV *cxdbgrdtavConsulta;
    QPushButton *btnMarcaTodos;
    QPushButton *btnNenhum;
    QPushButton *btnOK;
    QPushButton *btnCancelar;
    QStatusBar *barMsg;
    TClientDataSet *cdsConsRegistro;
    TSQLDataSet *sdsBuscaInativo;
    // The metadata dataset of the multi-tier mode, read through RemoteServer's provider "dspBuscaInativo".
    TClientDataSet *cdsBuscaInativo;
    TDSProviderConnection *RemoteServer = nullptr;

    bool SelecaoMultipla = false;
    bool EscolhaSelecao = false;
    bool VAbrirOrdenada = false;
    QString Tecnologia = QStringLiteral("CLIENTSERVER");
    QString BancoDados;
    QStringList LstCampos;
    QStringList LstCamposDetalhe;
    QStringList LstNomeCol;
    QStringList ListaCamposChave;
    QString SelecaoString;
    QString vIndice;

    // A view column after the check column, bound to the field named like the title without accents.
    void CriaCamposGrid(const QString &TituloCampo, int Index);
    // A field definition ("Sel" first with multiple choice); every column but the check column is read-only.
    void CriaCampos(const QString &TNome, TFieldType TTipo, int TTamanho, const QString &TCampoSQL);
    void CriaDataSet();
    void CriaIndice(const QString &TIndice);
    void FinalizaSelecao();
    // Marks the rows named in a text such as "1,3" or "'A'.'X','B'.'Y'" (key parts joined by ".").
    void SelecionaRegistros(const QString &RegSelecionados);
    // The statement with the inactive-record condition when the current screen is a maintenance screen.
    // Database errors reach the caller.
    QString VerificaColunaInativo(const QString &pCommandText);
    bool VerificaTipoTelaManutencao();

    // Where the code edit's form of the rule differs from the find form's.
    struct VarianteInativo {
        int limiteTabelas = 20;       // tables of the FROM list looked at; 0 means all
        bool aceitaInterbase = false; // "INTERBASE" also picks the Firebird metadata query
        QString juncao = QStringLiteral(" AND (");
        bool tudoMaiusculo = false;   // the whole statement comes back upper-cased, its literals too
    };
    // The rewrite alone, without the screen check; the caller decided the screen asks for it.
    QString ReescreveColunaInativo(const QString &pCommandText, const VarianteInativo &variante);
    // One bound-value query on the metadata dataset of the mode (multi-tier through pProvedor); true with the
    // first column of the first row in *primeiro when a row came back.
    bool ConsultaMetadados(const QString &sql, const QVariant &valor, QString *primeiro = nullptr,
                           const QString &pProvedor = QString());

    void btnMarcaTodosClick();
    void btnNenhumClick();
    void FormShow();
    // The declared widths count characters of the body's font; a title (in the header's font) or a value longer
    // than that widens its column. The columns stay within the window: what they lack is taken from the widest one
    // (a name or description), never below its title.
    void AjustaColunas();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void MarcaTodos(bool valor);

    QVector<TFieldDef> m_defs;
    bool m_temDefinicoes = false;
};

} // namespace ombrexa
