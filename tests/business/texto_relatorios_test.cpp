/*
 * Checks the plain-text exports of TdmRelatoriosKestor and TdmFuncoesGerais against stored
 * expected files, plus a few static helpers of both modules. The fixture builds a master dataset
 * of three customers and a detail dataset that carrega refills with the current customer's items,
 * so each export walks the master and calls the loader for each row. CamposTabelaMaster and
 * CamposTabelaDetalhe hold quoted, comma-separated name lists that pick the columns to write. The
 * target file comes from sPvNomeDiretorio or CaminhoeNomeArquivo, or else from the export folder
 * plus a name built from the processing date and user code. Messages are recorded by dialogos and
 * read back through UltimoTexto.
 */
#include "business/texto_relatorios.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_relatorios_kestor.h"
#include "data/vinculo_modulos.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"
#include "util/cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Returns the marker "<sem arquivo>" for a missing file, so a missing file cannot match an
// expected empty QByteArray.
QByteArray Le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

QByteArray Golden(const char *nome)
{
    return Le(teste::Fixture(QStringLiteral("tests/business/fixtures/texto_relatorios/") + QLatin1String(nome)));
}

struct ItemDetalhe {
    int cliente;
    const char *item;
    int qtd;
};

// Customer 10 has two items, one with a semicolon in its name; customer 20 has one item and
// customer 30 has none.
const ItemDetalhe kItens[] = {{10, "Filtro", 2}, {10, "Óleo;5W30", 1}, {20, "Vela", 4}};

// A report of three customers (the last without items) and a detail loader that refills the item rows of the
// current customer, as a report screen does.
class ExportacaoTexto : public teste::AmbienteModulos {
protected:
    void SetUp() override
    {
        AmbienteModulos::SetUp();
        rel = dmRelatoriosKestor;
        fg = dmFuncoesGerais;
        ASSERT_NE(rel, nullptr);
        ASSERT_NE(fg, nullptr);
        ASSERT_TRUE(pasta.isValid());
        // The date 05/03/2024 and user 77 make up the default file name 0503202477.txt that
        // NomePadrao rebuilds.
        apl.SetDataProcessamento(ToDateTime(QDate(2024, 3, 5)));
        apl.SetUsuario(77);

        master.DefineCampos({{QStringLiteral("CLIENTE"), TFieldType::ftInteger, 0},
                             {QStringLiteral("NOME"), TFieldType::ftString, 40},
                             {QStringLiteral("DES_VEICULO"), TFieldType::ftString, 60},
                             {QStringLiteral("DTA"), TFieldType::ftDate, 0},
                             {QStringLiteral("QUEBRA_GRUPO"), TFieldType::ftString, 10}});
        master.CreateDataSet();
        // The first customer's name holds the separator, and its vehicle holds a CRLF and a
        // semicolon, so the exports' handling of values shows in the output. The third customer
        // passes an invalid date, which leaves DTA null.
        Cliente(10, QStringLiteral("Peça; São"), QStringLiteral("Gol\r\n1.0;flex"), QDate(2024, 3, 5));
        Cliente(20, QStringLiteral("José"), QStringLiteral("Uno"), QDate(2024, 4, 1));
        Cliente(30, QStringLiteral("Sem itens"), QStringLiteral("Fusca"), QDate());

        detalhe.DefineCampos({{QStringLiteral("CLIENTE"), TFieldType::ftInteger, 0},
                              {QStringLiteral("ITEM"), TFieldType::ftString, 20},
                              {QStringLiteral("QTD"), TFieldType::ftInteger, 0}});
        detalhe.CreateDataSet();
        // Each call rebuilds detalhe as an empty set and appends only the items whose customer
        // matches the master's current CLIENTE. It then rewinds the set and counts the call in
        // cargas.
        carrega = [this] {
            ++cargas;
            detalhe.CreateDataSet();
            for (const ItemDetalhe &i : kItens) {
                if (i.cliente != master.FieldByName(QStringLiteral("CLIENTE"))->AsInteger())
                    continue;
                detalhe.Append();
                detalhe.Fields(0)->SetValue(i.cliente);
                detalhe.Fields(1)->SetValue(QString::fromUtf8(i.item));
                detalhe.Fields(2)->SetValue(i.qtd);
                detalhe.Post();
            }
            detalhe.First();
        };
        // Both modules get the same lists. QUEBRA_GRUPO is in neither list, so it is never
        // written.
        rel->CamposTabelaMaster = fg->CamposTabelaMaster = QStringLiteral("'CLIENTE','NOME','DES_VEICULO','DTA'");
        rel->CamposTabelaDetalhe = fg->CamposTabelaDetalhe = QStringLiteral("'ITEM','QTD'");
        rel->limpasPvNomeDiretorio();
    }

