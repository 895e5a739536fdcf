/*
 * Sums and checks the payment conditions of a counter sale or a service order, and runs the online
 * payment in a browser window. Each query is built from the shared kCartao predicate, which marks
 * card rows, or from its negation, and runs with bound values through AbreConsultaConexao or
 * dmConexao. PagamentOnline builds the token with DadosTokenPagamento, encodes it in Base64, opens
 * the front end's external-login address and blocks until the window closes or LimiteEspera
 * passes. Only after that does it ask the database whether the payment completed. The attendance
 * type is read only by its first character, so any text beginning with "B" or "O" takes that
 * branch.
 */
#include "data/pagamentos.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/json/base64.h"
#include "util/json/json_object.h"
#include "util/lancador.h"
#include "util/lancador_navegador.h"
#include "util/mensagens.h"

#include <QCoreApplication>

namespace ombrexa {

namespace {

// Card rows: the branch's terminal conditions when it uses the terminal, or
// conditions with a card reference.
const QString kCartao =
    QStringLiteral("((R.USA_POSCONECT = 'S' and P.CONDICAO in (R.CONDICAO_PAGCRE_POSCONECT, "
                   "R.CONDICAO_PAGDEB_POSCONECT)) or exists (select 1 from FIN_REF_PAGTO_CARTAO F where F.EMPRESA = "
                   "P.EMPRESA and F.REVENDA = P.REVENDA and F.CONDICAO = P.CONDICAO))");

// Runs a single-value aggregate and reports through achou whether it gave a value. A sum() over no
// matching rows still returns one row holding null, so achou is false both for an empty result and
// for that null, and the answer is then 0.
double Soma(const QString &sql, const QVariantList &parametros, bool &achou)
{
    auto cds = AbreConsultaConexao(sql, parametros);
    achou = !cds->IsEmpty() && !cds->Fields(0)->IsNull();
    return achou ? cds->Fields(0)->AsFloat() : 0;
}

} // namespace

double TPagamentos::ValorCondicoesNaoSaoCondicoesConnect(int pEmpresa, int pRevenda, int pContato,
                                                         const QString &pTipoAtendimento,
                                                         const QString & /*pTiposervicoOS*/)
{
    // The terminal's conditions are card ones only while the branch uses the
    // terminal: otherwise they count here, or a sale paid with them would be
    // counted on neither side.
    const QString ordinaria = QStringLiteral(
        "not (coalesce(R.USA_POSCONECT, 'N') = 'S' and P.CONDICAO in (coalesce(R.CONDICAO_PAGCRE_POSCONECT, -1), "
        "coalesce(R.CONDICAO_PAGDEB_POSCONECT, -1))) and not exists (select 1 from FIN_REF_PAGTO_CARTAO F where "
        "F.EMPRESA = P.EMPRESA and F.REVENDA = P.REVENDA and F.CONDICAO = P.CONDICAO)");
    QString sql;
    // Both branches append ordinaria. Its coalesce(..., -1) keeps a null terminal condition from
    // making the in() test unknown. For example, with USA_POSCONECT 'S', credit condition null,
    // debit 5 and condition 7, "7 in (null, 5)" is unknown and not() keeps it unknown, so the row
    // would drop; with -1 it is false and the row counts.
    if (pTipoAtendimento.startsWith(QLatin1Char('B')))
        sql = QStringLiteral("select sum(P.VALOR) from OFI_FORMA_PAGAMENTO P join GER_REVENDA R on R.EMPRESA = "
                             "P.EMPRESA and R.REVENDA = P.REVENDA where P.EMPRESA = ? and P.REVENDA = ? and P.CONTATO "
                             "= ? and P.ORIGEM = 'P' and ") +
              ordinaria;
    else if (pTipoAtendimento.startsWith(QLatin1Char('O')))
        sql = QStringLiteral("select sum(P.VALOR) from OFI_FORMA_PAGAMENTO_OS P join GER_REVENDA R on R.EMPRESA = "
                             "P.EMPRESA and R.REVENDA = P.REVENDA where P.EMPRESA = ? and P.REVENDA = ? and P.NRO_OS = "
                             "(select max(O.NRO_OS) from OFI_ORDEM_SERVICO O where O.EMPRESA = P.EMPRESA and O.REVENDA "
                             "= P.REVENDA and O.CONTATO = ?) and P.ORIGEM = 'G' and ") +
              ordinaria;
    else
        return 0;
    // Only a sum above zero is reported. A null sum, or a total of 0 or below, gives 0.
    bool achou = false;
    const double soma = Soma(sql, {pEmpresa, pRevenda, pContato}, achou);
    return achou && soma > 0 ? soma : 0;
}

// Counts and sums the card rows. For "O" they are the rows of the given order number and service
// type with ORIGEM 'G'; for "B" they are the contact's counter rows with ORIGEM 'P'. The select
// distinct over the listed columns collapses rows equal in every one of them, so such a pair
// counts and sums once.
double TPagamentos::ValorCondicoesPosConnect(int pEmpresa, int pRevenda, int pContato, double pValTorTotal,
                                             const QString &pTipoAtendimento, int pNroOS, const QString &pTipoServicoOS)
{
    QString sql;
    QVariantList parametros;
    if (pTipoAtendimento.startsWith(QLatin1Char('O'))) {
        // The ')' appended after kCartao closes the derived table opened by "from (".
        sql = QStringLiteral(
                  "select count(*), coalesce(sum(VALOR), 0) from (select distinct P.EMPRESA, P.REVENDA, P.NRO_OS, "
                  "P.TIPO_SERVICO_OS, P.ORIGEM, P.CONDICAO, P.NRO_DIAS, P.VALOR from OFI_FORMA_PAGAMENTO_OS P join "
                  "GER_REVENDA R on R.EMPRESA = P.EMPRESA and R.REVENDA = P.REVENDA where P.EMPRESA = ? and P.REVENDA "
                  "= ? and P.NRO_OS = ? and P.ORIGEM = 'G' and P.TIPO_SERVICO_OS = ? and ") +
              kCartao + QLatin1Char(')');
        parametros = {pEmpresa, pRevenda, pNroOS, pTipoServicoOS};
    } else if (pTipoAtendimento.startsWith(QLatin1Char('B'))) {
        sql = QStringLiteral("select count(*), coalesce(sum(VALOR), 0) from (select distinct P.EMPRESA, P.REVENDA, "
                             "P.CONTATO, P.ORIGEM, P.CONDICAO, P.NRO_DIAS, P.ORDEM, P.VALOR from OFI_FORMA_PAGAMENTO P "
                             "join GER_REVENDA R on R.EMPRESA = P.EMPRESA and R.REVENDA = P.REVENDA where P.EMPRESA = "
                             "? and P.REVENDA = ? and P.CONTATO = ? and P.ORIGEM = 'P' and ") +
              kCartao + QLatin1Char(')');
        parametros = {pEmpresa, pRevenda, pContato};
    } else {
        // Returns the caller's total unchanged, with no query, when the type is neither "O" nor
        // "B".
        return pValTorTotal;
    }
    // The aggregate always yields one row, so Fields(0) is read without an emptiness check. For
    // example, card rows of 50 and 30 give 80, and no card row gives pValTorTotal.
    auto cds = AbreConsultaConexao(sql, parametros);
    return cds->Fields(0)->AsInteger() > 0 ? cds->Fields(1)->AsFloat() : pValTorTotal;
}

// Counts card rows that are not yet paid. Each payment row is left-joined to its payment title,
// and the title to its QR item; zero such rows means complete. For "O" it takes the contact's
// latest order (highest NRO_OS), unlike ValorCondicoesPosConnect, which is given the order number.
bool TPagamentos::CondicoesPosConnectPagamentoCompleto(int pEmpresa, int pRevenda, int pContato,
                                                       const QString &pTipoAtendimento, const QString &pTipoServicoOS)
{
    QString sql;
    QVariantList parametros;
    // Ends in " where " so the filter text appended next opens the where clause.
    const QString pendente =
        QStringLiteral(" left join FAT_PAGTO_QRVORN_ITEM I on I.EMPRESA = T.EMP_QRVORN and I.REVENDA = T.REV_QRVORN "
                       "and I.CONTATO = T.CONTATO_QRVORN and I.SEQUENCIA = T.SEQUENCIA_QRVORN where ");
    // I.STATUS is null also catches a row with no title or no item, because the left joins then
    // yield nulls. For example, a card row whose item has STATUS 2 is counted and makes the answer
    // false.
    const QString incompleto = QStringLiteral(" and (I.STATUS is null or I.STATUS not in (3, 5))");
    if (pTipoAtendimento.startsWith(QLatin1Char('O'))) {
        sql = QStringLiteral("select count(*) from OFI_FORMA_PAGAMENTO_OS P join GER_REVENDA R on R.EMPRESA = "
                             "P.EMPRESA and R.REVENDA = P.REVENDA left join FAT_MEIOSPAGAMENTO_TITULO T on "
                             "T.EMP_FORMPAG_OS = P.EMPRESA and T.REV_FORMPAG_OS = P.REVENDA and T.NRO_OS = P.NRO_OS "
                             "and T.TIPO_SERVICO_OS = P.TIPO_SERVICO_OS and T.CONDICAO_FORMPAG_OS = P.CONDICAO and "
                             "T.ORIGEM_OS = P.ORIGEM and T.NRO_DIAS_FORMPAG_OS = P.NRO_DIAS") +
              pendente +
              QStringLiteral("P.EMPRESA = ? and P.REVENDA = ? and P.NRO_OS = (select max(O.NRO_OS) from "
                             "OFI_ORDEM_SERVICO O where O.EMPRESA = P.EMPRESA and O.REVENDA = P.REVENDA and O.CONTATO "
                             "= ?) and P.ORIGEM = 'G' and P.TIPO_SERVICO_OS = ? and ") +
              kCartao + incompleto;
        parametros = {pEmpresa, pRevenda, pContato, pTipoServicoOS};
    } else if (pTipoAtendimento.startsWith(QLatin1Char('B'))) {
        sql =
            QStringLiteral("select count(*) from OFI_FORMA_PAGAMENTO P join GER_REVENDA R on R.EMPRESA = P.EMPRESA and "
                           "R.REVENDA = P.REVENDA left join FAT_MEIOSPAGAMENTO_TITULO T on T.EMP_FORMPAG = P.EMPRESA "
                           "and T.REV_FORMPAG = P.REVENDA and T.CONTATO_FORMPAG = P.CONTATO and T.CONTADOR_FORMPAG = "
                           "P.CONTADOR and T.CONDICAO_FORMPAG = P.CONDICAO and T.NRO_DIAS_FORMPAG = P.NRO_DIAS") +
            pendente + QStringLiteral("P.EMPRESA = ? and P.REVENDA = ? and P.CONTATO = ? and P.ORIGEM = 'P' and ") +
            kCartao + incompleto;
        parametros = {pEmpresa, pRevenda, pContato};
    } else {
        return false;
    }
    // A failed query is answered false, meaning not complete, instead of raising to the caller.
    try {
        return AbreConsultaConexao(sql, parametros)->Fields(0)->AsInteger() == 0;
    } catch (const Exception &) {
        return false;
    }
}

// Looks the condition up in FIN_REF_PAGTO_CARTAO and answers whether ExecutaSQLInteger gave a
// value of 0 or more.
bool TPagamentos::CondicaoReferenciaPagtoCartao(int pEmpresa, int pRevenda, int pCondicao)
{
    return dmConexao->ExecutaSQLInteger(
               QStringLiteral(
                   "select CONDICAO from FIN_REF_PAGTO_CARTAO where EMPRESA = ? and REVENDA = ? and CONDICAO = ?"),
               {pEmpresa, pRevenda, pCondicao}) >= 0;
}

// Nests the JSON in two levels. The outer object holds company, branch, the user's login and
// password under "user", the fixed front-end path "meios-de-pagamento", and the sale under "data".
// In "data", Tipo and Subtipo are always "Q", Valor is the condition value and ValorTotal is the
// whole amount. The text is plain JSON; PagamentOnline encodes it.
QString TPagamentos::DadosTokenPagamento(int empresa, int revenda, int contato, int cliente,
                                         const QString &TipoAtendimento, const QString &TipoServicoOS,
                                         double valorTotal, double valorCond, const QString &sPfSolicitacoesOs,
                                         int departamento)
{
    // apl is dereferenced without a check, so the settings object must exist before this is
    // called.
    const TAplicacao *apl = Aplicacao();
    const IJsonObject dados = TJsonObject::Create();
    dados->PutI(QStringLiteral("Empresa"), empresa);
    dados->PutI(QStringLiteral("Revenda"), revenda);
    dados->PutI(QStringLiteral("Contato"), contato);
    dados->PutI(QStringLiteral("Cliente"), cliente);
    // The first character as passed, blanks included; none at all is the zero
    // character.
    dados->PutS(QStringLiteral("TipoAtendimento"),
                TipoAtendimento.isEmpty() ? QString(QChar(0)) : TipoAtendimento.left(1));
    dados->PutS(QStringLiteral("TipoServicoOS"), TipoServicoOS);
    dados->PutS(QStringLiteral("SolicitacoesOs"), sPfSolicitacoesOs);
    dados->PutS(QStringLiteral("Tipo"), QStringLiteral("Q"));
    dados->PutS(QStringLiteral("Subtipo"), QStringLiteral("Q"));
    dados->PutD(QStringLiteral("Valor"), valorCond);
    dados->PutI(QStringLiteral("Departamento"), departamento);
    dados->PutI(QStringLiteral("Usuario"), apl->Usuario());
    dados->PutD(QStringLiteral("ValorTotal"), valorTotal);
    const IJsonObject usuario = TJsonObject::Create();
    usuario->PutS(QStringLiteral("login"), apl->LoginUsuario());
    usuario->PutS(QStringLiteral("senha"), apl->sPbSenhaUsuario());
    const IJsonObject token = TJsonObject::Create();
    token->PutI(QStringLiteral("empresa"), empresa);
    token->PutI(QStringLiteral("revenda"), revenda);
    token->PutO(QStringLiteral("user"), usuario);
    token->PutS(QStringLiteral("pathFrontend"), QStringLiteral("meios-de-pagamento"));
    token->PutO(QStringLiteral("data"), dados);
    return token->AsString();
}

// A missing, non-numeric, zero or negative setting falls back to 30 minutes. For example, "5"
// gives 5 minutes (300000 ms), while "-1" or "abc" give 30 minutes.
std::chrono::milliseconds TPagamentos::LimiteEspera()
{
    bool ok = false;
    const int minutos = qEnvironmentVariableIntValue("OMBREXA_LIMITE_PAGAMENTO_ONLINE", &ok);
    return std::chrono::minutes(ok && minutos > 0 ? minutos : 30);
}

bool TPagamentos::PagamentOnline(int empresa, int revenda, int contato, int cliente, const QString &TipoAtendimento,
                                 const QString &TipoServicoOS, double valorTotal, double valorCond,
                                 const QString &sPfSolicitacoesOs, bool pFrenteCaixa)
{
    // Checked first, so no query runs and no browser opens for a negative value; a value of 0
    // passes.
    if (valorCond < 0) {
        MensagemDlg(QStringLiteral("Valor inválido! Verifique os valores da condição do tipo Q."),
                    TMsgDlgType::mtWarning, mbOK);
        return false;
    }
    int departamento = 0;
    // The department goes into the token. It is 0 when contato is 0 or below, and -1 when the
    // contact row is not found.
    if (contato > 0) {
        auto cds = AbreConsultaConexao(
            QStringLiteral("select DEPARTAMENTO from CAC_CONTATO where EMPRESA = ? and REVENDA = ? and CONTATO = ?"),
            {empresa, revenda, contato});
        departamento = cds->IsEmpty() ? -1 : cds->Fields(0)->AsInteger();
    }
    const TAplicacao *apl = Aplicacao();
    const QString token =
        CodificaBase64(DadosTokenPagamento(empresa, revenda, contato, cliente, TipoAtendimento, TipoServicoOS,
                                           valorTotal, valorCond, sPfSolicitacoesOs, departamento));
    // Passed as a single browser argument, "--app=" followed by the address, so the screen opens
    // as a window of its own.
    const QString endereco =
        QStringLiteral("--app=") + apl->URLVornDMS() + QStringLiteral("/#/externallogin?token=") + token;
    {
        // The browser's own process ends when its window is closed; the limit ends
        // a wait nobody would end.
        auto navegador = LancadorNavegador().Inicia(EscolheNavegador(apl->NavegadorPadrao()), {endereco});
        // The launcher exists only inside this block, so it is destroyed before the result is
        // queried.
        navegador->AguardaFim(LimiteEspera());
    }
    // Lets events queued during the long wait run before the result queries.
    QCoreApplication::processEvents();
    // The front-counter path demands that every card row be complete. The other path is satisfied
    // by any item of the contact in status 3 or 5; for example, one completed item among three
    // pending ones gives true.
    if (pFrenteCaixa)
        return CondicoesPosConnectPagamentoCompleto(empresa, revenda, contato, TipoAtendimento, TipoServicoOS);
    // The highest completed status, null (0) when none: an aggregate gives one row on every engine.
    return dmConexao->ExecutaSQLInteger(QStringLiteral("select max(STATUS) from FAT_PAGTO_QRVORN_ITEM where EMPRESA "
                                                       "= ? and REVENDA = ? and CONTATO = ? and STATUS in (3, 5)"),
                                        {empresa, revenda, contato}) > 0;
}

} // namespace ombrexa
