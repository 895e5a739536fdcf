// Weighted moving averages of the unit ICMS, ICMS-ST, ICMS-ST base and FCP-ST that entered stock, per item and day,
// recomputed for whole months from the period's closed invoices, with three semicolon-separated logs of every step.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "fiscal/apoio_consultas.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "platform/core/exception.h"
#include "platform/core/padrao_numerico.h"
#include "platform/db/client_dataset.h"
#include "util/cp1252.h"
#include "util/numeros.h"

#include <QDate>
#include <QFile>
#include <array>
#include <memory>

namespace ombrexa {

namespace {

// The four averages in the order the table and the logs name them: own ICMS, ICMS-ST, ICMS-ST base, FCP-ST.
enum { kICMS, kST, kBaseST, kFCP };
using TMedias = std::array<double, 4>;
// Column names shared by the work dataset and EFD_MEDIA_MOVEL_PONDERADA, in enum order, so
// kCamposMedia[i] always pairs with kValoresNota[i].
const std::array<QString, 4> kCamposMedia = {
    QStringLiteral("VL_UNIT_ICMS_OP_ESTOQUE"), QStringLiteral("VL_UNIT_ICMS_ST_ESTOQUE"),
    QStringLiteral("VL_BASE_ICMS_ST_ESTOQUE"), QStringLiteral("VL_UNIT_FCP_ICMS_ST_ESTOQUE")};
// Per-unit value columns that kColunasMovimento returns, in the same enum order as kCamposMedia,
// so one index walks an average and the invoice value that feeds it.
const std::array<QString, 4> kValoresNota = {QStringLiteral("VALOR_ICMS"), QStringLiteral("VAL_ICMS_ST"),
                                              QStringLiteral("BASE_ICMS_ST"), QStringLiteral("VAL_FCP_ST")};

double MediaPonderada(double media, double peso, double valor, double pesoNovo)
{
    if (peso + pesoNovo == 0)
        return 0;
    return Arredonda(-2, (peso * media + pesoNovo * valor) / (peso + pesoNovo));
}

// Numbers of the logs: two decimals in the process's number format.
QString NumeroLog(double valor)
{
    // Any '.' left by the pattern becomes ',', so a value of 3.5 is written as "3,50".
    return AplicaPadraoNumerico(valor, QStringLiteral("0.00")).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Numbers of the history: the general text of up to 15 significant digits.
QString NumeroGeral(double valor)
{
    // Precision 'g' drops trailing zeros, so 2.5 gives "2,5" and 10 gives "10". Very large or
    // small values switch to exponent form.
    return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The day is turned into a date-time and formatted by TextoDataHora, so every log shows dates in
// that one text form.
QString DataLog(const QDate &dia)
{
    return TextoDataHora(ToDateTime(dia));
}

// Accepts a field that holds either a QDate or a QDateTime and keeps only the date part. A value
// that converts to neither yields an invalid QDate.
QDate DiaDoCampo(const TDataSet &ds, const QString &campo)
{
    const QVariant v = ds.FieldByName(campo)->Value();
    return v.metaType().id() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
}

// Writer of one CP1252 log file whose lines end in CRLF and whose fields are joined by ';'. Before
// Abre succeeds, Linha and Fecha do nothing. Fields are not escaped, so callers wrap free text
// such as the history in double quotes.
class TLogCsv {
public:
    // Truncates any file already at the path, then writes the header as the first line. A failure
    // to open raises EInOutError, and no header is written.
    void Abre(const QString &caminho, const QString &cabecalho)
    {
        m_arquivo = std::make_unique<QFile>(caminho);
        if (!m_arquivo->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EInOutError(QStringLiteral("Não foi possível criar o arquivo de log %1: %2")
                                  .arg(caminho, m_arquivo->errorString()));
        // The header already holds its own semicolons, so it is passed as a single field and the
        // join adds nothing.
        Linha({cabecalho});
    }
    void Linha(const QStringList &campos)
    {
        // QFile::write returns -1 on error; that case raises EInOutError with the file name.
        if (m_arquivo && m_arquivo->write(CodificaCp1252(campos.join(QLatin1Char(';')) + QStringLiteral("\r\n"))) < 0)
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo de log %1: %2")
                                  .arg(m_arquivo->fileName(), m_arquivo->errorString()));
    }
    // Only closes the file and keeps the QFile. Executa calls this on both the normal path and the
    // exception path.
    void Fecha()
    {
        if (m_arquivo)
            m_arquivo->close();
    }

private:
    // Null until Abre runs; Linha and Fecha check it for that reason.
    std::unique_ptr<QFile> m_arquivo;
};

// Shared select, grouped per item, transaction order, day, note and original operation. Each tax
// value is a total divided by the group's quantity: for ST, the first positive source among
// retained, to-collect and last-purchase. The ST base uses the base that belongs to the same
// source. Own ICMS takes the first non-zero source. For example, 10 units with a retained ST of 50
// give VAL_ICMS_ST 5. When no source qualifies, the case yields null. The two '?' of the PEI join
// (year, month) must be the first two parameters. Callers append a where clause and then
// kSemDevolucoesDoDia, which closes the query with the group by.
const QString kColunasMovimento = QStringLiteral(
    "select FMI.EMPRESA, FMI.REVENDA, FMI.ITEM_ESTOQUE, FMI.ORDEM_TRANSACAO, max(FMC.TIPO_TRANSACAO) TIPO_TRANSACAO, "
    "TT.TIPO, TT.SUBTIPO_TRANSACAO, FMC.NUMERO_NOTA_FISCAL, FMC.DTA_ENTRADA_SAIDA, PIE.ITEM_ESTOQUE_PUB, "
    "FMC.FATOPERACAO_ORIGINAL, sum(FMI.QUANTIDADE) QUANTIDADE, "
    "case when sum(coalesce(FMI.VAL_ICMS_RETIDO, 0)) > 0 then sum(FMI.VAL_ICMS_RETIDO) "
    "when sum(coalesce(FMI.VALOR_ICMSRET_ARECOLHER, 0)) > 0 then sum(FMI.VALOR_ICMSRET_ARECOLHER) "
    "when sum(coalesce(FMI.VAL_ICMS_RET_ULT_COMPRA, 0)) > 0 then sum(FMI.VAL_ICMS_RET_ULT_COMPRA) end / "
    "sum(FMI.QUANTIDADE) VAL_ICMS_ST, "
    "case when sum(coalesce(FMI.VAL_ICMS_RETIDO, 0)) > 0 then sum(coalesce(FMI.VAL_BASE_ICM_RETIDO, 0)) "
    "when sum(coalesce(FMI.VALOR_ICMSRET_ARECOLHER, 0)) > 0 then sum(coalesce(FMI.BASE_ICMSRET_ARECOLHER, 0)) "
    "when sum(coalesce(FMI.VAL_ICMS_RET_ULT_COMPRA, 0)) > 0 then sum(coalesce(FMI.BASE_ICMS_RET_ULT_COMPRA, 0)) end / "
    "sum(FMI.QUANTIDADE) BASE_ICMS_ST, "
    "sum(FMI.VAL_FCP_ST) / sum(FMI.QUANTIDADE) VAL_FCP_ST, "
    "case when sum(coalesce(FMI.VAL_ICMS, 0)) <> 0 then sum(FMI.VAL_ICMS) "
    "when sum(coalesce(FMI.VALOR_ICMS_AUX_OUTROS, 0)) <> 0 then sum(FMI.VALOR_ICMS_AUX_OUTROS) "
    "when sum(coalesce(FMI.VAL_ICMS_ULT_COMPRA, 0)) <> 0 then sum(FMI.VAL_ICMS_ULT_COMPRA) end / "
    "sum(FMI.QUANTIDADE) VALOR_ICMS, PEI.QTD_CONTABIL "
    "from FAT_MOVIMENTO_CAPA FMC inner join FAT_MOVIMENTO_ITEM FMI on FMI.EMPRESA = FMC.EMPRESA and FMI.REVENDA = "
    "FMC.REVENDA and FMI.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and FMI.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and "
    "FMI.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL and FMI.CONTADOR = FMC.CONTADOR "
    "inner join FAT_TIPO_TRANSACAO TT on TT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO "
    "inner join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = FMI.EMPRESA and PIE.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE "
    "left outer join PEC_ESTOQUEINICIAL PEI on PEI.EMPRESA = FMI.EMPRESA and PEI.REVENDA = FMI.REVENDA and "
    "PEI.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE and PEI.ANO = ? and PEI.MES = ? ");

// A purchase returned whole on the day it was bought, and that return, are left out.
const QString kSemDevolucoesDoDia = QStringLiteral(
    " and FMI.QUANTIDADE > 0 and not exists (select 1 from FAT_MOVIMENTO_CAPA DEV inner join FAT_MOVIMENTO_ITEM DEVI "
    "on DEVI.EMPRESA = DEV.EMPRESA and DEVI.REVENDA = DEV.REVENDA and DEVI.TIPO_TRANSACAO = DEV.TIPO_TRANSACAO and "
    "DEVI.NUMERO_NOTA_FISCAL = DEV.NUMERO_NOTA_FISCAL and DEVI.SERIE_NOTA_FISCAL = DEV.SERIE_NOTA_FISCAL and "
    "DEVI.CONTADOR = DEV.CONTADOR where DEV.STATUS = 'F' and DEV.DTA_ENTRADA_SAIDA = FMC.DTA_ENTRADA_SAIDA and "
    "DEV.FATOPERACAO_ORIGINAL = FMC.FATOPERACAO and DEVI.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE and DEVI.QUANTIDADE = "
    "FMI.QUANTIDADE) and not exists (select 1 from FAT_MOVIMENTO_CAPA ORI inner join FAT_MOVIMENTO_ITEM ORII on "
    "ORII.EMPRESA = ORI.EMPRESA and ORII.REVENDA = ORI.REVENDA and ORII.TIPO_TRANSACAO = ORI.TIPO_TRANSACAO and "
    "ORII.NUMERO_NOTA_FISCAL = ORI.NUMERO_NOTA_FISCAL and ORII.SERIE_NOTA_FISCAL = ORI.SERIE_NOTA_FISCAL and "
    "ORII.CONTADOR = ORI.CONTADOR where ORI.STATUS = 'F' and ORI.DTA_ENTRADA_SAIDA = FMC.DTA_ENTRADA_SAIDA and "
    "ORI.FATOPERACAO = FMC.FATOPERACAO_ORIGINAL and ORII.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE and ORII.QUANTIDADE = "
    "FMI.QUANTIDADE) group by FMI.EMPRESA, FMI.REVENDA, FMI.ITEM_ESTOQUE, FMI.ORDEM_TRANSACAO, "
    "FMC.DTA_ENTRADA_SAIDA, TT.TIPO, TT.SUBTIPO_TRANSACAO, FMC.NUMERO_NOTA_FISCAL, PIE.ITEM_ESTOQUE_PUB, "
    "PEI.QTD_CONTABIL, FMC.FATOPERACAO_ORIGINAL");

// Recomputes one run: builds per item and day rows in the work dataset from the period's movement,
// then replaces the stored rows of the period with them. Executa is its only entry point.
class TMediaMovel {
public:
    // Holds the dataset by reference, so the caller's dataset must outlive the object. A non-empty
    // label selects walk mode. An empty folder turns all logging off.
    TMediaMovel(TClientDataSet &trabalho, int empresa, int revenda, int item, const QDate &primeiro,
                const QDate &ultimo, const QString &rotulo, const QString &pasta)
        : m_trabalho(trabalho), m_empresa(empresa), m_revenda(revenda), m_item(item), m_primeiro(primeiro),
          m_ultimo(ultimo), m_rotulo(rotulo), m_pasta(pasta)
    {
    }

    // Order of work: reset the work dataset, open the logs, then delete, recompute and insert
    // inside one transaction. Every log is closed before the method returns or rethrows.
    void Executa()
    {
        PreparaTrabalho();
        const bool registra = !m_pasta.isEmpty();
        if (registra)
            AbreLogs();
        // When the caller already has a transaction open, this run joins it and never commits or
        // rolls it back. Only a transaction started here is ended here.
        const bool transacaoPropria = !dmConexao->EmTransacao();
        if (transacaoPropria && !dmConexao->IniciaTransacao())
            throw EDatabaseError(dmConexao->GetMensagemErro());
        // The delete runs first so the inserts of GravaMedias do not collide with rows of an
        // earlier run for the same days.
        try {
            ApagaPeriodo();
            PercorreMovimento();
            GravaMedias();
            if (transacaoPropria && !dmConexao->ComitaTransacao())
                throw EDatabaseError(dmConexao->GetMensagemErro());
        } catch (...) {
            // The averages stored before stay whole: later periods start from them.
            if (transacaoPropria && dmConexao->EmTransacao())
                dmConexao->RollbackTransacao();
            // Closing before the rethrow keeps the lines already written in the files.
            FechaLogs();
            throw;
        }
        FechaLogs();
    }

private:
    // A non-empty label means the opening averages come from walking past purchases instead of
    // from the last stored row.
    bool ModoPercurso() const { return !m_rotulo.isEmpty(); }

    // Closes and redefines the work dataset, so rows left from an earlier run are discarded.
    void PreparaTrabalho()
    {
        m_trabalho.Close();
        m_trabalho.DefineCampos({{QStringLiteral("EMPRESA"), TFieldType::ftInteger},
                                 {QStringLiteral("REVENDA"), TFieldType::ftInteger},
                                 {QStringLiteral("ITEM_ESTOQUE"), TFieldType::ftInteger},
                                 {QStringLiteral("ITEM_ESTOQUE_PUB"), TFieldType::ftString, 40},
                                 {QStringLiteral("DTA_OPERACAO"), TFieldType::ftDate},
                                 {kCamposMedia[kICMS], TFieldType::ftFloat},
                                 {kCamposMedia[kST], TFieldType::ftFloat},
                                 {kCamposMedia[kFCP], TFieldType::ftFloat},
                                 {QStringLiteral("HISTORICO"), TFieldType::ftString, 400},
                                 {QStringLiteral("QUANTIDADE"), TFieldType::ftFloat},
                                 {kCamposMedia[kBaseST], TFieldType::ftFloat}});
        // The index on the key lets AplicaLinha find the row of an item and day with Locate.
        m_trabalho.CreateDataSet();
        m_trabalho.AddIndex(QStringLiteral("IDX_TIPO"), QStringLiteral("EMPRESA;REVENDA;ITEM_ESTOQUE;DTA_OPERACAO"),
                            false);
        // The active key order makes GravaMedias visit each item's days in date order, so the walk
        // row dated the day before the period comes first.
        m_trabalho.SetIndexFieldNames(QStringLiteral("EMPRESA;REVENDA;ITEM_ESTOQUE;DTA_OPERACAO"));
        m_trabalho.Open();
    }

    // File names end in company and dealer joined with no separator. For example, company 1 and
    // dealer 23 give "Log_MediaMovelPonderada123.csv". The folder is prefixed with no separator as
    // well, so it has to carry its own trailing slash.
    void AbreLogs()
    {
        const QString sufixo = QString::number(m_empresa) + QString::number(m_revenda) + QStringLiteral(".csv");
        m_logPrincipal.Abre(m_pasta + QStringLiteral("Log_MediaMovelPonderada") + sufixo,
                            QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Saldo;Vlr. Unit. ICMS "
                                           "OP;Vlr. Unit. ICMS ST;Vlr. Base Unit ICMS ST;Vlr. Unit FCP;NFs"));
        m_logNota.Abre(m_pasta + QStringLiteral("Log_MediaMovelPonderada_PorNota") + sufixo,
                       QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;Entrada/Saída;"
                                      "Quantidade Saldo;Méd.ICMS;Méd.ICMS ST;Méd.Base ICMS ST;Méd.FCP;ICMS NF;ICMS ST "
                                      "NF;Base ICMS ST NF;FCP NF;NFs"));
        m_logInicial.Abre(m_pasta + QStringLiteral("Log_MediaMovelPonderada_SaldoInic") + sufixo,
                          QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;Entrada/Saída;"
                                         "Quantidade Saldo;ICMS;ICMS ST;Base ICMS ST;FCP;NFs"));
        // Set only after all three files opened; from here on every step writes its log lines.
        m_registra = true;
    }

