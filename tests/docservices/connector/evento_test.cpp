/*
 * Pins the request XML that TEvento builds for each event type, together with the helpers it
 * depends on: CPF/CNPJ padding, offset text for the time zone, the choice of organ code, and saved
 * copies of sent requests. Prepara sets the shared fields and Pedido rebuilds the expected
 * envelope around a per-type detalhe, so each kTipos row only states its detEvento contents.
 * Execution tests swap the connector through ConectorTrocado to see what is sent and how replies
 * and exceptions land in Status, Motivo and Detalhe. Copy tests write into temporary folders, or
 * into the work folder beside the executable, and remove what they create.
 */
#include "docservices/connector/evento.h"
#include "platform/core/exception.h"
#include "tests/support/conector_teste.h"
#include "util/texto.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

const QString kChave = QStringLiteral("35260112345678000195550010000001001000000107");

// Builds a local wall-clock QDateTime and converts it, so the value carries no offset of its own;
// the offset text comes only from FusoLocal or the machine.
TDateTime Momento(int ano, int mes, int dia, int h, int m, int s)
{
    return ToDateTime(QDateTime(QDate(ano, mes, dia), QTime(h, m, s)));
}

// An event with every shared property set; each case adds what its type reads.
void Prepara(TEvento &e, const QString &tipo)
{
    // Lot 42 becomes the 15-digit idLote 000000000000042, FusoLocal 3 gives the -03:00 on
    // dhEvento, and organ 35 is the default cOrgao that the EPEC and actor rows override with 91.
    e.SetTipoEvento(tipo);
    e.SetChaveNfe(kChave);
    e.SetDtHrRequisicao(Momento(2025, 3, 14, 9, 5, 7));
    e.SetLote(42);
    e.SetSequencia(1);
    e.SetCnpj(QStringLiteral("12345678000195"));
    e.SetAmbiente(2);
    e.SetCodigoUF(35);
    e.SetFusoLocal(3);
    e.SetOrgaoRecepcaoEve(QStringLiteral("35"));
}

// Expected full envEvento text. The Id is ID, then the type, the key and the sequence padded to
// two digits; for example type 210200 with sequence "1" gives ID210200 followed by the key and 01.
// The key fills both the Id and chNFe through %2, and the version placeholder @Versao@ stays
// literal in the built text.
QString Pedido(const QString &tipo, const QString &sequencia, const QString &orgao, const QString &detalhe)
{
    return QStringLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"@Versao@\">"
                          "<idLote>000000000000042</idLote><evento versao=\"@Versao@\">"
                          "<infEvento Id=\"ID%1%2%3\"><cOrgao>%4</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ>"
                          "<chNFe>%2</chNFe><dhEvento>2025-03-14T09:05:07-03:00</dhEvento><tpEvento>%1</tpEvento>"
                          "<nSeqEvento>%5</nSeqEvento><verEvento>@Versao@</verEvento>"
                          "<detEvento versao=\"@Versao@\">%6</detEvento></infEvento></evento></envEvento>")
        .arg(tipo, kChave, sequencia.rightJustified(2, QLatin1Char('0')), orgao, sequencia, detalhe);
}

// The two author blocks differ only in tpAutor, 1 or 2; reform rows append one of them right after
// descEvento.
const QString kAutor1 =
    QStringLiteral("<cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>2.11</verAplic>");
const QString kAutor2 =
    QStringLiteral("<cOrgaoAutor>35</cOrgaoAutor><tpAutor>2</tpAutor><verAplic>2.11</verAplic>");
// Fixed conditions-of-use texts that the builder appends for the correction letter and for actor
// authorization type 1.
const QString kCondUsoCarta = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e "
    "pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");
