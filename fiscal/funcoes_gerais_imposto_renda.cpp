// Income tax withheld on the service and part lines of a document, through the rates of the server twin.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "fiscal/apoio_consultas.h"
#include "fiscal/regras_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "util/numeros.h"

#include <cmath>

namespace ombrexa {

namespace {

// Mode "A" goes through Arredonda at -2; every other mode, including an empty one, goes through
// TruncaCasasDecimais with 2 places.
double ArredondaOuTrunca(const QString &modo, double valor)
{
    return modo == QLatin1String("A") ? Arredonda(-2, valor) : TruncaCasasDecimais(2, valor);
}

// Only the first character of the code counts, so "PX" still reads as PEÇAS. An empty code or a
// letter outside the list returns the caller's previous description unchanged.
QString DescricaoCategoria(const QString &categoria, const QString &anterior)
{
    if (categoria.isEmpty())
        return anterior;
    switch (categoria.at(0).unicode()) {
    case 'A': return QStringLiteral("ACESSORIO");
    case 'C': return QStringLiteral("COMBUSTIVEL");
    case 'L': return QStringLiteral("LUBRIFICANTES");
    case 'O': return QStringLiteral("OUTROS");
    case 'P': return QStringLiteral("PEÇAS");
    case 'S': return QStringLiteral("SERVICO");
    case 'V': return QStringLiteral("VEICULO");
    default: return anterior;
    }
}

// The category of a part: its fiscal class's when set, else its category's identification.
const QString kCategoriaPeca = QStringLiteral(
    "coalesce(nullif(trim(PCF.TIPO_CATEGORIA), ''), PEC.IDENTIFICACAO)");
// Both joins are left outer so that a part with no fiscal class or category row still yields a
// row. The coalesce in kCategoriaPeca then falls back to PEC.IDENTIFICACAO, which can itself be
// null.
const QString kJuncoesCategoria = QStringLiteral(
    " left outer join PEC_CLASS_FISCAL PCF on PCF.CLASSIFICACAO = PIE.POSICAO_FISCAL and "
    "PCF.COD_SEGMENTO_NCM = PIE.COD_SEGMENTO_NCM left outer join PEC_CATEGORIA PEC on PEC.EMPRESA = PIE.EMPRESA and "
    "PEC.CATEGORIA = PIE.CATEGORIA");

} // namespace

// The caller runs this once per service line, with PContadorItem counting up to PQtdServico.
// PBaseTotalIR, PValorTotalItem and PSomatorioIRItem are running totals that the caller carries
// across the calls and must zero before the first line.
void TRegrasFuncoesGerais::CalculaIrServico(TdmFuncoesGerais &dm, int PClienteEmissaoNFServ, int PContadorItem,
                                            int PQtdServico, const QString &PTipoCalculo, double PValTotal,
                                            double &PBaseTotalIR, double &PValorIrItem, double &PValorTotalItem,
                                            double &PSomatorioIRItem, double &PAliquotaIrServico,
                                            const QString &PArredondaTruncaIR)
{
    // The client's rate for category "S" arrives as a percentage, so every use here divides it by
    // 100.
    const double aliquota = dm.BuscaAliquotaIR(PClienteEmissaoNFServ, QStringLiteral("S"));
    PAliquotaIrServico = aliquota;
    PValorIrItem = ArredondaOuTrunca(PArredondaTruncaIR, PValTotal * aliquota / 100);
    PSomatorioIRItem += PValorIrItem;
    const bool total = PTipoCalculo == QLatin1String("T");
    const bool ultima = PContadorItem == PQtdServico;
    // A line adds to the whole-document base only when the rate is positive, so a zero-rate line
    // adds nothing to the final tax.
    if (total && aliquota > 0)
        PBaseTotalIR += PValTotal;
    // On the last line in mode "T", PValorTotalItem is replaced by the tax on the whole base. In
    // every other case it only accumulates the line taxes.
    if (total && ultima)
        PValorTotalItem = aliquota / 100 * PBaseTotalIR;
    else
        PValorTotalItem += PValorIrItem;
    // Only the last line of a "T" calculation goes on to the correction. Earlier lines, and any
    // other PTipoCalculo, stop here.
    if (!(total && ultima))
        return;
    // The last line takes the difference between the tax of the whole base and the sum of the line taxes.
    const double diferenca = ArredondaOuTrunca(PArredondaTruncaIR, PValorTotalItem) - PSomatorioIRItem;
    // Example: the whole base gives 1.50 after ArredondaOuTrunca and the line taxes summed to
    // 1.48, so this last line gains 0.02.
    if (diferenca > 0)
        PValorIrItem += diferenca;
    else if (diferenca < 0)
        PValorIrItem = Arredonda(-2, PValorIrItem - std::fabs(diferenca));
}

// Computes one part line: it finds the part's category, takes the client's rate for that category
// and adds the line base to PBaseTotalIR, which the caller accumulates across lines.
void TRegrasFuncoesGerais::CalcularIrPecas_PorItem(TdmFuncoesGerais &dm, const QString &PEmpresa,
                                                   const QString & /*PTipoNota*/, const QString &PSomaICMSRetido,
                                                   const QString &POrgaoPublico, int PProduto, int PCliente,
                                                   double PValTotal, double PValIcmsRetido, QString &Pcategoria,
                                                   QString &PDescCategoria, double &PBaseIRItem,
                                                   double &PBaseTotalIR, double &PValorIrItem,
                                                   double & /*PSomatorioIRItem*/, double &PAliquotaIRItem)
{
    // The query returns one row for the part, matched on company and stock item.
    auto cds = ConsultaFiscal(QStringLiteral("select %1 CATEGORIA from PEC_ITEM_ESTOQUE PIE").arg(kCategoriaPeca) +
                                  kJuncoesCategoria + QStringLiteral(" where PIE.EMPRESA = ? and PIE.ITEM_ESTOQUE = ?"),
                              {PEmpresa, PProduto});
    // A part that PEC_ITEM_ESTOQUE does not have falls back to category "P". A part it does have
    // takes the CATEGORIA column as is.
    Pcategoria = cds->IsEmpty() ? QStringLiteral("P") : TextoCampo(*cds, QStringLiteral("CATEGORIA"));
    // Unlike CalculaIrServico, the rate is kept as a fraction, so 1.5 percent becomes 0.015.
    // PValorIrItem is the base times that fraction, with no rounding.
    PAliquotaIRItem = dm.BuscaAliquotaIR(PCliente, Pcategoria) / 100;
    // Retained ICMS joins the base only when both flags are "S". Example: PValTotal 100, retained
    // 12 and rate 0.015 give a base of 112 and a tax of 1.68. That branch leaves PBaseIRItem
    // unrounded. The other branch rounds PBaseIRItem but still taxes the unrounded PValTotal.
    if (PSomaICMSRetido == QLatin1String("S") && POrgaoPublico == QLatin1String("S")) {
        const double base = PValTotal + PValIcmsRetido;
        PBaseIRItem = base;
        PValorIrItem = base * PAliquotaIRItem;
        PBaseTotalIR += base;
    } else {
        PBaseIRItem = Arredonda(-2, PValTotal);
        PValorIrItem = PValTotal * PAliquotaIRItem;
        PBaseTotalIR += PValTotal;
    }
    // The description follows the category's first letter. A category outside the list keeps
    // whatever PDescCategoria the caller passed in.
    PDescCategoria = DescricaoCategoria(Pcategoria, PDescCategoria);
}

// Recomputes the IR on all parts of one document. It sums the line values for each run of a
// category and applies that category's rate once per run. PTipoNota picks the source: "O" is order
// lines of service type PTipoServicoS, "B" is counter-sale lines and "R" is requested parts.
void TRegrasFuncoesGerais::CalcularIrPecas_PorTotal(TdmFuncoesGerais &dm, const QString & /*PEmpresa*/,
                                                    const QString &PTipoNota, const QString &PTipoServicoS,
                                                    const QString &PSomaICMSRetido, const QString &POrgaoPublico,
                                                    int PIdentificador, int PCliente, double &PValorIrItem)
{
    TAplicacao *apl = dm.AplicacaoModulo();
    // The fragment keeps %1 for the table alias, which each branch fills in. The "R" branch never
    // appends it, so retained ICMS never enters that sum.
    const QString retido = PSomaICMSRetido == QLatin1String("S") && POrgaoPublico == QLatin1String("S")
                               ? QStringLiteral(" + coalesce(%1.VALOR_ICMS_RETIDO, 0)")
                               : QString();
    QString sql;
    QVariantList parametros;
    if (PTipoNota == QLatin1String("O")) {
        sql = QStringLiteral("select %1 CATEGORIA, coalesce(PECAOS.QUANTIDADE, 0) * coalesce(PECAOS.VAL_UNITARIO, 0) "
                             "+ coalesce(PECAOS.VAL_FRETE, 0) + coalesce(PECAOS.VAL_SEGURO, 0) + "
                             "coalesce(PECAOS.VAL_EMBALAGEM, 0) + coalesce(PECAOS.VAL_ENCARGOS_FINANCEIROS, 0)")
                  .arg(kCategoriaPeca) +
              retido.arg(QStringLiteral("PECAOS")) +
              QStringLiteral(" + coalesce(PECAOS.VAL_IPI, 0) - coalesce(PECAOS.VAL_ICMS_COMO_DESCONTO, 0) - "
                             "coalesce(PECAOS.VAL_DESCONTO, 0) VALOR from OFI_PECA_OS PECAOS inner join "
                             "PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PECAOS.EMPRESA and PIE.ITEM_ESTOQUE = "
                             "PECAOS.ITEM_ESTOQUE inner join OFI_SOLICITACAO SOL on SOL.EMPRESA = PECAOS.EMPRESA and "
                             "SOL.REVENDA = PECAOS.REVENDA and SOL.CONTATO = PECAOS.CONTATO and SOL.NRO_SOLICITACAO = "
                             "PECAOS.NRO_SOLICITACAO") +
              kJuncoesCategoria +
              QStringLiteral(" where PECAOS.EMPRESA = ? and PECAOS.REVENDA = ? and PECAOS.NRO_OS = ? and "
                             "PECAOS.SITUACAO <> 'B' and SOL.TIPO_SERVICO_OS = ? order by 1");
        // Company and branch come from the application, not from PEmpresa. Lines with SITUACAO 'B'
        // are left out.
        parametros = {apl->Empresa(), apl->Revenda(), PIdentificador, PTipoServicoS};
    } else if (PTipoNota == QLatin1String("B")) {
        // On counter sales the line value starts from VAL_TOTAL, and only the ICMS taken as a
        // discount is subtracted.
        sql = QStringLiteral("select %1 CATEGORIA, coalesce(PECABALCAO.VAL_TOTAL, 0) + coalesce(PECABALCAO.VAL_IPI, 0) "
                             "+ coalesce(PECABALCAO.VAL_FRETE, 0) + coalesce(PECABALCAO.VAL_SEGURO, 0) + "
                             "coalesce(PECABALCAO.VAL_EMBALAGEM, 0) + coalesce(PECABALCAO.VAL_ENCARGOS_FINANCEIROS, 0)")
                  .arg(kCategoriaPeca) +
              retido.arg(QStringLiteral("PECABALCAO")) +
              QStringLiteral(" - coalesce(PECABALCAO.VAL_ICMS_COMO_DESCONTO, 0) VALOR from PEC_PECA_BALCAO PECABALCAO "
                             "inner join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PECABALCAO.EMPRESA and "
                             "PIE.ITEM_ESTOQUE = PECABALCAO.ITEM_ESTOQUE") +
              kJuncoesCategoria +
              QStringLiteral(" where PECABALCAO.EMPRESA = ? and PECABALCAO.REVENDA = ? and PECABALCAO.ATENDE_BALCAO = "
                             "? order by 1");
        parametros = {apl->Empresa(), apl->Revenda(), PIdentificador};
    } else if (PTipoNota == QLatin1String("R")) {
        // This branch is ordered by stock item rather than by category. Equal categories may
        // therefore not be adjacent, and the loop then rates each run separately.
        sql = QStringLiteral("select %1 CATEGORIA, coalesce(PS.QUANTIDADE, 0) * coalesce(PS.VAL_UNITARIO, 0) VALOR "
                             "from OFI_SOLICITACAO SOL inner join OFI_PECA_SOLICITADA PS on PS.EMPRESA = SOL.EMPRESA "
                             "and PS.REVENDA = SOL.REVENDA and PS.CONTATO = SOL.CONTATO and PS.NRO_SOLICITACAO = "
                             "SOL.NRO_SOLICITACAO inner join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PS.EMPRESA and "
                             "PIE.ITEM_ESTOQUE = PS.ITEM_ESTOQUE")
                  .arg(kCategoriaPeca) +
              kJuncoesCategoria +
              QStringLiteral(" where SOL.EMPRESA = ? and SOL.REVENDA = ? and SOL.CONTATO = ? and "
                             "SOL.TIPO_SERVICO_OS = ? order by PS.ITEM_ESTOQUE");
        parametros = {apl->Empresa(), apl->Revenda(), PIdentificador, PTipoServicoS};
    } else {
        // No other kind of document carries parts: the caller's value stands.
        return;
    }
    auto linhas = ConsultaFiscal(sql, parametros);
    QString categoria;
    double acumulado = 0;
    double somaIR = 0;
    // Example: rows P 100, P 50 and A 20 with rates P 1 and A 2. When A appears, the P run adds
    // 150 × 1/100 = 1.5. After the loop the A run adds 20 × 2/100 = 0.4, for a total of 1.9.
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const QString atual = TextoCampo(*linhas, QStringLiteral("CATEGORIA"));
        const double valor = NumeroCampo(*linhas, QStringLiteral("VALOR"));
        // The first row never closes a run because `categoria` starts empty. A row whose own
        // category is empty also leaves `categoria` empty, so its value merges into the next row's
        // run and takes that run's rate.
        if (atual != categoria && !categoria.isEmpty()) {
            somaIR += acumulado * dm.BuscaAliquotaIR(PCliente, categoria) / 100;
            acumulado = 0;
        }
        acumulado += valor;
        categoria = atual;
    }
    // PValorIrItem is written only when the last run's total is positive. No rows, or a zero or
    // negative final run, leave the caller's value untouched, even when earlier runs produced tax.
    if (acumulado > 0)
        PValorIrItem = somaIR + acumulado * dm.BuscaAliquotaIR(PCliente, categoria) / 100;
}

} // namespace ombrexa
