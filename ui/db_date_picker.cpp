/*
 * Implements a field-bound editor of a date, a date and time, or a time, made of a masked line
 * edit, a calendar button and the TDropDown of the date picker. The TFieldLink drives it both
 * ways: OnDataChange runs CarregaCampo to show the field, and OnUpdateData runs AtualizaCampo to
 * write the shown text into it. m_carregando marks text changes made by the code, so Mudou starts
 * no editing for them; m_editando keeps CarregaCampo from overwriting the text while Mudou puts
 * the dataset into edit mode. Enter and losing focus confirm the text through ValidaAvisando,
 * which shows conversion errors as a message.
 */
#include "ui/db_date_picker.h"

#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "ui/date_picker.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <cmath>

namespace ombrexa {

namespace {

// The texts that count as nothing typed, for the date, date-and-time and time layouts in either
// time format; TextoVazioData takes any of them as empty.
const char *const kVazios[] = {"  /  /  ",         "  /  /     :  :  ", "  /  /     :  ",   "  /  /   00:00:00",
                               "  /  /   00:00",   "  /  /    ",        "  /  /       :  :  ", "  /  /       :  ",
                               "  /  /     00:00:00", "  /  /     00:00", "__/__/____"};

// The button glyph ("DBDATEPICKER"): a small calendar sheet.
QIcon IconeCalendario(const QColor &cor)
{
    // A 16x16 transparent sheet: an outline, a filled band at the top and a grid of dots at x 3,
    // 6, 9, 12 and y 7, 10, 13.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setPen(cor);
    pintor.drawRect(1, 2, 13, 12);
    pintor.fillRect(1, 2, 14, 3, cor);
    for (int x = 3; x < 14; x += 3)
        for (int y = 7; y < 14; y += 3)
            pintor.drawPoint(x, y);
    return QIcon(p);
}

// The system's short date and the long and short time formats; the text part's length follows them.
const QString kDataCurta = QStringLiteral("dd/mm/yyyy");
const QString kHoraLonga = QStringLiteral("hh:nn:ss");
const QString kHoraCurta = QStringLiteral("hh:nn");

// Fills blank time parts with zeros: "10:  :  " becomes "10:00:00" through the first replacement,
// and "10:  " becomes "10:00" through the second.
QString CompletaHora(QString t)
{
    t.replace(QLatin1String("  :  "), QLatin1String("00:00"));
    t.replace(QLatin1String(":  "), QLatin1String(":00"));
    return t;
}

} // namespace

bool TextoVazioData(const QString &texto)
{
    // Only an exact match counts; a partly typed text is not empty.
    for (const char *v : kVazios)
        if (texto == QLatin1String(v))
            return true;
    return false;
}

TDBDatePicker::TDBDatePicker(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_botao(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_botao);
    // Drawn in the button's text colour so the glyph follows the palette.
    m_botao->setIcon(IconeCalendario(m_botao->palette().color(QPalette::ButtonText)));
    m_botao->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);
    m_dropDown = new TDropDown(this);
    m_dropDown->OnFechaPopup = [this](QObject *s, TDateTime d) { FechaPopup(s, d); };
    connect(m_botao, &QToolButton::clicked, this, [this] {
        const QPoint p = mapToGlobal(QPoint(0, height()));
        // Screen position of the picker's bottom-left corner; the calendar opens on the current
        // value, or today when it is 0.
        m_dropDown->Mostra(p.x(), p.y(), m_valor);
    });
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { Mudou(); });
    m_link.OnDataChange = [this] { CarregaCampo(); };
    m_link.OnUpdateData = [this] { AtualizaCampo(); };
    AjustaMascara();
    // Unlike TDatePicker, a new picker holds the current moment with its time, not a whole day.
    m_valor = ToDateTime(QDateTime::currentDateTime());
    ExibeData();
}

TDBDatePicker::~TDBDatePicker() { m_link.OnDataChange = nullptr; }

QString TDBDatePicker::EditMask() const
{
    switch (m_kind) {
    case dtkDate:
        return QStringLiteral("!99\\/99\\/9999;1;_");
    case dtkDateTime:
        return m_formato == hhmmss ? QStringLiteral("!99\\/99\\/9999\\ !99:99:99;1;_")
                                   : QStringLiteral("!99\\/99\\/9999\\ !99:99;1;_");
    case dtkTime:
        break;
    }
    return m_formato == hhmmss ? QStringLiteral("99:99:99;1;_") : QStringLiteral("99:99;1;_");
}

