#pragma once

// Walks of a loaded NF-e document through a layout's descriptors that create nothing: a member is followed only
// where its element or attribute is present (FindChild, HasAttribute), list and sequence items by index. One walk
// records what the binding reaches, so that a fixture element or attribute that no member binds shows up; the other
// copies the document member by member, in table order, into a new one.

#include "platform/xml/xml_class.h"
#include "platform/xml/xml_node.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

namespace apoio_percurso {

using ombrexa::IXMLNode;
using ombrexa::IXMLNodeCollection;
using ombrexa::TXMLClass;
using ombrexa::TXMLClassKind;
using ombrexa::TXMLMember;
using ombrexa::TXMLMemberKind;

// A path names every element with its place among the siblings of its name, counted from 1 ("det[2]"), and an
// attribute with "@": /nfeProc[1]/NFe[1]/infNFe[1]/@Id.
inline QString Passo(const QString &path, const QString &tag, int ordem)
{
    return path + '/' + tag + '[' + QString::number(ordem) + ']';
}

// Every element and attribute of an XML text by its path (namespace declarations are not attributes here).
inline QSet<QString> NosDoTexto(const QByteArray &xml)
{
    QSet<QString> nos;
    QXmlStreamReader r(xml);
    QList<QString> caminho{QString()};
    QList<QHash<QString, int>> irmaos{{}};
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString tag = r.qualifiedName().toString();
            const QString path = Passo(caminho.last(), tag, ++irmaos.last()[tag]);
            nos << path;
            for (const QXmlStreamAttribute &a : r.attributes())
                nos << path + "/@" + a.qualifiedName().toString();
            caminho << path;
            irmaos << QHash<QString, int>();
        } else if (r.isEndElement()) {
            caminho.removeLast();
            irmaos.removeLast();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return nos;
}

// Gives the collection's item creation to the walks, whatever list or sequence class the descriptor names.
struct ListaAberta : IXMLNodeCollection {
    explicit ListaAberta(const IXMLNodeCollection &lista) : IXMLNodeCollection(lista) {}
    using IXMLNodeCollection::addItem;
    using IXMLNodeCollection::addTextItem;
};

// Records the path of every element and attribute that a member reaches. `textoProprio` is the class whose
// element's own text is its value, read through the node (the signature value).
struct Percurso {
    const TXMLClass *textoProprio = nullptr;
    QSet<QString> alcancados;
    QStringList erros;

    void no(const IXMLNode &n, const TXMLClass *cls, const QString &path)
    {
        alcancados << path;
        if (n.Class() != cls)
            erros << path + " bound as " + QString::fromLatin1(n.Class()->className);
        for (int i = 0; i < cls->memberCount; ++i) {
            const TXMLMember &m = cls->members[i];
            const QString tag = QString::fromLatin1(m.tag);
            switch (m.kind) {
            case TXMLMemberKind::Attribute:
                if (n.HasAttribute(tag)) {
                    m.getText(n);
                    alcancados << path + "/@" + tag;
                }
                break;
            case TXMLMemberKind::Text:
                if (!n.FindChild(tag).IsNull()) {
                    m.getText(n);
                    alcancados << Passo(path, tag, 1);
                }
                break;
            case TXMLMemberKind::Child: {
                const IXMLNode achado = n.FindChild(tag);
                if (achado.IsNull())
                    break;
                const IXMLNode filho = m.getChild(n);
                if (!(filho == achado))
                    erros << Passo(path, tag, 1) + " is not the first of its tag";
                no(filho, m.cls, Passo(path, tag, 1));
                break;
            }
            case TXMLMemberKind::List:
            case TXMLMemberKind::StringList:
                itens(m.getList(n), path);
                break;
            }
        }
        if (cls == textoProprio)
            n.Text();
        if (cls->kind == TXMLClassKind::Sequence)
            itens(IXMLNodeCollection(n), path);
    }

    void itens(const IXMLNodeCollection &lista, const QString &path)
    {
        const TXMLClass *item = lista.ListClass()->itemClass;
        for (int i = 0; i < lista.Count(); ++i) {
            const QString itemPath = Passo(path, lista.ItemTag(), i + 1);
            if (item == &ombrexa::TXMLNode) {
                lista.Nodes(i).Text();
                alcancados << itemPath;
            } else {
                no(lista.Nodes(i), item, itemPath);
            }
        }
    }
};

// Copies every member present in `de` into `para` through the setters, children and list items in table order.
inline void Copia(const IXMLNode &de, const IXMLNode &para, const TXMLClass *cls, const TXMLClass *textoProprio);

inline void CopiaItens(const IXMLNodeCollection &de, const IXMLNodeCollection &para, const TXMLClass *textoProprio)
{
    const ListaAberta destino(para);
    const TXMLClass *item = de.ListClass()->itemClass;
    for (int i = 0; i < de.Count(); ++i) {
        if (item == &ombrexa::TXMLNode)
            destino.addTextItem(de.Nodes(i).Text());
        else
            Copia(de.Nodes(i), destino.addItem(), item, textoProprio);
    }
}

inline void Copia(const IXMLNode &de, const IXMLNode &para, const TXMLClass *cls, const TXMLClass *textoProprio)
{
    for (int i = 0; i < cls->memberCount; ++i) {
        const TXMLMember &m = cls->members[i];
        const QString tag = QString::fromLatin1(m.tag);
        switch (m.kind) {
        case TXMLMemberKind::Attribute:
            if (de.HasAttribute(tag))
                m.setText(para, m.getText(de));
            break;
        case TXMLMemberKind::Text:
            if (!de.FindChild(tag).IsNull())
                m.setText(para, m.getText(de));
            break;
        case TXMLMemberKind::Child:
            if (!de.FindChild(tag).IsNull())
                Copia(m.getChild(de), m.getChild(para), m.cls, textoProprio);
            break;
        case TXMLMemberKind::List:
        case TXMLMemberKind::StringList:
            CopiaItens(m.getList(de), m.getList(para), textoProprio);
            break;
        }
    }
    if (cls == textoProprio)
        para.SetText(de.Text());
    if (cls->kind == TXMLClassKind::Sequence)
        CopiaItens(IXMLNodeCollection(de), IXMLNodeCollection(para), textoProprio);
}

} // namespace apoio_percurso
