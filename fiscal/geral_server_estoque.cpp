// Stock movement, discount checks, loyalty cost, picking-list printers and requested parts of the general twin.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/direitos_usuario.h"
#include "data/dm_geral_server.h"
#include "data/ponte_dll.h"
#include "fiscal/consultas_fiscais.h"
#include "fiscal/regras_geral_server.h"
#include "platform/closed/vxpecas01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "util/numeros.h"

#include <cmath>

namespace ombrexa {

using namespace fiscal;

// Hands the DLLs their context, then lets the DLL book the quantity on the given stock column on
// PConexao. GravaPecaPendenteOS treats a result of -1 as failure.
double TRegrasGeralServer::MovimentaItem(TdmGeralServer &dm, TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                                         int Codigo_Interno, const QString &PCampo, const QString &Opcao,
                                         double Quantidade, bool UsaTransacao)
{
    dm.EntregaContextoDLLs();
    return DLL_MovimentaItemCon(PConexao, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade, UsaTransacao,
                                0);
}

// The start date arrives as text and is parsed before the context is handed over and the DLL books
// the closing.
bool TRegrasGeralServer::LancaEncerramentoItem(TdmGeralServer &dm, int PEmpresa, int PRevenda, int Codigo_Interno,
                                               const QString &pDataInicialMovimento, bool pEncerramento)
{
    const TDateTime data = DataHoraDeTexto(pDataInicialMovimento);
    dm.EntregaContextoDLLs();
    return DLL_LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno, data, 0, pEncerramento, SessaoAtualDLL());
}

