/*
 * Builds the general-functions client module and holds its audit trail and small business rules.
 * The constructor creates named client and SQL datasets as children, gives two of them fixed
 * fields and installs default handlers on six. It then calls SetaConexao, which creates the server
 * twin, binds the datasets to it and runs the library's version handshake, storing a refusal
 * instead of raising. GravaLogAlteracao writes one GER_LOG_CADASTROS header and its item rows
 * under a single number, inside the caller's transaction or its own. The remaining methods are
 * rules that either query through dmConexao or forward to the server twin.
 */
#include "data/dm_funcoes_gerais.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "data/direitos_usuario.h"
#include "data/ponte_dll.h"
#include "data/vinculo_modulos.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset_vorn.h"
#include "util/formatacao.h"
#include "util/mensagens.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ombrexa {

// Process-wide instance: each constructor sets it and the destructor clears it. While it is null,
// the audit functions write nothing.
TdmFuncoesGerais *dmFuncoesGerais = nullptr;
// An empty std::function until the forms layer assigns one.
TdmFuncoesGerais::TCriaAvisoEspera TdmFuncoesGerais::CriaAvisoEspera;

// Either match is enough. The CFOP is tested first, so the model is only looked at when the CFOP
// is not found by NaListaAspas.
bool TdmFuncoesGerais::VaiParaC500(const QString &sPfModelo, const QString &sPfCFOP)
{
    return NaListaAspas(sPfCFOP, QStringLiteral(" '1251', '1252', '1253', '1254', '2251', '2252', '2253', '2254' ")) ||
           NaListaAspas(sPfModelo, QStringLiteral(" '06','28','29','66' "));
}

namespace {

// Each name must already exist as a direct child when the constructor loops over this list. Cds
// answers null for an unknown name, and that result is dereferenced.
const char *const kComHandlers[] = {"cdsAux", "cdsRateio", "cdsFordFacil", "cdsFordSEIS", "cdsEnviaSMS",
                                    "cdsEmailSMS"};

// The dataset is owned by dono through its Qt parent and found later by its object name, so the
// names must be unique and match the strings Cds is given. Parameters are added in the order
// listed.
void NovoCds(QObject *dono, const char *nome, const QStringList &parametros = {})
{
    auto *cds = new TClientDataSet(dono);
    cds->setObjectName(QString::fromLatin1(nome));
    for (const QString &p : parametros)
        cds->Params().Add(p);
}

} // namespace

// The datasets are created before SetaConexao runs, because that call hands this object to
// VinculaDataSetsCliente. The module is also registered as the global instance before any of this
// runs.
TdmFuncoesGerais::TdmFuncoesGerais(TAplicacao *apl, QObject *owner) : QObject(owner), m_apl(apl)
{
    setObjectName(QStringLiteral("dmFuncoesGerais"));
    dmFuncoesGerais = this;
    NovoCds(this, "cdsAux");
    NovoCds(this, "cdsRateio");
    NovoCds(this, "cdsFordFacil", {"Empresa", "Revenda", "Contato", "Providencia"});
    NovoCds(this, "cdsFordSEIS", {"Empresa", "Revenda", "Contato", "Providencia"});
    NovoCds(this, "cdsEnviaSMS", {"Empresa", "Revenda"});
    NovoCds(this, "cdsEmailSMS", {"Empresa", "Revenda"});
    NovoCds(this, "cdsAux2");
    NovoCds(this, "cdsMovtoItemSubstituido");
    NovoCds(this, "cdsMovtoCapaSubstituido");
    for (const char *nome : {"sdsAux", "sdsAux2", "sdsFordAux"}) {
        auto *sds = new TSQLDataSetVorn(this);
        sds->setObjectName(QString::fromLatin1(nome));
    }
    NovoCds(this, "cdsCamposArquivo");
    NovoCds(this, "cdsPlanilhaExcel");
    NovoCds(this, "cdsParametrosRel");
    // NOME_CAMPO holds up to 50 characters and VALOR_CAMPO up to 4000.
    Cds(QStringLiteral("cdsParametrosRel"))
        ->DefineCampos({{QStringLiteral("NOME_CAMPO"), TFieldType::ftString, 50},
                        {QStringLiteral("VALOR_CAMPO"), TFieldType::ftString, 4000}});
    NovoCds(this, "cdsRelCheckListInspecao");
    Cds(QStringLiteral("cdsRelCheckListInspecao"))
        ->DefineCampos({{QStringLiteral("ORDEM"), TFieldType::ftInteger, 0},
                        {QStringLiteral("DES_CHECKLIST"), TFieldType::ftString, 400}});
    for (const char *nome : kComHandlers)
        InstalaHandlersPadrao(*Cds(QString::fromLatin1(nome)));
    // DataModuleCreate
    bPbMontaSQLMostraMarca = false;
    FApenasConfirmaMultiSelecaoRegistros = false;
    FTextoJanela.clear();
    // Must stay last: it needs the children above and creates the server twin that Servidor()
    // depends on.
    SetaConexao();
}

