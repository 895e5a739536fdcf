/*
 * Exercises InsereMovimentoImpostos from start to finish against a seeded database and a fake web
 * API. Each test builds invoice headers and lines with the fixture helpers and registers a reply
 * for the tax route. It then runs the insertion inside a transaction. Afterwards it reads
 * FAT_MOVIMENTO_IMPOSTOS, the invoice header and the request bodies the fake API recorded. SetUp
 * seeds the branch, customers, transaction types, fiscal codes, the reform start parameter and a
 * processing date, and every insertion depends on them. The last test calls the withholding,
 * place-of-operation and id helpers directly.
 */
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "tests/fiscal/apoio_reforma.h"

#include <QDate>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// The fake API records calls to this route, so tests can count them and read their bodies.
const QString kRota = QStringLiteral("/api/fiscal/tributacao");

// A reply of the tax calculation with the values these tests look at.
QByteArray Resposta(const QString &extra = QString())
{
    // The extra text is appended after the fixed fields, so it must start with a comma. A key that
    // is repeated, such as CstCbsIbs, then appears twice, and the tests expect the later value to
    // count.
    return (QStringLiteral("{\"CstCbsIbs\":0,\"CodClassifIbsCbs\":1,\"CstIs\":2,\"CodClassTribIs\":3,\"VItemRefTrib\":"
                           "88.5,\"BaseCbsIbs\":70,\"AliquotaCbs\":0.9,\"ValorCbs\":0.63,\"AliquotaIbsEstadual\":0.1234,"
                           "\"ValorIbsEstadual\":0.07,\"AliquotaIbsMunicipal\":0.1234,\"ValorIbsMunicipal\":0.05,"
                           "\"BaseIs\":70,\"AliquotaIs\":1,\"ValorIs\":0.7,\"TipoEnteGov\":2,\"TipoOperGov\":1,"
                           "\"EhSuframa\":true") +
            extra + QLatin1Char('}'))
        .toUtf8();
}

// Every invoice the fixture creates belongs to company 1, branch 2, series '1' and counter 1, so
// single-row queries can filter on the note number alone.
class MovimentoImpostosNotaTest : public AmbienteReforma {
protected:
    // Customer 500 has a CEP that FAT_CEP maps to a municipality; customer 501's CEP '99' has no
    // FAT_CEP row. CFOP 5103 differs from 5102 only in CALCULAICMS_NAOGRAVA_NANF = 'S'.
    void SetUp() override
    {
        AmbienteReforma::SetUp();
        banco.Executa(
            QStringLiteral(
                "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, DIR_ARQUIVOS, CLIENTE, NFE_AMBIENTE) values (1, 2, "
                "'Filial', '%1', 900, 1);"
                "insert into FAT_CLIENTE (CLIENTE, ENQUADRADO_NO_SIMPLES) values (900, 'N');"
                "insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA, CEP_ENTREGA, FISJUR) values (500, 3, 'SP', "
                "'01000000', 'F');"
                "insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA, CEP_ENTREGA) values (501, 3, 'SP', '99');"
                "insert into FAT_CEP (CEP, UF, COD_MUNICIPIO) values ('01000000', 'SP', '3550308');"
                "insert into GER_PARAM_CORINGA (PARAMETRO, NIVEL, EMPRESA, REVENDA, VALOR) values "
                "('REFORMA_PROD_FACULTATIVO', 'R', 1, 2, '01/01/2026');"
                "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'V');"
                "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('D01', 'E', 'D');"
                "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, CALCULAICMS_NAOGRAVA_NANF, "
                "CODIGO_LIVROFISCAL) values (1, 2, 5102, 'N', '5102');"
                "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, CALCULAICMS_NAOGRAVA_NANF, "
                "CODIGO_LIVROFISCAL) values (1, 2, 5103, 'S', '5102');"
                "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL) values (1, 55, "
                "'P55', '87089990');")
                .arg(pasta.path()));
        // A processing date after the reform start date (01/01/2026) keeps the reform active.
        // Moving it before that date turns the calculation off, as StopsAndReportsWhatTheLineLacks
        // shows.
        apl.SetDataProcessamento(ToDateTime(QDate(2026, 6, 1)));
        // The modules start only after the rows and the date are in place.
        IniciaModulos();
    }

