/*
 * Tracks status changes of a reporting period (company, branch, menu, start and end date) in
 * GER_PERIODO and its movement tables, and saves and restores the state of a screen's components
 * for that period. SalvaPeriodo is the writer: inside one transaction it updates or creates the
 * period, adds a movement and, depending on status, stores a file or a snapshot of the screen. A
 * snapshot is one "T" row holding every simple component as key||value;; pairs, plus one "C" row
 * per grid holding its rows as JSON; only the period's latest snapshot is kept. The restore and
 * file methods read the newest "G" movement back and pass values to the screen through the
 * AcessoTela hooks.
 */
#include "data/dm_geral.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/campo.h"
#include "util/cp1252.h"
#include "util/json/dataset/json_dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace ombrexa {

// Hooks that list a screen's components and write values into them. While Componentes is unset,
// every method that lists components sees none.
TAcessoTela TdmGeral::AcessoTela;
// Set from outside: it shows a wait window and returns the function that closes it. When it is
// unset, TEspera shows nothing.
std::function<std::function<void()>(const TJanelaEspera &)> TdmGeral::MostraEspera;

namespace {

// A stored entry reads key||value;;, for example "Edit1||abc;;Lista[0]||True;;".
const QString kSeparador = QStringLiteral("||");
const QString kTerminador = QStringLiteral(";;");

// Shows the waiting window for the life of the guard; closing it also lets pending messages through.
class TEspera {
public:
    TEspera(bool mostra, const TJanelaEspera &janela)
    {
        if (mostra && TdmGeral::MostraEspera)
            m_fecha = TdmGeral::MostraEspera(janela);
    }
    // Runs on every exit path of its owner, exceptions included, so the window never outlives the
    // call.
    ~TEspera()
    {
        if (m_fecha)
            m_fecha();
        QCoreApplication::processEvents();
    }
    TEspera(const TEspera &) = delete;
    TEspera &operator=(const TEspera &) = delete;

private:
    std::function<void()> m_fecha;
};

// The five values that identify a period, as bound parameters.
QVariantList Periodo(int empresa, int revenda, int menu, TDateTime inicio, TDateTime fim)
{
    return {empresa, revenda, menu, DateOf(inicio), DateOf(fim)};
}

// The placeholders follow the order of Periodo's list, so the two must change together.
const char *const kCondicaoPeriodo =
    "P.EMPRESA = ? and P.REVENDA = ? and P.MENU = ? and P.DATA_INICIO = ? and P.DATA_FIM = ?";

TdmConexao &Conexao()
{
    if (!dmConexao)
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    return *dmConexao;
}

// An integer read back from ExecutaSQLString; 0 when empty or not a number.
qint64 Inteiro(const QString &texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// The latest "G" movement of the period (not cancelled); 0 when there is none.
qint64 MovimentoSnapshot(const QVariantList &periodo)
{
    return Inteiro(Conexao().ExecutaSQLString(
        QStringLiteral("select max(M.ID) from GER_PERIODO_MOVIMENTACAO M join GER_PERIODO P on P.ID = M.ID_PERIODO "
                       "where %1 and P.STATUS <> 'C' and M.STATUS = 'G'")
            .arg(QLatin1String(kCondicaoPeriodo)),
        periodo));
}

// The snapshot rows of a movement (TIPO, CAMPO, CONFIGURACAO) in key order; null when the query failed.
std::unique_ptr<TClientDataSet> LinhasSnapshot(qint64 movimento)
{
    TClientDataSet *cds = nullptr;
    if (!Conexao().RetornaDataset(cds,
                                  QStringLiteral("select TIPO, CAMPO, CONFIGURACAO from GER_PERIODO_MOV_CONFTELA "
                                                 "where ID_PERIODO_MOVIMENTACAO = ? order by ID"),
                                  QString(), QString(), {movimento}))
        return nullptr;
    return std::unique_ptr<TClientDataSet>(cds);
}

// CONFIGURACAO of the first row of the kind (and field, for "C"); found tells whether there was one.
QString Configuracao(TClientDataSet &linhas, const QString &tipo, const QString &campo, bool &achou)
{
    achou = false;
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        if (linhas.FieldByName(QStringLiteral("TIPO"))->AsString() != tipo)
            continue;
        if (tipo == QLatin1String("C") && linhas.FieldByName(QStringLiteral("CAMPO"))->AsString() != campo)
            continue;
        achou = true;
        return linhas.FieldByName(QStringLiteral("CONFIGURACAO"))->AsString();
    }
    return QString();
}

// Inserts one row under a new key (largest plus one, read in the caller's transaction). A key taken meanwhile
// by another workstation is retried with the next numbers; any other failure raises the connection's text.
qint64 InsereComChave(const QString &tabela, const QStringList &colunas, const QVariantList &valores)
{
    TdmConexao &con = Conexao();
    QStringList marcas(colunas.size() + 1, QStringLiteral("?"));
    const QString comando = QStringLiteral("insert into %1 (ID, %2) values (%3)")
                                .arg(tabela, colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    const qint64 base = Inteiro(con.ExecutaSQLString(QStringLiteral("select max(ID) FROM ") + tabela)) + 1;
    constexpr int kTentativas = 5;
    for (int t = 0; t < kTentativas; ++t) {
        QVariantList parametros{base + t};
        parametros << valores;
        if (con.ExecutaDML(comando, parametros))
            return base + t;
        // Duplicate keys are recognised only by this text in the connection's message.
        const QString erro = con.GetMensagemErro();
        if (!erro.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive))
            throw EDatabaseError(erro);
    }
    throw EDatabaseError(con.GetMensagemErro());
}

// Turns a failed statement into an exception so that SalvaPeriodo's catch rolls back.
void Executa(const QString &comando, const QVariantList &parametros)
{
    if (!Conexao().ExecutaDML(comando, parametros))
        throw EDatabaseError(Conexao().GetMensagemErro());
}

// The value between the key's first "||" and the next ";;"; found is false when the key is not there.
QString ValorDaChave(const QString &chave, const QString &config, bool &achou)
{
    achou = false;
    const qsizetype pos = config.indexOf(chave + kSeparador);
    if (pos < 0)
        return QString();
    achou = true;
    const qsizetype inicio = pos + chave.size() + kSeparador.size();
    const qsizetype fim = config.indexOf(kTerminador, inicio);
    return fim < 0 ? QString() : config.mid(inicio, fim - inicio);
}

bool EhIndice(TTipoComponenteTela t)
{
    return t == TTipoComponenteTela::RadioGroup || t == TTipoComponenteTela::Combo;
}

bool EhMarca(TTipoComponenteTela t)
{
    return t == TTipoComponenteTela::CheckBox || t == TTipoComponenteTela::CheckList;
}

// How the change log shows a stored value of the component.
QString ValorExibido(const TComponenteTela &c, const QString &valor)
{
    if (EhMarca(c.tipo))
        return valor == QLatin1String("True") ? QStringLiteral("Marcado") : QStringLiteral("Desmarcado");
    if (EhIndice(c.tipo)) {
        bool ok = false;
        const int i = valor.toInt(&ok);
        return ok && i >= 0 && i < c.itens.size() ? c.itens[i] : QString();
    }
    return valor;
}

// chave is what the snapshot stores, rotulo is what the change log shows, and valor is the saved
// text.
struct TEntradaTela {
    QString chave;
    QString rotulo;
    QString valor;
};

// A checklist yields one entry per mark, keyed Lista[0], Lista[1] and so on, with values True or
// False and labels "<help> Item: <item text>". Any other component yields a single entry under its
// name. An empty help text falls back to the name.
QList<TEntradaTela> Entradas(const TComponenteTela &c)
{
    const QString ajuda = c.ajuda.trimmed();
    if (c.tipo == TTipoComponenteTela::CheckList) {
        QList<TEntradaTela> itens;
        for (int i = 0; i < c.marcas.size(); ++i)
            itens.append({QStringLiteral("%1[%2]").arg(c.nome).arg(i),
                          (ajuda.isEmpty() ? c.nome : ajuda) + QStringLiteral(" Item: ") + c.itens.value(i),
                          c.marcas[i] ? QStringLiteral("True") : QStringLiteral("False")});
        return itens;
    }
    return {{c.nome, ajuda.isEmpty() ? c.nome : ajuda, c.valor}};
}

QList<TComponenteTela> ComponentesDe(QObject *tela)
{
    if (!tela || !TdmGeral::AcessoTela.Componentes)
        return {};
    return TdmGeral::AcessoTela.Componentes(*tela);
}

// All rows of a grid's dataset as the snapshot stores them; nothing for a dataset that is not a client dataset.
std::optional<QString> TextoDataSet(TDataSet *ds)
{
    auto *cds = dynamic_cast<TClientDataSet *>(ds);
    if (!cds)
        return std::nullopt;
    const IJsonObject json = TJsonObjectHelper::ToJson(*cds);
    return json ? json->AsString() : QString();
}

// Replaces a dataset's rows from its snapshot text, controls off meanwhile.
void RestauraDataSet(TDataSet *ds, const QString &texto)
{
    auto *cds = dynamic_cast<TClientDataSet *>(ds);
    if (!cds)
        return;
    TJsonObjectHelper::FromJson(*cds, texto);
    // Leaves the cursor on the first row.
    cds->First();
}

// Writes the snapshot of movement movimento. Grids become "C" rows and the other components one
// "T" text; each value that differs from the period's previous "T" snapshot becomes an "A" row in
// GER_PERIODO_MOV_LOG. It runs inside SalvaPeriodo's transaction, so any throw undoes the whole
// save.
void GravaSnapshot(qint64 idPeriodo, qint64 movimento, const QList<TComponenteTela> &componentes)
{
    TdmConexao &con = Conexao();
    // The previous snapshot is found only through its "T" row, restricted to this period.
    const qint64 anterior = Inteiro(con.ExecutaSQLString(
        QStringLiteral("select max(C.ID_PERIODO_MOVIMENTACAO) from GER_PERIODO_MOV_CONFTELA C join "
                       "GER_PERIODO_MOVIMENTACAO M on M.ID = C.ID_PERIODO_MOVIMENTACAO where M.ID_PERIODO = ? and "
                       "C.TIPO = 'T'"),
        {idPeriodo}));
    const QString textoAnterior =
        anterior > 0 ? con.ExecutaSQLString(QStringLiteral("select CONFIGURACAO from GER_PERIODO_MOV_CONFTELA where "
                                                           "ID_PERIODO_MOVIMENTACAO = ? and TIPO = 'T'"),
                                            {anterior})
                     : QString();

    QString texto;
    for (const TComponenteTela &c : componentes) {
        if (c.tipo == TTipoComponenteTela::Grade) {
            if (!c.dataSet)
                continue;
            // Datasets that are not client datasets are skipped. The row is keyed by the dataset's
            // object name.
            if (const std::optional<QString> json = TextoDataSet(c.dataSet))
                InsereComChave(QStringLiteral("GER_PERIODO_MOV_CONFTELA"),
                               {"ID_PERIODO_MOVIMENTACAO", "TIPO", "CAMPO", "CONFIGURACAO"},
                               {movimento, QStringLiteral("C"), c.dataSet->objectName(), *json});
            continue;
        }
        // Standalone DataSet components add nothing to the text; only grids store rows.
        if (c.tipo == TTipoComponenteTela::DataSet)
            continue;
        for (const TEntradaTela &e : Entradas(c)) {
            texto += e.chave + kSeparador + e.valor + kTerminador;
            // With no earlier snapshot there is nothing to compare, so the first save logs no
            // changes.
            if (textoAnterior.trimmed().isEmpty())
                continue;
            bool achou = false;
            const QString antigo = ValorDaChave(e.chave, textoAnterior, achou);
            // Keys absent from the earlier text, such as newly added components, are not logged,
            // and neither are unchanged values.
            if (!achou || antigo == e.valor)
                continue;
            InsereComChave(QStringLiteral("GER_PERIODO_MOV_LOG"),
                           {"ID_PERIODO_MOVIMENTACAO", "TIPO", "CAMPO", "VALOR_ANTERIOR", "VALOR_ATUAL"},
                           {movimento, QStringLiteral("A"), e.rotulo, ValorExibido(c, antigo), ValorExibido(c, e.valor)});
        }
    }
    // The "T" row is written even when the text is empty.
    InsereComChave(QStringLiteral("GER_PERIODO_MOV_CONFTELA"),
                   {"ID_PERIODO_MOVIMENTACAO", "TIPO", "CAMPO", "CONFIGURACAO"},
                   {movimento, QStringLiteral("T"), QString(), texto});
    // Only the latest snapshot stays; earlier movements keep their movement and log rows.
    if (anterior > 0)
        Executa(QStringLiteral("delete from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = ?"), {anterior});
}

} // namespace

