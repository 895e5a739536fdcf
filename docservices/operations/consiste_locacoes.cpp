/*
 * Builds and stores the rental-invoice consistency report. NotasLocacaoInconsistentes selects the
 * invoices, and TabelaInconsistenciasLocacao lays them out as a fixed-width text table.
 * ConsisteMovimentosLocacoes, driven by the branch's LOC_PARAMETRO setting, saves that table as a
 * message to the user and may warn through the callback. The client-side method only forwards to
 * the server object with its own callback.
 */
#include "docservices/operations/consiste_locacoes.h"

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "platform/core/datetime.h"
#include "platform/db/client_dataset.h"
#include "util/formatacao.h"

namespace ombrexa {

namespace {

const QString kAssunto = QStringLiteral("[INCONSISTÊNCIAS MOVIMENTAÇÕES LOCAÇÕES]");
const QString kQuebra = QStringLiteral("\r\n");
// Each column is its width plus the two padding spaces of the row format, so the separator, the
// headers and every row are 55 characters wide.
const QString kSeparador = QStringLiteral("+------+------+--------------+-------+--------+-------+");
constexpr int kLarguras[] = {4, 4, 12, 5, 6, 5};
// 1956 plus the two-character break and the 42-character notice makes exactly 2000.
constexpr int kTamanhoMaximo = 1956;

// An earlier report of the same subject is replaced only when it is the only one; with two or more the user has
// not read them yet and none is deleted.
void GravaMensagemInconsistencias(TAplicacao &apl, int origem, int destino, const QString &assunto,
                                  const QString &texto, bool lida, bool substitui)
{
    const TDateTime quando = apl.DataHora(false, true);
    const QString condicao = QStringLiteral(
        " where USUARIO_ORIGEM = ? and USUARIO_DESTINO = ? and ASSUNTO = ? and (SITUACAO = 'L' or SITUACAO = 'N')");
    // The same three values bind the placeholders of the count and of the delete.
    const QVariantList chave{origem, destino, assunto};
    // The count, the delete and the insert run in one transaction, confirmed only after the
    // insert.
    TTransacaoConexao transacao;
    if (substitui) {
        const auto conta =
            AbreConsultaConexao(QStringLiteral("select count(DTA_MENSAGEM) CONTA from GER_MENSAGEM") + condicao, chave);
        // Only messages in situation L or N are counted; an empty result or any count other than 1
        // skips the delete, and the new message is inserted either way.
        if (!conta->IsEmpty() && conta->Fields(0)->AsInteger() == 1)
            ExecutaComandoConexao(QStringLiteral("delete from GER_MENSAGEM") + condicao, chave);
    }
    // The new message gets situation L when marked read and N otherwise, so the condition matches
    // it on the next run.
    ExecutaComandoConexao(
        QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, "
                       "SITUACAO) values (?, ?, ?, ?, ?, ?)"),
        {FromDateTime(quando), origem, destino, assunto, texto, lida ? QStringLiteral("L") : QStringLiteral("N")});
    transacao.Confirma();
}

} // namespace

QString TabelaInconsistenciasLocacao(const QList<QStringList> &linhas)
{
    // No rows gives an empty text, which the caller treats as nothing to report.
    if (linhas.isEmpty())
        return QString();
    QString texto = kSeparador + kQuebra +
                    QStringLiteral("|Inconsistências de movimentações de locações         |") + kQuebra + kSeparador +
                    kQuebra + QStringLiteral("| Emp. | Rev. | Nota         | Série | Trans. | Cont. |") + kQuebra +
                    kSeparador + kQuebra;
    for (const QStringList &valores : linhas) {
        QStringList colunas;
        // valores.value(i) gives an empty string for a missing value, so a short row still fills
        // all six columns.
        for (int i = 0; i < 6; ++i)
            colunas << FormataColuna(valores.value(i), kLarguras[i], QLatin1Char('E'));
        texto += QStringLiteral("| ") + colunas.join(QStringLiteral(" | ")) + QStringLiteral(" |") + kQuebra;
    }
    texto += kSeparador;
    // The cut can fall inside a row; the notice then starts on its own line.
    if (texto.size() > kTamanhoMaximo)
        texto = texto.left(kTamanhoMaximo) + kQuebra + QStringLiteral("Resultado maior que o tamanho permitido...");
    return texto;
}

