/*
 * Integration tests for the sold-items builders of dm(), which turn a billed invoice into a JSON
 * array of elements, one per sold part, vehicle or service line. They also fill a separate sales
 * detail string: a JSON object of per-line purchase and sale data followed by plate, chassis and
 * origin, joined with '|'. MontaSoldItemsDataLake builds one invoice, MontaJSONItensNotaDataLake
 * builds the items alone, and MontaSoldItemsFullDataLake gathers every unsent billed sale of a
 * period without any detail. The dmFuncoesGerais senders post these. The rows cover each kind of
 * invoice, the purchases supplying entry data, and customers reached by CPF or CNPJ.
 */
#include "tests/integrations/apoio_data_lake.h"

#include <QJsonObject>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

const char *const kChave = "35260312345678000190550010000001001000001009";

// Three billed sales of branch 1/2 in March 2026: parts (invoice 100, customer 30, a person), a vehicle (200,
// customer 31, a company) and services (300, customer 30), plus a service order that also sold a part (301).
class DataLakeVendas : public AmbienteDataLake {
protected:
    // Part sale 100 has two lines: item 1, last bought by entry invoice 50 (10 units for 400), and
    // item 2, known only from its branch row. Vehicle V1 came in by entry invoice 60 from customer
    // 41, and its plate comes from the follow-up record by chassis. Invoice 301 is already marked
    // sent, which keeps it out of the period batch. CEP 80010000 maps to municipality 4106902.
    QString Linhas() const override
    {
        return QString::fromUtf8(
            "insert into FAT_CEP (CEP, UF, COD_MUNICIPIO) values ('80010000', 'PR', '4106902');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, E_MAIL_CASA, E_MAIL_TRABALHO, CEP_COBRANCA, "
            "CEP_ENTREGA) values (30, 'Ana', 'F', '   ', 'trab@x.com', '01310100', '80010000');"
            "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (30, 1234567890);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, E_MAIL_CASA, E_MAIL_TRABALHO, CEP_ENTREGA) values (31, "
            "'Transportes', 'J', 'casa@x.com', 'sem-arroba', '80010000');"
            "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (31, 12345678000190);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CEP_COBRANCA) values (40, 'Distribuidora', 'J', "
            "'80010000');"
            "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (40, 11222333000181);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CEP_COBRANCA) values (41, 'Vendedor do carro', 'F', "
            "'01310100');"
            "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (41, 22233344455);"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VEN', 'S', 'N');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('ENT', 'E', 'N');"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO) values (1, 1);"
            "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, CODIGO_LIVROFISCAL) values "
            "(1, 2, 5102, '5102');"
            "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, CODIGO_LIVROFISCAL) values "
            "(1, 2, 1102, '1102');"
            // Parts: item 1 bought on 01/02 from customer 40; item 2 never bought here.
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, ITEM_EDICAO, DES_ITEM_ESTOQUE, "
            "POSICAO_FISCAL, COD_EAN_GTIN, UNIDADE_MEDIDA) values (1, 1, 'FLT-1', 'E-FLT1', 'Filtro \"Top\" | óleo; "
            "motor', '84212300', '7891234567895', 'PC');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, "
            "DES_ITEM_ESTOQUE_ANP, POSICAO_FISCAL, COD_EAN_GTIN, UNIDADE_MEDIDA) values (1, 2, 'JNT-2', 'Junta', "
            "'Junta ANP', '8708', 'SEM GTIN', 'UN');"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_ULT_COMPRA, CUS_ULT_COMPRA, "
            "DTA_ULT_COMPRA) values (1, 2, 1, 99, 99, '2020-01-01');"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_ULT_COMPRA, CUS_ULT_COMPRA, "
            "DTA_ULT_COMPRA) values (1, 2, 2, 3, 12.5, '2025-12-01');"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, CLIENTE, DTA_ENTRADA_SAIDA, STATUS, TOT_NOTA_FISCAL) values (1, 2, 50, '1', "
            "'ENT', 1, 40, '2026-02-01', 'F', 400);"
            "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, CODTRIBUTACAO_ITEM, CODFISCAL_OPERACAO) "
            "values (1, 2, 50, '1', 'ENT', 1, 1, 1, 10, 400, 1, 1102);"
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 2, 500, 30, 'P');"
            "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL) values (1, 2, 500, "
            "'P', 'S');"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO, STATUS, CANCELAR, "
            "TIPO_NF, NFE_CHAVE_ACESSO, COD_MODELO_NF_USOFISCAL, VALDESCONTO, VALDESCONTO_MO, TOT_NOTA_FISCAL) "
            "values (1, 2, 100, '1', 'VEN', 1, 30, 500, '2026-03-10', '2026-03-10 14:30:00', 'F', 'C', 'E', "
            "'35260312345678000190550010000001001000001009', '55', 5, 1, 120);"
            "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, VAL_DESCONTO, VAL_UNITARIO_ITEM_4CASAS, "
            "CODTRIBUTACAO_ITEM, CODFISCAL_OPERACAO) values (1, 2, 100, '1', 'VEN', 1, 1, 1, 2, 100, 10, 50.1234, 1, "
            "5102);"
            "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, CODTRIBUTACAO_ITEM, CODFISCAL_OPERACAO) "
            "values (1, 2, 100, '1', 'VEN', 1, 2, 2, 0, 30, 1, 5102);"
            // Vehicle bought from customer 41 by invoice 60.
            "insert into VEI_FAMILIA (EMPRESA, FAMILIA) values (1, 'RAN');"
            "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) values (1, 'RGR', 'Ranger XLT', 'RAN');"
            "insert into VEI_COR (EMPRESA, COR) values (1, 'PRT');"
            "insert into VEI_PARAMETRO (EMPRESA, REVENDA) values (1, 2);"
            "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, COR, POSICAO_FISCAL, NOVO_USADO, "
            "EMPRESA_NFENTRADA, REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, "
            "TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA) values (1, 'V1', '9BWZZZ377VT004251', 'RGR', 'PRT', "
            "'87032310', 'U', 1, 2, 60, '1', 'ENT', 1);"
            "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, PLACA) values (1, '9BWZZZ377VT004251', 'ABC1D23');"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, CLIENTE, DTA_ENTRADA_SAIDA, STATUS, TOT_NOTA_FISCAL) values (1, 2, 60, '1', "
            "'ENT', 1, 41, '2026-01-15', 'F', 120000);"
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 2, 600, 31, 'V');"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO, STATUS, CANCELAR, "
            "TIPO_NF, COD_MODELO_NF_USOFISCAL, TOT_NOTA_FISCAL) values (1, 2, 200, '1', 'VEN', 1, 31, 600, "
            "'2026-03-11', '2026-03-11 09:00:00', 'F', 'C', 'M', '55', 150000);"
            "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, CHASSI, VAL_TOTAL, VAL_DESCONTO, ICMS_DESONERADO, "
            "CODTRIBUTACAO_VEICULO, CODFISCAL_OPERACAO) values (1, 2, 200, '1', 'VEN', 1, 1, 'V1', "
            "'9BWZZZ377VT004251', 150000, 1000, 500, 1, 5102);"
            // Services of a service order on the same vehicle.
            "insert into OFI_MAODEOBRA (EMPRESA, MAODEOBRA, DES_RESUMIDA) values (1, 77, 'Troca; de óleo ');"
            "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA) values (1, 10, 77);"
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, CHASSI) values (1, 2, 700, 30, "
            "'O', '9BWZZZ377VT004251');"
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 2, 1, 700);"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO, STATUS, CANCELAR, "
            "TIPO_NF, COD_MODELO_NF_USOFISCAL, TOT_NOTA_FISCAL) values (1, 2, 300, '1', 'VEN', 1, 30, 700, "
            "'2026-03-12', '2026-03-12 10:00:00', 'F', 'C', 'E', '55', 120);"
            "insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, ORDEM, SERVICO, QUANTIDADE, VAL_NOTA_UNITARIO, VAL_NOTA_TOTAL, DESCRICAO, "
            "CODTRIBUTACAO_SERVICO, CODFISCAL_OPERACAO) values (1, 2, 300, '1', 'VEN', 1, 1, 10, 1.5, 80, 120, "
            "'Troca de óleo', 1, 5102);"
            // A service order's invoice that also sold a part: only the part goes.
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, CHASSI) values (1, 2, 701, 30, "
            "'O', '9BWZZZ377VT004251');"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO, STATUS, CANCELAR, "
            "ENVIADO_DATALAKE) values (1, 2, 301, '1', 'VEN', 1, 30, 701, '2026-03-12', '2026-03-12 11:00:00', 'F', "
            "'C', 'S');"
            "insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, ORDEM, SERVICO, QUANTIDADE, VAL_NOTA_UNITARIO, VAL_NOTA_TOTAL, "
            "CODTRIBUTACAO_SERVICO, CODFISCAL_OPERACAO) values (1, 2, 301, '1', 'VEN', 1, 1, 10, 1, 80, 80, 1, "
            "5102);"
            "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, CODTRIBUTACAO_ITEM, CODFISCAL_OPERACAO) "
            "values (1, 2, 301, '1', 'VEN', 1, 2, 2, 1, 30, 1, 5102);");
    }

    // Builds invoice numero of branch 1/2, series '1', transaction 'VEN', counter 1, passing 0
    // where the sender passes the invoice's contact (600 for invoice 200); the sales detail comes
    // back through vendas.
    QString Monta(int numero, QString &vendas)
    {
        return dm().MontaSoldItemsDataLake(1, 2, numero, QStringLiteral("1"), QStringLiteral("VEN"), 0, 1, vendas);
    }

    // Fails the test, showing the text, when an expectation is not valid JSON, so a typo is not
    // mistaken for a mismatch.
    static QJsonObject Json(const char *texto)
    {
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(texto), &erro);
        EXPECT_EQ(erro.error, QJsonParseError::NoError) << texto;
        return doc.object();
    }
    // The four fields of the sales detail, cut as the registration post cuts them.
    static QStringList Campos(const QString &vendas) { return vendas.split(QLatin1Char('|')); }
};

