#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral_server.h"
#include "docservices/bindings/proccte_v300.h"
#include "docservices/bindings/resnfe_v100.h"
#include "docservices/bindings/retdistcteint_v100.h"
#include "docservices/bindings/retdistdfeint_v100.h"
#include "docservices/operations/documentos_dfe.h"
#include "nfe/layout310/procnfe_v310.h"
#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "platform/core/exception.h"
#include "platform/db/sql_dataset.h"

#include <QFile>

namespace ombrexa {

namespace {

// One docZip of a batch, as the reply gives it.
struct TDocZip {
    qint64 nsu;
    QString schema;
    QString conteudo;
};

// The values of one FAT_NFE_DOWNLOAD row.
struct TLinhaDownload {
    QString chave;
    int numero = 0;
    int serie = 0;
    double valor = 0;
    TDateTime emissao = 0;
    QString status;
    QString modelo; // CT-e only
    QString cnpjEmitente;
    QString ieEmitente;
    QString razaoSocial;
};

// The values of one FAT_XMLNFE_RECEBIDO row.
struct TLinhaRecebido {
    QString chave;
    QString cnpjEmissor;
    double numero = 0;
    int serie = 0;
    TDateTime emissao = 0;
    QString cnpjDestinatario;
    double valor = 0;
    QString xml;
};

enum class TTipoDocumento { NFe, Resumo, CTe };

// Loads a text that must be an XML document; the parser's message otherwise. Lookups never add nodes, so the
// text stored is the one that came.
IXMLDocument CarregaDocumento(const QString &texto, const QString &oQue)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument(QStringLiteral("1.0"));
    if (const TXMLParseResult r = doc.LoadFromXML(texto); !r)
        throw Exception(QStringLiteral("%1 não é um XML válido: %2").arg(oQue, r.message));
    doc.SetReadOnlyLookups(true);
    return doc;
}

// Walks the batch of a reply, read through the reply binding of its service, in document order; every docZip's
// NSU stands whatever becomes of its document. The caller's NSU is set only when the whole batch went through.
template <class GetRaiz, class Trata>
void ImportaLote(const QString &xml, const QString &oQue, GetRaiz getRaiz, qint64 &pNSU, Trata trata)
{
    const auto raiz = getRaiz(CarregaDocumento(xml, oQue));
    qint64 nsu = NsuDFe(raiz.ultNSU());
    const auto docs = raiz.loteDistDFeInt();
    for (int i = 0; i < docs.Count(); ++i) {
        const auto doc = docs.Items(i);
        nsu = NsuDFe(doc.NSU());
        trata(TDocZip{nsu, doc.schema(), doc.Text()});
    }
    pNSU = nsu;
}

bool MesmaRaiz(const QString &a, const QString &b)
{
    return !a.left(8).isEmpty() && a.left(8) == b.left(8);
}

// Storage of the imported documents on the module's datasets: existence checks on sdsAux, writes on sdsAuxiliar,
// every value bound.
class TGravacaoDFe {
public:
    TGravacaoDFe(TdmFuncoesGeraisServer &modulo, const TAplicacao &apl, TMessageCallback *callback)
        : m_aux(modulo.SqlDataSet(QStringLiteral("sdsAux"))),
          m_auxiliar(modulo.SqlDataSet(QStringLiteral("sdsAuxiliar"))), m_apl(apl), m_callback(callback)
    {
    }

