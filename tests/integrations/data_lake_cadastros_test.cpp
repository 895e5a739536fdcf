/*
 * Integration tests of the data-lake document builders on dm() for customers, products, product
 * inventories and stores. Each fixture subclass supplies its seed SQL through the Linhas()
 * override, and the Monta*DataLake results are passed through Documento to get a JSON array. Tests
 * compare whole documents or single members and check the ENVIADO_DATALAKE and
 * DTA_ENVIADO_DATALAKE marks the builders leave. Batch tests switch the database kind on apl and
 * capture the statements sent with ComandosEnviados. EsperaLimiteDeLinhasDoBanco then checks that
 * those statements use that kind's 300-row limit.
 */
#include "tests/integrations/apoio_data_lake.h"

#include <QJsonObject>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Expects exactly one document. On an empty array it returns an empty object instead of calling
// at(0), so the caller's member checks fail instead of reading out of range.
QJsonObject Unico(const QJsonArray &documento)
{
    EXPECT_EQ(documento.size(), 1);
    return documento.isEmpty() ? QJsonObject() : documento.at(0).toObject();
}

// Three customers: 10 is a person with every field filled, 11 is a company, and 12 is a person
// with only CPF, licence and sex.
class DataLakeClientes : public AmbienteDataLake {
protected:
    QString Linhas() const override
    {
        return QStringLiteral(
            "insert into GER_TIPOVIA (TIPOVIA, DESCRICAO, DES_TIPOVIA) values ('R', 'Rua', 'Rua');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, E_MAIL_CASA, E_MAIL_TRABALHO, DDD_TELEFONE, TELEFONE, "
            "DDD_CELULAR, CELULAR, IDENTIDADE, TIPOVIA_ENTREGA, LOGRADOURO_ENTREGA, NUMERO_ENTREGA, "
            "COMPLEMENTO_ENTREGA, BAIRRO_ENTREGA, MUNICIPIO_ENTREGA, UF_ENTREGA, CEP_ENTREGA) values (10, 'Ana', "
            "'F', 'casa-sem-arroba', ' ana@trab.com ', '11', '33334444', '11', '9', 'MG123', 'R', 'das Flores', "
            "'12', 'ap 3', 'Centro', 'Belo Horizonte', 'MG', '3011000');"
            "insert into FAT_PESSOA_FISICA (CLIENTE, CPF, DTA_NASCIMENTO, CARTEIRA_HABILITACAO, SEXO, "
            "FORMACAO_ACADEMICA, CARGO, ESTADO_CIVIL) values (10, 1234567890, '1980-05-17', '0', 'F', 4, 'Gerente', "
            "0);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, E_MAIL_CASA) values (11, 'Transportes SA', 'J', "
            "'adm@transp.com');"
            "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC, DTA_FUNDACAO) values (11, 12345678000190, '2001-02-03');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (12, 'Beto', 'F');"
            "insert into FAT_PESSOA_FISICA (CLIENTE, CPF, CARTEIRA_HABILITACAO, SEXO) values (12, 98765432100, "
            "'04512', 'M');");
    }

    // Inserts the 347 customers 1000 to 1346 in one execute block. SET TERM makes ^ the terminator
    // so the semicolons inside the block do not end the statement.
    void InsereClientes1000a1346()
    {
        banco.Executa(QStringLiteral("SET TERM ^ ;"
                                     "execute block as declare c integer = 1000; begin while (c < 1347) do begin "
                                     "insert into FAT_CLIENTE (CLIENTE, NOME) values (:c, 'C' || :c); c = c + 1; "
                                     "end end^"
                                     "SET TERM ; ^"));
    }
};

// The kinds whose row-limit form the engine here also takes, so that their batches run for real.
const char *const kBancosFirebird[] = {"INTERBASE", "DB2"};