const QString kCondUsoAtor = QStringLiteral(
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e");

// Shared values for the reform rows. The expected output shows the formats: money with two
// decimals (1.5 becomes 1.50), quantity with four (2 becomes 2.0000), Ordem as the nItem
// attribute, and Unidade also filling indAceitacao in the acceptance rows.
void ItemReforma(TEvento &e)
{
    e.SetMotivoOUCorrecao(QStringLiteral("Evento da reforma"));
    e.SetOrdem(QStringLiteral("2"));
    e.SetvIBS(1.5);
    e.SetvCBS(2.25);
    e.SetvQUANTIDADE(2);
    e.SetUnidade(QStringLiteral("UN"));
    e.SetvCRED_IBS(0.5);
    e.SetvCRED_CBS(0.75);
}

// One expected request per row. ajusta runs after Prepara to set what the type reads; sequencia
// and orgao are the values expected in the output, not what was set, so a row may set sequence 5
// and still expect 1.
struct CasoTipo {
    const char *nome;
    const char *tipo;
    std::function<void(TEvento &)> ajusta;
    const char *sequencia; // as the Id and nSeqEvento carry it
    const char *orgao;
    // Exact inner content of detEvento, compared as a whole string.
    QString detalhe;
};

// Rows cover each type with its optional parts. Confirmation drops its justification;
// desconhecimento adds xJust only when one is set, while 210240 always writes an empty xJust; an
// unknown type such as 110112 gets an empty descEvento and nothing else.
const CasoTipo kTipos[] = {
    {"carta de correcao", "110110",
     [](TEvento &e) { e.SetMotivoOUCorrecao(QStringLiteral("Troca do endereco")); }, "1", "35",
     QStringLiteral("<descEvento>Carta de Correcao</descEvento><xCorrecao>Troca do endereco</xCorrecao><xCondUso>") +
         kCondUsoCarta + QStringLiteral("</xCondUso>")},
    {"cancelamento com sequencia 5", "110111",
     [](TEvento &e) {
         // Sequence 5 is set, yet for cancellation the row expects 1 in both the Id and
         // nSeqEvento; Protocolo becomes nProt and the justification becomes xJust.
         e.SetSequencia(5);
         e.SetProtocolo(QStringLiteral("135250000000001"));
         e.SetMotivoOUCorrecao(QStringLiteral("Erro na emissao da nota"));
     },
     "1", "35",
     QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>135250000000001</nProt>"
                    "<xJust>Erro na emissao da nota</xJust>")},
    {"cancelamento de evento", "110001",
     [](TEvento &e) {
         // For event cancellation the justification field carries the cancelled event's type,
         // written as tpEventoAut, and Protocolo becomes nProtEvento.
         e.SetMotivoOUCorrecao(QStringLiteral("110110"));
         e.SetProtocolo(QStringLiteral("135250000000009"));
     },
     "1", "35",
     QStringLiteral("<descEvento>Cancelamento de Evento</descEvento><cOrgaoAutor>35</cOrgaoAutor>"
                    "<verAplic>2.11</verAplic><tpEventoAut>110110</tpEventoAut>"
                    "<nProtEvento>135250000000009</nProtEvento>")},
    {"confirmacao ignora justificativa", "210200",
     [](TEvento &e) { e.SetMotivoOUCorrecao(QStringLiteral("Qualquer")); }, "1", "35",
     QStringLiteral("<descEvento>Confirmacao da Operacao</descEvento>")},
    {"ciencia", "210210", [](TEvento &) {}, "1", "35", QStringLiteral("<descEvento>Ciencia da Operacao</descEvento>")},
    {"desconhecimento sem justificativa", "210220", [](TEvento &) {}, "1", "35",
     QStringLiteral("<descEvento>Desconhecimento da Operacao</descEvento>")},
    {"desconhecimento com justificativa", "210220",
     [](TEvento &e) { e.SetMotivoOUCorrecao(QStringLiteral("Nao reconheco")); }, "1", "35",
     QStringLiteral("<descEvento>Desconhecimento da Operacao</descEvento><xJust>Nao reconheco</xJust>")},
    {"operacao nao realizada sem justificativa", "210240", [](TEvento &) {}, "1", "35",
     QStringLiteral("<descEvento>Operacao nao Realizada</descEvento><xJust></xJust>")},
    {"EPEC com CPF e sem IE do destinatario", "110140",
     [](TEvento &e) {
         // Sequence 3 is still expected as 1. An 11-digit document goes into CPF; with no IE set,
         // the issuer's IE is written as an empty element and the recipient's IE is left out.
         e.SetSequencia(3);
         e.SetCpfCnpj(QStringLiteral("12345678901"));
         e.SetDhEmissao(Momento(2025, 3, 13, 8, 0, 0));
         e.SetTipoNota(1);
         e.SetUF(QStringLiteral("SP"));
         e.SetvNF(100);
         e.SetvICMS(18);
     },
     "1", "91",
     QStringLiteral("<descEvento>EPEC</descEvento><cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor>"
                    "<verAplic>2.11</verAplic><dhEmi>2025-03-13T08:00:00-03:00</dhEmi><tpNF>1</tpNF><IE></IE>"
                    "<dest><UF>SP</UF><CPF>12345678901</CPF><vNF>100.00</vNF><vICMS>18.00</vICMS><vST>0.00</vST>"
                    "</dest>")},
    {"EPEC com CNPJ e IE do destinatario", "110140",
     [](TEvento &e) {
         // Without TipoNota the row expects tpNF 0, and the unset vNF and vICMS print as 0.00. A
         // 14-digit document goes into CNPJ, followed by the recipient's IE.
         e.SetCpfCnpj(QStringLiteral("98765432000110"));
         e.SetIECliente(QStringLiteral("111222333"));
         e.SetIEEmitente(QStringLiteral("444555666"));
         e.SetDhEmissao(Momento(2025, 3, 13, 8, 0, 0));
         e.SetUF(QStringLiteral("RJ"));
         e.SetvST(1.25);
     },
     "1", "91",
     QStringLiteral("<descEvento>EPEC</descEvento><cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor>"
                    "<verAplic>2.11</verAplic><dhEmi>2025-03-13T08:00:00-03:00</dhEmi><tpNF>0</tpNF>"
                    "<IE>444555666</IE><dest><UF>RJ</UF><CNPJ>98765432000110</CNPJ><IE>111222333</IE>"
                    "<vNF>0.00</vNF><vICMS>0.00</vICMS><vST>1.25</vST></dest>")},
    {"ator interessado 0", "110150",
     [](TEvento &e) {
         // Authorization type 0 writes only the authorized CNPJ and tpAutorizacao, with no
         // conditions text.
         e.SetCpfCnpjAutorizado(QStringLiteral("98765432000110"));
         e.SetTpAutorizacao(QStringLiteral("0"));
     },
     "1", "91",
     QStringLiteral("<descEvento>Ator interessado na NF-e</descEvento><cOrgaoAutor>35</cOrgaoAutor>"
                    "<tpAutor>1</tpAutor><verAplic>2.11</verAplic><autXML><CNPJ>98765432000110</CNPJ></autXML>"
                    "<tpAutorizacao>0</tpAutorizacao>")},
    {"ator interessado 1", "110150",
     [](TEvento &e) {
         // "123" is padded to the 11-digit CPF 00000000123; type 1 appends kCondUsoAtor, and this
         // row expects tpAutor 2.
         e.SetCpfCnpjAutorizado(QStringLiteral("123"));
         e.SetTpAutorizacao(QStringLiteral("1"));
         e.SetTipoNota(1);
     },
     "1", "91",
     QStringLiteral("<descEvento>Ator interessado na NF-e</descEvento><cOrgaoAutor>35</cOrgaoAutor>"
                    "<tpAutor>2</tpAutor><verAplic>2.11</verAplic><autXML><CPF>00000000123</CPF></autXML>"
                    "<tpAutorizacao>1</tpAutorizacao><xCondUso>") +
         kCondUsoAtor + QStringLiteral("</xCondUso>")},
    {"ECONF outros", "110750",
     [](TEvento &e) {
         // Payment type 99 adds xPag OUTROS; dPag keeps only the date part, and 12.5 is written as
         // 12.50.
         e.SetIndPag(QStringLiteral("0"));
         e.SetTPag(QStringLiteral("99"));
         e.SetVPag(12.5);
         e.SetDPag(Momento(2025, 3, 10, 15, 0, 0));
         e.SetCNPJIF(QStringLiteral("11222333000181"));
         e.SettBand(QStringLiteral("01"));
         e.SetcAut(QStringLiteral("ABC"));
     },
     "1", "35",
     QStringLiteral("<descEvento>ECONF</descEvento><verAplic>2.11</verAplic><detPag><indPag>0</indPag>"
                    "<tPag>99</tPag><xPag>OUTROS</xPag><vPag>12.50</vPag><dPag>2025-03-10</dPag>"
                    "<CNPJIF>11222333000181</CNPJIF><tBand>01</tBand><cAut>ABC</cAut></detPag>")},
    {"ECONF cartao", "110750",
     [](TEvento &e) {
         // A card payment writes the payer's and receiver's CNPJ and UF instead of the institution
         // fields, and the unset indPag is an empty element.
         e.SetTPag(QStringLiteral("03"));
         e.SetVPag(2);
         e.SetDPag(Momento(2025, 3, 10, 0, 0, 0));
         e.SetCNPJPag(QStringLiteral("11222333000181"));
         e.SetUFPag(QStringLiteral("SP"));
         e.SetCNPJReceb(QStringLiteral("44555666000199"));
         e.SetUFReceb(QStringLiteral("RJ"));
     },
     "1", "35",
     QStringLiteral("<descEvento>ECONF</descEvento><verAplic>2.11</verAplic><detPag><indPag></indPag>"
                    "<tPag>03</tPag><vPag>2.00</vPag><dPag>2025-03-10</dPag><CNPJPag>11222333000181</CNPJPag>"
                    "<UFPag>SP</UFPag><CNPJReceb>44555666000199</CNPJReceb><UFReceb>RJ</UFReceb></detPag>")},
    {"cancelamento de ECONF", "110751",
     [](TEvento &e) { e.SetProtocolo(QStringLiteral("135250000000077")); }, "1", "35",
     QStringLiteral("<descEvento>Cancelamento Conciliação Financeira</descEvento><verAplic>2.11</verAplic>"
                    "<nProtEvento>135250000000077</nProtEvento>")},
    {"prorrogacao", "111500",
     [](TEvento &e) {
         // The accented justification is not used: descEvento takes the builder's own text, and
         // the item fields are fixed at 1.
         e.SetMotivoOUCorrecao(QStringLiteral("Pedido de Prorrogação"));
         e.SetProtAutNFe(QStringLiteral("135250000000002"));
     },
     "1", "35",
     QStringLiteral("<descEvento>Pedido de Prorrogacao</descEvento><nProt>135250000000002</nProt>"
                    "<itemPedido>1</itemPedido><numItem>1</numItem><qtdeItem>1</qtdeItem>")},
    {"quitacao", "112110", [](TEvento &e) { e.SetMotivoOUCorrecao(QStringLiteral("Quitacao")); }, "1", "35",
     QStringLiteral("<descEvento>Quitacao</descEvento>") + kAutor1 + QStringLiteral("<indQuitacao>1</indQuitacao>")},
    {"perecimento pelo fornecedor", "112130", ItemReforma, "1", "35",
     QStringLiteral("<descEvento>Evento da reforma</descEvento>") + kAutor1 +
         QStringLiteral("<gPerecimento nItem=\"2\"><vIBS>1.50</vIBS><vCBS>2.25</vCBS><gControleEstoque>"
                        "<qPerecimento>2.0000</qPerecimento><uPerecimento>UN</uPerecimento><vIBS>0.50</vIBS>"
                        "<vCBS>0.75</vCBS></gControleEstoque></gPerecimento>")},
    {"item nao fornecido", "112140", ItemReforma, "1", "35",
     QStringLiteral("<descEvento>Evento da reforma</descEvento>") + kAutor1 +
         QStringLiteral("<gItemNaoFornecido nItem=\"2\"><vIBS>1.50</vIBS><vCBS>2.25</vCBS><gControleEstoque>"
                        "<qNaoFornecida>2.0000</qNaoFornecida><uNaoFornecida>UN</uNaoFornecida>"
                        "</gControleEstoque></gItemNaoFornecido>")},
    {"previsao de entrega", "112150",
     [](TEvento &e) {
         // DPag feeds dPrevEntrega with the date part only, and the justification becomes
         // descEvento.
         e.SetMotivoOUCorrecao(QStringLiteral("Entrega"));
         e.SetDPag(Momento(2025, 4, 1, 12, 0, 0));
     },
     "1", "35",
     QStringLiteral("<descEvento>Entrega</descEvento>") + kAutor1 +
         QStringLiteral("<dPrevEntrega>2025-04-01</dPrevEntrega>")},
    {"credito presumido", "211110",
     [](TEvento &e) {
         // cCredPres 3 prints as 03 in both groups, rates use four decimals (0.5 becomes 0.5000)
         // and values use two; IBS and CBS share the code under one base vBC.
         e.SetMotivoOUCorrecao(QStringLiteral("Credito"));
         e.SetOrdem(QStringLiteral("1"));
         e.SetvBC(12.5);
         e.SetcCredPres(3);
         e.SetpCRED_IBS(0.5);
         e.SetvCRED_IBS(1);
         e.SetpCRED_CBS(2);
         e.SetvCRED_CBS(0.25);
     },
     "1", "35",
     QStringLiteral("<descEvento>Credito</descEvento>") + kAutor2 +
         QStringLiteral("<gCredPres nItem=\"1\"><vBC>12.50</vBC><gIBS><cCredPres>03</cCredPres>"
                        "<pCredPres>0.5000</pCredPres><vCredPres>1.00</vCredPres></gIBS><gCBS>"
                        "<cCredPres>03</cCredPres><pCredPres>2.0000</pCredPres><vCredPres>0.25</vCredPres></gCBS>"
                        "</gCredPres>")},
    {"consumo", "211120", ItemReforma, "1", "35",
     QStringLiteral("<descEvento>Evento da reforma</descEvento>") + kAutor2 +
         QStringLiteral("<gConsumo nItem=\"2\"><vIBS>1.50</vIBS ><vCBS>2.25</vCBS ><gControleEstoque>"
                        "<qConsumo>2.0000</qConsumo><uConsumo>UN</uConsumo></gControleEstoque><DFeReferenciado>"
                        "<chaveAcesso></chaveAcesso><nItem></nItem></DFeReferenciado></gConsumo>")},
    {"perecimento pelo adquirente", "211124", ItemReforma, "1", "35",
     QStringLiteral("<descEvento>Evento da reforma</descEvento>") + kAutor2 +
         QStringLiteral("<gPerecimento nItem=\"2\"><vIBS>1.50</vIBS><vCBS>2.25</vCBS><gControleEstoque>"
                        "<qPerecimento>2.0000</qPerecimento><uPerecimento>UN</uPerecimento></gControleEstoque>"
                        "</gPerecimento>")},
    {"aceite 211128", "211128", ItemReforma, "1", "35",
     QStringLiteral("<descEvento>Evento da reforma</descEvento>") + kAutor2 +
         QStringLiteral("<indAceitacao>UN</indAceitacao>")},
    {"aceite 212120 pelo fisco", "212120", ItemReforma, "1", "35",
     QStringLiteral("<descEvento>Evento da reforma</descEvento><cOrgaoAutor>35</cOrgaoAutor><tpAutor>8</tpAutor>"
                    "<verAplic>2.11</verAplic><indAceitacao>UN</indAceitacao>")},
    {"imobilizacao", "211130", ItemReforma, "1", "35",
     QStringLiteral("<descEvento>Evento da reforma</descEvento>") + kAutor2 +
         QStringLiteral("<gImobilizacao nItem=\"2\"><vIBS>1.50</vIBS><vCBS>2.25</vCBS><gControleEstoque>"
                        "<qImobilizado>2.0000</qImobilizado><uImobilizado>UN</uImobilizado></gControleEstoque>"
                        "</gImobilizacao>")},
    {"credito de combustivel", "211150", ItemReforma, "1", "35",
     QStringLiteral("<descEvento>Evento da reforma</descEvento>") + kAutor2 +
         QStringLiteral("<gCredito nItem=\"2\"><vCredIBS>0.50</vCredIBS><vCredCBS>0.75</vCredCBS></gCredito>")},
    {"tipo sem descricao", "110112", [](TEvento &e) { e.SetMotivoOUCorrecao(QStringLiteral("Ignorado")); }, "1",
     "35", QStringLiteral("<descEvento></descEvento>")},
};

