// Customer credit checks of the general server twin.

#include "data/dm_geral_server.h"

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/cursor_espera.h"
#include "data/ponte_dll.h"
#include "data/regras_credito.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"
#include "util/datas.h"
#include "util/numeros.h"

#include <QStringList>

namespace ombrexa {

int TdmGeralServer::VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                            int Cliente, int Status, const QString &Tipo_Servico_OS,
                                            const QString &DataProcessamento, const QString &BancoDados,
                                            const QString &pParcelas)
{
    // Delegates the rule check to RegrasCredito, using the connection of this module's sdsAux
    // dataset.
    return RegrasCredito().VerificaCreditoClienteA(SqlDataSet(QStringLiteral("sdsAux"))->SQLConnection(), Empresa,
                                                   Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                                   Tipo_Servico_OS, DataProcessamento, BancoDados, pParcelas);
}

namespace {

// The value of a solicitation: its requested parts and services, each null read as 0. Sub-selects rather than
// outer joins, so that a solicitation with several parts and several services is not multiplied.
const QString kValorSolicitacao = QStringLiteral(
    "(select coalesce(sum(coalesce(PS.VAL_UNITARIO, 0) * coalesce(PS.QUANTIDADE, 0) - coalesce(PS.VAL_DESCONTO, 0)), "
    "0) from OFI_PECA_SOLICITADA PS where PS.EMPRESA = OS.EMPRESA and PS.REVENDA = OS.REVENDA and PS.CONTATO = "
    "OS.CONTATO and PS.NRO_SOLICITACAO = OS.NRO_SOLICITACAO) + (select coalesce(sum(coalesce(SS.QUANTIDADE, 0) * "
    "coalesce(SS.VAL_UNITARIO, 0) - coalesce(SS.VAL_DESCONTO, 0)), 0) from OFI_SERVICO_SOLICITADO SS where "
    "SS.EMPRESA = OS.EMPRESA and SS.REVENDA = OS.REVENDA and SS.CONTATO = OS.CONTATO and SS.NRO_SOLICITACAO = "
    "OS.NRO_SOLICITACAO)");

// True when the solicitation belongs to a quote of the same attendance. The workshop sum uses it
// negated; the quote sums use it as written.
const QString kDoOrcamento = QStringLiteral(
    "exists (select 1 from OFI_ORCAMENTO ORC where ORC.EMPRESA = OS.EMPRESA and ORC.REVENDA = OS.REVENDA and "
    "ORC.CONTATO = OS.CONTATO and ORC.NRO_ORCAMENTO = OS.NRO_ORCAMENTO)");

// True when the attendance already has a service order. This separates quotes still pending from
// quotes already turned into orders.
const QString kTemOS = QStringLiteral("exists (select 1 from OFI_ORDEM_SERVICO OOS where OOS.EMPRESA = OA.EMPRESA "
                                      "and OOS.REVENDA = OA.REVENDA and OOS.CONTATO = OA.CONTATO)");

// Appended after the other conditions; its leading space lets it follow them directly. It drops
// rows whose company, branch or contact key is zero or negative.
const QString kChaveValida = QStringLiteral(" and OA.EMPRESA > 0 and OA.REVENDA > 0 and OA.CONTATO > 0");

// Payment forms of the attendance's service order whose line of that type is active, of a condition that blocks
// credit; the solicitations (of its type) are chosen by the caller's condition.
QString FormasOS(const QString &solicitacoes)
{
    // The returned text still holds "%1" for the customer filter, which soma fills in. A
    // service-type line is active when it is not null and not 9. The trailing kChaveValida sits
    // after the closing parenthesis of the exists clause, so it applies to the outer attendance.
    return QStringLiteral(
               "select sum(OFP.VALOR) from OFI_ATENDIMENTO OA join OFI_ORDEM_SERVICO OOS on OOS.EMPRESA = OA.EMPRESA "
               "and OOS.REVENDA = OA.REVENDA and OOS.CONTATO = OA.CONTATO join OFI_FORMA_PAGAMENTO_OS OFP on "
               "OFP.EMPRESA = OOS.EMPRESA and OFP.REVENDA = OOS.REVENDA and OFP.NRO_OS = OOS.NRO_OS join "
               "FAT_CONDICAO_PAGAMENTO FCP on FCP.EMPRESA = OFP.EMPRESA and FCP.CONDICAO = OFP.CONDICAO %1 and "
               "OA.ORIGEM = 'O' and OFP.ORIGEM = 'P' and OA.SITUACAO in (0, 1) and FCP.BLOQUEIA_CREDITO = 'S' and "
               "((OFP.TIPO_SERVICO_OS = 'E' and OOS.SERVICO_EXTERNO is not null and OOS.SERVICO_EXTERNO <> 9) or "
               "(OFP.TIPO_SERVICO_OS = 'R' and OOS.SERVICO_REVISAO is not null and OOS.SERVICO_REVISAO <> 9) or "
               "(OFP.TIPO_SERVICO_OS = 'F' and OOS.SITUACAO_FRANQUIA is not null and OOS.SITUACAO_FRANQUIA <> 9)) "
               "and exists (select 1 from OFI_SOLICITACAO OS where OS.EMPRESA = OA.EMPRESA and OS.REVENDA = "
               "OA.REVENDA and OS.CONTATO = OA.CONTATO and OS.TIPO_SERVICO_OS = OFP.TIPO_SERVICO_OS and ") +
           solicitacoes + QLatin1Char(')') + kChaveValida;
}

// Solicitations of the attendance (with or without a quote) by their own value.
QString SolicitacoesOficina(const QString &solicitacoes)
{
    // Also keeps the "%1" placeholder for soma. Only service types E and R count, and only
    // attendances that already have a service order.
    return QStringLiteral("select sum(") + kValorSolicitacao +
           QStringLiteral(") from OFI_ATENDIMENTO OA join OFI_SOLICITACAO OS on OS.EMPRESA = OA.EMPRESA and "
                          "OS.REVENDA = OA.REVENDA and OS.CONTATO = OA.CONTATO %1 and OA.ORIGEM = 'O' and "
                          "OA.SITUACAO in (0, 1) and OS.TIPO_SERVICO_OS in ('E', 'R') and ") +
           kTemOS + QStringLiteral(" and ") + solicitacoes;
}

// A null or blank switch reads as "N".
QString Chave(const TClientDataSet &ds, const char *campo)
{
    const QString v = ds.FieldByName(QLatin1String(campo))->AsString().trimmed();
    return v.isEmpty() ? QStringLiteral("N") : v;
}

} // namespace