    void Cliente(int codigo, const QString &nome, const QString &veiculo, const QDate &data)
    {
        master.Append();
        master.Fields(0)->SetValue(codigo);
        master.Fields(1)->SetValue(nome);
        master.Fields(2)->SetValue(veiculo);
        if (data.isValid())
            master.Fields(3)->SetValue(data);
        master.Fields(4)->SetValue(QStringLiteral("G"));
        master.Post();
    }

    QString Arquivo(const QString &nome) const { return pasta.filePath(nome); }
    // "05032024" and "77" repeat the date and user set in SetUp.
    QString NomePadrao() const { return pasta.filePath(QStringLiteral("05032024") + QStringLiteral("77.txt")); }
    void PastaExportacao(const QString &p) { apl.SetDirArquivosExportacao(p); }
    // Gives an empty text when no dialog was recorded, so comparisons fail instead of touching an
    // empty vector.
    QString UltimoTexto() const { return dialogos.Registros().empty() ? QString() : dialogos.Registros().back().texto; }

    TdmRelatoriosKestor *rel = nullptr;
    TdmFuncoesGerais *fg = nullptr;
    QTemporaryDir pasta;
    TClientDataSet master;
    TClientDataSet detalhe;
    GetFuncaoCarregaTabelaDetalhe carrega;
    int cargas = 0;
};

// A per-row hook whose text is added after the master fields, for example "X10;" for customer 10.
const TFunWriteLn kMarcaCliente = [](TDataSet &ds) {
    return QStringLiteral("X") + ds.FieldByName(QStringLiteral("CLIENTE"))->AsString() + QLatin1Char(';');
};

// The first run leaves out customer 30, which has no items, and turns the vehicle's CRLF into a
// blank. It keeps the loader in vGetFuncaoCarregaTabelaDetalhe and leaves the master at Eof. The
// second run passes true for the fifth argument and rewrites the file, now with a line for
// customer 30.
TEST_F(ExportacaoTexto, ReportMasterAndDetailDropsCustomersWithoutItemsAndCleansTheVehicle)
{
    rel->sPvNomeDiretorio = Arquivo(QStringLiteral("k1.txt"));
    rel->GeraTextoRelatorios(master, true, &detalhe, carrega, false, kMarcaCliente);
    EXPECT_EQ(Le(Arquivo(QStringLiteral("k1.txt"))), Golden("k1.txt"));
    EXPECT_EQ(UltimoTexto(), QStringLiteral("Arquivo Texto [%1] gerado.").arg(Arquivo(QStringLiteral("k1.txt"))));
    EXPECT_TRUE(static_cast<bool>(rel->vGetFuncaoCarregaTabelaDetalhe));
    EXPECT_TRUE(master.Eof());

    // With empty details written the customer without items keeps its line, and nothing follows it.
    rel->GeraTextoRelatorios(master, true, &detalhe, carrega, true, kMarcaCliente);
    // The empty field between Fusca and X30 is the null DTA.
    EXPECT_TRUE(Le(Arquivo(QStringLiteral("k1.txt"))).endsWith(";Vela;4\r\n30;Sem itens;Fusca;;X30;\r\n"));
}

