// Server look-ups and maintenance of the business module (salespeople of invoices, customer pool, rental print
// forms, polling frequencies, Autopart, CRM contacts after closing, database space) and their client forwarders.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "business/espaco_banco.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/filtros_sql.h"

#include <cmath>

namespace ombrexa {

namespace {

// Shared WHERE clause for a note's salesperson rows. Its six placeholders take company, branch,
// note number, series, transaction type and counter, in that order. Callers append more conditions
// after it and add their values after the six key values.
const QString kChaveNotaVendedor = QStringLiteral(
    " where EMPRESA = ? and REVENDA = ? and NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ? "
    "and CONTADOR = ?");

// A null callback drops the message without error.
void Avisa(TMessageCallback *cb, const QString &texto)
{
    if (cb)
        cb->Texto(texto);
}

// The parameter of the logged-on branch in a module's parameter table (constant names only), 0 without a row.
int ParametroRevenda(const TAplicacao &apl, const QString &tabela, const QString &coluna)
{
    // coalesce turns a null parameter into 0, just as a missing row does.
    const auto linha = AbreConsultaConexao(QStringLiteral("select coalesce(") + coluna +
                                               QStringLiteral(", 0) from ") + tabela +
                                               QStringLiteral(" where EMPRESA = ? and REVENDA = ?"),
                                           {apl.Empresa(), apl.Revenda()});
    return linha->IsEmpty() ? 0 : linha->Fields(0)->AsInteger();
}

// The print form of a rental invoice's transaction and contact: only when all its invoices are of modality "O".
int FormularioLocacao(const TAplicacao &apl, const QString &coluna, const QString &transacao, int contato)
{
    try {
        // Lists the distinct modalities of every invoice of this transaction and contact.
        const auto modalidades = AbreConsultaConexao(
            QStringLiteral("select distinct MODALIDADE from FAT_MOVIMENTO_CAPA where EMPRESA = ? and REVENDA = ? and "
                           "TIPO_TRANSACAO = ? and CONTATO = ?"),
            {apl.Empresa(), apl.Revenda(), transacao, contato});
        // No invoices, or invoices of more than one modality, give 0.
        if (modalidades->RecordCount() != 1)
            return 0;
        modalidades->First();
        if (modalidades->Fields(0)->AsString() != QLatin1String("O"))
            return 0;
        // The form number comes from the rental parameter table of the logged-on branch.
        return ParametroRevenda(apl, QStringLiteral("LOC_PARAMETRO"), coluna);
    } catch (const Exception &) {
        return 0;
    }
}

// The space of each storage area of the database kind; Firebird keeps everything in one growing file, measured
// by the monitoring table.
QList<TAreaBanco> AreasBanco(const QString &bancoDados)
{
    // Oracle: for each permanent tablespace except SYSAUX and SYSTEM, sums the data files in MB
    // and subtracts the free space found in DBA_FREE_SPACE.
    QString sql;
    if (bancoDados == QLatin1String("ORACLE"))
        sql = QStringLiteral(
            "select DF.TABLESPACE_NAME, DF.AUTOEXTENSIBLE, sum(DF.MAXBYTES) / 1048576 TAMANHO_MAXIMO, "
            "sum(DF.BYTES) / 1048576 TAMANHO_REAL, (sum(DF.BYTES) - coalesce(max(FS.LIVRE), 0)) / 1048576 "
            "ESPACO_OCUPADO, coalesce(100 * max(FS.LIVRE) / sum(DF.BYTES), 0) PERCENTUAL_LIVRE from "
            "SYS.DBA_DATA_FILES DF join SYS.DBA_TABLESPACES TS on TS.TABLESPACE_NAME = DF.TABLESPACE_NAME left join "
            "(select TABLESPACE_NAME, sum(BYTES) LIVRE from SYS.DBA_FREE_SPACE group by TABLESPACE_NAME) FS on "
            "FS.TABLESPACE_NAME = DF.TABLESPACE_NAME where TS.CONTENTS = 'PERMANENT' and DF.TABLESPACE_NAME not in "
            "('SYSAUX', 'SYSTEM') group by DF.TABLESPACE_NAME, DF.AUTOEXTENSIBLE order by 4 desc");
    else if (bancoDados == QLatin1String("SQLSERVER"))
        sql = QStringLiteral(
            "select NAME TABLESPACE_NAME, case when GROWTH = 0 then 'NO' else 'YES' end AUTOEXTENSIBLE, case when "
            "MAX_SIZE > 0 then MAX_SIZE / 128.0 else 0 end TAMANHO_MAXIMO, SIZE / 128.0 TAMANHO_REAL, "
            "FILEPROPERTY(NAME, 'SpaceUsed') / 128.0 ESPACO_OCUPADO, coalesce(round(100.0 * (SIZE - "
            "FILEPROPERTY(NAME, 'SpaceUsed')) / nullif(SIZE, 0), 2), 0.00) PERCENTUAL_LIVRE from "
            "SYS.DATABASE_FILES where TYPE_DESC = 'ROWS'");
    else if (bancoDados == QLatin1String("INTERBASE"))
        sql = QStringLiteral("select 'BANCO' TABLESPACE_NAME, 'YES' AUTOEXTENSIBLE, 0 TAMANHO_MAXIMO, 0 TAMANHO_REAL, "
                             "MON$PAGES * MON$PAGE_SIZE / 1048576.0 ESPACO_OCUPADO, 0 PERCENTUAL_LIVRE from "
                             "MON$DATABASE");
    QList<TAreaBanco> areas;
    // Any other database kind gives an empty list without running a query.
    if (sql.isEmpty())
        return areas;
    const auto linhas = AbreConsultaConexao(sql);
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        areas.append({linhas->Fields(0)->AsString().trimmed(), linhas->Fields(1)->AsString().trimmed(),
                      linhas->Fields(2)->AsFloat(), linhas->Fields(4)->AsFloat(), linhas->Fields(5)->AsFloat()});
    return areas;
}

// The same text is written to the error log and sent to the user by VerificaTablespaces.
const QString kServicoAtualizador = QStringLiteral(
    "O serviço [Vorn - Serviço atualizador da base de dados] deve ser instalado e precisa estar em execução no "
    "Windows da máquina servidora de aplicação!");

} // namespace

bool TdmFuncoesGeraisServer::ExisteVendedorTipo(int Empresa, int Revenda, double NotaFiscal, const QString &Serie,
                                                const QString &TipoTransacao, int Contador,
                                                const QString &TipoVendedor, int Vendedor)
{
    // Type 'A' counts aggregate salespeople and 'N' counts normal ones, a null type counting as
    // normal. Any other type answers false without querying.
    const QString tipo = TipoVendedor.toUpper();
    QString condicao;
    if (tipo == QLatin1String("A"))
        condicao = QStringLiteral(" and TIPO_VENDEDOR = 'A'");
    else if (tipo == QLatin1String("N"))
        condicao = QStringLiteral(" and (TIPO_VENDEDOR = 'N' or TIPO_VENDEDOR is null)");
    else
        return false;
    // The note number is rounded to the nearest integer: 1234.6 becomes 1235.
    QVariantList valores{Empresa, Revenda, std::llround(NotaFiscal), Serie, TipoTransacao, Contador};
    // Vendedor -1 means any salesperson on the note.
    if (Vendedor != -1) {
        condicao += QStringLiteral(" and VENDEDOR = ?");
        valores << Vendedor;
    }
    const auto conta =
        AbreConsultaConexao(QStringLiteral("select count(*) from FAT_NOTAS_VENDEDOR") + kChaveNotaVendedor + condicao,
                            valores);
    return conta->Fields(0)->AsInteger() != 0;
}

bool TdmFuncoesGeraisServer::ManutencaoVendedorNota(const QString &TipoOperacao, int Empresa, int Revenda,
                                                    double NotaFiscal, const QString &Serie,
                                                    const QString &TipoTransacao, int Contador, int Vendedor,
                                                    const QString &TipoVendedor, TMessageCallback *cbPfMensagem,
                                                    int NovoVendedor)
{
    // The "mtError#$#" prefix carries the message kind before the text sent to the callback.
    const QString jaNaNota =
        QStringLiteral("mtError#$#[Erro 2353] O vendedor selecionado já está associado a esta nota fiscal.");
    try {
        // All four checks run before any change, so they reflect the note as it was when the call
        // began.
        const auto existe = [&](const char *tipo, int vendedor) {
            return ExisteVendedorTipo(Empresa, Revenda, NotaFiscal, Serie, TipoTransacao, Contador,
                                      QString::fromLatin1(tipo), vendedor);
        };
        const bool temNormal = existe("N", -1);
        const bool temAgregado = existe("A", -1);
        const bool vendedorNaNota = existe("A", Vendedor) || existe("N", Vendedor);
        // With NovoVendedor -1 this matches any salesperson. UPDATE, however, returns before
        // reading it in that case.
        const bool novoNaNota = existe("A", NovoVendedor) || existe("N", NovoVendedor);
        // An empty type counts as normal.
        const QString tipo = TipoVendedor.isEmpty() ? QStringLiteral("N") : TipoVendedor.toUpper();
        const QString operacao = TipoOperacao.toUpper();
        const QVariantList chave{Empresa, Revenda, std::llround(NotaFiscal), Serie, TipoTransacao, Contador};

        if (operacao == QLatin1String("INSERT")) {
            if (vendedorNaNota) {
                Avisa(cbPfMensagem, jaNaNota);
                return false;
            }
            // The inserted type depends only on the note: the first salesperson becomes 'N', and
            // any salesperson added once a normal one exists becomes 'A'. TipoVendedor plays no
            // part here.
            ExecutaComandoConexao(
                QStringLiteral("insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) values (?, ?, ?, "
                               "?, ?, ?, ?, ?)"),
                chave + QVariantList{Vendedor, temNormal ? QStringLiteral("A") : QStringLiteral("N")});
            return true;
        }
        if (operacao == QLatin1String("UPDATE")) {
            // Without a new salesperson nothing changes, and no message is sent.
            if (NovoVendedor == -1)
                return false;
            if (novoNaNota) {
                Avisa(cbPfMensagem, jaNaNota);
                return false;
            }
            // Parameter order follows the placeholders: the new salesperson, the six key values,
            // then the salesperson being replaced.
            ExecutaComandoConexao(QStringLiteral("update FAT_NOTAS_VENDEDOR set VENDEDOR = ?") + kChaveNotaVendedor +
                                      QStringLiteral(" and VENDEDOR = ?"),
                                  QVariantList{NovoVendedor} + chave + QVariantList{Vendedor});
            return true;
        }
        if (operacao == QLatin1String("DELETE")) {
            // Deletes this salesperson's row only if it is of type 'A'. The call answers true
            // whether or not a row matched.
            if (tipo == QLatin1String("A") && temAgregado) {
                ExecutaComandoConexao(QStringLiteral("delete from FAT_NOTAS_VENDEDOR") + kChaveNotaVendedor +
                                          QStringLiteral(" and VENDEDOR = ? and TIPO_VENDEDOR = 'A'"),
                                      chave + QVariantList{Vendedor});
                return true;
            }
            // The normal salesperson is refused while aggregates remain, so the note never keeps
            // aggregates without a normal salesperson.
            if (tipo == QLatin1String("N") && temAgregado) {
                Avisa(cbPfMensagem, QStringLiteral("mtError#$#[Erro 2354] O vendedor normal não pode ser excluído se "
                                                   "existirem vendedores agregados"));
                return false;
            }
            // Reached for type 'N' with no aggregates, or type 'A' when the note has no aggregate.
            // It deletes the salesperson's row whatever its type.
            ExecutaComandoConexao(QStringLiteral("delete from FAT_NOTAS_VENDEDOR") + kChaveNotaVendedor +
                                      QStringLiteral(" and VENDEDOR = ?"),
                                  chave + QVariantList{Vendedor});
            // Checks again after the delete. The warning does not undo it, and the call still
            // answers true.
            if (!existe("N", -1) && !existe("A", -1))
                Avisa(cbPfMensagem,
                      QStringLiteral("mtError#$#[Erro 2355] Observe que a nota fiscal não possui mais nenhum vendedor. "
                                     "\r\nNotas fiscais sem vendedor podem afetar a emissão de vários relatórios!"));
            return true;
        }
        // An operation other than INSERT, UPDATE or DELETE changes nothing.
        return false;
    } catch (const Exception &) {
        return false;
    }
}

void TdmFuncoesGeraisServer::AtualizaClienteBolsao(int pCliente, const QString &pValor,
                                                   TMessageCallback *cbPfMensagem)
{
    // An empty value leaves the customer untouched and sends no message.
    if (pValor.isEmpty())
        return;
    try {
        TTransacaoConexao transacao;
        ExecutaComandoConexao(QStringLiteral("UPDATE FAT_CLIENTE SET BOLSAO = ? WHERE CLIENTE = ?"), {pValor, pCliente});
        // Confirma is reached only after the update succeeded. On an exception the error message
        // is sent instead.
        transacao.Confirma();
    } catch (const Exception &) {
        Avisa(cbPfMensagem, QStringLiteral("mtError#$#") + QStringLiteral("[Erro 2479] Erro ao atualizar [%1].")
                                                               .arg(QStringLiteral("Campo \"Bolsão\" do Cadastro de "
                                                                                   "Clientes")));
    }
}

int TdmFuncoesGeraisServer::BuscaFormularioNotaLocacao(const QString &PTransacao, int PContato)
{
    // Both rental look-ups share the same modality rule and differ only in the parameter column
    // read.
    return FormularioLocacao(*m_apl, QStringLiteral("MODELO_NFLOCACAO"), PTransacao, PContato);
}

int TdmFuncoesGeraisServer::BuscaFormularioBloquetoLocacao(const QString &PTransacao, int PContato)
{
    return FormularioLocacao(*m_apl, QStringLiteral("MODELO_BLOQUETO"), PTransacao, PContato);
}

// The company and branch arguments are ignored; the logged-on branch is always used.
int TdmFuncoesGeraisServer::BuscaFrequenciaFordFacil(int, int)
{
    return ParametroRevenda(*m_apl, QStringLiteral("FOR_PARAMETRO"), QStringLiteral("FREQUENCIA_LEADS"));
}

int TdmFuncoesGeraisServer::BuscaFrequenciaFordSEIS(int, int)
{
    return ParametroRevenda(*m_apl, QStringLiteral("FOR_PARAMETRO"), QStringLiteral("FREQUENCIA_SEIS"));
}

int TdmFuncoesGeraisServer::BuscaFrequenciaAgendaFord(int, int)
{
    // Brand "TROL" reads its frequency from its own parameter table.
    const QString tabela =
        m_apl->Marca() == QLatin1String("TROL") ? QStringLiteral("TRO_PARAMETRO") : QStringLiteral("FOR_PARAMETRO");
    return ParametroRevenda(*m_apl, tabela, QStringLiteral("FREQUENCIA_AGENDA"));
}

int TdmFuncoesGeraisServer::BuscaFrequenciaAgendaRemessa(int, int)
{
    return ParametroRevenda(*m_apl, QStringLiteral("FIN_PARAMETRO"), QStringLiteral("FREQUENCIA_AGENDA"));
}

int TdmFuncoesGeraisServer::BuscaFrequenciaPartnet(int iPfTipo, int, int)
{
    // A non-zero type reads the sending frequency, zero the import frequency.
    return ParametroRevenda(*m_apl, QStringLiteral("CUM_PARAMETRO"),
                            iPfTipo != 0 ? QStringLiteral("FREQUENCIA_ENV") : QStringLiteral("FREQUENCIA_IMP"));
}

int TdmFuncoesGeraisServer::BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda)
{
    // The context is handed over before the library call, which also receives the current session.
    EntregaContextoDLL();
    return DLL_BuscaFrequenciaSMS(iPfEmpresa, iPfRevenda, SessaoAtualDLL());
}