    // One row per company, branch and key: inserted the first time, afterwards only its NSU (and, for full
    // documents, the downloaded flag) change.
    void GravaDownload(TTipoDocumento tipo, const TLinhaDownload &l, qint64 nsu)
    {
        const QVariantList chave{m_apl.Empresa(), m_apl.Revenda(), l.chave};
        if (Existe(QStringLiteral("SELECT CHAVE_NFE   FROM FAT_NFE_DOWNLOAD  WHERE EMPRESA = ?   AND REVENDA = ?   "
                                  "AND CHAVE_NFE = ?"),
                   chave)) {
            const QString completo = tipo == TTipoDocumento::Resumo ? QString() : QStringLiteral(", NFE_DOWNLOAD = 'S'");
            Executa(QStringLiteral("UPDATE FAT_NFE_DOWNLOAD    SET NSU = ?%1 WHERE EMPRESA = ?   AND REVENDA = ?   "
                                   "AND CHAVE_NFE = ?")
                        .arg(completo),
                    {{QString(), nsu}, {QString(), chave[0]}, {QString(), chave[1]}, {QString(), chave[2]}});
            return;
        }
        QList<QPair<QString, QVariant>> valores{
            {QStringLiteral("EMPRESA"), m_apl.Empresa()},
            {QStringLiteral("REVENDA"), m_apl.Revenda()},
            {QStringLiteral("CHAVE_NFE"), l.chave},
            {QStringLiteral("NRO_DOCUMENTO"), l.numero},
            {QStringLiteral("SERIE_DOCUMENTO"), l.serie},
            {QStringLiteral("VAL_DOCUMENTO"), l.valor},
            {QStringLiteral("DT_EMISSAO"), FromDateTime(l.emissao)},
            {QStringLiteral("STATUS_DOCTO"), l.status},
            {QStringLiteral("CNPJ_EMITENTE"), l.cnpjEmitente},
            {QStringLiteral("IE_EMITENTE"), l.ieEmitente},
            {QStringLiteral("RAZAO_SOCIAL"), l.razaoSocial},
            {QStringLiteral("NSU"), nsu},
        };
        if (tipo == TTipoDocumento::CTe)
            valores.insert(8, {QStringLiteral("COD_MODELO_NF_USOFISCAL"), l.modelo});
        // A summary leaves NFE_DOWNLOAD to the column's default until its full document arrives.
        Insere(QStringLiteral("FAT_NFE_DOWNLOAD"), valores,
               tipo == TTipoDocumento::Resumo ? QString() : QStringLiteral("NFE_DOWNLOAD"));
    }

    // One row per key for the whole system; the number is drawn only for a row about to be inserted.
    void GravaRecebido(const TLinhaRecebido &l)
    {
        if (Existe(QStringLiteral("SELECT CHAVE_NFE   FROM FAT_XMLNFE_RECEBIDO  WHERE CHAVE_NFE = ?"), {l.chave}))
            return;
        if (!dmGeralServer)
            throw Exception(QStringLiteral("Módulo geral não iniciado: sem numeração para FAT_XMLNFE_RECEBIDO."));
        const int sequencia = dmGeralServer->BuscaProximoNumero(1, 1, QStringLiteral("FAT_XMLNFE_RECEBIDO"),
                                                                 QStringLiteral("SEQUENCIA"), m_callback, 1);
        Insere(QStringLiteral("FAT_XMLNFE_RECEBIDO"),
               {{QStringLiteral("SEQUENCIA"), sequencia},
                {QStringLiteral("CHAVE_NFE"), l.chave},
                {QStringLiteral("CNPJ_EMISSOR"), l.cnpjEmissor},
                {QStringLiteral("NUMERO_NOTA_FISCAL"), l.numero},
                {QStringLiteral("SERIE_NOTA_FISCAL"), l.serie},
                {QStringLiteral("DTA_EMISSAO"), FromDateTime(l.emissao)},
                {QStringLiteral("CNPJ_DESTINATARIO"), l.cnpjDestinatario},
                {QStringLiteral("VAL_NOTA"), l.valor},
                {QStringLiteral("XML_NOTA"), l.xml}},
               QString());
    }

private:
    bool Existe(const QString &sql, const QVariantList &valores)
    {
        m_aux->Close();
        m_aux->SetCommandText(sql);
        m_aux->Params().Clear();
        for (const QVariant &v : valores)
            m_aux->Params().Add(QString(), v);
        m_aux->Open();
        const bool existe = !m_aux->IsEmpty();
        m_aux->Close();
        m_aux->Params().Clear();
        return existe;
    }

    void Executa(const QString &sql, const QList<QPair<QString, QVariant>> &valores)
    {
        m_auxiliar->Close();
        m_auxiliar->SetCommandText(sql);
        m_auxiliar->Params().Clear();
        for (const auto &[nome, valor] : valores)
            m_auxiliar->Params().Add(nome, valor);
        m_auxiliar->ExecSQL();
        m_auxiliar->Params().Clear();
    }

    // An insert with named parameters; colunaS, when given, gets the literal 'S'.
    void Insere(const QString &tabela, const QList<QPair<QString, QVariant>> &valores, const QString &colunaS)
    {
        QStringList colunas;
        QStringList parametros;
        for (const auto &par : valores) {
            colunas << par.first;
            parametros << QLatin1Char(':') + par.first;
        }
        if (!colunaS.isEmpty()) {
            colunas << colunaS;
            parametros << QStringLiteral("'S'");
        }
        Executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tabela, colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", "))),
                valores);
    }

    TSQLDataSet *m_aux;
    TSQLDataSet *m_auxiliar;
    const TAplicacao &m_apl;
    TMessageCallback *m_callback;
};

