#pragma once

#include <QLineEdit>
#include <functional>

namespace ombrexa {

// The money field: digits enter from the right as on a cash register (1, 2, 3 shows 0,01, 0,12, 1,23), Backspace
// shifts back, "." toggles the sign where negatives are allowed, Esc and Delete give 0,00, and "*", "+", "-", "/"
// open the calculator with the amount as the first operand. Always two decimals, optionally after "R$ ",
// negative amounts in red. The typed text may hold at most 19 characters (22 with the symbol) before further
// digits are ignored.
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
    // ",0.00;-,0.00", or "R$ ,0.00;R$ -,0.00" with the symbol.
    QString DisplayFormat() const;

    QObject *TabelaORM() const { return m_tabelaORM; }
    void SetTabelaORM(QObject *t) { m_tabelaORM = t; }
    QString NomeCampo() const { return m_nomeCampo; }
    void SetNomeCampo(const QString &n) { m_nomeCampo = n; }

    std::function<void(TcxMoedaEdit &)> OnChange;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void DefineValor(double valor);
    void Digita(QChar tecla, bool apaga);
    void AbreCalculadora(QChar primeiraTecla);
    void Colore();

    double m_valor = 0;
    bool m_simbolo = false;
    bool m_vermelho = true;
    bool m_aceitaNegativo = false;
    QObject *m_tabelaORM = nullptr;
    QString m_nomeCampo;
};

} // namespace ombrexa
