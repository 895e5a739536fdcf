#include "ui/grid_selecao.h"

#include "app/conexao_datasnap.h"
#include "app/prx_kestor.h"
#include "platform/db/client_dataset.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/dataset.h"
#include "platform/db/executa_parametros.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "ui/busca_dir_exp.h"
#include "ui/dataset_model.h"
#include "util/cp1252.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ombrexa {

// The title row: its mouse releases reach the grid after the header's own handling (which reports title clicks).
class TTituloGridTAV : public QHeaderView {
public:
    explicit TTituloGridTAV(TDBGridTAV *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *evento) override
    {
        QHeaderView::mouseReleaseEvent(evento);
        m_grid->SoltouTitulo(evento);
    }

private:
    TDBGridTAV *m_grid;
};

namespace {

const QString kMarca = QStringLiteral("[*]");

void Executa(TSQLConnection *conexao, const QString &sql, const QVariantList &valores)
{
    ExecutaComParametros(conexao, sql, valores);
}

} // namespace

TDBGridTAV::TDBGridTAV(QWidget *parent)
    : QTableView(parent), Tecnologia(TecnologiaPadrao), RemoteServer(RemoteServerPadrao),
      ConexaoServerClient(ConexaoSCPadrao), m_modelo(new TDataSetModel(this))
{
    setHorizontalHeader(new TTituloGridTAV(this));
    setModel(m_modelo);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        if (OnTitleClick)
            OnTitleClick(*this, coluna);
        if (Ordenar)
            m_ordenacaoPendente = m_modelo->CampoDaColuna(coluna) != QLatin1String("SEL");
    });
}

TDBGridTAV::~TDBGridTAV() = default;

TDataSet *TDBGridTAV::DataSet() const { return m_dataSet; }

void TDBGridTAV::SetDataSet(TDataSet *ds, const QStringList &campos)
{
    m_dataSet = ds;
    m_modelo->RemoveColunas();
    const QStringList nomes = campos.isEmpty() && ds ? ds->FieldNames() : campos;
    for (const QString &c : nomes)
        m_modelo->AdicionaColuna({c, c, c, QString(), c.compare(QLatin1String("SEL"), Qt::CaseInsensitive) != 0});
    m_modelo->SetDataSet(ds);
}

void TDBGridTAV::Atualiza() { m_modelo->Atualiza(); }

QString TDBGridTAV::Titulo(int coluna) const { return m_modelo->headerData(coluna, Qt::Horizontal).toString(); }

void TDBGridTAV::SetTitulo(int coluna, const QString &titulo) { m_modelo->SetTitulo(coluna, titulo); }

QString TDBGridTAV::Texto(const char *portugues, const char *espanhol) const
{
    return QString::fromUtf8(Idioma == 2 ? espanhol : portugues);
}

QString TDBGridTAV::NomeLayout() const
{
    if (!NomeFormPai.isEmpty())
        return NomeFormPai;
    auto *dono = qobject_cast<QWidget *>(parent());
    return dono && dono->isWindow() ? dono->objectName() : QString();
}

void TDBGridTAV::MarcaTodos(bool valor)
{
    if (!GridSelecao || !m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return;
    const int registro = m_dataSet->RecNo();
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
        m_dataSet->Edit();
        m_dataSet->FieldByName(QStringLiteral("SEL"))->SetValue(valor);
        m_dataSet->Post();
    }
    m_dataSet->SetRecNo(registro);
    Atualiza();
}

void TDBGridTAV::MarcarTodos() { MarcaTodos(true); }
void TDBGridTAV::DesMarcarTodos() { MarcaTodos(false); }

void TDBGridTAV::SoltouTitulo(QMouseEvent *evento)
{
    QHeaderView *h = horizontalHeader();
    const int coluna = h->logicalIndexAt(evento->position().toPoint());
    if (evento->button() == Qt::RightButton && (evento->modifiers() & Qt::ControlModifier)) {
        if (coluna >= 0) {
            // The row indicator is the grid's column 0, so the data column at visual position p is column p + 1.
            m_fixedCols = h->visualIndex(coluna) + 2;
            viewport()->update();
        }
    } else if (evento->button() == Qt::RightButton && coluna >= 0) {
        QString titulo = Titulo(coluna);
        if (Dialogos().Entrada(Texto("Rótulo da Coluna", "Rótulo de la Columna"),
                               Texto("Informe o Rótulo da Coluna", "Informe el Rótulo de la Columna"), titulo))
            SetTitulo(coluna, titulo);
    }
    if (Ordenar && m_ordenacaoPendente && coluna >= 0)
        OrdenaColuna(coluna);
    m_ordenacaoPendente = false;
    if (GravarEstado)
        GravaEstado();
}

