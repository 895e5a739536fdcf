// The real program, run as a scheduler runs it, on databases as dealerships have them: texts kept in other
// character sets than UTF8, rules of their own that refuse writes, people typing while the job runs.

#include "app/telas/frm_atualiza_dados.h"
#include "ferramentas/cenario_demo.h"
#include "ferramentas/gerador_nfe.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/linhas_nota_teste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace ombrexa;
using teste::ProgramaTeste;

namespace {

const QStringList kAutomatico{QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")};

// A demo workspace of the given number of invoices (the demo's two odd files left out), on its own embedded file or
// on a database made beforehand, and a copy of the program.
struct Area {
    explicit Area(int notas, const QString &bancoCriado = QString())
        : xml(programa.CriaAreaDemo(Dados(), notas, bancoCriado)),
          banco(bancoCriado.isEmpty() ? BancoDemo(Dados()) : bancoCriado)
    {
    }

    QString Dados() const { return area.filePath(QStringLiteral("dados")); }
    QStringList Arquivos(const QString &subpasta = QString()) const
    {
        return QDir(QDir(xml).filePath(subpasta)).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    }
    ProgramaTeste::Saida Executa() const { return programa.Executa(kAutomatico, area.path(), ChaveDemo(Dados())); }

    // An inbound invoice of the workspace's branch and period, with parts and vehicle rows at the given positions
    // (XPROD_XML empty), and its file in the folder.
    void AcrescentaNota(const TNotaDemo &nota, const QList<int> &itens, const QList<int> &veiculos = {}) const
    {
        TConexaoDemo c(banco);
        const QVariantList capa{1, 1, nota.nNF, QStringLiteral("1"), QStringLiteral("E01"), 1};
        c.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, NFE_CHAVE_ACESSO) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  capa + QVariantList{QDate(2026, 11, 10), ChaveAcessoDemo(nota)});
        const auto linhas = [&](const char *tabela, const QList<int> &ordens) {
            for (int ordem : ordens)
                c.Executa(QStringLiteral("insert into %1 (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                         "TIPO_TRANSACAO, CONTADOR, ORDEM) values (?, ?, ?, ?, ?, ?, ?)")
                              .arg(QLatin1String(tabela)),
                          capa + QVariantList{ordem});
        };
        linhas("FAT_MOVIMENTO_ITEM", itens);
        linhas("FAT_MOVIMENTO_VEICULO", veiculos);
        QFile f(QDir(xml).filePath(QStringLiteral("NFe%1.xml").arg(nota.nNF)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GeraXMLNFe(nota));
    }

    QVariant Valor(const QString &consulta) const { return TConexaoDemo(banco).Valor(consulta); }
    QString XProd(const char *tabela, int nNF, int ordem = 1) const
    {
        return Valor(QStringLiteral("select XPROD_XML from %1 where NUMERO_NOTA_FISCAL = %2 and ORDEM = %3")
                         .arg(QLatin1String(tabela))
                         .arg(nNF)
                         .arg(ordem))
            .toString();
    }

    QTemporaryDir area;
    ProgramaTeste programa;
    QString xml;
    QString banco;
};

TNotaDemo Nota(int nNF, const QStringList &descricoes)
{
    TNotaDemo n;
    n.nNF = nNF;
    n.cNF = 30000000 + nNF;
    for (int i = 0; i < descricoes.size(); ++i)
        n.itens << TItemNotaDemo{QStringLiteral("A%1").arg(i + 1), descricoes[i]};
    return n;
}

// A new embedded database made by the project's script, as the README has an administrator make one.
void CriaBancoPeloScript(const QString &banco, const QStringList &opcoes)
{
    QProcess p;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    amb.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    p.setProcessEnvironment(amb);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{QDir(teste::RaizProjeto()).filePath(QStringLiteral("scripts/cria-banco.sh"))} +
                                        opcoes + QStringList{banco});
    ASSERT_TRUE(p.waitForFinished(300000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

} // namespace

// Older dealership databases keep their texts in WIN1252 or ISO8859_1 with a Portuguese collation, the database as a
// whole or some columns: the embedded engine, named or found beside the program as an installed copy finds it, opens
// them, the task fills every row, each description reads back exactly as the note keeps it (without accents), and
// an accented one a person typed reads back as typed.
TEST(BancosDasRevendas, TextsInWin1252AndIso8859_1AreFilledAndReadBackExactly)
{
    enum class Banco { Win1252, ColunasDeUmByte };
    struct Caso {
        const char *nome;
        Banco banco;
        bool raizAoLado;
    };
    const Caso casos[] = {
        {"banco em WIN1252 feito por cria-banco.sh", Banco::Win1252, false},
        {"banco em WIN1252, o Firebird ao lado do programa", Banco::Win1252, true},
        {"XPROD_XML de peças em WIN1252 e de veículos em ISO8859_1", Banco::ColunasDeUmByte, false},
    };
    // The script's database is made once, closed, and each case that wants it takes a copy of the file.
    QTemporaryDir feitoPeloScript;
    const QString win1252 = feitoPeloScript.filePath(QStringLiteral("win1252.fdb"));
    CriaBancoPeloScript(win1252, {QStringLiteral("--charset"), QStringLiteral("WIN1252"), QStringLiteral("--collation"),
                                  QStringLiteral("WIN_PTBR")});
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir fora;
        QString banco;
        if (caso.banco == Banco::Win1252) {
            banco = fora.filePath(QStringLiteral("win1252.fdb"));
            ASSERT_TRUE(QFile::copy(win1252, banco));
        }
        Area a(3, banco);
        if (caso.banco == Banco::ColunasDeUmByte) {
            TConexaoDemo c(a.banco);
            for (const char *comando :
                 {"alter table FAT_MOVIMENTO_ITEM drop XPROD_XML",
                  "alter table FAT_MOVIMENTO_ITEM add XPROD_XML varchar(120) character set WIN1252 collate WIN_PTBR",
                  "alter table FAT_MOVIMENTO_VEICULO drop XPROD_XML",
                  "alter table FAT_MOVIMENTO_VEICULO add XPROD_XML varchar(120) character set ISO8859_1 collate PT_BR"})
                c.Executa(QString::fromLatin1(comando));
        }
        const auto conjunto = [&](const char *tabela) {
            return a.Valor(QStringLiteral("select trim(cs.RDB$CHARACTER_SET_NAME) from RDB$RELATION_FIELDS rf "
                                          "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                          "join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                                          "where rf.RDB$RELATION_NAME = '%1' and rf.RDB$FIELD_NAME = 'XPROD_XML'")
                               .arg(QLatin1String(tabela)))
                .toString();
        };
        ASSERT_EQ(conjunto("FAT_MOVIMENTO_ITEM"), QStringLiteral("WIN1252"));
        ASSERT_EQ(conjunto("FAT_MOVIMENTO_VEICULO"),
                  caso.banco == Banco::Win1252 ? QStringLiteral("WIN1252") : QStringLiteral("ISO8859_1"));
        a.AcrescentaNota(Nota(3001, {QStringLiteral("PEÇA ÁGUA"), QStringLiteral("CAMINHÃO BAÚ"), QStringLiteral("X")}),
                         {1, 3}, {2});
        const QString digitado = QStringLiteral("JÁ DIGITADA: PEÇA D'ÁGUA Nº 2 €");
        TConexaoDemo(a.banco).Executa(
            QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = ? where NUMERO_NOTA_FISCAL = 3001 and ORDEM = 3"),
            {digitado});
        if (caso.raizAoLado)
            a.programa.RaizFirebirdAoLado();

        const ProgramaTeste::Saida s = a.Executa();
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 4) << s.saida.toStdString();
        EXPECT_TRUE(a.Arquivos().isEmpty());
        EXPECT_TRUE(a.Arquivos(QStringLiteral("XMLNaoLidos")).isEmpty());
        EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 3001, 1), QStringLiteral("PECA AGUA"));
        EXPECT_EQ(a.XProd("FAT_MOVIMENTO_VEICULO", 3001, 2), QStringLiteral("CAMINHAO BAU"));
        EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 3001, 3), digitado);
        EXPECT_EQ(a.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is null")).toInt(), 0);
        EXPECT_EQ(a.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_VEICULO where XPROD_XML is null")).toInt(), 0);
    }
}

