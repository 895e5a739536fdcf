/*
 * Builds an in-memory table of spreadsheet cells on the module's cdsPlanilhaExcel.
 * CriaDatasetPlanilhaExcel must run first to empty and lay out the dataset; each later
 * GravaDatasetPlanilhaExcel call then posts one formatted cell. Both reach the dataset by name
 * through Planilha, so they share its state: the posted cells and an index flag kept on the
 * dataset object.
 */
#include "business/planilha_excel.h"

#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {

namespace {

TClientDataSet &Planilha(TdmFuncoesGerais &modulo) { return *modulo.Cds(QStringLiteral("cdsPlanilhaExcel")); }

} // namespace

void CriaDatasetPlanilhaExcel(TdmFuncoesGerais &modulo)
{
    TClientDataSet &cds = Planilha(modulo);
    // Closing drops every cell of the previous sheet before the fields are redefined and the
    // dataset is recreated empty.
    cds.Close();
    cds.DefineCampos({{QStringLiteral("WORKSHEET"), TFieldType::ftString, 100},
                      {QStringLiteral("CELULA"), TFieldType::ftString, 10},
                      {QStringLiteral("VALOR"), TFieldType::ftString, 500},
                      {QStringLiteral("ALINHAMENTO"), TFieldType::ftString, 3},
                      {QStringLiteral("COR"), TFieldType::ftInteger, 0},
                      {QStringLiteral("NEGRITO"), TFieldType::ftBoolean, 0},
                      {QStringLiteral("NOME_FONTE"), TFieldType::ftString, 50},
                      {QStringLiteral("TAMANHO_FONTE"), TFieldType::ftInteger, 0},
                      {QStringLiteral("COR_FONTE"), TFieldType::ftInteger, 0},
                      {QStringLiteral("BORDA"), TFieldType::ftBoolean, 0},
                      {QStringLiteral("MERGE"), TFieldType::ftBoolean, 0},
                      {QStringLiteral("VERSAO_PLANILHA"), TFieldType::ftString, 10}});
    // The dataset keeps its index definitions across recreations, so CHAVE is added only the first time.
    if (!cds.property("indiceCHAVE").toBool()) {
        cds.AddIndex(QStringLiteral("CHAVE"), QStringLiteral("WORKSHEET;CELULA"), true);
        // A dynamic Qt property on the dataset object records that the index exists; it stays with
        // the object across Close and CreateDataSet.
        cds.setProperty("indiceCHAVE", true);
    }
    // Keeps rows ordered by sheet, then by cell.
    cds.SetIndexFieldNames(QStringLiteral("WORKSHEET;CELULA"));
    cds.CreateDataSet();
}

void GravaDatasetPlanilhaExcel(TdmFuncoesGerais &modulo, const QString &PWorkSheet, const QString &PCelula,
                               const QString &PValor, const QString &PAlinhamento, int PCor, bool PNegrito,
                               const QString &PNomeFonte, int PTamanhoFonte, int PCorFonte, bool PBorda, bool PMerge,
                               const QString &PVersaoPlanilha)
{
    TClientDataSet &cds = Planilha(modulo);
    if (!cds.Active())
        throw EDatabaseError(QStringLiteral("A planilha não foi criada (cdsPlanilhaExcel fechado)."));
    cds.Append();
    // Cuts each text to the field's Size: a 12-character cell name keeps only its first 10
    // characters in CELULA.
    const auto texto = [&](const char *campo, const QString &valor) {
        TField *f = cds.FieldByName(QString::fromLatin1(campo));
        f->SetAsString(valor.left(f->Size()));
    };
    texto("WORKSHEET", PWorkSheet);
    texto("CELULA", PCelula);
    texto("VALOR", PValor);
    texto("ALINHAMENTO", PAlinhamento);
    cds.FieldByName(QStringLiteral("COR"))->SetValue(PCor);
    cds.FieldByName(QStringLiteral("NEGRITO"))->SetValue(PNegrito);
    texto("NOME_FONTE", PNomeFonte);
    cds.FieldByName(QStringLiteral("TAMANHO_FONTE"))->SetValue(PTamanhoFonte);
    cds.FieldByName(QStringLiteral("COR_FONTE"))->SetValue(PCorFonte);
    cds.FieldByName(QStringLiteral("BORDA"))->SetValue(PBorda);
    cds.FieldByName(QStringLiteral("MERGE"))->SetValue(PMerge);
    texto("VERSAO_PLANILHA", PVersaoPlanilha);
    // Post is where a duplicate sheet and cell fails. Cancel drops the appended row so the dataset
    // does not stay in insert mode, and the error is rethrown.
    try {
        cds.Post();
    } catch (...) {
        cds.Cancel();
        throw;
    }
}

} // namespace ombrexa