TEST_F(DataLakeVendas, PartsInvoiceElementsAndSalesDetail)
{
    QString vendas;
    const QJsonArray doc = Documento(Monta(100, vendas));
    ASSERT_EQ(doc.size(), 2);
    // Traced from the rows: customerCpf is CPF 1234567890 padded to 11 digits; customerEmail skips
    // the blank home address for the work one; datetime is DTA_PROCESSAMENTO; orderDiscountValue 6
    // equals the header's 5 plus 1; unitPrice keeps the four-decimal 50.1234; orderId is the
    // access key; storeCnpj is the logged-on CNPJ, not branch 2's.
    const QJsonObject esperado1 = Json(R"({"NCM":"84212300","cfop":"5102","channel":"offline","currency":"BRL",
        "customerCpf":"01234567890","customerDatabaseId":"30","customerEmail":"trab@x.com",
        "datetime":"2026-03-10T14:30:00Z","device":"traditional","discountValue":10,"division":"concessionárias",
        "documentModel":"55","documentNumber":"100","documentSerialNumber":"1","domain":"kestor",
        "gtin":"7891234567895","orderDiscountValue":6,
        "orderId":"35260312345678000190550010000001001000001009","orderTotalValue":100,"productCode":"E-FLT1",
        "productName":"Filtro \"Top\" | óleo; motor","quantity":2,"sequenceNumber":1,"status":"CONFIRMED",
        "storeCnpj":"99888777000166","terminalId":"7","unit":"PC","unitPrice":50.1234})");
    EXPECT_EQ(doc.at(0).toObject(), esperado1) << QJsonDocument(doc.at(0).toObject()).toJson().toStdString();
    const QJsonObject item2 = doc.at(1).toObject();
    // Brand FORD sends the edition code; without one the code falls back to "CFOP" and the operation.
    EXPECT_EQ(item2.value(QStringLiteral("productCode")).toString().toStdString(), "CFOP5102");
    // Item 2 has an ANP description, which the element prefers; the sales detail still uses the
    // plain 'Junta'.
    EXPECT_EQ(item2.value(QStringLiteral("productName")).toString().toStdString(), "Junta ANP");
    // The four-digit fiscal position 8708 is sent as its first two digits.
    EXPECT_EQ(item2.value(QStringLiteral("NCM")).toString().toStdString(), "87");
    EXPECT_EQ(item2.value(QStringLiteral("quantity")).toDouble(), 1.0); // 0 is sent as 1
    // With quantity 0 sent as 1, the unit price is the whole line total, 30.
    EXPECT_EQ(item2.value(QStringLiteral("unitPrice")).toDouble(), 30.0);
    // 'SEM GTIN' is not a barcode, so the member is left out.
    EXPECT_FALSE(item2.contains(QStringLiteral("gtin")));
    EXPECT_EQ(item2.value(QStringLiteral("discountValue")).toDouble(), 0.0);

    // Item 1's purchase figures come from entry invoice 50 (10 units, 400/10 = 40, 2026-02-01,
    // supplier 40's CNPJ and municipality), not its branch row's 99s; item 2 falls back to the
    // branch row (3 at 12.50, 2025-12-01) with empty supplier. ValUntSai is net: (100 - 10) / 2 =
    // 45, and 30 for item 2. Item is the GTIN, or brand and public code without one. A part
    // invoice ends with empty plate and chassis and origin P.
    EXPECT_EQ(vendas.toStdString(),
              "{\"vendas\": [{\"Item\": \"7891234567895\", \"Descricao\": \"Filtro \\\"Top\\\"   óleo  motor\", "
              "\"Fornecedor\": \"11222333000181\", \"MunicipioFornecedor\": \"4106902\", \"Cliente\": "
              "\"01234567890\", \"MunicipioCliente\": \"3550308\", \"TipoVenda\": \"B2C\", \"QtEntrada\": 10.0, "
              "\"ValUntEnt\": 40.0, \"QtSaida\": 2.00, \"ValUntSai\": 45.00, \"DataCompra\": \"2026-02-01\"}, "
              "{\"Item\": \"FORD.JNT-2\", \"Descricao\": \"Junta\", \"Fornecedor\": \"\", \"MunicipioFornecedor\": "
              "\"\", \"Cliente\": \"01234567890\", \"MunicipioCliente\": \"3550308\", \"TipoVenda\": \"B2C\", "
              "\"QtEntrada\": 3.00, \"ValUntEnt\": 12.50, \"QtSaida\": 0.00, \"ValUntSai\": 30.00, \"DataCompra\": "
              "\"2025-12-01\"}]}|||P");
    // '|' and ';' in descriptions became spaces, so the cut gives exactly four parts and the first
    // parses as an object.
    const QStringList campos = Campos(vendas);
    ASSERT_EQ(campos.size(), 4);
    EXPECT_TRUE(QJsonDocument::fromJson(campos.at(0).toUtf8()).isObject());
}

