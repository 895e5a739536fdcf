#include "tests/support/banco_teste.h"

#include "platform/core/exception.h"
#include "platform/db/firebird.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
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

namespace {

QSqlDatabase AbreBanco(const QString &nomeConexao, const QString &caminho)
{
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nomeConexao);
    banco.setDatabaseName(caminho);
    banco.setUserName(BancoTeste::Usuario());
    banco.setPassword(BancoTeste::Senha());
    banco.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!banco.open())
        throw EDatabaseError(banco.lastError().text());
    return banco;
}

// A database with the schema applied, made once per test program and copied for every test: applying the whole
// schema costs seconds, copying the closed file a few milliseconds.
QString ModeloComEsquema()
{
    static QTemporaryDir pasta;
    static QString modelo;
    if (!modelo.isEmpty())
        return modelo;
    const QString caminho = pasta.filePath(QStringLiteral("modelo.fdb"));
    CriaBancoFirebird(caminho, BancoTeste::Usuario(), BancoTeste::Senha());
    const QString nome = QStringLiteral("modelo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase banco = AbreBanco(nome, caminho);
        for (const QString &arquivo : ArquivosDoEsquema(RaizProjeto())) {
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly))
                throw EInOutError(QStringLiteral("Esquema ilegível: ") + arquivo);
            AplicaScriptSql(banco, QString::fromUtf8(f.readAll()));
        }
        banco.close();
    }
    QSqlDatabase::removeDatabase(nome);
    modelo = caminho;
    return modelo;
}

} // namespace

BancoTeste::BancoTeste(bool aplicaEsquema)
    : m_caminho(m_pasta.filePath(QStringLiteral("teste.fdb"))),
      m_nomeConexao(QStringLiteral("teste-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (aplicaEsquema) {
        if (!QFile::copy(ModeloComEsquema(), m_caminho))
            throw EInOutError(QStringLiteral("Não foi possível copiar o banco modelo para ") + m_caminho);
        QFile::setPermissions(m_caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    } else {
        CriaBancoFirebird(m_caminho, Usuario(), Senha());
    }
    AbreBanco(m_nomeConexao, m_caminho);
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
