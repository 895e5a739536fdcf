#include "tests/support/banco_teste.h"

#include "platform/core/exception.h"
#include "platform/db/firebird.h"
#include "tests/support/servidor_firebird.h"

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

namespace {
const char *const kSenhasPrograma[] = {"OMBREXA_SENHA_FIREBIRD", "OMBREXA_SENHA_FIREBIRD_ALTERNATIVA"};
} // namespace

const char *NomeMotor(MotorBanco motor)
{
    return motor == MotorBanco::Servidor ? "Servidor" : "Embutido";
}

std::string NomeParametroMotor(const ::testing::TestParamInfo<MotorBanco> &info)
{
    return NomeMotor(info.param);
}

BancoTeste::BancoTeste(bool aplicaEsquema, MotorBanco motor)
    : BancoTeste(motor == MotorBanco::Servidor ? &ServidorFirebird::Compartilhado() : nullptr, aplicaEsquema)
{
}

BancoTeste::BancoTeste(const ServidorFirebird &servidor, bool aplicaEsquema) : BancoTeste(&servidor, aplicaEsquema) {}

BancoTeste::BancoTeste(const ServidorFirebird *servidor, bool aplicaEsquema)
    : m_motor(servidor ? MotorBanco::Servidor : MotorBanco::Embutido),
      m_arquivo(m_pasta.filePath(QStringLiteral("teste.fdb"))),
      m_caminho(m_arquivo),
      m_nomeConexao(QStringLiteral("teste-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (servidor) {
        m_caminho = servidor->Endereco(m_arquivo);
        m_usuario = ServidorFirebird::UsuarioTeste();
        m_senha = servidor->SenhaTeste();
        for (const char *variavel : kSenhasPrograma) {
            m_senhasAnteriores.append(qEnvironmentVariableIsSet(variavel) ? std::optional(qgetenv(variavel)) : std::nullopt);
            qputenv(variavel, servidor->SenhaSysdba().toUtf8());
        }
    }
    CriaBancoFirebird(m_caminho, m_usuario, m_senha);
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_nomeConexao);
    banco.setDatabaseName(m_caminho);
    banco.setUserName(m_usuario);
    banco.setPassword(m_senha);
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
    for (qsizetype i = 0; i < m_senhasAnteriores.size(); ++i) {
        if (m_senhasAnteriores[i])
            qputenv(kSenhasPrograma[i], *m_senhasAnteriores[i]);
        else
            qunsetenv(kSenhasPrograma[i]);
    }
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
