/*
 * Builds the general database module as a pair: a server twin that owns the SQL datasets and their
 * providers, and a client module that owns matching client datasets, the field layouts and the
 * screen-side events. The client constructor creates its datasets and installs their events, then
 * calls SetaConexao. SetaConexao makes a server twin as its child on the current connection and
 * links the client datasets to it. On each client open, cdsPadraoBeforeOpen lays out the
 * calculated and lookup fields once through dmGeral before binding the dataset to the twin. Both
 * objects are published through the dmGeralBD and dmGeralBDServer globals, and edits to the goal,
 * cost and message datasets pass through audited post and delete handlers.
 */
#include "data/dm_geral_bd.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/abertura_sql.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/vinculo_modulos.h"
#include "platform/core/exception.h"
#include "platform/db/provider.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "platform/db/sql_dataset_vorn.h"

#include <QLocale>

namespace ombrexa {

// Set by each client SetaConexao to its newest server twin; the client destructor clears it only
// while that twin is still its child.
TdmGeralBDServer *dmGeralBDServer = nullptr;
// Set in the client constructor and cleared in its destructor only if it still refers to that
// instance, so a newer module's pointer survives an older one's destruction.
TdmGeralBD *dmGeralBD = nullptr;
// Message statement that PreparaCampos uses only to lay out the fields of the received and sent
// message datasets; the same text is the command of sdsMensagemRec2.
const char *const kComandoMensagemVazia =
    "select * from GER_MENSAGEM where DTA_MENSAGEM is null AND USUARIO_ORIGEM = -1 AND USUARIO_DESTINO = -1";

// The parts-selection layout: the screens open it with their own statements; this one, for item -1, only gives the
// columns. The alternative item shown is the lowest-coded one with a stock row, taken through min rather than a row
// limit, whose syntax differs on every engine.
const char *const kComandoSelecaoPecas =
    "select case when PIE.DRT_MBB = 'S' then 'Sim' else 'Não' end as DRT_MBB, PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, "
    "PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE, PIE.GRUPO_DESCONTO, PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.UNIDADE_MEDIDA, "
    "PIE.UTILIZACAO_ITEM, PIE.PRECO_PUBLICO_ATUAL as PRECO, PIE.PRECO_GARANTIA, PIE.PRECO_GARANTIA_BALCAO, "
    "PIE.PRECO_BASE_GARANTIA, PIE.CLASSE_FABRICA, PIE.PRECO_A_VISTA, PIE.GRUPO, PIE.DTA_DO_CADASTRO, "
    "PIE.QTD_EMBALAGEM, NIE.QT_PEDIDO_MINIMO, PIE.CATEGORIA, PIE.ALIQUOTA_IPI, PIE.DTA_PRECO_ATUAL, "
    "PIE.DEMANDA_DIARIA_GMB, PIE.ITEM_DE_FABRICA, PIE.ACRESCIMO_DESCONTO, PIE.IPI_VENDA, PIE.FORNECEDOR, "
    "PIE.LOTE_ECONOMICO, PG.GRUPO_DA_MONTADORA, PGD.PCT_DESCONTO_VENDA, PGD.PCT_DESCONTO, PIE.PRECO_ALTERNATIVO, "
    "PIE.CANCEL_DISTRIB, PIE.DTA_CANCEL_DISTRIB, PIE.SITUACAO, cast('N' as char(1)) as TEM_PROMOCAO, "
    "PIE.CANCELADO_FABRICA, PIE.BASE_DA_TROCA, PIE.CODIGO_TRIBUTACAO_S, cast(0 as numeric(5,2)) as MVA, 0 as NRO_DIAS, "
    "PIE.BASE_PIS, PIE.ITEM_RECON, PIE.BASE_COFINS, PIE.CODIGO_ITEM_ZEROREV, PIE.LOTE_COMPRA, "
    "cast(0 as numeric(5,2)) as DISPONIVEL, cast(0 as numeric(11,2)) as PRECO_ACRESCIMO_PARTILHA, "
    "cast(0 as numeric(12,2)) as QTD_PERTENCE_TERCEIROS, cast(0 as numeric(12,2)) as QTD_CLIENTE_CWS, "
    "cast(0 as numeric(12,2)) as QTD_ESTOQUE_PADRAO, (select ALT.ITEM_ESTOQUE_PUB from PEC_ITEM_ESTOQUE ALT where "
    "ALT.EMPRESA = PIE.EMPRESA and ALT.ITEM_ESTOQUE = (select min(PIA.ITEM_ESTOQUE_REFERENCIADO) from "
    "PEC_ITEM_ALTERNATIVO PIA join PEC_ITEM_ESTOQUE PIEA on PIEA.EMPRESA = PIA.EMPRESA and PIEA.ITEM_ESTOQUE = "
    "PIA.ITEM_ESTOQUE_REFERENCIADO where PIA.EMPRESA = PIE.EMPRESA and PIA.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)) as "
    "ITEM_PUB_REFERENCIADO, PIE.PCT_PIS_IMPORTA, PIE.SUBSTITUIDO_VNR_FIAT, PIE.SUBSTITUIDO_CITROEN_PEUGEOT, "
    "PIE.ORIGEM_PECA from PEC_ITEM_ESTOQUE PIE left join NIS_ITEM_ESTOQUE NIE on NIE.EMPRESA = PIE.EMPRESA and "
    "NIE.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE left join PEC_GRUPO_DESCONTO PGD on PGD.EMPRESA = PIE.EMPRESA and "
    "PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO left join PEC_GRUPO PG on PG.EMPRESA = PIE.EMPRESA and PG.GRUPO = "
    "PIE.GRUPO join PEC_ITEM_REVENDA PIR on PIR.EMPRESA = PIE.EMPRESA and PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE where "
    "PIE.ITEM_ESTOQUE = -1";

namespace {

// Extra bit packed into a table entry's option word; the constructor strips it from the options it
// hands on and passes it on its own as the last argument of CriaDataSetServidor. The seven entries
// carrying it are exactly the ones the constructor later gives key-marking after-open handlers.
constexpr unsigned kChave = 0x100;

// One server dataset: its object name, its SQL text (empty where no statement is fixed here),
// whether a provider is made for it, and option bits that may include kChave.
struct DefinicaoSds {
    const char *nome;
    const char *comando;
    // When true the constructor derives a provider name by swapping the sds prefix for dsp; when
    // false it passes an empty provider name.
    bool provedor;
    unsigned opcoes;
};

// Read in order by the server constructor. The names here are what SqlDataSet looks up afterwards,
// so renaming an entry means renaming those lookups too.
const DefinicaoSds kDataSets[] = {
    {"sdsRevenda", "select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_PEDIDA, DEMANDA_MEDIA, QTD_CONTABIL "
     "DISPONIVEL from PEC_ITEM_REVENDA where EMPRESA = :Empresa and ITEM_ESTOQUE = :Item_Estoque order by REVENDA",
     true, kChave},
    {"sdsDetPeca", "select * from PEC_ITEM_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and ITEM_ESTOQUE "
     "= :Item_Estoque", true, poAllowCommandText | kChave},
    {"sdsAlternativa", "select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, "
     "PIE.ITEM_ESTOQUE_PUB, PIE.PRECO_PUBLICO_ATUAL PRECO, PIR.ITEM_ESTOQUE ITEM_ESTOQUE_REVENDA, PIR.REVENDA, "
     "PIE.PRECO_ALTERNATIVO from PEC_ITEM_ALTERNATIVO PIA join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PIA.EMPRESA and "
     "PIE.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO left join PEC_ITEM_REVENDA PIR on PIR.EMPRESA = PIA.EMPRESA "
     "and PIR.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO where PIA.EMPRESA = :Empresa and PIA.ITEM_ESTOQUE = "
     ":Item_Estoque", true, poAllowCommandText},
    {"sdsSelPeca", "", true, poAllowCommandText},
    {"sdsKitCon", "select PIRL.EMPRESA, PIRL.ITEM_PUBLICO, PPK.KIT PK_KIT, PPK.EMPRESA PK_EMPRESA, PPK.ITEM_ESTOQUE "
     "PK_ITEM_ESTOQUE, PPK.QUANTIDADE, PIE.ITEM_ESTOQUE IE_ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, "
     "PIE.PRECO_PUBLICO_ATUAL PRECO from PEC_PECAS_KIT PPK join PEC_ITEM_RELACAO PIRL on PIRL.EMPRESA = PPK.EMPRESA "
     "and PIRL.ITEM_PUBLICO = PPK.ITEM_ESTOQUE join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PIRL.EMPRESA and "
     "PIE.ITEM_ESTOQUE = PIRL.ITEM_ESTOQUE where PPK.EMPRESA = :Empresa and PPK.KIT = :Kit order by "
     "PIE.ITEM_ESTOQUE_PUB", true, poAllowCommandText},
    {"sdsMensagemRec", "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_DESTINO = :Usuario",
     true, kChave},
    {"sdsMensagemEnv", "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_ORIGEM = :Usuario",
     true, kChave},
    {"sdsObjetivoDepartamento", "select EMPRESA from GER_OBJETIVO_DEPARTAMENTO where EMPRESA = -1", true,
     poAllowCommandText | poUseQuoteChar | kChave},
    {"sdsCustoRentabilidade", "select EMPRESA from GER_CUSTO_RENTABILIDADE where EMPRESA = -1", true,
     poAllowCommandText | poUseQuoteChar | kChave},
    {"sdsCustoRentabilidadeLote", "select EMPRESA from GER_CUSTO_RENTABILIDADE_LOTE where EMPRESA = -1", true,
     poAllowCommandText | poUseQuoteChar | kChave},
    {"sdsMensagemRec2", "select * from GER_MENSAGEM where DTA_MENSAGEM is null AND USUARIO_ORIGEM = -1 AND "
     "USUARIO_DESTINO = -1", true, poAllowCommandText | poUseQuoteChar},
    {"sdsSelPeca2", "", true, poAllowCommandText | poUseQuoteChar},
    {"sdsItensPromo", "", true, poAllowCommandText | poUseQuoteChar},
    {"sdsAux", "", true, poAllowCommandText | poUseQuoteChar},
    {"sdsConsultaLoc", "", false, 0},
    {"sdsConsultaLoc1", "", false, 0},
};

// Message key fields, used both to mark keys on the server's message datasets and as the audit
// keys of the client message datasets.
const QStringList kChavesMensagem = {"DTA_MENSAGEM", "USUARIO_ORIGEM", "USUARIO_DESTINO"};

// The counter availability of an item as the parts library's stock movement answers it, "###,###,##0.000" with the
// Brazilian separators. A negative answer (also the library's answer for an item the branch does not stock) shows as
// zero.
QString TextoDisponivelBalcao(int empresa, int revenda, int item)
{
    // dmGeral must exist whenever a DISPONIVEL text is drawn, since it is dereferenced here
    // without a check.
    const double disponivel =
        dmGeral->MovimentaItem(empresa, revenda, item, QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0);
    // Example: 1234.5 becomes "1.234,500" in the Brazilian Portuguese locale, which groups
    // thousands with a dot and uses a comma for decimals; an answer of -2 becomes "0,000".
    return disponivel < 0 ? QStringLiteral("0,000")
                          : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(disponivel, 'f', 3);
}

} // namespace

// Server twin ---------------------------------------------------------------------------------------------------

TdmGeralBDServer::TdmGeralBDServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner)
    : TServidorDados(apl, conexao, owner)
{
    setObjectName(QStringLiteral("dmGeralBDServer"));
    // Each entry is created in table order. For sdsRevenda the provider name becomes dspRevenda by
    // replacing the first three characters, while sdsConsultaLoc, with provedor false, gets an
    // empty provider name.
    for (const auto &d : kDataSets) {
        const QString nome = QString::fromLatin1(d.nome);
        CriaDataSetServidor(this, nome, QString::fromLatin1(d.comando),
                            d.provedor ? QString(nome).replace(0, 3, QStringLiteral("dsp")) : QString(),
                            d.opcoes & ~kChave, d.opcoes & kChave);
    }
    // Factory for after-open handlers. Each handler first runs the default sdsPadraoAfterOpen,
    // then marks the given fields as keys, with the field list and the required flag copied into
    // the closure.
    auto chaves = [](QStringList campos, bool obrigatorias) {
        return [campos, obrigatorias](TDataSet &ds) {
            sdsPadraoAfterOpen(ds);
            MarcaChaves(ds, campos, obrigatorias);
        };
    };
    // The handlers are assigned only after every dataset exists, because SqlDataSet finds them by
    // name. The branch and detail keys are marked as required; the goal and cost keys are not.
    SqlDataSet(QStringLiteral("sdsRevenda"))->AfterOpen = chaves({"EMPRESA", "REVENDA", "ITEM_ESTOQUE"}, true);
    SqlDataSet(QStringLiteral("sdsDetPeca"))->AfterOpen = chaves({"EMPRESA", "REVENDA", "ITEM_ESTOQUE"}, true);
    SqlDataSet(QStringLiteral("sdsMensagemRec"))->AfterOpen = chaves(kChavesMensagem, true);
    SqlDataSet(QStringLiteral("sdsMensagemEnv"))->AfterOpen = chaves(kChavesMensagem, true);
    SqlDataSet(QStringLiteral("sdsObjetivoDepartamento"))->AfterOpen =
        chaves({"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES"}, false);
    SqlDataSet(QStringLiteral("sdsCustoRentabilidade"))->AfterOpen =
        chaves({"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES"}, false);
    SqlDataSet(QStringLiteral("sdsCustoRentabilidadeLote"))->AfterOpen =
        chaves({"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES", "LOTE_ECONOMICO"}, false);
    // Runs only after all datasets and handlers are in place, so preparation on the connection
    // sees the complete set.
    SetaConexao();
}

