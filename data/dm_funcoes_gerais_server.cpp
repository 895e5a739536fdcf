/*
 * Server-side data module of the general functions. At construction it builds its SQL datasets and
 * providers from a fixed table, wires after-open handlers that mark key fields, and binds two
 * client datasets to their providers. SetaConexao then prepares every dataset for the connection,
 * and each open passes through sdsPadraoBeforeOpen. InicializaSessaoDLL opens a session of the
 * closed general-functions library, and the destructor finalizes it. The remaining methods build
 * company-branch SQL conditions and filter lists by the user's menu rights through the reusable
 * sdsAux dataset.
 */
#include "data/dm_funcoes_gerais_server.h"

#include "data/dm_geral_server.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/abertura_sql.h"
#include "data/ponte_dll.h"
#include "data/vinculo_modulos.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/core/exception.h"
#include "platform/db/provider.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "util/filtros_sql.h"
#include "util/formatacao.h"

namespace ombrexa {

// Process-wide instance pointer; the destructor resets it only when it still points at the object
// being destroyed.
TdmFuncoesGeraisServer *dmFuncoesGeraisServer = nullptr;

namespace {

// One SQL dataset to create: its component name, initial command (empty for none), provider name
// (null for no provider), provider option flags and the key-only update switch.
struct DefinicaoSds {
    const char *nome;
    const char *comando;
    const char *provedor;
    unsigned opcoes;
    bool chave; // the provider updates by key only
};

// The two Ford entries carry fixed selects whose four named parameters match the parameters added
// to cdsFordFacil and cdsFordSEIS below.
const DefinicaoSds kDataSets[] = {
    {"sdsAux", "", "dspAux", poAllowCommandText, true},
    {"sdsRateio", "", "dspRateio", poAllowCommandText, true},
    {"sdsAux2", "", "dspAux2", poAllowCommandText | poUseQuoteChar, false},
    {"sdsFordAux", "", "dspFordAux", poAllowCommandText | poUseQuoteChar, false},
    {"sdsFordFacil", "select * from FOR_FORD_FACIL where EMPRESA = :Empresa and REVENDA = :Revenda and CONTATO = "
     ":Contato and PROVIDENCIA = :Providencia order by CONTATO, PROVIDENCIA", "dspFordFacil", 0, false},
    {"sdsFordSEIS", "select * from FOR_FORD_SEIS where EMPRESA = :Empresa and REVENDA = :Revenda and CONTATO = "
     ":Contato and PROVIDENCIA = :Providencia order by CONTATO, PROVIDENCIA", "dspFordSEIS", 0, false},
    {"sdsEnviaSMS", "", "dspEnviaSMS", poAllowCommandText | poUseQuoteChar, true},
    {"sdsEmailSMS", "", "dspEmailSMS", poAllowCommandText | poUseQuoteChar, true},
    {"sdsDisponivel", "", "dspDisponivel", poAllowCommandText, false},
    {"sdsMovtoItemSubstituido", "", "dspMovtoItemSubstituido", poAllowCommandText | poUseQuoteChar, false},
    {"sdsMovtoCapaSubstituido", "", "dspMovtoCapaSubstituido", poAllowCommandText | poUseQuoteChar, false},
    {"sdsAuxClassificacao", "", nullptr, 0, false}, {"sdsAuxiliar", "", nullptr, 0, false},
    {"sdsSMSAux", "", nullptr, 0, false}, {"sdsBuscaGrupo", "", nullptr, 0, false},
    {"sdsExecutaDML", "", nullptr, 0, false}, {"sdsAuxLoc", "", nullptr, 0, false},
    {"sdsAux1", "", nullptr, 0, false}, {"sdsRevendaDlk", "", nullptr, 0, false},
    {"sdsSoldItemsDlk", "", nullptr, 0, false}, {"sdsNotaDlk", "", nullptr, 0, false},
    {"SQLDataSet1", "", nullptr, 0, false}, {"SQLDataSet2", "", nullptr, 0, false},
    {"SQLDataSet3", "", nullptr, 0, false},
};

} // namespace

TdmFuncoesGeraisServer::TdmFuncoesGeraisServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner)
    : TServidorDados(apl, conexao, owner)
{
    setObjectName(QStringLiteral("dmFuncoesGeraisServer"));
    // Answers false whenever the general twin does not exist.
    EncerraOSPorSolicitacao = [] { return dmGeralServer && dmGeralServer->EncerrarOSPorSolicitacaoScania(); };
    // Each dataset must exist before the AfterOpen handlers below look it up by name.
    for (const auto &d : kDataSets)
        CriaDataSetServidor(this, QString::fromLatin1(d.nome), QString::fromLatin1(d.comando),
                            QString::fromLatin1(d.provedor), d.opcoes, d.chave);
    // Builds an AfterOpen handler that runs the standard after-open, marks the listed key fields,
    // clears the flags of the second list and, on request, makes GRAVA optional.
    auto chaves = [](QStringList campos, QStringList semFlags, bool semObrigatorio) {
        return [campos, semFlags, semObrigatorio](TDataSet &ds) {
            sdsPadraoAfterOpen(ds);
            MarcaChaves(ds, campos, false);
            MarcaSemFlags(ds, semFlags);
            if (semObrigatorio)
                if (TField *f = ds.FindField(QStringLiteral("GRAVA")))
                    f->SetRequired(false);
        };
    };
    for (const char *nome : {"sdsAux", "sdsRateio"})
        SqlDataSet(QString::fromLatin1(nome))->AfterOpen = chaves({"MENU", "CONTADOR"}, {}, false);
    SqlDataSet(QStringLiteral("sdsEnviaSMS"))->AfterOpen =
        chaves({"EMPRESA", "REVENDA", "CONTATO"}, {"NOME", "GRAVA"}, true);
    for (const char *nome : {"sdsFordFacil", "sdsFordSEIS"})
        SqlDataSet(QString::fromLatin1(nome))->AfterOpen =
            chaves({"EMPRESA", "REVENDA", "CONTATO", "PROVIDENCIA"}, {}, false);

    cdsFordFacil = new TClientDataSet(this);
    cdsFordFacil->setObjectName(QStringLiteral("cdsFordFacil"));
    cdsFordSEIS = new TClientDataSet(this);
    cdsFordSEIS->setObjectName(QStringLiteral("cdsFordSEIS"));
    for (TClientDataSet *cds : {cdsFordFacil, cdsFordSEIS}) {
        for (const char *p : {"Empresa", "Revenda", "Contato", "Providencia"})
            cds->Params().Add(QString::fromLatin1(p));
        // The provider is resolved from the client dataset's own name, so each name must match a
        // provider created from the table.
        cds->SetProvider(Provedor(NomeProvedorDe(cds->objectName(), QStringLiteral("cds"), false)));
        InstalaHandlersPadrao(*cds);
    }
    cdsImpostos = new TClientDataSet(this);
    cdsImpostos->setObjectName(QStringLiteral("cdsImpostos"));
    // Runs last so that every dataset created above is prepared for the connection.
    SetaConexao();
}

