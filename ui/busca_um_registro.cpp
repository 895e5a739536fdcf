/*
 * Lets the user pick records from a database search. The caller first sets the flags and calls
 * CriaCampos and CriaCamposDetalhe to define the columns and their SQL sources, then CriaIndice,
 * which creates the datasets and composes SQL_Busca. On show, FormShow arranges the panels for the
 * mode and either searches at once or waits for typed text. ExecutaBusca runs the query through
 * dmConexao and copies the rows into cdsConsRegistro through the "name;sqlfield" entries of
 * LstCampos. The detail dataset then keeps only the current row's details, the rest held aside in
 * m_detalhesOcultos. With EscolhaSelecao the picked rows are copied into cdsSelecionado, and with
 * SelecaoMultipla a boolean "Sel" column is ticked instead. FinalizaSelecao closes the datasets
 * and clears the field lists.
 */
#include "ui/busca_um_registro.h"

#include "app/dm_conexao.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "ui/dataset_model.h"
#include "ui/find_registro.h"
#include "ui/grid_tav.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace ombrexa {

namespace {

QPushButton *Botao(const QString &nome, const QString &texto, QWidget *pai, QLayout *layout)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    layout->addWidget(b);
    return b;
}

// Every grid of the dialog is made with the same settings; only the name differs.
TcxDBGridTAV *Grade(const QString &nome, QWidget *pai)
{
    auto *g = new TcxDBGridTAV(pai);
    g->setObjectName(nome);
    g->SetUsuario(0);
    g->SetContador(0);
    g->SetIdioma(1);
    return g;
}

// An open dataset is left untouched, so definitions added after it was created only take effect
// once it has been closed. Change logging is turned off on each new dataset.
void Recria(TClientDataSet &cds, const QVector<TFieldDef> &defs)
{
    if (cds.Active())
        return;
    cds.DefineCampos(defs);
    cds.CreateDataSet();
    cds.SetLogChanges(false);
}

} // namespace

