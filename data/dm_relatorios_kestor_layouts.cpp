/*
 * Defines the in-memory row structures and index orders of the report datasets that screens fill
 * themselves, and the display masks of the management reports. LayoutsRelatorios is a table
 * pairing each dataset name with a compact layout text, an index field list and, for the cdsRelGer
 * entries only, an after-open handler. CriaLayoutsRelatorios walks it, turns each layout into
 * field definitions with Layout, applies the order and hooks any handler, then sets orders on two
 * datasets that get no layout. The handlers call AplicaFormatos, which masks only the fields the
 * opened dataset holds. Shared field groups come from Repete, Flutuantes and the kFamo3, kFamo4
 * and kHorasMecanico lists.
 */
#include "data/dm_relatorios_kestor.h"

#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QStringList>
#include <QVector>

namespace ombrexa {

namespace {

// Masks used by the cdsRelGer handlers at the end. Any mask not listed here is written out where
// it is used.
const QString kValor = QStringLiteral("###,###,##0.00");
const QString kPercentual = QStringLiteral("##0.00");
const QString kQuantidade = QStringLiteral("##,##0.00");
const QString kInteiro = QStringLiteral("#,###,##0");

// Expansion lists for Repete. kFaixas gives the suffixes 1 to 3, kPeriodos the prefixes P1 to P4
// and kNegocios the three business names. A change here moves the layout fields and their masks
// together.
const QStringList kFaixas = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
const QStringList kPeriodos = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4")};
const QStringList kNegocios = {QStringLiteral("PECAS"), QStringLiteral("SERVICOS"), QStringLiteral("VEICULOS")};

// The model once per value, "#" standing for the value: "QTD_#, VLR_#" over 1 and 2 gives
// "QTD_1, VLR_1, QTD_2, VLR_2".
QString Repete(const QString &modelo, const QStringList &valores)
{
    // Copies the model before replace, because replace changes the string it is called on. All '#'
    // marks in the model take the value, and an empty value list yields an empty string.
    QStringList partes;
    for (const QString &v : valores)
        partes << QString(modelo).replace(QLatin1Char('#'), v);
    return partes.join(QStringLiteral(", "));
}

QStringList Nomes(const QString &lista)
{
    // Splits on commas and trims each piece. SkipEmptyParts drops pieces with nothing in them, but
    // a piece of spaces alone comes back as an empty name.
    QStringList nomes;
    for (const QString &n : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        nomes << n.trimmed();
    return nomes;
}

// Every name of the list as a floating-point field.
QString Flutuantes(const QString &lista)
{
    // Nomes trims the names before the model adds " f", so "GIRO, CMV" becomes "GIRO f, CMV f". An
    // empty list gives an empty string.
    return Repete(QStringLiteral("# f"), Nomes(lista));
}

QString Meses()
{
    // arg with width 2 and fill '0' pads the month number, giving MES01 up to MES12 in that order.
    QStringList meses;
    for (int m = 1; m <= 12; ++m)
        meses << QStringLiteral("MES%1").arg(m, 2, 10, QLatin1Char('0'));
    return meses.join(QStringLiteral(", "));
}

// A row layout written as "NAME type" items separated by commas: i integer, f floating point, d date, dt date and
// time, sN text of N characters ("s" alone holds 20).
QVector<TFieldDef> Layout(const QString &texto)
{
    QVector<TFieldDef> defs;
    for (const QString &item : Nomes(texto)) {
        // Exactly two space-separated words are accepted. Extra spaces between them are fine,
        // because empty parts are skipped, but a missing type or a split size such as "s 40"
        // throws with the item in the message.
        const QStringList partes = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (partes.size() != 2)
            throw Exception(QStringLiteral("Campo de relatório mal definido: \"%1\".").arg(item));
        const QString &tipo = partes[1];
        // Every field starts as text of size 0. Integer, float, date and date-time fields only
        // change the type and keep size 0.
        TFieldDef def{partes[0], TFieldType::ftString, 0};
        if (tipo == QLatin1String("i")) {
            def.tipo = TFieldType::ftInteger;
        } else if (tipo == QLatin1String("f")) {
            def.tipo = TFieldType::ftFloat;
        } else if (tipo == QLatin1String("d")) {
            def.tipo = TFieldType::ftDate;
        } else if (tipo == QLatin1String("dt")) {
            def.tipo = TFieldType::ftDateTime;
        } else if (tipo.startsWith(QLatin1Char('s'))) {
            bool ok = true;
            // A bare "s" means 20 characters. Digits after the "s" give the size, so "s70" is 70,
            // while "s0", a negative size or text that toInt cannot read is rejected on the next
            // line.
            def.tamanho = tipo.size() == 1 ? 20 : tipo.mid(1).toInt(&ok);
            if (!ok || def.tamanho <= 0)
                throw Exception(QStringLiteral("Campo de relatório mal definido: \"%1\".").arg(item));
        } else {
            // An unknown type letter aborts the build of every remaining layout.
            throw Exception(QStringLiteral("Campo de relatório mal definido: \"%1\".").arg(item));
        }
        defs << def;
    }
    return defs;
}

// Pairs one mask with the comma list of the fields it dresses.
struct Formato {
    QString campos;
    QString formato;
};

// A field the screen left out of its structure is skipped: the formats only dress what is there.
void AplicaFormatos(TDataSet &ds, const QVector<Formato> &formatos)
{
    // Names are trimmed before FindField. A name listed under two masks ends with the later one.
    for (const Formato &f : formatos)
        for (const QString &nome : Nomes(f.campos))
            if (TField *campo = ds.FindField(nome))
                campo->SetDisplayFormat(f.formato);
}

struct LayoutRelatorio {
    const char *dataset;
    QString layout;
    const char *indice;
    // aposAbrir defaults to null, so table entries that give only three members get no handler.
    void (TdmRelatoriosKestor::*aposAbrir)(TDataSet &) = nullptr;
};

// Field groups shared by the mechanic-hour datasets. kFamo3 holds eleven names and kFamo4
// thirteen, and each becomes a set of floating-point fields through Flutuantes, sometimes with
// names appended, as in kFamo3 + ", O_ACM". kHorasMecanico holds the four hour columns of
// cdsTotMecanico and cdsTotServico.
const QString kFamo3 = QStringLiteral("C1, C2, TOTAL1, I1, I2, I3, I4, I5, I6, TOTAL2, TOTAL3");
const QString kFamo4 =
    QStringLiteral("O1, O3A, O3B, O5, TOTAL6, O2, O4A, O4B, TOTAL7, SUBT8, TTEOR8, PREV9, PRES10");
const QString kHorasMecanico = QStringLiteral("HORA_REAL, UNIDADE_TEMPO, QUANTIDADE, HORA_EXTRA");

// Grouped stock row used by both cdsRelGer8 and cdsRelGer9: GRUPO, its description, three totals,
// then sixteen P1_ to P4_ fields, four per period.
QString EstoquePorGrupo()
{
    return QStringLiteral("GRUPO i, DES_GRUPO s40, TOT_QTD_ITEM f, TOT_QTD_ESTOQUE f, TOT_CUSTO_MEDIO f, ") +
           Repete(QStringLiteral("#_QTD_ITEM f, #_QTD_ESTOQUE f, #_CUSTO_MEDIO f, #_PERC_TOTAL f"), kPeriodos);
}

// Rows the report screens fill themselves. A dataset with a provider takes the structure of what it fetches, so
// its layout only serves a screen that builds the rows in memory.
QVector<LayoutRelatorio> LayoutsRelatorios()
{
    using T = TdmRelatoriosKestor;
    // Several cdsRazaoTitulos text fields use a bare "s" and so hold 20 characters, and its order
    // string is passed as written, spaces included. cdsOrdemServico expands USU_FECHAMENTO_ five
    // times, as EXT, INT, GAR, REV and FRANQUIA, each 70 characters. cdsFamo3 and cdsTotFamo3 add
    // T_ACM and O_ACM to kFamo3, cdsFamo1 adds only O_ACM, and cdsTotFamo4 adds FUNPIN to kFamo4.
    return {
        {"cdsRazaoTitulos",
         QStringLiteral("DEPARTAMENTO i, NOME_DEPARTAMENTO s, CLIENTE i, NOME_CLIENTE s70, STATUS s, TITULO f, "
                        "DUPLICATA s, DTA_VENCIMENTO d, DTA_EMISSAO d, DTA_CONTABIL d, VAL_DESCONTO f, "
                        "VAL_ACRESCIMO f, VAL_SALDO f, BANCO i, TIPO_COBRANCA s, DEBITO f, CREDITO f, TIPO s, "
                        "DTA_INICIAL dt, SALDO f, REVENDA i, HISTORICO s200, PAGAR_RECEBER s1, NRO_OCORRENCIA i, "
                        "NRO_STATUS i"),
         "REVENDA; DEPARTAMENTO; NOME_CLIENTE; CLIENTE; TITULO ; DUPLICATA ;  DTA_CONTABIL ;NRO_OCORRENCIA; "
         "NRO_STATUS"},
        {"cdsControleHoras",
         QStringLiteral("EQUIPE i, NOME_EQUIPE s, MECANICO i, NOME_MECANICO s40, ") +
             Flutuantes(QStringLiteral("HR_NORMAIS, HR_TRABALHADAS, HR_IMPRODUTIVAS, HR_PADRAO, APROVEITAMENTO, "
                                       "PRODUTIVIDADE, EFICIENCIA, VL_NORMAIS, VL_TRABALHADAS, VL_IMPRODUTIVAS, "
                                       "VL_PADRAO, HR_EXTRAS")),
         ""},
        {"cdsDIRFDespesas",
         QStringLiteral("CLIENTE i, ANO i, MES i, DOCUMENTO i, DARF s, RESPONSAVEL s, TOT_NOTA_FISCAL f, "
                        "TOT_IMPOSTO_RENDA f, ALIQUOTA f, COD_RETENCAO_RECEITA_FEDERAL i, FISJUR s1, DATA_NOTA d, "
                        "NOME s60, CPF_CNPJ f, VALOR_CSLL f, COD_RET_RECEITA_FEDERAL_IR i, TOTAL_DOC_ARQ f, "
                        "NOME_EMPRESARIAL s50, CNPJ_FONTE_PAGADORA s"),
         ""},
        {"cdsDemoReceita",
         QStringLiteral("TIPO s1, DEPARTAMENTO i, NUMERO_NOTA_FISCAL i, SERIE_NOTA_FISCAL s5, DTA_ENTRADA_SAIDA d, "
                        "DESCONTO f, VAL_DEVERIA f, VALDESCONTO f, VAL_TOTAL_NOTA_ITEM f, QUANTIDADE f, "
                        "TOT_NOTA_FISCAL f, DESCRICAO s30, ITEM s, VAL_LUCRO f, PER_LUCRO f, VAL_DESCONTO_ITEM f, "
                        "PER_DESCONTO_ITEM f, VAL_REPOSICAO f, VLR_PUBLICO f, CLIENTE i, PCT_MARGEM f"),
         ""},
        {"cdsOrdemServico",
         QStringLiteral("EMPRESA i, REVENDA i, DEPARTAMENTO i, NOME_DEPARTAMENTO s40, NRO_OS i, SITUACAO_OS i, "
                        "SITUACAO_LANCAMENTO s1, NOME_CLIENTE s70, CLIENTE i, DTA_ENCERRAMENTO dt, DTA_EMISSAO dt, "
                        "CONTATO i, PLACA s, POLITICA_PRECO s, SERVICO_EXTERNO i, SERVICO_INTERNO i, "
                        "SERVICO_GARANTIA i, SERVICO_REVISAO i, DTA_FIM_EXTERNO dt, DTA_FIM_INTERNO dt, "
                        "DTA_FIM_REVISAO dt, DTA_FIM_GARANTIA dt, MODELO s, NOME_VENDEDOR s40, VENDEDOR i, "
                        "NOME_VENDEDOR_AG s40, VAL_FRANQUIA f, DES_FRANQUIA f, NRO_PRISMA i, COR_PRISMA s, "
                        "VAL_TOTAL_OS f, QUEBRA1 s, QUEBRA2 s, CATEGORIA_OS i, NOME_CATEGORIA s40, CHASSI s, "
                        "FISJUR s1, DEPARTAMENTO_DEBITO i, NOME_DEPARTAMENTO_DEBITO s40, DTA_PROMETIDA dt, "
                        "CNPJ_CPF s, KILOMETRAGEM s, MARCA s, DTA_VENDA dt, OBSERVACAO s400, DIAS i, ") +
             Flutuantes(QStringLiteral("VAL_TOTAL_PECAS, VAL_TOTAL_SERVICOS, TOTAL_DESCONTO, VAL_PECA_EXTERNO, "
                                       "VAL_SERVICO_EXTERNO, VAL_PECA_INTERNO, VAL_SERVICO_INTERNO, "
                                       "VAL_PECA_GARANTIA, VAL_SERVICO_GARANTIA, VAL_PECA_REVISAO, "
                                       "VAL_SERVICO_REVISAO, DESCONTO_PECA, DESCONTO_SERV")) +
             QStringLiteral(", ") +
             Repete(QStringLiteral("USU_FECHAMENTO_# s70"),
                    {QStringLiteral("EXT"), QStringLiteral("INT"), QStringLiteral("GAR"), QStringLiteral("REV"),
                     QStringLiteral("FRANQUIA")}) +
             QStringLiteral(", CODIGO_SIEBEL s30, NRO_TICKET s30, DTA_PRIMEIRA_VENDA d, MOTIVO_RETRABALHO s30, "
                            "DES_MODELO s100, ANO_FABRICACAO i, TIPO_SERVICO s, UF_ENTREGA s2, MUNICIPIO_ENTREGA s50"),
         ""},
        {"cdsVendasWEBEST",
         QStringLiteral("TIPO_VENDA s, REVENDA i, DEPARTAMENTO i, NOME_DEPARTAMENTO s40, NOME_CLIENTE s70, "
                        "CLIENTE i, NOME_VENDEDOR s40, VENDEDOR i, VEICULO s, MODELO s, ") +
             Flutuantes(QStringLiteral("VAL_VENDA, VAL_COMPRA, VAL_CORTESIA, VAL_BONUS, VAL_DESPESAS, VAL_DESCONTO")) +
             QStringLiteral(", DTA_VENDA d, DTA_ENTREGA d, NOVO_USADO s, NOTA i, VAL_RETORNO f, VAL_VENDA_WEB f, "
                            "DIAS_ESTOQUE i, VAL_EMPLACAMENTO f, VAL_GARANTIA f, VAL_SEGURO f, EMPRESA i, CHASSI s17, "
                            "EMPRESA_NFSAIDA i, REVENDA_NFSAIDA i, NUMERO_NOTA_NFSAIDA i, "
                            "SERIE_NOTA_FISCAL_NFSAIDA s5, TIPO_TRANSACAO_NFSAIDA s3, CONTADOR_NFSAIDA i, "
                            "VAL_VENDA_INTERNA f, VAL_PREPARACAO f"),
         ""},
        {"cdsVendasWEBESTResumo",
         QStringLiteral("TIPO_VENDA s, REVENDA i, VENDEDOR i, VAL_VENDA f, QTD_VENDA i, QTD_VENDA_WEB f, "
                        "QTD_VENDA_EST f, PER_VALOR_ATINGIDO f, PER_QUANTIDADE_ATINGIDA f, VAL_LUCRO f, "
                        "VAL_BRUTA_EST f, VAL_BRUTA_WEB f, NOME_VENDEDOR s40, ") +
             Flutuantes(QStringLiteral("VAL_BRUTA, VAL_DESPESAS, VAL_BONUS, VAL_CORTESIA, VAL_RETORNO, "
                                       "VAL_RESULTADO, VAL_COMISSAO, PER_COMISSAO, VAL_VENDA_INTERNA, "
                                       "VAL_PREPARACAO")),
         ""},
        {"cdsResVendaServico",
         QStringLiteral("CATEGORIA_SERVICO i, DES_CATEGORIA s40, MODELO_SERVICO s7, MAODEOBRA s25, "
                        "DES_RESUMIDA s35, VLR_LIQUIDO f, QUANTIDADE f"),
         "CATEGORIA_SERVICO"},
        {"cdsFamo1",
         QStringLiteral("MECANICO i, MES i, DIA i, NRO_SEMANA i, SEMANA s3, NOME s40, ") +
             Flutuantes(kFamo3 + QStringLiteral(", O_ACM")),
         "MECANICO;MES;DIA"},
        {"cdsFamo2", QStringLiteral("MECANICO i, MES i, DIA i, NRO_SEMANA i, SEMANA s3, ") + Flutuantes(kFamo4),
         "MECANICO;MES;DIA"},
        {"cdsFamo3", QStringLiteral("MECANICO i, NOME s40, ") + Flutuantes(kFamo3 + QStringLiteral(", T_ACM, O_ACM")),
         "MECANICO"},
        {"cdsFamo4", QStringLiteral("MECANICO i, NOME s40, ") + Flutuantes(kFamo4), "MECANICO"},
        {"cdsTotFamo3",
         QStringLiteral("IDENTIFICACAO s1, DESCRICAO s40, ") + Flutuantes(kFamo3 + QStringLiteral(", T_ACM, O_ACM")),
         "IDENTIFICACAO"},
        {"cdsTotFamo4",
         QStringLiteral("IDENTIFICACAO s1, DESCRICAO s40, ") + Flutuantes(kFamo4 + QStringLiteral(", FUNPIN")),
         "IDENTIFICACAO"},
        {"cdsFamo5",
         QStringLiteral("MECANICO i, NOME s40, ") +
             Flutuantes(QStringLiteral("TRABALHADA, OBJETIVO, PRODUTIVIDADE, RENDIMENTO, EXTERNA, INATIVA, "
                                       "CARGA_OFICINA, PERDIDA, TREINAMENTO, PRESENCA")),
         "MECANICO"},
        {"cdsFamo6",
         QStringLiteral("MECANICO i, NOME s40, ") +
             Flutuantes(QStringLiteral("EXTERNA, INTERNA, IMPRODUTIVO, PERDIDA, TEORICO, PREVISTO, PRESENCA, O2, "
                                       "O4A, O4B")),
         "MECANICO"},
        {"cdsFamo7", QStringLiteral("ORDEM i, DESCRICAO s60, VALOR f"), "ORDEM"},
        {"cdsGiroEstoque", QStringLiteral("ANO i, MES i, GRUPO i, DES_GRUPO s40, CMV f, CME f, GIRO f"),
         "GRUPO;ANO;MES"},
        {"cdsTotMecanico", QStringLiteral("MECANICO i, NOME s40, ") + Flutuantes(kHorasMecanico), ""},
        {"cdsTotServico", QStringLiteral("TIPO_SERVICO s20, DES_TIPO_SERVICO s40, ") + Flutuantes(kHorasMecanico),
         ""},
        // The row of cdsRelGer8; the order it declares is never used.
        {"cdsRelGer9",
         EstoquePorGrupo(),
         ""},
        {"cdsRelGer1",
         QStringLiteral("REVENDA i, VENDEDOR i, NOME s40, VLR_REALIZADO f, QTD_REALIZADO i, DES_REALIZADO f, "
                        "PER_DESCONTO_REALIZADO f, VLR_FECHADO f, QTD_FECHADO i, DES_FECHADO f, "
                        "PER_DESCONTO_FECHADO f, PER_EFICIENCIA f, VLR_PENDENTE f, VLR_FATURAMENTO f, VLR_ABERTO f, "
                        "QTD_ABERTO i"),
         "", &T::cdsRelGer1AfterOpen},
        {"cdsRelGer2",
         QStringLiteral("REVENDA i, VENDEDOR i, TIPO i, NOME s40, DTA_SOLICITACAO d, CODIGO s20, DESCRICAO s40, "
                        "PEDIDO s7, QTD_SOLICITADA f, NRO_NF_ENTRADA i, DTA_NF_ENTRADA d, QTD_NF_ENTRADA f, "
                        "VLR_NF_ENTRADA f, NRO_DIAS i, NRO_NF_SAIDA i, DTA_NF_SAIDA d, QTD_NF_SAIDA f, VLR_NF_SAIDA f, "
                        "OBSERVACAO s40, CLIENTE s70, FORNECEDOR s70, CONTATO i, LOTE_ECONOMICO s7, DEPARTAMENTO i, "
                        "CLASS_ABC s1, QTD_ALOCADA f, QTD_CONTABIL f, QTD_DISPONIVEL f, REVENDA1 i"),
         "REVENDA;VENDEDOR;TIPO", &T::cdsRelGer2AfterOpen},
        {"cdsRelGer3",
         QStringLiteral("EMPRESA i, REVENDA i, NUMERO_NOTA_FISCAL i, SERIE_NOTA_FISCAL s5, DTA_ENTRADA_SAIDA dt, "
                        "NOME s70, ITEM_ESTOQUE_PUB s20, DES_ITEM_ESTOQUE s40, QTD_NF i, VLR_NF f, PEDIDO s7, "
                        "QTD_PEDIDO i, VLR_PEDIDO f, TOT_PEDIDO i"),
         "", &T::cdsRelGer3AfterOpen},
        {"cdsRelGer4",
         QStringLiteral("EMPRESA i, REVENDA i, ITEM_ESTOQUE_PUB s20, DES_ITEM_ESTOQUE s40, ") +
             Repete(QStringLiteral("QTDE_# i, VALOR_# f, PERCENTUAL_# f"), kFaixas) +
             QStringLiteral(", QTDE_TOT f, VALOR_TOT f, PERCENTUAL_TOT f, QTDE_FAT f, VALOR_FAT f, PERCENTUAL_FAT f, "
                            "QTDE_ATUAL f, VALOR_ATUAL f"),
         "EMPRESA;REVENDA;ITEM_ESTOQUE_PUB", &T::cdsRelGer4AfterOpen},
        {"cdsRelGer5",
         QStringLiteral("MARCA s4, GRUPO i, DES_MARCA s40, DES_GRUPO s40, NRO_TOTAL i, QTD_TOTAL f, VLR_TOTAL f, ") +
             Repete(QStringLiteral("NRO_ITENS_# i, PER_NRO_ITENS_# f, QTD_ITENS_# f, PER_QTD_ITENS_# f, "
                                   "VLR_ITENS_# f, PER_VLR_ITENS_# f"),
                    kFaixas),
         "MARCA;GRUPO", &T::cdsRelGer5AfterOpen},
        {"cdsRelGer6",
         QStringLiteral("MARCA s4, GRUPO i, DES_MARCA s40, DES_GRUPO s40, NRO_ITENS_ESTOQUE i, QTD_ITENS_ESTOQUE f, "
                        "VLR_ITENS_ESTOQUE f, NRO_ITENS_COMPRA i, QTD_ITENS_COMPRA f, VLR_ITENS_COMPRA f, "
                        "NRO_ITENS_VENDA i, QTD_ITENS_VENDA f, VLR_ITENS_VENDA f, VLR_BRUTO_VENDA f, "
                        "PER_MARGEM_CONTRIBUICAO f, VLR_SEM_ICMS f, VLR_LIQUIDO_VENDA f, VLR_PIS_COFINS f, GIRO_MES f, "
                        "GIRO_ANO f, PERMANENCIA_MES f, PERMANENCIA_ANO f"),
         "MARCA;GRUPO", &T::cdsRelGer6AfterOpen},
        {"cdsRelGer7",
         QStringLiteral("CLIENTE i, CGC_CPF s25, NOME_CLIENTE s40, QTD_NF_PECAS f, ") +
             Repete(QStringLiteral("VLR_NF_# f, VLR_MED_# f, T_# s1, P_# s1, V_# s1, TPV_# s3"), {kNegocios[0]}) +
             QStringLiteral(", ") +
             Repete(QStringLiteral("QTD_NF_# i, VLR_NF_# f, VLR_MED_# f, T_# s1, P_# s1, V_# s1, TPV_# s3"),
                    kNegocios.mid(1)) +
             QStringLiteral(", DTA_ULT_COMPRA dt, QTD_TOT_NOTA i, VAL_TOT_NOTA f, VAL_MED_NOTA f, T_NOTA s1, "
                            "P_NOTA s1, V_NOTA s1, TPV_TOTAL s3, RANKING i, DT_COMPRA_PECAS dt, "
                            "DT_COMPRA_SERVICOS dt, DT_COMPRA_VEICULOS dt"),
         "", &T::cdsRelGer7AfterOpen},
        {"cdsRelGer8",
         EstoquePorGrupo(),
         "GRUPO", &T::cdsRelGer8AfterOpen},
        {"cdsRelGer10",
         QStringLiteral("VENDEDOR i, CLIENTE i, TELEFONE s20, ") +
             Flutuantes(Meses()) +
             QStringLiteral(", MEDIA f, REALIZADO f, REALIZAR f, NOME_VENDEDOR s40, NOME_CLIENTE s40, "
                            "NOME_VENDEDOR_EXTERNO s40, NOME_VENDEDOR_ORD s30, MEDIA_TOTAL f, _ORDEMLINHA s20"),
         "", &T::cdsRelGer10AfterOpen},
    };
}

} // namespace

// Runs the table in order, giving each dataset its fields from Layout and its order from
// SetIndexFieldNames, even when the order is empty. A malformed layout throws out of the loop, so
// the datasets after it stay undefined and the two trailing orders are never set.
void TdmRelatoriosKestor::CriaLayoutsRelatorios()
{
    for (const LayoutRelatorio &r : LayoutsRelatorios()) {
        // Cds looks the dataset up by its Latin-1 name.
        TClientDataSet *cds = Cds(QString::fromLatin1(r.dataset));
        cds->DefineCampos(Layout(r.layout));
        cds->SetIndexFieldNames(QString::fromLatin1(r.indice));
        // Only the cdsRelGer entries carry a handler, and for every other dataset AfterOpen is
        // left as it was. The lambda keeps this, so the bound handler works only while this module
        // lives.
        if (r.aposAbrir)
            cds->AfterOpen = [this, handler = r.aposAbrir](TDataSet &ds) { (this->*handler)(ds); };
    }
    // The other orders belong to datasets whose rows come from the twin.
    Cds(QStringLiteral("cdsAgenda"))->SetIndexFieldNames(QStringLiteral("CONTADOR"));
    // The order string is handed over as written, in lower case.
    Cds(QStringLiteral("cdsRelAnaliseVendas"))->SetIndexFieldNames(QStringLiteral("regiao;cidade;nome"));
}

// Value mask for the five VLR_ fields and percentage mask for the three PER_ fields. The QTD_ and
// DES_ fields are not touched.
void TdmRelatoriosKestor::cdsRelGer1AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("VLR_REALIZADO, VLR_FECHADO, VLR_PENDENTE, VLR_FATURAMENTO, VLR_ABERTO"),
                              kValor},
                             {QStringLiteral("PER_DESCONTO_REALIZADO, PER_DESCONTO_FECHADO, PER_EFICIENCIA"),
                              kPercentual}});
}

