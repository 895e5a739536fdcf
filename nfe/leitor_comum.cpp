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

IXMLDocument DocumentoCarregado(QStringView texto)
{
    const IXMLDocument documento = IXMLDocument::NewXMLDocument();
    const TXMLParseResult carga = documento.LoadFromXML(texto);
    if (!carga)
        throw EConvertError(carga.message);
    // Reading adds nothing: absent optional groups stay absent instead of being appended empty.
    documento.SetReadOnlyLookups(true);
    return documento;
}

QString ChaveDoId(const QString &id)
{
    const QString chave = id.startsWith(u"NFe") ? id.mid(3) : id;
    if (!chave.isEmpty() && chave.size() != 44)
        throw EConvertError(QStringLiteral("Chave de acesso inválida no Id do infNFe: [%1]").arg(id));
    return chave;
}

namespace {

// "nfeProcB2B" in any case renamed "XmlB2B". The search looks for the name's "2" and compares around it, ASCII
// letters without case: no other character folds to one of the name's letters, so this finds what a
// case-insensitive search finds, without folding every character of the document.
void RenomeiaB2B(QString &texto)
{
    static constexpr char16_t kNome[] = u"nfeprocb2b";
    constexpr qsizetype kTamanho = 10, kPosDois = 8;
    const auto igual = [](char16_t c, char16_t minuscula) {
        return c == minuscula || (minuscula >= u'a' && minuscula <= u'z' && c == minuscula - 32);
    };
    QStringView v(texto);
    QList<qsizetype> achados;
    for (qsizetype pos = v.indexOf(u'2', kPosDois); pos >= 0 && pos + kTamanho - kPosDois <= v.size();
         pos = v.indexOf(u'2', pos + 1)) {
        const qsizetype inicio = pos - kPosDois;
        bool confere = true;
        for (qsizetype i = 0; i < kTamanho && confere; ++i)
            confere = igual(v[inicio + i].unicode(), kNome[i]);
        if (confere) {
            achados << inicio;
            pos = inicio + kTamanho - 1;
        }
    }
    for (qsizetype i = achados.size() - 1; i >= 0; --i)
        texto.replace(achados[i], kTamanho, QStringLiteral("XmlB2B"));
}

} // namespace

QString TextoSemRecuo(QString texto)
{
    if (texto.contains(u'\r'))
        texto.remove(QStringLiteral("\r\n "));
    RenomeiaB2B(texto);
    return texto;
}

QString NFeEmNfeProc(const QString &texto, const QString &versao, const char *ns)
{
    QString resultado = QStringLiteral("<nfeProc versao=\"") + versao + QStringLiteral("\" xmlns=\"")
                        + QString::fromLatin1(ns) + QStringLiteral("\">");
    resultado.append(TrechoTagXML(texto, QStringLiteral("NFe"), true));
    resultado.append(QStringLiteral("</nfeProc>"));
    return resultado;
}

namespace {

// The number written in ASCII digits at [inicio, inicio + tamanho), or -1.
int Digitos(QStringView d, qsizetype inicio, qsizetype tamanho)
{
    int valor = 0;
    for (qsizetype i = inicio; i < inicio + tamanho; ++i) {
        const char16_t c = d[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        valor = valor * 10 + (c - u'0');
    }
    return valor;
}

} // namespace

TDateTime DataHoraAutorizacao(const QString &dhRecbto)
{
    const QString &d = dhRecbto;
    // The usual form, year-month-day and time in digits, is taken directly; anything else goes through the
    // parser below, whose answer this matches wherever both apply.
    if (d.size() >= 19 && d[4] == u'-' && d[7] == u'-' && d[13] == u':' && d[16] == u':') {
        const int ano = Digitos(d, 0, 4), mes = Digitos(d, 5, 2), dia = Digitos(d, 8, 2);
        const int hora = Digitos(d, 11, 2), minuto = Digitos(d, 14, 2), segundo = Digitos(d, 17, 2);
        const QDate data(ano, mes, dia);
        const QTime tempo(hora, minuto, segundo);
        // A part that is not all digits reads -1, which only the year could pass as valid.
        if (ano >= 0 && data.isValid() && tempo.isValid()) {
            const QDateTime valor(data, tempo);
            if (valor.isValid() && valor.date() == data && valor.time() == tempo)
                return ToDateTime(valor);
        }
    }
    const QString texto = d.mid(8, 2) + u'-' + d.mid(5, 2) + u'-' + d.left(4) + u' ' + d.mid(11, 8);
    const QDateTime valor = QDateTime::fromString(texto, QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    return valor.isValid() ? ToDateTime(valor) : ToDateTime(QDateTime::currentDateTime());
}

} // namespace ombrexa::leitor
