// Dual taxation of invoices, service orders and workshop budgets.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "fiscal/api_web_fiscal.h"
#include "fiscal/bitributacao_metodos.h"
#include "fiscal/bitributacao_oficina.h"
#include "fiscal/reforma_tributaria.h"
#include "fiscal/regras_funcoes_gerais.h"
#include "fiscal/transacao_local.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/mensagens.h"

#include <QDate>

#include <optional>

namespace ombrexa {

namespace {

// Every workshop, invoice and cashier step logs to the dual-taxation process file that
// TBitributacaoMetodos also writes.
void Log(const QString &texto, const QString &complemento = QString())
{
    GravaLog(TBitributacaoMetodos::ArquivoLog(), texto, complemento);
}

// Fifteen significant digits keep an invoice number held as double whole: 1234567 prints as
// "1234567", where the default six digits would give "1.23457e+06".
QString Numero(double v)
{
    return QString::number(v, 'g', 15);
}

// The opening text shared by the log lines of both workshop entry points.
QString Abertura(const TNFRequest_Bitrib_Oficina &r)
{
    return QStringLiteral("Oficina - Inicio Inserção BiTributação - Nro.Contato : ") + QString::number(r.Contato) +
           QStringLiteral(" NroOS: ") + QString::number(r.NroDocumento);
}

// The open entry lines of a part, oldest first.
TComandoSql LinhasEntradaAbertas(int empresa, int revenda, int item)
{
    TComandoSql c;
    // Only entry lines ("E") with a balance above zero and status "F" qualify. Lines with the same
    // date-time follow the invoice line order, and the join keeps only lines whose part has a
    // stock item row.
    c.Sql = QStringLiteral(
        "select PDT.EMPRESA, PDT.REVENDA, PDT.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PDT.DATA_HORA_ENTRADA_SAIDA, "
        "PDT.OPERACAO_ENTRADA_SAIDA, PDT.TIPO_OPERACAO, PDT.DATA_HORA_DOCUMENTO, PDT.NUMERO_NOTA_FISCAL, "
        "PDT.SERIE_NOTA_FISCAL, PDT.TIPO_TRANSACAO, PDT.CONTADOR, PDT.ORDEM_ITEM_NF, PDT.CODIGO_FCI, "
        "PDT.NFE_CHAVE_ACESSO, PDT.ALIQUOTA_ICMS, PDT.ALIQUOTA_ICMS_RET, PDT.CODTRIBUTACAO_ITEM, "
        "PDT.CODFISCAL_OPERACAO, PDT.QTDE_NOTA, PDT.QTDE_SALDO, PDT.STATUS, 0 as QuantidadeUtilizada from "
        "PEC_PECA_DUAS_TRIBUTACOES PDT join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PDT.EMPRESA and PIE.ITEM_ESTOQUE = "
        "PDT.ITEM_ESTOQUE where PDT.EMPRESA = ? and PDT.REVENDA = ? and PDT.ITEM_ESTOQUE = ? and "
        "PDT.OPERACAO_ENTRADA_SAIDA = 'E' and PDT.QTDE_SALDO > 0 and PDT.STATUS = 'F' order by "
        "PDT.DATA_HORA_ENTRADA_SAIDA, PDT.ORDEM_ITEM_NF");
    // Bound in placeholder order: company, branch, part.
    c.Valores = {ValorInteiro(empresa), ValorInteiro(revenda), ValorInteiro(item)};
    return c;
}

// The key of the entry line the dataset stands on: company, branch, number, series, transaction type, counter, line.
QList<TValorSql> ChaveEntrada(const TClientDataSet &entrada)
{
    const auto campo = [&entrada](const char *nome) { return entrada.FieldByName(QString::fromLatin1(nome)); };
    // This order matches the _E columns of the link rows and the REF_ columns of
    // FAT_MOVIMENTO_ITEM_REFERENCIA, both of which bind this list right after their own document
    // columns.
    return {ValorInteiro(campo("EMPRESA")->AsInteger()),
            ValorInteiro(campo("REVENDA")->AsInteger()),
            ValorInteiro(campo("NUMERO_NOTA_FISCAL")->AsInteger()),
            ValorTexto(campo("SERIE_NOTA_FISCAL")->AsString()),
            ValorTexto(campo("TIPO_TRANSACAO")->AsString()),
            ValorInteiro(campo("CONTADOR")->AsInteger()),
            ValorInteiro(campo("ORDEM_ITEM_NF")->AsInteger())};
}

// Takes the quantity of the part from the balance of the entry line the dataset stands on.
void SubtraiDaEntrada(const TClientDataSet &entrada, int item, double quantidade)
{
    const auto campo = [&entrada](const char *nome) { return entrada.FieldByName(QString::fromLatin1(nome)); };
    // The part code comes from the caller, not from the dataset's ITEM_ESTOQUE column.
    dmGeral->SubtraiQuantidadePecPecaDuasTributacoes(
        campo("EMPRESA")->AsInteger(), campo("REVENDA")->AsInteger(), campo("NUMERO_NOTA_FISCAL")->AsInteger(),
        campo("SERIE_NOTA_FISCAL")->AsString(), campo("TIPO_TRANSACAO")->AsString(), campo("CONTADOR")->AsInteger(),
        item, campo("ORDEM_ITEM_NF")->AsInteger(), quantidade);
}

// The link row of a document part to the entry line the dataset stands on. A service-order link also keeps the
// quantity it took from the entry line's balance, the most its returns and removal give back, when the database
// has the column for it.
TComandoSql InsercaoVinculo(const char *tabela, const char *colunaDocumento, const TNFRequest_Bitrib_Oficina &r,
                            int lancamento, const TClientDataSet &entrada, std::optional<double> utilizada = {})
{
    const auto campo = [&entrada](const char *nome) { return entrada.FieldByName(QString::fromLatin1(nome)); };
    TComandoSql c;
    // %3 and %4 add the column and its placeholder together. The 16 values (6 for the document, 7
    // for the entry key, 3 more) grow to 17 only when a quantity is stored.
    c.Sql = QStringLiteral("insert into %1 (EMPRESA, REVENDA, %2, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
                           "EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, "
                           "TIPO_TRANSACAO_E, CONTADOR_E, ORDEM_ITEM_NF_E, NFE_CHAVE_ACESSO_E, CODTRIBUTACAO_ITEM_E, "
                           "CODFISCAL_OPERACAO_E%3) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%4) ")
                .arg(QLatin1String(tabela), QLatin1String(colunaDocumento),
                     utilizada ? QStringLiteral(", QTDE_UTILIZADA") : QString(),
                     utilizada ? QStringLiteral(", ?") : QString());
    // A null tax or operation code stays null in the link instead of becoming 0.
    const auto inteiroOuNulo = [&campo](const char *nome) {
        return campo(nome)->IsNull() ? ValorNulo() : ValorInteiro(campo(nome)->AsInteger());
    };
    c.Valores = QList<TValorSql>{ValorInteiro(r.Empresa),     ValorInteiro(r.Revenda),
                                 ValorInteiro(r.NroDocumento), ValorInteiro(lancamento),
                                 ValorInteiro(r.Contato),      ValorInteiro(r.NroSolicitacao)} +
                ChaveEntrada(entrada) +
                QList<TValorSql>{ValorTexto(campo("NFE_CHAVE_ACESSO")->AsString()), inteiroOuNulo("CODTRIBUTACAO_ITEM"),
                                 inteiroOuNulo("CODFISCAL_OPERACAO")};
    // Bound with four decimal places.
    if (utilizada)
        c.Valores << ValorDecimal(*utilizada, 4);
    return c;
}

void Executa(const TComandoSql &c)
{
    // Raising with the connection's message lets the enclosing local transaction drop whatever was
    // done before the failure.
    if (!dmConexao->ExecutaDML(c.Sql, c.Parametros()))
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

double Coberta(const TClientDataSet &entrada, double pedida)
{
    const double saldo = entrada.FieldByName(QStringLiteral("QTDE_SALDO"))->AsFloat();
    // The smaller of the line's balance and the requested quantity: a balance of 3 against 5
    // requested covers 3, and a balance of 8 covers 5. The remainder is not sought on later lines.
    return saldo < pedida ? saldo : pedida;
}

int LancamentoDoPedido(TdmFuncoesGerais &dm, const TNFRequest_Bitrib_Oficina &r, const char *tabela)
{
    // A launch number from the request, 1 or more, is used as given.
    if (r.NroLancamento >= 1)
        return r.NroLancamento;
    TAplicacao &apl = *dm.AplicacaoDoModulo();
    // Otherwise this takes the next number of the named table for this document, keyed by the
    // application's company and branch rather than the request's.
    return dmGeral->BuscaProximoNumero(apl.Empresa(), apl.Revenda(), QLatin1String(tabela),
                                       QString::number(r.NroDocumento), 1);
}

double GravaOrdemServico(TdmFuncoesGerais &dm, TNFRequest_Bitrib_Oficina &r, int item, double pedida,
                         const TClientDataSet &entrada)
{
    const int lancamento = LancamentoDoPedido(dm, r, "OFI_PECA_OS");
    TComandoSql existe;
    // Looks for an existing link of this part by document, contact, solicitation and launch; the
    // entry line is not part of the test.
    existe.Sql = QStringLiteral("Select EMPRESA, REVENDA,  NRO_OS,  NRO_LANCAMENTO,  CONTATO,  NRO_SOLICITACAO,  "
                                "EMPRESA_NOTA_FISCAL_E,  REVENDA_NOTA_FISCAL_E,  NUMERO_NOTA_FISCAL_E,  "
                                "SERIE_NOTA_FISCAL_E,  TIPO_TRANSACAO_E  from OFI_PECA_OS_MAISTRIB  where EMPRESA = ? "
                                "and REVENDA = ? and NRO_OS = ? and CONTATO = ? and NRO_SOLICITACAO = ? and "
                                "NRO_LANCAMENTO = ?");
    existe.Valores = {ValorInteiro(r.Empresa), ValorInteiro(r.Revenda),        ValorInteiro(r.NroDocumento),
                      ValorInteiro(r.Contato), ValorInteiro(r.NroSolicitacao), ValorInteiro(lancamento)};
    Log(QStringLiteral("SELECT  OFI_PECA_OS_MAISTRIB "),
        QStringLiteral(" ITEM:") + QString::number(item) + QStringLiteral(" Comando = ") + existe.Texto());
    // A part already linked had its balance taken when it was linked.
    if (!AbreConsultaConexao(existe.Sql, existe.Parametros())->IsEmpty())
        return pedida;
    const double coberta = Coberta(entrada, pedida);
    const TComandoSql insercao =
        InsercaoVinculo("OFI_PECA_OS_MAISTRIB", "NRO_OS", r, lancamento, entrada,
                        TdmGeralServer::VinculoOSGuardaUtilizada() ? std::optional(coberta) : std::nullopt);
    Log(QStringLiteral("INSERT OFI_PECA_OS_MAISTRIB"),
        QStringLiteral(" ITEM:") + QString::number(item) + QStringLiteral(" comando = ") + insercao.Texto());
    try {
        // The link and the subtraction land together: if either raises, Confirma is never reached
        // and neither change stays.
        TTransacaoLocal transacao;
        Executa(insercao);
        SubtraiDaEntrada(entrada, item, coberta);
        transacao.Confirma();
    } catch (const Exception &e) {
        Log(QStringLiteral("Erro ao vincular a peça da OS à nota de entrada: "), e.Message());
        // The failure is only logged; answering 0 tells the caller that nothing was covered.
        return 0;
    }
    return coberta;
}

double GravaOrcamento(TdmFuncoesGerais &dm, TNFRequest_Bitrib_Oficina &r, int item, double pedida,
                      TClientDataSet &entradas, bool &encerrou)
{
    const int lancamento = LancamentoDoPedido(dm, r, "OFI_ORCAMENTO_MAISTRIB");
    // A launch already linked to this budget answers the requested quantity and sets encerrou, so
    // the caller skips its closing log line.
    if (dm.VerificaSeJaTemLancamentoNoOrcamento(r.NroDocumento, lancamento, item, r.Empresa, r.Revenda, r.Contato,
                                                r.NroSolicitacao)) {
        encerrou = true;
        return pedida;
    }
    // Walks the open lines oldest first and links the part to the first line this budget has not
    // yet used for it, then stops.
    for (entradas.First(); !entradas.Eof(); entradas.Next()) {
        const auto campo = [&entradas](const char *nome) { return entradas.FieldByName(QString::fromLatin1(nome)); };
        // A line counts as used when a requested part in situation 1 of this budget, for this same
        // part, links to the same entry invoice number, series, transaction type and counter; the
        // invoice line order is not compared.
        const bool vinculada =
            !AbreConsultaConexao(
                 QStringLiteral("select OPS.ITEM_ESTOQUE from OFI_PECA_SOLICITADA OPS, OFI_ORCAMENTO_MAISTRIB OOM "
                                "where OPS.EMPRESA = ? and OPS.REVENDA = ? and OPS.CONTATO = ? and OOM.NRO_ORCAMENTO = "
                                "? and OPS.ITEM_ESTOQUE = ? and OPS.SITUACAO = 1 and OOM.EMPRESA = OPS.EMPRESA and "
                                "OOM.REVENDA = OPS.REVENDA and OOM.CONTATO = OPS.CONTATO and OOM.NRO_SOLICITACAO = "
                                "OPS.NRO_SOLICITACAO and OOM.NRO_LANCAMENTO = OPS.NRO_LANCAMENTO and "
                                "OOM.NUMERO_NOTA_FISCAL_E = ? and OOM.SERIE_NOTA_FISCAL_E = ? and OOM.TIPO_TRANSACAO_E "
                                "= ? and OOM.CONTADOR_E = ?"),
                 {r.Empresa, r.Revenda, r.Contato, r.NroDocumento, item, campo("NUMERO_NOTA_FISCAL")->AsInteger(),
                  campo("SERIE_NOTA_FISCAL")->AsString(), campo("TIPO_TRANSACAO")->AsString(),
                  campo("CONTADOR")->AsInteger()})
                 ->IsEmpty();
        if (vinculada)
            continue;
        const TComandoSql insercao = InsercaoVinculo("OFI_ORCAMENTO_MAISTRIB", "NRO_ORCAMENTO", r, lancamento,
                                                     entradas);
        Log(QStringLiteral("INSERT OFI_ORCAMENTO_MAISTRIB "),
            QStringLiteral(" ITEM:") + QString::number(item) + QStringLiteral(" comando = ") + insercao.Texto());
        try {
            Executa(insercao);
        } catch (const Exception &e) {
            Log(QStringLiteral("Erro ao vincular a peça do orçamento à nota de entrada: "), e.Message());
            return 0;
        }
        // The budget covers up to that line's balance, which it never changes.
        return Coberta(entradas, pedida);
    }
    // Reached when this budget already uses every open line.
    return 0;
}

} // namespace

double GravaOficinaMaisTrib(TdmFuncoesGerais &dm, TNFRequest_Bitrib_Oficina &sLcClasseBitTribut, int pItemEstoque,
                            double pQuantidade)
{
    TNFRequest_Bitrib_Oficina &r = sLcClasseBitTribut;
    Log(Abertura(r), QStringLiteral(" Nro. Solicitacao : ") + QString::number(r.NroSolicitacao) +
                         QStringLiteral(" Nro. Lançamento : ") + QString::number(r.NroLancamento) +
                         QStringLiteral(" Tipo Atendimento: ") + r.TipoAtendimento);
    const TComandoSql consulta = LinhasEntradaAbertas(r.Empresa, r.Revenda, pItemEstoque);
    Log(QStringLiteral("SQL Da procedure TdmFuncoesGerais.GravaOficinaMaisTrib = "), consulta.Texto());
    auto entradas = AbreConsultaConexao(consulta.Sql, consulta.Parametros());
    // With no open entry line there is nothing to link, so this answers 0 without looking at the
    // document.
    if (entradas->IsEmpty())
        return 0;
    // The oldest line: a service-order part only ever uses this one, while a budget walks on from
    // it.
    entradas->First();
    double coberta = 0;
    // Only "O" takes the service-order path; any other kind is handled as a budget.
    if (r.TipoAtendimento == QLatin1String("O")) {
        coberta = GravaOrdemServico(dm, r, pItemEstoque, pQuantidade, *entradas);
    } else {
        bool encerrou = false;
        coberta = GravaOrcamento(dm, r, pItemEstoque, pQuantidade, *entradas, encerrou);
        // Leaves without the quantity log line when the budget already held the launch.
        if (encerrou)
            return coberta;
    }
    Log(QStringLiteral("QUANTIDADE POR NF ENTRADA ") + Numero(coberta));
    return coberta;
}

void ChamaGravaOSPecPecaDuasTributacoes(TdmFuncoesGerais &dm, TNFRequest_Bitrib_Oficina &sLcClasseBitTribut)
{
    TNFRequest_Bitrib_Oficina &r = sLcClasseBitTribut;
    Log(Abertura(r), QStringLiteral(" Nro. Solicitacao : ") + QString::number(r.NroSolicitacao) +
                         QStringLiteral(" Tipo Atendimento: ") + r.TipoAtendimento);
    const bool ordem = r.TipoAtendimento == QLatin1String("O");
    // A service order's parts are also filtered by document number. A budget's requested parts are
    // filtered only by contact and solicitation, so NroDocumento plays no part in that read.
    auto pecas = ordem ? AbreConsultaConexao(QStringLiteral("SELECT * FROM OFI_PECA_OS WHERE EMPRESA = ? AND REVENDA = "
                                                            "? AND CONTATO = ? AND NRO_OS = ? AND NRO_SOLICITACAO = ?"),
                                             {r.Empresa, r.Revenda, r.Contato, r.NroDocumento, r.NroSolicitacao})
                       : AbreConsultaConexao(QStringLiteral("SELECT ITEM_ESTOQUE, QUANTIDADE, NRO_LANCAMENTO FROM "
                                                            "OFI_PECA_SOLICITADA WHERE EMPRESA = ? AND REVENDA = ? AND "
                                                            "CONTATO = ? AND NRO_SOLICITACAO = ?"),
                                             {r.Empresa, r.Revenda, r.Contato, r.NroSolicitacao});
    // With no part row, nothing is linked and nothing is logged beyond the opening line.
    if (pecas->IsEmpty())
        return;
    pecas->First();
    // Only the first part row is handled, and its launch number overwrites the caller's request so
    // that the link uses that launch.
    r.NroLancamento = pecas->FieldByName(QStringLiteral("NRO_LANCAMENTO"))->AsInteger();
    GravaOficinaMaisTrib(dm, r, pecas->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger(),
                         pecas->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat());
}

bool TRegrasFuncoesGerais::VerificaSeJaTemLancamentoNoOrcamento(TdmFuncoesGerais & /*dm*/, int pOrcamento,
                                                                int pNroLancamento, int pItemEstoque, int pEmpresa,
                                                                int pRevenda, int pContato, int pNroSolicitacao)
{
    TComandoSql c;
    // The part code is not in the filter: any link of this launch on this budget counts, and
    // pItemEstoque only appears in the log.
    c.Sql = QStringLiteral("select NRO_ORCAMENTO from OFI_ORCAMENTO_MAISTRIB where EMPRESA = ? and REVENDA = ? and "
                           "CONTATO = ? and NRO_SOLICITACAO = ? and NRO_ORCAMENTO = ? and NRO_LANCAMENTO = ?");
    c.Valores = {ValorInteiro(pEmpresa),        ValorInteiro(pRevenda),   ValorInteiro(pContato),
                 ValorInteiro(pNroSolicitacao), ValorInteiro(pOrcamento), ValorInteiro(pNroLancamento)};
    Log(QStringLiteral("SELECT  OFI_ORCAMENTO_MAISTRIB "),
        QStringLiteral(" ITEM:") + QString::number(pItemEstoque) + QStringLiteral(" Comando = ") + c.Texto());
    return !AbreConsultaConexao(c.Sql, c.Parametros())->IsEmpty();
}

void TRegrasFuncoesGerais::ChamaGravaNotaPecPecaDuasTributacoes(TdmFuncoesGerais & /*dm*/, int pEmpresa,
                                                                int pRevenda, double pNumeroNotaFiscal,
                                                                const QString &pSerieNotaFiscal,
                                                                const QString &pTipoTransacao, int pContador)
{
    // A fresh web client for each call, as the class expects.
    TBitributacaoMetodos metodos;
    TNFRequest_bitributacao req;
    req.Empresa = pEmpresa;
    req.Revenda = pRevenda;
    req.NumeroNotaFiscal = pNumeroNotaFiscal;
    req.SerieNotaFiscal = pSerieNotaFiscal;
    req.TipoTransacao = pTipoTransacao;
    req.Contador = pContador;
    // The transaction's subtype and workshop flag decide the kind of attendance sent.
    auto tipo = AbreConsultaConexao(QStringLiteral("SELECT SUBTIPO_TRANSACAO, UTILIZA_OFICINA   FROM "
                                                   "FAT_TIPO_TRANSACAO WHERE TIPO_TRANSACAO = ?"),
                                    {pTipoTransacao});
    // "P" stays when the transaction type is unknown or neither test below matches; subtype "A"
    // wins over a workshop flag of "S".
    req.TipoAtendimento = QStringLiteral("P");
    if (!tipo->IsEmpty()) {
        if (tipo->Fields(0)->AsString() == QLatin1String("A"))
            req.TipoAtendimento = QStringLiteral("A");
        else if (tipo->Fields(1)->AsString() == QLatin1String("S"))
            req.TipoAtendimento = QStringLiteral("O");
    }
    const QString json = TJsonObjectHelper::ToJson(req)->AsJSon(false);
    Log(QStringLiteral("Inicio Inserção BiTributação - Nota : ") + Numero(pNumeroNotaFiscal) +
            QStringLiteral(" Série: ") + pSerieNotaFiscal,
        QStringLiteral(" Tipo Transação : ") + pTipoTransacao + QStringLiteral(" Contador: ") +
            QString::number(pContador));
    Log(QStringLiteral("JSON Envio:"), json);
    TRetornoBitributacao retorno;
    // The sender's error summary is no JSON: the reply then keeps its default (code 1, no message) and no dialog
    // adds to the one the sender may have shown.
    LeCorpoJson(retorno, metodos.GravaNotaPecPecaDuasTributacoes(json));
    // A reply with Codigo 0, or one without a message, shows no dialog; otherwise the warning
    // shows the log path followed by the message.
    if (retorno.Codigo != 0 && !retorno.Mensagem.isEmpty())
        MensagemDlg(QStringLiteral("Ocorreu algum erro na inclusão da tabela da BiTributação!\r\nVeja detalhes no "
                                   "arquivo de log: ") +
                        TBitributacaoMetodos::ArquivoLog() + QStringLiteral(" - \r\n") + retorno.Mensagem,
                    TMsgDlgType::mtWarning, mbOK);
}

// Sold lines linked to their entry lines, and counter sales that never reached the cashier -----------------------

std::unique_ptr<TClientDataSet> TdmFuncoesGerais::BuscaQtdDisponivel_PecPecaDuasTributacoes(int Empresa, int Revenda,
                                                                                            int pItemEstoque)
{
    const TComandoSql consulta = LinhasEntradaAbertas(Empresa, Revenda, pItemEstoque);
    // The same open-line query that the workshop links use, oldest first.
    return AbreConsultaConexao(consulta.Sql, consulta.Parametros());
}

double TdmFuncoesGerais::GravaFatMovimentoItemReferencia(const TNFRequest_bitributacao &sLcClasseBitTribut,
                                                         int pItemEstoque, int pOrdem, double pQuantidade,
                                                         TClientDataSet * /*cdsConsultaInvent*/,
                                                         const QString &pComandText, const QString &pOpcao)
{
    const TNFRequest_bitributacao &r = sLcClasseBitTribut;
    double quantidade = pQuantidade;
    std::unique_ptr<TClientDataSet> entradas;
    // A caller's own query text runs as given, with no bound values, and the quantity is then not
    // capped by any balance.
    if (!pComandText.isEmpty()) {
        entradas = AbreConsultaConexao(pComandText);
    } else {
        entradas = BuscaQtdDisponivel_PecPecaDuasTributacoes(r.Empresa, r.Revenda, pItemEstoque);
        entradas->First();
        const double saldo = entradas->IsEmpty() ? 0 : entradas->FieldByName(QStringLiteral("QTDE_SALDO"))->AsFloat();
        // Without a query text, the quantity is capped by the oldest line's balance: 5 requested
        // against a balance of 2 gives 2.
        quantidade = qMin(pQuantidade, saldo);
    }
    if (entradas->IsEmpty()) {
        Log(QStringLiteral("Nao localizamos nota de entrada do item : ") + QString::number(pItemEstoque));
        // Answers 100000 instead of a quantity, after logging the part code, and writes nothing.
        return 100000;
    }
    // The link always uses the first row of the dataset, whichever query produced it.
    entradas->First();
    TComandoSql vinculo;
    vinculo.Sql = QStringLiteral(
        "insert into FAT_MOVIMENTO_ITEM_REFERENCIA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
        "TIPO_TRANSACAO, CONTADOR, ORDEM, REF_EMPRESA, REF_REVENDA, REF_NUMERO_NOTA_FISCAL, REF_SERIE_NOTA_FISCAL, "
        "REF_TIPO_TRANSACAO, REF_CONTADOR, REF_ORDEM, REF_ITEM_NF) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The request holds the invoice number as double, so it is rounded to the nearest integer
    // before binding.
    vinculo.Valores = QList<TValorSql>{ValorInteiro(r.Empresa),       ValorInteiro(r.Revenda),
                                       ValorInteiro(qRound64(r.NumeroNotaFiscal)),
                                       ValorTexto(r.SerieNotaFiscal), ValorTexto(r.TipoTransacao),
                                       ValorInteiro(r.Contador),      ValorInteiro(pOrdem)} +
                      ChaveEntrada(*entradas) + QList<TValorSql>{ValorInteiro(pItemEstoque)};
    Log(QStringLiteral("SQL inclusão na FAT_MOVIMENTO_ITEM_REFERENCIA : "), vinculo.Texto());
    // The link and the balance it takes land together: a refused link takes nothing, and the caller hears of it.
    TTransacaoLocal transacao;
    Executa(vinculo);
    // Option "E" writes the link but leaves the entry line's balance untouched.
    if (pOpcao != QLatin1String("E"))
        SubtraiDaEntrada(*entradas, pItemEstoque, quantidade);
    transacao.Confirma();
    return quantidade;
}

namespace {

// The value of an SQL literal as callers build them ("3", "'3'", "CAST('2024-05-02' AS DATE)",
// "TO_DATE('02/05/2024','DD/MM/YYYY')"): the first quoted piece, else the whole text.
QString ValorDoLiteral(const QString &literal)
{
    // With no quote the whole text is used. A lone opening quote without a closing one also leaves
    // the whole text, quote included, so the conversions below reject it.
    const int inicio = literal.indexOf(QLatin1Char('\''));
    const int fim = inicio < 0 ? -1 : literal.indexOf(QLatin1Char('\''), inicio + 1);
    return (fim < 0 ? literal : literal.mid(inicio + 1, fim - inicio - 1)).trimmed();
}

QDate DataDoCaixa(const QString &literal)
{
    const QString texto = ValorDoLiteral(literal);
    // Each format is tried on a prefix of its own length, so a time after the date is ignored; the
    // first format giving a valid date wins.
    for (const char *formato : {"yyyy-MM-dd", "dd/MM/yyyy", "yyyyMMdd", "dd.MM.yyyy"}) {
        const QDate dia = QDate::fromString(texto.left(QString::fromLatin1(formato).size()), QLatin1String(formato));
        if (dia.isValid())
            return dia;
    }
    // No format matched, so the cashier close stops before reading anything.
    throw EConvertError(QStringLiteral("Data do caixa inválida: %1").arg(literal));
}

int CaixaDoLiteral(const QString &literal)
{
    bool ok = false;
    // For example, "'7'" and "7" both give cashier 7.
    const int caixa = ValorDoLiteral(literal).toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Caixa inválido: %1").arg(literal));
    return caixa;
}

} // namespace

void TdmFuncoesGerais::VerificaAtendemintosBalcaoPendentes(const QString &sPCaixa, const QString &sPDataCaixa)
{
    const int caixa = CaixaDoLiteral(sPCaixa);
    const QDate dia = DataDoCaixa(sPDataCaixa);
    const int empresa = m_apl->Empresa();
    const int revenda = m_apl->Revenda();
    // Selects counter sales of the application's company and branch that are still in situation
    // "N" and tied to an entry line, whose contact was opened on that day at that cashier.
    auto pendentes = AbreConsultaConexao(
        QStringLiteral("select PB.EMPRESA, PB.REVENDA, PB.ATENDE_BALCAO, PB.QUANTIDADE, PB.EMPRESA_NOTA_FISCAL_E, "
                       "PB.REVENDA_NOTA_FISCAL_E, PB.ORDEM_ITEM_NF_E, PB.NUMERO_NOTA_FISCAL_E, PB.SERIE_NOTA_FISCAL_E, "
                       "PB.TIPO_TRANSACAO_E, PB.CONTADOR_E from PEC_PECA_BALCAO PB where PB.EMPRESA = ? and "
                       "PB.REVENDA = ? and PB.SITUACAO = 'N' and PB.NUMERO_NOTA_FISCAL_E is not null and "
                       "PB.ATENDE_BALCAO in (select C.CONTATO from CAC_CONTATO C join FAT_FRENTE_CAIXA F on F.EMPRESA "
                       "= C.EMPRESA and F.REVENDA = C.REVENDA and F.CONTATO = C.CONTATO where C.EMPRESA = ? and "
                       "C.REVENDA = ? and cast(C.DTA_CONTATO as date) = ? and F.CAIXA = ?) order by PB.ATENDE_BALCAO"),
        {empresa, revenda, empresa, revenda, dia, caixa});
    for (pendentes->First(); !pendentes->Eof(); pendentes->Next()) {
        const auto campo = [&pendentes](const char *nome) {
            return pendentes->FieldByName(QString::fromLatin1(nome));
        };
        // Company, branch, line order, number, series, type, counter: both statements below bind
        // their entry key in this order, which differs from ChaveEntrada.
        const QList<TValorSql> entrada{ValorInteiro(campo("EMPRESA_NOTA_FISCAL_E")->AsInteger()),
                                       ValorInteiro(campo("REVENDA_NOTA_FISCAL_E")->AsInteger()),
                                       ValorInteiro(campo("ORDEM_ITEM_NF_E")->AsInteger()),
                                       ValorInteiro(campo("NUMERO_NOTA_FISCAL_E")->AsInteger()),
                                       ValorTexto(campo("SERIE_NOTA_FISCAL_E")->AsString()),
                                       ValorTexto(campo("TIPO_TRANSACAO_E")->AsString()),
                                       ValorInteiro(campo("CONTADOR_E")->AsInteger())};
        TComandoSql devolve;
        devolve.Sql = QStringLiteral(
            "update PEC_PECA_DUAS_TRIBUTACOES  set QTDE_SALDO = QTDE_SALDO + ? where EMPRESA = ? and REVENDA = ? and "
            "ORDEM_ITEM_NF = ? and NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ? and "
            "CONTADOR = ?");
        // The quantity goes back to the balance with two decimal places.
        devolve.Valores = QList<TValorSql>{ValorDecimal(campo("QUANTIDADE")->AsFloat(), 2)} + entrada;
        TComandoSql exclui;
        exclui.Sql = QStringLiteral(
            "delete from PEC_PECA_BALCAO where EMPRESA_NOTA_FISCAL_E = ? and REVENDA_NOTA_FISCAL_E = ? and "
            "ORDEM_ITEM_NF_E = ? and NUMERO_NOTA_FISCAL_E = ? and SERIE_NOTA_FISCAL_E = ? and TIPO_TRANSACAO_E = ? "
            "and CONTADOR_E = ? and ATENDE_BALCAO = ? and EMPRESA = ? and REVENDA = ?");
        exclui.Valores = entrada + QList<TValorSql>{ValorInteiro(campo("ATENDE_BALCAO")->AsInteger()),
                                                    ValorInteiro(campo("EMPRESA")->AsInteger()),
                                                    ValorInteiro(campo("REVENDA")->AsInteger())};
        // The give-back and the deletion of one row land together, so closing the cashier again never gives twice.
        const TComandoSql *falhou = &devolve;
        try {
            TTransacaoLocal transacao;
            Executa(devolve);
            falhou = &exclui;
            Executa(exclui);
            transacao.Confirma();
        } catch (const Exception &e) {
            const QString mensagem =
                falhou == &devolve
                    ? QStringLiteral("Erro ao atualizar a quantidade de saldo da tabela PEC_PECA_DUAS_TRIBUTACOES")
                    : QStringLiteral("Erro deletar os Atendimentos de Balcão, da tabela PEC_PECA_BALCAO, que não "
                                     "foram enviados ao Frente de Caixa!");
            // The failure is reported through the general module with the statement text, and the
            // loop moves on to the next sale.
            dmGeral->MensagemErro(QStringLiteral("Encerramento do Caixa"), mensagem, falhou->Texto(), e.Message(),
                                  m_apl->Usuario(), empresa, revenda, m_apl->DataHora(false, true));
        }
    }
}

} // namespace ombrexa
