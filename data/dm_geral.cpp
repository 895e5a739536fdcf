/*
 * A client-side general data module. It builds a fixed set of named client datasets and statement
 * datasets as direct children, and binds them to a server twin created during construction. It
 * installs default-value, audit and reconcile events on those datasets. Most business calls are
 * thin forwarders that reach the twin through Servidor(), which throws when the twin is absent.
 * Connection checking tries one driver set, then a second, and error records arriving as JSON are
 * queued and shown or logged by a one-second timer.
 */
#include "data/dm_geral.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/dm_conexao_server.h"
#include "app/prx_kestor.h"
#include "data/abertura_sql.h"
#include "data/campos_execucao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral_server.h"
#include "data/log_lgpd.h"
#include "data/tipos_web.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "data/servicos_crm.h"
#include "data/vinculo_modulos.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "platform/db/driver_firebird.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "platform/db/sql_dataset_vorn.h"
#include "util/lancador.h"
#include "util/callback_utils.h"
#include "util/mensagens.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <functional>

namespace ombrexa {

// Global pointer to the live module. It is set in the constructor and cleared in the destructor
// only if it still points at the instance being destroyed.
TdmGeral *dmGeral = nullptr;
// Optional hook that CriaCallbacks runs before the message callback is created; an empty function
// is skipped.
std::function<void()> TdmGeral::CriaCallbackUtilitarios;
// When set, MensagemErro hands each error record to it and skips both the log row and the default
// dialog.
TdmGeral::TFormularioErro TdmGeral::FormularioErro;
// Optional check consulted after each post on cdsRealizaChamada. The phone update runs only when
// the hook exists and returns true.
std::function<bool()> TdmGeral::AtualizaFoneLigacao;

namespace {

// Name and parameter list of one client dataset. CriaComponentes splits parametros on ';' and
// drops empty pieces, so "" gives a dataset with no parameters and "EMPRESA;REVENDA" gives two.
struct DefinicaoCds {
    const char *nome;
    const char *parametros; // input parameters of the layout, separated by ";"
};

// The module's client datasets, in the layout's order, with their input parameters.
const DefinicaoCds kClientes[] = {
    {"cdsAux", ""}, {"cdsEmpresa", ""}, {"cdsRevenda", "EMPRESA"}, {"cdsDBVersao", ""},
    {"cdsDepartamento", "EMPRESA;REVENDA"}, {"cdsMarca", ""}, {"cdsEstado", ""}, {"cdsTipoVia", ""},
    {"cdsUsuarioCon", ""}, {"cdsGrupo", ""}, {"cdsGrupoCon", ""}, {"cdsGrupoMenu", "GRUPO"}, {"cdsRevendaCon", ""},
    {"cdsCalendario", "Empresa;Revenda;DataIni;DataFim"}, {"cdsGerente", ""}, {"cdsFuncao", ""},
    {"cdsCodigoTributacao", "EMPRESA"}, {"cdsObservacaoPadrao", "EMPRESA;REVENDA"}, {"cdsConsulta", ""},
    {"cdsImpressora", "Empresa;Revenda"}, {"cdsMotivo", "Empresa;Revenda"}, {"cdsMenu", ""},
    {"cdsCategoriaCli", ""}, {"cdsLogSistema", ""}, {"cdsPermissaoMenu", "Menu;Usuario"},
    {"cdsRomaneioUsuario", "Empresa;Revenda;Usuario"}, {"cdsFormularios", "Empresa"},
    {"cdsItemGPDesconto", "Empresa;Revenda;Item_Estoque"}, {"cdsAprovacao", "Empresa;Revenda;Aprovacao"},
    {"cdsConRevenda", "Empresa"}, {"cdsAprovacoes", "Empresa;Revenda;UsuarioAprovador;Status"},
    {"cdsConAprovacao", "Empresa;Revenda;UsuarioAprovador"}, {"cdsFuncaoUsuario", "Usuario"},
    {"cdsConsUsuario", "Usuario"}, {"cdsRevendaAtual", "Empresa;Revenda"}, {"cdsItemEstoque", "Empresa;ItemEstoque"},
    {"cdsCFOP", "Empresa;Revenda;CodFiscalOperacao"}, {"cdsItemRevenda", "Empresa;Revenda;ItemEstoque"},
    {"cdsPecasPedido", "Empresa;Revenda;Pedido;ItemEstoque"}, {"cdsContatosPen", "Empresa;Revenda;ItemEstoque"},
    {"cdsMensagem", ""}, {"cdsTolerancia", "Empresa;Revenda"}, {"cdsConCaixa", "Empresa;Revenda"},
    {"cdsMntNumerador", "Empresa;Revenda"}, {"cdsAuxMenu", ""}, {"cdsUsuarioConFunc", "FUNCAO;Usuario"},
    {"cdsLogErro", ""}, {"cdsUsuarioRevendaCon", "Usuario"}, {"cdsUsuarioMenuCon", "Usuario"}, {"cdsLogCadastro", ""},
    {"cdsLogItem", "NumLog"}, {"cdsDefault", "Empresa;Revenda;Formulario;Usuario;Contador;Contador1"},
    {"cdsConPortaria", "EMPRESA;REVENDA;OPERACAO"}, {"cdsCadDepartamento", "EMPRESA;REVENDA"},
    {"cdsConDepartamento", "EMPRESA;REVENDA"}, {"cdsPermissaoMenuRev", "Menu;Usuario;Empresa;Revenda"},
    {"cdsDocumento", "Empresa"}, {"cdsConCampanha", "Empresa;Revenda;Cliente;DataValidade"},
    {"cdsUsuarioMenu", "Empresa;Revenda;Usuario;Popup"}, {"cdsUsuario", "Login"}, {"cdsMntMenu", ""},
    {"cdsConsultaLigacao", ""}, {"cdsUsuarioV", ""}, {"cdsAgenda", "Menu;Contador"}, {"cdsConsFuncaoUsuario", ""},
    {"cdsConEstado", ""}, {"cdsRevendaEIS", "EMPRESA_KESTOR;REVENDA_KESTOR"}, {"cdsUsuarioConUsuLog", ""},
    {"cdsUsuarioConAlt", ""}, {"cdsServidorNFe", ""}, {"cdsAuxiliar", ""}, {"cdsDigitroStatus", ""},
    {"cdsBuscaCliente", ""}, {"cdsDigitroAux", "Empresa;Revenda;CodFiscalOperacao"},
    {"cdsRealizaChamada", "Empresa;Revenda;CodFiscalOperacao"},
    {"cdsContatosAbertos", "Empresa;Revenda;CodFiscalOperacao"}, {"cdsAcessoRapido", ""}, {"cdsAprovAuto", ""},
    {"cdsUsuarioCon1", ""}, {"cdsPreparaCampos", ""}, {"cdsPermissaoMenuA", ""}, {"cdsPermissaoMenuB", ""},
    {"cdsPermissaoFuncao", ""}, {"cdsMotivo1", "Empresa;Revenda"}, {"cdsICMSSimplesNac", "empresa;revenda"},
    {"cdsMntAprovacao", "Empresa;Revenda;Aprovacao"}, {"cdsConPortariaVD", "EMPRESA;REVENDA;PROPOSTA"},
    {"cdsAuxLogErro", "NumLog"}, {"cdsConsFornecedor", ""},
    {"cdslocacoes", "EMPRESA;REVENDA;NOTA;SERIE;TRANSACAO;CONTADOR"}, {"cdsLogReserva", ""},
    {"cdsConsultaOperacoes", ""}, {"cdsMarcaCumpas", ""}, {"cdsGrupoCumpas", "Empresa"},
    {"cdsCodigoTributacaoSai", "EMPRESA"}, {"cdsCodigoTributacaoBonif", "EMPRESA"}, {"cdsCSTCBSIBS", ""},
    {"cdsCSTIS", ""}, {"cdsUsuarioConfirmacaoEntrega", ""},
};

// The module's statement datasets: their text is set by the operations at run time.
const char *const kVorn[] = {
    "sdsAux", "sdsAgendaPesquisa", "sdsVerAprovacoes", "sdsDataHora", "sdsPosVenda", "sdsConPrecoCusto",
    "sdsMensagemRec", "sdsPecaSolicitada", "sdsAuxNum", "sdsEnviaMensagem", "sdsFunAux", "sdsPosVenda2",
    "sdsAuxLigacao", "sdsLogMenu", "sdsGravaPecaPendente", "sdsAAux", "sdsBAux", "sdsAuxiliar", "sdsDigitroAux",
    "sdsConsulta", "sdsDisponivel",
};

// Converts the ASCII names of the tables above to QString; Latin-1 maps each byte to one
// character.
QString Lit(const char *s)
{
    return QString::fromLatin1(s);
}

// Parses an integer after trimming blanks. For example, " 42 " gives 42, while "" or "4.2" throws
// EConvertError quoting the original text, so callers get an exception rather than a silent zero.
int InteiroDoTexto(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return v;
}

} // namespace

// Order matters here. The error hook is installed first, and the datasets must exist before
// InstalaEventos looks them up by name, since Cds returns null for a missing one. SetaConexao runs
// last, so the twin binds datasets that already carry their events.
TdmGeral::TdmGeral(TAplicacao *apl, QObject *owner)
    : QObject(owner), tmrMensagemErro(new QTimer(this)), m_apl(apl)
{
    setObjectName(QStringLiteral("dmGeral"));
    dmGeral = this;
    // Routes error records raised elsewhere to this instance's display; the destructor removes the
    // hook again.
    InstalaMensagemErroGeral([this](const TRegistroErro &r) { ExibeRegistroErro(r); });
    CriaComponentes();
    tmrMensagemErro->setObjectName(QStringLiteral("tmrMensagemErro"));
    // Queued error records are shown one second after the latest arrival, because each
    // RecebeRegistroErro restarts the timer.
    tmrMensagemErro->setInterval(1000);
    connect(tmrMensagemErro, &QTimer::timeout, this, [this]() { tmrMensagemErroTimer(); });
    InstalaEventos();
    // DataModuleCreate
    SetaConexao();
    iPvUsuarioAnt = -1;
}

TdmGeral::~TdmGeral()
{
    // The twin's datasets go before the client datasets that point at its providers.
    DesligaServidores<TdmGeralServer>(this);
    // Another instance may have taken the global in the meantime, so only the instance it points
    // at clears it and removes the error hook.
    if (dmGeral == this) {
        dmGeral = nullptr;
        InstalaMensagemErroGeral(nullptr);
    }
}

// Creates one client dataset per kClientes entry and one statement dataset per kVorn name, all
// owned by the module and found later by object name. Parameters are added in the listed order,
// with the casing written there.
void TdmGeral::CriaComponentes()
{
    for (const auto &d : kClientes) {
        auto *cds = new TClientDataSet(this);
        cds->setObjectName(Lit(d.nome));
        for (const QString &p : Lit(d.parametros).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            cds->Params().Add(p);
    }
    for (const char *nome : kVorn) {
        auto *sds = new TSQLDataSetVorn(this);
        sds->setObjectName(Lit(nome));
    }
}

// Looks up a client dataset by object name among direct children only. It returns null when no
// such name exists, so callers that dereference the result rely on the name being listed in
// kClientes.
TClientDataSet *TdmGeral::Cds(const QString &nome) const
{
    return findChild<TClientDataSet *>(nome, Qt::FindDirectChildrenOnly);
}

// The same lookup for the statement datasets; it is null when the name is absent.
TSQLDataSetVorn *TdmGeral::Sds(const QString &nome) const
{
    return findChild<TSQLDataSetVorn *>(nome, Qt::FindDirectChildrenOnly);
}

// Gate used by the forwarders: a call made while the twin is missing raises an exception with a
// readable message instead of dereferencing null.
TdmGeralServer *TdmGeral::Servidor() const
{
    if (!dmGeralServer)
        throw Exception(QStringLiteral("O módulo de dados geral não está ligado ao seu servidor."));
    return dmGeralServer;
}

// Creation and binding ------------------------------------------------------------------------------------------

void TdmGeral::SetaConexao()
{
    // Works without a connection module; the twin is then created with a null connection.
    TSQLConnection *conexao = dmConexao ? dmConexao->SQLConnection : nullptr;
    dmGeralServer = new TdmGeralServer(m_apl, conexao, this);
    // Binds the client datasets to the twin's providers. The callback passed here,
    // cdsPadraoBeforeOpen, re-binds a client dataset to the twin each time it is invoked.
    VinculaDataSetsCliente(this, dmGeralServer, conexao, true, [this](TDataSet &ds) { cdsPadraoBeforeOpen(ds); });
    QString versao;
    // A refused version does not abort construction. The flag and the warning text are kept for
    // later inspection, and the twin stays created.
    if (!dmGeralServer->CriadmServer(versao)) {
        m_versaoRecusada = true;
        m_mensagemRecusa = AvisaVersaoDLLRecusada(QStringLiteral("VXGeral01.dll"), versao, m_apl);
    }
    iPvUsuarioMenu = -1;
    iPvUsuarioFuncao = -1;
    // The CONTADOR1 parameter of cdsDefault is retyped as BCD. FindParam returns null when the
    // parameter is not found, and the step is then skipped.
    if (TParam *p = Cds(QStringLiteral("cdsDefault"))->Params().FindParam(QStringLiteral("CONTADOR1")))
        p->tipo = TFieldType::ftBCD;
    sPvNomeUnitAnt.clear();
    bPbNaoMostraTela = false;
}

// Only client datasets are re-bound; the cast leaves any other dataset type untouched.
void TdmGeral::cdsPadraoBeforeOpen(TDataSet &DataSet)
{
    if (auto *cds = qobject_cast<TClientDataSet *>(&DataSet))
        VinculaDataSet(*cds, dmGeralServer, true);
}

// Standard events and the audit trail ----------------------------------------------------------------------------

void TdmGeral::InstalaEventos()
{
    // Installs the shared post, delete, cancel and reconcile handlers on each direct child client
    // dataset. Later assignments below replace some of them; for example, each InstalaAuditoria
    // call here passes exclui true and so overwrites AfterDelete.
    for (TClientDataSet *cds : findChildren<TClientDataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A client dataset that also casts to the statement type is left without the shared
        // handlers.
        if (qobject_cast<TSQLDataSetVorn *>(cds))
            continue;
        cds->AfterPost = PadraoAfterPost;
        cds->AfterDelete = PadraoAfterDelete;
        cds->AfterCancel = PadraoAfterCancel;
        // The tax-code datasets get their own reconcile handler in InstalaEventosCadastros, which
        // falls back to the shared one.
        if (!cds->objectName().startsWith(QLatin1String("cdsCodigoTributacao")))
            cds->OnReconcileError = PadraoReconcileError;
    }
    // The arguments are the dataset, the audited table, the key fields, whether to audit before
    // post, and whether to audit deletes. cdsEmpresa and cdsRevenda pass posta false, so only
    // their deletions are audited.
    InstalaAuditoria(QStringLiteral("cdsEmpresa"), QStringLiteral("GER_EMPRESA"), {"EMPRESA"}, false, true);
    InstalaAuditoria(QStringLiteral("cdsRevenda"), QStringLiteral("GER_REVENDA"), {"EMPRESA", "REVENDA"}, false,
                     true);
    InstalaAuditoria(QStringLiteral("cdsRevendaAtual"), QStringLiteral("GER_REVENDA"), {"EMPRESA", "REVENDA"}, true,
                     true);
    InstalaAuditoria(QStringLiteral("cdsICMSSimplesNac"), QStringLiteral("FAT_ICMS_SIMPLES_NACIONAL"),
                     {"EMPRESA", "REVENDA", "ANO", "MES"}, true, true);
    InstalaAuditoria(QStringLiteral("cdsImpressora"), QStringLiteral("GER_IMPRESSORA"),
                     {"EMPRESA", "REVENDA", "IMPRESSORA"}, true, true);
    InstalaAuditoria(QStringLiteral("cdsEstado"), QStringLiteral("GER_ESTADO"), {"UF"}, true, true);
    InstalaAuditoria(QStringLiteral("cdsObservacaoPadrao"), QStringLiteral("GER_OBSERVACAO_PADRAO"),
                     {"EMPRESA", "REVENDA", "OBSERVACAO_PADRAO"}, true, true);
    InstalaAuditoria(QStringLiteral("cdsMarca"), QStringLiteral("GER_MARCA"), {"MARCA"}, true, true);
    InstalaAuditoria(QStringLiteral("cdsMarcaCumpas"), QStringLiteral("GER_MARCA"), {"MARCA"}, true, true);
    InstalaAuditoria(QStringLiteral("cdsMenu"), QStringLiteral("GER_MENU"), {"MENU"}, true, true);
    InstalaAuditoria(QStringLiteral("cdsTipoVia"), QStringLiteral("GER_TIPOVIA"), {"TIPOVIA"}, true, true);
    InstalaAuditoria(QStringLiteral("cdsMntNumerador"), QStringLiteral("GER_NUMERADOR"),
                     {"EMPRESA", "REVENDA", "NUMERADOR", "TABELA"}, true, true);
    InstalaEventosCadastros();
    InstalaEventosRevenda();

    // Default values.
    for (const char *nome : {"cdsMotivo", "cdsMotivo1"})
        Cds(Lit(nome))->AfterInsert = [](TDataSet &ds) { ds.FieldByName(QStringLiteral("TIPO_MOTIVO"))->SetAsString(QStringLiteral("T")); };
    Cds(QStringLiteral("cdsServidorNFe"))->AfterInsert = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("CRIADO"))->SetAsString(QStringLiteral("N"));
        ds.FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("N"));
    };
    // Key fields the form left null are filled before posting from the dataset's own parameters of
    // the same name.
    Cds(QStringLiteral("cdsRomaneioUsuario"))->BeforePost = [this](TDataSet &ds) {
        PreencheDeParametros(ds, {"EMPRESA", "REVENDA", "USUARIO"});
    };
    for (const char *nome : {"cdsAprovacao", "cdsAprovacoes", "cdsConAprovacao"})
        Cds(Lit(nome))->BeforePost = [this](TDataSet &ds) {
            PreencheDeParametros(ds, {"EMPRESA", "REVENDA", "APROVACAO"});
            TField *inclusao = ds.FieldByName(QStringLiteral("DTA_INCLUSAO"));
            if (inclusao->IsNull())
                inclusao->SetValue(AgoraLocal().date());
        };
    Cds(QStringLiteral("cdsMntAprovacao"))->BeforePost = [this](TDataSet &ds) {
        PreencheDeParametros(ds, {"EMPRESA", "REVENDA", "APROVACAO"});
    };
    // Master-detail done by hand: each scroll in cdsGrupo closes cdsGrupoMenu and reopens it for
    // the current GRUPO.
    Cds(QStringLiteral("cdsGrupo"))->AfterScroll = [this](TDataSet &ds) {
        TClientDataSet *menu = Cds(QStringLiteral("cdsGrupoMenu"));
        menu->Close();
        menu->Params().ParamByName(QStringLiteral("GRUPO")).valor = ds.FieldByName(QStringLiteral("GRUPO"))->Value();
        menu->Open();
    };
    // Before opening, the detail is tied to its provider by name and given the current group.
    // cdsGrupo is opened first if closed, so opening the detail on its own still works. The GRUPO
    // set in AfterScroll is set again here from the same field.
    Cds(QStringLiteral("cdsGrupoMenu"))->BeforeOpen = [this](TDataSet &ds) {
        auto &menu = static_cast<TClientDataSet &>(ds);
        menu.SetProvider(ProvedorPorNome(dmGeralServer, NomeProvedorDe(menu.objectName(), QStringLiteral("cds"), true)));
        TClientDataSet *grupo = Cds(QStringLiteral("cdsGrupo"));
        if (!grupo->Active())
            grupo->Open();
        menu.Params().ParamByName(QStringLiteral("GRUPO")).valor = grupo->FieldByName(QStringLiteral("GRUPO"))->Value();
    };
    // A new detail row inherits the group of the master's current row.
    Cds(QStringLiteral("cdsGrupoMenu"))->AfterInsert = [this](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("GRUPO"))->SetValue(Cds(QStringLiteral("cdsGrupo"))->FieldByName(QStringLiteral("GRUPO"))->Value());
    };
    // Change logging is switched off after opening, so edits to these rows are not kept as pending
    // changes.
    Cds(QStringLiteral("cdsBuscaCliente"))->AfterOpen = [](TDataSet &ds) { ds.SetLogChanges(false); };
    // Replaces the shared AfterPost installed above; the handler calls the shared one itself
    // first.
    Cds(QStringLiteral("cdsRealizaChamada"))->AfterPost = [this](TDataSet &ds) { cdsRealizaChamadaAfterPost(ds); };
}

