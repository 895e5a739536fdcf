/*
 * Checks that rental invoices (FAT_MOVIMENTO_CAPA rows with TIPO_TRANSACAO 'LOC') agree with the
 * billed movements of their contracts. The tests seed invoices and movements, choose the branch's
 * method in LOC_PARAMETRO and run ConsisteMovimentosLocacoes with a callback that collects
 * warnings. They then check which invoices are listed and how the report table is laid out and
 * cut. They also check when the report is stored in GER_MENSAGEM, with which SITUACAO, and whether
 * it replaces an earlier one.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "docservices/operations/consiste_locacoes.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"

#include <QSqlQuery>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Subject of every stored report; earlier reports seeded by MensagemAnterior use it too, so
// replacement can be observed.
const QString kAssunto = QStringLiteral("[INCONSISTÊNCIAS MOVIMENTAÇÕES LOCAÇÕES]");

class ConsisteLocacoesTest : public AmbienteModulos {
protected:
    // Launch types of branch 2: type 1 is a billed credit, 2 a billed debit and 3 is not billed;
    // the expected sums in the tests depend on these three.
    QString LinhasIniciais() const override
    {
        return QStringLiteral(
            "insert into LOC_TIPO_LANCAMENTO (EMPRESA, REVENDA, TIPO_LANCAMENTO, FATURAR, NATUREZA) values (1, 2, 1, 'S', 'C');"
            "insert into LOC_TIPO_LANCAMENTO (EMPRESA, REVENDA, TIPO_LANCAMENTO, FATURAR, NATUREZA) values (1, 2, 2, 'S', 'D');"
            "insert into LOC_TIPO_LANCAMENTO (EMPRESA, REVENDA, TIPO_LANCAMENTO, FATURAR, NATUREZA) values (1, 2, 3, 'N', 'C');");
    }

    // All invoices are branch 2, series '1', transaction 'LOC', counter 1, status 'F'; modality
    // "O" by default, and the first test shows that a "V" invoice is never listed.
    void Nota(int numero, double total, const char *modalidade = "O")
    {
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, TOT_NOTA_FISCAL, MODALIDADE, STATUS) "
                                 "values (1, 2, ?, '1', 'LOC', 1, ?, ?, 'F')"));
        q.addBindValue(numero);
        q.addBindValue(total);
        q.addBindValue(QString::fromLatin1(modalidade));
        ASSERT_TRUE(q.exec());
    }

    void Movimento(int numero, int tipo, double valor)
    {
        // Static, so MOVIMENTO keeps growing across calls and across tests in the process and
        // never repeats within contract 1.
        static int sequencia = 0;
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into LOC_CONTRATO_MOVIMENTO (EMPRESA, REVENDA, CONTRATO, MOVIMENTO, "
                                 "TIPO_LANCAMENTO, VAL_LANCAMENTO, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                 "TIPO_TRANSACAO, CONTADOR) values (1, 2, 1, ?, ?, ?, ?, '1', 'LOC', 1)"));
        q.addBindValue(++sequencia);
        q.addBindValue(tipo);
        q.addBindValue(valor);
        q.addBindValue(numero);
        ASSERT_TRUE(q.exec());
    }

    void Metodo(const char *metodo)
    {
        // The table is emptied first, so repeated calls in a loop leave at most one parameter row.
        banco.Executa(QStringLiteral("delete from LOC_PARAMETRO"));
        if (!metodo)
            return;
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into LOC_PARAMETRO (EMPRESA, REVENDA, METODO_CONSISTE_MOV) values (1, 2, ?)"));
        // An empty string stores a null QString value, unlike nullptr, which leaves no row at all.
        q.addBindValue(*metodo ? QVariant(QString::fromLatin1(metodo)) : QVariant(QMetaType(QMetaType::QString)));
        ASSERT_TRUE(q.exec());
    }

    // An earlier unread report (text 'antiga', status 'N') under the same subject, at the given
    // ISO time.
    void MensagemAnterior(const QString &quando)
    {
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, "
                                 "MENSAGEM, SITUACAO) values (?, 7, 0, ?, 'antiga', 'N')"));
        q.addBindValue(QDateTime::fromString(quando, Qt::ISODate));
        q.addBindValue(kAssunto);
        ASSERT_TRUE(q.exec());
    }

    // Runs the check with a callback of the test's own; answers the warnings sent.
    QStringList Consiste()
    {
        QStringList avisos;
        // Each message's argument is kept as its string form; the callback answers an empty
        // object.
        TMessageCallback cb([&avisos](const IJsonObject &arg) {
            avisos << arg->AsString();
            return IJsonObject();
        });
        dmFuncoesGeraisServer->ConsisteMovimentosLocacoes(&cb);
        return avisos;
    }

    // The newly stored report: the seeded earlier ones are all 'antiga'.
    QString TextoGuardado() { return banco.Valor(QStringLiteral("select MENSAGEM from GER_MENSAGEM where MENSAGEM <> 'antiga'")).toString(); }
};

TEST_F(ConsisteLocacoesTest, ListsInvoicesWhoseTotalDiffersFromTheBilledMovements)
{
    // Traced: 102 sums to -200 against 100, 103 has no movement against -1, and 105 has only an
    // unbilled movement, so 0 against 10. 100 (200-50=150) and 101 (unbilled 70 ignored) agree,
    // and 106 is not of the rental modality.
    Nota(100, 150); // credit 200, debit 50: agrees
    Movimento(100, 1, 200);
    Movimento(100, 2, 50);
    Nota(101, 200); // a movement that is not billed does not count
    Movimento(101, 1, 200);
    Movimento(101, 3, 70);
    Nota(102, 100); // a debit subtracts: -200
    Movimento(102, 2, 200);
    Nota(103, -1); // no movement at all, whatever its total
    Nota(105, 10); // only unbilled movements
    Movimento(105, 3, 10);
    Nota(106, 0, "V"); // not a rental invoice
    QStringList numeros;
    // The third column of each row is the invoice number.
    for (const QStringList &linha : NotasLocacaoInconsistentes(1, 2))
        numeros << linha.value(2);
    numeros.sort();
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("105")}));
}

TEST_F(ConsisteLocacoesTest, BranchMethodDecidesStorageStateAndWarning)
{
    Nota(102, 100);
    // "D", null, no row and an unknown "X" store nothing and stay silent; "A" stores as read ("L")
    // and warns, "E" stores as read silently, "L" stores unread ("N") and warns, "N" stores unread
    // silently.
    const struct {
        const char *metodo; // nullptr: no parameter row; "": a null value
        bool guarda;
        const char *situacao;
        bool avisa;
    } casos[] = {
        {"D", false, "", false}, {"", false, "", false}, {nullptr, false, "", false}, {"X", false, "", false},
        {"A", true, "L", true},  {"E", true, "L", false}, {"L", true, "N", true},     {"N", true, "N", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.metodo ? c.metodo : "sem linha");
        // Emptied each round so the count reflects only this case's run.
        banco.Executa(QStringLiteral("delete from GER_MENSAGEM"));
        Metodo(c.metodo);
        const QStringList avisos = Consiste();
        ASSERT_EQ(banco.Conta(QStringLiteral("GER_MENSAGEM")), c.guarda ? 1 : 0);
        if (c.guarda) {
            EXPECT_EQ(banco.Valor(QStringLiteral("select SITUACAO from GER_MENSAGEM")).toString().trimmed(),
                      QString::fromLatin1(c.situacao));
            EXPECT_EQ(banco.Valor(QStringLiteral("select ASSUNTO from GER_MENSAGEM")).toString(), kAssunto);
            EXPECT_EQ(banco.Valor(QStringLiteral("select USUARIO_ORIGEM || '-' || USUARIO_DESTINO from GER_MENSAGEM"))
                          .toString(),
                      QStringLiteral("7-0"));
        }
        EXPECT_EQ(avisos, c.avisa ? QStringList{QStringLiteral(
                                        "mtWarning#$#Encontrada inconsistências nas referências das Notas Fisicais "
                                        "de locações com as movimentações dos contratos.")}
                                  : QStringList());
    }
}

TEST_F(ConsisteLocacoesTest, NothingStoredWhenEveryInvoiceAgrees)
{
    Nota(100, 200);
    Movimento(100, 1, 200);
    Metodo("A");
    EXPECT_TRUE(Consiste().isEmpty());
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENSAGEM")), 0);
}

TEST_F(ConsisteLocacoesTest, ReportIsCutAfter1956Characters)
{
    Metodo("N");
    // Each invoice of total 5 has no movement, so all 28 are listed. The whole table comes to 1936
    // characters, its last border without a line break.
    for (int n = 1; n <= 28; ++n)
        Nota(1000 + n, 5);
    Consiste();
    const QString inteiro = TextoGuardado();
    EXPECT_EQ(inteiro.size(), 1936);
    EXPECT_TRUE(inteiro.startsWith(QStringLiteral("+------+------+--------------+-------+--------+-------+\r\n"
                                                  "|Inconsistências de movimentações de locações         |\r\n")));
    EXPECT_TRUE(inteiro.contains(QStringLiteral("| 1    | 2    | 1001         | 1     | LOC    | 1     |\r\n")));
    EXPECT_TRUE(inteiro.endsWith(QStringLiteral("|\r\n+------+------+--------------+-------+--------+-------+")));

    // Each line is 55 characters plus CRLF, so a 29th row adds 57 and brings the table to 1993.
    // That passes 1956, so the stored text keeps the first 1956 characters and gets the notice
    // appended, still within 2000.
    Nota(1029, 5);
    Consiste();
    const QString cortado = TextoGuardado();
    const QString aviso = QStringLiteral("\r\nResultado maior que o tamanho permitido...");
    EXPECT_EQ(cortado.size(), 1956 + aviso.size());
    EXPECT_TRUE(cortado.endsWith(aviso));
    EXPECT_LE(cortado.size(), 2000);
}

TEST_F(ConsisteLocacoesTest, ColumnsAreCutToTheirWidth)
{
    const QString tabela = TabelaInconsistenciasLocacao(
        {{QStringLiteral("12345"), QStringLiteral("2"), QStringLiteral("1234567890123"), QStringLiteral("SERIE1"),
          QStringLiteral("TRANSACAO"), QStringLiteral("1234567")}});
    // Every field is cut to its column width: 4, 4, 12, 5, 6 and 5 characters.
    EXPECT_TRUE(tabela.contains(QStringLiteral("| 1234 | 2    | 123456789012 | SERIE | TRANSA | 12345 |\r\n")));
    // With no rows there is no frame either.
    EXPECT_TRUE(TabelaInconsistenciasLocacao({}).isEmpty());
}

TEST_F(ConsisteLocacoesTest, OneEarlierReportIsReplacedTwoAreKept)
{
    // With method "L" the report is stored, so the earlier one can be replaced.
    Nota(102, 100);
    Metodo("L");
    MensagemAnterior(QStringLiteral("2020-01-01T10:00:00"));
    Consiste();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENSAGEM")), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENSAGEM"), QStringLiteral("MENSAGEM = 'antiga'")), 0);

    banco.Executa(QStringLiteral("delete from GER_MENSAGEM"));
    MensagemAnterior(QStringLiteral("2020-01-01T10:00:00"));
    // With two earlier reports of the subject, neither is removed and the new one is added: three
    // rows.
    MensagemAnterior(QStringLiteral("2020-01-02T10:00:00"));
    Consiste();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENSAGEM")), 3);
}

TEST_F(ConsisteLocacoesTest, FailedInsertKeepsTheEarlierReport)
{
    Nota(102, 100);
    Metodo("E");
    MensagemAnterior(QStringLiteral("2020-01-01T10:00:00"));
    // A report stored as read ("L") is refused from now on.
    banco.Executa(QStringLiteral("alter table GER_MENSAGEM add constraint CK_TESTE_LIDA check (SITUACAO <> 'L')"));
    // The failure reaches the caller as an Exception, and the earlier report is still present
    // afterwards.
    EXPECT_THROW(Consiste(), Exception);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENSAGEM"), QStringLiteral("MENSAGEM = 'antiga'")), 1);
}

TEST_F(ConsisteLocacoesTest, ClientForwarderUsesTheModuleCallback)
{
    Nota(102, 100);
    Metodo("E");
    // Called with no callback of the test's; with method "E" the report is stored silently all the
    // same.
    dmFuncoesGerais->ConsisteMovimentosLocacoes();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENSAGEM")), 1);
}

} // namespace