    void FechaLogs()
    {
        m_logPrincipal.Fecha();
        m_logNota.Fecha();
        m_logInicial.Fecha();
    }

    // Removes the stored averages from the first to the last day of the period, for every item or
    // for the single item asked for.
    void ApagaPeriodo()
    {
        QString sql = QStringLiteral("delete from EFD_MEDIA_MOVEL_PONDERADA where EMPRESA = ? and REVENDA = ? and "
                                     "DTA_OPERACAO between ? and ?");
        // The walk mode stores its opening rows on the day before the period.
        QVariantList parametros = {m_empresa, m_revenda, ModoPercurso() ? m_primeiro.addDays(-1) : m_primeiro,
                                   m_ultimo};
        // An item below 1 means all items.
        if (m_item >= 1) {
            sql += QStringLiteral(" and ITEM_ESTOQUE = ?");
            parametros << m_item;
        }
        ExecutaFiscal(sql, parametros);
    }

    // Entries of subtypes T, A, N and D plus every exit, in the period. Rows are ordered by item
    // first, so each item's rows are contiguous, as PercorreMovimento needs.
    std::unique_ptr<TClientDataSet> Movimento()
    {
        QString sql = kColunasMovimento +
                      QStringLiteral("where ((TT.TIPO = 'E' and TT.SUBTIPO_TRANSACAO in ('T', 'A', 'N', 'D')) or "
                                     "TT.TIPO = 'S') and FMC.EMPRESA = ? and FMC.REVENDA = ? and FMC.STATUS = 'F' and "
                                     "FMC.DTA_ENTRADA_SAIDA between ? and ?");
        // Placeholder order: year and month for the opening-balance join, then company, dealer,
        // period bounds, and the optional item.
        QVariantList parametros = {m_primeiro.year(), m_primeiro.month(), m_empresa, m_revenda, m_primeiro, m_ultimo};
        if (m_item >= 1) {
            sql += QStringLiteral(" and FMI.ITEM_ESTOQUE = ?");
            parametros << m_item;
        }
        sql += kSemDevolucoesDoDia +
               QStringLiteral(" order by FMI.ITEM_ESTOQUE, FMI.ORDEM_TRANSACAO, FMC.DTA_ENTRADA_SAIDA, TT.TIPO, "
                              "TT.SUBTIPO_TRANSACAO, FMC.NUMERO_NOTA_FISCAL, FMC.FATOPERACAO_ORIGINAL");
        return ConsultaFiscal(sql, parametros);
    }