// A rule of the database that refuses the task's writes. Refusing every one (a trigger of a closed fiscal period), it
// is the database's failure: no file leaves the folder, the run ends with the status of a failed database and says
// the rule's message. Refusing one invoice while the others are written, it is that document's: only its file goes to
// "XMLNaoLidos", and the run ends well. Documents delivered again whose rows were filled before write nothing, so they
// show nothing of the database taking writes: the refused file beside them waits as it would alone.
TEST(BancosDasRevendas, ARuleThatRefusesWritesKeepsTheFilesUnlessOthersAreDone)
{
    struct Caso {
        const char *nome;
        const char *condicao; // when the trigger refuses
        int codigo;
        int lidos;
        int naoLidos;
        int naPasta;
        const char *preenchidas = nullptr; // invoices whose rows were filled before (a document delivered again)
    };
    const Caso casos[] = {
        {"toda gravação recusada", "1 = 1", kSaidaFalhaBanco, 0, 0, 3},
        {"uma nota recusada", "new.NUMERO_NOTA_FISCAL = 1002", 0, 2, 1, 0},
        {"uma nota recusada antes de notas já preenchidas", "1 = 1", kSaidaFalhaBanco, 2, 0, 1,
         "NUMERO_NOTA_FISCAL > 1001"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Area a(3);
        if (caso.preenchidas)
            for (const char *tabela : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"})
                TConexaoDemo(a.banco).Executa(QStringLiteral("update %1 set XPROD_XML = 'JA PREENCHIDA' where %2")
                                                  .arg(QLatin1String(tabela), QLatin1String(caso.preenchidas)));
        TConexaoDemo(a.banco).Executa(
            QStringLiteral("create exception E_PERIODO_FECHADO 'periodo fiscal encerrado para notas de entrada'"));
        for (const char *tabela : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"})
            TConexaoDemo(a.banco).Executa(QStringLiteral("create trigger T_PERIODO_%1 for %1 before update as "
                                                         "begin if (%2) then exception E_PERIODO_FECHADO; end")
                                              .arg(QLatin1String(tabela), QLatin1String(caso.condicao)));

        const ProgramaTeste::Saida s = a.Executa();
        EXPECT_EQ(s.codigo, caso.codigo) << s.erro.toStdString() << s.saida.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), caso.lidos) << s.saida.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLNaoLidos")).size(), caso.naoLidos) << s.saida.toStdString();
        EXPECT_EQ(a.Arquivos().size(), caso.naPasta) << s.saida.toStdString();
        EXPECT_EQ(s.saida.count(QStringLiteral("periodo fiscal encerrado para notas de entrada")),
                  caso.naPasta + caso.naoLidos + (caso.codigo == kSaidaFalhaBanco ? 1 : 0))
            << s.saida.toStdString();
        if (caso.codigo == kSaidaFalhaBanco) {
            EXPECT_EQ(s.saida.count(QStringLiteral("ficou na pasta para a próxima execução, falha do banco de dados: ")),
                      caso.naPasta)
                << s.saida.toStdString();
            EXPECT_EQ(a.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is not null and "
                                             "XPROD_XML <> 'JA PREENCHIDA'"))
                          .toInt(),
                      0);
        }
    }
}

