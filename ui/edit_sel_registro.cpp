/*
 * Draws a code edit with a search button and a label that shows the description of the typed code.
 * The rows come from the edit's SQL statement, read directly or through the remote server, and are
 * copied into the auxiliary client dataset. Carrega reads them again only when the statement
 * changes or Close has run, and focus, typing and the button each call it. Typing looks the code
 * up in those rows, and leaving checks it against them, firing OnAfterFind on a match. The button
 * opens a find form filled from the same rows, and m_ajustando mutes EditMudou around the code's
 * own corrections of the text.
 */
#include "ui/edit_sel_registro.h"

#include "app/conexao_datasnap.h"
#include "app/prx_kestor.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"
#include "ui/find_registro.h"
#include "util/texto.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace ombrexa {

namespace {

void MostraErro(const Exception &e) { Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK); }

// The search glyph ("BUSCA"): a magnifying glass drawn in the button face's text colour.
QIcon IconeBusca(const QColor &cor)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(cor, 2));
    pintor.drawEllipse(QRectF(2, 2, 8, 8));
    pintor.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(p);
}

// The find form that starts on the row of the code in the edit (its own showing goes to the first row).
class TFindNoCodigo : public TfrmFindRegistro {
public:
    QString campo;
    QString codigo;

protected:
    // Locate runs after the base handler; with no field or no code, the form stays where the base
    // left it.
    void showEvent(QShowEvent *evento) override
    {
        TfrmFindRegistro::showEvent(evento);
        if (!campo.isEmpty() && !codigo.isEmpty())
            cdsConsRegistro->Locate(campo, {codigo});
    }
};

// Only text fields carry a size into the copied field definitions; the others get 0.
bool EhTexto(TFieldType t) { return t == TFieldType::ftString || t == TFieldType::ftMemo; }

// Shared by every code edit of the process: the screens of a form hold many edits, and all of them ask about the
// same menu entry, so only a change of entry queries the menu table again.
struct TelaManutencaoCache {
    bool valido = false;
    int menu = 0;
    bool manutencao = false;
};
// Process-wide and not tied to one edit; EsqueceTelaManutencao clears it.
TelaManutencaoCache g_telaManutencao;

// Unlike the find form, no technology skips the question: the edit always asks the menu table.
bool TelaManutencao(TfrmFindRegistro &regra)
{
    const int menu = MenuAtual();
    // A hit needs a filled entry for the same menu; any other menu queries again and replaces the
    // single cached entry.
    if (g_telaManutencao.valido && g_telaManutencao.menu == menu)
        return g_telaManutencao.manutencao;
    QString tipo;
    // A failing query caches nothing, so the next load asks again instead of keeping a guess.
    const bool manutencao =
        regra.ConsultaMetadados(QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = ?"), menu, &tipo,
                                QStringLiteral("dspTipoTela")) &&
        tipo.trimmed() == QLatin1String("M");
    g_telaManutencao = {true, menu, manutencao};
    return manutencao;
}

} // namespace

// Empties the cache, so the next load queries the menu table for the current menu.
void TEditSelRegistro::EsqueceTelaManutencao() { g_telaManutencao = TelaManutencaoCache(); }

TfrmFindRegistro::VarianteInativo TEditSelRegistro::RegraInativo()
{
    // The same fixed variant is used for every rewrite of the inactive column.
    TfrmFindRegistro::VarianteInativo v;
    v.limiteTabelas = 0;
    v.aceitaInterbase = true;
    v.juncao = QStringLiteral(" AND ( ");
    v.tudoMaiusculo = true;
    return v;
}

TEditSelRegistro::TEditSelRegistro(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_botao(new QPushButton(this)), m_label(new QLabel(this)),
      m_cdsAux(new TClientDataSet(this))
{
    resize(299, 23);
    m_edit->setObjectName(QStringLiteral("fEditCampo"));
    m_edit->setGeometry(1, 0, 42, 22);
    m_botao->setObjectName(QStringLiteral("fButton"));
    m_botao->setGeometry(45, 0, 23, 22);
    m_botao->setIcon(IconeBusca(m_botao->palette().color(QPalette::ButtonText)));
    m_botao->setToolTip(QStringLiteral("Buscar"));
    // The button never takes focus, so clicking it does not move focus away from the edit and run
    // SaiDoEdit first.
    m_botao->setFocusPolicy(Qt::NoFocus);
    m_label->setObjectName(QStringLiteral("fLabelTexto"));
    m_label->setGeometry(70, 0, 217, 22);
    m_label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Focus given to the picker goes to the edit, whose focus events the filter below turns into
    // Carrega and SaiDoEdit.
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { EditMudou(); });
    connect(m_botao, &QPushButton::clicked, this, [this] { BotaoClick(); });
}