// Returns a code for a requested discount. 0 means accepted, 1 above the lot or group maximum, 2
// above the user's percentage, 3 net price below cost, 4 above 100 percent or no item, 5 item
// takes no change, 6 net above reference on a discount-only item, 7 net below reference on an
// increase-only item, 8 above the client's percentage, 9 above the client segment's percentage.
// Later checks overwrite earlier codes.
int TRegrasGeralServer::Desconto_Individual(TdmGeralServer &dm, int Item_Estoque, double Pct_Desconto,
                                            double Vlr_Peca, bool VerificarPermissaoItem, int Nro_cliente,
                                            int Politica, const QString &OrigemContato)
{
    TAplicacao *apl = dm.Aplicacao();
    const int empresa = apl->Empresa();
    const int revenda = apl->Revenda();
    auto par = Consulta(QStringLiteral("select CONSISTE_DESC_LOTE from PEC_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
                        {empresa, revenda});
    // With lot control on, the maximum discount comes from the part's economic lot instead of the
    // branch stock row.
    const bool controlaLote = Texto(*par, "CONSISTE_DESC_LOTE") == QLatin1String("S");
    {
        // The user department's markup right is worked out and kept on the module before anything
        // else, so even an invalid item leaves bpvUsaPrecoMarkUp up to date.
        TDireitosUsuario direitos;
        direitos.DefinirUtilizaPrecoMarkup(apl->DepartamentoUsuario());
        dm.bpvUsaPrecoMarkUp = direitos.bpvUsaPrecoMarkUp;
    }
    if (Item_Estoque <= 0)
        return 4;

    // Stock value and quantity stay 0 unless the branch stock row is found, which leaves the cost
    // at 0 and code 3 only for a negative net price.
    double publico = 0, markup = 0, maximo = 0, valEstoque = 0, qtdContabil = 0;
    // The part's prices and the maximum discount of the row found (lot, branch stock or discount group).
    const auto lePrecos = [&](const TClientDataSet &c, const char *colunaMaximo) {
        publico = Numero(c, "PRECO_PUBLICO_ATUAL");
        markup = Numero(c, "PRECO_MARKUP");
        maximo = Numero(c, colunaMaximo);
    };
    const auto grupo = [&]() {
        lePrecos(*Consulta(QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PGD.PCT_DESCONTO_VENDA "
                                          "from PEC_ITEM_ESTOQUE PIE join PEC_GRUPO_DESCONTO PGD on PGD.EMPRESA = "
                                          "PIE.EMPRESA and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO where PIE.EMPRESA = ? "
                                          "and PIE.ITEM_ESTOQUE = ?"),
                           {empresa, Item_Estoque}),
                 "PCT_DESCONTO_VENDA");
    };
    if (controlaLote) {
        auto l = Consulta(QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PLE.DESCONTO_MAXIMO from "
                                         "PEC_ITEM_ESTOQUE PIE join PEC_LOTE_ECONOMICO PLE on PLE.EMPRESA = PIE.EMPRESA "
                                         "and PLE.COD_LOTE = PIE.LOTE_ECONOMICO where PIE.EMPRESA = ? and "
                                         "PIE.ITEM_ESTOQUE = ?"),
                          {empresa, Item_Estoque});
        // A part without a lot row falls back to its discount group's maximum.
        l->IsEmpty() ? grupo() : lePrecos(*l, "DESCONTO_MAXIMO");
    } else {
        auto i = Consulta(QStringLiteral("select PIR.VAL_ESTOQUE, PIR.QTD_CONTABIL, PIE.PRECO_PUBLICO_ATUAL, "
                                         "PIE.PRECO_MARKUP, PGD.PCT_DESCONTO_VENDA from PEC_ITEM_REVENDA PIR join "
                                         "PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PIR.EMPRESA and PIE.ITEM_ESTOQUE = "
                                         "PIR.ITEM_ESTOQUE join PEC_GRUPO_DESCONTO PGD on PGD.EMPRESA = PIE.EMPRESA and "
                                         "PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO where PIR.EMPRESA = ? and PIR.REVENDA "
                                         "= ? and PIR.ITEM_ESTOQUE = ?"),
                          {empresa, revenda, Item_Estoque});
        // Without a branch stock row the group's prices and maximum are used.
        if (i->IsEmpty()) {
            grupo();
        } else {
            lePrecos(*i, "PCT_DESCONTO_VENDA");
            valEstoque = Numero(*i, "VAL_ESTOQUE");
            qtdContabil = Numero(*i, "QTD_CONTABIL");
        }
    }

    // An explicit part price wins; otherwise the markup price is used when the user has the markup
    // right and it is positive, and the public price in all other cases.
    const double base = Vlr_Peca > 0 ? Vlr_Peca : (dm.bpvUsaPrecoMarkUp && markup > 0 ? markup : publico);
    // Above 100 the percentage works as a multiplier: base 50 and 120 give 60. Otherwise it is a
    // discount: base 50 and 10 give 45.
    const double liquido = Pct_Desconto > 100 ? base * Pct_Desconto / 100 : base - base * Pct_Desconto / 100;
    int codigo = 0;
    // A maximum of 0.009 or less means no limit, so code 1 is skipped; code 2 needs the request to
    // pass the user's percentage by more than 0.00001.
    if (Pct_Desconto > 100)
        codigo = 4;
    else if (Pct_Desconto > maximo && maximo > 0.009)
        codigo = 1;
    else if (Pct_Desconto - apl->Pct_Usuario() > 0.00001)
        codigo = 2;
    // The unit cost is stock value over accounted quantity: 100 over 8 is 12.5, so a net price of
    // 12 gives 0.5 above 0.001 and code 3, replacing any of 1, 2 or 4.
    const double custo = valEstoque > 0 && qtdContabil > 0 ? Arredonda(-2, valEstoque / qtdContabil) : 0;
    if (custo - liquido > 0.001)
        codigo = 3;

    // Client checks apply only to a real client and a percentage that is a discount, not a
    // multiplier.
    const bool comCliente = Nro_cliente > 0 && Pct_Desconto <= 100;
    if (VerificarPermissaoItem) {
        auto regra = Consulta(QStringLiteral("select ACRESCIMO_DESCONTO from PEC_ITEM_ESTOQUE where EMPRESA = ? and "
                                             "ITEM_ESTOQUE = ?"),
                              {empresa, Item_Estoque});
        const QString acrescimoDesconto = Texto(*regra, "ACRESCIMO_DESCONTO");
        if (!acrescimoDesconto.isEmpty()) {
            // The reference is the passed price under a price policy and the public price
            // otherwise; a current promotion price replaces either.
            double referencia = Politica != 0 ? Vlr_Peca : publico;
            double promocao = 0;
            if (dm.ItemEmPromocao(empresa, revenda, Item_Estoque, promocao, TextoDataHora(apl->DataProcessamento())) >
                0)
                referencia = promocao;
            // 'N' gives 5 whatever the earlier code; 'D' and 'A' give 6 or 7 only when the net
            // price crosses the reference; otherwise a 4 is cleared to 0 and any other code stays.
            if (acrescimoDesconto == QLatin1String("N"))
                codigo = 5;
            else if (acrescimoDesconto == QLatin1String("D") && liquido > referencia)
                codigo = 6;
            else if (acrescimoDesconto == QLatin1String("A") && liquido < referencia)
                codigo = 7;
            else if (codigo == 4)
                codigo = 0;
        } else if (codigo == 4) {
            // Kept as the original answers it: with the permission check a percentage above 100 is let through.
            codigo = 0;
        }
        // Code 8 needs the client's own percentage to be positive and below the request; it is
        // checked only with the permission check.
        if (comCliente) {
            auto cli = Consulta(QStringLiteral("select PCT_DESCONTO from FAT_CLIENTE where CLIENTE = ?"), {Nro_cliente});
            const double pctCliente = Numero(*cli, "PCT_DESCONTO");
            if (pctCliente > 0 && pctCliente < Pct_Desconto)
                codigo = 8;
        }
    }
    // The segment check runs with or without the permission check, but only for origin "P" and
    // never over a code 8.
    if (comCliente && OrigemContato == QLatin1String("P") && codigo != 8) {
        auto seg = Consulta(QStringLiteral("select FS.PCTO_DESC_PERMITIDO from FAT_CLIENTE FC join FAT_SEGMENTO FS on "
                                           "FS.SEGMENTO = FC.SEGMENTO_PADRAO where FC.CLIENTE = ?"),
                            {Nro_cliente});
        const double permitido = Numero(*seg, "PCTO_DESC_PERMITIDO");
        if (permitido > 0 && permitido < Pct_Desconto)
            codigo = 9;
    }
    return codigo;
}

