/*
 * Draws the printed internal message on any paged device. Imprime sets A4 portrait with no device
 * margins, scales a layout of 96 units to the inch to the device, and prints one line per row of
 * the line dataset. Cabecalho repeats the header on every page and returns where the rows start,
 * and each page's foot carries the user's name. Visualiza and GeraPDF both hand Imprime to the
 * shared report helpers, so every output gets the same layout.
 */
#include "app/telas/rel_correio.h"

#include "app/aplicacao.h"
#include "app/telas/impressao_qt.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPagedPaintDevice>

namespace ombrexa {

namespace {

// The page is laid out in pixels of 96 to the inch (A4: 794 by 1123) and scaled to the device.
constexpr qreal kLarguraPagina = 794;
constexpr qreal kAlturaPagina = 1123;
constexpr qreal kMargem = 38;
constexpr qreal kLinha = 17;

QFont Fonte(int pixels, bool negrito = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

} // namespace

TRelCorreio::TRelCorreio(TClientDataSet &linhas, QObject *owner) : QObject(owner), m_linhas(linhas)
{
    setObjectName(QStringLiteral("relCorreio"));
}

QFont TRelCorreio::FonteMensagem()
{
    return Fonte(13);
}

QStringList TRelCorreio::QuebraTexto(const QString &texto)
{
    const QFontMetricsF medida(FonteMensagem());
    // A piece fits when its width in the message font is at most 712 units, which is the width
    // each row is drawn in.
    auto cabe = [&medida](const QString &t) { return medida.horizontalAdvance(t) <= kLarguraCampo; };
    QStringList linhas;
    QString normal = texto;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QString resto : normal.split(QLatin1Char('\n'))) {
        while (!cabe(resto)) {
            // corte starts at 1 and only grows, so each pass removes at least one character and
            // the loop ends, even when a single character is wider than the field.
            int corte = 1;
            while (corte < resto.size() && cabe(resto.left(corte + 1)))
                ++corte;
            // The backward search starts at corte, the first character that did not fit, so a
            // blank just after the fitting prefix counts. A blank at index 0 is passed over, and
            // with no blank the cut falls inside the word. Example: in "aaa bbb ccc" with only
            // "aaa bbb c" fitting, corte is 9, the blank is found at 7, corte becomes 8, the line
            // is "aaa bbb" and "ccc" goes on.
            const qsizetype branco = resto.lastIndexOf(QLatin1Char(' '), corte);
            if (branco > 0)
                corte = static_cast<int>(branco + 1);
            linhas << resto.left(corte).trimmed();
            resto = resto.mid(corte);
        }
        linhas << resto;
    }
    return linhas;
}

qreal TRelCorreio::Cabecalho(QPainter &p, int pagina)
{
    TAplicacao *apl = Aplicacao();
    const qreal largura = kLarguraPagina - 2 * kMargem;
    qreal y = kMargem;
    // escreve draws one row of height kLinha at the current y, across the full width by default.
    // Only the caller moves y, so two calls in a row share it: the company with the page number,
    // and the legal name with the date.
    auto escreve = [&](const QFont &f, const QString &texto, Qt::Alignment alinhamento, qreal x = kMargem,
                       qreal w = -1) {
        p.setFont(f);
        p.drawText(QRectF(x, y, w < 0 ? largura : w, kLinha), alinhamento | Qt::AlignVCenter, texto);
    };
    escreve(Fonte(14, true), apl ? apl->NomeEmpresa() : QString(), Qt::AlignLeft);
    escreve(Fonte(11), QStringLiteral("Página: %1").arg(pagina), Qt::AlignRight);
    y += kLinha;
    escreve(Fonte(11), apl ? apl->RazaoSocial() : QString(), Qt::AlignLeft);
    escreve(Fonte(11), QStringLiteral("Data: ") + AgoraLocal().toString(QStringLiteral("dd/MM/yyyy")), Qt::AlignRight);
    y += kLinha * 1.5;
    escreve(Fonte(15, true), QStringLiteral("Email´s do Correio Eletrônico do Vorn DMS"), Qt::AlignHCenter);
    y += kLinha * 1.5;
    p.drawLine(QPointF(kMargem, y), QPointF(kMargem + largura, y));
    y += kLinha / 2;
    const qreal rotulo = 90;
    for (const auto &[titulo, valor] : {std::pair{QStringLiteral("De:"), De}, {QStringLiteral("Enviado em:"), EnviadoEm},
                                        {QStringLiteral("Para:"), Para}, {QStringLiteral("Assunto:"), Assunto}}) {
        escreve(Fonte(12, true), titulo, Qt::AlignLeft, kMargem, rotulo);
        escreve(Fonte(12), valor, Qt::AlignLeft, kMargem + rotulo, largura - rotulo);
        y += kLinha;
    }
    y += kLinha / 2;
    escreve(Fonte(13, true), Titulo, Qt::AlignLeft);
    y += kLinha * 1.5;
    // Traced from y = 38, the rule is drawn at 106, the four heading rows end at 182.5, Titulo is
    // drawn at 191 and 216.5 is returned.
    return y;
}

void TRelCorreio::Imprime(QPagedPaintDevice &destino)
{
    destino.setPageSize(QPageSize(QPageSize::A4));
    destino.setPageOrientation(QPageLayout::Portrait);
    destino.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&destino);
    if (!p.isActive())
        throw EInOutError(QStringLiteral("Não foi possível iniciar a impressão."));
    // The smaller ratio keeps the A4 proportions, so the whole layout fits even a device of
    // slightly different aspect.
    const qreal escala = qMin(destino.width() / kLarguraPagina, destino.height() / kAlturaPagina);
    p.scale(escala, escala);
    // The footer starts at 1068, and a row is drawn only when it ends at or above it, so from
    // 216.5 each page holds 50 rows.
    const qreal rodape = kAlturaPagina - kMargem - kLinha;
    const QString usuario = Aplicacao() ? Aplicacao()->NomeUsuario() : QString();
    auto fechaPagina = [&]() {
        p.setFont(Fonte(11));
        p.drawText(QRectF(kMargem, rodape, kLarguraPagina - 2 * kMargem, kLinha), Qt::AlignRight | Qt::AlignVCenter,
                   usuario);
    };
    int pagina = 1;
    qreal y = Cabecalho(p, pagina);
    // The dataset is walked from its first row and is left at its end. An empty dataset still
    // prints one page with its header and footer.
    for (m_linhas.First(); !m_linhas.Eof(); m_linhas.Next()) {
        if (y + kLinha > rodape) {
            fechaPagina();
            destino.newPage();
            y = Cabecalho(p, ++pagina);
        }
        p.setFont(FonteMensagem());
        p.drawText(QRectF(kMargem, y, kLarguraCampo, kLinha), Qt::AlignLeft | Qt::AlignVCenter,
                   m_linhas.FieldByName(QStringLiteral("MENSAGEM"))->AsString());
        y += kLinha;
    }
    fechaPagina();
}

void TRelCorreio::Visualiza()
{
    VisualizaRelatorio(Titulo, [this](QPagedPaintDevice &destino) { Imprime(destino); });
}

void TRelCorreio::GeraPDF(const QString &arquivo)
{
    GeraPDFRelatorio(arquivo, Titulo, [this](QPagedPaintDevice &destino) { Imprime(destino); });
}

} // namespace ombrexa
