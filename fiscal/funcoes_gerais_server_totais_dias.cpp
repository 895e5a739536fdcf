// Invoice re-totalling, the next business day, the branch's business switches and the small look-ups of the
// business server module.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "fiscal/apoio_consultas.h"
#include "fiscal/envio_sms_dll.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/datas.h"
#include "util/numeros.h"

#include <QDate>

namespace ombrexa {

namespace {

// Returns the named column's value from the packet's first row, matching the column name without
// regard to case; the caller must make sure there is a row, and a name absent from the packet's
// columns raises EDatabaseError.
QVariant ValorDoPacote(const TPacoteDados &pacote, const QString &campo)
{
    for (int i = 0; i < pacote.campos.size(); ++i)
        if (pacote.campos[i].nome.compare(campo, Qt::CaseInsensitive) == 0)
            return pacote.linhas.first().value(i);
    throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(campo));
}

// Saturday is recognised by comparing the weekday name that NomeDiaSemana returns for the date
// with the text "Sábado".
bool EhSabado(const QDate &dia)
{
    return NomeDiaSemana(1, ToDateTime(dia)) == QStringLiteral("Sábado");
}

// Calendar types "1" and "2" are the half-day types; both count as half days here.
bool EhMeioExpediente(const QString &tipo)
{
    return tipo == QLatin1String("1") || tipo == QLatin1String("2");
}

// Reads a date column whether the driver delivers it as a date or as a date-time, keeping only the
// date part.
QDate DiaDoCampo(const TClientDataSet &cds, const QString &campo)
{
    const QVariant v = cds.FieldByName(campo)->Value();
    return v.metaType().id() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
}

// Past the last calendar row there is no day to answer: a date made up here would be taken for a business day.
[[noreturn]] void CalendarioEsgotado(int empresa, int revenda, const QDate &referencia)
{
    throw Exception(QStringLiteral("O calendário da empresa %1, revenda %2 não tem dias úteis suficientes após %3. "
                                   "Cadastrar em Configuração > Cadastros > Calendário.")
                        .arg(empresa)
                        .arg(revenda)
                        .arg(referencia.toString(QStringLiteral("dd/MM/yyyy"))));
}

// Calendar-day mode: the answer is the first working calendar day strictly after referencia plus
// n-1 days. For example, referencia the 10th and n 3 give a target of the 12th, so the 13th or a
// later working day is returned. Types 'N', '1' and '2' count as working days in the query; half
// days and Saturdays are then filtered by the two switches.
QDate DiaCorrido(int empresa, int revenda, int n, const QDate &referencia, bool sabado, bool meioExpediente)
{
    const QDate alvo = referencia.addDays(n - 1);
    // The earliest working day as a sub-select rather than a row limit, whose syntax differs on every engine.
    auto cds = ConsultaFiscal(QStringLiteral("select DTA_CALENDARIO, TIPO_DA_DATA from GER_CALENDARIO where EMPRESA = ? "
                                             "and REVENDA = ? and DTA_CALENDARIO = (select min(GC.DTA_CALENDARIO) from "
                                             "GER_CALENDARIO GC where GC.EMPRESA = ? and GC.REVENDA = ? and "
                                             "GC.DTA_CALENDARIO > ? and GC.TIPO_DA_DATA in ('N', '1', '2'))"),
                              {empresa, revenda, empresa, revenda, alvo});
    // An empty result means the calendar holds no working day after the target.
    if (cds->IsEmpty())
        CalendarioEsgotado(empresa, revenda, alvo);
    QDate dia = DiaDoCampo(*cds, QStringLiteral("DTA_CALENDARIO"));
    // A half day that is not a Saturday, when half days are not wanted, restarts the search with
    // that day as the new reference and the same n.
    if (!meioExpediente && EhMeioExpediente(TextoCampo(*cds, QStringLiteral("TIPO_DA_DATA"))) && !EhSabado(dia))
        dia = DiaCorrido(empresa, revenda, n, dia, sabado, meioExpediente);
    // A Saturday, when Saturdays are not wanted, also restarts the search from that day; this
    // check runs on the result of the half-day retry as well.
    if (!sabado && EhSabado(dia))
        dia = DiaCorrido(empresa, revenda, n, dia, sabado, meioExpediente);
    return dia;
}

// Worked-day mode: walks every calendar row after referencia in date order and returns the n-th
// one that counts. Type 'N' always counts, a half-day type only when meioExpediente is set, and a
// Saturday of any type when sabado is set. With n 2 and rows 11th 'N', 12th '1', 13th 'N' and half
// days off, the 11th and 13th count, so the 13th is returned.
QDate DiaTrabalhado(int empresa, int revenda, int n, const QDate &referencia, bool sabado, bool meioExpediente)
{
    auto cds = ConsultaFiscal(QStringLiteral("select DTA_CALENDARIO, TIPO_DA_DATA from GER_CALENDARIO where "
                                             "EMPRESA = ? and REVENDA = ? and DTA_CALENDARIO > ? order by "
                                             "DTA_CALENDARIO"),
                              {empresa, revenda, referencia});
    if (cds->IsEmpty())
        CalendarioEsgotado(empresa, revenda, referencia);
    cds->First();
    QDate dia = DiaDoCampo(*cds, QStringLiteral("DTA_CALENDARIO"));
    // With n below 1 the first calendar row after referencia is returned, whatever its type.
    if (n < 1)
        return dia;
    int contados = 0;
    for (; !cds->Eof(); cds->Next()) {
        const QDate atual = DiaDoCampo(*cds, QStringLiteral("DTA_CALENDARIO"));
        const QString tipo = TextoCampo(*cds, QStringLiteral("TIPO_DA_DATA"));
        const bool conta = tipo == QLatin1String("N") || (EhMeioExpediente(tipo) && meioExpediente) ||
                           (EhSabado(atual) && sabado);
        if (!conta)
            continue;
        dia = atual;
        if (++contados == n)
            return dia;
    }
    // Reached only when the calendar ends before n counted days are found.
    CalendarioEsgotado(empresa, revenda, referencia);
}

// One query serves both UtilizaCardex and UtilizaPagarme, so the two read the same six columns.
std::unique_ptr<TClientDataSet> CardexDaRevenda(int empresa, int revenda)
{
    return ConsultaFiscal(QStringLiteral("select USA_CARDEX, USR_CARDEX, PWD_CARDEX, URL_CREDENCIAL_CARDEX, "
                                         "URL_ENVIO_PAGTO_CARDEX, URL_BUSCA_PAGTO_CARDEX from GER_REVENDA where "
                                         "EMPRESA = ? and REVENDA = ?"),
                          {empresa, revenda});
}

// True only when USA_CARDEX is set and all five user, password and URL columns are non-empty; one
// empty column is enough to answer false.
bool CardexCompleto(const TClientDataSet &cds)
{
    if (!SimCampo(cds, QStringLiteral("USA_CARDEX")))
        return false;
    for (const char *campo : {"USR_CARDEX", "PWD_CARDEX", "URL_CREDENCIAL_CARDEX", "URL_ENVIO_PAGTO_CARDEX",
                              "URL_BUSCA_PAGTO_CARDEX"})
        if (TextoCampo(cds, QString::fromLatin1(campo)).isEmpty())
            return false;
    return true;
}

// A switch column of a parameter table, read for the company and branch.
bool ChaveParametro(const QString &tabela, const QString &coluna, int empresa, int revenda)
{
    // The table and column names are placed into the statement text; only the company and branch
    // are bound.
    auto cds = ConsultaFiscal(QStringLiteral("select %1 from %2 where EMPRESA = ? and REVENDA = ?").arg(coluna, tabela),
                              {empresa, revenda});
    // What SimCampo gives for the column decides the answer.
    return SimCampo(*cds, coluna);
}

} // namespace

