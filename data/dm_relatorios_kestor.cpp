/*
 * Builds the reports data module as a pair. The server twin holds one SQL dataset and provider for
 * each entry of the definition table. The client module holds the client datasets that read
 * through those providers. The client constructor creates its datasets, then the twin, then binds
 * them, and each client dataset is bound to the twin again before it opens. Both globals point at
 * the live instances, and each destructor clears its own only if it still points at itself.
 */
#include "data/dm_relatorios_kestor.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/abertura_sql.h"
#include "data/vinculo_modulos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/provider.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "platform/db/sql_dataset_vorn.h"

namespace ombrexa {

// Set by the client constructor to the twin it creates; Servidor() throws while it is null.
TdmRelatoriosKestorServer *dmRelatoriosKestorServer = nullptr;
TdmRelatoriosKestor *dmRelatoriosKestor = nullptr;

namespace {

// A marker bit kept in the definitions' options beside the provider options. It is stripped before
// the options reach the provider and passed on as a separate flag.
constexpr unsigned kChave = 0x100;

struct DefinicaoSds {
    const char *nome;
    const char *comando;
    unsigned opcoes;
};

// Each entry gives the dataset name, its command text and its options. An empty command leaves the
// dataset without SQL when it is created.
const DefinicaoSds kDataSets[] = {
    {"sdsEquipe", "SELECT * FROM OFI_EQUIPE_MECANICO WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA ORDER BY "
     "NOME_EQUIPE", 0},
    {"sdsMecanico", "SELECT * FROM OFI_MECANICO WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA ORDER BY MECANICO", 0},
    {"sdsParametroCDT", "Select * from OFI_PARAMETRO_CDT where EMPRESA = :Empresa and REVENDA = :Revenda", 0},
    {"sdsMKLS35", "SELECT * FROM FOR_MKLS35 WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA  AND ANO_REF = :ANO AND "
     "MES_REF = :MES AND CODIGO_LINHA = :CODIGO_LINHA", 0},
    {"sdsSecao", "Select * from OFI_SECAO where EMPRESA = :Empresa and REVENDA = :Revenda order by SECAO_OFICINA", 0},
    {"sdsTipoServico", "Select * from OFI_TIPO_SERVICO where EMPRESA = :Empresa and REVENDA = :Revenda order by "
     "TIPO_SERVICO", 0},
    {"sdsIndiceFinanceiro", "select * from FIN_INDICE_FINANCEIRO where EMPRESA = :Empresa order by INDICE", kChave},
    {"sdsValorIndice", "select * from FIN_VALOR_INDICE where EMPRESA = :Empresa and INDICE = :Indice order by "
     "DTA_INDICE", kChave},
    {"sdsAgenda", "SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu", kChave},
    {"sdsRelAnaliseVendas", "select c.regiao REGIAO, c.municipio_entrega CIDADE, c.cliente CLIENTE, c.nome NOME, "
     "fs.categoria CATEGORIA, count(*) NRO_MAQ, cast((count(*) * 160) as integer) PREV_MENSAL from fat_cliente c, "
     "ofi_ficha_proprietario fp, ofi_ficha_seguimento fs where c.cliente = fp.cliente and fp.chassi = fs.chassi and "
     "fp.proprietario_atual = 'S' and c.regiao is not null and c.regiao in ('09') and fs.categoria in ('9') group "
     "by c.regiao, c.municipio_entrega, c.cliente, c.nome, fs.categoria order by c.regiao, c.municipio_entrega, "
     "c.nome", poAllowCommandText},
    {"sdsAplicacao", "", poAllowCommandText}, {"sdsRazaoTitulos", "", 0}, {"sdsControleHoras", "", 0},
    {"sdsAuxiliar", "", poAllowCommandText}, {"sdsDIRFDespesas", "", 0}, {"sdsDemoReceita", "", 0},
    {"sdsPosicaoTitulos", "", 0}, {"sdsOrdemServico", "", 0}, {"sdsVendasWEBEST", "", 0},
    {"sdsVendasWEBESTResumo", "", 0}, {"sdsAux", "", poAllowCommandText}, {"sdsAux1", "", poAllowCommandText},
    {"sdsAux2", "", poAllowCommandText}, {"sdsAux3", "", poAllowCommandText}, {"sdsAux4", "", poAllowCommandText},
    {"sdsAux5", "", poAllowCommandText}, {"sdsAux6", "", poAllowCommandText}, {"sdsRelGer9", "", poAllowCommandText},
    {"sdsVendedoresAgrupados", "", poAllowCommandText}, {"sdsTotMecanico", "", poAllowCommandText},
    {"sdsTotServico", "", poAllowCommandText}, {"sdsConVeiculo", "", poAllowCommandText},
    {"sdsAuxItem", "", poAllowCommandText},
};

// Client datasets with a provider on the twin, then the in-memory ones.
const char *const kClientes[] = {
    "cdsAplicacao", "cdsEquipe", "cdsMecanico", "cdsRazaoTitulos", "cdsControleHoras", "cdsAuxiliar",
    "cdsDIRFDespesas", "cdsDemoReceita", "cdsPosicaoTitulos", "cdsOrdemServico", "cdsVendasWEBEST",
    "cdsVendasWEBESTResumo", "cdsAux", "cdsAux1", "cdsAux2", "cdsAux3", "cdsAux4", "cdsAux5", "cdsAux6",
    "cdsParametroCDT", "cdsMKLS35", "cdsSecao", "cdsTipoServico", "cdsRelGer9", "cdsIndiceFinanceiro",
    "cdsValorIndice", "cdsAgenda", "cdsVendedoresAgrupados", "cdsConVeiculo", "cdsRelAnaliseVendas", "cdsAuxItem",
    "cdsResVendaServico", "cdsCamposArquivo", "cdsFamo1", "cdsFamo2", "cdsFamo3", "cdsFamo4", "cdsFamo5", "cdsFamo6",
    "cdsFamo7", "cdsTotFamo3", "cdsTotFamo4", "cdsRelGer1", "cdsRelGer2", "cdsRelGer3", "cdsRelGer4", "cdsRelGer5",
    "cdsRelGer6", "cdsRelGer7", "cdsRelGer8", "cdsRelGer10", "cdsGiroEstoque", "cdsTotMecanico", "cdsTotServico",
    "cdsIndicadoresDQ",
};

} // namespace

TdmRelatoriosKestorServer::TdmRelatoriosKestorServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner)
    : TServidorDados(apl, conexao, owner)
{
    setObjectName(QStringLiteral("dmRelatoriosKestorServer"));
    for (const auto &d : kDataSets) {
        const QString nome = QString::fromLatin1(d.nome);
        // The provider takes the dataset's name with its first three letters replaced, so
        // sdsEquipe gets dspEquipe.
        CriaDataSetServidor(this, nome, QString::fromLatin1(d.comando),
                            QString(nome).replace(0, 3, QStringLiteral("dsp")), d.opcoes & ~kChave, d.opcoes & kChave);
    }
    // sdsConsultaLoc gets no command here.
    auto *loc = new TSQLDataSet(this);
    loc->setObjectName(QStringLiteral("sdsConsultaLoc"));
    // sdsAgenda's after-open runs the standard handling first, then marks MENU and CONTADOR
    // through MarcaChaves.
    SqlDataSet(QStringLiteral("sdsAgenda"))->AfterOpen = [](TDataSet &ds) {
        sdsPadraoAfterOpen(ds);
        MarcaChaves(ds, {"MENU", "CONTADOR"}, false);
    };
    // DataModuleCreate: every command text is rewritten, with or without parameters.
    PreparaDataSetsServidor(this, m_conexao, BancoDadosApl(), RevendaApl(),
                            true, [this](TSQLDataSet &ds) { sdsPadraoBeforeOpen(ds); });
}

