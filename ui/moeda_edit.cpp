#include "ui/moeda_edit.h"

#include "ui/calculadora.h"
#include "ui/formato_numero.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>

namespace ombrexa {

TcxMoedaEdit::TcxMoedaEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(FormataMascara(0, DisplayFormat()));
}

QString TcxMoedaEdit::DisplayFormat() const
{
    return m_simbolo ? QStringLiteral("R$ ,0.00;R$ -,0.00") : QStringLiteral(",0.00;-,0.00");
}

void TcxMoedaEdit::SetMostrarSimboloMoeda(bool v)
{
    m_simbolo = v;
    setText(FormataMascara(m_valor, DisplayFormat()));
}

void TcxMoedaEdit::SetNegativoVermelho(bool v)
{
    m_vermelho = v;
    Colore();
}

void TcxMoedaEdit::SetValue(double valor)
{
    m_valor = valor;
    setText(FormataMascara(valor, DisplayFormat()));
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
    end(false);
}

void TcxMoedaEdit::Digita(QChar tecla, bool apaga)
{
    if (tecla.isDigit() && !selectedText().isEmpty() && selectedText() == text())
        DefineValor(0);
    const int limite = m_simbolo ? 22 : 19;
    if (text().size() > limite && !apaga)
        return;
    QString t = text().trimmed();
    if (tecla.isDigit())
        t += tecla;
    t.remove(u'.').remove(QStringLiteral("R$ ")).replace(u'(', u'-').remove(u',').remove(u')');
    if (apaga)
        t.chop(1);
    std::reverse(t.begin(), t.end());
    if (t.size() == 1)
        t += u'0';
    t.insert(std::min<qsizetype>(2, t.size()), u',');
    std::reverse(t.begin(), t.end());
    double numero = 0;
    // No digits left (an emptied edit) is the amount 0.
    if (!TextoParaNumero(t, numero))
        numero = 0;
    if (tecla == u'.' && m_aceitaNegativo)
        numero = -numero;
    DefineValor(numero);
}

void TcxMoedaEdit::keyPressEvent(QKeyEvent *evento)
{
    const QString texto = evento->text();
    const int tecla = evento->key();
    if (tecla == Qt::Key_Escape) {
        DefineValor(0);
        return;
    }
    if (tecla == Qt::Key_Backspace) {
        if (!isReadOnly())
            Digita(QChar(), true);
        return;
    }
    if (texto.size() == 1 && texto[0].isPrint()) {
        const QChar c = texto[0];
        if ((c.isDigit() || c == u'.') && !isReadOnly())
            Digita(c, false);
        else if (c == u'*' || c == u'+' || c == u'-' || c == u'/')
            AbreCalculadora(c);
        return;
    }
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
    if (resultado < 0 && !m_aceitaNegativo)
        resultado = std::fabs(resultado);
    DefineValor(resultado);
    selectAll();
}

} // namespace ombrexa