void TDBDatePicker::AjustaMascara()
{
    // Set so that the textChanged fired by setInputMask is not taken by Mudou as typing.
    m_carregando = true;
    QString mascara;
    if (m_kind != dtkTime)
        mascara = QStringLiteral("99/99/9999");
    if (m_kind == dtkDateTime)
        mascara += u' ';
    if (m_kind != dtkDate)
        mascara += m_formato == hhmmss ? QStringLiteral("99:99:99") : QStringLiteral("99:99");
    // For example a date-and-time with seconds gets "99/99/9999 99:99:99"; the blank character is
    // a space. The button is hidden only for a plain time.
    m_edit->setInputMask(mascara + QStringLiteral("; "));
    m_botao->setVisible(m_kind != dtkTime);
    m_carregando = false;
}

void TDBDatePicker::SetKind(TDisplayKind k)
{
    m_kind = k;
    AjustaMascara();
    ExibeData();
}

void TDBDatePicker::SetTimeFormat(TTimeFormat f)
{
    m_formato = f;
    AjustaMascara();
    ExibeData();
}

QString TDBDatePicker::TextoDoValor(TDateTime valor) const
{
    const QDateTime dt = FromDateTime(valor);
    const QString hora = dt.time().toString(QStringLiteral("hh:mm:ss"));
    switch (m_kind) {
    case dtkDate:
        return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    case dtkDateTime:
        // The short time format keeps the first five characters of "hh:mm:ss", i.e. "hh:mm".
        return dt.date().toString(QStringLiteral("dd/MM/yyyy ")) + (m_formato == hhmmss ? hora : hora.left(5));
    case dtkTime:
        break;
    }
    return m_formato == hhmmss ? hora : hora.left(5);
}

bool TDBDatePicker::Converte(const QString &texto, TDateTime &valor) const
{
    if (m_kind == dtkTime) {
        const QTime t = QTime::fromString(texto.trimmed(), m_formato == hhmmss ? QStringLiteral("hh:mm:ss")
                                                                               : QStringLiteral("hh:mm"));
        if (!t.isValid())
            return false;
        // The time of day as a fraction of a day: 12:00 is 43200000 / 86400000 = 0.5.
        valor = t.msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    TDateTime v = 0;
    // Dates and date-times both go through TextoParaData, which also takes an optional time.
    if (!TextoParaData(texto.trimmed(), v))
        return false;
    valor = v;
    return true;
}

void TDBDatePicker::ExibeData()
{
    m_carregando = true;
    if (m_valor == 0) {
        m_edit->clear();
    } else {
        const QString texto = TextoDoValor(m_valor);
        if (m_edit->displayText() != texto)
            m_edit->setText(texto);
        // The mask's display text is completed so blank time parts show as zeros.
        m_edit->setText(CompletaHora(m_edit->displayText()));
    }
    m_carregando = false;
}

void TDBDatePicker::SetDate(TDateTime valor)
{
    // An unchanged value neither redisplays nor writes the field.
    if (valor == m_valor)
        return;
    m_valor = valor;
    ExibeData();
    // AtualizaCampo writes the shown text, which ExibeData has just set from the value.
    AtualizaCampo();
}

void TDBDatePicker::Clear()
{
    // Without a field nothing happens, not even to m_valor; CarregaCampo then shows the cleared
    // field.
    if (TField *f = m_link.Field()) {
        m_link.Edit();
        f->Clear();
        CarregaCampo();
    }
}

void TDBDatePicker::CarregaCampo()
{
    // Mudou's Edit() and Modified() can bring a data-change notice; reloading then would replace
    // the text being typed.
    if (m_editando)
        return;
    m_carregando = true;
    if (const TField *f = m_link.Field()) {
        // Date 10 characters; date and time 10 + 8 + 1 = 19 or 10 + 5 + 1 = 16; time 8 or 5.
        const auto hora = (m_formato == hhmmss ? kHoraLonga : kHoraCurta).size();
        m_tamanhoMaximo = static_cast<int>(m_kind == dtkDate       ? kDataCurta.size()
                                           : m_kind == dtkDateTime ? kDataCurta.size() + hora + 1
                                                                   : hora);
        m_edit->setMaxLength(m_tamanhoMaximo);
        // A field the link cannot modify is shown all the same, and stays read-only.
        m_edit->setReadOnly(!m_link.CanModify());
        const TDateTime valor = f->IsNull() ? 0 : ToDateTime(f->AsDateTime());
        const QString texto = valor == 0 ? QString() : TextoDoValor(valor);
        // The text is rewritten only when it or the value differs, so an equal field leaves the
        // edit as it is.
        if (m_edit->displayText().trimmed() != texto || valor != m_valor) {
            m_valor = valor;
            if (valor == 0)
                m_edit->clear();
            else
                m_edit->setText(texto);
        }
    }
    // After a load the edit counts as untouched.
    m_edit->setModified(false);
    m_carregando = false;
}

void TDBDatePicker::AtualizaCampo()
{
    TField *f = m_link.Field();
    // Nothing is written without a field or when the link cannot modify it.
    if (!f || !m_link.CanModify())
        return;
    m_link.Edit();
    const QString texto = m_edit->displayText();
    // Any blank layout clears the field instead of failing to convert.
    if (TextoVazioData(texto) || texto.trimmed().isEmpty()) {
        f->Clear();
    } else {
        m_carregando = true;
        // Blank time parts become zeros before converting, so "10:  " is written as 10:00.
        m_edit->setText(CompletaHora(texto));
        m_carregando = false;
        TDateTime v = 0;
        if (!Converte(m_edit->displayText(), v))
            throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(m_edit->displayText().trimmed()));
        f->SetAsDateTime(FromDateTime(v));
    }
    m_edit->setModified(true);
}

