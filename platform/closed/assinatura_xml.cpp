/*
 * Signs XML elements with enveloped XML-DSig signatures from an A1 (PKCS#12) key, verifies such
 * signatures, and validates documents against XSD schemas bundled as Qt resources, all through
 * libxml2 and xmlsec. Signing collects every element with the given name and inserts a copy of a
 * fixed template after each one, with its Reference pointed at the element's Id. It then registers
 * the Ids, signs each template, appends the certificate and strips line breaks. IniciaXmlSec runs
 * before any signing or verifying. The schema cache is shared across threads behind one mutex and
 * lives until the process ends.
 */
#include "platform/closed/assinatura_xml.h"

#include "platform/closed/certificado_a1.h"
#include "platform/core/exception.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

// This stays outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void IniciaRecursoEsquemas()
{
    Q_INIT_RESOURCE(esquemas_nfe);
}

namespace ombrexa {

namespace {

const char *const kDsig = "http://www.w3.org/2000/09/xmldsig#";

void IniciaXmlSec()
{
    static std::once_flag iniciado;
    static bool ok = false;
    // The library setup runs once per process; if it failed, ok stays false and every later call
    // throws again without retrying.
    std::call_once(iniciado, [] {
        xmlInitParser();
        // One line: the authorities refuse line breaks inside the signature.
        xmlSecBase64SetDefaultLineSize(1 << 20);
        xmlSecErrorsDefaultCallbackEnableOutput(0);
        // xmlSecCheckVersion must report 1, which means the headers compiled against match the
        // loaded library.
        ok = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 &&
             xmlSecCryptoInit() >= 0;
    });
    if (!ok)
        throw Exception(QStringLiteral("Não foi possível iniciar a biblioteca de assinatura XML."));
}

using Documento = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

Documento LeDocumento(const QByteArray &xml, bool semBrancos)
{
    // NONET keeps the parser from fetching anything over the network. Errors and warnings are
    // silenced, so malformed input shows up only as a null document, which every caller checks.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | (semBrancos ? XML_PARSE_NOBLANKS : 0);
    return Documento(xmlReadMemory(xml.constData(), int(xml.size()), "documento.xml", "UTF-8", opcoes), &xmlFreeDoc);
}

QString Nome(const xmlNode *n)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(n->name));
}

void Coleta(xmlNode *n, const QString &nome, QList<xmlNode *> &achados)
{
    // Walks n and its following siblings depth first, in document order. An empty nome collects
    // every element, and names are compared without their namespace.
    for (xmlNode *c = n; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (nome.isEmpty() || Nome(c) == nome)
            achados << c;
        Coleta(c->children, nome, achados);
    }
}

// Registers every Id attribute as an XML ID, which the reference "#Id" needs in a document without a DTD.
void RegistraIds(xmlDoc *doc)
{
    QList<xmlNode *> todos;
    Coleta(xmlDocGetRootElement(doc), QString(), todos);
    for (xmlNode *n : todos) {
        xmlAttr *id = xmlHasProp(n, BAD_CAST "Id");
        if (!id)
            continue;
        xmlChar *valor = xmlNodeListGetString(doc, id->children, 1);
        // A value already registered is skipped, so when Ids are duplicated the first element
        // keeps the ID.
        if (valor && !xmlGetID(doc, valor))
            xmlAddID(nullptr, doc, valor, id);
        xmlFree(valor);
    }
}

QByteArray Serializa(xmlDoc *doc)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    // NO_DECL leaves out the XML declaration, and the trailing newlines from the save are chopped
    // so the result ends at the last tag.
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveDoc(ctx, doc);
    xmlSaveClose(ctx);
    QByteArray texto(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    while (texto.endsWith('\n'))
        texto.chop(1);
    return texto;
}

// xmlsec lays the certificate and the signature value out with line breaks; neither is under the signed part.
void CompactaAssinatura(xmlNode *assinatura)
{
    QList<xmlNode *> elementos;
    Coleta(assinatura, QString(), elementos);
    for (xmlNode *e : elementos) {
        for (xmlNode *c = e->children; c;) {
            xmlNode *proximo = c->next;
            // Blank text is removed only when the element has more than one child, so an element
            // whose single child is text keeps it.
            if (c->type == XML_TEXT_NODE && e->children != e->last && xmlIsBlankNode(c)) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            }
            c = proximo;
        }
        const QString nome = Nome(e);
        if (nome == QLatin1String("SignatureValue") || nome == QLatin1String("X509Certificate")) {
            xmlChar *conteudo = xmlNodeGetContent(e);
            QByteArray limpo(reinterpret_cast<const char *>(conteudo));
            xmlFree(conteudo);
            // Base64 carries no spaces or line breaks, so removing them leaves the encoded value
            // intact.
            limpo.replace("\n", "").replace("\r", "").replace(" ", "");
            xmlNodeSetContent(e, BAD_CAST limpo.constData());
        }
    }
}