// The latest purchase of each sold part is one row, in the database kind's own form. The engine here also takes
// Firebird's and DB2's, which then give the same sales detail for real.
TEST_F(DataLakeVendas, TheLatestPurchaseOfAPartIsOneRowInEachDatabaseKindsForm)
{
    // Each listed database kind's latest-purchase command is checked to limit its result to one
    // row.
    for (const char *b : {"INTERBASE", "SQLSERVER", "ORACLE", "DB2"})
        EsperaLimiteDeLinhasDoBanco(QLatin1String(b), {ComandoUltimaEntradaDataLake(QLatin1String(b))}, 1);

    QString firebird;
    // The default kind's detail is the reference the other kinds must reproduce.
    Monta(100, firebird);
    for (const char *b : {"INTERBASE", "DB2"}) {
        SCOPED_TRACE(b);
        apl.SetBancoDados(QLatin1String(b));
        // Records each sent command containing the newest-first ordering of the latest-purchase
        // query.
        ComandosEnviados enviados(QStringLiteral("order by M.DTA_ENTRADA_SAIDA desc"));
        QString vendas;
        EXPECT_EQ(Documento(Monta(100, vendas)).size(), 2);
        // The same rows must give the same detail whatever the command's form.
        EXPECT_EQ(vendas.toStdString(), firebird.toStdString());
        // one per part of the invoice
        EXPECT_EQ(enviados.lista, QStringList(2, ComandoUltimaEntradaDataLake(QLatin1String(b))));
    }
}

