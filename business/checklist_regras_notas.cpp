// The inspection checklist of a service order, invoice-number and advance-payment rules and the validity period
// of a record.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/datas.h"
#include "util/numeros.h"

namespace ombrexa {

namespace {

// The service-order types whose kits go on the printed checklist; "X" always does.
QString TiposOrdemChecklist(const QString &externa, const QString &interna, const QString &garantia,
                            const QString &revisao, const QString &marca)
{
    // Any value other than exactly "N", including blank or lower-case "n", adds its type. All four
    // set to "N" give just 'X'.
    const QLatin1String nao("N");
    QString tipos;
    if (externa != nao)
        tipos += QStringLiteral("'E',");
    if (interna != nao)
        tipos += QStringLiteral("'I',");
    if (garantia != nao) {
        tipos += QStringLiteral("'G',");
        // With the warranty flag set and this brand, 'C' follows 'G' in the list.
        if (marca == QLatin1String("SCA"))
            tipos += QStringLiteral("'C',");
    }
    if (revisao != nao)
        tipos += QStringLiteral("'R',");
    return tipos + QStringLiteral("'X'");
}

// Raises EConvertError for any text that is not an integer after trimming, including empty text.
int QuantidadePeriodo(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

} // namespace

// Rebuilds the dataset cdsRelCheckListInspecao with the checklist items of the kits used in parts
// or services of order pNrOS, keeping only the order types selected by the four flags. It answers
// whether any row was copied.
bool TdmFuncoesGerais::GravaCheckListInspecao(int pNrOS, const QString &Impressao_Externa,
                                              const QString &Impressao_Interna, const QString &Impressao_Garantia,
                                              const QString &Impressao_Revisao)
{
    TClientDataSet &rel = *Cds(QStringLiteral("cdsRelCheckListInspecao"));
    // Closed first, because its fields and rows are rebuilt below.
    rel.Close();
    const QString tipos =
        TiposOrdemChecklist(Impressao_Externa, Impressao_Interna, Impressao_Garantia, Impressao_Revisao, m_apl->Marca());
    // %1 takes the table and %2 the type list. That list holds only fixed quoted letters, so it
    // goes into the text, while company, branch and order go as parameters.
    const QString kitsDe = QStringLiteral(
        "select D.KIT from %1 D join OFI_TIPO_SERVICO T on T.EMPRESA = D.EMPRESA and T.REVENDA = D.REVENDA and "
        "T.TIPO_SERVICO = D.TIPO_SERVICO where D.EMPRESA = ? and D.REVENDA = ? and D.NRO_OS = ? and "
        "T.TIPO_SERVICO_OS in (%2) and D.KIT is not null");
    const QString sql =
        QStringLiteral("select K.KIT, P.DES_KIT, C.TIPO, K.ORDEM, K.CHECKLIST, C.DES_CHECKLIST, P.VERSAO_CHECKLIST, "
                       "case C.TIPO when '0' then 'INSPEÇÃO INTERNA' when '1' then 'INSPEÇÃO EXTERNA' when '2' then "
                       "'VEÍCULO ELEVADO' when '3' then 'VEÍCULO NO SOLO' when '4' then 'VIAGEM DE TESTE' end as "
                       "DES_TIPO, cast(? as integer) as NRO_OS from PEC_KIT_CHECKLIST K join PEC_CHECKLIST C on "
                       "C.EMPRESA = K.EMPRESA and C.CHECKLIST = K.CHECKLIST join PEC_KIT P on P.EMPRESA = K.EMPRESA "
                       "and P.KIT = K.KIT where K.EMPRESA = ? and (K.KIT in (") +
        kitsDe.arg(QStringLiteral("OFI_PECA_OS"), tipos) + QStringLiteral(") or K.KIT in (") +
        kitsDe.arg(QStringLiteral("OFI_SERVICO_OS"), tipos) + QStringLiteral(")) order by K.KIT, C.TIPO, K.ORDEM");
    const int empresa = m_apl->Empresa();
    const int revenda = m_apl->Revenda();
    // There are eight parameters, in the order of the ? marks. First the order for the NRO_OS
    // column, then the company for K.EMPRESA, then company, branch and order for each of the two
    // kit subqueries.
    auto linhas = AbreConsultaConexao(sql, {pNrOS, empresa, empresa, revenda, pNrOS, empresa, revenda, pNrOS});
    // Copying by position below relies on the dataset's fields being defined from this query's
    // fields.
    rel.DefineCampos(linhas->FieldDefs());
    rel.CreateDataSet();
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        rel.Append();
        for (int i = 0; i < linhas->FieldCount(); ++i)
            rel.Fields(i)->SetValue(linhas->Fields(i)->Value());
        rel.Post();
    }
    // Left on the first row for whoever reads the report.
    rel.First();
    return !rel.IsEmpty();
}

QString TdmFuncoesGerais::DefineNumeroNota(const QString &sPfNumeroNF)
{
    // Texts of up to nine characters pass unchanged. From ten characters on, only the last nine
    // are kept: "0001234567" gives "001234567".
    return sPfNumeroNF.size() < 10 ? sPfNumeroNF : sPfNumeroNF.right(9);
}

bool TdmFuncoesGerais::EhNDAntecipacaoPagto(int pEmpresa, int pRevenda, const QString &sPfChaveRef)
{
    // An empty key answers false without querying.
    if (sPfChaveRef.isEmpty())
        return false;
    // True when at least one header of this company and branch has this access key with the
    // modality and credit/debit type fixed in the query.
    return !AbreConsultaConexao(QStringLiteral("select distinct NFE_CHAVE_ACESSO from FAT_MOVIMENTO_CAPA where "
                                               "NFE_CHAVE_ACESSO = ? and EMPRESA = ? and REVENDA = ? and MODALIDADE = "
                                               "'E' and TIPO_NF_CREDDEB = '06'"),
                                {sPfChaveRef, pEmpresa, pRevenda})
                ->IsEmpty();
}

// With BAlteraPeriodicidade, the unit and count come from the span between the two dates. Either
// way, the exclusion date is then recomputed from the inclusion date, the unit and the count. A
// unit other than H, D or M leaves PDtaExclusaoAlt untouched.
void TdmFuncoesGerais::CalculaTempo(TDateTime PDtaInclusao, TDateTime PDtaExclusao, bool BAlteraPeriodicidade,
                                    QString &SPeriodicidade, QString &SQtdPeriodicidade, TDateTime &PDtaExclusaoAlt)
{
    if (BAlteraPeriodicidade) {
        // The span is the difference in days, with any fraction kept.
        const double dias = PDtaExclusao - PDtaInclusao;
        double quantidade = dias;
        SPeriodicidade = QStringLiteral("D");
        // A span of up to one day counts in hours: 0.5 days gives 12 H, and exactly 1 day gives 24
        // H, which is turned into 1 D below.
        if (dias <= 1) {
            SPeriodicidade = QStringLiteral("H");
            quantidade = Arredonda(-2, dias * 24);
        } else if (dias > 30) {
            SPeriodicidade = QStringLiteral("M");
            // Over 30 days counts in 30-day months, keeping the whole part only: 75 days gives
            // 2.5, written as 2 M.
            quantidade = dias / 30;
        }
        // The whole part as the number's text shows it (15 significant digits), so 23.9999999 hours read as 24.
        SQtdPeriodicidade = QString::number(quantidade, 'g', 15).section(QLatin1Char('.'), 0, 0);
        if (SPeriodicidade == QLatin1String("H") && SQtdPeriodicidade == QLatin1String("24")) {
            SPeriodicidade = QStringLiteral("D");
            SQtdPeriodicidade = QStringLiteral("1");
        }
    }
    // When the count is not recomputed, it comes from the caller as given. QuantidadePeriodo then
    // raises EConvertError if it is not an integer.
    if (SPeriodicidade == QLatin1String("H"))
        PDtaExclusaoAlt = PDtaInclusao + QuantidadePeriodo(SQtdPeriodicidade) / 24.0;
    else if (SPeriodicidade == QLatin1String("D"))
        PDtaExclusaoAlt = PDtaInclusao + QuantidadePeriodo(SQtdPeriodicidade);
    else if (SPeriodicidade == QLatin1String("M"))
        PDtaExclusaoAlt = SomaMes(PDtaInclusao, QuantidadePeriodo(SQtdPeriodicidade));
}

} // namespace ombrexa
