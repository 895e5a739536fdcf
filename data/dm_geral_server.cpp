/*
 * Builds and runs the server-side general data module. A fixed table of SQL datasets and providers
 * is created at construction, and some of them get after-open handlers that mark key columns.
 * Every dataset passes through a before-open hook that adapts its command to the database kind and
 * branch, and an after-close hook that restores the command from the cdsComandosds cache.
 * Numbering, server date and time, and session start-up and shutdown go through the general and
 * parts library functions, with AtualizaDLLGeral refreshing the library's application data first.
 * The constructor's order matters: datasets must exist before handlers are installed, and the
 * command cache must exist before SetaConexao installs the hooks that read it. Error records reach
 * the client as JSON through a callback, and dual-taxation balance updates are logged before they
 * run.
 */
#include "data/dm_geral_server.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/abertura_sql.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "data/vinculo_modulos.h"
#include "platform/closed/vxgeral01.h"
#include "platform/closed/vxpecas01.h"
#include "platform/core/exception.h"
#include "platform/db/provider.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "util/json/json_object.h"
#include "util/mensagens.h"

#include <QLocale>

namespace ombrexa {

// Starts null. The destructor clears it only when it still points to the instance being destroyed,
// so a newer instance stays registered.
TdmGeralServer *dmGeralServer = nullptr;

namespace {

// Provider options of the layout.
constexpr unsigned kTexto = poAllowCommandText;
// Kept apart from the provider options: CriaComponentes strips this bit and passes it as a
// separate argument.
constexpr unsigned kChave = 0x100; // update by key columns only

struct DefinicaoSds {
    // Object name of the SQL dataset; SqlDataSet and the after-open table find the dataset by this
    // name.
    const char *nome;
    const char *comando; // empty: the twin's methods or the client set the text
    const char *provedor; // nullptr: no provider
    // Holds kTexto, kChave or both; CriaComponentes splits them and adds kTexto for an empty
    // command.
    unsigned opcoes;
};

// The twin's SQL datasets and providers, in the layout's order. Datasets without a fixed text accept the client's.
const DefinicaoSds kDataSets[] = {
    {"sdsDBVersao", "select * from GER_DBVERSAO where VERSAO is not null", "dspDBVersao", 0},
    {"sdsEmpresa", "select * from GER_EMPRESA where EMPRESA < 1000 order by EMPRESA", "dspEmpresa", kChave},
    {"sdsRevenda", "select * from GER_REVENDA where EMPRESA = :EMPRESA order by REVENDA", "dspRevenda", kChave},
    {"sdsRevendaCon", "select * from GER_REVENDA order by EMPRESA, REVENDA", "dspRevendaCon", 0},
    {"sdsConRevenda", "select * from GER_REVENDA where EMPRESA = :Empresa order by REVENDA", "dspConRevenda", 0},
    {"sdsRevendaAtual", "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda",
     "dspRevendaAtual", 0},
    {"sdsDepartamento", "select * from GER_DEPARTAMENTO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by "
     "DEPARTAMENTO", "dspDepartamento", 0},
    {"sdsCadDepartamento", "select * from GER_DEPARTAMENTO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order "
     "by DEPARTAMENTO", "dspCadDepartamento", 0},
    {"sdsConDepartamento", "select * from GER_DEPARTAMENTO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order "
     "by DEPARTAMENTO", "dspConDepartamento", 0},
    {"sdsMarca", "select * from GER_MARCA order by MARCA", "dspMarca", 0},
    {"sdsEstado", "select * from GER_ESTADO order by UF", "dspEstado", 0},
    {"sdsConEstado", "select * from GER_ESTADO order by UF", "dspConEstado", 0},
    {"sdsTipoVia", "select * from GER_TIPOVIA order by TIPOVIA", "dspTipoVia", 0},
    {"sdsGrupo", "select * from GER_GRUPO order by GRUPO", "dspGrupo", 0},
    {"sdsGrupoCon", "select * from GER_GRUPO order by GRUPO", "dspGrupoCon", 0},
    // The layout leaves dspGrupoMenu without a dataset, so cdsGrupoMenu could never open: it serves sdsGrupoMenu.
    {"sdsGrupoMenu", "select * from GER_GRUPO_MENU where GRUPO = :GRUPO", "dspGrupoMenu", 0},
    {"sdsCalendario", "select * from GER_CALENDARIO where EMPRESA = :Empresa and REVENDA = :Revenda and DATA "
     "between :DataIni and :DataFim", "dspCalendario", 0},
    {"sdsUsuarioCon", "select * from GER_USUARIO order by LOGIN", "dspUsuarioCon", 0},
    {"sdsGerente", "select * from GER_USUARIO order by NOME", "dspGerente", 0},
    {"sdsConsUsuario", "select * from GER_USUARIO where USUARIO = :Usuario", "dspConsUsuario", 0},
    {"sdsUsuario", "select * from GER_USUARIO where LOGIN = :Login", "dspUsuario", 0},
    {"sdsUsuarioConUsuLog", "select * from GER_USUARIO order by LOGIN", "dspUsuarioConUsuLog", 0},
    {"sdsUsuarioConAlt", "select * from GER_USUARIO order by LOGIN", "dspUsuarioConAlt", 0},
    {"sdsUsuarioCon1", "select * from GER_USUARIO order by LOGIN", "dspUsuarioCon1", 0},
    {"sdsFuncao", "select * from GER_FUNCAO order by FUNCAO", "dspFuncao", 0},
    {"sdsCodigoTributacao", "select * from GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA", "dspCodigoTributacao", 0},
    {"sdsCodigoTributacaoSai", "select * from GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA",
     "dspCodigoTributacaoSai", 0},
    {"sdsCodigoTributacaoBonif", "select * from GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA",
     "dspCodigoTributacaoBonif", 0},
    {"sdsObservacaoPadrao", "select * from GER_OBSERVACAO_PADRAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
     "order by OBSERVACAO_PADRAO", "dspObservacaoPadrao", 0},
    {"sdsImpressora", "select * from GER_IMPRESSORA where EMPRESA = :Empresa and REVENDA = :Revenda order by "
     "IMPRESSORA", "dspImpressora", 0},
    {"sdsMotivo", "select * from GER_MOTIVO where EMPRESA = :Empresa and REVENDA = :Revenda", "dspMotivo", 0},
    {"sdsMotivo1", "select * from GER_MOTIVO where EMPRESA = :Empresa and REVENDA = :Revenda", "dspMotivo1", 0},
    {"sdsMenu", "select * from GER_MENU order by MENU", "dspMenu", 0},
    {"sdsMntMenu", "select * from GER_MENU order by MENU", "dspMntMenu", 0},
    {"sdsCategoriaCli", "select * from FAT_CATEGORIA_CLIENTE", "dspCategoriaCli", 0},
    {"sdsLogSistema", "select * from GER_LOG_SISTEMA", "dspLogSistema", 0},
    {"sdsPermissaoMenu", "select * from GER_USUARIO_MENU where MENU = :Menu and USUARIO = :Usuario",
     "dspPermissaoMenu", 0},
    {"sdsUsuarioMenuCon", "select * from GER_USUARIO_MENU where USUARIO = :Usuario", "dspUsuarioMenuCon", 0},
    {"sdsPermissaoMenuRev", "select * from GER_USUARIO_MENU where MENU = :Menu and USUARIO = :Usuario and EMPRESA = "
     ":Empresa and REVENDA = :Revenda", "dspPermissaoMenuRev", 0},
    {"sdsUsuarioMenu", "select * from GER_USUARIO_MENU where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO "
     "= :Usuario", "dspUsuarioMenu", 0},
    {"sdsPermissaoMenuA", "select * from GER_USUARIO_MENU where USUARIO = :Usuario", "dspPermissaoMenuA", 0},
    {"sdsRomaneioUsuario", "select * from GER_USUARIO_ROMANEIO where EMPRESA = :Empresa and REVENDA = :Revenda and "
     "USUARIO = :Usuario", "dspRomaneioUsuario", 0},
    {"sdsFormularios", "select * from GER_FORMULARIO_CAPA where EMPRESA = :Empresa", "dspFormularios", 0},
    {"sdsItemGPDesconto", "select * from PEC_ITEM_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and "
     "ITEM_ESTOQUE = :Item_Estoque", "dspItemGPDesconto", 0},
    {"sdsItemRevenda", "select * from PEC_ITEM_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and "
     "ITEM_ESTOQUE = :ItemEstoque", "dspItemRevenda", 0},
    {"sdsAprovacao", "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and APROVACAO = "
     ":Aprovacao", "dspAprovacao", kChave},
    {"sdsAprovacoes", "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and "
     "USUARIO_APROVADOR = :UsuarioAprovador and STATUS = :Status", "dspAprovacoes", 0},
    {"sdsMntAprovacao", "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and APROVACAO "
     "= :Aprovacao", "dspMntAprovacao", kChave},
    {"sdsConAprovacao", "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and "
     "USUARIO_APROVADOR = :UsuarioAprovador", "dspConAprovacao", 0},
    {"sdsConsFornecdor", "select * from FAT_CLIENTE where CLIENTE = -1", "dspConsFornecedor", 0},
    {"sdsFuncaoUsuario", "select * from GER_FUNCAO_USUARIO where USUARIO = :Usuario", "dspFuncaoUsuario", 0},
    {"sdsPermissaoFuncao", "select * from GER_FUNCAO_USUARIO where USUARIO = :Usuario", "dspPermissaoFuncao", 0},
    {"sdsItemEstoque", "select * from PEC_ITEM_RELACAO where EMPRESA = :Empresa and ITEM_ESTOQUE = :ItemEstoque",
     "dspItemEstoque", 0},
    {"sdsCFOP", "select * from FAT_CODFISCAL_OPERACAO where EMPRESA = :Empresa and REVENDA = :Revenda and "
     "COD_FISCAL_OPERACAO = :CodFiscalOperacao", "dspCFOP", 0},
    {"sdsPecasPedido", "select * from PEC_ITEM_PEDIDO where EMPRESA = :Empresa and REVENDA = :Revenda and PEDIDO = "
     ":Pedido and ITEM_ESTOQUE = :ItemEstoque", "dspPecasPedido", 0},
    {"sdsContatosPen", "select * from OFI_PECA_PENDENTE where EMPRESA = :Empresa and REVENDA = :Revenda and "
     "ITEM_ESTOQUE = :ItemEstoque", "dspContatosPen", 0},
    {"sdsMensagem", "select * from GER_MENSAGEM where DTA_MENSAGEM is null", "dspMensagem", 0},
    {"sdsTolerancia", "select * from FAT_TOLERANCIA where EMPRESA = :Empresa and REVENDA = :Revenda",
     "dspTolerancia", 0},
    {"sdsConCaixa", "select * from FIN_CAIXA where EMPRESA = :Empresa and REVENDA = :Revenda", "dspConCaixa", 0},
    {"sdsMntNumerador", "select * from GER_NUMERADOR where EMPRESA = :Empresa and REVENDA = :Revenda order by "
     "TABELA, NUMERADOR", "dspMntNumerador", 0},
    {"sdsUsuarioConFunc", "select * from GER_SESSAO_USUARIO where USUARIO = :Usuario", "dspUsuarioConFunc", 0},
    {"sdsLogErro", "select * from GER_LOG_ERRO where USUARIO = -1", "dspLogErro", kTexto},
    {"sdsUsuarioRevendaCon", "select * from GER_USUARIO_REVENDA where USUARIO = :Usuario", "dspUsuarioRevendaCon", 0},
    {"sdsLogCadastro", "select * from GER_LOG_CADASTROS where LOG_CADASTROS = -1", "dspLogCadastro", kTexto},
    {"sdsConsultaOperacoes", "select * from GER_LOG_CADASTROS where LOG_CADASTROS = -1", "dspConsultaOperacoes",
     kTexto},
    {"sdsLogItem", "select * from GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = :NumLog", "dspLogItem", 0},
    {"sdsDefault", "select * from GER_DEFAULT where EMPRESA = :Empresa and REVENDA = :Revenda and FORMULARIO = "
     ":Formulario and USUARIO = :Usuario and CONTADOR between :Contador and :Contador1", "dspDefault", kChave},
    {"sdsConPortaria", "select * from GER_PORTARIA where EMPRESA = :EMPRESA and REVENDA = :REVENDA and OPERACAO = "
     ":OPERACAO", "dspConPortaria", 0},
    {"sdsConPortariaVD", "select * from GER_PORTARIA where EMPRESA = :EMPRESA and REVENDA = :REVENDA and PROPOSTA = "
     ":PROPOSTA", "dspConPortariaVD", 0},
    {"sdsDocumento", "select * from GER_DOCUMENTO where EMPRESA = :Empresa order by DESCRICAO", "dspDocumento", 0},
    // The customer's contacts of campaigns valid on the date, for the user to answer (no campaign return yet).
    {"sdsConCampanha", "Select CAC.*, CAC.RETORNO_CAMPANHA RETORNO_CAMPANHA2, CAM.DES_CAMPANHA, CAM.DTA_VALIDADE_INI, "
     "CAM.DTA_VALIDADE_FIM, CAM.TIPO from CAC_CONTATO CAC, CAC_CAMPANHA CAM where CAC.EMPRESA = :Empresa and "
     "CAC.REVENDA = :Revenda and CAC.CLIENTE = :Cliente and CAM.EMPRESA = CAC.EMPRESA and CAM.CAMPANHA = "
     "CAC.CAMPANHA and cast(:DataValidade as date) between CAM.DTA_VALIDADE_INI and CAM.DTA_VALIDADE_FIM and "
     "CAM.DESTINO in ('M', 'T') and CAC.RETORNO_CAMPANHA is null", "dspConCampanha", kChave},
    {"sdsAgenda", "select * from GER_AGENDAMENTO where MENU = :Menu and CONTADOR = :Contador", "dspAgenda", kChave},
    {"sdsServidorNfe", "select * from GER_NFE_SERVIDOR", "dspServidorNFe", 0},
    {"sdsICMSSimplesNac", "select * from FAT_ICMS_SIMPLES_NACIONAL where EMPRESA = :empresa and REVENDA = :revenda",
     "dspICMSSimplesNac", 0},
    {"sdsNota", "select * from FAT_MOVIMENTO_CAPA where EMPRESA = -1", "dspNota", kTexto | kChave},
    {"sdsItens", "select * from FAT_MOVIMENTO_ITEM where EMPRESA = -1", "dspItens", kTexto},
    {"sdslocacoes", "select * from LOC_NOTAS_DESPESAS where EMPRESA = :EMPRESA and REVENDA = :REVENDA and "
     "NUMERO_NOTA_FISCAL = :NOTA and SERIE_NOTA_FISCAL = :SERIE and TIPO_TRANSACAO = :TRANSACAO and CONTADOR = "
     ":CONTADOR", "dsplocacoes", 0},
    {"sdsLogReserva", "select * from VEI_HISTORICO_RESERVA where ID_HIST_RESERVA = -1", "dspLogReserva",
     kTexto | kChave},
    {"sdsCSTCBSIBS", "select * from GER_CST order by CST", "dspCSTCBSIBS", 0},
    {"sdsCSTIS", "select * from GER_CST order by CST", "dspCSTIS", 0},
    {"sdsMovtoImpostos", "select * from FAT_MOVIMENTO_IMPOSTOS where EMPRESA = -1", "dspMovtoImpostos", kTexto},
    {"sdsAux", "", "dspAux", kTexto},
    {"sdsConsulta", "", "dspConsulta", kTexto},
    {"sdsNumerador", "", "dspNumerador", kTexto},
    {"sdsDisponivel", "", "dspDisponivel", kTexto},
    {"sdsConsFuncaoUsuario", "", "dspConsFuncaoUsuario", kTexto},
    {"sdsFunAux", "", "dspFunAux", kTexto},
    {"sdsAAux", "", "dspAAux", kTexto},
    {"sdsBAux", "", "dspBAux", kTexto},
    {"sdsConPrecoCusto", "", "dspConPrecoCusto", kTexto},
    {"sdsGravaPecaPendente", "", "dspGravaPecaPendente", kTexto},
    {"sdsPecaSolicitada", "", "dspPecaSolicitada", kTexto},
    {"sdsAuxMenu", "", "dspAuxMenu", kTexto},
    {"sdsDataHora", "", "dspDataHora", kTexto},
    {"sdsVerAprovacoes", "", "dspVerAprovacoes", kTexto},
    {"sdsMensagemRec", "", "dspMensagemRec", kTexto},
    {"sdsLogMenu", "", "dspLogMenu", kTexto},
    {"sdsConsultaLigacao", "", "dspConsultaLigacao", kTexto},
    {"sdsAuxLigacao", "", "dspAuxLigacao", kTexto},
    {"sdsUsuarioV", "", "dspUsuarioV", kTexto},
    {"sdsAuxNum", "", "dspAuxNum", kTexto},
    {"sdsRevendaEIS", "", "dspRevendaEIS", kTexto},
    {"sdsAgendaPesquisa", "", "dspAgendaPesquisa", kTexto},
    {"sdsPosVenda", "", "dspPosVenda", kTexto},
    {"sdsPosVenda2", "", "dspPosVenda2", kTexto},
    {"sdsEnviaMensagem", "", "dspEnviaMensagem", kTexto},
    {"sdsAuxiliar", "", "dspAuxiliar", kTexto},
    {"sdsDigitroStatus", "", "dspDigitroStatus", kTexto},
    {"sdsBuscaCliente", "", "dspBuscaCliente", kTexto},
    {"sdsDigitroAux", "", "dspDigitroAux", kTexto},
    {"sdsRealizaChamada", "", "dspRealizaChamada", kTexto},
    {"sdsContatosAbertos", "", "dspContatosAbertos", kTexto},
    {"sdsAcessoRapido", "", "dspAcessoRapido", kTexto},
    {"sdsAprovAuto", "", "dspAprovAuto", kTexto},
    {"sdsPreparaCampos", "", "dspPreparaCampos", kTexto},
    {"sdsConsultaLoc", "", nullptr, 0},
    {"sdsAuxLogErro", "", "dspAuxLogErro", kTexto},
    {"sdsValorPorNCM", "", "dspValorPorNCM", kTexto},
    {"sdsConsultaLoc1", "", nullptr, 0},
    {"sdsUsuarioConfirmacaoEntrega", "", "dspUsuarioConfirmacaoEntrega", kTexto},
};

// One after-open rule shared by every dataset listed in it: chaves and obrigatorias go to
// MarcaChaves, and semFlags goes to MarcaSemFlags.
struct ChavesAfterOpen {
    QStringList datasets;
    QStringList chaves;
    bool obrigatorias;
    // For sdsConCampanha, these are the alias and the CAC_CAMPANHA columns that its join adds to
    // CAC_CONTATO's own columns.
    QStringList semFlags;
};

// The datasets' own after-open handlers: key columns for the providers that update by key.
const std::vector<ChavesAfterOpen> &KeysAfterOpen()
{
    // Built once, on the first call, and kept for the program's life. SetsdsMenuAfterOpen reads it
    // again to restore the sdsMenu rule, so that entry must stay here.
    static const std::vector<ChavesAfterOpen> tabela = {
        {{"sdsEmpresa"}, {"EMPRESA"}, true, {}},
        {{"sdsRevenda"}, {"EMPRESA", "REVENDA"}, true, {}},
        {{"sdsGrupo"}, {"GRUPO"}, true, {}},
        {{"sdsImpressora"}, {"EMPRESA", "REVENDA", "IMPRESSORA"}, true, {}},
        {{"sdsAcessoRapido"}, {"EMPRESA", "REVENDA", "FORMULARIO", "USUARIO", "CONTADOR", "ORDEM"}, true, {}},
        {{"sdsUsuario", "sdsUsuarioCon", "sdsUsuarioCon1", "sdsUsuarioV", "sdsUsuarioConUsuLog", "sdsUsuarioConAlt",
          "sdsUsuarioConfirmacaoEntrega"}, {"USUARIO"}, false, {}},
        {{"sdsMenu"}, {"MENU"}, false, {"ICONE"}},
        {{"sdsAprovacao"}, {"EMPRESA", "REVENDA", "APROVACAO"}, false, {}},
        {{"sdsMntAprovacao"}, {"EMPRESA", "REVENDA", "APROVACAO"}, false, {}},
        {{"sdsDefault"}, {"EMPRESA", "REVENDA", "FORMULARIO", "USUARIO", "CONTADOR"}, false, {}},
        {{"sdsAgenda"}, {"MENU", "CONTADOR"}, false, {}},
        {{"sdsRealizaChamada"}, {"CLIENTE"}, false, {"DDD_PESSOA", "FONE_PESSOA"}},
        {{"sdsNota"}, {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"},
         false, {}},
        {{"sdsItens"}, {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR",
          "ORDEM"}, false, {}},
        {{"sdsMovtoImpostos"}, {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO",
          "CONTADOR", "ORDEM", "ORDEM_ITEM"}, false, {}},
        {{"sdsLogReserva"}, {"ID_HIST_RESERVA"}, false, {}},
        {{"sdsDocumento"}, {"EMPRESA", "DOCUMENTO"}, false, {}},
        {{"sdsConCampanha"}, {"EMPRESA", "REVENDA", "CONTATO"}, false,
         {"RETORNO_CAMPANHA2", "DES_CAMPANHA", "DTA_VALIDADE_INI", "DTA_VALIDADE_FIM", "TIPO"}},
    };
    return tabela;
}

TDataSet::Evento HandlerAfterOpen(const ChavesAfterOpen &c)
{
    // Captures the rule by value. The standard after-open runs first, then the key marking, then
    // MarcaSemFlags with the listed fields, even when that list is empty.
    return [c](TDataSet &ds) {
        TdmGeralServer::sdsPadraoAfterOpen(ds);
        MarcaChaves(ds, c.chaves, c.obrigatorias);
        MarcaSemFlags(ds, c.semFlags);
    };
}

} // namespace

// The order matters: CriaComponentes creates the datasets and cdsComandosds, InstalaAfterOpen and
// the lookup below need those datasets, and SetaConexao needs the cache dataset.
TdmGeralServer::TdmGeralServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner)
    : TServidorDados(apl, conexao, owner)
{
    setObjectName(QStringLiteral("dmGeralServer"));
    CriaComponentes();
    CriaClientesProprios();
    InstalaAfterOpen();
    // The layout binds the hook explicitly to sdsAcessoRapido; the set-up gives it to every other dataset.
    SqlDataSet(QStringLiteral("sdsAcessoRapido"))->BeforeOpen = [this](TDataSet &ds) {
        sdsPadraoBeforeOpen(static_cast<TSQLDataSet &>(ds));
    };
    SetaConexao();
}

TdmGeralServer::~TdmGeralServer()
{
    // DSServerModuleDestroy: the library sessions end; their errors are of no interest at this point.
    try {
        // Each session end is guarded on its own, so a failure in the general library still lets
        // the parts session end.
        DLL_FinalizaGeral01(iPvIDSessao);
    } catch (...) {
    }
    try {
        DLL_FinalizaPecas01(iPvIDSessao);
    } catch (...) {
    }
    for (TSQLDataSet *sds : findChildren<TSQLDataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        // AfterClose is cleared first, so closing during teardown does not run sdsPadraoAfterClose
        // and its restore into cdsComandosds.
        sds->AfterClose = nullptr;
        sds->Close();
    }
    if (dmGeralServer == this)
        dmGeralServer = nullptr;
}

void TdmGeralServer::CriaComponentes()
{
    // The provider options drop the kChave bit, which travels as the last argument, and an empty
    // command adds kTexto. Examples: sdsEmpresa gets options 0 with the key bit set; sdsNota gets
    // kTexto with the key bit; sdsConsultaLoc gets kTexto with an empty provider name, since
    // fromLatin1 of a null pointer gives an empty string.
    for (const auto &d : kDataSets) {
        const QString comando = QString::fromLatin1(d.comando);
        CriaDataSetServidor(this, QString::fromLatin1(d.nome), comando, QString::fromLatin1(d.provedor),
                            (d.opcoes & ~kChave) | (comando.isEmpty() ? kTexto : 0), d.opcoes & kChave);
    }
    // The command cache dataset: SetaConexao builds the cache in it, and both dataset hooks read
    // it.
    cdsComandosds = new TClientDataSet(this);
    cdsComandosds->setObjectName(QStringLiteral("cdsComandosds"));
}

void TdmGeralServer::InstalaAfterOpen()
{
    // Datasets that SqlDataSet does not find are skipped, and each listed dataset gets its own
    // copy of the handler.
    for (const ChavesAfterOpen &c : KeysAfterOpen())
        for (const QString &nome : c.datasets)
            if (TSQLDataSet *sds = SqlDataSet(nome))
                sds->AfterOpen = HandlerAfterOpen(c);
}

// true removes the after-open handler of sdsMenu, so it opens without key marking; false installs
// the sdsMenu rule from KeysAfterOpen again.
void TdmGeralServer::SetsdsMenuAfterOpen(bool pbNulo)
{
    TSQLDataSet *sds = SqlDataSet(QStringLiteral("sdsMenu"));
    if (pbNulo) {
        sds->AfterOpen = nullptr;
        return;
    }
    for (const ChavesAfterOpen &c : KeysAfterOpen())
        if (c.datasets.contains(QStringLiteral("sdsMenu")))
            sds->AfterOpen = HandlerAfterOpen(c);
}

void TdmGeralServer::SetaConexao()
{
    iPvUsuarioFuncao = -1;
    // The cache is built before PreparaDataSetsServidor because both hooks passed there use
    // cdsComandosds.
    CriaCacheComandos(*cdsComandosds);
    PreparaDataSetsServidor(
        this, m_conexao, BancoDadosApl(), RevendaApl(), false,
        [this](TSQLDataSet &ds) { sdsPadraoBeforeOpen(ds); }, [this](TSQLDataSet &ds) { sdsPadraoAfterClose(ds); });
    // Each connection set-up clears the promotion and call state kept between calls, using -1 for
    // the kept company and branch codes.
    FsPbDepartamentoPromocao.clear();
    FAtendeLigacao = false;
    EmpresaA = -1;
    RevendaA = -1;
    iPvEmpresaPromocaoAnt = -1;
    iPvRevendaPromocaoAnt = -1;
    sPvPromocoes.clear();
    tLcDataPromocaoAnt = 0;
    sPvDepartamentoPromocaoAnt.clear();
}

void TdmGeralServer::sdsPadraoBeforeOpen(TSQLDataSet &ds)
{
    // Passes the dataset, the database kind, the branch and kAberturaGeralServer to
    // AplicaAbertura, with cdsComandosds as the place where the command is kept.
    AplicaAbertura(ds, BancoDadosApl(), RevendaApl(), kAberturaGeralServer, cdsComandosds);
}

void TdmGeralServer::sdsPadraoAfterClose(TSQLDataSet &ds)
{
    // Puts back the command kept in cdsComandosds for this dataset, so the next open starts again
    // from the stored text.
    RestauraComando(ds, *cdsComandosds);
}

// Start-up handshake -------------------------------------------------------------------------------------------

bool TdmGeralServer::InicializaDLLsGeral(QString &texto)
{
    // texto stays empty unless the parts library refuses.
    texto.clear();
    // The session id is kept, and the destructor uses it to end both library sessions.
    iPvIDSessao = SessaoAtualDLL();
    // A refusal by the general library returns at once, leaving the parts library uninitialized
    // and texto empty. Without an application, both libraries receive an empty database version.
    if (!DLL_InicializaGeral01(m_apl ? m_apl->VersaoBD() : QString(), iPvIDSessao))
        return false;
    const bool aceito = DLL_InicializaPecas01(m_apl ? m_apl->VersaoBD() : QString(), iPvIDSessao);
    // Example: the general library accepts and the parts library refuses. The method returns
    // false, and texto becomes the " e " fragment naming the parts library, followed by that
    // library's version.
    if (!aceito)
        texto = QStringLiteral(" e VXPecas01.dll ") + DLL_VersaoPecas01();
    return aceito;
}

bool TdmGeralServer::CriadmServer(QString &pVersaoDll)
{
    pVersaoDll.clear();
    QString texto;
    const bool aceito = InicializaDLLsGeral(texto);
    // The general library's version always comes first; the parts text follows it only after that
    // library refused.
    pVersaoDll = DLL_VersaoGeral01() + texto;
    return aceito;
}

void TdmGeralServer::AtualizaDLLGeral()
{
    // Uses dmConexao's connection when the connection module exists, and this module's own
    // connection otherwise.
    DLL_AtualizaTAplicacaoGeral01(DadosAplicacaoDLL(m_apl), dmConexao ? dmConexao->SQLConnection : m_conexao,
                                  SessaoAtualDLL());
}

// Numbering, date and time -------------------------------------------------------------------------------------

int TdmGeralServer::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString &PTabela, const QString &PCampo,
                                       TMessageCallback *cbPfMensagem, int PIncremento)
{
    // The library's application data is refreshed before each call, so the call sees the
    // application data as it is now. Without an application, the SQL Server version is passed as
    // 0.
    AtualizaDLLGeral();
    return DLL_BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, CallbackTexto(cbPfMensagem), PIncremento,
                                  BancoDadosApl(),
                                  QString::number(m_apl ? m_apl->VersaoSQLServer() : 0), SessaoAtualDLL());
}