// The digest and signature values are empty for xmlsec to fill. The Reference URI stays empty
// until AssinaXml sets it to "#" plus the target's Id.
const char *const kModelo =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
    "<Reference URI=\"\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/></Reference></SignedInfo>"
    "<SignatureValue/></Signature>";

// The signer's certificate alone: the schemas allow one X509Certificate, whatever chain the A1 file carries. KeyInfo
// lies outside the signed part, so it is written after signing.
void AcrescentaCertificado(xmlNode *assinatura, const QByteArray &certificadoDer)
{
    xmlNs *ns = assinatura->ns;
    xmlNode *info = xmlNewChild(assinatura, ns, BAD_CAST "KeyInfo", nullptr);
    xmlNode *dados = xmlNewChild(info, ns, BAD_CAST "X509Data", nullptr);
    // The children take the signature's namespace, so KeyInfo and its content stay in the XML-DSig
    // namespace.
    xmlNewTextChild(dados, ns, BAD_CAST "X509Certificate", BAD_CAST certificadoDer.toBase64().constData());
}

} // namespace

QByteArray AssinaXml(const QByteArray &xml, const QString &elemento, const QByteArray &pkcs12, const QString &senha)
{
    IniciaXmlSec();
    Documento doc = LeDocumento(xml, false);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw Exception(QStringLiteral("XML a assinar mal formado."));
    QList<xmlNode *> alvos;
    // Every element with that local name anywhere in the document is a target, and each target
    // gets its own signature.
    Coleta(xmlDocGetRootElement(doc.get()), elemento, alvos);
    if (alvos.isEmpty())
        throw Exception(QStringLiteral("XML a assinar sem o elemento %1.").arg(elemento));
    TChaveA1 a1;
    try {
        a1 = AbreA1(pkcs12, senha, QStringLiteral("A1"));
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Não foi possível ler a chave do certificado digital para assinar: %1")
                            .arg(e.Message()));
    }
    std::unique_ptr<xmlSecKey, decltype(&xmlSecKeyDestroy)> chave(
        xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte *>(a1.ChavePrivadaDer.constData()),
                                     static_cast<xmlSecSize>(a1.ChavePrivadaDer.size()), xmlSecKeyDataFormatDer,
                                     nullptr, nullptr, nullptr),
        &xmlSecKeyDestroy);
    // Once xmlsec holds the key, the DER copy in the A1 structure is overwritten with zeros.
    a1.ChavePrivadaDer.fill('\0');
    if (!chave)
        throw Exception(QStringLiteral("Não foi possível ler a chave do certificado digital para assinar."));
    Documento modelo = LeDocumento(QByteArray(kModelo), false);
    QList<xmlNode *> assinaturas;
    for (xmlNode *alvo : alvos) {
        xmlChar *id = xmlGetProp(alvo, BAD_CAST "Id");
        const QByteArray valor = id ? QByteArray(reinterpret_cast<const char *>(id)) : QByteArray();
        xmlFree(id);
        // A target without an Id makes the whole call fail, even after earlier targets got
        // templates, and the document is discarded.
        if (valor.isEmpty())
            throw Exception(QStringLiteral("O elemento %1 a assinar não tem o atributo Id.").arg(elemento));
        xmlNode *assinatura = xmlDocCopyNode(xmlDocGetRootElement(modelo.get()), doc.get(), 1);
        xmlAddNextSibling(alvo, assinatura);
        assinaturas << assinatura;
        xmlNode *referencia = xmlSecFindNode(assinatura, BAD_CAST "Reference", BAD_CAST kDsig);
        const QByteArray uri = "#" + valor;
        xmlSetProp(referencia, BAD_CAST "URI", reinterpret_cast<const xmlChar *>(uri.constData()));
    }
    // This runs after all templates are inserted and before any signing.
    RegistraIds(doc.get());
    for (xmlNode *assinatura : assinaturas) {
        std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> ctx(xmlSecDSigCtxCreate(nullptr),
                                                                           &xmlSecDSigCtxDestroy);
        // Each context gets its own duplicate because destroying the context also destroys its
        // signKey; the original key serves every target.
        ctx->signKey = xmlSecKeyDuplicate(chave.get());
        if (!ctx->signKey || xmlSecDSigCtxSign(ctx.get(), assinatura) < 0)
            throw Exception(QStringLiteral("Falha ao assinar o elemento %1 com o certificado digital.").arg(elemento));
        AcrescentaCertificado(assinatura, a1.CertificadoDer);
        CompactaAssinatura(assinatura);
    }
    return Serializa(doc.get());
}