TEST_F(DataLakeVendas, VehicleInvoiceElementAndSalesDetail)
{
    QString vendas;
    const QJsonArray doc = Documento(Monta(200, vendas));
    ASSERT_EQ(doc.size(), 1);
    // discountValue 1500 equals VAL_DESCONTO 1000 plus ICMS_DESONERADO 500; with TIPO_NF 'M' and
    // no key, orderId is 2026 followed by 200 padded to eleven digits; a company customer gets
    // customerCnpj and its home email; productCode is the vehicle code and productName the model's
    // description.
    const QJsonObject esperado = Json(R"({"NCM":"87032310","cfop":"5102","channel":"offline","currency":"BRL",
        "customerCnpj":"12345678000190","customerDatabaseId":"31","customerEmail":"casa@x.com",
        "datetime":"2026-03-11T09:00:00Z","device":"traditional","discountValue":1500,"division":"concessionárias",
        "documentModel":"55","documentNumber":"200","documentSerialNumber":"1","domain":"kestor",
        "orderDiscountValue":0,"orderId":"202600000000200","orderTotalValue":150000,"productCode":"V1",
        "productName":"Ranger XLT","quantity":1,"sequenceNumber":1,"status":"CONFIRMED",
        "storeCnpj":"99888777000166","terminalId":"7","unit":"UN","unitPrice":150000})");
    EXPECT_EQ(doc.at(0).toObject(), esperado) << QJsonDocument(doc.at(0).toObject()).toJson().toStdString();
    // Entry date and purchase value come from invoice 60 and the sale value from the vehicle line;
    // the person supplier goes out unquoted while the customer's CNPJ is quoted; 4106902 comes
    // from the customer's delivery CEP, as it has no billing CEP.
    EXPECT_EQ(vendas.toStdString(),
              "{\"vendas\": [{\"NovoUsado\": \"U\", \"DataEntrada\": \"2026-01-15\", \"ValorCompra\": 120000.00, "
              "\"ValorVenda\": 150000.00, \"Fornecedor\": 22233344455, \"MunicipioFornecedor\": \"3550308\", "
              "\"Cliente\": \"12345678000190\", \"MunicipioCliente\": \"4106902\"}]}|ABC1D23|9BWZZZ377VT004251|V");
    EXPECT_TRUE(QJsonDocument::fromJson(Campos(vendas).at(0).toUtf8()).isObject());
}

