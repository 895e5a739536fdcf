// Small look-ups and checks of the business modules and their client forwarders.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/direitos_usuario.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/executa_parametros.h"
#include "platform/db/sql_dataset.h"
#include "util/datas.h"
#include "util/formatacao.h"
#include "util/numeros.h"

#include <QLineEdit>

#include <memory>

namespace ombrexa {

namespace {

// The invoice key as the buy-back tables name it.
const QString kChaveSaida = QStringLiteral(
    " R.EMPRESA = I.EMPRESA and R.REVENDA = I.REVENDA and R.NUMERO_NOTA_SAIDA = I.NUMERO_NOTA_FISCAL and "
    "R.SERIE_NOTA_SAIDA = I.SERIE_NOTA_FISCAL and R.TIPO_TRANSACAO_SAIDA = I.TIPO_TRANSACAO and R.CONTADOR_SAIDA = "
    "I.CONTADOR");
// Key of one invoice written as a where clause; its six placeholders take EMPRESA, REVENDA,
// number, series, transaction type and CONTADOR in that order, which is the order BuscaOrigem
// builds its chave list in.
const QString kChaveNota = QStringLiteral(
    " where EMPRESA = ? and REVENDA = ? and NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ? "
    "and CONTADOR = ?");

// True when the query returns at least one row; the dataset comes back in a std::unique_ptr that
// is released as soon as the statement ends, so nothing stays open between checks.
bool TemLinhas(const QString &sql, const QVariantList &parametros)
{
    return !AbreConsultaConexao(sql, parametros)->IsEmpty();
}

} // namespace

// Accepts a new odometer reading only when it goes past the chassis's latest order that is not in
// SITUACAO_OS 7, comparing the turnover count first and the kilometres second; a rejection is
// reported through cbPfMensagem when one is given.
bool TdmFuncoesGeraisServer::KmValida(TSQLConnection *Conexao, const QString &pChassi, int pKM,
                                      TMessageCallback *cbPfMensagem, int pNroVirada, const QString &pDataEmissao)
{
    // Without a chassis nothing can be compared, so the reading is refused and no message is sent.
    if (pChassi.isEmpty())
        return false;
    // The named auxiliary dataset is shared with other code of this module, so it is closed again
    // before the method returns.
    TSQLDataSet &ds = *SqlDataSet(QStringLiteral("sdsAux2"));
    ds.SetSQLConnection(Conexao);
    const QString daChassi = QStringLiteral(
        " from OFI_ORDEM_SERVICO OS join OFI_ATENDIMENTO A on A.EMPRESA = OS.EMPRESA and A.REVENDA = OS.REVENDA and "
        "A.CONTATO = OS.CONTATO where A.CHASSI = ? and OS.SITUACAO_OS <> 7");
    // Picks the newest emission among orders whose date equals their own contact's latest order
    // date, which gives the date of the chassis's most recent order.
    const QString ultimaOrdem =
        QStringLiteral("select max(OS.DTA_EMISSAO) ULTIMA") + daChassi +
        QStringLiteral(" and OS.DTA_EMISSAO = (select max(O2.DTA_EMISSAO) from OFI_ORDEM_SERVICO O2 where "
                       "O2.EMPRESA = OS.EMPRESA and O2.REVENDA = OS.REVENDA and O2.CONTATO = OS.CONTATO)");
    AbreComParametros(ds, ultimaOrdem, {pChassi});
    const QVariant ultima = ds.Fields(0)->Value();
    QString revenda, os;
    int virada = 0, km = 0;
    // A chassis with no earlier order keeps virada and km at 0, so any non-negative turnover
    // passes the turnover test and only the kilometre test can fail.
    if (!ultima.isNull()) {
        // Each column is aggregated on its own with max, so when several orders share that exact
        // date, the dealer, order number, turnover and kilometres may come from different rows.
        const QString daOrdem = QStringLiteral("select max(OS.REVENDA) REVENDA, max(OS.NRO_OS) NRO_OS, "
                                               "max(OS.NRO_VIRADA) NRO_VIRADA, max(OS.KILOMETRAGEM) KILOMETRAGEM") +
                                daChassi + QStringLiteral(" and OS.DTA_EMISSAO = ?");
        AbreComParametros(ds, daOrdem, {pChassi, ultima});
        revenda = ds.Fields(0)->AsString();
        os = ds.Fields(1)->AsString();
        virada = ds.Fields(2)->AsInteger();
        km = ds.Fields(3)->AsInteger();
    }
    ds.Close();
    const QDate diaUltima = ultima.toDateTime().date();
    // The stricter rule, which demands a strictly higher reading, applies only to the brand tested
    // here, and only when no emission date is given or that date falls on another day than the
    // last order.
    const bool estrito = m_apl->Marca() == QLatin1String("MBB") &&
                         (pDataEmissao.isEmpty() || DateOf(DataHoraDeTexto(pDataEmissao)) != diaUltima);
    // Worked case: the last order has turnover 0 and 50000 km. Passing pNroVirada 1 is valid at
    // any km. Passing -1 or 0 with 50000 is valid under the lenient rule and refused under the
    // strict one, and passing a turnover below 0's predecessor count is always refused.
    const bool valida = pNroVirada > virada ||
                        ((pNroVirada == virada || pNroVirada == -1) && (estrito ? pKM > km : pKM >= km));
    if (!valida && cbPfMensagem) {
        const QString texto = estrito ? QStringLiteral("Quilometragem do veículo inferior/igual a quilometragem "
                                                       "anterior. Revenda [%1] O.S. [%2] KM [%3][%4]")
                                      : QStringLiteral("Quilometragem do veículo inferior a quilometragem da O.S. "
                                                       "anterior. Revenda [%1] O.S. [%2] KM [%3][%4]");
        // The text goes to the callback prefixed with the warning type and the #$# separator, with
        // dealer, order, turnover and km filled into the four placeholders.
        cbPfMensagem->Texto(QStringLiteral("mtWarning#$#") +
                            texto.arg(revenda, os, QString::number(virada), QString::number(km)));
    }
    return valida;
}

// Copies the caller's saved grid query, chosen by PConsultaSalvar, to every marked user as a new
// entry for the same form, all inside one transaction; any failure returns false.
bool TdmFuncoesGeraisServer::PlublicaConsultaCxGrid(const QList<TItemMarcado> &LstUsuarios,
                                                    const QString &pFormulario, int PConsultaSalvar)
{
    try {
        // Confirma is reached only after every marked user has been copied; an exception skips it.
        TTransacaoConexao transacao;
        const int empresa = m_apl->Empresa();
        const int revenda = m_apl->Revenda();
        for (const TItemMarcado &item : LstUsuarios) {
            // Unmarked entries are skipped. The Texto of each entry is used as a login, and an
            // unknown login aborts the whole batch.
            if (!item.Marcado)
                continue;
            const auto usuario =
                AbreConsultaConexao(QStringLiteral("select USUARIO from GER_USUARIO where LOGIN = ?"), {item.Texto});
            if (usuario->IsEmpty())
                throw Exception(QStringLiteral("Usuário [%1] não encontrado.").arg(item.Texto));
            const int destino = usuario->Fields(0)->AsInteger();
            // Next counter for the target user and form: max plus 1, or 1 when the user has no
            // entry yet.
            const auto contador = AbreConsultaConexao(
                QStringLiteral("select coalesce(max(CONTADOR), 0) + 1 from GER_DEFAULT where EMPRESA = ? and REVENDA = "
                               "? and USUARIO = ? and FORMULARIO = ?"),
                {empresa, revenda, destino, pFormulario});
            // The source row belongs to the current user, not the target, so it is read again on
            // every pass, and a missing PConsultaSalvar fails on the first marked user.
            const auto consulta = AbreConsultaConexao(
                QStringLiteral("select CONFIGURACAO, TITULO from GER_DEFAULT where EMPRESA = ? and REVENDA = ? and "
                               "USUARIO = ? and FORMULARIO = ? and CONTADOR = ?"),
                {empresa, revenda, m_apl->Usuario(), pFormulario, PConsultaSalvar});
            if (consulta->IsEmpty())
                throw Exception(QStringLiteral("Consulta [%1] não encontrada.").arg(PConsultaSalvar));
            ExecutaComandoConexao(
                QStringLiteral("insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, "
                               "CONFIGURACAO, TITULO) values (?, ?, ?, ?, ?, ?, ?)"),
                {empresa, revenda, pFormulario, destino, contador->Fields(0)->AsInteger(),
                 consulta->Fields(0)->AsString(), consulta->Fields(1)->AsString()});
        }
        transacao.Confirma();
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// Splits a check line by fixed positions (0-based): bank from position 1 (3 characters), agency
// from 4 (4 characters) and check number from 13 (6 characters). The account length comes from the
// bank's row in GER_CONFIGURACAO_CMC7.
bool TdmFuncoesGeraisServer::RetornaCMC7Dividido(const QString &pCMC7, int &pBanco, int &pAgencia, int &pNroCheque,
                                                 QString &pConta)
{
    // The outputs are reset first, so a rejected line leaves zeros and an empty account rather
    // than the caller's old values.
    pBanco = 0;
    pAgencia = 0;
    pNroCheque = 0;
    pConta.clear();
    const QString banco = pCMC7.mid(1, 3).trimmed();
    const QString agencia = pCMC7.mid(4, 4).trimmed();
    const QString cheque = pCMC7.mid(13, 6).trimmed();
    // Only these three parts have to be numeric; the account is never tested.
    if (!IsNumber(banco) || !IsNumber(agencia) || !IsNumber(cheque))
        return false;
    pBanco = banco.toInt();
    pAgencia = agencia.toInt();
    pNroCheque = cheque.toInt();
    const auto layout = AbreConsultaConexao(
        QStringLiteral("select NRO_DIGITOS_CONTA from GER_CONFIGURACAO_CMC7 where NRO_BANCO = ?"), {pBanco});
    // A bank with no layout row still returns true, with an empty account.
    if (!layout->IsEmpty()) {
        // The account is the n characters that end at position 32 of the line.
        const int digitos = qBound(0, layout->Fields(0)->AsInteger(), 32);
        pConta = pCMC7.mid(32 - digitos, digitos).trimmed();
    }
    return true;
}

// Classifies ownership from the newest finished invoice (highest CONTATO) for the vehicle up to
// DataLimite: "1" when the transaction TIPO is S, "2" when it is E, and "0" otherwise. Only
// invoices with a positive CONTATO are considered.
QString TdmFuncoesGeraisServer::RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda,
                                                                       const QString &Veiculo,
                                                                       const QString &DataLimite, int &pCliente,
                                                                       QString &pFisJur)
{
    // The outputs are cleared so that "0" from an empty result leaves no stale client.
    pCliente = 0;
    pFisJur.clear();
    const auto notas = AbreConsultaConexao(
        QStringLiteral(
            "select FMC.CLIENTE, C.FISJUR, T.TIPO, T.SUBTIPO_TRANSACAO from FAT_MOVIMENTO_CAPA FMC join "
            "FAT_MOVIMENTO_VEICULO FMV on FMV.EMPRESA = FMC.EMPRESA and FMV.REVENDA = FMC.REVENDA and "
            "FMV.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and FMV.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL and "
            "FMV.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and FMV.CONTADOR = FMC.CONTADOR join FAT_TIPO_TRANSACAO T on "
            "T.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO join FAT_CLIENTE C on C.CLIENTE = FMC.CLIENTE where FMC.EMPRESA = "
            "? and FMC.REVENDA = ? and FMC.STATUS = 'F' and FMV.VEICULO = ? and coalesce(FMC.CONTATO, 0) > 0 and "
            "FMC.DTA_ENTRADA_SAIDA <= ? ORDER BY FMC.CONTATO DESC"),
        {pEmpresa, pRevenda, Veiculo, DateOf(DataHoraDeTexto(DataLimite))});
    if (notas->IsEmpty())
        return QStringLiteral("0");
    notas->First();
    // Client and FISJUR come from the newest row even when a subtype other than S then makes the
    // result "0".
    pCliente = notas->Fields(0)->AsInteger();
    pFisJur = notas->Fields(1)->AsString();
    const QString tipo = notas->Fields(2)->AsString();
    if (notas->Fields(3)->AsString() != QLatin1String("S"))
        return QStringLiteral("0");
    return tipo == QLatin1String("S") ? QStringLiteral("1") : tipo == QLatin1String("E") ? QStringLiteral("2")
                                                                                         : QStringLiteral("0");
}

// Lists, in ascending order, the maintenance contracts of the chassis that are active on the
// application's processing date; an open end date counts as active.
QString TdmFuncoesGeraisServer::RetornaContratosManutencao(const QString &PChassi)
{
    const QDate data = DateOf(m_apl->DataProcessamento());
    const auto contratos = AbreConsultaConexao(
        QStringLiteral("select M.CONTRATO from OFI_CONTRATO_MANUTENCAO M join OFI_CONTRATO_CHASSI C on C.EMPRESA = "
                       "M.EMPRESA and C.REVENDA = M.REVENDA and C.CONTRATO = M.CONTRATO where M.EMPRESA = ? and "
                       "M.REVENDA = ? and C.CHASSI = ? and M.DTA_INICIAL <= ? and (M.DTA_FINAL is null or "
                       "M.DTA_FINAL >= ?) order by M.CONTRATO"),
        {m_apl->Empresa(), m_apl->Revenda(), PChassi, data, data});
    QStringList lista;
    // Each contract number is collected, joined with ", " and then passed through LimpaVirgulas.
    for (contratos->First(); !contratos->Eof(); contratos->Next())
        lista << contratos->Fields(0)->AsString();
    return LimpaVirgulas(lista.join(QStringLiteral(", ")));
}

// True only when the first invoice row matching company, dealer and number (across any series and
// transaction) carries PROCESSO_CUMMINS "C".
bool TdmFuncoesGeraisServer::VerificaSeNotaCumpas(const QString &PEmpresa, const QString &PRevenda,
                                                  const QString &NroNota)
{
    const auto nota = AbreConsultaConexao(
        QStringLiteral("select PROCESSO_CUMMINS from FAT_MOVIMENTO_CAPA where EMPRESA = ? and REVENDA = ? and "
                       "NUMERO_NOTA_FISCAL = ?"),
        {PEmpresa, PRevenda, NroNota});
    if (nota->IsEmpty())
        return false;
    nota->First();
    return nota->Fields(0)->AsString() == QLatin1String("C");
}

// Returns a one-letter origin for the invoice, taking the first match in this order: buy-back "A",
// free description "L", then the contact's ORIGEM, which gives "P", "V", "E", "S", "O" or the
// origin itself, with "P" as the fallback.
QString TdmFuncoesGeraisServer::BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador,
                                            const QString &PSerieNota, const QString &PTipoTransacao)
{
    // The order of values here is number, series, type, counter, which differs from the order of
    // the parameters; it must match kChaveNota and chaveItens.
    const QVariantList chave{PEmpresa, PRevenda, PNumeroNota, PSerieNota, PTipoTransacao, PContador};
    const QString marca = m_apl->Marca();
    QString recompra;
    // Only these brand values map to a buy-back table; for any other brand recompra stays empty
    // and the "A" check is skipped.
    if (marca == QLatin1String("CUMI"))
        recompra = VerificaSeNotaCumpas(QString::number(PEmpresa), QString::number(PRevenda),
                                        QString::number(PNumeroNota))
                       ? QStringLiteral("CUM_CUMPAS_PEDIDO_ITENS")
                       : QStringLiteral("CUM_PARTNET");
    else if (marca == QLatin1String("MBB"))
        recompra = QStringLiteral("MBB_RECOMPRA");
    else if (marca == QLatin1String("GM"))
        recompra = QStringLiteral("GMC_RECOMPRA");
    const QString chaveItens = QStringLiteral(
        " where I.EMPRESA = ? and I.REVENDA = ? and I.NUMERO_NOTA_FISCAL = ? and I.SERIE_NOTA_FISCAL = ? and "
        "I.TIPO_TRANSACAO = ? and I.CONTADOR = ?");
    if (!recompra.isEmpty() &&
        TemLinhas(QStringLiteral("select 1 from FAT_MOVIMENTO_ITEM I join ") + recompra + QStringLiteral(" R on") +
                      kChaveSaida + chaveItens,
                  chave))
        return QStringLiteral("A");
    if (TemLinhas(QStringLiteral("select 1 from FAT_MOVIMENTO_DESC_LIVRE") + kChaveNota, chave))
        return QStringLiteral("L");
    // An invoice with no linked contact counts as "P".
    const auto contato = AbreConsultaConexao(
        QStringLiteral("select C.ORIGEM from FAT_MOVIMENTO_CAPA I join CAC_CONTATO C on C.EMPRESA = I.EMPRESA and "
                       "C.REVENDA = I.REVENDA and C.CONTATO = I.CONTATO") +
            chaveItens,
        chave);
    if (contato->IsEmpty())
        return QStringLiteral("P");
    contato->First();
    const QString origem = contato->Fields(0)->AsString();
    // Origin E is refined by what the invoice holds: item lines give "P", vehicle lines "V", and
    // neither keeps "E".
    if (origem == QLatin1String("E")) {
        if (TemLinhas(QStringLiteral("select 1 from FAT_MOVIMENTO_ITEM") + kChaveNota, chave))
            return QStringLiteral("P");
        if (TemLinhas(QStringLiteral("select 1 from FAT_MOVIMENTO_VEICULO") + kChaveNota, chave))
            return QStringLiteral("V");
        return QStringLiteral("E");
    }
    // Origin O becomes "S" when the invoice has service lines.
    if (origem == QLatin1String("O"))
        return TemLinhas(QStringLiteral("select 1 from FAT_MOVIMENTO_SERVICO") + kChaveNota, chave)
                   ? QStringLiteral("S")
                   : QStringLiteral("O");
    // Any other origin that starts with O, P or V is returned unchanged (for example "OX").
    // Everything else becomes "P".
    if (!origem.isEmpty() && QStringLiteral("OPV").contains(origem.at(0)))
        return origem;
    return QStringLiteral("P");
}

// Decides whether the order behind a finished invoice (found by FATOPERACAO) must be reopened, and
// fills the order type, invoice type and contact only when its latest service invoice has status
// "C".
bool TdmFuncoesGeraisServer::DeveReabrirOS(int iPfFatOperacaoOri, QString &sPfTipoOS, QString &sPfTipoNFOS,
                                           int &iPfContatoOS, QString &sPfSolicitacoesOs)
{
    // Every output is cleared first, so each false return leaves them empty, apart from the
    // requests, which are set before the later checks.
    sPfTipoOS.clear();
    sPfTipoNFOS.clear();
    iPfContatoOS = 0;
    sPfSolicitacoesOs.clear();
    // Requests are returned only when the hook is set and reports true.
    const bool porSolicitacao = EncerraOSPorSolicitacao && EncerraOSPorSolicitacao();
    const int empresa = m_apl->Empresa();
    const int revenda = m_apl->Revenda();
    const auto nota = AbreConsultaConexao(
        QStringLiteral("select CONTATO, TIPO_OS, TIPO_NF_OS, SOLICITACOES_OS from FAT_MOVIMENTO_CAPA where EMPRESA = ? "
                       "and REVENDA = ? and STATUS = 'F' and FATOPERACAO = ?"),
        {empresa, revenda, iPfFatOperacaoOri});
    if (nota->IsEmpty())
        return false;
    nota->First();
    const int contato = nota->Fields(0)->AsInteger();
    const QString tipoOS = nota->Fields(1)->AsString();
    const QString tipoNF = nota->Fields(2)->AsString();
    const QString solicitacoes = porSolicitacao ? nota->Fields(3)->AsString() : QString();
    sPfSolicitacoesOs = solicitacoes;
    if (tipoOS.isEmpty())
        return false;
    QString flag;
    // The letters are tested in a fixed order, so the first match picks the column: for example, a
    // type of "GE" selects SERVICO_EXTERNO. "C" counts only for the one brand named here.
    if (tipoOS.contains(QLatin1Char('E')))
        flag = QStringLiteral("SERVICO_EXTERNO");
    else if (tipoOS.contains(QLatin1Char('G')))
        flag = QStringLiteral("SERVICO_GARANTIA");
    else if (tipoOS.contains(QLatin1Char('R')))
        flag = QStringLiteral("SERVICO_REVISAO");
    else if (tipoOS.contains(QLatin1Char('I')))
        flag = QStringLiteral("SERVICO_INTERNO");
    else if (m_apl->Marca() == QLatin1String("SCA") && tipoOS.contains(QLatin1Char('C')))
        flag = QStringLiteral("SERVICO_PMS_SCANIA");
    // With a flag, the contact needs an order whose flag column equals 9. Without one, any order
    // of that contact is enough.
    if (!TemLinhas(QStringLiteral("select 1 from OFI_ORDEM_SERVICO where EMPRESA = ? and REVENDA = ? and CONTATO = ?") +
                       (flag.isEmpty() ? QString() : QStringLiteral(" and ") + flag + QStringLiteral(" = 9")),
                   {empresa, revenda, contato}))
        return false;
    const auto servicos = AbreConsultaConexao(
        QStringLiteral("select FMC.STATUS from FAT_MOVIMENTO_SERVICO S join FAT_MOVIMENTO_CAPA FMC on FMC.EMPRESA = "
                       "S.EMPRESA and FMC.REVENDA = S.REVENDA and FMC.NUMERO_NOTA_FISCAL = S.NUMERO_NOTA_FISCAL and "
                       "FMC.SERIE_NOTA_FISCAL = S.SERIE_NOTA_FISCAL and FMC.TIPO_TRANSACAO = S.TIPO_TRANSACAO and "
                       "FMC.CONTADOR = S.CONTADOR where FMC.EMPRESA = ? and FMC.REVENDA = ? and FMC.CONTATO = ? and "
                       "FMC.TIPO_OS = ? order by FMC.DTA_PROCESSAMENTO desc"),
        {empresa, revenda, contato, tipoOS});
    // No service invoice at all: reopening is due, but the caller gets no order type to reopen by.
    if (servicos->IsEmpty())
        return true;
    // Only the most recent service invoice, by processing date, decides the result.
    servicos->First();
    if (servicos->Fields(0)->AsString() != QLatin1String("C"))
        return false;
    sPfTipoOS = tipoOS;
    sPfTipoNFOS = tipoNF;
    iPfContatoOS = contato;
    return true;
}

bool TdmFuncoesGeraisServer::UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda)
{
    // Any Exception, like a missing parameter row, reads as "no integration".
    try {
        const auto parametro = AbreConsultaConexao(
            QStringLiteral("select USA_INTEGRACAO from SIM_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
            {iPfEmpresa, iPfRevenda});
        return !parametro->IsEmpty() && parametro->Fields(0)->AsString() == QLatin1String("S");
    } catch (const Exception &) {
        return false;
    }
}

bool TdmGeralServer::ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato)
{
    return TemLinhas(QStringLiteral("select 1 from FAT_DADO_ADICIONAL where EMPRESA = ? and REVENDA = ? and CONTATO = "
                                    "? and INDICADOR_PRESENCA is not null"),
                     {PEmpresa, PRevenda, PContato});
}

