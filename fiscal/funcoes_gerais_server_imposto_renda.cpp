// The income-tax withholding rate of a customer for an item category.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "fiscal/apoio_consultas.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {

namespace {

// The customer's own rate column of a category code; any other code reads the constant 0.
QString ColunaAliquotaCliente(QChar codigo)
{
    // Only the first character of the category decides the column. Lower case or unknown letters
    // get the literal 0, so the customer's own rate reads as 0.
    switch (codigo.unicode()) {
    case 'A': return QStringLiteral("coalesce(PCT_IR_ACESSORIO, 0)");
    case 'C': return QStringLiteral("coalesce(PCT_IR_COMBUSTIVEL, 0)");
    case 'L': return QStringLiteral("coalesce(PCT_IR_LUBRIFICANTES, 0)");
    case 'O': return QStringLiteral("coalesce(PCT_IR_OUTROS, 0)");
    case 'P': return QStringLiteral("coalesce(PCT_IR_PECA, 0)");
    case 'S': return QStringLiteral("coalesce(PCT_IR_SERVICO, 0)");
    case 'V': return QStringLiteral("coalesce(PCT_IR_VEICULO, 0)");
    default: return QStringLiteral("0");
    }
}

// The column text goes into the select and is read back under the same name. Every caller in this
// file passes a fixed column name.
double AliquotaDaRevenda(const QString &coluna, int empresa, int revenda)
{
    auto cds = ConsultaFiscal(QStringLiteral("select %1 from GER_REVENDA where EMPRESA = ? and REVENDA = ?").arg(coluna),
                              {empresa, revenda});
    return NumeroCampo(*cds, coluna);
}

} // namespace

// Tries the customer's own category rate first. It then falls to the branch's parts rate for every
// category but 'S'. For 'S' it picks the branch's government-services or normal service rate.
double TRegrasFuncoesGeraisServer::BuscaAliquotaIR(TdmFuncoesGeraisServer &dm, int PCliente, const QString &PTipo)
{
    // A line without a category has no rate to withhold.
    if (PTipo.isEmpty())
        return 0;
    // Only the first character counts, so "Serviço" and "S" both select the service path.
    const QChar codigo = PTipo.at(0);
    TAplicacao *apl = dm.Aplicacao();
    auto cliente = ConsultaFiscal(QStringLiteral("select RETER_IR, %1 PCT_IR from FAT_CLIENTE where CLIENTE = ?")
                                      .arg(ColunaAliquotaCliente(codigo)),
                                  {PCliente});
    const double aliquotaCliente = NumeroCampo(*cliente, QStringLiteral("PCT_IR"));
    // A customer who does not withhold, or whose rate is 0, falls through to the branch rates.
    if (SimCampo(*cliente, QStringLiteral("RETER_IR")) && aliquotaCliente != 0)
        return aliquotaCliente;
    // Every code other than 'S' ends here, unknown codes included.
    if (codigo != QLatin1Char('S'))
        return AliquotaDaRevenda(QStringLiteral("PCT_IR_PECAS"), apl->Empresa(), apl->Revenda());
    // The inner join needs a FAT_PESSOA_JURIDICA row, so a customer without one gives an empty
    // result and is never treated as a public body.
    auto publico = ConsultaFiscal(QStringLiteral("select JUR.EH_ORGAO_PUBLICO, case when CLI.ENDERECO_MALA = 1 then "
                                                 "CLI.UF_ENTREGA else CLI.UF_COBRANCA end UF from FAT_CLIENTE CLI, "
                                                 "FAT_PESSOA_JURIDICA JUR where CLI.CLIENTE = ? and "
                                                 "CLI.CLIENTE = JUR.CLIENTE"),
                                  {PCliente});
    // A public body of the branch's own state pays the normal rate.
    const bool orgaoPublico = !publico->IsEmpty() && TextoCampo(*publico, QStringLiteral("UF")) != apl->UFRevenda() &&
                              SimCampo(*publico, QStringLiteral("EH_ORGAO_PUBLICO"));
    // Both rates are read from the logged-in company and branch.
    return AliquotaDaRevenda(orgaoPublico ? QStringLiteral("PCT_IR_SERVICOS_GOVERNO") : QStringLiteral("PCT_IR"),
                             apl->Empresa(), apl->Revenda());
}

} // namespace ombrexa