int TdmGeralServer::BuscaProximoNumeroTran(TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                                           const QString &PTabela, const QString &PCampo, int PIncremento)
{
    AtualizaDLLGeral();
    // Does the same as BuscaProximoNumero, but on the connection the caller passes and without a
    // message callback.
    return DLL_BuscaProximoNumeroTran(PConexao, PEmpresa, PRevenda, PTabela, PCampo, PIncremento,
                                      BancoDadosApl(),
                                      QString::number(m_apl ? m_apl->VersaoSQLServer() : 0), SessaoAtualDLL());
}

QString TdmGeralServer::DataBD()
{
    // sdsConsultaLoc1 has no provider and is shared with the dual-taxation update, so each use
    // sets its own command and closes the dataset before and after.
    TSQLDataSet *sds = SqlDataSet(QStringLiteral("sdsConsultaLoc1"));
    sds->Close();
    TDateTime data = 0;
    // Oracle returns the date as DD/MM/RRRR text, which DataHoraDeTexto parses. Other kinds cast
    // CURRENT_TIMESTAMP to a date, read from a GER_DBVERSAO row whose VERSAO is not null.
    if (m_apl && m_apl->BancoDados() == QLatin1String("ORACLE")) {
        sds->SetCommandText(QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/RRRR') from DUAL"));
        sds->Open();
        data = DataHoraDeTexto(sds->Fields(0)->AsString());
    } else {
        sds->SetCommandText(QStringLiteral("SELECT cast(CURRENT_TIMESTAMP as date) Campo1 from GER_DBVERSAO where "
                                           "VERSAO is not null"));
        sds->Open();
        const QVariant v = sds->Fields(0)->Value();
        // A null value gives 0, and a value holding a date and time keeps only its date part.
        data = v.isNull() ? 0 : ToDateTime(v.toDate().isValid() ? v.toDate() : v.toDateTime().date());
    }
    sds->Close();
    // The cast to qint64 drops any fraction of a day, so 45000.75 becomes 45000 and only the date
    // reaches TextoDataHora.
    return TextoDataHora(static_cast<double>(static_cast<qint64>(data)));
}

QString TdmGeralServer::DataHoraBD(bool DataBanco, bool FusoHorario)
{
    AtualizaDLLGeral();
    return TextoDataHora(DLL_DataHoraBD(DataBanco, FusoHorario, SessaoAtualDLL()));
}

void TdmGeralServer::RegistraMonitor(const QString &sPfRegistro)
{
    // With no connection module or an inactive monitor, the record is dropped.
    if (!MonitorAtivo())
        return;
    dmConexao->SQLMonitor1.TraceList << sPfRegistro;
    dmConexao->SQLMonitor1LogTrace();
}

bool TdmGeralServer::MonitorAtivo() const
{
    return dmConexao && dmConexao->SQLMonitor1.Active;
}

void TdmGeralServer::MensagemErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                                  const QString &PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                                  const QString &PDataHora, TMessageCallback *cbPfMensagem)
{
    (void)PDataHora; // the record carries no date: the client stamps it when it shows the error
    // Every value, numbers included, is stored as a string. Without a callback, the record is
    // built and then dropped.
    IJsonObject registro = TJsonObject::Create(stObject);
    registro->PutS(QStringLiteral("PForm"), PForm);
    registro->PutS(QStringLiteral("PMens"), PMens);
    registro->PutS(QStringLiteral("PSQL"), PSQL);
    registro->PutS(QStringLiteral("PEmesage"), PEmesage);
    registro->PutS(QStringLiteral("PUsuario"), QString::number(PUsuario));
    registro->PutS(QStringLiteral("PEmpresa"), QString::number(PEmpresa));
    registro->PutS(QStringLiteral("PRevenda"), QString::number(PRevenda));
    if (cbPfMensagem)
        cbPfMensagem->Execute(registro);
}