// Recomputes the invoice header's totals as the sums of its item rows and writes them back to
// FAT_MOVIMENTO_CAPA. An empty packet changes nothing.
void TRegrasFuncoesGeraisServer::TotalizaNF(TdmFuncoesGeraisServer & /*dm*/, const TPacoteDados &cdsPCapa)
{
    if (cdsPCapa.linhas.isEmpty())
        return;
    // The packet's counter is not read (the screens' packets need not carry one): the invoice re-totalled is the one
    // of counter 0, the counter of an invoice in its first issue.
    QVariantList chave;
    for (const char *campo : {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO"})
        chave << ValorDoPacote(cdsPCapa, QString::fromLatin1(campo));
    // The sixth key value is the CONTADOR 0 that the filter below binds.
    chave << 0;
    // The same filter and the same six key values pick both the item rows that are summed and the
    // header row that is updated.
    static const QString filtro = QStringLiteral(
        " where EMPRESA = ? and REVENDA = ? and NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = ? and "
        "TIPO_TRANSACAO = ? and CONTADOR = ?");
    // coalesce turns null item values into 0, so a null never empties a sum.
    auto somas = ConsultaFiscal(
        QStringLiteral("select sum(coalesce(VAL_TOTAL_REAL_ITEM, 0)) TOTAL, sum(coalesce(VAL_IPI, 0)) IPI, "
                       "sum(coalesce(BASE_ICMS, 0)) BASE_ICMS, sum(coalesce(VAL_ICMS, 0)) ICMS, "
                       "sum(coalesce(VAL_BASE_ICM_RETIDO, 0)) BASE_RETIDO, sum(coalesce(VAL_ICMS_RETIDO, 0)) RETIDO "
                       "from FAT_MOVIMENTO_ITEM") +
            filtro,
        chave);
    const double ipi = NumeroCampo(*somas, QStringLiteral("IPI"));
    // The sums go as numbers, not as text in the process's number format, so 1234.5 is stored as 1234.5.
    QVariantList valores = {NumeroCampo(*somas, QStringLiteral("TOTAL")), NumeroCampo(*somas, QStringLiteral("BASE_ICMS")),
                            NumeroCampo(*somas, QStringLiteral("ICMS")),
                            NumeroCampo(*somas, QStringLiteral("BASE_RETIDO")),
                            NumeroCampo(*somas, QStringLiteral("RETIDO")), ipi,
                            ipi <= 0.001 ? QStringLiteral("N") : QStringLiteral("S")};
    // The seven new values are bound first, then the six key values in the filter's order.
    ExecutaFiscal(QStringLiteral("update FAT_MOVIMENTO_CAPA set TOT_MERCADORIA = ?, VAL_BASE_ICMS = ?, VAL_ICMS = ?, "
                                 "VAL_BASE_ICM_RETIDO = ?, VAL_ICMS_RETIDO = ?, TOT_IPI = ?, CALCULAR_IPI = ?") +
                      filtro,
                  valores + chave);
}

// Parses the reference text into a date, picks calendar-day or worked-day counting, and returns
// the found day as date-time text; either mode raises when the calendar runs out.
QString TRegrasFuncoesGeraisServer::ProximoDiaUtil(TdmFuncoesGeraisServer & /*dm*/, int iLcEmpresa, int iLcRevenda,
                                                   int iLcQtdDias, const QString &pParamDataReferencia,
                                                   bool bLcParamConsiderarSabado,
                                                   bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos)
{
    const QDate referencia = DateOf(DataHoraDeTexto(pParamDataReferencia));
    const QDate dia = bLcDiasCorridos ? DiaCorrido(iLcEmpresa, iLcRevenda, iLcQtdDias, referencia,
                                                   bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente)
                                      : DiaTrabalhado(iLcEmpresa, iLcRevenda, iLcQtdDias, referencia,
                                                      bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente);
    return TextoDataHora(ToDateTime(dia));
}

// Answers true for every company; neither argument is read.
bool TRegrasFuncoesGeraisServer::UtilizaDataLake(TdmFuncoesGeraisServer & /*dm*/, int /*PEmpresa*/)
{
    return true;
}

bool TRegrasFuncoesGeraisServer::UtilizaCardex(TdmFuncoesGeraisServer & /*dm*/, int PEmpresa, int PRevenda)
{
    return CardexCompleto(*CardexDaRevenda(PEmpresa, PRevenda));
}

// True when Cardex is switched on and a user is filled in but some other credential or URL is
// empty. Because a complete setting makes this false, this and UtilizaCardex are never both true
// for the same row.
bool TRegrasFuncoesGeraisServer::UtilizaPagarme(TdmFuncoesGeraisServer & /*dm*/, int PEmpresa, int PRevenda)
{
    auto cds = CardexDaRevenda(PEmpresa, PRevenda);
    return !CardexCompleto(*cds) && SimCampo(*cds, QStringLiteral("USA_CARDEX")) &&
           !TextoCampo(*cds, QStringLiteral("USR_CARDEX")).isEmpty();
}

bool TRegrasFuncoesGeraisServer::UtilizaWebVeiculos(TdmFuncoesGeraisServer & /*dm*/, int PEmpresa, int PRevenda)
{
    return ChaveParametro(QStringLiteral("VEI_PARAMETRO"), QStringLiteral("UTILIZA_WEBMOTORS"), PEmpresa, PRevenda);
}

bool TRegrasFuncoesGeraisServer::UsaPrecoMarkUp(TdmFuncoesGeraisServer & /*dm*/, int PEmpresa, int PRevenda)
{
    return ChaveParametro(QStringLiteral("PEC_PARAMETRO"), QStringLiteral("USA_PRECO_MARKUP"), PEmpresa, PRevenda);
}

bool TRegrasFuncoesGeraisServer::UsaSMS(TdmFuncoesGeraisServer & /*dm*/, int PEmpresa, int PRevenda)
{
    return ChaveParametro(QStringLiteral("CAC_PARAMETRO"), QStringLiteral("ENVIAR_MENSAGEM_SMS"), PEmpresa,
                          PRevenda);
}

// Reads the additional invoice data of a contact for the given origin into the two output
// arguments.
void TRegrasFuncoesGeraisServer::RetornaIndicadorPresencaConsumidorFinal(TdmFuncoesGeraisServer & /*dm*/,
                                                                         int PEmpresa, int PRevenda, int PContato,
                                                                         const QString &POrigem,
                                                                         int &PIndicadorPresenca,
                                                                         bool &PConsumidorFinal)
{
    auto cds = ConsultaFiscal(QStringLiteral("select CONSUMIDOR_FINAL, INDICADOR_PRESENCA from FAT_DADO_ADICIONAL "
                                             "where EMPRESA = ? and REVENDA = ? and CONTATO = ? and ORIGEM = ?"),
                              {PEmpresa, PRevenda, PContato, POrigem});
    // Without a row the contact is taken as a final consumer with presence indicator 0.
    if (cds->IsEmpty()) {
        PConsumidorFinal = true;
        PIndicadorPresenca = 0;
        return;
    }
    PConsumidorFinal = SimCampo(*cds, QStringLiteral("CONSUMIDOR_FINAL"));
    PIndicadorPresenca = cds->FieldByName(QStringLiteral("INDICADOR_PRESENCA"))->AsInteger();
}

// Returns the CFOP's INDTOT, with 1 both when there is no row and when the column is null.
int TRegrasFuncoesGeraisServer::RetornaIndTotCFOP(TdmFuncoesGeraisServer & /*dm*/, int pEmpresa, int pRevenda,
                                                  int pCFOP)
{
    auto cds = ConsultaFiscal(QStringLiteral("select coalesce(INDTOT, 1) INDTOT from FAT_CODFISCAL_OPERACAO where "
                                             "EMPRESA = ? and REVENDA = ? and CODFISCAL_OPERACAO = ?"),
                              {pEmpresa, pRevenda, pCFOP});
    return cds->IsEmpty() ? 1 : cds->FieldByName(QStringLiteral("INDTOT"))->AsInteger();
}

// The client and branch tables are read together with no join between them, so the single row
// pairs the client's columns with the branch's UF.
QString TRegrasFuncoesGeraisServer::RetornaUFCliente(TdmFuncoesGeraisServer & /*dm*/, int Empresa, int Revenda,
                                                     int Cliente)
{
    auto cds = ConsultaFiscal(QStringLiteral("select FC.UF_ENTREGA, FC.UF_COBRANCA, FC.ENDERECO_MALA, GR.UF from "
                                             "FAT_CLIENTE FC, GER_REVENDA GR where FC.CLIENTE = ? and GR.EMPRESA = ? "
                                             "and GR.REVENDA = ?"),
                              {Cliente, Empresa, Revenda});
    if (cds->IsEmpty())
        return QString();
    const int mala = cds->FieldByName(QStringLiteral("ENDERECO_MALA"))->AsInteger();
    const QString ufRevenda = TextoCampo(*cds, QStringLiteral("UF"));
    // ENDERECO_MALA 1 picks the delivery UF and 2 the billing UF; any other value uses the
    // branch's UF.
    QString uf = mala == 1 ? TextoCampo(*cds, QStringLiteral("UF_ENTREGA"))
                 : mala == 2 ? TextoCampo(*cds, QStringLiteral("UF_COBRANCA"))
                             : ufRevenda;
    // An empty chosen UF also falls back to the branch's UF; with no row at all the answer is
    // empty.
    return uf.isEmpty() ? ufRevenda : uf;
}

QString TRegrasFuncoesGeraisServer::EnviaSMS(TdmFuncoesGeraisServer &dm, int iPfEmpresa, int iPfRevenda,
                                             int iPfContato, const QString &sPfProvedor,
                                             TMessageCallback *cbPfMensagem)
{
    // The DLL's copy of the application data and connection is refreshed first, so the send below
    // works with the current session.
    DLL_AtualizaTAplicacaoFuncoesGerais01(DadosAplicacaoDLL(dm.Aplicacao()), dm.Conexao(), SessaoAtualDLL());
    return ChamaEnvioSMSDLL(iPfEmpresa, iPfRevenda, iPfContato, sPfProvedor, cbPfMensagem, SessaoAtualDLL());
}

int TRegrasFuncoesGeraisServer::CalculaKmMedia(TdmFuncoesGeraisServer &dm, double pKm, TDateTime pDataVenda)
{
    // Without a sale date the whole mileage counts as one month's (a later date of 0 gives zero days).
    const TDateTime processamento = pDataVenda <= 0 ? 0 : dm.Aplicacao()->DataProcessamento();
    // The monthly average is cut to an int by the cast, not rounded: 1499.9 gives 1499.
    return static_cast<int>(CalculaMediaMensal(pKm, processamento, pDataVenda));
}

} // namespace ombrexa
