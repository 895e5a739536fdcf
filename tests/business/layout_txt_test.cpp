/*
 * Checks the text layout that writes a dataset as delimited lines. Columns added with AddColuna
 * (name, field, width, pad and optional default) are written by GeraArquivo one record per line,
 * joined by the layout separator and ended with CRLF. UmCampo builds a one-field dataset and Gera
 * captures the output in memory. A parameterised table pins how each value is cut, padded or
 * replaced by its default. Further tests cover locale independence, absent fields, column
 * look-ups, the JSON round trip of a column and output to files.
 */
#include "business/layout_txt.h"

#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/client_dataset.h"

#include "tests/support/impressao_qt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;

namespace {

// Makes a dataset whose only field is VALOR of the given type, with one record per value. Size 40
// applies to string fields, and a null QVariant leaves the field null.
std::unique_ptr<TClientDataSet> UmCampo(TFieldType tipo, const QList<QVariant> &valores)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->DefineCampos({{QStringLiteral("VALOR"), tipo, 40}});
    ds->CreateDataSet();
    for (const QVariant &v : valores) {
        ds->Append();
        ds->Fields(0)->SetValue(v);
        ds->Post();
    }
    return ds;
}

// Writes the whole layout for ds into memory and returns the bytes. GeraArquivo's result is
// ignored here, so tests that check it call GeraArquivo directly.
QByteArray Gera(ILayoutTXT &layout, TDataSet *ds)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    layout.GeraArquivo(ds, buffer);
    return buffer.data();
}

// One single-column case: field type and value, column width, pad and default, and the expected
// bytes without the line ending.
struct CasoColuna {
    const char *nome;
    TFieldType tipo;
    QVariant valor;
    int tamanho;
    QString pad;
    QVariant padrao;
    QByteArray esperado;
};

class ColunaUnica : public ::testing::TestWithParam<CasoColuna> {};

TEST_P(ColunaUnica, EscreveOValorDaColuna)
{
    const CasoColuna &c = GetParam();
    auto ds = UmCampo(c.tipo, {c.valor});
    auto layout = CriaLayoutTXT(QStringLiteral(";"));
    // An empty padrao QVariant means the column has no default.
    layout->AddColuna(QStringLiteral("Valor"), QStringLiteral("VALOR"), c.tamanho, c.pad, c.padrao);
    // Each case writes one record, hence the single CRLF appended. Bytes are compared, so the
    // accent case pins a single-byte output encoding rather than UTF-8.
    EXPECT_EQ(Gera(*layout, ds.get()), c.esperado + "\r\n");
}

// Pads used by the table. dois shows how a two-character pad is repeated and then cut to the
// width.
const QString zero = QStringLiteral("0");
const QString xis = QStringLiteral("X");
const QString dois = QStringLiteral("ab");

