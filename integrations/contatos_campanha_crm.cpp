// Post-sale and campaign contacts of the general twin: the post-sale contact through the closed general library and
// its close, a campaign or follow-up contact within the salesperson's daily limit, open counter attendances,
// validity dates over holidays and the look-ups of the contact distribution.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "platform/closed/vxgeral01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "data/vinculo_modulos.h"
#include "integrations/campos_crm.h"
#include "platform/db/executa_parametros.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "util/filtros_sql.h"
#include "util/formatacao.h"
#include "util/texto.h"

#include <QHash>

namespace ombrexa {

namespace {

using namespace crm;

// A query on a connection the caller hands over (the post-sale close works on it, not on the shared one).
std::unique_ptr<TSQLDataSet> ConsultaNaConexao(TSQLConnection &conexao, const QString &sql, const QVariantList &valores)
{
    // The dataset has no parent, so the returned unique_ptr is its only owner and frees it when
    // the caller's handle leaves scope.
    auto sds = std::make_unique<TSQLDataSet>();
    sds->SetSQLConnection(&conexao);
    sds->SetNoMetadata(true);
    sds->SetCommandText(sql);
    // Parameters are unnamed and bound by position, so the values must follow the order of the "?"
    // markers in sql.
    for (const QVariant &v : valores)
        sds->Params().Add(QString(), v);
    sds->Open();
    return sds;
}

// The defaults of a new contact by its origin letter: the branch's parameter table and the four columns.
struct TPadraoOrigem {
    // Any one of these letters selects the row: "OR" serves both origin O and origin R.
    const char *origens;
    const char *tabela;
    // Appended to each of the four column names, e.g. origin C reads FORMA_CONTATO_CON and the
    // other _CON columns of CAC_PARAMETRO, while origin G reads the _SEG ones.
    const char *sufixo;
};

// Each letter appears in one row only, so the scan order of PadraoDaOrigem does not change which
// row it picks.
const TPadraoOrigem kPadroes[] = {
    {"P", "PEC_PARAMETRO", ""}, {"OR", "OFI_PARAMETRO", ""}, {"V", "VEI_PARAMETRO", ""},
    {"C", "CAC_PARAMETRO", "_CON"}, {"G", "CAC_PARAMETRO", "_SEG"},
};

// Only a single-letter origin can match; an empty or longer origin gets nullptr, and the contact
// then keeps the caller's defaults.
const TPadraoOrigem *PadraoDaOrigem(const QString &origem)
{
    if (origem.size() != 1)
        return nullptr;
    for (const TPadraoOrigem &p : kPadroes)
        if (QString::fromLatin1(p.origens).contains(origem.at(0)))
            return &p;
    return nullptr;
}

// The questionnaire codes of a comma list; a code that is no integer raises, so the list never reaches the text.
QVariantList Questionarios(const QString &lista)
{
    QVariantList codigos;
    // Only empty parts are skipped: "3,,5" gives 3 and 5, but "3, ,5" raises because the blank
    // part trims to an empty text that is no integer.
    for (const QString &item : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int codigo = item.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("Questionário inválido: [%1].").arg(item.trimmed()));
        codigos << codigo;
    }
    return codigos;
}

// Builds n comma-separated "?" markers, e.g. 3 gives "?, ?, ?", for in-lists and insert value
// lists; 0 gives an empty text.
QString Marcas(qsizetype n)
{
    QStringList marcas;
    for (qsizetype i = 0; i < n; ++i)
        marcas << QStringLiteral("?");
    return marcas.join(QStringLiteral(", "));
}

} // namespace

// The connection argument is ignored. The closed library's application data is refreshed with the
// shared connection and the current session, and then the library records the post-sale contact
// under that same session.
void TdmGeralServer::GravaContatoPosVenda(TSQLConnection * /*Conexao*/, int Empresa, int Revenda, int Cliente,
                                          int Contato, int Usuario, const QString &Tipo, const QString &Banco,
                                          const QString &TipoServicoOS, const QString &TipoVeiculo,
                                          const QString &pChassi)
{
    const int sessao = SessaoAtualDLL();
    DLL_AtualizaTAplicacaoGeral01(DadosAplicacaoDLL(m_apl), dmConexao->SQLConnection, sessao);
    DLL_GravaContatoPosVenda(Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco, TipoServicoOS, TipoVeiculo,
                             pChassi, sessao);
}

