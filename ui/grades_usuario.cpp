/*
 * Applies and stores per-user column layouts of a QTableView (titles, widths, visual order and the
 * frozen column count) in GER_USUARIO_GRID, with one row per column keyed by user, upper-cased
 * unit name and upper-cased grid objectName. LeGrid reads all rows of a unit into a client dataset
 * and keeps it for later grids of the same unit. SalvaGrid and RemoveGrid drop that dataset first,
 * so the next LeGrid reads the table again. SalvaGrid calls RemoveGrid and then inserts one row
 * per visual column.
 */
#include "ui/grades_usuario.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/mensagem_erro_geral.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/executa_parametros.h"
#include "ui/dataset_model.h"
#include "ui/grid_selecao.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QTableView>
#include <QVariant>

namespace ombrexa {

namespace {

// The field name comes from the custom PapelCampo header role of whatever model the grid shows,
// proxy or not; callers upper-case it before comparing with stored names.
QString CampoDaColuna(const QTableView *grid, int coluna)
{
    return grid->model()->headerData(coluna, Qt::Horizontal, TDataSetModel::PapelCampo).toString();
}

// The caption lives in the dataset model (behind any proxy).
TDataSetModel *ModeloDados(QTableView *grid)
{
    // Walks down the proxy chain until it reaches the dataset model. A model that is neither kind
    // ends the walk with null, and LeGrid then applies widths and positions but no titles.
    QAbstractItemModel *m = grid->model();
    while (m) {
        if (auto *dados = qobject_cast<TDataSetModel *>(m))
            return dados;
        auto *proxy = qobject_cast<QAbstractProxyModel *>(m);
        m = proxy ? proxy->sourceModel() : nullptr;
    }
    return nullptr;
}

void ExecutaSql(const QString &sql, const QVariantList &valores)
{
    ExecutaComParametros(dmConexao->SQLConnection, sql, valores);
}

} // namespace

TGradesUsuario::TGradesUsuario(QObject *owner) : QObject(owner) {}

void TGradesUsuario::LeGrid(const QString &NomeUnit, QTableView *XGrid)
{
    const QString unit = NomeUnit.toUpper();
    // The QPointer becomes null once the cached dataset is deleted, so a save or remove also
    // forces a fresh read even for the same unit.
    if (!cdsPvLeGrid || sPvNomeUnitAnt != unit) {
        if (cdsPvLeGrid)
            delete cdsPvLeGrid.data();
        sPvNomeUnitAnt = unit;
        TClientDataSet *cds = nullptr;
        // A failed query throws with the connection's message. The pointer stays null, so the next
        // call tries again.
        if (!dmConexao->RetornaDataset(cds,
                                       QStringLiteral("select NOME_CAMPO, NOME_GRID, TITULO_CAMPO, LARGURA, POSICAO, FIXO "
                                                      "from GER_USUARIO_GRID where USUARIO = ? and NOME_UNIT = ?"),
                                       QString(), QString(), {Aplicacao()->Usuario(), unit}))
            throw EDatabaseError(dmConexao->GetMensagemErro());
        cdsPvLeGrid = cds;
    }
    TClientDataSet &cds = *cdsPvLeGrid;
    const QString nomeGrid = XGrid->objectName().toUpper();
    QHeaderView *h = XGrid->horizontalHeader();
    TDataSetModel *dados = ModeloDados(XGrid);
    int fixas = 0;
    // The cursor runs over every row of the unit, and rows saved for other grids of the same form
    // are skipped.
    for (cds.First(); !cds.Eof(); cds.Next()) {
        if (cds.FieldByName(QStringLiteral("NOME_GRID"))->AsString() != nomeGrid)
            continue;
        const QString campo = cds.FieldByName(QStringLiteral("NOME_CAMPO"))->AsString();
        for (int c = 0; c < h->count(); ++c) {
            if (CampoDaColuna(XGrid, c).toUpper() != campo)
                continue;
            const QString titulo = cds.FieldByName(QStringLiteral("TITULO_CAMPO"))->AsString();
            // On GRIDDEMANDA the DEMANDA_ fields keep the title the grid already has, and an
            // all-blank stored title is never applied.
            const bool mantemTitulo = nomeGrid == QLatin1String("GRIDDEMANDA") && campo.contains(QLatin1String("DEMANDA_"));
            if (!titulo.trimmed().isEmpty() && !mantemTitulo && dados)
                dados->SetTitulo(c, titulo);
            h->resizeSection(c, cds.FieldByName(QStringLiteral("LARGURA"))->AsInteger());
            const int posicao = cds.FieldByName(QStringLiteral("POSICAO"))->AsInteger();
            // Moves the column from wherever it sits now to its stored slot; a stored position at
            // or past the column count is ignored.
            if (posicao < h->count())
                h->moveSection(h->visualIndex(c), posicao);
        }
        // Counts the S rows of this grid whether or not a column matched; the +1 below adds the
        // indicator column, so 2 frozen rows give SetFixedCols(3). Only TDBGridTAV has frozen
        // columns.
        if (cds.FieldByName(QStringLiteral("FIXO"))->AsString() == QLatin1String("S"))
            ++fixas;
    }
    auto *tav = qobject_cast<TDBGridTAV *>(XGrid);
    if (fixas > 0 && tav)
        tav->SetFixedCols(fixas + 1);
}

void TGradesUsuario::SalvaGrid(const QString &NomeUnit, QTableView *XGrid)
{
    // Drops the cached rows so a later LeGrid sees what is written here.
    if (cdsPvLeGrid)
        delete cdsPvLeGrid.data();
    if (NomeUnit.trimmed().isEmpty())
        return;
    // A failed delete is reported by RemoveGrid and not thrown, so the inserts still run.
    RemoveGrid(NomeUnit, XGrid);
    const auto *tav = qobject_cast<const TDBGridTAV *>(XGrid);
    const int n = tav ? tav->FixedCols() : 0;
    QString fixo = n > 1 ? QStringLiteral("S") : QStringLiteral("N");
    const QHeaderView *h = XGrid->horizontalHeader();
    for (int i = 0; i < h->count(); ++i) {
        // The first n - 1 visual columns are stored as fixed, e.g. with n = 3, i = 0 and i = 1 get
        // S and i = 2 on get N; n of 0 or 1 gives N throughout.
        if (i + 2 > n)
            fixo = QStringLiteral("N");
        const int c = h->logicalIndex(i);
        // The title comes from the display role, so the sort marker appended to it is stripped
        // before storing.
        QString titulo = XGrid->model()->headerData(c, Qt::Horizontal).toString();
        titulo.remove(QStringLiteral("[*]"));
        try {
            // Each insert runs on its own, outside any transaction, so a failure loses only that
            // column's row.
            ExecutaSql(QStringLiteral("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, "
                                      "LARGURA, FIXO, TITULO_CAMPO) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {Aplicacao()->Usuario(), NomeUnit.toUpper(), XGrid->objectName().toUpper(),
                        CampoDaColuna(XGrid, c).toUpper(), i, h->sectionSize(c), fixo, titulo});
        } catch (const Exception &) {
            // A column that cannot be stored is left out; the others follow.
        }
    }
}

void TGradesUsuario::RemoveGrid(const QString &NomeUnit, QTableView *XGrid)
{
    // Dropping the cache here means the deleted rows cannot be reapplied from memory.
    if (cdsPvLeGrid)
        delete cdsPvLeGrid.data();
    const QString sql =
        QStringLiteral("delete from GER_USUARIO_GRID where USUARIO = ? and NOME_UNIT = ? and NOME_GRID = ?");
    try {
        ExecutaSql(sql, {Aplicacao()->Usuario(), NomeUnit.toUpper(), XGrid->objectName().toUpper()});
    } catch (const Exception &e) {
        // The layouts belong to the general data module, whose name its error records carry as the form.
        MensagemErroGeral({QStringLiteral("dmGeral"), QStringLiteral("Erro ao apagar configuração da grade."), sql,
                           e.Message(), Aplicacao()->Usuario(), Aplicacao()->Empresa(), Aplicacao()->Revenda()});
    }
}

} // namespace ombrexa
