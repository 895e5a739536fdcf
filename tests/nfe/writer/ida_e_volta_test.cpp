// Shared samples and the 2.00 fixtures read, written in their own layout and read again keep what was read.

#include "apoio_escritor.h"
#include "nfe/nfe_serializer.h"
#include "nfe/texto_xml.h"
#include "platform/core/programa.h"
#include "tests/support/valida_xsd.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

QString LeArquivo(const char *variavel, const QString &caminho)
{
    QFile f(QDir(qEnvironmentVariable(variavel)).filePath(caminho));
    return f.open(QIODevice::ReadOnly) ? DecodificaTextoXML(f.readAll()) : QString();
}

QString N(double v) { return QString::number(v, 'f', 4); }
// Rates are written with two decimals, so a rate read with four comes back rounded.
QString Taxa(double v) { return QString::number(v, 'f', 2); }

// The properties the readers fill that the writer carries over, by path; both notes are listed the same way, so a
// value the writer drops or changes shows as a difference at its path.
QMap<QString, QString> Retrato(TNotaFiscalEletronica &n)
{
    QMap<QString, QString> r;
    TIde *ide = n.Identificacao();
    r[QStringLiteral("chave")] = n.ChaveDeAcesso();
    r[QStringLiteral("ide/nNF")] = QString::number(ide->nNF());
    r[QStringLiteral("ide/serie")] = QString::number(ide->serie());
    r[QStringLiteral("ide/natOp")] = ide->natOp();
    r[QStringLiteral("ide/cUF")] = QString::number(ide->cUF());
    r[QStringLiteral("emit/CNPJ")] = n.Emitente()->CNPJ();
    r[QStringLiteral("emit/CRT")] = n.Emitente()->CRT();
    r[QStringLiteral("emit/UF")] = n.Emitente()->enderEmit()->UF();
    r[QStringLiteral("dest/CNPJCPF")] = n.Destinatario()->CNPJCPF();
    r[QStringLiteral("dest/UF")] = n.Destinatario()->enderDest()->UF();
    r[QStringLiteral("itens")] = QString::number(n.Produtos()->Count());
    for (int i = 0; i < n.Produtos()->Count(); ++i) {
        const TProduto &p = *n.Produtos()->Items(i);
        const QString b = QStringLiteral("det%1/").arg(i + 1);
        r[b + QStringLiteral("cProd")] = p.cProd();
        r[b + QStringLiteral("xProd")] = p.xProd();
        r[b + QStringLiteral("NCM")] = p.NCM();
        r[b + QStringLiteral("CFOP")] = p.CFOP();
        r[b + QStringLiteral("qCom")] = N(p.qCom());
        r[b + QStringLiteral("vProd")] = N(p.vProd());
        r[b + QStringLiteral("vDesc")] = N(p.vDesc());
        const TImposto &t = *p.Imposto();
        const TIcms &m = *t.ICMS();
        r[b + QStringLiteral("ICMS/orig")] = m.orig();
        r[b + QStringLiteral("ICMS/CST")] = m.CST();
        r[b + QStringLiteral("ICMS/vBC")] = N(m.vBC());
        r[b + QStringLiteral("ICMS/pICMS")] = Taxa(m.pICMS());
        r[b + QStringLiteral("ICMS/vICMS")] = N(m.vICMS());
        r[b + QStringLiteral("ICMS/vBCST")] = N(m.vBCST());
        r[b + QStringLiteral("ICMS/vICMSST")] = N(m.vICMSST());
        r[b + QStringLiteral("ICMS/vBCSTRet")] = N(m.vBCSTRet());
        r[b + QStringLiteral("ICMS/vICMSSTRet")] = N(m.vICMSSTRet());
        r[b + QStringLiteral("ICMS/pCredSN")] = Taxa(m.pCredSN());
        r[b + QStringLiteral("ICMS/vCredICMSSN")] = N(m.vCredICMSSN());
        r[b + QStringLiteral("IPI/CST")] = t.IPI()->CST();
        r[b + QStringLiteral("IPI/vIPI")] = N(t.IPI()->vIPI());
        r[b + QStringLiteral("PIS/CST")] = t.Pis()->CST();
        r[b + QStringLiteral("PIS/vPIS")] = N(t.Pis()->vPIS());
        r[b + QStringLiteral("COFINS/CST")] = t.Cofins()->CST();
        r[b + QStringLiteral("COFINS/vCOFINS")] = N(t.Cofins()->vCOFINS());
        r[b + QStringLiteral("ICMSUFDest/vICMSUFDest")] = N(t.ICMSUFDest()->vICMSUFDest());
        r[b + QStringLiteral("IBSCBS/CST")] = t.TribNFe()->CST();
        r[b + QStringLiteral("IBSCBS/vIBSUF")] = N(t.IBSCBS()->IBSUF()->vIBSUF());
        r[b + QStringLiteral("IBSCBS/vCBS")] = N(t.IBSCBS()->CBS()->vCBS());
    }
    r[QStringLiteral("total/vNF")] = N(n.TotalICMS()->vNF());
    r[QStringLiteral("total/vProd")] = N(n.TotalICMS()->vProd());
    r[QStringLiteral("infCpl")] = n.infCpl();
    return r;
}

