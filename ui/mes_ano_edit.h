#pragma once

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace ombrexa {

// "mm/yyyy" of a date text ("dd/mm/yyyy"); empty when the text is no date.
QString FormataMesAno(const QString &textoData);
// Where the month calendar opens: one pixel right of and below the field, moved left or above it when it would
// leave the screen.
QPoint PosicaoCalendario(const QRect &campoNaTela, const QSize &tamanho, const QRect &tela);

// The month calendar: a year caption with previous/next year buttons over twelve month buttons (JAN .. DEZ).
// A month button closes it with OK; Esc cancels.
class TFCalMes : public QDialog {
    Q_OBJECT
public:
    explicit TFCalMes(QWidget *parent = nullptr);

    QDate VData() const { return m_data; }
    void SetVData(const QDate &d);
    QToolButton *BotaoMes(int mes) const { return m_meses[mes - 1]; }
    QToolButton *BtnAnoAnt() const { return m_anoAnt; }
    QToolButton *BtnProxAno() const { return m_proxAno; }
    QLabel *LblAno() const { return m_lblAno; }

private:
    QDate m_data;
    QLabel *m_lblAno;
    QToolButton *m_anoAnt;
    QToolButton *m_proxAno;
    QPushButton *m_ok;
    QToolButton *m_meses[12];
};

// A "mm/yyyy" field whose drop-down button opens the month calendar. A new field holds the current month;
// leaving it with a text that is no month/year warns "[text] não é um Mês/Ano válido." and keeps the text.
class TMesAnoEdit : public QComboBox {
    Q_OBJECT
public:
    explicit TMesAnoEdit(QWidget *parent = nullptr);

    QString Text() const { return currentText(); }
    void SetText(const QString &t) { setEditText(t); }
    // False (after the warning) when the text is no month/year.
    bool ValidaMesAno();
    // Opens the calendar on the field's month and takes the choice. A text that is no month raises EConvertError
    // and no calendar opens (the drop-down button shows that error to the user).
    void AbreCalendario();
    void showPopup() override;

    std::function<void(TMesAnoEdit &)> OnExit;

protected:
    void focusOutEvent(QFocusEvent *evento) override;

private:
    bool m_calMesAtivo = false;
};

} // namespace ombrexa
