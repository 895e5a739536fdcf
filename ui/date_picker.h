#pragma once

#include "platform/core/datetime.h"

#include <QWidget>
#include <functional>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace ombrexa {

class TDropDown;

// Day texts as the process formats them: "dd/mm/yyyy", with " hh:nn:ss" when the time is not midnight.
QString DataParaTexto(TDateTime data);
QString DataHoraParaTexto(TDateTime dataHora);
// Reads a day ("d/m/yyyy"; a two-digit year is taken within 50 years of today, a missing year is this year),
// optionally followed by a time "h:n[:s]". False when the text is no date (nothing is written then).
bool TextoParaData(const QString &texto, TDateTime &data);

// The system's date field: a masked "dd/mm/yyyy" text with a button that drops a month calendar below it. The
// value is a whole day as a day count (TDateTime); 0 means no date. A new picker holds today.
//
// Use by forms:
//   picker->Date()          the day, 0 when empty
//   picker->SetDate(d)      keeps the whole days only and shows "dd/mm/yyyy" (empty for 0)
//   picker->Clear()         no date
//   picker->Text()          "dd/mm/yyyy" or an empty text
//   picker->EditText()      the raw mask text, "  /  /    " when nothing is typed
// The typed text is confirmed (ValidaTexto) on Enter and when the focus leaves the picker.
class TDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget *parent = nullptr);
    ~TDatePicker() override;

    TDateTime Date() const { return m_data; }
    void SetDate(TDateTime valor);
    QString Text() const;
    // An empty text clears; a date text sets the date; any other text only reaches the mask, the date stays.
    void SetText(const QString &texto);
    QString EditText() const;
    void SetEditText(const QString &texto);
    void Clear() { SetDate(0); }

    // Enables text part and button together; the picker widget itself stays enabled.
    bool Enabled() const { return m_habilitado; }
    void SetEnabled(bool valor);
    bool IsDroppedDown() const { return m_aberto; }
    // Focuses the picker, then the text part when enabled.
    void SetFocus();

    int Tag() const { return m_tag; }
    void SetTag(int v) { m_tag = v; }
    // Binding of the form-to-object mapping.
    QObject *TabelaORM() const { return m_tabelaORM; }
    void SetTabelaORM(QObject *t) { m_tabelaORM = t; }
    QString NomeCampo() const { return m_nomeCampo; }
    void SetNomeCampo(const QString &n) { m_nomeCampo = n; }

    // Confirms the typed text: empty mask -> no date; a date -> that day; otherwise OnDateConvertError decides
    // (without a handler the previous date comes back). Raises EConvertError when the handler asks to raise.
    void ValidaTexto(bool notifica);
    // The drop-down's closing notice.
    void FechaPopup(QObject *sender, TDateTime dia);
    // Toggles the calendar as the button does.
    void AlternaCalendario();

    QLineEdit *Edit() const { return m_edit; }
    QToolButton *Botao() const { return m_botao; }
    TDropDown *DropDown() const { return m_dropDown; }

    std::function<void(TDatePicker &)> OnChange;
    std::function<void(TDatePicker &)> OnClick;
    // (picker, text, date to take, raise): the handler may set the date or ask for the error to be raised.
    std::function<void(TDatePicker &, const QString &, TDateTime &, bool &)> OnDateConvertError;

protected:
    virtual void Change();
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void focusInEvent(QFocusEvent *evento) override;

private:
    void MostraData();
    void ValidaTextoAvisando();

    QLineEdit *m_edit;
    QToolButton *m_botao;
    TDropDown *m_dropDown;
    TDateTime m_data = 0;
    bool m_aberto = false;
    bool m_habilitado = true;
    int m_tag = 0;
    QObject *m_tabelaORM = nullptr;
    QString m_nomeCampo;
};

// The drop-down month calendar of the picker: a frameless popup holding the calendar "Calendario". Whatever ends
// it (a click elsewhere, a double click on a day, closing) hands the calendar's date to OnFechaPopup.
class TDropDown : public QWidget {
    Q_OBJECT
public:
    explicit TDropDown(QWidget *parent = nullptr);

    // Shows the calendar at the screen position (x, y) on the date (today when 0 or less).
    void Mostra(int x, int y, TDateTime dia);
    QCalendarWidget *Calendario() const { return m_calendario; }

    std::function<void(QObject *, TDateTime)> OnFechaPopup;

protected:
    void hideEvent(QHideEvent *evento) override;

private:
    QCalendarWidget *m_calendario;
};

} // namespace ombrexa
