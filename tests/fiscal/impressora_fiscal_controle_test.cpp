/*
 * Exercises the check that a cash register's fiscal printer agrees with the enciphered control
 * file kept in the register's folder, the rebuild of that file, and the reading of the last Z
 * reduction. The fixture stores a register row pointing at a temporary folder. Helpers add printer
 * and Z-reduction rows and write or read the control file as CRLF-separated Latin-1 lines. Each
 * test seeds rows, may write a file, calls a data-module method, then checks the return value, the
 * warnings caught by the dialog recorder, and the file content before and after. The processing
 * date is fixed at 2026-03-10, which the case of a Z reduction already made today relies on.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "platform/closed/cifra.h"
#include "tests/fiscal/apoio_fiscal.h"
#include "util/datas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// MD5 code handed to the application in SetUp; a third control-file line equal to it passes the
// MD5 check, and rebuilt files are expected to carry it as plain text.
const QString kMd5 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF-resto");

// Cash register 1 of company 1, branch 2 prints on printer 5 (serial "ABC12345"): its control file is
// <folder>/Imp_2345.txt.
class ImpressoraFiscalControleTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        DefineArquivoChave(chaves.filePath(QStringLiteral("chave.key")));
        CriaArquivoChave(chaves.filePath(QStringLiteral("chave.key")));
        IniciaModulos();
        apl.SetsPbCodigoMD5(kMd5);
        apl.SetUsaPAFECF(true);
        apl.SetDataProcessamento(ToDateTime(QDate(2026, 3, 10)));
        // The register row stores Pasta(), the backslash form with a trailing backslash, and the
        // code under test finds Imp_2345.txt through it.
        banco.Executa(QStringLiteral("insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, IMPRESSORA, "
                                     "PASTA_ARQ_CRIPTOGRF_ECF) values (1, 2, 1, 5, '%1')")
                          .arg(Pasta()));
    }

    void TearDown() override
    {
        AmbienteFiscal::TearDown();
        // Clearing the key path after the base teardown leaves no later test pointing at a key
        // inside a temporary directory that is deleted with the fixture.
        DefineArquivoChave(QString());
    }

    // The folder as the register keeps it: Windows separators, trailing backslash.
    QString Pasta() const { return QDir::toNativeSeparators(pasta.path()).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('\\'); }
    // Host form of the same path, so the test opens the very file the code reaches through
    // Pasta().
    QString Arquivo() const { return pasta.filePath(QStringLiteral("Imp_2345.txt")); }

    // Adds the row of printer 5. Money goes through arg with 'f' and two decimals, so 1234.5 is
    // written as 1234.50. The defaults of 10 reductions, restart counter 2 and gross 500.25 equal
    // the ReducaoZ defaults, so printer and last Z agree unless a test changes one.
    void Impressora(double grandeTotal, int reducoesZ = 10, int cro = 2, double vendaBruta = 500.25,
                    const QString &serie = QStringLiteral("ABC12345"))
    {
        banco.Executa(QStringLiteral("insert into FAT_IMPRESSORA_FISCAL (EMPRESA, REVENDA, IMPRESSORA, NUMERO_SERIE, "
                                     "VAL_GRANDE_TOTAL_ECF, CREDUCOES_Z, NUM_CRO, VENDA_BRUTA) values (1, 2, 5, '%1', "
                                     "%2, %3, %4, %5)")
                          .arg(serie)
                          .arg(grandeTotal, 0, 'f', 2)
                          .arg(reducoesZ)
                          .arg(cro)
                          .arg(vendaBruta, 0, 'f', 2));
    }

    // Adds one Z reduction of printer 5 dated in ISO form; several rows can coexist, and the tests
    // read the latest date as the last reduction.
    void ReducaoZ(const QDate &data, int reducoesZ = 10, int cro = 2, double vendaBruta = 500.25, int coo = 77)
    {
        banco.Executa(QStringLiteral("insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, IMPRESSORA, DTA_REDUCAO, "
                                     "NUM_COO, CREDUCOES_Z, NUM_CRO, VENDA_BRUTA) values (1, 2, 5, '%1', %2, %3, %4, %5)")
                          .arg(data.toString(Qt::ISODate))
                          .arg(coo)
                          .arg(reducoesZ)
                          .arg(cro)
                          .arg(vendaBruta, 0, 'f', 2));
    }

    // WriteOnly truncates the file, and every line, the last included, ends in CRLF; an empty list
    // leaves an empty file. A failed open ends only this helper, since a gtest ASSERT returns from
    // the function it is in.
    void EscreveArquivo(const QStringList &linhas)
    {
        QFile f(Arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString &l : linhas)
            f.write(l.toLatin1() + "\r\n");
    }

    // A missing file reads as an empty list, the same as an empty file, so comparing before and
    // after also shows that no file was created.
    QStringList LeArquivo() const
    {
        QFile f(Arquivo());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        // The trailing CRLF leaves an empty last element after the split: "a\r\nb\r\n" splits into
        // a, b and "" and returns a and b, and an empty file returns nothing.
        linhas.removeLast();
        return linhas;
    }

    // All caught dialog texts joined, used only in failure messages.
    QString Avisos() const { return dialogos.Textos().join(QLatin1Char('|')); }

    QTemporaryDir pasta;
    // The key lives in its own directory, so the control-file folder holds only what the code
    // under test writes; the missing-file test checks that folder is empty.
    QTemporaryDir chaves;
};

TEST_F(ImpressoraFiscalControleTest, CheckOfTheControlFileAgainstThePrinter)
{
    const QString serie = QStringLiteral("ABC12345");
    // 1234.5 in cents is 123450, left-padded with zeros to 18 digits; the second control-file line
    // is expected to hold this value enciphered.
    const QString total = QStringLiteral("000000000000123450");
    struct Caso {
        const char *nome;
        bool comImpressora;
        double grandeTotal;
        bool comArquivo;
        QStringList linhas;       // "@S" the enciphered serial, "@T" the enciphered total
        // Adds a second Z reduction on the processing date itself.
        bool reducaoHoje;
        bool usaPaf;
        // Restart counter of the printer row. The Z row always has 2, so 3 marks a restart since
        // the last reduction, and in these cases that lets the file be rebuilt instead of
        // rejected.
        int croImpressora;
        bool esperado;
        const char *aviso;        // a part of the one warning expected; "" none
        // When true, the file must end up with exactly the enciphered serial, the enciphered total
        // and kMd5; otherwise it must be left as it was.
        bool reconstruido;
    } casos[] = {
        {"no printer row", false, 0, false, {}, false, true, 2, false, "", false},
        {"grand total zero", true, 0, true, {"@S", "@T", "x"}, false, true, 2, false,
         "Verifique se os seguintes campos estão preenchidos", false},
        {"missing file", true, 1234.5, false, {}, false, true, 2, false, "[Erro 2417] Arquivo de controle", false},
        {"all lines right", true, 1234.5, true, {"@S", "@T", "@M"}, false, true, 2, true, "", false},
        {"empty first line, counters equal", true, 1234.5, true, {"", "@T", "@M"}, false, true, 2, true, "", true},
        {"empty first line, restart counter differs", true, 1234.5, true, {"", "@T", "@M"}, false, true, 3, false,
         "[Erro 2526]", false},
        {"serial of another printer", true, 1234.5, true, {"@X", "@T", "@M"}, false, true, 2, false, "[Erro 2526]",
         false},
        {"first line not deciphered", true, 1234.5, true, {"lixo", "@T", "@M"}, false, true, 2, false, "[Erro 2526]",
         false},
        {"total differs, no restart", true, 1234.5, true, {"@S", "@U", "@M"}, false, true, 2, false, "[Erro 2420]",
         false},
        {"total differs after a restart", true, 1234.5, true, {"@S", "@U", "@M"}, false, true, 3, true, "", true},
        {"Z reduction already today", true, 1234.5, true, {"@S", "@T", "@M"}, true, true, 2, false,
         "Redução Z já foi emitida para o dia de hoje!", false},
        {"MD5 differs under the regime", true, 1234.5, true, {"@S", "@T", "outro"}, false, true, 2, false,
         "[Erro 2625] Número do MD5", false},
        {"MD5 differs without the regime", true, 1234.5, true, {"@S", "@T", "outro"}, false, false, 2, true, "", false},
        {"MD5 differs, restart allows rebuild", true, 1234.5, true, {"@S", "@T", "outro"}, false, true, 3, true, "",
         true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case starts with no printer or Z rows, no file and no dialogs, so no case sees
        // another's leftovers.
        banco.Executa(QStringLiteral("delete from FAT_IMPRESSORA_FISCAL; delete from FAT_IMP_FISCAL_REDUCAOZ;"));
        QFile::remove(Arquivo());
        dialogos.Limpa();
        apl.SetUsaPAFECF(c.usaPaf);
        if (c.comImpressora)
            Impressora(c.grandeTotal, 10, c.croImpressora);
        // The Z of 2026-03-02, with 10 reductions and restart counter 2, is always present and
        // matches the printer row except where croImpressora is 3.
        ReducaoZ(QDate(2026, 3, 2), 10, 2);
        if (c.reducaoHoje)
            ReducaoZ(QDate(2026, 3, 10), 10, 2);
        if (c.comArquivo) {
            QStringList linhas;
            // Markers become enciphered values or kMd5; any other text, such as "" or "lixo", is
            // written as it stands.
            for (const QString &l : c.linhas)
                linhas << (l == QLatin1String("@S")   ? Cript(serie)
                           : l == QLatin1String("@X") ? Cript(QStringLiteral("OUTRA999"))
                           : l == QLatin1String("@T") ? Cript(total)
                           : l == QLatin1String("@U") ? Cript(QStringLiteral("000000000000000001"))
                           : l == QLatin1String("@M") ? kMd5
                                                      : l);
            EscreveArquivo(linhas);
        }
        // Snapshot taken before the call, so the cases that must not rebuild can show the file
        // untouched or still absent.
        const QStringList antes = LeArquivo();

        EXPECT_EQ(dmFuncoesGerais->ImpressoraFiscalOK(QStringLiteral("1")), c.esperado);

        // An empty aviso demands no dialog at all; otherwise exactly one warning whose text
        // contains it.
        if (QString::fromUtf8(c.aviso).isEmpty()) {
            EXPECT_TRUE(dialogos.Registros().empty()) << Avisos().toStdString();
        } else {
            ASSERT_EQ(dialogos.Registros().size(), 1u);
            EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtWarning);
            EXPECT_TRUE(dialogos.Registros()[0].texto.contains(QString::fromUtf8(c.aviso))) << Avisos().toStdString();
        }
        const QStringList depois = LeArquivo();
        if (c.reconstruido) {
            ASSERT_EQ(depois.size(), 3);
            EXPECT_EQ(DeCript(depois[0]), serie);
            EXPECT_EQ(DeCript(depois[1]), total);
            EXPECT_EQ(depois[2], kMd5);
        } else {
            EXPECT_EQ(depois, antes);
        }
    }
}

TEST_F(ImpressoraFiscalControleTest, WarningsNameTheFileAndTheValuesCompared)
{
    Impressora(1234.5);
    ReducaoZ(QDate(2026, 3, 2));
    // The second line enciphers 1 cent instead of 123450 cents, so the grand-total comparison
    // fails with error 2420.
    EscreveArquivo({Cript(QStringLiteral("ABC12345")), Cript(QStringLiteral("000000000000000001")), kMd5});
    EXPECT_FALSE(dmFuncoesGerais->ImpressoraFiscalOK(QStringLiteral("1")));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    // The message names the file with forward slashes: the backslashes of Pasta() turned into '/'
    // followed by the file name.
    const QString nome = QString(Pasta()).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("Imp_2345.txt");
    EXPECT_EQ(dialogos.Registros()[0].texto,
              QStringLiteral("[Erro 2420] Valor da Grande Total (GT) criptografado, lido do arquivo [%1]  Valor = "
                             "[000000000000000001] \rnão é igual ao valor da venda bruta da impressora fiscal que está "
                             "sendo usada: [000000000000123450] \rConteúdo do arquivo [%1] não está de acordo \rcom as "
                             "informações da impressora fiscal que está sendo utilizada agora! \rÉ necessário ter "
                             "coerência entre as informações do arquivo [%1]  e a sua impressora fiscal.")
                  .arg(nome));
}

TEST_F(ImpressoraFiscalControleTest, LastZReductionAsTexts)
{
    QString data, z, coo, cro, venda;
    // With no Z row the server variant gives the zero date 30/12/1899 and "0" for every counter.
    dmFuncoesGeraisServer->RetornaDadosUltimaRedZKestor(QStringLiteral("5"), data, z, coo, cro, venda);
    EXPECT_EQ(data, QStringLiteral("30/12/1899"));
    EXPECT_EQ(QStringList({z, coo, cro, venda}), QStringList({"0", "0", "0", "0"}));

    ReducaoZ(QDate(2026, 2, 27), 9, 1, 100, 70);
    // Of the two rows the later date wins, and its gross 500.25 comes back with a decimal comma.
    ReducaoZ(QDate(2026, 3, 2), 10, 2, 500.25, 77);
    dmFuncoesGeraisServer->RetornaDadosUltimaRedZKestor(QStringLiteral("5"), data, z, coo, cro, venda);
    EXPECT_EQ(data, QStringLiteral("02/03/2026"));
    EXPECT_EQ(QStringList({z, coo, cro, venda}), QStringList({"10", "77", "2", "500,25"}));

    TDateTime dataCliente = 0;
    // The client variant gives the same reduction's date as a TDateTime.
    dmFuncoesGerais->RetornaDadosUltimaRedZKestor(QStringLiteral("5"), dataCliente, z, coo, cro, venda);
    EXPECT_EQ(DateOf(dataCliente), QDate(2026, 3, 2));
}

TEST_F(ImpressoraFiscalControleTest, RebuildPermission)
{
    // Without any Z reduction every counter reads 0: a restart counter above it allows rebuilding value lines.
    EXPECT_TRUE(dmFuncoesGerais->PodeRecomporArquivoEcfSC(0, 1, 0, QStringLiteral("algo"), QStringLiteral("V"),
                                                          QStringLiteral("5")));
    EXPECT_FALSE(dmFuncoesGerais->PodeRecomporArquivoEcfSC(0, 1, 0, QStringLiteral("algo"), QStringLiteral("S"),
                                                           QStringLiteral("5")));
    ReducaoZ(QDate(2026, 3, 2), 10, 2, 500.25);
    // Each row holds the Z count, restart counter, gross sale, current line content and line type.
    // A serial line ("S") is rebuilt only when all three counters equal the last Z's 10, 2 and
    // 500.25 and the line is empty; a higher restart counter alone does not allow it. A value line
    // ("V") with restart counter 3 against the stored 2 is allowed despite content "x" and gross
    // 0.
    const struct {
        int z, cro;
        double venda;
        const char *conteudo;
        const char *tipo;
        bool esperado;
    } casos[] = {
        {10, 2, 500.25, "", "S", true},   {11, 2, 500.25, "", "S", false}, {10, 2, 500.26, "", "S", false},
        {10, 2, 500.25, "x", "S", false}, {10, 3, 0, "x", "V", true},      {10, 3, 500.25, "", "S", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais->PodeRecomporArquivoEcfSC(c.z, c.cro, c.venda, QString::fromLatin1(c.conteudo),
                                                            QString::fromLatin1(c.tipo), QStringLiteral("5")),
                  c.esperado)
            << c.z << "/" << c.cro << "/" << c.venda << "/" << c.conteudo << "/" << c.tipo;
}

TEST_F(ImpressoraFiscalControleTest, RebuildKeepsAGoodSerialLineAndFurtherLines)
{
    const QString serieGuardada = Cript(QStringLiteral("ABC12345"));
    // A good serial line, a stale total, a stale MD5 and an extra fourth line.
    EscreveArquivo({serieGuardada, QStringLiteral("velho"), QStringLiteral("md5 velho"), QStringLiteral("extra")});
    dmFuncoesGerais->AtualizaVendaBrutaEcf(Pasta(), QStringLiteral("ABC12345"), 1234.5);
    const QStringList linhas = LeArquivo();
    // Only the second and third lines are replaced; the serial line and the extra line survive as
    // written.
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0], serieGuardada);
    EXPECT_EQ(DeCript(linhas[1]), QStringLiteral("000000000000123450"));
    EXPECT_EQ(linhas[2], kMd5);
    EXPECT_EQ(linhas[3], QStringLiteral("extra"));

    // An empty file gets all three lines.
    EscreveArquivo({});
    // 0.07 is 7 cents, so the total line deciphers to "000000000000000007".
    dmFuncoesGerais->AtualizaVendaBrutaEcf(Pasta(), QStringLiteral("ABC12345"), 0.07);
    const QStringList novas = LeArquivo();
    ASSERT_EQ(novas.size(), 3);
    EXPECT_EQ(DeCript(novas[0]), QStringLiteral("ABC12345"));
    EXPECT_EQ(DeCript(novas[1]), QStringLiteral("000000000000000007"));
}

TEST_F(ImpressoraFiscalControleTest, RebuildOfAMissingFileRaisesAndCreatesNothing)
{
    // The rebuild raises on a missing file and writes nothing in the folder, not even an empty
    // control file.
    EXPECT_THROW(dmFuncoesGerais->AtualizaVendaBrutaEcf(Pasta(), QStringLiteral("ABC12345"), 1), Exception);
    EXPECT_FALSE(QFile::exists(Arquivo()));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
