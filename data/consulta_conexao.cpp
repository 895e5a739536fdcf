#include "data/consulta_conexao.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"

namespace ombrexa {

// Runs the query on dmConexao and hands its dataset to the caller.
std::unique_ptr<TClientDataSet> AbreConsultaConexao(const QString &sql, const QVariantList &parametros,
                                                    const QString &tabela, const QString &chave)
{
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    TClientDataSet *cds = nullptr;
    if (!dmConexao->RetornaDataset(cds, sql, tabela, chave, parametros)) {
        // Whatever the module left in cds is freed before the module's error is raised.
        delete cds;
        dmConexao->LancaErro();
    }
    // The connection module owns what it creates; the caller takes this one over.
    cds->setParent(nullptr);
    return std::unique_ptr<TClientDataSet>(cds);
}

void ExecutaComandoConexao(const QString &sql, const QVariantList &parametros)
{
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    if (!dmConexao->ExecutaDML(sql, parametros))
        dmConexao->LancaErro();
}

namespace {

// The catalogue query of one column for the database kind; Firebird's for "INTERBASE".
QString ConsultaColuna(const QString &bancoDados)
{
    // Kinds are compared exactly and in upper case; anything unmatched uses the Firebird
    // catalogue.
    if (bancoDados == QLatin1String("ORACLE"))
        return QStringLiteral("select COLUMN_NAME from USER_TAB_COLUMNS where TABLE_NAME = ? and COLUMN_NAME = ?");
    if (bancoDados == QLatin1String("SQLSERVER"))
        return QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = ? and "
                              "COLUMN_NAME = ?");
    if (bancoDados == QLatin1String("DB2"))
        return QStringLiteral("select COLNAME from SYSCAT.COLUMNS where TABSCHEMA = CURRENT SCHEMA and TABNAME = ? "
                              "and COLNAME = ?");
    return QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? and "
                          "RDB$FIELD_NAME = ?");
}

} // namespace

bool ColunaExisteConexao(const QString &tabela, const QString &coluna)
{
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    // The answer lives on the connection object, named with the database it was asked of, so it goes with the
    // connection and a connection pointed at another database asks again.
    TSQLConnection *conexao = dmConexao->SQLConnection;
    // For example, table "FAT_CLIENTE", column "EMAIL" on database "prod" give the property name
    // "coluna FAT_CLIENTE.EMAIL em prod".
    const QByteArray chave = QStringLiteral("coluna %1.%2 em %3")
                                 .arg(tabela, coluna, conexao->Param(QStringLiteral("DataBase")))
                                 .toUtf8();
    const QVariant guardada = conexao->property(chave.constData());
    // Only a stored answer is valid here; a query that raises below stores nothing, so the next
    // call asks again.
    if (guardada.isValid())
        return guardada.toBool();
    const TAplicacao *apl = dmConexao->Aplicacao();
    // Without an application object the kind is empty, and the Firebird query is used.
    const bool existe =
        !AbreConsultaConexao(ConsultaColuna(apl ? apl->BancoDados() : QString()), {tabela, coluna})->IsEmpty();
    conexao->setProperty(chave.constData(), existe);
    return existe;
}

TTransacaoConexao::TTransacaoConexao()
{
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    // An open transaction belongs to the caller: m_propria stays false, so neither the destructor
    // nor Confirma touches it.
    if (dmConexao->EmTransacao())
        return;
    if (!dmConexao->IniciaTransacao())
        throw EDatabaseError(dmConexao->GetMensagemErro());
    m_propria = true;
}

TTransacaoConexao::~TTransacaoConexao()
{
    // Rolls back only what this object began and did not confirm.
    if (m_propria && dmConexao)
        dmConexao->RollbackTransacao();
}

void TTransacaoConexao::Confirma()
{
    if (!m_propria)
        return;
    // Cleared before committing, so once Confirma runs the destructor never rolls back, even after
    // a failed commit.
    m_propria = false;
    if (!dmConexao->ComitaTransacao())
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

} // namespace ombrexa