// Masks the solicited and invoiced quantities and the two invoice values. The allocated,
// accounting and available quantities keep the default display.
void TdmRelatoriosKestor::cdsRelGer2AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("QTD_SOLICITADA, QTD_NF_ENTRADA, QTD_NF_SAIDA"), kQuantidade},
                             {QStringLiteral("VLR_NF_ENTRADA, VLR_NF_SAIDA"), kValor}});
}

// The QTD_ fields and TOT_PEDIDO are integer in the layout, yet they get the two-decimal quantity
// mask.
void TdmRelatoriosKestor::cdsRelGer3AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("QTD_NF, QTD_PEDIDO, TOT_PEDIDO"), kQuantidade},
                             {QStringLiteral("VLR_NF, VLR_PEDIDO"), kValor}});
}

// The three band values and percentages are named one by one here, so adding a band to kFaixas
// does not mask its new fields. The QTDE_ fields stay unmasked.
void TdmRelatoriosKestor::cdsRelGer4AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet,
                   {{QStringLiteral("VALOR_1, VALOR_2, VALOR_3, VALOR_TOT, VALOR_FAT, VALOR_ATUAL"), kValor},
                    {QStringLiteral("PERCENTUAL_1, PERCENTUAL_2, PERCENTUAL_3, PERCENTUAL_TOT, PERCENTUAL_FAT"),
                     kPercentual}});
}

