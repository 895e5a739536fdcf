/*
 * Holds the mask rules shared by both number edits, and the unbound number edit itself. A mask's
 * "#" and "0" count places, split into integer and decimal places at its "."; the same mask
 * formats the number on leaving and gives the calculator its largest value. The edit's flags steer
 * Mudou: m_naoPassou silences it entirely, while m_saindo, m_editando and m_semFiltro keep Filtra
 * to the user's own typing.
 */
#include "ui/edit_numero.h"

#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "ui/calculadora.h"
#include "ui/formato_numero.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>

namespace ombrexa {

namespace mascara_numero {

QString Ajusta(const QString &mascara)
{
    if (mascara == QStringLiteral(",0.##") || mascara == QStringLiteral("0"))
        return QStringLiteral("############0");
    return mascara;
}

bool EhNumerico(const QString &texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return false;
    t.remove(u',').remove(u'.');
    // "-" passes wherever it stands, so "1,2,-" and "-" alone both count as numeric.
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit() || c == u'-'; });
}

void Casas(const QString &mascara, int &inteiras, int &decimais)
{
    auto corte = mascara.indexOf(u'.');
    // A mask with no "." past its first character is split at ":" instead.
    if (corte < 1)
        corte = mascara.indexOf(u':');
    const QString parteInt = corte < 1 ? mascara : mascara.left(corte);
    const QString parteDec = corte < 1 ? QString() : mascara.mid(corte + 1, 10);
    // "###,###,##0.00" gives 9 integer and 2 decimal places; "," is not counted.
    inteiras = static_cast<int>(parteInt.count(u'#') + parteInt.count(u'0'));
    decimais = static_cast<int>(parteDec.count(u'#') + parteDec.count(u'0'));
}

bool PassaDasCasas(const QString &texto, const QString &mascara)
{
    int inteiras = 0, decimais = 0;
    Casas(mascara, inteiras, decimais);
    const auto virgula = texto.indexOf(u',');
    // Without a comma, every character counts, including a leading "-". With mask "##0.00",
    // "123,456" has three decimals against two, and "1234,5" puts the comma at 4, past the three
    // integer places.
    if (virgula < 0)
        return texto.size() > inteiras;
    return texto.mid(virgula + 1, 20).size() > decimais || virgula + 1 > inteiras + 1;
}

QString MaiorValor(const QString &mascara)
{
    QString t = mascara;
    t.remove(u',').replace(u'.', u',').replace(u'#', u'9').replace(u'0', u'9');
    return t;
}

bool Calcula(QWidget *pai, double inicial, const QString &mascara, QString &texto)
{
    TCalculadora calc(pai);
    calc.SetValor(inicial);
    if (calc.exec() != QDialog::Accepted)
        return false;
    texto.clear();
    double maior = 0;
    const QString limite = MaiorValor(Ajusta(mascara));
    // Without a mask there is no largest value to check the result against, and the edit keeps what it had.
    if (!EhNumerico(limite) || !TextoParaNumero(limite, maior))
        return false;
    if (calc.Valor() <= maior) {
        texto = QString::number(calc.Valor(), 'g', 15).replace(u'.', u',');
        return true;
    }
    // The result is dropped, but true is still returned with an empty text, so callers write an
    // empty text.
    Dialogos().Mensagem(QString(), QStringLiteral("Número inválido!"), TMsgDlgType::mtError, mbOK, mbOK);
    return true;
}

} // namespace mascara_numero

using namespace mascara_numero;

namespace {
// The edit's numbers carry "." only as thousands separators.
bool Converte(const QString &texto, double &valor)
{
    QString t = texto.trimmed();
    t.remove(u'.');
    return TextoParaNumero(t, valor);
}
} // namespace

TEditNumero::TEditNumero(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this] { Mudou(); });
}

QString TEditNumero::Text() const { return text().trimmed(); }

void TEditNumero::Esvazia()
{
    m_valor = 0;
    m_naoPassou = true;
    setText(QString());
    m_naoPassou = false;
}

