// The ICMS and ICMS-ST per unit of the last entry of a part or vehicle into a branch, following transfers between
// branches back to the entry that carries the purchase's values; the fiscal benefit code of a base reduction; the
// per-request closing of Scania service orders.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_geral_server.h"
#include "data/ponte_dll.h"
#include "fiscal/apoio_consultas.h"
#include "fiscal/regras_geral_server.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "util/grava_log_arquivo.h"
#include "util/numeros.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace ombrexa {

namespace {

// Caps how many origin-branch searches FazRecursividade runs in one lookup, so any chain of
// transfer entries between branches ends after this many queries.
constexpr int kMaximoTransferencias = 50;

// A parameter's date-time in the forms the system writes and a user types: day and month of one or two digits, a
// four-digit year, the time optional and its seconds too ("01/01/2020 00:00", "1/1/2020", "01/01/2020 08:30:00").
TDateTime DataHoraParametro(const QString &texto)
{
    // The pattern is static, so it is compiled once. The anchors reject any text before or after.
    // When the time or the seconds are left out, their groups capture an empty string and toInt()
    // gives 0, so "1/1/2020" becomes midnight.
    static const QRegularExpression forma(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (m.hasMatch()) {
        // QDate takes year, month and day, so the captures are used in reverse order. "31/02/2020"
        // matches the pattern but gives an invalid date, so it reaches the throw below.
        const QDate data(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        // An hour of 24 or more, or minutes or seconds of 60 or more, give an invalid QTime and
        // also end in the throw.
        const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (data.isValid() && hora.isValid())
            return ToDateTime(QDateTime(data, hora));
    }
    // Reached both when the text does not match the pattern and when it matches with out-of-range
    // parts. The message quotes the text as given, before trimming.
    throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida.").arg(texto));
}

// The product lines of the two kinds, as the entry query reads them.
QString LinhasDoProduto(const QString &tipoProduto)
{
    // These columns have the same names in both line tables. Each is wrapped in coalesce, so a
    // null reads as 0 and RecalculaValores can test it against zero. The aliases give the names
    // that MontaSql selects as PRD.*.
    static const QString comuns = QStringLiteral(
        "coalesce(ALIQUOTA_ICMS, 0) ALIQ_ICMS, coalesce(BASE_ICMS_ULT_COMPRA, 0) BASE_ICMS_ULT_COMPRA, "
        "coalesce(VAL_ICMS_ULT_COMPRA, 0) VAL_ICMS_ULT_COMPRA, coalesce(ALIQ_ICMS_ULT_COMPRA, 0) ALIQ_ICMS_ULT_COMPRA, "
        "coalesce(BASE_ICMS_RET_ULT_COMPRA, 0) BASE_ICMS_RET_ULT_COMPRA, coalesce(VAL_ICMS_RET_ULT_COMPRA, 0) "
        "VAL_ICMS_RET_ULT_COMPRA, coalesce(ALIQ_ICMS_RET_ULT_COMPRA, 0) ALIQ_ICMS_RET_ULT_COMPRA, "
        "coalesce(ALIQ_ICMS_RETIDO, 0) ALIQ_ICMS_RETIDO, coalesce(BASE_ICMSRET_ARECOLHER, 0) BASE_ICMSRET_ARECOLHER, "
        "coalesce(VALOR_ICMSRET_ARECOLHER, 0) VALOR_ICMSRET_ARECOLHER, coalesce(BASE_ICMS_AUX_OUTROS, 0) "
        "BASE_ICMS_AUX_OUTROS, coalesce(VALOR_ICMS_AUX_OUTROS, 0) VALOR_ICMS_AUX_OUTROS, "
        "coalesce(ALIQ_ICMS_AUX_OUTROS, 0) ALIQ_ICMS_AUX_OUTROS, coalesce(VAL_PIS, 0) VALOR_PIS, coalesce(PCT_PIS, 0) "
        "ALIQ_PIS, coalesce(VAL_COFINS, 0) VALOR_COFINS, coalesce(PCT_COFINS, 0) ALIQ_COFINS, coalesce(VAL_ICMS, 0) "
        "VALOR_ICMS, coalesce(VAL_ICMS_RETIDO, 0) VAL_ICMS_RETIDO, ");
    // These are the invoice key columns that MontaSql joins against FAT_MOVIMENTO_CAPA.
    static const QString chave =
        QStringLiteral("EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ");
    // "P" reads stock-item lines. Any other value, including an empty one, reads vehicle lines.
    // There each vehicle counts as quantity 1, and ORDEM takes the place of ORDEM_TRANSACAO in the
    // ordering.
    if (tipoProduto == QLatin1String("P"))
        return QStringLiteral("select distinct ") + chave + comuns +
               QStringLiteral("ITEM_ESTOQUE PRODUTO, ORDEM_TRANSACAO, coalesce(BASE_ICMS, 0) BASE_ICMS, "
                              "coalesce(VAL_BASE_ICM_RETIDO, 0) BASE_ICMS_RETIDO, coalesce(BASE_PIS, 0) BASE_PIS, "
                              "coalesce(BASE_COFINS, 0) BASE_COFINS, coalesce(QUANTIDADE, 0) QUANTIDADE from "
                              "FAT_MOVIMENTO_ITEM");
    return QStringLiteral("select distinct ") + chave + comuns +
           QStringLiteral("VEICULO PRODUTO, ORDEM ORDEM_TRANSACAO, coalesce(VAL_BASE_ICMS, 0) BASE_ICMS, "
                          "coalesce(VAL_BASE_ICMS_RETIDO, 0) BASE_ICMS_RETIDO, coalesce(VAL_BASE_PIS, 0) BASE_PIS, "
                          "coalesce(VAL_BASE_COFINS, 0) BASE_COFINS, 1 QUANTIDADE from FAT_MOVIMENTO_VEICULO");
}

// Holds what every query of one lookup shares: the data module, whose debug switch and log path
// BuscaUltimaNotaCompra sets before the first query, and the product code and kind, which stay
// fixed while company, branch and dates change per search.
struct TBuscaEntrada {
    TdmGeralServer &dm;
    QString produto;
    QString tipoProduto;

    // The entry lines of the product in the branch up to the date, newest first; a search in an origin branch
    // ("R") also stops before the processing time of the transfer's exit. The exit's time is an aggregate, which
    // holds its sub-select to one row on every engine (an exit number repeated in another series takes the latest).
    std::unique_ptr<TClientDataSet> MontaSql(int empresa, int revenda, const QString &tipoSql, const QDate &entrada,
                                             const QVariant &processamento)
    {
        // The join with FAT_TIPO_TRANSACAO keeps only entry types (TIPO 'E') of subtype N, and
        // subtype T only when OPERACAO_ORIGINAL_TRANS is set. So every transfer row has the origin
        // operation that the subselect and the next search need.
        QString sql = QStringLiteral(
            "select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO, "
            "FMC.CONTADOR, FMC.DTA_ENTRADA_SAIDA, FMC.DTA_PROCESSAMENTO, (select max(FMCS.DTA_PROCESSAMENTO) from "
            "FAT_MOVIMENTO_CAPA FMCS where FMCS.EMPRESA = FMC.EMPRESA_ORIGINAL_TRANS and FMCS.REVENDA = "
            "FMC.REVENDA_ORIGINAL_TRANS and FMCS.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and FMCS.OPERACAO = "
            "FMC.OPERACAO_ORIGINAL_TRANS and FMCS.STATUS = 'F') DTA_PROCESSAMENTO_SAIDA, FMC.NFE_CHAVE_ACESSO, "
            "PRD.BASE_ICMS_ULT_COMPRA, PRD.VAL_ICMS_ULT_COMPRA, PRD.ALIQ_ICMS_ULT_COMPRA, PRD.BASE_ICMS_RET_ULT_COMPRA, "
            "PRD.VAL_ICMS_RET_ULT_COMPRA, PRD.ALIQ_ICMS_RET_ULT_COMPRA, PRD.BASE_ICMS, PRD.VALOR_ICMS, PRD.ALIQ_ICMS, "
            "PRD.BASE_ICMS_RETIDO, PRD.VAL_ICMS_RETIDO, PRD.ALIQ_ICMS_RETIDO, PRD.BASE_ICMSRET_ARECOLHER, "
            "PRD.VALOR_ICMSRET_ARECOLHER, PRD.BASE_ICMS_AUX_OUTROS, PRD.VALOR_ICMS_AUX_OUTROS, "
            "PRD.ALIQ_ICMS_AUX_OUTROS, PRD.BASE_PIS, PRD.VALOR_PIS, PRD.ALIQ_PIS, PRD.BASE_COFINS, PRD.VALOR_COFINS, "
            "PRD.ALIQ_COFINS, PRD.QUANTIDADE, FMC.EMPRESA_ORIGINAL_TRANS, FMC.REVENDA_ORIGINAL_TRANS, "
            "FMC.NF_ORIGINAL_TRANS, FMC.OPERACAO_ORIGINAL_TRANS, FTT.SUBTIPO_TRANSACAO, ROW_NUMBER() OVER (order by "
            "FMC.DTA_ENTRADA_SAIDA DESC, PRD.ORDEM_TRANSACAO DESC) ORDEM from FAT_MOVIMENTO_CAPA FMC inner join (");
        sql += LinhasDoProduto(tipoProduto);
        sql += QStringLiteral(
            ") PRD on PRD.EMPRESA = FMC.EMPRESA and PRD.REVENDA = FMC.REVENDA and PRD.NUMERO_NOTA_FISCAL = "
            "FMC.NUMERO_NOTA_FISCAL and PRD.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL and PRD.TIPO_TRANSACAO = "
            "FMC.TIPO_TRANSACAO and PRD.CONTADOR = FMC.CONTADOR and PRD.PRODUTO = ? inner join FAT_TIPO_TRANSACAO FTT "
            "on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and FTT.TIPO = 'E' and (FTT.SUBTIPO_TRANSACAO = 'N' or "
            "(FTT.SUBTIPO_TRANSACAO = 'T' and FMC.OPERACAO_ORIGINAL_TRANS is not null)) where FMC.EMPRESA = ? and "
            "FMC.REVENDA = ? and FMC.STATUS = 'F' and FMC.DTA_ENTRADA_SAIDA <= ?");
        // The order follows the placeholders: the product in the join first, then company, branch
        // and date in the where clause. The processing time is appended only for an origin search.
        QVariantList parametros = {produto, empresa, revenda, entrada};
        // Only "R" adds the processing-time cut. The first search passes "N" with a null QVariant,
        // which is then never bound.
        if (tipoSql == QLatin1String("R")) {
            sql += QStringLiteral(" and FMC.DTA_PROCESSAMENTO < ?");
            parametros << processamento;
        }
        sql += QStringLiteral(" order by FMC.DTA_ENTRADA_SAIDA DESC, PRD.ORDEM_TRANSACAO DESC");
        // The log line starts with "01 - " for the branch's own search and "02 - " for any other
        // tipoSql. This lets each origin search be told apart in the file.
        if (dm.bPvDebugando) {
            QStringList valores;
            for (const QVariant &v : parametros)
                valores << v.toString();
            GravaLogArquivo(dm.sPvArquivoLog, (tipoSql == QLatin1String("N") ? QStringLiteral("01 - ")
                                                                             : QStringLiteral("02 - ")) +
                                                  sql + QStringLiteral(" [") + valores.join(QStringLiteral("; ")) +
                                                  QLatin1Char(']'));
        }
        auto linhas = ConsultaFiscal(sql, parametros);
        // An in-memory copy: the per-unit values are written on it, never on the invoice rows.
        auto copia = std::make_unique<TClientDataSet>();
        copia->SetData(linhas->Data());
        copia->Open();
        return copia;
    }

    // A transfer is followed back when either of its purchase ST columns is zero. For example,
    // base 100 with value 0 is followed. The transfer's own row is kept only when both are
    // nonzero.
    static bool TransferenciaSemValores(const TClientDataSet &linha)
    {
        return NumeroCampo(linha, QStringLiteral("BASE_ICMS_RET_ULT_COMPRA")) == 0 ||
               NumeroCampo(linha, QStringLiteral("VAL_ICMS_RET_ULT_COMPRA")) == 0;
    }

    // The column may arrive as a QDate or as a QDateTime, depending on the driver. Both give only
    // the calendar date, and the time of day is dropped.
    static QDate DataDe(const TClientDataSet &linha, const QString &campo)
    {
        const QVariant v = linha.FieldByName(campo)->Value();
        return v.metaType().id() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    }

    // Follows the transfer back through the origin branches until a normal entry or a transfer that carries the
    // purchase's values; the last search's rows stand after the fiftieth.
    std::unique_ptr<TClientDataSet> FazRecursividade(int empresa, int revenda, QDate entrada, QVariant processamento)
    {
        // Each assignment frees the previous round's dataset, so only the latest search's rows
        // survive the loop.
        std::unique_ptr<TClientDataSet> linhas;
        for (int rodada = 0; rodada < kMaximoTransferencias; ++rodada) {
            // The origin branch is searched up to the transfer's entry date, and only before the
            // processing time of the exit that sent the goods. So an entry made in the origin
            // after the goods left is never picked.
            linhas = MontaSql(empresa, revenda, QStringLiteral("R"), entrada, processamento);
            // An empty origin search is handed back as is. BuscaUltimaNotaCompra then returns an
            // empty packet, since RecalculaValores leaves an empty set alone.
            if (linhas->IsEmpty())
                return linhas;
            linhas->First();
            // The walk stops at the newest row unless that row is again a transfer lacking either
            // ST value. In that case it moves on to that row's own origin.
            if (TextoCampo(*linhas, QStringLiteral("SUBTIPO_TRANSACAO")) != QLatin1String("T") ||
                !TransferenciaSemValores(*linhas))
                return linhas;
            // The next round's company, branch, entry date and exit processing time all come from
            // the newest row of the current search.
            empresa = linhas->FieldByName(QStringLiteral("EMPRESA_ORIGINAL_TRANS"))->AsInteger();
            revenda = linhas->FieldByName(QStringLiteral("REVENDA_ORIGINAL_TRANS"))->AsInteger();
            entrada = DataDe(*linhas, QStringLiteral("DTA_ENTRADA_SAIDA"));
            processamento = linhas->FieldByName(QStringLiteral("DTA_PROCESSAMENTO_SAIDA"))->Value();
        }
        return linhas;
    }
};

// The newest row's values per unit.
void RecalculaValores(TClientDataSet &linhas)
{
    if (linhas.IsEmpty())
        return;
    linhas.First();
    const double quantidade = NumeroCampo(linhas, QStringLiteral("QUANTIDADE"));
    // A quantity at or below 0.001, including zero or a negative one, leaves the row with its
    // invoice totals unchanged. This also avoids dividing by zero.
    if (quantidade <= 0.001)
        return;
    const auto valor = [&linhas](const char *campo) { return NumeroCampo(linhas, QString::fromLatin1(campo)); };
    // Every value divided here is rounded by Arredonda with -2. For example, a base of 300 over
    // quantity 3 gives 100 per unit.
    const auto unitario = [quantidade](double v) { return Arredonda(-2, v / quantidade); };
    const auto grava = [&linhas](const char *campo, double v) {
        linhas.FieldByName(QString::fromLatin1(campo))->SetValue(v);
    };
    linhas.Edit();
    // When the purchase ST base and value are both set, only they are divided and their rate is
    // kept. Otherwise the line's own retained ST is used with its rate. For example,
    // VAL_ICMS_RETIDO 45 and quantity 3 write 15.
    if (valor("BASE_ICMS_RET_ULT_COMPRA") != 0 && valor("VAL_ICMS_RET_ULT_COMPRA") != 0) {
        grava("BASE_ICMS_RET_ULT_COMPRA", unitario(valor("BASE_ICMS_RET_ULT_COMPRA")));
        grava("VAL_ICMS_RET_ULT_COMPRA", unitario(valor("VAL_ICMS_RET_ULT_COMPRA")));
    } else {
        grava("BASE_ICMS_RET_ULT_COMPRA", unitario(valor("BASE_ICMS_RETIDO")));
        grava("VAL_ICMS_RET_ULT_COMPRA", unitario(valor("VAL_ICMS_RETIDO")));
        grava("ALIQ_ICMS_RET_ULT_COMPRA", valor("ALIQ_ICMS_RETIDO"));
    }
    // This checks three sources in order: the purchase ICMS when its base and value are both set;
    // the AUX_OUTROS columns when the line's own base or value is zero or negative; and otherwise
    // the line's own ICMS. For example, base 1000 and value 180 over quantity 4 write 250 and 45.
    if (valor("BASE_ICMS_ULT_COMPRA") != 0 && valor("VAL_ICMS_ULT_COMPRA") != 0) {
        grava("BASE_ICMS_ULT_COMPRA", unitario(valor("BASE_ICMS_ULT_COMPRA")));
        grava("VAL_ICMS_ULT_COMPRA", unitario(valor("VAL_ICMS_ULT_COMPRA")));
    } else if (valor("BASE_ICMS") <= 0 || valor("VALOR_ICMS") <= 0) {
        grava("BASE_ICMS_ULT_COMPRA", unitario(valor("BASE_ICMS_AUX_OUTROS")));
        grava("VAL_ICMS_ULT_COMPRA", unitario(valor("VALOR_ICMS_AUX_OUTROS")));
        grava("ALIQ_ICMS_ULT_COMPRA", valor("ALIQ_ICMS_AUX_OUTROS"));
    } else {
        grava("BASE_ICMS_ULT_COMPRA", unitario(valor("BASE_ICMS")));
        grava("VAL_ICMS_ULT_COMPRA", unitario(valor("VALOR_ICMS")));
        grava("ALIQ_ICMS_ULT_COMPRA", valor("ALIQ_ICMS"));
    }
    // Posts only to the in-memory copy. Only the first row is changed, and the other rows keep
    // their invoice totals.
    linhas.Post();
}

// Any exception thrown while checking counts as the file being absent. It is used only for the
// debug switch file.
bool ArquivoExiste(const QString &caminho)
{
    try {
        return QFile::exists(caminho);
    } catch (...) {
        return false;
    }
}

} // namespace

// Searches the branch for the newest entry of the product up to the date. If that entry is a
// transfer missing either ST value, it follows the origins through FazRecursividade. It then turns
// the first row into per-unit values and returns the whole packet, or an empty one when nothing
// matched.
TPacoteDados TRegrasGeralServer::BuscaUltimaNotaCompra(TdmGeralServer &dm, int PEmpresa, int PRevenda,
                                                       const QString &PCodigoProduto, const QString &PTipoProduto,
                                                       TDateTime PDataEntSai)
{
    // The debug switch is the presence of DEBUGANDO.TXT in the program folder. It is stored on dm,
    // so that MontaSql logs each query it builds.
    dm.bPvDebugando = ArquivoExiste(PastaPrograma() + QStringLiteral("DEBUGANDO.TXT"));
    // Without a connection module the session is 0, so all such calls share
    // "0_SQL_Recursividade.txt". A session of 4821 gives "4821_SQL_Recursividade.txt".
    const double sessao = dmConexao ? dmConexao->RetornaIDSessaoUsuario() : 0;
    dm.sPvArquivoLog = PastaPrograma() + QString::number(sessao, 'g', 15) + QStringLiteral("_SQL_Recursividade.txt");
    // The log is removed at the start of each debugged call, so it holds only this lookup's
    // queries.
    if (dm.bPvDebugando)
        QFile::remove(dm.sPvArquivoLog);
    TBuscaEntrada busca{dm, PCodigoProduto, PTipoProduto};
    auto linhas = busca.MontaSql(PEmpresa, PRevenda, QStringLiteral("N"), DateOf(PDataEntSai), QVariant());
    if (!linhas->IsEmpty()) {
        linhas->First();
        if (TextoCampo(*linhas, QStringLiteral("SUBTIPO_TRANSACAO")) == QLatin1String("T") &&
            TBuscaEntrada::TransferenciaSemValores(*linhas))
            linhas = busca.FazRecursividade(
                linhas->FieldByName(QStringLiteral("EMPRESA_ORIGINAL_TRANS"))->AsInteger(),
                linhas->FieldByName(QStringLiteral("REVENDA_ORIGINAL_TRANS"))->AsInteger(),
                TBuscaEntrada::DataDe(*linhas, QStringLiteral("DTA_ENTRADA_SAIDA")),
                linhas->FieldByName(QStringLiteral("DTA_PROCESSAMENTO_SAIDA"))->Value());
        // Runs on whichever set came last: the branch's own rows, or the final origin search's
        // rows.
        RecalculaValores(*linhas);
    }
    return linhas->Data();
}

// Returns an empty string unless the tax code's CST is "51" and the parameter's start time has
// passed. It then tries the client-category reference for the company, branch, transaction type
// and UF, and after that the NCM range table.
QString TRegrasGeralServer::RetornaCodBenefFiscalRBC(TdmGeralServer &dm, int pEmpresa, int pRevenda, int pCliente,
                                                     int PCodTributacao, const QString &pTipoTransacao,
                                                     const QString &pUF, const QString &PNCM,
                                                     int PIndicadorPresenca)
{
    auto cst = ConsultaFiscal(QStringLiteral("select CODIGO_CST from GER_CODIGO_TRIBUTACAO where EMPRESA = ? and "
                                             "CODIGO_TRIBUTACAO = ?"),
                              {pEmpresa, PCodTributacao});
    if (TextoCampo(*cst, QStringLiteral("CODIGO_CST")) != QLatin1String("51"))
        return QString();
    // NfeAmbiente 1 reads the parameter named with PROD, and any other value reads the one named
    // with HOM.
    const QString parametro = dm.Aplicacao()->NfeAmbiente() == 1 ? QStringLiteral("NT2019.001_PROD_CBENEFRBC")
                                                                 : QStringLiteral("NT2019.001_HOM_CBENEFRBC");
    auto coringa = ConsultaFiscal(QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = ?"),
                                  {parametro});
    if (coringa->IsEmpty())
        return QString();
    const QString valor = TextoCampo(*coringa, QStringLiteral("VALOR"));
    // An empty VALOR makes the start 0, so any current time passes. A non-empty value outside
    // DataHoraParametro's forms throws EConvertError to the caller.
    const TDateTime inicio = valor.isEmpty() ? 0 : DataHoraParametro(valor);
    // The comparison is strictly later, so a call at exactly the start time still gets no code.
    if (!(ToDateTime(AgoraLocal()) > inicio))
        return QString();

    auto cliente = ConsultaFiscal(QStringLiteral("select UF_ENTREGA, coalesce(CATEGORIA, 0) CATEGORIA from "
                                                 "FAT_CLIENTE where CLIENTE = ?"),
                                  {pCliente});
    QString uf;
    int categoria = 0;
    if (!cliente->IsEmpty()) {
        const QString ufEntrega = TextoCampo(*cliente, QStringLiteral("UF_ENTREGA"));
        // The delivery UF is used only when the presence indicator is neither 0 nor 1 and the
        // client has one. With indicator 4, UF_ENTREGA "SP" and pUF "RJ", the result is "SP". With
        // indicator 1 it is "RJ".
        uf = PIndicadorPresenca != 0 && PIndicadorPresenca != 1 && !ufEntrega.isEmpty() ? ufEntrega : pUF;
        categoria = cliente->FieldByName(QStringLiteral("CATEGORIA"))->AsInteger();
        auto referencia = ConsultaFiscal(
            QStringLiteral("select COD_BENEF_FISCAL_RBC from FAT_REF_CODIGO_FISCAL where EMPRESA = ? and REVENDA = ? "
                           "and CATEGORIA = ? and CODIGO_TRIBUTACAO = ? and TIPO_TRANSACAO = ? and UF = ?"),
            {pEmpresa, pRevenda, categoria, PCodTributacao, pTipoTransacao, uf});
        const QString codigo = TextoCampo(*referencia, QStringLiteral("COD_BENEF_FISCAL_RBC"));
        // A blank code from the category reference falls through to the NCM lookup below.
        if (!codigo.isEmpty())
            return codigo;
    }
    // A blank NCM ends with no code. One that is not a whole number, such as "8708.99", throws
    // EConvertError.
    if (PNCM.trimmed().isEmpty())
        return QString();
    bool ok = false;
    const qlonglong ncm = PNCM.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("NCM inválido: '%1'.").arg(PNCM));
    auto porNcm = ConsultaFiscal(
        QStringLiteral("select COD_BENEF_FISCAL_RBC from FAT_REF_NCM_COD_TRIB where EMPRESA = ? and REVENDA = ? and "
                       "? between NCM_INICIAL and NCM_FINAL and TIPO_TRANSACAO = ? and UF = ? and CATEGORIA = ? and "
                       "COD_TRIBUTACAO_DEST = ?"),
        {pEmpresa, pRevenda, ncm, pTipoTransacao, uf, categoria, PCodTributacao});
    return TextoCampo(*porNcm, QStringLiteral("COD_BENEF_FISCAL_RBC"));
}

bool TRegrasGeralServer::EncerrarOSPorSolicitacaoScania(TdmGeralServer &dm)
{
    TAplicacao *apl = dm.Aplicacao();
    // Only the brand "SCA" reads the parameter; every other brand gets false without a query. A
    // platform Exception while reading also gives false.
    if (apl->Marca() != QLatin1String("SCA"))
        return false;
    try {
        auto cds = ConsultaFiscal(QStringLiteral("select ENCERRAR_OS_POR_SOLICITACAO from OFI_PARAMETRO where "
                                                 "EMPRESA = ? and REVENDA = ?"),
                                  {apl->Empresa(), apl->Revenda()});
        return SimCampo(*cds, QStringLiteral("ENCERRAR_OS_POR_SOLICITACAO"));
    } catch (const Exception &) {
        return false;
    }
}

} // namespace ombrexa