// Looks for a finished entry invoice (TIPO E) with the same number and series from any client that
// shares the typed client's CPF or CGC, and returns the first one found.
bool TdmGeralServer::ExisteNFMesmaNumeracaoSerieFornecedor(const QString &pNroNotaDigitada,
                                                           const QString &pSerieNotaDigitada,
                                                           const QString &pClienteNotaDigitada,
                                                           QString &pNroNotaExistente, QString &pSerieExistente,
                                                           QString &pCodFornecNotaExistente, QString &pEmpRevenda)
{
    bool numero = false, fornecedor = false;
    // The number only has to parse as a 64-bit integer and the client as an int. Otherwise there
    // is nothing to compare and the result is false.
    pNroNotaDigitada.trimmed().toLongLong(&numero);
    const int cliente = pClienteNotaDigitada.trimmed().toInt(&fornecedor);
    if (!numero || !fornecedor)
        return false;
    const auto pessoa =
        AbreConsultaConexao(QStringLiteral("select FISJUR from FAT_CLIENTE where CLIENTE = ?"), {cliente});
    if (pessoa->IsEmpty())
        return false;
    const QString fisJur = pessoa->Fields(0)->AsString();
    QString mesmos;
    // FISJUR F compares CPF and J compares CGC; any other value ends the check with false.
    if (fisJur == QLatin1String("F"))
        mesmos = QStringLiteral("select P2.CLIENTE from FAT_PESSOA_FISICA P2 where P2.CPF = (select P1.CPF from "
                                "FAT_PESSOA_FISICA P1 where P1.CLIENTE = ?)");
    else if (fisJur == QLatin1String("J"))
        mesmos = QStringLiteral("select P2.CLIENTE from FAT_PESSOA_JURIDICA P2 where P2.CGC = (select P1.CGC from "
                                "FAT_PESSOA_JURIDICA P1 where P1.CLIENTE = ?)");
    else
        return false;
    const auto nota = AbreConsultaConexao(
        QStringLiteral("select FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.CLIENTE, FMC.EMPRESA, FMC.REVENDA "
                       "from FAT_MOVIMENTO_CAPA FMC join FAT_TIPO_TRANSACAO T on T.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO "
                       "where FMC.STATUS = 'F' and T.TIPO = 'E' and FMC.NUMERO_NOTA_FISCAL = ? and "
                       "FMC.SERIE_NOTA_FISCAL = ? and FMC.CLIENTE in (") +
            mesmos + QStringLiteral(")"),
        {pNroNotaDigitada.trimmed(), pSerieNotaDigitada, cliente});
    if (nota->IsEmpty())
        return false;
    nota->First();
    pNroNotaExistente = nota->Fields(0)->AsString();
    pSerieExistente = nota->Fields(1)->AsString();
    pCodFornecNotaExistente = nota->Fields(2)->AsString();
    // Company and dealer are joined with a dot, so company 1, dealer 2 gives "1.2".
    pEmpRevenda = nota->Fields(3)->AsString() + QLatin1Char('.') + nota->Fields(4)->AsString();
    return true;
}

