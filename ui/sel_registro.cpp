/*
 * Shows the rows of a SELECT in the find form and returns the keys the user marks, either through
 * a SQL connection or, in "DATASNAP" mode, through a client dataset filled by the remote server.
 * Execute checks the permission function, opens the source, builds the form's columns and dataset,
 * copies the rows and marks the preselected keys. It then either resolves a search-only lookup
 * without a dialog or runs the form, and finally turns the chosen rows into result text.
 * LeSelecionados and MontaSelecionados convert between that text and keys whose columns are joined
 * by kSepChave.
 */
#include "ui/sel_registro.h"

#include "app/conexao_datasnap.h"
#include "app/prx_kestor.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "ui/dataset_model.h"
#include "ui/find_registro.h"
#include "ui/grid_tav.h"
#include "util/texto.h"
#include "util/vorn_utils_componentes.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <memory>

namespace ombrexa {

namespace {
// Separates the columns of a compound key inside the class; the caller's SeparadorCampos replaces
// it only in the result text.
const QString kSepChave = QStringLiteral("<|>");
} // namespace

void TCamposColumns::Add(const QString &Title, int Width, const QString &Mask)
{
    m_itens.append({Title, Width, Mask});
}

TCamposColumn &TCamposColumns::AddCamposColumn()
{
    // The returned reference stays valid only until the next append, which may reallocate the
    // vector.
    m_itens.append(TCamposColumn{});
    return m_itens.last();
}

TSelRegistro::TSelRegistro(QObject *owner) : QObject(owner)
{
    // Construction already takes the process-wide access mode; Execute and BuscaRegistro take it
    // again, so later changes to those values are picked up.
    ResolveAcesso();
}
TSelRegistro::~TSelRegistro() = default;

// Names are stripped of accents to match the find form's field names, which come from the column
// titles without accents.
void TSelRegistro::SetCampoChave(const QString &v) { m_campoChave = RemoveAcentos(v); }
void TSelRegistro::SetCampoDescricao(const QString &v) { m_campoDescricao = RemoveAcentos(v); }
void TSelRegistro::SetCamposOrdenacao(const QString &v) { m_camposOrdenacao = RemoveAcentos(v); }

// Keys as integers --------------------------------------------------------------------------------------------

bool TSelRegistro::TextoParaChavesInteiras(const QString &texto, QList<qint64> &chaves, const QString &separador)
{
    // At most 18 digits means every match fits in qint64 without overflow.
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?\\d{1,18}$"));
    QList<qint64> lidas;
    if (!texto.trimmed().isEmpty()) {
        // An empty separator falls back to a comma. Each piece is trimmed, so "1, 3" is accepted
        // but "1,,3" fails on the empty piece.
        for (const QString &peca : texto.split(separador.isEmpty() ? QStringLiteral(",") : separador)) {
            const QString t = peca.trimmed();
            // Failing returns before chaves is touched, so the caller's list keeps its old
            // contents.
            if (!inteiro.match(t).hasMatch())
                return false;
            lidas << t.toLongLong();
        }
    }
    chaves = lidas;
    return true;
}

QList<qint64> TSelRegistro::ChavesInteiras() const
{
    QList<qint64> chaves;
    for (const QString &linha : m_lista) {
        bool ok = false;
        // Reads the lines of the last confirmed selection; for compound keys the "<|>" join never
        // parses, so EConvertError is thrown.
        const qint64 v = linha.trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(linha));
        chaves << v;
    }
    return chaves;
}

void TSelRegistro::SetSelecionadosInteiros(const QList<qint64> &chaves)
{
    QStringList textos;
    for (qint64 c : chaves)
        textos << QString::number(c);
    // Joined with the record separator, so {1, 3} gives "1,3" with the default separator.
    m_selecionados = textos.join(m_sepRegistros);
}

// Result text ---------------------------------------------------------------------------------------------------