TEditSelRegistro::~TEditSelRegistro() = default;

int TEditSelRegistro::EditWidth() const { return m_edit->width(); }

void TEditSelRegistro::SetEditWidth(int largura)
{
    // Button and label shift by the change, and the label also shrinks by it, keeping its right
    // edge: widening 42 to 60 moves the button from 45 to 63 and the label from 70 to 88, 18
    // narrower.
    const int diferenca = largura - m_edit->width();
    m_edit->resize(largura, m_edit->height());
    m_botao->move(m_botao->x() + diferenca, m_botao->y());
    m_label->setGeometry(m_label->x() + diferenca, m_label->y(), m_label->width() - diferenca, m_label->height());
}

// A negative length restores QLineEdit's default limit of 32767.
void TEditSelRegistro::SetEditMaxLength(int n) { m_edit->setMaxLength(n < 0 ? 32767 : n); }

void TEditSelRegistro::SetLabelVisible(bool v)
{
    m_labelVisivel = v;
    m_label->setVisible(v);
}

void TEditSelRegistro::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    // The label stretches to the widget's right edge and never goes below zero width.
    m_label->resize(std::max(0, width() - m_label->x()), m_label->height());
}

bool TEditSelRegistro::Pronto() const
{
    // Blank field names, a blank statement or rows not yet loaded make every lookup show nothing.
    return !m_fieldIndex.trimmed().isEmpty() && !m_fieldLabel.trimmed().isEmpty() && !m_comando.trimmed().isEmpty() &&
           m_aberto;
}

bool TEditSelRegistro::Localiza(const QString &codigo, QString &descricao) const
{
    const TField *chave = m_cdsAux->Active() ? m_cdsAux->FindField(m_fieldIndex) : nullptr;
    const TField *rotulo = m_cdsAux->Active() ? m_cdsAux->FindField(m_fieldLabel) : nullptr;
    if (!chave || !rotulo)
        return false;
    // A linear scan that compares the key as text; it moves the auxiliary dataset's cursor and
    // stops on the first match.
    for (m_cdsAux->First(); !m_cdsAux->Eof(); m_cdsAux->Next())
        if (chave->AsString() == codigo) {
            descricao = rotulo->AsString();
            return true;
        }
    return false;
}

void TEditSelRegistro::MostraLabel(const QString &texto)
{
    m_label->setText(texto);
    m_label->setVisible(m_labelVisivel);
}

void TEditSelRegistro::SetText(const QString &codigo)
{
    m_textoEdit = codigo;
    // Muted so that setting the code neither loads rows nor changes case; the description shows
    // only if rows are already loaded.
    m_ajustando = true;
    m_edit->setText(codigo);
    m_ajustando = false;
    MostraLabel(QString());
    m_captionTexto.clear();
    QString descricao;
    if (!codigo.trimmed().isEmpty() && Pronto() && Localiza(codigo, descricao)) {
        MostraLabel(descricao);
        m_captionTexto = descricao;
    }
}

// Only takes the upper-case setting; rows load on the first focus, key or button.
void TEditSelRegistro::Open() { m_maiusculas = SomenteMaiusculas; }

void TEditSelRegistro::Close()
{
    // Clearing m_aberto makes the next Carrega read the rows again, even with an unchanged
    // statement.
    m_aberto = false;
    m_cdsAux->Close();
}

void TEditSelRegistro::CopiaPropriedades(TEditSelRegistro &pOrigem)
{
    // A source without a statement copies nothing; the database name, the technology and the
    // loaded rows are never copied.
    if (pOrigem.CommandText().isEmpty())
        return;
    m_conexao = pOrigem.m_conexao;
    m_fieldIndex = pOrigem.m_fieldIndex;
    m_fieldLabel = pOrigem.m_fieldLabel;
    m_colunas.Clear();
    for (const TCamposColumn &c : pOrigem.m_colunas)
        m_colunas.Add(c.Titulo, c.Tamanho, c.CampoChave);
    m_comando = pOrigem.m_comando;
    Open();
}

