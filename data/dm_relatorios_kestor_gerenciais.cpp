/*
 * Builds the fixed row structures of the management report datasets cdsRelGer1 to cdsRelGer8 and
 * cdsRelGer10, and gives their numeric fields display masks each time one of them opens. A table
 * of entries pairs each dataset name with a compact layout text, an index order and an after-open
 * handler. CriaRelatoriosGerenciais walks that table, turns each layout into field definitions
 * through Layout, sets the order and hooks the handler into the dataset's AfterOpen. The handlers
 * only call AplicaFormatos, so the masks reach whichever fields the opened dataset really has.
 * Repeated field groups are written once and expanded by Repete over the band, period and business
 * lists.
 */
#include "data/dm_relatorios_kestor.h"

#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QStringList>
#include <QVector>

namespace ombrexa {

namespace {

// Display masks shared by the handlers below. The two-decimal masks go to the VLR_, PER_ and
// quantity fields, and kInteiro, which has no decimals, goes to the QTD_NF_ and TOT_QTD_ fields.
const QString kValor = QStringLiteral("###,###,##0.00");
const QString kPercentual = QStringLiteral("##0.00");
const QString kQuantidade = QStringLiteral("##,##0.00");
const QString kInteiro = QStringLiteral("#,###,##0");

// Suffix lists fed to Repete. kFaixas expands a group three times as _1 to _3, kPeriodos four
// times as the prefixes P1_ to P4_, and kNegocios once per business name. The layouts and the
// masks read the same lists, so changing a list changes both together.
const QStringList kFaixas = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
const QStringList kPeriodos = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4")};
const QStringList kNegocios = {QStringLiteral("PECAS"), QStringLiteral("SERVICOS"), QStringLiteral("VEICULOS")};

// The model once per value, "#" standing for the value: "QTD_#, VLR_#" over 1 and 2 gives
// "QTD_1, VLR_1, QTD_2, VLR_2".
QString Repete(const QString &modelo, const QStringList &valores)
{
    // QString(modelo) makes a copy because replace works in place, and every '#' in the model is
    // replaced, not only the first. An empty value list gives an empty string.
    QStringList partes;
    for (const QString &v : valores)
        partes << QString(modelo).replace(QLatin1Char('#'), v);
    return partes.join(QStringLiteral(", "));
}

// Twelve month field names, zero-padded to two digits by arg's field width and fill character:
// MES01, MES02, ..., MES12, joined with ", " so the result can serve as either a layout list or a
// format list.
QString Meses()
{
    QStringList meses;
    for (int m = 1; m <= 12; ++m)
        meses << QStringLiteral("MES%1").arg(m, 2, 10, QLatin1Char('0'));
    return meses.join(QStringLiteral(", "));
}

// Splits a comma list and trims each name. Empty pieces between adjacent commas are dropped, but a
// piece made only of spaces survives as an empty name.
QStringList Nomes(const QString &lista)
{
    QStringList nomes;
    for (const QString &n : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        nomes << n.trimmed();
    return nomes;
}

// A row layout written as "NAME type" items separated by commas: i integer, f floating point, d date, dt date and
// time, sN text of N characters ("s" alone holds 20).
QVector<TFieldDef> Layout(const QString &texto)
{
    QVector<TFieldDef> defs;
    // Each item must split on spaces into exactly a name and a type. "NOME s40" becomes a
    // 40-character text field NOME, while "NOME" alone or "NOME s 40" throws, and the message
    // names the item.
    for (const QString &item : Nomes(texto)) {
        const QStringList partes = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (partes.size() != 2)
            throw Exception(QStringLiteral("Campo de relatório mal definido: \"%1\".").arg(item));
        const QString &tipo = partes[1];
        // Every field starts as text of size 0. The integer, float, date and date-time types keep
        // size 0 and only change the type.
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
            // "s" gives 20 and "s40" gives 40. "sx" fails toInt and "s0" gives 0, and the check
            // below rejects both. ok starts true, so the bare "s" case passes that check.
            def.tamanho = tipo.size() == 1 ? 20 : tipo.mid(1).toInt(&ok);
            if (!ok || def.tamanho <= 0)
                throw Exception(QStringLiteral("Campo de relatório mal definido: \"%1\".").arg(item));
        } else {
            // Any other type letter, such as "n", stops the whole build.
            throw Exception(QStringLiteral("Campo de relatório mal definido: \"%1\".").arg(item));
        }
        defs << def;
    }
    return defs;
}

// One mask and the comma list of field names it goes to.
struct Formato {
    QString campos;
    QString formato;
};

// A field the screen left out of its structure is skipped: the formats only dress what is there.
void AplicaFormatos(TDataSet &ds, const QVector<Formato> &formatos)
{
    // Each trimmed name is looked up with FindField before its display format is set. When a name
    // appears in two entries, the later entry's mask is the one that stays.
    for (const Formato &f : formatos)
        for (const QString &nome : Nomes(f.campos))
            if (TField *campo = ds.FindField(nome))
                campo->SetDisplayFormat(f.formato);
}

// One table entry: the dataset name as Latin-1 text, its layout text for Layout, the index field
// list handed unchanged to SetIndexFieldNames, and the member function to run after the dataset
// opens.
struct RelatorioGerencial {
    const char *dataset;
    QString layout;
    const char *indice;
    void (TdmRelatoriosKestor::*aposAbrir)(TDataSet &);
};

QVector<RelatorioGerencial> RelatoriosGerenciais()
{
    using T = TdmRelatoriosKestor;
    // cdsRelGer4 expands to nine fields, QTDE_1, VALOR_1, PERCENTUAL_1 up to _3. cdsRelGer7
    // declares QTD_NF_PECAS as floating point ahead of its group, so the PECAS group is expanded
    // without a QTD_NF_ field, while SERVICOS and VEICULOS each get an integer QTD_NF_.
    // cdsRelGer10 turns the twelve month names into "MES01 f, ..., MES12 f".
    return {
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
         QStringLiteral("GRUPO i, DES_GRUPO s40, TOT_QTD_ITEM f, TOT_QTD_ESTOQUE f, TOT_CUSTO_MEDIO f, ") +
             Repete(QStringLiteral("#_QTD_ITEM f, #_QTD_ESTOQUE f, #_CUSTO_MEDIO f, #_PERC_TOTAL f"), kPeriodos),
         "GRUPO", &T::cdsRelGer8AfterOpen},
        {"cdsRelGer10",
         QStringLiteral("VENDEDOR i, CLIENTE i, TELEFONE s20, ") +
             Repete(QStringLiteral("# f"), Nomes(Meses())) +
             QStringLiteral(", MEDIA f, REALIZADO f, REALIZAR f, NOME_VENDEDOR s40, NOME_CLIENTE s40, "
                            "NOME_VENDEDOR_EXTERNO s40, NOME_VENDEDOR_ORD s30, MEDIA_TOTAL f, _ORDEMLINHA s20"),
         "", &T::cdsRelGer10AfterOpen},
    };
}

} // namespace

