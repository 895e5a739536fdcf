/*
 * SetUp runs in a fixed order. It moves into the temporary folder, points the key file at
 * chave.key there and creates it, then builds and registers the application and gives it the test
 * database path. Next it builds and opens the connection module, hands the application a query
 * object on that connection's Qt name, and only then inserts the fixture rows. TearDown releases
 * the module before the application, clears the key file path and restores the old folder before
 * the temporary folder is deleted.
 */
#pragma once

// A logged-off program on a fresh embedded database: settings object, connection module (dmConexao) opened on the
// database, a password key file, a dialog recorder, and the current folder moved to a temporary one (where
// "logkestor.txt" is written). The fixture rows describe company 1 with branches 1.1 and 1.2 and a few users;
// header-only, for test folders that link the application libraries.

#include "app/aplicacao.h"
#include "app/consulta_banco.h"
#include "app/dm_conexao.h"
#include "platform/closed/cifra.h"
#include "platform/core/dialogos.h"
#include "platform/core/programa.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"
#include "util/cp1252.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "tests/support/impressao_qt.h"

namespace ombrexa::teste {

class AmbienteLogin : public ::testing::Test {
protected:
    // The default is the embedded engine; a derived fixture may pass another MotorBanco, which
    // goes straight to BancoTeste.
    explicit AmbienteLogin(MotorBanco motor = MotorBanco::Embutido) : banco(motor) {}

    void SetUp() override
    {
        // Saved so TearDown can restore it; while the temporary folder is current, relative files
        // such as logkestor.txt are written inside it.
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        DefineArquivoChave(pasta.filePath(QStringLiteral("chave.key")));
        CriaArquivoChave(pasta.filePath(QStringLiteral("chave.key")));
        // The application is registered and given its database settings before the connection
        // module is created from it.
        apl = std::make_unique<TAplicacao>();
        DefineAplicacao(apl.get());
        apl->SetBancoDados(QStringLiteral("INTERBASE"));
        apl->SetDataBase(banco.Caminho());
        apl->SetIP(QStringLiteral("10.0.0.5"));
        dm = std::make_unique<TdmConexao>(apl.get());
        dm->AtribuiConexao();
        dm->SQLConnection->Open();
        // Must follow Open, because the query object is bound by the Qt connection name of the
        // opened connection.
        consulta = std::make_unique<ConsultaBancoQt>(dm->SQLConnection->NomeConexaoQt());
        apl->SetConsultaBanco(consulta.get());
        // The fixture rows are written through banco's own connection, not through the
        // application.
        CriaCadastro();
    }

    // dm is reset before apl because dm was constructed with a pointer to apl.
    void TearDown() override
    {
        dm.reset();
        apl.reset();
        DefineArquivoChave(QString());
        QDir::setCurrent(pastaAnterior);
    }

    // The first day of the month that many months from now.
    static QDate Mes(int deslocamento) { return QDate::currentDate().addMonths(deslocamento).addDays(1 - QDate::currentDate().addMonths(deslocamento).day()); }

