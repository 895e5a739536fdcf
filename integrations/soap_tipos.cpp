/*
 * Implements the out-of-line helpers for typed SOAP fields: printing a node as raw XML, collecting
 * repeated children by local name, and reading text and integer fields.
 */
#include "integrations/soap_tipos.h"

#include <cstring>
#include <sstream>

namespace ombrexa {

QString TextoXml(const pugi::xml_node &no)
{
    std::ostringstream saida;
    no.print(saida, "", pugi::format_raw | pugi::format_no_declaration);
    return QString::fromStdString(saida.str());
}

QList<pugi::xml_node> FilhosSoap(const pugi::xml_node &pai, const char *nome)
{
    QList<pugi::xml_node> filhos;
    // Starts at the first match and walks its siblings, skipping elements with other local names
    // in between.
    for (pugi::xml_node n = FilhoSoap(pai, nome); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const char *doisPontos = std::strchr(n.name(), ':');
        if (std::strcmp(doisPontos ? doisPontos + 1 : n.name(), nome) == 0)
            filhos << n;
    }
    return filhos;
}

bool LeCampoSoap(const pugi::xml_node &pai, const char *nome, QString &valor)
{
    const pugi::xml_node no = FilhoSoap(pai, nome);
    if (no)
        valor = QString::fromUtf8(no.child_value());
    return bool(no);
}

bool LeCampoSoap(const pugi::xml_node &pai, const char *nome, qint32 &valor)
{
    QString texto;
    if (!LeCampoSoap(pai, nome, texto))
        return false;
    bool ok = false;
    // Surrounding spaces are ignored, so " 42 " reads 42, while "4x" raises an Exception naming
    // the field; an absent element returns false with valor untouched.
    valor = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("O campo [%1] da resposta SOAP não é um número inteiro: [%2].")
                            .arg(QString::fromUtf8(nome), texto));
    return true;
}

} // namespace ombrexa
