#pragma once

#include "data/dm_funcoes_gerais.h"

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace ombrexa {

// The waiting panel of a long server call: a borderless form at the centre of the screen holding a lowered
// panel with the caption, and the hourglass cursor; both go when the object is destroyed.
class TAvisoEsperaForm : public TAvisoEspera {
public:
    TAvisoEsperaForm(QObject *dono, const QString &legenda);
    ~TAvisoEsperaForm() override;
    TAvisoEsperaForm(const TAvisoEsperaForm &) = delete;
    TAvisoEsperaForm &operator=(const TAvisoEsperaForm &) = delete;

    QWidget *Formulario() const { return m_form; }
    QLabel *Painel() const { return m_painel; }

private:
    QWidget *m_form;
    QLabel *m_painel;
};

// Makes the business client module show this panel while it waits.
void InstalaAvisoEspera();

} // namespace ombrexa