TEST_F(DataLakeVendas, ServicesInvoiceElementAndSalesDetail)
{
    QString vendas;
    const QJsonArray doc = Documento(Monta(300, vendas));
    ASSERT_EQ(doc.size(), 1);
    const QJsonObject servico = doc.at(0).toObject();
    // productCode is the labour code behind service 10, while productName is the invoice line's
    // own DESCRICAO.
    EXPECT_EQ(servico.value(QStringLiteral("productCode")).toString().toStdString(), "77");
    EXPECT_EQ(servico.value(QStringLiteral("productName")).toString().toStdString(), "Troca de óleo");
    // Unit HR, quantity 1.5 and unit price 80 come straight from the service line.
    EXPECT_EQ(servico.value(QStringLiteral("unit")).toString().toStdString(), "HR");
    EXPECT_EQ(servico.value(QStringLiteral("quantity")).toDouble(), 1.5);
    EXPECT_EQ(servico.value(QStringLiteral("unitPrice")).toDouble(), 80.0);
    EXPECT_EQ(servico.value(QStringLiteral("orderTotalValue")).toDouble(), 120.0);
    // TIPO_NF "E" without a key: year and number.
    EXPECT_EQ(servico.value(QStringLiteral("orderId")).toString().toStdString(), "202600000000300");
    // The detail names the service by brand and labour code and uses the labour's short
    // description with ';' turned into a space and the trailing space trimmed; origin is S.
    EXPECT_EQ(vendas.toStdString(),
              "{\"vendas\": [{\"Servico\": \"FORD.77\", \"Descricao\": \"Troca  de óleo\", \"Quantidade\": 1.50, "
              "\"Valor\": 80.00, \"Cliente\": \"01234567890\", \"MunicipioCliente\": \"3550308\"}]}"
              "|ABC1D23|9BWZZZ377VT004251|S");
}