bool TdmFuncoesGeraisServer::AutopartLiberado(TMessageCallback *cbPfMensagem, int PEmpresa, int PRevenda,
                                              bool ExibirMensagem)
{
    // -1 for company or branch means the logged-on one.
    const int empresa = PEmpresa == -1 ? m_apl->Empresa() : PEmpresa;
    const int revenda = PRevenda == -1 ? m_apl->Revenda() : PRevenda;
    try {
        const auto parametro = AbreConsultaConexao(
            QStringLiteral("select AUTOPART from VWB_PARAMETRO where EMPRESA = ? and REVENDA = ?"), {empresa, revenda});
        // Only "S" releases Autopart. A missing row or a failed query counts as not released.
        if (!parametro->IsEmpty() && parametro->Fields(0)->AsString() == QLatin1String("S"))
            return true;
    } catch (const Exception &) {
    }
    // When asked, the warning is sent for every non-released case, query errors included.
    if (ExibirMensagem)
        Avisa(cbPfMensagem, QStringLiteral("mtWarning#$#Autopart não liberado para uso nesta revenda."));
    return false;
}

bool TdmFuncoesGeraisServer::VerificaContatos(int PMes, int PAno, int PUsuario, const QString &PSistematica)
{
    // An impossible month or year, such as month 13, throws before any query runs.
    const QDate primeiro(PAno, PMes, 1);
    if (!primeiro.isValid())
        throw EConvertError(QStringLiteral("Mês/ano inválido: %1/%2.").arg(PMes).arg(PAno));
    QDate inicio = primeiro;
    // The period starts as the whole month and is narrowed by the calendar below.
    QDate fim = primeiro.addMonths(1).addDays(-1);
    const auto calendario = AbreConsultaConexao(
        QStringLiteral("select DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA from GER_CALENDARIO where EMPRESA = ? and "
                       "REVENDA = ? and DTA_CALENDARIO between ? and ? order by DTA_CALENDARIO"),
        {m_apl->Empresa(), m_apl->Revenda(), inicio, fim});
    // The closing day starts the period, and the working days ("N") right after it stretch it; a month without a
    // closing day ends where it starts.
    bool fechamento = false;
    // Worked case: day 28 is the closing day and is type 'N', day 29 is 'N' and day 30 is not, so
    // the period runs 28 to 29. If the closing day itself is not 'N', the loop stops at once and
    // the end stays at month end.
    for (calendario->First(); !calendario->Eof(); calendario->Next()) {
        const QDate dia = calendario->Fields(0)->AsDateTime().date();
        if (!fechamento) {
            if (calendario->Fields(2)->AsString() != QLatin1String("S"))
                continue;
            fechamento = true;
            inicio = dia;
        }
        if (calendario->Fields(1)->AsString() != QLatin1String("N"))
            break;
        fim = dia;
    }
    if (!fechamento)
        fim = inicio;
    // While the processing date is still inside the period, the answer is true without counting
    // contacts.
    if (FromDateTime(m_apl->DataProcessamento()).date() <= fim)
        return true;
    // A contact counts when its own date, or the latest date of its open providences, falls in the period.
    const auto contatos = AbreConsultaConexao(
        QStringLiteral(
            "select count(*) from CAC_CONTATO C where C.EMPRESA = ? and C.REVENDA = ? and "
            "coalesce(C.SITUACAO, '') <> 'F' and C.USUARIO_ENCAMINHADO = ? and C.SISTEMATICA = ? and (select "
            "max(I.POSSIBILIDADE_FECHAR) from CAC_INTERESSE I where I.EMPRESA = C.EMPRESA and I.REVENDA = C.REVENDA "
            "and I.CONTATO = C.CONTATO) in (1, 2) and (C.DTA_CONTATO between ? and ? or (select "
            "max(P.DTA_PROVIDENCIA) from CAC_PROVIDENCIA P where P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA and "
            "P.CONTATO = C.CONTATO and coalesce(P.PROVIDENCIA_ENCERRADA, 'N') <> 'S') between ? and ?)"),
        {m_apl->Empresa(), m_apl->Revenda(), PUsuario, PSistematica, inicio.startOfDay(),
         fim.addDays(1).startOfDay(), inicio.startOfDay(), fim.addDays(1).startOfDay()});
    return contatos->Fields(0)->AsInteger() > 0;
}

