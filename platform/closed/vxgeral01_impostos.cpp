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

// Every tax function below reaches its connection through this. A session with no connection
// configured raises Exception, and a closed connection is opened here, so callers never check its
// state.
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
    // Values bind positionally in the order of valores; prepare and execution failures both raise
    // EDatabaseError with the driver's text.
    QSqlQuery q(conexao.Banco());
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text());
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text());
    QSqlRecord r = LeProximaLinha(q) ? q.record() : QSqlRecord();
    // Only the first row is read, and finish releases the result set so the same connection can
    // run the next statement.
    q.finish();
    return r;
}

// A NULL value and a column missing from the record both give padrao, so an empty record answers
// the default for every column.
double Num(const QSqlRecord &r, const char *coluna, double padrao = 0)
{
    const QVariant v = r.value(QLatin1String(coluna));
    return v.isNull() ? padrao : v.toDouble();
}

// Rounds to cents, halves away from zero, with a tiny nudge so binary values just under a half
// still round up. Example: 1.005 times 100 is stored as 100.49999999999999; the nudge makes it
// round to 101, giving 1.01.
double Centavos(double v) { return std::round(v * 100.0 + (v >= 0 ? 1e-9 : -1e-9)) / 100.0; }

} // namespace

// The bases are zeroed first so every path that returns a value leaves them defined. The part is
// looked up in the session's company. A missing part, a NULL code column or a missing tax-code row
// leaves the bases at 0, while a tax-code row with NULL percentages gives 100.
int DLL_PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida, double &PBasePis,
                              double &PBaseCofins, int sessao)
{
    SessaoDLL &s = SessaoImpostos(sessao);
    PBasePis = 0;
    PBaseCofins = 0;
    bool ok = false;
    // Blanks around the number are accepted, so " 123 " reads as item 123.
    const int item = ItemEstoque.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um item de estoque válido.").arg(ItemEstoque));
    // Only an exact "E" selects the entry column; "e" or any other text counts as an exit. The
    // column is always one of these two literals.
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

// Reads the ICMS kind, rate, base reduction and ST rate from the tax code's row in the session's
// company. It then fills the ICMS fields, the ST fields when asked, and PIS/COFINS when
// PCalculaPisCofins is "S", each rounded to cents.
void DLL_CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
                                bool PEstPecas_St, const QString &PEntradaSaida, const QString &PCalculaPisCofins,
                                double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins,
                                TImpostosAjusteDLL &r, int sessao)
{
    (void)PCodFiscalOperacao;
    (void)PEntradaSaida;
    SessaoDLL &s = SessaoImpostos(sessao);
    // The result is reset first, so fields on paths not taken stay 0, including when an unknown
    // tax code throws.
    r = TImpostosAjusteDLL{};
    const QSqlRecord regra =
        PrimeiraLinha(*s.conexao,
                      QStringLiteral("select TIPO_ICMS, ALIQUOTA_ICMS, PCT_REDUCAO_BASE, ALIQUOTA_ICMS_ST from "
                                     "GER_CODIGO_TRIBUTACAO where EMPRESA = ? and CODIGO_TRIBUTACAO = ?"),
                      {s.aplicacao.Empresa, PCodTributacao});
    if (regra.isEmpty())
        throw EDatabaseError(QStringLiteral("Código de tributação [%1] não cadastrado.").arg(PCodTributacao));
    const QString tipo = regra.value(QStringLiteral("TIPO_ICMS")).toString().trimmed();
    // TIPO_ICMS "I" puts the whole item in Isento and "O" puts it in Outros; any other kind is
    // taxed on a reduced base.
    if (tipo == QLatin1String("I")) {
        r.Isento = Centavos(PValor_Item);
    } else if (tipo == QLatin1String("O")) {
        r.Outros = Centavos(PValor_Item);
    } else {
        // Example: item 200 with a 40% reduction and an 18% rate gives base 120.00, ICMS 21.60 and
        // Outros 80.00, the untaxed part.
        const double base = Centavos(PValor_Item * (1 - Num(regra, "PCT_REDUCAO_BASE") / 100));
        r.BaseICMS = base;
        r.AliqICMS = Num(regra, "ALIQUOTA_ICMS");
        r.ValorICMS = Centavos(base * r.AliqICMS / 100);
        r.Outros = Centavos(PValor_Item - base);
    }
    const double aliquotaSt = Num(regra, "ALIQUOTA_ICMS_ST");
    // ST is calculated only when the caller asks for it and the tax code has a positive ST rate.
    // Example: item 200 with a 30% margin gives an ST base of 260.00; at 18% that is 46.80, less
    // own ICMS 21.60, so 25.20. The value is floored at 0.
    if (PEstPecas_St && aliquotaSt > 0) {
        r.BaseICMSRet = Centavos(PValor_Item * (1 + PMargemLucro / 100));
        r.ValorICMSRet = std::max(0.0, Centavos(r.BaseICMSRet * aliquotaSt / 100 - r.ValorICMS));
    }
    if (PCalculaPisCofins == QLatin1String("S")) {
        // PPctPis and PPctCofins are the percentages of the item that form the base, while
        // PPercentPis and PPercentCofins are the rates. Example: item 100 with base 100% and rate
        // 1.65% gives PIS 1.65.
        r.BasePis = Centavos(PValor_Item * PPctPis / 100);
        r.ValorPis = Centavos(r.BasePis * PPercentPis / 100);
        r.BaseCofins = Centavos(PValor_Item * PPctCofins / 100);
        r.ValorCofins = Centavos(r.BaseCofins * PPercentCofins / 100);
    }
}