// Defines each management dataset from the table: Cds resolves the name, DefineCampos takes the
// parsed fields and SetIndexFieldNames takes the order. If a layout is malformed, Layout throws
// and the entries after it are left untouched.
void TdmRelatoriosKestor::CriaRelatoriosGerenciais()
{
    for (const RelatorioGerencial &r : RelatoriosGerenciais()) {
        TClientDataSet *cds = Cds(QString::fromLatin1(r.dataset));
        cds->DefineCampos(Layout(r.layout));
        cds->SetIndexFieldNames(QString::fromLatin1(r.indice));
        // The lambda holds this and the member pointer, so the handler runs on this module every
        // time the dataset opens. It replaces any AfterOpen set earlier and stays valid only while
        // this object lives.
        cds->AfterOpen = [this, handler = r.aposAbrir](TDataSet &ds) { (this->*handler)(ds); };
    }
}

// The VLR_ fields get the value mask and the PER_ fields the percentage mask. The QTD_ and DES_
// fields keep the default display.
void TdmRelatoriosKestor::cdsRelGer1AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("VLR_REALIZADO, VLR_FECHADO, VLR_PENDENTE, VLR_FATURAMENTO, VLR_ABERTO"),
                              kValor},
                             {QStringLiteral("PER_DESCONTO_REALIZADO, PER_DESCONTO_FECHADO, PER_EFICIENCIA"),
                              kPercentual}});
}

// Only the solicited and invoiced quantities and the two invoice values are masked. QTD_ALOCADA,
// QTD_CONTABIL and QTD_DISPONIVEL keep the default display.
void TdmRelatoriosKestor::cdsRelGer2AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("QTD_SOLICITADA, QTD_NF_ENTRADA, QTD_NF_SAIDA"), kQuantidade},
                             {QStringLiteral("VLR_NF_ENTRADA, VLR_NF_SAIDA"), kValor}});
}