TEST_F(DataLakeClientes, CustomerMembersOfAPersonAndOfACompany)
{
    // The street joins the way type's description with LOGRADOURO ("Rua das Flores"). The phone is
    // +55 followed by DDD and number, and the one-digit cell phone '9' gives no entry.
    const QJsonObject ana = Unico(Documento(dm().MontaCustomersDataLake(1, 2, 10)));
    const QJsonObject esperadoAna = QJsonDocument::fromJson(
                                        R"({"addresses":[{"addressType":"shipping","city":"Belo Horizonte",
        "complement":"ap 3","country":"BR","district":"Centro","number":"12","state":"MG","street":"Rua das Flores",
        "zipcode":"03011000"}],"birthDate":"1980-05-17T00:00:00Z","channel":"offline","cpf":"01234567890",
        "databaseId":"10","division":"concessionárias","domain":"kestor","educationLevel":"bachelor",
        "emails":["ana@trab.com"],"gender":"female","jobPosition":"Gerente","maritalStatus":"single","name":"Ana",
        "phones":["+551133334444"],"rg":"MG123","storeBrand":"FORD","storeCnpj":"12345678000190"})")
                                        .object();
    EXPECT_EQ(ana, esperadoAna) << QJsonDocument(ana).toJson().toStdString();

    // A company takes cnpj from CGC and birthDate from DTA_FUNDACAO, and has none of the
    // person-only members.
    const QJsonObject empresa = Unico(Documento(dm().MontaCustomersDataLake(1, 2, 11)));
    EXPECT_EQ(empresa.value(QStringLiteral("cnpj")).toString().toStdString(), "12345678000190");
    EXPECT_FALSE(empresa.contains(QStringLiteral("cpf")));
    EXPECT_EQ(empresa.value(QStringLiteral("birthDate")).toString().toStdString(), "2001-02-03T00:00:00Z");
    EXPECT_EQ(empresa.value(QStringLiteral("emails")).toArray(), QJsonArray{QStringLiteral("adm@transp.com")});
    for (const char *ausente : {"maritalStatus", "educationLevel", "gender", "driverLicense", "phones", "rg"})
        EXPECT_FALSE(empresa.contains(QLatin1String(ausente))) << ausente;

    const QJsonObject beto = Unico(Documento(dm().MontaCustomersDataLake(1, 2, 12)));
    EXPECT_EQ(beto.value(QStringLiteral("cpf")).toString().toStdString(), "98765432100");
    // With no DTA_NASCIMENTO the birth date is expected as 1899-12-30, while the licence keeps its
    // leading zero.
    EXPECT_EQ(beto.value(QStringLiteral("birthDate")).toString().toStdString(), "1899-12-30T00:00:00Z");
    EXPECT_EQ(beto.value(QStringLiteral("driverLicense")).toString().toStdString(), "04512");
    EXPECT_EQ(beto.value(QStringLiteral("gender")).toString().toStdString(), "male");
    // A customer given by code is sent again although already marked.
    EXPECT_EQ(Documento(dm().MontaCustomersDataLake(1, 2, 12)).size(), 1);
    EXPECT_EQ(banco.Valor(QStringLiteral("select ENVIADO_DATALAKE from FAT_CLIENTE where CLIENTE = 12")).toString()
                  .trimmed()
                  .toStdString(),
              "S");
}

TEST_F(DataLakeClientes, MaritalStatusAndEducationTables)
{
    // Null and 9 give no maritalStatus member; 3 maps to married like 1, and 5 and 6 both map to
    // divorced.
    const std::pair<const char *, const char *> estados[] = {
        {"null", nullptr},  {"0", "single"},   {"1", "married"},   {"3", "married"}, {"4", "widowed"},
        {"5", "divorced"},  {"6", "divorced"}, {"7", "separated"}, {"8", "engaged"}, {"9", nullptr}};
    for (const auto &[valor, esperado] : estados) {
        SCOPED_TRACE(valor);
        // The value is written unquoted so "null" makes the column SQL NULL.
        banco.Executa(QStringLiteral("update FAT_PESSOA_FISICA set ESTADO_CIVIL = %1 where CLIENTE = 12")
                          .arg(QLatin1String(valor)));
        const QJsonObject c = Unico(Documento(dm().MontaCustomersDataLake(1, 2, 12)));
        if (esperado)
            EXPECT_EQ(c.value(QStringLiteral("maritalStatus")).toString().toStdString(), esperado);
        else
            EXPECT_FALSE(c.contains(QStringLiteral("maritalStatus")));
    }
    // Null and 10 give no educationLevel member; 5 and 6 give master, 7 and 8 doctor, and 9
    // undergraduate.
    const std::pair<const char *, const char *> formacoes[] = {
        {"null", nullptr},      {"1", "elementary-school"}, {"2", "high-school"}, {"3", "undergraduate"},
        {"4", "bachelor"},      {"5", "master"},            {"6", "master"},      {"7", "doctor"},
        {"8", "doctor"},        {"9", "undergraduate"},     {"10", nullptr}};
    for (const auto &[valor, esperado] : formacoes) {
        SCOPED_TRACE(valor);
        banco.Executa(QStringLiteral("update FAT_PESSOA_FISICA set FORMACAO_ACADEMICA = %1 where CLIENTE = 12")
                          .arg(QLatin1String(valor)));
        const QJsonObject c = Unico(Documento(dm().MontaCustomersDataLake(1, 2, 12)));
        if (esperado)
            EXPECT_EQ(c.value(QStringLiteral("educationLevel")).toString().toStdString(), esperado);
        else
            EXPECT_FALSE(c.contains(QStringLiteral("educationLevel")));
    }
}

