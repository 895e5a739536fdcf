#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ombrexa {

// A demo workspace for the update task: an embedded Firebird database with the schema, one company and branch,
// the user DEMO, an inbound transaction type, inbound invoices with parts and vehicle rows whose XPROD_XML is
// empty, the task's saved filter values (folder, November 2026, branch 1), and a folder of NF-e files that match
// those invoices, plus one that matches nothing and one broken file.
struct TCenarioDemo {
    QString pasta;          // the workspace (created anew)
    QString raizProjeto;    // where db/firebird/*.sql are
    QString pastaPrograma;  // where "kestor.ini" goes (the executable's folder)
    int notas = 6;          // matching invoices
    int itensMinimo = 2;
    int itensMaximo = 6;
    // The database as conexao.dat names it; empty for the embedded file in the workspace. A server database
    // ("host:path", "host/port:path") is created by the given user, who must be allowed to create databases.
    QString dataBase;
    // The database named by dataBase already exists with the schema applied (scripts/cria-banco.sh made it, in the
    // character set it was given): only the rows go in.
    bool bancoCriado = false;
    QString usuarioBanco = QStringLiteral("SYSDBA");
    QString senhaBanco = QStringLiteral("masterkey");
};

// A connection of the tools' own to a demo database, apart from the program's; statements take bound values.
// Failures raise EDatabaseError with the driver's text.
class TConexaoDemo {
public:
    explicit TConexaoDemo(const QString &banco, const QString &usuario = QStringLiteral("SYSDBA"),
                          const QString &senha = QStringLiteral("masterkey"));
    ~TConexaoDemo();
    TConexaoDemo(const TConexaoDemo &) = delete;
    TConexaoDemo &operator=(const TConexaoDemo &) = delete;
    QSqlDatabase Banco() const;
    void Executa(const QString &sql, const QVariantList &valores = {});
    // The first column of the first row (invalid QVariant when no row).
    QVariant Valor(const QString &sql);

private:
    QString m_nome;
};

// Creates the workspace; raises Exception with a Portuguese text on failure. Answers the folder of the XML files.
QString CriaCenarioDemo(const TCenarioDemo &cenario);

// One line per figure: files in each folder and invoice rows with XPROD_XML filled.
QStringList ResumoDemo(const QString &pasta);

// The folder of the XML files of a workspace.
QString PastaXMLDemo(const QString &pasta);
QString BancoDemo(const QString &pasta);
// The database of a scenario: its dataBase, or the embedded file of its workspace.
QString BancoDemo(const TCenarioDemo &cenario);
QString ChaveDemo(const QString &pasta);

} // namespace ombrexa