void TdmFuncoesGeraisServer::VerificaTablespaces(TMessageCallback *cbPfMensagem)
{
    // Limits are always read from company 1, branch 1, not from the logged-on branch.
    const auto limites = AbreConsultaConexao(
        QStringLiteral("select coalesce(PCT_LIVRE_BD, 0) PCT_LIVRE_BD, coalesce(TAMANHO_MAXIMO_BD, 0) TAMANHO_MAXIMO_BD "
                       "from GER_REVENDA where EMPRESA = 1 and REVENDA = 1"));
    const int pctLivre = limites->IsEmpty() ? 0 : limites->Fields(0)->AsInteger();
    const double tamanhoMaximo = limites->IsEmpty() ? 0 : limites->Fields(1)->AsFloat();
    // A free-space percentage of 0 turns the space warnings off.
    if (pctLivre > 0)
        for (const QString &aviso : AvisosEspacoBanco(AreasBanco(m_apl->BancoDados()), pctLivre, tamanhoMaximo))
            Avisa(cbPfMensagem, QStringLiteral("mtWarning#$#") + aviso);

    // The updater service fetches its scripts every day; an older fetch means it is not running.
    try {
        // On Oracle, subtracting dates gives the age in days. Other databases cast the timestamp
        // difference to a number.
        const QString idade = m_apl->BancoDados() == QLatin1String("ORACLE")
                                  ? QStringLiteral("(SYSDATE - ULTIMA_BUSCA_SCRIPT) TEMPO")
                                  : QStringLiteral("cast(CURRENT_TIMESTAMP - ULTIMA_BUSCA_SCRIPT as numeric(8,4)) TEMPO");
        const auto tempo =
            AbreConsultaConexao(QStringLiteral("select ") + idade + QStringLiteral(" from GER_EMPRESA where EMPRESA = 1"));
        // No row, no fetch date, or an age at or below the threshold: nothing is logged or shown.
        if (tempo->IsEmpty() || tempo->Fields(0)->IsNull() || tempo->Fields(0)->AsFloat() <= 1.0005)
            return;
        // The log row records the user, the current time and the service message, with form,
        // exception and SQL left null.
        ExecutaComandoConexao(
            QStringLiteral("insert into GER_LOG_ERRO (USUARIO, DTA_ERRO, FORMULARIO, EMESSAGE, SQL, MENSAGEM, EMPRESA, "
                           "REVENDA, VORN_DMS) values (?, ?, null, null, null, ?, null, null, 'B')"),
            {m_apl->Usuario(), FromDateTime(m_apl->DataHora(false, true)), kServicoAtualizador});
        Avisa(cbPfMensagem, QStringLiteral("mtWarning#$#") + kServicoAtualizador);
    } catch (const Exception &) {
    }
}

