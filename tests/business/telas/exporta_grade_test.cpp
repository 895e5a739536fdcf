/*
 * Exports a grid view to an .xlsx workbook through ExportaGridExcel, then reads the result back by
 * unpacking its parts with the unzip tool. The fixture loads a five-field dataset of three rows
 * into the grid. It also swaps the program launcher for a recorder, so opening the file is checked
 * without starting anything. The tests cover which columns and rows reach the workbook, when the
 * file is opened, the error on an unwritable path, and how the filter export rebuilds its
 * parameter set.
 */
#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"
#include "ui/grid_tav.h"
#include "util/lancador.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

using namespace ombrexa;

namespace {

// One part of the workbook (a zip) as text.
QString ParteDaPlanilha(const QString &arquivo, const QString &parte)
{
    QProcess unzip;
    // -p writes the member to standard output. A failed start, a 30 s timeout or a missing member
    // all give an empty string, which then fails the comparisons rather than stopping the run.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, parte});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The shared strings of the workbook in their order.
QStringList Textos(const QString &arquivo)
{
    // Reads the raw XML, so entities stay escaped: "FILTRO & AR" is matched as "FILTRO &amp; AR".
    static const QRegularExpression texto(QStringLiteral("<t[^>]*>([^<]*)</t>"));
    QStringList textos;
    for (const auto &m : texto.globalMatch(ParteDaPlanilha(arquivo, QStringLiteral("xl/sharedStrings.xml"))))
        textos << m.captured(1);
    return textos;
}

// The stored value of a cell ("" when the cell is absent).
QString Valor(const QString &folha, const QString &celula)
{
    // Only matches a cell whose <v> follows its opening tag directly; an absent cell, or one with
    // no value, yields the empty capture.
    const QRegularExpression c(QStringLiteral("<c r=\"%1\"[^>]*><v>([^<]*)</v>").arg(celula));
    return c.match(folha).captured(1);
}

class ExportaGrade : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // Inicia must report ok with this version row present, or the test stops here.
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
        // Each launch is recorded as the program and its arguments joined by '|', for example the
        // opener followed by the workbook path.
        DefineLancador([this](const QString &programa, const QStringList &argumentos) {
            aberturas << programa + QLatin1Char('|') + argumentos.join(QLatin1Char('|'));
        });
        dados.DefineCampos({{QStringLiteral("ITEM"), TFieldType::ftString, 30},
                            {QStringLiteral("QTD"), TFieldType::ftInteger, 0},
                            {QStringLiteral("VALOR"), TFieldType::ftFloat, 0},
                            {QStringLiteral("DATA"), TFieldType::ftDate, 0},
                            {QStringLiteral("OBS"), TFieldType::ftString, 30}});
        dados.CreateDataSet();
        const struct {
            const char *item;
            int qtd;
            double valor;
            QDate data;
        } linhas[] = {{"FILTRO OLEO", 2, 10.5, QDate(2024, 3, 10)},
                      {"VELA", 4, 1234.5, QDate(2024, 3, 11)},
                      {"FILTRO & AR", 1, 0.25, QDate(2024, 3, 12)}};
        for (const auto &l : linhas) {
            dados.Append();
            dados.Fields(0)->SetValue(QString::fromLatin1(l.item));
            dados.Fields(1)->SetValue(l.qtd);
            dados.Fields(2)->SetValue(l.valor);
            dados.Fields(3)->SetValue(l.data);
            // OBS holds the same text on every row, and it shows up only once among the workbook's
            // shared strings.
            dados.Fields(4)->SetValue(QStringLiteral("interno"));
            dados.Post();
        }
        grade.RestauraConfig = false;
        grade.SetDataSet(&dados);
    }

    void TearDown() override
    {
        DefineLancador({});
        AmbienteDados::TearDown();
    }

    QTemporaryDir pasta;
    TClientDataSet dados;
    TcxDBGridTAV grade;
    QStringList aberturas;
};

} // namespace

