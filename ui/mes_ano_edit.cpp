/*
 * Provides a "mm/yyyy" month field and the frameless month-picker dialog it opens. The field's
 * drop-down button selects the text, parses it into a month (raising EConvertError when it is not
 * a number), places the dialog beside the field with PosicaoCalendario and writes the accepted
 * month back through MesAno. The dialog's year caption follows its date; a month button joins that
 * year with its month and accepts. m_calMesAtivo stays set while the dialog is open, so the focus
 * loss the dialog causes raises no warning.
 */
#include "ui/mes_ano_edit.h"

#include "platform/core/dialogos.h"
#include "platform/core/exception.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace ombrexa {

namespace {

const char *const kAbreviados[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                   "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char *const kNomes[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                              "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

// Month from the first two characters, year from characters 4 to 7; an invalid date when either is no number.
QDate MesDoTexto(const QString &texto)
{
    bool okMes = false, okAno = false;
    // Positions are fixed. "07/2024" gives month 7 and year 2024, while "7/2024" fails because
    // "7/" is not a number.
    const int mes = texto.left(2).toInt(&okMes);
    const int ano = texto.mid(3, 4).toInt(&okAno);
    if (!okMes || !okAno)
        return {};
    // A month outside 1 to 12, such as in "13/2024", passes the number checks but makes an invalid
    // QDate.
    return QDate(ano, mes, 1);
}

// The month of the text for the calendar to open on; a text that names no month raises the conversion error.
QDate MesDoTextoOuErro(const QString &texto)
{
    bool ok = false;
    // The parts are checked in order, so the message names the first one that is not an integer,
    // e.g. "ab" for "ab/2024".
    for (const QString &parte : {texto.left(2), texto.mid(3, 4)}) {
        parte.toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(parte));
    }
    const QDate d = MesDoTexto(texto);
    if (!d.isValid())
        throw EConvertError(QStringLiteral("'%1' não é um Mês/Ano válido").arg(texto));
    return d;
}

// Years 0 to 9 get a leading zero, all others all their digits.
QString MesAno(const QDate &d)
{
    return QStringLiteral("%1/%2")
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), d.year() < 10 ? 2 : 0, 10, QLatin1Char('0'));
}

} // namespace

QString FormataMesAno(const QString &textoData)
{
    const QStringList partes = textoData.trimmed().split(u'/');
    if (partes.size() != 3)
        return {};
    // The parts are day, month and year. "15/03/2024" gives "03/2024", while "31/02/2024" makes an
    // invalid date and returns empty text.
    const QDate d(partes[2].toInt(), partes[1].toInt(), partes[0].toInt());
    return d.isValid() ? MesAno(d) : QString();
}

QPoint PosicaoCalendario(const QRect &campo, const QSize &tamanho, const QRect &tela)
{
    int x = campo.left() + 1;
    // right() is the screen's last pixel, so an overflowing calendar is moved to end one pixel
    // before the edge. Example: with screen right 1023, width 187 and field left 900, x 901 would
    // overflow, so x becomes 836.
    if (x + tamanho.width() > tela.right() + 1)
        x = tela.right() + 1 - tamanho.width() - 1;
    // Leaves a one-pixel gap below the field. If the calendar would run off the bottom, it goes
    // above instead, ending just over the field's top.
    int y = campo.bottom() + 1 + 1;
    if (y + tamanho.height() > tela.bottom() + 1)
        y = campo.top() - tamanho.height();
    return {x, y};
}

