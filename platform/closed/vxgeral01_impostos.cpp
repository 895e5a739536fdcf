// Tax helpers of the general library stand-in: the tax code of a part and the
// tax calculation of one invoice item adjusted by hand, both from the rows of
// GER_CODIGO_TRIBUTACAO and PEC_ITEM_ESTOQUE (rules in README.md).

#include "platform/closed/vxgeral01.h"

#include "platform/closed/sessoes_dll.h"
#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace ombrexa {

namespace {

SessaoDLL &SessaoImpostos(int sessao)
{
    SessaoDLL *s = SessoesGeral01().ComConexao(sessao);
    if (!s)
        throw Exception(
            QStringLiteral("VXGeral01: sessão %1 sem configuração (DLL_AtualizaTAplicacaoGeral01 não foi chamada).")
                .arg(sessao));
    if (!s->conexao->Connected())
        s->conexao->Open();
    return *s;
}

// The first row of a query as a record (empty record when none).
QSqlRecord PrimeiraLinha(TSQLConnection &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Banco());
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text());
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text());
    QSqlRecord r = q.next() ? q.record() : QSqlRecord();
    q.finish();
    return r;
}

double Num(const QSqlRecord &r, const char *coluna, double padrao = 0)
{
    const QVariant v = r.value(QLatin1String(coluna));
    return v.isNull() ? padrao : v.toDouble();
}

double Centavos(double v) { return std::round(v * 100.0 + (v >= 0 ? 1e-9 : -1e-9)) / 100.0; }

} // namespace

int DLL_PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida, double &PBasePis,
                              double &PBaseCofins, int sessao)
{
    SessaoDLL &s = SessaoImpostos(sessao);
    PBasePis = 0;
    PBaseCofins = 0;
    bool ok = false;
    const int item = ItemEstoque.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um item de estoque válido.").arg(ItemEstoque));
    const QString coluna = EntradaSaida == QLatin1String("E") ? QStringLiteral("COD_TRIBUTACAO_ENTRADA")
                                                              : QStringLiteral("COD_TRIBUTACAO_SAIDA");
    const QSqlRecord peca = PrimeiraLinha(
        *s.conexao,
        QStringLiteral("select %1 from PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE = ?").arg(coluna),
        {s.aplicacao.Empresa, item});
    if (peca.isEmpty() || peca.value(0).isNull())
        return 0;
    const int codigo = peca.value(0).toInt();
    const QSqlRecord regra =
        PrimeiraLinha(*s.conexao,
                      QStringLiteral("select PCT_BASE_PIS, PCT_BASE_COFINS from GER_CODIGO_TRIBUTACAO where EMPRESA = "
                                     "? and CODIGO_TRIBUTACAO = ?"),
                      {s.aplicacao.Empresa, codigo});
    if (!regra.isEmpty()) {
        PBasePis = Num(regra, "PCT_BASE_PIS", 100);
        PBaseCofins = Num(regra, "PCT_BASE_COFINS", 100);
    }
    return codigo;
}

void DLL_CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
                                bool PEstPecas_St, const QString &PEntradaSaida, const QString &PCalculaPisCofins,
                                double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins,
                                TImpostosAjusteDLL &r, int sessao)
{
    (void)PCodFiscalOperacao;
    (void)PEntradaSaida;
    SessaoDLL &s = SessaoImpostos(sessao);
    r = TImpostosAjusteDLL{};
    const QSqlRecord regra =
        PrimeiraLinha(*s.conexao,
                      QStringLiteral("select TIPO_ICMS, ALIQUOTA_ICMS, PCT_REDUCAO_BASE, ALIQUOTA_ICMS_ST from "
                                     "GER_CODIGO_TRIBUTACAO where EMPRESA = ? and CODIGO_TRIBUTACAO = ?"),
                      {s.aplicacao.Empresa, PCodTributacao});
    if (regra.isEmpty())
        throw EDatabaseError(QStringLiteral("Código de tributação [%1] não cadastrado.").arg(PCodTributacao));
    const QString tipo = regra.value(QStringLiteral("TIPO_ICMS")).toString().trimmed();
    if (tipo == QLatin1String("I")) {
        r.Isento = Centavos(PValor_Item);
    } else if (tipo == QLatin1String("O")) {
        r.Outros = Centavos(PValor_Item);
    } else {
        const double base = Centavos(PValor_Item * (1 - Num(regra, "PCT_REDUCAO_BASE") / 100));
        r.BaseICMS = base;
        r.AliqICMS = Num(regra, "ALIQUOTA_ICMS");
        r.ValorICMS = Centavos(base * r.AliqICMS / 100);
        r.Outros = Centavos(PValor_Item - base);
    }
    const double aliquotaSt = Num(regra, "ALIQUOTA_ICMS_ST");
    if (PEstPecas_St && aliquotaSt > 0) {
        r.BaseICMSRet = Centavos(PValor_Item * (1 + PMargemLucro / 100));
        r.ValorICMSRet = std::max(0.0, Centavos(r.BaseICMSRet * aliquotaSt / 100 - r.ValorICMS));
    }
    if (PCalculaPisCofins == QLatin1String("S")) {
        r.BasePis = Centavos(PValor_Item * PPctPis / 100);
        r.ValorPis = Centavos(r.BasePis * PPercentPis / 100);
        r.BaseCofins = Centavos(PValor_Item * PPctCofins / 100);
        r.ValorCofins = Centavos(r.BaseCofins * PPercentCofins / 100);
    }
}

} // namespace ombrexa
