/*
 * Checks that TImprimeDanfe, built from company, branch, an open SQL connection and a key, reads
 * the branch's logo and its four-decimal parts flag from GER_REVENDA, and that its constructor
 * lets a database error escape as Exception.
 */
#include "docservices/connector/imprime_danfe.h"
#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

TEST(ImprimeDanfe, ReadsLogoAndFourDecimalsOfTheBranch)
{
    teste::BancoTeste banco;
    banco.Executa(QStringLiteral(
        "insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Um');"
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, LOGOMARCA, USAR_4DECIMAIS_PECAS) values (1, 1, 'A', 'logo-a', 'S');"
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, LOGOMARCA, USAR_4DECIMAIS_PECAS) values (1, 2, 'B', null, 'N');"));
    TSQLConnection conexao;
    conexao.SetDriverName(QStringLiteral("Firebird"));
    conexao.Params() << QStringLiteral("DataBase=") + banco.Caminho() << QStringLiteral("User_Name=SYSDBA")
                     << QStringLiteral("Password=masterkey");
    const struct {
        int revenda;
        const char *logo;
        bool quatroDecimais;
    } casos[] = {{1, "logo-a", true}, {2, "", false}, {9, "", false}};
    for (const auto &c : casos) {
        TImprimeDanfe danfe(1, c.revenda, &conexao, QStringLiteral("chave"));
        EXPECT_EQ(danfe.Logotipo().toStdString(), c.logo) << c.revenda;
        EXPECT_EQ(danfe.Utiliza4DecimaisPecas(), c.quatroDecimais) << c.revenda;
        EXPECT_TRUE(danfe.MarcaDagua().isEmpty());
    }
    // A database error is not caught.
    TSQLConnection semBanco;
    semBanco.SetDriverName(QStringLiteral("Firebird"));
    // The path names a file the test database folder does not hold, so opening the connection
    // fails inside the constructor.
    semBanco.Params() << QStringLiteral("DataBase=") + banco.Pasta() + QStringLiteral("/nao-existe.fdb")
                      << QStringLiteral("User_Name=SYSDBA") << QStringLiteral("Password=masterkey");
    EXPECT_THROW(TImprimeDanfe(1, 1, &semBanco, QString()), Exception);
}

} // namespace
