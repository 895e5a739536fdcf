#include "platform/db/client_dataset.h"
#include "ui/dataset_model.h"

#include <gtest/gtest.h>
#include <utility>

using namespace ombrexa;

namespace {

// A log as the update task's window keeps it: one text column, rows appended at its end.
class ModeloDeLog : public ::testing::Test {
protected:
    ModeloDeLog()
    {
        log.DefineCampos({{QStringLiteral("LINHA"), TFieldType::ftString, 3000}});
        log.CreateDataSet();
        log.SetLogChanges(false);
    }

    void Acrescenta(int linhas)
    {
        for (int i = 0; i < linhas; ++i) {
            const int numero = log.RecordCount() + 1;
            log.Append();
            log.FieldByName(QStringLiteral("LINHA"))->SetAsString(QStringLiteral("linha %1").arg(numero));
            log.Post();
        }
    }

    // Rewrites a row the model has read already, behind its back.
    void Reescreve(int linha, const QString &texto)
    {
        log.SetRecNo(linha + 1);
        log.Edit();
        log.FieldByName(QStringLiteral("LINHA"))->SetAsString(texto);
        log.Post();
    }

    QString Texto(int linha) const { return modelo.index(linha, 0).data().toString(); }

    TClientDataSet log;
    TDataSetModel modelo;
};

} // namespace

// A log drawn while it grows costs what came in since the last look, not the whole log: the rows that came in are read
// and inserted as rows (a view measures those alone), and a row read before is not read again, as a change made to
// one behind the model shows (it needs Atualiza()). A log that shrank is read again whole.
TEST_F(ModeloDeLog, AppendedRowsAreTheOnlyRowsRead)
{
    Acrescenta(1000);
    modelo.SetDataSet(&log);
    ASSERT_EQ(modelo.rowCount(), 1000);
    QList<std::pair<int, int>> inseridas;
    QObject::connect(&modelo, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int primeira, int ultima) {
        inseridas << std::pair{primeira, ultima};
    });
    int refeito = 0;
    QObject::connect(&modelo, &QAbstractItemModel::modelReset, [&]() { ++refeito; });

    EXPECT_EQ(modelo.Acrescenta(), 1000) << "nothing came in";
    EXPECT_TRUE(inseridas.isEmpty());

    for (int linha : {0, 500, 999})
        Reescreve(linha, QStringLiteral("mudada"));
    Acrescenta(2);
    EXPECT_EQ(modelo.Acrescenta(), 1000);
    EXPECT_EQ(inseridas, (QList<std::pair<int, int>>{{1000, 1001}}));
    EXPECT_EQ(refeito, 0);
    EXPECT_EQ(modelo.rowCount(), 1002);
    EXPECT_EQ(Texto(1000), QStringLiteral("linha 1001"));
    EXPECT_EQ(Texto(1001), QStringLiteral("linha 1002"));
    for (int linha : {0, 500, 999})
        EXPECT_EQ(Texto(linha), QStringLiteral("linha %1").arg(linha + 1)) << "row " << linha << " was read again";

    modelo.Atualiza();
    EXPECT_EQ(Texto(500), QStringLiteral("mudada"));

    log.SetRecNo(1);
    log.Delete();
    EXPECT_EQ(modelo.Acrescenta(), 0);
    EXPECT_EQ(refeito, 2);
    EXPECT_EQ(modelo.rowCount(), 1001);
    EXPECT_EQ(Texto(0), QStringLiteral("linha 2"));
}
