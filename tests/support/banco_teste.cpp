#include "tests/support/banco_teste.h"

#include "platform/core/exception.h"
#include "platform/db/firebird.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace ombrexa::teste {

QString RaizProjeto()
{
    const QString raiz = qEnvironmentVariable("OMBREXA_SOURCE_DIR");
    return raiz.isEmpty() ? QDir::currentPath() : raiz;
}

QString Fixture(const QString &relativo)
{
    return QDir(RaizProjeto()).filePath(relativo);
}

BancoTeste::BancoTeste(bool aplicaEsquema)
    : m_caminho(m_pasta.filePath(QStringLiteral("teste.fdb"))),
      m_nomeConexao(QStringLiteral("teste-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    CriaBancoFirebird(m_caminho, Usuario(), Senha());
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_nomeConexao);
    banco.setDatabaseName(m_caminho);
    banco.setUserName(Usuario());
    banco.setPassword(Senha());
    banco.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!banco.open())
        throw EDatabaseError(banco.lastError().text());
    if (!aplicaEsquema)
        return;
    for (const QString &arquivo : ArquivosDoEsquema(RaizProjeto())) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("Esquema ilegível: ") + arquivo);
        AplicaScriptSql(banco, QString::fromUtf8(f.readAll()));
    }
}

BancoTeste::~BancoTeste()
{
    {
        QSqlDatabase banco = QSqlDatabase::database(m_nomeConexao, false);
        banco.close();
    }
    QSqlDatabase::removeDatabase(m_nomeConexao);
}

QSqlDatabase BancoTeste::Conexao() const
{
    return QSqlDatabase::database(m_nomeConexao);
}

void BancoTeste::Executa(const QString &script)
{
    QSqlDatabase banco = Conexao();
    try {
        AplicaScriptSql(banco, script);
    } catch (const Exception &e) {
        ADD_FAILURE() << e.what();
    }
}

QVariant BancoTeste::Valor(const QString &consulta)
{
    QSqlQuery q(Conexao());
    if (!q.exec(consulta)) {
        ADD_FAILURE() << q.lastError().text().toStdString() << " in " << consulta.toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

int BancoTeste::Conta(const QString &tabela, const QString &condicao)
{
    QString sql = QStringLiteral("select count(*) from ") + tabela;
    if (!condicao.isEmpty())
        sql += QStringLiteral(" where ") + condicao;
    return Valor(sql).toInt();
}

} // namespace ombrexa::teste