void TEditSelRegistro::Carrega()
{
    // Runs before every check, so a handler may still change the statement that is about to be
    // compared.
    if (OnBeforeFind)
        OnBeforeFind(*this);
    if (m_comando.isEmpty() || (m_aberto && m_comando == m_comandoAnt))
        return;
    m_comandoAnt = m_comando;
    // Also after an error the rows count as read, so a failing statement is not repeated at every key.
    struct Marca {
        bool &aberto;
        ~Marca() { aberto = true; }
    } marca{m_aberto};
    // Technology and remote server are both taken from the process defaults, and only when the
    // technology is empty.
    if (Tecnologia.isEmpty()) {
        Tecnologia = TecnologiaPadrao;
        RemoteServer = RemoteServerPadrao;
    }
    if (m_bancoDados.isEmpty())
        m_bancoDados = BancoDadosPadrao;
    const bool remoto = Tecnologia == QLatin1String("DATASNAP");
    TfrmFindRegistro regra;
    regra.BancoDados = m_bancoDados;
    // Any technology other than "DATASNAP" reads the rows directly.
    regra.Tecnologia = remoto ? Tecnologia : QStringLiteral("CLIENTSERVER");
    regra.RemoteServer = RemoteServer;
    regra.sdsBuscaInativo->SetSQLConnection(m_conexao);
    // Without a database name (neither the edit's nor the process's) the statement stays as written: the edit
    // never guesses the database from the driver.
    const QString comando = !m_bancoDados.isEmpty() && TelaManutencao(regra)
                                ? regra.ReescreveColunaInativo(m_comando, RegraInativo())
                                : m_comando;
    TClientDataSet remotas;
    TSQLDataSet diretas;
    TDataSet *origem = &diretas;
    if (remoto) {
        if (!RemoteServer)
            throw EDatabaseError(QStringLiteral("Servidor remoto não configurado para o modo multicamadas."));
        remotas.SetProviderName(QStringLiteral("dspEditSelRegistro"));
        remotas.SetCommandText(comando);
        RemoteServer->BuscaRegistros(remotas, remotas.ProviderName(), comando);
        origem = &remotas;
    } else {
        diretas.SetSQLConnection(m_conexao);
        diretas.SetNoMetadata(true);
        diretas.SetCommandText(comando);
        diretas.Open();
    }
    // Field definitions are copied from the source, so the auxiliary dataset takes whatever
    // columns the statement returns.
    QVector<TFieldDef> defs;
    for (int i = 0; i < origem->FieldCount(); ++i) {
        const TField *f = origem->Fields(i);
        defs.append({f->FieldName(), f->DataType(), EhTexto(f->DataType()) ? f->Size() : 0});
    }
    m_cdsAux->Close();
    m_cdsAux->DefineCampos(defs);
    m_cdsAux->CreateDataSet();
    m_cdsAux->SetLogChanges(false);
    const TField *chave = origem->FindField(m_fieldIndex);
    // A missing key field counts as non-text, so EditMudou then accepts digits only.
    m_chaveTipoString = chave && EhTexto(chave->DataType());
    for (origem->First(); !origem->Eof(); origem->Next()) {
        m_cdsAux->Append();
        for (int i = 0; i < origem->FieldCount(); ++i)
            m_cdsAux->Fields(i)->SetValue(origem->Fields(i)->Value());
        m_cdsAux->Post();
    }
    QString descricao;
    // Once the rows are loaded, a code already in the edit gets its description.
    if (!m_edit->text().isEmpty() && !m_fieldIndex.isEmpty() && !m_fieldLabel.isEmpty() &&
        Localiza(m_edit->text(), descricao))
        MostraLabel(descricao);
}

void TEditSelRegistro::EditMudou()
{
    if (m_ajustando)
        return;
    // Setting the upper-case text re-enters EditMudou, which does the rest of the work; the cursor
    // is restored because setText moves it to the end.
    if (m_maiusculas && m_edit->text() != m_edit->text().toUpper()) {
        const int cursor = m_edit->cursorPosition();
        m_edit->setText(m_edit->text().toUpper());
        m_edit->setCursorPosition(cursor);
        return;
    }
    // A load error is shown, and the rest of the typing handling still runs.
    try {
        Carrega();
    } catch (const Exception &e) {
        MostraErro(e);
    }
    const QString texto = m_edit->text();
    if (texto.isEmpty() || !Pronto()) {
        MostraLabel(QString());
        return;
    }
    // For a non-text key, "," and "." are ignored, and any other non-digit, "-" included, drops
    // the last character: "12a" becomes "12".
    if (!m_chaveTipoString) {
        const QString digitos = QString(texto).remove(u',').remove(u'.');
        if (!std::all_of(digitos.begin(), digitos.end(), [](QChar c) { return c.isDigit(); })) {
            m_ajustando = true;
            m_edit->setText(texto.chopped(1));
            m_ajustando = false;
            m_textoEdit = m_edit->text();
            return;
        }
    }
    QString descricao;
    MostraLabel(Localiza(texto, descricao) ? descricao : QString());
}