void TdmGeralBDServer::SetaConexao()
{
    // Prepares every server dataset on the given connection for the application's database and
    // branch, with sdsPadraoBeforeOpen as the before-open step of each.
    PreparaDataSetsServidor(this, m_conexao, BancoDadosApl(), RevendaApl(),
                            false, [this](TSQLDataSet &ds) { sdsPadraoBeforeOpen(ds); });
}

void TdmGeralBDServer::sdsPadraoBeforeOpen(TSQLDataSet &ds)
{
    // Applies the opening settings identified by kAberturaGeralBDServer for the application's
    // database and branch before a server statement runs.
    AplicaAbertura(ds, BancoDadosApl(), RevendaApl(), kAberturaGeralBDServer);
}

// Client module -------------------------------------------------------------------------------------------------

TdmGeralBD::TdmGeralBD(TAplicacao *apl, QObject *owner) : QObject(owner), m_apl(apl)
{
    setObjectName(QStringLiteral("dmGeralBD"));
    // Published first, so handlers reached during construction already find this module through
    // the global.
    dmGeralBD = this;
    // Client datasets with their parameter names, which mirror the :Name parameters of the
    // matching server statements, for example Empresa and Item_Estoque for sdsRevenda. The
    // cdscustoRentabilidade spelling is the one InstalaEventos looks up, because Cds matches names
    // exactly.
    const std::pair<const char *, QStringList> clientes[] = {
        {"cdsRevenda", {"Empresa", "Item_Estoque"}},
        {"cdsDetPeca", {"Empresa", "Revenda", "Item_Estoque"}},
        {"cdsAlternativa", {"Empresa", "Item_Estoque"}},
        {"cdsSelPeca", {}},
        {"cdsKitCon", {"Empresa", "Kit"}},
        {"cdsMensagemRec", {"DataIni", "Usuario"}},
        {"cdsMensagemEnv", {"DataIni", "Usuario"}},
        {"cdsObjetivoDepartamento", {}},
        {"cdscustoRentabilidade", {}},
        {"cdsCustoRentabilidadeLote", {}},
    };
    for (const auto &[nome, parametros] : clientes) {
        auto *cds = new TClientDataSet(this);
        cds->setObjectName(QString::fromLatin1(nome));
        for (const QString &p : parametros)
            cds->Params().Add(p);
    }
    // These four SQL datasets belong to the client module itself, apart from the server twin's
    // datasets of the same names.
    for (const char *nome : {"sdsMensagemRec2", "sdsSelPeca2", "sdsItensPromo", "sdsAux"}) {
        auto *sds = new TSQLDataSetVorn(this);
        sds->setObjectName(QString::fromLatin1(nome));
    }
    // cdsPrecoRegiao gets no parameters or events here.
    auto *preco = new TClientDataSet(this);
    preco->setObjectName(QStringLiteral("cdsPrecoRegiao"));
    // InstalaEventos must follow the creation loops, since it dereferences the results of Cds
    // lookups without a null check.
    InstalaEventos();
    SetaConexao();
}

