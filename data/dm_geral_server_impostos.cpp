// Invoice tax helpers of the general server twin: adjusted item taxes, the
// header's totals, rounding, the tax code of a part and replaced part numbers.

#include "data/dm_geral_server.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/ponte_dll.h"
#include "platform/closed/vxgeral01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/numeros.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {

// A number text as SQL writes it ("-12.50"): anything else refuses the whole
// update.
QVariant NumeroDoTexto(const QString &texto, const char *nome)
{
    // Accepts optional surrounding spaces, one sign and a dot decimal. " -12.50 ", ".5" and "12."
    // pass, while "1,5", "1e3" and an empty text throw. The pattern is a static, so it is built
    // once.
    static const QRegularExpression numero(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (!numero.match(texto).hasMatch())
        throw EConvertError(
            QStringLiteral("Valor inválido [%1] para %2: a atualização dos totais da nota fiscal foi cancelada.")
                .arg(texto, QLatin1String(nome)));
    // The value goes back as a double inside the QVariant, so it binds as a number rather than as
    // text.
    return texto.trimmed().toDouble();
}

} // namespace

// AtualizaDLLGeral() runs before the DLL call, as in the other DLL wrappers here. The results come
// back in valores.
void TdmGeralServer::CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro,
                                            double PValor_Item, bool PEstPecas_St, const QString &PEntradaSaida,
                                            const QString &PCalculaPisCofins, double PPctPis, double PPctCofins,
                                            double PPercentPis, double PPercentCofins, TImpostosAjusteDLL &valores)
{
    AtualizaDLLGeral();
    DLL_CalculaImpostoNFAjuste(PCodTributacao, PCodFiscalOperacao, PMargemLucro, PValor_Item, PEstPecas_St,
                               PEntradaSaida, PCalculaPisCofins, PPctPis, PPctCofins, PPercentPis, PPercentCofins,
                               valores, SessaoAtualDLL());
}

// All sixteen texts are converted, then both keys are checked, before any SQL runs. The first bad
// value throws EConvertError and the row is never touched.
void TdmGeralServer::AtualizaTotalOutros(const TTotaisNotaTexto &t)
{
    // Each column with its text, in the order of the statement; the texts travel
    // bound, never inside the SQL.
    const std::pair<const char *, const QString *> colunas[] = {
        {"VAL_BASE_ICMS", &t.PBaseICMS},
        {"VAL_ICMS", &t.PValorICMS},
        {"VAL_ISENTO", &t.PIsento},
        {"VAL_OUTROS_ICMS", &t.POutros},
        {"TOT_CUSTO_MEDIO", &t.PCustoComICMSRet},
        {"TOT_CUSTO_MEDIO_SEM_ICMSRET", &t.PCustoSemICMSRet},
        {"VAL_BASE_ICM_RETIDO", &t.PBaseICMSRet},
        {"VAL_ICMS_RETIDO", &t.PValorICMSRet},
        {"BASE_ICMS_AUX_OUTROS", &t.PBaseICMS_Outros},
        {"VALOR_ICMS_AUX_OUTROS", &t.PValorICMS_Outros},
        {"VAL_BASE_PIS", &t.PBasePis},
        {"VAL_PIS", &t.PValorPis},
        {"VAL_BASE_COFINS", &t.PBaseCofins},
        {"VAL_COFINS", &t.PValorCofins},
        {"BASE_ICMSRET_ARECOLHER", &t.PBaseICMSRetARecol},
        {"VALOR_ICMSRET_ARECOLHER", &t.PValorICMSRetARecol},
    };
    QStringList atribuicoes;
    QVariantList valores;
    for (const auto &[coluna, texto] : colunas) {
        atribuicoes << QLatin1String(coluna) + QLatin1String(" = ?");
        valores << NumeroDoTexto(*texto, coluna);
    }
    // The contact and invoice number must parse as whole numbers after trimming: " 42 " passes,
    // while "4.2" or an empty text throws.
    bool contatoOk = false, notaOk = false;
    const int contato = t.PNrContato.trimmed().toInt(&contatoOk);
    const int nota = t.PNrNota.trimmed().toInt(&notaOk);
    if (!contatoOk || !notaOk)
        throw EConvertError(
            QStringLiteral(
                "Contato [%1] ou nota fiscal [%2] inválido: a atualização dos totais da nota fiscal foi cancelada.")
                .arg(t.PNrContato, t.PNrNota));
    // The key values are appended after the sixteen column values to match the order of the
    // placeholders. Empresa and Revenda come from m_apl, not from t.
    valores << m_apl->Empresa() << m_apl->Revenda() << contato << nota << t.PSerie << t.PTransacao;
    const QString sql = QStringLiteral("update FAT_MOVIMENTO_CAPA set ") + atribuicoes.join(QStringLiteral(", ")) +
                        QStringLiteral(" where EMPRESA = ? and REVENDA = ? and CONTATO = ? and NUMERO_NOTA_FISCAL = ? "
                                       "and SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ?");
    // A failed execution raises EDatabaseError carrying the connection's message.
    if (!dmConexao->ExecutaDML(sql, valores))
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

double TdmGeralServer::ArredondaUmValor(const QString &PTipoArredondamento, double PValor)
{
    // Only an exact "S" rounds, through Arredonda(-2, ...). Any other value, including lowercase
    // "s" or an empty text, truncates to two decimals.
    return PTipoArredondamento == QLatin1String("S") ? Arredonda(-2, PValor) : TruncaDecimais(2, PValor);
}

int TdmGeralServer::PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida, double &PBasePis,
                                          double &PBaseCofins)
{
    AtualizaDLLGeral();
    return DLL_PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, PBasePis, PBaseCofins, SessaoAtualDLL());
}

// Returns the stock item linked to the public code, or 0 when no PEC_ITEM_RELACAO row exists or
// the link points back to the same code. For example, public 100 linked to 250 gives 250, and
// linked to 100 gives 0.
int TdmGeralServer::ItemSubstituido(int codempresa, int coditem)
{
    auto cds = AbreConsultaConexao(
        QStringLiteral(
            "select EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE from PEC_ITEM_RELACAO where EMPRESA = ? and ITEM_PUBLICO = ?"),
        {codempresa, coditem});
    if (cds->IsEmpty())
        return 0;
    // Only the current, first row of the result is read.
    const int estoque = cds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    return estoque != cds->FieldByName(QStringLiteral("ITEM_PUBLICO"))->AsInteger() ? estoque : 0;
}

} // namespace ombrexa
