/*
 * Builds and sends NF-e event requests (envEvento) and keeps a copy of what was sent.
 * TEvento::MontaXmlEvento assembles the document from the object's fields. It writes a common
 * infEvento header, then a detEvento body chosen by the event type code, with a time zone suffix
 * from TextoFusoHorario. TextoFusoHorario uses either an explicit setting or the offset from an
 * installable source or the machine's zone. TEvento::Executa builds the document inside the
 * connector call, passes it to the table's EventoNfe entry, reads the answer and saves a copy
 * through SalvaCopiaEvento in the folder PastaCopiaEvento picks.
 */
#include "docservices/connector/evento.h"

#include "docservices/connector/conector_nfe.h"
#include "docservices/connector/xml_texto.h"
#include "platform/core/exception.h"
#include "util/datas.h"
#include "util/formatacao.h"
#include "util/texto.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace ombrexa {

namespace {

// Written as the xmlns of the envEvento root.
const QString kNamespaceNfe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kVersao = QStringLiteral("@Versao@");
// Application version written in every verAplic element.
const QString kVerAplic = QStringLiteral("2.11");

// Condition-of-use text written in xCondUso of the correction letter (type 110110); the pieces
// join into one sentence because each ends with its own blank.
const QString kCondUsoCarta =
    QStringLiteral("A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de "
                   "dezembro de 1970 e pode ser utilizada para regularizacao de ") +
    QStringLiteral("erro ocorrido na emissao de documento fiscal, desde que o erro nao esteja relacionado com: I - "
                   "as ") +
    QStringLiteral("variaveis que determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de "
                   "preco, ") +
    QStringLiteral("quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que ") +
    QStringLiteral("implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");

// Added to the 110150 event only when the authorisation type is not zero.
const QString kCondUsoAtor =
    QStringLiteral("O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo "
                   "CNPJ/CPF deste evento a autorizar os transportadores subcontratados ou redespachados a terem "
                   "acesso ao download da NF-e");

// Process-wide source of the time zone; while it holds no function, readers fall back to the
// machine's zone.
TFonteFusoHorario &Fonte()
{
    static TFonteFusoHorario fonte;
    return fonte;
}

// The offset in minutes with its sign flipped, so zones west of UTC are positive: UTC-03:00 gives
// offsetFromUtc -10800 s and so 180, and UTC+01:00 gives -60. It is taken at the current instant,
// so daylight saving applies. An invalid system zone gives no value.
std::optional<int> FusoDaMaquina()
{
    const QTimeZone zona = QTimeZone::systemTimeZone();
    if (!zona.isValid())
        return std::nullopt;
    return -zona.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 60;
}

// "hh:mm" of a number of minutes, never negative.
QString HorasMinutos(int minutos)
{
    // Example: 180 gives "03:00" and 330 gives "05:30".
    return FormataInteiro(minutos / 60, 2) + QLatin1Char(':') + FormataInteiro(minutos % 60, 2);
}

// Event codes whose descEvento text is fixed. Any other code gives an empty string, so the default
// branch of MontaXmlEvento writes an empty descEvento for it.
QString DescricaoFixa(const QString &tipo)
{
    static const QHash<QString, QString> descricoes = {
        {QStringLiteral("110110"), QStringLiteral("Carta de Correcao")},
        {QStringLiteral("210200"), QStringLiteral("Confirmacao da Operacao")},
        {QStringLiteral("210210"), QStringLiteral("Ciencia da Operacao")},
        {QStringLiteral("210220"), QStringLiteral("Desconhecimento da Operacao")},
        {QStringLiteral("210240"), QStringLiteral("Operacao nao Realizada")},
        {QStringLiteral("110111"), QStringLiteral("Cancelamento")},
        {QStringLiteral("110140"), QStringLiteral("EPEC")},
        {QStringLiteral("110751"), QStringLiteral("Cancelamento Conciliação Financeira")},
    };
    return descricoes.value(tipo);
}

// Money is written with two decimals; quantities and rates use Quantidade with four.
QString Dinheiro(double v)
{
    return FormataValor(v, 2);
}

QString Quantidade(double v)
{
    return FormataValor(v, 4);
}

// Date only, as yyyy-MM-dd, with no time and no offset.
QString Data(TDateTime d)
{
    return FromDateTime(d).toString(QStringLiteral("yyyy-MM-dd"));
}

// An empty value leaves the element out entirely instead of writing an empty tag.
QString ElementoSePreenchido(const QString &tag, const QString &valor)
{
    return valor.isEmpty() ? QString() : ElementoXml(tag, valor);
}

// The recipient's or the authorised party's document: CNPJ for more than 11 characters, else CPF.
QString ElementoCpfCnpj(const QString &valor)
{
    return ElementoXml(valor.size() > 11 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), valor);
}