void TdmGeralServer::FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                                          const QString &Banco, int TipoPesquisa)
{
    // A null connection falls back to the module's own connection.
    TSQLConnection &conexao = Conexao ? *Conexao : *m_conexao;
    // Reads the contact's post-sale contact number and, through the left join, that post-sale
    // contact's survey schedule, which may be null.
    auto contato = ConsultaNaConexao(conexao,
                                     QStringLiteral("select C.CONTATO_POSVENDA, P.AGENDA_PESQUISA from CAC_CONTATO C "
                                                    "left join CAC_CONTATO P on P.EMPRESA = C.EMPRESA and P.REVENDA = "
                                                    "C.REVENDA and P.CONTATO = C.CONTATO_POSVENDA where C.EMPRESA = ? "
                                                    "and C.REVENDA = ? and C.CONTATO = ?"),
                                     {Empresa, Revenda, Contato});
    // An unknown contact closes nothing.
    if (contato->IsEmpty())
        return;
    const int posVenda = contato->Fields(0)->AsInteger();
    // A survey type filter applies only when the post-sale contact has a schedule. A schedule row
    // that is missing, or whose type differs from TipoPesquisa, leaves the contact open.
    if (TipoPesquisa > 0 && !contato->Fields(1)->IsNull()) {
        auto pesquisa = ConsultaNaConexao(
            conexao, QStringLiteral("select TIPO_PESQUISA from CAC_AGENDA_PESQUISA where AGENDA_PESQUISA = ?"),
            {contato->Fields(1)->AsInteger()});
        if (pesquisa->IsEmpty() || pesquisa->Fields(0)->AsInteger() != TipoPesquisa)
            return;
    }
    // A contact without a post-sale contact has nothing to close.
    if (posVenda <= 0)
        return;
    const bool oracle = Banco.compare(QLatin1String("ORACLE"), Qt::CaseInsensitive) == 0;
    // The server's clock, not the client's: Oracle answers it as text in DD/MM/YYYY HH24:MI:SS,
    // and the other engines answer a time stamp.
    auto agora = ConsultaNaConexao(
        conexao,
        oracle ? QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from GER_DBVERSAO where VERSAO > ' '")
               : QStringLiteral("SELECT CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null"),
        {});
    // Without a row there is no date to write, so the close fails instead of writing a blank date.
    if (agora->IsEmpty())
        throw EDatabaseError(QStringLiteral("O servidor não informou a data e hora."));
    const QDate dia = oracle ? DateOf(DataHoraDeTexto(agora->Fields(0)->AsString())) : agora->Fields(0)->AsDateTime().date();
    // The closing moment is written as a date, as the contact screens show it.
    ExecutaComParametros(&conexao,
                         QStringLiteral("update CAC_CONTATO set SITUACAO = 'F', DTA_FECHAMENTO = ? where EMPRESA = ? "
                                        "and REVENDA = ? and CONTATO = ?"),
                         {InicioDia(dia), Empresa, Revenda, posVenda});
}

