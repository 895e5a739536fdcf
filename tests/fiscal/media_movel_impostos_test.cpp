/*
 * Tests the weighted moving average of ICMS, ICMS-ST, its base and FCP per stock item that
 * BuscaMediaImpostos stores in EFD_MEDIA_MOVEL_PONDERADA, along with the CSV logs it writes. SetUp
 * seeds two states (SP with the switch on, MG with it off), transaction types by subtype, items,
 * an opening quantity and February's stored averages, then closed one-row invoices through Nota.
 * Calcula runs the same period with an optional log folder and item filter, and Media reads one
 * column of one stored day. The tests check the averaged values, the history text, the rows left
 * out, the logs and their code page, the opening-balance walk, the rollback on failure and the
 * state switch.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "tests/fiscal/apoio_fiscal.h"
#include "util/cp1252.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class MediaMovelImpostosTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_ESTADO (UF, USA_MEDIA_MOVEL_PONDERADA) values ('SP', 'S');"
            "insert into GER_ESTADO (UF, USA_MEDIA_MOVEL_PONDERADA) values ('MG', 'N');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('EN', 'E', 'N');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('EA', 'E', 'A');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('ED', 'E', 'D');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('SV', 'S', 'N');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 10, 'P-10');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 11, 'P-11');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 12, 'P-12');"
            "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, QTD_CONTABIL) values "
            "(1, 2, 10, 2025, 3, 30);"
            // The averages stored for February: 30 units at ICMS 1.00, ICMS-ST 4.00, base 20.00, FCP 0.50.
            "insert into EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO, "
            "VL_UNIT_ICMS_OP_ESTOQUE, VL_UNIT_ICMS_ST_ESTOQUE, VL_BASE_ICMS_ST_ESTOQUE, HISTORICO, "
            "VL_UNIT_FCP_ICMS_ST_ESTOQUE) values (1, 2, 10, '2025-02-27', 1, 4, 20, 'fev', 0.5);"));
        // Item 10: a purchase of 10 at ST 5.00, an exit and a return on the 8th, an "A" entry on the 9th, and a
        // purchase returned whole on the day it was bought (the 12th).
        Nota(100, "EN", "2025-03-05", 10, 1, 10, 50, 250, 20, 10);
        Nota(200, "SV", "2025-03-08", 10, 2, 5, 0, 0, 0, 0);
        Nota(201, "ED", "2025-03-08", 10, 3, 2, 0, 0, 0, 0);
        Nota(202, "EA", "2025-03-09", 10, 4, 3, 300, 0, 0, 0);
        Nota(300, "EN", "2025-03-12", 10, 5, 7, 70, 0, 0, 0, 5000);
        Nota(301, "SV", "2025-03-12", 10, 6, 7, 0, 0, 0, 0, 0, 5000);
        // Item 11: an exit from nothing, then an entry that leaves the balance below zero.
        Nota(400, "SV", "2025-03-10", 11, 7, 4, 0, 0, 0, 0);
        Nota(401, "EN", "2025-03-11", 11, 8, 3, 18, 0, 0, 0);
        // Item 12: in and out on one day without taxes.
        Nota(500, "EN", "2025-03-15", 12, 9, 5, 0, 0, 0, 0);
        Nota(501, "SV", "2025-03-15", 12, 10, 5, 0, 0, 0, 0);
        // Purchases of item 10 before the period, for the walk of the opening balance.
        Nota(50, "EN", "2025-02-10", 10, 0, 20, 60, 0, 0, 0);
        Nota(40, "EN", "2025-01-10", 10, 0, 20, 120, 0, 0, 0);
        // SP has the moving-average switch on; the state-switch test moves to MG, which has it
        // off.
        apl.SetUFRevenda(QStringLiteral("SP"));
        IniciaModulos();
    }

    // A closed invoice of one row: quantity, and the row's retained ICMS, its base, own ICMS and FCP-ST totals.
    void Nota(int nota, const char *tipo, const char *data, int item, int ordem, double qtd, double st, double baseSt,
              double icms, double fcp, int operacao = 0, int operacaoOriginal = 0)
    {
        // Zero means no operation and is written as SQL null, so only the same-day return pair
        // sets the two operation columns.
        const auto nulo = [](int v) { return v ? QString::number(v) : QStringLiteral("null"); };
        // QString::arg fills the lowest remaining marker, so the call order matters. The first
        // call fills %1 with the invoice number, the multi-argument call fills %2 to %5, and the
        // single calls then fill %6 (ordem) through %12 (fcp).
        banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, STATUS, "
                                     "FATOPERACAO, FATOPERACAO_ORIGINAL) values (1, 2, %1, '1', '%2', 0, '%3', 'F', %4, "
                                     "%5);"
                                     "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ORDEM_TRANSACAO, "
                                     "ITEM_ESTOQUE, QUANTIDADE, VAL_ICMS_RETIDO, VAL_BASE_ICM_RETIDO, VAL_ICMS, "
                                     "VAL_FCP_ST) values (1, 2, %1, '1', '%2', 0, 1, %6, '%7', %8, %9, %10, %11, %12);")
                          .arg(nota)
                          .arg(QString::fromLatin1(tipo), QString::fromLatin1(data), nulo(operacao),
                               nulo(operacaoOriginal))
                          .arg(ordem)
                          .arg(item)
                          .arg(qtd)
                          .arg(st)
                          .arg(baseSt)
                          .arg(icms)
                          .arg(fcp));
    }

    // Returns an invalid QVariant when the item has no row for that day, which isValid later uses
    // to tell whether a row exists.
    QVariant Media(int item, const QString &dia, const QString &coluna)
    {
        return banco.Valor(QStringLiteral("select %1 from EFD_MEDIA_MOVEL_PONDERADA where ITEM_ESTOQUE = %2 and "
                                          "DTA_OPERACAO = '%3'")
                               .arg(coluna)
                               .arg(item)
                               .arg(dia));
    }

    // Only the folder and the item vary, and the period passed is fixed. Item 0 runs every item,
    // as the single-item test shows by contrast.
    void Calcula(const QString &pasta = QString(), int item = 0)
    {
        dmFuncoesGerais->BuscaMediaImpostos(1, 2, item, ToDateTime(QDate(2025, 3, 15)), ToDateTime(QDate(2025, 3, 20)),
                                            pasta);
    }

    static QStringList Linhas(const QString &arquivo) { return LeLinhasArquivoTexto(arquivo); }
};

// On top of the existing ST sum, invoice 100 gives a base of (30 x 20 + 250) / 40 = 21.25, an ICMS
// of (30 x 1 + 20) / 40 = 1.25, and an FCP of (30 x 0.5 + 10) / 40 = 0.625, which is stored
// rounded to 0.63.
TEST_F(MediaMovelImpostosTest, PurchaseIsAveragedIntoTheStoredBalance)
{
    Calcula();
    // (30 x 4.00 + 10 x 5.00) / 40 = 4.25, and so the base, own ICMS and FCP.
    EXPECT_DOUBLE_EQ(Media(10, QStringLiteral("2025-03-05"), QStringLiteral("VL_UNIT_ICMS_ST_ESTOQUE")).toDouble(), 4.25);
    EXPECT_DOUBLE_EQ(Media(10, QStringLiteral("2025-03-05"), QStringLiteral("VL_BASE_ICMS_ST_ESTOQUE")).toDouble(), 21.25);
    EXPECT_DOUBLE_EQ(Media(10, QStringLiteral("2025-03-05"), QStringLiteral("VL_UNIT_ICMS_OP_ESTOQUE")).toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(Media(10, QStringLiteral("2025-03-05"), QStringLiteral("VL_UNIT_FCP_ICMS_ST_ESTOQUE")).toDouble(), 0.63);
    // Each history entry is a leading space, the invoice number, then in brackets the type, the
    // signed quantity and the balance after it.
    EXPECT_EQ(Media(10, QStringLiteral("2025-03-05"), QStringLiteral("HISTORICO")).toString(),
              QStringLiteral(" 100(EN +10 Sld:40)"));
}

// An exit (SV), a return (ED) and a subtype-A entry move the balance, 40 - 5 + 2 + 3 = 40, but
// leave the averages. The A entry's 300 of ST is ignored.
TEST_F(MediaMovelImpostosTest, ExitsReturnsAndSubtypeAKeepTheAverages)
{
    Calcula();
    for (const char *dia : {"2025-03-08", "2025-03-09"}) {
        EXPECT_DOUBLE_EQ(Media(10, QString::fromLatin1(dia), QStringLiteral("VL_UNIT_ICMS_ST_ESTOQUE")).toDouble(), 4.25)
            << dia;
        EXPECT_DOUBLE_EQ(Media(10, QString::fromLatin1(dia), QStringLiteral("VL_UNIT_ICMS_OP_ESTOQUE")).toDouble(), 1.25)
            << dia;
    }
    // One row for the day, its history listing both invoices.
    EXPECT_EQ(banco.Conta(QStringLiteral("EFD_MEDIA_MOVEL_PONDERADA"),
                          QStringLiteral("ITEM_ESTOQUE = 10 and DTA_OPERACAO = '2025-03-08'")),
              1);
    EXPECT_EQ(Media(10, QStringLiteral("2025-03-08"), QStringLiteral("HISTORICO")).toString(),
              QStringLiteral(" 200(SV -5 Sld:35) 201(ED +2 Sld:37)"));
    // The purchase returned on its own day is left out altogether.
    EXPECT_EQ(banco.Conta(QStringLiteral("EFD_MEDIA_MOVEL_PONDERADA"),
                          QStringLiteral("ITEM_ESTOQUE = 10 and DTA_OPERACAO = '2025-03-12'")),
              0);
    // February's row is outside the period and stays.
    EXPECT_EQ(Media(10, QStringLiteral("2025-02-27"), QStringLiteral("HISTORICO")).toString(), QStringLiteral("fev"));
}

// Item 11's balance goes to -4 and then to -1. While the balance is not positive no average is
// computed, so the ST average stays 0 even though invoice 401 carries 18 of ST. Item 12 nets to
// zero on a day without taxes, so it gets no row at all.
TEST_F(MediaMovelImpostosTest, NegativeBalanceComputesNothingAndEmptyRowsAreNotStored)
{
    Calcula();
    EXPECT_DOUBLE_EQ(Media(11, QStringLiteral("2025-03-10"), QStringLiteral("VL_UNIT_ICMS_ST_ESTOQUE")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(Media(11, QStringLiteral("2025-03-11"), QStringLiteral("VL_UNIT_ICMS_ST_ESTOQUE")).toDouble(), 0);
    EXPECT_EQ(Media(11, QStringLiteral("2025-03-11"), QStringLiteral("HISTORICO")).toString(),
              QStringLiteral(" 401(EN +3 Sld:-1)"));
    EXPECT_EQ(banco.Conta(QStringLiteral("EFD_MEDIA_MOVEL_PONDERADA"), QStringLiteral("ITEM_ESTOQUE = 12")), 0);
}

// Given a folder, the run writes three semicolon-separated logs: daily balances, one line per
// invoice, and the opening walk. Numbers use a comma as the decimal separator, and the history is
// quoted.
TEST_F(MediaMovelImpostosTest, LogsCarryTheirHeadersAndEveryStep)
{
    QTemporaryDir tmp;
    Calcula(tmp.path() + QLatin1Char('/'));
    const QStringList principal = Linhas(tmp.filePath(QStringLiteral("Log_MediaMovelPonderada12.csv")));
    ASSERT_FALSE(principal.isEmpty());
    EXPECT_EQ(principal.first(), QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Saldo;Vlr. Unit. "
                                                "ICMS OP;Vlr. Unit. ICMS ST;Vlr. Base Unit ICMS ST;Vlr. Unit FCP;NFs"));
    // The opening line carries the stored balance of 30 on the first day of the month.
    EXPECT_TRUE(principal.contains(QStringLiteral("1;2;01/03/2025;P-10;10 SALDO INICIAL = ;30,00")));
    EXPECT_TRUE(principal.contains(
        QStringLiteral("1;2;05/03/2025;P-10;10;40,00;1,25;4,25;21,25;0,63;\" 100(EN +10 Sld:40)\"")));
    const QStringList porNota = Linhas(tmp.filePath(QStringLiteral("Log_MediaMovelPonderada_PorNota12.csv")));
    ASSERT_FALSE(porNota.isEmpty());
    EXPECT_EQ(porNota.first(), QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;Entrada/Saída;"
                                              "Quantidade Saldo;Méd.ICMS;Méd.ICMS ST;Méd.Base ICMS ST;Méd.FCP;ICMS NF;"
                                              "ICMS ST NF;Base ICMS ST NF;FCP NF;NFs"));
    EXPECT_TRUE(porNota.contains(QStringLiteral(
        "1;2;05/03/2025;P-10;10;10,00;E;40,00;1,25;4,25;21,25;0,63;2,00;5,00;25,00;1,00;\" 100(EN +10 Sld:40)\"")));
    // Exit lines carry S and leave the four invoice-tax columns empty, while entries carry E and
    // the invoice's own amounts.
    EXPECT_TRUE(porNota.contains(
        QStringLiteral("1;2;08/03/2025;P-10;10;5,00;S;35,00;1,25;4,25;21,25;0,63;;;;;\" 200(SV -5 Sld:35)\"")));
    const QStringList inicial = Linhas(tmp.filePath(QStringLiteral("Log_MediaMovelPonderada_SaldoInic12.csv")));
    ASSERT_EQ(inicial.size(), 1) << "the stored mode walks no purchases";
    // The file is in the system's code page.
    QFile bruto(tmp.filePath(QStringLiteral("Log_MediaMovelPonderada_PorNota12.csv")));
    ASSERT_TRUE(bruto.open(QIODevice::ReadOnly));
    // Checked as raw bytes: in a UTF-8 file the accented letter would take two bytes, so this
    // exact sequence would not appear.
    EXPECT_TRUE(bruto.readAll().contains(QByteArray("Entrada/Sa\xED" "da")));
}

// A folder that starts with a comment turns on the opening walk. The comment's text becomes the
// label and the rest is the folder. The walked balance is stored on the last day of the month
// before, with a history of the label followed by the quantity and each purchase used.
TEST_F(MediaMovelImpostosTest, OpeningLabelWalksThePurchasesBeforeThePeriod)
{
    QTemporaryDir tmp;
    Calcula(QStringLiteral("/* Saldo migrado */") + tmp.path() + QLatin1Char('/'));
    // Newest first: 20 units of February at 3.00, then 10 of January's 20 at 6.00 give 4.00.
    EXPECT_DOUBLE_EQ(Media(10, QStringLiteral("2025-02-28"), QStringLiteral("VL_UNIT_ICMS_ST_ESTOQUE")).toDouble(), 4);
    EXPECT_EQ(Media(10, QStringLiteral("2025-02-28"), QStringLiteral("HISTORICO")).toString(),
              QStringLiteral("Saldo migrado (30 NF:50=20 NF:40=10)"));
    // March's purchase still averages to 4.25, because the walked 4.00 equals February's stored
    // value.
    EXPECT_DOUBLE_EQ(Media(10, QStringLiteral("2025-03-05"), QStringLiteral("VL_UNIT_ICMS_ST_ESTOQUE")).toDouble(), 4.25);
    const QStringList inicial = Linhas(tmp.filePath(QStringLiteral("Log_MediaMovelPonderada_SaldoInic12.csv")));
    // A header plus one line for each purchase walked, invoices 50 and 40.
    ASSERT_EQ(inicial.size(), 3);
    EXPECT_EQ(inicial[1], QStringLiteral("1;2;10/02/2025;P-10;10;20,00;E;20,00;0,00;3,00;0,00;0,00;\" NF:50=20\""));
    const QStringList porNota = Linhas(tmp.filePath(QStringLiteral("Log_MediaMovelPonderada_PorNota12.csv")));
    // In the per-invoice log the walked balance appears as a line of type I, with no invoice
    // amounts.
    EXPECT_TRUE(porNota.contains(QStringLiteral(
        "1;2;28/02/2025;P-10;10;30,00;I;30,00;0,00;4,00;0,00;0,00;;;;;\"Saldo migrado (30 NF:50=20 NF:40=10)\"")));

    // An empty comment keeps the stored mode and the folder as given.
    Calcula(QStringLiteral("/* */"));
    // The February row written by the walk is still found after this run.
    EXPECT_TRUE(Media(10, QStringLiteral("2025-02-28"), QStringLiteral("HISTORICO")).isValid());
}