QString TdmGeralServer::TrataRetornoVornDMS(const QString &PRetorno)
{
    QString r = PRetorno;
    // Only one pair of surrounding quotes is removed, and only when both ends have one; a lone
    // quote character stays as it is.
    if (r.size() >= 2 && r.startsWith(QLatin1Char('"')) && r.endsWith(QLatin1Char('"')))
        r = r.mid(1, r.size() - 2);
    // Turns each literal backslash-r-backslash-n into a real CR LF. Example: the quoted text
    // a\r\nb becomes a, a line break and b.
    return r.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
}

// Dual-taxation balances ---------------------------------------------------------------------------------------

void TdmGeralServer::AtualizaQuantidadeDuasTributacoes(const char *operacao, const char *rotulo, int Empresa,
                                                       int Revenda, int NumeroNotaFiscal,
                                                       const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                                       int Contador, int ItemEstoque, int OrdemItemNf,
                                                       double quantidade)
{
    // Does nothing without an application or when dual taxation is off.
    if (!m_apl || !m_apl->Bitributacao())
        return;
    // The C locale with 2 decimals keeps the point as the separator whatever the system locale.
    // For example, 3.14159 becomes 3.14, and the bound value is read back from this text, so the
    // log and the update use the same rounded number.
    const QString numero = QLocale::c().toString(quantidade, 'f', 2);
    // The values travel bound; the log line shows them as the statement would read with them written in.
    const QString comando =
        QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES    set QTDE_SALDO = QTDE_SALDO %1 ? where EMPRESA = ? and "
                       "REVENDA = ? and NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ? and "
                       "CONTADOR = ? and ITEM_ESTOQUE = ? and ORDEM_ITEM_NF = ?")
            .arg(QString::fromLatin1(operacao));
    // Each arg call fills the lowest markers left: the first call fills %1 and %2, the series and
    // type call fills %6 and %7, and the last call fills %10.
    const QString legivel =
        QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES    set QTDE_SALDO = QTDE_SALDO %1 %2 where EMPRESA = %3 and "
                       "REVENDA = %4 and NUMERO_NOTA_FISCAL = %5 and SERIE_NOTA_FISCAL = '%6' and TIPO_TRANSACAO = "
                       "'%7' and CONTADOR = %8 and ITEM_ESTOQUE = %9 and ORDEM_ITEM_NF = %10")
            .arg(QString::fromLatin1(operacao), numero)
            .arg(Empresa)
            .arg(Revenda)
            .arg(NumeroNotaFiscal)
            .arg(SerieNotaFiscal, TipoTransacao)
            .arg(Contador)
            .arg(ItemEstoque)
            .arg(OrdemItemNf);
    // The line is logged before the update runs, so a failing update still leaves its line in the
    // log.
    GravaLog(sPvArquivoLogBitributacao, QString::fromLatin1(rotulo) + legivel);
    TSQLDataSet *sds = SqlDataSet(QStringLiteral("sdsConsultaLoc1"));
    sds->Close();
    sds->SetCommandText(comando);
    // Parameters are added unnamed in placeholder order and cleared after the run, so the next use
    // of sdsConsultaLoc1 starts with none.
    sds->Params().Clear();
    for (const QVariant &v : QVariantList{numero.toDouble(), Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal,
                                          TipoTransacao, Contador, ItemEstoque, OrdemItemNf})
        sds->Params().Add(QString(), v);
    sds->ExecSQL();
    sds->Params().Clear();
}

void TdmGeralServer::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                          const QString &SerieNotaFiscal,
                                                          const QString &TipoTransacao, int Contador,
                                                          int ItemEstoque, int OrdemItemNf,
                                                          double quantidadeDevolvida)
{
    // Adds the returned quantity to QTDE_SALDO; the label starts the log line.
    AtualizaQuantidadeDuasTributacoes("+", "SQL TdmGeralServer.SomaQuantidadePecPecaDuasTributacoes  ", Empresa,
                                      Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador,
                                      ItemEstoque, OrdemItemNf, quantidadeDevolvida);
}

void TdmGeralServer::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                             const QString &SerieNotaFiscal,
                                                             const QString &TipoTransacao, int Contador,
                                                             int ItemEstoque, int OrdemItemNf,
                                                             double quantidadeUtilizada)
{
    // Subtracts the used quantity from QTDE_SALDO; the label starts the log line.
    AtualizaQuantidadeDuasTributacoes("-", "SQL TdmGeralServer.SubtraiQuantidadePecPecaDuasTributacoes  ", Empresa,
                                      Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador,
                                      ItemEstoque, OrdemItemNf, quantidadeUtilizada);
}

} // namespace ombrexa