TEST_F(DataLakeVendas, ServiceOrderInvoiceWithPartsSendsOnlyTheParts)
{
    QString vendas;
    const QJsonArray doc = Documento(Monta(301, vendas));
    ASSERT_EQ(doc.size(), 1);
    // Invoice 301 has a service line and a part line; only the part becomes an element, yet the
    // origin stays S.
    EXPECT_EQ(doc.at(0).toObject().value(QStringLiteral("productName")).toString().toStdString(), "Junta ANP");
    EXPECT_TRUE(vendas.endsWith(QLatin1String("|S")));
}

TEST_F(DataLakeVendas, AGivenSalesDetailIsLeftAloneAndAnInvoiceWithoutItemsGivesNothing)
{
    // A non-empty vendas on entry is not overwritten, while the item array is still built.
    QString vendas = QStringLiteral("NG");
    EXPECT_FALSE(dm().MontaJSONItensNotaDataLake(1, 2, 100, QStringLiteral("1"), QStringLiteral("VEN"), 1, vendas)
                     .isEmpty());
    EXPECT_EQ(vendas.toStdString(), "NG");
    vendas.clear();
    // Invoice 999 has no rows, so the document is empty.
    EXPECT_TRUE(Monta(999, vendas).isEmpty());
}

TEST_F(DataLakeVendas, EmailCustomerNumberAndOrderIdRules)
{
    struct Caso {
        const char *ajuste;
        const char *membro;
        const char *esperado; // nullptr: the member is left out
    };
    // Adjustments are not undone between cases, so each case runs with the earlier ones applied:
    // after the loop customer 30 has neither a usable email nor a CPF. A leading space in an email
    // is kept, an address without '@' is left out, and an empty key falls back to year and number.
    const Caso casos[] = {
        {"update FAT_CLIENTE set E_MAIL_CASA = ' casa@a.com' where CLIENTE = 30", "customerEmail", " casa@a.com"},
        {"update FAT_CLIENTE set E_MAIL_CASA = null, E_MAIL_TRABALHO = 'sem-arroba' where CLIENTE = 30",
         "customerEmail", nullptr},
        {"update FAT_PESSOA_FISICA set CPF = null where CLIENTE = 30", "customerCpf", nullptr},
        {"update FAT_MOVIMENTO_CAPA set NFE_CHAVE_ACESSO = '' where NUMERO_NOTA_FISCAL = 100", "orderId",
         "202600000000100"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ajuste);
        banco.Executa(QString::fromLatin1(c.ajuste));
        QString vendas;
        const QJsonObject o = Documento(Monta(100, vendas)).at(0).toObject();
        if (c.esperado)
            EXPECT_EQ(o.value(QLatin1String(c.membro)).toString().toStdString(), c.esperado);
        else
            EXPECT_FALSE(o.contains(QLatin1String(c.membro)));
    }
    // Neither CPF nor CNPJ: no customer number anywhere.
    QString vendas;
    // Customer 30 is a person now without CPF, so neither customer number appears and the detail
    // has no Cliente entry.
    const QJsonObject o = Documento(Monta(100, vendas)).at(0).toObject();
    EXPECT_FALSE(o.contains(QStringLiteral("customerCnpj")));
    EXPECT_FALSE(vendas.contains(QLatin1String("\"Cliente\"")));
}