    // Both extra and valores must start with a comma, because they are spliced into the column
    // list and the value list. The access key 'CHAVE<numero>' lets a return note point at this
    // note through NFE_REFERENCIAL_CHAVE_ACESSO. Contact 77 matches the contact that Insere
    // passes.
    void Nota(int numero, const QString &tipo = QStringLiteral("S01"), int cliente = 500,
              const QString &extra = QString(), const QString &valores = QString())
    {
        banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, NFE_CHAVE_ACESSO%4) "
                                     "values (1, 2, %1, '1', '%2', 1, %3, 77, 'CHAVE%1'%5);")
                          .arg(numero)
                          .arg(tipo)
                          .arg(cliente)
                          .arg(extra, valores));
    }

    // Each line uses stock item 55. The default quantity of 5 is the denominator when a return
    // line of quantity 2 is prorated against it.
    void Item(int numero, int ordem, double valor, double icms, const QString &tipo = QStringLiteral("S01"),
              int cfop = 5102, double outros = 0, double quantidade = 5, int indtot = 1)
    {
        banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
                                     "VAL_TOTAL_NOTA_ITEM, VAL_ICMS, CODFISCAL_OPERACAO, VALOR_ICMS_AUX_OUTROS, INDTOT) "
                                     "values (1, 2, %1, '1', '%2', 1, %3, '55', %4, %5, %6, %7, %8, %9);")
                          .arg(numero)
                          .arg(tipo)
                          .arg(ordem)
                          .arg(quantidade)
                          .arg(valor)
                          .arg(icms)
                          .arg(cfop)
                          .arg(outros)
                          .arg(indtot));
    }

    // ok is the insertion's return value. mensagem carries user-facing refusals, sql the last
    // statement built, excecao the error text, and emitiu the flag filled by the call.
    struct Resultado {
        bool ok = false;
        QString mensagem, sql, excecao;
        bool emitiu = false;
    };

    // tipoItem and origem pick which kind of line is taxed: "P" is the ordinary item table,
    // "L"/"D" the free-description table and "V"/"V" the vehicle table.
    Resultado Insere(int numero, const QString &tipoItem = QStringLiteral("P"),
                     const QString &origem = QStringLiteral("P"), const QString &tipo = QStringLiteral("S01"))
    {
        Resultado r;
        dmConexao->IniciaTransacao();
        r.ok = dmFuncoesGerais->InsereMovimentoImpostos(numero, QStringLiteral("1"), tipo, tipoItem, origem, 77, 1, 0,
                                                        false, false, r.mensagem, r.emitiu, r.sql, r.excecao);
        // Commits only if a transaction is still open, because a failed web call can already have
        // rolled it back.
        if (dmConexao->EmTransacao())
            dmConexao->ComitaTransacao();
        return r;
    }

    // Reads BaseCalculo from the most recent recorded request, so at least one call must have been
    // recorded. Returns -1 when the body does not parse as JSON.
    double BaseEnviada()
    {
        const IJsonObject corpo =
            TJsonObject::ParseString(QString::fromUtf8(api.ChamadasDe(kRota).back().Corpo), true);
        return corpo ? corpo->GetD(QStringLiteral("BaseCalculo")) : -1;
    }

    // coluna may be an aggregate such as max(...), which reduces several rows of one note to a
    // single value.
    QVariant Coluna(const QString &coluna, int numero = 100)
    {
        return banco.Valor(QStringLiteral("select %1 from FAT_MOVIMENTO_IMPOSTOS where NUMERO_NOTA_FISCAL = %2")
                               .arg(coluna)
                               .arg(numero));
    }
};

// Item values go through the helper's arguments: 100 with ICMS 30 gives base 70. On CFOP 5103 the
// extra 10 also comes off, so 100 − 30 − 10 = 60. For value 10 with ICMS 30 the taxes exceed the
// value, so the base stays at 10.
TEST_F(MovimentoImpostosNotaTest, BaseIsTheValueLessItsTaxes)
{
    api.Sucesso(kRota, Resposta());
    Nota(100);
    Item(100, 1, 100, 30);
    Nota(101);
    Item(101, 1, 100, 30, QStringLiteral("S01"), 5103, 10);
    Nota(102);
    Item(102, 1, 10, 30);
    for (const auto &[numero, base] : {std::pair{100, 70.0}, {101, 60.0}, {102, 10.0}}) {
        EXPECT_TRUE(Insere(numero).ok) << numero;
        EXPECT_DOUBLE_EQ(BaseEnviada(), base) << numero;
    }
    // A free-description line whose taxes exceed its value is based on its taxes.
    banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, CODIGO_ITEM, QUANTIDADE, "
                                 "VAL_TOTAL_NOTA_ITEM, VAL_ICMS, CODFISCAL_OPERACAO) values (1, 2, 102, '1', 'S01', 1, "
                                 "1, 'LIVRE', 1, 10, 30, 5102);"));
    // The free-description line of note 102 has value 10 and ICMS 30, yet its base is expected to
    // be 30.
    EXPECT_TRUE(Insere(102, QStringLiteral("L"), QStringLiteral("D")).ok);
    EXPECT_DOUBLE_EQ(BaseEnviada(), 30);
}

