/*
 * Provides the day-text helpers and the masked date picker with its drop-down month calendar.
 * TextoParaData is the one parser: the picker uses it when SetText gets a text and when
 * ValidaTexto confirms what was typed. The picker's event filter on its line edit sends Enter and
 * a real loss of focus to ValidaTextoAvisando, which turns a raised EConvertError into a message
 * box. The button toggles m_aberto and shows the drop-down below the picker; whenever the
 * drop-down hides, it calls FechaPopup with the calendar's day, which clears m_aberto and sets the
 * date. m_data always holds whole days, 0 meaning no date.
 */
#include "ui/date_picker.h"

#include "platform/core/dialogos.h"
#include "platform/core/exception.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <cmath>

namespace ombrexa {

namespace {

// The display text of the "99/99/9999; " mask with nothing typed: the separators among blanks.
// ValidaTexto compares EditText() with it to tell "no date" from a bad date.
const QString kMascaraVazia = QStringLiteral("  /  /    ");

// The current day with no time part, so a new picker or a double click gives a whole day.
TDateTime Hoje() { return ToDateTime(QDate::currentDate()); }

} // namespace

QString DataParaTexto(TDateTime data)
{
    return DateOf(data).toString(QStringLiteral("dd/MM/yyyy"));
}

QString DataHoraParaTexto(TDateTime dataHora)
{
    const QDateTime dt = FromDateTime(dataHora);
    // Only an exact midnight drops the time; a value with any fraction of a day, even one second,
    // shows "dd/MM/yyyy HH:mm:ss".
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

bool TextoParaData(const QString &texto, TDateTime &data)
{
    // Day and month of one or two digits, an optional year of one to four digits, then an optional
    // "h:m" or "h:m:s" after whitespace; blanks around the slashes are allowed so the mask's
    // padded text matches. Static, so it is built once.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,2})\s*/\s*(\d{1,2})(?:\s*/\s*(\d{1,4}))?(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return false;
    const int dia = m.captured(1).toInt();
    const int mes = m.captured(2).toInt();
    int ano = QDate::currentDate().year();
    if (m.capturedLength(3) > 0) {
        ano = m.captured(3).toInt();
        // One- and two-digit years move into the current century and then by 100 to land within 50
        // years; with a current year of 2090, "10" gives 2010, which is below 2040, so 2110. A
        // three- or four-digit year is taken as typed.
        if (m.capturedLength(3) <= 2) {
            // Two-digit years fall within 50 years of the current one.
            const int atual = QDate::currentDate().year();
            ano += (atual / 100) * 100;
            if (ano < atual - 50)
                ano += 100;
            else if (ano > atual + 50)
                ano -= 100;
        }
    }
    const QDate d(ano, mes, dia);
    // QDate rejects day/month pairs such as 31/02 or a month 13; a typed year 0 is refused as
    // well.
    if (!d.isValid() || ano < 1)
        return false;
    QTime hora(0, 0);
    if (m.capturedLength(4) > 0) {
        // A missing seconds group captures nothing, and its toInt() gives 0, so "10:30" reads as
        // 10:30:00.
        hora = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!hora.isValid())
            return false;
    }
    // The output is written only here, after every check passed.
    data = ToDateTime(QDateTime(d, hora));
    return true;
}

// TDatePicker --------------------------------------------------------------------------------------------------

TDatePicker::TDatePicker(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_botao(new QToolButton(this)), m_dropDown(new TDropDown(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setObjectName(QStringLiteral("edtData"));
    // The blank placeholder is a space, which is what makes an untouched edit show kMascaraVazia.
    m_edit->setInputMask(QStringLiteral("99/99/9999; "));
    m_edit->setFrame(false);
    m_edit->installEventFilter(this);
    m_botao->setObjectName(QStringLiteral("btnCalendario"));
    m_botao->setArrowType(Qt::DownArrow);
    m_botao->setFixedWidth(18);
    // Without focus, a click on the button does not take the focus from the edit, so opening the
    // calendar does not trigger the focus-out validation.
    m_botao->setFocusPolicy(Qt::NoFocus);
    m_botao->installEventFilter(this);
    layout->addWidget(m_edit);
    layout->addWidget(m_botao);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_edit);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    resize(120, 21);

    // Every text change fires OnChange, including the ones SetDate makes through MostraData.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { Change(); });
    connect(m_botao, &QToolButton::clicked, this, [this] { AlternaCalendario(); });
    m_dropDown->OnFechaPopup = [this](QObject *sender, TDateTime dia) { FechaPopup(sender, dia); };

    // Runs through SetDate, so the edit shows today and OnChange already fires during construction
    // (before a handler can be set).
    SetDate(Hoje());
}

TDatePicker::~TDatePicker()
{
    // Cleared first because the drop-down is a child destroyed later by QWidget's destructor; a
    // hide then reaches no half-destroyed picker.
    m_dropDown->OnFechaPopup = nullptr;
}

void TDatePicker::SetDate(TDateTime valor)
{
    // Drops the time of day: 45000.75 becomes 45000. A value between -1 and 1 truncates to 0 and
    // so clears the picker.
    m_data = std::trunc(valor);
    MostraData();
}

void TDatePicker::MostraData()
{
    m_edit->setText(m_data == 0 ? QString() : DataParaTexto(m_data));
}

QString TDatePicker::Text() const
{
    // Built from the confirmed date, not from the edit: typed text not yet confirmed does not show
    // here.
    return m_data == 0 ? QString() : DataParaTexto(m_data);
}

void TDatePicker::SetText(const QString &texto)
{
    if (texto.isEmpty()) {
        Clear();
        // Clear() already shows an empty text; the explicit empty text keeps the edit empty
        // whatever the mask.
        m_edit->setText(QString());
        return;
    }
    TDateTime d = 0;
    if (TextoParaData(texto, d))
        SetDate(d);
    // The given text reaches the mask even after a successful read, so the edit shows it as
    // written rather than reformatted.
    m_edit->setText(texto);
}

QString TDatePicker::EditText() const
{
    // The display text keeps the mask's blanks ("  /  /    "), as the mask edit's text does.
    return m_edit->displayText();
}

void TDatePicker::SetEditText(const QString &texto)
{
    m_edit->setText(texto);
}

void TDatePicker::SetEnabled(bool valor)
{
    if (valor == m_habilitado)
        return;
    m_habilitado = valor;
    m_edit->setEnabled(valor);
    m_botao->setEnabled(valor);
    // A disabled text part cannot take the focus; the picker takes it itself then.
    setFocusProxy(valor ? m_edit : nullptr);
}

void TDatePicker::SetFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
    if (m_habilitado && m_edit->isEnabled())
        m_edit->setFocus(Qt::OtherFocusReason);
}

void TDatePicker::ValidaTexto(bool notifica)
{
    const QString texto = EditText();
    // An empty edit or the untouched mask means no date, not a conversion error.
    if (texto.isEmpty() || texto == kMascaraVazia) {
        m_data = 0;
    } else {
        TDateTime convertida = 0;
        if (TextoParaData(texto, convertida)) {
            m_data = convertida;
        } else {
            // The handler starts from the current date; without a handler, or when it leaves the
            // value alone, the previous date comes back.
            TDateTime nova = m_data;
            bool levanta = false;
            if (OnDateConvertError)
                OnDateConvertError(*this, texto, nova, levanta);
            if (levanta) {
                // The date is cleared before raising, so after the error the picker holds no date.
                m_data = 0;
                throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(texto));
            }
            m_data = nova;
            // Shown again even when the text did not change, so the typed text goes away.
            const QSignalBlocker bloqueio(m_edit);
            MostraData();
        }
    }
    if (notifica)
        Change();
}