QString TdmFuncoesGeraisServer::BuscaAtributoTransacao(const QString &Transacao, const QString &Atributo,
                                                       TMessageCallback *cbPfMensagem, bool ExibirMsgErro)
{
    // Upper-cased before both the identifier check and the query, so the name is checked as it is
    // sent.
    const QString atributo = Atributo.toUpper();
    try {
        // The attribute names a column; anything but a plain name would change the statement.
        if (!EhIdentificadorSQL(atributo))
            throw EDatabaseError(QStringLiteral("Campo inválido: ") + atributo);
        const auto valor = AbreConsultaConexao(QStringLiteral(" SELECT ") + atributo +
                                                   QStringLiteral(" FROM FAT_TIPO_TRANSACAO WHERE TIPO_TRANSACAO = ?"),
                                               {Transacao});
        // An unknown transaction gives empty text, the same answer as an error.
        return valor->IsEmpty() ? QString() : valor->Fields(0)->AsString();
    } catch (const Exception &) {
        if (ExibirMsgErro)
            Avisa(cbPfMensagem, QStringLiteral("mtError#$#") +
                                    QStringLiteral("[Erro 2368] Não foi possível obter o campo [%1] da transação [%2].")
                                        .arg(atributo, LiteralSQL(Transacao)));
        return QString();
    }
}