// A person types an invoice row's description and commits it after the task read the invoice and before it writes
// that row (a trigger does it in a transaction of its own while the task writes the invoice's parts row): the text
// the person typed stays.
TEST(BancosDasRevendas, ADescriptionAPersonCommitsMeanwhileIsNeverReplaced)
{
    Area a(1);
    TConexaoDemo(a.banco).Executa(QStringLiteral(
        "create trigger T_PESSOA for FAT_MOVIMENTO_ITEM after update as begin "
        "in autonomous transaction do "
        "update FAT_MOVIMENTO_VEICULO set XPROD_XML = 'DIGITADO POR UMA PESSOA' "
        "where NUMERO_NOTA_FISCAL = new.NUMERO_NOTA_FISCAL; end"));
    a.AcrescentaNota(Nota(3002, {QStringLiteral("PASTILHA"), QStringLiteral("CAMINHAO")}), {1}, {2});

    const ProgramaTeste::Saida s = a.Executa();
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
    EXPECT_TRUE(s.saida.contains(QStringLiteral(" NF: 0000003002/OK: Atualizou XPROD_XML do XML [NFe3002.xml].")))
        << s.saida.toStdString();
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 3002, 1), QStringLiteral("PASTILHA"));
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_VEICULO", 3002, 2), QStringLiteral("DIGITADO POR UMA PESSOA"));
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 2);
}