// Valid statuses are F, A, C and G; anything else returns without touching the database. "G"
// stores a snapshot and keeps the period at "A", while the movement records "G". "A" and "C" act
// only on an existing, non-cancelled period; "F" and "G" create one when it is missing. The method
// opens and commits its own transaction only when none is open; inside a caller's transaction it
// leaves commit and rollback to the caller. Errors are rethrown.
void TdmGeral::SalvaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim,
                            const QString &psStatus, QObject *PForm, const QString &pArquivo, bool pExibeTela)
{
    // Declared first so that the wait window covers every exit.
    TEspera espera(pExibeTela, {500, 200, 50, 80, 14, QStringLiteral("Aguarde, salvando os dados para exportação...")});
    static const QStringList validos = {"F", "A", "C", "G"};
    if (!validos.contains(psStatus))
        return;
    TdmConexao &con = Conexao();
    const QVariantList periodo = Periodo(piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim);
    const QString statusPeriodo = psStatus == QLatin1String("G") ? QStringLiteral("A") : psStatus;
    const QDateTime agora = AgoraLocal();

    // Reading the components before the transaction keeps widget code out of it.
    const QList<TComponenteTela> componentes =
        psStatus == QLatin1String("G") ? ComponentesDe(PForm) : QList<TComponenteTela>();

    const bool propria = !con.EmTransacao();
    if (propria && !con.IniciaTransacao())
        throw EDatabaseError(con.GetMensagemErro());
    try {
        // Cancelled periods are ignored, so after a "C" a new "F" or "G" starts a fresh period
        // row.
        const qint64 idPeriodo = Inteiro(con.ExecutaSQLString(
            QStringLiteral("select max(P.ID) from GER_PERIODO P where %1 and P.STATUS <> 'C'")
                .arg(QLatin1String(kCondicaoPeriodo)),
            periodo));
        qint64 id = idPeriodo;
        if (id > 0) {
            Executa(QStringLiteral("update GER_PERIODO set STATUS = ? where ID = ?"), {statusPeriodo, id});
        } else if (psStatus == QLatin1String("A") || psStatus == QLatin1String("C")) {
            // Nothing has been written yet; the rollback just ends the transaction this call
            // opened.
            if (propria)
                con.RollbackTransacao();
            return;
        } else {
            QVariantList valores = periodo;
            valores << statusPeriodo << agora;
            id = InsereComChave(QStringLiteral("GER_PERIODO"),
                                {"EMPRESA", "REVENDA", "MENU", "DATA_INICIO", "DATA_FIM", "STATUS", "DATA_INCLUSAO"},
                                valores);
        }
        const qint64 movimento =
            InsereComChave(QStringLiteral("GER_PERIODO_MOVIMENTACAO"), {"ID_PERIODO", "STATUS", "USUARIO",
                                                                        "DATA_INCLUSAO"},
                           {id, psStatus, m_apl ? m_apl->Usuario() : 0, agora});

        // An empty or missing path skips the file silently; an existing file that cannot be opened
        // aborts the whole save.
        if (psStatus == QLatin1String("F") && !pArquivo.trimmed().isEmpty() && QFileInfo::exists(pArquivo)) {
            QFile arquivo(pArquivo);
            if (!arquivo.open(QIODevice::ReadOnly))
                throw EInOutError(QStringLiteral("Não foi possível ler o arquivo [%1].").arg(pArquivo));
            // Stores the file's bare name and its full content.
            InsereComChave(QStringLiteral("GER_PERIODO_MOV_ARQ"), {"ID_PERIODO_MOVIMENTACAO", "NOME_ARQUIVO", "ARQUIVO"},
                           {movimento, QFileInfo(pArquivo).fileName(), arquivo.readAll()});
        }

        if (psStatus == QLatin1String("G"))
            GravaSnapshot(id, movimento, componentes);

        if (propria && !con.ComitaTransacao())
            throw EDatabaseError(con.GetMensagemErro());
    } catch (...) {
        if (propria)
            con.RollbackTransacao();
        throw;
    }
}