// The servers are detached first. The global pointer is cleared only if it still points here, so a
// newer instance stays registered.
TdmFuncoesGerais::~TdmFuncoesGerais()
{
    DesligaServidores<TdmFuncoesGeraisServer>(this);
    if (dmFuncoesGerais == this)
        dmFuncoesGerais = nullptr;
}

// Only direct children are searched. The result is null when no client dataset has that name.
TClientDataSet *TdmFuncoesGerais::Cds(const QString &nome) const
{
    return findChild<TClientDataSet *>(nome, Qt::FindDirectChildrenOnly);
}

// Every forwarder goes through this, so an unlinked module raises instead of dereferencing null.
TdmFuncoesGeraisServer *TdmFuncoesGerais::Servidor() const
{
    if (!dmFuncoesGeraisServer)
        throw Exception(QStringLiteral("O módulo de funções gerais não está ligado ao seu servidor."));
    return dmFuncoesGeraisServer;
}

// The connection is null when no dmConexao exists. The new server is owned by this object.
void TdmFuncoesGerais::SetaConexao()
{
    TSQLConnection *conexao = dmConexao ? dmConexao->SQLConnection : nullptr;
    dmFuncoesGeraisServer = new TdmFuncoesGeraisServer(m_apl, conexao, this);
    VinculaDataSetsCliente(this, dmFuncoesGeraisServer, conexao, false,
                           [this](TDataSet &ds) { cdsPadraoBeforeOpen(ds); });
    QString versao;
    // A refused version is recorded rather than thrown. Callers read VersaoRecusada and
    // MensagemVersaoRecusada afterwards.
    if (!dmFuncoesGeraisServer->CriadmServer(versao)) {
        m_versaoRecusada = true;
        m_mensagemRecusa = AvisaVersaoDLLRecusada(QStringLiteral("VXFuncoesGerais01.dll"), versao, m_apl);
    }
    // EmpresaA and RevendaA are reset to their "none" values on every connection.
    EmpresaA = -1;
    RevendaA = QStringLiteral("-1");
}

void TdmFuncoesGerais::cdsPadraoBeforeOpen(TDataSet &DataSet)
{
    // Other dataset kinds pass through unbound.
    if (auto *cds = qobject_cast<TClientDataSet *>(&DataSet))
        VinculaDataSet(*cds, dmFuncoesGeraisServer, false);
}

void TdmFuncoesGerais::VerificaVersao(const QString &pVersao, const QString &pAplicacao)
{
    // A name the caller supplies is passed as given. Only the derived one is upper-cased, for
    // example "/opt/app/vorn" becomes "VORN". NomeExecutavel is used when the process has no
    // arguments.
    QString programa = pAplicacao;
    if (programa.isEmpty()) {
        const QStringList args = QCoreApplication::arguments();
        programa = QFileInfo(args.isEmpty() ? NomeExecutavel() : args.first()).fileName().toUpper();
    }
    Servidor()->VerificaVersao(programa, pVersao);
}

// Audit trail ---------------------------------------------------------------------------------------------------

void AuditaAntesGravar(TDataSet &ds, const QString &tabela, const QStringList &chaves)
{
    // Only edit and insert states are logged, so a post from any other state writes nothing.
    QString tipo;
    if (ds.State() == TDataSetState::dsEdit)
        tipo = QStringLiteral("A");
    else if (ds.State() == TDataSetState::dsInsert)
        tipo = QStringLiteral("I");
    else
        return;
    if (dmFuncoesGerais)
        dmFuncoesGerais->GravaLogAlteracao(ds, tabela, TextoChave(ds, chaves), tipo, -1, -1);
}

