#pragma once

#include <QLineEdit>
#include <functional>

namespace ombrexa {

// Shared rules of the number edits' masks ("###,###,##0.00", "##0.00", "#########0").
namespace mascara_numero {
// ",0.##" and "0" stand for thirteen integer places without decimals; other masks are kept.
QString Ajusta(const QString &mascara);
// Trimmed, not empty, and only digits and "-" once every "," and "." is removed.
bool EhNumerico(const QString &texto);
// Integer and decimal places of a mask (split at its first "." or ":" from the second position on).
void Casas(const QString &mascara, int &inteiras, int &decimais);
// True when the text holds more digits before or after its "," than the mask's places allow.
bool PassaDasCasas(const QString &texto, const QString &mascara);
// The largest value the mask allows, as text: "###,###,##0.00" gives "999999999,99".
QString MaiorValor(const QString &mascara);
// Opens the calculator on the value; false when cancelled or when there is no mask to bound the result (the edit
// keeps its text then). A confirmed result within the mask's largest value comes back as text ("12,5"); above it
// "Número inválido!" shows and the text is empty.
bool Calcula(QWidget *pai, double inicial, const QString &mascara, QString &texto);
} // namespace mascara_numero

// The one-line edit for numbers typed the Brazilian way. While the user edits, only digits and "-" (and "," when
// the mask has decimals) are accepted, within the mask's integer and decimal places; a "-" after the first
// character puts the number through the mask instead. Leaving formats the number with the mask ("1.234,50"),
// entering shows it without thousands separators and selects it. Ctrl pressed twice opens the calculator.
class TEditNumero : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditNumero(QWidget *parent = nullptr);

    QString MascaraEdicao() const { return m_mascara; }
    void SetMascaraEdicao(const QString &m) { m_mascara = m; }
    // The shown text without leading and trailing blanks.
    QString Text() const;
    // A numeric text is shown through the mask and becomes the value; anything else empties the edit silently
    // (no OnChange) and sets the value to 0. A text that passes the number test but is no number ("1,2,3")
    // raises EConvertError and leaves the edit as it was.
    void SetText(const QString &valor);
    double Value() const { return m_valor; }
    // Keeps the value as the mask rounds it.
    void SetValue(double valor);
    // The shown number (thousands separators ignored); 0 when empty or not a number. Never raises.
    double ValorFloat() const;

    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a) { setAlignment(a); }
    QObject *TabelaORM() const { return m_tabelaORM; }
    void SetTabelaORM(QObject *t) { m_tabelaORM = t; }
    QString NomeCampo() const { return m_nomeCampo; }
    void SetNomeCampo(const QString &n) { m_nomeCampo = n; }

    std::function<void(TEditNumero &)> OnChange;
    std::function<void(TEditNumero &)> OnEnter;
    std::function<void(TEditNumero &)> OnExit;

protected:
    void focusInEvent(QFocusEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void Mudou();
    void Filtra();
    void AbreCalculadora();
    void Esvazia();

    QString m_mascara;
    double m_valor = 0;
    bool m_saindo = false;
    bool m_editando = false;
    bool m_naoPassou = false;
    bool m_semFiltro = false;
    int m_qtdCtrl = 0;
    QObject *m_tabelaORM = nullptr;
    QString m_nomeCampo;
};

} // namespace ombrexa