// TOT_PEDIDO and the QTD_ fields are integers in the layout but still take the two-decimal
// quantity mask.
void TdmRelatoriosKestor::cdsRelGer3AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("QTD_NF, QTD_PEDIDO, TOT_PEDIDO"), kQuantidade},
                             {QStringLiteral("VLR_NF, VLR_PEDIDO"), kValor}});
}

// VALOR_1 to VALOR_3 and PERCENTUAL_1 to PERCENTUAL_3 are written out here rather than expanded
// over kFaixas. The QTDE_ fields keep the default display.
void TdmRelatoriosKestor::cdsRelGer4AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet,
                   {{QStringLiteral("VALOR_1, VALOR_2, VALOR_3, VALOR_TOT, VALOR_FAT, VALOR_ATUAL"), kValor},
                    {QStringLiteral("PERCENTUAL_1, PERCENTUAL_2, PERCENTUAL_3, PERCENTUAL_TOT, PERCENTUAL_FAT"),
                     kPercentual}});
}

// Repete over kFaixas expands the groups: the value list becomes VLR_TOTAL, VLR_ITENS_1,
// VLR_ITENS_2, VLR_ITENS_3, and the percentage model gives nine names, PER_NRO_ITENS_1 through
// PER_VLR_ITENS_3.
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

// The QTD_ITENS_ fields share the value mask with the VLR_ fields, GIRO_ and PERMANENCIA_ take the
// quantity mask, and the NRO_ITENS_ counts stay unformatted.
void TdmRelatoriosKestor::cdsRelGer6AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("QTD_ITENS_ESTOQUE, VLR_ITENS_ESTOQUE, QTD_ITENS_COMPRA, "
                                             "VLR_ITENS_COMPRA, QTD_ITENS_VENDA, VLR_ITENS_VENDA, VLR_BRUTO_VENDA, "
                                             "VLR_SEM_ICMS, VLR_LIQUIDO_VENDA, VLR_PIS_COFINS"),
                              kValor},
                             {QStringLiteral("PER_MARGEM_CONTRIBUICAO"), kPercentual},
                             {QStringLiteral("GIRO_MES, GIRO_ANO, PERMANENCIA_MES, PERMANENCIA_ANO"), kQuantidade}});
}

// QTD_NF_PECAS, QTD_NF_SERVICOS, QTD_NF_VEICULOS and QTD_TOT_NOTA get the integer mask, including
// QTD_NF_PECAS, whose layout type is floating point. VLR_NF_ and VLR_MED_ of the three businesses
// and the two note totals get the value mask.
void TdmRelatoriosKestor::cdsRelGer7AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{Repete(QStringLiteral("QTD_NF_#"), kNegocios) + QStringLiteral(", QTD_TOT_NOTA"),
                              kInteiro},
                             {Repete(QStringLiteral("VLR_NF_#, VLR_MED_#"), kNegocios) +
                                  QStringLiteral(", VAL_TOT_NOTA, VAL_MED_NOTA"),
                              kValor}});
}

// The quantity model over kPeriodos gives eight names, P1_QTD_ITEM, P1_QTD_ESTOQUE up to
// P4_QTD_ESTOQUE, and the cost and percentage models give four names each. The totals and the
// per-period fields each take their own mask.
void TdmRelatoriosKestor::cdsRelGer8AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{QStringLiteral("TOT_QTD_ITEM, TOT_QTD_ESTOQUE"), kInteiro},
                             {QStringLiteral("TOT_CUSTO_MEDIO"), QStringLiteral("###,###,##0")},
                             {Repete(QStringLiteral("#_QTD_ITEM, #_QTD_ESTOQUE"), kPeriodos), QStringLiteral("####,##0")},
                             {Repete(QStringLiteral("#_CUSTO_MEDIO"), kPeriodos), QStringLiteral("######,##0")},
                             {Repete(QStringLiteral("#_PERC_TOTAL"), kPeriodos), kPercentual}});
}

// MES01 to MES12 plus MEDIA, REALIZADO and REALIZAR, fifteen fields in all, take the value mask.
// MEDIA_TOTAL is left as it is.
void TdmRelatoriosKestor::cdsRelGer10AfterOpen(TDataSet &DataSet)
{
    AplicaFormatos(DataSet, {{Meses() + QStringLiteral(", MEDIA, REALIZADO, REALIZAR"), kValor}});
}

} // namespace ombrexa
