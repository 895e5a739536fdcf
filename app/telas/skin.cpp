/*
 * Applies the user's widget style to the whole application. VerificaSkin lists the system's styles
 * as skins, reads the user's choice from GER_USUARIO and passes it to TrocaSkin, which records it
 * in the shared controller and sets the application style. The style in use before the first
 * change is kept, so that "Padrão" can go back to it.
 */
#include "app/telas/skin.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "platform/core/dialogos.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace ombrexa {

namespace {

QStringList g_listaSkins;
QString g_estiloPrograma;

// The skin library's list: every style of this system as "name=resource".
QStringList AssignSkins()
{
    QStringList lista;
    for (const QString &estilo : QStyleFactory::keys())
        lista << estilo + QLatin1Char('=') + estilo;
    return lista;
}

void AplicaEstilo(const QString &nome)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || nome.isEmpty())
        return;
    // This is captured once, before the first change, so a later "Padrão" restores it. If no style
    // was ever applied it stays empty, and "Padrão" then changes nothing.
    if (g_estiloPrograma.isEmpty() && app->style())
        g_estiloPrograma = app->style()->name();
    // A name the factory does not know leaves the current style in place.
    if (QStyle *estilo = QStyleFactory::create(nome))
        app->setStyle(estilo);
}

void CarregaSkin(const QString &nome, const QString &recurso)
{
    if (nome.isEmpty() || recurso.isEmpty())
        return;
    // On this failure EstiloUsuario keeps its previous value, and TrocaSkin applies that value.
    if (!QStyleFactory::keys().contains(recurso, Qt::CaseInsensitive)) {
        Dialogos().Mensagem(QString(), QStringLiteral("Error loading skin ") + nome + QStringLiteral(": ") + recurso,
                            TMsgDlgType::mtCustom, mbOK, mbOK);
        return;
    }
    ControladorSkin().EstiloUsuario = recurso;
}

} // namespace

TControladorSkin &ControladorSkin()
{
    static TControladorSkin controlador;
    return controlador;
}

const QStringList &RetornaListaSkins()
{
    return g_listaSkins;
}

void TrocaSkin(const QString &pSkin)
{
    TControladorSkin &c = ControladorSkin();
    if (pSkin == QStringLiteral("Padrão")) {
        c.UseSkins = false;
        c.SkinName.clear();
        AplicaEstilo(g_estiloPrograma);
        return;
    }
    c.SkinName = QStringLiteral("UserSkin");
    for (const QString &par : g_listaSkins) {
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        if (par.left(igual) == pSkin) {
            CarregaSkin(pSkin, par.mid(igual + 1));
            break;
        }
    }
    c.UseSkins = true;
    AplicaEstilo(c.EstiloUsuario);
}

void VerificaSkin()
{
    g_listaSkins = AssignSkins();
    // With no connection or no application object, the user counts as having no skin.
    const QString skin = dmConexao && Aplicacao()
        ? dmConexao->ExecutaSQLString(QStringLiteral("select SKIN from GER_USUARIO where USUARIO = ?"),
                                      {Aplicacao()->Usuario()})
        : QString();
    if (skin.trimmed().isEmpty())
        TrocaSkin(QStringLiteral("Padrão"));
    else
        TrocaSkin(skin);
}

} // namespace ombrexa