void TDatePicker::ValidaTextoAvisando()
{
    // An error asked for by OnDateConvertError cannot travel through the event loop; the user sees it.
    try {
        ValidaTexto(true);
    } catch (const Exception &e) {
        Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
    }
}

void TDatePicker::FechaPopup(QObject *, TDateTime dia)
{
    // Cleared here because the drop-down can close without the button (a click elsewhere), and the
    // next button click must open it again.
    m_aberto = false;
    // The drop-down reports on every hide, so closing it without picking still sets its selected
    // day; with no date, Mostra selected today, so closing gives today.
    SetDate(dia);
    m_edit->setFocus(Qt::OtherFocusReason);
}

void TDatePicker::AlternaCalendario()
{
    if (OnClick)
        OnClick(*this);
    m_aberto = !m_aberto;
    if (!m_aberto)
        return;
    const QPoint canto = mapToGlobal(QPoint(0, 0));
    // Screen coordinates of the picker's bottom-left corner, so the calendar drops just below it.
    m_dropDown->Mostra(canto.x(), canto.y() + height(), m_data);
}

void TDatePicker::Change()
{
    if (OnChange)
        OnChange(*this);
}

void TDatePicker::focusInEvent(QFocusEvent *evento)
{
    QWidget::focusInEvent(evento);
    // Focus that lands on the picker itself, e.g. while it is its own proxy, is handed on to the
    // edit when the edit can take it.
    if (m_edit->isEnabled() && !m_edit->hasFocus())
        m_edit->setFocus(evento->reason());
}