// Documents the database refuses on their own ahead of the good ones, as a dealership's folder meets them: a closed
// fiscal period's invoices (whose access keys sort first), descriptions longer than an older schema's column. However
// many there are, the job does every good file behind them and sends the refused ones to "XMLNaoLidos" with the
// database's message, across its copies, and ends well.
TEST(BancosDasRevendas, RefusedDocumentsAtTheHeadNeverHoldBackTheJob)
{
    enum class Regra { PeriodoFechado, ColunaEstreita };
    struct Caso {
        const char *nome;
        Regra regra;
        int recusados;
        int bons;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"período fechado das notas 1001 a 1055", Regra::PeriodoFechado, 55, 65, "periodo fiscal encerrado"},
        {"descrições de 80 caracteres numa coluna de 60", Regra::ColunaEstreita, 55, 20, "string right truncation"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Area a(caso.regra == Regra::PeriodoFechado ? caso.recusados + caso.bons : 0);
        TConexaoDemo c(a.banco);
        if (caso.regra == Regra::PeriodoFechado) {
            c.Executa(QStringLiteral("create exception E_PERIODO_FECHADO 'periodo fiscal encerrado'"));
            for (const char *tabela : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"})
                c.Executa(QStringLiteral("create trigger T_PERIODO_%1 for %1 before update as begin "
                                         "if (new.NUMERO_NOTA_FISCAL <= %2) then exception E_PERIODO_FECHADO; end")
                              .arg(QLatin1String(tabela))
                              .arg(1000 + caso.recusados));
        } else {
            c.Executa(QStringLiteral("alter table FAT_MOVIMENTO_ITEM drop XPROD_XML"));
            c.Executa(QStringLiteral("alter table FAT_MOVIMENTO_ITEM add XPROD_XML varchar(60)"));
            for (int i = 1; i <= caso.recusados + caso.bons; ++i)
                a.AcrescentaNota(Nota(1000 + i, {i <= caso.recusados ? QStringLiteral("DESCRICAO LONGA %1 ").arg(i)
                                                                           .leftJustified(80, QLatin1Char('X'))
                                                                     : QStringLiteral("BOA %1").arg(i)}),
                                 {1});
        }

        const ProgramaTeste::Saida s = a.Executa();
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
        EXPECT_EQ(a.Arquivos().size(), 0) << s.saida.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLNaoLidos")).size(), caso.recusados) << s.saida.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), caso.bons) << s.saida.toStdString();
        EXPECT_EQ(s.saida.count(QLatin1String(caso.mensagem)), caso.recusados) << s.saida.toStdString();
        EXPECT_EQ(a.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is null and "
                                         "NUMERO_NOTA_FISCAL > %1")
                              .arg(1000 + caso.recusados))
                      .toInt(),
                  0);
        EXPECT_EQ(a.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is not null and "
                                         "NUMERO_NOTA_FISCAL <= %1")
                              .arg(1000 + caso.recusados))
                      .toInt(),
                  0);
    }
}

// A rule that refuses every write, over a backlog of thousands of files: the job tries them all and writes nothing,
// every file stays in the folder, and it ends with the status of a failed database, naming the rule's message once.
TEST(BancosDasRevendas, ARuleThatRefusesEveryWriteOverAGreatBacklogKeepsEveryFile)
{
    const int total = 5000;
    // One invoice's document delivered again and again: each copy finds the invoice and is refused like the first.
    Area a(1);
    // What the job does with thousands of refusals is checked, not the disk: each written through to it would take
    // minutes on a busy machine.
    teste::EscritaForcada(a.banco, false);
    const QString original = QDir(a.xml).filePath(a.Arquivos().value(0));
    for (int i = 1; i < total; ++i)
        ASSERT_TRUE(QFile::copy(original, QDir(a.xml).filePath(QStringLiteral("copia-%1.xml").arg(i, 4, 10, QLatin1Char('0')))));
    TConexaoDemo c(a.banco);
    c.Executa(QStringLiteral("create exception E_PERIODO_FECHADO 'periodo fiscal encerrado'"));
    for (const char *tabela : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"})
        c.Executa(QStringLiteral("create trigger T_PERIODO_%1 for %1 before update as begin exception "
                                 "E_PERIODO_FECHADO; end")
                      .arg(QLatin1String(tabela)));

    const ProgramaTeste::Saida s = a.Executa();
    EXPECT_EQ(s.codigo, kSaidaFalhaBanco) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos().size(), total);
    EXPECT_TRUE(a.Arquivos(QStringLiteral("XMLNaoLidos")).isEmpty());
    EXPECT_TRUE(a.Arquivos(QStringLiteral("XMLLidos")).isEmpty());
    EXPECT_EQ(s.saida.count(QStringLiteral("ficou na pasta para a próxima execução, falha do banco de dados: ")), total);
    EXPECT_EQ(s.saida.count(QStringLiteral("O banco de dados recusou a gravação de todos os XMLs desta execução")), 1);
    EXPECT_EQ(a.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is not null")).toInt(), 0);
}

// A database of character set NONE, as Delphi-era databases are, its key texts in Windows-1252 bytes (a transaction
// code "EÇ1", a series "Ú"): the rows the task finds are the rows it writes, and a file says "OK" only for them.
TEST(BancosDasRevendas, KeyTextsOfADatabaseInCharacterSetNoneFindTheirRows)
{
    QTemporaryDir fora;
    const QString banco = fora.filePath(QStringLiteral("none.fdb"));
    CriaBancoPeloScript(banco, {QStringLiteral("--charset"), QStringLiteral("NONE")});
    Area a(1, banco);
    // The bytes as a Windows-1252 program stored them, written as such: "E\xC7" "1" and "\xDA".
    const QString transacao = QStringLiteral("_none x'45C731'");
    const QString serie = QStringLiteral("_none x'DA'");
    {
        TConexaoDemo c(banco);
        c.Executa(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DESCRICAO, TIPO) values (%1, "
                                 "'COMPRA ANTIGA', 'E')")
                      .arg(transacao));
        const TNotaDemo nota = Nota(4001, {QStringLiteral("PARAFUSO"), QStringLiteral("CAMINHAO")});
        const QString capa = QStringLiteral("1, 1, %1, %2, %3, 1").arg(nota.nNF).arg(serie, transacao);
        c.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, NFE_CHAVE_ACESSO) "
                                 "values (%1, ?, ?)")
                      .arg(capa),
                  {QDate(2026, 11, 10), ChaveAcessoDemo(nota)});
        for (const auto &[tabela, ordem] : {std::pair{"FAT_MOVIMENTO_ITEM", 1}, std::pair{"FAT_MOVIMENTO_VEICULO", 2}})
            c.Executa(QStringLiteral("insert into %1 (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                     "TIPO_TRANSACAO, CONTADOR, ORDEM) values (%2, %3)")
                          .arg(QLatin1String(tabela), capa)
                          .arg(ordem));
        QFile f(QDir(a.xml).filePath(QStringLiteral("NFe4001.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GeraXMLNFe(nota));
    }
    ASSERT_EQ(a.Valor(QStringLiteral("select octet_length(TIPO_TRANSACAO) from FAT_MOVIMENTO_CAPA where "
                                     "NUMERO_NOTA_FISCAL = 4001"))
                  .toInt(),
              3);

    const ProgramaTeste::Saida s = a.Executa();
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
    EXPECT_TRUE(s.saida.contains(QStringLiteral(" NF: 0000004001/OK: Atualizou XPROD_XML do XML [NFe4001.xml].")))
        << s.saida.toStdString();
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 4001, 1), QStringLiteral("PARAFUSO"));
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_VEICULO", 4001, 2), QStringLiteral("CAMINHAO"));
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 2);
}