QStringList TSelRegistro::LeSelecionados(const QString &texto) const
{
    QStringList chaves;
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return chaves;
    // Splits the text into records and rewrites the field separator as kSepChave. With the
    // defaults, "'A;1','B;2'" gives "A<|>1" and "B<|>2". Quotes are dropped everywhere in a piece,
    // not only at its ends.
    const QStringList pecas = m_sepRegistros.isEmpty() ? QStringList{t} : t.split(m_sepRegistros);
    for (QString peca : pecas) {
        peca.remove(QLatin1Char('\''));
        if (!m_sepCampos.isEmpty())
            peca.replace(m_sepCampos, kSepChave);
        chaves << peca.trimmed();
    }
    return chaves;
}

// Does the reverse of LeSelecionados: with ChaveTipoString set, "A<|>1" becomes "'A;1'", and
// records are joined by SeparadorRegistros.
QString TSelRegistro::MontaSelecionados(const QStringList &chaves) const
{
    QStringList registros;
    for (QString chave : chaves) {
        chave.replace(kSepChave, m_sepCampos);
        registros << (m_chaveTexto ? QLatin1Char('\'') + chave + QLatin1Char('\'') : chave);
    }
    return registros.join(m_sepRegistros);
}

// Data access ---------------------------------------------------------------------------------------------------

void TSelRegistro::ResolveAcesso()
{
    // The two-tier program leaves the process-wide technology empty: the shared connection is used.
    if (!TecnologiaPadrao.isEmpty()) {
        // The remote server and the proxy connection are shared objects that this class only
        // points to.
        m_tecnologia = TecnologiaPadrao;
        m_bancoDados = BancoDadosPadrao;
        m_remoteServer = RemoteServerPadrao;
        fConexaoSC = ConexaoSCPadrao;
        return;
    }
    m_tecnologia = QStringLiteral("CLIENTSERVER");
    m_bancoDados.clear();
    m_remoteServer = nullptr;
    fConexaoSC = nullptr;
}

bool TSelRegistro::MultiCamadas() const
{
    return m_tecnologia == QLatin1String("DATASNAP");
}

// Returns the dataset the current mode reads from; it may still be null before AbreOrigem has run.
TDataSet *TSelRegistro::Origem() const
{
    if (MultiCamadas())
        return cdsSelRegistro;
    return sdsAux;
}

