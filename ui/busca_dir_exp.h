#pragma once

#include <QDialog>

class QFileDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ombrexa {

// The small modal dialog in which the user types or browses the file to export to; the caller takes edtArquivo
// when it returns OK. Neither variant checks the name (the callers react to an empty one).
class TfrmBuscaDiretorioExportacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaDiretorioExportacao(QWidget *parent = nullptr);

    QLineEdit *edtArquivo() const { return m_arquivo; }
    QPushButton *btnExplora() const { return m_explora; }
    QGroupBox *Grupo() const { return m_grupo; }
    // Created on each browse; the last filter and default suffix it was given stay readable.
    QString FiltroUsado() const { return m_filtro; }
    QString ExtensaoUsada() const { return m_extensao; }

protected:
    virtual void btnExploraClick();
    void Explora(const QString &filtro, const QString &extensao);

private:
    QGroupBox *m_grupo;
    QLineEdit *m_arquivo;
    QPushButton *m_explora;
    QString m_filtro;
    QString m_extensao;
};

// The grid export's variant: may force the ".csv" choice and speaks Spanish with iPbIdioma 2.
class TBuscaDirExp : public TfrmBuscaDiretorioExportacao {
    Q_OBJECT
public:
    explicit TBuscaDirExp(QWidget *parent = nullptr);

    bool bPbForcarCSV = false;
    int iPbIdioma = 1;

protected:
    void showEvent(QShowEvent *evento) override;
    void btnExploraClick() override;
};

} // namespace ombrexa