namespace {

using teste::kChaveLinha;
using teste::kColunasLinha;
using teste::MesmaLinha;

// The invoice-row table made a view, as compatibility views written by other tools over the years stand in for a
// table: over one table whose update trigger passes on every column but XPROD_XML (written before the column
// existed), or over two tables, the description kept in the second, whose trigger passes it on; or over the table
// LEFT JOIN an extension table that has no row until a description is written, which the trigger then enters there
// (a common way to add a column to a table another vendor owns).
enum class Visao { SemAColuna, DuasTabelas, Extensao };

void TabelaComoVisao(TConexaoDemo &c, const char *tabela, Visao visao)
{
    const QString t = QString::fromLatin1(tabela);
    const QString chave = QString::fromLatin1(kChaveLinha);
    const QString colunas = QString::fromLatin1(kColunasLinha);
    c.Executa(QStringLiteral("create table %1_BASE (%2, XPROD_XML varchar(120), primary key (%3))").arg(t, colunas, chave));
    c.Executa(QStringLiteral("insert into %1_BASE select %2, XPROD_XML from %1").arg(t, chave));
    if (visao != Visao::SemAColuna)
        c.Executa(QStringLiteral("create table %1_XML (%2, XPROD_XML varchar(120), primary key (%3))").arg(t, colunas, chave));
    if (visao == Visao::DuasTabelas)
        c.Executa(QStringLiteral("insert into %1_XML select %2, XPROD_XML from %1").arg(t, chave));
    c.Executa(QStringLiteral("drop table %1").arg(t));
    const QStringList selecionadas = teste::ChaveLinhaDe(QStringLiteral("B."));
    if (visao == Visao::SemAColuna) {
        c.Executa(QStringLiteral("create view %1 as select %2, B.XPROD_XML from %1_BASE B").arg(t, selecionadas.join(u',')));
        c.Executa(QStringLiteral("create trigger %1_ATUALIZA for %1 before update as begin update %1_BASE B set "
                                 "B.ORDEM = new.ORDEM where %2; end")
                      .arg(t, MesmaLinha("B", "old")));
    } else if (visao == Visao::Extensao) {
        const QStringList antigos = teste::ChaveLinhaDe(QStringLiteral("old."));
        c.Executa(QStringLiteral("create view %1 as select %2, X.XPROD_XML from %1_BASE B left join %1_XML X on (%3)")
                      .arg(t, selecionadas.join(u','), MesmaLinha("B", "X")));
        c.Executa(QStringLiteral("create trigger %1_ATUALIZA for %1 before update as begin update or insert into "
                                 "%1_XML (%2, XPROD_XML) values (%3, new.XPROD_XML) matching (%2); end")
                      .arg(t, chave, antigos.join(u',')));
    } else {
        c.Executa(QStringLiteral("create view %1 as select %2, X.XPROD_XML from %1_BASE B join %1_XML X on (%3)")
                      .arg(t, selecionadas.join(u','), MesmaLinha("B", "X")));
        c.Executa(QStringLiteral("create trigger %1_ATUALIZA for %1 before update as begin update %1_XML X set "
                                 "X.XPROD_XML = new.XPROD_XML where %2; end")
                      .arg(t, MesmaLinha("X", "old")));
    }
}

} // namespace