QString TdmFuncoesGeraisServer::BuscaDescricaoFuncao(int pfFuncao)
{
    const auto funcao =
        AbreConsultaConexao(QStringLiteral("select DES_FUNCAO from GER_FUNCAO where FUNCAO = ?"), {pfFuncao});
    // An unknown function gives a fixed text instead of an empty one.
    return funcao->IsEmpty() ? QStringLiteral("FUNÇÃO NÃO ENCONTRADA") : funcao->Fields(0)->AsString();
}

double TdmFuncoesGeraisServer::BuscaValorCompraVeicUsado(const QString &pEmpresa, const QString &pVeiculo)
{
    bool ok = false;
    // Surrounding spaces are allowed: " 12 " is company 12, while "12a" throws EConvertError.
    const int empresa = pEmpresa.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Empresa inválida: \"%1\".").arg(pEmpresa));
    const auto custo = AbreConsultaConexao(
        QStringLiteral("select FMV.VAL_CUSTO from VEI_VEICULO VV join FAT_MOVIMENTO_VEICULO FMV on FMV.EMPRESA = "
                       "VV.EMPRESA_NFENTRADA and FMV.REVENDA = VV.REVENDA_NFENTRADA and FMV.NUMERO_NOTA_FISCAL = "
                       "VV.NUMERO_NOTA_NFENTRADA and FMV.SERIE_NOTA_FISCAL = VV.SERIE_NOTA_NFENTRADA and "
                       "FMV.TIPO_TRANSACAO = VV.TIPO_TRANSACAO_NFENTRADA and FMV.CONTADOR = VV.CONTADOR_NFENTRADA and "
                       "FMV.VEICULO = VV.VEICULO where VV.EMPRESA = ? and VV.VEICULO = ?"),
        {empresa, pVeiculo});
    // A vehicle with no entry invoice gives 0; with several rows, the first row's cost is used.
    return custo->IsEmpty() ? 0 : custo->Fields(0)->AsFloat();
}