    // The purchases before the period, newest first, for the walk of the opening balance.
    std::unique_ptr<TClientDataSet> ComprasAnteriores(int item)
    {
        // Unlike the period query, entries of subtype "A" are left out. The order runs by
        // transaction order, then day, descending, so the newest purchase comes first.
        const QString sql =
            kColunasMovimento +
            QStringLiteral("where TT.TIPO = 'E' and TT.SUBTIPO_TRANSACAO in ('T', 'N', 'D') and FMC.EMPRESA = ? and "
                           "FMC.REVENDA = ? and FMC.STATUS = 'F' and FMC.DTA_ENTRADA_SAIDA < ? and "
                           "FMI.ITEM_ESTOQUE = ?") +
            kSemDevolucoesDoDia +
            QStringLiteral(" order by FMI.ITEM_ESTOQUE, FMI.ORDEM_TRANSACAO desc, FMC.DTA_ENTRADA_SAIDA desc, TT.TIPO "
                           "desc, TT.SUBTIPO_TRANSACAO desc, FMC.NUMERO_NOTA_FISCAL desc, FMC.FATOPERACAO_ORIGINAL "
                           "desc");
        // The first day of the period is the exclusive upper bound: only purchases dated strictly
        // before it count.
        return ConsultaFiscal(sql, {m_primeiro.year(), m_primeiro.month(), m_empresa, m_revenda, m_primeiro, item});
    }