// Rules of a dealership's own database stand between the task's update and the row: a trigger that keeps the old
// value of a closed invoice instead of refusing the change, one that sets it null, one that blanks it. The database
// says a row changed, yet the row holds nothing: the file is "OK" only when its rows hold the text after the commit,
// else it stays in the folder with a line naming the row, and the files the rules leave alone are done.
TEST(EsquemasDasRevendas, AFileIsOkOnlyWhenItsRowsReadBackHoldTheText)
{
    Area a(0);
    for (int nNF : {6001, 6002, 6003, 6004})
        a.AcrescentaNota(Nota(nNF, {QStringLiteral("PASTILHA"), QStringLiteral("DISCO"), QStringLiteral("CAMINHAO")}),
                         {1, 2}, {3});
    TConexaoDemo c(a.banco);
    for (const char *tabela : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"})
        c.Executa(QStringLiteral("create trigger T_FECHADA_%1 for %1 before update as begin "
                                 "if (new.NUMERO_NOTA_FISCAL = 6001) then new.XPROD_XML = old.XPROD_XML; "
                                 "if (new.NUMERO_NOTA_FISCAL = 6002) then new.XPROD_XML = null; "
                                 "if (new.NUMERO_NOTA_FISCAL = 6003) then new.XPROD_XML = ''; end")
                      .arg(QLatin1String(tabela)));

    const ProgramaTeste::Saida s = a.Executa();
    const std::string log = s.erro.toStdString() + s.saida.toStdString();
    EXPECT_EQ(s.codigo, kSaidaArquivosMantidos) << log;
    EXPECT_EQ(a.Arquivos(), (QStringList{QStringLiteral("NFe6001.xml"), QStringLiteral("NFe6002.xml"),
                                         QStringLiteral("NFe6003.xml")}))
        << log;
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")), QStringList{QStringLiteral("NFe6004.xml")}) << log;
    for (int nNF : {6001, 6002, 6003})
        EXPECT_TRUE(s.saida.contains(
            QStringLiteral(" NF: %1/Erro: XML [NFe%2.xml] ficou na pasta para a próxima execução: o banco de dados não "
                           "gravou XPROD_XML em FAT_MOVIMENTO_ITEM ORDEM 1, 2 e FAT_MOVIMENTO_VEICULO ORDEM 3 "
                           "(estava vazia depois de confirmada a gravação).")
                .arg(nNF, 10, 10, QLatin1Char('0'))
                .arg(nNF)))
            << log;
    EXPECT_EQ(c.Valor(QStringLiteral("select (select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML > '') + "
                                     "(select count(*) from FAT_MOVIMENTO_VEICULO where XPROD_XML > '') from RDB$DATABASE"))
                  .toInt(),
              3)
        << log;
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_VEICULO", 6004, 3), QStringLiteral("CAMINHAO"));
}

// The invoice-row tables made views, as compatibility views written by other tools over the years stand in for a
// table. A view whose update trigger does not pass the column on: the database says the row changed, the row reads
// back empty, and the file stays. A view over two tables is written through the invoice's keys, and every row is
// filled.
TEST(EsquemasDasRevendas, RowsBehindViewsAreFilledOrNamedAfterTheCommit)
{
    struct Caso {
        const char *nome;
        const char *tabela;
        Visao visao;
    };
    const Caso casos[] = {
        {"visão de peças cujo gatilho não passa XPROD_XML", "FAT_MOVIMENTO_ITEM", Visao::SemAColuna},
        {"peças numa visão de duas tabelas", "FAT_MOVIMENTO_ITEM", Visao::DuasTabelas},
        {"veículos numa visão de duas tabelas", "FAT_MOVIMENTO_VEICULO", Visao::DuasTabelas},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Area a(0);
        a.AcrescentaNota(Nota(6001, {QStringLiteral("PASTILHA"), QStringLiteral("CAMINHAO"), QStringLiteral("FILTRO")}),
                         {1, 3}, {2});
        a.AcrescentaNota(Nota(6002, {QStringLiteral("CORREIA")}), {1});
        TConexaoDemo c(a.banco);
        TabelaComoVisao(c, caso.tabela, caso.visao);

        const ProgramaTeste::Saida s = a.Executa();
        const std::string log = s.erro.toStdString() + s.saida.toStdString();
        const int preenchidas =
            c.Valor(QStringLiteral("select (select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML > '') + "
                                   "(select count(*) from FAT_MOVIMENTO_VEICULO where XPROD_XML > '') from RDB$DATABASE"))
                .toInt();
        if (caso.visao == Visao::DuasTabelas) {
            EXPECT_EQ(s.codigo, 0) << log;
            EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 2) << log;
            EXPECT_EQ(preenchidas, 4) << log;
            EXPECT_EQ(a.XProd("FAT_MOVIMENTO_VEICULO", 6001, 2), QStringLiteral("CAMINHAO"));
            EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 6001, 3), QStringLiteral("FILTRO"));
            continue;
        }
        EXPECT_EQ(s.codigo, kSaidaArquivosMantidos) << log;
        EXPECT_EQ(a.Arquivos().size(), 2) << log;
        EXPECT_FALSE(s.saida.contains(QStringLiteral("OK: Atualizou"))) << log;
        EXPECT_TRUE(s.saida.contains(QStringLiteral(
            " NF: 0000006002/Erro: XML [NFe6002.xml] ficou na pasta para a próxima execução: o banco de dados não "
            "gravou XPROD_XML em FAT_MOVIMENTO_ITEM ORDEM 1 (estava vazia depois de confirmada a gravação).")))
            << log;
        // The vehicle row, a table's, holds its text: it was written with the others and stays.
        EXPECT_EQ(preenchidas, 1) << log;
        EXPECT_EQ(a.XProd("FAT_MOVIMENTO_VEICULO", 6001, 2), QStringLiteral("CAMINHAO"));
    }
}