    // A user row; the password goes in stored form.
    void Usuario(int codigo, const QString &login, const QString &senha, const QString &extras = QString(),
                 const QString &valores = QString())
    {
        QSqlQuery q(banco.Conexao());
        // extras and valores are pasted right after GRUPO and after 0, so each must start with a
        // comma, e.g. ", EMAIL" and ", 'a@b'". When both are empty, the eight columns are filled
        // with ATIVO 'S', BLOQUEADO 'N', STATUS 'A' and GRUPO 0.
        q.prepare(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, NOME, SENHA, ATIVO, BLOQUEADO, STATUS, GRUPO%1) "
                                 "values (?, ?, ?, ?, 'S', 'N', 'A', 0%2)")
                      .arg(extras, valores));
        q.addBindValue(codigo);
        q.addBindValue(login);
        q.addBindValue(QStringLiteral("Nome ") + login);
        q.addBindValue(DLL_Cript(senha));
        // ASSERT_TRUE in a void helper only returns from Usuario, so the calling test keeps
        // running after a failed insert.
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    void CriaCadastro()
    {
        // Branch 1 sets TIPO_MARCA and CRITERIO_SEGURANCA_SENHA 0, while branch 2 leaves both
        // unset and uses its trade name in the footer.
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('1', 'S');"
            "insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Empresa');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, USA_NOME_FANTASIA_RODAPE, MARCA, "
            "TIPO_MARCA, CRITERIO_SEGURANCA_SENHA) values (1, 1, 'Matriz Ltda', 'Matriz', 'N', 'VW', 'A', 0);"
            "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, USA_NOME_FANTASIA_RODAPE, MARCA) "
            "values (1, 2, 'Filial Ltda', 'Filial', 'S', 'LX');"));
        // The processing month may be the server's: closed last month.
        for (int revenda : {1, 2}) {
            // Each branch gets a closing date on the first day of the previous month, as computed
            // by Mes(-1).
            QSqlQuery q(banco.Conexao());
            q.prepare(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, ?, ?)"));
            q.addBindValue(revenda);
            q.addBindValue(Mes(-1));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        Usuario(10, QStringLiteral("JOAO"), QStringLiteral("SENHA1"));
        Usuario(11, QStringLiteral("INATIVO"), QStringLiteral("X"));
        // Usuario always inserts active and unblocked users, so user 11 is turned inactive and
        // blocked by this update, and user 12 only blocked by the next one.
        banco.Executa(QStringLiteral("update GER_USUARIO set ATIVO = 'N', BLOQUEADO = 'S' where USUARIO = 11"));
        Usuario(12, QStringLiteral("BLOQ"), QStringLiteral("X"));
        banco.Executa(QStringLiteral("update GER_USUARIO set BLOQUEADO = 'S' where USUARIO = 12"));
        Usuario(13, QStringLiteral("SEMREV"), QStringLiteral("SENHA3"));
        Usuario(14, QStringLiteral("MISTA"), QStringLiteral("Senha4"));
        Usuario(15, QStringLiteral("UNICO"), QStringLiteral("SENHA5"));
        // User 10 defaults to branch 1.1 with cash register 3 and printer 4. User 13 is linked
        // only to branch 1.2 and not as default, user 14 has a mixed-case password, and user 15 is
        // the only one with single session.
        banco.Executa(QStringLiteral(
            "update GER_USUARIO set UTILIZAR_SESSAO_UNICA = 'S' where USUARIO = 15;"
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (10, 1, 1, 3, 4, 'S');"
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (11, 1, 1, 0, 0, 'S');"
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (12, 1, 1, 0, 0, 'S');"
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (13, 1, 2, 0, 0, 'N');"
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (14, 1, 1, 0, 0, 'S');"
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (15, 1, 1, 0, 0, 'S');"));
    }

    // The entries of "logkestor.txt" (without their time stamps), empty when the file is missing. An entry may
    // span lines; each starts with "[dd/mm/yyyy] [HH:mm:ss] : ".
    QStringList LinhasLogKestor() const
    {
        const QString caminho = pasta.filePath(QStringLiteral("logkestor.txt"));
        QStringList entradas;
        if (!QFile::exists(caminho))
            return entradas;
        static const QRegularExpression inicio(QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4}\\] \\[\\d\\d:\\d\\d:\\d\\d\\] : "));
        // Lines before the first stamped line are dropped, because there is no entry to append
        // them to. A stamped line followed by an unstamped one gives one entry with both parts
        // joined by "\r\n".
        for (const QString &linha : LeLinhasArquivoTexto(caminho)) {
            const QRegularExpressionMatch m = inicio.match(linha);
            if (m.hasMatch())
                entradas << linha.mid(m.capturedLength());
            else if (!entradas.isEmpty())
                entradas.last() += QStringLiteral("\r\n") + linha;
        }
        return entradas;
    }

    // Declared first, so it is destroyed after every other member.
    QTemporaryDir pasta;
    QString pastaAnterior;
    BancoTeste banco;
    std::unique_ptr<TAplicacao> apl;
    std::unique_ptr<TdmConexao> dm;
    std::unique_ptr<ConsultaBancoQt> consulta;
    GravadorDialogos dialogos;
};

} // namespace ombrexa::teste
