/*
 * The compose dialog for internal messages and its recipient picker. TfrmNovaMensagem takes
 * comma-separated logins in upper case, a subject of at most 40 characters and a body of at most
 * 2000; Enviar checks the three fields, resolves each login against cdsUsuarioConUsuLog into a
 * user code and writes one row per distinct recipient into cdsMensagemEnv through
 * EnviaEmUmaGravacao, accepting only when every row is stored. Para opens TfrmSelUsuario, which
 * filters cdsUsuarioCon with a predicate chosen by its radio buttons and lists logins with check
 * boxes; its checked logins come back in lstUsuarios. Abrir and Salvar load or save the body as a
 * text file through replaceable file-choice functions.
 */
#include "app/telas/frm_nova_mensagem.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/execucao_modal.h"
#include "data/dm_geral.h"
#include "data/dm_geral_bd.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "util/cp1252.h"
#include "util/listas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>
#include <memory>

namespace ombrexa {

namespace {

// Limits in characters, enforced by the subject's max length and by the body's text-changed
// handler.
constexpr int kTamanhoAssunto = 40;
constexpr int kTamanhoMensagem = 2000;

// With auto-default off, Enter in a field presses none of these buttons; only an explicit
// setDefault, as the picker's OK, reacts to it.
QPushButton *Botao(QWidget *pai, const char *nome, const QString &texto, const QString &dica = QString())
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setAutoDefault(false);
    return b;
}

// Throws when the general module is missing; a closed dataset is opened and left open for later
// calls.
TClientDataSet *DataSetGeral(const char *nome)
{
    if (!dmGeral)
        throw Exception(QStringLiteral("O módulo de dados geral não foi criado."));
    TClientDataSet *cds = dmGeral->Cds(QString::fromLatin1(nome));
    if (!cds->Active())
        cds->Open();
    return cds;
}

// Returns an empty string when the user cancels. Open mode accepts only an existing file; in save
// mode a name typed without a suffix gets the given extension.
QString ArquivoPorDialogo(QWidget *pai, const QString &titulo, const QString &extensao, bool salvar)
{
    QFileDialog dialogo(pai, titulo);
    dialogo.setDefaultSuffix(extensao);
    dialogo.setNameFilter(QStringLiteral("*.") + extensao);
    dialogo.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!salvar)
        dialogo.setFileMode(QFileDialog::ExistingFile);
    return dialogo.exec() == QDialog::Accepted ? dialogo.selectedFiles().value(0) : QString();
}