// Client forwarders.

bool TdmFuncoesGerais::ExisteVendedorTipo(int Empresa, int Revenda, double NotaFiscal, const QString &Serie,
                                          const QString &TipoTransacao, int Contador, const QString &TipoVendedor,
                                          int Vendedor)
{
    // Each client method forwards its arguments unchanged to the server object from Servidor().
    return Servidor()->ExisteVendedorTipo(Empresa, Revenda, NotaFiscal, Serie, TipoTransacao, Contador, TipoVendedor,
                                          Vendedor);
}

bool TdmFuncoesGerais::ManutencaoVendedorNota(const QString &TipoOperacao, int Empresa, int Revenda,
                                              double NotaFiscal, const QString &Serie, const QString &TipoTransacao,
                                              int Contador, int Vendedor, const QString &TipoVendedor,
                                              int NovoVendedor)
{
    // The client's own cbMensagem is passed in the server's callback slot, so server messages
    // reach this client.
    return Servidor()->ManutencaoVendedorNota(TipoOperacao, Empresa, Revenda, NotaFiscal, Serie, TipoTransacao,
                                              Contador, Vendedor, TipoVendedor, cbMensagem, NovoVendedor);
}

void TdmFuncoesGerais::AtualizaClienteBolsao(int pCliente, const QString &pValor)
{
    // Errors arrive only through cbMensagem, because the server catches them.
    Servidor()->AtualizaClienteBolsao(pCliente, pValor, cbMensagem);
}

