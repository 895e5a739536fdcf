// Look-ups of the general server twin: one value of a query, customers that
// already use an e-mail or a phone, salespeople, managers, the urgency of a
// lead, the branch logo as an e-mail body and open internal service orders.

#include "data/dm_geral_server.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/ponte_dll.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "util/json/base64.h"

namespace ombrexa {

namespace {

// The first column of the first row of a statement run as written (no opening
// hook); empty when no row.
QString PrimeiroValor(const QString &pCmd)
{
    // Runs the statement on dmConexao's connection with a dataset local to this call, which is
    // closed before returning.
    TSQLDataSet sds;
    sds.SetSQLConnection(dmConexao->SQLConnection);
    sds.SetCommandText(pCmd);
    sds.Open();
    const QString valor = sds.IsEmpty() ? QString() : sds.Fields(0)->AsString();
    sds.Close();
    return valor;
}

// Holders only: dependant type 'T' or no type at all. The trailing space lets callers append "AND
// ..." straight after it.
const QString kTitular =
    QStringLiteral("SELECT NOME FROM FAT_CLIENTE WHERE (TIPO_DEPENDENTE = 'T' or TIPO_DEPENDENTE is null) ");

// First column of the first row, or an empty string when the query returns no row.
QString NomeOuVazio(const QString &sql, const QVariantList &parametros)
{
    auto cds = AbreConsultaConexao(sql, parametros);
    return cds->IsEmpty() ? QString() : cds->Fields(0)->AsString();
}

} // namespace

// Runs only text that contains "SELECT" somewhere, case-insensitively; anything else yields an
// empty string. A value made only of blanks becomes empty, while any other value is returned
// untrimmed.
QString TdmGeralServer::SelQueryStr(const QString &pCmd)
{
    if (!pCmd.toUpper().contains(QLatin1String("SELECT")))
        return QString();
    const QString valor = PrimeiroValor(pCmd);
    return valor.trimmed().isEmpty() ? QString() : valor;
}

// Returns -1 for text without "SELECT", for no row, and for a blank value. A non-integer value
// such as "12.5" throws EConvertError instead of returning. A stored value of -1 cannot be told
// apart from these cases.
int TdmGeralServer::SelQueryInt(const QString &pCmd)
{
    if (!pCmd.toUpper().contains(QLatin1String("SELECT")))
        return -1;
    const QString valor = PrimeiroValor(pCmd).trimmed();
    if (valor.isEmpty())
        return -1;
    bool ok = false;
    const int numero = valor.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(valor));
    return numero;
}

// Name of another holder (CLIENTE <> CodCli) whose home or work e-mail equals a given address.
// Each address is matched against both columns, the home one first; the work address is tried only
// when the home one found nobody or was empty. The result is empty when both inputs are empty or
// nothing matches.
QString TdmGeralServer::Procura_Email(const QString &email_casa, const QString &email_trabalho, int CodCli)
{
    const QString sql = kTitular + QStringLiteral("AND (E_MAIL_CASA = ? OR E_MAIL_TRABALHO = ?) AND CLIENTE <> ?");
    QString nome;
    if (!email_casa.isEmpty())
        nome = NomeOuVazio(sql, {email_casa, email_casa, CodCli});
    if (nome.isEmpty() && !email_trabalho.isEmpty())
        nome = NomeOuVazio(sql, {email_trabalho, email_trabalho, CodCli});
    return nome;
}

// Same idea for phones: the landline pair is tried first, then the mobile pair only when the
// landline found nobody. A pair is skipped when either its area code or its number is empty.
QString TdmGeralServer::Procura_Telefones(const QString &ddd, const QString &telefone, const QString &dddcelular,
                                          const QString &celular, int CodCli)
{
    QString nome;
    if (!ddd.isEmpty() && !telefone.isEmpty())
        nome = NomeOuVazio(kTitular + QStringLiteral("AND DDD_TELEFONE = ? AND TELEFONE = ? AND CLIENTE <> ?"),
                           {ddd, telefone, CodCli});
    if (nome.isEmpty() && !dddcelular.isEmpty() && !celular.isEmpty())
        nome = NomeOuVazio(kTitular + QStringLiteral("AND DDD_CELULAR = ? AND CELULAR = ? AND CLIENTE <> ?"),
                           {dddcelular, celular, CodCli});
    return nome;
}

QString TdmGeralServer::BuscaNomeCliente(int Cliente)
{
    return NomeOuVazio(QStringLiteral("SELECT NOME FROM FAT_CLIENTE WHERE CLIENTE = ?"), {Cliente});
}

// Departamento is reset to 0 first, so a missing salesperson leaves both the return value and
// Departamento at 0.
int TdmGeralServer::BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento)
{
    Departamento = 0;
    auto cds = AbreConsultaConexao(
        QStringLiteral(
            "SELECT VENDEDOR, DEPARTAMENTO FROM FAT_VENDEDOR WHERE EMPRESA = ? AND REVENDA = ? AND USUARIO = ?"),
        {Empresa, Revenda, Usuario});
    if (cds->IsEmpty())
        return 0;
    Departamento = cds->Fields(1)->AsInteger();
    return cds->Fields(0)->AsInteger();
}

