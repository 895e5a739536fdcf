#include "nfe/leitor_comum.h"

#include <QDateTime>

namespace ombrexa::leitor {

TModDetBaseCalculoICMS MapaM(const QString &codigo)
{
    if (codigo == u"0") return TModDetBaseCalculoICMS::miMargemValorAgregado;
    if (codigo == u"1") return TModDetBaseCalculoICMS::miPauta;
    if (codigo == u"2") return TModDetBaseCalculoICMS::miPrecoTabelado;
    return TModDetBaseCalculoICMS::miValorOperacao;
}

TModDetBaseCalculoICMSST MapaSTAnterior(const QString &codigo)
{
    if (codigo == u"0") return TModDetBaseCalculoICMSST::msPrecoTabelado;
    if (codigo == u"1") return TModDetBaseCalculoICMSST::msListaNegativa;
    if (codigo == u"2") return TModDetBaseCalculoICMSST::msListaPositiva;
    if (codigo == u"3") return TModDetBaseCalculoICMSST::msListaNeutra;
    if (codigo == u"4") return TModDetBaseCalculoICMSST::msMargemValorAgregado;
    return TModDetBaseCalculoICMSST::msPauta;
}

TDateTime DataHoraAutorizacao(const QString &dhRecbto)
{
    const QString &d = dhRecbto;
    const QString texto = d.mid(8, 2) + u'-' + d.mid(5, 2) + u'-' + d.left(4) + u' ' + d.mid(11, 8);
    const QDateTime valor = QDateTime::fromString(texto, QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    return valor.isValid() ? ToDateTime(valor) : ToDateTime(QDateTime::currentDateTime());
}

} // namespace ombrexa::leitor