TEST_F(DataLakeVendas, ThePeriodBatchTakesTheUnsentBilledSalesWithoutSalesDetail)
{
    // The batch takes billed sales of the period not yet marked sent, one element per line: 100
    // twice for its two parts, 200 and 300; 301, already marked, is left out.
    const QString doc = dm().MontaSoldItemsFullDataLake(1, 2, ToDateTime(QDate(2026, 3, 1)),
                                                       ToDateTime(QDate(2026, 3, 31)));
    QStringList pedidos;
    for (const QJsonValue &v : Documento(doc))
        pedidos << v.toObject().value(QStringLiteral("documentNumber")).toString();
    pedidos.sort();
    EXPECT_EQ(pedidos.join(QLatin1Char(',')).toStdString(), "100,100,200,300");
    // Nothing was billed in April.
    EXPECT_TRUE(dm().MontaSoldItemsFullDataLake(1, 2, ToDateTime(QDate(2026, 4, 1)), ToDateTime(QDate(2026, 4, 30)))
                    .isEmpty());
}

TEST_F(DataLakeVendas, TheSoldItemsSenderPostsTheDetailInItsOwnFields)
{
    // Invoice 200 is posted; invoice 999 builds nothing, so only one post arrives.
    dmFuncoesGerais->EnviaSoldItemsDataLake(1, 2, 200, QStringLiteral("1"), QStringLiteral("VEN"), 600, 1);
    dmFuncoesGerais->EnviaSoldItemsDataLake(1, 2, 999, QStringLiteral("1"), QStringLiteral("VEN"), 0, 1);
    ASSERT_TRUE(AguardaEnviosDataLake(10000));
    const std::vector<TChamadaApi> posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    const TChamadaApi &post = posts.front();
    EXPECT_EQ(Campo(post, QStringLiteral("operacao")).toStdString(), "sold-items");
    // The detail's trailing parts become their own form fields, and dlkauto holds the leading JSON
    // object.
    EXPECT_EQ(Campo(post, QStringLiteral("placa")).toStdString(), "ABC1D23");
    EXPECT_EQ(Campo(post, QStringLiteral("chassi")).toStdString(), "9BWZZZ377VT004251");
    EXPECT_EQ(Campo(post, QStringLiteral("origem")).toStdString(), "V");
    EXPECT_TRUE(QJsonDocument::fromJson(Campo(post, QStringLiteral("dlkauto")).toUtf8()).isObject());
    EXPECT_EQ(Documento(Campo(post, QStringLiteral("bodyJson"))).size(), 1);

    dmFuncoesGerais->EnviaSoldItemsFullDataLake(1, 2, ToDateTime(QDate(2026, 3, 1)), ToDateTime(QDate(2026, 3, 31)));
    ASSERT_TRUE(AguardaEnviosDataLake(10000));
    ASSERT_EQ(Posts().size(), 2u);
    // The period batch has no sales detail, so dlkauto is empty and March's four elements go in
    // one post.
    EXPECT_TRUE(Campo(Posts()[1], QStringLiteral("dlkauto")).isEmpty());
    EXPECT_EQ(Documento(Campo(Posts()[1], QStringLiteral("bodyJson"))).size(), 4);
}

