/*
 * Shows a borderless waiting window with a caption, centred on the primary screen and under the
 * wait cursor, for as long as the object lives. The constructor sets the cursor and builds and
 * shows the window; the destructor deletes the window and restores the cursor. InstalaAvisoEspera
 * makes the general functions module create this form for its waiting notices.
 */
#include "app/telas/aviso_espera.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ombrexa {

TAvisoEsperaForm::TAvisoEsperaForm(QObject * /*dono*/, const QString &legenda)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_form = new QWidget(nullptr, Qt::FramelessWindowHint);
    m_form->setObjectName(QStringLiteral("frmAguarde"));
    m_painel = new QLabel(legenda, m_form);
    m_painel->setObjectName(QStringLiteral("pnlAguarde"));
    m_painel->setAlignment(Qt::AlignCenter);
    m_painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_painel->setAutoFillBackground(true);
    QPalette cores = m_painel->palette();
    cores.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    cores.setColor(QPalette::WindowText, QColor(0, 128, 128));
    m_painel->setPalette(cores);
    QFont fonte = m_painel->font();
    fonte.setPointSize(12);
    m_painel->setFont(fonte);
    m_painel->setGeometry(1, 1, 330, 80);
    // The window is two pixels larger than the panel each way, which leaves a one-pixel border
    // around the panel placed at (1, 1).
    m_form->setFixedSize(m_painel->width() + 2, m_painel->height() + 2);
    if (const QScreen *tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->geometry();
        // Each half is rounded on its own: a screen 1920 wide and a window 332 wide give 960 - 166
        // = 794.
        const int esquerda = static_cast<int>(std::lround(area.width() / 2.0) - std::lround(m_form->width() / 2.0));
        const int topo = static_cast<int>(std::lround(area.height() / 2.0) - std::lround(m_form->height() / 2.0));
        m_form->move(area.left() + esquerda, area.top() + topo);
    }
    m_form->show();
    // Processing events here lets the window paint before the caller's long work holds up the
    // event loop.
    QCoreApplication::processEvents();
}

TAvisoEsperaForm::~TAvisoEsperaForm()
{
    delete m_form;
    QGuiApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

void InstalaAvisoEspera()
{
    TdmFuncoesGerais::CriaAvisoEspera = [](QObject *dono, const QString &legenda) -> std::unique_ptr<TAvisoEspera> {
        return std::make_unique<TAvisoEsperaForm>(dono, legenda);
    };
}

} // namespace ombrexa