TFCalMes::TFCalMes(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FCalMes"));
    setWindowTitle(QStringLiteral("Calendario"));
    setFixedSize(187, 172);
    m_anoAnt = new QToolButton(this);
    m_anoAnt->setObjectName(QStringLiteral("BtnAnoAnt"));
    m_anoAnt->setText(QStringLiteral("<"));
    m_anoAnt->setToolTip(QStringLiteral("Ano anterior"));
    m_anoAnt->setGeometry(2, 5, 20, 23);
    m_lblAno = new QLabel(this);
    m_lblAno->setObjectName(QStringLiteral("LblAno"));
    m_lblAno->setGeometry(79, 10, 40, 13);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BtnOk"));
    // It stays hidden; the month buttons click it, so choosing a month accepts the dialog.
    m_ok->setVisible(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_proxAno = new QToolButton(this);
    m_proxAno->setObjectName(QStringLiteral("BtnProxAno"));
    m_proxAno->setText(QStringLiteral(">"));
    m_proxAno->setToolTip(QStringLiteral("Próximo ano"));
    m_proxAno->setGeometry(166, 5, 20, 23);
    connect(m_anoAnt, &QToolButton::clicked, this, [this] { SetVData(m_data.addYears(-1)); });
    connect(m_proxAno, &QToolButton::clicked, this, [this] { SetVData(m_data.addYears(1)); });
    const char *const nomes[] = {"BtnJan", "BtnFev", "BtnMar", "BtnAbr", "BtnMai", "BtnJun",
                                 "BtnJul", "BtnAgo", "BtnSet", "BtnOut", "BtnNov", "BtnDez"};
    for (int i = 0; i < 12; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nomes[i]));
        b->setText(QString::fromLatin1(kAbreviados[i]));
        b->setToolTip(QString::fromUtf8(kNomes[i]));
        // Builds four columns by three rows of 46-pixel buttons from (2, 32). JUN (i 5) lands at
        // (48, 78).
        b->setGeometry(2 + (i % 4) * 46, 32 + (i / 4) * 46, 46, 46);
        const int mes = i + 1;
        connect(b, &QToolButton::clicked, this, [this, mes] {
            // The year is read from the caption, which SetVData keeps equal to m_data's year, so
            // the year buttons decide it.
            m_data = QDate(m_lblAno->text().toInt(), mes, 1);
            m_ok->click();
        });
        m_meses[i] = b;
    }
    SetVData(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
}

void TFCalMes::SetVData(const QDate &d)
{
    m_data = d;
    m_lblAno->setText(QString::number(d.year()));
}

TMesAnoEdit::TMesAnoEdit(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    resize(80, 25);
    setFocusPolicy(Qt::StrongFocus);
    setEditText(MesAno(QDate::currentDate()));
}

bool TMesAnoEdit::ValidaMesAno()
{
    const QDate d = MesDoTexto(Text());
    if (d.isValid())
        return true;
    Dialogos().Mensagem(QString(), u'[' + Text() + QStringLiteral("] não é um Mês/Ano válido."),
                        TMsgDlgType::mtWarning, mbOK, mbOK);
    return false;
}

void TMesAnoEdit::showPopup()
{
    // Set before the modal dialog takes the focus, so that focusOutEvent does not warn about the
    // text in the meantime.
    m_calMesAtivo = true;
    lineEdit()->selectAll();
    try {
        // QComboBox::showPopup is never called, so the button opens only the calendar and never an
        // item list.
        AbreCalendario();
    } catch (const Exception &e) {
        // Raised from the mouse press: the user sees the error as any other of the program's.
        m_calMesAtivo = false;
        Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
        return;
    }
    m_calMesAtivo = false;
}

void TMesAnoEdit::AbreCalendario()
{
    // Selected text wins over the whole text; after showPopup's selectAll, the two are the same.
    const QDate d = MesDoTextoOuErro(lineEdit()->selectedText().isEmpty() ? Text() : lineEdit()->selectedText());
    TFCalMes cal(this);
    cal.SetVData(d);
    // A field on no screen falls back to a 1024x768 area.
    const QRect tela = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    cal.move(PosicaoCalendario(QRect(mapToGlobal(QPoint(0, 0)), size()), cal.size(), tela));
    if (cal.exec() == QDialog::Accepted)
        SetText(MesAno(cal.VData()));
}

void TMesAnoEdit::focusOutEvent(QFocusEvent *evento)
{
    QComboBox::focusOutEvent(evento);
    // OnExit runs after the base handler and before the check, so the check sees any text it sets.
    if (OnExit)
        OnExit(*this);
    if (!m_calMesAtivo)
        ValidaMesAno();
}

} // namespace ombrexa