struct Amostra {
    const char *variavel; // folder of the file
    const char *arquivo;
    const char *esquema;  // nullptr: no published schema (2.00)
    bool reforma;
};

// The reform sample holds groups the writer writes only on the caller's switches, as a caller would set them.
void LigaReforma(TNotaFiscalEletronica &n)
{
    n.SetGeraTagsReforma(true);
    for (int i = 0; i < n.Produtos()->Count(); ++i) {
        TImposto *t = n.Produtos()->Items(i)->Imposto();
        if (!t->TribNFe()->CST().isEmpty())
            t->SetIND_GIBSCBS(1);
    }
}

// The readers keep no indFinal or indPres, which the writer needs; a caller sets them, here from the document.
void CompletaIde(TNotaFiscalEletronica &n, const QString &texto)
{
    const auto valor = [&texto](const char *tag) {
        const QString abre = QStringLiteral("<%1>").arg(QLatin1String(tag));
        const qsizetype ini = texto.indexOf(abre);
        return ini < 0 ? QString() : texto.mid(ini + abre.size(), 1);
    };
    if (n.Identificacao()->indFinal().isEmpty())
        n.Identificacao()->SetindFinal(valor("indFinal"));
    if (n.Identificacao()->indPres().isEmpty())
        n.Identificacao()->SetindPres(valor("indPres"));
}

} // namespace

TEST(IdaEVoltaEscritor, SamplesKeepWhatWasRead)
{
    DefineRelogio([] { return QDateTime(QDate(2026, 1, 6), QTime(15, 0)); });
    const Amostra amostras[] = {
        {"OMBREXA_SAMPLES_DIR", "nfe/NFe-4.00-35180834128745000152550010000476121675985748.xml",
         "nfe-4.00/nfe_v4.00.xsd", false},
        {"OMBREXA_SAMPLES_DIR", "nfe/procNFe-4.00-41170706117473000150550010000463202612756525.xml",
         "nfe-4.00/nfe_v4.00.xsd", false},
        {"OMBREXA_SAMPLES_DIR", "nfe/procNFe-3.10-2017.xml", "nfe-3.10/nfe_v3.10.xsd", false},
        {"OMBREXA_SAMPLES_DIR", "nfe/NFe-4.00-reforma-tributaria.xml", "nfe-4.00/nfe_v4.00.xsd", true},
        {"OMBREXA_SOURCE_DIR", "tests/nfe/fixtures/nfeproc-2.00-em-b2b.xml", nullptr, false},
        {"OMBREXA_SOURCE_DIR", "tests/nfe/fixtures/nfe-2.00-com-cdata.xml", nullptr, false},
    };
    for (const Amostra &a : amostras) {
        const QString texto = LeArquivo(a.variavel, QString::fromLatin1(a.arquivo));
        ASSERT_FALSE(texto.isEmpty()) << a.arquivo;
        TNotaFiscalEletronica lida;
        QString erro;
        ASSERT_TRUE(CarregaNotaDoXML(texto, lida, erro)) << a.arquivo << erro.toStdString();
        CompletaIde(lida, texto);
        if (a.reforma)
            LigaReforma(lida);
        const QMap<QString, QString> antes = Retrato(lida);
        const Resultado r = Escreve(lida);
        ASSERT_TRUE(r.ok) << a.arquivo << r.erro.toStdString();
        if (a.esquema) {
            const QList<ErroXsd> erros =
                ValidaXsd(ComAssinatura(r.xml), EsquemaPublicado(QString::fromLatin1(a.esquema)));
            EXPECT_TRUE(erros.isEmpty()) << a.arquivo << "\n" << Descreve(erros).toStdString() << "\n"
                                         << r.xml.toStdString();
        }
        TNotaFiscalEletronica relida;
        ASSERT_TRUE(CarregaNotaDoXML(r.xml, relida, erro)) << a.arquivo << erro.toStdString();
        const QMap<QString, QString> depois = Retrato(relida);
        EXPECT_GT(antes.size(), 20) << a.arquivo;
        for (auto it = antes.cbegin(); it != antes.cend(); ++it)
            EXPECT_EQ(depois.value(it.key()), it.value()) << a.arquivo << " " << it.key().toStdString();
    }
    DefineRelogio({});
}

TEST(IdaEVoltaEscritor, Layout110HasNoWriter)
{
    const QString texto = LeArquivo("OMBREXA_SOURCE_DIR", QStringLiteral("tests/nfe/fixtures/nfe-1.10.xml"));
    ASSERT_FALSE(texto.isEmpty());
    TNotaFiscalEletronica lida;
    QString erro;
    CarregaNotaDoXML(texto, lida, erro);
    const Resultado r = Escreve(lida);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.xml.isEmpty());
    EXPECT_FALSE(r.erro.trimmed().isEmpty());
}
