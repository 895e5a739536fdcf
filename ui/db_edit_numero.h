#pragma once

#include "ui/field_link.h"

#include <QLineEdit>
#include <functional>

namespace ombrexa {

// The number edit bound to a numeric field: the same mask limits as TEditNumero while the user types, the field
// shown through its display format (which also becomes the mask whenever a record is shown while the user is
// elsewhere; without one the whole number shows, "12,5"), and on a record in browse state a digit, minus or decimal key over the selected value
// starts a new value and puts the dataset into edit mode. Leaving writes the number into the field (an empty text
// stores null; a text that is no number is refused with EConvertError and the field keeps its value). Ctrl
// pressed twice opens the calculator, whose result is written as plain text.
class TDBEditNumero : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEditNumero(QWidget *parent = nullptr);

    QString MascaraEdicao() const { return m_mascara; }
    void SetMascaraEdicao(const QString &m) { m_mascara = m; }
    TDataSet *DataSource() const { return m_link.DataSet(); }
    void SetDataSource(TDataSet *ds) { m_link.SetDataSet(ds); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &campo) { m_link.SetFieldName(campo); }

    std::function<void(TDBEditNumero &)> OnChange;

protected:
    void focusInEvent(QFocusEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void Mostra(const QString &texto);
    void CarregaCampo();
    void AtualizaCampo();
    void Mudou();
    void Filtra();

    TFieldLink m_link;
    QString m_mascara;
    QString m_ultTexto;
    bool m_semEventos = false;
    bool m_limpar = false;
    bool m_focado = false;
    int m_qtdCtrl = 0;
};

} // namespace ombrexa