// With no file name set, the export goes to NomePadrao and stores that path in sPvNomeDiretorio.
// The second run, with the flags swapped, adds the rows to the same file without repeating the
// header and shows no dialog.
TEST_F(ExportacaoTexto, ReportMasterOnlyExportCanAppendWithoutHeaderOrMessage)
{
    PastaExportacao(pasta.path() + QLatin1Char('/'));
    rel->GeraTextoRelatorios(master, false, TFunWriteLn(), false, true);
    EXPECT_EQ(Le(NomePadrao()), Golden("k2.txt"));
    EXPECT_EQ(rel->sPvNomeDiretorio, NomePadrao());
    EXPECT_EQ(UltimoTexto(), QStringLiteral("Arquivo Texto [%1] gerado.").arg(NomePadrao()));

    dialogos.Limpa();
    rel->GeraTextoRelatorios(master, false, TFunWriteLn(), true, false);
    const QByteArray golden = Golden("k2.txt");
    // golden.mid from just after the first CRLF is the body without its header line, so the file
    // must read as the first export followed by its rows again.
    EXPECT_EQ(Le(NomePadrao()), golden + golden.mid(golden.indexOf("\r\n") + 2));
    EXPECT_TRUE(dialogos.Registros().empty());

    // Appending to a missing file creates it without the header.
    rel->sPvNomeDiretorio = Arquivo(QStringLiteral("novo.txt"));
    // The expected start shows the name keeping its "; " while the vehicle's CRLF became a blank,
    // all encoded as CP-1252.
    rel->GeraTextoRelatorios(master, false, kMarcaCliente, true, false);
    EXPECT_TRUE(Le(Arquivo(QStringLiteral("novo.txt")))
                    .startsWith(CodificaCp1252(QStringLiteral("10;Peça; São;Gol 1.0;flex;05/03/2024;X10;\r\n20;"))));
}

// Writes one line per detail row, repeating the chosen master fields before the detail ones with
// an empty column between them. The second call's expected text shows a header line and leaves the
// semicolon inside "Óleo;5W30" untouched.
TEST_F(ExportacaoTexto, ReportOneLinePerCustomerRepeatsTheDetailNamesAndSkipsEmptyLines)
{
    rel->CamposTabelaMaster = QStringLiteral("'CLIENTE','NOME'");
    rel->sPvNomeDiretorio = Arquivo(QStringLiteral("k3.txt"));
    rel->GeraTextoRelatoriosUmaLinha(master, true, &detalhe, carrega, 3, false);
    EXPECT_EQ(Le(Arquivo(QStringLiteral("k3.txt"))), Golden("k3.txt"));

    rel->GeraTextoRelatoriosUmaLinha(master, true, &detalhe, carrega, 3, true);
    EXPECT_EQ(Le(Arquivo(QStringLiteral("k3.txt"))),
              QString::fromUtf8("CLIENTE;NOME;;ITEM;QTD;;\r\n10;Peça; São;;Filtro;2;\r\n10;Peça; São;;Óleo;5W30;1;\r\n"
                                "20;José;;Vela;4;\r\n")
                  .toLatin1()); // these accents are the same bytes in Latin-1 and CP-1252

    // A cancelled picker selects nothing: the empty master lines are left out.
    rel->CamposTabelaMaster = QStringLiteral("Cancelou");
    // "Cancelou" selects no master column, so the file ends empty. With only CLIENTE chosen, the
    // call with true still writes nothing, while the call with false writes one line per customer.
    rel->GeraTextoRelatoriosUmaLinha(master, false, nullptr, GetFuncaoCarregaTabelaDetalhe(), 0, false);
    EXPECT_EQ(Le(Arquivo(QStringLiteral("k3.txt"))), QByteArray());
    rel->CamposTabelaMaster = QStringLiteral("'CLIENTE'");
    rel->GeraTextoRelatoriosUmaLinha(master, false, nullptr, GetFuncaoCarregaTabelaDetalhe(), 0, true);
    EXPECT_EQ(Le(Arquivo(QStringLiteral("k3.txt"))), QByteArray());
    rel->GeraTextoRelatoriosUmaLinha(master, false, nullptr, GetFuncaoCarregaTabelaDetalhe(), 0, false);
    EXPECT_EQ(Le(Arquivo(QStringLiteral("k3.txt"))), QByteArray("10;\r\n20;\r\n30;\r\n"));
}

