#pragma once

#include "platform/core/dialogos.h"

namespace ombrexa {

// The dialog service with a display: modal Qt message boxes, input boxes and folder pickers with Portuguese
// captions and buttons.
class DialogosQt : public IDialogos {
public:
    int Mensagem(const QString &titulo, const QString &texto, TMsgDlgType tipo, TMsgDlgButtons botoes,
                 TMsgDlgBtn padrao) override;
    bool Entrada(const QString &titulo, const QString &pergunta, QString &valor) override;
    bool Pasta(const QString &titulo, const QString &inicial, QString &pasta) override;
};

} // namespace ombrexa
