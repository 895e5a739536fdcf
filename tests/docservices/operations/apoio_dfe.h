#pragma once

// Documents and replies of the distribution services for the tests of the download and the import: the real
// procNFe samples, the hand-written summary, event and CT-e, and replies that carry them gzip-compressed in Base64.

#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "tests/data/apoio_dados.h"
#include "tests/support/gzip_teste.h"

#include <QFile>
#include <QList>

namespace ombrexa::teste {

inline std::string S(const QString &t)
{
    return t.toStdString();
}

// A column's text; the test's own connection reads a CHAR column padded to its width in bytes.
inline std::string S(const QVariant &v)
{
    return v.toString().trimmed().toStdString();
}

inline QByteArray LeBytes(const QString &caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

inline QString DocDFe(const QString &nome)
{
    return QString::fromUtf8(LeBytes(Fixture(QStringLiteral("tests/docservices/operations/fixtures/") + nome)));
}

inline QString Amostra(const QString &nome)
{
    return QString::fromUtf8(LeBytes(qEnvironmentVariable("OMBREXA_SAMPLES_DIR") + QStringLiteral("/nfe/") + nome));
}

inline const QString kProc400 = QStringLiteral("procNFe-4.00-41170706117473000150550010000463202612756525.xml");
inline const QString kChave400 = QStringLiteral("41170706117473000150550010000463202612756525");
inline const QString kProc310 = QStringLiteral("procNFe-3.10-2017.xml");
inline const QString kChave310 = QStringLiteral("35170358716523000119550010000000301000000300");
inline const QString kChaveResumo = QStringLiteral("35190599888777000166550010000123451000123456");
inline const QString kChaveCTe = QStringLiteral("35190511222333000181570010000012341000012345");
// The dealership of the tests: the recipient of the CT-e fixture.
inline const QString kCnpjRevenda = QStringLiteral("12345678000195");

struct DocLote {
    qint64 nsu;
    QString schema;
    QString texto;
};

inline QString Base64GZip(const QString &texto)
{
    return QString::fromLatin1(GZip(texto.toUtf8()).toBase64());
}

// A distribution reply in the NF-e or CT-e namespace; without documents its batch is left out.
inline QString RespostaDFe(bool cte, qint64 ultNSU, const QList<DocLote> &docs)
{
    QString lote;
    for (const DocLote &d : docs)
        lote += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                    .arg(d.nsu, 15, 10, QLatin1Char('0'))
                    .arg(d.schema, d.texto.startsWith(QLatin1Char('#')) ? d.texto.mid(1) : Base64GZip(d.texto));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retDistDFeInt versao=\"1.00\" "
                          "xmlns=\"http://www.portalfiscal.inf.br/%1\"><tpAmb>1</tpAmb><verAplic>T</verAplic>"
                          "<cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
                          "<dhResp>2019-05-10T14:30:00-03:00</dhResp><ultNSU>%2</ultNSU><maxNSU>%2</maxNSU>%3"
                          "</retDistDFeInt>")
        .arg(cte ? QStringLiteral("cte") : QStringLiteral("nfe"))
        .arg(ultNSU, 15, 10, QLatin1Char('0'))
        .arg(docs.isEmpty() ? QString() : QStringLiteral("<loteDistDFeInt>") + lote + QStringLiteral("</loteDistDFeInt>"));
}

// The summary fixture with other values in place of its own.
inline QString Resumo(const QString &chave, const QString &emitente, const QString &vNF = QStringLiteral("1500.00"),
                      const QString &cSit = QStringLiteral("1"), const QString &dhEmi = QString())
{
    QString texto = DocDFe(QStringLiteral("resNFe.xml"));
    texto.replace(kChaveResumo, chave);
    texto.replace(QStringLiteral("<CNPJ>99888777000166</CNPJ>"), emitente);
    texto.replace(QStringLiteral("<vNF>1500.00</vNF>"), QStringLiteral("<vNF>%1</vNF>").arg(vNF));
    texto.replace(QStringLiteral("<cSitNFe>1</cSitNFe>"), QStringLiteral("<cSitNFe>%1</cSitNFe>").arg(cSit));
    if (!dhEmi.isNull())
        texto.replace(QStringLiteral("<dhEmi>2019-05-10T14:30:00-03:00</dhEmi>"), QStringLiteral("<dhEmi>%1</dhEmi>").arg(dhEmi));
    return texto;
}

// The data modules on a fresh database, the dealership's CNPJ in the settings, a branch row with its same-root option.
class AmbienteDFe : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"
                                     "insert into GER_REVENDA (EMPRESA, REVENDA, NOME) values (1, 2, 'Filial');"));
        ASSERT_TRUE(Inicia().ok);
        apl.SetCNPJ(kCnpjRevenda);
        servidor = dmFuncoesGerais->Servidor();
    }

    void MesmaRaiz(const char *valor)
    {
        banco.Executa(QStringLiteral("update GER_REVENDA set DOWNLOAD_RAIZ_CNPJ = '%1' where EMPRESA = 1 and REVENDA = 2")
                          .arg(QString::fromLatin1(valor)));
    }

    qint64 ImportaNFe(const QList<DocLote> &docs, bool mesmaRaiz = false, qint64 ultNSU = 0)
    {
        qint64 nsu = -1;
        servidor->ImportaXMLNFe(RespostaDFe(false, ultNSU, docs), nsu, apl.CNPJ(), mesmaRaiz, nullptr);
        return nsu;
    }

    qint64 ImportaCTe(const QList<DocLote> &docs, bool mesmaRaiz = false, qint64 ultNSU = 0)
    {
        qint64 nsu = -1;
        servidor->ImportaXMLCTe(RespostaDFe(true, ultNSU, docs), nsu, apl.CNPJ(), mesmaRaiz, nullptr);
        return nsu;
    }

    QVariant Download(const QString &coluna, const QString &chave, int revenda = 2)
    {
        return banco.Valor(QStringLiteral("select %1 from FAT_NFE_DOWNLOAD where EMPRESA = 1 and REVENDA = %2 and "
                                          "CHAVE_NFE = '%3'")
                               .arg(coluna)
                               .arg(revenda)
                               .arg(chave));
    }

    QVariant Recebido(const QString &coluna, const QString &chave)
    {
        return banco.Valor(
            QStringLiteral("select %1 from FAT_XMLNFE_RECEBIDO where CHAVE_NFE = '%2'").arg(coluna, chave));
    }

    TdmFuncoesGeraisServer *servidor = nullptr;
};

} // namespace ombrexa::teste