TdmRelatoriosKestorServer::~TdmRelatoriosKestorServer()
{
    // Only SQL datasets that are direct children are closed. The global is cleared only when it
    // still names this instance, so a newer twin stays reachable.
    for (TSQLDataSet *sds : findChildren<TSQLDataSet *>(QString(), Qt::FindDirectChildrenOnly))
        sds->Close();
    if (dmRelatoriosKestorServer == this)
        dmRelatoriosKestorServer = nullptr;
}

void TdmRelatoriosKestorServer::sdsPadraoBeforeOpen(TSQLDataSet &ds)
{
    // Every open that passes through here has its SQL adjusted for the application's database and
    // branch, using the server report rules. This covers the prepared datasets and
    // RetornaDataOleVariant.
    AplicaAbertura(ds, BancoDadosApl(), RevendaApl(), kAberturaRelatoriosServer);
}

TPacoteDados TdmRelatoriosKestorServer::RetornaDataOleVariant(const QString &pSelect)
{
    // sdsConsultaLoc is closed, although the query below runs on its own local dataset.
    SqlDataSet(QStringLiteral("sdsConsultaLoc"))->Close();
    // The clone keeps the session language setting and this query's cursor off the shared
    // connection. The unique_ptr frees the clone even when Open throws.
    std::unique_ptr<TSQLConnection> clone = m_conexao->CloneConnection();
    TSQLDataSet ds;
    ds.SetSQLConnection(clone.get());
    ds.SetNoMetadata(true);
    ds.BeforeOpen = [this](TDataSet &d) { sdsPadraoBeforeOpen(static_cast<TSQLDataSet &>(d)); };
    if (m_apl && m_apl->BancoDados() == QLatin1String("SQLSERVER"))
        clone->ExecuteDirect(QStringLiteral("SET LANGUAGE 'Brazilian'"));
    ds.SetCommandText(pSelect);
    ds.Open();
    // The data packet is copied out before the dataset and the clone are closed.
    TPacoteDados pacote = ds.Data();
    ds.Close();
    clone->Close();
    return pacote;
}