void TdmGeral::InstalaEventosCadastros()
{
    InstalaAuditoria(QStringLiteral("cdsDepartamento"), QStringLiteral("GER_DEPARTAMENTO"),
                     {"EMPRESA", "REVENDA", "DEPARTAMENTO"}, true, true);
    InstalaAuditoria(QStringLiteral("cdsDocumento"), QStringLiteral("GER_DOCUMENTO"), {"EMPRESA", "DOCUMENTO"}, true,
                     true);
    // The five tax-code datasets share one audited table, one key pair and one reconcile handler.
    for (const char *nome :
         {"cdsCodigoTributacao", "cdsCodigoTributacaoSai", "cdsCodigoTributacaoBonif", "cdsCSTCBSIBS", "cdsCSTIS"}) {
        InstalaAuditoria(Lit(nome), QStringLiteral("GER_CODIGO_TRIBUTACAO"), {"EMPRESA", "CODIGO_TRIBUTACAO"}, true,
                         true);
        Cds(Lit(nome))->OnReconcileError = [](TClientDataSet &ds, TUpdateKind tipo, const TErroReconcile &erro) {
            // A check constraint the database refuses means the version's complementary script was not run.
            if (erro.mensagem.toUpper().contains(QLatin1String("CHECK")))
                MensagemDlg(QStringLiteral("Execute o scrip complementar da versão 2.07."), TMsgDlgType::mtError,
                            mbOK);
            else
                PadraoReconcileError(ds, tipo, erro);
            // Every reconcile error on these datasets aborts, whether or not the check-constraint
            // message was shown.
            return TReconcileAction::raAbort;
        };
    }

    // Shared default for new department rows. NFE_ENVIA_PDF copies the current reseller's setting,
    // which costs one query per insert.
    const auto padroesDepartamento = [this](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("COBRA_TAXA"))->SetAsString(QStringLiteral("N"));
        ds.FieldByName(QStringLiteral("NFE_ENVIA_PDF"))->SetAsString(NfeEnviaPdfRevenda());
    };
    for (const char *nome : {"cdsDepartamento", "cdsCadDepartamento", "cdsConDepartamento"})
        Cds(Lit(nome))->AfterInsert = padroesDepartamento;
    // MODALIDADE defaults to 'V' only when it is still empty at post time, so a value the user
    // chose is kept.
    Cds(QStringLiteral("cdsCadDepartamento"))->BeforePost = [](TDataSet &ds) {
        TField *modalidade = ds.FieldByName(QStringLiteral("MODALIDADE"));
        if (modalidade->IsNull())
            modalidade->SetAsString(QStringLiteral("V"));
    };
    // Without an application object the company falls back to 0.
    Cds(QStringLiteral("cdsDocumento"))->AfterInsert = [this](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("EMPRESA"))->SetValue(m_apl ? m_apl->Empresa() : 0);
        ds.FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("C"));
    };

    for (const char *nome : {"cdsUsuarioCon", "cdsUsuarioConUsuLog", "cdsUsuarioConAlt", "cdsUsuario", "cdsUsuarioV",
                             "cdsUsuarioConfirmacaoEntrega"})
        Cds(Lit(nome))->AfterOpen = [](TDataSet &ds) {
            if (TField *usuario = ds.FindField(QStringLiteral("USUARIO")))
                usuario->SetDisplayWidth(7);
        };
    for (const char *nome : {"cdsDigitroStatus", "cdsContatosAbertos"})
        Cds(Lit(nome))->AfterOpen = [](TDataSet &ds) { ds.SetLogChanges(false); };
}