namespace {

// Everything starts at zero or empty, so a row that is not found leaves its values at zero and the
// cost at 0.
struct ValoresFidelidade {
    QString marca;
    double avista = 0, ipi = 0, basePis = 0, baseCofins = 0, pctDesconto = 0, pctMonofasicas = 0, fidelidade = 0,
           ajusteBA = 0, ajusteSP = 0;
    QString opcao;
    QString grupo;
};

void LeParte(const TClientDataSet &c, ValoresFidelidade &v)
{
    v.grupo = Texto(c, "GRUPO_DESCONTO");
    v.avista = Numero(c, "PRECO_A_VISTA");
    v.marca = Texto(c, "MARCA");
    v.ipi = Numero(c, "ALIQUOTA_IPI");
    v.basePis = Numero(c, "BASE_PIS");
    v.baseCofins = Numero(c, "BASE_COFINS");
}

void LeFord(const TClientDataSet &c, ValoresFidelidade &v)
{
    v.fidelidade = Numero(c, "PERC_FIDELIDADE");
    v.ajusteBA = Numero(c, "FAT_AJUSTE_BA");
    v.ajusteSP = Numero(c, "FAT_AJUSTE_SP");
    v.opcao = Texto(c, "OPC_CALC_REPOS");
}

void LeGrupo(const TClientDataSet &c, ValoresFidelidade &v)
{
    v.pctDesconto = Numero(c, "PCT_DESCONTO");
    v.pctMonofasicas = Numero(c, "PCT_DESC_MONOFASICAS");
}

// The cached whole-company read and the single-part read select the same columns, so LeParte finds
// its fields in either.
const QString kColunasParte =
    QStringLiteral("ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_A_VISTA, MARCA, ALIQUOTA_IPI, BASE_PIS, BASE_COFINS");

} // namespace

