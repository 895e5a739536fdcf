// Business days and holiday minutes of the general server twin, from the
// branch's calendar (GER_CALENDARIO).

#include "data/dm_geral_server.h"

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/ponte_dll.h"
#include "platform/db/client_dataset.h"
#include "util/callback_utils.h"
#include "util/datas.h"
#include "util/json/json_object.h"

#include <QDate>

namespace ombrexa {

namespace {

// Reads the half-shift weight from PEC_PARAMETRO for the given company and branch. When no
// parameter row exists it returns 0, so days of type "1" or "2" then add nothing to any total.
double ValorMeioTurno(int empresa, int revenda)
{
    auto cds = AbreConsultaConexao(
        QStringLiteral("select VALOR_MEIO_TURNO from PEC_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
        {empresa, revenda});
    return cds->IsEmpty() ? 0 : cds->Fields(0)->AsFloat();
}

// Weights one calendar day. Type "N" counts as a whole day, types "1" and "2" count as the
// half-shift value, and any other type counts 0. For example, with a half-shift value of 0.5, a
// month of 20 "N" days, 2 "1" days and 8 other days sums to 21.
double PesoDia(const QString &tipo, double meioTurno)
{
    if (tipo == QLatin1String("N"))
        return 1;
    if (tipo == QLatin1String("1") || tipo == QLatin1String("2"))
        return meioTurno;
    return 0;
}

// Accepts a field that holds either a date or a date-time and keeps only the date part, so
// comparisons against QDate bounds ignore any time stored in DTA_CALENDARIO.
QDate DiaDe(const TField *f)
{
    const QVariant v = f->Value();
    return v.metaType().id() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
}

// Calendar rows of the company and branch whose date lies in the inclusive range [de, ate],
// ordered by date. The result is empty when the calendar has no day in the range.
std::unique_ptr<TClientDataSet> DiasCalendario(int empresa, int revenda, const QDate &de, const QDate &ate)
{
    return AbreConsultaConexao(
        QStringLiteral("select DTA_CALENDARIO, TIPO_DA_DATA, TIPO_FERIADO from GER_CALENDARIO where EMPRESA = ? and "
                       "REVENDA = ? and DTA_CALENDARIO between ? and ? order by DTA_CALENDARIO"),
        {empresa, revenda, de, ate});
}

} // namespace

// Sums the day weights of a whole month. empresaRevenda is used only in the error text. When the
// month has no calendar row at all, the error goes to the callback if one is given, and 0 is
// returned either way. Callers therefore cannot tell a missing calendar from a month with no
// business days except through the message.
double TdmGeralServer::DiasUteisMes(int Empresa, int Revenda, int Mes, int Ano, const QString &empresaRevenda,
                                    TAVUtils::TMessageCallback *cbPfMensagem)
{
    const QDate primeiro(Ano, Mes, 1);
    // The first day of the next month minus one day gives the month's last day for months of any
    // length, leap months included.
    const QDate ultimo = primeiro.addMonths(1).addDays(-1);
    const double meioTurno = ValorMeioTurno(Empresa, Revenda);
    auto dias = DiasCalendario(Empresa, Revenda, primeiro, ultimo);
    if (dias->IsEmpty()) {
        // The text is sent with the "mtError#$#" prefix, which puts the message kind before the
        // separator for the callback's receiver.
        const QString texto = QStringLiteral("[Erro 2043] Emp/Rev/Mes/Ano [%1] [%2] [%3] não possui calendário "
                                             "definido.\r\nDefinir em Configuração > Cadastros > Calendário.")
                                  .arg(empresaRevenda)
                                  .arg(Mes)
                                  .arg(Ano);
        if (cbPfMensagem)
            cbPfMensagem->Execute(TJsonObject::CreateString(QStringLiteral("mtError#$#") + texto));
        return 0;
    }
    double soma = 0;
    for (dias->First(); !dias->Eof(); dias->Next())
        soma += PesoDia(dias->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString(), meioTurno);
    return soma;
}

// Uses the application's current company and branch. The label joins the two numbers with no
// separator, so company 1 and branch 2 show as "12", while DiasUteisEmpRev shows "1.2".
double TdmGeralServer::DiasUteisA(int Mes, int Ano, TAVUtils::TMessageCallback *cbPfMensagem)
{
    const int empresa = m_apl->Empresa();
    const int revenda = m_apl->Revenda();
    return DiasUteisMes(empresa, revenda, Mes, Ano, QString::number(empresa) + QString::number(revenda), cbPfMensagem);
}

double TdmGeralServer::DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano,
                                       TAVUtils::TMessageCallback *cbPfMensagem)
{
    return DiasUteisMes(Empresa, Revenda, Mes, Ano,
                        QString::number(Empresa) + QLatin1Char('.') + QString::number(Revenda), cbPfMensagem);
}

// Sums day weights over a date range that may cross months. Each pass loads one whole month of
// calendar rows but counts only the days inside [inicio, fim]. For a range from the 28th of one
// month to the 3rd of the next, the first pass counts the 28th to the month's end and the second
// counts the 1st to the 3rd. When fim is before inicio the loop never runs and the result is 0.
double TdmGeralServer::DiasUteisB(const QString &pDataIni, const QString &pDataFim)
{
    const int empresa = m_apl->Empresa();
    const int revenda = m_apl->Revenda();
    QDate inicio = FromDateTime(DataHoraDeTexto(pDataIni)).date();
    const QDate fim = FromDateTime(DataHoraDeTexto(pDataFim)).date();
    const double meioTurno = ValorMeioTurno(empresa, revenda);
    double soma = 0;
    while (inicio <= fim) {
        const QDate inicioMes(inicio.year(), inicio.month(), 1);
        const QDate fimMes = inicioMes.addMonths(1).addDays(-1);
        auto dias = DiasCalendario(empresa, revenda, inicioMes, fimMes);
        // A month without any calendar row makes the whole range unknown.
        if (dias->IsEmpty())
            return 0;
        for (dias->First(); !dias->Eof(); dias->Next()) {
            const QDate dia = DiaDe(dias->FieldByName(QStringLiteral("DTA_CALENDARIO")));
            if (dia >= inicio && dia <= fim)
                soma += PesoDia(dias->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString(), meioTurno);
        }
        // Moves to the first day of the next month, so from the second pass on, inicio is always
        // day 1 of its month.
        inicio = fimMes.addDays(1);
    }
    return soma;
}

// Weight of a single day for the application's company and branch. It is 0 when that day has no
// calendar row.
double TdmGeralServer::DiasUteisC(const QString &DataRef)
{
    const QDate dia = FromDateTime(DataHoraDeTexto(DataRef)).date();
    const double meioTurno = ValorMeioTurno(m_apl->Empresa(), m_apl->Revenda());
    auto dias = DiasCalendario(m_apl->Empresa(), m_apl->Revenda(), dia, dia);
    return dias->IsEmpty() ? 0 : PesoDia(dias->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString(), meioTurno);
}

// Returns minutes, not a count of days. Each non-"N" calendar day in the range adds 1440. When the
// parameter FERIADO_NACIONAL is "S", holidays of type "R" are skipped. On the processing day, the
// minutes from fim's time of day to 23:59:59 are taken back off.
int TdmGeralServer::NroFeriados(const QString &DataIni, const QString &DataFim)
{
    const int empresa = m_apl->Empresa();
    const int revenda = m_apl->Revenda();
    const QDateTime inicio = FromDateTime(DataHoraDeTexto(DataIni));
    const QDateTime fim = FromDateTime(DataHoraDeTexto(DataFim));
    auto parametro = AbreConsultaConexao(
        QStringLiteral("select FERIADO_NACIONAL from CAC_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
        {empresa, revenda});
    // With no CAC_PARAMETRO row, or any value other than "S", every kind of holiday counts.
    const bool soNacionais = !parametro->IsEmpty() && parametro->Fields(0)->AsString() == QLatin1String("S");
    auto dias = DiasCalendario(empresa, revenda, inicio.date(), fim.date());
    const TDateTime processamento = m_apl->DataProcessamento();
    int minutos = 0;
    for (dias->First(); !dias->Eof(); dias->Next()) {
        if (dias->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString() == QLatin1String("N"))
            continue;
        if (soNacionais && dias->FieldByName(QStringLiteral("TIPO_FERIADO"))->AsString() == QLatin1String("R"))
            continue;
        minutos += 1440;
        // The processing day counts only up to the end of the range.
        if (ToDateTime(DiaDe(dias->FieldByName(QStringLiteral("DTA_CALENDARIO")))) == processamento)
            minutos -= static_cast<int>(fim.secsTo(QDateTime(fim.date(), QTime(23, 59, 59))) / 60);
    }
    return minutos;
}

} // namespace ombrexa