void AuditaAposExcluir(TDataSet &ds, TClientDataSet *copia, const QString &tabela, const QStringList &chaves)
{
    // ds must really be a TClientDataSet. ApplyUpdates(-1) answers the number of errors.
    auto &cds = static_cast<TClientDataSet &>(ds);
    // On a refused deletion, CancelUpdates brings the row back and nothing is logged.
    if (cds.ApplyUpdates(-1) > 0) {
        cds.CancelUpdates();
        return;
    }
    // Without a snapshot there is nothing left to read the deleted values from, so no log is
    // written.
    if (copia && dmFuncoesGerais)
        dmFuncoesGerais->GravaLogAlteracao(*copia, tabela, TextoChave(*copia, chaves, true), QStringLiteral("E"), -1,
                                           -1);
}

void TdmFuncoesGerais::GravaLogAlteracao(TDataSet &DataSet, const QString &sPfTabela, const QString &sPfChave,
                                         const QString &sPfTipo, int pEmpresa, int pRevenda)
{
    // Without the connection or the general module, the call silently writes nothing.
    if (!dmConexao || !dmGeral)
        return;
    // A -1 is replaced only when an application object exists; otherwise -1 itself is written.
    const int empresa = pEmpresa == -1 && m_apl ? m_apl->Empresa() : pEmpresa;
    const int revenda = pRevenda == -1 && m_apl ? m_apl->Revenda() : pRevenda;
    struct Item {
        QString campo, antigo, novo;
    };
    QList<Item> itens;
    // Only data fields are compared; calculated and lookup fields are skipped.
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const TField *f = DataSet.Fields(i);
        if (f->FieldKind() != TFieldKind::fkData)
            continue;
        const QVariant antigoV = f->OldValue();
        // A null old value gives an empty text. Otherwise the value is converted below, and a date
        // at exactly midnight loses its time part.
        QString antigo = antigoV.isNull() ? QString() : f->AsString();
        if (!antigoV.isNull()) {
            // The old value as text, formatted like the current one.
            antigo = antigoV.toString();
            if (f->DataType() == TFieldType::ftDate || f->DataType() == TFieldType::ftDateTime) {
                const QDateTime dt = antigoV.toDateTime();
                antigo = dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                                  : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            }
        }
        QString novo = f->IsNull() ? QString() : f->AsString();
        // A deletion records old values only.
        if (sPfTipo == QLatin1String("E"))
            novo.clear();
        // On insert, OFI_ATENDIMENTO keeps only the DEPARTAMENTO value. Any other table keeps only
        // the first field whose value is non-empty: once one item exists, later new values are
        // cleared and then equal the empty old value, so they are skipped.
        if (sPfTipo == QLatin1String("I")) {
            antigo.clear();
            if (sPfTabela == QLatin1String("OFI_ATENDIMENTO") ? f->FieldName() != QLatin1String("DEPARTAMENTO")
                                                             : !itens.isEmpty())
                novo.clear();
        }
        // Values longer than 400 characters and unchanged fields are left out.
        if (antigo.size() > 400 || novo.size() > 400 || antigo == novo)
            continue;
        itens.append({f->FieldName(), antigo, novo});
    }
    // With nothing to record, no header is written and no number is spent.
    if (itens.isEmpty())
        return;
    const bool emTransacao = dmConexao->EmTransacao();
    // Inside a caller's transaction, the number is taken on that same connection. The header and
    // every item share this number.
    const int numero = emTransacao ? dmGeral->BuscaProximoNumeroTran(dmConexao->SQLConnection, 1, 1,
                                                                     QStringLiteral("GER_LOG_CADASTROS"),
                                                                     QStringLiteral("LOG_CADASTROS"), 1)
                                   : dmGeral->BuscaProximoNumero(1, 1, QStringLiteral("GER_LOG_CADASTROS"),
                                                                 QStringLiteral("LOG_CADASTROS"), 1);
    QVariant quando;
    // The database clock is preferred; the local clock is used only when reading it raises.
    try {
        quando = FromDateTime(dmGeral->DataHoraBD(false, true));
    } catch (const Exception &) {
        quando = AgoraLocal();
    }
    // The header and its items are written together: outside a caller's transaction one of our own is rolled back
    // when any insert fails; inside one, no item is written once its header failed.
    if (!emTransacao && !dmConexao->IniciaTransacao())
        return;
    bool ok = dmConexao->ExecutaDML(
        QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, USUARIO, DTA_ALTERACAO, "
                       "TIPO_ALTERACAO, TABELA) values (?, ?, ?, ?, ?, ?, ?)"),
        QVariantList{numero, empresa, revenda, m_apl ? m_apl->Usuario() : 0, quando, sPfTipo, sPfTabela});
    // The loop stops at the first failed insert.
    for (qsizetype i = 0; ok && i < itens.size(); ++i)
        ok = dmConexao->ExecutaDML(QStringLiteral("insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, "
                                                  "VALOR_ANTERIOR, VALOR_ATUAL, CONTEUDO_CHAVE) values (?, ?, ?, ?, ?)"),
                                   QVariantList{numero, itens[i].campo, itens[i].antigo, itens[i].novo, sPfChave});
    // Inside a caller's transaction, commit or rollback is left to the caller, and a failure is
    // not reported.
    if (emTransacao)
        return;
    if (ok)
        dmConexao->ComitaTransacao();
    else
        dmConexao->RollbackTransacao();
}