// Traced rules: 12345 in width 3 keeps the leftmost 123. 42 padded with 0 to width 5 gives 00042.
// Zero and negatives count as empty, giving the default 7 padded as 00007, or pure pad when there
// is no default. Non-numeric text is replaced by the default, then X-padded. Pad ab for 7 gives
// abab7 in width 5 and bab7 in width 4, cut from the left. A padded float keeps two decimals
// without the comma (12.5 gives 001250); unpadded it reads 1234,50, 1234 or -1,5.
INSTANTIATE_TEST_SUITE_P(
    Tabela, ColunaUnica,
    ::testing::Values(
        CasoColuna{"CortaNaLargura", TFieldType::ftInteger, 12345, 3, {}, {}, "123"},
        CasoColuna{"PreencheComZeros", TFieldType::ftInteger, 42, 5, zero, {}, "00042"},
        CasoColuna{"ZeroTomaOPadraoPreenchido", TFieldType::ftInteger, 0, 5, zero, 7, "00007"},
        CasoColuna{"ZeroSemPadraoSoZeros", TFieldType::ftInteger, 0, 5, zero, {}, "00000"},
        CasoColuna{"NegativoTomaOPadrao", TFieldType::ftInteger, -3, 4, zero, {}, "0000"},
        CasoColuna{"TextoNaoNumericoComX", TFieldType::ftString, QStringLiteral("ABC"), 4, xis,
                   QStringLiteral("Z"), "XXXZ"},
        CasoColuna{"TextoNaoNumericoSemPadrao", TFieldType::ftString, QStringLiteral("ABC"), 4, xis, {}, "XXXX"},
        CasoColuna{"PadDeDoisCaracteresCabe", TFieldType::ftInteger, 7, 5, dois, {}, "abab7"},
        CasoColuna{"PadDeDoisCaracteresPassa", TFieldType::ftInteger, 7, 4, dois, {}, "bab7"},
        CasoColuna{"FlutuantePreenchidoSemVirgula", TFieldType::ftFloat, 12.5, 6, zero, {}, "001250"},
        CasoColuna{"FlutuanteComFracao", TFieldType::ftFloat, 1234.5, 10, {}, {}, "1234,50"},
        CasoColuna{"FlutuanteInteiroComoTexto", TFieldType::ftFloat, 1234.0, 10, {}, {}, "1234"},
        CasoColuna{"NegativoComFracaoComoTexto", TFieldType::ftFloat, -1.5, 10, {}, {}, "-1,5"},
        CasoColuna{"MoedaComFracao", TFieldType::ftBCD, 0.25, 10, {}, {}, "0,25"},
        CasoColuna{"NuloTomaOPadraoTexto", TFieldType::ftString, QVariant(), 6, {}, QStringLiteral("PADRAO"),
                   "PADRAO"},
        CasoColuna{"NuloSemPadraoVazio", TFieldType::ftString, QVariant(), 6, {}, {}, ""},
        CasoColuna{"PadraoFlutuantePreenchido", TFieldType::ftFloat, QVariant(), 6, zero, 3.5, "000350"},
        CasoColuna{"TextoJaNaLarguraNaoPreenche", TFieldType::ftString, QStringLiteral("123456"), 6, zero, {},
                   "123456"},
        CasoColuna{"DataComoTexto", TFieldType::ftDate, QDate(2024, 3, 5), 10, {}, {}, "05/03/2024"},
        CasoColuna{"AcentoEmCp1252", TFieldType::ftString, QStringLiteral("Ação"), 10, {}, {}, "A\xe7\xe3o"}),
    [](const ::testing::TestParamInfo<CasoColuna> &caso) { return std::string(caso.param.nome); });

TEST(LayoutTxt, NumerosNaoDependemDoLocaleDaMaquina)
{
    // setlocale returns a pointer into storage that the next call may overwrite, so the current
    // locale name is copied before switching to C and restored at the end.
    const char *antes = std::setlocale(LC_ALL, nullptr);
    const std::string guardado = antes ? antes : "C";
    std::setlocale(LC_ALL, "C");
    // Qt's default locale is set to C as well, yet the expected output still uses a comma as the
    // decimal separator.
    QLocale::setDefault(QLocale::c());
    auto ds = UmCampo(TFieldType::ftFloat, {1234.5, 12.5});
    auto layout = CriaLayoutTXT(QStringLiteral("|"));
    // Two columns read the same field: one as text and one zero-padded to width 6.
    layout->AddColuna(QStringLiteral("A"), QStringLiteral("VALOR"), 10, QString())
        .AddColuna(QStringLiteral("B"), QStringLiteral("VALOR"), 6, zero);
    EXPECT_EQ(Gera(*layout, ds.get()), QByteArray("1234,50|123450\r\n12,50|001250\r\n"));
    std::setlocale(LC_ALL, guardado.c_str());
}

TEST(LayoutTxt, SeparadorCampoAusenteEDuasColunasDoMesmoCampo)
{
    auto ds = UmCampo(TFieldType::ftString, {QStringLiteral("x"), QStringLiteral("y")});
    TLayoutTxt layout(QStringLiteral(";"));
    // NAO_EXISTE is not in the dataset, so that column writes its default d on every row. "valor"
    // still finds VALOR because field names match case-insensitively.
    layout.AddColuna(QStringLiteral("A"), QStringLiteral("VALOR"), 3, QString())
        .AddColuna(QStringLiteral("B"), QStringLiteral("NAO_EXISTE"), 3, QString(), QStringLiteral("d"))
        .AddColuna(QStringLiteral("C"), QStringLiteral("valor"), 3, QString());
    EXPECT_EQ(layout.Count(), 3);
    EXPECT_EQ(Gera(layout, ds.get()), QByteArray("x;d;x\r\ny;d;y\r\n"));
    // Generation leaves the dataset positioned past its last record.
    EXPECT_TRUE(ds->Eof());
}