int TdmGeralServer::BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor)
{
    auto cds = AbreConsultaConexao(
        QStringLiteral("SELECT USUARIO FROM FAT_VENDEDOR WHERE EMPRESA = ? AND REVENDA = ? AND VENDEDOR = ?"),
        {Empresa, Revenda, Vendedor});
    return cds->IsEmpty() ? 0 : cds->Fields(0)->AsInteger();
}

int TdmGeralServer::BuscaGerenteUsuario(int PUsuario)
{
    auto cds = AbreConsultaConexao(QStringLiteral("SELECT GERENTE FROM GER_USUARIO WHERE USUARIO = ?"), {PUsuario});
    return cds->IsEmpty() ? 0 : cds->Fields(0)->AsInteger();
}

// Statuses other than 1 and 2 come back unchanged. For those two, the hours since contact, less
// holiday minutes, are placed against the alert bounds. For example, 1800 minutes elapsed with
// 1440 holiday minutes gives 6 hours; with bounds 4 and 8 the result is 2. Without a parameter row
// both bounds are 0, so any positive elapsed time gives 3.
int TdmGeralServer::BuscaStatusLeads(int Status, const QString &DtaContato)
{
    auto parametro = AbreConsultaConexao(
        QStringLiteral("select HORA_ALERTA_INI, HORA_ALERTA_FIM from CAC_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
        {m_apl->Empresa(), m_apl->Revenda()});
    if (Status != 1 && Status != 2)
        return Status;
    const double inicio = parametro->IsEmpty() ? 0 : parametro->Fields(0)->AsFloat();
    const double fim = parametro->IsEmpty() ? 0 : parametro->Fields(1)->AsFloat();
    const TDateTime agora = m_apl->DataHora(false, true);
    const TDateTime contato = DataHoraDeTexto(DtaContato);
    const qint64 minutos = FromDateTime(contato).secsTo(FromDateTime(agora)) / 60;
    // NroFeriados counts minutes, which is why its result is taken off minutes before dividing by
    // 60.
    const int feriados = NroFeriados(DtaContato, TextoDataHora(agora));
    const double horas = static_cast<double>(minutos - feriados) / 60.0;
    if (horas <= inicio)
        return 1;
    if (horas <= fim)
        return 2;
    return 3;
}

// Wraps the content in an HTML body followed by the branch logo as an inline base64 JPEG data URI.
// With no GER_REVENDA row the base64 text is empty, but the img tag is still emitted.
QString TdmGeralServer::RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo)
{
    auto cds = AbreConsultaConexao(
        QStringLiteral("select LOGOMARCA from GER_REVENDA where EMPRESA = ? and REVENDA = ?"), {pEmpresa, pRevenda});
    const QByteArray logo = cds->IsEmpty() ? QByteArray() : cds->Fields(0)->Value().toByteArray();
    const QString base64 = QString::fromLatin1(CodificaBase64Bytes(logo.constData(), logo.size()));
    return QStringLiteral("<html><body>") + pConteudo + QStringLiteral("<h1> </h1>") +
           QStringLiteral("<img src=\"data:image/jpeg;base64, ") + base64 + QStringLiteral("\">") +
           QStringLiteral("</body></html>");
}

// True only when the transaction type has BLOQUEAR_TRAN_OS_INT_ABERTA set to "S" and the chassis
// has service orders in situation 0 or 1 with internal service 1 or 8. The message then lists a
// header and one "emp.rev | os" line per order, separated by \r.
bool TdmGeralServer::VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao, const QString &psChassi,
                                                  QString &sPfMsge)
{
    sPfMsge.clear();
    // Blank inputs return false with an empty message before any query runs.
    if (psTipoTransacao.trimmed().isEmpty() || psChassi.trimmed().isEmpty())
        return false;
    try {
        const QString bloquear = dmConexao->ExecutaSQLString(
            QStringLiteral(
                "SELECT COALESCE(BLOQUEAR_TRAN_OS_INT_ABERTA, 'N') FROM FAT_TIPO_TRANSACAO WHERE TIPO_TRANSACAO = ?"),
            {psTipoTransacao});
        if (bloquear.trimmed() != QLatin1String("S"))
            return false;
        auto abertas = AbreConsultaConexao(
            QStringLiteral("SELECT OOS.EMPRESA, OOS.REVENDA, OOS.NRO_OS FROM OFI_ORDEM_SERVICO OOS JOIN "
                           "OFI_ATENDIMENTO OA ON OA.EMPRESA = OOS.EMPRESA AND OA.REVENDA = OOS.REVENDA AND OA.CONTATO "
                           "= OOS.CONTATO WHERE OA.CHASSI = ? AND OOS.SITUACAO_OS in (0, 1) AND OOS.SERVICO_INTERNO IN "
                           "(1, 8) ORDER BY OOS.EMPRESA, OOS.REVENDA, OOS.NRO_OS"),
            {psChassi});
        if (abertas->IsEmpty())
            return false;
        sPfMsge = QStringLiteral("\r\rEmp.Rev. | O.S.");
        for (abertas->First(); !abertas->Eof(); abertas->Next())
            sPfMsge += QStringLiteral("\r%1.%2 | %3")
                           .arg(abertas->Fields(0)->AsString(), abertas->Fields(1)->AsString(),
                                abertas->Fields(2)->AsString());
        return true;
    } catch (const Exception &) {
        sPfMsge.clear();
        return false;
    }
}

} // namespace ombrexa
