#include "nfe/nfe_serializer.h"

#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/texto_xml.h"
#include "platform/core/exception.h"
#include "util/cp1252.h"
#include "util/texto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>

namespace ombrexa {

namespace {

const QString kErroMontarNota = QStringLiteral("Erro ao montar Nota");

// The layouts a document can be read in, chosen by the NFe element's text.
enum class Layout { V200, V310, V400 };

// The versions that versao="..." names anywhere in the NFe element, found in one pass over it.
struct VersoesCitadas {
    bool v310 = false;
    bool v400 = false;
    bool v110 = false;
};

VersoesCitadas VersoesDoElemento(QStringView elementoNFe)
{
    VersoesCitadas r;
    constexpr QStringView kAtributo = u"versao=\"";
    for (qsizetype pos = ProcuraTrecho(elementoNFe, kAtributo); pos >= 0;
         pos = ProcuraTrecho(elementoNFe, kAtributo, pos + kAtributo.size())) {
        const QStringView valor = elementoNFe.mid(pos + kAtributo.size());
        r.v310 = r.v310 || valor.startsWith(u"3.10\"");
        r.v400 = r.v400 || valor.startsWith(u"4.00\"");
        r.v110 = r.v110 || valor.startsWith(u"1.10\"");
    }
    return r;
}

Layout EscolheLayout(const VersoesCitadas &versoes)
{
    if (versoes.v310)
        return Layout::V310;
    if (versoes.v400)
        return Layout::V400;
    return Layout::V200;
}

// Whether the text holds "<!DOCTYPE" or "<!ENTITY" anywhere, in one pass over it: "!" is rare in a document, so the
// scan looks for it alone and checks around it.
bool DeclaraTipoOuEntidade(QStringView xml)
{
    for (qsizetype pos = xml.indexOf(u'!', 1); pos >= 0; pos = xml.indexOf(u'!', pos + 1)) {
        if (xml[pos - 1] != u'<')
            continue;
        const QStringView resto = xml.mid(pos + 1);
        if (resto.startsWith(u"DOCTYPE") || resto.startsWith(u"ENTITY"))
            return true;
    }
    return false;
}

QString TextoDaTabela(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return DecodificaTextoXML(bytes);
    return DecodificaCp1252(bytes);
}

} // namespace

TNFeSerializer::TNFeSerializer(QString caminhoTabelaNT2016001) : FCaminhoTabela(std::move(caminhoTabelaNT2016001)) {}

TNFeSerializer::~TNFeSerializer() = default;

QString TNFeSerializer::CaminhoTabelaNT2016001()
{
    const QString pasta = QCoreApplication::instance()
                              ? QCoreApplication::applicationDirPath()
                              : QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return QDir(pasta).filePath(QStringLiteral("NT2016-001.csv"));
}

bool TNFeSerializer::XMLToNota(const QString &Xml, TNotaFiscalEletronica &Nota, QString &Erro)
{
    FErroXML.clear();
    FNota = &Nota;
    // NF-e documents declare no document type; one that does is refused rather than read without it.
    if (DeclaraTipoOuEntidade(Xml)) {
        Erro = kErroMontarNota;
        return false;
    }
    // Its bytes were read as UTF-8 or Windows-1252, which is not what they are: any letter read could be wrong.
    if (const QString codificacao = CodificacaoNaoSuportada(Xml); !codificacao.isEmpty()) {
        Erro = kErroMontarNota + QStringLiteral(": codificação de caracteres não suportada (%1)").arg(codificacao);
        return false;
    }
    const VersoesCitadas versoes = VersoesDoElemento(TrechoTagXML(Xml, QStringLiteral("NFe"), true));
    switch (EscolheLayout(versoes)) {
    case Layout::V400:
        XMLToNotaV400(Xml);
        break;
    case Layout::V310:
        XMLToNotaV310(Xml);
        break;
    case Layout::V200:
        XMLToNotaV200(Xml);
        break;
    }
    if (versoes.v110)
        Nota.SetVersao(TVersao::tv110);
    Nota.GeraChave();
    Erro = FErroXML;
    return FErroXML.isEmpty();
}

void TNFeSerializer::CarregaTabelaNT2016001()
{
    FTabelaCarregada = true;
    NT2016001 = LeTabelaNT2016001(FCaminhoTabela);
}

QString TNFeSerializer::RetornaUnidadeExportacao(const QString &CFOP, const QString &NCM, const QString &Unidade)
{
    if (!FTabelaCarregada)
        CarregaTabelaNT2016001();
    if (CFOP.isEmpty() || NT2016001.isEmpty())
        return Unidade;
    static const QString kCFOPsExportacao = QStringLiteral("1501;2501;5501;5502;5504;5505;6501;6502;6504;6505;7***");
    QString resultado = Unidade;
    if (kCFOPsExportacao.contains(CFOP)) {
        if (NT2016001.contains(NCM))
            resultado = NT2016001.value(NCM);
    } else if (kCFOPsExportacao.contains(CFOP.left(1) + QStringLiteral("***")) && NT2016001.contains(NCM)) {
        resultado = NT2016001.value(NCM);
    }
    return resultado.isEmpty() ? Unidade : resultado;
}

bool CarregaNotaDoXML(const QString &Xml, TNotaFiscalEletronica &Nota, QString &Erro)
{
    try {
        // Reading never looks at the export-unit table, so the program's folder is not asked for: this runs on a
        // reading thread of the update task too.
        TNFeSerializer serializer{QString()};
        return serializer.XMLToNota(Xml, Nota, Erro);
    } catch (const std::exception &) {
        Erro = kErroMontarNota;
        return false;
    }
}

QHash<QString, QString> LeTabelaNT2016001(const QString &arquivo)
{
    QHash<QString, QString> tabela;
    QFile file(arquivo);
    if (!file.exists())
        return tabela;
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo [%1]: %2").arg(arquivo, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo [%1]: %2").arg(arquivo, file.errorString()));
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    const QStringList linhas = TextoDaTabela(bytes).split(quebra);
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QStringList campos = linhas.at(i).split(u';');
        if (campos.size() == 2)
            tabela.insert(campos.at(0), campos.at(1));
    }
    return tabela;
}

QString FormataDataHoraUTC(TDateTime valor, int timeZone)
{
    const QString sinal = timeZone < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return FromDateTime(valor).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + sinal
           + QString::number(std::abs(timeZone)).rightJustified(2, u'0') + QStringLiteral(":00");
}

} // namespace ombrexa
