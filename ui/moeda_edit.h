#pragma once

#include <QKeySequence>
#include <QLineEdit>
#include <functional>

class QVariant;

namespace ombrexa {

// The display and behaviour settings of the money field (and of any calculator edit). The edit reads them each
// time it formats or handles a key, so a change shows at the next amount.
class TcxCurrencyCalcProperties {
public:
    TcxCurrencyCalcProperties();

    // The currency format of the Brazilian regional settings: "R$ ,0.00;-R$ ,0.00".
    static QString DefaultDisplayFormat();

    // The text an amount shows: empty for a null or missing value; with DisplayFormat the amount in that
    // number-format pattern; without one the general format of Precision significant digits (15 when 0),
    // scientific with ScientificFormat (the mantissa's trailing zeros and a bare "," dropped, "1,5E+3"),
    // otherwise with "." between thousands when UseThousandSeparator is set.
    QString PrepareDisplayValue(const QVariant &valor) const;
    // Reads a shown text back into an amount: the currency symbol, spaces, "." thousands and parentheses (a
    // negative) are ignored. The error flag is cleared first and set when the text is no amount (with a beep
    // when BeepOnError is set); OnValidate may then change the amount, the flag and the error text. True when
    // the flag stayed clear.
    bool ValidateDisplayValue(const QString &texto, double &valor, QString &erro) const;

    QString DisplayFormat;
    QString EditFormat;
    // Whether the display format was given (the properties start with it given).
    bool DisplayFormatAssigned = true;
    bool UseDisplayFormatWhenEditing = false;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool AutoSelect = true;
    bool BeepOnError = true;
    // A key combination that sets the amount to 0; none by default.
    QKeySequence ClearKey;
    bool ImmediatePost = false;
    int Precision = 0;
    bool ReadOnly = false;
    bool QuickClose = false;
    bool ScientificFormat = false;
    bool UseThousandSeparator = false;
    bool ValidateOnEnter = true;

    std::function<void(double &valor, QString &erro, bool &invalido)> OnValidate;
};

// The money field: digits enter from the right as on a cash register (1, 2, 3 shows 0,01, 0,12, 1,23), Backspace
// shifts back, "." toggles the sign where negatives are allowed, Esc and Delete give 0,00, and "*", "+", "-", "/"
// open the calculator with the amount as the first operand. Always two decimals, optionally after "R$ ",
// negative amounts in red. The typed text may hold at most 19 characters (22 with the symbol) before further
// digits are ignored. A pasted text is read back when Enter is pressed (ValidateOnEnter) or the edit is left; a
// text that is no amount goes back to the amount shown before.
class TcxMoedaEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TcxMoedaEdit(QWidget *parent = nullptr);

    double Value() const { return m_valor; }
    void SetValue(double valor);

    bool MostrarSimboloMoeda() const { return m_simbolo; }
    void SetMostrarSimboloMoeda(bool v);
    bool NegativoVermelho() const { return m_vermelho; }
    void SetNegativoVermelho(bool v);
    bool AceitaNegativo() const { return m_aceitaNegativo; }
    void SetAceitaNegativo(bool v) { m_aceitaNegativo = v; }
    // ",0.00;-,0.00", or "R$ ,0.00;R$ -,0.00" with the symbol, as display and edit format.
    void FormataParametros();
    TcxCurrencyCalcProperties &Properties() { return m_propriedades; }
    const TcxCurrencyCalcProperties &ActiveProperties() const { return m_propriedades; }

    QObject *TabelaORM() const { return m_tabelaORM; }
    void SetTabelaORM(QObject *t) { m_tabelaORM = t; }
    QString NomeCampo() const { return m_nomeCampo; }
    void SetNomeCampo(const QString &n) { m_nomeCampo = n; }

    std::function<void(TcxMoedaEdit &)> OnChange;

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void focusInEvent(QFocusEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;

private:
    bool SomenteLeitura() const { return isReadOnly() || m_propriedades.ReadOnly; }
    void LeTexto();
    void DefineValor(double valor);
    void Digita(QChar tecla, bool apaga);
    void AbreCalculadora(QChar primeiraTecla);
    void Colore();

    TcxCurrencyCalcProperties m_propriedades;
    double m_valor = 0;
    bool m_simbolo = false;
    bool m_vermelho = true;
    bool m_aceitaNegativo = false;
    QObject *m_tabelaORM = nullptr;
    QString m_nomeCampo;
};

} // namespace ombrexa
