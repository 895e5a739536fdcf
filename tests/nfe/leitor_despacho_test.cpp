// The choice of the reader by the versao written in the document's NFe element.

#include "documento_anterior.h"
#include "documento_teste.h"

#include "nfe/nota_fiscal_eletronica.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

// Takes the document by value, so clearing processado changes only this copy; the result is the
// text used by the "bare" cases.
QString Nua(DocumentoAnterior doc)
{
    doc.processado = false;
    return doc.Texto();
}

} // namespace

TEST(LeitorDespacho, ReaderByTheVersionOfTheNFeElement)
{
    DocumentoAnterior ambas(QStringLiteral("3.10"));
    // The infCpl text contains versao="4.00"; the case expects 3.10, so a matching text outside
    // the NFe element must not change the reader chosen.
    ambas.depois = u"<infAdic><infCpl>versao=\"4.00\"</infCpl></infAdic>"_qs;
    // A processed event: it carries versao attributes but no NFe element, and its case expects a
    // refused read.
    const QString evento = u"<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                           "<evento versao=\"1.00\"><infEvento Id=\"ID1101113517035871652300011955001000000030100000030001\">"
                           "<cOrgao>35</cOrgao><chNFe>35170358716523000119550010000000301000000300</chNFe>"
                           "<tpEvento>110111</tpEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento>"
                           "<cStat>135</cStat></infEvento></retEvento></procEventoNFe>"_qs;
    struct Caso {
        const char *nome;
        QString texto;
        bool ok;
        TVersao versao;
    };
    // Refused cases also expect tv200 in Versao(), the value the note is expected to hold after a
    // failed read.
    const Caso casos[] = {
        {"4.00", DocumentoTeste().Texto(), true, TVersao::tv400},
        {"3.10", DocumentoAnterior(u"3.10"_qs).Texto(), true, TVersao::tv310},
        {"3.10 bare", Nua(DocumentoAnterior(u"3.10"_qs)), true, TVersao::tv310},
        {"3.10 wins over 4.00", ambas.Texto(), true, TVersao::tv310},
        {"2.00", DocumentoAnterior(u"2.00"_qs).Texto(), true, TVersao::tv200},
        {"2.00 bare", Nua(DocumentoAnterior(u"2.00"_qs)), true, TVersao::tv200},
        {"1.10", DocumentoAnterior(u"1.10"_qs).Texto(), true, TVersao::tv110},
        {"1.10 bare", Nua(DocumentoAnterior(u"1.10"_qs)), true, TVersao::tv110},
        {"unknown version, read as 2.00", DocumentoAnterior(u"5.00"_qs).Texto(), true, TVersao::tv200},
        {"event document", evento, false, TVersao::tv200},
        {"junk", QStringLiteral("\x01\x02 isto nao e XML <<<"), false, TVersao::tv200},
    };
    for (const Caso &c : casos) {
        TNotaFiscalEletronica nota;
        QString erro;
        // Success must leave erro empty and failure must fill it, which the next check ties to
        // c.ok.
        EXPECT_EQ(Le(c.texto, nota, &erro), c.ok) << c.nome << ": " << S(erro);
        EXPECT_EQ(erro.isEmpty(), c.ok) << c.nome;
        EXPECT_EQ(nota.Versao(), c.versao) << c.nome;
        // Every accepted version must yield the fixture's single item "Peca"; refused reads must
        // leave no products behind.
        if (c.ok) {
            ASSERT_EQ(nota.Produtos()->Count(), 1) << c.nome;
            EXPECT_EQ(S(nota.Produtos()->Items(0)->xProd()), "Peca") << c.nome;
        } else {
            EXPECT_EQ(nota.Produtos()->Count(), 0) << c.nome;
        }
    }
}