// With kFaixas the value list grows to VLR_TOTAL plus VLR_ITENS_1 to VLR_ITENS_3, and the
// percentage model grows to nine PER_ names, three per band. NRO_TOTAL and the NRO_ITENS_ counts
// keep the default display.
void TdmRelatoriosKestor::cdsRelGer5AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet,
                   {{QStringLiteral("QTD_TOTAL"), kQuantidade},
                    {QStringLiteral("VLR_TOTAL, ") + Repete(QStringLiteral("VLR_ITENS_#"), kFaixas), kValor},
                    // The report's own quantity mask, kept as the screens print it.
                    {Repete(QStringLiteral("QTD_ITENS_#"), kFaixas), QStringLiteral("##,###0.00")},
                    {Repete(QStringLiteral("PER_NRO_ITENS_#, PER_QTD_ITENS_#, PER_VLR_ITENS_#"), kFaixas),
                     kPercentual}});
}

// The stock, purchase and sale QTD_ITENS_ fields take the value mask alongside the VLR_ fields,
// the turnover and stay fields take the quantity mask, and the NRO_ITENS_ counts are left
// unformatted.
void TdmRelatoriosKestor::cdsRelGer6AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("QTD_ITENS_ESTOQUE, VLR_ITENS_ESTOQUE, QTD_ITENS_COMPRA, "
                                             "VLR_ITENS_COMPRA, QTD_ITENS_VENDA, VLR_ITENS_VENDA, VLR_BRUTO_VENDA, "
                                             "VLR_SEM_ICMS, VLR_LIQUIDO_VENDA, VLR_PIS_COFINS"),
                              kValor},
                             {QStringLiteral("PER_MARGEM_CONTRIBUICAO"), kPercentual},
                             {QStringLiteral("GIRO_MES, GIRO_ANO, PERMANENCIA_MES, PERMANENCIA_ANO"), kQuantidade}});
}