// Inserts one open CAC_CONTATO row and answers its number. Each refusal (recent survey answer,
// salesperson without a registration in the branch, expired campaign, no free working day) raises
// EAbortaSilencioso; the salesperson and campaign refusals first send an mtError message through
// cbPfMensagem.
int TdmGeralServer::GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                                         TMessageCallback *cbPfMensagem, const QString &Descricao,
                                         const QString &Origem, int pTipoRevisaoServico, const QString &pChassi,
                                         int pTipoContato, int pSubTipoContato, int Ano_Agenda, int Mes_Agenda,
                                         int pFormaContato, int pOrigemTrafego, int pPeriodoRespostaQues,
                                         const QString &pQuestionarioResp, const QString &pDataInicialContato,
                                         int pContatoReparoPendente, int pEmpresaReparoPendente,
                                         int pRevendaReparoPendente)
{
    const QDate processamento = DateOf(m_apl->DataProcessamento());
    // A blank initial date means the processing date. Later steps (campaign start, salesperson's
    // daily limit) only move dataContato later, never earlier.
    QDate dataContato = pDataInicialContato.trimmed().isEmpty() ? processamento
                                                                 : DateOf(DataHoraDeTexto(pDataInicialContato));
    const QDateTime agora = FromDateTime(m_apl->DataHora(false, true));

    // A customer who answered one of the surveys within the period is not bothered again.
    if (pPeriodoRespostaQues > 0) {
        const QVariantList questionarios = Questionarios(pQuestionarioResp);
        if (!questionarios.isEmpty()) {
            // The window runs from agora minus the period in days up to agora; e.g. a period of 30
            // checks the last 30 days. Values follow the markers: the customer, then the codes,
            // then the two bounds.
            auto respostas = AbreConsultaConexao(
                QStringLiteral("select count(*) from CAC_RESPOSTA where CLIENTE = ? and QUESTIONARIO in (%1) and "
                               "DTA_RESPOSTA between ? and ? and MOTIVO is null")
                    .arg(Marcas(questionarios.size())),
                QVariantList{Cliente} + questionarios + QVariantList{agora.addDays(-pPeriodoRespostaQues), agora});
            if (respostas->Fields(0)->AsInteger() > 0)
                throw EAbortaSilencioso();
        }
    }

    // The salesperson's user and department.
    int usuario = 0;
    int departamento = 0;
    // Revision and service contacts look the salesperson up in the application's own company and
    // branch; a null user becomes -1, and a missing salesperson row does too.
    if (pTipoRevisaoServico != 0) {
        auto vendedor = AbreConsultaConexao(QStringLiteral("select coalesce(USUARIO, -1) from FAT_VENDEDOR where "
                                                           "EMPRESA = ? and REVENDA = ? and VENDEDOR = ?"),
                                            {m_apl->Empresa(), m_apl->Revenda(), Vendedor});
        usuario = vendedor->IsEmpty() ? -1 : vendedor->Fields(0)->AsInteger();
        bool achou = false;
        // The department comes from the salesperson row of that user in the target company and
        // branch. A user below 1 skips this look-up and counts as not found.
        if (usuario >= 1) {
            auto depto = AbreConsultaConexao(QStringLiteral("select DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = ? "
                                                            "and REVENDA = ? and USUARIO = ?"),
                                             {Empresa, Revenda, usuario});
            achou = !depto->IsEmpty();
            if (achou)
                departamento = depto->Fields(0)->AsInteger();
        }
        if (!achou) {
            auto login = AbreConsultaConexao(QStringLiteral("select LOGIN from GER_USUARIO where USUARIO = ?"),
                                             {usuario});
            // The login is fetched only for the message and is left blank when the user is
            // unknown, e.g. -1.
            Envia(cbPfMensagem, QStringLiteral("mtError#$#O vendedor vinculado ao usuário %1 não está cadastrado na "
                                               "revenda %2.%3!\rInclua o cadastro de um vendedor para este usuário "
                                               "para continuar o encaminhamento.")
                                    .arg(login->IsEmpty() ? QString() : login->Fields(0)->AsString().trimmed())
                                    .arg(Empresa)
                                    .arg(Revenda));
            throw EAbortaSilencioso();
        }
    } else {
        // Other contacts need no registration: a salesperson not found leaves user and department
        // at 0 and the insert goes on.
        auto vendedor = AbreConsultaConexao(QStringLiteral("select USUARIO, DEPARTAMENTO from FAT_VENDEDOR where "
                                                           "EMPRESA = ? and REVENDA = ? and VENDEDOR = ?"),
                                            {Empresa, Revenda, Vendedor});
        if (!vendedor->IsEmpty()) {
            usuario = InteiroCampo(*vendedor, "USUARIO");
            departamento = InteiroCampo(*vendedor, "DEPARTAMENTO");
        }
    }

    // The campaign names the contacts' origin and text and bounds their dates.
    QString origem = Origem.trimmed();
    QString descricao = Descricao;
    auto campanha = AbreConsultaConexao(QStringLiteral("select TIPO, DES_CAMPANHA, DTA_VALIDADE_INI, DTA_VALIDADE_FIM "
                                                       "from CAC_CAMPANHA where EMPRESA = ? and CAMPANHA = ?"),
                                        {Empresa, Campanha});
    // A campaign found overrides the caller's origin and description. Its end date is checked
    // against the processing date, and its start date pushes the contact date forward; e.g. a
    // processing date of 10/05 with a start of 15/05 dates the contact 15/05.
    if (!campanha->IsEmpty()) {
        origem = TextoCampo(*campanha, "TIPO");
        descricao = campanha->FieldByName(QStringLiteral("DES_CAMPANHA"))->AsString();
        const QDate fim = DataCampo(*campanha, "DTA_VALIDADE_FIM");
        if (fim.isValid() && processamento > fim) {
            Envia(cbPfMensagem, QStringLiteral("mtError#$#Campanha %1 encerrada em %2.")
                                    .arg(Campanha)
                                    .arg(fim.toString(QStringLiteral("dd/MM/yyyy"))));
            throw EAbortaSilencioso();
        }
        const QDate inicio = DataCampo(*campanha, "DTA_VALIDADE_INI");
        if (inicio.isValid() && inicio > dataContato)
            dataContato = inicio;
    }

    // The caller's values win unless they are the "take the default" markers: 0 for contact form
    // and traffic origin, -1 for type and subtype.
    int formaContato = pFormaContato, origemTrafego = pOrigemTrafego;
    int tipoContato = pTipoContato, subTipoContato = pSubTipoContato;
    if (const TPadraoOrigem *padrao = PadraoDaOrigem(origem)) {
        const QString sufixo = QString::fromLatin1(padrao->sufixo);
        auto parametro = AbreConsultaConexao(
            QStringLiteral("select FORMA_CONTATO%1, TIPO_CONTATO%1, SUB_TIPO_CONTATO%1, ORIGEM_TRAFEGO%1 from %2 where "
                           "EMPRESA = ? and REVENDA = ?")
                .arg(sufixo, QString::fromLatin1(padrao->tabela)),
            {Empresa, Revenda});
        // With no parameter row for the branch, those marker values are written as they stand.
        if (!parametro->IsEmpty()) {
            if (pFormaContato == 0)
                formaContato = parametro->Fields(0)->AsInteger();
            if (pTipoContato == -1)
                tipoContato = parametro->Fields(1)->AsInteger();
            if (pSubTipoContato == -1)
                subTipoContato = parametro->Fields(2)->AsInteger();
            if (pOrigemTrafego == 0)
                origemTrafego = parametro->Fields(3)->AsInteger();
        }
    }
    // Only origins O and R keep the schedule year and month; any other origin stores 0 in both.
    const bool agendada = origem == QLatin1String("O") || origem == QLatin1String("R");
    const int ano = agendada ? Ano_Agenda : 0;
    const int mes = agendada ? Mes_Agenda : 0;

    // A salesperson whose day is full gets the contact on the next working day.
    if (Vendedor > 0) {
        auto limite = AbreConsultaConexao(QStringLiteral("select USUARIO, NRO_CONTATOS from FAT_VENDEDOR where EMPRESA "
                                                         "= ? and REVENDA = ? and VENDEDOR = ?"),
                                          {Empresa, Revenda, Vendedor});
        // A salesperson not found, or one whose limit is 0 or less, has no daily limit.
        const int nroContatos = limite->IsEmpty() ? 0 : InteiroCampo(*limite, "NRO_CONTATOS");
        if (nroContatos > 0) {
            const int usuarioLimite = InteiroCampo(*limite, "USUARIO");
            // V, R and K contacts always count toward the limit, plus the new contact's own
            // origin; a repeat of one of them in the in-list changes nothing.
            QVariantList origens{QStringLiteral("V"), QStringLiteral("R"), QStringLiteral("K")};
            if (!origem.isEmpty())
                origens << origem;
            for (;;) {
                // Counts the user's contacts that are not closed on dataContato, by the
                // new-contact date when set, else by the contact date, in the application's
                // company and branch.
                auto conta = AbreConsultaConexao(
                    QStringLiteral("select count(*) as QTD_CONTATO from CAC_CONTATO where EMPRESA = ? and REVENDA = ? "
                                   "and ORIGEM in (%1) and USUARIO_ENCAMINHADO = ? and coalesce(DTA_NOVO_CONTATO, "
                                   "DTA_CONTATO) between ? and ? and SITUACAO <> 'F'")
                        .arg(Marcas(origens.size())),
                    QVariantList{m_apl->Empresa(), m_apl->Revenda()} + origens +
                        QVariantList{usuarioLimite, InicioDia(dataContato), FimDia(dataContato)});
                // E.g. a limit of 5 with 4 open contacts on the day keeps the date; with 5, the
                // walk moves on to the next working day and counts again.
                if (conta->Fields(0)->AsInteger() < nroContatos)
                    break;
                // The earliest working day through min, one row on every engine (null when the calendar ends).
                auto proximo = AbreConsultaConexao(QStringLiteral("select min(DTA_CALENDARIO) DTA_CALENDARIO from "
                                                                  "GER_CALENDARIO where EMPRESA = ? and REVENDA = ? "
                                                                  "and DTA_CALENDARIO > ? and TIPO_DA_DATA = 'N'"),
                                                   {m_apl->Empresa(), m_apl->Revenda(), dataContato});
                // A calendar with no working day after dataContato ends the walk with a silent
                // abort.
                if (proximo->Fields(0)->IsNull())
                    throw EAbortaSilencioso();
                dataContato = DataCampo(*proximo, "DTA_CALENDARIO");
            }
        }
    }

    const int numero =
        BuscaProximoNumero(Empresa, Revenda, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO"), cbPfMensagem, 1);
    // Columns and values are kept in the same order: the three "A" values are SITUACAO,
    // ATIVO_PASSIVO and FORMA_CADASTRO, and the user fills the opener, the original forwarded user
    // and the forwarded user.
    QString colunas = QStringLiteral("EMPRESA, REVENDA, CONTATO, DTA_CONTATO, SITUACAO, DES_CONTATO, ATIVO_PASSIVO, "
                                     "DEPARTAMENTO, TIPO_CONTATO, SUB_TIPO_CONTATO, USUARIO_ABRIU, "
                                     "USUARIO_ENCAMINHADO_ORIGINAL, USUARIO_ENCAMINHADO, CLIENTE, FORMA_CONTATO, "
                                     "FORMA_CADASTRO, ANO_AGENDAMENTO, MES_AGENDAMENTO, ORIGEM_TRAFEGO, ORIGEM");
    // The contact moment joins the chosen date with the current time of day from agora.
    QVariantList valores{Empresa, Revenda, numero, QDateTime(dataContato, agora.time()), QStringLiteral("A"),
                         descricao, QStringLiteral("A"), departamento, tipoContato, subTipoContato, usuario, usuario,
                         usuario, Cliente, formaContato, QStringLiteral("A"), ano, mes, origemTrafego, origem};
    // Appends a column and its value together, so the column list and the "?" markers built from
    // valores stay aligned.
    const auto opcional = [&](bool presente, const char *coluna, const QVariant &valor) {
        if (!presente)
            return;
        colunas += QStringLiteral(", ") + QString::fromLatin1(coluna);
        valores << valor;
    };
    opcional(pTipoRevisaoServico > 0, "TIPO_REVISAO_SERVICO", pTipoRevisaoServico);
    opcional(!pChassi.isEmpty(), "CHASSI", pChassi);
    opcional(Campanha > 0, "CAMPANHA", Campanha);
    // The three pending-repair fields use -1 or less for "absent", so 0 is written here, while
    // revision and campaign need a value above 0.
    opcional(pContatoReparoPendente >= 0, "CONTATO_REPARO_PEND", pContatoReparoPendente);
    opcional(pEmpresaReparoPendente >= 0, "EMPRESA_REPARO_PEND", pEmpresaReparoPendente);
    opcional(pRevendaReparoPendente >= 0, "REVENDA_REPARO_PEND", pRevendaReparoPendente);
    // The markers are counted from the final value list, optional columns included.
    ExecutaComandoConexao(QStringLiteral("insert into CAC_CONTATO (%1) values (%2)").arg(colunas, Marcas(valores.size())),
                          valores);
    return numero;
}

bool TdmGeralServer::MostrarCampanhas()
{
    auto cds = AbreConsultaConexao(QStringLiteral("select MOSTRAR_CAMPANHAS from CAC_PARAMETRO where EMPRESA = ? and "
                                                  "REVENDA = ?"),
                                   {m_apl->Empresa(), m_apl->Revenda()});
    // True only when the branch has a parameter row whose flag, after trimming, is exactly "S"; a
    // missing row answers false.
    return !cds->IsEmpty() && cds->Fields(0)->AsString().trimmed() == QLatin1String("S");
}

void TdmGeralServer::SetaNroCampanha(int NroCampanha, const QString &TipoCampanha)
{
    // The number and type stay on the server module until the next call replaces them, and
    // BuscaNroCampanha reads them back.
    Nro_Campanha = NroCampanha;
    Tipo_Campanha = TipoCampanha;
}

int TdmGeralServer::BuscaNroCampanha(QString &TipoCampanha) const
{
    TipoCampanha = Tipo_Campanha;
    return Nro_Campanha;
}

bool TdmGeralServer::PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString &Tipo,
                                             QString &contatos, int Cliente)
{
    // Open attendances (situation 0 or 1) of this origin and salesperson whose validity ended
    // before the processing day and that have no service order.
    QString sql = QStringLiteral("select A.CONTATO from OFI_ATENDIMENTO A where A.EMPRESA = ? and A.REVENDA = ? and "
                                 "A.ORIGEM = ? and A.SITUACAO in (0, 1) and A.VENDEDOR = ? and A.DTA_VALIDADE < ? and "
                                 "not exists (select 1 from OFI_ORDEM_SERVICO O where O.EMPRESA = A.EMPRESA and "
                                 "O.REVENDA = A.REVENDA and O.CONTATO = A.CONTATO)");
    // The cut-off is the start of the processing day, so an attendance valid until earlier today
    // is already included.
    QVariantList valores{Empresa, Revenda, Tipo, Vendedor, InicioDia(DateOf(m_apl->DataProcessamento()))};
    if (Cliente > 0) {
        sql += QStringLiteral(" and A.CLIENTE_EMISSAO_NF = ?");
        valores << Cliente;
    }
    auto cds = AbreConsultaConexao(sql + QStringLiteral(" order by A.CONTATO"), valores);
    // Numbers are appended to whatever the caller passed in contatos, each followed by ", ",
    // before LimpaVirgulas runs.
    for (cds->First(); !cds->Eof(); cds->Next())
        contatos += QString::number(InteiroCampo(*cds, "CONTATO")) + QStringLiteral(", ");
    contatos = LimpaVirgulas(contatos);
    return !cds->IsEmpty();
}

