/*
 * Implements the money edit, in which keys rebuild the amount instead of editing the text. A
 * digit, Backspace or "." goes through Digita: it strips the shown text to bare digits, puts the
 * decimal comma two places from the right and hands the number to DefineValor. SetValue then
 * stores it in m_valor, rewrites the text through PrepareDisplayValue, colours it and fires
 * OnChange. Text that arrives any other way, such as a paste, is read back by LeTexto through
 * ValidateDisplayValue only on Enter or focus loss.
 */
#include "ui/moeda_edit.h"

#include "ui/calculadora.h"
#include "ui/formato_numero.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace ombrexa {

namespace {

// Qt's "1.2300e+03" as the system writes it, "1,23E+3"; trailing zeros of the mantissa are dropped on request.
QString Cientifico(const QString &texto, bool tiraZeros)
{
    const auto e = texto.indexOf(u'e');
    QString mantissa = texto.left(e);
    if (tiraZeros && mantissa.contains(u'.')) {
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
    }
    // toInt drops the plus sign and leading zeros, so "1.2300e+03" with tiraZeros becomes
    // "1,23E+3".
    const int expoente = texto.mid(e + 1).toInt();
    return mantissa.replace(u'.', u',') + QStringLiteral("E") + (expoente < 0 ? u'-' : u'+') +
           QString::number(std::abs(expoente));
}

} // namespace

TcxCurrencyCalcProperties::TcxCurrencyCalcProperties() : DisplayFormat(DefaultDisplayFormat()) {}

QString TcxCurrencyCalcProperties::DefaultDisplayFormat() { return QStringLiteral("R$ ,0.00;-R$ ,0.00"); }

QString TcxCurrencyCalcProperties::PrepareDisplayValue(const QVariant &valor) const
{
    if (!valor.isValid() || valor.isNull())
        return QString();
    const double numero = valor.toDouble();
    // A display format takes precedence over Precision, ScientificFormat and UseThousandSeparator.
    // The constructor sets one, so those apply only once it is cleared.
    if (!DisplayFormat.isEmpty())
        return FormataMascara(numero, DisplayFormat);
    const int digitos = Precision > 0 ? Precision : 15;
    if (ScientificFormat)
        return Cientifico(QString::number(numero, 'e', digitos - 1), true);
    QString texto = QString::number(numero, 'g', digitos);
    // Too large or too small for the digits: the general format turns scientific on its own.
    if (texto.contains(u'e'))
        return Cientifico(texto, false);
    QString sinal;
    // The sign comes off so that only digits reach AgrupaMilhares, then goes back in front.
    if (texto.startsWith(u'-')) {
        sinal = QStringLiteral("-");
        texto.remove(0, 1);
    }
    const auto ponto = texto.indexOf(u'.');
    QString inteiro = ponto < 0 ? texto : texto.left(ponto);
    const QString decimais = ponto < 0 ? QString() : u',' + texto.mid(ponto + 1);
    if (UseThousandSeparator)
        inteiro = AgrupaMilhares(inteiro);
    return sinal + inteiro + decimais;
}

bool TcxCurrencyCalcProperties::ValidateDisplayValue(const QString &texto, double &valor, QString &erro) const
{
    bool invalido = false;
    erro.clear();
    QString t = texto;
    // Only "." is dropped as a grouping mark, leaving "," as the decimal comma. "(R$ 1.234,56)"
    // becomes "(1234,56)", then "-1234,56".
    t.remove(QStringLiteral("R$")).remove(u' ').remove(u'.');
    const bool parenteses = t.startsWith(u'(') && t.endsWith(u')');
    if (parenteses)
        t = u'-' + t.mid(1, t.size() - 2);
    double lido = 0;
    if (TextoParaNumero(t, lido)) {
        // valor is written only on success; otherwise it keeps the caller's value.
        valor = lido;
    } else {
        invalido = true;
        erro = QStringLiteral("'%1' não é um valor válido").arg(texto.trimmed());
        if (BeepOnError)
            QApplication::beep();
    }
    // Runs for valid and invalid text alike, after the default decision, so it can override
    // either.
    if (OnValidate)
        OnValidate(valor, erro, invalido);
    return !invalido;
}

TcxMoedaEdit::TcxMoedaEdit(QWidget *parent) : QLineEdit(parent)
{
    m_propriedades.UseDisplayFormatWhenEditing = true;
    m_propriedades.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    m_propriedades.ImmediatePost = true;
    setAlignment(m_propriedades.Alignment);
    FormataParametros();
}

void TcxMoedaEdit::FormataParametros()
{
    m_propriedades.DisplayFormat =
        m_simbolo ? QStringLiteral("R$ ,0.00;R$ -,0.00") : QStringLiteral(",0.00;-,0.00");
    m_propriedades.EditFormat = m_propriedades.DisplayFormat;
    // Redisplays the current amount, so a change of symbol shows at once.
    setText(m_propriedades.PrepareDisplayValue(m_valor));
}

void TcxMoedaEdit::SetMostrarSimboloMoeda(bool v)
{
    m_simbolo = v;
    FormataParametros();
}

void TcxMoedaEdit::SetNegativoVermelho(bool v)
{
    m_vermelho = v;
    Colore();
}