// CFOP and tax code of an operation ------------------------------------------------------------------------------

namespace {

// The destination of an operation: the customer's delivery state (else the state given, else the branch's), the
// out-of-town state when one is given, and the customer's category (0 without a customer).
struct DestinoOperacao {
    // The state that selects reference rows, and the customer's category (0 without a customer row
    // or with a NULL category).
    QString uf;
    int categoria = 0;
};

// The customer is looked up by its number alone. The state comes from the delivery state, else uf,
// else the branch's GER_REVENDA row, and it is empty when none gives one. A nonblank
// ufForaMunicipio replaces whatever was found.
DestinoOperacao Destino(SessaoDLL &s, int empresa, int revenda, int cliente, const QString &uf,
                        const QString &ufForaMunicipio)
{
    DestinoOperacao d;
    const QSqlRecord c = PrimeiraLinha(
        *s.conexao, QStringLiteral("select UF_ENTREGA, CATEGORIA from FAT_CLIENTE where CLIENTE = ?"), {cliente});
    if (!c.isEmpty()) {
        d.uf = c.value(0).toString().trimmed();
        d.categoria = c.value(1).toInt();
    }
    if (d.uf.isEmpty())
        d.uf = uf.trimmed();
    if (d.uf.isEmpty()) {
        const QSqlRecord r = PrimeiraLinha(
            *s.conexao, QStringLiteral("select UF from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
            {empresa, revenda});
        d.uf = r.isEmpty() ? QString() : r.value(0).toString().trimmed();
    }
    if (!ufForaMunicipio.trimmed().isEmpty())
        d.uf = ufForaMunicipio.trimmed();
    return d;
}

// The NCM as the number the ranges hold; 0 (no range) for an empty or non-numeric text.
qlonglong NumeroNcm(const QString &ncm)
{
    // Only digits are kept, so "8708.29.99" becomes 87082999; a digit run too long for a qlonglong
    // converts to 0 and so matches no range.
    QString digitos;
    for (const QChar c : ncm)
        if (c.isDigit())
            digitos += c;
    return digitos.isEmpty() ? 0 : digitos.toLongLong();
}

// The first reference row of the operation: by NCM range when the NCM is given and a range holds it, else by
// tax code. Empty record when neither has one.
QSqlRecord Referencia(SessaoDLL &s, int empresa, int revenda, const QString &tipoTransacao, int tributacao,
                      const DestinoOperacao &d, const QString &ncm, const char *colunasNcm, const char *colunasCodigo)
{
    const qlonglong numero = NumeroNcm(ncm);
    // The range table is tried only for a positive NCM number. A row whose first column is NULL
    // counts as no answer, so the tax-code table still decides.
    if (numero > 0) {
        const QSqlRecord r = PrimeiraLinha(
            *s.conexao,
            QStringLiteral("select %1 from FAT_REF_NCM_COD_TRIB where EMPRESA = ? and REVENDA = ? and ? between "
                           "NCM_INICIAL and NCM_FINAL and TIPO_TRANSACAO = ? and UF = ? and CATEGORIA = ? and "
                           "COD_TRIBUTACAO_ORI = ?")
                .arg(QLatin1String(colunasNcm)),
            {empresa, revenda, numero, tipoTransacao, d.uf, d.categoria, tributacao});
        if (!r.isEmpty() && !r.value(0).isNull())
            return r;
    }
    // The two tables name the origin tax code differently (COD_TRIBUTACAO_ORI and
    // CODIGO_TRIBUTACAO_ORI), which is why callers pass a column list for each.
    return PrimeiraLinha(*s.conexao,
                         QStringLiteral("select %1 from FAT_REF_CODIGO_FISCAL where EMPRESA = ? and REVENDA = ? and "
                                        "CATEGORIA = ? and CODIGO_TRIBUTACAO_ORI = ? and TIPO_TRANSACAO = ? and UF = ?")
                             .arg(QLatin1String(colunasCodigo)),
                         {empresa, revenda, d.categoria, tributacao, tipoTransacao, d.uf});
}

} // namespace

int DLL_RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao, int Cliente,
                   int Tributacao, const QString & /*TipoItem*/, const QString &UFForaMunicipio, const QString &NCM,
                   int /*PIndicadorPresenca*/, double /*EndClienteEmissaoNF*/, int sessao)
{
    // The refusal check comes before the session lookup, so a refused library answers -1 even for
    // a session never configured.
    if (BibliotecaRecusada(QStringLiteral("VXGeral01")))
        return -1;
    SessaoDLL &s = SessaoImpostos(sessao);
    const DestinoOperacao d = Destino(s, Empresa, Revenda, Cliente, UF, UFForaMunicipio);
    const QSqlRecord r =
        Referencia(s, Empresa, Revenda, TipoTransacao, Tributacao, d, NCM, "CODFISCAL_OPERACAO", "CODFISCAL_OPERACAO");
    // Both tables return CODFISCAL_OPERACAO first, so column 0 is the CFOP whichever table
    // answered; a NULL there answers -1.
    return r.isEmpty() || r.value(0).isNull() ? -1 : r.value(0).toInt();
}