// Client forwarders.

bool TdmFuncoesGerais::KmValida(TSQLConnection *Conexao, const QString &pChassi, int pKM, int pNroVirada,
                                const QString &pDataEmissao)
{
    // Passes the module's own message callback to the server, so refusals show in this client.
    return Servidor()->KmValida(Conexao, pChassi, pKM, cbMensagem, pNroVirada, pDataEmissao);
}

bool TdmFuncoesGerais::PlublicaConsultaCxGrid(const QList<TItemMarcado> &LstUsuarios, const QString &pFormulario,
                                              int PConsultaSalvar)
{
    return Servidor()->PlublicaConsultaCxGrid(LstUsuarios, pFormulario, PConsultaSalvar);
}

bool TdmFuncoesGerais::UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda)
{
    return Servidor()->UsaIntegracaoSimova(iPfEmpresa, iPfRevenda);
}

bool TdmFuncoesGerais::DeveReabrirOS(int iPfFatOperacaoOri, QString &sPfTipoOS, QString &sPfTipoNFOS,
                                     int &iPfContatoOS, QString &sPfSolicitacoesOs)
{
    return Servidor()->DeveReabrirOS(iPfFatOperacaoOri, sPfTipoOS, sPfTipoNFOS, iPfContatoOS, sPfSolicitacoesOs);
}

