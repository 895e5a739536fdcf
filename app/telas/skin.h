#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa {

// The user's skin: the look of the whole user interface, chosen per user in GER_USUARIO.SKIN. The skin library
// offers its skins as "name=resource" pairs; here the skins are the widget styles this system has, each named
// after its style. The controller keeps the chosen skin ("UserSkin") and whether skins are on; off restores the
// program's own style.
struct TControladorSkin {
    QString SkinName;
    bool UseSkins = false;
    QString EstiloUsuario; // the style loaded into the user skin
};

TControladorSkin &ControladorSkin();
// The skins offered (name=resource pairs); empty until VerificaSkin fills it.
const QStringList &RetornaListaSkins();
// Refills the skin list from the skin library and applies the user's (TAplicacao::Usuario) skin; none: skins off.
void VerificaSkin();
// "Padrão" switches skins off; any other name loads that skin when listed and switches skins on, listed or not.
void TrocaSkin(const QString &pSkin);

} // namespace ombrexa
