// The IPI and PIS/COFINS tax situation codes (CST) of an invoice line: configured per operation, or, for the
// PIS/COFINS of an entry, derived from fixed CFOP lists.

#include "data/dm_funcoes_gerais_server.h"
#include "fiscal/apoio_consultas.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QSet>

namespace ombrexa {

namespace {

// The fiscal position is compared with the configured range as a number; an empty one is 0.
qlonglong PosicaoFiscalNumerica(const QString &posicao)
{
    // Blank or whitespace-only text counts as position 0, and surrounding spaces are dropped, so "
    // 12 " compares as 12.
    const QString texto = posicao.trimmed().isEmpty() ? QStringLiteral("0") : posicao.trimmed();
    bool ok = false;
    const qlonglong numero = texto.toLongLong(&ok);
    // Any text that is not a whole number, such as "12A", throws before any query runs.
    if (!ok)
        throw EConvertError(QStringLiteral("Posição fiscal inválida: '%1'.").arg(posicao));
    return numero;
}

// The first row of the configured CSTs (table FAT_CST_<sufixo>, flags COM_SEM_VALOR_/COM_SEM_BASE_<sufixo>) for
// the person kind; kind "O" without a row of its own is taken as a natural person.
std::unique_ptr<TClientDataSet> BuscaCST(const QString &colunas, const QString &sufixo, const QString &empresa,
                                         const QString &revenda, const QString &tipoTransacao, const QString &cfop,
                                         const QString &pessoa, const QString &comSemValor, const QString &posicao,
                                         const QString &comSemBase)
{
    // The suffix fills the table name and both flag columns, so "IPI" reads FAT_CST_IPI with
    // COM_SEM_VALOR_IPI and COM_SEM_BASE_IPI. The numeric position must fall inside the row's
    // POSICAO_FISCAL1..POSICAO_FISCAL2 range.
    const QString sql = QStringLiteral("select %1 from FAT_CST_%2 where EMPRESA = ? and REVENDA = ? and "
                                       "TIPO_TRANSACAO = ? and CODFISCAL_OPERACAO = ? and PESSOA_FISICA_JURIDICA = ? "
                                       "and COM_SEM_VALOR_%2 = ? and COM_SEM_BASE_%2 = ? and ? between "
                                       "POSICAO_FISCAL1 and POSICAO_FISCAL2")
                            .arg(colunas, sufixo);
    // The values must stay in the order of the placeholders. Index 4 is the person kind, which the
    // fallback below overwrites.
    QVariantList parametros = {empresa,     revenda,    tipoTransacao, cfop, pessoa,
                               comSemValor, comSemBase, PosicaoFiscalNumerica(posicao)};
    auto cds = ConsultaFiscal(sql, parametros);
    // The retry as "F" happens only when kind "O" found no row. Any other kind that finds nothing
    // returns the empty result unchanged.
    if (cds->IsEmpty() && pessoa == QLatin1String("O")) {
        parametros[4] = QStringLiteral("F");
        cds = ConsultaFiscal(sql, parametros);
    }
    // The result may still be empty. Callers read only its current row through TextoCampo.
    return cds;
}

QString CSTDoisDigitos(const QString &cst)
{
    // Only a one-character code is padded, so "5" becomes "05". An empty code and codes of two or
    // more characters come back unchanged.
    return cst.size() == 1 ? QLatin1Char('0') + cst : cst;
}

const QSet<QString> &CFOPLista1()
{
    // Function-local static, built once on first use. Every code here is also in CFOPLista2, so
    // RetornaCSTPisCofinsPorRegra must test this list first for it to have any effect.
    static const QSet<QString> lista = {QStringLiteral("1351"), QStringLiteral("1353"), QStringLiteral("1360"),
                                        QStringLiteral("1932"), QStringLiteral("2351"), QStringLiteral("2353"),
                                        QStringLiteral("2932")};
    return lista;
}

const QSet<QString> &CFOPLista2()
{
    // The codes are written as integers and turned into decimal text, so lookups must use trimmed
    // text such as "1102".
    static const QSet<QString> lista = [] {
        QSet<QString> s;
        for (int cfop : {1101, 1102, 1111, 1113, 1116, 1117, 1118, 1120, 1121, 1122, 1124, 1125, 1126, 1128, 1201,
                         1202, 1203, 1204, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1303, 1351, 1352, 1353, 1354,
                         1355, 1356, 1360, 1401, 1403, 1407, 1410, 1411, 1556, 1651, 1652, 1653, 1660, 1661, 1662,
                         1922, 1932, 1933, 2101, 2102, 2111, 2113, 2116, 2117, 2118, 2120, 2121, 2122, 2124, 2125,
                         2126, 2128, 2201, 2202, 2251, 2252, 2253, 2254, 2255, 2256, 2257, 2351, 2352, 2353, 2354,
                         2355, 2356, 2401, 2403, 2407, 2410, 2411, 2556, 2651, 2652, 2653, 2660, 2661, 2662, 2922,
                         2932, 2933, 3101, 3102, 3126, 3128, 3251, 3351, 3352, 3353, 3356, 3556, 3651, 3652, 3653})
            s.insert(QString::number(cfop));
        return s;
    }();
    return lista;
}

} // namespace

QString TRegrasFuncoesGeraisServer::RetornaCSTIPI(TdmFuncoesGeraisServer & /*dm*/, const QString &PEmpresa,
                                                  const QString &PRevenda, const QString &PTipoTransacao,
                                                  const QString &PCFOP, const QString &PPessoaFisicaJurica,
                                                  const QString &PComSemValorIPI, const QString &PPosicaoFiscal,
                                                  const QString &PComSemBaseIPI)
{
    // Only CST_IPI is selected, with the "IPI" table and flag columns.
    auto cds = BuscaCST(QStringLiteral("CST_IPI"), QStringLiteral("IPI"), PEmpresa, PRevenda, PTipoTransacao, PCFOP,
                        PPessoaFisicaJurica, PComSemValorIPI, PPosicaoFiscal, PComSemBaseIPI);
    return CSTDoisDigitos(TextoCampo(*cds, QStringLiteral("CST_IPI")));
}

QString TRegrasFuncoesGeraisServer::RetornaCSTPisCofins(TdmFuncoesGeraisServer & /*dm*/, const QString &PEmpresa,
                                                        const QString &PRevenda, const QString &PTipoTransacao,
                                                        const QString &PCFOP, const QString &PPessoaFisicaJurica,
                                                        const QString &PComSemValorPisCofins,
                                                        const QString &PPosicaoFiscal, QString &sPfNatOperacaoCred,
                                                        const QString &PComSemBasePisCofins, QString &sPfNAT_REC)
{
    // Both outputs are cleared before the lookup, so a throw from the position conversion or the
    // query leaves them empty rather than holding values from an earlier call.
    sPfNatOperacaoCred.clear();
    sPfNAT_REC.clear();
    // One row supplies the CST and both nature codes, so all three come from the same
    // configuration row.
    auto cds = BuscaCST(QStringLiteral("CST_PIS_COFINS, NAT_REC, NAT_BC_CRED"), QStringLiteral("PIS_COFINS"), PEmpresa,
                        PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica, PComSemValorPisCofins, PPosicaoFiscal,
                        PComSemBasePisCofins);
    sPfNatOperacaoCred = TextoCampo(*cds, QStringLiteral("NAT_BC_CRED"));
    sPfNAT_REC = TextoCampo(*cds, QStringLiteral("NAT_REC"));
    return CSTDoisDigitos(TextoCampo(*cds, QStringLiteral("CST_PIS_COFINS")));
}

QString TRegrasFuncoesGeraisServer::RetornaCSTPisCofinsPorRegra(TdmFuncoesGeraisServer & /*dm*/,
                                                                double PBasePisCofins, const QString &PCFOP,
                                                                const QString &PSubTipo, const QString &PPessoaFisJur)
{
    // A zero or negative base gives "73" whatever the CFOP, person kind or subtype.
    if (PBasePisCofins <= 0)
        return QStringLiteral("73");
    const QString cfop = PCFOP.trimmed();
    // Only "J" counts as a legal person. "F", "O", an empty value or anything else takes the
    // non-legal branches.
    const bool juridica = PPessoaFisJur == QLatin1String("J");
    const bool lista2 = CFOPLista2().contains(cfop);
    // For a non-legal person, a CFOP in the first list gives "60" even though the second list also
    // contains it. For example, "1351" with kind "F" gives "60", not "50" or "98".
    if (!juridica && CFOPLista1().contains(cfop))
        return QStringLiteral("60");
    // A legal person gets "50" for a CFOP in the second list and "70" otherwise. The first list
    // plays no part here.
    if (juridica)
        return lista2 ? QStringLiteral("50") : QStringLiteral("70");
    // This is a non-legal person with a CFOP in the second list only. For example, base 100, CFOP
    // " 1102 " and subtype "D" give "50", and any other subtype gives "98".
    if (lista2)
        return PSubTipo == QLatin1String("D") ? QStringLiteral("50") : QStringLiteral("98");
    // A non-legal person whose CFOP is in neither list falls back to "73", the same code as a
    // missing base.
    return QStringLiteral("73");
}

} // namespace ombrexa
