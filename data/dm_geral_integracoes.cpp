/*
 * Connects the general data module to outside services. It builds and opens browser addresses for
 * two partner integrations from per-company parameters, and calls the system's JSON API to look up
 * a client code by CPF and to report a cancelled batch-imported invoice. PrimeiraLinha is the
 * shared query helper: each lookup reads only the first row and gives an empty value or zero when
 * there is none. The two integration methods return false with a message in pfMensagem when a
 * setting or required value is missing, and true otherwise.
 */
#include "app/aplicacao.h"
#include "app/consulta_banco.h"
#include "data/dm_geral.h"
#include "data/tipos_web.h"
#include "util/lancador.h"

#include <QSqlRecord>
#include <QUrl>
#include <optional>

namespace ombrexa {

namespace {

// The first row of a query, or nothing.
std::optional<QSqlRecord> PrimeiraLinha(TAplicacao &apl, const QString &sql, const QVariantList &parametros)
{
    const QList<QSqlRecord> linhas = apl.ConsultaBanco().Consulta(sql, parametros);
    if (linhas.isEmpty())
        return std::nullopt;
    // Later rows are ignored, so a key that matches several rows takes whichever row the database
    // returns first.
    return linhas.first();
}

} // namespace

// Returns the URL only when the enable flag, after trimming, is exactly "S". A missing row or any
// other flag gives an empty string, which IntegracaoFIAvonale treats as not configured.
QString TdmGeral::BuscaURLAvonale(int pfEmpresa, int pfRevenda)
{
    const auto linha = PrimeiraLinha(*m_apl,
                                     QStringLiteral("select USA_INTEGRACAO_AVONALE, URL_AVONALE from VEI_PARAMETRO "
                                                    "where EMPRESA = ? and REVENDA = ?"),
                                     {pfEmpresa, pfRevenda});
    if (!linha || linha->value(0).toString().trimmed() != QLatin1String("S"))
        return {};
    return linha->value(1).toString();
}

double TdmGeral::BuscaCpfVendedor(int pfEmpresa, int pfRevenda, int pfVendedor)
{
    const auto linha = PrimeiraLinha(
        *m_apl, QStringLiteral("select CPF from FAT_VENDEDOR where EMPRESA = ? and REVENDA = ? and VENDEDOR = ?"),
        {pfEmpresa, pfRevenda, pfVendedor});
    // 0 stands both for a missing seller and for a seller without CPF; IntegracaoFIAvonale reads
    // either as no CPF.
    return linha ? linha->value(0).toDouble() : 0.0;
}

bool TdmGeral::IntegracaoFIAvonale(const QString &pfTipo, const QString &pfCnpjLoja, int pfVendedor, int pfEmpresa,
                                   int pfRevenda, int pfProposta, bool, QString &pfMensagem)
{
    pfMensagem.clear();
    const QString url = BuscaURLAvonale(pfEmpresa, pfRevenda);
    if (url.isEmpty()) {
        pfMensagem = QStringLiteral("URL não informada. Verifique os parâmetros de veículos aba <F&&I Avonale>.");
        return false;
    }
    const double cpfNumero = BuscaCpfVendedor(pfEmpresa, pfRevenda, pfVendedor);
    const bool semCpf = cpfNumero == 0;
    // Pads the number to eleven digits, so a stored 123 becomes "00000000123".
    const QString cpf = QStringLiteral("%1").arg(qint64(cpfNumero), 11, 10, QLatin1Char('0'));
    const QString base = url + QStringLiteral("/IntegracaoDMS.aspx?ReturnUrl=IntegracaoDMSInciarIntegracaoForm.aspx?");
    // Example: proposal 42 gives the arguments "Proposta=42,cpf=00000000123,CnpjLoja=<cnpj>",
    // appended to base.
    const QString resto = QStringLiteral("cpf=") + cpf + QStringLiteral(",CnpjLoja=") + pfCnpjLoja;
    QString argumentos;
    // "I" needs a proposal number as well; every other type is looked up in the table below.
    if (pfTipo == QLatin1String("I")) {
        if (pfProposta == 0 || semCpf || pfCnpjLoja.isEmpty()) {
            pfMensagem = QStringLiteral("Proposta, Cnpj da loja ou Cpf do vendedor não informado.");
            return false;
        }
        argumentos = QStringLiteral("Proposta=%1,").arg(pfProposta) + resto;
    } else {
        static const QList<QPair<QString, QString>> tipos = {
            {QStringLiteral("S"), QStringLiteral("Proposta=0,")},
            {QStringLiteral("M"), QStringLiteral("monitoracao=true,")},
            {QStringLiteral("OD"), QStringLiteral("novodespachante=true,")},
            {QStringLiteral("MD"), QStringLiteral("despachantemonitoracao=true,")},
        };
        // An unknown type matches no entry and leaves argumentos empty, so nothing is launched and
        // the method still returns true.
        for (const auto &[tipo, inicio] : tipos) {
            if (tipo != pfTipo)
                continue;
            if (semCpf || pfCnpjLoja.isEmpty()) {
                pfMensagem = QStringLiteral("Cnpj da loja ou Cpf do vendedor não informado.");
                return false;
            }
            argumentos = inicio + resto;
        }
    }
    if (!argumentos.isEmpty())
        LancaPrograma(NavegadorDoSistema(), {base + argumentos});
    return true;
}

QString TdmGeral::BuscaURLCrossSellItau(int pfEmpresa, int pfRevenda)
{
    const auto linha = PrimeiraLinha(
        *m_apl, QStringLiteral("select WS_CAPTURA_LEADS_ITAU from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
        {pfEmpresa, pfRevenda});
    return linha ? linha->value(0).toString().trimmed() : QString();
}

bool TdmGeral::IntegracaoItauPainelDeControle(int pfEmpresa, int pfRevenda, int pfUsuario, QString &pfMensagem)
{
    pfMensagem.clear();
    QString url = BuscaURLCrossSellItau(pfEmpresa, pfRevenda);
    if (url.isEmpty()) {
        pfMensagem = QStringLiteral("URL não informada. Verifique no cadastro de empresas/revendas aba <iCarros/Itaú> "
                                    "campo \"URL Captura de Leads\".");
        return false;
    }
    // Lowercasing before the replace lets the page name match in any letter case, but it also
    // lowercases the whole address.
    url = url.toLower().replace(QStringLiteral("captura-lead.html"), QStringLiteral("dashboard-cross.html")) +
          QLatin1Char('?');
    // User 0 opens as MASTER and any other user as GERENTE; both CNPJ parameters take the
    // application's own CNPJ.
    url += QStringLiteral("&CNPJPDV=") + m_apl->CNPJ() + QStringLiteral("&CNPJCORBAN=") + m_apl->CNPJ() +
           QStringLiteral("&Usuario=") + (pfUsuario != 0 ? QStringLiteral("GERENTE") : QStringLiteral("MASTER"));
    ExecutaShell(url);
    return true;
}

// Returns 0 when the response is not an integer or the request throws, so a missing client and a
// failed call look the same.
int TdmGeral::BuscaCodCliente(const QString &CPF)
{
    try {
        // The CPF is user input: encoded, so that no character of it changes the route.
        const QString cpf = QString::fromLatin1(QUrl::toPercentEncoding(CPF));
        const QString resposta = RequisicaoJSON(
            m_apl->APIVornDMS() + QStringLiteral("/GerLogLgpd/BuscaCodCliente/") + cpf, QStringLiteral("GET"),
            QString(), true, true);
        bool ok = false;
        const int codigo = resposta.trimmed().toInt(&ok);
        return ok ? codigo : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

bool TdmGeral::CancelaNotaEntradaLoteXml(const NotaFiscalModel &request)
{
    try {
        const QString resposta = RequisicaoJSON(
            m_apl->APIVornDMS() +
                QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema"),
            QStringLiteral("POST"), request.ToJson()->AsString(), true, true);
        // Any occurrence of "true" anywhere in the response counts as success.
        return resposta.contains(QLatin1String("true"));
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace ombrexa