bool TSelRegistro::TemPermissao()
{
    // A zero function or user means no permission check is made.
    if (m_funcao == 0 || m_usuario == 0)
        return true;
    if (MultiCamadas()) {
        if (!fConexaoSC)
            throw EDatabaseError(QStringLiteral("Conexão multicamadas não configurada."));
        // The proxy answers -1 for no row (and for an error on the server).
        if (fConexaoSC->ExecutaSQLInteger(QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = ") +
                                          QString::number(m_usuario) + QStringLiteral(" and    FUNCAO =  ") +
                                          QString::number(m_funcao)) >= 0)
            return true;
        return NegaPermissao();
    }
    // In two-tier mode the user and function go in as parameters, and any returned row grants
    // access.
    TSQLDataSet sds;
    sds.SetSQLConnection(m_conexao);
    sds.SetNoMetadata(true);
    sds.SetCommandText(QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = ? and    FUNCAO = ?"));
    sds.Params().Add(QString(), m_usuario);
    sds.Params().Add(QString(), m_funcao);
    sds.Open();
    const bool tem = !sds.IsEmpty();
    sds.Close();
    if (tem)
        return true;
    return NegaPermissao();
}

bool TSelRegistro::NegaPermissao()
{
    // The function number is zero-padded to four digits, so 12 is shown as "0012".
    const QString numero = QStringLiteral("%1").arg(m_funcao, 4, 10, QLatin1Char('0'));
    // Idioma 2 selects the Spanish message; any other value selects the Portuguese one.
    const QString texto =
        m_idioma == 2 ? QStringLiteral("Usuario no tiene permiso en la Función [%1]\nnecesaria para la modificación "
                                       "de este campo.").arg(numero)
                      : QStringLiteral("Usuário não possui permissão na Função [%1]\nnecessária para alteração "
                                       "deste campo.").arg(numero);
    Dialogos().Mensagem(QString(), texto, TMsgDlgType::mtError, mbOK, mbOK);
    return false;
}

void TSelRegistro::AbreOrigem()
{
    if (MultiCamadas()) {
        if (!m_remoteServer)
            throw EDatabaseError(QStringLiteral("Servidor remoto não configurado para o modo multicamadas."));
        // The datasets are created on first use with this object as their Qt parent, and are
        // reused by later searches.
        if (!cdsSelRegistro)
            cdsSelRegistro = new TClientDataSet(this);
        cdsSelRegistro->setObjectName(QStringLiteral("cdsSelRegistro"));
        cdsSelRegistro->SetProviderName(QStringLiteral("dspSelRegistro"));
        cdsSelRegistro->SetCommandText(m_comando);
        m_remoteServer->BuscaRegistros(*cdsSelRegistro, cdsSelRegistro->ProviderName(), m_comando);
        return;
    }
    if (!sdsAux)
        sdsAux = new TSQLDataSet(this);
    // The dataset is closed before its command changes, so reopening runs the new statement
    // without parameters.
    sdsAux->Close();
    sdsAux->setObjectName(QStringLiteral("sdsAux"));
    sdsAux->SetSQLConnection(m_conexao);
    sdsAux->SetNoMetadata(true);
    sdsAux->SetCommandText(m_comando);
    sdsAux->Params().Clear();
    sdsAux->Open();
}

// The packet's ListaSelecao points at this object's dataset, which stays owned here, while the
// caller owns the packet itself.
TPropriedadesSelResgistro *TSelRegistro::BuscaRegistro()
{
    ResolveAcesso();
    AbreOrigem();
    auto *p = new TPropriedadesSelResgistro;
    p->ChaveTipoString = m_chaveTexto;
    p->CampoChave = m_campoChave;
    p->CampoDescricao = m_campoDescricao;
    p->Caption = m_caption;
    p->Indice = m_indice;
    p->MultiplaEscolha = m_multipla;
    p->Selecionados = m_selecionados;
    p->SeparadorRegistros = m_sepRegistros;
    p->SeparadorCampos = m_sepCampos;
    p->CommandText = m_comando;
    p->ListaSelecao = Origem();
    return p;
}

// Execute -------------------------------------------------------------------------------------------------------

bool TSelRegistro::Execute(bool pRealizarPesquisa)
{
    ResolveAcesso();
    if (!TemPermissao())
        return false;

    // Finaliza is declared after form and so is destroyed first, which means FinalizaSelecao runs
    // before the form is freed on every return and every exception.
    auto form = std::make_unique<TfrmFindRegistro>();
    struct Finaliza {
        TfrmFindRegistro *f;
        ~Finaliza() { f->FinalizaSelecao(); }
    } finaliza{form.get()};
    form->setWindowTitle(m_caption);
    form->resize(m_largura, form->height());
    form->SelecaoMultipla = m_multipla;
    form->Tecnologia = m_tecnologia;
    form->BancoDados = m_bancoDados;

    // Titles, widths and masks are parallel lists indexed by source column and are padded below
    // for the unconfigured columns.
    QStringList titulos, larguras, mascaras;
    for (const TCamposColumn &c : m_colunas) {
        titulos << c.Titulo;
        larguras << QString::number(c.Tamanho);
        mascaras << c.Mascara;
    }
    QStringList nomesChave;
    // CampoChave may name several key columns separated by ';', for example "EMPRESA;REVENDA".
    for (const QString &n : m_campoChave.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        nomesChave << n.trimmed();

    form->sdsBuscaInativo->SetSQLConnection(m_conexao);
    form->RemoteServer = m_remoteServer;
    try {
        // When the inactive-record adjustment throws, m_comando keeps its previous text.
        m_comando = form->VerificaColunaInativo(m_comando);
    } catch (const Exception &) {
        // The inactive-record rule is a refinement; without it the statement runs as given.
    }
    QString banco = m_bancoDados;
    if (banco.isEmpty() && m_conexao)
        banco = m_conexao->DriverName();
    // On SQL Server the driver is taken from the connection when no database name was given, and
    // the statement is converted before it runs.
    if (banco == QLatin1String("MSSQL") || banco == QLatin1String("DevartSQLServer"))
        m_comando = VornUtilsComponentes::ConverteSQLParaSQLServer(m_comando, QStringLiteral("SQLSERVER"), 1, false)
                        .trimmed();

    if (pRealizarPesquisa)
        AbreOrigem();
    // With pRealizarPesquisa false the source must still be open from BuscaRegistro or an earlier
    // search. The source is closed after the rows are copied, so a second run without searching
    // throws here.
    if (!Origem() || !Origem()->Active())
        throw EDatabaseError(QStringLiteral("%1: Não é possível executar esta operação em um dataset fechado")
                                 .arg(MultiCamadas() ? QStringLiteral("cdsSelRegistro") : QStringLiteral("sdsAux")));
    TDataSet &origem = *Origem();

    // Source columns without a configured entry take the field's display label, a width of 0 (the
    // default) and no mask.
    for (int i = static_cast<int>(titulos.size()); i < origem.FieldCount(); ++i) {
        titulos << origem.Fields(i)->DisplayLabel();
        larguras << QStringLiteral("0");
        mascaras << QString();
    }
    for (int i = 0; i < origem.FieldCount(); ++i) {
        const TField *f = origem.Fields(i);
        form->CriaCamposGrid(titulos[i], i);
        const bool texto = f->DataType() == TFieldType::ftString || f->DataType() == TFieldType::ftMemo;
        // A masked column becomes a float field so that the numeric display format can apply; only
        // text and memo fields keep a size.
        const TFieldType tipo = mascaras[i].isEmpty() ? f->DataType() : TFieldType::ftFloat;
        form->CriaCampos(RemoveAcentos(titulos[i]), tipo, texto ? f->Size() : 0, QString());
    }
    form->CriaDataSet();
    TClientDataSet &cds = *form->cdsConsRegistro;
    // When the form's dataset starts with a "Sel" checkbox field, source column i lands in field i
    // + 1.
    const int deslocamento = cds.FindField(QStringLiteral("Sel")) ? 1 : 0;
    const QFontMetrics metricas(form->cxdbgrdtavConsulta->View()->font());
    for (int i = 0; i < origem.FieldCount(); ++i) {
        const int largura = larguras[i].toInt();
        TField *f = cds.Fields(i + deslocamento);
        if (largura > 0) {
            f->SetDisplayWidth(largura);
            // The grid is offset by one column; width is in characters, so 40 characters with a
            // 7-pixel average character width gives 40 * 7 + 12 = 292 pixels.
            form->cxdbgrdtavConsulta->View()->setColumnWidth(i + 1, largura * metricas.averageCharWidth() + 12);
        }
        if (!mascaras[i].isEmpty()) {
            const int coluna = form->cxdbgrdtavConsulta->Modelo()->IndiceColuna(f->FieldName());
            form->cxdbgrdtavConsulta->Modelo()->SetMascara(coluna, mascaras[i]);
        }
    }

    // Rows, marking the preselected keys.
    QSet<QString> preselecao;
    // Keys are lowercased on both sides, so preselection ignores case.
    for (const QString &k : LeSelecionados(m_selecionados))
        preselecao.insert(k.toLower());
    // Rows of the source are known by the field at Indice when the key is one column (or none); rows of the form
    // by their key columns, which carry the columns' titles as names (the source's names may differ).
    auto chaveDaLinha = [&](TDataSet &ds, int desloc) {
        // With one key column or none, a source row is read at column Indice. A form row is read
        // by its key field name, or at Indice plus the offset when no key is named. Compound keys
        // are read by name and joined with kSepChave.
        if (nomesChave.size() <= 1 && (desloc < 0 || nomesChave.isEmpty()))
            return ds.Fields(m_indice + qMax(desloc, 0))->AsString();
        QStringList partes;
        for (const QString &n : nomesChave)
            partes << ds.FieldByName(n)->AsString();
        return partes.join(kSepChave);
    };
    // Change logging is turned off so that the copied rows count as original data rather than
    // pending edits.
    cds.SetLogChanges(false);
    while (!origem.Eof()) {
        cds.Append();
        for (int i = 0; i < origem.FieldCount(); ++i)
            cds.Fields(i + deslocamento)->SetValue(origem.Fields(i)->Value());
        if (deslocamento) {
            TField *sel = cds.FieldByName(QStringLiteral("Sel"));
            const QString chave = nomesChave.size() > 1 ? chaveDaLinha(cds, deslocamento) : chaveDaLinha(origem, -1);
            if (preselecao.contains(chave.toLower()))
                sel->SetValue(true);
            // Unmarked rows get an explicit false so that the checkbox never shows as null.
            if (sel->IsNull())
                sel->SetValue(false);
        }
        cds.Post();
        origem.Next();
    }
    origem.Close();

    const QString primeiraOrdem = m_camposOrdenacao.section(QLatin1Char(';'), 0, 0);
    // The ordering is used only when its first name is a field of the form; otherwise the rows are
    // sorted by the key fields.
    if (!m_camposOrdenacao.trimmed().isEmpty() && cds.FindField(primeiraOrdem))
        cds.SetIndexFieldNames(m_camposOrdenacao);
    else
        cds.SetIndexFieldNames(m_campoChave);
    cds.First();
    form->cxdbgrdtavConsulta->Atualiza();

    // In search-only single selection, the text in Selecionados is compared exactly, with case and
    // the whole text, against the first key column. No dialog is shown, and both outputs are
    // cleared when nothing matches.
    if (m_soPesquisa && !m_multipla && !cds.IsEmpty()) {
        const QString primeira = nomesChave.value(0);
        bool achou = false;
        if (TField *campo = cds.FindField(primeira)) {
            // The cursor stays on the row found (stepping back after the loop would leave the last row for the
            // one before it).
            for (cds.First(); !cds.Eof() && !achou; ) {
                achou = campo->AsString() == m_selecionados;
                if (!achou)
                    cds.Next();
            }
        }
        if (achou) {
            m_selecionados = cds.FieldByName(primeira)->AsString();
            m_descSelecionados = m_campoDescricao.isEmpty() ? QString() : cds.FieldByName(m_campoDescricao)->AsString();
        } else {
            m_selecionados.clear();
            m_descSelecionados.clear();
        }
        return true;
    }

    if (form->exec() != QDialog::Accepted)
        return false;

    QStringList chaves;
    QString descricao;
    if (m_multipla) {
        TField *sel = cds.FindField(QStringLiteral("Sel"));
        for (cds.First(); !cds.Eof(); cds.Next())
            if (sel && sel->AsBoolean())
                chaves << chaveDaLinha(cds, deslocamento);
        // With nothing marked and function 284, every row counts as chosen.
        if (chaves.isEmpty() && m_funcao == 284)
            for (cds.First(); !cds.Eof(); cds.Next())
                chaves << chaveDaLinha(cds, deslocamento);
    } else if (!cds.IsEmpty()) {
        // Single selection takes the form's current row, which is the one the user left selected.
        chaves << chaveDaLinha(cds, deslocamento);
        if (!m_campoDescricao.isEmpty())
            descricao = cds.FieldByName(m_campoDescricao)->AsString();
    }
    m_descSelecionados = descricao;
    // Selecionados gets the caller's separators, while ListaSelecionados keeps the kSepChave form.
    m_selecionados = MontaSelecionados(chaves);
    m_lista = chaves;
    return true;
}

} // namespace ombrexa