QString TdmGeralServer::CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QString &DataBase)
{
    // The time of day of the base is kept; only the day moves.
    QDateTime validade = FromDateTime(DataHoraDeTexto(DataBase)).addDays(NroDias);
    auto feriados = AbreConsultaConexao(QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where EMPRESA = ? and "
                                                       "REVENDA = ? and DTA_CALENDARIO >= ? and TIPO_DA_DATA = 'F' "
                                                       "order by DTA_CALENDARIO"),
                                        {Empresa, Revenda, validade.date()});
    // Holidays in a row push the date one day each; the first gap ends the walk.
    for (feriados->First(); !feriados->Eof() && DataCampo(*feriados, "DTA_CALENDARIO") == validade.date();
         feriados->Next())
        validade = validade.addDays(1);
    return TextoDataHora(ToDateTime(validade));
}

TDateTime TdmGeralServer::ContaContatosVendedor(int Vendedor, TDataSet &cdsCalendario, TDateTime DataInicial)
{
    auto vendedor = AbreConsultaConexao(QStringLiteral("select USUARIO, NRO_CONTATOS from FAT_VENDEDOR where EMPRESA = "
                                                       "? and REVENDA = ? and VENDEDOR = ?"),
                                        {m_apl->Empresa(), m_apl->Revenda(), Vendedor});
    // A negative or missing limit becomes 0, and the method answers 0 as "no day chosen".
    const int limite = vendedor->IsEmpty() ? 0 : std::max(0, InteiroCampo(*vendedor, "NRO_CONTATOS"));
    if (limite < 1)
        return 0;
    const QDate inicio = DateOf(DataInicial);
    // Counts every contact forwarded to the user from the start day through 120 days later,
    // whatever its situation, grouped by day.
    auto porDia = AbreConsultaConexao(QStringLiteral("select cast(DTA_CONTATO as date) PERIODO, count(CONTATO) QTDE from "
                                                     "CAC_CONTATO where USUARIO_ENCAMINHADO = ? and DTA_CONTATO between "
                                                     "? and ? group by 1"),
                                      {InteiroCampo(*vendedor, "USUARIO"), InicioDia(inicio),
                                       FimDia(inicio.addDays(120))});
    QHash<QDate, int> contagem;
    for (porDia->First(); !porDia->Eof(); porDia->Next())
        contagem.insert(DataCampo(*porDia, "PERIODO"), InteiroCampo(*porDia, "QTDE"));
    // Walks the caller's calendar from its first row and moves its cursor. It answers the first
    // day on or after the start with fewer contacts than the limit; a day past the counted window
    // has no entry and counts 0. With a limit of 3, a day holding 3 is skipped and one holding 2
    // is taken.
    for (cdsCalendario.First(); !cdsCalendario.Eof(); cdsCalendario.Next()) {
        const QDate dia = DataCampo(cdsCalendario, "DTA_CALENDARIO");
        if (dia >= inicio && contagem.value(dia) < limite)
            return ToDateTime(dia);
    }
    return 0;
}