    // An item with no row in the period gets no new row, so after the delete nothing is stored for
    // it in the period.
    void PercorreMovimento()
    {
        auto linhas = Movimento();
        bool primeiro = true;
        int itemAnterior = 0;
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            const int item = linhas->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
            // The flag is needed because itemAnterior starts at 0, which could equal a real item
            // number.
            if (primeiro || item != itemAnterior)
                IniciaItem(*linhas, item);
            primeiro = false;
            itemAnterior = item;
            AplicaLinha(*linhas, item);
        }
    }

    // Starts the item from its accounting opening quantity, which the grouped query repeats on
    // every row of the item. The saldo and averages are zeroed first, so a non-positive quantity
    // leaves the item starting empty with zero averages.
    void IniciaItem(const TClientDataSet &linha, int item)
    {
        m_saldo = 0;
        m_medias = {0, 0, 0, 0};
        const double contabil = NumeroCampo(linha, QStringLiteral("QTD_CONTABIL"));
        const QString publico = TextoCampo(linha, QStringLiteral("ITEM_ESTOQUE_PUB"));
        // This line has only the opening quantity after the key columns, fewer than the header
        // names.
        if (m_registra)
            m_logPrincipal.Linha({QString::number(m_empresa), QString::number(m_revenda), DataLog(m_primeiro), publico,
                                  QString::number(item) + QStringLiteral(" SALDO INICIAL = "), NumeroLog(contabil)});
        if (contabil <= 0)
            return;
        m_saldo = contabil;
        if (ModoPercurso())
            PercorreSaldoInicial(item, publico);
        else
            LeMediasGravadas(item);
    }