namespace {

// The key text of the aggregate convention: every aggregate named "CHAVE:field;field..." adds its fields' values,
// all joined by "-"; a list stops at its first empty name.
QString ChaveDosAgregados(TDataSet &ds)
{
    QStringList valores;
    for (const QString &agregado : ds.Aggregates()) {
        if (!agregado.contains(QLatin1String("CHAVE:")))
            continue;
        // Only the text between the first and second colon is used. For example,
        // "CHAVE:EMPRESA;CONTATO" on a row with 1 and 57 gives "1-57".
        for (const QString &peca : agregado.section(QLatin1Char(':'), 1, 1).split(QLatin1Char(';'))) {
            const QString campo = peca.trimmed();
            if (campo.isEmpty())
                break;
            valores << ds.FieldByName(campo)->AsString();
        }
    }
    return valores.join(QLatin1Char('-'));
}

} // namespace

void TdmFuncoesGerais::GravaLogAlteracaoGenerico(TDataSet &DataSet, const QString &sPfTipo)
{
    // The first aggregate's text is used as the table name.
    if (DataSet.Aggregates().isEmpty() || DataSet.Aggregates().first().isEmpty())
        return;
    GravaLogAlteracao(DataSet, DataSet.Aggregates().first(), ChaveDosAgregados(DataSet), sPfTipo, -1, -1);
}

void TdmFuncoesGerais::GravaLogAlteracaoBeforePost(TDataSet &DataSet)
{
    if (DataSet.State() == TDataSetState::dsEdit)
        GravaLogAlteracaoGenerico(DataSet, QStringLiteral("A"));
    else if (DataSet.State() == TDataSetState::dsInsert)
        GravaLogAlteracaoGenerico(DataSet, QStringLiteral("I"));
}

void TdmFuncoesGerais::GravaLogAlteracaoAfterDelete(TDataSet &DataSet)
{
    // Only in browse state, that is, after the deletion has finished.
    if (DataSet.State() == TDataSetState::dsBrowse)
        GravaLogAlteracaoGenerico(DataSet, QStringLiteral("E"));
}

// Client-side rules ---------------------------------------------------------------------------------------------