QString TdmGeralServer::DescricaoRevisaoServico(int TipoRevisaoServico)
{
    auto cds = AbreConsultaConexao(QStringLiteral("select DES_REVISAO_SERVICO from OFI_REVISAO_SERVICO where "
                                                  "TIPO_REVISAO_SERVICO = ?"),
                                   {TipoRevisaoServico});
    // The leading " - " lets callers append the answer to a text; an unknown type appends nothing.
    return cds->IsEmpty() ? QString() : QStringLiteral(" - ") + cds->Fields(0)->AsString();
}

int TdmGeralServer::VendedorDoCliente(int Cliente, const QString &ListaVendedores, const QString &ListaDepartamentos,
                                      TPrioridadeEncaminhamento Prioridade, TTipoEncaminhamento Tipo,
                                      TDataSet &cdsVenCliente, bool EncaminharUltimoUsuario)
{
    QString vendedores = ListaVendedores;
    vendedores.remove(QLatin1Char('\''));
    QString departamentos = ListaDepartamentos;
    departamentos.remove(QLatin1Char('\''));
    int vendedor = 0;
    // Quotes are stripped, so items read as "company.branch.salesperson", e.g.
    // "'1.2.30','1.2.31'"; the first item the customer is linked to in cdsVenCliente wins.
    for (const QString &item : vendedores.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QVariantList chave{ExtraiCampo(item, 1, QLatin1Char('.')).trimmed().toInt(),
                                 ExtraiCampo(item, 2, QLatin1Char('.')).trimmed().toInt(),
                                 ExtraiCampo(item, 3, QLatin1Char('.')).trimmed().toInt(), Cliente};
        if (cdsVenCliente.Locate(QStringLiteral("EMPRESA;REVENDA;VENDEDOR;CLIENTE"), chave)) {
            vendedor = InteiroCampo(cdsVenCliente, "VENDEDOR");
            break;
        }
    }
    // Answers the list result unless forwarding to the last user is on and either no salesperson
    // was found or the priority is the last user.
    if (!EncaminharUltimoUsuario || (vendedor > 0 && Prioridade != TPrioridadeEncaminhamento::UltimoUsuario))
        return vendedor;
    // The salesperson of the original forwarded user of the customer's contacts, filtered by
    // function and the department list, with the newest contact first.
    QString sql = QStringLiteral("Select FVE.VENDEDOR, coalesce(FVE.ATIVO,'S') ATIVO   from CAC_CONTATO CCO, "
                                 "FAT_VENDEDOR FVE where CCO.EMPRESA = ? and CCO.REVENDA = ? and CCO.CLIENTE = ? and "
                                 "FVE.EMPRESA = CCO.EMPRESA and FVE.REVENDA = CCO.REVENDA and FVE.USUARIO = "
                                 "CCO.USUARIO_ENCAMINHADO_ORIGINAL");
    if (Tipo == TTipoEncaminhamento::Operador)
        sql += QStringLiteral(" and FVE.FUNCAO = 'O'");
    else if (Tipo == TTipoEncaminhamento::Vendedor)
        sql += QStringLiteral(" and FVE.FUNCAO = 'V'");
    const QString filtro = MontaFiltroChaveComposta(
        {QStringLiteral("FVE.EMPRESA"), QStringLiteral("FVE.REVENDA"), QStringLiteral("FVE.DEPARTAMENTO")},
        departamentos);
    if (!filtro.isEmpty())
        sql += QStringLiteral(" and ") + filtro;
    auto ultimo = AbreConsultaConexao(sql + QStringLiteral(" order by CCO.CONTATO desc"),
                                      {m_apl->Empresa(), m_apl->Revenda(), Cliente});
    // Only the first row counts, and only an active salesperson (null counts as active) replaces
    // the list result; an inactive one leaves it.
    if (!ultimo->IsEmpty() && TextoCampo(*ultimo, "ATIVO") == QLatin1String("S"))
        vendedor = InteiroCampo(*ultimo, "VENDEDOR");
    return vendedor;
}

