/*
 * Shared helpers for the writer tests. NotaServico builds one consistent service note, and Escreve
 * runs a note through a new TNFeSerializer and returns its flag, XML and error. ConfereCasos
 * applies a table of changes and checks paths, Valor answers a path query in a single pass over
 * the XML, and ComAssinatura prepares the written text for schema validation. Tests change the
 * base note, write it, and then query paths below NFe.
 */
#include "apoio_escritor.h"

#include "nfe/nfe_serializer.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace ombrexa::teste {

// Seconds are always zero, and the QDateTime is built in local time.
TDateTime DataHoraTeste(int ano, int mes, int dia, int hora, int minuto)
{
    return ToDateTime(QDateTime(QDate(ano, mes, dia), QTime(hora, minuto)));
}

std::unique_ptr<TNotaFiscalEletronica> NotaServico(TVersao versao)
{
    auto nota = std::make_unique<TNotaFiscalEletronica>();
    nota->SetVersao(versao);
    nota->SetTimeZone(-3);
    TIde *ide = nota->Identificacao();
    ide->SetcUF(35);
    ide->SetcNF(12345678);
    ide->SetnatOp(QStringLiteral("PRESTACAO DE SERVICO"));
    ide->SetmodNF(QStringLiteral("55"));
    ide->Setserie(1);
    ide->SetnNF(4321);
    ide->SetdhEmi(DataHoraTeste(2024, 5, 6, 14, 30));
    ide->SettpNF(TTipoNota::tnSaida);
    ide->SetcMunFG(3550308);
    ide->SetindFinal(QStringLiteral("0"));
    ide->SetindPres(QStringLiteral("1"));
    ide->SetverProc(QStringLiteral("Ombrexa 1.0"));

    TEmitente *emit = nota->Emitente();
    emit->SetCNPJ(QStringLiteral("11222333000181"));
    emit->SetxNome(QStringLiteral("OFICINA EXEMPLO LTDA"));
    TEndereco *ee = emit->enderEmit();
    ee->SetxLgr(QStringLiteral("RUA DAS OFICINAS"));
    ee->Setnro(QStringLiteral("100"));
    ee->SetxBairro(QStringLiteral("CENTRO"));
    ee->SetcMun(3550308);
    ee->SetxMun(QStringLiteral("SAO PAULO"));
    ee->SetUF(QStringLiteral("SP"));
    ee->SetCEP(1001000);
    ee->SetcPais(1058);
    ee->SetxPais(QStringLiteral("BRASIL"));
    emit->SetIE(QStringLiteral("111222333444"));
    emit->SetIM(QStringLiteral("12345"));
    emit->SetCRT(QStringLiteral("3"));

    TDestinatario *dest = nota->Destinatario();
    dest->SetTipoPessoa(TTipoPessoa::tpPessoaJuridica);
    dest->SetCNPJCPF(QStringLiteral("44555666000199"));
    dest->SetxNome(QStringLiteral("TRANSPORTES CLIENTE SA"));
    TEndereco *ed = dest->enderDest();
    ed->SetxLgr(QStringLiteral("AVENIDA DOS CLIENTES"));
    ed->Setnro(QStringLiteral("2000"));
    ed->SetxBairro(QStringLiteral("INDUSTRIAL"));
    ed->SetcMun(3509502);
    ed->SetxMun(QStringLiteral("CAMPINAS"));
    ed->SetUF(QStringLiteral("SP"));
    ed->SetCEP(13000000);
    dest->SetIE(QStringLiteral("555666777888"));

    // The item, its ISSQN and the totals agree: 1 × 100 gives vProd 100, and 5% of a base of 100
    // gives vISSQN 5. vServ, vBC, vISS, vNF and the single payment repeat those numbers. A test
    // that changes the item value should change these together so they stay consistent.
    TProduto *item = nota->Produtos()->Add();
    item->SetcProd(QStringLiteral("SRV-01"));
    item->SetxProd(QStringLiteral("MAO DE OBRA MECANICA"));
    item->SetNCM(QStringLiteral("00"));
    item->SetCFOP(QStringLiteral("5933"));
    item->SetuCom(QStringLiteral("UN"));
    item->SetqCom(1);
    item->SetvUnCom(100);
    item->SetvProd(100);
    item->SetuTrib(QStringLiteral("UN"));
    item->SetqTrib(1);
    item->SetvUnTrib(100);
    item->SetindTot(1);
    TISSQN *iss = item->Imposto()->ISSQN();
    iss->SetvBC(100);
    iss->SetvAliq(5);
    iss->SetvISSQN(5);
    iss->SetcMunFG(3550308);
    iss->SetcListServ(QStringLiteral("14.01"));
    iss->SetcSitTrib(QStringLiteral("N"));

    nota->TotalISSQN()->SetvServ(100);
    nota->TotalISSQN()->SetvBC(100);
    nota->TotalISSQN()->SetvISS(5);
    nota->TotalICMS()->SetvNF(100);
    nota->Frete()->SetmodFrete(TModalidadeFrete::pcSemFrete);
    TTPag *pag = nota->Pag()->Add();
    pag->SettPag(1);
    pag->SetvPag(100);
    return nota;
}