TEST_F(DataLakeClientes, ThreeHundredUnsentCustomersPerCallThenTheNextBatch)
{
    InsereClientes1000a1346();
    // 347 new, 4 of the fixture; one already marked is never taken.
    banco.Executa(QStringLiteral("update FAT_CLIENTE set ENVIADO_DATALAKE = 'S' where CLIENTE = 1000"));
    // With customer 1000 marked, 350 of the 351 are unsent; the first call takes 300. That makes
    // 301 rows marked 'S' but only 300 with a date, because 1000 was marked without one.
    EXPECT_EQ(Documento(dm().MontaCustomersDataLake(1, 2, 0)).size(), 300);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_CLIENTE"), QStringLiteral("ENVIADO_DATALAKE = 'S'")), 301);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_CLIENTE"),
                          QStringLiteral("ENVIADO_DATALAKE = 'S' and DTA_ENVIADO_DATALAKE is not null")),
              300);
    // The remaining 50 come next, then nothing; customer 1000 is in neither batch.
    const QJsonArray segundo = Documento(dm().MontaCustomersDataLake(1, 2, 0));
    EXPECT_EQ(segundo.size(), 50);
    EXPECT_TRUE(dm().MontaCustomersDataLake(1, 2, 0).isEmpty());
    QSet<QString> vistos;
    for (const QJsonValue &v : segundo)
        vistos << v.toObject().value(QStringLiteral("databaseId")).toString();
    EXPECT_FALSE(vistos.contains(QStringLiteral("1000")));
}

// Every kind's limit placed as the batch statements place it; the kinds this engine also takes then run for real.
TEST_F(DataLakeClientes, EachDatabaseKindLimitsTheUnsentBatchInItsOwnForm)
{
    // For each of the four kinds, the limit's inicio goes before the selected columns and its fim
    // after the where clause, and the built text is checked against a 300-row limit.
    for (const char *b : {"INTERBASE", "SQLSERVER", "ORACLE", "DB2"}) {
        const TLimiteLoteDataLake limite = LimiteLoteDataLake(QLatin1String(b));
        EsperaLimiteDeLinhasDoBanco(QLatin1String(b),
                                    {QStringLiteral("select ") + limite.inicio +
                                     QStringLiteral("FC.CLIENTE from FAT_CLIENTE FC where FC.ENVIADO_DATALAKE <> 'S'") +
                                     limite.fim},
                                    300);
    }

    InsereClientes1000a1346(); // 351 unsent with the fixture's
    // Only the kinds this engine also runs are executed: 351 unsent customers give 300 and then
    // 51, one captured statement per call.
    for (const char *b : kBancosFirebird) {
        SCOPED_TRACE(b);
        // Clears every mark so each kind starts from all 351 unsent, not from what the previous
        // iteration marked.
        banco.Executa(QStringLiteral("update FAT_CLIENTE set ENVIADO_DATALAKE = null, DTA_ENVIADO_DATALAKE = null;"));
        apl.SetBancoDados(QLatin1String(b));
        ComandosEnviados enviados(QStringLiteral("FAT_PESSOA_FISICA FPF"));
        EXPECT_EQ(Documento(dm().MontaCustomersDataLake(1, 2, 0)).size(), 300);
        EXPECT_EQ(Documento(dm().MontaCustomersDataLake(1, 2, 0)).size(), 51);
        EXPECT_EQ(enviados.lista.size(), 2);
        EsperaLimiteDeLinhasDoBanco(QLatin1String(b), enviados.lista, 300);
    }
}