// The three datasets are children of the dialog and are destroyed with it.
TfrmBuscaUmRegistro::TfrmBuscaUmRegistro(QWidget *parent)
    : QDialog(parent), cdsConsRegistro(new TClientDataSet(this)), cdsConsDetalhe(new TClientDataSet(this)),
      cdsSelecionado(new TClientDataSet(this))
{
    setObjectName(QStringLiteral("frmBuscaUmRegistro"));
    setWindowTitle(QStringLiteral("Selecione um registro"));
    resize(631, 623);
    cdsConsRegistro->setObjectName(QStringLiteral("cdsConsRegistro"));
    cdsConsDetalhe->setObjectName(QStringLiteral("cdsConsDetalhe"));
    cdsSelecionado->setObjectName(QStringLiteral("cdsSelecionado"));
    auto *layout = new QVBoxLayout(this);

    pnlSELECAO = new QWidget(this);
    pnlSELECAO->setObjectName(QStringLiteral("pnlSELECAO"));
    auto *linhaBusca = new QHBoxLayout(pnlSELECAO);
    auto *rotulo = new QLabel(QStringLiteral("Seleciona"), pnlSELECAO);
    rotulo->setObjectName(QStringLiteral("lblCampoBusca"));
    edtSeleciona = new QLineEdit(pnlSELECAO);
    edtSeleciona->setObjectName(QStringLiteral("edtSeleciona"));
    SpdBuscaCli = new QToolButton(pnlSELECAO);
    SpdBuscaCli->setObjectName(QStringLiteral("SpdBuscaCli"));
    SpdBuscaCli->setToolTip(QStringLiteral("Selecionar cliente através do filtro"));
    // Stays disabled until the search text holds something other than blanks (see the textChanged
    // connection below).
    SpdBuscaCli->setEnabled(false);
    linhaBusca->addWidget(rotulo);
    linhaBusca->addWidget(edtSeleciona);
    linhaBusca->addWidget(SpdBuscaCli);
    pnlSELECAO->setVisible(false);
    layout->addWidget(pnlSELECAO);

    cxdbgrdtavConsulta = Grade(QStringLiteral("cxdbgrdtavConsulta"), this);
    cxdbgrdtavConsulta->SetPainelBuscaVisivel(true);
    // This "Sel" column is always column 0. FormShow hides it and makes it read-only unless
    // SelecaoMultipla is set.
    cxdbgrdtavConsulta->AdicionaColuna({QStringLiteral("columnCheck"), QStringLiteral("Sel"), QStringLiteral("Sel."),
                                        QString(), false});
    cxdbgrdtavConsulta->SetDataSet(cdsConsRegistro);
    layout->addWidget(cxdbgrdtavConsulta, 1);

    PanelBotoes = new QWidget(this);
    PanelBotoes->setObjectName(QStringLiteral("PanelBotoes"));
    pnlButtons = new QWidget(PanelBotoes);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *linhaBotoes = new QHBoxLayout(pnlButtons);
    btnSelecionar = Botao(QStringLiteral("btnSelecionar"), QStringLiteral("Seleciona"), pnlButtons, linhaBotoes);
    btnRemover = Botao(QStringLiteral("btnRemover"), QStringLiteral("Remove"), pnlButtons, linhaBotoes);
    btnSelTodos = Botao(QStringLiteral("btnSelTodos"), QStringLiteral("Seleciona Todos"), pnlButtons, linhaBotoes);
    BitBtn2 = Botao(QStringLiteral("BitBtn2"), QStringLiteral("Remove Todos"), pnlButtons, linhaBotoes);
    // Enabled by MostraBusca only once a search has left rows in cdsConsRegistro.
    btnSelecionar->setEnabled(false);
    btnSelTodos->setEnabled(false);
    PanelBotoes->setMinimumHeight(40);
    layout->addWidget(PanelBotoes);

    pnlDetalhe = new QWidget(this);
    pnlDetalhe->setObjectName(QStringLiteral("pnlDetalhe"));
    (new QVBoxLayout(pnlDetalhe))->addWidget(cxdbgrdtavDetalhe = Grade(QStringLiteral("cxdbgrdtavDetalhe"), pnlDetalhe));
    cxdbgrdtavDetalhe->SetDataSet(cdsConsDetalhe);
    pnlDetalhe->setVisible(false);
    layout->addWidget(pnlDetalhe, 1);
    pnlSelecionado = new QWidget(this);
    pnlSelecionado->setObjectName(QStringLiteral("pnlSelecionado"));
    (new QVBoxLayout(pnlSelecionado))
        ->addWidget(cxdbgrdtavSelecionado = Grade(QStringLiteral("cxdbgrdtavSelecionado"), pnlSelecionado));
    cxdbgrdtavSelecionado->SetDataSet(cdsSelecionado);
    pnlSelecionado->setVisible(false);
    layout->addWidget(pnlSelecionado, 1);

    auto *pnlProcura = new QWidget(this);
    pnlProcura->setObjectName(QStringLiteral("pnlProcura"));
    auto *linhaProcura = new QHBoxLayout(pnlProcura);
    btnMarcaTodos = Botao(QStringLiteral("btnMarcaTodos"), QStringLiteral("&Todos"), pnlProcura, linhaProcura);
    btnMarcaTodos->setToolTip(QStringLiteral("Marca Todos os Itens"));
    btnNenhum = Botao(QStringLiteral("btnNenhum"), QStringLiteral("&Nenhum"), pnlProcura, linhaProcura);
    btnNenhum->setToolTip(QStringLiteral("Desmarca Todos os Itens"));
    linhaProcura->addStretch();
    btnOK = Botao(QStringLiteral("btnOK"), QStringLiteral("OK"), pnlProcura, linhaProcura);
    btnCancelar = Botao(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"), pnlProcura, linhaProcura);
    layout->addWidget(pnlProcura);
    barMsg = new QStatusBar(this);
    barMsg->setObjectName(QStringLiteral("barMsg"));
    layout->addWidget(barMsg);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { btnMarcaTodosClick(); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { btnNenhumClick(); });
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
    connect(btnSelTodos, &QPushButton::clicked, this, [this] { btnSelTodosClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(SpdBuscaCli, &QToolButton::clicked, this, [this] { Busca(); });
    connect(edtSeleciona, &QLineEdit::textChanged, this,
            [this] { SpdBuscaCli->setEnabled(!edtSeleciona->text().trimmed().isEmpty()); });
    // Lets eventFilter catch Enter in the search text.
    edtSeleciona->installEventFilter(this);
    // Moving through the result re-filters the detail rows for the new current row.
    cdsConsRegistro->AfterScroll = [this](TDataSet &) { cdsConsRegistroAfterScroll(); };
    for (int c = 0; c < cxdbgrdtavConsulta->Modelo()->columnCount(); ++c)
        LstNomeCol << cxdbgrdtavConsulta->Modelo()->headerData(c, Qt::Horizontal).toString();
}

// The datasets are children and outlive this body, so the hook is cleared to keep their teardown
// from calling back into a dialog already being destroyed.
TfrmBuscaUmRegistro::~TfrmBuscaUmRegistro() { cdsConsRegistro->AfterScroll = nullptr; }

void TfrmBuscaUmRegistro::CriaCampos(const QString &TNome, TFieldType TTipo, int TTamanho, const QString &TCampoSQL)
{
    // SelecaoMultipla and EscolhaSelecao must be set before the first call. Only that call, with
    // no definitions yet, prepends the boolean "Sel" field that backs the grid's column 0.
    if (SelecaoMultipla && !EscolhaSelecao && m_defs.isEmpty())
        m_defs.append({QStringLiteral("Sel"), TFieldType::ftBoolean, 0});
    m_defs.append({TNome, TTipo, TTamanho});
    if (EscolhaSelecao)
        cxdbgrdtavSelecionado->AdicionaColuna({TNome, TNome, TNome, QString(), true}, iColunaSelecao++);
    // iColuna is incremented before use, so consultation columns follow the "Sel" column. The
    // selection grid uses iColunaSelecao and then increments it.
    cxdbgrdtavConsulta->AdicionaColuna({TNome, TNome, TNome, QString(), true}, ++iColuna);
    // Only fields given an SQL source enter LstCampos. For example, ("Codigo", …, "C.COD") adds
    // "Codigo;C.COD". A field without one stays empty after a search, and btnSelecionarClick does
    // not copy it either.
    if (!TCampoSQL.isEmpty())
        LstCampos << TNome + u';' + TCampoSQL;
}

void TfrmBuscaUmRegistro::CriaCamposDetalhe(const QString &TNome, TFieldType TTipo, int TTamanho,
                                            const QString &TCampoSQL)
{
    m_defsDetalhe.append({TNome, TTipo, TTamanho});
    cxdbgrdtavDetalhe->AdicionaColuna({TNome, TNome, TNome, QString(), true}, iColunaDetalhe++);
    if (!TCampoSQL.isEmpty())
        LstCamposDetalhe << TNome + u';' + TCampoSQL;
}

void TfrmBuscaUmRegistro::CriaDataSet()
{
    Recria(*cdsConsRegistro, m_defs);
    if (TemDetalhes) {
        // Rows held aside belong to the dataset's previous contents, so they are dropped whenever
        // the detail dataset is being recreated.
        if (!cdsConsDetalhe->Active())
            m_detalhesOcultos.clear();
        Recria(*cdsConsDetalhe, m_defsDetalhe);
    }
    if (EscolhaSelecao)
        Recria(*cdsSelecionado, m_defs);
    ListaCamposChave.clear();
    SelecaoString.clear();
}

// Calls CriaDataSet itself, so every CriaCampos call must come before it. The "Primario" index is
// unique on the consultation and selection datasets; the detail dataset is only ordered by the
// same fields.
void TfrmBuscaUmRegistro::CriaIndice(const QString &TIndice)
{
    CriaDataSet();
    cdsConsRegistro->AddIndex(QStringLiteral("Primario"), TIndice, true);
    if (TemDetalhes)
        cdsConsDetalhe->SetIndexFieldNames(TIndice);
    if (EscolhaSelecao)
        cdsSelecionado->AddIndex(QStringLiteral("Primario"), TIndice, true);
    // Example: with no LinhaJOIN and CampoBUSCA "NOME", the statement becomes LinhaSELECT + "
    // WHERE NOME LIKE '%s'" + LinhaORDEM. A non-empty LinhaJOIN gets "   AND " instead of " WHERE
    // ".
    if (!LinhaSELECT.isEmpty()) {
        SQL_Busca = LinhaSELECT + LinhaJOIN;
        if (!CampoBUSCA.isEmpty())
            SQL_Busca += (LinhaJOIN.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ")) + CampoBUSCA +
                         QStringLiteral(" LIKE '%s'");
        SQL_Busca += LinhaORDEM;
    }
    // vIndice is the key that btnSelecionarClick uses to avoid duplicate picks.
    vIndice = TIndice;
}

void TfrmBuscaUmRegistro::FinalizaSelecao()
{
    cdsConsRegistro->Close();
    cdsConsDetalhe->Close();
    cdsSelecionado->Close();
    // m_defs and m_defsDetalhe are not cleared here.
    LstNomeCol.clear();
    LstCampos.clear();
    LstCamposDetalhe.clear();
}

void TfrmBuscaUmRegistro::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    FormShow();
}

// Runs on every show. The "Sel" column 0 is editable only in multiple selection; every other
// column is read-only.
void TfrmBuscaUmRegistro::FormShow()
{
    TDataSetModel *m = cxdbgrdtavConsulta->Modelo();
    LstNomeCol.clear();
    for (int c = 0; c < m->columnCount(); ++c) {
        LstNomeCol << m->headerData(c, Qt::Horizontal).toString();
        m->SetSomenteLeitura(c, !(SelecaoMultipla && c == 0));
    }
    // A typed search turns multiple selection off for this and later shows.
    if (!CampoBUSCA.isEmpty())
        SelecaoMultipla = false;
    btnMarcaTodos->setVisible(SelecaoMultipla);
    btnNenhum->setVisible(SelecaoMultipla);
    // In multiple selection the ticks in column 0 replace the pick and remove buttons.
    PanelBotoes->setVisible(!SelecaoMultipla);
    cxdbgrdtavConsulta->View()->setColumnHidden(0, !SelecaoMultipla);
    if (TemDetalhes) {
        pnlSelecionado->setVisible(false);
        pnlDetalhe->setVisible(true);
    }
    // Without LinhaSELECT nothing is queried, and the datasets show whatever the caller filled in.
    // With a search field the user must type first; without one, the search runs right away.
    if (!LinhaSELECT.isEmpty()) {
        if (!CampoBUSCA.isEmpty()) {
            pnlSELECAO->setVisible(true);
            edtSeleciona->setFocus();
        } else {
            Busca();
        }
    }
    if (EscolhaSelecao) {
        pnlDetalhe->setVisible(false);
        pnlSelecionado->setVisible(true);
        // 441 fits the four buttons, and 210 fits the two left when selecting all is not allowed.
        // The row is then centred in PanelBotoes.
        pnlButtons->resize(PermiteSelTodos ? 441 : 210, pnlButtons->height());
        pnlButtons->move((PanelBotoes->width() - pnlButtons->width()) / 2, 0);
        btnSelTodos->setVisible(PermiteSelTodos);
        BitBtn2->setVisible(PermiteSelTodos);
    }
    // Gives every null "Sel" the value false, so each check box starts with a definite value.
    if (SelecaoMultipla && cdsConsRegistro->Active() && cdsConsRegistro->FindField(QStringLiteral("Sel"))) {
        TField *sel = cdsConsRegistro->FieldByName(QStringLiteral("Sel"));
        for (cdsConsRegistro->First(); !cdsConsRegistro->Eof(); cdsConsRegistro->Next())
            if (sel->IsNull()) {
                cdsConsRegistro->Edit();
                sel->SetValue(false);
                cdsConsRegistro->Post();
            }
    }
    if (cdsConsRegistro->Active())
        cdsConsRegistro->First();
    cxdbgrdtavConsulta->Atualiza();
    cxdbgrdtavDetalhe->Atualiza();
    cxdbgrdtavSelecionado->Atualiza();
}

bool TfrmBuscaUmRegistro::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == edtSeleciona && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        // The key is consumed so that Enter only searches and the dialog's default button does not
        // also react to it.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && edtSeleciona->hasFocus() &&
            !edtSeleciona->text().trimmed().isEmpty() && pnlSELECAO->isVisible()) {
            Busca();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Each mapa entry reads "destination;source": section 0 names the field in destino, and everything
// after the first ";" names the field in origem. Every source row becomes one appended and posted
// row.
void TfrmBuscaUmRegistro::CopiaLinhas(TClientDataSet &origem, TClientDataSet &destino, const QStringList &mapa)
{
    for (origem.First(); !origem.Eof(); origem.Next()) {
        destino.Append();
        for (const QString &entrada : mapa)
            destino.FieldByName(entrada.section(u';', 0, 0))->SetValue(origem.FieldByName(entrada.section(u';', 1))->Value());
        // Only for the consultation dataset in multiple selection: rows whose
        // NomeCampoSelecionados value is listed in CamposSelecionados start ticked.
        if (&destino == cdsConsRegistro && SelecaoMultipla && !NomeCampoSelecionados.isEmpty() &&
            !CamposSelecionados.isEmpty()) {
            const TField *nome = origem.FindField(NomeCampoSelecionados);
            if (nome && CamposSelecionados.contains(nome->AsString()))
                destino.FieldByName(QStringLiteral("Sel"))->SetValue(true);
        }
        destino.Post();
    }
}

void TfrmBuscaUmRegistro::Busca()
{
    // A statement that fails (a search text the database refuses, a table it lacks) is shown like any error of
    // the program, and the form stays open for another search.
    try {
        SpdBuscaCliClick();
    } catch (const Exception &e) {
        Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
    }
}

// The grids are disabled while the query runs. MostraBusca re-enables them on both paths, and the
// rethrow lets Busca report the error.
void TfrmBuscaUmRegistro::SpdBuscaCliClick()
{
    cxdbgrdtavConsulta->setEnabled(false);
    cxdbgrdtavDetalhe->setEnabled(false);
    try {
        ExecutaBusca();
    } catch (...) {
        MostraBusca();
        throw;
    }
    MostraBusca();
}

// The grids and the picking buttons show what the datasets hold after the search, also when it failed halfway
// (the previous rows are gone by then).
void TfrmBuscaUmRegistro::MostraBusca()
{
    cxdbgrdtavConsulta->setEnabled(true);
    cxdbgrdtavDetalhe->setEnabled(true);
    const bool temLinhas = cdsConsRegistro->Active() && !cdsConsRegistro->IsEmpty();
    btnSelecionar->setEnabled(temLinhas);
    btnSelTodos->setEnabled(temLinhas);
    cxdbgrdtavConsulta->Atualiza();
    cxdbgrdtavDetalhe->Atualiza();
}

void TfrmBuscaUmRegistro::ExecutaBusca()
{
    // Closing and recreating empties both datasets before the query, so a failed search leaves
    // them empty.
    cdsConsRegistro->Close();
    cdsConsDetalhe->Close();
    CriaDataSet();
    // The typed text is a bound value; "%s" only marks where it goes.
    QString sql = SQL_Busca;
    QVariantList parametros;
    // Example: typing "SIL" binds "SIL%", so LIKE matches values that begin with the typed text.
    if (sql.contains(QLatin1String("'%s'"))) {
        sql.replace(QLatin1String("'%s'"), QLatin1String("?"));
        parametros << edtSeleciona->text() + u'%';
    }
    TClientDataSet *resultado = nullptr;
    if (!dmConexao || !dmConexao->RetornaDataset(resultado, sql, QString(), QString(), parametros))
        throw EDatabaseError(dmConexao ? dmConexao->GetMensagemErro() : QStringLiteral("Sem conexão"));
    // The result dataset is freed on every way out of this method, throws included.
    std::unique_ptr<TClientDataSet> dono(resultado);
    // An empty result only warns; the datasets stay empty and the picking buttons are disabled.
    if (resultado->IsEmpty()) {
        MostraBusca();
        Dialogos().Mensagem(QString(), QStringLiteral("Nenhum registro foi encontrado para as opções informadas."),
                            TMsgDlgType::mtWarning, mbOK, mbOK);
        return;
    }
    CopiaLinhas(*resultado, *cdsConsRegistro, LstCampos);
    cdsConsRegistro->First();
    // The detail query takes no parameters and brings every detail row at once.
    // cdsConsRegistroAfterScroll then narrows them to the current row.
    if (TemDetalhes && !LinhaSELECT_Detalhe.isEmpty()) {
        TClientDataSet *detalhe = nullptr;
        if (!dmConexao->RetornaDataset(detalhe, LinhaSELECT_Detalhe))
            throw EDatabaseError(dmConexao->GetMensagemErro());
        std::unique_ptr<TClientDataSet> donoDetalhe(detalhe);
        CopiaLinhas(*detalhe, *cdsConsDetalhe, LstCamposDetalhe);
    }
    // Applies the first row's filter, since First above may run before any detail rows exist.
    cdsConsRegistroAfterScroll();
}

// Builds "field = value" terms joined by " AND " for the CamposChave fields of the current row, in
// field-definition order. Only integer fields go unquoted. For example, COD (integer 5) and SERIE
// ("A") give "COD = 5 AND SERIE = 'A'". The result is empty when there are no rows.
QString TfrmBuscaUmRegistro::FiltroDetalhe() const
{
    QString filtro;
    if (!cdsConsRegistro->Active() || cdsConsRegistro->IsEmpty())
        return filtro;
    const QStringList chaves = CamposChave.split(u';', Qt::SkipEmptyParts);
    for (const TFieldDef &d : cdsConsRegistro->FieldDefs()) {
        if (!chaves.contains(d.nome))
            continue;
        if (!filtro.isEmpty())
            filtro += QStringLiteral(" AND ");
        const QString valor = cdsConsRegistro->FieldByName(d.nome)->AsString();
        filtro += d.nome + QStringLiteral(" = ") +
                  (d.tipo == TFieldType::ftInteger ? valor : u'\'' + valor + u'\'');
    }
    return filtro;
}

void TfrmBuscaUmRegistro::cdsConsRegistroAfterScroll()
{
    // Key fields count only if the detail dataset has a field of the same name. If none qualify,
    // all_of over an empty list passes every detail row.
    if (!TemDetalhes || !cdsConsDetalhe->Active() || !cdsConsRegistro->Active() || cdsConsRegistro->IsEmpty())
        return;
    // The key fields of the row and their place among the detail fields (the keys of FiltroDetalhe).
    QVector<QPair<int, QString>> chaves;
    const QStringList nomes = CamposChave.split(u';', Qt::SkipEmptyParts);
    for (const TFieldDef &d : cdsConsRegistro->FieldDefs())
        if (const TField *detalhe = cdsConsDetalhe->FindField(d.nome); detalhe && nomes.contains(d.nome))
            chaves.append({detalhe->Index(), cdsConsRegistro->FieldByName(d.nome)->AsString()});
    auto passa = [&](const QVector<QVariant> &linha) {
        return std::all_of(chaves.begin(), chaves.end(),
                           [&](const auto &k) { return linha.value(k.first).toString() == k.second; });
    };
    // The detail dataset holds only the rows of the current row; the others wait aside for their row.
    QVector<QVector<QVariant>> todas = std::exchange(m_detalhesOcultos, {});
    // Settles any pending edit before the rows are deleted and appended.
    cdsConsDetalhe->CheckBrowseMode();
    // Delete moves the cursor to the next row, so Next is called only when a row is kept.
    for (cdsConsDetalhe->First(); !cdsConsDetalhe->Eof();) {
        QVector<QVariant> linha;
        for (int i = 0; i < cdsConsDetalhe->FieldCount(); ++i)
            linha << cdsConsDetalhe->Fields(i)->Value();
        if (passa(linha)) {
            cdsConsDetalhe->Next();
            continue;
        }
        m_detalhesOcultos << linha;
        cdsConsDetalhe->Delete();
    }
    // The rows taken from the stash are either brought back for this row or put aside again, so no
    // detail row is ever lost between scrolls.
    for (const QVector<QVariant> &linha : todas) {
        if (!passa(linha)) {
            m_detalhesOcultos << linha;
            continue;
        }
        cdsConsDetalhe->Append();
        for (int i = 0; i < cdsConsDetalhe->FieldCount(); ++i)
            cdsConsDetalhe->Fields(i)->SetValue(linha.value(i));
        cdsConsDetalhe->Post();
    }
    cdsConsDetalhe->First();
    cxdbgrdtavDetalhe->Atualiza();
}

// Copies the current consultation row into the selection. A row whose vIndice key is already there
// is skipped; an empty key skips that check, and duplicates are then possible.
void TfrmBuscaUmRegistro::btnSelecionarClick()
{
    if (!cdsConsRegistro->Active() || cdsConsRegistro->IsEmpty() || !cdsSelecionado->Active())
        return;
    QVariantList chave;
    for (const QString &c : vIndice.split(u';', Qt::SkipEmptyParts))
        chave << cdsConsRegistro->FieldByName(c)->Value();
    const int linha = cdsConsRegistro->RecNo();
    if (!chave.isEmpty() && cdsSelecionado->Locate(vIndice, chave))
        return;
    cdsSelecionado->Append();
    for (const QString &entrada : LstCampos) {
        const QString nome = entrada.section(u';', 0, 0);
        cdsSelecionado->FieldByName(nome)->SetValue(cdsConsRegistro->FieldByName(nome)->Value());
    }
    cdsSelecionado->Post();
    // Puts the consultation cursor back on the row that was picked.
    cdsConsRegistro->SetRecNo(linha);
    cxdbgrdtavSelecionado->Atualiza();
}

void TfrmBuscaUmRegistro::btnSelTodosClick()
{
    const int linhas = cdsConsRegistro->RecordCount();
    // Over 99 rows the user must confirm, with No as the default answer.
    if (linhas > 99 &&
        Dialogos().Mensagem(QString(),
                            QStringLiteral("A Consulta atual tem %1 registros. Selecionar todos eles é uma operação que "
                                           "pode ser demorada.\r\nContinuar mesmo assim?")
                                .arg(linhas),
                            TMsgDlgType::mtWarning, mbYesNo, mbNo) != mrYes)
        return;
    // Picking visits every row by number through btnSelecionarClick, so rows already selected are
    // skipped. Processing events between rows keeps the window responsive on long results.
    for (int i = 1; i <= linhas; ++i) {
        cdsConsRegistro->SetRecNo(i);
        btnSelecionarClick();
        QApplication::processEvents();
    }
}

void TfrmBuscaUmRegistro::btnRemoverClick()
{
    // Removes only the selection's current row.
    if (cdsSelecionado->Active() && !cdsSelecionado->IsEmpty())
        cdsSelecionado->Delete();
    cxdbgrdtavSelecionado->Atualiza();
}

void TfrmBuscaUmRegistro::BitBtn2Click()
{
    if (!cdsSelecionado->Active())
        return;
    // Deletes from the first row until the dataset is empty.
    while (!cdsSelecionado->IsEmpty()) {
        cdsSelecionado->First();
        cdsSelecionado->Delete();
    }
    cxdbgrdtavSelecionado->Atualiza();
}

void TfrmBuscaUmRegistro::btnMarcaTodosClick() { MarcaSelecao(*cxdbgrdtavConsulta, *cdsConsRegistro, true, true); }
// Unmarking without a find text also walks from the last row back.
void TfrmBuscaUmRegistro::btnNenhumClick() { MarcaSelecao(*cxdbgrdtavConsulta, *cdsConsRegistro, false, true); }

} // namespace ombrexa