TEST_F(ExportaGrade, WorkbookHoldsTheShownColumnsAndRows)
{
    // The view as the user left it: OBS hidden, VALOR moved before QTD, only the rows the find panel keeps.
    QHeaderView *cabecalho = grade.View()->horizontalHeader();
    cabecalho->setSectionHidden(4, true);
    // Moves VALOR from visual position 2 to 1, so the sheet's columns read ITEM, VALOR, QTD, DATA.
    cabecalho->moveSection(2, 1);
    // The find text keeps the two rows containing FILTRO and drops VELA.
    grade.SetTextoBusca(QStringLiteral("FILTRO"));
    grade.AplicaBusca();

    // The given .xls extension is replaced by .xlsx in the returned path.
    const QString arquivo = dmFuncoesGerais->ExportaGridExcel(pasta.filePath(QStringLiteral("estoque.xls")), grade, true);
    EXPECT_EQ(arquivo, pasta.filePath(QStringLiteral("estoque.xlsx")));
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(Textos(arquivo), (QStringList{QStringLiteral("ITEM"), QStringLiteral("VALOR"), QStringLiteral("QTD"),
                                            QStringLiteral("DATA"), QStringLiteral("FILTRO OLEO"),
                                            QStringLiteral("FILTRO &amp; AR")}));
    const QString folha = ParteDaPlanilha(arquivo, QStringLiteral("xl/worksheets/sheet1.xml"));
    const struct {
        const char *celula;
        QString valor;
    } celulas[] = {{"B2", QStringLiteral("10.5")}, {"C2", QStringLiteral("2")},
                   {"D2", QString::number(ToDateTime(QDate(2024, 3, 10)))},
                   {"B3", QStringLiteral("0.25")}, {"C3", QStringLiteral("1")},
                   {"D3", QString::number(ToDateTime(QDate(2024, 3, 12)))}, {"A4", QString()}, {"E1", QString()}};
    for (const auto &c : celulas)
        EXPECT_EQ(Valor(folha, QString::fromLatin1(c.celula)), c.valor) << c.celula;
    // Without function 269 the file is only written.
    EXPECT_TRUE(aberturas.isEmpty());
}

TEST_F(ExportaGrade, OpensTheFileOnlyWhenAskedAndAllowed)
{
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 269)"));
    // A name without an extension gets .xlsx added. With the last argument false, nothing is
    // launched even though function 269 is granted.
    const QString arquivo = dmFuncoesGerais->ExportaGridExcel(pasta.filePath(QStringLiteral("vendas")), grade, false);
    EXPECT_EQ(arquivo, pasta.filePath(QStringLiteral("vendas.xlsx")));
    EXPECT_TRUE(aberturas.isEmpty());
    dmFuncoesGerais->ExportaGridExcel(arquivo, grade, true);
    // Opened through the system opener, with the workbook path as its only argument.
    EXPECT_EQ(aberturas, QStringList{AbridorDoSistema() + QLatin1Char('|') + arquivo});
    // Every column and row of a view left as it was built.
    EXPECT_EQ(Textos(arquivo), (QStringList{QStringLiteral("ITEM"), QStringLiteral("QTD"), QStringLiteral("VALOR"),
                                            QStringLiteral("DATA"), QStringLiteral("OBS"), QStringLiteral("FILTRO OLEO"),
                                            QStringLiteral("interno"), QStringLiteral("VELA"),
                                            QStringLiteral("FILTRO &amp; AR")}));
}

TEST_F(ExportaGrade, UnwritableFileRaisesAndOpensNothing)
{
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 269)"));
    // The parent folder does not exist, and the .xls name is reported as .xlsx with native
    // separators.
    const QString arquivo = pasta.filePath(QStringLiteral("nao-existe/rel.xls"));
    try {
        dmFuncoesGerais->ExportaGridExcel(arquivo, grade, true);
        ADD_FAILURE() << "an unwritable file must raise";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Não foi possível gravar a planilha ") +
                                           QDir::toNativeSeparators(pasta.filePath(QStringLiteral("nao-existe/rel.xlsx")))))
            << e.what();
    }
    EXPECT_TRUE(aberturas.isEmpty());
    // The failed export leaves the missing folder uncreated.
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("nao-existe"))));
}

TEST_F(ExportaGrade, FilterExportStartsFromAnEmptyParameterSet)
{
    QWidget form;
    auto *antigo = new QWidget(&form);
    auto *atual = new QWidget(&form);
    auto *cliente = new QLineEdit(QStringLiteral("Ana"), antigo);
    // HelpKeyword becomes NOME_CAMPO and the edit's text becomes VALOR_CAMPO in cdsParametrosRel.
    cliente->setProperty("HelpKeyword", QStringLiteral("Cliente"));
    auto *data = new QLineEdit(QStringLiteral("10/03/2024"), atual);
    data->setProperty("HelpKeyword", QStringLiteral("Data"));
    TClientDataSet *parametros = dmFuncoesGerais->Cds(QStringLiteral("cdsParametrosRel"));
    // Walks the whole parameter set, so any row left over from the first export would show.
    const auto linhas = [&] {
        QStringList r;
        for (parametros->First(); !parametros->Eof(); parametros->Next())
            r << parametros->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString() + QLatin1Char('=') +
                     parametros->FieldByName(QStringLiteral("VALOR_CAMPO"))->AsString();
        return r;
    };
    dmFuncoesGerais->ExportaFiltro(&form, antigo);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("Cliente=Ana")});
    // A second export keeps nothing of the first: only the controls inside the given parent.
    dmFuncoesGerais->ExportaFiltro(&form, atual);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("Data=10/03/2024")});
}