    // Takes the newest stored row dated before the period as the opening averages. The dataset
    // sits on its first record, which is that newest row because of the descending order.
    void LeMediasGravadas(int item)
    {
        auto cds = ConsultaFiscal(QStringLiteral("select VL_UNIT_ICMS_OP_ESTOQUE, VL_UNIT_ICMS_ST_ESTOQUE, "
                                                 "VL_BASE_ICMS_ST_ESTOQUE, VL_UNIT_FCP_ICMS_ST_ESTOQUE from "
                                                 "EFD_MEDIA_MOVEL_PONDERADA where ITEM_ESTOQUE = ? and EMPRESA = ? and "
                                                 "REVENDA = ? and DTA_OPERACAO < ? order by DTA_OPERACAO desc"),
                                  {item, m_empresa, m_revenda, m_primeiro});
        for (int i = 0; i < 4; ++i)
            m_medias[static_cast<size_t>(i)] = NumeroCampo(*cds, kCamposMedia[static_cast<size_t>(i)]);
    }

    // Covers the opening quantity with the newest purchases back in time, each contributing at
    // most what is still missing. For example, for a saldo of 15, purchases of 10 at ICMS 2 and
    // then 10 at ICMS 1 give 2 after the first; the second contributes 5, giving (10·2 + 5·1) / 15
    // = 1.67, and the loop stops. If the purchases run out first, the averages cover only what was
    // found.
    void PercorreSaldoInicial(int item, const QString &publico)
    {
        auto compras = ComprasAnteriores(item);
        double coberto = 0;
        double falta = m_saldo;
        QString notas;
        for (compras->First(); !compras->Eof() && falta > 0; compras->Next()) {
            const double quantidade = NumeroCampo(*compras, QStringLiteral("QUANTIDADE"));
            const double parcela = quantidade >= falta ? falta : quantidade;
            for (size_t i = 0; i < 4; ++i)
                m_medias[i] = MediaPonderada(m_medias[i], coberto, NumeroCampo(*compras, kValoresNota[i]), parcela);
            coberto += quantidade;
            falta -= parcela;
            notas += QStringLiteral(" NF:") + TextoCampo(*compras, QStringLiteral("NUMERO_NOTA_FISCAL")) +
                     QLatin1Char('=') + NumeroGeral(parcela);
            if (m_registra)
                m_logInicial.Linha({QString::number(m_empresa), QString::number(m_revenda),
                                    DataLog(DiaDoCampo(*compras, QStringLiteral("DTA_ENTRADA_SAIDA"))), publico,
                                    QString::number(item), NumeroLog(quantidade),
                                    TextoCampo(*compras, QStringLiteral("TIPO")), NumeroLog(parcela),
                                    NumeroLog(NumeroCampo(*compras, kValoresNota[kICMS])),
                                    NumeroLog(NumeroCampo(*compras, kValoresNota[kST])),
                                    NumeroLog(NumeroCampo(*compras, kValoresNota[kBaseST])),
                                    NumeroLog(NumeroCampo(*compras, kValoresNota[kFCP])),
                                    QLatin1Char('"') + notas + QLatin1Char('"')});
        }
        // Adds the opening row dated the day before the period, the date ApagaPeriodo deletes from
        // in walk mode. The history is cut to the field's 400 characters.
        m_trabalho.Append();
        PreencheChave(item, publico, m_primeiro.addDays(-1));
        m_trabalho.FieldByName(QStringLiteral("QUANTIDADE"))->SetValue(m_saldo);
        for (size_t i = 0; i < 4; ++i)
            m_trabalho.FieldByName(kCamposMedia[i])->SetValue(m_medias[i]);
        m_trabalho.FieldByName(QStringLiteral("HISTORICO"))
            ->SetValue((m_rotulo + QStringLiteral(" (") + NumeroGeral(m_saldo) + notas + QLatin1Char(')')).left(400));
        // Logged before Post while the new row is current, with type "I" and no source row, so the
        // invoice value columns stay empty.
        LogNota(m_saldo, QStringLiteral("I"), nullptr);
        m_trabalho.Post();
    }