bool TdmFuncoesGerais::RetornaCMC7Dividido(const QString &pCMC7, int &pBanco, int &pAgencia, int &pNroCheque,
                                           QString &pConta)
{
    return Servidor()->RetornaCMC7Dividido(pCMC7, pBanco, pAgencia, pNroCheque, pConta);
}

QString TdmFuncoesGerais::RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString &Veiculo,
                                                                 TDateTime DataLimite, int &pCliente,
                                                                 QString &pFisJur)
{
    // The date goes over as text and the server converts it back with DataHoraDeTexto.
    return Servidor()->RetornaCodPropriedadeVeiculoInventario(pEmpresa, pRevenda, Veiculo, TextoDataHora(DataLimite),
                                                              pCliente, pFisJur);
}

QString TdmFuncoesGerais::RetornaContratosManutencao(const QString &pChassi)
{
    return Servidor()->RetornaContratosManutencao(pChassi);
}

QString TdmFuncoesGerais::BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador,
                                      const QString &PSerieNota, const QString &PTipoTransacao)
{
    return Servidor()->BuscaOrigem(PEmpresa, PRevenda, PNumeroNota, PContador, PSerieNota, PTipoTransacao);
}

// Returns a value forced to be non-positive, using the line edit's text and then each non-null
// dataset in turn. Each dataset overwrites the value: either the negated VALOR of the row whose
// CODIGO equals sLcConta, or 0 when no row matches. The last non-null dataset therefore decides.
double TdmFuncoesGerais::SnapOn_ObtemValorContaNegativa(QObject *Sender, TDataSet *dtsValor, const QString &sLcConta,
                                                        TDataSet *cdsValor)
{
    // For example, 150 becomes -150, while -20 and 0 stay as they are.
    const auto negativo = [](double valor) { return valor > 0 ? -valor : valor; };
    double valor = 0;
    try {
        if (const auto *edicao = qobject_cast<QLineEdit *>(Sender))
            valor = negativo(StrParaFloat(edicao->text()));
        for (TDataSet *ds : {dtsValor, cdsValor})
            if (ds)
                valor = ds->Locate(QStringLiteral("CODIGO"), {sLcConta})
                            ? negativo(ds->FieldByName(QStringLiteral("VALOR"))->AsFloat())
                            : 0;
    } catch (const Exception &) {
        // A parse or lookup Exception returns 0 instead of a partial value.
        return 0;
    }
    return valor;
}