// What a document gives that no row can take is said, file by file, and the file goes where a person looks instead
// of saying "OK": a product named only in another script or in emoji (nothing of it is kept), an invoice whose rows are
// keyed apart from its header (found, but no row of it). Such an invoice's rows entered right afterwards are filled
// once its file is handed back. An accent written as a mark of its own goes as a composed one does.
TEST(EsquemasDasRevendas, WhatNoRowCanTakeIsSaidAndTheFileGoesWhereAPersonLooks)
{
    Area a(0);
    a.AcrescentaNota(Nota(7001, {QStringLiteral("PARAFUSO"), QStringLiteral("🔧🔩"), QStringLiteral("螺丝 болт")}),
                     {1, 2}, {3});
    a.AcrescentaNota(Nota(7002, {QStringLiteral("CAFE\u0301 MOTOR"), QStringLiteral("PEC\u0327A")}), {1, 2});
    // The rows of 7003 carry another series than its header.
    a.AcrescentaNota(Nota(7003, {QStringLiteral("JUNTA")}), {});
    TConexaoDemo(a.banco).Executa(QStringLiteral(
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM) values (1, 1, 7003, '01', 'E01', 1, 1)"));

    ProgramaTeste::Saida s = a.Executa();
    std::string log = s.erro.toStdString() + s.saida.toStdString();
    EXPECT_EQ(s.codigo, 0) << log;
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")), QStringList{QStringLiteral("NFe7002.xml")}) << log;
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLNaoLidos")),
              (QStringList{QStringLiteral("NFe7001.xml"), QStringLiteral("NFe7003.xml")}))
        << log;
    EXPECT_TRUE(s.saida.contains(QStringLiteral(
        " NF: 0000007001/Erro: XML [NFe7001.xml]: XPROD_XML não foi preenchido em FAT_MOVIMENTO_ITEM ORDEM 2, "
        "FAT_MOVIMENTO_VEICULO ORDEM 3: a descrição do produto no XML está vazia ou não tem letra, dígito ou pontuação "
        "que possa ser gravada; as outras linhas da nota foram gravadas.")))
        << log;
    EXPECT_TRUE(s.saida.contains(QStringLiteral(
        " NF: 0000007003/Erro: XML [NFe7003.xml]: a nota de entrada foi encontrada, mas nenhuma linha dela em "
        "FAT_MOVIMENTO_ITEM ou FAT_MOVIMENTO_VEICULO")))
        << log;
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 7001, 1), QStringLiteral("PARAFUSO"));
    EXPECT_TRUE(a.Valor(QStringLiteral("select XPROD_XML from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 7001 "
                                       "and ORDEM = 2"))
                    .isNull());
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 7002, 1), QStringLiteral("CAFE MOTOR"));
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 7002, 2), QStringLiteral("PECA"));
    EXPECT_TRUE(a.Valor(QStringLiteral("select XPROD_XML from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 7003"))
                    .isNull());

    // The row keyed as its header is, and the file handed back: it is filled.
    TConexaoDemo(a.banco).Executa(
        QStringLiteral("update FAT_MOVIMENTO_ITEM set SERIE_NOTA_FISCAL = '1' where NUMERO_NOTA_FISCAL = 7003"));
    ASSERT_TRUE(QFile::rename(QDir(a.xml).filePath(QStringLiteral("XMLNaoLidos/NFe7003.xml")),
                              QDir(a.xml).filePath(QStringLiteral("NFe7003.xml"))));
    s = a.Executa();
    log = s.erro.toStdString() + s.saida.toStdString();
    EXPECT_EQ(s.codigo, 0) << log;
    EXPECT_TRUE(s.saida.contains(QStringLiteral(" NF: 0000007003/OK: Atualizou XPROD_XML do XML [NFe7003.xml]."))) << log;
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 7003, 1), QStringLiteral("JUNTA"));
}

