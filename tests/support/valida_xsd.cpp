#include "tests/support/valida_xsd.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <memory>

namespace ombrexa::teste {

namespace {

// libxml2 reports through C callbacks: each structured error lands here with its line. A template, because the
// callback takes a const error from libxml2 2.12 on and a mutable one before.
template <class Erro>
void coleta(void *destino, Erro erro)
{
    // destino is the list given as user data at each registration below. The message is trimmed
    // because libxml2 messages end with a newline.
    auto *erros = static_cast<QList<ErroXsd> *>(destino);
    erros->append({erro->line, QString::fromUtf8(erro->message ? erro->message : "").trimmed()});
}

// Refuses every resource that is not a local file, so a schemaLocation or DTD pointing at the network fails
// instead of reaching out.
xmlExternalEntityLoader carregadorPadrao = nullptr;

xmlParserInputPtr carregadorLocal(const char *url, const char *id, xmlParserCtxtPtr contexto)
{
    if (url && std::strstr(url, "://") && std::strncmp(url, "file://", 7) != 0)
        return nullptr;
    return carregadorPadrao(url, id, contexto);
}

struct LiberaEsquemaParser {
    void operator()(xmlSchemaParserCtxtPtr p) const { xmlSchemaFreeParserCtxt(p); }
};
struct LiberaEsquema {
    void operator()(xmlSchemaPtr p) const { xmlSchemaFree(p); }
};
struct LiberaValidador {
    void operator()(xmlSchemaValidCtxtPtr p) const { xmlSchemaFreeValidCtxt(p); }
};
struct LiberaDocumento {
    void operator()(xmlDocPtr p) const { xmlFreeDoc(p); }
};

} // namespace

QList<ErroXsd> ValidaXsd(const QByteArray &documento, const QString &caminhoXsd)
{
    QList<ErroXsd> erros;
    if (!QFile::exists(caminhoXsd)) {
        erros.append({0, QStringLiteral("esquema não encontrado: ") + caminhoXsd});
        return erros;
    }
    xmlInitParser();
    // The default loader is captured only on the first call. On later calls carregadorLocal is
    // already installed, and saving it as the default would make it call itself forever.
    if (!carregadorPadrao)
        carregadorPadrao = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(carregadorLocal);

    const QByteArray caminho = QFile::encodeName(caminhoXsd);
    std::unique_ptr<xmlSchemaParserCtxt, LiberaEsquemaParser> parser(xmlSchemaNewParserCtxt(caminho.constData()));
    xmlSchemaSetParserStructuredErrors(parser.get(), coleta, &erros);
    std::unique_ptr<xmlSchema, LiberaEsquema> esquema(xmlSchemaParse(parser.get()));
    if (!esquema) {
        // These lines belong to the schema file, not the document, so they are set to 0, the value
        // ErroXsd uses for an unreadable schema.
        for (ErroXsd &e : erros)
            e.linha = 0;
        if (erros.isEmpty())
            erros.append({0, QStringLiteral("esquema ilegível: ") + caminhoXsd});
        return erros;
    }

    // xmlReadMemory takes no error handler of its own, so the global handler is pointed at the
    // list only for this read. It is cleared right after so that later libxml2 work does not write
    // into this local list once it goes out of scope.
    xmlSetStructuredErrorFunc(&erros, coleta);
    std::unique_ptr<xmlDoc, LiberaDocumento> doc(xmlReadMemory(documento.constData(), int(documento.size()),
                                                               "documento.xml", nullptr, XML_PARSE_NONET));
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc) {
        if (erros.isEmpty())
            erros.append({0, QStringLiteral("documento mal formado")});
        return erros;
    }

    std::unique_ptr<xmlSchemaValidCtxt, LiberaValidador> validador(xmlSchemaNewValidCtxt(esquema.get()));
    xmlSchemaSetValidStructuredErrors(validador.get(), coleta, &erros);
    // libxml2 returns 0 for a valid document, a positive count for validation errors and -1 for an
    // internal failure. In those last cases no error might have been reported, hence the fallback
    // message.
    const int resultado = xmlSchemaValidateDoc(validador.get(), doc.get());
    if (resultado != 0 && erros.isEmpty())
        erros.append({0, QStringLiteral("validação interrompida (código %1)").arg(resultado)});
    return erros;
}

QString EsquemaPublicado(const QString &relativo)
{
    // When OMBREXA_SCHEMAS_DIR is unset, the path resolves against the current directory.
    return QDir(qEnvironmentVariable("OMBREXA_SCHEMAS_DIR")).filePath(relativo);
}

QString Descreve(const QList<ErroXsd> &erros)
{
    QStringList linhas;
    for (const ErroXsd &e : erros)
        linhas << QStringLiteral("linha %1: %2").arg(e.linha).arg(e.mensagem);
    return linhas.join('\n');
}

} // namespace ombrexa::teste
