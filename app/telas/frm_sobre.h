#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace ombrexa {

class TClientDataSet;

// The about box "Sobre": system version, build stamp, database driver, the last search for database update
// scripts and the versions of the NF-e and NFS-e module libraries beside the program ("ND" when missing).
// Modeless; it frees itself when closed (fixed command 999000: show the open one or create it).
class TFrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSobre(QWidget *parent = nullptr);
    ~TFrmSobre() override;

    // The showing steps (run by showEvent).
    void FormShow();

    QLabel *lblVerPrograma;
    QLabel *lblVersao;
    QLabel *lblDtaComp;
    QLabel *lblDriverConexao;
    QLabel *lblUltimaBuscaScript;
    QLabel *Image1;
    QLabel *imgVW;
    QLabel *imgToyota;
    QLabel *imgVorn;
    QPushButton *Button1;
    QTabWidget *pgcSobre;
    QWidget *tabBanco;
    QWidget *tabModulo;
    QPushButton *btnAlteracoes;
    QTableWidget *grdModulos;
    std::unique_ptr<TClientDataSet> cdsModulos;

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // Centred on the main window; again when the main window changes its size or place while the box is open (a
    // window manager maximizes the main window after the box was placed on its first geometry), and when the box
    // itself is given another size.
    void Centraliza();
};

// Brings the open about box of the window forward, or creates one (it frees itself when closed).
TFrmSobre *MostraSobre(QWidget *pai);

} // namespace ombrexa