// Appends one row per recipient and writes them all in one apply inside one transaction: the dataset's own
// write-at-each-post is held back meanwhile. A refused row sends none; error gets the database's text.
bool EnviaEmUmaGravacao(TClientDataSet &enviadas, const QList<int> &destinos, const QString &assunto,
                        const QString &mensagem, QString &erro)
{
    // Saves the dataset's two handlers on entry and puts them back when the function returns, on
    // success or failure.
    struct Guarda {
        TClientDataSet &ds;
        TDataSet::Evento aposGravar = ds.AfterPost;
        decltype(ds.OnReconcileError) reconcilia = ds.OnReconcileError;
        ~Guarda()
        {
            ds.AfterPost = aposGravar;
            ds.OnReconcileError = reconcilia;
        }
    } guarda{enviadas};
    // Cleared so the posted rows stay pending until the single ApplyUpdates below.
    enviadas.AfterPost = nullptr;
    // Only the first refused row's text is kept; raAbort stops the apply at that row.
    enviadas.OnReconcileError = [&erro](TClientDataSet &, TUpdateKind, const TErroReconcile &e) {
        if (erro.isEmpty())
            erro = e.mensagem;
        return TReconcileAction::raAbort;
    };
    // Without a connection module, or when the transaction cannot start, the rows are still
    // applied, only with no commit or rollback around them.
    const bool transacao = dmConexao && dmConexao->IniciaTransacao();
    int erros = 0;
    try {
        for (int destino : destinos) {
            enviadas.Append();
            enviadas.FieldByName(QStringLiteral("USUARIO_ORIGEM"))->SetValue(Aplicacao()->Usuario());
            enviadas.FieldByName(QStringLiteral("DTA_MENSAGEM"))->SetValue(AgoraLocal());
            enviadas.FieldByName(QStringLiteral("ASSUNTO"))->SetValue(assunto);
            enviadas.FieldByName(QStringLiteral("MENSAGEM"))->SetValue(mensagem);
            enviadas.FieldByName(QStringLiteral("USUARIO_DESTINO"))->SetValue(destino);
            enviadas.FieldByName(QStringLiteral("SITUACAO"))->SetValue(QStringLiteral("N"));
            enviadas.Post();
        }
        // Zero allowed errors: the returned count is the number of rows the database refused.
        erros = enviadas.ApplyUpdates(0);
    } catch (const Exception &e) {
        erros = 1;
        erro = e.Message();
    }
    // A failed commit counts as an error and reports the connection's message.
    if (transacao && erros == 0 && !dmConexao->ComitaTransacao()) {
        erros = 1;
        erro = dmConexao->GetMensagemErro();
    }
    if (erros == 0)
        return true;
    if (transacao)
        dmConexao->RollbackTransacao();
    // Cancel drops a row left half-inserted by an exception inside the loop; CancelUpdates then
    // discards every pending row, so a failed send leaves nothing queued.
    if (enviadas.State() != TDataSetState::dsBrowse)
        enviadas.Cancel();
    enviadas.CancelUpdates();
    return false;
}

} // namespace

// Static function objects; the defaults open a file dialog, and assigning others changes how Abrir
// and Salvar pick a file.
std::function<QString(QWidget *, const QString &, const QString &)> TfrmNovaMensagem::EscolheArquivoAbrir =
    [](QWidget *pai, const QString &titulo, const QString &extensao) {
        return ArquivoPorDialogo(pai, titulo, extensao, false);
    };
std::function<QString(QWidget *, const QString &, const QString &)> TfrmNovaMensagem::EscolheArquivoSalvar =
    [](QWidget *pai, const QString &titulo, const QString &extensao) {
        return ArquivoPorDialogo(pai, titulo, extensao, true);
    };

TfrmNovaMensagem::TfrmNovaMensagem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNovaMensagem"));
    setWindowTitle(QStringLiteral("Nova Mensagem"));
    btnPara = Botao(this, "btnPara", QStringLiteral("&Para"));
    edtPara = new QLineEdit(this);
    edtPara->setObjectName(QStringLiteral("edtPara"));
    // textEdited fires only on user typing, so the setText here does not trigger it again; the
    // cursor is put back because setText moves it to the end.
    connect(edtPara, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int cursor = edtPara->cursorPosition();
        edtPara->setText(texto.toUpper());
        edtPara->setCursorPosition(cursor);
    });
    auto *labAssunto = new QLabel(QStringLiteral("Assunto"), this);
    edtAssunto = new QLineEdit(this);
    edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
    edtAssunto->setMaxLength(kTamanhoAssunto);
    labAssunto->setBuddy(edtAssunto);
    mmoMensagem = new QPlainTextEdit(this);
    mmoMensagem->setObjectName(QStringLiteral("mmoMensagem"));
    mmoMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoMensagem->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Pasting 2100 characters keeps the first 2000 and puts the cursor at the end; setPlainText
    // fires this handler again, which then returns at once because the size is within the limit.
    connect(mmoMensagem, &QPlainTextEdit::textChanged, this, [this]() {
        const QString texto = mmoMensagem->toPlainText();
        if (texto.size() <= kTamanhoMensagem)
            return;
        mmoMensagem->setPlainText(texto.left(kTamanhoMensagem));
        mmoMensagem->moveCursor(QTextCursor::End);
    });
    btnEnviar = Botao(this, "btnEnviar", QStringLiteral("&Enviar"), QStringLiteral("Envia mensagem"));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("&Cancelar"), QStringLiteral("Cancela mensagem"));
    btnAbrir = Botao(this, "btnAbrir", QStringLiteral("&Abrir"), QStringLiteral("Abri arquivo de mensagem"));
    btnSalvar = Botao(this, "btnSalvar", QStringLiteral("&Salvar"), QStringLiteral("Salva mensagem em arquivo"));

    auto *grade = new QGridLayout(this);
    grade->addWidget(btnPara, 0, 0);
    grade->addWidget(edtPara, 0, 1);
    grade->addWidget(labAssunto, 1, 0);
    grade->addWidget(edtAssunto, 1, 1);
    grade->addWidget(mmoMensagem, 2, 0, 1, 2);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {btnEnviar, btnCancelar, btnAbrir, btnSalvar})
        botoes->addWidget(b);
    grade->addLayout(botoes, 3, 0, 1, 2);
    resize(520, 380);
    setFixedSize(size());

    connect(btnPara, &QPushButton::clicked, this, &TfrmNovaMensagem::btnParaClick);
    connect(btnEnviar, &QPushButton::clicked, this, &TfrmNovaMensagem::btnEnviarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAbrir, &QPushButton::clicked, this, &TfrmNovaMensagem::btnAbrirClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmNovaMensagem::btnSalvarClick);
}