bool TdmGeral::ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato)
{
    return Servidor()->ExisteIndicadorPresenca(PEmpresa, PRevenda, PContato);
}

// Returns false when no duplicate exists. Otherwise it warns the user and returns true, which
// means the duplicate stands, unless a user who holds function 456 confirms with Yes.
bool TdmGeral::ExisteNFMesmaNumeracaoSerieFornecedor(const QString &pNroNotaDigitada,
                                                     const QString &pSerieNotaDigitada,
                                                     const QString &pClienteNotaDigitada, QString &pNroNotaExistente,
                                                     QString &pSerieExistente, QString &pCodFornecNotaExistente)
{
    // The company.dealer text is needed only for the message and is not passed back to the caller.
    QString empRevenda;
    if (!Servidor()->ExisteNFMesmaNumeracaoSerieFornecedor(pNroNotaDigitada, pSerieNotaDigitada, pClienteNotaDigitada,
                                                           pNroNotaExistente, pSerieExistente,
                                                           pCodFornecNotaExistente, empRevenda))
        return false;
    // %5 is filled with ". Prosseguir?" in the confirmation and with nothing in the warning.
    const QString texto = QStringLiteral(
        "Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF).\r\nNota Fiscal [%1 - %2]\r\nFornecedor  "
        "[%3]\r\nEmpresa/Revenda [%4] %5\r\n\r\nNão será possível cadastrar a nova nota\r\nO usuário deve possuir a "
        "função 456 para incluir uma nova nota com a mesma numeração.");
    // Function 456 lets the user go on with the same number.
    if (TDireitosUsuario().PermissaoFuncao(m_apl->Usuario(), 456))
        return Dialogos().Mensagem(QString(),
                                   texto.arg(pNroNotaExistente, pSerieExistente, pCodFornecNotaExistente, empRevenda,
                                             QStringLiteral(". Prosseguir?")),
                                   TMsgDlgType::mtConfirmation, mbYesNo, mbNo) != mrYes;
    // Users without the right see only the warning, and the method returns true whatever they
    // click.
    Dialogos().Mensagem(QString(),
                        texto.arg(pNroNotaExistente, pSerieExistente, pCodFornecNotaExistente, empRevenda, QString()),
                        TMsgDlgType::mtWarning, mbOK, mbOK);
    return true;
}

} // namespace ombrexa