// Finds the newest "F" movement of a finished period and writes its file into the folder. Returns
// empty when the folder is blank or no such movement exists.
QString TdmGeral::BaixaArquivoPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio,
                                      TDateTime pdDataFim, const QString &pCaminhoArquivo)
{
    if (pCaminhoArquivo.trimmed().isEmpty())
        return QString();
    const qint64 movimento = Inteiro(Conexao().ExecutaSQLString(
        QStringLiteral("select max(M.ID) from GER_PERIODO_MOVIMENTACAO M join GER_PERIODO P on P.ID = M.ID_PERIODO "
                       "where %1 and P.STATUS = 'F' and M.STATUS = 'F'")
            .arg(QLatin1String(kCondicaoPeriodo)),
        Periodo(piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim)));
    if (movimento <= 0)
        return QString();
    return BaixaArquivoPeriodo(static_cast<double>(movimento), pCaminhoArquivo);
}

// Example: the folder "C:\temp" becomes "C:/temp/". Only the movement's first stored file is
// written, replacing any file of the same name. Returns the written path, or empty when the
// movement has no file or no usable name.
QString TdmGeral::BaixaArquivoPeriodo(double pdID_PERIODO_MOVIMENTACAO, const QString &pCaminhoArquivo)
{
    QString pasta = pCaminhoArquivo.trimmed();
    if (pasta.isEmpty())
        return QString();
    if (!pasta.endsWith(QLatin1Char('\\')) && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));

    TClientDataSet *cds = nullptr;
    if (!Conexao().RetornaDataset(cds,
                                  QStringLiteral("select NOME_ARQUIVO, ARQUIVO from GER_PERIODO_MOV_ARQ where "
                                                 "ID_PERIODO_MOVIMENTACAO = ? order by ID"),
                                  QString(), QString(), {static_cast<qint64>(pdID_PERIODO_MOVIMENTACAO)}))
        throw EDatabaseError(Conexao().GetMensagemErro());
    const std::unique_ptr<TClientDataSet> linhas(cds);
    if (linhas->IsEmpty())
        return QString();
    linhas->First();
    // The stored name is outside input: only its file-name part is used, so it cannot leave the folder.
    QString nome = linhas->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString().trimmed();
    nome = QFileInfo(nome.replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return QString();
    const QString destino = pasta + nome;
    QFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(destino));
    const QByteArray dados = linhas->FieldByName(QStringLiteral("ARQUIVO"))->Value().toByteArray();
    // A short write is treated as an error as well.
    if (arquivo.write(dados) != dados.size())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(destino));
    return destino;
}

