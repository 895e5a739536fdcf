/*
 * Lets the user type or browse to the name of a file to export to. The base dialog builds a group
 * with a line edit and a "..." button, plus OK and Cancel. Browsing opens a non-native save dialog
 * whose choice is written back into the line edit. TBuscaDirExp overrides the browse handler to
 * offer a ".csv" filter when bPbForcarCSV is set. On every show it also retitles the dialog in
 * Spanish when iPbIdioma is 2, and in Portuguese otherwise.
 */
#include "ui/busca_dir_exp.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ombrexa {

TfrmBuscaDiretorioExportacao::TfrmBuscaDiretorioExportacao(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Seleciona Diretório de exportação "));
    resize(520, 115);
    auto *layout = new QVBoxLayout(this);
    m_grupo = new QGroupBox(QStringLiteral("Diretório/Nome do Arquivo "), this);
    m_grupo->setObjectName(QStringLiteral("gpbArquivo"));
    auto *linha = new QHBoxLayout(m_grupo);
    m_arquivo = new QLineEdit(m_grupo);
    m_arquivo->setObjectName(QStringLiteral("edtArquivo"));
    m_arquivo->setToolTip(QStringLiteral("Arquivo texto"));
    m_explora = new QPushButton(QStringLiteral("..."), m_grupo);
    m_explora->setObjectName(QStringLiteral("btnExplora"));
    m_explora->setFixedSize(25, 25);
    linha->addWidget(m_arquivo);
    linha->addWidget(m_explora);
    layout->addWidget(m_grupo);
    auto *botoes = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto *cancela = new QPushButton(QStringLiteral("Cancelar"), this);
    cancela->setObjectName(QStringLiteral("BitBtn2"));
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancela);
    botoes->addStretch();
    layout->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    // The lambda calls the virtual handler at click time, after construction, so TBuscaDirExp's
    // override is the one that runs.
    connect(m_explora, &QPushButton::clicked, this, [this] { btnExploraClick(); });
}

void TfrmBuscaDiretorioExportacao::btnExploraClick() { Explora(QStringLiteral("*.*"), QStringLiteral("*.*")); }

void TfrmBuscaDiretorioExportacao::Explora(const QString &filtro, const QString &extensao)
{
    m_filtro = filtro;
    m_extensao = extensao;
    QFileDialog sd(this, QStringLiteral("Save"));
    sd.setObjectName(QStringLiteral("sdArqTexto"));
    sd.setOption(QFileDialog::DontUseNativeDialog);
    sd.setAcceptMode(QFileDialog::AcceptSave);
    // A "|" list is read as description/pattern pairs, and sections 0 and 2 are offered. For
    // "*.csv|*.csv|*.*|*.*" that gives {"*.csv", "*.*"}. A filter with no "|" is offered whole.
    sd.setNameFilters(filtro.split(u'|').size() >= 2 ? QStringList{filtro.section(u'|', 0, 0), filtro.section(u'|', 2, 2)}
                                                     : QStringList{filtro});
    // "*.csv" as the default extension means the suffix csv.
    const QString sufixo = QString(extensao).remove(QStringLiteral("*.")).remove(u'*');
    // "*.*" loses "*." and then "*", leaving nothing, so no default suffix is set. "*.csv" leaves
    // "csv".
    if (!sufixo.isEmpty())
        sd.setDefaultSuffix(sufixo);
    // A cancelled dialog leaves whatever the line edit already held.
    if (sd.exec() == QDialog::Accepted && !sd.selectedFiles().isEmpty())
        m_arquivo->setText(sd.selectedFiles().constFirst());
}

TBuscaDirExp::TBuscaDirExp(QWidget *parent) : TfrmBuscaDiretorioExportacao(parent) { resize(520, 108); }

void TBuscaDirExp::showEvent(QShowEvent *evento)
{
    // The titles are read from iPbIdioma each time the dialog is shown, so the caller may set it
    // after construction. Any value other than 2 gives Portuguese.
    if (iPbIdioma == 2) {
        Grupo()->setTitle(QStringLiteral("Directorio/Nombre del Archivo "));
        setWindowTitle(QStringLiteral("Seleccionar el Directorio de exportación"));
    } else {
        Grupo()->setTitle(QStringLiteral("Diretório/Nome do Arquivo "));
        setWindowTitle(QStringLiteral("Seleciona Diretório de exportação"));
    }
    TfrmBuscaDiretorioExportacao::showEvent(evento);
}

void TBuscaDirExp::btnExploraClick()
{
    // bPbForcarCSV is checked on each click, not at construction.
    if (bPbForcarCSV)
        Explora(QStringLiteral("*.csv|*.csv|*.*|*.*"), QStringLiteral("*.csv"));
    else
        Explora(QStringLiteral("*.*"), QStringLiteral("*.*"));
}

} // namespace ombrexa
