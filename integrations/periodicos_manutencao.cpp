/*
 * Rebuilds the periodic-revision schedule of the selected vehicles (OFI_FICHA_PERIODICOS) and the
 * revision fields of their vehicle rows. CalculaPeriodicos builds the SQL helper and the
 * selection, then drives one TReconstrucao through its steps in a fixed order. Later steps read
 * what earlier ones wrote: MarcaRealizadas fills the vehicle's last-revision fields that
 * DatasPorMeses and ReiniciaQuilometragem read, and TipoPeriodico reads the final dates. The loops
 * copy a whole list first, then run their single-row updates on a second dataset, so a failing row
 * is reported and skipped. AtualizaTipoRevisaoContatos is a separate pass that links contacts to
 * schedule rows.
 */
#include "integrations/periodicos_manutencao.h"

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "integrations/ciclo_manutencao_sql.h"
#include "platform/core/datetime.h"
#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/sql_dataset.h"
#include "util/datas.h"

#include <QCoreApplication>
#include <QDate>
#include <vector>

namespace ombrexa {

namespace {

// The callback is optional; with a null one the message is dropped. Each caller puts the message
// kind before the #$# separator.
void Avisa(TMessageCallback *cb, const QString &texto)
{
    if (cb)
        cb->Texto(texto);
}

// The rows of a list, read whole before the loop's updates run.
std::vector<QVector<QVariant>> Linhas(TSQLDataSet &ds)
{
    // Each row becomes a vector indexed by select-column position, which is how the loops read
    // l[0], l[1] and so on. An empty result gives an empty vector, so the loop does nothing.
    std::vector<QVector<QVariant>> linhas;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // The vector is sized per row from the dataset's column count, so every position the
        // select lists exists.
        QVector<QVariant> linha(ds.FieldCount());
        for (int i = 0; i < ds.FieldCount(); ++i)
            linha[i] = ds.Fields(i)->Value();
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

// A date column as a date to bind (null stays null), the time of day dropped.
QVariant SoData(const QVariant &valor)
{
    // A value with a time of day keeps only its calendar day, so the realisation and predicted
    // dates bound from an order's emission carry no time.
    return valor.isNull() ? QVariant() : QVariant(valor.toDateTime().date());
}

QVariant Diferenca(const QVariant &a, const QVariant &b)
{
    // Null if either side is null. Otherwise the plain integer difference: an order mileage of
    // 10500 against an item mileage of 10000 gives 500, and 9700 against 10000 gives -300.
    return a.isNull() || b.isNull() ? QVariant() : QVariant(a.toInt() - b.toInt());
}

// A single-row update of a loop: false, the error text kept in the twin, when it fails.
bool ExecutaLinha(TSQLDataSet &ds, const TComandoSQL &c, TdmFuncoesGeraisServer &dm)
{
    // Only Exception is caught here; any other throw leaves the loop and the rebuild.
    try {
        ExecutaComando(ds, c);
        return true;
    } catch (const Exception &e) {
        // The text is kept in the twin so that it is still readable after the loop has moved on to
        // the next row.
        dm.sPvMensagemErro = e.Message();
        return false;
    }
}

// %1 is filled with 'S' or 'N' to pick the revision types whose CONSIDERA_CLASSIFICAO_VEICULO has
// that value.
const QString kClassificacao = QStringLiteral("(select ORS.TIPO_REVISAO_SERVICO from OFI_REVISAO_SERVICO ORS where "
                                              "ORS.CONSIDERA_CLASSIFICAO_VEICULO = '%1')");

// Runs the steps of one rebuild; the single-row updates go through their own dataset.
class TReconstrucao {
public:
    // The references to sql and sel are kept, so the caller's objects must outlive the rebuild;
    // CalculaPeriodicos holds both as locals for the whole run.
    TReconstrucao(TdmFuncoesGeraisServer &dm, TSQLConnection *conexao, TMessageCallback *cb,
                  const TCicloManutencaoSQL &sql, const TSelecaoCiclo &sel)
        : m_dm(dm), m_cb(cb), m_sql(sql), m_sel(sel)
    {
        // Both datasets use one connection. m_ds serves the set statements and the lists, and
        // m_dml serves the per-row updates.
        m_ds.SetSQLConnection(conexao);
        m_dml.SetSQLConnection(conexao);
    }

    void Quilometragem(const QString &chassi, int km);
    void Limpa(bool recalcularRealizados);
    void Insere();
    void AjustaQuilometragem();
    void MarcaRealizadas();
    void DatasPorMeses();
    void ReiniciaQuilometragem();
    void DatasPorQuilometragem();
    void TipoPeriodico();

private:
    // Per-row updates report failure through their return value, while Executa and Abre let the
    // database error raise.
    bool Linha(const TComandoSQL &c) { return ExecutaLinha(m_dml, c, m_dm); }
    void Executa(const TComandoSQL &c) { ExecutaComando(m_ds, c); }
    // Abre reuses m_ds, so opening a second command replaces the first result. That is why the
    // lists are copied through Linhas and why a parameter is read before the next Abre.
    TSQLDataSet &Abre(const TComandoSQL &c) { return AbreComando(m_ds, c); }
    QString DoVeiculo(const QString &expressao, const QString &condicao = QString()) const;
    // Writes the mileage of each listed row (chassis, revision type, mileage); a failure names the chassis and,
    // after the label, the column given.
    void GravaQuilometragens(const TComandoSQL &lista, const QString &falha, const QString &rotulo, int coluna);

    TdmFuncoesGeraisServer &m_dm;
    TMessageCallback *m_cb;
    const TCicloManutencaoSQL &m_sql;
    const TSelecaoCiclo &m_sel;
    TSQLDataSet m_ds;
    TSQLDataSet m_dml;
};

// A value of the schedule row's vehicle (B), as a sub-select.
QString TReconstrucao::DoVeiculo(const QString &expressao, const QString &condicao) const
{
    // The sub-select is correlated to the outer update's schedule row. For example,
    // DoVeiculo("B.X", " and C") gives "(select B.X from OFI_FICHA_SEGUIMENTO B where B.CHASSI =
    // OFI_FICHA_PERIODICOS.CHASSI and C)". When the condition fails it yields null.
    return QStringLiteral("(select %1 from OFI_FICHA_SEGUIMENTO B where B.CHASSI = OFI_FICHA_PERIODICOS.CHASSI%2)")
        .arg(expressao, condicao);
}

// Stores the new current mileage, the recomputed average and the database time of the change, but
// only when the mileage differs from the stored one.
void TReconstrucao::Quilometragem(const QString &chassi, int km)
{
    TAplicacao *apl = m_dm.Aplicacao();
    TSQLDataSet &par = Abre({QStringLiteral("select USAR_DTAENTREGA_CICLODEVIDA from OFI_PARAMETRO where EMPRESA = ? "
                                            "and REVENDA = ?"),
                             {apl->Empresa(), apl->Revenda()}});
    // The parameter is read before the next Abre replaces m_ds. A missing parameter row counts as
    // not by delivery.
    const bool porEntrega = !par.IsEmpty() && par.Fields(0)->AsString().trimmed() == QLatin1String("S");

    TSQLDataSet &ficha = Abre({QStringLiteral("select KM_ATUAL, DTA_ENTREGA, DTA_PRIMEIRA_VENDA, DTA_VENDA from "
                                              "OFI_FICHA_SEGUIMENTO where CHASSI = ?"),
                               {chassi}});
    // A vehicle with no row counts as mileage 0. Its update then matches nothing.
    const int atual = ficha.IsEmpty() ? 0 : ficha.FieldByName(QStringLiteral("KM_ATUAL"))->AsInteger();
    if (km == atual)
        return;
    // A reference of 0 reaches CalculaKmMedia when every candidate date is null.
    TDateTime referencia = 0;
    if (!ficha.IsEmpty()) {
        // The first non-null date wins. DTA_ENTREGA is skipped unless the parameter is 'S'. For
        // example, with the parameter off, a null first-sale date and a set sale date, DTA_VENDA
        // is used.
        for (const char *coluna : {"DTA_ENTREGA", "DTA_PRIMEIRA_VENDA", "DTA_VENDA"}) {
            TField *f = ficha.FieldByName(QLatin1String(coluna));
            if (f->IsNull() || (!porEntrega && qstrcmp(coluna, "DTA_ENTREGA") == 0))
                continue;
            referencia = ToDateTime(f->AsDateTime());
            break;
        }
    }
    const int media = m_dm.CalculaKmMedia(km, referencia);
    // The time comes from the database server, not the local clock.
    const TDateTime momento = DataHoraDeTexto(dmGeralServer->DataHoraBD(true, true));
    Executa({QStringLiteral("update OFI_FICHA_SEGUIMENTO set KM_MEDIA = ?, KM_ATUAL = ?, DTA_ATUALIZACAO_KM = ? where "
                            "CHASSI = ?"),
             {media, km, FromDateTime(momento), chassi}});
}

void TReconstrucao::Limpa(bool recalcularRealizados)
{
    // Removes the pending rows of TIPO_LCTO 'A' (the kind Insere writes) that have no contact yet;
    // Insere recreates them with current values. Rows with a contact and rows of other origins
    // stay.
    Executa(TComandoSQL{QStringLiteral("delete from OFI_FICHA_PERIODICOS where STATUS = 'P' and CONTATO is null and "
                                       "TIPO_LCTO = 'A' and "),
                        {}}
            << m_sel.NaAgenda());

    // Any status and any origin: a revision type that left the cycle has no place on the schedule.
    Executa(TComandoSQL{QStringLiteral("delete from OFI_FICHA_PERIODICOS where "), {}}
            << m_sel.NaAgenda()
            << QStringLiteral(" and not exists (select 1") + m_sql.DeItens() +
                   QStringLiteral(" and FICHA.CHASSI = OFI_FICHA_PERIODICOS.CHASSI and ITENS.TIPO_REVISAO_SERVICO = "
                                  "OFI_FICHA_PERIODICOS.TIPO_REVISAO)"));

    // Without recalculation, realised rows and the vehicle's last-revision fields stay as they
    // are. MarcaRealizadas then skips the types already realised.
    if (!recalcularRealizados)
        return;
    Executa(TComandoSQL{QStringLiteral("delete from OFI_FICHA_PERIODICOS where STATUS = 'R' and TIPO_LCTO = 'A' and "),
                        {}}
            << m_sel.NaAgenda());
    // The fields are cleared so that MarcaRealizadas' forward-only update, which needs a null or
    // smaller month count, can set them again from scratch.
    Executa(TComandoSQL{QStringLiteral("update OFI_FICHA_SEGUIMENTO set DTA_ULTIMA_REVISAO = null, DIF_KM_REVISAO = "
                                       "null, QTD_MESES_ULTIMA_REVISAO = null where "),
                        {}}
            << m_sel.NaFicha());
}

// Adds one pending row for each cycle item of each selected vehicle that has no row of that
// revision type yet. Its predicted date is the sale date plus the item's months.
void TReconstrucao::Insere()
{
    TComandoSQL c{QStringLiteral("insert into OFI_FICHA_PERIODICOS (CHASSI, KILOMETRAGEM, QTD_MESES, STATUS, "
                                 "TIPO_REVISAO, DTA_PREVISTA, TIPO_LCTO) select FICHA.CHASSI, ITENS.KM, ITENS.QTD_MESES, "
                                 "'P', ITENS.TIPO_REVISAO_SERVICO, ") +
                      m_sql.SomaMeses(QStringLiteral("ITENS.QTD_MESES"), m_sql.DataVenda(QStringLiteral("FICHA"))) +
                      QStringLiteral(", 'A'") + m_sql.DeItens() +
                      QStringLiteral(" and ITENS.TIPO_REVISAO_SERVICO not in (select PER.TIPO_REVISAO from "
                                     "OFI_FICHA_PERIODICOS PER where PER.CHASSI = FICHA.CHASSI)"),
                  {}};
    // Unlike the other set statements, a failure here is reported and the rebuild goes on with the
    // following steps.
    try {
        Executa(c << m_sel.Filtros());
    } catch (const Exception &e) {
        Avisa(m_cb, QString::fromUtf8("mtError#$#Erro ao gravar o Serviço Periódico\r\nErro ocorrido: \r\n") +
                        e.Message());
    }
}

void TReconstrucao::GravaQuilometragens(const TComandoSQL &lista, const QString &falha, const QString &rotulo,
                                        int coluna)
{
    // Each listed row carries chassis, revision type and mileage in columns 0 to 2. coluna picks
    // which one the failure message shows: 2 for the mileage, 1 for the type.
    for (const auto &l : Linhas(Abre(lista))) {
        if (!Linha({QStringLiteral("update OFI_FICHA_PERIODICOS set KILOMETRAGEM = ? where CHASSI = ? and "
                                   "TIPO_REVISAO = ?"),
                    {l[2], l[0], l[1]}}))
            Avisa(m_cb, QStringLiteral("mtError#$#") + falha + QStringLiteral("\r- CHASSI: ") + l[0].toString() +
                            QStringLiteral("\r") + rotulo + l[coluna].toString());
    }
}

// Only pending rows are brought to the item's current mileage; realised rows keep the mileage they
// had.
void TReconstrucao::AjustaQuilometragem()
{
    TComandoSQL c{QStringLiteral("select FICHA.CHASSI, ITENS.TIPO_REVISAO_SERVICO, ITENS.KM") +
                      m_sql.DeItens(QStringLiteral(", OFI_FICHA_PERIODICOS PER")) +
                      QStringLiteral(" and PER.CHASSI = FICHA.CHASSI and PER.TIPO_REVISAO = ITENS.TIPO_REVISAO_SERVICO "
                                     "and PER.STATUS = 'P' and PER.KILOMETRAGEM <> ITENS.KM"),
                  {}};
    GravaQuilometragens(c << m_sel.Filtros(), QString::fromUtf8("Erro na atualização de tipo de revisão."),
                        QStringLiteral("- KM: "), 2);
}

void TReconstrucao::MarcaRealizadas()
{
    // Lists the contacts of each vehicle whose workshop order has a service with SITUACAO 'N'
    // whose labour is the item's. Types that already have a realised row of TIPO_LCTO 'A' are left
    // out.
    TComandoSQL c{QStringLiteral("select CC.EMPRESA, CC.REVENDA, CC.CONTATO, ITENS.TIPO_REVISAO_SERVICO, CC.CHASSI, "
                                 "OSS.DTA_EMISSAO, OSS.KILOMETRAGEM KM_REVISAO, ITENS.QTD_MESES, ITENS.KM, "
                                 "TAB.REVISAO_RESETA_DATA") +
                      m_sql.DeItens(QStringLiteral(", OFI_CICLO_TAB_PERIODICOS TAB, CAC_CONTATO CC, "
                                                   "OFI_ORDEM_SERVICO OSS")) +
                      QStringLiteral(
                          " and TAB.ID = OCMA.ID_PERIODICO and CC.CHASSI = FICHA.CHASSI and OSS.EMPRESA = CC.EMPRESA "
                          "and OSS.REVENDA = CC.REVENDA and OSS.CONTATO = CC.CONTATO and CC.TIPO_REVISAO_SERVICO = "
                          "ITENS.TIPO_REVISAO_SERVICO and ITENS.MAODEOBRA in (select OS.MAODEOBRA from OFI_SERVICO_OS "
                          "OFO, OFI_SERVICO OS where OFO.EMPRESA = OSS.EMPRESA and OFO.REVENDA = OSS.REVENDA and "
                          "OFO.CONTATO = OSS.CONTATO and OFO.NRO_OS = OSS.NRO_OS and OS.EMPRESA = OFO.EMPRESA and "
                          "OS.SERVICO = OFO.SERVICO and OFO.SITUACAO = 'N') and not exists (select 1 from "
                          "OFI_FICHA_PERIODICOS PER where PER.CHASSI = FICHA.CHASSI and PER.TIPO_REVISAO = "
                          "ITENS.TIPO_REVISAO_SERVICO and PER.TIPO_LCTO = 'A' and PER.STATUS = 'R')"),
                  {}};
    // The exclusion is checked once, when the list is read. A vehicle with several matching
    // contacts or orders therefore gives several rows for one type, and each one updates the same
    // schedule row in turn.
    for (const auto &l : Linhas(Abre(c << m_sel.Filtros()))) {
        const QVariant &empresa = l[0], &revenda = l[1], &contato = l[2], &tipo = l[3], &chassi = l[4];
        const QVariant emissao = SoData(l[5]);
        const QVariant &kmRevisao = l[6], &meses = l[7], &kmItem = l[8];
        // REVISAO_RESETA_DATA 'S' on the vehicle's table makes the order restart the cycle from
        // its own date and mileage.
        const bool reinicia = l[9].toString().trimmed() == QLatin1String("S");

        TComandoSQL linha{QStringLiteral("update OFI_FICHA_PERIODICOS set STATUS = 'R', EMPRESA_CONTATO = ?, "
                                         "REVENDA_CONTATO = ?, CONTATO = ?"),
                          {empresa, revenda, contato}};
        // The placeholders are appended in the same order as the values, so the SET list and the
        // bound list must grow together.
        if (reinicia) {
            linha.texto += QStringLiteral(", DTA_PREVISTA = ?, KILOMETRAGEM = ?");
            linha.valores << emissao << kmRevisao;
        }
        linha.texto += QStringLiteral(", DTA_REALIZACAO = ?, TIPO_LCTO = 'A' where CHASSI = ? and TIPO_REVISAO = ?");
        linha.valores << emissao << chassi << tipo;
        if (!Linha(linha))
            Avisa(m_cb, QString::fromUtf8("mtError#$#Erro na atualização de contato.\r- CHASSI: ") +
                            chassi.toString() + QStringLiteral("\r- TIPO REVISAO: ") + tipo.toString());
        // Without a restart, the vehicle's last-revision fields are not touched.
        if (!reinicia)
            continue;
        // The last revision only moves forward in the cycle.
        if (!Linha({QStringLiteral("update OFI_FICHA_SEGUIMENTO set DIF_KM_REVISAO = ?, DTA_ULTIMA_REVISAO = ?, "
                                   "QTD_MESES_ULTIMA_REVISAO = ? where CHASSI = ? and ((QTD_MESES_ULTIMA_REVISAO < ?) "
                                   "or (QTD_MESES_ULTIMA_REVISAO is null))"),
                    {Diferenca(kmRevisao, kmItem), emissao, meses, chassi, meses}}))
            Avisa(m_cb, QString::fromUtf8("mtError#$#Erro na atualização da km da última revisão: \r- CHASSI: ") +
                            chassi.toString());
    }
}

void TReconstrucao::DatasPorMeses()
{
    const QString venda = m_sql.DataVenda(QStringLiteral("B"));
    // When the vehicle has no sale date, the sub-select yields null. The comparison is then
    // unknown, so rows that already have a date keep it.
    const QString comVenda = QStringLiteral(" and ") + venda + QStringLiteral(" is not null");

    // Classification revisions count from the last realised revision that restarted the cycle.
    const QString desdeRevisao =
        m_sql.SomaMeses(QStringLiteral("OFI_FICHA_PERIODICOS.QTD_MESES - coalesce(B.QTD_MESES_ULTIMA_REVISAO,0)"),
                        QStringLiteral("coalesce(B.DTA_ULTIMA_REVISAO, ") + venda + QLatin1Char(')'));
    Executa(TComandoSQL{QStringLiteral("update OFI_FICHA_PERIODICOS set DTA_PREVISTA = ") +
                            DoVeiculo(desdeRevisao, comVenda) +
                            QStringLiteral(" where STATUS = 'P' and TIPO_REVISAO in ") + kClassificacao.arg('S') +
                            QStringLiteral(" and (DTA_PREVISTA is null or DTA_PREVISTA <> ") +
                            DoVeiculo(QStringLiteral("case when OFI_FICHA_PERIODICOS.QTD_MESES > "
                                                     "coalesce(B.QTD_MESES_ULTIMA_REVISAO,0) then ") +
                                          desdeRevisao + QStringLiteral(" end"),
                                      comVenda) +
                            QStringLiteral(") and "),
                        {}}
            << m_sel.NaAgenda());

    // Types that ignore classification always count from the sale date, whatever revisions were
    // realised.
    const QString desdeVenda = m_sql.SomaMeses(QStringLiteral("OFI_FICHA_PERIODICOS.QTD_MESES"), venda);
    Executa(TComandoSQL{QStringLiteral("update OFI_FICHA_PERIODICOS set DTA_PREVISTA = ") +
                            DoVeiculo(desdeVenda, comVenda) +
                            QStringLiteral(" where STATUS = 'P' and TIPO_REVISAO in ") + kClassificacao.arg('N') +
                            QStringLiteral(" and (DTA_PREVISTA is null or DTA_PREVISTA <> ") +
                            DoVeiculo(desdeVenda, comVenda) + QStringLiteral(") and "),
                        {}}
            << m_sel.NaAgenda());
}

void TReconstrucao::ReiniciaQuilometragem()
{
    // Moves a pending row's mileage by the offset of the restarting revision. For example, an item
    // of 20000 with DIF_KM_REVISAO 500 becomes 20500, and an item of 10000 with -300 becomes 9700.
    // Sums of 0 or less, and rows already at the sum, are skipped.
    TComandoSQL c{QStringLiteral("select FICHA.CHASSI, ITENS.TIPO_REVISAO_SERVICO, ITENS.KM + FICHA.DIF_KM_REVISAO "
                                 "NOVA_KM") +
                      m_sql.DeItens(QStringLiteral(", OFI_CICLO_TAB_PERIODICOS TAB, OFI_FICHA_PERIODICOS PER, "
                                                   "OFI_REVISAO_SERVICO ORS")) +
                      QStringLiteral(
                          " and TAB.ID = OCMA.ID_PERIODICO and PER.CHASSI = FICHA.CHASSI and PER.TIPO_REVISAO = "
                          "ITENS.TIPO_REVISAO_SERVICO and PER.STATUS = 'P' and ORS.TIPO_REVISAO_SERVICO = "
                          "ITENS.TIPO_REVISAO_SERVICO and ORS.CONSIDERA_CLASSIFICAO_VEICULO = 'S' and "
                          "TAB.REVISAO_RESETA_DATA = 'S' and FICHA.DIF_KM_REVISAO is not null and "
                          "FICHA.QTD_MESES_ULTIMA_REVISAO < PER.QTD_MESES and (ITENS.KM + FICHA.DIF_KM_REVISAO) <> "
                          "PER.KILOMETRAGEM and (ITENS.KM + FICHA.DIF_KM_REVISAO) > 0"),
                  {}};
    // This reads DIF_KM_REVISAO, which MarcaRealizadas writes, so it must run after it.
    GravaQuilometragens(c << m_sel.Filtros(), QString::fromUtf8("Erro na atualização de quilometragem."),
                        QStringLiteral("- TIPO REVISAO: "), 1);
}

void TReconstrucao::DatasPorQuilometragem()
{
    // A row moves to its mileage date only when that is not later than its current date; without a usable
    // average there is no mileage date and the month dates stay.
    const QString porKm = DoVeiculo(m_sql.DataQuilometragem(true));
    // When the mileage date is null, the far fallback date makes the >= test false for any
    // realistic date, so the row keeps its date. Realised rows of TIPO_LCTO 'M' are never moved.
    Executa(TComandoSQL{QStringLiteral("update OFI_FICHA_PERIODICOS set DTA_PREVISTA = ") + porKm +
                            QStringLiteral(" where TIPO_REVISAO in ") + kClassificacao.arg('S') +
                            QStringLiteral(" and not ((TIPO_LCTO = 'M') and (STATUS = 'R')) and DTA_PREVISTA >= "
                                           "coalesce(") +
                            porKm + QStringLiteral(", ") + DataPSql(m_sql.Banco(), ToDateTime(QDate(2099, 1, 1))) +
                            QStringLiteral(") and DTA_PREVISTA <> ") + porKm + QStringLiteral(" and "),
                        {}}
            << m_sel.NaAgenda());

    // Items with no month count have no month-based date, so they take the mileage date built with
    // false in place of true.
    const QString semMeses = DoVeiculo(m_sql.DataQuilometragem(false));
    Executa(TComandoSQL{QStringLiteral("update OFI_FICHA_PERIODICOS set DTA_PREVISTA = ") + semMeses +
                            QStringLiteral(" where QTD_MESES is null and STATUS = 'P' and (DTA_PREVISTA is null or "
                                           "DTA_PREVISTA <> ") +
                            semMeses + QStringLiteral(") and "),
                        {}}
            << m_sel.NaAgenda());
}

void TReconstrucao::TipoPeriodico()
{
    // This is the month-based date of each row, measured from the last revision or the sale date.
    // It is the same rule DatasPorMeses applies.
    const QString dataMeses = m_sql.SomaMeses(
        QStringLiteral("A.QTD_MESES - coalesce(OFI_FICHA_SEGUIMENTO.QTD_MESES_ULTIMA_REVISAO,0)"),
        QStringLiteral("coalesce(OFI_FICHA_SEGUIMENTO.DTA_ULTIMA_REVISAO, ") +
            m_sql.DataVenda(QStringLiteral("OFI_FICHA_SEGUIMENTO")) + QLatin1Char(')'));
    // 'T' last, so a vehicle with rows of both kinds ends as 'T'.
    for (const auto &[tipo, comparacao] : {std::pair{'K', "<"}, std::pair{'T', ">="}}) {
        // 'K' marks a vehicle with a pending classification row due before its month date, and 'T'
        // one with a row due on or after it. Rows already holding the type are not rewritten.
        Executa(TComandoSQL{QStringLiteral("update OFI_FICHA_SEGUIMENTO set TIPO_PERIODICO = '%1' where "
                                           "(TIPO_PERIODICO is null or TIPO_PERIODICO <> '%1') and exists (select 1 "
                                           "from OFI_FICHA_PERIODICOS A, OFI_REVISAO_SERVICO ORS where A.CHASSI = "
                                           "OFI_FICHA_SEGUIMENTO.CHASSI and A.STATUS = 'P' and "
                                           "ORS.TIPO_REVISAO_SERVICO = A.TIPO_REVISAO and "
                                           "ORS.CONSIDERA_CLASSIFICAO_VEICULO = 'S' and A.DTA_PREVISTA %2 %3) and ")
                                .arg(QString(QLatin1Char(tipo)), QLatin1String(comparacao), dataMeses),
                            {}}
                << m_sel.NaFicha());
    }
}

} // namespace

void TPeriodicosManutencao::CalculaPeriodicos(const QString &pChassi, int pKM_Atual, TMessageCallback *cbPfMensagem,
                                              const QString &pMarca, const QString &pFamilia, const QString &pModelo,
                                              const QString &pCodigoTabelaPeriodico, bool pRecalcularRealizados)
{
    // Lets the event loop run before the long sequence of statements.
    QCoreApplication::processEvents();
    const std::optional<int> tabela = CodigoTabelaPeriodico(pCodigoTabelaPeriodico);
    const TCicloManutencaoSQL sql(m_dm.Aplicacao()->BancoDados());
    const TSelecaoCiclo sel(sql, pChassi, pMarca, pFamilia, pModelo, tabela);
    TReconstrucao r(m_dm, m_dm.Conexao(), cbPfMensagem, sql, sel);

    // A mileage of 0 or less skips the mileage update, and the cycle is rebuilt on the stored
    // mileage.
    if (pKM_Atual > 0)
        r.Quilometragem(pChassi, pKM_Atual);
    r.Limpa(pRecalcularRealizados);
    r.Insere();
    r.AjustaQuilometragem();
    r.MarcaRealizadas();
    // The month dates must exist before DatasPorQuilometragem, which only moves a date earlier
    // than the one in place.
    r.DatasPorMeses();
    r.ReiniciaQuilometragem();
    r.DatasPorQuilometragem();
    r.TipoPeriodico();
    // Only a whole-fleet run reports success; a single-chassis run stays silent.
    if (pChassi.isEmpty())
        Avisa(cbPfMensagem, QString::fromUtf8("mtInformation#$#Atualização Efetuada com Sucesso."));
}

void TPeriodicosManutencao::AtualizaTipoRevisaoContatos(TSQLConnection *Conexao, const QString &pCodigoTabelaPeriodico,
                                                        TMessageCallback *cbPfMensagem)
{
    const std::optional<int> tabela = CodigoTabelaPeriodico(pCodigoTabelaPeriodico);
    // Without a table code, the statement below would have nothing to bind, so the call raises
    // before any query.
    if (!tabela)
        throw Exception(QString::fromUtf8("Código de tabela de periódicos inválido: '%1'.").arg(pCodigoTabelaPeriodico));
    const TCicloManutencaoSQL sql(m_dm.Aplicacao()->BancoDados());
    TSQLDataSet ds;
    ds.SetSQLConnection(Conexao);
    // The item's mileage goes with the row so that a failure names it.
    const TComandoSQL lista{
        QStringLiteral("select OFO.EMPRESA, OFO.REVENDA, OFO.CONTATO, ITENS.TIPO_REVISAO_SERVICO, FICHA.CHASSI, "
                       "ITENS.KM") +
            sql.DeItens(QStringLiteral(", OFI_SERVICO_OS OFO, OFI_SERVICO OSS, CAC_CONTATO CC")) +
            QStringLiteral(" and CC.CHASSI = FICHA.CHASSI and CC.EMPRESA = OFO.EMPRESA and CC.REVENDA = OFO.REVENDA "
                           "and CC.CONTATO = OFO.CONTATO and OFO.EMPRESA = OSS.EMPRESA and OFO.SERVICO = OSS.SERVICO "
                           "and OSS.MAODEOBRA = ITENS.MAODEOBRA and exists (select 1 from ") +
            TCicloManutencaoSQL::Tabelas() + QStringLiteral(" where ") + sql.Condicao(QStringLiteral("FICHA")) +
            QStringLiteral(" and OCMA.ID_PERIODICO = ?)"),
        {*tabela}};
    // The rows are copied and the dataset closed, so the same dataset can run the per-row updates.
    const auto linhas = Linhas(AbreComando(ds, lista));
    ds.Close();

    const auto linha = [&](const TComandoSQL &c) { return ExecutaLinha(ds, c, m_dm); };
    // The two updates of a row are independent. A failed contact update does not stop the schedule
    // update, and both report the same chassis and item mileage.
    for (const auto &l : linhas) {
        const QString falha = QString::fromUtf8("mtError#$#Erro na atualização de contato.\r- CHASSI: ") +
                              l[4].toString() + QStringLiteral("\r- KM: ") + l[5].toString();
        if (!linha({QStringLiteral("update CAC_CONTATO set TIPO_REVISAO_SERVICO = ? where EMPRESA = ? and REVENDA = ? "
                                   "and CONTATO = ?"),
                    {l[3], l[0], l[1], l[2]}}))
            Avisa(cbPfMensagem, falha);
        if (!linha({QStringLiteral("update OFI_FICHA_PERIODICOS set EMPRESA_CONTATO = ?, REVENDA_CONTATO = ?, "
                                   "CONTATO = ? where CHASSI = ? and TIPO_REVISAO = ?"),
                    {l[0], l[1], l[2], l[4], l[3]}}))
            Avisa(cbPfMensagem, falha);
    }
}

} // namespace ombrexa