// Unlike the other lookups, this one includes cancelled periods, so it can return "C"; the newest
// matching period decides. Returns empty when no period matches.
QString TdmGeral::BuscaSituacaoPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio,
                                       TDateTime pdDataFim)
{
    const QVariantList periodo = Periodo(piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim);
    return Conexao().ExecutaSQLString(
        QStringLiteral("select STATUS from GER_PERIODO where ID = (select max(P.ID) from GER_PERIODO P where %1)")
            .arg(QLatin1String(kCondicaoPeriodo)),
        periodo);
}

// Restores the screen from the newest "G" snapshot and returns the name of the last component it
// set, or empty when there was no snapshot. Grids are skipped here. A DataSet component takes the
// "C" row whose CAMPO equals its name; GravaSnapshot writes those rows under a grid dataset's
// object name. Components missing from the snapshot keep their values.
QString TdmGeral::CarregaConfTelaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio,
                                         TDateTime pdDataFim, QObject *PForm)
{
    QString resultado;
    const qint64 movimento = MovimentoSnapshot(Periodo(piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim));
    if (movimento <= 0)
        return resultado;
    const std::unique_ptr<TClientDataSet> linhas = LinhasSnapshot(movimento);
    if (!linhas)
        return resultado;
    bool achou = false;
    const QString config = Configuracao(*linhas, QStringLiteral("T"), QString(), achou);
    if (!achou || config.isEmpty())
        return resultado;

    const TAcessoTela &a = AcessoTela;
    for (const TComponenteTela &c : ComponentesDe(PForm)) {
        QObject &obj = *c.objeto;
        if (c.tipo == TTipoComponenteTela::Grade)
            continue;
        if (c.tipo == TTipoComponenteTela::DataSet) {
            bool temLinha = false;
            const QString json = Configuracao(*linhas, QStringLiteral("C"), c.nome, temLinha);
            if (!temLinha)
                continue;
            resultado = c.nome;
            try {
                RestauraDataSet(c.dataSet, json);
            } catch (const Exception &) {
                // A snapshot that no longer fits the dataset leaves it as it was.
            }
            continue;
        }
        resultado = c.nome;
        // List boxes are emptied before their text is set, even when the snapshot has no entry for
        // them.
        if (c.tipo == TTipoComponenteTela::ListBox)
            a.DefineTexto(obj, c.tipo, QString());
        if (c.tipo == TTipoComponenteTela::CheckList) {
            for (int i = 0; i < c.marcas.size(); ++i) {
                const QString valor = ValorDaChave(QStringLiteral("%1[%2]").arg(c.nome).arg(i), config, achou);
                if (achou)
                    a.DefineMarca(obj, i, valor == QLatin1String("True"));
            }
            continue;
        }
        const QString valor = ValorDaChave(c.nome, config, achou);
        if (!achou)
            continue;
        // A RadioGroup or SpinEdit with a non-integer value throws EConvertError out of this
        // method, leaving earlier components already restored. A Combo simply skips such a value.
        switch (c.tipo) {
        case TTipoComponenteTela::RadioGroup:
        case TTipoComponenteTela::SpinEdit: {
            bool ok = false;
            const int n = valor.toInt(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(valor));
            a.DefineInteiro(obj, c.tipo, n);
            break;
        }
        case TTipoComponenteTela::Combo: {
            bool ok = false;
            const int n = valor.toInt(&ok);
            if (ok)
                a.DefineInteiro(obj, c.tipo, n);
            break;
        }
        case TTipoComponenteTela::CheckBox:
            a.DefineMarca(obj, -1, valor == QLatin1String("True"));
            break;
        default:
            a.DefineTexto(obj, c.tipo, valor);
            break;
        }
    }
    return resultado;
}