TEST(LayoutTxt, Consultas)
{
    TLayoutTxt layout(QStringLiteral(";"));
    layout.AddColuna(QStringLiteral("Código"), QStringLiteral("COD"), 1, QString())
        .AddColuna(QStringLiteral("Nome"), QStringLiteral("NOME"), 30, QStringLiteral("0"))
        .AddColuna(QStringLiteral("Outro"), QStringLiteral("cod"), 4, QString());
    // Out-of-range IDs, whether negative or equal to Count, give null.
    EXPECT_EQ(layout.ColunaPorID(-1), nullptr);
    EXPECT_EQ(layout.ColunaPorID(layout.Count()), nullptr);
    ASSERT_NE(layout.ColunaPorID(1), nullptr);
    EXPECT_EQ(layout.ColunaPorID(1)->FieldName, QStringLiteral("NOME"));
    // "Cod" matches both COD and cod; the first column added, Código, is the one returned.
    ASSERT_NE(layout.ColunaPorFieldName(QStringLiteral("Cod")), nullptr);
    EXPECT_EQ(layout.ColunaPorFieldName(QStringLiteral("Cod"))->NomeColuna, QStringLiteral("Código"));
    // Column names also match case-insensitively, accented letters included.
    ASSERT_NE(layout.ColunaPorNomeColuna(QStringLiteral("CÓDIGO")), nullptr);
    EXPECT_EQ(layout.ColunaPorNomeColuna(QStringLiteral("CÓDIGO"))->Tamanho, 1);
    EXPECT_EQ(layout.ColunaPorNomeColuna(QStringLiteral("nada")), nullptr);
    // A width of 1 uses the singular "posição".
    EXPECT_EQ(layout.TextoLayout(),
              QStringLiteral("LAYOUT\r\nCódigo - 1 posição\r\nNome - 30 posições\r\nOutro - 4 posições\r\n"));
}

TEST(LayoutTxt, ColunaIdaEVoltaEmJson)
{
    // The constructor takes the default before the pad, the reverse of AddColuna: here "abc" is
    // the default and "0" the pad.
    TColuna coluna(QStringLiteral("Nome"), QStringLiteral("NOME"), 12, QStringLiteral("abc"), QStringLiteral("0"));
    TColuna lida;
    lida.AssignFromJSON(coluna.AsJSON());
    EXPECT_EQ(lida.NomeColuna, coluna.NomeColuna);
    EXPECT_EQ(lida.FieldName, coluna.FieldName);
    EXPECT_EQ(lida.Tamanho, 12);
    EXPECT_EQ(lida.strPad, QStringLiteral("0"));
    EXPECT_EQ(lida.ValorDefault.toString(), QStringLiteral("abc"));
}

TEST(LayoutTxt, Arquivos)
{
    QTemporaryDir pasta;
    auto layout = CriaLayoutTXT(QStringLiteral(";"));
    layout->AddColuna(QStringLiteral("A"), QStringLiteral("VALOR"), 5, QString());
    auto vazio = UmCampo(TFieldType::ftString, {});
    const QString vazioPath = pasta.filePath(QStringLiteral("novo/sub/vazio.txt"));
    // An empty dataset returns false, yet the file and its missing folders are still created, with
    // zero length.
    EXPECT_FALSE(layout->GeraArquivo(vazio.get(), vazioPath));
    ASSERT_TRUE(QFile::exists(vazioPath));
    EXPECT_EQ(QFileInfo(vazioPath).size(), 0);
    // A null dataset also returns false.
    EXPECT_FALSE(layout->GeraArquivo(nullptr, vazioPath));

    auto ds = UmCampo(TFieldType::ftString, {QStringLiteral("um")});
    const QString cheio = pasta.filePath(QStringLiteral("cheio.csv"));
    {
        // A longer existing file must end up truncated to the new content, not overwritten in
        // place.
        QFile antigo(cheio);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("conteudo antigo mais longo\r\n");
    }
    EXPECT_TRUE(layout->GeraArquivo(ds.get(), cheio));
    QFile lido(cheio);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), QByteArray("um\r\n"));

    // A path without an extension throws Exception with "Arquivo inválido!", and no file is
    // created.
    try {
        layout->GeraArquivo(ds.get(), pasta.filePath(QStringLiteral("semextensao")));
        FAIL() << "sem extensão aceito";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Arquivo inválido!"));
    }
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("semextensao"))));
}

} // namespace