// Completes the number with '0' to width 14 when it has more than 11 characters, else to width 11.
// A 9-digit CPF is thus brought to 11 and is still written as CPF by ElementoCpfCnpj.
QString CpfOuCnpj(const QString &v)
{
    return v.size() > 11 ? CompletaTexto(v, 14, true, QChar(u'0')) : CompletaTexto(v, 11, true, QChar(u'0'));
}

// tpAutor of the events that carry an author block: codes starting with 112 give 1, 212110 and
// 212120 give 8, and every other code gives 2.
int TipoAutor(const QString &tipo)
{
    if (tipo.startsWith(QLatin1String("112")))
        return 1;
    if (tipo == QLatin1String("212110") || tipo == QLatin1String("212120"))
        return 8;
    return 2;
}

// Codes that get the descEvento, cOrgaoAutor, tpAutor and verAplic block before their own group.
bool TipoComAutor(const QString &tipo)
{
    static const QStringList tipos = {
        QStringLiteral("112110"), QStringLiteral("112130"), QStringLiteral("112140"), QStringLiteral("112150"),
        QStringLiteral("211110"), QStringLiteral("211120"), QStringLiteral("211124"), QStringLiteral("211128"),
        QStringLiteral("212110"), QStringLiteral("212120"), QStringLiteral("211130"), QStringLiteral("211150")};
    return tipos.contains(tipo);
}

// Item values with a stock group: <grupo nItem><vIBS/><vCBS/><gControleEstoque>qtd unidade</gControleEstoque>.
QString GrupoItem(const QString &grupo, const QString &ordem, const QString &valores, const QString &estoque)
{
    // ordem is escaped as an attribute, but valores and estoque are inserted as already built XML.
    return QLatin1Char('<') + grupo + QStringLiteral(" nItem=\"") + EscapaAtributoXml(ordem) +
           QStringLiteral("\">") + valores + QStringLiteral("<gControleEstoque>") + estoque +
           QStringLiteral("</gControleEstoque></") + grupo + QLatin1Char('>');
}

} // namespace

// Affects every later read; an empty function sends reads back to the machine's zone.
void DefineFonteFusoHorario(TFonteFusoHorario fonte)
{
    Fonte() = std::move(fonte);
}

void LeFusoHorario(int &Fuso)
{
    // Fuso keeps its previous value when no offset can be read, so callers set their default
    // first.
    const std::optional<int> lido = Fonte() ? Fonte()() : FusoDaMaquina();
    if (lido)
        Fuso = *lido;
}

QString TextoFusoHorario(int FusoLocal)
{
    // Explicit settings are written west of UTC: 60 or more is taken as minutes and 1 to 5 as
    // whole hours, so 180 and 3 both give "-03:00".
    if (FusoLocal >= 60)
        return QLatin1Char('-') + HorasMinutos(FusoLocal);
    if (FusoLocal >= 1 && FusoLocal <= 5)
        return QLatin1Char('-') + HorasMinutos(FusoLocal * 60);
    // Values from 6 to 59 match neither form and write no offset at all.
    if (FusoLocal > 0)
        return QString();
    // Read from the machine: always "±hh:mm", so a server in UTC writes "+00:00"; an unreadable zone gives none.
    std::optional<int> lido = Fonte() ? Fonte()() : FusoDaMaquina();
    if (!lido)
        return QString();
    // Example: a machine at UTC-03:00 reads 180 and writes "-03:00"; one at UTC+01:00 reads -60
    // and writes "+01:00".
    return (*lido > 0 ? QLatin1Char('-') : QLatin1Char('+')) + HorasMinutos(std::abs(*lido));
}

