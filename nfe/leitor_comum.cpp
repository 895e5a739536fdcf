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

TModalidadeFrete ModalidadeFrete(const QString &codigo)
{
    if (codigo == u"0") return TModalidadeFrete::pcEmitente;
    if (codigo == u"1") return TModalidadeFrete::pcDestinatario;
    if (codigo == u"2") return TModalidadeFrete::pcTerceito;
    if (codigo == u"3") return TModalidadeFrete::pcProprioRemetente;
    if (codigo == u"4") return TModalidadeFrete::pcProprioDestinataio;
    return TModalidadeFrete::pcSemFrete;
}

void CarregaFormaEmissao(const QString &tpEmis, TIde &d)
{
    if (tpEmis == u"1") d.SettpEmis(TFormaEmissao::feNormal);
    else if (tpEmis == u"2") d.SettpEmis(TFormaEmissao::feContingenciaOFF);
    else if (tpEmis == u"3") d.SettpEmis(TFormaEmissao::feContingenciaSCAN);
    else if (tpEmis == u"4") d.SettpEmis(TFormaEmissao::feDPEC);
    else if (tpEmis == u"6") d.SettpEmis(TFormaEmissao::feSVCAN);
    else if (tpEmis == u"7") d.SettpEmis(TFormaEmissao::feSVCRS);
}

TProcessoEmissao ProcessoEmissao(const QString &procEmi)
{
    if (procEmi == u"0") return TProcessoEmissao::peAplicativoContribuinte;
    if (procEmi == u"1") return TProcessoEmissao::peAvusaFisco;
    if (procEmi == u"2") return TProcessoEmissao::peAvulsaSiteFisco;
    return TProcessoEmissao::peAvulsaAplicativoFisco;
}

IXMLDocument DocumentoCarregado(const QString &texto)
{
    const IXMLDocument documento = IXMLDocument::NewXMLDocument();
    const TXMLParseResult carga = documento.LoadFromXML(texto);
    if (!carga)
        throw EConvertError(carga.message);
    // Reading adds nothing: absent optional groups stay absent instead of being appended empty.
    documento.SetReadOnlyLookups(true);
    return documento;
}

QString TextoSemRecuo(QString texto)
{
    texto.remove(QStringLiteral("\r\n "));
    texto.replace(QStringLiteral("nfeProcB2B"), QStringLiteral("XmlB2B"), Qt::CaseInsensitive);
    return texto;
}

QString NFeEmNfeProc(const QString &texto, const QString &versao, const char *ns)
{
    return QStringLiteral("<nfeProc versao=\"") + versao + QStringLiteral("\" xmlns=\"") + QString::fromLatin1(ns)
           + QStringLiteral("\">") + ExtraiTagXML(texto, QStringLiteral("NFe"), true) + QStringLiteral("</nfeProc>");
}

TDateTime DataHoraAutorizacao(const QString &dhRecbto)
{
    const QString &d = dhRecbto;
    const QString texto = d.mid(8, 2) + u'-' + d.mid(5, 2) + u'-' + d.left(4) + u' ' + d.mid(11, 8);
    const QDateTime valor = QDateTime::fromString(texto, QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    return valor.isValid() ? ToDateTime(valor) : ToDateTime(QDateTime::currentDateTime());
}

} // namespace ombrexa::leitor