TEST(EventoPedido, EveryTypeBuildsItsRequest)
{
    // Each row gets a scoped trace, so a failure names its case, and a fresh event, so setters
    // never leak from one row into the next.
    for (const CasoTipo &c : kTipos) {
        SCOPED_TRACE(c.nome);
        TEvento evento;
        Prepara(evento, QString::fromLatin1(c.tipo));
        c.ajusta(evento);
        EXPECT_EQ(S(evento.MontaXmlEvento()), S(Pedido(QString::fromLatin1(c.tipo), QString::fromLatin1(c.sequencia),
                                                       QString::fromLatin1(c.orgao), c.detalhe)));
    }
}

// Markup in values is escaped in element text and in attribute values. A protocol that tries to
// close nProt therefore leaves one nProt element, and quotes in Ordem become &quot; inside nItem.
TEST(EventoPedido, MarkupInValuesIsEscapedAndTheRestIsUnchanged)
{
    TEvento evento;
    Prepara(evento, QStringLiteral("110111"));
    evento.SetProtocolo(QStringLiteral("1</nProt><nProt>2"));
    evento.SetMotivoOUCorrecao(QStringLiteral("Justificativa longa"));
    const QString xml = evento.MontaXmlEvento();
    EXPECT_TRUE(xml.contains(QStringLiteral("<nProt>1&lt;/nProt&gt;&lt;nProt&gt;2</nProt>"))) << S(xml);
    EXPECT_EQ(xml.count(QStringLiteral("<nProt>")), 1);

    TEvento ordem;
    Prepara(ordem, QStringLiteral("211124"));
    ordem.SetOrdem(QStringLiteral("1\" extra=\"x"));
    EXPECT_TRUE(ordem.MontaXmlEvento().contains(QStringLiteral("nItem=\"1&quot; extra=&quot;x\"")));
}