// Component restore and screen configuration files -------------------------------------------------------------

QString TdmGeral::LeValor(const QString &ComponentName, const QString &Config)
{
    // A missing key and an empty value both give an empty string.
    bool achou = false;
    return ValorDaChave(ComponentName, Config, achou);
}

// Applies one stored value to one component, according to the type the Componente hook reports. An
// empty RadioGroup value selects item 0, and a non-integer index or spin value is ignored. A
// CheckList reads its marks from Config under Name[i] keys and ignores ValorComp. Empty dates and
// dataset texts leave the component alone; other text components take the value even when it is
// empty.
void TdmGeral::ConfiguraComponente(QObject *Component, const QString &ValorComp, const QString &Config)
{
    if (!Component || !AcessoTela.Componente)
        return;
    const std::optional<TComponenteTela> c = AcessoTela.Componente(*Component);
    if (!c)
        return;
    const TAcessoTela &a = AcessoTela;
    QObject &obj = *Component;
    try {
        bool ok = false;
        const int n = ValorComp.toInt(&ok);
        switch (c->tipo) {
        case TTipoComponenteTela::RadioGroup:
            if (ValorComp.isEmpty())
                a.DefineInteiro(obj, c->tipo, 0);
            else if (ok)
                a.DefineInteiro(obj, c->tipo, n);
            break;
        case TTipoComponenteTela::Combo:
            if (ok)
                a.DefineInteiro(obj, c->tipo, n);
            break;
        case TTipoComponenteTela::SpinEdit:
            if (ok)
                a.DefineInteiro(obj, c->tipo, n);
            break;
        case TTipoComponenteTela::CheckBox:
            a.DefineMarca(obj, -1, ValorComp == QLatin1String("True"));
            break;
        case TTipoComponenteTela::CheckList:
            for (int i = 0; i < c->marcas.size(); ++i)
                a.DefineMarca(obj, i, LeValor(QStringLiteral("%1[%2]").arg(c->nome).arg(i), Config) ==
                                          QLatin1String("True"));
            break;
        case TTipoComponenteTela::DatePicker:
            if (!ValorComp.isEmpty())
                a.DefineTexto(obj, c->tipo, ValorComp);
            break;
        case TTipoComponenteTela::DataSet:
            if (!ValorComp.isEmpty())
                RestauraDataSet(c->dataSet, ValorComp);
            break;
        case TTipoComponenteTela::Grade:
            break;
        default:
            a.DefineTexto(obj, c->tipo, ValorComp);
            break;
        }
    } catch (const Exception &) {
        // The component keeps whatever it had reached.
    }
}