void TcxMoedaEdit::SetValue(double valor)
{
    m_valor = valor;
    setText(m_propriedades.PrepareDisplayValue(valor));
    Colore();
    if (OnChange)
        OnChange(*this);
}

void TcxMoedaEdit::Colore()
{
    if (!m_vermelho)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Text, m_valor < 0 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    setPalette(p);
}

void TcxMoedaEdit::DefineValor(double valor)
{
    SetValue(valor);
    // Puts the caret at the end with no selection, so the next digit shifts the amount instead of
    // replacing it.
    end(false);
}

void TcxMoedaEdit::Digita(QChar tecla, bool apaga)
{
    // With the whole text selected, a digit starts a fresh amount from 0.
    if (tecla.isDigit() && !selectedText().isEmpty() && selectedText() == text())
        DefineValor(0);
    // The length is measured before the new digit is added; Backspace passes even over the limit.
    const int limite = m_simbolo ? 22 : 19;
    if (text().size() > limite && !apaga)
        return;
    QString t = text().trimmed();
    if (tecla.isDigit())
        t += tecla;
    t.remove(u'.').remove(QStringLiteral("R$ ")).replace(u'(', u'-').remove(u',').remove(u')');
    if (apaga)
        t.chop(1);
    // Reversing lets the comma go in two places from the right. "0,12" plus 3 becomes "0123",
    // reversed "3210", then "32,10", and back "01,23", i.e. 1,23.
    std::reverse(t.begin(), t.end());
    // Pads a lone digit so it lands in the hundredths: "5" becomes "50", then "50,", then ",05".
    if (t.size() == 1)
        t += u'0';
    t.insert(std::min<qsizetype>(2, t.size()), u',');
    std::reverse(t.begin(), t.end());
    double numero = 0;
    // No digits left (an emptied edit) is the amount 0.
    if (!TextoParaNumero(t, numero))
        numero = 0;
    // "." adds no digit, so only the sign flips: "-1,23" is read as -1,23 and becomes 1,23.
    if (tecla == u'.' && m_aceitaNegativo)
        numero = -numero;
    DefineValor(numero);
}

void TcxMoedaEdit::keyPressEvent(QKeyEvent *evento)
{
    const QString texto = evento->text();
    const int tecla = evento->key();
    if (tecla == Qt::Key_Escape ||
        (!m_propriedades.ClearKey.isEmpty() &&
         QKeySequence(evento->keyCombination()) == m_propriedades.ClearKey)) {
        DefineValor(0);
        return;
    }
    // Enter is not consumed; after the read-back it falls through to the line edit's own handling.
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && m_propriedades.ValidateOnEnter)
        LeTexto();
    if (tecla == Qt::Key_Backspace) {
        if (!SomenteLeitura())
            Digita(QChar(), true);
        return;
    }
    // Any other printable character is swallowed, so letters never reach the text.
    if (texto.size() == 1 && texto[0].isPrint()) {
        const QChar c = texto[0];
        if ((c.isDigit() || c == u'.') && !SomenteLeitura())
            Digita(c, false);
        else if (c == u'*' || c == u'+' || c == u'-' || c == u'/')
            AbreCalculadora(c);
        return;
    }
    // Non-printing keys, such as arrows and paste shortcuts, keep the line edit's behaviour;
    // Delete then resets the amount whatever it removed.
    QLineEdit::keyPressEvent(evento);
    if (tecla == Qt::Key_Delete)
        DefineValor(0);
}

void TcxMoedaEdit::AbreCalculadora(QChar primeiraTecla)
{
    TCalculadora calc(this);
    calc.SetValor(m_valor);
    calc.Tecla(primeiraTecla);
    if (calc.exec() != QDialog::Accepted)
        return;
    double resultado = calc.Visor() == QStringLiteral("Error") ? 0 : calc.Valor();
    // A negative result becomes positive unless AceitaNegativo is set, e.g. -5 becomes 5.
    if (resultado < 0 && !m_aceitaNegativo)
        resultado = std::fabs(resultado);
    DefineValor(resultado);
    if (m_propriedades.AutoSelect)
        selectAll();
}

void TcxMoedaEdit::LeTexto()
{
    // Only a pasted text differs from the amount's own; a text that is no amount shows the amount again.
    if (text() == m_propriedades.PrepareDisplayValue(m_valor))
        return;
    double valor = m_valor;
    QString erro;
    if (!m_propriedades.ValidateDisplayValue(text(), valor, erro))
        valor = m_valor;
    // As with the calculator, a negative amount needs AceitaNegativo.
    if (valor < 0 && !m_aceitaNegativo)
        valor = std::fabs(valor);
    DefineValor(valor);
}

void TcxMoedaEdit::focusInEvent(QFocusEvent *evento)
{
    QLineEdit::focusInEvent(evento);
    // Queued: a mouse click that gave the focus would place the caret over the selection otherwise.
    if (m_propriedades.AutoSelect)
        QTimer::singleShot(0, this, [this] { selectAll(); });
    else
        end(false);  // the line edit selects everything itself when entered with Tab
}

void TcxMoedaEdit::focusOutEvent(QFocusEvent *evento)
{
    LeTexto();
    QLineEdit::focusOutEvent(evento);
}

} // namespace ombrexa