class DataLakeProdutos : public AmbienteDataLake {
protected:
    QString Linhas() const override
    {
        // Item 1 has every field; item 2 has 'SEM GTIN' as its GTIN and a two-digit fiscal
        // position; item 3 has no group.
        return QStringLiteral(
            "insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, DES_CATEGORIA) values (1, 'C1', 'Filtros');"
            "insert into PEC_GRUPO (EMPRESA, GRUPO, DES_GRUPO) values (1, 5, 'Motor');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, MARCA, "
            "CATEGORIA, GRUPO, UNIDADE_MEDIDA, POSICAO_FISCAL, COD_EAN_GTIN, PRECO_PUBLICO_ATUAL) values (1, 1, "
            "'FLT-1', 'Filtro de óleo', 'MOTORCRAFT', 'C1', 5, 'PC', '84212300', '7891234567895', 49.9);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, CATEGORIA, "
            "GRUPO, POSICAO_FISCAL, COD_EAN_GTIN, PRECO_PUBLICO_ATUAL) values (1, 2, 'JNT-2', 'Junta', 'C1', 5, '99', "
            "'SEM GTIN', 12);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, CATEGORIA) "
            "values (1, 3, 'SEM-GRUPO', 'Sem grupo', 'C1');");
    }
};

TEST_F(DataLakeProdutos, ProductMembersAndTheFiscalClassificationRule)
{
    // Items 1 and 2 are built. Item 2 gets no gtin member because its text is 'SEM GTIN', and both
    // items are then marked, so a second call is empty.
    const QJsonArray produtos = Documento(dm().MontaProductsDataLake(1, 2, 0));
    ASSERT_EQ(produtos.size(), 2); // the item without a group is never sent
    const QJsonObject filtro = produtos.at(0).toObject();
    const QJsonObject esperado = QJsonDocument::fromJson(
                                     R"({"NCM":"84212300","categories":["Filtros"],"channel":"offline",
        "description":"Filtro de óleo","division":"concessionárias","domain":"kestor","gtin":["7891234567895"],
        "name":"Filtro de óleo","productBrand":"MOTORCRAFT","productCode":"FLT-1","storeBrand":"FORD",
        "storeCnpj":"12345678000190","unit":"PC"})")
                                     .object();
    EXPECT_EQ(filtro, esperado) << QJsonDocument(filtro).toJson().toStdString();
    EXPECT_FALSE(produtos.at(1).toObject().contains(QStringLiteral("gtin")));
    EXPECT_TRUE(dm().MontaProductsDataLake(1, 2, 0).isEmpty());
    EXPECT_EQ(banco.Conta(QStringLiteral("PEC_ITEM_ESTOQUE"), QStringLiteral("ENVIADO_DATALAKE = 'S'")), 2);

    // Expected NCM values, checked both through NCMDataLake directly and through the document
    // built for item 1. An empty text or "99" gives "00000000", eight digits pass unchanged, and
    // the dotted form is cut to its first eight characters.
    const std::pair<const char *, const char *> ncms[] = {
        {"", "00000000"}, {"99", "00000000"}, {"8708", "87"}, {"87081000", "87081000"}, {"8708.10.00", "8708.10."}};
    for (const auto &[posicao, ncm] : ncms) {
        SCOPED_TRACE(posicao);
        EXPECT_EQ(NCMDataLake(QString::fromLatin1(posicao)).toStdString(), ncm);
        banco.Executa(QStringLiteral("update PEC_ITEM_ESTOQUE set POSICAO_FISCAL = '%1' where ITEM_ESTOQUE = 1")
                          .arg(QLatin1String(posicao)));
        // Asking for item 1 by code rebuilds it even though it is already marked.
        EXPECT_EQ(Unico(Documento(dm().MontaProductsDataLake(1, 2, 1))).value(QStringLiteral("NCM")).toString()
                      .toStdString(),
                  ncm);
    }
}

TEST_F(DataLakeProdutos, TheUnsentBatchRunsInTheLimitFormOfEachKindThisEngineTakes)
{
    for (const char *b : kBancosFirebird) {
        SCOPED_TRACE(b);
        // Clears the marks so each kind's run sees both items unsent again.
        banco.Executa(
            QStringLiteral("update PEC_ITEM_ESTOQUE set ENVIADO_DATALAKE = null, DTA_ENVIADO_DATALAKE = null;"));
        apl.SetBancoDados(QLatin1String(b));
        ComandosEnviados enviados(QStringLiteral("PEC_GRUPO GRP"));
        EXPECT_EQ(Documento(dm().MontaProductsDataLake(1, 2, 0)).size(), 2);
        EsperaLimiteDeLinhasDoBanco(QLatin1String(b), enviados.lista, 300);
    }
}