// Sums what the customer, or the customer's group when pGrupo is non-zero, has bought but not yet
// invoiced, from the FIN_PARAMETRO switches. When SOMAR_TODO_ATENDIMENTO is anything other than
// "N", whole counter and solicitation values are summed. Otherwise only payment forms whose
// condition blocks credit are summed. Without an application, company and branch are 0 and quote
// validity uses today's date.
double TdmGeralServer::BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual)
{
    const int empresa = m_apl ? m_apl->Empresa() : 0;
    const int revenda = m_apl ? m_apl->Revenda() : 0;
    // Without a parameter row every switch stays "N". Then only the Ford auto-search counter sum
    // can add anything.
    QString balcao = QStringLiteral("N"), oficina = balcao, orcamentos = balcao, todo = balcao;
    {
        const auto par = AbreConsultaConexao(QStringLiteral("select SOMAR_VENDAS_BALCAO, SOMAR_VENDAS_OFICINA, "
                                                            "SOMAR_VENDAS_ORCAMENTOS, SOMAR_TODO_ATENDIMENTO from "
                                                            "FIN_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
                                             {empresa, revenda});
        if (!par->IsEmpty()) {
            balcao = Chave(*par, "SOMAR_VENDAS_BALCAO");
            oficina = Chave(*par, "SOMAR_VENDAS_OFICINA");
            orcamentos = Chave(*par, "SOMAR_VENDAS_ORCAMENTOS");
            todo = Chave(*par, "SOMAR_TODO_ATENDIMENTO");
        }
    }
    bool autoBusca = false;
    // The auto-search check runs only for the FORD brand. When it is on, the counter sum runs even
    // if SOMAR_VENDAS_BALCAO is off.
    if (m_apl && m_apl->Marca() == QLatin1String("FORD")) {
        const auto par = AbreConsultaConexao(
            QStringLiteral("select INTEGRA_AUTO_BUSCA from FOR_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
            {empresa, revenda});
        autoBusca = !par->IsEmpty() && par->Fields(0)->AsString().trimmed() == QLatin1String("S");
    }
    // Any value other than exactly "N" selects whole values, whereas liga turns a source on only
    // for exactly "S". A value such as "X" therefore means whole values but does not enable a
    // source.
    const bool somaTudo = todo != QLatin1String("N");
    const auto liga = [](const QString &v) { return v == QLatin1String("S"); };

    // With a group, any attendance billed to a customer of that group counts. Either way the
    // filter has one placeholder, bound to chave.
    const QString filtro =
        pGrupo != 0 ? QStringLiteral(" WHERE EXISTS ( Select CLIENTE from FAT_CLIENTE FCL  WHERE "
                                     "OA.CLIENTE_FATURAMENTO = FCL.CLIENTE and FCL.GRUPO_CLIENTE = ?)")
                    : QStringLiteral(" WHERE OA.CLIENTE_FATURAMENTO = ?");
    const QVariant chave = pGrupo != 0 ? pGrupo : pCliente;
    // The caller's contact is left out only when it is positive and the caller did not ask for it
    // to be considered.
    const bool exclui = pcontato > 0 && !pConsideraContatoAtual;
    const QDate validade = m_apl ? DateOf(m_apl->DataProcessamento()) : QDate::currentDate();
    // One sum: the statement's "%1" takes the customer filter; dated ones bind the processing date after it.
    const auto soma = [&](const QString &sql, bool datada = false) {
        // Bind order must follow placeholder order: the customer in the filter, then the
        // processing date (which quote statements place after "%1"), then the excluded contact,
        // appended last. A statement returning no row adds 0.
        QString texto = sql.arg(filtro);
        QVariantList valores{chave};
        if (datada)
            valores << validade;
        if (exclui) {
            texto += QStringLiteral("   AND OA.CONTATO <> ?");
            valores << pcontato;
        }
        const auto ds = AbreConsultaConexao(texto, valores);
        return ds->IsEmpty() ? 0.0 : ds->Fields(0)->AsFloat();
    };

    double total = 0;
    // Counter sales. Whole mode sums part totals of attendances in situation 0 only; the other
    // mode sums blocking payment forms of situations 0 and 1.
    if (liga(balcao) || autoBusca) {
        // The left joins keep attendances that have no auto-search order. comOrdem then admits
        // those, plus orders paid by dealer credit, and excludes other auto-search orders.
        const QString ordem =
            autoBusca ? QStringLiteral(" left join CAC_CONTATO CCA on CCA.EMPRESA = OA.EMPRESA and CCA.REVENDA = "
                                       "OA.REVENDA and CCA.CONTATO = OA.CONTATO left join FOR_AUTO_BUSCA_PEDIDO FAB "
                                       "on FAB.EMPRESA = CCA.EMPRESA and FAB.REVENDA = CCA.REVENDA and FAB.ORDER_ID "
                                       "= CCA.ORDER_ID_AUTO_BUSCA")
                      : QString();
        const QString comOrdem = autoBusca ? QStringLiteral(" and ((FAB.ORDER_ID > 0 and FAB.PAYMENT_CODE IN "
                                                            "('DEALERCREDIT', 'DEALER_CREDIT')) or FAB.ORDER_ID is "
                                                            "null)")
                                           : QString();
        total += somaTudo
                     ? soma(QStringLiteral("select sum(PPB.VAL_TOTAL) from OFI_ATENDIMENTO OA join PEC_PECA_BALCAO "
                                           "PPB on PPB.EMPRESA = OA.EMPRESA and PPB.REVENDA = OA.REVENDA and "
                                           "PPB.ATENDE_BALCAO = OA.CONTATO") +
                            ordem + QStringLiteral(" %1 and OA.ORIGEM = 'P' and OA.SITUACAO in (0)") + kChaveValida +
                            comOrdem)
                     : soma(QStringLiteral("select sum(OFP.VALOR) from OFI_ATENDIMENTO OA join OFI_FORMA_PAGAMENTO "
                                           "OFP on OFP.EMPRESA = OA.EMPRESA and OFP.REVENDA = OA.REVENDA and "
                                           "OFP.CONTATO = OA.CONTATO join FAT_CONDICAO_PAGAMENTO FCP on FCP.EMPRESA "
                                           "= OFP.EMPRESA and FCP.CONDICAO = OFP.CONDICAO") +
                            ordem +
                            QStringLiteral(" %1 and OA.ORIGEM = 'P' and OA.SITUACAO in (0, 1) and "
                                           "FCP.BLOQUEIA_CREDITO = 'S' and OFP.ORIGEM = 'P'") +
                            kChaveValida + comOrdem);
    }
    // Workshop sales: solicitations that belong to no quote.
    if (liga(oficina))
        total += somaTudo ? soma(SolicitacoesOficina(QStringLiteral("not ") + kDoOrcamento))
                          : soma(FormasOS(QStringLiteral("OS.NRO_ORCAMENTO is null")));
    // Quotes still valid on the processing date whose attendance has no service order yet. The
    // second sum, on the last line of this block, adds quote solicitations whose attendance does
    // have an order.
    if (liga(orcamentos)) {
        // Every solicitation of every valid quote counts, not only the first one the database returns.
        total += somaTudo
                     ? soma(QStringLiteral("select sum(") + kValorSolicitacao +
                                QStringLiteral(") from OFI_ATENDIMENTO OA join OFI_ORCAMENTO ORC on ORC.EMPRESA = "
                                               "OA.EMPRESA and ORC.REVENDA = OA.REVENDA and ORC.CONTATO = OA.CONTATO "
                                               "join OFI_SOLICITACAO OS on OS.EMPRESA = ORC.EMPRESA and OS.REVENDA = "
                                               "ORC.REVENDA and OS.CONTATO = ORC.CONTATO and OS.NRO_ORCAMENTO = "
                                               "ORC.NRO_ORCAMENTO %1 and OA.ORIGEM = 'O' and OS.TIPO_SERVICO_OS in "
                                               "('E', 'R') and not ") +
                                kTemOS + QStringLiteral(" and ORC.DTA_VALIDADE >= ?"),
                            true)
                     : soma(QStringLiteral("select sum(OFP.VALOR) from OFI_ATENDIMENTO OA join OFI_FORMA_PAGAMENTO "
                                           "OFP on OFP.EMPRESA = OA.EMPRESA and OFP.REVENDA = OA.REVENDA and "
                                           "OFP.CONTATO = OA.CONTATO join FAT_CONDICAO_PAGAMENTO FCP on FCP.EMPRESA "
                                           "= OFP.EMPRESA and FCP.CONDICAO = OFP.CONDICAO %1 and OA.ORIGEM = 'O' "
                                           "and OFP.ORIGEM = 'P' and FCP.BLOQUEIA_CREDITO = 'S' and not ") +
                                kTemOS +
                                QStringLiteral(" and exists (select 1 from OFI_ORCAMENTO ORC where ORC.EMPRESA = "
                                               "OA.EMPRESA and ORC.REVENDA = OA.REVENDA and ORC.CONTATO = OA.CONTATO "
                                               "and ORC.DTA_VALIDADE >= ?)"),
                            true);
        total += somaTudo ? soma(SolicitacoesOficina(kDoOrcamento)) : soma(FormasOS(kDoOrcamento));
    }
    return total;
}

// Fills pDatset with one row per due month of the open receivable titles (status EM or PP, less
// payments so far), leaving out vehicle sales. Rows run oldest first. SALDO is the credit limit
// minus that month's own value, not a running balance. Returns false when the group has no
// members, when no title is found, or on any Exception.
bool TdmGeralServer::ValorTitulosAbertoMensal(TPacoteDados &pDatset, int pCliente, int pGrupo)
{
    struct Mes {
        QString mes;
        double valor;
    };
    try {
        QVariantList clientes;
        std::unique_ptr<TClientDataSet> ds;
        // A pGrupo below 1 means a single customer with the customer's own limit. Otherwise every
        // member of the group is collected and the group's limit applies.
        if (pGrupo < 1) {
            clientes << pCliente;
            ds = AbreConsultaConexao(QStringLiteral("select LIMITE_CREDITO from FAT_CLIENTE where CLIENTE = ?"),
                                     {pCliente});
        } else {
            const auto membros =
                AbreConsultaConexao(QStringLiteral("select CLIENTE from FAT_CLIENTE where GRUPO_CLIENTE = ?"), {pGrupo});
            for (membros->First(); !membros->Eof(); membros->Next())
                clientes << membros->Fields(0)->AsInteger();
            ds = AbreConsultaConexao(
                QStringLiteral("select LIMITE_CREDITO from FAT_GRUPO_CLIENTE where GRUPO_CLIENTE = ?"), {pGrupo});
        }
        const double limite = ds->IsEmpty() ? 0.0 : ds->Fields(0)->AsFloat();
        // A group with no members returns before pDatset is touched.
        if (clientes.isEmpty())
            return false;
        QStringList marcas;
        // One placeholder per customer, so the IN list binds exactly as many values as clientes
        // holds.
        for (int i = 0; i < clientes.size(); ++i)
            marcas << QStringLiteral("?");
        const auto titulos = AbreConsultaConexao(
            QStringLiteral("select FTI.DTA_VENCIMENTO, FTI.VAL_TITULO - coalesce((select sum(FTP.VAL_PAGAMENTO) from "
                           "FIN_TITULO_PAGAMENTO FTP where FTP.EMPRESA = FTI.EMPRESA and FTP.REVENDA = FTI.REVENDA and "
                           "FTP.TITULO = FTI.TITULO and FTP.DUPLICATA = FTI.DUPLICATA and FTP.TIPO = FTI.TIPO and "
                           "FTP.CLIENTE = FTI.CLIENTE), 0) VALOR from FIN_TITULO FTI where FTI.CLIENTE in (%1) and "
                           "FTI.TIPO = 'CR' and FTI.STATUS in ('EM', 'PP') and not ")
                    .arg(marcas.join(QStringLiteral(", "))) +
                CondicaoVendaVeiculo() + QStringLiteral(" order by DTA_VENCIMENTO desc "),
            clientes);
        const auto mesDe = [](const TClientDataSet &t) {
            return AmPMesAno(QString::number(
                DmaPAmd(t.Fields(0)->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")))));
        };
        // Newest month first, as the titles come; the packet lists them oldest first.
        QList<Mes> meses;
        // Groups consecutive titles of the same month, which the descending due-date order makes
        // contiguous. For example, months C, C, B, A with values 10, 5, 7, 3 give C:15, B:7, A:3.
        // A month is appended when the next month starts or when the last row is reached.
        QString corrente;
        double valor = 0;
        titulos->First();
        if (!titulos->Eof())
            corrente = mesDe(*titulos);
        while (!titulos->Eof()) {
            const QString mes = mesDe(*titulos);
            const double v = titulos->Fields(1)->AsFloat();
            titulos->Next();
            const bool ultimo = titulos->Eof();
            if (mes == corrente) {
                valor += v;
                if (ultimo)
                    meses.append({corrente, valor});
                continue;
            }
            meses.append({corrente, valor});
            corrente = mes;
            valor = v;
            if (ultimo)
                meses.append({corrente, valor});
        }
        TClientDataSet resultado;
        resultado.DefineCampos({{QStringLiteral("MES"), TFieldType::ftString, 10},
                                {QStringLiteral("VALOR"), TFieldType::ftFloat, 0},
                                {QStringLiteral("SALDO"), TFieldType::ftFloat, 0}});
        resultado.CreateDataSet();
        // Walks the list backwards, so the packet lists months oldest first.
        for (auto m = meses.crbegin(); m != meses.crend(); ++m) {
            resultado.Append();
            resultado.FieldByName(QStringLiteral("MES"))->SetValue(m->mes);
            resultado.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(m->valor);
            resultado.FieldByName(QStringLiteral("SALDO"))->SetAsFloat(Arredonda(-2, limite - m->valor));
            resultado.Post();
        }
        // The packet is assigned even when empty, yet the result is false in that case.
        pDatset = resultado.Data();
        return !meses.isEmpty();
    } catch (const Exception &) {
        return false;
    }
}

namespace {

// A due-date condition with its values.
struct Janela {
    QString condicao;
    QVariantList valores;
};

} // namespace

// Computes the term total (dPfTotPrazo) and the overdue total (dPfTotVencido) against the
// customer's or group's credit limit. It returns 14 when the term total exceeds the limit and
// credit blocking is not "0". Otherwise it may return the code from VerificaCreditoClienteA. The
// processing date and database come from the application, not from the two string arguments.
int TdmGeralServer::VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                            int Cliente, int Status, const QString &Tipo_Servico_OS,
                                            const QString &DataProcessamento, const QString &BancoDados,
                                            double &dPfTotPrazo, double &dPfTotVencido, const QString &pParcelas,
                                            bool pConsideraContatoAtual)
{
    Q_UNUSED(DataProcessamento);
    Q_UNUSED(BancoDados);
    const TCursorEspera ampulheta;
    const TDateTime processamento = m_apl ? m_apl->DataProcessamento() : ToDateTime(QDate::currentDate());
    const QDate hoje = DateOf(processamento);

    QString tipos;
    bool grupo = false, mensal = false, somaNaoFaturados = false;
    {
        // Without a parameter row every switch stays off and tipos stays empty, so titles of every
        // type count.
        const auto par = AbreConsultaConexao(QStringLiteral("select * from FIN_PARAMETRO where EMPRESA = ? and "
                                                            "REVENDA = ?"),
                                             {m_apl ? m_apl->Empresa() : 0, m_apl ? m_apl->Revenda() : 0});
        if (!par->IsEmpty()) {
            const auto liga = [&](const char *campo) {
                return par->FieldByName(QLatin1String(campo))->AsString().trimmed() == QLatin1String("S");
            };
            QStringList codigos;
            const std::pair<const char *, const char *> chaves[] = {{"CONS_LIMITECRED_CARTAO", "'CT'"},
                                                                    {"CONS_LIMITECRED_CHEQUE", "'CH'"},
                                                                    {"CONS_LIMITECRED_CTARECEBER", "'CR'"},
                                                                    {"CONS_AD_RECEB_COMPRA_PRAZO", "'AD'"}};
            for (const auto &[campo, codigo] : chaves)
                if (liga(campo))
                    codigos << QLatin1String(codigo);
            // Once any type switch is on, CF and CP are always included. For example, only the
            // cheque and receivable switches give " IN ('CF', 'CP', 'CH','CR')".
            if (!codigos.isEmpty())
                tipos = QStringLiteral(" IN ('CF', 'CP', ") + codigos.join(QLatin1Char(',')) + QLatin1Char(')');
            grupo = liga("UTILIZAR_LIMITE_GRUPO");
            mensal = liga("LIMITE_CREDITO_MENSAL");
            somaNaoFaturados = liga("SOMAR_VENDAS_NAOREALIZADAS");
        }
    }
    int grupoCliente = 0;
    // The group limit applies only when the customer really belongs to a group above 0; otherwise
    // the customer's own limit is used.
    if (grupo) {
        const auto ds = AbreConsultaConexao(QStringLiteral("select GRUPO_CLIENTE from FAT_CLIENTE where CLIENTE = ?"),
                                            {Cliente});
        grupoCliente = ds->IsEmpty() ? 0 : ds->Fields(0)->AsInteger();
        grupo = grupoCliente > 0;
    }
    double limite = 0;
    QString bloqueio;
    {
        // With no row the limit stays 0 and bloqueio stays empty. An empty bloqueio differs from
        // "0", so any positive term total then blocks.
        const auto ds = grupo ? AbreConsultaConexao(QStringLiteral("select LIMITE_CREDITO, BLOQUEIO_CREDITO from "
                                                                   "FAT_GRUPO_CLIENTE where GRUPO_CLIENTE = ?"),
                                                    {grupoCliente})
                              : AbreConsultaConexao(QStringLiteral("select LIMITE_CREDITO, BLOQUEIO_CREDITO from "
                                                                   "FAT_CLIENTE where CLIENTE = ?"),
                                                    {Cliente});
        if (!ds->IsEmpty()) {
            limite = ds->Fields(0)->AsFloat();
            bloqueio = ds->Fields(1)->AsString().trimmed();
        }
    }

    const QVariant chave = grupo ? grupoCliente : Cliente;
    // Appended at the end of every sum: receivable titles with valid keys, optionally limited to
    // the chosen types.
    const QString recebivel =
        QStringLiteral(" and FTI.PAGAR_RECEBER = 'R' and FTI.TIPO <> 'BC' and FTI.TIPO <> 'CX' and FTI.EMPRESA > 0 "
                       "and FTI.REVENDA > 0 and FTI.TITULO > 0") +
        (tipos.isEmpty() ? QString() : QStringLiteral(" and FTI.TIPO ") + tipos);
    // One sum over titles of a status in a due-date window; valor and origem name what is summed and where from
    // (origem joins to the title FTI). The vehicle share takes the customer from the sale's contact.
    const auto soma = [&](const QString &valor, const QString &origem, const QString &status, bool veiculo,
                          const Janela &janela) {
        // Bind values are chave followed by the window's own values, matching the order of the
        // placeholders in the text. The vehicle variant counts titles of vehicle-origin contacts
        // only when the title, the movement and the contact all share the same customer.
        QString sql = QStringLiteral("select sum(") + valor + QStringLiteral(") from ") + origem;
        if (veiculo)
            sql += QStringLiteral(" join FAT_MOVIMENTO_CAPA FMC on FMC.EMPRESA = FTI.EMPRESA and FMC.REVENDA = "
                                  "FTI.REVENDA and FMC.OPERACAO = FTI.OPERACAO join CAC_CONTATO CC on CC.EMPRESA = "
                                  "FMC.EMPRESA and CC.REVENDA = FMC.REVENDA and CC.CONTATO = FMC.CONTATO");
        const QString coluna = veiculo ? QStringLiteral("CC.CLIENTE") : QStringLiteral("FTI.CLIENTE");
        sql += QStringLiteral(" where ") + coluna +
               (grupo ? QStringLiteral(" in (Select CLIENTE from FAT_CLIENTE where GRUPO_CLIENTE = ?)")
                      : QStringLiteral(" = ?"));
        if (veiculo)
            sql += QStringLiteral(" and CC.ORIGEM = 'V' and FTI.CLIENTE = CC.CLIENTE and FMC.CLIENTE = CC.CLIENTE");
        sql += QStringLiteral(" and FTI.STATUS ") + status + janela.condicao + recebivel;
        const auto ds = AbreConsultaConexao(sql, QVariantList{chave} + janela.valores);
        return ds->IsEmpty() ? 0.0 : ds->Fields(0)->AsFloat();
    };
    const QString titulo = QStringLiteral("FIN_TITULO FTI");
    const QString valorTitulo = QStringLiteral("FTI.VAL_TITULO");
    // Open titles have status EM. The overdue sums in vencido also take status CD.
    const auto aberto = [&](bool v, const Janela &j) { return soma(valorTitulo, titulo, QStringLiteral("= 'EM'"), v, j); };
    const auto vencido = [&](bool v, const Janela &j) {
        return soma(valorTitulo, titulo, QStringLiteral("IN ('EM', 'CD')"), v, j);
    };
    // Returns are summed on open (EM) titles only, and never as a vehicle share.
    const auto devolvido = [&](const Janela &j) {
        return soma(QStringLiteral("FDE.VAL_DEVOLUCAO"),
                    QStringLiteral("FIN_DEVOLUCAO FDE join FIN_TITULO FTI on FTI.EMPRESA = FDE.EMPRESA and FTI.REVENDA "
                                   "= FDE.REVENDA and FTI.TITULO = FDE.TITULO and FTI.DUPLICATA = FDE.DUPLICATA and "
                                   "FTI.CLIENTE = FDE.CLIENTE and FTI.TIPO = FDE.TIPO"),
                    QStringLiteral("= 'EM'"), false, j);
    };
    const QString pagamentos = QStringLiteral(
        "FIN_TITULO_PAGAMENTO FTP join FIN_TITULO FTI on FTI.EMPRESA = FTP.EMPRESA and FTI.REVENDA = FTP.REVENDA and "
        "FTI.TITULO = FTP.TITULO and FTI.DUPLICATA = FTP.DUPLICATA and FTI.TIPO = FTP.TIPO and FTI.CLIENTE = "
        "FTP.CLIENTE");
    // The rest of partially paid titles outside vehicle sales, with the vehicle share of it (for X).
    const auto restoParcial = [&](const Janela &j, double *parteVeiculo) {
        const double parcial = soma(valorTitulo, titulo, QStringLiteral("= 'PP'"), false, j);
        const double parcialV = soma(valorTitulo, titulo, QStringLiteral("= 'PP'"), true, j);
        const double pago = soma(QStringLiteral("FTP.VAL_PAGAMENTO"), pagamentos, QStringLiteral("= 'PP'"), false, j);
        const double pagoV = soma(QStringLiteral("FTP.VAL_PAGAMENTO"), pagamentos, QStringLiteral("= 'PP'"), true, j);
        if (parteVeiculo)
            *parteVeiculo = parcialV - pagoV;
        const double p = parcial - parcialV;
        const double q = pago - pagoV;
        // Payments above the amount leave the amount unreduced.
        return p >= q ? p - q : p;
    };
    double naoFaturados = 0;
    bool naoFaturadosLidos = false;
    // The unbilled amount is read at most once per call, even though the monthly loop asks for it
    // once per installment. It is added to every month's term total.
    const auto somaNaoFaturadosUmaVez = [&] {
        if (!somaNaoFaturados)
            return 0.0;
        if (!naoFaturadosLidos) {
            naoFaturados = BuscaValoresNaoFaturados(Cliente, grupo ? grupoCliente : 0, Contato, pConsideraContatoAtual);
            naoFaturadosLidos = true;
        }
        return naoFaturados;
    };

    double x = 0;
    const QStringList parcelas = LinhasParcelas(pParcelas);
    // Monthly mode: each installment line, offset by its days from the processing date, picks a
    // calendar month. dPfTotPrazo is overwritten on each pass, so it ends holding the first month
    // over the limit, or else the last month checked. x gathers vehicle titles due from that
    // month's start up to today.
    if (mensal && !parcelas.isEmpty()) {
        for (const QString &linha : parcelas) {
            const TDateTime referencia = processamento + DiasParcela(linha);
            const QDate inicio = DateOf(PrimeiroDiaTdt(referencia));
            const Janela mes{QStringLiteral(" and FTI.DTA_VENCIMENTO between ? and ?"),
                             {inicio, DateOf(UltimoDiaTdt(referencia))}};
            dPfTotPrazo = aberto(false, mes) + somaNaoFaturadosUmaVez() - aberto(true, mes) - devolvido(mes) +
                          restoParcial(mes, nullptr);
            x += vencido(true, {QStringLiteral(" and FTI.DTA_VENCIMENTO between ? and ?"), {inicio, hoje}});
            if (dPfTotPrazo > limite)
                break;
        }
    } else {
        // Without monthly mode, titles due from today on count. Returns are taken with no date
        // window at all.
        const Janela aVencer{QStringLiteral(" and FTI.DTA_VENCIMENTO >= ?"), {hoje}};
        dPfTotPrazo = aberto(false, aVencer) + somaNaoFaturadosUmaVez() - aberto(true, aVencer) - devolvido({});
    }
    double parteVeiculo = 0;
    // The unwindowed partial rest is added in both modes, on top of any monthly one. Its vehicle
    // share goes to x.
    dPfTotPrazo += restoParcial({}, &parteVeiculo);
    x += parteVeiculo;
    // Overdue means due before today. The vehicle share is kept out of dPfTotVencido and held in x
    // instead.
    const Janela vencidos{QStringLiteral(" and FTI.DTA_VENCIMENTO < ?"), {hoje}};
    const double vencidoVeiculo = vencido(true, vencidos);
    dPfTotVencido = vencido(false, vencidos) - vencidoVeiculo;
    x += vencidoVeiculo;

    // For example, a limit of 5000 and a term total of 5200 give 14, unless BLOQUEIO_CREDITO is
    // "0".
    int resultado = bloqueio != QLatin1String("0") && dPfTotPrazo > limite ? 14 : 0;
    // A limit block returns at once, except for status 4, where the rule check still runs.
    if (resultado == 14 && Status != 4)
        return resultado;
    const int regra = VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                              Tipo_Servico_OS, TextoDataHora(processamento),
                                              m_apl ? m_apl->BancoDados() : QString(), pParcelas);
    // The rule's code replaces the result when a status-4 sale gets rule 4, or when there was no
    // limit block and the rule is positive. For example, status 4 with a result of 14 and rule 2
    // stays 14.
    if ((Status == 4 && regra == 4) || (resultado == 0 && regra > 0))
        resultado = regra;
    // The vehicle share counts as overdue only when the overdue rule itself blocks a status-4 sale.
    if (Status == 4 && regra == 4)
        dPfTotVencido += x;
    return resultado;
}

} // namespace ombrexa