TdmFuncoesGeraisServer::~TdmFuncoesGeraisServer()
{
    // A failure while finalizing the library session is swallowed so the destructor always
    // completes.
    try {
        DLL_FinalizaFuncoesGerais01(iPvIDSessao);
    } catch (...) {
    }
    if (dmFuncoesGeraisServer == this)
        dmFuncoesGeraisServer = nullptr;
}

void TdmFuncoesGeraisServer::SetaConexao()
{
    PreparaDataSetsServidor(this, m_conexao, BancoDadosApl(), RevendaApl(),
                            false, [this](TSQLDataSet &ds) { sdsPadraoBeforeOpen(ds); });
}

void TdmFuncoesGeraisServer::sdsPadraoBeforeOpen(TSQLDataSet &ds)
{
    AplicaAbertura(ds, BancoDadosApl(), RevendaApl(), kAberturaFuncoesGeraisServer);
}

bool TdmFuncoesGeraisServer::InicializaSessaoDLL()
{
    // The session id is kept for the finalize call in the destructor.
    iPvIDSessao = SessaoAtualDLL();
    return DLL_InicializaFuncoesGerais01(m_apl ? m_apl->VersaoBD() : QString(), SessaoAtualDLL());
}

bool TdmFuncoesGeraisServer::CriadmServer(QString &pVersaoDll)
{
    // The library version is read even when the session was refused.
    const bool aceito = InicializaSessaoDLL();
    pVersaoDll = DLL_VersaoFuncoesGerais01();
    return aceito;
}

void TdmFuncoesGeraisServer::FechaSds(const QString &pNomeSds)
{
    TSQLDataSet *sds = SqlDataSet(pNomeSds);
    // The name must belong to one of this module's SQL datasets; otherwise an exception names it.
    if (!sds)
        throw Exception(QStringLiteral("%1 não é um conjunto de dados SQL do módulo.").arg(pNomeSds));
    sds->Close();
}

void TdmFuncoesGeraisServer::VerificaVersao(const QString &pPrograma, const QString &pVersao)
{
    // The library receives the current application data and the connection again before every
    // check, using dmConexao's connection when it exists and the module's own otherwise.
    DLL_AtualizaTAplicacaoFuncoesGerais01(DadosAplicacaoDLL(m_apl), dmConexao ? dmConexao->SQLConnection : m_conexao,
                                          SessaoAtualDLL());
    DLL_VerificaVersao(pPrograma, pVersao, SessaoAtualDLL());
}

QString TdmFuncoesGeraisServer::SQLChaveComposta(const QString &PLista, const QString &PCampos,
                                                 const QString &SeparadorCampos, const QString &SeparadorRegistros,
                                                 const QString &PFormato) const
{
    return ombrexa::SQLChaveComposta(PLista, PCampos, SeparadorCampos, SeparadorRegistros, PFormato);
}