    // Key fields plus the public item code; the caller must already have the row in Append state.
    void PreencheChave(int item, const QString &publico, const QDate &dia)
    {
        m_trabalho.FieldByName(QStringLiteral("EMPRESA"))->SetValue(m_empresa);
        m_trabalho.FieldByName(QStringLiteral("REVENDA"))->SetValue(m_revenda);
        m_trabalho.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->SetValue(item);
        m_trabalho.FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->SetValue(publico);
        m_trabalho.FieldByName(QStringLiteral("DTA_OPERACAO"))->SetValue(dia);
    }

    double Trabalho(const QString &campo) const { return m_trabalho.FieldByName(campo)->AsFloat(); }
    void DefineTrabalho(const QString &campo, double valor) { m_trabalho.FieldByName(campo)->SetValue(valor); }

    // One work row per item and day: further notes of the same day are found by Locate and edited
    // into that row. The row ends up holding the saldo and averages after the day's last note.
    // Exits carry the current averages forward and lower the saldo. Entries with a positive
    // quantity raise it and may recompute the averages.
    void AplicaLinha(const TClientDataSet &linha, int item)
    {
        const QDate dia = DiaDoCampo(linha, QStringLiteral("DTA_ENTRADA_SAIDA"));
        if (m_trabalho.Locate(QStringLiteral("EMPRESA;REVENDA;ITEM_ESTOQUE;DTA_OPERACAO"),
                              {m_empresa, m_revenda, item, dia})) {
            m_trabalho.Edit();
        } else {
            m_trabalho.Append();
            PreencheChave(item, TextoCampo(linha, QStringLiteral("ITEM_ESTOQUE_PUB")), dia);
        }
        const double quantidade = NumeroCampo(linha, QStringLiteral("QUANTIDADE"));
        const QString tipo = TextoCampo(linha, QStringLiteral("TIPO"));
        QString sinal;
        // The saldo can become negative here; nothing stops an exit larger than the stock.
        if (tipo == QLatin1String("S")) {
            for (size_t i = 0; i < 4; ++i)
                DefineTrabalho(kCamposMedia[i], m_medias[i]);
            m_saldo -= quantidade;
            DefineTrabalho(QStringLiteral("QUANTIDADE"), m_saldo);
            sinal = QStringLiteral("-");
        } else if (quantidade > 0) {
            sinal = QStringLiteral("+");
            const double anterior = m_saldo;
            m_saldo += quantidade;
            DefineTrabalho(QStringLiteral("QUANTIDADE"), m_saldo);
            // With the saldo still zero or below after the entry, no average is recomputed and the
            // row's average fields keep what they held.
            if (m_saldo > 0)
                NovasMedias(linha, anterior, quantidade);
            // Reads the row back, so m_medias follows the row, including any average NovasMedias
            // chose not to rewrite.
            for (size_t i = 0; i < 4; ++i)
                m_medias[i] = Trabalho(kCamposMedia[i]);
        }
        // Each note adds " note(transaction sign quantity Sld:saldo)". For example, note 123 of
        // transaction 5 entering 10 units to a saldo of 25 adds " 123(5 +10 Sld:25)". An entry
        // with no positive quantity gets no sign.
        const QString historico = m_trabalho.FieldByName(QStringLiteral("HISTORICO"))->AsString() +
                                  QLatin1Char(' ') + TextoCampo(linha, QStringLiteral("NUMERO_NOTA_FISCAL")) +
                                  QLatin1Char('(') + TextoCampo(linha, QStringLiteral("TIPO_TRANSACAO")) +
                                  QLatin1Char(' ') + sinal + NumeroGeral(quantidade) + QStringLiteral(" Sld:") +
                                  NumeroGeral(Trabalho(QStringLiteral("QUANTIDADE"))) + QLatin1Char(')');
        // Cut to the field's 400 characters, so the oldest part of a long day survives and later
        // notes are lost.
        m_trabalho.FieldByName(QStringLiteral("HISTORICO"))->SetValue(historico.left(400));
        LogNota(quantidade, tipo, &linha);
        m_trabalho.Post();
    }