// The Id is ID, plus 6 type digits, plus the 44-digit key, plus the sequence. Sequences up to 99
// are padded to two digits (2+6+44+2 = 54 characters); 100 and above print in full, giving 55.
// nSeqEvento carries the unpadded number.
TEST(EventoPedido, SequenceBatchAndIdFormats)
{
    const struct {
        int sequencia;
        const char *sufixo;
        const char *elemento;
        int tamanhoId;
    } casos[] = {{1, "01", "1", 54}, {0, "00", "0", 54}, {99, "99", "99", 54}, {100, "100", "100", 55},
                 {123, "123", "123", 55}};
    for (const auto &c : casos) {
        TEvento evento;
        Prepara(evento, QStringLiteral("210200"));
        evento.SetSequencia(c.sequencia);
        const QString xml = evento.MontaXmlEvento();
        const QRegularExpression id(QStringLiteral("Id=\"([^\"]*)\""));
        const QString valor = id.match(xml).captured(1);
        EXPECT_EQ(valor.size(), c.tamanhoId) << c.sequencia;
        EXPECT_TRUE(valor.endsWith(QString::fromLatin1(c.sufixo))) << c.sequencia;
        EXPECT_EQ(S(ExtraiTagXML(xml, QStringLiteral("nSeqEvento"), false)), c.elemento);
    }
    TEvento lote;
    Prepara(lote, QStringLiteral("210200"));
    lote.SetLote(1234567);
    // The lot is left-padded with zeros to 15 digits: 1234567 becomes 000000001234567.
    EXPECT_EQ(S(ExtraiTagXML(lote.MontaXmlEvento(), QStringLiteral("idLote"), false)), "000000001234567");
}