// The reply's 0.1234 is stored as 0.123 in the municipal rate and 0.12 in the state rate. VAL_IBS
// is 0.07 + 0.05 = 0.12.
TEST_F(MovimentoImpostosNotaTest, RowKeepsEachColumnsRoundingAndTheHeaderGetsTheSums)
{
    // EhNullGrupoIs makes the selective-tax CST and classification columns null even though the
    // reply carries values for them.
    api.Sucesso(kRota, Resposta(QStringLiteral(",\"EhNullGrupoIs\":true")));
    Nota(100);
    Item(100, 1, 100, 30);
    Item(100, 2, 100, 30);
    const Resultado r = Insere(100);
    ASSERT_TRUE(r.ok) << r.excecao.toStdString();
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_IMPOSTOS")), 2);
    EXPECT_TRUE(Coluna(QStringLiteral("max(CST_IS)")).isNull());
    EXPECT_TRUE(Coluna(QStringLiteral("max(COD_CLASSIF_IS)")).isNull());
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("max(ALIQ_IBS_MUNICIPAL)")).toDouble(), 0.123);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("max(ALIQ_IBS_ESTADUAL)")).toDouble(), 0.12);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("max(VAL_IBS)")).toDouble(), 0.12);
    EXPECT_EQ(Coluna(QStringLiteral("max(ORDEM_ITEM)")).toInt(), 2);
    EXPECT_TRUE(Coluna(QStringLiteral("max(ORDEM_SERVICO)")).isNull());
    EXPECT_EQ(Coluna(QStringLiteral("max(IND_DOACAO)")).toInt(), 0);
    // Service total 0: the reply's reference value.
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("max(VAL_VITEM_REF_TRIB)")).toDouble(), 88.5);
    EXPECT_TRUE(r.sql.startsWith(QStringLiteral("insert into FAT_MOVIMENTO_IMPOSTOS (ID_MOV_IMP")));
    // Checks the literal column order of the generated insert; reordering that statement's columns
    // breaks this match.
    EXPECT_TRUE(r.sql.contains(QStringLiteral("'P', 2, null, null, null, 'S', 'V', 0, null, 1, null, 70.00, 0.123")))
        << r.sql.toStdString();
    const auto capa = [this](const char *coluna) {
        return banco.Valor(QStringLiteral("select %1 from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 100")
                               .arg(QLatin1String(coluna)));
    };
    // Header totals are sums over both lines: 2 × 0.63 = 1.26, 2 × 70 = 140 and 2 × 88.5 = 177.
    EXPECT_DOUBLE_EQ(capa("VAL_CBS").toDouble(), 1.26);
    EXPECT_DOUBLE_EQ(capa("BASE_CBSIBS").toDouble(), 140);
    EXPECT_DOUBLE_EQ(capa("VAL_VNFTOT_REF_TRIB").toDouble(), 177);
    EXPECT_EQ(capa("EH_SUFRAMA").toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(capa("EH_ZONA_FRANCA").toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(capa("TIPO_ENTIDADE_GOVERNO").toInt(), 2);
    EXPECT_EQ(capa("TIPO_OPERACAO_GOVERNO").toInt(), 1);
    EXPECT_TRUE(capa("IND_BEM_MOVEL_USADO").isNull());
    // A second run leaves a second set of rows.
    EXPECT_TRUE(Insere(100).ok);
    // Running the insertion again on the same note appends rows instead of replacing them: 2
    // becomes 4.
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_IMPOSTOS")), 4);
}

TEST_F(MovimentoImpostosNotaTest, DonationReferenceValueAndGovernmentKindsOutOfRange)
{
    // With classification 410026 in the reply the line is marked as a donation. TipoEnteGov 5 and
    // TipoOperGov 3 are expected to leave the header's government columns null.
    api.Sucesso(kRota, Resposta(QStringLiteral(",\"CodClassifIbsCbs\":410026,\"TipoEnteGov\":5,\"TipoOperGov\":3")));
    // The TOT_SERVICOS column with value 10 gives the header a non-zero service total.
    Nota(100, QStringLiteral("S01"), 500, QStringLiteral(", TOT_SERVICOS"), QStringLiteral(", 10"));
    Item(100, 1, 100, 30);
    ASSERT_TRUE(Insere(100).ok);
    EXPECT_EQ(Coluna(QStringLiteral("IND_DOACAO")).toInt(), 1);
    // With a service total the reference value is the line's own: value + IPI + ST + FCP-ST.
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("VAL_VITEM_REF_TRIB")).toDouble(), 100);
    EXPECT_TRUE(banco.Valor(QStringLiteral("select TIPO_ENTIDADE_GOVERNO from FAT_MOVIMENTO_CAPA where "
                                           "NUMERO_NOTA_FISCAL = 100"))
                    .isNull());
    EXPECT_TRUE(banco.Valor(QStringLiteral("select TIPO_OPERACAO_GOVERNO from FAT_MOVIMENTO_CAPA where "
                                           "NUMERO_NOTA_FISCAL = 100"))
                    .isNull());
}