// Returns 'S' only when the stored value, once trimmed, is exactly 'S'. Null, blank, lower-case or
// any other value gives 'N', and so does a missing application or connection.
QString TdmGeral::NfeEnviaPdfRevenda()
{
    if (!m_apl || !dmConexao)
        return QStringLiteral("N");
    const QString valor = dmConexao->ExecutaSQLString(
        QStringLiteral("select NFE_ENVIA_PDF from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
        {m_apl->Empresa(), m_apl->Revenda()});
    return valor.trimmed() == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
}

// BeforePost is replaced only when posta is true, and BeforeDelete and AfterDelete only when
// exclui is true. The table and keys are captured by value, so later changes to the caller's
// strings do not reach the handlers.
void TdmGeral::InstalaAuditoria(const QString &nome, const QString &tabela, const QStringList &chaves, bool posta,
                                bool exclui)
{
    TClientDataSet *cds = Cds(nome);
    if (posta)
        cds->BeforePost = [tabela, chaves](TDataSet &ds) { AuditaAntesGravar(ds, tabela, chaves); };
    if (exclui) {
        cds->BeforeDelete = [this](TDataSet &ds) { AuditoriaBeforeDelete(ds); };
        // The after-delete handler reads cdsLcDelete, the copy taken by the matching before-delete
        // handler, which is why both handlers are assigned together here.
        cds->AfterDelete = [this, tabela, chaves](TDataSet &ds) {
            AuditaAposExcluir(ds, cdsLcDelete, tabela, chaves);
        };
    }
}

void TdmGeral::AuditoriaBeforeDelete(TDataSet &ds)
{
    // Each deletion makes a new snapshot; the earlier ones stay with their owner until the program ends.
    cdsLcDelete = CopiaDataSet(ds, m_apl ? static_cast<QObject *>(m_apl) : this);
}

// Fills each listed field only when it is null and a parameter of the same name exists; otherwise
// the field is left as it is. The cast is unchecked, so ds must be a client dataset.
void TdmGeral::PreencheDeParametros(TDataSet &ds, const QStringList &campos)
{
    auto &cds = static_cast<TClientDataSet &>(ds);
    for (const QString &campo : campos) {
        TField *f = ds.FieldByName(campo);
        if (!f->IsNull())
            continue;
        if (const TParam *p = cds.Params().FindParam(campo))
            f->SetValue(p->valor);
    }
}

// Runs the shared after-post first, then optionally copies the posted phone back to the client
// record. Any FISJUR other than 'F', empty included, counts as a legal person. For example, 'J'
// updates DDD_LOCADOR and TELEFONE_LOCADOR in FAT_PESSOA_JURIDICA, while 'F' updates the
// commercial phone in FAT_PESSOA_FISICA.
void TdmGeral::cdsRealizaChamadaAfterPost(TDataSet &ds)
{
    PadraoAfterPost(ds);
    // Skipped when no hook is installed, when the hook returns false, or when there is no
    // connection.
    if (!AtualizaFoneLigacao || !AtualizaFoneLigacao() || !dmConexao)
        return;
    const bool juridica = ds.FieldByName(QStringLiteral("FISJUR"))->AsString() != QLatin1String("F");
    const QString tabela = juridica ? QStringLiteral("FAT_PESSOA_JURIDICA") : QStringLiteral("FAT_PESSOA_FISICA");
    const QString ddd = juridica ? QStringLiteral("DDD_LOCADOR") : QStringLiteral("DDD_COMERCIAL");
    const QString fone = juridica ? QStringLiteral("TELEFONE_LOCADOR") : QStringLiteral("TELEFONE_COMERCIAL");
    // The values travel bound (a null stays null).
    dmConexao->ExecutaDML(QStringLiteral(" update %1 set %2 = ?, %3 = ? where CLIENTE = ?").arg(tabela, ddd, fone),
                          QVariantList{ds.FieldByName(QStringLiteral("DDD_PESSOA"))->Value(),
                                       ds.FieldByName(QStringLiteral("FONE_PESSOA"))->Value(),
                                       ds.FieldByName(QStringLiteral("CLIENTE"))->Value()});
}

// Connection check ----------------------------------------------------------------------------------------------

void TdmGeral::CriaCallbacks()
{
    // The optional hook runs before the message callback is created.
    if (CriaCallbackUtilitarios)
        CriaCallbackUtilitarios();
    TMessageCallback::CreateCallback();
}

// Picks the driver by database kind; any other kind leaves the current driver unchanged. It then
// assigns and opens the connection, reopens the version dataset as a first real query and creates
// the callbacks. A failure at any step throws out to ConexaoOK.
void TdmGeral::AtribuiEAbre(const char *driverOracle, const char *driverInterbase, const char *driverSQLServer)
{
    const QString kind = m_apl->BancoDados();
    if (kind == QLatin1String("ORACLE"))
        m_apl->SetDriverBanco(Lit(driverOracle));
    else if (kind == QLatin1String("INTERBASE"))
        m_apl->SetDriverBanco(Lit(driverInterbase));
    else if (kind == QLatin1String("SQLSERVER"))
        m_apl->SetDriverBanco(Lit(driverSQLServer));
    dmConexao->AtribuiConexao();
    // The connection twin's default open handler is installed only when none is set. It captures
    // the application pointer and reads the database kind and reseller at each open, not at
    // install time.
    if (dmConexaoServer && !dmConexaoServer->sdsPadraoBeforeOpen) {
        TAplicacao *apl = m_apl;
        dmConexaoServer->sdsPadraoBeforeOpen = [apl](TSQLDataSet &ds) {
            AplicaAbertura(ds, apl->BancoDados(), apl->Revenda(), kAberturaConexaoServer);
        };
    }
    dmConexao->SQLConnection->Open();
    // Closing first forces a fresh query even when the dataset was already open.
    TClientDataSet *versao = Cds(QStringLiteral("cdsDBVersao"));
    versao->Close();
    versao->Open();
    CriaCallbacks();
}

// Fixed error text, followed by the trimmed cause on a second line when the cause has any
// non-blank text; an empty cause gives the first line alone.
QString TdmGeral::TextoErroConexao(const QString &causa)
{
    const QString texto = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.");
    return causa.trimmed().isEmpty() ? texto : texto + QLatin1Char('\n') + causa.trimmed();
}

// Returns true after the first successful attempt and records the kind in BancoDadosPadrao. It
// returns false after both attempts fail, storing the message in m_mensagemFalhaConexao and
// showing it unless bPbNaoMostraTela is set. It throws instead when the application or connection
// module is missing.
bool TdmGeral::ConexaoOK()
{
    if (!m_apl || !dmConexao)
        throw Exception(QStringLiteral("Configuração e conexão precisam existir antes do módulo de dados geral."));
    const QString kind = m_apl->BancoDados();
    m_mensagemFalhaConexao.clear();
    QString causa;
    // One attempt; a failure leaves its text in causa.
    const auto tenta = [&causa](const std::function<void()> &abre) {
        // Every exception is caught so that the second attempt can run; an unknown exception type
        // leaves causa empty.
        try {
            abre();
            return true;
        } catch (const Exception &e) {
            causa = e.Message();
        } catch (const std::exception &e) {
            causa = QString::fromLocal8Bit(e.what());
        } catch (...) {
            causa.clear();
        }
        return false;
    };
    // Times the first attempt, so a server that used up the whole limit is not tried a second
    // time.
    QElapsedTimer espera;
    espera.start();
    if (tenta([this, &kind] {
            AtribuiEAbre("dbexpoda40.dll", "dbexpida40.dll", "dbexpsda40.dll");
            if (kind == QLatin1String("SQLSERVER")) {
                // SQL Server sessions get the Brazilian language setting before anything else runs
                // on them.
                dmConexao->ExecutaDML(QStringLiteral("SET LANGUAGE 'Brazilian'"));
                const QString versao =
                    dmConexao->ExecutaSQLString(QStringLiteral("select SERVERPROPERTY('productversion') VERSAO"));
                // The major version is the text before the first dot, so "15.0.2000.5" gives 15.
                // With no dot nothing is stored; a non-numeric prefix throws and fails this
                // attempt.
                const int ponto = versao.indexOf(QLatin1Char('.'));
                if (ponto >= 0)
                    m_apl->SetVersaoSQLServer(InteiroDoTexto(versao.left(ponto)));
            }
            if (kind == QLatin1String("ORACLE")) {
                const double versao =
                    dmConexao->ExecutaSQLFloat(QStringLiteral("select substr(VERSION,1,2) VERSAO from v$instance"));
                // A result at or below the small threshold leaves the stored Oracle version
                // unchanged, so a zero reading is never stored.
                if (versao > 0.005)
                    m_apl->SetVersaoOracle(versao);
            }
            // Cleared only when the first driver set succeeds; the fallback path leaves it as it
            // was.
            TecnologiaPadrao.clear();
        })) {
        BancoDadosPadrao = kind;
        return true;
    }
    // The first attempt's failure is not shown: the standard drivers get their turn, unless the server answered
    // nothing for the whole time limit (it would be waited for as long again).
    if (espera.elapsed() < LimiteEsperaMs() &&
        tenta([this] { AtribuiEAbre("dbxora30.dll", "dbxint30.dll", "dbxmss30.dll"); })) {
        BancoDadosPadrao = kind;
        return true;
    }
    // Only the last attempt's cause survives, since each failure overwrites causa. The application
    // may rewrite it before it is wrapped in the fixed text.
    m_mensagemFalhaConexao = TextoErroConexao(m_apl->CausaFalhaConexao(causa));
    if (!bPbNaoMostraTela)
        MensagemDlg(m_mensagemFalhaConexao, TMsgDlgType::mtError, mbOK);
    return false;
}

// Error records -------------------------------------------------------------------------------------------------

void TdmGeral::RecebeRegistroErro(const IJsonObject &registro)
{
    TJsonObjectIter it;
    if (it.First(registro)) {
        do {
            // Every double quote of a value is dropped, as the dialog and the row have always shown them.
            const QString valor = JsonTypeOf(it.val) == stString ? it.val->AsString()
                                                                 : (it.val ? it.val->AsJSon(false, false) : QString());
            const QString limpo = QString(valor).remove(QLatin1Char('"'));
            if (it.key == QLatin1String("PForm"))
                sPtForm = limpo;
            else if (it.key == QLatin1String("PMens"))
                sPtMens = limpo;
            else if (it.key == QLatin1String("PSQL"))
                sPtSQL = limpo;
            else if (it.key == QLatin1String("PEmesage"))
                sPtEmesage = limpo;
            else if (it.key == QLatin1String("PUsuario"))
                iPtUsuario = InteiroDoTexto(limpo);
            else if (it.key == QLatin1String("PEmpresa"))
                iPtEmpresa = InteiroDoTexto(limpo);
            else if (it.key == QLatin1String("PRevenda"))
                iPtRevenda = InteiroDoTexto(limpo);
        } while (it.Next());
        it.Close();
    }
    m_ultimo = TRegistroErro{sPtForm, sPtMens, sPtSQL, sPtEmesage, iPtUsuario, iPtEmpresa, iPtRevenda};
    // Each record waits for its own row and dialog: records arriving before the timer fires are not lost.
    m_filaErros.push_back(m_ultimo);
    tmrMensagemErro->start();
}

// Stops the timer, then drains the whole queue in arrival order, one display per record.
void TdmGeral::tmrMensagemErroTimer()
{
    tmrMensagemErro->stop();
    while (!m_filaErros.empty()) {
        const TRegistroErro r = m_filaErros.front();
        m_filaErros.pop_front();
        ExibeRegistroErro(r);
    }
}

// The timestamp comes from the application when possible, and only Exception is absorbed there. An
// Exception while recording or showing the record falls back to a plain dialog with the message
// and the failure text.
void TdmGeral::ExibeRegistroErro(const TRegistroErro &r)
{
    TDateTime quando = ToDateTime(AgoraLocal());
    try {
        if (m_apl)
            quando = m_apl->DataHora(false, true);
    } catch (const Exception &) {
        // without the server's clock the workstation's stands in: the row matters more than its time
    }
    try {
        MensagemErro(r.Form, r.Mens, r.SQL, r.Emesage, r.Usuario, r.Empresa, r.Revenda, quando);
    } catch (const Exception &e) {
        MensagemDlg(TextoComAviso(r.Mens, e.Message()), TMsgDlgType::mtError, mbOK);
    }
}

// With FormularioErro installed, the record goes only to it. Otherwise a log row is attempted and
// the dialog shows the form, the time and the message, followed by the logging failure text when
// the row was not written.
void TdmGeral::MensagemErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                            const QString &PEmesage, int PUsuario, int PEmpresa, int PRevenda, TDateTime PDataHora)
{
    const TRegistroErro r{PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda};
    if (FormularioErro) {
        FormularioErro(*this, r, PDataHora);
        return;
    }
    const QString aviso = GravaLinhaLogErro(PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda, PDataHora);
    Dialogos().Mensagem(QStringLiteral("Aviso de Erro"),
                        QStringLiteral("Form: %1\nData: %2\n%3")
                            .arg(PForm, TextoDataHora(PDataHora), TextoComAviso(PMens, aviso)),
                        TMsgDlgType::mtError, mbOK, mbOK);
}