// As the rows show, 3 digits pad to an 11-digit CPF, 13 digits pad to a 14-digit CNPJ, 15 digits
// keep only the first 14, and empty becomes eleven zeros. Both setters follow the same rule.
TEST(EventoPedido, CpfCnpjSettersPadByLength)
{
    const struct {
        const char *entrada;
        const char *guardado;
    } casos[] = {{"123", "00000000123"},
                 {"12345678000195", "12345678000195"},
                 {"1234567800019", "01234567800019"},
                 {"123456780001951", "12345678000195"},
                 {"", "00000000000"}};
    for (const auto &c : casos) {
        TEvento evento;
        evento.SetCpfCnpj(QString::fromLatin1(c.entrada));
        evento.SetCpfCnpjAutorizado(QString::fromLatin1(c.entrada));
        EXPECT_EQ(S(evento.CpfCnpj()), c.guardado) << c.entrada;
        EXPECT_EQ(S(evento.CpfCnpjAutorizado()), c.guardado) << c.entrada;
    }
}

// Restores the machine's zone after a test sets it.
struct FonteFusoTrocada {
    // Replaces the machine-zone source with one that always returns the given minutes, or none;
    // the destructor passes an empty function to bring back the real source, so each scope
    // restores it on exit.
    explicit FonteFusoTrocada(std::optional<int> minutos)
    {
        DefineFonteFusoHorario([minutos] { return minutos; });
    }
    ~FonteFusoTrocada() { DefineFonteFusoHorario({}); }
};