void TDBGridTAV::OrdenaColuna(int coluna)
{
    if (!m_dataSet)
        return;
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        QString t = Titulo(c);
        const auto i = t.indexOf(kMarca);
        if (i >= 0)
            SetTitulo(c, t.remove(i, kMarca.size()));
    }
    QString prefixo = CamposOrdenacaoFixa;
    if (m_dataSet->FindField(CamposOrdenacaoFixa.trimmed()))
        prefixo += u';';
    const QString campo = m_modelo->CampoDaColuna(coluna);
    const TField *f = m_dataSet->FindField(campo);
    if (!f || f->FieldKind() == TFieldKind::fkCalculated)
        return;
    if (m_dataSet->FindField(campo + QStringLiteral("_ORD")))
        m_dataSet->SetIndexFieldNames(prefixo + campo + QStringLiteral("_ORD"));
    else if (m_dataSet->FindField(QStringLiteral("_ORDEMLINHA")))
        m_dataSet->SetIndexFieldNames(prefixo + QStringLiteral("_ORDEMLINHA;") + campo);
    else
        m_dataSet->SetIndexFieldNames(prefixo + campo);
    SetTitulo(coluna, Titulo(coluna) + kMarca);
    Atualiza();
}

bool TDBGridTAV::MultiCamadas() const { return Tecnologia == QLatin1String("DATASNAP"); }

bool TDBGridTAV::TemDestino() const
{
    return MultiCamadas() ? ConexaoServerClient != nullptr : SQLConnection != nullptr;
}

bool TDBGridTAV::ExecutaLayout(const QString &sql, const QVariantList &valores)
{
    if (!MultiCamadas()) {
        Executa(SQLConnection, sql, valores);
        return true;
    }
    // The statement and its values travel apart, so a caption with a quote reaches the server as it is.
    TSQLDataSet sds;
    sds.SetCommandText(sql);
    for (const QVariant &v : valores)
        sds.Params().Add(QString(), v);
    return ConexaoServerClient->ExecutaDMLParam(sds);
}

bool TDBGridTAV::ApagaLayout()
{
    return ExecutaLayout(
        QStringLiteral("delete from GER_USUARIO_GRID where USUARIO = ? and NOME_UNIT = ? and NOME_GRID = ?"),
        {Usuario, NomeLayout().toUpper(), objectName().toUpper()});
}

void TDBGridTAV::ApagaEstado()
{
    // A remote delete's false answer is not looked at here: the layout is stored again at the next save.
    if (TemDestino())
        ApagaLayout();
}

void TDBGridTAV::GravaEstado()
{
    if (!GravarEstado || NomeLayout().trimmed().isEmpty() || !TemDestino())
        return;
    const QHeaderView *h = horizontalHeader();
    const bool remoto = MultiCamadas();
    if (remoto && h->count() == 0)
        return;
    // Delete and inserts commit together, so a failed save leaves the previous layout in place. Inside a
    // transaction of the caller's (direct path) the rows join it and the caller decides.
    bool propria = false;
    if (remoto) {
        // A server that cannot start the transaction leaves the stored layout as it was.
        try {
            if (!ConexaoServerClient->IniciaTransacao())
                return;
        } catch (const Exception &) {
            return;
        }
        propria = true;
    } else if (!SQLConnection->InTransaction()) {
        SQLConnection->StartTransaction();
        propria = true;
    }
    // The proxy answers a failed statement with false; it ends the save like a database error.
    const auto exige = [](bool executou) {
        if (!executou)
            throw Exception(QStringLiteral("Erro ao executar DML."));
    };
    try {
        exige(ApagaLayout());
        QString fixo = m_fixedCols > 1 ? QStringLiteral("S") : QStringLiteral("N");
        for (int i = 0; i < h->count(); ++i) {
            if (m_fixedCols < i + 2)
                fixo = QStringLiteral("N");
            const int c = h->logicalIndex(i);
            exige(ExecutaLayout(
                QStringLiteral("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, "
                               "LARGURA, FIXO, TITULO_CAMPO) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {Usuario, NomeLayout().toUpper(), objectName().toUpper(), m_modelo->CampoDaColuna(c).toUpper(), i,
                 h->sectionSize(c), fixo, Titulo(c).remove(kMarca)}));
        }
        if (remoto)
            ConexaoServerClient->ComitaTransacao();
        else if (propria)
            SQLConnection->Commit();
    } catch (const Exception &) {
        if (!propria)
            return;
        try {
            if (remoto)
                ConexaoServerClient->RollbackTransacao();
            else
                SQLConnection->Rollback();
        } catch (const Exception &) {
            // A server that cannot be reached undoes the open transaction when the session ends.
        }
    }
}