// A full NF-e: filters by recipient and issuer root, values from the NF-e model read from the text as it came.
void ImportaNFeCompleta(TdmFuncoesGeraisServer &modulo, TGravacaoDFe &gravacao, const TAplicacao &apl,
                        const QString &texto, qint64 nsu, const QString &cnpj, bool mesmaRaiz)
{
    const IXMLDocument doc = CarregaDocumento(texto, QStringLiteral("NF-e do lote de distribuição"));
    const auto proc = procNFe_v310::GetNfeProc(doc);
    const auto infNFe = proc.NFe().infNFe();
    if (!modulo.DocumentoDaRevenda(infNFe.dest().CNPJ()))
        return;
    if (!mesmaRaiz && MesmaRaiz(infNFe.emit().CNPJ(), cnpj))
        return;
    const QString chave = proc.protNFe().infProt().chNFe();

    TNotaFiscalEletronica nota;
    QString erro;
    // A reading that raises (a key that cannot be built) leaves the error text empty: the document is stored from
    // what the note holds, its received XML included. Only the reader's error text keeps the XML out.
    try {
        TNFeSerializer(QString()).XMLToNota(texto, nota, erro);
    } catch (const Exception &) {
    }
    TLinhaDownload linha;
    linha.chave = chave;
    linha.numero = InteiroDFe(chave.mid(25, 9));
    linha.serie = InteiroDFe(chave.mid(22, 3));
    linha.valor = nota.TotalICMS()->vNF();
    linha.emissao = nota.Identificacao()->dhEmi();
    linha.status = QStringLiteral("1");
    linha.cnpjEmitente = nota.Emitente()->CNPJ();
    linha.ieEmitente = nota.Emitente()->IE();
    linha.razaoSocial = nota.Emitente()->xNome();
    gravacao.GravaDownload(TTipoDocumento::NFe, linha, nsu);
    // A document the reader could not read whole keeps its download row but no stored XML.
    if (!erro.isEmpty())
        return;
    gravacao.GravaRecebido({chave, nota.Emitente()->CNPJ(), nota.Identificacao()->nNF(),
                            nota.Identificacao()->serie(), nota.Identificacao()->dhEmi(), apl.CNPJ(),
                            nota.TotalICMS()->vNF(), texto});
}

void ImportaResumo(TGravacaoDFe &gravacao, const QString &texto, qint64 nsu, const QString &cnpj, bool mesmaRaiz)
{
    const auto res = resNFe_v100::GetResNFe(CarregaDocumento(texto, QStringLiteral("Resumo de NF-e do lote")));
    const QString emitente = res.CNPJ() + res.CPF();
    if (!mesmaRaiz && MesmaRaiz(emitente, cnpj))
        return;
    const QString chave = res.chNFe();
    TLinhaDownload linha;
    linha.chave = chave;
    linha.numero = InteiroDFe(chave.mid(25, 9));
    linha.serie = InteiroDFe(chave.mid(22, 3));
    linha.valor = ConverteValorResumo(res.vNF());
    linha.emissao = ConverteDataHoraDFe(res.dhEmi());
    linha.status = res.cSitNFe();
    linha.cnpjEmitente = emitente;
    linha.ieEmitente = res.IE();
    linha.razaoSocial = res.xNome();
    gravacao.GravaDownload(TTipoDocumento::Resumo, linha, nsu);
}

// The service taker: toma4's CNPJ when there is one, else the party toma3 names; empty for any other value.
QString Tomador(const procCTe_v300::IXMLInfCte &inf)
{
    const QString toma4 = inf.ide().toma4().CNPJ();
    if (!toma4.isEmpty())
        return toma4;
    const QString toma = inf.ide().toma3().toma();
    if (toma == QLatin1String("0"))
        return inf.rem().CNPJ();
    if (toma == QLatin1String("1"))
        return inf.exped().CNPJ();
    if (toma == QLatin1String("2"))
        return inf.receb().CNPJ();
    if (toma == QLatin1String("3"))
        return inf.dest().CNPJ();
    return QString();
}