// A valid FusoLocal wins over the machine: 1, 3 and 5 read as hours (3 gives -03:00), while 60,
// 90, 120 and 180 read as minutes (90 gives -01:30). 6 and 30 give empty text. 0 and -1 fall back
// to the machine's minutes, where positive means west: 180 gives -03:00, -60 gives +01:00, 210
// gives -03:30, and no zone gives empty text.
TEST(EventoPedido, OffsetTextFromSettingOrMachine)
{
    const struct {
        int fusoLocal;
        std::optional<int> maquina;
        const char *texto;
    } casos[] = {
        {3, 60, "-03:00"},       {1, 0, "-01:00"},        {5, 0, "-05:00"},         {180, 0, "-03:00"},
        {120, 0, "-02:00"},      {60, 0, "-01:00"},       {90, 0, "-01:30"},        {30, 180, ""},
        {6, 180, ""},            {0, 180, "-03:00"},      {-1, 180, "-03:00"},      {0, 0, "+00:00"},
        {0, -60, "+01:00"},      {0, 210, "-03:30"},      {0, std::nullopt, ""},
    };
    for (const auto &c : casos) {
        FonteFusoTrocada fonte(c.maquina);
        EXPECT_EQ(S(TextoFusoHorario(c.fusoLocal)), c.texto) << c.fusoLocal;
    }
    // With empty offset text, dhEvento carries the bare local time with no offset suffix.
    FonteFusoTrocada semZona(std::nullopt);
    TEvento evento;
    Prepara(evento, QStringLiteral("210200"));
    evento.SetFusoLocal(0);
    EXPECT_EQ(S(ExtraiTagXML(evento.MontaXmlEvento(), QStringLiteral("dhEvento"), false)), "2025-03-14T09:05:07");
}

TEST(EventoPedido, UnreadableZoneLeavesTheValue)
{
    // LeFusoHorario overwrites its argument only when the source reports a zone; otherwise the
    // caller's 7 stays. The inner scope restores the source before the second replacement.
    int fuso = 7;
    {
        FonteFusoTrocada fonte(std::nullopt);
        LeFusoHorario(fuso);
        EXPECT_EQ(fuso, 7);
    }
    FonteFusoTrocada fonte(180);
    LeFusoHorario(fuso);
    EXPECT_EQ(fuso, 180);
}

// The rows show the organ choice. A set, nonzero organ is used, except that 110140 and 110150
// always give 91. An empty organ or "0" falls back to the state code, and state 0 gives 35. For
// 210200, state 42 gives 91; state 43 gives 91 with the URL holding the event path but keeps 43
// with the bare host.
TEST(EventoPedido, OrganCodeTable)
{
    const struct {
        const char *orgao;
        const char *tipo;
        int uf;
        const char *url;
        const char *esperado;
    } casos[] = {
        {"35", "110110", 41, "", "35"},
        {"35", "110140", 41, "", "91"},
        {"35", "110150", 41, "", "91"},
        {"", "110111", 41, "", "41"},
        {"0", "110111", 41, "", "41"},
        {"", "110111", 0, "https://www.nfe.fazenda.gov.br/x", "35"},
        {"", "210200", 42, "", "91"},
        {"0", "210200", 43, "https://www.nfe.fazenda.gov.br/NFeRecepcaoEvento4/x.asmx", "91"},
        {"", "210200", 43, "https://nfe.fazenda.gov.br", "43"},
        {"", "210200", 0, "https://nfe.sefaz.rs.gov.br/ws", "35"},
        {"", "210200", 41, "", "41"},
    };
    for (const auto &c : casos) {
        TEvento evento;
        Prepara(evento, QString::fromLatin1(c.tipo));
        evento.SetOrgaoRecepcaoEve(QString::fromLatin1(c.orgao));
        evento.SetCodigoUF(c.uf);
        evento.SetUrlEvento(QString::fromLatin1(c.url));
        // Set for every row, because 110150 cannot be built without a valid authorization type.
        evento.SetTpAutorizacao(QStringLiteral("0"));
        EXPECT_EQ(S(ExtraiTagXML(evento.MontaXmlEvento(), QStringLiteral("cOrgao"), false)), c.esperado)
            << c.orgao << " " << c.tipo << " " << c.uf << " " << c.url;
    }
}