// The general module takes the separator out of values, as its expected files show.
// CaminhoeNomeArquivo fixes the target path. The three-argument form asks for the path in an input
// dialog titled "Seleciona Diretório de exportação ".
TEST_F(ExportacaoTexto, BusinessExportsTakeTheSeparatorOutOfValues)
{
    fg->CamposTabelaMaster = QStringLiteral("'CLIENTE','NOME','DTA'");
    PastaExportacao(pasta.path() + QLatin1Char('/'));
    fg->GeraTextoRelatorios(master, true, &detalhe, carrega);
    EXPECT_EQ(Le(NomePadrao()), Golden("f1.txt"));
    EXPECT_EQ(cargas, 4); // the header's load, then one per customer, empty ones included

    fg->CaminhoeNomeArquivo = Arquivo(QStringLiteral("f2.txt"));
    fg->GeraTextoRelatorios(master, false);
    EXPECT_EQ(Le(Arquivo(QStringLiteral("f2.txt"))), Golden("f2.txt"));
    EXPECT_EQ(UltimoTexto(), QStringLiteral("Arquivo Texto [%1] gerado.").arg(Arquivo(QStringLiteral("f2.txt"))));

    fg->CamposTabelaMaster = QStringLiteral("'NOME'");
    // The answer has blanks on both sides; f3.txt being written proves they are trimmed before
    // use.
    dialogos.RespondeTexto(QStringLiteral("  ") + Arquivo(QStringLiteral("f3.txt")) + QStringLiteral(" "));
    fg->GeraTextoRelatorios(master, false, true);
    EXPECT_EQ(Le(Arquivo(QStringLiteral("f3.txt"))), Golden("f3.txt"));
    const auto pergunta = std::find_if(dialogos.Registros().begin(), dialogos.Registros().end(),
                                       [](const auto &r) { return r.chamada == GravadorDialogos::Registro::Entrada; });
    ASSERT_NE(pergunta, dialogos.Registros().end());
    EXPECT_EQ(pergunta->titulo, QStringLiteral("Seleciona Diretório de exportação "));
}

// The folder and default name are joined correctly whether or not the folder ends with a
// separator.
TEST_F(ExportacaoTexto, DefaultNameJoinsFolderAndNameWithASeparator)
{
    PastaExportacao(pasta.path()); // written without its final separator
    fg->GeraTextoRelatorios(master, false, false);
    EXPECT_TRUE(QFile::exists(NomePadrao()));

    // Outside Windows, toNativeSeparators leaves '/', and replace turns it into '\\'. The file
    // still appears at NomePadrao, so a backslash-ended folder is accepted.
    PastaExportacao(QDir::toNativeSeparators(pasta.path()).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                    QLatin1Char('\\'));
    QFile::remove(NomePadrao());
    fg->GeraTextoRelatorios(master, true, &detalhe, carrega);
    EXPECT_TRUE(QFile::exists(NomePadrao()));
}

// A blank answer to the name prompt shows the required-field message and leaves sPvNomeDiretorio
// empty. An empty answer given with the second flag set makes the general module show a warning. A
// folder that does not exist stops the report module with a message naming the folder, and no file
// is written.
TEST_F(ExportacaoTexto, FileChoiceFailuresWriteNothing)
{
    // No folder and an empty answer.
    dialogos.RespondeTexto(QStringLiteral("   "));
    rel->GeraTextoRelatorios(master, false, TFunWriteLn(), false, true);
    EXPECT_EQ(UltimoTexto(),
              QStringLiteral("Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]"));
    EXPECT_TRUE(rel->sPvNomeDiretorio.isEmpty());
    dialogos.RespondeTexto(QString(), true);
    fg->GeraTextoRelatorios(master, false, true);
    EXPECT_EQ(dialogos.Registros().back().tipo, TMsgDlgType::mtWarning);

    // A folder that does not exist stops the report module's exports.
    const QString falta = pasta.filePath(QStringLiteral("falta/"));
    PastaExportacao(falta);
    rel->GeraTextoRelatoriosUmaLinha(master, false, nullptr, GetFuncaoCarregaTabelaDetalhe(), 0, false);
    EXPECT_EQ(UltimoTexto(), QStringLiteral("Diretório [%1] não existe.").arg(falta));
    EXPECT_TRUE(rel->sPvNomeDiretorio.isEmpty());
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
}

