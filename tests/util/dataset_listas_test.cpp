/*
 * Tests TStringLista loading from a client dataset and CopiaDataSet. Tabela builds an in-memory
 * dataset with the string columns NOME and GRUPO and appends each pair as one record, so every
 * test starts from known rows.
 */
#include "util/copia_dataset.h"
#include "util/listas.h"

#include "platform/db/client_dataset.h"

#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;

namespace {

std::unique_ptr<TClientDataSet> Tabela(const QList<QPair<QString, QString>> &linhas)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->DefineCampos({{QStringLiteral("NOME"), TFieldType::ftString, 20}, {QStringLiteral("GRUPO"), TFieldType::ftString, 10}});
    // CreateDataSet has to run before the first Append.
    ds->CreateDataSet();
    for (const auto &[nome, grupo] : linhas) {
        ds->Append();
        ds->Fields(0)->SetValue(nome);
        ds->Fields(1)->SetValue(grupo);
        ds->Post();
    }
    return ds;
}

} // namespace

TEST(TStringLista, CarregaDataSetValoresDistintos)
{
    auto ds = Tabela({{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("1")},
                      {QStringLiteral("A"), QStringLiteral("2")}});
    TStringLista l;
    l.CarregaDataSet(*ds, 0);
    // Column 0 is loaded with duplicates removed, in first-seen order.
    EXPECT_EQ(l, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    l.CarregaQuery(*ds, 5);
    // A column index past the last field leaves the list empty instead of throwing.
    EXPECT_TRUE(l.isEmpty());
    auto vazio = Tabela({});
    l.CarregaDataSet(*vazio, 0);
    // An empty dataset still yields one empty string.
    EXPECT_EQ(l, QStringList({QString()}));
}

TEST(TStringLista, CarregaQueryGrupo)
{
    auto ds = Tabela({{QStringLiteral("jan"), QStringLiteral("2023")}, {QStringLiteral("fev"), QStringLiteral("2023")},
                      {QStringLiteral("10"), QStringLiteral("2024")}, {QStringLiteral("20"), QStringLiteral("2024")},
                      {QStringLiteral("30"), QStringLiteral("2024")}});
    TStringLista l;
    l.CarregaQueryGrupo(*ds, 0, 1, QStringLiteral(";"));
    // Values are joined by position within each group: 2023 holds jan and fev and 2024 holds 10,
    // 20 and 30, so the third entry is "30" alone.
    EXPECT_EQ(l, QStringList({QStringLiteral("jan;10"), QStringLiteral("fev;20"), QStringLiteral("30")}));
}

TEST(CopiaDataSet, CamposELinhas)
{
    auto origem = Tabela({{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("2")}});
    origem->Last();
    TClientDataSet *copia = nullptr;
    // The copy comes back through the pointer without a parent, so the caller owns it, hence the
    // unique_ptr.
    ASSERT_TRUE(CopiaDataSet(copia, *origem));
    std::unique_ptr<TClientDataSet> dono(copia);
    EXPECT_EQ(copia->parent(), nullptr);
    EXPECT_EQ(copia->FieldDefs(), origem->FieldDefs());
    EXPECT_EQ(copia->RecordCount(), 2);
    // The copy starts on its first record, and the source reads record 1 afterwards even though
    // Last was called before.
    EXPECT_EQ(copia->RecNo(), 1);
    EXPECT_EQ(origem->RecNo(), 1);
    EXPECT_EQ(copia->Fields(0)->AsString(), QStringLiteral("A"));
    copia->Next();
    EXPECT_EQ(copia->Fields(1)->AsString(), QStringLiteral("2"));
}
