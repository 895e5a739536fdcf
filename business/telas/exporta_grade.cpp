// The report filters and the grid's spreadsheet export of the general-functions module.

#include "app/aplicacao.h"
#include "business/telas/seleciona_registros.h"
#include "data/direitos_usuario.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "ui/dataset_model.h"
#include "ui/grid_tav.h"
#include "util/lancador.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QTableView>
#include <xlsxwriter.h>

namespace ombrexa {

namespace {

// The function that lets a user open an exported spreadsheet at once.
constexpr int kFuncaoAbreExportacao = 269;

// The name with its last extension replaced (or added), as the platform's ChangeFileExt does.
QString TrocaExtensao(const QString &arquivo, const QString &extensao)
{
    // Examples: "relatorio.csv" becomes "relatorio.xlsx" and "dados" becomes "dados.xlsx". Because
    // only a dot past the first character counts, ".cfg" becomes ".cfg.xlsx".
    const QFileInfo info(arquivo);
    const QString nome = info.fileName();
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    const QString base = ponto > 0 ? nome.left(ponto) : nome;
    // The folder part is cut from the original string, so its separators stay exactly as given.
    const QString pasta = arquivo.left(arquivo.size() - nome.size());
    return pasta + base + extensao;
}

// A view's display mask (",0.00") as a spreadsheet number format; empty keeps the general format.
QByteArray FormatoNumero(const QString &mascara)
{
    // Examples: ",0.00" gives "#,##0.00", "0.000" gives "0.000", and ",0" gives "#,##0". The
    // number of decimals is the count of characters after the first dot.
    if (mascara.isEmpty())
        return {};
    const qsizetype ponto = mascara.indexOf(QLatin1Char('.'));
    const int decimais = ponto < 0 ? 0 : int(mascara.size() - ponto - 1);
    QByteArray formato = mascara.startsWith(QLatin1Char(',')) ? "#,##0" : "0";
    if (decimais > 0)
        formato += '.' + QByteArray(decimais, '0');
    return formato;
}

lxw_datetime DataPlanilha(const QDateTime &d)
{
    // Milliseconds are kept as a fraction of the seconds field.
    return lxw_datetime{d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                        d.time().second() + d.time().msec() / 1000.0};
}

// Wraps one libxlsxwriter workbook that has a single sheet. Every write is checked, and any error
// raises EInOutError. The file on disk is removed unless Fecha finishes without error.
class Planilha {
public:
    // The members are initialised in declaration order, so m_nome, the encoded path, exists before
    // workbook_new receives it.
    explicit Planilha(const QString &arquivo)
        : m_arquivo(arquivo), m_nome(QFile::encodeName(QDir::toNativeSeparators(arquivo))),
          m_livro(workbook_new(m_nome.constData()))
    {
        if (!m_livro)
            Falha(LXW_ERROR_MEMORY_MALLOC_FAILED);
        m_folha = workbook_add_worksheet(m_livro, "Planilha1");
        m_titulo = workbook_add_format(m_livro);
        format_set_bold(m_titulo);
        m_data = workbook_add_format(m_livro);
        format_set_num_format(m_data, "dd/mm/yyyy");
        m_dataHora = workbook_add_format(m_livro);
        format_set_num_format(m_dataHora, "dd/mm/yyyy hh:mm:ss");
    }
    // Also runs while an exception from Titulo or Celula unwinds, and in that case removes the
    // file that the close has just written.
    ~Planilha()
    {
        if (m_livro)
            workbook_close(m_livro); // only after a failure: the file is then removed below
        if (!m_gravada)
            QFile::remove(m_arquivo);
    }

    void Titulo(int coluna, const QString &texto, double largura)
    {
        Confere(worksheet_write_string(m_folha, 0, lxw_col_t(coluna), texto.toUtf8().constData(), m_titulo));
        Confere(worksheet_set_column(m_folha, lxw_col_t(coluna), lxw_col_t(coluna), largura, nullptr));
    }

    // Row 0 holds the titles, so data rows start at 1. A null value leaves the cell empty. Numbers
    // take the mask's format and dates take a fixed day format. Every other type, including bool,
    // is written as its display text, and empty text is skipped.
    void Celula(int linha, int coluna, const QVariant &valor, const QString &texto, const QString &mascara)
    {
        const lxw_row_t l = lxw_row_t(linha);
        const lxw_col_t c = lxw_col_t(coluna);
        if (valor.isNull())
            return;
        switch (valor.metaType().id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float:
            Confere(worksheet_write_number(m_folha, l, c, valor.toDouble(), FormatoDe(mascara)));
            return;
        case QMetaType::QDate: {
            lxw_datetime d = DataPlanilha(valor.toDate().startOfDay());
            Confere(worksheet_write_datetime(m_folha, l, c, &d, m_data));
            return;
        }
        case QMetaType::QDateTime: {
            lxw_datetime d = DataPlanilha(valor.toDateTime());
            Confere(worksheet_write_datetime(m_folha, l, c, &d, m_dataHora));
            return;
        }
        default:
            if (!texto.isEmpty())
                Confere(worksheet_write_string(m_folha, l, c, texto.toUtf8().constData(), nullptr));
        }
    }