// Does the same restore as CarregaConfTelaPeriodo, but through ConfiguraComponente. As a result, a
// key missing from the snapshot reaches its component as an empty value: text fields are cleared
// and radio groups go to item 0. The "T" row is searched again for every component.
void TdmGeral::CarregaConfTelaPeriodoExt(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni,
                                         TDateTime pdDataFim, QObject *PForm)
{
    try {
        const qint64 movimento = MovimentoSnapshot(Periodo(piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim));
        if (movimento <= 0)
            return;
        const std::unique_ptr<TClientDataSet> linhas = LinhasSnapshot(movimento);
        if (!linhas || linhas->IsEmpty())
            return;
        for (const TComponenteTela &c : ComponentesDe(PForm)) {
            bool achou = false;
            QString texto, valor;
            if (c.tipo == TTipoComponenteTela::DataSet) {
                texto = valor = Configuracao(*linhas, QStringLiteral("C"), c.nome, achou);
            } else {
                texto = Configuracao(*linhas, QStringLiteral("T"), QString(), achou);
                valor = LeValor(c.nome, texto);
            }
            ConfiguraComponente(c.objeto, valor, texto);
        }
    } catch (const Exception &) {
        // This restore path never reports: the screen keeps what was restored so far.
    }
}

// Exports the newest snapshot to a text file: a [form name] header, then one CAMPO=CONFIGURACAO
// line per row, with the "T" row written under the name Components. Errors are shown in a message
// box rather than thrown. With pLimpaTabelas, every snapshot row of the period's non-cancelled
// movements is deleted after the file is written.
void TdmGeral::GravaConfig(const QString &Arquivo, int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni,
                           TDateTime pdDataFim, QObject *PForm, bool pExibeTela, bool pLimpaTabelas)
{
    TEspera espera(pExibeTela, {500, 200, 100, 80, 14, QStringLiteral("Aguarde, gerando o arquivo...")});
    try {
        const QVariantList periodo = Periodo(piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim);
        const qint64 movimento = MovimentoSnapshot(periodo);
        if (movimento <= 0)
            return;
        const std::unique_ptr<TClientDataSet> linhas = LinhasSnapshot(movimento);
        if (!linhas)
            throw EDatabaseError(Conexao().GetMensagemErro());
        QStringList arquivo{QStringLiteral("[%1]").arg(PForm ? PForm->objectName() : QString())};
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            QString chave = linhas->FieldByName(QStringLiteral("CAMPO"))->AsString();
            if (chave.isEmpty())
                chave = QStringLiteral("Components");
            QString valor = linhas->FieldByName(QStringLiteral("CONFIGURACAO"))->AsString();
            // CRLF pairs become "$|#" so that each value stays on one line; CarregaConfig reverses
            // this for the Components line.
            chave.replace(QStringLiteral("\r\n"), QStringLiteral("$|#"));
            valor.replace(QStringLiteral("\r\n"), QStringLiteral("$|#"));
            arquivo << QStringLiteral("%1=%2").arg(chave, valor);
            QCoreApplication::processEvents();
        }
        GravaLinhasArquivoTexto(Arquivo, arquivo);
        if (pLimpaTabelas)
            Executa(QStringLiteral("delete from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO in (select M.ID "
                                   "from GER_PERIODO_MOVIMENTACAO M join GER_PERIODO P on P.ID = M.ID_PERIODO where "
                                   "%1 and P.STATUS <> 'C')")
                        .arg(QLatin1String(kCondicaoPeriodo)),
                    periodo);
    } catch (const Exception &e) {
        Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtCustom, mbOK, mbOK);
    }
}