// Appends the notice after a blank line; an empty notice returns the message unchanged.
QString TextoComAviso(const QString &mensagem, const QString &aviso)
{
    return aviso.isEmpty() ? mensagem : mensagem + QStringLiteral("\n\n") + aviso;
}

// Returns an empty string when the row was applied, otherwise the failure text. The USUARIO = -1
// filter opens the table so its columns are available for the append; the rows it returns are not
// used.
QString TdmGeral::GravaLinhaLogErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                                    const QString &PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                                    TDateTime PDataHora)
{
    const QString falha = QStringLiteral("Não foi possível gravar o log de erro.");
    TClientDataSet *cds = Cds(QStringLiteral("cdsLogErro"));
    try {
        cds->Close();
        cds->SetCommandText(QStringLiteral("select * from GER_LOG_ERRO where USUARIO = -1"));
        cds->Open();
        cds->Append();
        cds->FieldByName(QStringLiteral("USUARIO"))->SetValue(PUsuario);
        cds->FieldByName(QStringLiteral("DTA_ERRO"))->SetValue(FromDateTime(PDataHora));
        cds->FieldByName(QStringLiteral("FORMULARIO"))->SetAsString(PForm);
        cds->FieldByName(QStringLiteral("MENSAGEM"))->SetAsString(PMens);
        cds->FieldByName(QStringLiteral("SQL"))->SetAsString(PSQL);
        cds->FieldByName(QStringLiteral("EMESSAGE"))->SetAsString(PEmesage);
        cds->FieldByName(QStringLiteral("EMPRESA"))->SetValue(PEmpresa);
        cds->FieldByName(QStringLiteral("REVENDA"))->SetValue(PRevenda);
        cds->FieldByName(QStringLiteral("VORN_DMS"))->SetAsString(QStringLiteral("N"));
        cds->Post();
        // A row the database refused stays pending in the dataset (the after-post applies it at once).
        const bool recusada = cds->ChangeCount() > 0;
        cds->Close();
        return recusada ? falha : QString();
    } catch (const Exception &e) {
        cds->Close();
        return falha + QLatin1Char(' ') + e.Message();
    }
}