void TfrmNovaMensagem::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // New users become known to the recipient check.
    if (dmGeral) {
        TClientDataSet *usuarios = dmGeral->Cds(QStringLiteral("cdsUsuarioConUsuLog"));
        if (usuarios->Active() && !usuarios->IsEmpty()) {
            usuarios->Close();
            usuarios->Open();
        }
    }
    // Focus goes to the recipients when none are filled yet, otherwise straight to the body.
    if (edtPara->text().isEmpty())
        edtPara->setFocus();
    else
        mmoMensagem->setFocus();
}

void TfrmNovaMensagem::Avisa(const QString &texto, QWidget *foco)
{
    Dialogos().Mensagem(QString(), texto, TMsgDlgType::mtWarning, mbOK, mbOK);
    if (foco)
        foco->setFocus();
}

// A value blank after trimming fails: the warning names the field and focus moves to it.
bool TfrmNovaMensagem::Requerido(const QString &valor, const QString &campo, QWidget *foco)
{
    if (!valor.trimmed().isEmpty())
        return true;
    Avisa(QStringLiteral("Campo requerido não informado. [%1]").arg(campo), foco);
    return false;
}

void TfrmNovaMensagem::btnEnviarClick()
{
    // The checks short-circuit, so only the first missing field is reported.
    if (!Requerido(edtPara->text(), QStringLiteral("Para"), edtPara) ||
        !Requerido(edtAssunto->text(), QStringLiteral("Assunto"), edtAssunto) ||
        !Requerido(mmoMensagem->toPlainText(), QStringLiteral("Mensagem"), mmoMensagem))
        return;

    TStringLista logins;
    logins.CarregaDeStringVirgula(edtPara->text());
    TClientDataSet *usuarios = DataSetGeral("cdsUsuarioConUsuLog");
    QList<int> destinos;
    // Any unknown login stops the send before a row is written.
    for (const QString &login : std::as_const(logins)) {
        // Users with negative codes are the system's own and receive no mail.
        if (!usuarios->Locate(QStringLiteral("LOGIN"), {login}) ||
            usuarios->FieldByName(QStringLiteral("USUARIO"))->AsInteger() < 0) {
            Avisa(QStringLiteral("Usuário não encontrado. [%1].").arg(login), edtPara);
            return;
        }
        // A login listed twice gets the message once.
        const int codigo = usuarios->FieldByName(QStringLiteral("USUARIO"))->AsInteger();
        if (!destinos.contains(codigo))
            destinos << codigo;
    }

    // Reopened so rows left from an earlier send are not applied again.
    TClientDataSet *enviadas = dmGeralBD->Cds(QStringLiteral("cdsMensagemEnv"));
    enviadas->Close();
    enviadas->Open();
    QString erro;
    // The body's line breaks are stored as CR LF: "a\nb" becomes "a\r\nb". The subject goes as
    // typed.
    if (!EnviaEmUmaGravacao(*enviadas, destinos, edtAssunto->text(),
                            mmoMensagem->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")), erro)) {
        // On failure the dialog stays open with the text the database gave.
        Dialogos().Mensagem(QString(), erro, TMsgDlgType::mtError, mbOK, mbOK);
        return;
    }
    accept();
}

void TfrmNovaMensagem::btnParaClick()
{
    TfrmSelUsuario sel(this);
    // Cancelling the picker leaves the recipients as they were.
    if (ExecutaModal(sel) != QDialog::Accepted)
        return;
    // Replaces what was typed: checked ANA and BETO give "ANA,BETO", in the list's sorted order.
    edtPara->setText(sel.lstUsuarios.join(QLatin1Char(',')));
    edtAssunto->setFocus();
}

void TfrmNovaMensagem::btnAbrirClick()
{
    const QString arquivo = EscolheArquivoAbrir(this, QStringLiteral("Abrir"), QStringLiteral("txt"));
    if (arquivo.isEmpty())
        return;
    try {
        // A read that throws leaves the body unchanged; a loaded text longer than 2000 characters
        // is cut by the body's handler.
        mmoMensagem->setPlainText(LeLinhasArquivoTexto(arquivo).join(QLatin1Char('\n')));
    } catch (const Exception &e) {
        Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
    }
}

void TfrmNovaMensagem::btnSalvarClick()
{
    const QString arquivo = EscolheArquivoSalvar(this, QStringLiteral("Salvar"), QStringLiteral("txt"));
    if (arquivo.isEmpty())
        return;
    try {
        // Each body line is handed over as one element; how lines end in the file is up to
        // GravaLinhasArquivoTexto.
        GravaLinhasArquivoTexto(arquivo, mmoMensagem->toPlainText().split(QLatin1Char('\n')));
    } catch (const Exception &e) {
        Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
    }
}

// Recipient dialog ----------------------------------------------------------------------------------------------

TfrmSelUsuario::TfrmSelUsuario(QWidget *parent) : QDialog(parent)
{
    // Both combos start disabled and each is enabled only by its radio button; the list sorts
    // logins alphabetically.
    setObjectName(QStringLiteral("frmSelUsuario"));
    setWindowTitle(QStringLiteral("Seleção de Usuários"));
    auto *grupo = new QGroupBox(QStringLiteral("&Exibir Usuários"), this);
    auto radio = [grupo](const char *nome, const QString &texto) {
        auto *r = new QRadioButton(texto, grupo);
        r->setObjectName(QString::fromLatin1(nome));
        return r;
    };
    radTodos = radio("radTodos", QStringLiteral("&Todos"));
    radLogados = radio("radLogados", QStringLiteral("&Logados"));
    radGrupo = radio("radGrupo", QStringLiteral("Do &Grupo"));
    radRevenda = radio("radRevenda", QStringLiteral("Da &Revenda"));
    rbtAcaoCorretiva = radio("rbtAcaoCorretiva", QStringLiteral("Recebem &Ação Corretiva"));
    cbxGrupo = new QComboBox(grupo);
    cbxGrupo->setObjectName(QStringLiteral("cbxGrupo"));
    cbxRevenda = new QComboBox(grupo);
    cbxRevenda->setObjectName(QStringLiteral("cbxRevenda"));
    cbxGrupo->setEnabled(false);
    cbxRevenda->setEnabled(false);
    chkInativos = new QCheckBox(QStringLiteral("Incluir Inativos"), this);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    clbUsuarios = new QListWidget(this);
    clbUsuarios->setObjectName(QStringLiteral("clbUsuarios"));
    clbUsuarios->setSortingEnabled(true);
    btnMarcaTodos = Botao(this, "btnMarcaTodos", QStringLiteral("+"), QStringLiteral("Marca todos"));
    btnDesmarcaTodos = Botao(this, "btnDesmarcaTodos", QStringLiteral("-"), QStringLiteral("Desmarca todos"));
    btnOk = Botao(this, "btnOk", QStringLiteral("OK"));
    btnOk->setDefault(true);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"));

    auto *escolhas = new QGridLayout(grupo);
    escolhas->addWidget(radTodos, 0, 0);
    escolhas->addWidget(radLogados, 1, 0);
    escolhas->addWidget(radGrupo, 2, 0);
    escolhas->addWidget(cbxGrupo, 2, 1);
    escolhas->addWidget(radRevenda, 3, 0);
    escolhas->addWidget(cbxRevenda, 3, 1);
    escolhas->addWidget(rbtAcaoCorretiva, 4, 0, 1, 2);
    auto *marcas = new QHBoxLayout;
    marcas->addWidget(btnMarcaTodos);
    marcas->addWidget(btnDesmarcaTodos);
    marcas->addStretch();
    auto *fim = new QHBoxLayout;
    fim->addStretch();
    fim->addWidget(btnOk);
    fim->addWidget(btnCancelar);
    auto *coluna = new QVBoxLayout(this);
    coluna->addWidget(grupo);
    coluna->addWidget(chkInativos);
    coluna->addWidget(clbUsuarios);
    coluna->addLayout(marcas);
    coluna->addLayout(fim);
    resize(360, 460);
    setFixedSize(size());

    connect(radTodos, &QRadioButton::clicked, this, &TfrmSelUsuario::radTodosClick);
    connect(radLogados, &QRadioButton::clicked, this, &TfrmSelUsuario::radLogadosClick);
    connect(radGrupo, &QRadioButton::clicked, this, &TfrmSelUsuario::radGrupoClick);
    connect(radRevenda, &QRadioButton::clicked, this, &TfrmSelUsuario::radRevendaClick);
    connect(rbtAcaoCorretiva, &QRadioButton::clicked, this, &TfrmSelUsuario::rbtAcaoCorretivaClick);
    connect(chkInativos, &QCheckBox::clicked, this, &TfrmSelUsuario::chkInativosClick);
    // A new group rebuilds the filter with its code; a new branch only refills the list, since
    // PreencheLista reads the branch itself.
    connect(cbxGrupo, &QComboBox::activated, this, [this]() { radGrupoClick(); });
    connect(cbxRevenda, &QComboBox::activated, this, [this]() { PreencheLista(); });
    connect(btnMarcaTodos, &QPushButton::clicked, this, [this]() { Marca(true); });
    connect(btnDesmarcaTodos, &QPushButton::clicked, this, [this]() { Marca(false); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelUsuario::btnOkClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelUsuario::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    // No choice is ticked at first; the list shows what "Todos" shows.
    Escolhe(nullptr, FiltroTodos());
}

namespace {

QString Campo(TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome))->AsString();
}

bool Ativo(TDataSet &ds)
{
    return Campo(ds, "ATIVO") == QLatin1String("S");
}

} // namespace

// Disables each combo but the one passed, so nullptr disables both. The user dataset is reopened
// so fields such as IP match the database now, then the filter is stored and the list rebuilt.
void TfrmSelUsuario::Escolhe(QComboBox *propria, const TFiltro &filtro)
{
    for (QComboBox *c : {cbxGrupo, cbxRevenda})
        if (c != propria)
            c->setEnabled(false);
    TClientDataSet *usuarios = DataSetGeral("cdsUsuarioCon");
    usuarios->Close();
    usuarios->Open();
    m_filtro = filtro;
    PreencheLista();
}

TfrmSelUsuario::TFiltro TfrmSelUsuario::FiltroTodos() const
{
    const bool inativos = chkInativos->isChecked();
    // The checkbox state is captured when the filter is built, which is why chkInativosClick
    // rebuilds the current filter.
    return [inativos](TDataSet &ds) { return inativos || Ativo(ds); };
}

void TfrmSelUsuario::radTodosClick()
{
    radTodos->setChecked(true);
    Escolhe(nullptr, FiltroTodos());
}

void TfrmSelUsuario::radLogadosClick()
{
    radLogados->setChecked(true);
    const bool inativos = chkInativos->isChecked();
    Escolhe(nullptr, [inativos](TDataSet &ds) {
        // A user counts as logged on when IP is not null.
        return (inativos || Ativo(ds)) && !ds.FieldByName(QStringLiteral("IP"))->IsNull();
    });
}

void TfrmSelUsuario::rbtAcaoCorretivaClick()
{
    rbtAcaoCorretiva->setChecked(true);
    const bool inativos = chkInativos->isChecked();
    Escolhe(nullptr, [inativos](TDataSet &ds) {
        return (inativos || Ativo(ds)) && Campo(ds, "RECEBE_ACAO_CORRETIVA") == QLatin1String("S");
    });
}

void TfrmSelUsuario::radGrupoClick()
{
    radGrupo->setChecked(true);
    cbxGrupo->setEnabled(true);
    // Groups load once per dialog. The current group is the logged-on user's; when absent, indexOf
    // gives -1 and nothing is selected.
    if (!m_gruposCarregados) {
        m_gruposCarregados = true;
        TClientDataSet *grupos = DataSetGeral("cdsGrupoCon");
        for (grupos->First(); !grupos->Eof(); grupos->Next()) {
            cbxGrupo->addItem(Campo(*grupos, "DES_GRUPO"));
            m_grupos << grupos->FieldByName(QStringLiteral("GRUPO"))->AsInteger();
        }
        cbxGrupo->setCurrentIndex(static_cast<int>(m_grupos.indexOf(Aplicacao()->GrupoUsu())));
    }
    const bool inativos = chkInativos->isChecked();
    // -1 when nothing is chosen, so only a GRUPO holding -1 would match.
    const int grupo = GrupoEscolhido();
    Escolhe(cbxGrupo, [inativos, grupo](TDataSet &ds) {
        return (inativos || Ativo(ds)) && !ds.FieldByName(QStringLiteral("GRUPO"))->IsNull() &&
               ds.FieldByName(QStringLiteral("GRUPO"))->AsInteger() == grupo;
    });
}

int TfrmSelUsuario::GrupoEscolhido() const
{
    // The first group bearing the chosen description.
    const qsizetype i = cbxGrupo->findText(cbxGrupo->currentText(), Qt::MatchExactly);
    // An index outside the loaded codes also gives -1.
    return i >= 0 && i < m_grupos.size() ? m_grupos[i] : -1;
}

void TfrmSelUsuario::radRevendaClick()
{
    radRevenda->setChecked(true);
    cbxRevenda->setEnabled(true);
    // The branch combo is rebuilt at each click; companies numbered 1000 or above are left out.
    cbxRevenda->clear();
    m_revendas.clear();
    TClientDataSet *revendas = DataSetGeral("cdsRevendaCon");
    int atual = -1;
    for (revendas->First(); !revendas->Eof(); revendas->Next()) {
        const int empresa = revendas->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
        if (empresa >= 1000)
            continue;
        const int revenda = revendas->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
        cbxRevenda->addItem(Campo(*revendas, "NOME_FANTASIA"));
        m_revendas.append({empresa, revenda});
        // Matched on the branch number alone: with branch 2 in companies 1 and 3, the later entry
        // becomes current.
        if (revenda == Aplicacao()->Revenda())
            atual = cbxRevenda->count() - 1;
    }
    cbxRevenda->setCurrentIndex(atual);
    // Accepts every user here; the branch link and the inactive check are applied in
    // PreencheLista.
    Escolhe(cbxRevenda, [](TDataSet &) { return true; });
}

void TfrmSelUsuario::chkInativosClick()
{
    // Reruns the ticked choice so its filter captures the new checkbox state; with none ticked, as
    // right after opening, nothing is rebuilt.
    if (radTodos->isChecked())
        radTodosClick();
    else if (radLogados->isChecked())
        radLogadosClick();
    else if (radGrupo->isChecked())
        radGrupoClick();
    else if (radRevenda->isChecked())
        radRevendaClick();
    else if (rbtAcaoCorretiva->isChecked())
        rbtAcaoCorretivaClick();
}

void TfrmSelUsuario::PreencheLista()
{
    // Clearing the list drops every tick made so far.
    clbUsuarios->clear();
    QSet<QPair<QPair<int, int>, int>> vinculos;
    if (dmConexao) {
        TClientDataSet *cds = nullptr;
        // The links are read again at each fill; without a connection or with a failed query the
        // set stays empty, so a branch choice lists nobody.
        if (dmConexao->RetornaDataset(cds, QStringLiteral("select EMPRESA, REVENDA, USUARIO from GER_USUARIO_REVENDA "
                                                          "order by EMPRESA, REVENDA, USUARIO"))) {
            // The returned dataset is freed here when the function ends.
            const std::unique_ptr<TClientDataSet> linhas(cds);
            for (linhas->First(); !linhas->Eof(); linhas->Next())
                vinculos.insert({{linhas->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                                  linhas->FieldByName(QStringLiteral("REVENDA"))->AsInteger()},
                                 linhas->FieldByName(QStringLiteral("USUARIO"))->AsInteger()});
        }
    }
    // The branch is the first one bearing the chosen name.
    QPair<int, int> revenda{-1, -1};
    if (radRevenda->isChecked()) {
        const int i = cbxRevenda->findText(cbxRevenda->currentText(), Qt::MatchExactly);
        if (i >= 0 && i < m_revendas.size())
            revenda = m_revendas[i];
    }
    TClientDataSet *usuarios = DataSetGeral("cdsUsuarioCon");
    for (usuarios->First(); !usuarios->Eof(); usuarios->Next()) {
        // Negative codes are never listed, whatever the filter.
        if (usuarios->FieldByName(QStringLiteral("USUARIO"))->AsInteger() < 0 || (m_filtro && !m_filtro(*usuarios)))
            continue;
        // Applied besides the filter, so the branch choice, whose filter accepts everyone, still
        // hides inactive users unless the checkbox is ticked.
        if (!chkInativos->isChecked() && !Ativo(*usuarios))
            continue;
        // The key is ((company, branch), user): listed only when GER_USUARIO_REVENDA links that
        // user to the chosen branch.
        if (radRevenda->isChecked() &&
            !vinculos.contains({revenda, usuarios->FieldByName(QStringLiteral("USUARIO"))->AsInteger()}))
            continue;
        // Each login is listed unchecked and checkable.
        auto *item = new QListWidgetItem(Campo(*usuarios, "LOGIN"), clbUsuarios);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmSelUsuario::Marca(bool marcado)
{
    // Acts on every listed login, checked or not.
    for (int i = 0; i < clbUsuarios->count(); ++i)
        clbUsuarios->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

QStringList TfrmSelUsuario::Logins() const
{
    QStringList logins;
    // Returns every listed login, checked or not.
    for (int i = 0; i < clbUsuarios->count(); ++i)
        logins << clbUsuarios->item(i)->text();
    return logins;
}

void TfrmSelUsuario::btnOkClick()
{
    lstUsuarios.clear();
    // Only checked logins, in the list's sorted order, end up in lstUsuarios; none checked still
    // accepts with an empty list.
    for (int i = 0; i < clbUsuarios->count(); ++i)
        if (clbUsuarios->item(i)->checkState() == Qt::Checked)
            lstUsuarios << clbUsuarios->item(i)->text();
    accept();
}

} // namespace ombrexa