    // Recomputes the row's averages for an entry, weighting the old averages by the stock before
    // it. For example, 10 units at an ICMS of 1.00 plus 5 at 2.00 give 1.33.
    void NovasMedias(const TClientDataSet &linha, double anterior, double quantidade)
    {
        const QString subtipo = TextoCampo(linha, QStringLiteral("SUBTIPO_TRANSACAO"));
        // Returns ("D") and entries of subtype "A" add stock at the cost it already had.
        if (subtipo == QLatin1String("A") || subtipo == QLatin1String("D")) {
            for (size_t i = 0; i < 4; ++i)
                DefineTrabalho(kCamposMedia[i], m_medias[i]);
            return;
        }
        // nota reads the invoice's unit value. media writes the recomputed average straight into
        // the work row, not into m_medias.
        const auto nota = [&linha](int i) { return NumeroCampo(linha, kValoresNota[static_cast<size_t>(i)]); };
        const auto media = [&](int i) {
            DefineTrabalho(kCamposMedia[static_cast<size_t>(i)],
                           MediaPonderada(m_medias[static_cast<size_t>(i)], anterior, nota(i), quantidade));
        };
        // FCP is always recomputed. ST is recomputed only when the note or the current average is
        // positive, and the ST base only when ST was also recomputed. Own ICMS is checked on its
        // own. A skipped average keeps the row's current value.
        media(kFCP);
        if (nota(kST) > 0 || m_medias[kST] > 0) {
            media(kST);
            if (nota(kBaseST) > 0 || m_medias[kBaseST] > 0)
                media(kBaseST);
        }
        if (nota(kICMS) > 0 || m_medias[kICMS] > 0)
            media(kICMS);
    }

    // Writes the work row's state after the change, together with the note's own unit values.
    // Those values are filled only for an entry that has a source row.
    void LogNota(double quantidade, const QString &tipo, const TClientDataSet *linha)
    {
        if (!m_registra)
            return;
        QStringList campos = {QString::number(m_empresa), QString::number(m_revenda),
                              DataLog(DiaDoCampo(m_trabalho, QStringLiteral("DTA_OPERACAO"))),
                              m_trabalho.FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->AsString(),
                              m_trabalho.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsString(), NumeroLog(quantidade),
                              tipo, NumeroLog(Trabalho(QStringLiteral("QUANTIDADE")))};
        for (size_t i = 0; i < 4; ++i)
            campos << NumeroLog(Trabalho(kCamposMedia[i]));
        for (size_t i = 0; i < 4; ++i)
            campos << (linha && tipo == QLatin1String("E") ? NumeroLog(NumeroCampo(*linha, kValoresNota[i]))
                                                           : QString());
        campos << QLatin1Char('"') + m_trabalho.FieldByName(QStringLiteral("HISTORICO"))->AsString() +
                      QLatin1Char('"');
        m_logNota.Linha(campos);
    }

    // Inserts one stored row per work row, in key order.
    void GravaMedias()
    {
        for (m_trabalho.First(); !m_trabalho.Eof(); m_trabalho.Next()) {
            double soma = Trabalho(QStringLiteral("QUANTIDADE"));
            for (size_t i = 0; i < 4; ++i)
                soma += Trabalho(kCamposMedia[i]);
            // A row whose quantity and four averages add up to zero is neither stored nor logged;
            // a row with every value at zero is the plain case.
            if (soma == 0)
                continue;
            // Each average is cut to two decimals through the pattern text before it is stored.
            const auto duasCasas = [](double v) { return AplicaPadraoNumerico(v, QStringLiteral("0.00")).toDouble(); };
            // A failing insert raises: the delete of the period is rolled back with it.
            ExecutaFiscal(QStringLiteral("insert into EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, "
                                         "DTA_OPERACAO, VL_UNIT_ICMS_OP_ESTOQUE, VL_UNIT_ICMS_ST_ESTOQUE, "
                                         "VL_BASE_ICMS_ST_ESTOQUE, HISTORICO, VL_UNIT_FCP_ICMS_ST_ESTOQUE) values "
                                         "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {m_empresa, m_revenda, m_trabalho.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger(),
                           DiaDoCampo(m_trabalho, QStringLiteral("DTA_OPERACAO")),
                           duasCasas(Trabalho(kCamposMedia[kICMS])), duasCasas(Trabalho(kCamposMedia[kST])),
                           duasCasas(Trabalho(kCamposMedia[kBaseST])),
                           m_trabalho.FieldByName(QStringLiteral("HISTORICO"))->AsString(),
                           duasCasas(Trabalho(kCamposMedia[kFCP]))});
            // The main log gets exactly the rows that were stored.
            if (m_registra) {
                QStringList campos = {QString::number(m_empresa), QString::number(m_revenda),
                                      DataLog(DiaDoCampo(m_trabalho, QStringLiteral("DTA_OPERACAO"))),
                                      m_trabalho.FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->AsString(),
                                      m_trabalho.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsString(),
                                      NumeroLog(Trabalho(QStringLiteral("QUANTIDADE")))};
                for (size_t i = 0; i < 4; ++i)
                    campos << NumeroLog(Trabalho(kCamposMedia[i]));
                campos << QLatin1Char('"') + m_trabalho.FieldByName(QStringLiteral("HISTORICO"))->AsString() +
                              QLatin1Char('"');
                m_logPrincipal.Linha(campos);
            }
        }
    }