TdmGeralBD::~TdmGeralBD()
{
    // Shuts down the server twins owned by this module before the globals are cleared.
    DesligaServidores<TdmGeralBDServer>(this);
    if (dmGeralBD == this)
        dmGeralBD = nullptr;
    if (dmGeralBDServer && dmGeralBDServer->parent() == this)
        dmGeralBDServer = nullptr;
}

TClientDataSet *TdmGeralBD::Cds(const QString &nome) const
{
    // Matches the object name exactly, among direct children only. An unknown name yields null,
    // and the callers in this module dereference the result directly.
    return findChild<TClientDataSet *>(nome, Qt::FindDirectChildrenOnly);
}

void TdmGeralBD::SetaConexao()
{
    // Without a connection module, the server twin is built on a null connection.
    TSQLConnection *conexao = dmConexao ? dmConexao->SQLConnection : nullptr;
    // Each call builds a new server twin owned by this module and moves the global to it. The
    // client datasets are then linked to that twin, with cdsPadraoBeforeOpen as their before-open
    // step.
    dmGeralBDServer = new TdmGeralBDServer(m_apl, conexao, this);
    VinculaDataSetsCliente(this, dmGeralBDServer, conexao, false, [this](TDataSet &ds) { cdsPadraoBeforeOpen(ds); });
    // Clearing the flag makes the next client open rebuild the field layouts. The cached item,
    // availability, cost and pricing-policy values go back to zero or empty.
    dtsspreparados = false;
    iPvItemEstoque = 0;
    dPvDisponivel = 0;
    dPvPrecoCusto = 0;
    sPbValorizacao.clear();
    dPbPctPolitica1Gar = dPbPctPolitica2Gar = dPbPctPolitica3Gar = dPbPctPolitica4Gar = 0;
    bPbUtilizaPoliticaItem = false;
    iPbDepartamento = 0;
}