QString TdmFuncoesGeraisServer::SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa,
                                                  const QString &PCampoRevenda, int Opcao, const QString &Separador)
{
    QString lista = PListaEmpresas;
    QString T;
    // Each pass consumes one pair. For "1.2;3.4" with separator ";", Opcao 0 gives "(E = 1 and R =
    // 2) or (E = 3 and R = 4)" and Opcao 1 gives "E in (1,3)".
    while (!lista.isEmpty()) {
        // With an empty separator the whole remaining list is treated as a single pair.
        const int sep = Separador.isEmpty() ? -1 : lista.indexOf(Separador);
        const QString par = sep < 0 ? lista : lista.left(sep);
        lista = sep < 0 ? QString() : lista.mid(sep + Separador.size());
        // A pair without a dot has an empty company and uses the whole text as the branch.
        const int ponto = par.indexOf(QLatin1Char('.'));
        const QString E = ponto < 0 ? QString() : par.left(ponto);
        const QString R = ponto < 0 ? par : par.mid(ponto + 1);
        if (!T.isEmpty())
            T += Opcao != 0 ? QStringLiteral(",") : QStringLiteral(" or ");
        if (Opcao != 0)
            T += E;
        else
            T += QStringLiteral("(%1 = %2 and %3 = %4)").arg(PCampoEmpresa, E, PCampoRevenda, R);
    }
    if (Opcao == 1)
        T = PCampoEmpresa + QStringLiteral(" in (") + T + QLatin1Char(')');
    return T;
}

int TdmFuncoesGeraisServer::BuscaGrupo(int PUsuario)
{
    // Without a connection every user counts as ungrouped.
    if (!dmConexao)
        return 0;
    const int grupo =
        dmConexao->ExecutaSQLInteger(QStringLiteral("select grupo from ger_usuario where usuario = ?"), {PUsuario});
    // A negative answer is folded to 0, which callers treat as "no group".
    return grupo < 0 ? 0 : grupo;
}

QString TdmFuncoesGeraisServer::VerificaEmpresaRevenda(const QString &sPfCampo, const QString &sPfEmpresaRevenda,
                                                       int iPfMenu, int iPfUsuario)
{
    // A zero user or an ungrouped user gets the list back unchanged, without any rights check.
    if (iPfUsuario == 0 || BuscaGrupo(iPfUsuario) == 0)
        return sPfCampo;
    TSQLDataSet *sds = SqlDataSet(QStringLiteral("sdsAux"));
    // Holds the right when a row exists; values always travel bound.
    auto existe = [&](const QString &condicao, const QVariantList &valores) {
        // Closing before and after each count lets sdsAux be reused for every item.
        sds->Close();
        sds->SetCommandText(QStringLiteral("select count(*) from GER_USUARIO_MENU where USUARIO = ? and MENU = ? and ") +
                            condicao);
        sds->Params().Clear();
        // Parameters are positional: user and menu first, then the condition's own values in
        // order.
        for (const QVariant &v : QVariantList{iPfUsuario, iPfMenu} + valores)
            sds->Params().Add(QString(), v);
        sds->Open();
        const bool achou = sds->Fields(0)->AsInteger() > 0;
        sds->Close();
        return achou;
    };
    auto numero = [](const QString &texto, bool &ok) { return texto.trimmed().toInt(&ok); };
    QString resultado;
    for (const QString &bruto : sPfCampo.split(QLatin1Char(','))) {
        const QString item = bruto.trimmed();
        // The first empty item ends the scan, so "1,,2" checks only 1.
        if (item.isEmpty())
            break;
        bool ok = false;
        // Items that are not integers are skipped. A kind other than "E", "R" or "ER" keeps
        // nothing.
        if (sPfEmpresaRevenda == QLatin1String("E")) {
            const int e = numero(item, ok);
            if (ok && existe(QStringLiteral("EMPRESA = ?"), {e}))
                resultado += item + QStringLiteral(", ");
        } else if (sPfEmpresaRevenda == QLatin1String("R")) {
            const int r = numero(item, ok);
            // "R" checks the branch against the application's current company, or company 0 when
            // there is no application.
            if (ok && existe(QStringLiteral("EMPRESA = ? and REVENDA = ?"), {m_apl ? m_apl->Empresa() : 0, r}))
                resultado += item + QStringLiteral(", ");
        } else if (sPfEmpresaRevenda == QLatin1String("ER")) {
            bool okR = false;
            // For "5.12" this gives company 5 and branch 12. An item without a dot has an empty
            // second section, fails to parse and is skipped.
            const int e = numero(item.section(QLatin1Char('.'), 0, 0), ok);
            const int r = numero(item.section(QLatin1Char('.'), 1, 1), okR);
            if (ok && okR && existe(QStringLiteral("EMPRESA = ? and REVENDA = ?"), {e, r}))
                resultado += QStringLiteral("%1.%2,").arg(e).arg(r);
        }
    }
    // Leaves sdsAux without the bound values of the last check.
    sds->Params().Clear();
    return LimpaVirgulas(resultado.trimmed());
}

} // namespace ombrexa