// Run-time fields -----------------------------------------------------------------------------------------------

void TdmGeral::PreparaCamposSds(const QString &sPfComando, TDataSet &MDataSet, bool pJaAberto)
{
    TClientDataSet *origem = Cds(QStringLiteral("cdsPreparaCampos"));
    if (!pJaAberto) {
        origem->Close();
        origem->SetCommandText(sPfComando);
        origem->Open();
    }
    static const QStringList kPrevistos = {
        QStringLiteral("TIntegerField"), QStringLiteral("TSmallintField"), QStringLiteral("TLargeintField"),
        QStringLiteral("TStringField"), QStringLiteral("TWideStringField"), QStringLiteral("TBCDField"),
        QStringLiteral("TFMTBCDField"), QStringLiteral("TSQLTimeStampField"), QStringLiteral("TDateField"),
        QStringLiteral("TFloatField"), QStringLiteral("TBlobField"), QStringLiteral("TMemoField")};
    for (int i = 0; i < origem->FieldCount(); ++i) {
        const TField *f = origem->Fields(i);
        const QString classe = NomeClasseCampo(*f);
        if (!kPrevistos.contains(classe)) {
            MensagemDlg(QStringLiteral("Campo do tipo [%1] encontrado e não previsto!").arg(classe),
                        TMsgDlgType::mtError, mbOK);
            return;
        }
        // Name, type and size are copied when the field is added, then precision is set on it.
        TField *novo = MDataSet.AddCampo({f->FieldName(), f->DataType(), f->Size()});
        novo->SetPrecision(f->Precision());
        novo->SetName(MDataSet.objectName() + f->FieldName());
    }
}