QString DominioNacionalNfe()
{
    // An environment variable overrides the national domain used to recognise the national event
    // URL; unset or empty keeps the built-in one.
    const QString definido = qEnvironmentVariable("OMBREXA_NFE_DOMINIO_NACIONAL");
    return definido.isEmpty() ? QStringLiteral("nfe.fazenda.gov.br") : definido;
}

void TEvento::SetCpfCnpj(const QString &v)
{
    // Stored already completed, so MontaXmlEvento can choose between CPF and CNPJ by length alone.
    FCpfCnpj = CpfOuCnpj(v);
}

void TEvento::SetCpfCnpjAutorizado(const QString &v)
{
    FCpfCnpjAutorizado = CpfOuCnpj(v);
}

QString TEvento::MontaXmlEvento() const
{
    const QString tipo = FTipoEvento;
    // Computed once, so dhEvento and dhEmi carry the same offset suffix.
    const QString fuso = TextoFusoHorario(FFusoLocal);
    const auto dataHora = [&fuso](TDateTime d) {
        return FromDateTime(d).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + fuso;
    };
    const QString uf = QString::number(FCodigoUF);
    // The key's first two characters are the issuing state's code, used as the fallback cOrgao and
    // as cOrgaoAutor for 110140 and 110150.
    const QString ufDaChave = FChaveNfe.left(2);

    // cOrgao when none was set (empty or "0"): cancellation 110111 takes FCodigoUF when positive,
    // else the key's state. Other types take "91" when the event URL holds the national domain
    // followed by "/" or FCodigoUF is 42, else FCodigoUF when positive, else the key's state.
    // Example: type 210200, UF 35, a state URL: "35".
    QString orgao = FOrgaoRecepcaoEve;
    if (orgao.isEmpty() || orgao == QLatin1String("0")) {
        orgao = ufDaChave;
        if (tipo == QLatin1String("110111")) {
            if (FCodigoUF > 0)
                orgao = uf;
        } else if (FUrlEvento.contains(DominioNacionalNfe() + QLatin1Char('/')) || FCodigoUF == 42) {
            orgao = QStringLiteral("91");
        } else if (FCodigoUF > 0) {
            orgao = uf;
        }
    }
    // These two types always go to "91", even over an explicit FOrgaoRecepcaoEve.
    if (tipo == QLatin1String("110140") || tipo == QLatin1String("110150"))
        orgao = QStringLiteral("91");

    // These three types always send sequence 1; the rest use FSequencia. The sequence also appears
    // two-digit in the Id: type 110110 with sequence 3 gives "ID110110" + key + "03".
    const bool sequenciaUm = tipo == QLatin1String("110111") || tipo == QLatin1String("110140") ||
                             tipo == QLatin1String("110150");
    const int sequencia = sequenciaUm ? 1 : FSequencia;

    // verEvento and the versao attributes are written as the literal text "@Versao@", here and in
    // the envelope.
    QString corpo = QStringLiteral("<infEvento Id=\"") +
                    EscapaAtributoXml(QStringLiteral("ID") + tipo + FChaveNfe + FormataInteiro(sequencia, 2)) +
                    QStringLiteral("\">") + ElementoXml(QStringLiteral("cOrgao"), orgao) +
                    ElementoXml(QStringLiteral("tpAmb"), QString::number(FAmbiente)) +
                    ElementoXml(QStringLiteral("CNPJ"), FCnpj) + ElementoXml(QStringLiteral("chNFe"), FChaveNfe) +
                    ElementoXml(QStringLiteral("dhEvento"), dataHora(FDtHrRequisicao)) +
                    ElementoXml(QStringLiteral("tpEvento"), tipo) +
                    ElementoXml(QStringLiteral("nSeqEvento"), QString::number(sequencia)) +
                    QStringLiteral("<verEvento>@Versao@</verEvento><detEvento versao=\"@Versao@\">");
    const auto desc = [](const QString &texto) { return ElementoXml(QStringLiteral("descEvento"), texto); };
    const QString verAplic = ElementoXml(QStringLiteral("verAplic"), kVerAplic);

    // For these codes this block comes first and the code's own group follows it. 112110, for
    // instance, ends as descEvento, cOrgaoAutor, tpAutor 1, verAplic, indQuitacao.
    if (TipoComAutor(tipo))
        corpo += desc(FMotivoOUCorrecao) + ElementoXml(QStringLiteral("cOrgaoAutor"), uf) +
                 ElementoXml(QStringLiteral("tpAutor"), QString::number(TipoAutor(tipo))) + verAplic;

    // The item's vIBS and vCBS, with two decimals, shared by the item groups.
    const auto valoresItem = [this]() {
        return ElementoXml(QStringLiteral("vIBS"), Dinheiro(FvIBS)) + ElementoXml(QStringLiteral("vCBS"), Dinheiro(FvCBS));
    };
    // The quantity with four decimals and the unit, under tag names each group passes in.
    const auto estoque = [this](const QString &q, const QString &u) {
        return ElementoXml(q, Quantidade(FvQUANTIDADE)) + ElementoXml(u, FUnidade);
    };

    if (tipo == QLatin1String("110110")) {
        // The correction text is cleaned with RetiraCaracteresEspeciais, while the justifications
        // of the other types go through RetiraEspeciais.
        corpo += desc(DescricaoFixa(tipo)) + ElementoXml(QStringLiteral("xCorrecao"), RetiraCaracteresEspeciais(FMotivoOUCorrecao)) +
                 ElementoXml(QStringLiteral("xCondUso"), kCondUsoCarta);
    } else if (tipo == QLatin1String("110111")) {
        corpo += desc(DescricaoFixa(tipo)) + ElementoXml(QStringLiteral("nProt"), FProtocolo) +
                 ElementoXml(QStringLiteral("xJust"), RetiraEspeciais(FMotivoOUCorrecao));
    } else if (tipo == QLatin1String("110001")) {
        // Cancelling an earlier event: FMotivoOUCorrecao carries the cancelled event's type and
        // FProtocolo its protocol.
        corpo += desc(QStringLiteral("Cancelamento de Evento")) + ElementoXml(QStringLiteral("cOrgaoAutor"), uf) +
                 verAplic + ElementoXml(QStringLiteral("tpEventoAut"), FMotivoOUCorrecao) +
                 ElementoXml(QStringLiteral("nProtEvento"), FProtocolo);
    } else if (tipo == QLatin1String("110140")) {
        // The emission time uses the same offset as dhEvento, and the recipient's IE is left out
        // when empty.
        corpo += desc(DescricaoFixa(tipo)) + ElementoXml(QStringLiteral("cOrgaoAutor"), ufDaChave) +
                 ElementoXml(QStringLiteral("tpAutor"), QStringLiteral("1")) + verAplic +
                 ElementoXml(QStringLiteral("dhEmi"), dataHora(FDhEmissao)) +
                 ElementoXml(QStringLiteral("tpNF"), QString::number(FTipoNota)) +
                 ElementoXml(QStringLiteral("IE"), FIEEmitente) + QStringLiteral("<dest>") +
                 ElementoXml(QStringLiteral("UF"), FUF) + ElementoCpfCnpj(FCpfCnpj) +
                 ElementoSePreenchido(QStringLiteral("IE"), FIECliente) +
                 ElementoXml(QStringLiteral("vNF"), Dinheiro(FvNF)) +
                 ElementoXml(QStringLiteral("vICMS"), Dinheiro(FvICMS)) +
                 ElementoXml(QStringLiteral("vST"), Dinheiro(FvST)) + QStringLiteral("</dest>");
    } else if (tipo == QLatin1String("110150")) {
        // The authorisation type must parse as an integer before anything is appended. A text such
        // as "A" raises EConvertError and no document is returned.
        bool numero = false;
        const int autorizacao = FTpAutorizacao.toInt(&numero);
        if (!numero)
            throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido").arg(FTpAutorizacao));
        corpo += desc(QStringLiteral("Ator interessado na NF-e")) +
                 ElementoXml(QStringLiteral("cOrgaoAutor"), ufDaChave) +
                 ElementoXml(QStringLiteral("tpAutor"), FTipoNota == 0 ? QStringLiteral("1") : QStringLiteral("2")) +
                 verAplic + QStringLiteral("<autXML>") + ElementoCpfCnpj(FCpfCnpjAutorizado) +
                 QStringLiteral("</autXML>") + ElementoXml(QStringLiteral("tpAutorizacao"), FTpAutorizacao);
        // Type 0 leaves the condition-of-use text out; any other integer adds it.
        if (autorizacao != 0)
            corpo += ElementoXml(QStringLiteral("xCondUso"), kCondUsoAtor);
    } else if (tipo == QLatin1String("110750")) {
        // xPag "OUTROS" is written only for tPag "99". The payer, institution, card and receiver
        // elements are left out when empty.
        corpo += desc(QStringLiteral("ECONF")) + verAplic + QStringLiteral("<detPag>") +
                 ElementoXml(QStringLiteral("indPag"), FIndPag) + ElementoXml(QStringLiteral("tPag"), FTPag) +
                 (FTPag == QLatin1String("99") ? ElementoXml(QStringLiteral("xPag"), QStringLiteral("OUTROS"))
                                                : QString()) +
                 ElementoXml(QStringLiteral("vPag"), Dinheiro(FVPag)) + ElementoXml(QStringLiteral("dPag"), Data(FDPag)) +
                 ElementoSePreenchido(QStringLiteral("CNPJPag"), FCNPJPag) +
                 ElementoSePreenchido(QStringLiteral("UFPag"), FUFPag) +
                 ElementoSePreenchido(QStringLiteral("CNPJIF"), FCNPJIF) +
                 ElementoSePreenchido(QStringLiteral("tBand"), FtBand) +
                 ElementoSePreenchido(QStringLiteral("cAut"), FcAut) +
                 ElementoSePreenchido(QStringLiteral("CNPJReceb"), FCNPJReceb) +
                 ElementoSePreenchido(QStringLiteral("UFReceb"), FUFReceb) + QStringLiteral("</detPag>");
    } else if (tipo == QLatin1String("110751")) {
        corpo += desc(DescricaoFixa(tipo)) + verAplic + ElementoXml(QStringLiteral("nProtEvento"), FProtocolo);
    } else if (tipo == QLatin1String("111500")) {
        // Here FMotivoOUCorrecao becomes the descEvento text, and the item fields are fixed at 1.
        corpo += desc(RetiraEspeciais(FMotivoOUCorrecao)) + ElementoXml(QStringLiteral("nProt"), FProtAutNFe) +
                 QStringLiteral("<itemPedido>1</itemPedido><numItem>1</numItem><qtdeItem>1</qtdeItem>");
    } else if (tipo == QLatin1String("112110")) {
        corpo += QStringLiteral("<indQuitacao>1</indQuitacao>");
    } else if (tipo == QLatin1String("112130")) {
        // The credit values FvCRED_IBS and FvCRED_CBS travel in the estoque argument, so they are
        // written inside gControleEstoque after the unit.
        corpo += GrupoItem(QStringLiteral("gPerecimento"), FOrdem, valoresItem(),
                           estoque(QStringLiteral("qPerecimento"), QStringLiteral("uPerecimento")) +
                               ElementoXml(QStringLiteral("vIBS"), Dinheiro(FvCRED_IBS)) +
                               ElementoXml(QStringLiteral("vCBS"), Dinheiro(FvCRED_CBS)));
    } else if (tipo == QLatin1String("112140")) {
        corpo += GrupoItem(QStringLiteral("gItemNaoFornecido"), FOrdem, valoresItem(),
                           estoque(QStringLiteral("qNaoFornecida"), QStringLiteral("uNaoFornecida")));
    } else if (tipo == QLatin1String("112150")) {
        corpo += ElementoXml(QStringLiteral("dPrevEntrega"), Data(FDPag));
    } else if (tipo == QLatin1String("211110")) {
        // Each credit group writes cCredPres two-digit, the rate with four decimals and the value
        // with two.
        const auto credito = [this](const QString &grupo, double taxa, double valor) {
            return QLatin1Char('<') + grupo + QLatin1Char('>') +
                   ElementoXml(QStringLiteral("cCredPres"), FormataInteiro(FcCredPres, 2)) +
                   ElementoXml(QStringLiteral("pCredPres"), Quantidade(taxa)) +
                   ElementoXml(QStringLiteral("vCredPres"), Dinheiro(valor)) + QStringLiteral("</") + grupo +
                   QLatin1Char('>');
        };
        corpo += QStringLiteral("<gCredPres nItem=\"") + EscapaAtributoXml(FOrdem) + QStringLiteral("\">") +
                 ElementoXml(QStringLiteral("vBC"), Dinheiro(FvBC)) +
                 credito(QStringLiteral("gIBS"), FpCRED_IBS, FvCRED_IBS) +
                 credito(QStringLiteral("gCBS"), FpCRED_CBS, FvCRED_CBS) + QStringLiteral("</gCredPres>");
    } else if (tipo == QLatin1String("211120")) {
        // The closing tags with a blank before ">" are what the authority has always received from this system.
        corpo += GrupoItem(QStringLiteral("gConsumo"), FOrdem,
                           QStringLiteral("<vIBS>") + Dinheiro(FvIBS) + QStringLiteral("</vIBS ><vCBS>") +
                               Dinheiro(FvCBS) + QStringLiteral("</vCBS >"),
                           estoque(QStringLiteral("qConsumo"), QStringLiteral("uConsumo")));
        // Must follow the GrupoItem call directly. The insert point is the end of corpo minus the
        // length of "</gConsumo>", so the empty DFeReferenciado group lands after
        // gControleEstoque, inside gConsumo.
        corpo.insert(corpo.size() - QStringLiteral("</gConsumo>").size(),
                     QStringLiteral("<DFeReferenciado><chaveAcesso></chaveAcesso><nItem></nItem></DFeReferenciado>"));
    } else if (tipo == QLatin1String("211124")) {
        corpo += GrupoItem(QStringLiteral("gPerecimento"), FOrdem, valoresItem(),
                           estoque(QStringLiteral("qPerecimento"), QStringLiteral("uPerecimento")));
    } else if (tipo == QLatin1String("211128") || tipo == QLatin1String("212110") ||
               tipo == QLatin1String("212120")) {
        // These acceptance events write FUnidade as the value of indAceitacao.
        corpo += ElementoXml(QStringLiteral("indAceitacao"), FUnidade);
    } else if (tipo == QLatin1String("211130")) {
        corpo += GrupoItem(QStringLiteral("gImobilizacao"), FOrdem, valoresItem(),
                           estoque(QStringLiteral("qImobilizado"), QStringLiteral("uImobilizado")));
    } else if (tipo == QLatin1String("211150")) {
        // The credit amounts come from the same FvCRED_IBS and FvCRED_CBS fields that 211110 and
        // 112130 use.
        corpo += QStringLiteral("<gCredito nItem=\"") + EscapaAtributoXml(FOrdem) + QStringLiteral("\">") +
                 ElementoXml(QStringLiteral("vCredIBS"), Dinheiro(FvCRED_IBS)) +
                 ElementoXml(QStringLiteral("vCredCBS"), Dinheiro(FvCRED_CBS)) + QStringLiteral("</gCredito>");
    } else {
        // Every other code, 210200, 210210, 210220 and 210240 among them, gets only the
        // description. 210240 always adds xJust; 210220 adds it only when the cleaned
        // justification is not empty.
        corpo += desc(DescricaoFixa(tipo));
        const QString justificativa = RetiraEspeciais(FMotivoOUCorrecao);
        if (tipo == QLatin1String("210240") || (tipo == QLatin1String("210220") && !justificativa.isEmpty()))
            corpo += ElementoXml(QStringLiteral("xJust"), justificativa);
    }
    corpo += QStringLiteral("</detEvento></infEvento>");

    // idLote is FLote rounded to the nearest integer and written at width 15, so 42.6 is written
    // as 43 at that width.
    return QStringLiteral("<envEvento xmlns=\"") + kNamespaceNfe + QStringLiteral("\" versao=\"@Versao@\">") +
           ElementoXml(QStringLiteral("idLote"), FormataInteiro(qRound64(FLote), 15)) +
           QStringLiteral("<evento versao=\"@Versao@\">") + corpo + QStringLiteral("</evento></envEvento>");
}