int TdmFuncoesGerais::BuscaFormularioNotaLocacao(const QString &PTransacao, int PContato)
{
    return Servidor()->BuscaFormularioNotaLocacao(PTransacao, PContato);
}

int TdmFuncoesGerais::BuscaFormularioBloquetoLocacao(const QString &PTransacao, int PContato)
{
    return Servidor()->BuscaFormularioBloquetoLocacao(PTransacao, PContato);
}

int TdmFuncoesGerais::BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda)
{
    // Company and branch are forwarded, but the server reads the logged-on branch instead.
    return Servidor()->BuscaFrequenciaFordFacil(pEmpresa, pRevenda);
}

int TdmFuncoesGerais::BuscaFrequenciaFordSEIS(int pEmpresa, int pRevenda)
{
    return Servidor()->BuscaFrequenciaFordSEIS(pEmpresa, pRevenda);
}

int TdmFuncoesGerais::BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda)
{
    return Servidor()->BuscaFrequenciaAgendaFord(pEmpresa, pRevenda);
}

int TdmFuncoesGerais::BuscaFrequenciaAgendaRemessa(int pEmpresa, int pRevenda)
{
    return Servidor()->BuscaFrequenciaAgendaRemessa(pEmpresa, pRevenda);
}

int TdmFuncoesGerais::BuscaFrequenciaPartnet(int iPfTipo, int iPfEmpresa, int iPfRevenda)
{
    return Servidor()->BuscaFrequenciaPartnet(iPfTipo, iPfEmpresa, iPfRevenda);
}