QString VerificaAssinaturaXml(const QByteArray &xml, bool ignoraIndentacao)
{
    IniciaXmlSec();
    // With ignoraIndentacao, the whitespace-only text between elements is dropped before
    // verification.
    Documento doc = LeDocumento(xml, ignoraIndentacao);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        return QStringLiteral("XML mal formado.");
    RegistraIds(doc.get());
    QList<xmlNode *> assinaturas;
    Coleta(xmlDocGetRootElement(doc.get()), QStringLiteral("Signature"), assinaturas);
    if (assinaturas.isEmpty())
        return QStringLiteral("Documento sem assinatura.");
    // Every Signature must verify. The first failure ends the loop with its message, and an empty
    // string means all passed.
    for (xmlNode *assinatura : assinaturas) {
        std::unique_ptr<xmlSecKeysMngr, decltype(&xmlSecKeysMngrDestroy)> gerente(xmlSecKeysMngrCreate(),
                                                                                 &xmlSecKeysMngrDestroy);
        if (!gerente || xmlSecCryptoAppDefaultKeysMngrInit(gerente.get()) < 0)
            return QStringLiteral("Não foi possível preparar a verificação da assinatura.");
        std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> ctx(xmlSecDSigCtxCreate(gerente.get()),
                                                                           &xmlSecDSigCtxDestroy);
        // The certificate chain is not checked: the key comes from the document's own X509Data, so
        // success shows only that the signed content matches that key.
        ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
        if (xmlSecDSigCtxVerify(ctx.get(), assinatura) < 0)
            return QStringLiteral("Assinatura ilegível ou sem chave.");
        // A negative return is a processing failure, such as a missing key. A completed check
        // whose status is not succeeded means a digest or signature mismatch.
        if (ctx->status != xmlSecDSigStatusSucceeded)
            return QStringLiteral("Assinatura inválida: o documento foi alterado depois de assinado.");
    }
    return QString();
}

namespace {

// The mutex guards both the folder and the map. Parsed schemas are never freed and stay cached for
// the process, and the temporary folder goes when the static is destroyed.
struct Esquemas {
    std::mutex trava;
    std::unique_ptr<QTemporaryDir> pasta;
    QMap<QString, xmlSchemaPtr> carregados;
};

void AcumulaErro(void *destino, xmlErrorPtr erro)
{
    auto *lista = static_cast<QStringList *>(destino);
    // Only the first five messages are kept, each prefixed with its line.
    if (erro && lista->size() < 5)
        lista->append(QStringLiteral("linha %1: %2").arg(erro->line).arg(QString::fromUtf8(erro->message).trimmed()));
}

// The schemas travel inside the program; libxml2 resolves their includes from files, so they are laid out once
// per process in a private temporary folder.
xmlSchemaPtr Esquema(const QString &nome)
{
    static Esquemas esquemas;
    std::lock_guard<std::mutex> guarda(esquemas.trava);
    // A schema that failed to parse is not cached, so each later call parses it again. The lock is
    // held during parsing, so concurrent callers wait.
    if (xmlSchemaPtr e = esquemas.carregados.value(nome))
        return e;
    if (!esquemas.pasta) {
        IniciaRecursoEsquemas();
        auto pasta = std::make_unique<QTemporaryDir>();
        const QDir origem(QStringLiteral(":/esquemas_nfe"));
        for (const QString &arquivo : origem.entryList(QDir::Files))
            QFile::copy(origem.filePath(arquivo), pasta->filePath(arquivo));
        esquemas.pasta = std::move(pasta);
    }
    const QString caminho = esquemas.pasta->filePath(nome);
    if (!QFile::exists(caminho))
        throw Exception(QStringLiteral("Esquema %1 não acompanha o programa.").arg(nome));
    QStringList erros;
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(caminho.toLocal8Bit().constData());
    xmlSchemaSetParserStructuredErrors(pc, &AcumulaErro, &erros);
    xmlSchemaPtr esquema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!esquema)
        throw Exception(QStringLiteral("Esquema %1 ilegível: %2").arg(nome, erros.join(QStringLiteral("; "))));
    esquemas.carregados.insert(nome, esquema);
    return esquema;
}

} // namespace

QString ValidaEsquemaNfe(const QByteArray &xml, const QString &esquema)
{
    xmlSchemaPtr e = Esquema(esquema);
    Documento doc = LeDocumento(xml, false);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        return QStringLiteral("XML mal formado.");
    QStringList erros;
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> vc(xmlSchemaNewValidCtxt(e),
                                                                             &xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(vc.get(), &AcumulaErro, &erros);
    const int r = xmlSchemaValidateDoc(vc.get(), doc.get());
    // Zero means valid. A positive result is an invalid document and a negative one an internal
    // error; both return the collected messages, or a generic message when there are none.
    if (r == 0)
        return QString();
    return erros.isEmpty() ? QStringLiteral("documento fora do esquema %1.").arg(esquema)
                           : erros.join(QStringLiteral("; "));
}

} // namespace ombrexa