QList<QStringList> NotasLocacaoInconsistentes(int empresa, int revenda)
{
    // This correlated subquery is shared by both branches and keeps only the invoice's own
    // movements whose launch type is billed. With no such movement the sum is null and the
    // comparison with the total is unknown, which is why the not-exists branch is needed to list
    // that invoice.
    const QString movimentos = QStringLiteral(
        " from LOC_CONTRATO_MOVIMENTO LCM join LOC_TIPO_LANCAMENTO LTL on LTL.EMPRESA = LCM.EMPRESA and LTL.REVENDA = "
        "LCM.REVENDA and LTL.TIPO_LANCAMENTO = LCM.TIPO_LANCAMENTO where LTL.FATURAR = 'S' and LCM.EMPRESA = "
        "FMC.EMPRESA and LCM.REVENDA = FMC.REVENDA and LCM.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and "
        "LCM.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL and LCM.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and LCM.CONTADOR = "
        "FMC.CONTADOR");
    // An invoice without billed movements is listed by the "not exists" branch rather than through a sentinel
    // sum, which would hide one whose total happens to equal the sentinel.
    const auto notas = AbreConsultaConexao(
        QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, "
                       "FMC.TIPO_TRANSACAO, FMC.CONTADOR, FMC.STATUS from FAT_MOVIMENTO_CAPA FMC where FMC.EMPRESA = ? "
                       "and FMC.REVENDA = ? and FMC.MODALIDADE = 'O' and (not exists (select 1") +
            movimentos +
            QStringLiteral(") or FMC.TOT_NOTA_FISCAL <> (select sum(case when LTL.NATUREZA = 'C' then "
                           "LCM.VAL_LANCAMENTO else -LCM.VAL_LANCAMENTO end)") +
            movimentos + QStringLiteral("))"),
        {empresa, revenda});
    QList<QStringList> linhas;
    // Rows are read in query order, each as six text values in the table's column order.
    for (notas->First(); !notas->Eof(); notas->Next()) {
        QStringList valores;
        for (int i = 0; i < 6; ++i)
            valores << notas->Fields(i)->AsString();
        linhas << valores;
    }
    return linhas;
}

void TdmFuncoesGeraisServer::ConsisteMovimentosLocacoes(TMessageCallback *cbPfMensagem)
{
    const int empresa = m_apl->Empresa();
    const int revenda = m_apl->Revenda();
    const auto parametro = AbreConsultaConexao(
        QStringLiteral("select coalesce(METODO_CONSISTE_MOV, 'D') METODO_CONSISTE_MOV from LOC_PARAMETRO where "
                       "EMPRESA = ? and REVENDA = ?"),
        {empresa, revenda});
    // coalesce turns a null setting into D, and a missing row gives an empty method; only the
    // first character counts.
    const QString metodo = parametro->IsEmpty() ? QString() : parametro->Fields(0)->AsString().left(1);
    // The empty check comes first because QString::contains returns true for an empty string; with
    // it, D, an empty value or any letter outside A, E, L and N ends here with nothing stored.
    if (metodo.isEmpty() || !QStringLiteral("AELN").contains(metodo))
        return;
    const QString relatorio = TabelaInconsistenciasLocacao(NotasLocacaoInconsistentes(empresa, revenda)).trimmed();
    if (relatorio.isEmpty())
        return;
    // A gives a read message and a warning, E only a read message, L an unread message and a
    // warning, and N only an unread message.
    const bool lida = metodo == QLatin1String("A") || metodo == QLatin1String("E");
    // The message goes from the current user to destination 0 and replaces a single earlier one of
    // the same subject.
    GravaMensagemInconsistencias(*m_apl, m_apl->Usuario(), 0, kAssunto, relatorio, lida, true);
    if ((metodo == QLatin1String("A") || metodo == QLatin1String("L")) && cbPfMensagem)
        cbPfMensagem->Texto(QStringLiteral("mtWarning#$#Encontrada inconsistências nas referências das Notas "
                                           "Fisicais de locações com as movimentações dos contratos."));
}

void TdmFuncoesGerais::ConsisteMovimentosLocacoes()
{
    // The server object does the work; cbMensagem carries its warning back to the client.
    Servidor()->ConsisteMovimentosLocacoes(cbMensagem);
}

} // namespace ombrexa