// This and the calculated and lookup field helpers below forward unchanged to the namespace
// functions of the same name.
TField *TdmGeral::IncluiCampoInteiroCalculado(TDataSet &d, const QString &n, const QString &r)
{
    return ombrexa::IncluiCampoInteiroCalculado(d, n, r);
}

TField *TdmGeral::IncluiCampoFloatCalculado(TDataSet &d, const QString &n, const QString &m, const QString &r, int p)
{
    return ombrexa::IncluiCampoFloatCalculado(d, n, m, r, p);
}

TField *TdmGeral::IncluiCampoStringCalculado(TDataSet &d, const QString &n, const QString &r, int t)
{
    return ombrexa::IncluiCampoStringCalculado(d, n, r, t);
}

TField *TdmGeral::IncluiCampoDataCalculado(TDataSet &d, const QString &n, const QString &r)
{
    return ombrexa::IncluiCampoDataCalculado(d, n, r);
}

TField *TdmGeral::IncluiCampoLargeIntCalculado(TDataSet &d, const QString &n, const QString &r)
{
    return ombrexa::IncluiCampoLargeIntCalculado(d, n, r);
}

TField *TdmGeral::IncluiCampoDataSet(TDataSet &d, const QString &n, const QString &r)
{
    return ombrexa::IncluiCampoDataSet(d, n, r);
}