// An authorization type of 'x' makes building fail before the connector runs. The call counter
// stays 0, Status becomes 9000, Motivo carries the module prefix, Detalhe quotes the bad value,
// and no request XML is kept.
TEST(EventoExecuta, RequestThatCannotBeBuiltIsNotSent)
{
    ConectorTrocado conector;
    int chamadas = 0;
    // The generic trailing parameters let the lambda accept the connector's full argument list
    // without naming it.
    conector->EventoNfe = [&chamadas](QString &, auto &&...) { ++chamadas; };
    TEvento evento;
    Prepara(evento, QStringLiteral("110150"));
    evento.SetTpAutorizacao(QStringLiteral("x"));
    EXPECT_FALSE(evento.Executa());
    EXPECT_EQ(chamadas, 0);
    EXPECT_EQ(S(evento.Status()), "9000");
    EXPECT_TRUE(evento.Motivo().startsWith(QStringLiteral("Erro ao executar módulo [VornDmsNfeCon]]: ")));
    EXPECT_TRUE(evento.Detalhe().contains(QStringLiteral("'x'")));
    EXPECT_TRUE(evento.XmlEnvioEvento().isEmpty());
}

TEST(EventoExecuta, ConnectorFailureAndReplyAreRead)
{
    {
        ConectorTrocado conector;
        // An exception from the connector is caught into Status 9000, with its message in Detalhe
        // and after the prefix in Motivo. The XML built before the call is kept, and the receipt
        // time is set to the current time, checked with a one-second margin.
        conector->EventoNfe = [](QString &, auto &&...) { throw Exception(QStringLiteral("boom")); };
        TEvento evento;
        Prepara(evento, QStringLiteral("110110"));
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        EXPECT_FALSE(evento.Executa());
        EXPECT_EQ(S(evento.Status()), "9000");
        EXPECT_EQ(S(evento.Motivo()), "Erro ao executar módulo [VornDmsNfeCon]]: boom");
        EXPECT_EQ(S(evento.Detalhe()), "boom");
        EXPECT_TRUE(evento.ProtocoloEvento().isEmpty());
        EXPECT_FALSE(evento.XmlEnvioEvento().isEmpty()); // built, then the connector failed
        EXPECT_GE(FromDateTime(evento.DtHrRecebimento()), antes);
    }
    ConectorTrocado conector;
    QString enviado;
    QStringList argumentos;
    conector->EventoNfe = [&](QString &r, const QString &versao, const QString &tipo, const QString &url, int amb,
                              int uf, const QString &urlEvento, const QString &serial, const QString &caminho,
                              const QString &senha, const QString &xml) {
        // Arguments are recorded in the connector's parameter order; the XML is kept apart so it
        // can be compared with XmlEnvioEvento.
        argumentos << versao << tipo << url << QString::number(amb) << QString::number(uf) << urlEvento << serial
                   << caminho << senha;
        enviado = xml;
        // The CDATA wrappers are stripped from the DANFE and the reply XML, and the processing
        // time is read as the wall-clock 09:06:00 expected below.
        r = Envelope({{"NfeStatus", "0000"}, {"NfeCStat", "135"}, {"NfeXMotivo", "Evento registrado"},
                      {"NfeProtocolo", "135250000000123"}, {"NfeDtHrProcessamento", "2025-03-14T09:06:00-03:00"},
                      {"NfceDanfe", "<![CDATA[impresso]]>"}, {"NfeXml", "<![CDATA[<retEnvEvento/>]]>"}});
    };
    TEvento evento;
    Prepara(evento, QStringLiteral("210210"));
    evento.SetVersao(QStringLiteral("1.00"));
    evento.SetTipoServico(QStringLiteral("1"));
    evento.SetUrlWebService(QStringLiteral("https://ws"));
    evento.SetUrlEvento(QStringLiteral("https://evento"));
    evento.SetSerialCertificado(QStringLiteral("s"));
    evento.SetPathCertificado(QStringLiteral("/a1.pfx"));
    evento.SetPasswordCertificado(QStringLiteral("senha"));
    EXPECT_TRUE(evento.Executa());
    EXPECT_EQ(argumentos,
              (QStringList{"1.00", "1", "https://ws", "2", "35", "https://evento", "s", "/a1.pfx", "senha"}));
    EXPECT_EQ(enviado, evento.XmlEnvioEvento());
    EXPECT_EQ(S(evento.Status()), "135");
    EXPECT_EQ(S(evento.ProtocoloEvento()), "135250000000123");
    EXPECT_EQ(S(evento.Danfe()), "impresso");
    EXPECT_EQ(S(evento.XmlRetorno()), "<retEnvEvento/>");
    EXPECT_EQ(FromDateTime(evento.DtHrRecebimento()), QDateTime(QDate(2025, 3, 14), QTime(9, 6, 0)));
}

