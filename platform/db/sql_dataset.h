#pragma once

#include "platform/db/dataset.h"

#include <memory>

class QSqlQuery;
class QSqlError;
class QSqlRecord;

namespace ombrexa {

class TSQLConnection;

// A dataset that runs its command text on a connection. Opening fetches every row into memory; the statement
// stays prepared while the text and the connection stay the same, so repeated openings and executions reuse it.
class TSQLDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TSQLDataSet(QObject *owner = nullptr);
    ~TSQLDataSet() override;

    TSQLConnection *SQLConnection() const { return m_conexao; }
    void SetSQLConnection(TSQLConnection *c);
    QString CommandText() const { return m_texto; }
    void SetCommandText(const QString &texto);
    TParams &Params() { return m_parametros; }
    const TParams &Params() const { return m_parametros; }
    bool NoMetadata() const { return m_semMetadados; }
    void SetNoMetadata(bool v) { m_semMetadados = v; }
    int MaxBlobSize() const { return m_maxBlob; }
    void SetMaxBlobSize(int v) { m_maxBlob = v; }

    // Runs the command text as a statement with the parameters; direct sends it unprepared and unparameterised.
    // Returns the number of rows affected.
    int ExecSQL(bool direct = false);
    // Runs it like ExecSQL for a caller that has no use for the count, which costs the engine a call to give.
    void ExecutaSemContagem();

protected:
    void CarregaDados() override;

private:
    QSqlQuery &Prepara();
    int Executa(bool direct, bool conta);
    void LiberaConsulta();
    // Lets the statement go (it is prepared afresh next time) and raises the database's error.
    [[noreturn]] void FalhaConsulta(const QSqlQuery &consulta);
    void DescreveColunas(const QSqlRecord &registro);

    struct Colunas {
        QVector<TFieldDef> defs;
        QVector<TProviderFlags> flags;
        QVector<bool> fixo;
    };

    TSQLConnection *m_conexao = nullptr;
    QString m_texto;
    TParams m_parametros;
    bool m_semMetadados = false;
    int m_maxBlob = -1;
    std::unique_ptr<QSqlQuery> m_consulta;
    QString m_textoPreparado;
    Colunas m_colunas;
};


} // namespace ombrexa