// For the general module, a path in a missing folder shows an error dialog naming that path and
// then raises EAbortaSilencioso. For the report module, the same case raises EInOutError directly.
TEST_F(ExportacaoTexto, AFileThatCannotBeCreatedIsReportedWithItsPath)
{
    fg->CaminhoeNomeArquivo = pasta.filePath(QStringLiteral("falta/f2.txt"));
    EXPECT_THROW(fg->GeraTextoRelatorios(master, false), EAbortaSilencioso);
    ASSERT_FALSE(dialogos.Registros().empty());
    EXPECT_EQ(dialogos.Registros().back().tipo, TMsgDlgType::mtError);
    EXPECT_EQ(UltimoTexto(),
              QStringLiteral("[Erro 2633] Erro na verificação de Permissão de Leitura e Escrita. O usuário logado não "
                             "tem permissão para efetuar gravações em : [%1]. \r\n Verifique a permissão e tente "
                             "novamente.")
                  .arg(fg->CaminhoeNomeArquivo));

    // The other variants let the file error reach the caller.
    rel->sPvNomeDiretorio = pasta.filePath(QStringLiteral("falta/k1.txt"));
    EXPECT_THROW(rel->GeraTextoRelatorios(master, false, nullptr, GetFuncaoCarregaTabelaDetalhe(), true,
                                          kMarcaCliente),
                 EInOutError);
}

// Quoted items must match whole and with the same case. In "A,B", A is found and B is not. An
// empty list matches nothing, and "Cancelou" matches itself.
TEST(EncontrouCampoRelatorio, ItemsAreComparedWholeAndCaseSensitive)
{
    struct Caso {
        const char *lista;
        const char *campo;
        bool achou;
    } casos[] = {
        {"'A','B'", "A", true},   {"'A','B'", "B", true},       {"A,B", "A", true},  {"A,B", "B", false},
        {"'A','B'", "b", false},  {"'NOME','DTA'", "NOM", false}, {"", "A", false},  {"Cancelou", "Cancelou", true},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TdmRelatoriosKestor::EncontrouCampo(QString::fromLatin1(c.lista), QString::fromLatin1(c.campo)),
                  c.achou)
            << c.lista << " / " << c.campo;
}

// Each CR is removed and each LF becomes a blank, so "a\r\nb" gives "a b".
TEST(RemoveCRLFRelatorio, DropsReturnsAndBlanksLineFeeds)
{
    EXPECT_EQ(TdmRelatoriosKestor::RemoveCRLF(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a b cd"));
}

// The two rate inputs come out in slots 1 and 6 formatted with two decimals. Every other slot
// holds valor * qtdDuas / qtd: 100 * 1 / 4 = 25.00 and 10 * 2 / 3 = 6.67. A zero qtd or a negative
// value gives 0.00, and 0.005 rounds to 0.01.
TEST(CamposDuasTributacoes, ValuesAreProratedRatesPassAndNonPositiveGiveZero)
{
    QString s[16];
    const auto gera = [&s](double qtd, double qtdDuas, double valor, double aliquota) {
        TdmFuncoesGerais::GeraCamposParaTabelaDetalhe(qtd, qtdDuas, valor, aliquota, valor, valor, valor, valor,
                                                      aliquota, valor, valor, valor, valor, valor, valor, valor,
                                                      valor, valor, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7],
                                                      s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15]);
    };
    struct Caso {
        double qtd, qtdDuas, valor, aliquota;
        const char *valorTexto;
        const char *aliquotaTexto;
    } casos[] = {
        {4, 1, 100, 18, "25.00", "18.00"},   {1, 1, 1234.5, 12, "1234.50", "12.00"}, {4, 1, -5, 7, "0.00", "7.00"},
        {0, 1, 100, 18, "0.00", "18.00"},    {3, 2, 10, 0, "6.67", "0.00"},           {1, 1, 0.005, 4, "0.01", "4.00"},
    };
    for (const Caso &c : casos) {
        gera(c.qtd, c.qtdDuas, c.valor, c.aliquota);
        for (int i = 0; i < 16; ++i) {
            const bool aliquota = i == 1 || i == 6;
            EXPECT_EQ(s[i], QLatin1String(aliquota ? c.aliquotaTexto : c.valorTexto)) << i << " " << c.valor;
        }
    }
}

} // namespace