// The return note references note 100 by its access key. Its values are prorated by quantity, 2 of
// 5 = 0.4, so CBS 0.63 × 0.4 = 0.252 is stored as 0.25 and base 70 × 0.4 = 28. The IS base and
// value are copied unscaled.
TEST_F(MovimentoImpostosNotaTest, ReturnCopiesTheReferencedRowInProportionWithoutCallingTheWeb)
{
    api.Sucesso(kRota, Resposta());
    Nota(100);
    Item(100, 1, 100, 30);
    ASSERT_TRUE(Insere(100).ok);
    // Clears the recorded calls so the empty check below covers only the return.
    api.LimpaChamadas();
    Nota(200, QStringLiteral("D01"), 500, QStringLiteral(", NFE_REFERENCIAL_CHAVE_ACESSO"),
         QStringLiteral(", 'CHAVE100'"));
    Item(200, 1, 40, 12, QStringLiteral("D01"), 5102, 0, 2);
    const Resultado r = Insere(200, QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("D01"));
    ASSERT_TRUE(r.ok) << r.excecao.toStdString();
    EXPECT_TRUE(api.ChamadasDe(kRota).empty());
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("VAL_CBS"), 200).toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("BASE_CBSIBS"), 200).toDouble(), 28);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("VAL_IS"), 200).toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("BASE_IS"), 200).toDouble(), 70);
}

// Vehicle codes are text: one with letters or leading zeros must still find the sold vehicle's row.
TEST_F(MovimentoImpostosNotaTest, VehicleReturnFindsTheSoldRowWhateverItsCode)
{
    api.Sucesso(kRota, Resposta());
    int numero = 300;
    // A code with letters and a code with leading zeros each get a sale and a return, numbered
    // 300/301 and then 302/303.
    for (const char *codigo : {"CH1", "007"}) {
        const int venda = numero++, devolucao = numero++;
        banco.Executa(QStringLiteral("insert into VEI_VEICULO (EMPRESA, VEICULO) values (1, '%1');").arg(codigo));
        Nota(venda);
        Nota(devolucao, QStringLiteral("D01"), 500, QStringLiteral(", NFE_REFERENCIAL_CHAVE_ACESSO"),
             QStringLiteral(", 'CHAVE%1'").arg(venda));
        for (const auto &[nota, tipo] : {std::pair{venda, "S01"}, {devolucao, "D01"}})
            banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                         "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_TOTAL, "
                                         "CODFISCAL_OPERACAO) values (1, 2, %1, '1', '%2', 1, 1, '%3', 100, 5102);")
                              .arg(nota)
                              .arg(QLatin1String(tipo), QLatin1String(codigo)));
        ASSERT_TRUE(Insere(venda, QStringLiteral("V"), QStringLiteral("V")).ok) << codigo;
        api.LimpaChamadas();
        const Resultado r = Insere(devolucao, QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("D01"));
        EXPECT_TRUE(r.ok) << codigo << r.excecao.toStdString();
        EXPECT_TRUE(api.ChamadasDe(kRota).empty()) << codigo;
        // The vehicle return copies the sale's CBS 0.63 whole and keeps the vehicle's order 1.
        EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("VAL_CBS"), devolucao).toDouble(), 0.63) << codigo;
        EXPECT_EQ(Coluna(QStringLiteral("ORDEM_VEICULO"), devolucao).toInt(), 1) << codigo;
    }
}

