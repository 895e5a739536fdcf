#pragma once

#include "app/dm_conexao.h"
#include "data/regras_fiscais.h"
#include "fiscal/regras_fiscais_padrao.h"
#include "platform/db/sql_connection.h"
#include "tests/data/apoio_dados.h"
#include "util/sql_dialeto.h"

#include <QRegularExpression>

namespace ombrexa::teste {

// The data modules on a fresh embedded database with the system's tax rules installed, as the program starts them.
// seed runs before the modules are created (the version row is already there).
class AmbienteFiscal : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        InstalaRegrasFiscaisPadrao();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
    }

    void IniciaModulos()
    {
        ASSERT_TRUE(Inicia().ok);
    }
};

// The statements the connection sends while this lives that hold a marker text.
class ComandosEnviados {
public:
    explicit ComandosEnviados(QString marca) : m_marca(std::move(marca)), m_anterior(dmConexao->SQLConnection->OnTrace)
    {
        dmConexao->SQLConnection->OnTrace = [this](const QString &sql) {
            if (sql.contains(m_marca, Qt::CaseInsensitive))
                lista << sql;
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

} // namespace ombrexa::teste
