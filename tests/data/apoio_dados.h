#pragma once

#include "app/aplicacao.h"
#include "app/consulta_banco.h"
#include "app/dm_conexao.h"
#include "data/inicio_modulos.h"
#include "platform/closed/biblioteca_fechada.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"
#include "tests/support/conexao_teste.h"
#include "util/sql_dialeto.h"

#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ombrexa::teste {

// A settings object and a connection module on a fresh embedded database, with a dialog recorder; the data
// modules are created by Inicia (the start-up chain) and freed before the connection.
class AmbienteDados : public ::testing::Test {
protected:
    explicit AmbienteDados(MotorBanco motor = MotorBanco::Embutido) : banco(motor) {}

    void SetUp() override
    {
        LimpaRecusasBibliotecas();
        conexao = ConectaBancoTeste(apl, banco, 7, 1, 2, false);
    }

    void TearDown() override
    {
        dono.reset();
        conexao.reset();
        LimpaRecusasBibliotecas();
    }

    TResultadoModulosDados Inicia(const TPassosModulosDados &passos = {})
    {
        dono = std::make_unique<QObject>();
        const TResultadoModulosDados r = CriaModulosDados(&apl, dono.get(), passos);
        if (conexao->SQLConnection->Connected()) {
            consulta = std::make_unique<ConsultaBancoQt>(conexao->SQLConnection->NomeConexaoQt());
            apl.SetConsultaBanco(consulta.get());
        }
        return r;
    }

    BancoTeste banco;
    TAplicacao apl;
    GravadorDialogos dialogos;
    std::unique_ptr<TdmConexao> conexao;
    std::unique_ptr<ConsultaBancoQt> consulta;
    std::unique_ptr<QObject> dono;
};

// The data modules started on a database of version "5.19" that also holds the fixture's own first rows.
class AmbienteModulos : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');") +
                      LinhasIniciais());
        ASSERT_TRUE(Inicia().ok);
    }
    // Statements (";"-separated) run before the modules start.
    virtual QString LinhasIniciais() const { return QString(); }
};

// Numbers asked for at the same time from several connections (each thread on a clone of base), porLinha
// each; every failure is a test failure. The numbers come back in no particular order.
inline QList<int> NumerosEmParalelo(TSQLConnection *base, int linhas, int porLinha,
                                    const std::function<int(TSQLConnection &)> &pede)
{
    std::vector<QList<int>> obtidos(static_cast<size_t>(linhas));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < linhas; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            try {
                std::unique_ptr<TSQLConnection> propria = base->CloneConnection();
                for (int i = 0; i < porLinha; ++i)
                    obtidos[static_cast<size_t>(t)] << pede(*propria);
                propria->Close();
            } catch (const Exception &e) {
                ADD_FAILURE() << e.what();
            }
        }));
        threads.back()->start();
    }
    for (auto &th : threads)
        th->wait();
    QList<int> todos;
    for (const auto &v : obtidos)
        todos << v;
    return todos;
}

// The statements the connection sends while this lives that hold a marker text. The trace seen before goes on
// receiving every statement, so two of these can watch at once.
class ComandosEnviados {
public:
    explicit ComandosEnviados(QString marca) : m_marca(std::move(marca)), m_anterior(dmConexao->SQLConnection->OnTrace)
    {
        dmConexao->SQLConnection->OnTrace = [this](const QString &sql) {
            if (sql.contains(m_marca, Qt::CaseInsensitive))
                lista << sql;
            if (m_anterior)
                m_anterior(sql);
        };
    }
    ~ComandosEnviados() { dmConexao->SQLConnection->OnTrace = m_anterior; }
    QStringList lista;

private:
    QString m_marca;
    std::function<void(const QString &)> m_anterior;
};

// Each statement, as every database kind receives it, takes no row limit of one engine's own syntax ("first n",
// "top n", "limit n", "rows n", "fetch first").
inline void EsperaSemLimiteDeLinhas(const QStringList &comandos)
{
    static const QRegularExpression limite(
        QStringLiteral("\\b(first|top|limit|rows)\\s+(\\d|\\?)|\\bfetch\\s+first\\b"),
        QRegularExpression::CaseInsensitiveOption);
    ASSERT_FALSE(comandos.isEmpty());
    for (const QString &sql : comandos)
        for (const char *banco : {"INTERBASE", "SQLSERVER", "ORACLE", "DB2"}) {
            const QString forma = ConverteSQLParaSQLServer(sql, QLatin1String(banco), 1, false);
            EXPECT_FALSE(forma.contains(limite)) << banco << ": " << forma.toStdString();
        }
}

// Each statement, as the database kind banco received it, limits its rows to linhas in the kind's own form, once,
// and in no other engine's: Firebird "first n" and SQL Server "top n" right after the opening select, Oracle
// "ROWNUM <= n" (for one row also "ROWNUM = 1") in a condition, DB2 "fetch first n rows only" closing the statement.
inline void EsperaLimiteDeLinhasDoBanco(const QString &banco, const QStringList &comandos, int linhas)
{
    const QString n = QString::number(linhas);
    QString forma;
    if (banco == QLatin1String("INTERBASE"))
        forma = QStringLiteral("^\\s*select\\s+first\\s+%1\\s");
    else if (banco == QLatin1String("SQLSERVER"))
        forma = QStringLiteral("^\\s*select\\s+top\\s+%1\\s");
    else if (banco == QLatin1String("ORACLE"))
        forma = linhas == 1 ? QStringLiteral("\\brownum\\s*<?=\\s*%1\\b") : QStringLiteral("\\brownum\\s*<=\\s*%1\\b");
    else if (banco == QLatin1String("DB2"))
        forma = QStringLiteral("\\sfetch\\s+first\\s+%1\\s+rows?\\s+only\\s*$");
    ASSERT_FALSE(forma.isEmpty()) << banco.toStdString();
    const QRegularExpression propria(forma.arg(n), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression qualquer(
        QStringLiteral("\\b(first|top|limit|rows)\\s+(\\d|\\?)|\\bfetch\\s+first\\b|\\brownum\\b"),
        QRegularExpression::CaseInsensitiveOption);
    ASSERT_FALSE(comandos.isEmpty());
    for (const QString &sql : comandos) {
        const QRegularExpressionMatch achada = propria.match(sql);
        EXPECT_TRUE(achada.hasMatch()) << banco.toStdString() << ": " << sql.toStdString();
        const QString resto = QString(sql).remove(achada.capturedStart(), achada.capturedLength());
        EXPECT_FALSE(resto.contains(qualquer)) << banco.toStdString() << ": " << sql.toStdString();
    }
}

} // namespace ombrexa::teste