TEST_F(MovimentoImpostosNotaTest, StopsAndReportsWhatTheLineLacks)
{
    // A customer without municipality.
    api.Sucesso(kRota, Resposta());
    // Customer 501's CEP has no FAT_CEP row, so the calculation stops with a message and never
    // calls the route.
    Nota(100, QStringLiteral("S01"), 501);
    Item(100, 1, 100, 30);
    Resultado r = Insere(100);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensagem, QStringLiteral("Cliente não possui CEP\r\nAtualize o cadastro do cliente e emita a nota "
                                         "novamente!"));
    EXPECT_TRUE(api.ChamadasDe(kRota).empty());

    // CST 400 outside a service invoice.
    api.Sucesso(kRota, Resposta(QStringLiteral(",\"CstCbsIbs\":400")));
    Nota(101);
    Item(101, 1, 100, 30);
    r = Insere(101);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.mensagem.startsWith(QStringLiteral("O CST CBS/IBS = 400, só poderá ser utilizado em notas fiscais de "
                                                     "Serviço!\r\n")));
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_IMPOSTOS")), 0);

    // Reform not active on the processing date.
    apl.SetDataProcessamento(ToDateTime(QDate(2025, 12, 31)));
    r = Insere(101);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.emitiu);
}

TEST_F(MovimentoImpostosNotaTest, RefusedOrUnreachableCallAnswersFalseAndRollsBack)
{
    // An HTTP 400 reply makes the call return false and leaves no tax rows.
    api.ErroComMensagem(kRota, 400, QStringLiteral("sem referência"));
    Nota(100);
    Item(100, 1, 100, 30);
    Resultado r = Insere(100);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_IMPOSTOS")), 0);

    // A route that cannot be reached rolls the caller's transaction back, with the caller's own work in it.
    Item(100, 2, 100, 30);
    api.Sucesso(kRota, Resposta());
    // Closing the fake API makes the route unreachable while a success reply is still registered.
    api.Fecha();
    dmConexao->IniciaTransacao();
    // This update runs in the caller's transaction, which the failure rolls back. That is why
    // CONTATO returns to 77 and no transaction is left open.
    dmConexao->ExecutaDML(QStringLiteral("update FAT_MOVIMENTO_CAPA set CONTATO = 78"), false);
    r.ok = dmFuncoesGerais->InsereMovimentoImpostos(100, QStringLiteral("1"), QStringLiteral("S01"),
                                                    QStringLiteral("P"), QStringLiteral("P"), 77, 1, 0, false, false,
                                                    r.mensagem, r.emitiu, r.sql, r.excecao);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(dmConexao->EmTransacao());
    EXPECT_TRUE(r.excecao.startsWith(QStringLiteral("[Erro 3802]")));
    EXPECT_EQ(banco.Valor(QStringLiteral("select CONTATO from FAT_MOVIMENTO_CAPA")).toInt(), 77);
}

TEST_F(MovimentoImpostosNotaTest, CustomerAbroadIsCalculatedTwiceWithTheImportedValues)
{
    // UF 'EX' with no CEP marks customer 501 as abroad, so the municipality check does not stop
    // the call.
    banco.Executa(QStringLiteral("update FAT_CLIENTE set UF_ENTREGA = 'EX', CEP_ENTREGA = null where CLIENTE = 501;"));
    api.Sucesso(kRota, Resposta());
    Nota(100, QStringLiteral("S01"), 501);
    Item(100, 1, 100, 30);
    ASSERT_TRUE(Insere(100).ok);
    ASSERT_EQ(api.ChamadasDe(kRota).size(), 2u);
    // Two calls are made. The second sends base 70 + 0.7 = 70.7, adding the IS value from the
    // first reply, while the stored IS columns keep 70 and 0.7.
    EXPECT_NEAR(BaseEnviada(), 70.7, 1e-9);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("BASE_IS")).toDouble(), 70);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("VAL_IS")).toDouble(), 0.7);
}

