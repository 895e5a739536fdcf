// Visit planning of the vehicle salespeople: days to the next visit by fleet size and purchase propensity, and the
// balancing of a salesperson's visits over the working days within the daily quota.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "integrations/campos_crm.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {

// Returns the first column of the first row as an integer. semLinha comes back both when there is
// no row and when that value is null. For example, max() over no matching rows gives one null row,
// so the caller gets semLinha.
int PrimeiroInteiro(const QString &sql, const QVariantList &parametros, int semLinha)
{
    auto cds = AbreConsultaConexao(sql, parametros);
    if (cds->IsEmpty() || cds->Fields(0)->IsNull())
        return semLinha;
    return cds->Fields(0)->AsInteger();
}

// The caller's region condition carries its own comparison ("= 12"); only an equals sign and one region code are
// taken, the code then travels bound.
int CodigoRegiao(const QString &sPfRegiao)
{
    // Accepts optional spaces, an optional quote around the code, an optional minus sign and 1 to
    // 9 digits. For example, "= 12" gives 12 and "='7'" gives 7, while "<> 3" or "in (1,2)"
    // throws. Nine digits always fit in an int, and the pattern is static, so it is compiled once.
    static const QRegularExpression forma(QStringLiteral("^\\s*=\\s*'?\\s*(-?\\d{1,9})\\s*'?\\s*$"));
    const QRegularExpressionMatch m = forma.match(sPfRegiao);
    if (!m.hasMatch())
        throw EConvertError(QStringLiteral("Região inválida para a frequência de visitas: [%1].").arg(sPfRegiao));
    return m.captured(1).toInt();
}

// Propensity of the contact: its highest chance of closing, -1 without interests.
const char kPropensao[] = "coalesce((select cast(max(CI.POSSIBILIDADE_FECHAR) as numeric(17,2)) from CAC_INTERESSE CI "
                          "where CI.EMPRESA = CC.EMPRESA and CI.REVENDA = CC.REVENDA and CI.CONTATO = CC.CONTATO), -1)";

// The user's open visits of the day, lowest propensity first: contacts without providences, and the open
// providences of open visit contacts. Equal propensities keep the contact and providence order.
std::unique_ptr<TClientDataSet> VisitasDoDia(int empresa, int revenda, int usuario, const QDate &dia)
{
    // The day's bounds are passed bound into both "between" filters, which include both ends.
    const QDateTime inicio = crm::InicioDia(dia);
    const QDateTime fim = crm::FimDia(dia);
    const QString propensao = QString::fromLatin1(kPropensao);
    // The casts give both union branches the same column types; "PROVIDENCIA" is 11 characters,
    // the varchar size. The first branch takes contacts with no providence at all, filtered by
    // USUARIO_ENCAMINHADO_ORIGINAL and DTA_CONTATO. The second takes providences not closed ('N'
    // or null), filtered by USUARIO_ENCAMINHADO and DTA_PROVIDENCIA. "order by 6, 3, 8" refers to
    // PROPENSAO, CONTATO and PROVIDENCIA by position.
    const QString sql =
        QStringLiteral("select CC.EMPRESA, CC.REVENDA, CC.CONTATO, CC.DTA_CONTATO DATA_VISITA, CC.TIPO_FROTA, ") +
        propensao +
        QStringLiteral(" PROPENSAO, cast('CONTATO' as varchar(11)) TIPO, cast(0 as integer) PROVIDENCIA from "
                       "CAC_CONTATO CC where CC.EMPRESA = ? and CC.REVENDA = ? and CC.SITUACAO = 'A' and CC.ORIGEM = "
                       "'V' and CC.TIPO_FROTA is not null and CC.USUARIO_ENCAMINHADO_ORIGINAL = ? and CC.DTA_CONTATO "
                       "between ? and ? and not exists (select 1 from CAC_PROVIDENCIA P where P.EMPRESA = "
                       "CC.EMPRESA and P.REVENDA = CC.REVENDA and P.CONTATO = CC.CONTATO) "
                       "union all select CC.EMPRESA, CC.REVENDA, CC.CONTATO, CP.DTA_PROVIDENCIA, CP.TIPO_FROTA, ") +
        propensao +
        QStringLiteral(", cast('PROVIDENCIA' as varchar(11)), CP.PROVIDENCIA from CAC_PROVIDENCIA CP inner join "
                       "CAC_CONTATO CC on CC.EMPRESA = CP.EMPRESA and CC.REVENDA = CP.REVENDA and CC.CONTATO = "
                       "CP.CONTATO where CP.EMPRESA = ? and CP.REVENDA = ? and ((CP.PROVIDENCIA_ENCERRADA = 'N') or "
                       "(CP.PROVIDENCIA_ENCERRADA is null)) and CC.SITUACAO = 'A' and CC.ORIGEM = 'V' and "
                       "CP.TIPO_FROTA is not null and CP.USUARIO_ENCAMINHADO = ? and CP.DTA_PROVIDENCIA between ? "
                       "and ? order by 6, 3, 8");
    // Each branch has its own five placeholders, so the values repeat in the same order: company,
    // dealer, user, start, end.
    return AbreConsultaConexao(sql, {empresa, revenda, usuario, inicio, fim, empresa, revenda, usuario, inicio, fim});
}

