// The data-lake "sold-items" document: one element per item of a sales invoice, and for a single invoice the sales
// detail (purchase and sale values, supplier, customer, plate and chassis) that travels in the post's own fields.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "integrations/data_lake.h"
#include "platform/db/campo.h"
#include "platform/db/client_dataset.h"
#include "util/formatacao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace ombrexa {

namespace {

// Five keys with no CONTADOR. Statements ending with this clause take bound values in the order
// company, branch, number, series, transaction type.
const QString kChaveItens = QStringLiteral(
    " where NOTA.EMPRESA = ? and NOTA.REVENDA = ? and NOTA.NUMERO_NOTA_FISCAL = ? and NOTA.SERIE_NOTA_FISCAL = ? and "
    "NOTA.TIPO_TRANSACAO = ?");
// Joins each item row to its own header, counter included.
const QString kCapaDaNota = QStringLiteral(
    " join FAT_MOVIMENTO_CAPA CAPA on CAPA.EMPRESA = NOTA.EMPRESA and CAPA.REVENDA = NOTA.REVENDA and "
    "CAPA.NUMERO_NOTA_FISCAL = NOTA.NUMERO_NOTA_FISCAL and CAPA.SERIE_NOTA_FISCAL = NOTA.SERIE_NOTA_FISCAL and "
    "CAPA.TIPO_TRANSACAO = NOTA.TIPO_TRANSACAO and CAPA.CONTADOR = NOTA.CONTADOR");
const QString kCfopDaNota = QStringLiteral(
    " join FAT_CODFISCAL_OPERACAO CFOP on CFOP.EMPRESA = NOTA.EMPRESA and CFOP.REVENDA = NOTA.REVENDA and "
    "CFOP.CODFISCAL_OPERACAO = NOTA.CODFISCAL_OPERACAO");
// Order-level discount: the header's goods discount plus its labour discount, each null read as 0.
// Every item statement selects it as TOTAL_DESCONTO_NOTA.
const QString kDescontoNota =
    QStringLiteral("coalesce(CAPA.VALDESCONTO, 0) + coalesce(CAPA.VALDESCONTO_MO, 0) TOTAL_DESCONTO_NOTA");
// The six keys of the invoice, for the detail statements over their own item table I and header M.
const QString kSeisChaves = QStringLiteral(
    " join FAT_MOVIMENTO_CAPA M on M.EMPRESA = I.EMPRESA and M.REVENDA = I.REVENDA and M.NUMERO_NOTA_FISCAL = "
    "I.NUMERO_NOTA_FISCAL and M.SERIE_NOTA_FISCAL = I.SERIE_NOTA_FISCAL and M.TIPO_TRANSACAO = I.TIPO_TRANSACAO and "
    "M.CONTADOR = I.CONTADOR");
// Six keys, counter included, in the same order as seisChaves. Rows come back in item order.
const QString kChaveDetalhe = QStringLiteral(
    " where I.EMPRESA = ? and I.REVENDA = ? and I.NUMERO_NOTA_FISCAL = ? and I.SERIE_NOTA_FISCAL = ? and "
    "I.TIPO_TRANSACAO = ? and I.CONTADOR = ? order by I.ORDEM");
// A customer's tax numbers and municipality codes (billing and delivery CEP), for a customer column named cliente.
QString ClienteFiscal(const QString &cliente)
{
    // %1 is the customer column, for example M.CLIENTE. The CEP joins use alias C, so the
    // statement must already join FAT_CLIENTE as C.
    return QStringLiteral(" left join FAT_PESSOA_JURIDICA FPJ on FPJ.CLIENTE = %1 left join FAT_PESSOA_FISICA FPF on "
                          "FPF.CLIENTE = %1 left join FAT_CEP CP on CP.CEP = C.CEP_COBRANCA left join FAT_CEP CPE on "
                          "CPE.CEP = C.CEP_ENTREGA")
        .arg(cliente);
}

// Parts statement: the item joined on itemJoin; the code is the edition code when edicao, else the public one.
QString SqlPecas(const QString &juncaoItem, bool edicao, const QString &recompra)
{
    // Every item statement selects the same column names, which ElementoDataLake reads by name.
    // Here a quantity of 0 or null becomes 1. The unit price is the four-decimal unit value when
    // it is positive, else total divided by quantity when both are positive, else the total.
    // Example: total 30 and quantity 3 with no four-decimal value give 10. recompra comes before
    // the item join, so the item condition may use its alias R.
    return QStringLiteral("select distinct ") +
           (edicao ? QStringLiteral("ITEM.ITEM_EDICAO") : QStringLiteral("ITEM.ITEM_ESTOQUE_PUB")) +
           QStringLiteral(
               " PROD_CODIGO, case when coalesce(ITEM.DES_ITEM_ESTOQUE_ANP, '') <> '' then ITEM.DES_ITEM_ESTOQUE_ANP "
               "else ITEM.DES_ITEM_ESTOQUE end PROD_DESCRICAO, ITEM.POSICAO_FISCAL PROD_POSICAO_FISCAL, "
               "CFOP.CODIGO_LIVROFISCAL CAB_CFOP, coalesce(NOTA.VAL_DESCONTO, 0) PROD_VAL_DESCONTO, "
               "ITEM.COD_EAN_GTIN, ") +
           kDescontoNota +
           QStringLiteral(
               ", coalesce(NOTA.VAL_TOTAL_NOTA_ITEM, 0) PROD_VAL_TOTAL_BRUTO, '' PREF_COD_MUNICIPAL, case when "
               "coalesce(NOTA.QUANTIDADE, 0) = 0 then 1 else NOTA.QUANTIDADE end PROD_QUANTIDADE, NOTA.ORDEM, "
               "ITEM.UNIDADE_MEDIDA PROD_UNIDADE, case when coalesce(NOTA.VAL_UNITARIO_ITEM_4CASAS, 0) > 0 then "
               "NOTA.VAL_UNITARIO_ITEM_4CASAS when coalesce(NOTA.VAL_TOTAL_NOTA_ITEM, 0) > 0 and "
               "coalesce(NOTA.QUANTIDADE, 0) > 0 then NOTA.VAL_TOTAL_NOTA_ITEM / NOTA.QUANTIDADE else "
               "coalesce(NOTA.VAL_TOTAL_NOTA_ITEM, 0) end PROD_VAL_UNITARIO from FAT_MOVIMENTO_ITEM NOTA") +
           kCapaDaNota + recompra + QStringLiteral(" join PEC_ITEM_ESTOQUE ITEM on ITEM.EMPRESA = NOTA.EMPRESA and ") +
           juncaoItem +
           QStringLiteral(" join GER_CODIGO_TRIBUTACAO TRIB on TRIB.EMPRESA = NOTA.EMPRESA and TRIB.CODIGO_TRIBUTACAO "
                          "= NOTA.CODTRIBUTACAO_ITEM") +
           kCfopDaNota + kChaveItens + QStringLiteral(" order by NOTA.ORDEM");
}

// The buy-back statement of the brand: the outbound item found in the brand's buy-back table, the item being its
// substitute when there is one.
QString SqlRecompra(TdmFuncoesGeraisServer &dm, const QString &marca, int empresa, int revenda, int numero)
{
    // Defaults for MBB and every brand other than CUMI: columns ITEM_SUBSTITUTO and ITEM_ESTOQUE,
    // and situation 'E' only.
    QString tabela, substituto = QStringLiteral("ITEM_SUBSTITUTO"), item = QStringLiteral("ITEM_ESTOQUE"),
                    situacao = QStringLiteral(" and R.SITUACAO_ITEM = 'E'"), extra;
    // For CUMI, the table depends on VerificaSeNotaCumpas for this invoice. The Cummins item
    // columns and a wider list of situations are used.
    if (marca == QLatin1String("CUMI")) {
        tabela = dm.VerificaSeNotaCumpas(QString::number(empresa), QString::number(revenda), QString::number(numero))
                     ? QStringLiteral("CUM_CUMPAS_PEDIDO_ITENS")
                     : QStringLiteral("CUM_PARTNET");
        substituto = QStringLiteral("ITEM_SUBSTITUTO_CUMMINS");
        item = QStringLiteral("ITEM_ESTOQUE_CUMMINS");
        situacao = QStringLiteral(" and R.SITUACAO_ITEM in ('N', 'E', 'F', 'T', 'P')");
    } else if (marca == QLatin1String("MBB")) {
        tabela = QStringLiteral("MBB_RECOMPRA");
    } else {
        // Any brand other than CUMI and MBB uses GMC_RECOMPRA. The extra inner join keeps only
        // buy-back rows whose entry invoice header exists.
        tabela = QStringLiteral("GMC_RECOMPRA");
        extra = QStringLiteral(
            " join FAT_MOVIMENTO_CAPA ENT on ENT.EMPRESA = R.EMPRESA and ENT.REVENDA = R.REVENDA and "
            "ENT.NUMERO_NOTA_FISCAL = R.NUMERO_NOTA_ENTRADA and ENT.SERIE_NOTA_FISCAL = R.SERIE_NOTA_ENTRADA and "
            "ENT.TIPO_TRANSACAO = R.TIPO_TRANSACAO_ENTRADA and ENT.CONTADOR = R.CONTADOR_ENTRADA");
    }
    // The buy-back row must match the outbound line exactly: company, branch, number, series,
    // transaction type, counter and item order.
    const QString juncao = QStringLiteral(" join ") + tabela +
                           QStringLiteral(" R on R.EMPRESA = NOTA.EMPRESA and R.REVENDA = NOTA.REVENDA and "
                                          "R.NUMERO_NOTA_SAIDA = NOTA.NUMERO_NOTA_FISCAL and R.SERIE_NOTA_SAIDA = "
                                          "NOTA.SERIE_NOTA_FISCAL and R.TIPO_TRANSACAO_SAIDA = NOTA.TIPO_TRANSACAO and "
                                          "R.CONTADOR_SAIDA = NOTA.CONTADOR and R.ORDEM_NOTA_SAIDA = NOTA.ORDEM") +
                           situacao + extra;
    // The stock item is the substitute when that column is not null, otherwise the original item.
    // The code sent is always the edition code.
    return SqlPecas(QStringLiteral("ITEM.ITEM_ESTOQUE = coalesce(R.") + substituto + QStringLiteral(", R.") + item +
                        QLatin1Char(')'),
                    true, juncao);
}

QString SqlDescricaoLivre()
{
    // For a line of type 'I', the code is the item's edition code when the item is found; any
    // other line keeps its own code. The item is left-joined by public code, so lines with no item
    // remain, with empty NCM and GTIN. The unit defaults to UN, and the line's municipal code is
    // selected as a fallback product code.
    return QStringLiteral(
               "select distinct case when NOTA.TIPO = 'I' then coalesce(ITEM.ITEM_EDICAO, NOTA.CODIGO_ITEM) else "
               "NOTA.CODIGO_ITEM end PROD_CODIGO, NOTA.DESCRICAO PROD_DESCRICAO, ITEM.POSICAO_FISCAL "
               "PROD_POSICAO_FISCAL, CFOP.CODIGO_LIVROFISCAL CAB_CFOP, NOTA.VAL_DESCONTO PROD_VAL_DESCONTO, "
               "ITEM.COD_EAN_GTIN, ") +
           kDescontoNota +
           QStringLiteral(
               ", NOTA.VAL_TOTAL_NOTA_ITEM PROD_VAL_TOTAL_BRUTO, NOTA.PREF_COD_MUNICIPAL, NOTA.QUANTIDADE "
               "PROD_QUANTIDADE, NOTA.ORDEM, coalesce(NOTA.UNIDADE_MEDIDA, 'UN') PROD_UNIDADE, case when "
               "coalesce(NOTA.VAL_TOTAL_NOTA_ITEM, 0) > 0 and coalesce(NOTA.QUANTIDADE, 0) > 0 then "
               "NOTA.VAL_TOTAL_NOTA_ITEM / NOTA.QUANTIDADE else NOTA.VAL_TOTAL_NOTA_ITEM end PROD_VAL_UNITARIO from "
               "FAT_MOVIMENTO_DESC_LIVRE NOTA") +
           kCapaDaNota +
           QStringLiteral(" join GER_CODIGO_TRIBUTACAO TRIB on TRIB.EMPRESA = NOTA.EMPRESA and TRIB.CODIGO_TRIBUTACAO "
                          "= NOTA.CODIGO_TRIBUTACAO") +
           kCfopDaNota +
           QStringLiteral(" left join PEC_ITEM_ESTOQUE ITEM on ITEM.EMPRESA = NOTA.EMPRESA and ITEM.ITEM_ESTOQUE_PUB = "
                          "NOTA.CODIGO_ITEM") +
           kChaveItens + QStringLiteral(" order by NOTA.ORDEM");
}

QString SqlVeiculos()
{
    // Quantity is always 1, the unit is UN, and the unit price is the whole total. The discount
    // adds ICMS_DESONERADO except when the transaction subtype is 'D'. All joins are inner, so a
    // vehicle line appears only when its model, family, colour, parameters, chassis record and tax
    // code all exist.
    return QStringLiteral(
               "select distinct NOTA.VEICULO PROD_CODIGO, VM.DES_MODELO PROD_DESCRICAO, VV.POSICAO_FISCAL "
               "PROD_POSICAO_FISCAL, CFOP.CODIGO_LIVROFISCAL CAB_CFOP, case when FTT.SUBTIPO_TRANSACAO = 'D' then "
               "coalesce(NOTA.VAL_DESCONTO, 0) else coalesce(NOTA.VAL_DESCONTO, 0) + coalesce(NOTA.ICMS_DESONERADO, 0) "
               "end PROD_VAL_DESCONTO, VV.COD_EAN_GTIN, ") +
           kDescontoNota +
           QStringLiteral(", coalesce(NOTA.VAL_TOTAL, 0) PROD_VAL_TOTAL_BRUTO, '' PREF_COD_MUNICIPAL, 1 "
                          "PROD_QUANTIDADE, NOTA.ORDEM, 'UN' PROD_UNIDADE, NOTA.VAL_TOTAL PROD_VAL_UNITARIO from "
                          "FAT_MOVIMENTO_VEICULO NOTA") +
           kCapaDaNota +
           QStringLiteral(
               " join VEI_VEICULO VV on VV.EMPRESA = NOTA.EMPRESA and VV.VEICULO = NOTA.VEICULO join VEI_MODELO VM on "
               "VM.EMPRESA = VV.EMPRESA and VM.MODELO = VV.MODELO join VEI_FAMILIA VF on VF.EMPRESA = VM.EMPRESA and "
               "VF.FAMILIA = VM.FAMILIA join VEI_COR COR on COR.EMPRESA = VV.EMPRESA and COR.COR = VV.COR join "
               "VEI_PARAMETRO VP on VP.EMPRESA = NOTA.EMPRESA and VP.REVENDA = NOTA.REVENDA join "
               "OFI_FICHA_SEGUIMENTO FS on FS.CHASSI = VV.CHASSI join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = "
               "NOTA.TIPO_TRANSACAO join GER_CODIGO_TRIBUTACAO TRIB on TRIB.EMPRESA = NOTA.EMPRESA and "
               "TRIB.CODIGO_TRIBUTACAO = NOTA.CODTRIBUTACAO_VEICULO") +
           kCfopDaNota + kChaveItens + QStringLiteral(" order by NOTA.ORDEM");
}

QString SqlServicos()
{
    // Labour lines: the code comes from OFI_MAODEOBRA, NCM '0', no GTIN, unit 'HR', with the
    // line's own unit value.
    return QStringLiteral("select distinct MO.MAODEOBRA PROD_CODIGO, NOTA.DESCRICAO PROD_DESCRICAO, '0' "
                          "PROD_POSICAO_FISCAL, CFOP.CODIGO_LIVROFISCAL CAB_CFOP, NOTA.VAL_DESCONTO PROD_VAL_DESCONTO, "
                          "'' COD_EAN_GTIN, ") +
           kDescontoNota +
           QStringLiteral(", NOTA.VAL_NOTA_TOTAL PROD_VAL_TOTAL_BRUTO, '' PREF_COD_MUNICIPAL, NOTA.QUANTIDADE "
                          "PROD_QUANTIDADE, NOTA.ORDEM, 'HR' PROD_UNIDADE, NOTA.VAL_NOTA_UNITARIO PROD_VAL_UNITARIO "
                          "from FAT_MOVIMENTO_SERVICO NOTA") +
           kCapaDaNota +
           QStringLiteral(" join OFI_SERVICO SERV on SERV.EMPRESA = NOTA.EMPRESA and SERV.SERVICO = NOTA.SERVICO join "
                          "OFI_MAODEOBRA MO on MO.EMPRESA = SERV.EMPRESA and MO.MAODEOBRA = SERV.MAODEOBRA join "
                          "GER_CODIGO_TRIBUTACAO TRIB on TRIB.EMPRESA = NOTA.EMPRESA and TRIB.CODIGO_TRIBUTACAO = "
                          "NOTA.CODTRIBUTACAO_SERVICO") +
           kCfopDaNota + kChaveItens + QStringLiteral(" order by NOTA.ORDEM");
}

// ---- The sales detail ----

// A text of the sales detail as a JSON string; a "|" would split the detail's fields, so it becomes a blank.
QString TextoVendas(QString texto)
{
    // Example: a|b"c becomes a b"c, serializes as ["a b\"c"], and the middle "a b\"c" is returned
    // with its quotes and escapes. An empty text returns "".
    texto.replace(QLatin1Char('|'), QLatin1Char(' '));
    const QByteArray a = QJsonDocument(QJsonArray{texto}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

// Fixed-point text used as a raw JSON number. Example: NumeroVendas(2.5, 2) gives "2.50".
QString NumeroVendas(double valor, int casas)
{
    return QString::number(valor, 'f', casas);
}

using Membros = QList<QPair<QString, QString>>;

// Values are inserted exactly as given, so strings must already be quoted by TextoVendas. Example:
// {("Valor", "2.50")} gives {"Valor": 2.50}. The detail objects are separated by ", " and do not
// use QJsonObject.
QString ObjetoVendas(const Membros &membros)
{
    QStringList partes;
    for (const auto &[nome, valor] : membros)
        partes << QLatin1Char('"') + nome + QStringLiteral("\": ") + valor;
    return QLatin1Char('{') + partes.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Semicolons become blanks, and blanks at both ends are dropped.
QString DescricaoVendas(const QString &descricao)
{
    return QString(descricao).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
}

// The municipality of the billing CEP, or of the delivery CEP when the billing one reads as empty.
QString Municipio(const TClientDataSet &ds, const QString &campo, const QString &campoEntrega)
{
    const QString cobranca = ds.FieldByName(campo)->AsString();
    return cobranca.isEmpty() ? ds.FieldByName(campoEntrega)->AsString() : cobranca;
}

// The invoice header as the elements read it.
struct NotaDlk {
    // Header and customer data read once per invoice and shared by every element. cnpj tells
    // whether documentoCliente holds a CNPJ or a CPF.
    QString cliente, tipoNf, chave, modelo, emailCasa, emailTrabalho, documentoCliente, municipioCliente;
    QDateTime processamento;
    bool cnpj = false;
};

// Returns false, leaving nota unfilled, when no header matches the six keys. The customer join is
// inner, so a header without a customer record also gives false.
bool AbreNotaDataLake(NotaDlk &nota, const QVariantList &seisChaves)
{
    const auto ds = AbreConsultaConexao(
        QStringLiteral("select M.CLIENTE, M.DTA_PROCESSAMENTO, M.TIPO_NF, M.NFE_CHAVE_ACESSO, "
                       "M.COD_MODELO_NF_USOFISCAL, C.E_MAIL_CASA, C.E_MAIL_TRABALHO, FPF.CPF, FPJ.CGC, "
                       "CP.COD_MUNICIPIO, CPE.COD_MUNICIPIO COD_MUNICIPIO_E from FAT_MOVIMENTO_CAPA M join FAT_CLIENTE "
                       "C on C.CLIENTE = M.CLIENTE") +
            ClienteFiscal(QStringLiteral("M.CLIENTE")) +
            QStringLiteral(" where M.EMPRESA = ? and M.REVENDA = ? and M.NUMERO_NOTA_FISCAL = ? and "
                           "M.SERIE_NOTA_FISCAL = ? and M.TIPO_TRANSACAO = ? and M.CONTADOR = ?"),
        seisChaves);
    if (ds->IsEmpty())
        return false;
    ds->First();
    nota.cliente = ds->FieldByName(QStringLiteral("CLIENTE"))->AsString();
    nota.processamento = ds->FieldByName(QStringLiteral("DTA_PROCESSAMENTO"))->AsDateTime();
    nota.tipoNf = ds->FieldByName(QStringLiteral("TIPO_NF"))->AsString();
    nota.chave = ds->FieldByName(QStringLiteral("NFE_CHAVE_ACESSO"))->AsString();
    nota.modelo = ds->FieldByName(QStringLiteral("COD_MODELO_NF_USOFISCAL"))->AsString();
    nota.emailCasa = ds->FieldByName(QStringLiteral("E_MAIL_CASA"))->AsString();
    nota.emailTrabalho = ds->FieldByName(QStringLiteral("E_MAIL_TRABALHO"))->AsString();
    // CGC wins over CPF. A customer with both gets the 14-digit mask and cnpj true; with neither,
    // documentoCliente stays empty and no customer document member is written.
    const QString cgc = ds->FieldByName(QStringLiteral("CGC"))->AsString();
    const QString cpf = ds->FieldByName(QStringLiteral("CPF"))->AsString();
    nota.cnpj = !cgc.isEmpty();
    nota.documentoCliente = !cgc.isEmpty()   ? AplicaMascara(cgc, QStringLiteral("00000000000000"))
                            : !cpf.isEmpty() ? AplicaMascara(cpf, QStringLiteral("00000000000"))
                                             : QString();
    nota.municipioCliente = Municipio(*ds, QStringLiteral("COD_MUNICIPIO"), QStringLiteral("COD_MUNICIPIO_E"));
    return true;
}

// The customer's members of a sales-detail object.
Membros ClienteVendas(const NotaDlk &nota)
{
    // Cliente is left out when there is no document. MunicipioCliente is always sent, as "" when
    // empty.
    Membros m;
    if (!nota.documentoCliente.isEmpty())
        m << qMakePair(QStringLiteral("Cliente"), TextoVendas(nota.documentoCliente));
    m << qMakePair(QStringLiteral("MunicipioCliente"), TextoVendas(nota.municipioCliente));
    return m;
}

QString Vendas(const QStringList &objetos, const QString &placa, const QString &chassi, const QString &origem)
{
    // Layout: {"vendas": [objects]}|plate|chassis|origin. Pipes inside the plate and chassis
    // become blanks so the four fields stay apart.
    return QStringLiteral("{\"vendas\": [") + objetos.join(QStringLiteral(", ")) + QStringLiteral("]}|") +
           QString(placa).replace(QLatin1Char('|'), QLatin1Char(' ')) + QLatin1Char('|') +
           QString(chassi).replace(QLatin1Char('|'), QLatin1Char(' ')) + QLatin1Char('|') + origem;
}

struct UltimaEntrada {
    // Text values, all empty when no entry is found. An empty quantidade tells the caller to use
    // the branch's last-purchase columns instead.
    QString quantidade, valorUnitario, data, fornecedor, municipio;
};

UltimaEntrada BuscaUltimaEntradaItemDataLake(const QString &bancoDados, int empresa, int revenda, int item)
{
    // Bound values are company, branch and item. The statement returns the newest finished entry
    // of that item with a positive quantity.
    const auto ds = AbreConsultaConexao(ComandoUltimaEntradaDataLake(bancoDados), {empresa, revenda, item});
    UltimaEntrada u;
    if (ds->IsEmpty())
        return u;
    ds->First();
    const double quantidade = ds->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
    const double total = ds->FieldByName(QStringLiteral("VAL_TOTAL_NOTA_ITEM"))->AsFloat();
    const double liquido = total - ds->FieldByName(QStringLiteral("VAL_DESCONTO"))->AsFloat();
    u.quantidade = NumeroVendas(quantidade, 1);
    // Example: quantity 4, total 100 and discount 10 give a net of 90, and 90 / 4 = 22.5, written
    // "22.5" at one decimal. With total or quantity at 0, the net itself is used.
    u.valorUnitario = NumeroVendas(total > 0 && quantidade > 0 ? liquido / quantidade : liquido, 1);
    u.data = ds->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    // FISJUR 'J' gives the CGC; any other value gives the CPF cut to 14 characters.
    u.fornecedor = ds->FieldByName(QStringLiteral("FISJUR"))->AsString() == QLatin1String("J")
                       ? ds->FieldByName(QStringLiteral("CGC"))->AsString()
                       : ds->FieldByName(QStringLiteral("CPF"))->AsString().left(14);
    u.municipio = Municipio(*ds, QStringLiteral("COD_MUNICIPIO"), QStringLiteral("COD_MUNICIPIO_E"));
    return u;
}

QString MontaVendasPecasDataLake(const TAplicacao &apl, const NotaDlk &nota, const QVariantList &seisChaves)
{
    // One row per part line of the invoice, in item order. The branch item and the additional data
    // are left joins, so missing last-purchase or final-consumer data reads as empty.
    const auto ds = AbreConsultaConexao(
        QStringLiteral("select I.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.COD_EAN_GTIN, PIE.DES_ITEM_ESTOQUE, "
                       "I.QUANTIDADE, I.VAL_TOTAL_NOTA_ITEM, I.VAL_DESCONTO, PIR.QTD_ULT_COMPRA, PIR.CUS_ULT_COMPRA, "
                       "PIR.DTA_ULT_COMPRA, DA.CONSUMIDOR_FINAL from FAT_MOVIMENTO_ITEM I") +
            kSeisChaves +
            QStringLiteral(
                " join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = I.EMPRESA and PIE.ITEM_ESTOQUE = I.ITEM_ESTOQUE left join "
                "PEC_ITEM_REVENDA PIR on PIR.EMPRESA = I.EMPRESA and PIR.REVENDA = I.REVENDA and PIR.ITEM_ESTOQUE = "
                "I.ITEM_ESTOQUE left join FAT_DADO_ADICIONAL DA on DA.EMPRESA = M.EMPRESA and DA.REVENDA = M.REVENDA "
                "and DA.CONTATO = M.CONTATO and DA.ORIGEM = coalesce(M.TIPO_OS, 'P')") +
            kChaveDetalhe,
        seisChaves);
    QStringList objetos;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const auto campo = [&ds](const char *nome) { return ds->FieldByName(QLatin1String(nome)); };
        // One extra query per line for that item's latest entry, using company and branch from
        // seisChaves.
        const UltimaEntrada u =
            BuscaUltimaEntradaItemDataLake(apl.BancoDados(), seisChaves.at(0).toInt(), seisChaves.at(1).toInt(),
                                           campo("ITEM_ESTOQUE")->AsInteger());
        const QString gtin = campo("COD_EAN_GTIN")->AsString();
        const double quantidade = campo("QUANTIDADE")->AsFloat();
        const double total = campo("VAL_TOTAL_NOTA_ITEM")->AsFloat();
        const double liquido = total - campo("VAL_DESCONTO")->AsFloat();
        // Item is the GTIN when GtinDataLake accepts it, else the application brand, a dot and the
        // public code.
        Membros m{{QStringLiteral("Item"),
                   TextoVendas(GtinDataLake(gtin) ? gtin
                                                  : apl.Marca() + QLatin1Char('.') +
                                                        campo("ITEM_ESTOQUE_PUB")->AsString())},
                  {QStringLiteral("Descricao"), TextoVendas(DescricaoVendas(campo("DES_ITEM_ESTOQUE")->AsString()))},
                  {QStringLiteral("Fornecedor"), TextoVendas(u.fornecedor)},
                  {QStringLiteral("MunicipioFornecedor"), TextoVendas(u.municipio)}};
        m << ClienteVendas(nota);
        // B2C only when CONSUMIDOR_FINAL is 'S'. Empty or any other value gives B2B.
        m << qMakePair(QStringLiteral("TipoVenda"),
                       TextoVendas(campo("CONSUMIDOR_FINAL")->AsString() == QLatin1String("S") ? QStringLiteral("B2C")
                                                                                              : QStringLiteral("B2B")));
        // If an entry was found, its quantity, unit value (one decimal) and date are used.
        // Otherwise the branch's last-purchase quantity, cost and date are used, at two decimals.
        const bool comprado = !u.quantidade.isEmpty();
        m << qMakePair(QStringLiteral("QtEntrada"),
                       comprado ? u.quantidade : NumeroVendas(campo("QTD_ULT_COMPRA")->AsFloat(), 2))
          << qMakePair(QStringLiteral("ValUntEnt"),
                       comprado ? u.valorUnitario : NumeroVendas(campo("CUS_ULT_COMPRA")->AsFloat(), 2))
          << qMakePair(QStringLiteral("QtSaida"), NumeroVendas(quantidade, 2))
          << qMakePair(QStringLiteral("ValUntSai"),
                       NumeroVendas(total > 0 && quantidade > 0 ? liquido / quantidade : liquido, 2))
          << qMakePair(QStringLiteral("DataCompra"),
                       TextoVendas(comprado ? u.data
                                            : campo("DTA_ULT_COMPRA")->AsDateTime().toString(
                                                  QStringLiteral("yyyy-MM-dd"))));
        objetos << ObjetoVendas(m);
    }
    // A parts detail has no plate or chassis, and its origin is "P".
    return Vendas(objetos, QString(), QString(), QStringLiteral("P"));
}

QString MontaVendasVeiculoDataLake(const NotaDlk &nota, const QVariantList &seisChaves)
{
    // The supplier is the customer of the vehicle's entry invoice. The entry header is a left join
    // but the customer join is inner, so a vehicle whose entry invoice has no customer row gives
    // no row.
    const auto ds = AbreConsultaConexao(
        QStringLiteral(
            "select VV.NOVO_USADO, ENT.DTA_ENTRADA_SAIDA, ENT.TOT_NOTA_FISCAL VALOR_COMPRA, M.TOT_NOTA_FISCAL "
            "VALOR_VENDA, FPF.CPF, FPJ.CGC, CP.COD_MUNICIPIO, CPE.COD_MUNICIPIO COD_MUNICIPIO_E, FS.PLACA, FS.CHASSI "
            "from FAT_MOVIMENTO_VEICULO I") +
            kSeisChaves +
            QStringLiteral(
                " join VEI_VEICULO VV on VV.EMPRESA = I.EMPRESA and VV.VEICULO = I.VEICULO join OFI_FICHA_SEGUIMENTO "
                "FS on FS.CHASSI = VV.CHASSI left join FAT_MOVIMENTO_CAPA ENT on ENT.EMPRESA = VV.EMPRESA_NFENTRADA "
                "and ENT.REVENDA = VV.REVENDA_NFENTRADA and ENT.NUMERO_NOTA_FISCAL = VV.NUMERO_NOTA_NFENTRADA and "
                "ENT.SERIE_NOTA_FISCAL = VV.SERIE_NOTA_NFENTRADA and ENT.TIPO_TRANSACAO = VV.TIPO_TRANSACAO_NFENTRADA "
                "and ENT.CONTADOR = VV.CONTADOR_NFENTRADA join FAT_CLIENTE C on C.CLIENTE = ENT.CLIENTE") +
            ClienteFiscal(QStringLiteral("ENT.CLIENTE")) + kChaveDetalhe,
        seisChaves);
    QStringList objetos;
    QString placa, chassi;
    // At most one object is built, from the first row. With no row, the detail is {"vendas": []}
    // with empty plate and chassis.
    if (!ds->IsEmpty()) {
        ds->First();
        const auto campo = [&ds](const char *nome) { return ds->FieldByName(QLatin1String(nome)); };
        const QString cpf = campo("CPF")->AsString();
        // Here CPF wins over CGC, the reverse of the customer document. Fornecedor is "0" when
        // both are empty.
        const QString fornecedor = cpf.isEmpty() ? campo("CGC")->AsString() : cpf;
        Membros m{{QStringLiteral("NovoUsado"), TextoVendas(campo("NOVO_USADO")->AsString())},
                  {QStringLiteral("DataEntrada"),
                   TextoVendas(campo("DTA_ENTRADA_SAIDA")->AsDateTime().toString(QStringLiteral("yyyy-MM-dd")))},
                  {QStringLiteral("ValorCompra"), NumeroVendas(campo("VALOR_COMPRA")->AsFloat(), 2)},
                  {QStringLiteral("ValorVenda"), NumeroVendas(campo("VALOR_VENDA")->AsFloat(), 2)},
                  {QStringLiteral("Fornecedor"), fornecedor.isEmpty() ? QStringLiteral("0") : fornecedor},
                  {QStringLiteral("MunicipioFornecedor"),
                   TextoVendas(Municipio(*ds, QStringLiteral("COD_MUNICIPIO"), QStringLiteral("COD_MUNICIPIO_E")))}};
        m << ClienteVendas(nota);
        objetos << ObjetoVendas(m);
        placa = campo("PLACA")->AsString();
        chassi = campo("CHASSI")->AsString();
    }
    return Vendas(objetos, placa, chassi, QStringLiteral("V"));
}

QString MontaVendasServicosDataLake(const TAplicacao &apl, const NotaDlk &nota, const QVariantList &seisChaves)
{
    // All joins are inner, so a labour line appears only with its service, contact, chassis record
    // and work order.
    const auto ds = AbreConsultaConexao(
        QStringLiteral("select MO.MAODEOBRA, MO.DES_RESUMIDA, I.QUANTIDADE, I.VAL_NOTA_UNITARIO, FS.PLACA, FS.CHASSI "
                       "from FAT_MOVIMENTO_SERVICO I") +
            kSeisChaves +
            QStringLiteral(
                " join OFI_SERVICO SERV on SERV.EMPRESA = I.EMPRESA and SERV.SERVICO = I.SERVICO join OFI_MAODEOBRA MO "
                "on MO.EMPRESA = SERV.EMPRESA and MO.MAODEOBRA = SERV.MAODEOBRA join CAC_CONTATO CC on CC.EMPRESA = "
                "M.EMPRESA and CC.REVENDA = M.REVENDA and CC.CONTATO = M.CONTATO join OFI_FICHA_SEGUIMENTO FS on "
                "FS.CHASSI = CC.CHASSI join OFI_ORDEM_SERVICO OS on OS.EMPRESA = CC.EMPRESA and OS.REVENDA = "
                "CC.REVENDA and OS.CONTATO = CC.CONTATO") +
            kChaveDetalhe,
        seisChaves);
    QStringList objetos;
    QString placa, chassi;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const auto campo = [&ds](const char *nome) { return ds->FieldByName(QLatin1String(nome)); };
        // Plate and chassis are taken from the first line only.
        if (objetos.isEmpty()) {
            placa = campo("PLACA")->AsString();
            chassi = campo("CHASSI")->AsString();
        }
        Membros m{
            {QStringLiteral("Servico"), TextoVendas(apl.Marca() + QLatin1Char('.') + campo("MAODEOBRA")->AsString())},
            {QStringLiteral("Descricao"), TextoVendas(DescricaoVendas(campo("DES_RESUMIDA")->AsString()))},
            {QStringLiteral("Quantidade"), NumeroVendas(campo("QUANTIDADE")->AsFloat(), 2)},
            {QStringLiteral("Valor"), NumeroVendas(campo("VAL_NOTA_UNITARIO")->AsFloat(), 2)}};
        m << ClienteVendas(nota);
        objetos << ObjetoVendas(m);
    }
    return Vendas(objetos, placa, chassi, QStringLiteral("S"));
}

double Arredonda4(double valor)
{
    // Rounds half away from zero at four decimals. Example: 12.345678 gives 123456.78, then
    // 123457, then 12.3457.
    return std::round(valor * 10000.0) / 10000.0;
}

// One element of the document per item row.
QString ElementoDataLake(const TClientDataSet &ds, const NotaDlk &nota, const TAplicacao &apl,
                         const QString &dominio, int numero, const QString &serie)
{
    const auto campo = [&ds](const char *nome) { return ds.FieldByName(QLatin1String(nome)); };
    const QString cfop = campo("CAB_CFOP")->AsString();
    QJsonObject o;
    o[QStringLiteral("NCM")] = NCMDataLake(campo("PROD_POSICAO_FISCAL")->AsString());
    o[QStringLiteral("cfop")] = cfop;
    o[QStringLiteral("channel")] = QStringLiteral("offline");
    o[QStringLiteral("currency")] = QStringLiteral("BRL");
    // customerCnpj or customerCpf is chosen by nota.cnpj. Neither is written when the customer has
    // no document.
    if (!nota.documentoCliente.isEmpty())
        o[nota.cnpj ? QStringLiteral("customerCnpj") : QStringLiteral("customerCpf")] = nota.documentoCliente;
    o[QStringLiteral("customerDatabaseId")] = nota.cliente;
    // The home e-mail wins when it is non-blank and contains '@'. Otherwise the work e-mail is
    // tested the same way. If neither passes, no member is written.
    if (!nota.emailCasa.trimmed().isEmpty() && nota.emailCasa.contains(QLatin1Char('@')))
        o[QStringLiteral("customerEmail")] = nota.emailCasa;
    else if (!nota.emailTrabalho.trimmed().isEmpty() && nota.emailTrabalho.contains(QLatin1Char('@')))
        o[QStringLiteral("customerEmail")] = nota.emailTrabalho;
    o[QStringLiteral("datetime")] = DataHoraDataLake(nota.processamento);
    o[QStringLiteral("device")] = QStringLiteral("traditional");
    o[QStringLiteral("discountValue")] = campo("PROD_VAL_DESCONTO")->AsFloat();
    o[QStringLiteral("division")] = QStringLiteral("concessionárias");
    o[QStringLiteral("documentModel")] = nota.modelo;
    o[QStringLiteral("documentNumber")] = QString::number(numero);
    o[QStringLiteral("documentSerialNumber")] = serie;
    o[QStringLiteral("domain")] = dominio;
    const QString gtin = campo("COD_EAN_GTIN")->AsString();
    if (GtinDataLake(gtin))
        o[QStringLiteral("gtin")] = gtin;
    o[QStringLiteral("orderDiscountValue")] = campo("TOTAL_DESCONTO_NOTA")->AsFloat();
    // For a TIPO_NF 'E' invoice that has an access key, orderId is that key. Otherwise it is the
    // four-digit processing year followed by the number zero-padded to 11 digits; for example,
    // number 1234 gives the year and then "00000001234".
    o[QStringLiteral("orderId")] = nota.tipoNf == QLatin1String("E") && !nota.chave.isEmpty()
                                       ? nota.chave
                                       : nota.processamento.toString(QStringLiteral("yyyy")) +
                                             QStringLiteral("%1").arg(numero, 11, 10, QLatin1Char('0'));
    o[QStringLiteral("orderTotalValue")] = campo("PROD_VAL_TOTAL_BRUTO")->AsFloat();
    // Product code fallback: PROD_CODIGO, else PREF_COD_MUNICIPAL, else "CFOP" plus the CFOP.
    // Example: CFOP 1234 gives "CFOP1234".
    QString codigo = campo("PROD_CODIGO")->AsString();
    if (codigo.isEmpty())
        codigo = campo("PREF_COD_MUNICIPAL")->AsString();
    if (codigo.isEmpty())
        codigo = QStringLiteral("CFOP") + cfop;
    o[QStringLiteral("productCode")] = codigo;
    const QString descricao = campo("PROD_DESCRICAO")->AsString();
    if (!descricao.isEmpty())
        o[QStringLiteral("productName")] = descricao;
    o[QStringLiteral("quantity")] = campo("PROD_QUANTIDADE")->AsFloat();
    o[QStringLiteral("sequenceNumber")] = campo("ORDEM")->AsInteger();
    o[QStringLiteral("status")] = QStringLiteral("CONFIRMED");
    // The store CNPJ and terminal come from the application, not from the settings members the
    // master-data documents use.
    o[QStringLiteral("storeCnpj")] = apl.CNPJ();
    o[QStringLiteral("terminalId")] = QString::number(apl.Usuario());
    o[QStringLiteral("unit")] = campo("PROD_UNIDADE")->AsString();
    // Only the unit price is rounded; the other amounts are sent as read.
    o[QStringLiteral("unitPrice")] = Arredonda4(campo("PROD_VAL_UNITARIO")->AsFloat());
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// The same body serves every database, with a one-row cap in its dialect. The ORACLE form wraps
// the ordered query, so ROWNUM applies after the sort by date.
QString ComandoUltimaEntradaDataLake(const QString &bancoDados)
{
    const QString corpo = QStringLiteral(
        " I.QUANTIDADE, I.VAL_TOTAL_NOTA_ITEM, I.VAL_DESCONTO, M.DTA_ENTRADA_SAIDA, C.FISJUR, FPJ.CGC, FPF.CPF, "
        "CP.COD_MUNICIPIO, CPE.COD_MUNICIPIO COD_MUNICIPIO_E from FAT_MOVIMENTO_ITEM I") +
                          kSeisChaves +
                          QStringLiteral(" join FAT_TIPO_TRANSACAO T on T.TIPO_TRANSACAO = M.TIPO_TRANSACAO join "
                                         "FAT_CLIENTE C on C.CLIENTE = M.CLIENTE") +
                          ClienteFiscal(QStringLiteral("M.CLIENTE")) +
                          QStringLiteral(" where I.EMPRESA = ? and I.REVENDA = ? and I.ITEM_ESTOQUE = ? and "
                                         "I.QUANTIDADE > 0 and T.TIPO = 'E' and T.SUBTIPO_TRANSACAO = 'N' and "
                                         "M.STATUS = 'F' order by M.DTA_ENTRADA_SAIDA desc");
    if (bancoDados == QLatin1String("ORACLE"))
        return QStringLiteral("select * from (select") + corpo + QStringLiteral(") where ROWNUM = 1");
    if (bancoDados == QLatin1String("INTERBASE"))
        return QStringLiteral("select first 1") + corpo;
    if (bancoDados == QLatin1String("DB2"))
        return QStringLiteral("select") + corpo + QStringLiteral(" fetch first 1 rows only");
    return QStringLiteral("select top 1") + corpo;
}

QString TdmFuncoesGeraisServer::MontaJSONItensNotaDataLake(int pEmpresa, int pRevenda, int pNumeroNota,
                                                           const QString &pSerieNota, const QString &pTipoTransacao,
                                                           int pContador, QString &pVendas)
{
    // The origin code of the invoice chooses both the sales detail and the item statement.
    const QString origem = BuscaOrigem(pEmpresa, pRevenda, pNumeroNota, pContador, pSerieNota, pTipoTransacao);
    const QVariantList seisChaves{pEmpresa, pRevenda, pNumeroNota, pSerieNota, pTipoTransacao, pContador};
    NotaDlk nota;
    // With no header the result is empty and pVendas is left unchanged.
    if (!AbreNotaDataLake(nota, seisChaves))
        return QString();
    // A non-empty pVendas is kept as it is, so a caller passes a placeholder to skip the detail.
    // Only origins P, V and S build one.
    if (pVendas.isEmpty()) {
        if (origem == QLatin1String("P"))
            pVendas = MontaVendasPecasDataLake(*m_apl, nota, seisChaves);
        else if (origem == QLatin1String("V"))
            pVendas = MontaVendasVeiculoDataLake(nota, seisChaves);
        else if (origem == QLatin1String("S"))
            pVendas = MontaVendasServicosDataLake(*m_apl, nota, seisChaves);
    }
    const QString marca = m_apl->Marca();
    QString sql;
    // L uses the free-description statement, A buy-back, O, P and S parts (edition code when the
    // brand is FORD), V vehicles and F labour. Any other origin gives an empty result.
    if (origem == QLatin1String("L"))
        sql = SqlDescricaoLivre();
    else if (origem == QLatin1String("A"))
        sql = SqlRecompra(*this, marca, pEmpresa, pRevenda, pNumeroNota);
    else if (origem == QLatin1String("O") || origem == QLatin1String("P") || origem == QLatin1String("S"))
        sql = SqlPecas(QStringLiteral("ITEM.ITEM_ESTOQUE = NOTA.ITEM_ESTOQUE"), marca == QLatin1String("FORD"),
                       QString());
    else if (origem == QLatin1String("V"))
        sql = SqlVeiculos();
    else if (origem == QLatin1String("F"))
        sql = SqlServicos();
    if (sql.isEmpty())
        return QString();
    const QVariantList cincoChaves{pEmpresa, pRevenda, pNumeroNota, pSerieNota, pTipoTransacao};
    auto itens = AbreConsultaConexao(sql, cincoChaves);
    // For origins O and S, an invoice with no part lines falls back to its labour lines.
    if (itens->IsEmpty() && (origem == QLatin1String("O") || origem == QLatin1String("S")))
        itens = AbreConsultaConexao(SqlServicos(), cincoChaves);
    QStringList elementos;
    for (itens->First(); !itens->Eof(); itens->Next())
        elementos << ElementoDataLake(*itens, nota, *m_apl, FDominioDataLake, pNumeroNota, pSerieNota);
    // Elements are joined by commas without brackets, so the full build can chain invoices.
    // MontaSoldItemsDataLake adds the brackets for a single invoice.
    return elementos.join(QLatin1Char(','));
}

QString TdmFuncoesGeraisServer::MontaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota,
                                                       const QString &pSerieNota, const QString &pTipoTransacao,
                                                       int /*pContato*/, int pContador, QString &pVendas)
{
    CarregaParametrosDataLake(pEmpresa, pRevenda);
    const QString elementos =
        MontaJSONItensNotaDataLake(pEmpresa, pRevenda, pNumeroNota, pSerieNota, pTipoTransacao, pContador, pVendas);
    // No elements gives an empty document, which Dispara does not post.
    return elementos.isEmpty() ? QString() : QLatin1Char('[') + elementos + QLatin1Char(']');
}

QString TdmFuncoesGeraisServer::MontaSoldItemsFullDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio,
                                                           TDateTime pDtaFim)
{
    // The invoices are unsent finished headers of the branch in the period, CANCELAR 'C', whose
    // transaction is of type 'S' and subtype 'N'. Dates are compared through DateOf.
    CarregaParametrosDataLake(pEmpresa, pRevenda);
    // An invoice never marked counts as unsent: the mark is only ever 'S' or absent.
    const auto notas = AbreConsultaConexao(
        QStringLiteral("select NF.NUMERO_NOTA_FISCAL, NF.SERIE_NOTA_FISCAL, NF.CONTATO, NF.TIPO_TRANSACAO, "
                       "NF.CONTADOR from FAT_MOVIMENTO_CAPA NF join FAT_TIPO_TRANSACAO T on T.TIPO_TRANSACAO = "
                       "NF.TIPO_TRANSACAO and T.TIPO = 'S' and T.SUBTIPO_TRANSACAO = 'N' where NF.EMPRESA = ? and "
                       "NF.REVENDA = ? and NF.DTA_ENTRADA_SAIDA between ? and ? and NF.STATUS = 'F' and "
                       "NF.CANCELAR = 'C' and coalesce(NF.ENVIADO_DATALAKE, 'N') <> 'S'"),
        {pEmpresa, pRevenda, DateOf(pDtaInicio), DateOf(pDtaFim)});
    QStringList todos;
    for (notas->First(); !notas->Eof(); notas->Next()) {
        // "NG" is a non-empty placeholder, so MontaJSONItensNotaDataLake builds no sales detail
        // for any invoice here.
        QString vendas = QStringLiteral("NG");
        // Columns by position: 0 number, 1 series, 3 transaction type, 4 counter, the same order
        // as the select list.
        const QString elementos = MontaJSONItensNotaDataLake(
            pEmpresa, pRevenda, notas->Fields(0)->AsInteger(), notas->Fields(1)->AsString(),
            notas->Fields(3)->AsString(), notas->Fields(4)->AsInteger(), vendas);
        // Invoices without elements are skipped, so no empty entry lands between the commas.
        if (!elementos.isEmpty())
            todos << elementos;
    }
    return todos.isEmpty() ? QString() : QLatin1Char('[') + todos.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace ombrexa
