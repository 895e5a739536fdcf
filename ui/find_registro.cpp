/*
 * A selection dialog over a local client dataset. CriaCampos gathers the field definitions that
 * CriaDataSet and CriaIndice build cdsConsRegistro from. In multiple selection a boolean "Sel"
 * field heads the definitions and is the only editable grid column; it is marked through the
 * buttons or through a list of key values. Showing the form sorts the rows, shows or hides the
 * checkbox column and fits the columns, and FinalizaSelecao unbinds the grid and clears the lists.
 * The file also rewrites a query to leave out rows flagged in an INATIVO_CONSULTAS column, using
 * metadata queries run locally or through the remote server.
 */
#include "ui/find_registro.h"

#include "app/conexao_datasnap.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "ui/dataset_model.h"
#include "ui/grid_tav.h"
#include "util/texto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace ombrexa {

namespace {
// Process-wide menu number, bound as the parameter of the GER_MENU query in
// VerificaTipoTelaManutencao; it is 0 until DefineMenuAtual is called.
int g_menuAtual = 0;
} // namespace

int MenuAtual() { return g_menuAtual; }
void DefineMenuAtual(int menu) { g_menuAtual = menu; }

TfrmFindRegistro::TfrmFindRegistro(QWidget *parent)
    : QDialog(parent), cxdbgrdtavConsulta(new TcxDBGridTAV(this)), btnMarcaTodos(new QPushButton(this)),
      btnNenhum(new QPushButton(this)), btnOK(new QPushButton(this)), btnCancelar(new QPushButton(this)),
      barMsg(new QStatusBar(this)), cdsConsRegistro(new TClientDataSet(this)), sdsBuscaInativo(new TSQLDataSet(this)),
      cdsBuscaInativo(new TClientDataSet(this))
{
    setObjectName(QStringLiteral("frmFindRegistro"));
    setWindowTitle(QStringLiteral("Selecione um registro"));
    resize(411, 431);

    cxdbgrdtavConsulta->setObjectName(QStringLiteral("cxdbgrdtavConsulta"));
    cxdbgrdtavConsulta->SetNomeView(QStringLiteral("cxgrdbtblvwConsulta"));
    cxdbgrdtavConsulta->SetPainelBuscaVisivel(true);
    // Column 0 is the checkbox bound to the field Sel. It exists in single selection too and is
    // only hidden by FormShow, so data columns always start at index 1.
    cxdbgrdtavConsulta->AdicionaColuna({QStringLiteral("columnCheck"), QStringLiteral("Sel"), QStringLiteral("Sel."),
                                        QString(), false});
    btnMarcaTodos->setObjectName(QStringLiteral("btnMarcaTodos"));
    btnMarcaTodos->setText(QStringLiteral("&Todos"));
    btnMarcaTodos->setToolTip(QStringLiteral("Marca Todos os Itens"));
    btnNenhum->setObjectName(QStringLiteral("btnNenhum"));
    btnNenhum->setText(QStringLiteral("&Nenhum"));
    btnNenhum->setToolTip(QStringLiteral("Desmarca Todos os Itens"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setText(QStringLiteral("Cancelar"));
    barMsg->setObjectName(QStringLiteral("barMsg"));
    cdsConsRegistro->setObjectName(QStringLiteral("cdsConsRegistro"));
    sdsBuscaInativo->setObjectName(QStringLiteral("sdsBuscaInativo"));
    sdsBuscaInativo->SetNoMetadata(true);
    cdsBuscaInativo->setObjectName(QStringLiteral("cdsBuscaInativo"));
    cdsBuscaInativo->SetProviderName(QStringLiteral("dspBuscaInativo"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxdbgrdtavConsulta, 1);
    auto *botoes = new QHBoxLayout;
    botoes->setContentsMargins(6, 6, 6, 6);
    botoes->addWidget(btnMarcaTodos);
    botoes->addWidget(btnNenhum);
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    layout->addWidget(barMsg);

    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { btnMarcaTodosClick(); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { btnNenhumClick(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFindRegistro::~TfrmFindRegistro() = default;

void TfrmFindRegistro::CriaCamposGrid(const QString &TituloCampo, int Index)
{
    if (TituloCampo.isEmpty())
        return;
    // The column binds to the field named by the title without accents, while its header keeps the
    // accents; Index is shifted by one to pass the checkbox column.
    cxdbgrdtavConsulta->AdicionaColuna({QString(), RemoveAcentos(TituloCampo), TituloCampo, QString(), true},
                                       Index + 1);
}

void TfrmFindRegistro::CriaCampos(const QString &TNome, TFieldType TTipo, int TTamanho, const QString &TCampoSQL)
{
    // Sel is prepended only once, before the first definition, and only in multiple selection
    // without EscolhaSelecao; m_temDefinicoes stops later calls from adding it again.
    if (SelecaoMultipla && !m_temDefinicoes && !EscolhaSelecao)
        m_defs.append({QStringLiteral("Sel"), TFieldType::ftBoolean, 0});
    m_temDefinicoes = true;
    m_defs.append({TNome, TTipo, TTamanho});
    // LstCampos keeps a "name;expression" entry for each field given an SQL expression.
    if (!TCampoSQL.isEmpty())
        LstCampos << TNome + QLatin1Char(';') + TCampoSQL;
    TDataSetModel *m = cxdbgrdtavConsulta->Modelo();
    // In multiple selection only column 0, the checkbox, stays editable; otherwise every column is
    // read-only.
    for (int c = 0; c < m->columnCount(); ++c)
        m->SetSomenteLeitura(c, SelecaoMultipla ? c > 0 : true);
}

void TfrmFindRegistro::CriaDataSet()
{
    // Closing first lets the dataset be rebuilt from the current definitions; the key list and the
    // selection string are cleared because they refer to rows of the previous dataset.
    cdsConsRegistro->Close();
    cdsConsRegistro->DefineCampos(m_defs);
    cdsConsRegistro->CreateDataSet();
    ListaCamposChave.clear();
    SelecaoString.clear();
    cxdbgrdtavConsulta->SetDataSet(cdsConsRegistro);
}

void TfrmFindRegistro::CriaIndice(const QString &TIndice)
{
    if (!cdsConsRegistro->Active()) {
        cdsConsRegistro->DefineCampos(m_defs);
        cdsConsRegistro->CreateDataSet();
    }
    cdsConsRegistro->AddIndex(QStringLiteral("PRIMARY"), TIndice, true);
    cdsConsRegistro->SetIndexFieldNames(TIndice);
    vIndice = TIndice;
    cxdbgrdtavConsulta->Atualiza();
}

void TfrmFindRegistro::FinalizaSelecao()
{
    cxdbgrdtavConsulta->SetDataSet(nullptr);
    cdsConsRegistro->Close();
    LstNomeCol.clear();
    LstCampos.clear();
    LstCamposDetalhe.clear();
}

void TfrmFindRegistro::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    FormShow();
}

void TfrmFindRegistro::FormShow()
{
    TDataSetModel *m = cxdbgrdtavConsulta->Modelo();
    LstNomeCol.clear();
    for (int c = 0; c < m->columnCount(); ++c)
        LstNomeCol << m->CampoDaColuna(c);
    if (VAbrirOrdenada && cdsConsRegistro->Active() && cdsConsRegistro->FieldCount() > 0) {
        cdsConsRegistro->SetIndexFieldNames(cdsConsRegistro->Fields(0)->FieldName());
        cdsConsRegistro->Fields(0)->SetDisplayLabel(LstNomeCol.value(0) + QStringLiteral("[*]"));
    }
    btnMarcaTodos->setVisible(SelecaoMultipla);
    btnNenhum->setVisible(SelecaoMultipla);
    // Single selection hides the checkbox column rather than removing it, so column indexes stay
    // the same.
    cxdbgrdtavConsulta->View()->setColumnHidden(0, !SelecaoMultipla);
    cxdbgrdtavConsulta->View()->setColumnWidth(0, 29);
    if (cdsConsRegistro->Active())
        cdsConsRegistro->First();
    cxdbgrdtavConsulta->Atualiza();
    AjustaColunas();
}

void TfrmFindRegistro::AjustaColunas()
{
    QTableView *vista = cxdbgrdtavConsulta->View();
    if (layout())
        layout()->activate();
    QList<int> colunas;
    int total = 0;
    for (int c = 0; c < vista->model()->columnCount(); ++c) {
        if (vista->isColumnHidden(c))
            continue;
        // Each visible column widens to fit its contents but never drops below the width it
        // already had.
        const int declarada = vista->columnWidth(c);
        vista->resizeColumnToContents(c);
        vista->setColumnWidth(c, std::max(declarada, vista->columnWidth(c)));
        total += vista->columnWidth(c);
        colunas << c;
    }
    // Example: a viewport of 400 with a 17-wide scrollbar hint leaves 383. Visible columns of 29,
    // 120 and 300 total 449, so the widest is cut by 66 to 234, but never below its header's size
    // hint. Only that one column shrinks.
    const int disponivel = vista->viewport()->width() - vista->verticalScrollBar()->sizeHint().width();
    if (colunas.isEmpty() || total <= disponivel)
        return;
    const int larga = *std::max_element(colunas.begin(), colunas.end(), [vista](int a, int b) {
        return vista->columnWidth(a) < vista->columnWidth(b);
    });
    const int minimo = vista->horizontalHeader()->sectionSizeHint(larga);
    vista->setColumnWidth(larga, std::max(minimo, vista->columnWidth(larga) - (total - disponivel)));
}

void MarcaSelecao(TcxDBGridTAV &grid, TClientDataSet &cds, bool valor, bool doFim)
{
    if (!cds.Active() || !cds.FindField(QStringLiteral("Sel")))
        return;
    // The search is applied first so that RegistrosFiltrados matches the current search text.
    grid.AplicaBusca();
    TField *sel = cds.FieldByName(QStringLiteral("Sel"));
    auto marca = [&] {
        cds.Edit();
        sel->SetValue(valor);
        cds.Post();
    };
    if (!grid.TextoBusca().isEmpty()) {
        // Only the rows that pass the find filter.
        for (int recno : grid.RegistrosFiltrados()) {
            cds.SetRecNo(recno);
            marca();
        }
    } else if (doFim) {
        for (cds.Last(); !cds.Bof(); cds.Prior())
            marca();
    } else {
        for (cds.First(); !cds.Eof(); cds.Next())
            marca();
    }
    cds.First();
    grid.Atualiza();
}

void TfrmFindRegistro::MarcaTodos(bool valor) { MarcaSelecao(*cxdbgrdtavConsulta, *cdsConsRegistro, valor, valor); }

void TfrmFindRegistro::btnMarcaTodosClick() { MarcaTodos(true); }
void TfrmFindRegistro::btnNenhumClick() { MarcaTodos(false); }

void TfrmFindRegistro::SelecionaRegistros(const QString &RegSelecionados)
{
    // "-1" re-applies the text stored by the previous call. One leading and one trailing comma are
    // dropped before storing, so ",'01'.'5'," becomes "'01'.'5'", which parses into the parts "01"
    // and "5".
    QString texto = RegSelecionados == QLatin1String("-1") ? SelecaoString : RegSelecionados;
    if (texto.isEmpty())
        return;
    if (texto.startsWith(QLatin1Char(',')))
        texto.remove(0, 1);
    if (texto.endsWith(QLatin1Char(',')))
        texto.chop(1);
    SelecaoString = texto;
    QList<QStringList> itens;
    for (QString item : texto.split(QLatin1Char(','))) {
        item.remove(QLatin1Char('"'));
        QStringList partes;
        for (QString parte : item.trimmed().split(QLatin1Char('.')))
            partes << parte.remove(QLatin1Char('"')).trimmed().remove(QLatin1Char('\''));
        itens << partes;
    }
    // The text is stored even when the dataset is closed or has no key fields, so a later "-1"
    // call can still apply it.
    if (!cdsConsRegistro->Active() || ListaCamposChave.isEmpty())
        return;
    cdsConsRegistro->First();
    while (!cdsConsRegistro->Eof()) {
        for (const QStringList &partes : itens) {
            bool igual = true;
            // Part j is compared with key field j after the dots are removed from the field's
            // value, so a key shown as "1.234" matches the part "1234". A missing part compares as
            // empty. The first item that matches every key marks the row.
            for (int j = 0; j < ListaCamposChave.size() && igual; ++j) {
                QString valor = cdsConsRegistro->FieldByName(ListaCamposChave[j])->AsString();
                igual = valor.remove(QLatin1Char('.')) == partes.value(j);
            }
            if (igual) {
                cdsConsRegistro->Edit();
                cdsConsRegistro->FieldByName(QStringLiteral("Sel"))->SetValue(true);
                cdsConsRegistro->Post();
                break;
            }
        }
        cdsConsRegistro->Next();
    }
    cdsConsRegistro->First();
    cxdbgrdtavConsulta->Atualiza();
}

bool TfrmFindRegistro::ConsultaMetadados(const QString &sql, const QVariant &valor, QString *primeiro,
                                         const QString &pProvedor)
{
    TParams parametros;
    parametros.Add(QString(), valor);
    TDataSet *ds = sdsBuscaInativo;
    // Under "DATASNAP" the statement goes to the remote server's provider (pProvedor, else
    // "dspBuscaInativo") and the rows land in cdsBuscaInativo. Without a remote server it throws
    // EDatabaseError instead of querying locally.
    if (Tecnologia == QLatin1String("DATASNAP")) {
        if (!RemoteServer)
            throw EDatabaseError(QStringLiteral("Servidor remoto não configurado para o modo multicamadas."));
        cdsBuscaInativo->SetCommandText(sql);
        RemoteServer->BuscaRegistros(*cdsBuscaInativo,
                                     pProvedor.isEmpty() ? cdsBuscaInativo->ProviderName() : pProvedor, sql,
                                     &parametros);
        ds = cdsBuscaInativo;
    } else {
        sdsBuscaInativo->Close();
        sdsBuscaInativo->SetCommandText(sql);
        sdsBuscaInativo->Params() = parametros;
        sdsBuscaInativo->Open();
    }
    // Only the first field of the first row is returned. The dataset is closed and the local
    // parameters cleared on both paths, so each call starts with fresh parameters.
    const bool temLinha = !ds->IsEmpty();
    if (temLinha && primeiro && ds->FieldCount() > 0)
        *primeiro = ds->Fields(0)->AsString();
    ds->Close();
    sdsBuscaInativo->Params().Clear();
    return temLinha;
}

bool TfrmFindRegistro::VerificaTipoTelaManutencao()
{
    // Under "MOBILE" the menu table is never queried, so no rewrite happens.
    if (Tecnologia == QLatin1String("MOBILE"))
        return false;
    QString tipo;
    // A screen counts as maintenance when the GER_MENU row for MenuAtual() has TIPO_TELA "M" once
    // trimmed; no row counts as not maintenance.
    return ConsultaMetadados(QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = ?"), MenuAtual(), &tipo) &&
           tipo.trimmed() == QLatin1String("M");
}

namespace {

struct TabelaFrom {
    QString nome;
    QString apelido;
};

// The tables of a plain FROM list ("A a, B, C c"), following a UNION into the next FROM; at most limite
// (0: all).
QVector<TabelaFrom> TabelasDoFrom(QString t, int limite)
{
    QVector<TabelaFrom> tabelas;
    t = t.trimmed();
    // Example: for "A a, B, C c", the blank before the first comma gives A with alias a, leaving
    // "B, C c". B's first blank comes after its comma, so it gets no alias. The last piece splits
    // on its blank into C and c.
    while ((!t.trimmed().isEmpty() || t.contains(QLatin1Char(','))) && (limite <= 0 || tabelas.size() < limite)) {
        const QString antes = t;
        TabelaFrom item;
        const int virgula = t.indexOf(QLatin1Char(','));
        if (virgula >= 0) {
            const int branco = t.indexOf(QLatin1Char(' '));
            const int fimNome = branco >= 0 && branco < virgula ? branco : virgula;
            item.nome = t.left(fimNome);
            if (branco >= 0 && branco < virgula)
                item.apelido = t.mid(branco, virgula - branco).trimmed();
            t.remove(t.indexOf(item.nome), item.nome.size());
            t = t.trimmed();
            const int novaVirgula = t.indexOf(QLatin1Char(','));
            // When UNION comes before the next comma, the rest of this FROM list is skipped and
            // parsing resumes after the next FROM.
            const int uniao = t.toUpper().indexOf(QLatin1String("UNION"));
            if (uniao >= 0 && (novaVirgula < 0 || uniao < novaVirgula)) {
                const int from = t.toUpper().indexOf(QLatin1String("FROM"), uniao);
                t = from < 0 ? QString() : t.mid(from + 4).trimmed();
            } else {
                t = novaVirgula < 0 ? QString() : t.mid(novaVirgula + 1).trimmed();
            }
        } else {
            const QString aparado = t.trimmed();
            const int branco = aparado.indexOf(QLatin1Char(' '));
            if (branco >= 0) {
                item.apelido = aparado.mid(branco + 1).trimmed();
                item.nome = aparado.left(branco);
            } else {
                item.nome = aparado;
            }
            t.clear();
        }
        tabelas << item;
        // A pass that leaves t unchanged ends the loop, so it cannot spin.
        if (t == antes)
            break;
    }
    return tabelas;
}

} // namespace

QString TfrmFindRegistro::VerificaColunaInativo(const QString &pCommandText)
{
    if (!VerificaTipoTelaManutencao())
        return pCommandText;
    return ReescreveColunaInativo(pCommandText, VarianteInativo());
}

QString TfrmFindRegistro::ReescreveColunaInativo(const QString &pCommandText, const VarianteInativo &variante)
{
    // Keywords, tables and aliases are looked for in the upper-cased statement. The find form cuts the pieces from
    // the statement as written: upper-casing it whole would change its literals ('João' to 'JOÃO') and lose rows.
    // Each character is upper-cased on its own so that positions in both stay the same.
    QString U = pCommandText;
    for (QChar &ch : U)
        ch = ch.toUpper();
    const QString &S = variante.tudoMaiusculo ? U : pCommandText;
    const int posWhere = U.indexOf(QLatin1String("WHERE"));
    const int posGroup = U.indexOf(QLatin1String("GROUP"));
    const int posOrder = U.indexOf(QLatin1String("ORDER"));
    // Positions below are 0-based; c is the index of the character that ends the head and starts the middle.
    QString O;
    int c = 0;
    // The opener depends on the first clause found: " AND ( " extends an existing WHERE; otherwise
    // "WHERE (" goes before GROUP or ORDER, or " WHERE (" goes at the very end.
    if (posWhere >= 0) {
        O = QStringLiteral(" AND ( ");
        c = posWhere - 1;
    } else if (posGroup >= 0) {
        O = QStringLiteral("WHERE (");
        c = posGroup - 1;
    } else if (posOrder >= 0) {
        O = QStringLiteral("WHERE (");
        c = posOrder - 1;
    } else {
        O = QStringLiteral(" WHERE (");
        c = static_cast<int>(U.size());
    }
    // Example with no WHERE, GROUP or ORDER: "select * from T" gives c = 15, so head is the whole
    // statement, middle and tail are empty and the FROM list is " T". When T has the column, the
    // result is "select * from T WHERE (coalesce(T.INATIVO_CONSULTAS,'N') <> 'S') ".
    const QString head = S.left(c + 1);
    QString middle, tail;
    if (posGroup >= 0) {
        middle = S.mid(c, posGroup - c);
        tail = S.mid(posGroup);
    } else if (posOrder >= 0) {
        middle = S.mid(c, posOrder - c);
        tail = S.mid(posOrder);
    } else {
        middle = S.mid(c);
    }
    const int posFrom = U.indexOf(QLatin1String("FROM"));
    // The FROM list runs from after the first FROM up to just before the character at c. It is
    // taken from the upper-cased copy, so table names and aliases are upper case.
    const QString listaFrom = posFrom < 0 ? QString() : U.mid(posFrom + 4, c - posFrom - 4);

    // BancoDados takes precedence over the connection's driver name. A database without a matching
    // dictionary query leaves the statement unchanged.
    QString banco = BancoDados;
    if (banco.isEmpty() && sdsBuscaInativo->SQLConnection())
        banco = sdsBuscaInativo->SQLConnection()->DriverName();
    QString consulta;
    if (banco == QLatin1String("Firebird") || banco == QLatin1String("DevartInterBase") ||
        (variante.aceitaInterbase && banco == QLatin1String("INTERBASE")))
        consulta = QStringLiteral(
            " select r.rdb$field_name nome_campo    from rdb$relation_fields r       join rdb$fields f on "
            "f.rdb$field_name = r.rdb$field_source       join rdb$types t  on f.rdb$field_type = t.rdb$type  "
            "        where r.rdb$relation_name = ? and   t.rdb$field_name = 'RDB$FIELD_TYPE'                     "
            " and   r.rdb$field_name = 'INATIVO_CONSULTAS'");
    else if (banco == QLatin1String("ORACLE") || banco == QLatin1String("DevartOracle"))
        consulta = QStringLiteral(" select column_name nome_campo    from user_tab_columns   where table_name = ?"
                                  "   and column_name = 'INATIVO_CONSULTAS'");
    else if (banco == QLatin1String("MSSQL") || banco == QLatin1String("SQLSERVER") ||
             banco == QLatin1String("DevartSQLServer"))
        consulta = QStringLiteral(" select column_name nome_campo   from INFORMATION_SCHEMA.COLUMNS   where "
                                  "table_name = ?   and table_schema = 'dbo'    and column_name = "
                                  "'INATIVO_CONSULTAS'");
    else
        return pCommandText;

    // O grows only when a table has the column, so comparing it with its starting size shows
    // whether any condition was added.
    const int tamanhoInicial = static_cast<int>(O.size());
    bool primeira = true;
    for (const TabelaFrom &t : TabelasDoFrom(listaFrom, variante.limiteTabelas)) {
        const QString nome = t.nome.trimmed();
        if (nome.isEmpty())
            continue;
        // The table name is bound: a name taken from the statement never becomes part of the metadata query.
        const bool temColuna = ConsultaMetadados(consulta, nome);
        if (!temColuna)
            continue;
        if (!primeira)
            O += variante.juncao;
        primeira = false;
        // The condition names the alias when the table has one, since the statement refers to the
        // table by that name; variante.juncao joins each condition after the first.
        O += QStringLiteral("coalesce(") + (t.apelido.isEmpty() ? nome : t.apelido) +
             QStringLiteral(".INATIVO_CONSULTAS,'N') <> 'S') ");
    }
    if (O.size() > 10 && O.size() > tamanhoInicial)
        return head + middle + O + tail;
    return head + middle + tail;
}

} // namespace ombrexa