// Parses the date-time text and drops the time of day.
QDate DiaDoTexto(const QString &texto)
{
    return DateOf(DataHoraDeTexto(texto));
}

// Turns a day back into the date-time text that the server calls take.
QString TextoDoDia(const QDate &dia)
{
    return TextoDataHora(ToDateTime(dia));
}

} // namespace

// Company and dealer are ignored. The answer is 0 whenever no frequency row matches.
int TdmFuncoesGeraisServer::ObtemQtdDiasProximaVisita(int /*iLcParamEmpresa*/, int /*iLcParamRevenda*/,
                                                      int iLcParamTamanhoFrota, int iLcParamPropensaoCompra,
                                                      const QString &sPfRegiao)
{
    // With fleet size -1, the frequency of the smallest fleet class listed for that propensity is
    // taken.
    if (iLcParamTamanhoFrota == -1)
        return PrimeiroInteiro(QStringLiteral("select FREQUENCIA from CAC_FREQUENCIA_VISITA where PROPENSAO_COMPRA = ? "
                                              "order by TAMANHO_FROTA"),
                               {iLcParamPropensaoCompra}, 0);
    // Finds the class whose MINIMO..MAXIMO range holds the size, both ends included. If ranges
    // overlap, the lowest class wins. If no range holds the size, -1 is used, which matches only a
    // class stored as -1.
    const int classe = PrimeiroInteiro(QStringLiteral("select TAMANHO_FROTA from OFI_TAMANHO_FROTA where ? >= MINIMO "
                                                      "and ? <= MAXIMO order by TAMANHO_FROTA"),
                                       {iLcParamTamanhoFrota, iLcParamTamanhoFrota}, -1);
    if (sPfRegiao.trimmed().isEmpty())
        return PrimeiroInteiro(QStringLiteral("select FREQUENCIA from CAC_FREQUENCIA_VISITA where TAMANHO_FROTA = ? and "
                                              "PROPENSAO_COMPRA = ?"),
                               {classe, iLcParamPropensaoCompra}, 0);
    // A region text that is not "= <code>" makes CodigoRegiao throw EConvertError before any query
    // runs.
    return PrimeiroInteiro(QStringLiteral("select FREQUENCIA from CAC_FREQUENCIA_VISITA_REGIAO where REGIAO = ? and "
                                          "TAMANHO_FROTA = ? and PROPENSAO_COMPRA = ?"),
                           {CodigoRegiao(sPfRegiao), classe, iLcParamPropensaoCompra}, 0);
}

// Counts the joined rows of vehicles currently owned by the contact's client whose segment has the
// given fleet type. A contact that does not exist makes the client comparison null, so the count
// is 0. count never yields a null row.
int TdmFuncoesGeraisServer::ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato,
                                              int iLcFrota)
{
    return PrimeiroInteiro(QStringLiteral("select count(OFP.CHASSI) TAM_FROTA from OFI_FICHA_PROPRIETARIO OFP inner "
                                          "join OFI_FICHA_SEGUIMENTO OFS on OFS.CHASSI = OFP.CHASSI and OFS.TIPO_FROTA "
                                          "= ? where OFP.PROPRIETARIO_ATUAL = 'S' and OFP.CLIENTE = (select "
                                          "CC.CLIENTE from CAC_CONTATO CC where CC.EMPRESA = ? and CC.REVENDA = ? and "
                                          "CC.CONTATO = ?)"),
                           {iLcFrota, iLcParamEmpresa, iLcParamRevenda, iLcParamContato}, 0);
}