int TdmFuncoesGerais::BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda)
{
    // The only frequency look-up that hands company and branch on to the server's library call.
    return Servidor()->BuscaFrequenciaSMS(iPfEmpresa, iPfRevenda);
}

int TdmFuncoesGerais::BuscaGrupo(int PUsuario)
{
    return Servidor()->BuscaGrupo(PUsuario);
}

bool TdmFuncoesGerais::AutopartLiberado(int PEmpresa, int PRevenda, bool ExibirMensagem)
{
    // The callback goes first here, matching the server's parameter order.
    return Servidor()->AutopartLiberado(cbMensagem, PEmpresa, PRevenda, ExibirMensagem);
}

bool TdmFuncoesGerais::VerificaContatos(int PMes, int PAno, int PUsuario, const QString &PSistematica)
{
    // Unlike the message-sending calls, this one lets an invalid month or year raise to the
    // caller.
    return Servidor()->VerificaContatos(PMes, PAno, PUsuario, PSistematica);
}

void TdmFuncoesGerais::VerificaTablespaces()
{
    // Space and updater warnings are sent through cbMensagem; nothing is returned.
    Servidor()->VerificaTablespaces(cbMensagem);
}

QString TdmFuncoesGerais::BuscaAtributoTransacao(const QString &Transacao, const QString &Atributo,
                                                 bool ExibirMsgErro)
{
    // An empty answer may mean no transaction or an error; ExibirMsgErro decides whether the error
    // is also shown.
    return Servidor()->BuscaAtributoTransacao(Transacao, Atributo, cbMensagem, ExibirMsgErro);
}

QString TdmFuncoesGerais::BuscaDescricaoFuncao(int pfFuncao)
{
    return Servidor()->BuscaDescricaoFuncao(pfFuncao);
}

double TdmFuncoesGerais::BuscaValorCompraVeicUsado(const QString &pEmpresa, const QString &pVeiculo)
{
    // An invalid company text raises EConvertError to the caller.
    return Servidor()->BuscaValorCompraVeicUsado(pEmpresa, pVeiculo);
}

} // namespace ombrexa