void TDBGridTAV::LeEstado()
{
    if (!GravarEstado)
        return;
    const QString consulta = QStringLiteral(
        "select * from GER_USUARIO_GRID where USUARIO = ? and NOME_UNIT = ? and NOME_GRID = ? order by POSICAO");
    TParams parametros;
    parametros.Add(QString(), Usuario);
    parametros.Add(QString(), NomeLayout().toUpper());
    parametros.Add(QString(), objectName().toUpper());
    TClientDataSet cds;
    TSQLDataSet sds;
    TDataSet *linhas = &sds;
    if (MultiCamadas() && RemoteServer) {
        cds.SetProviderName(QStringLiteral("dspDBGridTAV"));
        cds.SetCommandText(consulta);
        RemoteServer->BuscaRegistros(cds, cds.ProviderName(), consulta, &parametros);
        linhas = &cds;
    } else {
        if (!SQLConnection)
            return;
        sds.SetSQLConnection(SQLConnection);
        sds.SetNoMetadata(true);
        sds.SetCommandText(consulta);
        sds.Params() = parametros;
        sds.Open();
    }
    QHeaderView *h = horizontalHeader();
    int fixas = 0;
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const QString campo = linhas->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString();
        const QString nomeGrid = linhas->FieldByName(QStringLiteral("NOME_GRID"))->AsString().trimmed();
        for (int c = 0; c < m_modelo->columnCount(); ++c) {
            if (m_modelo->CampoDaColuna(c).toUpper() != campo)
                continue;
            const QString titulo = linhas->FieldByName(QStringLiteral("TITULO_CAMPO"))->AsString();
            if (!titulo.trimmed().isEmpty() &&
                !(nomeGrid == QLatin1String("GRIDDEMANDA") && campo.contains(QLatin1String("DEMANDA_"))))
                SetTitulo(c, titulo);
            h->resizeSection(c, linhas->FieldByName(QStringLiteral("LARGURA"))->AsInteger());
            const int posicao = linhas->FieldByName(QStringLiteral("POSICAO"))->AsInteger();
            if (posicao >= 0 && posicao < h->count())
                h->moveSection(h->visualIndex(c), posicao);
        }
        if (linhas->FieldByName(QStringLiteral("FIXO"))->AsString() == QLatin1String("S"))
            ++fixas;
    }
    if (fixas > 0)
        m_fixedCols = fixas + 1;
    m_restaurado = true;
}

void TDBGridTAV::paintEvent(QPaintEvent *evento)
{
    if (GravarEstado && !m_restaurado && !NomeLayout().isEmpty()) {
        m_restaurado = true;
        try {
            LeEstado();
        } catch (const Exception &e) {
            // The grid still shows its rows; the stored layout is simply not applied.
            Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
        }
    }
    QTableView::paintEvent(evento);
}

void TDBGridTAV::keyPressEvent(QKeyEvent *evento)
{
    QTableView::keyPressEvent(evento);
    if (evento->key() == Qt::Key_Shift)
        m_shift = true;
    else if (m_shift && evento->key() == Qt::Key_R) {
        try {
            ApagaEstado();
        } catch (const Exception &e) {
            Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
        }
    }
    else if (m_shift && evento->key() == Qt::Key_E)
        ExportToTxt();
}

void TDBGridTAV::keyReleaseEvent(QKeyEvent *evento)
{
    QTableView::keyReleaseEvent(evento);
    if (evento->key() == Qt::Key_Shift)
        m_shift = false;
}

void TDBGridTAV::ExportToTxt()
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return;
    QString arquivo;
    {
        TBuscaDirExp dialogo(this);
        dialogo.resize(dialogo.width(), 150);
        dialogo.bPbForcarCSV = true;
        dialogo.iPbIdioma = Idioma;
        if (dialogo.exec() != QDialog::Accepted)
            return;
        arquivo = dialogo.edtArquivo()->text();
    }
    if (arquivo.isEmpty()) {
        Dialogos().Mensagem(QString(),
                            Texto("Campo requerido não informado: [Diretorio/Nome do arquivo de exportação]",
                                  "Campo necesario no informado: [Directorio/Nombre del archivo de exportación]"),
                            TMsgDlgType::mtWarning, mbOK, mbOK);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int registro = m_dataSet->RecNo();
    const QHeaderView *h = horizontalHeader();
    QStringList linhas;
    QStringList titulos;
    for (int i = 0; i < h->count(); ++i)
        titulos << Titulo(h->logicalIndex(i)).remove(u';');
    linhas << titulos.join(u';');
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
        QStringList valores;
        for (int i = 0; i < h->count(); ++i) {
            const QString campo = m_modelo->CampoDaColuna(h->logicalIndex(i));
            const TField *f = campo.isEmpty() ? nullptr : m_dataSet->FindField(campo);
            if (!f || f->IsNull())
                valores << QString();
            else if (GridSelecao && campo.compare(QLatin1String("SEL"), Qt::CaseInsensitive) == 0)
                valores << (f->Value().toBool() ? QStringLiteral("X") : QString());
            else
                valores << f->AsString().remove(u';');
        }
        linhas << valores.join(u';');
    }
    m_dataSet->SetRecNo(registro);
    QFile f(arquivo);
    const bool gravou = f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                        f.write(CodificaCp1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) >= 0 &&
                        f.flush();
    f.close();
    QApplication::restoreOverrideCursor();
    if (!gravou) {
        Dialogos().Mensagem(QString(),
                            Texto("Não foi possível gerar o arquivo de exportação!",
                                  "¡No fue posible generar el archivo de exportación!"),
                            TMsgDlgType::mtError, mbOK, mbOK);
        return;
    }
    Dialogos().Mensagem(QString(),
                        Texto("Arquivo Texto [", "Archivo Texto [") + arquivo + Texto("] gerado.", "] generado."),
                        TMsgDlgType::mtInformation, mbOK, mbOK);
}

} // namespace ombrexa