int DLL_RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao, int CodTributacao,
                             QString &vCodigoBeneficioFiscal, int pCodCliente, const QString &NCM,
                             int /*PIndicadorPresenca*/, int sessao)
{
    // Cleared first so the fallback paths return an empty benefit code.
    vCodigoBeneficioFiscal.clear();
    if (BibliotecaRecusada(QStringLiteral("VXGeral01")))
        return CodTributacao;
    SessaoDLL &s = SessaoImpostos(sessao);
    // No state is passed here, so the destination is the customer's delivery state, else the
    // branch's, with no out-of-town override.
    const DestinoOperacao d = Destino(s, Empresa, Revenda, pCodCliente, QString(), QString());
    const QSqlRecord r = Referencia(s, Empresa, Revenda, TipoTransacao, CodTributacao, d, NCM,
                                    "COD_TRIBUTACAO_DEST, COD_BENEFICIO_FISCAL",
                                    "CODIGO_TRIBUTACAO_DEST, COD_BENEFICIO_FISCAL");
    if (r.isEmpty() || r.value(0).isNull())
        return CodTributacao;
    // The benefit code is the second column of either list; the returned tax code is the first.
    vCodigoBeneficioFiscal = r.value(1).toString().trimmed();
    return r.value(0).toInt();
}

double DLL_CalculaCustoReposicao(int Empresa, int Revenda, int ItemEstoque, int /*opcao*/, int sessao)
{
    // A refused library answers 0, the same as an item without stock.
    if (BibliotecaRecusada(QStringLiteral("VXGeral01")))
        return 0;
    SessaoDLL &s = SessaoImpostos(sessao);
    const QSqlRecord r = PrimeiraLinha(*s.conexao,
                                       QStringLiteral("select VAL_ESTOQUE, QTD_CONTABIL from PEC_ITEM_REVENDA where "
                                                      "EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?"),
                                       {Empresa, Revenda, ItemEstoque});
    const double quantidade = Num(r, "QTD_CONTABIL");
    // A missing row or a quantity of 0 or less gives 0 instead of dividing. Example: a stock value
    // of 150 over a quantity of 4 gives 37.5, unrounded.
    return quantidade > 0 ? Num(r, "VAL_ESTOQUE") / quantidade : 0;
}

} // namespace ombrexa
