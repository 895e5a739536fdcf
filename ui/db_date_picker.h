#pragma once

#include "platform/core/datetime.h"
#include "ui/field_link.h"

#include <QWidget>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace ombrexa {

class TDropDown;

enum TDisplayKind { dtkDate, dtkDateTime, dtkTime };
enum TTimeFormat { hhmmss, hhmm };

// The date picker bound to a date-time field: shows a date, a date with time or a time alone in a masked text,
// with the drop-down calendar for the date kinds. Typing puts the dataset into edit mode and marks the link
// modified, so posting writes the text into the field; leaving or Enter confirm the text at once (a date without
// time becomes midnight, a blank mask stores null, a text that is no date raises EConvertError unless
// OnDateConvertError clears the raise flag, and the field keeps its content). Releasing any key puts the dataset
// into edit mode. A read-only field is shown and cannot be edited (its keys ask for no edit mode).
class TDBDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit TDBDatePicker(QWidget *parent = nullptr);
    ~TDBDatePicker() override;

    TDateTime Date() const { return m_valor; }
    void SetDate(TDateTime valor);
    TDisplayKind Kind() const { return m_kind; }
    void SetKind(TDisplayKind k);
    TTimeFormat TimeFormat() const { return m_formato; }
    void SetTimeFormat(TTimeFormat f);
    // The mask of the kind as the forms write it ("!99\/99\/9999;1;_" for dates).
    QString EditMask() const;

    TDataSet *DataSource() const { return m_link.DataSet(); }
    void SetDataSource(TDataSet *ds) { m_link.SetDataSet(ds); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &campo) { m_link.SetFieldName(campo); }
    // Sets the bound field to null; nothing without a field.
    void Clear();

    void ExibeData();
    void CarregaCampo();
    void AtualizaCampo();
    void ValidaTexto(bool RaiseException);
    void FechaPopup(QObject *sender, TDateTime dia);

    QLineEdit *Edit() const { return m_edit; }
    QToolButton *Botao() const { return m_botao; }
    // The text part's maximum length, set from the formats of the kind each time the field is loaded
    // ("dd/mm/yyyy" 10, with " hh:nn:ss" 19, with " hh:nn" 16, "hh:nn:ss" 8, "hh:nn" 5); 0 before a field is
    // bound. The mask holds the text to the same length.
    int MaxLength() const { return m_tamanhoMaximo; }

    std::function<void(TDBDatePicker &)> OnChange;
    // Keys of the text part, with the picker as sender; the key can be changed.
    std::function<void(TDBDatePicker &, int &, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TDBDatePicker &, int &, Qt::KeyboardModifiers)> OnKeyUp;
    std::function<void(TDBDatePicker &, const QString &, TDateTime &, bool &)> OnDateConvertError;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void AjustaMascara();
    void Mudou();
    QString TextoDoValor(TDateTime valor) const;
    bool Converte(const QString &texto, TDateTime &valor) const;
    void ValidaAvisando();
    void SoltouTecla(QKeyEvent *evento);

    QLineEdit *m_edit;
    QToolButton *m_botao;
    TDropDown *m_dropDown = nullptr;
    TFieldLink m_link;
    TDateTime m_valor = 0;
    TDisplayKind m_kind = dtkDate;
    TTimeFormat m_formato = hhmmss;
    int m_tamanhoMaximo = 0;
    bool m_carregando = false;
    bool m_editando = false;
};

// The texts that count as an empty picker.
bool TextoVazioData(const QString &texto);

} // namespace ombrexa
