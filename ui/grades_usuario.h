#pragma once

#include <QObject>
#include <QPointer>

class QTableView;

namespace ombrexa {

class TClientDataSet;

// Column layouts of a form's data grids per user, in GER_USUARIO_GRID (one row per column: field, position, width,
// fixed flag, title). The grid is a QTableView over a TDataSetModel (directly or behind a proxy); only the selection
// grid TDBGridTAV has fixed columns, its FixedCols (the indicator column counts as one: the first FixedCols - 1 data
// columns are stored as fixed). The user is Aplicacao()->Usuario(); statements run on dmConexao's connection with
// bound values.
class TGradesUsuario : public QObject {
    Q_OBJECT
public:
    explicit TGradesUsuario(QObject *owner = nullptr);

    // Applies the stored layout: titles, widths and positions by field name. The rows of a unit are read once
    // and serve every grid of that unit until another unit is read or a layout is saved or removed.
    void LeGrid(const QString &NomeUnit, QTableView *XGrid);
    // Replaces the stored layout of the grid by its current columns (titles without the sort marker "[*]").
    void SalvaGrid(const QString &NomeUnit, QTableView *XGrid);
    // Deletes the stored layout; a failure goes to the general module's error report ("Erro ao apagar configuração
    // da grade.", a GER_LOG_ERRO row and the "Aviso de Erro" dialog) and SalvaGrid goes on with its inserts.
    void RemoveGrid(const QString &NomeUnit, QTableView *XGrid);

private:
    QPointer<TClientDataSet> cdsPvLeGrid;
    QString sPvNomeUnitAnt;
};

} // namespace ombrexa