class DataLakeEstoques : public DataLakeProdutos {
protected:
    QString Linhas() const override
    {
        // Item 1 has 5 in stock with 4 allocated and 3 budgeted, so 5 - (4 + 3) = -2, which must
        // be sent as 0. Item 2 has stock 7 but only a return.
        QString linhas = DataLakeProdutos::Linhas() +
                         QStringLiteral(
                             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values "
                             "('VEN', 'S', 'N');"
                             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values "
                             "('DEV', 'S', 'D');"
                             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                             "QTD_ALOCADA, QTD_ORCADA) values (1, 2, 1, 5, 4, 3);"
                             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) values "
                             "(1, 2, 2, 7);");
        // Item 1 sold on three days (twice on the 5th), item 2 once but by a return, which does not count.
        const char *notas[][4] = {{"1", "2026-03-05", "VEN", "1"}, {"2", "2026-03-05", "VEN", "1"},
                                  {"3", "2026-03-06", "VEN", "1"}, {"4", "2026-03-07", "VEN", "1"},
                                  {"5", "2026-03-07", "DEV", "2"}, {"6", "2026-04-01", "VEN", "1"}};
        // Each note gets a header and one line of quantity 1: %1 is the note number, %2 the date,
        // %3 the transaction type and %4 the item.
        for (const auto &n : notas)
            linhas += QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, STATUS, "
                                     "CANCELAR) values (1, 2, %1, '1', '%3', 1, '%2', 'F', 'C');"
                                     "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) "
                                     "values (1, 2, %1, '1', '%3', 1, 1, %4, 1);")
                          .arg(QLatin1String(n[0]), QLatin1String(n[1]), QLatin1String(n[2]), QLatin1String(n[3]));
        return linhas;
    }
};

TEST_F(DataLakeEstoques, AnItemIsListedOncePerDateWithNegativeStockSentAsZero)
{
    // Over March, item 1 yields one document per sale date: two sales on the 5th collapse into
    // one, plus the 6th and the 7th. Item 2's return and the April sale are left out.
    const QJsonArray estoques = Documento(dm().MontaProductInventoriesDataLake(
        1, 2, ToDateTime(QDate(2026, 3, 1)), ToDateTime(QDate(2026, 3, 31))));
    ASSERT_EQ(estoques.size(), 3);
    QStringList datas;
    for (const QJsonValue &v : estoques) {
        const QJsonObject o = v.toObject();
        datas << o.value(QStringLiteral("datetime")).toString();
        EXPECT_EQ(o.value(QStringLiteral("stock")).toDouble(), 0.0); // 5 - (4 + 3)
        EXPECT_EQ(o.value(QStringLiteral("price")).toDouble(), 49.9);
        EXPECT_EQ(o.value(QStringLiteral("gtin")).toString().toStdString(), "7891234567895");
        EXPECT_EQ(o.value(QStringLiteral("storeCnpj")).toString().toStdString(), "12345678000190");
        EXPECT_EQ(o.value(QStringLiteral("productCode")).toString().toStdString(), "FLT-1");
        EXPECT_EQ(o.value(QStringLiteral("currency")).toString().toStdString(), "BRL");
        EXPECT_EQ(o.value(QStringLiteral("unit")).toString().toStdString(), "PC");
    }
    // Sorted because the test does not rely on the order the documents come in.
    datas.sort();
    EXPECT_EQ(datas.join(QLatin1Char(',')).toStdString(),
              "2026-03-05T00:00:00Z,2026-03-06T00:00:00Z,2026-03-07T00:00:00Z");
    EXPECT_EQ(banco.Valor(QStringLiteral("select ENVIADO_DATALAKE from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 1"))
                  .toString()
                  .trimmed()
                  .toStdString(),
              "S");
    // The mark's date is the period's end date, the 31st, not a sale date.
    EXPECT_EQ(banco.Valor(QStringLiteral("select DTA_ENVIADO_DATALAKE from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 1"))
                  .toDateTime()
                  .date(),
              QDate(2026, 3, 31));
    EXPECT_TRUE(banco.Valor(QStringLiteral("select ENVIADO_DATALAKE from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 2"))
                    .isNull());
    // The marks are not read: the same period gives the same document.
    EXPECT_EQ(Documento(dm().MontaProductInventoriesDataLake(1, 2, ToDateTime(QDate(2026, 3, 1)),
                                                            ToDateTime(QDate(2026, 3, 31))))
                  .size(),
              3);
    // A period with no sales gives an empty result, not an empty document.
    EXPECT_TRUE(dm().MontaProductInventoriesDataLake(1, 2, ToDateTime(QDate(2026, 5, 1)),
                                                     ToDateTime(QDate(2026, 5, 31)))
                    .isEmpty());
}

