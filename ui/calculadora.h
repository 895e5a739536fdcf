#pragma once

#include <QDialog>

class QLineEdit;

namespace ombrexa {

// The small modal calculator of the number and money edits. Digits, "," (or the numeric pad's "."), the four
// operators, "=" and Backspace work from the keyboard and from its buttons; Enter (or "OK") computes what is
// pending and confirms, Esc cancels. Valor() is the displayed number; a division by zero shows "Error" and
// reads 0.
class TCalculadora : public QDialog {
    Q_OBJECT
public:
    explicit TCalculadora(QWidget *parent = nullptr);

    double Valor() const;
    // Starts with this number shown as the first operand.
    void SetValor(double valor);
    // Handles one key as if typed: a digit, ",", ".", "+", "-", "*", "/", "=", Backspace ('\b') or 'C'.
    void Tecla(QChar tecla);
    QString Visor() const;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void Calcula();
    void Mostra(const QString &texto);

    QLineEdit *m_visor;
    double m_acumulado = 0;
    QChar m_operador;
    bool m_novoNumero = true;
};

} // namespace ombrexa
