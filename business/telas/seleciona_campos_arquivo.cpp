/*
 * Lets the user choose which fields of a table go into the text export, for both the business
 * module and the report module. Each module's method picks its master or detail list
 * (CamposTabelaMaster or CamposTabelaDetalhe). It passes that list, with the module's
 * cdsCamposArquivo, to one shared helper. The helper loads the table's offered fields into the
 * multi-select search dialog, marks the ones already in the list, and returns the new list. The
 * method then stores that answer in place of the old one.
 */
#include "business/texto_relatorios.h"
#include "data/campos_execucao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_relatorios_kestor.h"
#include "platform/db/client_dataset.h"
#include "ui/busca_um_registro.h"

namespace ombrexa {

namespace {

// Offers the fields of dtsTabela (through the module's cdsCamposArquivo) with the names of lista pre-selected and
// answers the new list: the marked names in field order, empty when none is marked, "Cancelou" when the user did
// not confirm.
QString EscolheCampos(TClientDataSet &cdsCamposArquivo, TDataSet &dtsTabela, const QString &lista,
                      const QString &NomeTabela)
{
    TfrmBuscaUmRegistro frm;
    frm.setWindowTitle(QStringLiteral("Selecione os Campos ") + NomeTabela);
    frm.SelecaoMultipla = true;
    frm.CriaCampos(QStringLiteral("Ordem"), TFieldType::ftInteger, 0, QString());
    frm.CriaCampos(QStringLiteral("Campo"), TFieldType::ftString, 70, QString());
    frm.CriaIndice(QStringLiteral("Ordem"));
    // The options are ordered by Ordem, the field's position in dtsTabela, so the marked names
    // come back in table order.
    frm.cdsConsRegistro->SetIndexFieldNames(QStringLiteral("Ordem"));

    // Fills cdsCamposArquivo with the table's offered fields. The loop below then copies each one
    // into the dialog's own dataset.
    CarregaCamposArquivo(cdsCamposArquivo, dtsTabela);
    TClientDataSet &opcoes = *frm.cdsConsRegistro;
    for (cdsCamposArquivo.First(); !cdsCamposArquivo.Eof(); cdsCamposArquivo.Next()) {
        const QString campo = cdsCamposArquivo.FieldByName(QStringLiteral("CAMPO"))->AsString();
        opcoes.Append();
        // A field starts marked when its name is already in lista.
        opcoes.FieldByName(QStringLiteral("Sel"))->SetValue(EncontrouCampo(lista, campo));
        const QVariant ordem = cdsCamposArquivo.FieldByName(QStringLiteral("ORDEM"))->Value();
        opcoes.FieldByName(QStringLiteral("Ordem"))->SetValue(ordem);
        opcoes.FieldByName(QStringLiteral("Campo"))->SetValue(campo);
        opcoes.Post();
    }
    opcoes.First();

    QString escolhida = QStringLiteral("Cancelou");
    if (frm.exec() == QDialog::Accepted) {
        QStringList marcados;
        for (opcoes.First(); !opcoes.Eof(); opcoes.Next())
            if (opcoes.FieldByName(QStringLiteral("Sel"))->AsBoolean())
                marcados << opcoes.FieldByName(QStringLiteral("Campo"))->AsString();
        // Each marked name is quoted and joined with commas, so A and B give 'A','B'. Marking none
        // gives an empty list.
        escolhida = ListaCamposArquivo(marcados);
    }
    // Runs whether or not the dialog was confirmed, and only after the marks have been read.
    frm.FinalizaSelecao();
    return escolhida;
}

} // namespace

void TdmFuncoesGerais::SelecionaCamposArquivo(TDataSet &dtsTabela, bool TabelaMaster, const QString &NomeTabela)
{
    QString &lista = TabelaMaster ? CamposTabelaMaster : CamposTabelaDetalhe;
    // The stored list is replaced by the answer in every case, so a cancelled dialog leaves
    // "Cancelou" in it.
    lista = EscolheCampos(*Cds(QStringLiteral("cdsCamposArquivo")), dtsTabela, lista, NomeTabela);
}

void TdmRelatoriosKestor::SelecionaCamposArquivo(TDataSet &dtsTabela, bool TabelaMaster, const QString &NomeTabela)
{
    QString &lista = TabelaMaster ? CamposTabelaMaster : CamposTabelaDetalhe;
    lista = EscolheCampos(*Cds(QStringLiteral("cdsCamposArquivo")), dtsTabela, lista, NomeTabela);
}

} // namespace ombrexa