// With no table given, the path points into a sem-tabela folder under the system temp directory
// that nothing here creates, so unit lookups find no file and keep the item's own unit. raizTeste
// is passed on even when it is empty.
Resultado Escreve(TNotaFiscalEletronica &nota, const QString &tabela, const QString &raizTeste)
{
    TNFeSerializer serializer(tabela.isEmpty() ? QDir::temp().filePath(QStringLiteral("sem-tabela/NT2016-001.csv"))
                                               : tabela);
    serializer.SetRaizCNPJAmbienteTeste(raizTeste);
    Resultado r;
    // NotaToXML fills xml and erro through references, and its return value becomes ok.
    r.ok = serializer.NotaToXML(nota, r.xml, r.erro);
    return r;
}

// Writes every case with the same table, and each path is joined to the prefix, for example
// "infNFe/" + "compra/xNEmp". An ASSERT inside this void helper returns only from the helper, so a
// failed write skips the remaining cases while the calling test goes on.
void ConfereCasos(const QList<CasoEscrita> &casos, const QString &prefixo, const QString &tabela)
{
    for (const CasoEscrita &c : casos) {
        auto nota = NotaServico(c.versao);
        c.muda(*nota);
        const Resultado r = Escreve(*nota, tabela);
        ASSERT_TRUE(r.ok) << c.nome << r.erro.toStdString();
        for (const auto &[caminho, valor] : c.esperados)
            EXPECT_EQ(Valor(r.xml, prefixo + caminho), valor) << c.nome << " " << caminho.toStdString();
    }
}

namespace {

// One path step: the element name, and its position among same-named siblings, which is 1 when not
// given.
struct Passo {
    QString tag;
    int ordem = 1;
};

QList<Passo> Passos(const QString &caminho)
{
    // The greedy first group takes everything before the final bracketed number, so "det[2]"
    // becomes det with 2, while "prod" does not match and stays at position 1.
    static const QRegularExpression indice(QStringLiteral("^(.*)\\[(\\d+)\\]$"));
    QList<Passo> passos;
    for (const QString &parte : caminho.split(u'/')) {
        const auto m = indice.match(parte);
        passos.append(m.hasMatch() ? Passo{m.captured(1), m.captured(2).toInt()} : Passo{parte, 1});
    }
    return passos;
}

} // namespace

// Matching is one forward pass. nivel is the current depth, with NFe at 0; casados is the number
// of steps matched; vistos counts same-named elements seen under the current match. For
// "infAdic/obsCont[2]/xTexto", infAdic matches at depth 1. The first obsCont raises the count to 1
// and is passed over along with its children, the second reaches 2 and matches, and xTexto at
// depth 3 returns its text.
QString Valor(const QString &xml, const QString &caminho)
{
    const QList<Passo> passos = Passos(caminho);
    QXmlStreamReader r(xml);
    // Depth 0 is NFe; a match of every step down to the last one gives its text.
    int nivel = -1;
    int casados = 0;
    QList<int> vistos(passos.size(), 0);
    while (!r.atEnd()) {
        const auto tipo = r.readNext();
        if (tipo == QXmlStreamReader::StartElement) {
            ++nivel;
            // Only elements directly under the last match are considered. Because the increment is
            // short-circuited, only elements with the right name count toward the index.
            if (nivel >= 1 && nivel == casados + 1 && casados < passos.size()
                && r.name() == passos[casados].tag && ++vistos[casados] == passos[casados].ordem) {
                ++casados;
                if (casados < passos.size())
                    vistos[casados] = 0;
                if (casados == passos.size())
                    return r.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (tipo == QXmlStreamReader::EndElement) {
            // When the deepest matched element closes, the next step was not found inside it.
            // Earlier steps were taken at the first fitting sibling, so no later sibling is tried,
            // and the path is reported absent.
            if (nivel == casados && casados > 0)
                return kAusente;
            --nivel;
        }
    }
    // QXmlStreamReader also reports atEnd after a parse error, so malformed XML reads as absent.
    return kAusente;
}

bool Existe(const QString &xml, const QString &caminho)
{
    // Also true for an element that is present but empty, since only the marker means absent.
    return Valor(xml, caminho) != kAusente;
}

QByteArray ComAssinatura(const QString &xml)
{
    // The Reference URI points at the first Id="NFe..." attribute found. When there is none, the
    // URI is just "#".
    static const QRegularExpression id(QStringLiteral("Id=\"(NFe\\d+)\""));
    const QString uri = id.match(xml).captured(1);
    const QString assinatura = QStringLiteral(
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#%1\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
        "<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference></SignedInfo>"
        "<SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate>"
        "</X509Data></KeyInfo></Signature>").arg(uri);
    QString texto = xml;
    // replace acts on every "</NFe>" in the text, and the result is returned as UTF-8 bytes for
    // the validator.
    texto.replace(QStringLiteral("</NFe>"), assinatura + QStringLiteral("</NFe>"));
    return texto.toUtf8();
}

} // namespace ombrexa::teste
