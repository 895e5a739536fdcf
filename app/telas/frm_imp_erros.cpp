/*
 * Lays out and paints a paged text report of lines held in a one-column dataset: AdicionaLinha
 * splits each line with Quebra into rows of at most 132 characters, and Imprime paints those rows
 * under a header repeated on each page, with a rule and the user name as footer. Visualiza and
 * GeraPDF both hand Imprime to the shared report helpers as the painting callback. A per-user
 * temporary file name is built at construction and removed both then and at destruction; Visualiza
 * saves the dataset to it before the preview.
 */
#include "app/telas/frm_imp_erros.h"

#include "app/aplicacao.h"
#include "app/telas/impressao_qt.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace ombrexa {

namespace {
// Width of DES_ERRO and the longest row Quebra leaves.
constexpr int kLarguraLinha = 132;

// The line height on the device being painted: a printer's resolution is many times the screen's, and metrics
// taken from the font alone (screen resolution) would put every line on top of the one before.
qreal AlturaLinha(const QPainter &p)
{
    // The 1.2 factor adds a fifth of the font height between rows.
    return QFontMetricsF(p.font(), p.device()).height() * 1.2;
}
} // namespace

TfrmImpErros::TfrmImpErros(QObject *owner) : QObject(owner), cdsErros(new TClientDataSet(this))
{
    setObjectName(QStringLiteral("frmImpErros"));
    cdsErros->setObjectName(QStringLiteral("cdsErros"));
    const int usuario = Aplicacao() ? Aplicacao()->Usuario() : 0;
    // One temporary file per user number (0 with no application), in the program folder; removing
    // it here drops a file left over from an earlier run.
    m_arquivoTemporario = PastaPrograma() + QStringLiteral("TMP%1.XML").arg(usuario);
    QFile::remove(m_arquivoTemporario);
    cdsErros->DefineCampos({{QStringLiteral("DES_ERRO"), TFieldType::ftString, kLarguraLinha}});
    cdsErros->CreateDataSet();
    // Rows are only appended and read back for painting.
    cdsErros->SetLogChanges(false);
}

TfrmImpErros::~TfrmImpErros()
{
    QFile::remove(m_arquivoTemporario);
}

QStringList TfrmImpErros::Quebra(const QString &linha)
{
    QStringList partes;
    QString resto = linha;
    while (resto.size() > kLarguraLinha) {
        // At the last blank that fits, so words stay whole; a longer word (a path) breaks where the line ends.
        qsizetype corte = resto.lastIndexOf(QLatin1Char(' '), kLarguraLinha);
        // lastIndexOf searches backwards from index 132. A result of 0 (a blank only at the start,
        // as a remainder beginning with its blank) or -1 (no blank) cuts at 132, so each pass
        // shortens resto and no part is empty. For a 140-character line with its last fitting
        // blank at 100, the parts are 100 characters and 40 characters, the second starting with
        // that blank.
        if (corte <= 0)
            corte = kLarguraLinha;
        // The blank stays at the head of the remainder, so joining the parts gives back the line.
        partes << resto.left(corte);
        resto = resto.mid(corte);
    }
    partes << resto;
    return partes;
}

void TfrmImpErros::AdicionaLinha(const QString &linha)
{
    // A line longer than the field takes as many rows as it needs, printed one under the other: nothing is cut.
    for (const QString &parte : Quebra(linha)) {
        cdsErros->Append();
        cdsErros->FieldByName(QStringLiteral("DES_ERRO"))->SetAsString(parte);
        cdsErros->Post();
    }
}

void TfrmImpErros::Cabecalho(QPainter &p, const QRectF &pagina, int numero, qreal &y)
{
    TAplicacao *apl = Aplicacao();
    const qreal linha = AlturaLinha(p);
    auto escreve = [&](const QString &texto, Qt::Alignment alinhamento = Qt::AlignLeft) {
        // Each call paints on the current y without moving it: a left and a right text in a row
        // share one line until y is advanced.
        p.drawText(QRectF(pagina.left(), y, pagina.width(), linha), alinhamento | Qt::AlignVCenter, texto);
    };
    QFont negrito = p.font();
    negrito.setBold(true);
    const QFont normal = p.font();
    p.setFont(negrito);
    escreve(apl ? apl->NomeEmpresa() : QString());
    escreve(QStringLiteral("Página: %1").arg(numero), Qt::AlignRight);
    y += linha;
    p.setFont(normal);
    escreve(apl ? apl->RazaoSocial() : QString());
    escreve(QStringLiteral("Emissão: ") + AgoraLocal().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), Qt::AlignRight);
    y += linha;
    escreve(QStringLiteral("Número DN: ") + NumeroDN);
    y += linha;
    p.setFont(negrito);
    escreve(Titulo1, Qt::AlignHCenter);
    y += linha;
    escreve(Titulo2, Qt::AlignHCenter);
    y += linha;
    p.setFont(normal);
    // The rule sits a quarter line below the titles, and the first data row starts half a line
    // lower.
    p.drawLine(QPointF(pagina.left(), y + linha / 4), QPointF(pagina.right(), y + linha / 4));
    y += linha / 2;
}

void TfrmImpErros::Imprime(QPagedPaintDevice &destino)
{
    // Set before the painter opens the device, so the first page already has it.
    destino.setPageOrientation(Orientacao == QLatin1String("L") ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter p(&destino);
    if (!p.isActive())
        throw EInOutError(QStringLiteral("Não foi possível iniciar a impressão."));
    QFont fonte(QStringLiteral("DejaVu Sans Mono"));
    fonte.setPointSizeF(7.5);
    p.setFont(fonte);
    const QRectF pagina(0, 0, destino.width(), destino.height());
    const qreal linha = AlturaLinha(p);
    // The footer line sits one and a half lines above the page bottom; data rows stop above it.
    const qreal rodape = pagina.bottom() - linha * 1.5;
    const QString usuario = Aplicacao() ? Aplicacao()->NomeUsuario() : QString();
    int numero = 1;
    qreal y = pagina.top();
    auto fechaPagina = [&]() {
        p.drawLine(QPointF(pagina.left(), rodape), QPointF(pagina.right(), rodape));
        p.drawText(QRectF(pagina.left(), rodape, pagina.width(), linha), Qt::AlignLeft | Qt::AlignVCenter, usuario);
    };
    Cabecalho(p, pagina, numero, y);
    for (cdsErros->First(); !cdsErros->Eof(); cdsErros->Next()) {
        // Checked before each row: a row that would cross the footer closes the page, and the next
        // page starts with the header carrying the page number plus one.
        if (y + linha > rodape) {
            fechaPagina();
            destino.newPage();
            y = pagina.top();
            Cabecalho(p, pagina, ++numero, y);
        }
        p.drawText(QRectF(pagina.left(), y, pagina.width(), linha), Qt::AlignLeft | Qt::AlignVCenter,
                   cdsErros->FieldByName(QStringLiteral("DES_ERRO"))->AsString());
        y += linha;
    }
    // The last page is closed after the loop, so an empty dataset still gives one page with header
    // and footer.
    fechaPagina();
}

void TfrmImpErros::Visualiza()
{
    cdsErros->SaveToFile(m_arquivoTemporario);
    VisualizaRelatorio(Titulo1, [this](QPagedPaintDevice &destino) { Imprime(destino); });
}

void TfrmImpErros::GeraPDF(const QString &arquivo)
{
    GeraPDFRelatorio(arquivo, Titulo1, [this](QPagedPaintDevice &destino) { Imprime(destino); });
}

} // namespace ombrexa