class DataLakeLojas : public AmbienteDataLake {
protected:
    QString Linhas() const override
    {
        // Branch 3 of company 1 has full data and customer 901 for phones and e-mails. Branch 4 is
        // already marked, and company 2's branch must not appear.
        return QStringLiteral(
            "insert into GER_TIPOVIA (TIPOVIA, DES_TIPOVIA) values ('AV', 'Avenida');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, DDD_TELEFONE, TELEFONE, DDD_CELULAR, CELULAR, E_MAIL_TRABALHO, "
            "E_MAIL_CASA) values (901, 'Loja Sul', '51', '32223333', '51', '999998888', 'sul@loja.com', '');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, CNPJ, MARCA, CLIENTE, "
            "INSC_MUNICIPAL, INSC_ESTADUAL, TIPOVIA, ENDERECO, NRO_ENDERECO, CEP, COMPLEMENTO, BAIRRO, CIDADE, UF, "
            "COD_CNAE_FISCAL) values (1, 3, 'Loja Sul', 'Loja Sul Ltda', '12345678000270', 'FORD', 901, 'IM3', "
            "'IE3', 'AV', 'Ipiranga', '100', '90160-093', 'sala 2', 'Azenha', 'Porto Alegre', 'RS', '4511101');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, CNPJ, ENVIADO_DATALAKE) values (1, 4, "
            "'Loja Enviada', '12345678000350', 'S');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, CNPJ) values (2, 1, 'Outra empresa', "
            "'98765432000110');");
    }
};

TEST_F(DataLakeLojas, BranchZeroCoversEveryUnsentBranchOfTheCompany)
{
    // Branch 0 returns the company's unsent branches: first the one with CNPJ 12345678000190, then
    // Loja Sul. Branch 4 is left out because it is already marked, and company 2's branch is left
    // out too.
    const QJsonArray lojas = Documento(dm().MontaStoresDataLake(1, 0));
    ASSERT_EQ(lojas.size(), 2);
    EXPECT_EQ(lojas.at(0).toObject().value(QStringLiteral("cnpj")).toString().toStdString(), "12345678000190");
    const QJsonObject sul = lojas.at(1).toObject();
    // The street uses DES_TIPOVIA ("Avenida Ipiranga") and the CEP loses its hyphen. Both phones
    // get +55 and the DDD, and the empty home e-mail gives no entry.
    const QJsonObject esperado = QJsonDocument::fromJson(
                                     R"({"addresses":[{"addressType":"billing","city":"Porto Alegre",
        "complement":"sala 2","country":"BR","district":"Azenha","number":"100","state":"RS",
        "street":"Avenida Ipiranga","zipcode":"90160093"}],"brand":"FORD","channel":"offline","cnae":["4511101"],
        "cnpj":"12345678000270","division":"concessionárias","domain":"kestor","emails":["sul@loja.com"],
        "municipalRegistration":"IM3","name":"Loja Sul Ltda","phones":["+555132223333","+5551999998888"],
        "stateRegistration":"IE3","tradingName":"Loja Sul"})")
                                     .object();
    EXPECT_EQ(sul, esperado) << QJsonDocument(sul).toJson().toStdString();
    // Three marked: the two just sent plus branch 4, which was already marked.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_REVENDA"), QStringLiteral("ENVIADO_DATALAKE = 'S'")), 3);
    EXPECT_TRUE(dm().MontaStoresDataLake(1, 0).isEmpty());
    // One branch by its code is sent again, marked or not.
    EXPECT_EQ(Documento(dm().MontaStoresDataLake(1, 4)).size(), 1);
}

} // namespace