bool TEvento::Executa()
{
    // The document is built inside the connector call, so an error while building it, such as the
    // 110150 conversion error, is raised within ChamaConector's call.
    ChamaConector([this](QString &r) {
        FXmlEnvioEvento = MontaXmlEvento();
        ConectorNfe().EventoNfe(r, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, FUrlEvento,
                                FSerialCertificado, FPathCertificado, FPasswordCertificado, FXmlEnvioEvento);
    });
    // The answer is read only after the call returns: first the protocol, printout and compressed
    // XML, then the processing date, then the connector's status fields. The result is
    // StatusSemFalha's answer.
    LeDocumentoNfce(FXmlRetorno, FProtocoloEvento, FDanfe, FXmlCompactado);
    FDtHrRecebimento = DataHoraProcessamento(FXmlRetorno);
    LeRetornoConector();
    SalvaCopiaEvento(FXmlEnvio, PastaCopiaEvento());
    return StatusSemFalha();
}

QString PastaCopiaEvento()
{
    // Preferred folder: "work" beside the executable, created when needed and used only when
    // writable.
    const QString aoLado = QCoreApplication::applicationDirPath() + QStringLiteral("/work");
    if (QDir().mkpath(aoLado) && QFileInfo(aoLado).isWritable())
        return aoLado;
    // Fallback: the folder named by the environment variable, else the application's local data
    // location. This "work" folder is not created here; SalvaCopiaEvento creates it.
    QString dados = qEnvironmentVariable("OMBREXA_PASTA_DADOS_USUARIO");
    if (dados.isEmpty())
        dados = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return dados + QStringLiteral("/work");
}

