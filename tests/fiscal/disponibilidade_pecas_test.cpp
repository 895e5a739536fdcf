#include "app/aplicacao.h"
#include "data/dm_geral.h"
#include "data/dm_geral_bd.h"
#include "platform/db/client_dataset.h"

#include "tests/fiscal/apoio_fiscal.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Item 700 has 1234.5 available at the counter of branch 2 and a negative counter stock at branch 3 (its accounting
// quantities, 10 and 5, are not what is available); item 701 has 4 at branch 2 and 7 at branch 3; item 702 is stocked
// by no branch. Alternatives of 700: 701 and 702. Kit 5 holds the public items 900 (stock item 700) and 901 (701).
class DisponibilidadePecasTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        banco.Executa(QStringLiteral(
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, PRECO_PUBLICO_ATUAL) values "
            "(1, 700, 'A-700', 10);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, PRECO_PUBLICO_ATUAL) values "
            "(1, 701, 'B-701', 20);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, PRECO_PUBLICO_ATUAL) values "
            "(1, 702, 'C-702', 30);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_DISPONIVEL_BALCAO, "
            "QTD_DISPONIVEL_OFICINA) values (1, 2, 700, 10, 1234.5, 3);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_DISPONIVEL_BALCAO, "
            "QTD_DISPONIVEL_OFICINA) values (1, 3, 700, 5, -2, 3);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_DISPONIVEL_BALCAO) "
            "values (1, 2, 701, 9, 4);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_DISPONIVEL_BALCAO) "
            "values (1, 3, 701, 9, 7);"
            "insert into PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO) values (1, 700, 701);"
            "insert into PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO) values (1, 700, 702);"
            "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 900, 700);"
            "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 901, 701);"
            "insert into PEC_PECAS_KIT (EMPRESA, KIT, ITEM_ESTOQUE, QUANTIDADE) values (1, 5, 900, 2);"
            "insert into PEC_PECAS_KIT (EMPRESA, KIT, ITEM_ESTOQUE, QUANTIDADE) values (1, 5, 901, 1);"));
        IniciaModulos();
    }

    TClientDataSet *Abre(const char *nome, const QVariantList &parametros)
    {
        TClientDataSet *cds = dmGeralBD->Cds(QString::fromLatin1(nome));
        cds->Close();
        for (int i = 0; i < parametros.size(); ++i)
            cds->Params()[i].valor = parametros[i];
        cds->Open();
        return cds;
    }

    // "key=text" of every row, in the dataset's order.
    static QStringList Textos(TDataSet &ds, const char *chave)
    {
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next())
            r << ds.FieldByName(QString::fromLatin1(chave))->AsString() + QLatin1Char('=') +
                     ds.FieldByName(QStringLiteral("DISPONIVEL"))->DisplayText();
        return r;
    }
};

} // namespace

TEST_F(DisponibilidadePecasTest, EachDatasetShowsTheCounterAvailabilityOfItsRowsItem)
{
    TClientDataSet *revenda = Abre("cdsRevenda", {1, 700});
    EXPECT_EQ(Textos(*revenda, "REVENDA"), (QStringList{"2=1.234,500", "3=0,000"}));

    // An alternative that no branch stocks has no branch on its row: the library answers below zero.
    TClientDataSet *alternativa = Abre("cdsAlternativa", {1, 700});
    QStringList textos = Textos(*alternativa, "ITEM_ESTOQUE_REFERENCIADO");
    textos.sort();
    EXPECT_EQ(textos, (QStringList{"701=4,000", "701=7,000", "702=0,000"}));

    // The kit's statement has no availability column: the kit screens give the dataset one of their own.
    TClientDataSet *kit = dmGeralBD->Cds(QStringLiteral("cdsKitCon"));
    dmGeral->IncluiCampoFloatCalculado(*kit, QStringLiteral("DISPONIVEL"), QStringLiteral("###,###,##0.000"),
                                       QStringLiteral("Disponível"), 3);
    Abre("cdsKitCon", {1, 5});
    EXPECT_EQ(Textos(*kit, "IE_ITEM_ESTOQUE"), (QStringList{"700=1.234,500", "701=4,000"}));
    apl.SetRevenda(3);
    EXPECT_EQ(Textos(*kit, "IE_ITEM_ESTOQUE"), (QStringList{"700=0,000", "701=7,000"}));
}

TEST_F(DisponibilidadePecasTest, TheTextFollowsTheStockAfterEveryOpening)
{
    TClientDataSet *revenda = Abre("cdsRevenda", {1, 700});
    banco.Executa(QStringLiteral(
        "update PEC_ITEM_REVENDA set QTD_DISPONIVEL_BALCAO = 1234567.891 where REVENDA = 2 and ITEM_ESTOQUE = 700;"
        "update PEC_ITEM_REVENDA set QTD_DISPONIVEL_BALCAO = 0 where REVENDA = 3 and ITEM_ESTOQUE = 700;"));
    EXPECT_EQ(Textos(*revenda, "REVENDA"), (QStringList{"2=1.234.567,891", "3=0,000"}));
    revenda = Abre("cdsRevenda", {1, 700});
    EXPECT_EQ(Textos(*revenda, "REVENDA"), (QStringList{"2=1.234.567,891", "3=0,000"}));
}