void ImportaCTe(TdmFuncoesGeraisServer &modulo, TGravacaoDFe &gravacao, const QString &texto, qint64 nsu,
                const QString &cnpj, bool mesmaRaiz)
{
    const auto proc = procCTe_v300::GetCteProc(CarregaDocumento(texto, QStringLiteral("CT-e do lote de distribuição")));
    const auto inf = proc.CTe().infCte();
    const QString tomador = Tomador(inf);
    if (!modulo.DocumentoDaRevenda(tomador))
        return;
    // Only the dealership's own CNPJ, or with the option a CNPJ of its root, takes the service.
    if (tomador.isEmpty() || !(tomador == cnpj || (mesmaRaiz && MesmaRaiz(tomador, cnpj))))
        return;
    QString chave = inf.Id();
    chave.remove(QStringLiteral("CTe"));
    const auto ide = inf.ide();
    const auto emit = inf.emit();
    TLinhaDownload linha;
    linha.chave = chave;
    linha.numero = InteiroDFe(ide.nCT());
    linha.serie = InteiroDFe(ide.serie());
    linha.valor = ConverteValorXML(inf.vPrest().vTPrest());
    linha.emissao = ConverteDataHoraDFe(ide.dhEmi());
    linha.status = QStringLiteral("1");
    linha.modelo = ide.mod();
    linha.cnpjEmitente = emit.CNPJ();
    linha.ieEmitente = emit.IE();
    linha.razaoSocial = emit.xNome();
    gravacao.GravaDownload(TTipoDocumento::CTe, linha, nsu);
    gravacao.GravaRecebido({chave, emit.CNPJ(), double(InteiroDFe(ide.nCT())), InteiroDFe(ide.serie()),
                            ConverteDataDFe(ide.dhEmi()), tomador, linha.valor, texto});
}

QString LeArquivoTexto(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo [%1]: %2").arg(caminho, arquivo.errorString()));
    return QString::fromUtf8(arquivo.readAll());
}

const TAplicacao &AplicacaoInformada(const TAplicacao *apl)
{
    if (!apl)
        throw Exception(QStringLiteral("Configurações da aplicação não informadas."));
    return *apl;
}

} // namespace

void TdmFuncoesGeraisServer::ImportaXMLNFe(const QString &pXml, qint64 &pNSU, const QString &pCNPJ, bool pMesmaRaiz,
                                           TMessageCallback *cbPfMensagem)
{
    const TAplicacao &apl = AplicacaoInformada(m_apl);
    TGravacaoDFe gravacao(*this, apl, cbPfMensagem);
    ImportaLote(pXml, QStringLiteral("Retorno da distribuição de NF-e"), retDistDFeInt_v100::GetRetDistDFeInt, pNSU,
                [&](const TDocZip &doc) {
                    if (doc.schema.contains(QLatin1String("procNFe_")))
                        ImportaNFeCompleta(*this, gravacao, apl, DescompactaDocumentoDFe(doc.conteudo), doc.nsu, pCNPJ,
                                           pMesmaRaiz);
                    else if (doc.schema.contains(QLatin1String("resNFe_")))
                        ImportaResumo(gravacao, DescompactaDocumentoDFe(doc.conteudo), doc.nsu, pCNPJ, pMesmaRaiz);
                });
}

void TdmFuncoesGeraisServer::ImportaXMLCTe(const QString &pXml, qint64 &pNSU, const QString &pCNPJ, bool pMesmaRaiz,
                                           TMessageCallback *cbPfMensagem)
{
    TGravacaoDFe gravacao(*this, AplicacaoInformada(m_apl), cbPfMensagem);
    const QString arquivoTeste = ArquivosTesteCTe().Documento;
    const bool usaArquivo = !arquivoTeste.isEmpty() && QFile::exists(arquivoTeste);
    ImportaLote(pXml, QStringLiteral("Retorno da distribuição de CT-e"), retDistCTeInt_v100::GetRetDistDFeInt, pNSU,
                [&](const TDocZip &doc) {
                    if (!doc.schema.contains(QLatin1String("procCTe_")))
                        return;
                    const QString texto =
                        usaArquivo ? LeArquivoTexto(arquivoTeste) : DescompactaDocumentoDFe(doc.conteudo);
                    ImportaCTe(*this, gravacao, texto, doc.nsu, pCNPJ, pMesmaRaiz);
                });
}

} // namespace ombrexa
