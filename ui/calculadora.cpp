/*
 * Implements the calculator dialog as a small state machine. The read-only display holds the
 * operand being typed, m_acumulado the left operand, m_operador the pending operator, and
 * m_novoNumero whether the next digit starts a new number. Button clicks and key presses both end
 * in Tecla. Tecla either edits the display or, for an operator or "=", calls Calcula to combine
 * the accumulator with the displayed value. Numbers are shown with a decimal comma and read back
 * by parsing the display text with TextoParaNumero.
 */
#include "ui/calculadora.h"

#include "ui/formato_numero.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace ombrexa {

namespace {
const QString kErro = QStringLiteral("Error");

// Uses up to 15 significant digits and swaps the decimal point for a comma, so 2.5 shows "2,5";
// infinities and NaN show the error text instead.
QString TextoDoNumero(double v)
{
    if (!std::isfinite(v))
        return kErro;
    return QString::number(v, 'g', 15).replace(u'.', u',');
}
} // namespace

TCalculadora::TCalculadora(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calculadora"));
    auto *grade = new QGridLayout(this);
    m_visor = new QLineEdit(QStringLiteral("0"), this);
    m_visor->setObjectName(QStringLiteral("Visor"));
    m_visor->setReadOnly(true);
    m_visor->setAlignment(Qt::AlignRight);
    // The display and every button refuse focus, so the dialog itself keeps the keyboard and its
    // keyPressEvent receives Enter, Esc and the digits.
    m_visor->setFocusPolicy(Qt::NoFocus);
    grade->addWidget(m_visor, 0, 0, 1, 4);
    // Four rows of four below the display: key i goes to row 1 + i / 4, column i % 4, so "+" (i =
    // 15) lands in row 4, column 3 and "OK" takes row 5.
    const char *teclas[] = {"7", "8", "9", "/", "4", "5", "6", "*", "1", "2", "3", "-", "0", ",", "=", "+"};
    for (int i = 0; i < 16; ++i) {
        const QString t = QString::fromLatin1(teclas[i]);
        auto *b = new QPushButton(t, this);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, t] { Tecla(t[0]); });
        grade->addWidget(b, 1 + i / 4, i % 4);
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setFocusPolicy(Qt::NoFocus);
    connect(ok, &QPushButton::clicked, this, [this] {
        Calcula();
        accept();
    });
    grade->addWidget(ok, 5, 0, 1, 4);
}

QString TCalculadora::Visor() const { return m_visor->text(); }

// A display that does not parse, such as the error text, reads as 0.
double TCalculadora::Valor() const
{
    double v = 0;
    return TextoParaNumero(m_visor->text(), v) ? v : 0;
}

void TCalculadora::SetValor(double valor)
{
    Mostra(TextoDoNumero(valor));
    m_acumulado = valor;
    m_operador = QChar();
    m_novoNumero = true;
}

void TCalculadora::Mostra(const QString &texto) { m_visor->setText(texto); }

// With no pending operator the result is just the displayed value; 6 / 3 then "=" gives 2.
void TCalculadora::Calcula()
{
    const double atual = Valor();
    double r = atual;
    if (m_operador == u'+')
        r = m_acumulado + atual;
    else if (m_operador == u'-')
        r = m_acumulado - atual;
    else if (m_operador == u'*')
        r = m_acumulado * atual;
    else if (m_operador == u'/')
        r = atual == 0 ? NAN : m_acumulado / atual;
    m_operador = QChar();
    m_acumulado = std::isfinite(r) ? r : 0;
    m_novoNumero = true;
    Mostra(TextoDoNumero(r));
}

void TCalculadora::Tecla(QChar tecla)
{
    if (tecla.isDigit()) {
        const QString atual = m_visor->text();
        // A digit replaces the display when a new number is due, or when the display shows "0" or
        // the error; otherwise it is appended, so 1 then 2 gives "12".
        Mostra(m_novoNumero || atual == QStringLiteral("0") || atual == kErro ? QString(tecla) : atual + tecla);
        m_novoNumero = false;
    } else if (tecla == u',' || tecla == u'.') {
        // A comma opens "0," for a new number; a second comma in the same number is ignored.
        if (m_novoNumero || m_visor->text() == kErro)
            Mostra(QStringLiteral("0,"));
        else if (!m_visor->text().contains(u','))
            Mostra(m_visor->text() + u',');
        m_novoNumero = false;
    } else if (tecla == u'+' || tecla == u'-' || tecla == u'*' || tecla == u'/') {
        // Chained operators: in 2 + 3 *, pressing "*" first computes 5 because the 3 was typed
        // after the pending "+"; two operators in a row only replace the operator.
        if (!m_novoNumero && !m_operador.isNull())
            Calcula();
        m_acumulado = Valor();
        m_operador = tecla;
        m_novoNumero = true;
    } else if (tecla == u'=') {
        Calcula();
    } else if (tecla == u'\b') {
        QString t = m_visor->text();
        t.chop(1);
        // Chopping "-5" leaves "-" and chopping "7" leaves nothing; both fall back to "0".
        Mostra(t.isEmpty() || t == u'-' ? QStringLiteral("0") : t);
    } else if (tecla == u'C') {
        SetValor(0);
    }
}

void TCalculadora::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Calcula();
        accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Backspace:
        Tecla(u'\b');
        return;
    case Qt::Key_Delete:
        Tecla(u'C');
        return;
    default:
        break;
    }
    const QString t = evento->text();
    if (t.size() == 1 && (t[0].isDigit() || QStringLiteral(",.+-*/=").contains(t[0])))
        Tecla(t[0]);
    else
        QDialog::keyPressEvent(evento);
}

} // namespace ombrexa