bool TdmFuncoesGerais::ClienteAptoParaDifal(int PCliente)
{
    TClientDataSet *cds = nullptr;
    // A failed query or a missing customer row makes the customer not eligible.
    if (!dmConexao ||
        !dmConexao->RetornaDataset(
            cds,
            QStringLiteral("select C.CLIENTE, C.FISJUR, C.PRODUTOR_RURAL, C.PRODUTOR_RURAL_SEM_CONTRA_NOTA, "
                           "C.INDICADOR_IE, PF.INSCRICAO_ESTADUAL IE_PRODUTOR, PJ.INSCRICAO_ESTADUAL IE_JURIDICO, "
                           "PJ.INDICADOR_INSCRICAO_ESTADUAL INDICADOR_JURIDICO from FAT_CLIENTE C left join "
                           "FAT_PESSOA_FISICA PF on PF.CLIENTE = C.CLIENTE left join FAT_PESSOA_JURIDICA PJ on "
                           "PJ.CLIENTE = C.CLIENTE where C.CLIENTE = ?"),
            QString(), QString(), {PCliente}))
        return false;
    // The guard frees the returned dataset on every exit below.
    std::unique_ptr<TClientDataSet> guarda(cds);
    if (cds->IsEmpty())
        return false;
    const QString fisjur = cds->FieldByName(QStringLiteral("FISJUR"))->AsString();
    const TField *indicador = cds->FieldByName(QStringLiteral("INDICADOR_IE"));
    const int ie = indicador->AsInteger();
    // Nullness is checked separately because the integer read from a null indicator cannot be told
    // apart from a real value. Indicator 9 excludes both producer and company cases.
    const bool nulo = indicador->IsNull();
    const QString ieProdutor = cds->FieldByName(QStringLiteral("IE_PRODUTOR"))->AsString();
    const QString ieJuridico = cds->FieldByName(QStringLiteral("IE_JURIDICO"))->AsString();
    if (fisjur == QLatin1String("F") && cds->FieldByName(QStringLiteral("PRODUTOR_RURAL"))->AsString() ==
        QLatin1String("S") && !ieProdutor.isEmpty() && !(!nulo && ie == 9))
        return true;
    if (fisjur == QLatin1String("J") && !(!nulo && ie == 9) && !ieJuridico.isEmpty())
        return true;
    // An individual, not a rural producer, with indicator 2 passes the last test. A company
    // without a registration and with indicator 2 fails every test.
    if (!nulo && ie == 1)
        return true;
    return fisjur == QLatin1String("F") && !nulo && ie != 9;
}

void TdmFuncoesGerais::CarregaGridDTC(TClientDataSet &grade, TDataSet &fonte, bool bPfCriarLinhas)
{
    // The grid's first two fields must be the type number and its description, in that order. The
    // sort index is on TIPO_DTC.
    if (bPfCriarLinhas) {
        static const char *const kSistemas[] = {"Motor & Câmbio (PCM) - KOEO", "Motor & Câmbio (PCM) - KOEC",
                                                "Motor & Câmbio (PCM) - KOER", "Carroceria", "Chassis",
                                                "Comunicação", "Outros"};
        grade.Close();
        grade.CreateDataSet();
        grade.SetIndexFieldNames(QStringLiteral("TIPO_DTC"));
        // Seven rows are created, numbered 1 to 7, each with fields 2 to 7 blanked if they exist.
        for (int i = 0; i < 7; ++i) {
            grade.Append();
            grade.Fields(0)->SetValue(i + 1);
            grade.Fields(1)->SetAsString(QString::fromUtf8(kSistemas[i]));
            for (int c = 2; c < 8 && c < grade.FieldCount(); ++c)
                grade.Fields(c)->SetAsString(QString());
            grade.Post();
        }
    }
    // fonte is read from its current position, not from its first record, and is left at its end.
    // Rows whose TIPO_DTC has no line in the grid are ignored.
    while (!fonte.Eof()) {
        if (grade.Locate(QStringLiteral("TIPO_DTC"), {fonte.FieldByName(QStringLiteral("TIPO_DTC"))->Value()})) {
            grade.Edit();
            for (int n = 1; n <= 6; ++n)
                grade.FieldByName(QStringLiteral("DTC%1").arg(n))
                    ->SetAsString(fonte.FieldByName(QStringLiteral("COD_DTC_%1").arg(n))->AsString());
            grade.Post();
        }
        fonte.Next();
    }
    grade.First();
}