// Returns the loyalty replacement cost of a FORD part, and 0 for any other brand or a part not
// found. With pGeral the part, FORD-parameter and discount-group rows come from datasets kept on
// the module, read for the whole company once and read again only when the company or branch
// changes or nothing is kept yet.
double TRegrasGeralServer::CalculaCustoFidelidade(TdmGeralServer &dm, int PEmpresa, int PRevenda, int Codigo_Interno,
                                                  double Perc_Lote, bool pGeral)
{
    ValoresFidelidade v;
    const QString sqlFord = QStringLiteral("select PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP, OPC_CALC_REPOS from "
                                           "FOR_PARAMETRO where EMPRESA = ? and REVENDA = ?");
    if (pGeral) {
        if (PEmpresa != dm.EmpresaA || PRevenda != dm.RevendaA || !dm.cdsPvItemEstoque) {
            dm.EmpresaA = PEmpresa;
            dm.RevendaA = PRevenda;
            dm.cdsPvItemEstoque = Consulta(
                QStringLiteral("select %1 from PEC_ITEM_ESTOQUE where EMPRESA = ?").arg(kColunasParte), {PEmpresa});
            dm.cdsPvForParametro = Consulta(sqlFord, {PEmpresa, PRevenda});
            dm.cdsPvGrupoDesconto =
                Consulta(QStringLiteral("select GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS from "
                                        "PEC_GRUPO_DESCONTO where EMPRESA = ?"),
                         {PEmpresa});
        }
        if (dm.cdsPvItemEstoque->Locate(QStringLiteral("ITEM_ESTOQUE"), {Codigo_Interno})) {
            LeParte(*dm.cdsPvItemEstoque, v);
            // The FORD parameters are read from the first row only, and only for a FORD part.
            if (v.marca == QLatin1String("FORD") && !dm.cdsPvForParametro->IsEmpty()) {
                dm.cdsPvForParametro->First();
                LeFord(*dm.cdsPvForParametro, v);
            }
            if (dm.cdsPvGrupoDesconto->Locate(QStringLiteral("GRUPO_DESCONTO"), {v.grupo}))
                LeGrupo(*dm.cdsPvGrupoDesconto, v);
        }
    } else {
        auto parte = Consulta(
            QStringLiteral("select %1 from PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE = ?").arg(kColunasParte),
            {PEmpresa, Codigo_Interno});
        if (!parte->IsEmpty()) {
            LeParte(*parte, v);
            if (v.marca == QLatin1String("FORD"))
                LeFord(*Consulta(sqlFord, {PEmpresa, PRevenda}), v);
        }
        // The group is read even when the part is missing; the empty group then normally leaves
        // both percentages at zero.
        LeGrupo(*Consulta(QStringLiteral("select PCT_DESCONTO, PCT_DESC_MONOFASICAS from PEC_GRUPO_DESCONTO where "
                                         "EMPRESA = ? and GRUPO_DESCONTO = ?"),
                          {PEmpresa, v.grupo}),
                v);
    }
    if (v.marca != QLatin1String("FORD"))
        return 0;
    // Parts with no PIS and COFINS base get the group's single-phase discount, all others its
    // normal discount. A worked case: at-sight 100 and discount 20 give 80.
    double c = v.basePis == 0 && v.baseCofins == 0 ? v.avista - v.avista * v.pctMonofasicas / 100
                                                   : v.avista - v.avista * v.pctDesconto / 100;
    // Subtracting c times (1 minus the factor) leaves c times the factor: option "B" uses the BA
    // factor and any other option the SP factor, so 80 with 0.9 gives 72.
    c = c - c * (1 - (v.opcao == QLatin1String("B") ? v.ajusteBA : v.ajusteSP));
    // Fidelity 10 percent turns 72 into 64.8, then the lot percentage is taken off in the same
    // way.
    c = c - c * v.fidelidade / 100;
    c = c - c * Perc_Lote / 100;
    // This reduces to c divided by (1 + IPI/100), taking the IPI out of the price: 64.8 with IPI 8
    // gives 60.
    c = c - (c - c / (1 + v.ipi / 100));
    return c;
}