// Forwarders of the client module ------------------------------------------------------------------------------

void TdmGeral::GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                                    const QString &Tipo, const QString &Banco, const QString &TipoServicoOS,
                                    const QString &TipoVeiculo, const QString &pChassi)
{
    // The overload without a connection uses the shared connection.
    GravaContatoPosVenda(dmConexao->SQLConnection, Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco,
                         TipoServicoOS, TipoVeiculo, pChassi);
}

void TdmGeral::GravaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente, int Contato,
                                    int Usuario, const QString &Tipo, const QString &Banco,
                                    const QString &TipoServicoOS, const QString &TipoVeiculo, const QString &pChassi)
{
    Servidor()->GravaContatoPosVenda(Conexao, Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco, TipoServicoOS,
                                     TipoVeiculo, pChassi);
}

void TdmGeral::FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString &Banco, int TipoPesquisa)
{
    // Same as the post-sale record: no connection given means the shared one.
    FechaContatoPosVenda(dmConexao->SQLConnection, Empresa, Revenda, Contato, Banco, TipoPesquisa);
}

void TdmGeral::FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                                    const QString &Banco, int TipoPesquisa)
{
    Servidor()->FechaContatoPosVenda(Conexao, Empresa, Revenda, Contato, Banco, TipoPesquisa);
}

