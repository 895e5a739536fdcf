/*
 * Binds a number edit to a dataset field through a TFieldLink: the link's data-change callback
 * loads the field into the text, and its update callback writes the text back. Text set by the
 * code goes through Mostra, which mutes Mudou. Among text changes, only those made while focused
 * put the dataset into edit mode, mark the link modified and run the mask filter. Entering shows
 * the number without thousands separators; leaving posts a modified text and then reformats it
 * with the mask.
 */
#include "ui/db_edit_numero.h"

#include "platform/core/exception.h"
#include "ui/edit_numero.h"
#include "ui/formato_numero.h"

#include <QKeyEvent>
#include <algorithm>

namespace ombrexa {

using namespace mascara_numero;

TDBEditNumero::TDBEditNumero(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this] { Mudou(); });
    m_link.OnDataChange = [this] { CarregaCampo(); };
    m_link.OnUpdateData = [this] { AtualizaCampo(); };
}

void TDBEditNumero::Mostra(const QString &texto)
{
    // textChanged fires inside setText, so the flag makes Mudou return at once, and showing a
    // record never marks the link modified.
    m_semEventos = true;
    setText(texto);
    m_semEventos = false;
}

namespace {

bool EhNumerico(TFieldType tipo)
{
    return tipo == TFieldType::ftInteger || tipo == TFieldType::ftLargeint || tipo == TFieldType::ftFloat ||
           tipo == TFieldType::ftBCD;
}

// The field's text as the record shows it: a number through the field's display format, or in full with a decimal
// comma when the field has none ("12,5").
QString TextoDoCampo(const TField &f)
{
    if (f.IsNull() || !EhNumerico(f.DataType()))
        return f.DisplayText();
    if (!f.DisplayFormat().isEmpty())
        return FormataMascara(f.AsFloat(), f.DisplayFormat());
    // Fifteen significant digits, with the point swapped for a comma: 12.5 shows as "12,5".
    return QString::number(f.AsFloat(), 'g', 15).replace(u'.', u',');
}

} // namespace

void TDBEditNumero::CarregaCampo()
{
    const TField *f = m_link.Field();
    if (!f) {
        Mostra(QString());
        return;
    }
    setReadOnly(!m_link.CanModify());
    // Shown while the user is elsewhere, the edit takes the numeric field's display format as its mask, so what
    // is typed later is limited as the field shows it.
    if (!m_focado && EhNumerico(f->DataType()))
        m_mascara = f->DisplayFormat();
    Mostra(TextoDoCampo(*f));
}

void TDBEditNumero::AtualizaCampo()
{
    TField *f = m_link.Field();
    if (!f || !m_link.CanModify())
        return;
    m_link.Edit();
    QString texto = text().trimmed();
    texto.remove(u'.');
    if (texto.isEmpty()) {
        f->Clear();
        return;
    }
    double v = 0;
    // The throw leaves the field as it was, and focusOutEvent then skips Reset, so the link stays
    // modified.
    if (!TextoParaNumero(texto, v))
        throw EConvertError(QStringLiteral("'%1' não é um número válido").arg(texto));
    f->SetAsFloat(v);
}

void TDBEditNumero::focusInEvent(QFocusEvent *evento)
{
    // The limit is the mask's length before Ajusta rewrites ",0.##" or "0"; an empty mask leaves
    // QLineEdit's default of 32767.
    setMaxLength(m_mascara.isEmpty() ? 32767 : static_cast<int>(m_mascara.size()));
    m_limpar = false;
    m_mascara = Ajusta(m_mascara);
    QLineEdit::focusInEvent(evento);
    m_focado = true;
    if (!text().isEmpty())
        Mostra(QString(text()).remove(u'.'));
    m_ultTexto = text();
    selectAll();
}

