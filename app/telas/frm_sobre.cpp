#include "app/telas/frm_sobre.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/telas/frm_login.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace ombrexa {

namespace {

const char *const kModulos[] = {"VornDmsNfeCon", "VornDmsNfeDb", "VornDmsNfeDanfe",
                                "VornDmsNfseCon", "VornDmsNfseDb", "VornDmsNfseImp"};

// What each module library exports: the version, a second text and the build date.
using TVersaoModulo = void (*)(const char **versao, const char **segundo, const char **dataBuild);

// "dd/mm/yyyy hh:mm:ss" of the last script search in the database's own dialect: convert() exists only on SQL
// Server, and Firebird refuses it ("Token unknown - varchar"), which would log an error at every opening.
QString ExpressaoUltimaBusca(const QString &bancoDados)
{
    if (bancoDados == QLatin1String("ORACLE"))
        return QStringLiteral("TO_CHAR(ULTIMA_BUSCA_SCRIPT, 'DD/MM/YYYY HH24:MI:SS') ULTIMA_BUSCA");
    if (bancoDados == QLatin1String("SQLSERVER"))
        return QStringLiteral("convert(varchar, ULTIMA_BUSCA_SCRIPT, 103) + ' ' + convert(varchar, ULTIMA_BUSCA_SCRIPT, "
                              "108) ULTIMA_BUSCA");
    return QStringLiteral("lpad(cast(extract(day from ULTIMA_BUSCA_SCRIPT) as varchar(2)), 2, '0') || '/' || "
                          "lpad(cast(extract(month from ULTIMA_BUSCA_SCRIPT) as varchar(2)), 2, '0') || '/' || "
                          "cast(extract(year from ULTIMA_BUSCA_SCRIPT) as varchar(4)) || ' ' || "
                          "substring(cast(cast(ULTIMA_BUSCA_SCRIPT as time) as varchar(13)) from 1 for 8) ULTIMA_BUSCA");
}

const QString kNotasAlteracoes = QStringLiteral("https://www.vorndms.com.br/notas-de-alteracoes");

} // namespace

TFrmSobre::TFrmSobre(QWidget *parent) : QDialog(parent), cdsModulos(std::make_unique<TClientDataSet>())
{
    setObjectName(QStringLiteral("FrmSobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    cdsModulos->setObjectName(QStringLiteral("cdsModulos"));

    auto *layout = new QVBoxLayout(this);
    auto rotulo = [this, layout](const char *nome) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(nome));
        layout->addWidget(l);
        return l;
    };
    Image1 = rotulo("Image1");
    Image1->setText(QStringLiteral("Vorn DMS"));
    imgVW = rotulo("imgVW");
    imgVW->setText(QStringLiteral("VW"));
    imgToyota = rotulo("imgToyota");
    imgToyota->setText(QStringLiteral("Toyota"));
    imgVorn = rotulo("imgVorn");
    imgVorn->setText(QStringLiteral("Vorn"));
    for (QLabel *l : {imgVW, imgToyota, imgVorn})
        l->hide();
    lblVerPrograma = rotulo("lblVerPrograma");
    lblVersao = rotulo("lblVersao");
    lblDtaComp = rotulo("lblDtaComp");
    lblDriverConexao = rotulo("lblDriverConexao");
    lblUltimaBuscaScript = rotulo("lblUltimaBuscaScript");

    pgcSobre = new QTabWidget(this);
    pgcSobre->setObjectName(QStringLiteral("pgcSobre"));
    tabBanco = new QWidget(pgcSobre);
    tabBanco->setObjectName(QStringLiteral("tabBanco"));
    auto *banco = new QVBoxLayout(tabBanco);
    banco->addWidget(new QLabel(QStringLiteral("Consulte as notas de alterações das versões do sistema."), tabBanco));
    btnAlteracoes = new QPushButton(QStringLiteral("Acessar Notas de Alterações"), tabBanco);
    btnAlteracoes->setObjectName(QStringLiteral("btnAlteracoes"));
    banco->addWidget(btnAlteracoes);
    tabModulo = new QWidget(pgcSobre);
    tabModulo->setObjectName(QStringLiteral("tabModulo"));
    auto *modulo = new QVBoxLayout(tabModulo);
    grdModulos = new QTableWidget(0, 3, tabModulo);
    grdModulos->setObjectName(QStringLiteral("grdModulos"));
    grdModulos->setHorizontalHeaderLabels({QStringLiteral("Módulo"), QStringLiteral("Versão"), QStringLiteral("Data de Geração")});
    grdModulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdModulos->verticalHeader()->hide();
    modulo->addWidget(grdModulos);
    pgcSobre->addTab(tabBanco, QStringLiteral("Alterações"));
    pgcSobre->addTab(tabModulo, QStringLiteral("Módulos"));
    layout->addWidget(pgcSobre);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(Button1);

    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    if (parent)
        parent->installEventFilter(this);
    connect(btnAlteracoes, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(QUrl(kNotasAlteracoes)); });

    const TAplicacao *apl = Aplicacao();
    if (apl && apl->MostrarParametrosToyota()) {
        Image1->hide();
        imgToyota->show();
        imgVorn->show();
    }
    if (apl && apl->KestorVW() && apl->MostrarParametrosVW()) {
        Image1->hide();
        imgVW->show();
    }
}

