#pragma once

#include "platform/core/datetime.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace ombrexa {

// The error dialog "Aviso de Erro": writes the GER_LOG_ERRO row of an error record and shows the form name, the
// date and the message. Without a display the message goes through the dialog service instead.
class TfrmMsgErro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMsgErro(QWidget *parent = nullptr);

    // Writes the row (VORN_DMS "N") through the general module and fills the labels; a row the database refused
    // is said below the message, which is always shown.
    void GravaLogErro(const QString &PForm, const QString &PMens, const QString &PSQL, const QString &PEmesage,
                      int PUsuario, int PEmpresa, int PRevenda, TDateTime PDataHora);

    QLabel *labFormulario;
    QLabel *labDataErro;
    QPlainTextEdit *memoLog;
};

// Makes the general data module show its error records with this dialog.
void InstalaFormularioMsgErro();

} // namespace ombrexa