void TdmGeralBD::cdsPadraoBeforeOpen(TDataSet &DataSet)
{
    // The layout comes first, so the calculated and lookup fields exist before the dataset is
    // bound to the current server twin.
    PreparaCampos();
    if (auto *cds = qobject_cast<TClientDataSet *>(&DataSet))
        VinculaDataSet(*cds, dmGeralBDServer, false);
}

int TdmGeralBD::ShowModalVorn()
{
    // Returns 0 and shows nothing when no application was given.
    return m_apl ? m_apl->ExibeFormularioWeb(this) : 0;
}

void TdmGeralBD::PreparaCampos()
{
    // With no dmGeral the flag stays false, so the layout is tried again on the next open.
    if (dtsspreparados || !dmGeral)
        return;
    // Set first: opening the layout queries passes through the before-open handlers again.
    dtsspreparados = true;
    TClientDataSet *alternativa = Cds(QStringLiteral("cdsAlternativa"));
    // The alternative-part layout is read from a statement filtered on company and item 0. Its
    // columns are those of sdsAlternativa minus ITEM_ESTOQUE_REVENDA, and DISPONIVEL is then added
    // as a two-decimal calculated field.
    dmGeral->PreparaCamposSds(
        QStringLiteral("select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, "
                       "PIE.ITEM_ESTOQUE_PUB, PIR.REVENDA, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_ALTERNATIVO from "
                       "PEC_ITEM_ESTOQUE PIE join PEC_ITEM_ALTERNATIVO PIA on PIA.EMPRESA = PIE.EMPRESA and "
                       "PIA.ITEM_ESTOQUE_REFERENCIADO = PIE.ITEM_ESTOQUE left join PEC_ITEM_REVENDA PIR on "
                       "PIR.EMPRESA = PIA.EMPRESA and PIR.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO where "
                       "PIA.EMPRESA = 0 and PIA.ITEM_ESTOQUE = 0"),
        *alternativa, false);
    dmGeral->IncluiCampoFloatCalculado(*alternativa, QStringLiteral("DISPONIVEL"), QStringLiteral("###,###,##0.00"),
                                       QStringLiteral("Disponível"), 2);

    TClientDataSet *selecao = Cds(QStringLiteral("cdsSelPeca"));
    // The selection layout comes from kComandoSelecaoPecas, followed by five calculated fields.
    // Only PRC_CUSTO gets a text handler, which routes to cdsSelPecaPRC_CUSTOGetText.
    dmGeral->PreparaCamposSds(QString::fromUtf8(kComandoSelecaoPecas), *selecao, false);
    const QString moeda = QStringLiteral("###,###,##0.00");
    dmGeral->IncluiCampoFloatCalculado(*selecao, QStringLiteral("PRECO_REAL"), moeda, QStringLiteral("Preço Real"), 2);
    dmGeral->IncluiCampoFloatCalculado(*selecao, QStringLiteral("PRC_CUSTO"), moeda, QStringLiteral("Preço Custo"), 2)
        ->OnGetText = [this](const TField &campo) { return cdsSelPecaPRC_CUSTOGetText(campo); };
    dmGeral->IncluiCampoFloatCalculado(*selecao, QStringLiteral("GIRO_IDEAL"), QStringLiteral("###,##0.00"),
                                       QStringLiteral("Giro"), 2);
    dmGeral->IncluiCampoFloatCalculado(*selecao, QStringLiteral("PRAZO_ENTREGA"), QStringLiteral("#####0"),
                                       QStringLiteral("Prazo"), 2);
    dmGeral->IncluiCampoStringCalculado(*selecao, QStringLiteral("CL_ABC123"), QStringLiteral("CL"), 2);

    // The sender and recipient lookups read cdsUsuarioCon of dmGeral, matching USUARIO_ORIGEM or
    // USUARIO_DESTINO against its USUARIO and showing LOGIN in 15 characters.
    TClientDataSet *usuarios = dmGeral->Cds(QStringLiteral("cdsUsuarioCon"));
    TClientDataSet *recebidas = Cds(QStringLiteral("cdsMensagemRec"));
    dmGeral->PreparaCamposSds(QString::fromLatin1(kComandoMensagemVazia), *recebidas, false);
    dmGeral->IncluiCampoStringCalculado(*recebidas, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
    dmGeral->IncluiCampoStringLookUp(*recebidas, *usuarios, QStringLiteral("ENVIADOPOR"), QStringLiteral("De"),
                                     QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("USUARIO"),
                                     QStringLiteral("LOGIN"), 15);
    TClientDataSet *enviadas = Cds(QStringLiteral("cdsMensagemEnv"));
    dmGeral->PreparaCamposSds(QString::fromLatin1(kComandoMensagemVazia), *enviadas, true);
    dmGeral->IncluiCampoStringCalculado(*enviadas, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
    dmGeral->IncluiCampoStringLookUp(*enviadas, *usuarios, QStringLiteral("ENVIADOPARA"), QStringLiteral("Para"),
                                     QStringLiteral("USUARIO_DESTINO"), QStringLiteral("USUARIO"),
                                     QStringLiteral("LOGIN"), 15);
}

void TdmGeralBD::InstalaEventos()
{
    // LIDA shows N only when SITUACAO reads exactly N; any other SITUACAO text gives S.
    auto lida = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("LIDA"))
            ->SetAsString(ds.FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("N")
                              ? QStringLiteral("N")
                              : QStringLiteral("S"));
    };
    // Labels are set only for fields that the opened data actually has.
    auto rotulos = [](TDataSet &ds) {
        if (TField *f = ds.FindField(QStringLiteral("ASSUNTO")))
            f->SetDisplayLabel(QStringLiteral("Assunto"));
        if (TField *f = ds.FindField(QStringLiteral("DTA_MENSAGEM")))
            f->SetDisplayLabel(QStringLiteral("Data/Hora"));
    };
    for (const char *nome : {"cdsMensagemRec", "cdsMensagemEnv"}) {
        TClientDataSet *cds = Cds(QString::fromLatin1(nome));
        cds->OnCalcFields = lida;
        cds->AfterOpen = rotulos;
    }
    // The availability texts of the branch stock, the alternative parts and the kit contents: the company, branch and
    // item of the row; the kit rows always take the current branch.
    struct Disponivel {
        const char *cds, *empresa, *revenda, *item;
    };
    for (const Disponivel &d : {Disponivel{"cdsRevenda", "EMPRESA", "REVENDA", "ITEM_ESTOQUE"},
                                Disponivel{"cdsAlternativa", "EMPRESA", "REVENDA", "ITEM_ESTOQUE_REFERENCIADO"},
                                Disponivel{"cdsKitCon", "PK_EMPRESA", nullptr, "IE_ITEM_ESTOQUE"}})
        Cds(QString::fromLatin1(d.cds))->AfterOpen = [this, d](TDataSet &ds) {
            // The handler is installed on every open, as the DISPONIVEL field exists only once the
            // dataset is open. The text is computed per row at display time, with one
            // MovimentaItem call per drawn value.
            if (TField *disponivel = ds.FindField(QStringLiteral("DISPONIVEL")))
                disponivel->OnGetText = [this, d](const TField &campo) {
                    const auto valor = [&campo](const char *nome) {
                        return campo.DataSet()->FieldByName(QString::fromLatin1(nome))->AsInteger();
                    };
                    // Example: a cdsKitCon row with PK_EMPRESA 1 and IE_ITEM_ESTOQUE 500 is
                    // answered for the application's current branch, while a cdsRevenda row uses
                    // its own REVENDA.
                    return TextoDisponivelBalcao(valor(d.empresa), d.revenda ? valor(d.revenda) : m_apl->Revenda(),
                                                 valor(d.item));
                };
        };
    TClientDataSet *selecao = Cds(QStringLiteral("cdsSelPeca"));
    // The selection dataset routes its before-open, calculation and after-open events to member
    // methods.
    selecao->BeforeOpen = [this](TDataSet &ds) { cdsSelPecaBeforeOpen(ds); };
    selecao->OnCalcFields = [this](TDataSet &ds) { cdsSelPecaCalcFields(ds); };
    selecao->AfterOpen = [this](TDataSet &ds) { cdsSelPecaAfterOpen(ds); };
    // Sets one display format on each named field the dataset has, skipping names it lacks.
    auto formatos = [](TDataSet &ds, const QStringList &campos, const QString &formato) {
        for (const QString &c : campos)
            if (TField *f = ds.FindField(c))
                f->SetDisplayFormat(formato);
    };
    Cds(QStringLiteral("cdsDetPeca"))->AfterOpen = [formatos](TDataSet &ds) {
        formatos(ds, {"QTD_PERTENCE_TERCEIROS", "QTD_ENTREGA_FUTURA", "QTD_VENDA_FUTURA"},
                 QStringLiteral("###,###,##0.00"));
    };
    // ANO_MES gets an edit mask of four digits, a slash and two digits. The money fields show two
    // decimals; the counts and terms show none.
    Cds(QStringLiteral("cdsObjetivoDepartamento"))->AfterOpen = [formatos](TDataSet &ds) {
        if (TField *f = ds.FindField(QStringLiteral("ANO_MES")))
            f->SetEditMask(QStringLiteral("0000/00"));
        formatos(ds,
                 {"VAL_OBJETIVO_PECAS", "VAL_DESPESA_PECAS", "VAL_OBJETIVO_SERVICOS", "VAL_DESPESA_SERVICOS",
                  "VAL_MARGEM_PECAS", "VAL_OBJETIVO_ESTOQUE", "VAL_OBJETIVO_COMPRA", "VAL_FOLHA_PAGAMENTO",
                  "VAL_BONUS_PECAS", "VAL_OUTRAS_DESPESAS", "VAL_OUTRAS_RECEITAS", "VAL_DESPESAS_SEMI_FIXAS",
                  "VAL_RATEIO_ADMINISTRATIVO", "VAL_DESPESAS_ADM_CONCESSAO", "VAL_COBERTURA_FIXA", "VAL_DWP",
                  "VAL_ISC"},
                 QStringLiteral("###,###,##0.00"));
        formatos(ds,
                 {"QTD_VENDEDORES", "QTD_PRODUTIVOS", "QTD_FUNCIONARIOS_ADM", "PRAZO_MEDIO_PAGAMENTO",
                  "PRAZO_MEDIO_RECEBIMENTO", "QTD_VEICULOS_OBJETIVO", "QTD_VEICULOS_VENDIDOS"},
                 QStringLiteral("##,##0"));
    };
    // Both cost datasets share the ANO_MES mask and show PERCENTUAL without decimals.
    for (const char *nome : {"cdscustoRentabilidade", "cdsCustoRentabilidadeLote"})
        Cds(QString::fromLatin1(nome))->AfterOpen = [formatos](TDataSet &ds) {
            if (TField *f = ds.FindField(QStringLiteral("ANO_MES")))
                f->SetEditMask(QStringLiteral("0000/00"));
            formatos(ds, {"PERCENTUAL"}, QStringLiteral("##,##0"));
        };

    InstalaEdicaoAuditada(QStringLiteral("cdsObjetivoDepartamento"), QStringLiteral("GER_OBJETIVO_DEPARTAMENTO"),
                          {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES"},
                          {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES"});
    InstalaEdicaoAuditada(QStringLiteral("cdscustoRentabilidade"), QStringLiteral("GER_CUSTO_RENTABILIDADE"),
                          {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES"},
                          {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES"});
    // The required list puts LOTE_ECONOMICO before ANO_MES. That order only affects the null
    // check; the audit keys keep their own order.
    InstalaEdicaoAuditada(QStringLiteral("cdsCustoRentabilidadeLote"), QStringLiteral("GER_CUSTO_RENTABILIDADE_LOTE"),
                          {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES", "LOTE_ECONOMICO"},
                          {"EMPRESA", "REVENDA", "DEPARTAMENTO", "LOTE_ECONOMICO", "ANO_MES"});
    // The message datasets pass no required keys, so a null key never aborts their posts.
    InstalaEdicaoAuditada(QStringLiteral("cdsMensagemRec"), QStringLiteral("GER_MENSAGEM"), kChavesMensagem, {});
    InstalaEdicaoAuditada(QStringLiteral("cdsMensagemEnv"), QStringLiteral("GER_MENSAGEM"), kChavesMensagem, {});
}

void TdmGeralBD::InstalaEdicaoAuditada(const QString &nome, const QString &tabela, const QStringList &chaves,
                                       const QStringList &chavesObrigatorias)
{
    TClientDataSet *cds = Cds(nome);
    // Default handlers are installed first, and the post and delete handlers assigned next replace
    // whatever the defaults set on those events.
    InstalaHandlersPadrao(*cds);
    cds->BeforePost = [tabela, chaves, chavesObrigatorias](TDataSet &ds) {
        // A null required key aborts the post silently through EAbortaSilencioso, before anything
        // is audited.
        for (const QString &c : chavesObrigatorias)
            if (ds.FieldByName(c)->IsNull())
                throw EAbortaSilencioso();
        AuditaAntesGravar(ds, tabela, chaves);
    };
    // The row is copied before deletion because AfterDelete no longer sees it. The copy is owned
    // by the application when there is one, else by this module, and is held in cdsLcDelete. That
    // one slot is shared by all audited datasets, so each AfterDelete relies on its own
    // BeforeDelete having run just before.
    cds->BeforeDelete = [this](TDataSet &ds) {
        cdsLcDelete = CopiaDataSet(ds, m_apl ? static_cast<QObject *>(m_apl) : this);
    };
    // Audits the deletion from the saved copy, using the table name and audit keys captured for
    // this dataset.
    cds->AfterDelete = [this, tabela, chaves](TDataSet &ds) { AuditaAposExcluir(ds, cdsLcDelete, tabela, chaves); };
}

} // namespace ombrexa
