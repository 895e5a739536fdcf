#include "tests/support/banco_teste.h"

#include "platform/core/exception.h"
#include "platform/db/firebird.h"
#include "tests/support/servidor_firebird.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <ibase.h>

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

QSqlDatabase AbreBanco(const QString &nomeConexao, const QString &caminho, const QString &usuario,
                       const QString &senha)
{
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nomeConexao);
    banco.setDatabaseName(caminho);
    banco.setUserName(usuario);
    banco.setPassword(senha);
    banco.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!banco.open())
        throw EDatabaseError(banco.lastError().text());
    return banco;
}

void AplicaEsquema(QSqlDatabase &banco)
{
    for (const QString &arquivo : ArquivosDoEsquema(RaizProjeto())) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("Esquema ilegível: ") + arquivo);
        AplicaScriptSql(banco, QString::fromUtf8(f.readAll()));
    }
}

} // namespace

void EscritaForcada(const QString &caminho, bool forcada, const QString &usuario, const QString &senha)
{
    const QByteArray u = usuario.toUtf8();
    const QByteArray s = senha.toUtf8();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(u.size())).append(u);
    dpb.append(char(isc_dpb_password)).append(char(s.size())).append(s);
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(forcada ? 1 : 0));
    ISC_STATUS_ARRAY status{};
    isc_db_handle banco = 0;
    const QByteArray nome = caminho.toUtf8();
    if (isc_attach_database(status, 0, nome.constData(), &banco, static_cast<short>(dpb.size()), dpb.constData())) {
        char texto[512] = {};
        const ISC_STATUS *cursor = status;
        fb_interpret(texto, sizeof texto, &cursor);
        throw EDatabaseError(QStringLiteral("Não foi possível mudar a escrita forçada de %1: %2")
                                 .arg(caminho, QString::fromLocal8Bit(texto)));
    }
    isc_detach_database(status, &banco);
}

namespace {

// A database with the schema applied, as a model to copy, without forced writes, and so are its copies: a test's
// database lives no longer than its test, which no crash of the machine outlives, and every commit waiting for the
// disk (the schema's hundreds of statements, each test's rows) made the database tests several times slower on a
// busy machine.
void CriaModelo(const QString &caminho, const QString &usuario, const QString &senha)
{
    CriaBancoFirebird(caminho, usuario, senha);
    EscritaForcada(caminho, false, usuario, senha);
    const QString nome = QStringLiteral("modelo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase banco = AbreBanco(nome, caminho, usuario, senha);
        AplicaEsquema(banco);
        banco.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

// An embedded database with the schema applied, made once per test program and copied for every test: applying
// the whole schema costs seconds, copying the closed file a few milliseconds.
QString ModeloComEsquema()
{
    static QTemporaryDir pasta;
    static QString modelo;
    if (!modelo.isEmpty())
        return modelo;
    const QString caminho = pasta.filePath(QStringLiteral("modelo.fdb"));
    CriaModelo(caminho, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    modelo = caminho;
    return modelo;
}

// The same for databases on a server, whose tables must belong to the server's test user: made once per test
// program through the first server that needs one, by that user, and copied once no connection holds it (the
// server then has the file closed). Over TCP, statement by statement, applying the schema costs more still. Every
// server of the tests knows the test user by the same name, which is all the copy keeps of it, so the model serves
// them all, also after the server that made it has gone.
QString ModeloNoServidor(const ServidorFirebird &servidor)
{
    static QTemporaryDir pasta;
    static QString modelo;
    if (!modelo.isEmpty())
        return modelo;
    const QString arquivo = pasta.filePath(QStringLiteral("modelo-servidor.fdb"));
    CriaModelo(servidor.Endereco(arquivo), ServidorFirebird::UsuarioTeste(), servidor.SenhaTeste());
    modelo = arquivo;
    return modelo;
}

// A copy of a model for this test, writable by the engine that opens it.
void CopiaModelo(const QString &modelo, const QString &arquivo)
{
    if (!QFile::copy(modelo, arquivo))
        throw EInOutError(QStringLiteral("Não foi possível copiar o banco modelo para ") + arquivo);
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}
} // namespace

void CopiaBancoComEsquema(const QString &arquivo, const ServidorFirebird *servidor)
{
    CopiaModelo(servidor ? ModeloNoServidor(*servidor) : ModeloComEsquema(), arquivo);
}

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
    if (aplicaEsquema) {
        CopiaBancoComEsquema(m_arquivo, servidor);
        AbreBanco(m_nomeConexao, m_caminho, m_usuario, m_senha);
        return;
    }
    CriaBancoFirebird(m_caminho, m_usuario, m_senha);
    AbreBanco(m_nomeConexao, m_caminho, m_usuario, m_senha);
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