// What a file's line says is what the rows hold once the work is committed, on the real program over a dealership's
// own rules: rows numbered otherwise than the document's products are named and the file goes where a person looks; a
// rule run at commit that empties a closed invoice's rows keeps its file with the rows named; rows whose write enters
// them in an extension table under a view (a new row key) are found again and the file is done.
TEST(EsquemasDasRevendas, EachFilesLineSaysWhatItsRowsHoldAfterTheCommit)
{
    Area a(0);
    a.AcrescentaNota(Nota(8001, {QStringLiteral("PASTILHA"), QStringLiteral("FILTRO")}), {101, 102});
    a.AcrescentaNota(Nota(8002, {QStringLiteral("CORREIA")}), {1});
    a.AcrescentaNota(Nota(8003, {QStringLiteral("VELA"), QStringLiteral("BOBINA")}), {1, 2});
    TConexaoDemo c(a.banco);
    TabelaComoVisao(c, "FAT_MOVIMENTO_ITEM", Visao::Extensao);
    c.Executa(QStringLiteral("create trigger T_NOTAS_FECHADAS on transaction commit as begin update FAT_MOVIMENTO_ITEM "
                             "set XPROD_XML = null where NUMERO_NOTA_FISCAL = 8002 and XPROD_XML is not null; end"));

    const ProgramaTeste::Saida s = a.Executa();
    const std::string log = s.erro.toStdString() + s.saida.toStdString();
    EXPECT_EQ(s.codigo, kSaidaArquivosMantidos) << log;
    EXPECT_EQ(a.Arquivos(), QStringList{QStringLiteral("NFe8002.xml")}) << log;
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLNaoLidos")), QStringList{QStringLiteral("NFe8001.xml")}) << log;
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")), QStringList{QStringLiteral("NFe8003.xml")}) << log;
    EXPECT_TRUE(s.saida.contains(QStringLiteral(
        " NF: 0000008001/Erro: XML [NFe8001.xml]: XPROD_XML não foi preenchido em FAT_MOVIMENTO_ITEM ORDEM 101, "
        "FAT_MOVIMENTO_ITEM ORDEM 102: a ORDEM da linha não é a de nenhum produto do XML, que tem 2 produto(s).")))
        << log;
    EXPECT_TRUE(s.saida.contains(QStringLiteral(
        " NF: 0000008002/Erro: XML [NFe8002.xml] ficou na pasta para a próxima execução: o banco de dados não gravou "
        "XPROD_XML em FAT_MOVIMENTO_ITEM ORDEM 1 (estava vazia depois de confirmada a gravação).")))
        << log;
    EXPECT_TRUE(s.saida.contains(QStringLiteral(" NF: 0000008003/OK: Atualizou XPROD_XML do XML [NFe8003.xml]."))) << log;
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 8003, 1), QStringLiteral("VELA"));
    EXPECT_EQ(a.XProd("FAT_MOVIMENTO_ITEM", 8003, 2), QStringLiteral("BOBINA"));
    EXPECT_TRUE(a.Valor(QStringLiteral("select XPROD_XML from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 8002"))
                    .isNull());
    EXPECT_EQ(a.Valor(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 8001 and "
                                     "XPROD_XML is null"))
                  .toInt(),
              2);
}