TField *TdmGeral::IncluiCampoStringLookUp(TDataSet &d, TDataSet &lk, const QString &n, const QString &r,
                                          const QString &c, const QString &lc, const QString &lr, int t)
{
    return ombrexa::IncluiCampoStringLookUp(d, lk, n, r, c, lc, lr, t);
}

bool TdmGeral::EncontrouCampo(const QString &lista, const QString &Campo) const
{
    return ombrexa::EncontrouCampo(lista, Campo);
}

// Forwarders ----------------------------------------------------------------------------------------------------

int TdmGeral::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString &PTabela, const QString &PCampo,
                                 int PIncremento)
{
    return Servidor()->BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, cbMensagem, PIncremento);
}

int TdmGeral::BuscaProximoNumeroTran(TSQLConnection *PConexao, int PEmpresa, int PRevenda, const QString &PTabela,
                                     const QString &PCampo, int PIncremento)
{
    return Servidor()->BuscaProximoNumeroTran(PConexao, PEmpresa, PRevenda, PTabela, PCampo, PIncremento);
}

// The twin answers dates as text, which is converted here to TDateTime.
TDateTime TdmGeral::DataBD()
{
    return DataHoraDeTexto(Servidor()->DataBD());
}

TDateTime TdmGeral::DataHoraBD(bool DataBanco, bool FusoHorario)
{
    return DataHoraDeTexto(Servidor()->DataHoraBD(DataBanco, FusoHorario));
}

// DiasUteisA, DiasUteisB and DiasUteisC are the twin's variants by argument kind, and dates travel
// as text formatted by TextoDataHora.
double TdmGeral::DiasUteis(int Mes, int Ano)
{
    return Servidor()->DiasUteisA(Mes, Ano, TAVUtils::CallbackUtilsCriado());
}

double TdmGeral::DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano)
{
    return Servidor()->DiasUteisEmpRev(Empresa, Revenda, Mes, Ano, TAVUtils::CallbackUtilsCriado());
}

double TdmGeral::DiasUteis(TDateTime DataIni, TDateTime DataFim)
{
    return Servidor()->DiasUteisB(TextoDataHora(DataIni), TextoDataHora(DataFim));
}

double TdmGeral::DiasUteis(TDateTime DataRef)
{
    return Servidor()->DiasUteisC(TextoDataHora(DataRef));
}

int TdmGeral::NroFeriados(TDateTime DataIni, TDateTime DataFim)
{
    return Servidor()->NroFeriados(TextoDataHora(DataIni), TextoDataHora(DataFim));
}

int TdmGeral::BuscaFormularioNotas(const QString &PSaidaEntrada, const QString &POrigem)
{
    return Servidor()->BuscaFormularioNotas(PSaidaEntrada, POrigem, cbMensagem);
}

// The series comes back through the twin's output argument and stays empty if the twin does not
// set it.
QString TdmGeral::BuscaSerieNota(int CodFormulario)
{
    QString serie;
    Servidor()->BuscaSerieNota(CodFormulario, cbMensagem, serie);
    return serie;
}

int TdmGeral::BuscaNumeroNF(int PCodFormulario, const QString &PScan)
{
    return Servidor()->BuscaNumeroNF(PCodFormulario, PScan);
}

bool TdmGeral::AchouDirNFe(QString &pPasta) { return Servidor()->AchouDirNFe(pPasta); }

int TdmGeral::BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int &Aprovacao, int Condicao,
                                     double Valor_aprovacao)
{
    return Servidor()->BuscaSituacaoAprovacao(Empresa, Revenda, Contato, Funcao, Aprovacao, Condicao, Valor_aprovacao);
}

int TdmGeral::ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                       const QString &Tipo_Servico_os)
{
    return Servidor()->ValidaClienteFaturamento(Empresa, Revenda, Contato, Nro_os, ClienteFat, Tipo_Servico_os);
}

int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                     int Status, const QString &Tipo_Servico_OS, TDateTime DataProcessamento,
                                     const QString &BancoDados, const QString &pParcelas)
{
    return Servidor()->VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                               Tipo_Servico_OS, TextoDataHora(DataProcessamento), BancoDados,
                                               pParcelas);
}

int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                     int Status, const QString &Tipo_Servico_OS, TDateTime DataProcessamento,
                                     const QString &BancoDados, double &dPfTotPrazo, double &dPfTotVencido,
                                     const QString &pParcelas, bool pConsideraContatoAtual)
{
    return Servidor()->VerificaCreditoClienteB(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                               Tipo_Servico_OS, TextoDataHora(DataProcessamento), BancoDados,
                                               dPfTotPrazo, dPfTotVencido, pParcelas, pConsideraContatoAtual);
}

double TdmGeral::BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual)
{
    return Servidor()->BuscaValoresNaoFaturados(pCliente, pGrupo, pcontato, pConsideraContatoAtual);
}

// The dataset's whole data packet goes to the twin, and the packet it hands back is loaded again,
// replacing the dataset's contents.
bool TdmGeral::ValorTitulosAbertoMensal(TClientDataSet &pDatset, int pCliente, int pGrupo)
{
    TPacoteDados pacote = pDatset.Data();
    const bool achou = Servidor()->ValorTitulosAbertoMensal(pacote, pCliente, pGrupo);
    pDatset.SetData(pacote);
    return achou;
}