// The integer mask covers QTD_NF_PECAS, QTD_NF_SERVICOS, QTD_NF_VEICULOS and QTD_TOT_NOTA,
// although the layout declares QTD_NF_PECAS as floating point. The value mask covers six business
// VLR_ fields and the two note totals.
void TdmRelatoriosKestor::cdsRelGer7AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{Repete(QStringLiteral("QTD_NF_#"), kNegocios) + QStringLiteral(", QTD_TOT_NOTA"),
                              kInteiro},
                             {Repete(QStringLiteral("VLR_NF_#, VLR_MED_#"), kNegocios) +
                                  QStringLiteral(", VAL_TOT_NOTA, VAL_MED_NOTA"),
                              kValor}});
}

// Over kPeriodos the quantity model yields eight names, P1_QTD_ITEM, P1_QTD_ESTOQUE up to
// P4_QTD_ESTOQUE, and the cost and percentage models four names each. The totals take their own
// masks.
void TdmRelatoriosKestor::cdsRelGer8AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("TOT_QTD_ITEM, TOT_QTD_ESTOQUE"), kInteiro},
                             {QStringLiteral("TOT_CUSTO_MEDIO"), QStringLiteral("###,###,##0")},
                             {Repete(QStringLiteral("#_QTD_ITEM, #_QTD_ESTOQUE"), kPeriodos),
                              QStringLiteral("####,##0")},
                             {Repete(QStringLiteral("#_CUSTO_MEDIO"), kPeriodos), QStringLiteral("######,##0")},
                             {Repete(QStringLiteral("#_PERC_TOTAL"), kPeriodos), kPercentual}});
}

// Fifteen fields, MES01 to MES12 plus MEDIA, REALIZADO and REALIZAR, take the value mask, while
// MEDIA_TOTAL and the name fields keep their default display.
void TdmRelatoriosKestor::cdsRelGer10AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{Meses() + QStringLiteral(", MEDIA, REALIZADO, REALIZAR"), kValor}});
}

} // namespace ombrexa