int TdmGeral::GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                                   const QString &Descricao, const QString &Origem, int pTipoRevisaoServico,
                                   const QString &pChassi, int pTipoContato, int pSubTipoContato, int Ano_Agenda,
                                   int Mes_Agenda, int pFormaContato, int pOrigemTrafego, int pPeriodoRespostaQues,
                                   const QString &pQuestionarioResp, const QString &pDataInicialContato,
                                   int pContatoReparoPendente, int pEmpresaReparoPendente, int pRevendaReparoPendente)
{
    // The module's own message callback goes to the server, so its error messages reach this
    // client.
    return Servidor()->GravaContatoCampanha(Empresa, Revenda, Cliente, Campanha, Vendedor, cbMensagem, Descricao,
                                            Origem, pTipoRevisaoServico, pChassi, pTipoContato, pSubTipoContato,
                                            Ano_Agenda, Mes_Agenda, pFormaContato, pOrigemTrafego,
                                            pPeriodoRespostaQues, pQuestionarioResp, pDataInicialContato,
                                            pContatoReparoPendente, pEmpresaReparoPendente, pRevendaReparoPendente);
}

bool TdmGeral::MostrarCampanhas()
{
    return Servidor()->MostrarCampanhas();
}

void TdmGeral::SetaNroCampanha(int NroCampanha, const QString &TipoCampanha)
{
    // The number and type are stored on the server module, so BuscaNroCampanha answers from there
    // too.
    Servidor()->SetaNroCampanha(NroCampanha, TipoCampanha);
}

int TdmGeral::BuscaNroCampanha(QString &TipoCampanha)
{
    return Servidor()->BuscaNroCampanha(TipoCampanha);
}

bool TdmGeral::PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString &Tipo, QString &contatos,
                                       int Cliente)
{
    return Servidor()->PossuiAtendimentoAberto(Empresa, Revenda, Vendedor, Tipo, contatos, Cliente);
}

TDateTime TdmGeral::CalculaDataValidade(int Empresa, int Revenda, int NroDias, TDateTime DataBase)
{
    // The date and time cross the server call as text and are converted back on this side.
    return DataHoraDeTexto(Servidor()->CalculaDataValidade(Empresa, Revenda, NroDias, TextoDataHora(DataBase)));
}

} // namespace ombrexa