TEST_F(DataLakeVendas, FreeDescriptionItemsAndBuyBackItems)
{
    // Invoice 400 holds only free-description lines: type 'I' naming part FLT-1 and type 'S' with
    // a municipal service code. Invoice 500 sells item 1, and a buy-back row in situation 'E'
    // names item 2 as its substitute.
    banco.Executa(QString::fromUtf8(
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, DTA_PROCESSAMENTO, STATUS, TIPO_NF) values (1, 2, 400, '1', 'VEN', 1, 30, "
        "'2026-03-13 08:00:00', 'F', 'E');"
        "insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
        "TIPO_TRANSACAO, CONTADOR, ORDEM, CODIGO_ITEM, TIPO, DESCRICAO, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, "
        "CODIGO_TRIBUTACAO, CODFISCAL_OPERACAO) values (1, 2, 400, '1', 'VEN', 1, 1, 'FLT-1', 'I', 'Filtro avulso', "
        "2, 50, 1, 5102);"
        "insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
        "TIPO_TRANSACAO, CONTADOR, ORDEM, TIPO, DESCRICAO, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, PREF_COD_MUNICIPAL, "
        "UNIDADE_MEDIDA, CODIGO_TRIBUTACAO, CODFISCAL_OPERACAO) values (1, 2, 400, '1', 'VEN', 1, 2, 'S', 'Frete', "
        "0, 30, '1401', 'SV', 1, 5102);"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, DTA_PROCESSAMENTO, STATUS) values (1, 2, 500, '1', 'VEN', 1, 30, '2026-03-14 08:00:00', "
        "'F');"
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, CODTRIBUTACAO_ITEM, CODFISCAL_OPERACAO) "
        "values (1, 2, 500, '1', 'VEN', 1, 1, 1, 1, 60, 1, 5102);"
        "insert into GMC_RECOMPRA (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, "
        "CONTADOR_SAIDA, ITEM_ESTOQUE, ORDEM_NOTA_SAIDA, ITEM_SUBSTITUTO, SITUACAO_ITEM, NUMERO_NOTA_ENTRADA, "
        "SERIE_NOTA_ENTRADA, TIPO_TRANSACAO_ENTRADA, CONTADOR_ENTRADA) values (1, 2, 500, '1', 'VEN', 1, 1, 1, 2, "
        "'E', 50, '1', 'ENT', 1);"));
    QString vendas;
    const QJsonArray livre = Documento(Monta(400, vendas));
    ASSERT_EQ(livre.size(), 2);
    // Free-description lines add nothing to the sales detail.
    EXPECT_TRUE(vendas.isEmpty());
    // The 'I' line is matched to the stock item by its code, taking the item's edition code and
    // NCM but keeping its own description.
    EXPECT_EQ(livre.at(0).toObject().value(QStringLiteral("productCode")).toString().toStdString(), "E-FLT1");
    EXPECT_EQ(livre.at(0).toObject().value(QStringLiteral("productName")).toString().toStdString(), "Filtro avulso");
    // 25 is the line total 50 over quantity 2; the unit is UN rather than the item's PC.
    EXPECT_EQ(livre.at(0).toObject().value(QStringLiteral("unitPrice")).toDouble(), 25.0);
    EXPECT_EQ(livre.at(0).toObject().value(QStringLiteral("unit")).toString().toStdString(), "UN");
    EXPECT_EQ(livre.at(0).toObject().value(QStringLiteral("NCM")).toString().toStdString(), "84212300");
    // The 'S' line sends the municipal code as productCode; with quantity 0 the price is the line
    // total, and NCM is eight zeros.
    EXPECT_EQ(livre.at(1).toObject().value(QStringLiteral("productCode")).toString().toStdString(), "1401");
    EXPECT_EQ(livre.at(1).toObject().value(QStringLiteral("unitPrice")).toDouble(), 30.0);
    EXPECT_EQ(livre.at(1).toObject().value(QStringLiteral("unit")).toString().toStdString(), "SV");
    EXPECT_EQ(livre.at(1).toObject().value(QStringLiteral("NCM")).toString().toStdString(), "00000000");

    // A GM buy-back sends the substitute item by its edition code (none here: the operation stands in).
    apl.SetMarca(QStringLiteral("GM"));
    // Under that brand the substitute, item 2, replaces the sold item 1 in the element, and no
    // sales detail is made.
    const QJsonArray recompra = Documento(Monta(500, vendas));
    ASSERT_EQ(recompra.size(), 1);
    EXPECT_EQ(recompra.at(0).toObject().value(QStringLiteral("productName")).toString().toStdString(), "Junta ANP");
    EXPECT_EQ(recompra.at(0).toObject().value(QStringLiteral("productCode")).toString().toStdString(), "CFOP5102");
    EXPECT_TRUE(vendas.isEmpty());
    // Once the buy-back situation is 'P' the invoice gives an empty document.
    banco.Executa(QStringLiteral("update GMC_RECOMPRA set SITUACAO_ITEM = 'P'"));
    EXPECT_TRUE(Monta(500, vendas).isEmpty());
}

} // namespace