    void Fecha()
    {
        // m_livro is cleared before the check, so a failed close is not repeated by the
        // destructor, which then removes the partial file.
        const lxw_error erro = workbook_close(m_livro);
        m_livro = nullptr;
        Confere(erro);
        m_gravada = true;
    }

private:
    // Each distinct format string creates one workbook format, cached in m_numeros. The reference
    // into the hash inserts the entry and fills it with a single lookup.
    lxw_format *FormatoDe(const QString &mascara)
    {
        const QByteArray formato = FormatoNumero(mascara);
        if (formato.isEmpty())
            return nullptr;
        lxw_format *&f = m_numeros[formato];
        if (!f) {
            f = workbook_add_format(m_livro);
            format_set_num_format(f, formato.constData());
        }
        return f;
    }

    void Confere(lxw_error erro) const
    {
        if (erro != LXW_NO_ERROR)
            Falha(erro);
    }

    [[noreturn]] void Falha(lxw_error erro) const
    {
        throw EInOutError(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                              .arg(QDir::toNativeSeparators(m_arquivo), QString::fromUtf8(lxw_strerror(erro))));
    }

    QString m_arquivo;
    QByteArray m_nome;
    lxw_workbook *m_livro;
    lxw_worksheet *m_folha = nullptr;
    lxw_format *m_titulo = nullptr, *m_data = nullptr, *m_dataHora = nullptr;
    QHash<QByteArray, lxw_format *> m_numeros;
    bool m_gravada = false;
};

} // namespace

// The parameters dataset is recreated empty, so filters from an earlier report do not remain. When
// PPai is null, the whole form is searched.
void TdmFuncoesGerais::ExportaFiltro(QWidget *PForm, QWidget *PPai)
{
    TClientDataSet *parametros = Cds(QStringLiteral("cdsParametrosRel"));
    parametros->Close();
    parametros->CreateDataSet();
    ColetaFiltrosControles(*this, PPai ? PPai : PForm);
}

// Whatever extension the caller gives, the file is written as .xlsx. The path is returned even
// when it is not opened.
QString TdmFuncoesGerais::ExportaGridExcel(const QString &pArquivo, TcxDBGridTAV &pView, bool pAbreAuto)
{
    const QString arquivo = TrocaExtensao(pArquivo, QStringLiteral(".xlsx"));
    const TDataSetModel &modelo = *pView.Modelo();
    const QHeaderView &cabecalho = *pView.View()->horizontalHeader();
    QList<int> colunas;
    // Columns are taken in visual order and mapped to model indexes, so the sheet follows the
    // user's reordering, and hidden columns are skipped.
    for (int v = 0; v < cabecalho.count(); ++v)
        if (!cabecalho.isSectionHidden(cabecalho.logicalIndex(v)))
            colunas << cabecalho.logicalIndex(v);
    {
        // The block scope destroys the workbook before the existence check below, so a failed
        // export has already removed its file.
        Planilha planilha(arquivo);
        // Column widths follow the view's, at about seven pixels a character.
        for (int i = 0; i < colunas.size(); ++i)
            planilha.Titulo(i, modelo.headerData(colunas[i], Qt::Horizontal).toString(),
                            qMax(8.0, cabecalho.sectionSize(colunas[i]) / 7.0));
        const QList<int> registros = pView.RegistrosFiltrados();
        for (int r = 0; r < registros.size(); ++r)
            for (int i = 0; i < colunas.size(); ++i) {
                // The filtered record numbers start at 1, while the model's rows start at 0.
                const int linha = registros[r] - 1;
                const QString mascara =
                    colunas[i] < modelo.Colunas().size() ? modelo.Colunas()[colunas[i]].mascara : QString();
                planilha.Celula(r + 1, i, modelo.Valor(linha, colunas[i]), modelo.Texto(linha, colunas[i]), mascara);
            }
        planilha.Fecha();
    }
    const TAplicacao *apl = AplicacaoModulo();
    // The file is opened only when it exists, the caller asked for it, and the user holds the
    // right for function 269. Without an application object, user 0 is checked.
    if (QFile::exists(arquivo) && pAbreAuto &&
        TDireitosUsuario().PermissaoFuncao(apl ? apl->Usuario() : 0, kFuncaoAbreExportacao))
        LancaPrograma(AbridorDoSistema(), {arquivo});
    return arquivo;
}

} // namespace ombrexa