// Without interests, max is null and the answer is 0, the same as a highest chance of 0.
// ExisteInteresse tells the two apart.
int TdmFuncoesGeraisServer::ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return PrimeiroInteiro(QStringLiteral("select max(POSSIBILIDADE_FECHAR) PROPENSAO from CAC_INTERESSE where "
                                          "EMPRESA = ? and REVENDA = ? and CONTATO = ?"),
                           {iLcParamEmpresa, iLcParamRevenda, iLcParamContato}, 0);
}

bool TdmFuncoesGeraisServer::ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return PrimeiroInteiro(QStringLiteral("select count(*) from CAC_INTERESSE where EMPRESA = ? and REVENDA = ? and "
                                          "CONTATO = ?"),
                           {iLcParamEmpresa, iLcParamRevenda, iLcParamContato}, 0) > 0;
}

bool TdmFuncoesGeraisServer::ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return PrimeiroInteiro(QStringLiteral("select count(*) from CAC_PROVIDENCIA where EMPRESA = ? and REVENDA = ? and "
                                          "CONTATO = ?"),
                           {iLcParamEmpresa, iLcParamRevenda, iLcParamContato}, 0) > 0;
}

// The calendar of the application's current company and dealer is used, not that of any visit. A
// day with no calendar row counts as a full day.
bool TdmFuncoesGeraisServer::DiaMeioExpediente(const QString &dLcParamDataReferencia)
{
    auto cds = AbreConsultaConexao(QStringLiteral("select TIPO_DA_DATA from GER_CALENDARIO where EMPRESA = ? and "
                                                  "REVENDA = ? and DTA_CALENDARIO = ?"),
                                   {m_apl->Empresa(), m_apl->Revenda(), DiaDoTexto(dLcParamDataReferencia)});
    if (cds->IsEmpty())
        return false;
    const QString tipo = cds->Fields(0)->AsString().trimmed();
    return tipo == QLatin1String("1") || tipo == QLatin1String("2");
}