TEST(EventoCopia, SavedCopyNamesContentAndNoOverwrite)
{
    QTemporaryDir pasta;
    const QString xml = QStringLiteral("<envEvento><idLote>1</idLote></envEvento>");
    // Both copies go into a work subfolder that does not yet exist, so the saver must create it.
    // Two calls with the same content must still produce two distinct files.
    const QString primeiro = SalvaCopiaEvento(xml, pasta.path() + QStringLiteral("/work"));
    const QString segundo = SalvaCopiaEvento(xml, pasta.path() + QStringLiteral("/work"));
    ASSERT_FALSE(primeiro.isEmpty());
    ASSERT_FALSE(segundo.isEmpty());
    EXPECT_NE(primeiro, segundo);
    // Names are 17 digits, the 14-digit second plus a 3-digit number as the next test builds them,
    // followed by -eve.xml.
    const QRegularExpression nome(QStringLiteral("^\\d{17}-eve\\.xml$"));
    for (const QString &caminho : {primeiro, segundo}) {
        EXPECT_TRUE(nome.match(QFileInfo(caminho).fileName()).hasMatch()) << S(caminho);
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        EXPECT_EQ(S(QString::fromUtf8(arquivo.readAll())), S(xml));
    }
    EXPECT_EQ(QDir(pasta.path() + QStringLiteral("/work")).entryList(QDir::Files).size(), 2);

    // Empty, unclosed or non-XML text is refused: the path comes back empty and no file is
    // written.
    for (const char *ruim : {"", "<envEvento><aberto></envEvento>", "texto solto"}) {
        QTemporaryDir vazia;
        EXPECT_TRUE(SalvaCopiaEvento(QString::fromLatin1(ruim), vazia.path()).isEmpty()) << ruim;
        EXPECT_TRUE(QDir(vazia.path()).entryList(QDir::Files).isEmpty()) << ruim;
    }
}

TEST(EventoCopia, TakenNamesDrawAnotherNumber)
{
    // Every name of this second and the next is taken but one number: the copy must land on it and leave the
    // other files as they were.
    QTemporaryDir pasta;
    // Every number from 0 to 699 except 123 is taken for this second and the next, so the test
    // expects the copy to land on 123.
    const QDateTime agora = QDateTime::currentDateTime();
    for (const QDateTime &momento : {agora, agora.addSecs(1)}) {
        const QString prefixo = momento.toString(QStringLiteral("yyyyMMddHHmmss"));
        for (int n = 0; n < 700; ++n) {
            if (n == 123)
                continue;
            QFile ocupado(QDir(pasta.path()).filePath(prefixo + QString::number(n).rightJustified(3, u'0') +
                                                      QStringLiteral("-eve.xml")));
            ASSERT_TRUE(ocupado.open(QIODevice::WriteOnly));
            ocupado.write("antigo");
        }
    }
    const QString caminho = SalvaCopiaEvento(QStringLiteral("<novo/>"), pasta.path());
    // The limit is the last millisecond of the second prepared second. If the clock is past it,
    // the saver may have used a fresh second, so the test skips rather than fails.
    if (QDateTime::currentDateTime() > agora.addSecs(1).addMSecs(-agora.time().msec() + 999))
        GTEST_SKIP() << "the clock passed the prepared seconds";
    ASSERT_TRUE(caminho.endsWith(QStringLiteral("123-eve.xml"))) << S(caminho);
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("<novo/>"));
    int antigos = 0;
    for (const QString &nome : QDir(pasta.path()).entryList(QDir::Files)) {
        QFile f(QDir(pasta.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        antigos += f.readAll() == "antigo" ? 1 : 0;
    }
    // 699 old files for each of the two seconds must still read "antigo", proving the saver
    // overwrote nothing.
    EXPECT_EQ(antigos, 2 * 699);
}

TEST(EventoCopia, ExecutaSavesTheRequestTheConnectorSent)
{
    // The copy folder is the work folder beside the executable, so files left here persist between
    // runs; the test removes the one it creates.
    const QString pasta = PastaCopiaEvento();
    EXPECT_EQ(pasta, QCoreApplication::applicationDirPath() + QStringLiteral("/work"));
    const QStringList antes = QDir(pasta).entryList(QDir::Files);
    const QString enviado = QStringLiteral("<envEvento><evento>assinado</evento></envEvento>");
    ConectorTrocado conector;
    // The reply carries NfeEnv text that differs from anything built locally, so the saved file
    // proves the copy holds the request the connector reports sending.
    conector->EventoNfe = [&enviado](QString &r, auto &&...) {
        r = Envelope({{"NfeStatus", "0000"}, {"NfeCStat", "135"}, {"NfeEnv", "<![CDATA[" + enviado + "]]>"}});
    };
    TEvento evento;
    Prepara(evento, QStringLiteral("210210"));
    EXPECT_TRUE(evento.Executa());
    QStringList novos = QDir(pasta).entryList(QDir::Files);
    for (const QString &n : antes)
        novos.removeAll(n);
    ASSERT_EQ(novos.size(), 1);
    QFile arquivo(QDir(pasta).filePath(novos.first()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(S(QString::fromUtf8(arquivo.readAll())), S(enviado));
    arquivo.remove();
}

} // namespace