bool TDatePicker::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_edit) {
        switch (evento->type()) {
        case QEvent::KeyPress: {
            auto *tecla = static_cast<QKeyEvent *>(evento);
            // The keypad flag is masked out so the keypad's Enter counts; any other modifier
            // (Shift, Ctrl) skips the confirmation.
            if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
                (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
                ValidaTextoAvisando();
            break;
        }
        case QEvent::MouseButtonDblClick:
            SetDate(Hoje());
            // Consumed, so the line edit does not also handle the double click.
            return true;
        case QEvent::MouseButtonRelease:
            if (OnClick)
                OnClick(*this);
            break;
        case QEvent::FocusOut: {
            auto *foco = static_cast<QFocusEvent *>(evento);
            const QWidget *novo = QApplication::focusWidget();
            // During FocusOut, focusWidget() is already the widget that takes the focus, so moving
            // to a part of the picker is told apart from leaving it.
            const bool dentro = novo && (novo == this || isAncestorOf(novo));
            // Leaving the picker confirms the text; opening the calendar or switching windows does not.
            if (!dentro && foco->reason() != Qt::PopupFocusReason && foco->reason() != Qt::ActiveWindowFocusReason)
                ValidaTextoAvisando();
            break;
        }
        default:
            break;
        }
    }
    // Events are never consumed here apart from the double click, so the edit still handles every
    // key and focus change.
    return QWidget::eventFilter(objeto, evento);
}

// TDropDown ----------------------------------------------------------------------------------------------------

TDropDown::TDropDown(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_calendario(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("DropDown"));
    setWindowTitle(QStringLiteral("Selecione uma data"));
    setAutoFillBackground(true);
    QPalette p = palette();
    // The black window background shows through around the calendar placed at (1, 1), giving a
    // one-pixel frame, since the window is 2 pixels larger each way.
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    m_calendario->setObjectName(QStringLiteral("Calendario"));
    m_calendario->setAutoFillBackground(true);
    m_calendario->move(1, 1);
    m_calendario->resize(m_calendario->sizeHint());
    resize(m_calendario->width() + 2, m_calendario->height() + 2);
    // A double click (or Enter) on a day closes the calendar, which delivers the day; the month header and the
    // navigation do not emit this.
    connect(m_calendario, &QCalendarWidget::activated, this, [this] { close(); });
}

void TDropDown::Mostra(int x, int y, TDateTime dia)
{
    // Only the date part of the selection is used, so the current time here does no harm.
    if (dia <= 0)
        dia = ToDateTime(QDateTime::currentDateTime());
    m_calendario->setSelectedDate(DateOf(dia));
    move(x, y);
    show();
    // The size is set again after show(), following the calendar's size at that moment.
    resize(m_calendario->width() + 2, m_calendario->height() + 2);
}

void TDropDown::hideEvent(QHideEvent *evento)
{
    QWidget::hideEvent(evento);
    // Any hide reports, whatever closed the popup, and always with the calendar's selected date.
    if (OnFechaPopup)
        OnFechaPopup(this, ToDateTime(m_calendario->selectedDate()));
}

} // namespace ombrexa