QString SalvaCopiaEvento(const QString &xml, const QString &pasta)
{
    // The text must parse as XML with at least one element. Empty or malformed text writes nothing
    // and returns an empty path.
    QXmlStreamReader leitor(xml);
    bool temElemento = false;
    while (!leitor.atEnd()) {
        if (leitor.readNext() == QXmlStreamReader::StartElement)
            temElemento = true;
    }
    if (leitor.hasError() || !temElemento || !QDir().mkpath(pasta))
        return QString();
    // The name is the local time to the second, then a three-digit number, then "-eve.xml".
    const QString prefixo = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const int sorteado = static_cast<int>(QRandomGenerator::global()->bounded(700));
    // A taken name draws the next free number, so a second copy in the same second never overwrites the first.
    for (int i = 0; i < 700; ++i) {
        // Numbers start at a random point and wrap at 700: a start of 698 tries 698, 699, 000, 001
        // and so on. Once all 700 names are taken, an empty path is returned.
        const QString caminho = QDir(pasta).filePath(prefixo + FormataInteiro((sorteado + i) % 700, 3) +
                                                     QStringLiteral("-eve.xml"));
        QFile arquivo(caminho);
        // NewOnly makes the open fail on an existing file, which moves the loop to the next
        // number.
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        const QByteArray conteudo = xml.toUtf8();
        // A short write removes the partial file and returns an empty path, without trying another
        // name.
        if (arquivo.write(conteudo) != conteudo.size()) {
            arquivo.remove();
            return QString();
        }
        return caminho;
    }
    return QString();
}

} // namespace ombrexa