// Reads a file written by GravaConfig and applies it. Simple components take their value from the
// Components line; DataSet components take the line named after them.
void TdmGeral::CarregaConfig(const QString &Arquivo, QObject *PForm, bool pExibeTela)
{
    TEspera espera(pExibeTela, {500, 200, 80, 80, 16, QStringLiteral("Aguarde, carregando o arquivo...")});
    try {
        const QStringList linhas = LeLinhasArquivoTexto(Arquivo);
        // String-list values: the name before the first "=", in any letter case.
        auto valorDe = [&linhas](const QString &nome) {
            for (const QString &l : linhas) {
                // The first matching line wins. The [header] line and any line starting with "="
                // never match.
                const qsizetype igual = l.indexOf(QLatin1Char('='));
                if (igual > 0 && l.left(igual).compare(nome, Qt::CaseInsensitive) == 0)
                    return l.mid(igual + 1);
            }
            return QString();
        };
        // Restores the CRLF pairs that GravaConfig escaped.
        const QString config = valorDe(QStringLiteral("Components")).replace(QStringLiteral("$|#"),
                                                                             QStringLiteral("\r\n"));
        for (const TComponenteTela &c : ComponentesDe(PForm)) {
            const QString valor = c.tipo == TTipoComponenteTela::DataSet ? valorDe(c.nome) : LeValor(c.nome, config);
            ConfiguraComponente(c.objeto, valor, config);
        }
    } catch (const Exception &) {
        // A missing or unreadable file changes nothing.
    }
}

} // namespace ombrexa