TFrmSobre::~TFrmSobre() = default;

void TFrmSobre::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    FormShow();
    // Centred on the main window once the grid has its width.
    layout()->activate();
    adjustSize();
    Centraliza();
}

void TFrmSobre::Centraliza()
{
    if (!parentWidget())
        return;
    // Placed by its client area, as the main window's centre is: a move would place the frame.
    QRect alvo(QPoint(), size());
    alvo.moveCenter(parentWidget()->geometry().center());
    setGeometry(alvo);
}

bool TFrmSobre::eventFilter(QObject *objeto, QEvent *evento)
{
    // A window manager that maximizes the main window sends its new size and its new place apart, the size first:
    // centring on the size alone leaves the box on the old place's corner.
    const bool mudou = evento->type() == QEvent::Resize || evento->type() == QEvent::Move;
    if (objeto == parentWidget() && mudou && isVisible())
        Centraliza();
    return QDialog::eventFilter(objeto, evento);
}

void TFrmSobre::resizeEvent(QResizeEvent *evento)
{
    QDialog::resizeEvent(evento);
    // The manager may give the box a size of its own after it was placed (a busy manager maps it with the size it
    // was created with and answers the program's size later): the box is centred again on its new size.
    if (isVisible())
        Centraliza();
}

void TFrmSobre::closeEvent(QCloseEvent *evento)
{
    cdsModulos->Close();
    QDialog::closeEvent(evento);
}

void TFrmSobre::FormShow()
{
    const TAplicacao *apl = Aplicacao();
    lblVerPrograma->setText(QStringLiteral("Programa versão: ") + QLatin1String(kVersaoSistema));
    lblVersao->setText(QStringLiteral("Vorn DMS"));
    lblDtaComp->setText(QStringLiteral("Data de compilação: ") + QLatin1String(kDataCompilacao));
    lblDriverConexao->setText(QStringLiteral("Driver da conexão: ") + (apl ? apl->DriverBanco() : QString()));
    const QString ultimaBusca =
        dmConexao ? dmConexao->ExecutaSQLString(QStringLiteral("select ") + ExpressaoUltimaBusca(apl ? apl->BancoDados() : QString()) +
                                                QStringLiteral(" from GER_EMPRESA  where EMPRESA = 1"))
                  : QString();
    lblUltimaBuscaScript->setText(QStringLiteral("Última busca atualização BD: ") + ultimaBusca);
    pgcSobre->setCurrentWidget(tabBanco);

    cdsModulos->Close();
    cdsModulos->DefineCampos({TFieldDef{QStringLiteral("MODULO"), TFieldType::ftString, 20},
                              TFieldDef{QStringLiteral("VERSAO"), TFieldType::ftString, 20},
                              TFieldDef{QStringLiteral("DTA_BUILD"), TFieldType::ftString, 20}});
    cdsModulos->CreateDataSet();
    grdModulos->setRowCount(0);
    for (const char *modulo : kModulos) {
        const QString arquivo = QLatin1String(modulo) + QStringLiteral(".dll");
        QString versao = QStringLiteral("ND");
        QString dataBuild = QStringLiteral("ND");
        // Loaded libraries stay loaded, as the program may call them later.
        QLibrary biblioteca(PastaPrograma() + arquivo);
        if (biblioteca.load()) {
            if (auto funcao = reinterpret_cast<TVersaoModulo>(biblioteca.resolve("VersaoModulo"))) {
                const char *v = nullptr;
                const char *s = nullptr;
                const char *d = nullptr;
                funcao(&v, &s, &d);
                versao = QString::fromUtf8(v ? v : "ND");
                dataBuild = QString::fromUtf8(d ? d : "ND");
            }
        }
        cdsModulos->Append();
        cdsModulos->FieldByName(QStringLiteral("MODULO"))->SetAsString(arquivo);
        cdsModulos->FieldByName(QStringLiteral("VERSAO"))->SetAsString(versao);
        cdsModulos->FieldByName(QStringLiteral("DTA_BUILD"))->SetAsString(dataBuild);
        cdsModulos->Post();
        const int linha = grdModulos->rowCount();
        grdModulos->insertRow(linha);
        grdModulos->setItem(linha, 0, new QTableWidgetItem(arquivo));
        grdModulos->setItem(linha, 1, new QTableWidgetItem(versao));
        grdModulos->setItem(linha, 2, new QTableWidgetItem(dataBuild));
    }
    // The grid widens to its columns so no name or date is cut.
    grdModulos->resizeColumnsToContents();
    grdModulos->setMinimumWidth(grdModulos->horizontalHeader()->length() + 2 * grdModulos->frameWidth() +
                                grdModulos->verticalScrollBar()->sizeHint().width());
}

TFrmSobre *MostraSobre(QWidget *pai)
{
    auto *sobre = pai ? pai->findChild<TFrmSobre *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!sobre)
        sobre = new TFrmSobre(pai);
    sobre->show();
    sobre->raise();
    sobre->activateWindow();
    return sobre;
}

} // namespace ombrexa