TdmRelatoriosKestor::TdmRelatoriosKestor(TAplicacao *apl, QObject *owner) : QObject(owner), m_apl(apl)
{
    setObjectName(QStringLiteral("dmRelatoriosKestor"));
    dmRelatoriosKestor = this;
    // Every name in kClientes becomes an empty client dataset child. Cds() finds them by name and
    // returns null for a name not created here.
    for (const char *nome : kClientes) {
        auto *cds = new TClientDataSet(this);
        cds->setObjectName(QString::fromLatin1(nome));
    }
    // These eight client-side auxiliary datasets use TSQLDataSetVorn.
    for (const char *nome : {"sdsAuxiliar", "sdsAux", "sdsAux1", "sdsAux2", "sdsAux3", "sdsAux4", "sdsAux5",
                             "sdsAux6"}) {
        auto *sds = new TSQLDataSetVorn(this);
        sds->setObjectName(QString::fromLatin1(nome));
    }
    InstalaHandlersPadrao(*Cds(QStringLiteral("cdsAgenda")));
    // This is assigned after InstalaHandlersPadrao, so it replaces any AfterOpen that call set.
    // The edit mask is applied only when HORA_GERACAO is present.
    Cds(QStringLiteral("cdsAgenda"))->AfterOpen = [](TDataSet &ds) {
        if (TField *f = ds.FindField(QStringLiteral("HORA_GERACAO")))
            f->SetEditMask(QStringLiteral("!90:00:\\0\\0;1;_"));
    };
    Cds(QStringLiteral("cdsConVeiculo"))->AfterOpen = [](TDataSet &ds) {
        // Every field whose name starts with VAL_ shows two decimals with thousands grouping.
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (ds.Fields(i)->FieldName().startsWith(QLatin1String("VAL_")))
                ds.Fields(i)->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    };
    CriaLayoutsRelatorios();
    // DataModuleCreate: the twin and the binding.
    TSQLConnection *conexao = dmConexao ? dmConexao->SQLConnection : nullptr;
    // Without a connection module the twin gets a null connection. The twin is built only after
    // every client dataset exists, and the binding that follows links them to its providers. Each
    // open binds again through cdsPadraoBeforeOpen.
    dmRelatoriosKestorServer = new TdmRelatoriosKestorServer(m_apl, conexao, this);
    VinculaDataSetsCliente(this, dmRelatoriosKestorServer, conexao, true,
                           [this](TDataSet &ds) { cdsPadraoBeforeOpen(ds); });
}

TdmRelatoriosKestor::~TdmRelatoriosKestor()
{
    // The servers are shut down before the global is cleared.
    DesligaServidores<TdmRelatoriosKestorServer>(this);
    if (dmRelatoriosKestor == this)
        dmRelatoriosKestor = nullptr;
}

TClientDataSet *TdmRelatoriosKestor::Cds(const QString &nome) const
{
    return findChild<TClientDataSet *>(nome, Qt::FindDirectChildrenOnly);
}

void TdmRelatoriosKestor::cdsPadraoBeforeOpen(TDataSet &DataSet)
{
    // Only client datasets are bound; other dataset types pass through unchanged.
    if (auto *cds = qobject_cast<TClientDataSet *>(&DataSet))
        VinculaDataSet(*cds, dmRelatoriosKestorServer, true);
}

TdmRelatoriosKestorServer *TdmRelatoriosKestor::Servidor() const
{
    // Throws while no twin is connected, so callers get an Exception instead of a null pointer.
    if (!dmRelatoriosKestorServer)
        throw Exception(QStringLiteral("O módulo de relatórios não está ligado ao seu servidor."));
    return dmRelatoriosKestorServer;
}

TPacoteDados TdmRelatoriosKestor::RetornaDataOleVariant(const QString &pSelect)
{
    return Servidor()->RetornaDataOleVariant(pSelect);
}

} // namespace ombrexa