void TDBDatePicker::ValidaTexto(bool RaiseException)
{
    QString texto = m_edit->displayText();
    // An empty text means no value, and the field is cleared through AtualizaCampo.
    if (texto.trimmed().isEmpty() || TextoVazioData(texto)) {
        m_valor = 0;
        AtualizaCampo();
        return;
    }
    // A date-and-time whose whole time is blank (the characters after the date) gets zeros, so a
    // date alone is taken at midnight.
    if (m_kind == dtkDateTime && texto.mid(10, 6) == QLatin1String("   :  ")) {
        m_carregando = true;
        m_edit->setText(CompletaHora(texto));
        m_carregando = false;
        texto = m_edit->displayText();
    }
    TDateTime v = 0;
    if (Converte(texto, v)) {
        m_valor = v;
        AtualizaCampo();
        return;
    }
    TDateTime novo = m_valor;
    // The caller's wish seeds the flag; the handler may change it and the date to take.
    bool levanta = RaiseException;
    if (OnDateConvertError)
        OnDateConvertError(*this, texto, novo, levanta);
    if (levanta) {
        m_valor = 0;
        throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()));
    }
    m_valor = novo;
    // The handler's date is only shown here; the field is not written.
    ExibeData();
}

void TDBDatePicker::FechaPopup(QObject *, TDateTime dia)
{
    TDateTime hora = 0;
    TDateTime atual = 0;
    // Keeps the time of day of the current text: with the text at 10.25 (06:00) and the day 20
    // picked, the value becomes 20.25. A text that does not read keeps no time.
    if (TextoParaData(m_edit->displayText().trimmed(), atual))
        hora = atual - std::floor(atual);
    SetDate(std::floor(dia) + hora);
    m_edit->setFocus();
}

void TDBDatePicker::Mudou()
{
    // Fires for every text change, the code's own included, before the m_carregando check.
    if (OnChange)
        OnChange(*this);
    if (m_carregando)
        return;
    m_editando = true;
    // Resets m_editando when the method ends, also when Edit() raises.
    struct Limpa {
        bool &f;
        ~Limpa() { f = false; }
    } limpa{m_editando};
    if (m_link.CanModify()) {
        m_link.Edit();
        m_link.Modified();
    }
}

void TDBDatePicker::ValidaAvisando()
{
    try {
        ValidaTexto(true);
    } catch (const Exception &e) {
        Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
    }
}

void TDBDatePicker::SoltouTecla(QKeyEvent *evento)
{
    // Every key, arrows included, starts the editing, so the form's buttons follow the dataset's state. A field
    // that cannot be modified asks for nothing: its dataset would refuse at every key.
    if (m_link.CanModify() && !m_link.Editing()) {
        try {
            m_link.Edit();
        } catch (const Exception &e) {
            // Shown here because an exception cannot leave the key handler through the event loop.
            Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
        }
    }
    if (OnKeyUp) {
        int tecla = evento->key();
        OnKeyUp(*this, tecla, evento->modifiers());
    }
}

bool TDBDatePicker::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_edit) {
        // A read-only edit is not validated when it loses the focus.
        if (evento->type() == QEvent::FocusOut && !m_edit->isReadOnly()) {
            ValidaAvisando();
        } else if (evento->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(evento);
            // Only Enter with no modifier at all confirms the text.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier)
                ValidaAvisando();
            if (OnKeyDown) {
                int tecla = k->key();
                OnKeyDown(*this, tecla, k->modifiers());
            }
        } else if (evento->type() == QEvent::KeyRelease) {
            SoltouTecla(static_cast<QKeyEvent *>(evento));
        } else if (evento->type() == QEvent::MouseButtonDblClick && !m_edit->isReadOnly()) {
            // Sets the current moment with its time; unlike TDatePicker, the double click still
            // reaches the line edit.
            SetDate(ToDateTime(QDateTime::currentDateTime()));
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

} // namespace ombrexa