void TDBEditNumero::focusOutEvent(QFocusEvent *evento)
{
    m_focado = false;
    if (m_link.Editing())
        Mostra(QString(text()).remove(u'.'));
    if (m_link.IsModified()) {
        AtualizaCampo();
        m_link.Reset();
    }
    QLineEdit::focusOutEvent(evento);
    double v = 0;
    // After leaving, a number shows in the mask's format with its "." removed; a text that is no
    // number stays as typed.
    if (!m_mascara.isEmpty() && !text().isEmpty() && TextoParaNumero(QString(text()).remove(u'.'), v))
        Mostra(FormataMascara(v, m_mascara).remove(u'.'));
}

void TDBEditNumero::Mudou()
{
    if (m_semEventos || !m_link.DataSet())
        return;
    if (m_link.Editing() && text().contains(u'.')) {
        Mostra(QString(text()).remove(u'.'));
    }
    if (m_limpar) {
        m_limpar = false;
        if (!text().isEmpty())
            Mostra(QString());
    }
    if (!m_focado)
        return;
    if (m_link.CanModify()) {
        m_link.Edit();
        m_link.Modified();
    }
    if (OnChange)
        OnChange(*this);
    // Muted so Filtra's corrections do not re-enter Mudou; m_ultTexto then holds the accepted text
    // that Filtra restores when a later key overflows the mask.
    m_semEventos = true;
    Filtra();
    m_semEventos = false;
    m_ultTexto = text();
}

void TDBEditNumero::Filtra()
{
    const QString t = text();
    const bool aceitaVirgula = m_mascara.contains(u'.');
    auto noConjunto = [&](QChar c) { return c.isDigit() || (aceitaVirgula && c == u','); };
    if (t.indexOf(u'-') > 0) {
        if (std::any_of(t.begin(), t.end(), noConjunto))
            backspace();
        else
            setText(t.startsWith(u'-') ? QStringLiteral("-") : QString());
        return;
    }
    if (m_mascara.isEmpty())
        return;
    // With mask "##0.00", typing "1234" exceeds the three integer places, and the fourth digit is
    // removed.
    if (PassaDasCasas(t, m_mascara))
        backspace();
    if (!t.contains(u',') && text().size() > QString(m_mascara).remove(u'.').size())
        setText(m_ultTexto);
}

void TDBEditNumero::keyPressEvent(QKeyEvent *evento)
{
    // Any other key restarts the count, so only two Ctrl presses in a row open the calculator.
    m_qtdCtrl = evento->key() == Qt::Key_Control ? m_qtdCtrl + 1 : 0;
    if (m_qtdCtrl >= 2) {
        m_qtdCtrl = 0;
        TDataSet *ds = m_link.DataSet();
        if (ds && ds->Active())
            m_link.Edit();
        double atual = 0;
        TextoParaNumero(QString(text()).remove(u'.'), atual);
        QString texto;
        // A result above the mask's largest value comes back as an empty text and empties the
        // edit.
        if (Calcula(this, atual, m_mascara, texto)) {
            setText(texto);
            m_link.Modified();
        }
    }
    // The replacement rules apply only with a dataset in browse state, an editable edit and the
    // whole non-empty text selected.
    const bool selecionadoTodo = !text().isEmpty() && selectedText() == text();
    if (m_link.DataSet() && !m_link.Editing() && !isReadOnly() && selecionadoTodo) {
        const int tecla = evento->key();
        const QString t = evento->text();
        const bool comeca = (t.size() == 1 && (t[0].isDigit() || t[0] == u'-' || t[0] == u',' || t[0] == u'.'));
        if (tecla == Qt::Key_Backspace || tecla == Qt::Key_Delete) {
            // Backspace over the whole value works as Delete: the value is emptied at the next change.
            m_limpar = true;
            m_link.Modified();
            m_link.Edit();
            Mostra(QString());
            return;
        }
        if (comeca) {
            // The key starts the new value and puts the dataset into edit mode.
            m_link.Edit();
            // Emptied silently before the base handler inserts the key, so the key becomes the
            // first character of the new value.
            Mostra(QString());
            m_link.Modified();
        }
    }
    QLineEdit::keyPressEvent(evento);
}

} // namespace ombrexa