int TdmFuncoesGerais::BuscaProximoNroLancamento(int Contato)
{
    TClientDataSet *cds = nullptr;
    // Without an application object, company and branch are 0. A failed query is shown to the user
    // and still answers 1.
    if (!dmConexao->RetornaDataset(cds,
                                   QStringLiteral("select max(NRO_LANCAMENTO) NRO_LANCAMENTO from OFI_PECA_SOLICITADA "
                                                  "where EMPRESA = ? and REVENDA = ? and CONTATO = ?"),
                                   QString(), QString(),
                                   {m_apl ? m_apl->Empresa() : 0, m_apl ? m_apl->Revenda() : 0, Contato})) {
        MensagemDlg(dmConexao->GetMensagemErro(), TMsgDlgType::mtError, mbOK);
        return 1;
    }
    std::unique_ptr<TClientDataSet> guarda(cds);
    // An empty result gives 1; otherwise the next entry number is the stored maximum plus 1.
    return cds->IsEmpty() ? 1 : cds->Fields(0)->AsInteger() + 1;
}

bool TdmFuncoesGerais::CarregaParametrosImagem()
{
    TClientDataSet *cds = nullptr;
    // A failed query or a missing row keeps the values from the previous load. The four public
    // fields persist for other image methods.
    if (dmConexao->RetornaDataset(cds,
                                  QStringLiteral("select DIR_IMAGEM_CLIENTE, DIR_IMAGEM_NOTA_FISCAL, SEPARADOR_IMAGEM, "
                                                 "TERMINACAO_IMAGEM from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
                                  QString(), QString(), {m_apl ? m_apl->Empresa() : 0, m_apl ? m_apl->Revenda() : 0})) {
        std::unique_ptr<TClientDataSet> guarda(cds);
        if (!cds->IsEmpty()) {
            dir_imagem_cliente = cds->Fields(0)->AsString();
            dir_imagem_nota_fiscal = cds->Fields(1)->AsString();
            separador = cds->Fields(2)->AsString();
            terminacao = cds->Fields(3)->AsString();
        }
    }
    if (dir_imagem_cliente.isEmpty() || dir_imagem_nota_fiscal.isEmpty() || separador.isEmpty() ||
        terminacao.isEmpty()) {
        MensagemDlg(QStringLiteral("Parâmetros de visualização de imagens incorretos."), TMsgDlgType::mtInformation,
                    mbOK);
        return false;
    }
    return true;
}

bool TdmFuncoesGerais::PermissaoMenuLancamentos(int Menu, int Empresa, int Revenda, qint64 Titulo,
                                                const QString &Duplicata, const QString &txtTipo,
                                                const QString &txtCaminho, const QString &txtTipoOrig)
{
    // The message's bracket shows title and duplicate, for example [123-A], followed by
    // company.branch, for example 1.2.
    if (TDireitosUsuario().PermissaoMenu(Menu, Empresa, Revenda))
        return true;
    MensagemDlg(QStringLiteral("Para consultar o %1 [%2-%3] da revenda %4.%5 é necessário ter permissão no menu "
                               "Financeiro > Lançamentos > %6 na revenda do %7.")
                    .arg(txtTipo, QString::number(Titulo), Duplicata, QString::number(Empresa),
                         QString::number(Revenda), txtCaminho, txtTipoOrig),
                TMsgDlgType::mtWarning, mbOK);
    return false;
}

void TdmFuncoesGerais::ApenasConfirmaMultiSelecaoRegistros(const QString &ATextoJanela)
{
    // The flag is never cleared here; only the constructor sets it back to false.
    FApenasConfirmaMultiSelecaoRegistros = true;
    FTextoJanela = ATextoJanela;
}

QList<int> TdmFuncoesGerais::EmpresasDuplicacao(int PEmpresaOrigem)
{
    // Being static, this reads the global application object rather than the module's own.
    const TAplicacao *apl = Aplicacao();
    if (dmConexao->ExecutaSQLString(QStringLiteral("select TIPO_LOJA from DPA_PARAMETRO where EMPRESA = ? and REVENDA "
                                                   "= ?"),
                                    {apl->Empresa(), apl->Revenda()})
            .trimmed() != QLatin1String("L"))
        return {};
    const QString destinos = dmConexao->ExecutaSQLString(
        QStringLiteral("select EMPRESAS_DESTINO from GER_EMPRESA where EMPRESA = ? and EMPRESA_MASTER = 'S'"),
        {PEmpresaOrigem});
    QList<int> empresas;
    if (destinos.isEmpty())
        return empresas;
    // Every piece becomes a number, so "3, 5,7" gives 3, 5 and 7, and a trailing comma in "3,"
    // adds a 0.
    for (const QString &parte : destinos.split(QLatin1Char(',')))
        empresas << parte.trimmed().toInt();
    return empresas;
}

QString TdmFuncoesGerais::PegaDescricaoCategoria(const QString &pTipoCategPeca)
{
    // An empty code has no first character: it is an "Item" like any unknown one.
    const QChar c = pTipoCategPeca.isEmpty() ? QChar() : pTipoCategPeca[0];
    // Only the first character counts and the test is case-sensitive: "PX" gives "Peças" but "p"
    // gives "Item".
    switch (c.unicode()) {
    case 'A': return QStringLiteral("Acessórios");
    case 'C': return QStringLiteral("Combustíveis");
    case 'L': return QStringLiteral("Lubrificantes");
    case 'O': return QStringLiteral("Outros");
    case 'P': return QStringLiteral("Peças");
    case 'S': return QStringLiteral("Serviços");
    case 'V': return QStringLiteral("Veículos");
    default: return QStringLiteral("Item");
    }
}

QString TdmFuncoesGerais::RetornaNatBCCreditoPISCOFINSPorRegra(const QString &sPfCST)
{
    // "70" is compared before trimming, so " 70" falls through and answers empty.
    if (sPfCST == QLatin1String("70"))
        return QStringLiteral("13");
    bool ok = false;
    const int cst = sPfCST.trimmed().toInt(&ok);
    // For example, "53" gives "03", while "57" and text that is not a number give an empty result.
    if (ok && ((cst >= 50 && cst <= 56) || (cst >= 60 && cst <= 66)))
        return QStringLiteral("03");
    return QString();
}

bool TdmFuncoesGerais::UtilizaSalesForceFord()
{
    if (!m_apl || m_apl->Marca() != QLatin1String("FORD"))
        return false;
    // The answer is cached only when non-empty. A branch without a row is queried again on every
    // call, and a cached answer is kept for the object's life.
    if (m_salesForce.isEmpty())
        m_salesForce = dmConexao->ExecutaSQLString(
            QStringLiteral("select UTILIZA_SALES_FORCE from FOR_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
            {m_apl->Empresa(), m_apl->Revenda()});
    return m_salesForce == QLatin1String("S");
}

bool TdmFuncoesGerais::UtilizaAgendaOnlineFCA()
{
    if (!m_apl)
        return false;
    const QString marca = m_apl->Marca();
    // Unlike the Sales Force switch, this one is read from the database on every call.
    if (!EhMarcaLeap(marca, true) && marca != QLatin1String("CHRY") && marca != QLatin1String("JEEP"))
        return false;
    return dmConexao->ExecutaSQLString(QStringLiteral("select UTILIZA_AGENDAMENTO_ONLINE_FCA from FCA_PARAMETRO "
                                                      "where EMPRESA = ? and REVENDA = ?"),
                                       {m_apl->Empresa(), m_apl->Revenda()}) == QLatin1String("S");
}

QString TdmFuncoesGerais::VerificaEmpresaRevenda(const QString &sPfCampo, const QString &sPfEmpresaRevenda,
                                                 int iPfMenu, int iPfUsuario)
{
    // Raises through Servidor() when no server twin is linked.
    return Servidor()->VerificaEmpresaRevenda(sPfCampo, sPfEmpresaRevenda, iPfMenu, iPfUsuario);
}

void TdmFuncoesGerais::CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria,
                                                double Valor_Total_Item, double Pct_Margem_Lucro,
                                                double Aliquota_ICMS_Ret, double &Basef_ICMS_Retido,
                                                double &Valor_ICMS_Retido, double &Valor_ICMS_Operacao_Propria)
{
    // The three output values are filled by the server twin; the call raises when none is linked.
    Servidor()->CalculaValorICMSRetidoOP(quantidade, Base_ICMS_Operacao_Propria, Valor_Total_Item, Pct_Margem_Lucro,
                                         Aliquota_ICMS_Ret, Basef_ICMS_Retido, Valor_ICMS_Retido,
                                         Valor_ICMS_Operacao_Propria);
}

} // namespace ombrexa