void TEditNumero::SetText(const QString &valor)
{
    m_mascara = Ajusta(m_mascara);
    if (!EhNumerico(valor)) {
        Esvazia();
        return;
    }
    double numero = 0;
    if (!Converte(valor, numero))
        throw EConvertError(QStringLiteral("'%1' não é um número válido").arg(valor.trimmed()));
    setText(FormataMascara(numero, m_mascara));
    // The value is the number parsed from the given text, not from the masked text shown.
    m_valor = numero;
}

void TEditNumero::SetValue(double valor)
{
    m_mascara = Ajusta(m_mascara);
    m_valor = valor;
    // SetText parses the masked text and overwrites m_valor, so 1,239 with "##0.00" ends as 1,24.
    SetText(FormataMascara(valor, m_mascara));
}

double TEditNumero::ValorFloat() const
{
    double v = 0;
    return Converte(text(), v) ? v : 0;
}

void TEditNumero::Mudou()
{
    if (m_naoPassou)
        return;
    // OnChange runs before Filtra, so a handler sees the text before the filter removes the last
    // key.
    if (OnChange)
        OnChange(*this);
    if (m_saindo || !m_editando || m_semFiltro)
        return;
    Filtra();
}

void TEditNumero::Filtra()
{
    const QString t = text();
    const QString aparado = t.trimmed();
    if (aparado.contains(u'-') && !aparado.startsWith(u'-')) {
        // "1,2,-" passes the number test but is no number: the user sees the conversion error.
        try {
            // The last character is dropped, and the rest goes through SetText: "12-" becomes "12"
            // formatted with the mask.
            SetText(aparado.chopped(1));
        } catch (const EConvertError &e) {
            Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
        }
        return;
    }
    const bool aceitaVirgula = m_mascara.contains(u'.');
    for (QChar c : t)
        if (!(c.isDigit() || c == u'-' || (aceitaVirgula && c == u','))) {
            // The refused character is the one just typed, left of the caret.
            backspace();
            return;
        }
    if (!m_mascara.isEmpty() && PassaDasCasas(t, m_mascara))
        backspace();
}

void TEditNumero::focusInEvent(QFocusEvent *evento)
{
    QLineEdit::focusInEvent(evento);
    if (OnEnter)
        OnEnter(*this);
    m_saindo = false;
    m_editando = true;
    m_mascara = Ajusta(m_mascara);
    // Muted only for the filter: OnChange still fires for the text shown without separators.
    m_semFiltro = true;
    setText(Text().remove(u'.'));
    m_semFiltro = false;
    selectAll();
}

void TEditNumero::focusOutEvent(QFocusEvent *evento)
{
    QLineEdit::focusOutEvent(evento);
    if (OnExit)
        OnExit(*this);
    // Set before the reformatting below, so its SetText calls skip Filtra.
    m_saindo = true;
    m_editando = false;
    // Masks with ":", empty masks and empty texts keep the text as typed.
    if (m_mascara.isEmpty() || Text().isEmpty() || m_mascara.contains(u':'))
        return;
    double numero = 0;
    // A text that is no number goes to SetText as empty, which clears the edit and sets the value
    // to 0.
    if (Converte(Text(), numero))
        SetText(FormataMascara(numero, m_mascara));
    else
        SetText(QString());
}

void TEditNumero::keyPressEvent(QKeyEvent *evento)
{
    m_qtdCtrl = evento->key() == Qt::Key_Control ? m_qtdCtrl + 1 : 0;
    if (m_qtdCtrl >= 2) {
        m_qtdCtrl = 0;
        AbreCalculadora();
    }
    QLineEdit::keyPressEvent(evento);
}

void TEditNumero::AbreCalculadora()
{
    m_mascara = Ajusta(m_mascara);
    QString texto;
    // Cancelling, or having no mask, leaves the text as it is; a result above the limit empties
    // it.
    if (Calcula(this, ValorFloat(), m_mascara, texto))
        SetText(texto);
}

} // namespace ombrexa