TEST_F(MediaMovelImpostosTest, FailingInsertKeepsThePreviousRows)
{
    // Item 11's rows are refused; item 10's of March were stored by an earlier run.
    banco.Executa(QStringLiteral("insert into EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO, "
                                 "VL_UNIT_ICMS_ST_ESTOQUE, HISTORICO) values (1, 2, 10, '2025-03-05', 9.99, 'antes');"
                                 "create exception E_MEDIA_RECUSADA 'recusada';"
                                 "set term ^ ;"
                                 "create trigger TR_MEDIA_RECUSADA for EFD_MEDIA_MOVEL_PONDERADA before insert as "
                                 "begin if (new.ITEM_ESTOQUE = 11) then exception E_MEDIA_RECUSADA; end^"
                                 "set term ; ^"));
    // The whole run is expected to be undone: only February's row and the earlier March row of
    // item 10, with its 9.99 and its history, remain.
    EXPECT_THROW(Calcula(), Exception);
    EXPECT_EQ(banco.Conta(QStringLiteral("EFD_MEDIA_MOVEL_PONDERADA")), 2);
    EXPECT_DOUBLE_EQ(Media(10, QStringLiteral("2025-03-05"), QStringLiteral("VL_UNIT_ICMS_ST_ESTOQUE")).toDouble(), 9.99);
    EXPECT_EQ(Media(10, QStringLiteral("2025-03-05"), QStringLiteral("HISTORICO")).toString(), QStringLiteral("antes"));
}