void TEditSelRegistro::SaiDoEdit()
{
    const QString texto = m_edit->text();
    if (texto.isEmpty() || !Pronto()) {
        MostraLabel(QString());
        m_captionTexto.clear();
        m_textoEdit.clear();
        return;
    }
    m_textoEdit = texto;
    QString descricao;
    if (Localiza(texto, descricao)) {
        MostraLabel(descricao);
        m_captionTexto = descricao;
        if (OnAfterFind)
            OnAfterFind(*this);
        return;
    }
    MostraLabel(QString());
    m_captionTexto.clear();
    // With LiberaInvalidos, the unknown code stays in the edit with an empty label.
    if (LiberaInvalidos)
        return;
    Dialogos().Mensagem(QString(), m_mensagemInvalido, TMsgDlgType::mtError, mbOK, mbOK);
    // Muted so that clearing the code runs no load and no lookup.
    m_ajustando = true;
    m_edit->clear();
    m_ajustando = false;
    m_textoEdit.clear();
    if (m_edit->isEnabled())
        m_edit->setFocus();
}

bool TEditSelRegistro::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_edit && evento->type() == QEvent::FocusIn) {
        try {
            Carrega();
        } catch (const Exception &e) {
            MostraErro(e);
        }
    } else if (objeto == m_edit && evento->type() == QEvent::FocusOut) {
        SaiDoEdit();
    }
    // The event is passed on and never consumed.
    return QWidget::eventFilter(objeto, evento);
}

void TEditSelRegistro::BotaoClick()
{
    try {
        Carrega();
        // Nothing more happens unless the rows count as loaded and a row was chosen.
        if (!m_aberto || !Pesquisa())
            return;
    } catch (const Exception &e) {
        MostraErro(e);
        return;
    }
    // The quotes Pesquisa puts around a text key are removed, so 'ABC' becomes ABC; the text
    // change looks it up and SaiDoEdit then confirms it.
    m_edit->setText(QString(m_selecionados).remove(u'\''));
    SaiDoEdit();
}

bool TEditSelRegistro::Pesquisa()
{
    m_campoChave.clear();
    for (const TCamposColumn &c : m_colunas)
        if (c.CampoChave) {
            // The key column's field is found by its title without accents, which is how
            // CriaCampos names the form's fields.
            m_campoChave = RemoveAcentos(c.Titulo);
            break;
        }
    TFindNoCodigo form;
    form.setWindowTitle(m_caption);
    form.SelecaoMultipla = false;
    const int campos = m_cdsAux->Active() ? m_cdsAux->FieldCount() : 0;
    for (int i = 0; i < campos; ++i) {
        const TField *f = m_cdsAux->Fields(i);
        // Columns beyond m_colunas take their field name as title.
        const QString titulo = i < m_colunas.Count() ? m_colunas[i].Titulo : f->FieldName();
        form.CriaCamposGrid(titulo, i);
        form.CriaCampos(RemoveAcentos(titulo), f->DataType(), EhTexto(f->DataType()) ? f->Size() : 0, QString());
    }
    form.CriaDataSet();
    TClientDataSet &cds = *form.cdsConsRegistro;
    cds.SetLogChanges(false);
    for (m_cdsAux->First(); !m_cdsAux->Eof(); m_cdsAux->Next()) {
        cds.Append();
        for (int i = 0; i < campos; ++i)
            cds.Fields(i)->SetValue(m_cdsAux->Fields(i)->Value());
        cds.Post();
    }
    TField *chave = m_campoChave.isEmpty() ? nullptr : cds.FindField(m_campoChave);
    // Sorted on the key field before First; the form then locates the code in the edit when it
    // shows.
    if (chave)
        cds.SetIndexFieldNames(m_campoChave);
    cds.First();
    if (chave) {
        form.campo = m_campoChave;
        form.codigo = m_edit->text();
    }
    struct Finaliza {
        TFindNoCodigo &f;
        // FinalizaSelecao runs on every way out, accepted or not.
        ~Finaliza() { f.FinalizaSelecao(); }
    } finaliza{form};
    // Without a key column there is no selection, even when the form is accepted.
    if (form.exec() != QDialog::Accepted || !chave || cds.IsEmpty())
        return false;
    const QString valor = chave->AsString();
    // The key of the chosen row, quoted when the key is text: ABC gives 'ABC'.
    m_selecionados = m_chaveTipoString ? u'\'' + valor + u'\'' : valor;
    m_descSelecionados.clear();
    return true;
}

} // namespace ombrexa