// Rewrites the cost columns of each packet row with loyalty costs at two decimals and hands the
// edited rows back in pCds. Each column uses its own DESCONTO column as the lot percentage, and
// VAL_UNITARIO is set, with lot 0, only when the application's brand is FORD.
void TRegrasGeralServer::CalculaCustoFidelidadeDataset(TdmGeralServer &dm, TPacoteDados &pCds)
{
    TAplicacao *apl = dm.Aplicacao();
    TClientDataSet cds;
    cds.SetData(pCds);
    cds.SetLogChanges(false);
    const auto custo = [&](int item, double lote) {
        // pGeral true makes every row share the module's cached datasets instead of querying per
        // part; the product with 100 is rounded, so 64.8049 becomes 64.8.
        return std::round(CalculaCustoFidelidade(dm, apl->Empresa(), apl->Revenda(), item, lote, true) * 100) / 100;
    };
    const std::pair<const char *, const char *> colunas[] = {{"CUSTO_MEDIO_CALC", "DESCONTO_1"},
                                                             {"CUSTO_TOTAL", "DESCONTO_2"},
                                                             {"PUBLICO", "DESCONTO_3"},
                                                             {"CUSTO_REPOSICAO", "DESCONTO_4"},
                                                             {"LUCRO", "DESCONTO_5"}};
    for (cds.First(); !cds.Eof(); cds.Next()) {
        const int item = cds.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
        cds.Edit();
        if (apl->Marca() == QLatin1String("FORD"))
            cds.FieldByName(QStringLiteral("VAL_UNITARIO"))->SetAsFloat(custo(item, 0));
        for (const auto &[coluna, desconto] : colunas)
            cds.FieldByName(QString::fromLatin1(coluna))
                ->SetAsFloat(custo(item, cds.FieldByName(QString::fromLatin1(desconto))->AsFloat()));
        cds.Post();
    }
    pCds = cds.Data();
}

// Picks the picking-list printer for a part from the printer ranges of its stock location, falling
// back to the user's printer when the part has no location row or no range holds the location.
int TRegrasGeralServer::ImpressoraRomaneio(TdmGeralServer &dm, int Item_Estoque)
{
    TAplicacao *apl = dm.Aplicacao();
    const int doUsuario = apl->ImpressoraUsuarioRomaneio();
    auto loc = Consulta(QStringLiteral("select LOCACAO_ZONA, LOCACAO_RUA, LOCACAO_ESTANTE, LOCACAO_PRATELEIRA, "
                                       "LOCACAO_NUMERO from PEC_ITEM_REVENDA where EMPRESA = ? and REVENDA = ? and "
                                       "ITEM_ESTOQUE = ?"),
                        {apl->Empresa(), apl->Revenda(), Item_Estoque});
    if (loc->IsEmpty())
        return doUsuario;
    const QString zona = Texto(*loc, "LOCACAO_ZONA");
    const QString prateleira = Texto(*loc, "LOCACAO_PRATELEIRA");
    const int rua = static_cast<int>(Numero(*loc, "LOCACAO_RUA"));
    const int numero = static_cast<int>(Numero(*loc, "LOCACAO_NUMERO"));
    const int estante = static_cast<int>(Numero(*loc, "LOCACAO_ESTANTE"));
    auto faixas = Consulta(QStringLiteral("select * from PEC_CONFIG_IMP where EMPRESA = ? and REVENDA = ? order by "
                                          "CONFIGURACAO"),
                           {apl->Empresa(), apl->Revenda()});
    int resposta = doUsuario;
    for (faixas->First(); !faixas->Eof(); faixas->Next()) {
        const auto t = [&faixas](const char *c) {
            return faixas->FieldByName(QString::fromLatin1(c))->AsString().trimmed();
        };
        const auto n = [&faixas](const char *c) { return faixas->FieldByName(QString::fromLatin1(c))->AsInteger(); };
        // Zone and shelf are compared as trimmed text, so "10" sorts before "9"; street, number
        // and bookcase are compared as integers. Every bound is inclusive.
        const bool cabe = zona >= t("ZONA_INI") && zona <= t("ZONA_FIM") && prateleira >= t("PRATELEIRA_INI") &&
                          prateleira <= t("PRATELEIRA_FIM") && rua >= n("RUA_INI") && rua <= n("RUA_FIM") &&
                          numero >= n("NUMERO_INI") && numero <= n("NUMERO_FIM") && estante >= n("ESTANTE_INI") &&
                          estante <= n("ESTANTE_FIM");
        if (!cabe)
            continue;
        // When several ranges match, the last one read wins, unless one of them names the user's
        // own printer, which ends the search at once.
        resposta = n("IMPRESSORA");
        if (resposta == doUsuario)
            break;
    }
    return resposta;
}