// The last three flags are ignored here.
bool TdmFuncoesGeraisServer::AjustaVisitas(const QString &dLcParamDataReferencia, int iLcParamUsuarioVisita,
                                           TMessageCallback *cbPfMensagem, bool bLcParamConsiderarSabado,
                                           bool bLcParamConsiderarMeioExpediente, bool /*bLcParamNovoDia*/,
                                           int /*iLcParamTamanhoSalto*/, int /*iLcParamContadorSalto*/)
{
    // A user with no row or a null quota gives -1 and error 2441. A quota of 0 makes every visit
    // of the day move on.
    const int cota = PrimeiroInteiro(QStringLiteral("select QTD_VISITAS_DIA from GER_USUARIO where USUARIO = ?"),
                                     {iLcParamUsuarioVisita}, -1);
    if (cota < 0) {
        crm::Envia(cbPfMensagem, QStringLiteral("mtError#$#[Erro 2441] Não foi possível obter a quantidade de visitas "
                                           "diárias do usuário [%1]!")
                                .arg(iLcParamUsuarioVisita));
        return false;
    }
    // Works on the calendar of the company and dealer of the day's first visit. It returns the
    // next working day after depoisDe.
    const auto proximoDia = [&](int empresa, int revenda, const QDate &depoisDe) {
        const QDate dia = DiaDoTexto(ProximoDiaUtil(empresa, revenda, 1, TextoDoDia(depoisDe),
                                                    bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente, true));
        // A calendar that answers the same day (or an earlier one) would balance the same day for ever.
        if (dia <= depoisDe)
            throw Exception(QStringLiteral("O próximo dia útil após %1 não avança no calendário da revenda %2.%3.")
                                .arg(depoisDe.toString(QStringLiteral("dd/MM/yyyy")))
                                .arg(empresa)
                                .arg(revenda));
        return dia;
    };
    // Any Exception, whether from the calendar check or the database calls, ends in error 2442 and
    // false. Updates already run are not undone by this function.
    try {
        QDate dia = DiaDoTexto(dLcParamDataReferencia);
        // Each turn either takes one visit off the day (lowest propensity first) or moves on to the next working
        // day, where the visits pushed there are balanced in turn.
        for (;;) {
            // Half-working days get half the quota with integer division. For example, a quota of
            // 5 becomes 2.
            const int cotaDia = DiaMeioExpediente(TextoDoDia(dia)) ? cota / 2 : cota;
            auto visitas = VisitasDoDia(m_apl->Empresa(), m_apl->Revenda(), iLcParamUsuarioVisita, dia);
            const int quantidade = visitas->RecordCount();
            // A day below its quota ends the run with success, even if later days still hold too
            // many visits.
            if (quantidade == 0 || quantidade < cotaDia)
                return true;
            // Because of the query's order, the first row is the lowest-propensity visit.
            visitas->First();
            const int empresa = visitas->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
            const int revenda = visitas->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
            // A day exactly at its quota is finished, and the next working day is checked. For
            // example, with a quota of 4 and 6 visits, two visits move, then the day holds 4 and
            // the loop goes on to the next day.
            if (quantidade == cotaDia) {
                dia = proximoDia(empresa, revenda, dia);
                continue;
            }
            const QDate destino = proximoDia(empresa, revenda, dia);
            // The moved visit loses its time of day and lands at midnight of the destination,
            // inside that day's query bounds.
            const QDateTime novaData(destino, QTime(0, 0));
            const int contato = visitas->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
            // A providence row moves only that providence. A contact row moves the contact's own
            // date, which is fine because such contacts have no providences.
            if (visitas->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed() == QLatin1String("PROVIDENCIA"))
                ExecutaComandoConexao(QStringLiteral("update CAC_PROVIDENCIA set DTA_PROVIDENCIA = ? where EMPRESA = ? "
                                                     "and REVENDA = ? and CONTATO = ? and PROVIDENCIA = ?"),
                                      {novaData, empresa, revenda, contato,
                                       visitas->FieldByName(QStringLiteral("PROVIDENCIA"))->AsInteger()});
            else
                ExecutaComandoConexao(QStringLiteral("update CAC_CONTATO set DTA_CONTATO = ? where EMPRESA = ? and "
                                                     "REVENDA = ? and CONTATO = ?"),
                                      {novaData, empresa, revenda, contato});
        }
    } catch (const Exception &e) {
        // Uses the same message prefix as error 2441, followed by the exception text.
        crm::Envia(cbPfMensagem,
              QStringLiteral("mtError#$#[Erro 2442] Erro ao agendar as visitas da sistemática!\n") + e.Message());
        return false;
    }
}

// Forwarders of the client module ------------------------------------------------------------------------------

int TdmFuncoesGerais::ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota,
                                                int iLcParamPropensaoCompra, const QString &sPfRegiao)
{
    // Company and dealer are passed along, although the server method ignores them.
    return Servidor()->ObtemQtdDiasProximaVisita(iLcParamEmpresa, iLcParamRevenda, iLcParamTamanhoFrota,
                                                 iLcParamPropensaoCompra, sPfRegiao);
}

int TdmFuncoesGerais::ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota)
{
    return Servidor()->ObtemTamanhoFrota(iLcParamEmpresa, iLcParamRevenda, iLcParamContato, iLcFrota);
}

int TdmFuncoesGerais::ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return Servidor()->ObtemPropensaoCompra(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

bool TdmFuncoesGerais::ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return Servidor()->ExisteInteresse(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

bool TdmFuncoesGerais::ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return Servidor()->ExisteProvidencia(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

bool TdmFuncoesGerais::AjustaVisitas(TDateTime dLcParamDataReferencia, int iLcParamUsuarioVisita,
                                     bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente,
                                     bool bLcParamNovoDia, int iLcParamTamanhoSalto, int iLcParamContadorSalto)
{
    // The client turns its TDateTime into text and supplies its own message callback. The last
    // three values travel although the server method ignores them.
    return Servidor()->AjustaVisitas(TextoDataHora(dLcParamDataReferencia), iLcParamUsuarioVisita, cbMensagem,
                                     bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente, bLcParamNovoDia,
                                     iLcParamTamanhoSalto, iLcParamContadorSalto);
}

bool TdmFuncoesGerais::DiaMeioExpediente(TDateTime dLcParamDataReferencia)
{
    // The day goes as date-time text; the server drops the time of day.
    return Servidor()->DiaMeioExpediente(TextoDataHora(dLcParamDataReferencia));
}

} // namespace ombrexa