bool TdmGeral::BloqueiaCondicaoZerada(int pContato) { return Servidor()->BloqueiaCondicaoZerada(pContato); }

void TdmGeral::IntervaloMsgTimer(int pUsuario, bool &pAbreMensagem, bool &pAbreAutoriza, bool &pAbreSolicita)
{
    Servidor()->IntervaloMsgTimer(pUsuario, pAbreMensagem, pAbreAutoriza, pAbreSolicita);
}

void TdmGeral::GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto, const QString &Mensagem)
{
    Servidor()->GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem);
}

void TdmGeral::CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro,
                                      double PValor_Item, bool PEstPecas_St, const QString &PEntradaSaida,
                                      const QString &PCalculaPisCofins, double PPctPis, double PPctCofins,
                                      double PPercentPis, double PPercentCofins, TImpostosAjusteDLL &valores)
{
    Servidor()->CalculaImpostoNFAjuste(PCodTributacao, PCodFiscalOperacao, PMargemLucro, PValor_Item, PEstPecas_St,
                                       PEntradaSaida, PCalculaPisCofins, PPctPis, PPctCofins, PPercentPis,
                                       PPercentCofins, valores);
}

void TdmGeral::AtualizaTotalOutros(const TTotaisNotaTexto &totais) { Servidor()->AtualizaTotalOutros(totais); }

// Calls the twin's static method directly, without Servidor(), so a missing twin does not make it
// throw.
double TdmGeral::ArredondaUmValor(const QString &PTipoArredondamento, double PValor)
{
    return TdmGeralServer::ArredondaUmValor(PTipoArredondamento, PValor);
}

int TdmGeral::PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida, double &PBasePis,
                                    double &PBaseCofins)
{
    return Servidor()->PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, PBasePis, PBaseCofins);
}

int TdmGeral::ItemSubstituido(int codempresa, int coditem) { return Servidor()->ItemSubstituido(codempresa, coditem); }

QString TdmGeral::SelQueryStr(const QString &pCmd) { return Servidor()->SelQueryStr(pCmd); }
int TdmGeral::SelQueryInt(const QString &pCmd) { return Servidor()->SelQueryInt(pCmd); }

QString TdmGeral::Procura_Email(const QString &email_casa, const QString &email_trabalho, int CodCli)
{
    return Servidor()->Procura_Email(email_casa, email_trabalho, CodCli);
}

QString TdmGeral::Procura_Telefones(const QString &ddd, const QString &telefone, const QString &dddcelular,
                                    const QString &celular, int CodCli)
{
    return Servidor()->Procura_Telefones(ddd, telefone, dddcelular, celular, CodCli);
}

QString TdmGeral::BuscaNomeCliente(int Cliente) { return Servidor()->BuscaNomeCliente(Cliente); }

int TdmGeral::BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento)
{
    return Servidor()->BuscaVendedorPorUsuario(Empresa, Revenda, Usuario, Departamento);
}

int TdmGeral::BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor)
{
    return Servidor()->BuscaUsuarioPorVendedor(Empresa, Revenda, Vendedor);
}

int TdmGeral::BuscaGerenteUsuario(int PUsuario) { return Servidor()->BuscaGerenteUsuario(PUsuario); }

void TdmGeral::RegistraMonitor(const QString &s) { Servidor()->RegistraMonitor(s); }
bool TdmGeral::MonitorAtivo() { return Servidor()->MonitorAtivo(); }
void TdmGeral::FinalizaGeral01() { Servidor()->FinalizaGeral01(); }

int TdmGeral::BuscaStatusLeads(int Status, TDateTime DtaContato)
{
    return Servidor()->BuscaStatusLeads(Status, TextoDataHora(DtaContato));
}

void TdmGeral::GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao)
{
    Servidor()->GravaLimiteCredito(piEmpresa, piRevenda, piCliente, pbVerificaUtilizaIntegracao);
}

QString TdmGeral::RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo)
{
    return Servidor()->RetornaLogoCorpoEmail(pEmpresa, pRevenda, pConteudo);
}

bool TdmGeral::VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao, const QString &psChassi,
                                            QString &sPfMsge)
{
    return Servidor()->VeiculoPossuiOSInternaAberta(psTipoTransacao, psChassi, sPfMsge);
}

QString TdmGeral::ListaDLL() { return Servidor()->ListaDLL(); }
// Without an application object it returns 0 and shows nothing.
int TdmGeral::ShowModalVorn() { return m_apl ? m_apl->ExibeFormularioWeb(this) : 0; }
bool TdmGeral::UtilizaIntegracaoCentralTelefonica() { return Servidor()->UtilizaIntegracaoCentralTelefonica(); }
void TdmGeral::SetaLigacaoTelefonica(int DDD, int Numero) { Servidor()->SetaLigacaoTelefonica(DDD, Numero); }
void TdmGeral::FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, int Telefone,
                                      const QString &Origem)
{
    Servidor()->FechaContatoLigacaoTel(Empresa, Revenda, Cliente, Contato, DDD, Telefone, Origem);
}
int TdmGeral::BuscaUsuarioResgate(int Empresa, int Revenda, int Usuario)
{
    return Servidor()->BuscaUsuarioResgate(Empresa, Revenda, Usuario);
}
// Goes through the CRM services with this module instead of calling Servidor() here.
void TdmGeral::AtualizaVinculoRevendaEIS(int EmpresaKestor, int RevendaKestor, int EmpresaEIS, int RevendaEIS)
{
    ServicosCRMGeral().AtualizaVinculoRevendaEIS(*this, EmpresaKestor, RevendaKestor, EmpresaEIS, RevendaEIS);
}
void TdmGeral::SetAtendeLigacao(bool v) { Servidor()->SetAtendeLigacao(v); }
void TdmGeral::SetbPbFormularioEhNFe(bool v) { Servidor()->SetbPbFormularioEhNFe(v); }
void TdmGeral::SetDDDLigacaoTelefonica(int v) { Servidor()->SetDDDLigacaoTelefonica(v); }
void TdmGeral::SetNroLigacaoTelefonica(int v) { Servidor()->SetNroLigacaoTelefonica(v); }
void TdmGeral::SetsPbDepartamentoPromocao(const QString &v) { Servidor()->SetsPbDepartamentoPromocao(v); }
void TdmGeral::SetsPbSerieNFe(const QString &v) { Servidor()->SetsPbSerieNFe(v); }
void TdmGeral::SetsPbSerieNFeContingencia(const QString &v) { Servidor()->SetsPbSerieNFeContingencia(v); }

void TdmGeral::ExecutaShell(const QString &pfComando)
{
    // The text goes as one argument to the desktop's opener: it is never read by a shell.
    LancaPrograma(AbridorDoSistema(), {pfComando});
}

} // namespace ombrexa