// Turns a requested part into a part row of service order Nro_OS and books it as budgeted workshop
// stock. It returns false when the request row is missing or the booking fails, and rethrows any
// error after undoing the transaction.
bool TRegrasGeralServer::GravaPecaPendenteOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato,
                                             int Nro_Solicitacao, int Nro_Lancamento, int Nro_OS,
                                             TMessageCallback *cbPfMensagem)
{
    auto ps = Consulta(QStringLiteral("select PS.KIT, PS.CONTATO, PS.NRO_SOLICITACAO, PS.NRO_LANCAMENTO, "
                                      "PS.ITEM_ESTOQUE, PS.QUANTIDADE, PS.VAL_DESCONTO, PS.PER_DESCONTO, PS.VAL_UNITARIO, "
                                      "PS.TIPO_DESCONTO, OS.TIPO_SERVICO, OA.VENDEDOR, coalesce(PS.INDTOT, 1) INDTOT "
                                      "from OFI_PECA_SOLICITADA PS join OFI_SOLICITACAO OS on OS.EMPRESA = PS.EMPRESA "
                                      "and OS.REVENDA = PS.REVENDA and OS.CONTATO = PS.CONTATO and "
                                      "OS.NRO_SOLICITACAO = PS.NRO_SOLICITACAO join OFI_ATENDIMENTO OA on OA.EMPRESA = "
                                      "PS.EMPRESA and OA.REVENDA = PS.REVENDA and OA.CONTATO = PS.CONTATO where "
                                      "PS.EMPRESA = ? and PS.REVENDA = ? and PS.CONTATO = ? and PS.NRO_SOLICITACAO = ? "
                                      "and PS.NRO_LANCAMENTO = ?"),
                       {Empresa, Revenda, Contato, Nro_Solicitacao, Nro_Lancamento});
    if (ps->IsEmpty())
        return false;
    // The next entry number is taken before the transaction opens, so a rollback below does not
    // give it back.
    const int lancamento =
        dm.BuscaProximoNumero(Empresa, Revenda, QStringLiteral("OFI_PECA_OS"), QString::number(Nro_OS), cbPfMensagem, 1);
    const int kit = static_cast<int>(Numero(*ps, "KIT"));
    const int item = static_cast<int>(Numero(*ps, "ITEM_ESTOQUE"));
    const double quantidade = Numero(*ps, "QUANTIDADE");
    // Values travel bound (no decimal separator to switch); a kit below 1 is stored as null.
    const QVariantList valores{Empresa,
                               Revenda,
                               Nro_OS,
                               lancamento,
                               Contato,
                               Nro_Solicitacao,
                               Nro_Lancamento,
                               kit < 1 ? QVariant() : QVariant(kit),
                               item,
                               Nulo(*ps, "VENDEDOR") ? QVariant() : QVariant(static_cast<int>(Numero(*ps, "VENDEDOR"))),
                               Texto(*ps, "TIPO_SERVICO"),
                               quantidade,
                               Numero(*ps, "VAL_DESCONTO"),
                               Numero(*ps, "PER_DESCONTO"),
                               Numero(*ps, "VAL_UNITARIO"),
                               Texto(*ps, "TIPO_DESCONTO"),
                               static_cast<int>(Numero(*ps, "INDTOT"))};
    TSQLConnection *conexao = dmConexao->SQLConnection;
    // The row and the stock booking stand or fall together.
    conexao->StartTransaction();
    try {
        // The INSERT fixes TIPO_LANCAMENTO 1, TIPO_ATENDIMENTO '1' and SITUACAO 'A'; a failed
        // statement raises the connection's message, and the handler below undoes the transaction.
        if (!dmConexao->ExecutaDML(
                QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, "
                               "NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, KIT, ITEM_ESTOQUE, VENDEDOR, TIPO_SERVICO, "
                               "QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_LANCAMENTO, "
                               "TIPO_ATENDIMENTO, SITUACAO, TIPO_DESCONTO, INDTOT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, 1, '1', 'A', ?, ?)"),
                valores))
            throw EDatabaseError(dmConexao->GetMensagemErro());
        // UsaTransacao is passed as true with the same connection that holds the open transaction;
        // a result of -1 undoes the inserted row as well.
        if (dm.MovimentaItem(conexao, Empresa, Revenda, item, QStringLiteral("ORCADA"), QStringLiteral("OFICINA"),
                             quantidade, true) == -1) {
            conexao->Rollback();
            return false;
        }
        conexao->Commit();
        return true;
    } catch (...) {
        // The rollback runs only when the transaction is still open, then the error goes on to the
        // caller.
        if (conexao->InTransaction())
            conexao->Rollback();
        throw;
    }
}

} // namespace ombrexa