// With MG's switch off, nothing new is stored (February's row alone remains) and no log file is
// written.
TEST_F(MediaMovelImpostosTest, StateWithoutTheSwitchChangesNothing)
{
    QTemporaryDir tmp;
    apl.SetUFRevenda(QStringLiteral("MG"));
    Calcula(tmp.path() + QLatin1Char('/'));
    EXPECT_EQ(banco.Conta(QStringLiteral("EFD_MEDIA_MOVEL_PONDERADA")), 1);
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(MediaMovelImpostosTest, OneItemOnlyAndTheLogWithoutDate)
{
    // Item 11 alone: item 10 keeps only its February row, and item 11 gets its two days.
    Calcula(QString(), 11);
    EXPECT_EQ(banco.Conta(QStringLiteral("EFD_MEDIA_MOVEL_PONDERADA"), QStringLiteral("ITEM_ESTOQUE = 10")), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("EFD_MEDIA_MOVEL_PONDERADA"), QStringLiteral("ITEM_ESTOQUE = 11")), 2);

    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("erros.txt"));
    // The call returns the text NULL here and appends each message as its own line with no date;
    // the accented line reads back as it was written.
    EXPECT_EQ(dmFuncoesGeraisServer->EscreveLogSemData(arquivo, QStringLiteral("primeira")), QStringLiteral("NULL"));
    dmFuncoesGeraisServer->EscreveLogSemData(arquivo, QStringLiteral("ação"));
    EXPECT_EQ(Linhas(arquivo), (QStringList{QStringLiteral("primeira"), QStringLiteral("ação")}));
}

} // namespace