    // The caller's dataset, reused as scratch space and redefined by PreparaTrabalho.
    TClientDataSet &m_trabalho;
    int m_empresa, m_revenda, m_item;
    QDate m_primeiro, m_ultimo;
    QString m_rotulo, m_pasta;
    bool m_registra = false;
    TLogCsv m_logPrincipal, m_logNota, m_logInicial;
    // The running quantity of the item being walked, carried from day to day until IniciaItem
    // resets it.
    double m_saldo = 0;
    // Current averages of the item, in enum order, carried across days the same way as the saldo.
    TMedias m_medias = {0, 0, 0, 0};
};

} // namespace

// Parses the label and folder, checks that the dealer's state uses the method, widens the dates to
// whole months, and runs TMediaMovel once.
void TRegrasFuncoesGeraisServer::BuscaMediaImpostos(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda,
                                                    int PitemEstoque, TDateTime pDtaInicio, TDateTime pDtaFim,
                                                    const QString &pPastaLog)
{
    // "/*label*/folder": the label turns on the walk of the purchases before the period for the opening averages.
    QString pasta = pPastaLog;
    QString rotulo;
    const int abre = pPastaLog.indexOf(QStringLiteral("/*"));
    const int fecha = pPastaLog.indexOf(QStringLiteral("*/"));
    if (abre >= 0 && fecha > abre) {
        // Markers nested inside the comment are removed, and surrounding spaces are trimmed.
        rotulo = pPastaLog.mid(abre + 2, fecha - abre - 2)
                     .remove(QStringLiteral("/*"))
                     .remove(QStringLiteral("*/"))
                     .trimmed();
        // An empty comment is no label, and no part of the folder either.
        pasta = pPastaLog.mid(fecha + 2).trimmed();
    }
    // Backslashes become forward slashes, so the folder joins the file names in AbreLogs the same
    // way on any platform.
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));

    // Only the state of the dealer counts. When SimCampo does not report the flag set, the method
    // returns without deleting, computing or logging anything.
    auto estado = ConsultaFiscal(QStringLiteral("select USA_MEDIA_MOVEL_PONDERADA from GER_ESTADO where UF = ?"),
                                 {dm.Aplicacao()->UFRevenda()});
    if (!SimCampo(*estado, QStringLiteral("USA_MEDIA_MOVEL_PONDERADA")))
        return;
    const QDate inicio = DateOf(pDtaInicio);
    const QDate fim = DateOf(pDtaFim);
    // The period always starts on day 1 of the start month.
    const QDate primeiro(inicio.year(), inicio.month(), 1);
    // daysInMonth handles month lengths, so a February end date in a leap year ends on the 29th.
    const QDate ultimo(fim.year(), fim.month(), fim.daysInMonth());
    if (!dm.cdsImpostos)
        throw Exception(QStringLiteral("A tabela de trabalho das médias de impostos não existe."));
    // A temporary object: its state lasts only for this one run.
    TMediaMovel(*dm.cdsImpostos, pEmpresa, pRevenda, PitemEstoque, primeiro, ultimo, rotulo, pasta).Executa();
}

// Appends the error text as a new last line by reading every line and rewriting the whole file, so
// each call costs time in proportion to the file's size. The data module is not used, and the
// method always returns the text "NULL".
QString TRegrasFuncoesGeraisServer::EscreveLogSemData(TdmFuncoesGeraisServer & /*dm*/, const QString &sLcArquivo,
                                                      const QString &sLcErro)
{
    QStringList linhas = QFile::exists(sLcArquivo) ? LeLinhasArquivoTexto(sLcArquivo) : QStringList();
    linhas << sLcErro;
    GravaLinhasArquivoTexto(sLcArquivo, linhas);
    return QStringLiteral("NULL");
}

} // namespace ombrexa