TEST_F(MovimentoImpostosNotaTest, CreditNoteEnteredInTheBackOfficeGetsOnlyTheGovernmentRates)
{
    api.Sucesso(kRota, Resposta());
    Nota(100);
    Item(100, 1, 100, 30);
    ASSERT_TRUE(Insere(100).ok);
    // MODALIDADE 'F' turns the second run into an update of the existing row, which writes only
    // the government rates. The row count stays at 1 and the header's operation kind becomes 2.
    banco.Executa(QStringLiteral("update FAT_MOVIMENTO_CAPA set MODALIDADE = 'F';"));
    api.Sucesso(kRota, Resposta(QStringLiteral(",\"AliquotaCbsGov\":1.5,\"TribCbsGov\":1.05")));
    const Resultado r = Insere(100);
    ASSERT_TRUE(r.ok) << r.excecao.toStdString();
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_IMPOSTOS")), 1);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("ALIQCBS_GOV")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("VAL_TRIBCBS_GOV")).toDouble(), 1.05);
    EXPECT_TRUE(r.sql.startsWith(QStringLiteral("update FAT_MOVIMENTO_IMPOSTOS set ALIQIBSUF_GOV = 0.00")));
    EXPECT_EQ(banco.Valor(QStringLiteral("select TIPO_OPERACAO_GOVERNO from FAT_MOVIMENTO_CAPA")).toInt(), 2);
    // Other back-office modalities write nothing for the line.
    banco.Executa(QStringLiteral("update FAT_MOVIMENTO_CAPA set MODALIDADE = 'J';"));
    ASSERT_TRUE(Insere(100).ok);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_IMPOSTOS")), 1);
}

TEST_F(MovimentoImpostosNotaTest, WithholdingIsApportionedWithTheDifferenceOnTheLastLine)
{
    // The four outputs carry over between calls: base and the accumulated total grow line by line,
    // and the last line absorbs the rounding difference.
    double base = 0, acumulado = 0, calculado = 0, diferenca = 0;
    QList<double> linhas;
    for (int i = 1; i <= 3; ++i) {
        dmFuncoesGerais->CalculaPCCServico(i, 3, QStringLiteral("T"), QStringLiteral("T"), 33.33, 4.65, base,
                                           acumulado, calculado, diferenca);
        linhas << calculado;
    }
    ASSERT_EQ(linhas.size(), 3);
    // Each 33.33 × 4.65 % = 1.549845 is expected as 1.54, and the total 99.99 × 4.65 % as 4.64.
    // The third line takes 4.64 − 3.08 = 1.56, which leaves a difference of 0.02.
    EXPECT_DOUBLE_EQ(linhas[0], 1.54);
    EXPECT_DOUBLE_EQ(linhas[1], 1.54);
    EXPECT_NEAR(linhas[2], 1.56, 1e-9);
    EXPECT_NEAR(diferenca, 0.02, 1e-9);
    EXPECT_NEAR(base, 99.99, 1e-9);
}

TEST_F(MovimentoImpostosNotaTest, PlaceOfOperationFollowsTheDeliveryCustomer)
{
    banco.Executa(QStringLiteral("insert into FAT_DADO_ADICIONAL (CONTATO, COD_LOCAL_ENTREGA) values (88, 500);"
                                 "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 88, 501);"));
    QString uf, municipio;
    int categoria = 0, entrega = 0;
    // Contact 88 names delivery customer 500, so UF, municipality and category come from 500.
    // Contact 99 has no row, so customer 501 stays and its unmatched CEP leaves the municipality
    // empty.
    dmFuncoesGerais->RetornaUfMunicipioCategoriaCliente(501, 1, 2, 88, uf, municipio, categoria, entrega);
    EXPECT_EQ(entrega, 500);
    EXPECT_EQ(uf, QStringLiteral("SP"));
    EXPECT_EQ(municipio, QStringLiteral("3550308"));
    EXPECT_EQ(categoria, 3);
    dmFuncoesGerais->RetornaUfMunicipioCategoriaCliente(501, 1, 2, 99, uf, municipio, categoria, entrega);
    EXPECT_EQ(entrega, 501);
    EXPECT_TRUE(municipio.isEmpty());
    // The tomador is the CAC_CONTATO customer of the contact; an unknown contact gives 0.
    EXPECT_EQ(dmFuncoesGerais->BuscaClienteTomador(88), 501);
    EXPECT_EQ(dmFuncoesGerais->BuscaClienteTomador(89), 0);
    // Consecutive calls must return increasing ids.
    const int a = dmFuncoesGerais->BuscaIdMovImp().toInt();
    EXPECT_GT(dmFuncoesGerais->BuscaIdMovImp().toInt(), a);
}

} // namespace
