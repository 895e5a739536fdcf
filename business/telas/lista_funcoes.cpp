// The modal list of function codes and their descriptions.

#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "ui/dataset_model.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace ombrexa {

namespace {

// Pixel sizes: the height given to each row, the cap on the window height, the fixed width, and
// the height of the button panel.
constexpr int kAlturaLinha = 25;
constexpr int kAlturaMaxima = 400;
constexpr int kLargura = 500;
constexpr int kAlturaPainel = 41;

// Function codes are numbers; anything else in the list is left out rather than written into the statement.
QVariantList CodigosFuncoes(const QString &lista, QString &marcadores)
{
    QVariantList codigos;
    for (const QString &parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Each comma piece is trimmed and loses its single quotes. So "'12', 7, a" gives the codes
        // 12 and 7, and "a" is dropped.
        const qlonglong codigo = parte.trimmed().remove(QLatin1Char('\'')).toLongLong(&ok);
        if (!ok)
            continue;
        codigos << codigo;
        // One placeholder is added per accepted code, so "?, ?" in that example lines up with the
        // two bound values.
        marcadores += marcadores.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    return codigos;
}

} // namespace

// Opens a modal, read-only grid of the codes named in pfFuncoes with their descriptions, ordered
// by code. It returns once OK is pressed or the window is closed.
void TdmFuncoesGerais::MostraGrigFuncoes(const QString &pfFuncoes, const QString &pfCaption)
{
    QString marcadores;
    const QVariantList codigos = CodigosFuncoes(pfFuncoes, marcadores);
    // With no valid code the statement reads "in (null)". That matches no row, so the grid comes
    // up empty instead of the statement being malformed.
    std::unique_ptr<TClientDataSet> funcoes = AbreConsultaConexao(
        QStringLiteral("select FUNCAO, DES_FUNCAO from GER_FUNCAO where FUNCAO in (%1) order by FUNCAO")
            .arg(codigos.isEmpty() ? QStringLiteral("null") : marcadores),
        codigos);

    QDialog janela;
    janela.setObjectName(QStringLiteral("frmGridFuncoes"));
    janela.setWindowTitle(pfCaption);
    // Asks for a fixed-size dialog frame on Windows. The size itself is fixed further down.
    janela.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *leiaute = new QVBoxLayout(&janela);
    leiaute->setContentsMargins(0, 0, 0, 0);
    leiaute->setSpacing(0);
    TDataSetModel modelo;
    modelo.SetDataSet(funcoes.get());
    modelo.AdicionaColuna({QStringLiteral("colFuncao"), QStringLiteral("FUNCAO"), QStringLiteral("Função"), {}, true});
    modelo.AdicionaColuna(
        {QStringLiteral("colDescricao"), QStringLiteral("DES_FUNCAO"), QStringLiteral("Descrição"), {}, true});
    auto *grade = new QTableView(&janela);
    grade->setObjectName(QStringLiteral("grdFuncoes"));
    grade->setModel(&modelo);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setFocusPolicy(Qt::NoFocus);
    grade->horizontalHeader()->setStretchLastSection(true);
    leiaute->addWidget(grade);
    auto *painel = new QWidget(&janela);
    painel->setObjectName(QStringLiteral("pnlBotoes"));
    painel->setFixedHeight(kAlturaPainel);
    auto *leiautePainel = new QHBoxLayout(painel);
    auto *ok = new QPushButton(QStringLiteral("OK"), painel);
    ok->setObjectName(QStringLiteral("btnOK"));
    leiautePainel->addStretch();
    leiautePainel->addWidget(ok);
    leiautePainel->addStretch();
    leiaute->addWidget(painel);
    QObject::connect(ok, &QPushButton::clicked, &janela, &QDialog::accept);

    // 25 pixels per record plus room for two panels, capped at 400. Five rows give 125 + 82 = 207;
    // twenty rows would give 582, so the window stays at 400.
    const int altura = qMin(kAlturaLinha * funcoes->RecordCount() + 2 * kAlturaPainel, kAlturaMaxima);
    janela.setFixedSize(kLargura, altura);
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        janela.move(tela->availableGeometry().center() - janela.rect().center());
    janela.exec();
}

} // namespace ombrexa
