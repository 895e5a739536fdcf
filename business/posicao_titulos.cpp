// Receivables position report of the report module's twin.

#include "app/aplicacao.h"
#include "data/dm_relatorios_kestor.h"
#include "data/ponte_dll.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ombrexa {

namespace {

using TLinha = QHash<QString, QVariant>;

const QStringList kColunasEntrada = {
    QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("TITULO"), QStringLiteral("DUPLICATA"),
    QStringLiteral("CLIENTE"), QStringLiteral("TIPO"), QStringLiteral("CODIGO_RESUMO"),
    QStringLiteral("DESCRICAO_RESUMO"), QStringLiteral("VAL_TITULO"), QStringLiteral("VAL_DEVOLUCAO"),
    QStringLiteral("VAL_PAGAMENTO"), QStringLiteral("VAL_DEVOLUCAO_CHEQUE"), QStringLiteral("STATUS"),
    QStringLiteral("DTA_VENCIMENTO"), QStringLiteral("DTA_EMISSAO"), QStringLiteral("DTA_DEVOLUCAO_CHEQUE"),
    QStringLiteral("USA_VALOR_NEGOCIADO"), QStringLiteral("VAL_PAGTO_NG")};

// Result layout shared by detail ('G') and summary ('R') rows. HISTORICO is 4000 characters wide
// only when history is printed, and one character otherwise.
QVector<TFieldDef> CamposResultado(bool imprimeHistorico)
{
    using T = TFieldType;
    return {{QStringLiteral("EMPRESA"), T::ftInteger, 0},
            {QStringLiteral("REVENDA"), T::ftInteger, 0},
            {QStringLiteral("DEPARTAMENTO"), T::ftInteger, 0},
            {QStringLiteral("NOME_DEPARTAMENTO"), T::ftString, 20},
            {QStringLiteral("BANCO"), T::ftInteger, 0},
            {QStringLiteral("NOME_BANCO"), T::ftString, 20},
            {QStringLiteral("AGENCIA"), T::ftInteger, 0},
            {QStringLiteral("CLIENTE"), T::ftString, 20},
            {QStringLiteral("NOME_CLIENTE"), T::ftString, 70},
            {QStringLiteral("CGCCPF"), T::ftFloat, 0},
            {QStringLiteral("PLANO_CONTRATO"), T::ftString, 20},
            {QStringLiteral("TITULO"), T::ftFloat, 0},
            {QStringLiteral("DUPLICATA"), T::ftString, 20},
            {QStringLiteral("VENCIDO"), T::ftFloat, 0},
            {QStringLiteral("AVENCER"), T::ftFloat, 0},
            {QStringLiteral("TIPO_COBRANCA"), T::ftString, 1},
            {QStringLiteral("DTA_EMISSAO"), T::ftDateTime, 0},
            {QStringLiteral("DTA_VENCIMENTO"), T::ftDateTime, 0},
            {QStringLiteral("ORIGEM"), T::ftInteger, 0},
            {QStringLiteral("NOME_ORIGEM"), T::ftString, 20},
            {QStringLiteral("TIPO"), T::ftString, 2},
            {QStringLiteral("TIPO_REGISTRO"), T::ftString, 1},
            {QStringLiteral("CODIGO_RESUMO"), T::ftString, 10},
            {QStringLiteral("DESCRICAO_RESUMO"), T::ftString, 20},
            {QStringLiteral("AVENCER30"), T::ftFloat, 0},
            {QStringLiteral("AVENCER60"), T::ftFloat, 0},
            {QStringLiteral("AVENCER90"), T::ftFloat, 0},
            {QStringLiteral("AVENCER120"), T::ftFloat, 0},
            {QStringLiteral("VENCIDA30"), T::ftFloat, 0},
            {QStringLiteral("VENCIDA60"), T::ftFloat, 0},
            {QStringLiteral("VENCIDA90"), T::ftFloat, 0},
            {QStringLiteral("VENCIDA120"), T::ftFloat, 0},
            {QStringLiteral("AVENCERM120"), T::ftFloat, 0},
            {QStringLiteral("VENCIDAM120"), T::ftFloat, 0},
            {QStringLiteral("VENDEDOR"), T::ftInteger, 0},
            {QStringLiteral("NOME_VENDEDOR"), T::ftString, 40},
            {QStringLiteral("QUEBRA1S"), T::ftString, 32},
            {QStringLiteral("QUEBRA2S"), T::ftString, 32},
            {QStringLiteral("DESCRICAO_QUEBRA1"), T::ftString, 40},
            {QStringLiteral("DESCRICAO_QUEBRA2"), T::ftString, 40},
            {QStringLiteral("QUEBRA1"), T::ftString, 20},
            {QStringLiteral("QUEBRA2"), T::ftString, 20},
            {QStringLiteral("NOSSONUMERO"), T::ftString, 16},
            {QStringLiteral("OPERACAO"), T::ftInteger, 0},
            {QStringLiteral("DES_LOCAL"), T::ftString, 50},
            {QStringLiteral("HISTORICO"), T::ftString, imprimeHistorico ? 4000 : 1},
            {QStringLiteral("PREVISAO"), T::ftString, 1},
            {QStringLiteral("NOME_REVENDA"), T::ftString, 50},
            {QStringLiteral("DES_TIPO"), T::ftString, 30},
            {QStringLiteral("CONDICAO"), T::ftInteger, 0},
            {QStringLiteral("DES_CONDICAO"), T::ftString, 30}};
}

// One statement row, read once with every column it has; a column the report needs and the row lacks raises
// with its name.
class TLinhaTitulo {
public:
    // Column names are expected in upper case, as LeComando stores them.
    explicit TLinhaTitulo(TLinha valores) : m_valores(std::move(valores)) {}

    // A column that is present but NULL returns a null QVariant; only an absent column raises.
    QVariant Valor(const QString &coluna) const
    {
        const auto it = m_valores.constFind(coluna);
        if (it == m_valores.constEnd())
            throw Exception(QStringLiteral("Campo [%1] não encontrado no comando da posição de títulos.").arg(coluna));
        return it.value();
    }
    QString Texto(const QString &c) const { return Valor(c).toString(); }
    double Numero(const QString &c) const { return Valor(c).toDouble(); }
    // Rounds to the nearest whole number, so 12.5 gives 13; text that is not a number gives 0.
    qint64 Inteiro(const QString &c) const { return std::llround(Valor(c).toDouble()); }
    // A date exists when the column holds a non-null value; an absent column still raises through
    // Valor.
    bool TemData(const QString &c) const { return Valor(c).isValid() && !Valor(c).isNull(); }
    TDateTime Data(const QString &c) const
    {
        const QVariant v = Valor(c);
        // 0 stands for no date.
        if (v.isNull())
            return 0;
        if (v.typeId() == QMetaType::QDate)
            return ToDateTime(v.toDate());
        if (v.typeId() == QMetaType::QDateTime)
            return ToDateTime(v.toDateTime());
        // A date the statement hands over as text: ISO as the database writes it, or the system's own format.
        const QString texto = v.toString().trimmed();
        const QDate dia = QDate::fromString(texto, Qt::ISODate);
        if (dia.isValid())
            return ToDateTime(dia);
        const QDateTime momento = QDateTime::fromString(texto, Qt::ISODate);
        if (momento.isValid())
            return ToDateTime(momento);
        return DataHoraDeTexto(texto);
    }
    // Empty text when the row has no date, so break captions and keys built from it are empty too.
    QString DataTexto(const QString &c, const QString &formato) const
    {
        return TemData(c) ? FromDateTime(Data(c)).toString(formato) : QString();
    }

    // The amount paid: returned cheques count back against a cheque title's payments.
    double Pago() const
    {
        const double pago = Numero(QStringLiteral("VAL_PAGAMENTO"));
        return Texto(QStringLiteral("TIPO")) == QLatin1String("CH") ? pago - Numero(QStringLiteral("VAL_DEVOLUCAO_CHEQUE"))
                                                                   : pago;
    }
    // Remaining balance: 1000 titled, 100 returned goods and 300 paid give 600. A cheque with the
    // same numbers and 200 of it returned counts 100 as paid, so its balance is 800.
    double Saldo() const
    {
        return Numero(QStringLiteral("VAL_TITULO")) - Numero(QStringLiteral("VAL_DEVOLUCAO")) - Pago();
    }
    // The negotiated payment replaces the balance only when USA_VALOR_NEGOCIADO is 'S' and that
    // payment is above zero.
    double ValorVencido() const
    {
        const double negociado = Numero(QStringLiteral("VAL_PAGTO_NG"));
        return Texto(QStringLiteral("USA_VALOR_NEGOCIADO")) == QLatin1String("S") && negociado > 0 ? negociado
                                                                                                   : Saldo();
    }
    // Title key of the summary: the instalment up to the width of the result's column, so "01A" and "01B" stay
    // two titles.
    QString ChaveSomada() const
    {
        return QStringList{QString::number(Inteiro(QStringLiteral("EMPRESA"))),
                           QString::number(Inteiro(QStringLiteral("REVENDA"))),
                           QString::number(Inteiro(QStringLiteral("TITULO"))),
                           Texto(QStringLiteral("DUPLICATA")).left(20), Texto(QStringLiteral("TIPO")).left(2),
                           QString::number(Inteiro(QStringLiteral("CLIENTE")))}
            .join(QChar(0x1f));
    }
    // Compared as raw text to find where one group ends in the sorted list. It includes the
    // description, so two descriptions under one CODIGO_RESUMO and TIPO make two groups.
    QString Grupo() const
    {
        return QStringList{Texto(QStringLiteral("EMPRESA")), Texto(QStringLiteral("REVENDA")),
                           Texto(QStringLiteral("CODIGO_RESUMO")), Texto(QStringLiteral("DESCRICAO_RESUMO")),
                           Texto(QStringLiteral("TIPO"))}
            .join(QChar(0x1f));
    }

private:
    TLinha m_valores;
};

// Settings of one run: referencia is the date titles are aged against, processamento is the
// processing date, and dias holds the upper limits of the first four aging bands.
struct TOpcoesPosicao {
    TDateTime referencia = 0;
    TDateTime processamento = 0;
    bool tipo2 = false;
    bool tipo5 = false;
    // When set and the reference date is a Monday, titles get two extra days before counting as
    // overdue.
    bool graca = false;
    int dias[4] = {0, 0, 0, 0};
};

// Overdue means the reference date is after the due date. With graca on a Monday, the due date
// moves two days on: a title due Saturday is not overdue on Monday (Saturday + 2 = Monday), while
// one due Friday is.
bool Vencido(const TLinhaTitulo &l, const TOpcoesPosicao &o)
{
    const TDateTime vencimento = l.Data(QStringLiteral("DTA_VENCIMENTO"));
    const bool segunda = QDate(FromDateTime(o.referencia).date()).dayOfWeek() == Qt::Monday;
    return o.graca && segunda ? o.referencia > vencimento + 2 : o.referencia > vencimento;
}

// False for rows left out of both detail and summary. A settled status (PT, LP, CD, DE) whose
// title value matches paid plus returned within 0.001 is dropped, and cheques go through the type
// filters. tipo5 alone keeps only cheques returned on or before the reference date. tipo2 alone
// drops every cheque with a returned amount. Both or neither apply no cheque filter.
bool PassaFiltros(const TLinhaTitulo &l, const TOpcoesPosicao &o)
{
    static const QStringList quitados = {QStringLiteral("PT"), QStringLiteral("LP"), QStringLiteral("CD"),
                                         QStringLiteral("DE")};
    if (quitados.contains(l.Texto(QStringLiteral("STATUS"))) &&
        std::fabs(l.Numero(QStringLiteral("VAL_TITULO")) - (l.Pago() + l.Numero(QStringLiteral("VAL_DEVOLUCAO")))) <=
            0.001)
        return false;
    const bool cheque = l.Texto(QStringLiteral("TIPO")) == QLatin1String("CH");
    if (cheque && o.tipo5 && !o.tipo2 &&
        !(l.TemData(QStringLiteral("DTA_DEVOLUCAO_CHEQUE")) &&
          l.Data(QStringLiteral("DTA_DEVOLUCAO_CHEQUE")) <= o.referencia))
        return false;
    if (cheque && o.tipo2 && !o.tipo5 && l.Numero(QStringLiteral("VAL_DEVOLUCAO_CHEQUE")) > 0)
        return false;
    return true;
}

// Pads with zeros to the width so keys sort correctly as text: 42 at width 5 gives 00042. Longer
// numbers are not cut.
QString Zeros(qint64 valor, int largura)
{
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
}

// Up to 15 significant digits with no trailing zeros, so a title number of 123 shows as 123.
QString NumeroTexto(double valor)
{
    return QString::number(valor, 'g', 15);
}

// titulo is the caption shown for a break and chave is what its rows group and sort by. descricao
// is the name stored only when temDescricao is set.
struct TQuebra {
    QString titulo, chave, descricao;
    bool temDescricao = false;
};

// Builds break data from a code. Dates get dd-MM-yyyy captions and yyyy-MM-dd keys, so text order
// is date order, and numbers get zero-padded keys. Any code outside 1 to 12 returns an empty
// break, which PreencheQuebras skips.
TQuebra Quebra(int codigo, const TLinhaTitulo &l)
{
    const QString dma = QStringLiteral("dd-MM-yyyy");
    const QString amd = QStringLiteral("yyyy-MM-dd");
    auto comDescricao = [](QString titulo, QString chave, QString descricao) {
        return TQuebra{std::move(titulo), std::move(chave), std::move(descricao), true};
    };
    switch (codigo) {
    case 1:
        return {QStringLiteral("Data de Emissao : ") + l.DataTexto(QStringLiteral("DTA_EMISSAO"), dma),
                l.DataTexto(QStringLiteral("DTA_EMISSAO"), amd), {}, false};
    case 2:
        return {QStringLiteral("Data de Vencimento : ") + l.DataTexto(QStringLiteral("DTA_VENCIMENTO"), dma),
                l.DataTexto(QStringLiteral("DTA_VENCIMENTO"), amd), {}, false};
    case 3:
        return {QStringLiteral("Titulo : ") + NumeroTexto(l.Numero(QStringLiteral("TITULO"))),
                Zeros(l.Inteiro(QStringLiteral("TITULO")), 10), {}, false};
    case 4:
        return comDescricao(QStringLiteral("Banco : ") + l.Texto(QStringLiteral("BANCO")),
                            Zeros(l.Inteiro(QStringLiteral("BANCO")), 3), l.Texto(QStringLiteral("DES_BANCO")));
    case 5:
        return {QStringLiteral("Data Contábil : ") + l.DataTexto(QStringLiteral("DTA_CONTABIL"), dma),
                l.DataTexto(QStringLiteral("DTA_CONTABIL"), amd), {}, false};
    case 6:
        return comDescricao(QStringLiteral("Vendedor : ") + l.Texto(QStringLiteral("VENDEDOR")),
                            Zeros(l.Inteiro(QStringLiteral("VENDEDOR")), 7), l.Texto(QStringLiteral("NOME_VENDEDOR")));
    case 7:
        return comDescricao(QStringLiteral("Origem : ") + l.Texto(QStringLiteral("ORIGEM")),
                            Zeros(l.Inteiro(QStringLiteral("ORIGEM")), 5), l.Texto(QStringLiteral("NOME_ORIGEM")));
    case 8:
        // The charge-type break is keyed by its description, not by the code.
        return comDescricao(QStringLiteral("Cobrança : ") + l.Texto(QStringLiteral("TIPO_COBRANCA")),
                            l.Texto(QStringLiteral("DES_TIPO_COBRANCA")), l.Texto(QStringLiteral("DES_TIPO_COBRANCA")));
    case 9:
        return comDescricao(QStringLiteral("Depto : ") + l.Texto(QStringLiteral("DEPARTAMENTO")),
                            Zeros(l.Inteiro(QStringLiteral("DEPARTAMENTO")), 3),
                            l.Texto(QStringLiteral("NOME_DEPARTAMENTO")));
    case 10:
        return comDescricao(QStringLiteral("Cliente : ") + l.Texto(QStringLiteral("CLIENTE")),
                            Zeros(l.Inteiro(QStringLiteral("CLIENTE")), 3), l.Texto(QStringLiteral("NOME_CLIENTE")));
    case 11: {
        // The key is not padded, so as text branch 1.10 sorts before 1.2.
        const QString er = l.Texto(QStringLiteral("EMPRESA")) + QLatin1Char('.') + l.Texto(QStringLiteral("REVENDA"));
        return comDescricao(QStringLiteral("Empresa/Revenda : ") + er, er, l.Texto(QStringLiteral("NOME_REVENDA")));
    }
    case 12:
        return comDescricao(QStringLiteral("Tipo do Título : ") + l.Texto(QStringLiteral("TIPO")),
                            l.Texto(QStringLiteral("TIPO")), l.Texto(QStringLiteral("DES_TIPO")));
    default:
        return {};
    }
}

int CodigoQuebra(const QString &pQuebras, int posicao)
{
    // Each code is two characters: in "0612" the first break is 6 and the second is 12. Text that
    // is too short or not a number raises EConvertError.
    const QString texto = pQuebras.mid(posicao, 2);
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um código de quebra válido.").arg(texto));
    return codigo;
}

void PreencheQuebras(TDataSet &r, const TLinhaTitulo &l, int pQuebraCont, const QString &pQuebras)
{
    // Level 1 reads positions 0–1 and fills the fields ending in 1; every later level reads
    // positions 2–3 and fills the fields ending in 2.
    for (int i = 1; i <= pQuebraCont; ++i) {
        const bool primeira = i == 1;
        const TQuebra q = Quebra(CodigoQuebra(pQuebras, primeira ? 0 : 2), l);
        if (q.titulo.isEmpty())
            continue;
        const QString n = primeira ? QStringLiteral("1") : QStringLiteral("2");
        r.FieldByName(QStringLiteral("QUEBRA") + n + QLatin1Char('S'))->SetAsString(q.titulo);
        r.FieldByName(QStringLiteral("QUEBRA") + n)->SetAsString(q.chave);
        if (q.temDescricao)
            r.FieldByName(QStringLiteral("DESCRICAO_QUEBRA") + n)->SetAsString(q.descricao);
    }
}

// Copies columns whose names match in both; a column missing from the row raises through Valor.
void CopiaCampos(TDataSet &r, const TLinhaTitulo &l, const QStringList &campos)
{
    for (const QString &c : campos)
        r.FieldByName(c)->SetValue(l.Valor(c));
}

// Dates may come as text from the statement; the result holds them as date-times.
void CopiaData(TDataSet &r, const QString &campo, const TLinhaTitulo &l, const QString &coluna)
{
    if (l.TemData(coluna))
        r.FieldByName(campo)->SetAsDateTime(FromDateTime(l.Data(coluna)));
}

// Appends one detail row ('G') for a title. pTipoData 2 puts the accounting date in DTA_EMISSAO,
// and a nonzero pIdentificacao takes IDENTIFICACAO instead of NOSSONUMERO. The amount goes to
// VENCIDO (the overdue value) or AVENCER (the balance), never both.
void GravaDetalhe(TDataSet &r, const TLinhaTitulo &l, const TOpcoesPosicao &o, int pQuebraCont,
                  const QString &pQuebras, int pTipoData, int pIdentificacao, bool imprimeHistorico)
{
    r.Append();
    r.FieldByName(QStringLiteral("TIPO_REGISTRO"))->SetAsString(QStringLiteral("G"));
    PreencheQuebras(r, l, pQuebraCont, pQuebras);
    CopiaCampos(r, l,
                {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("DEPARTAMENTO"),
                 QStringLiteral("NOME_DEPARTAMENTO"), QStringLiteral("BANCO"), QStringLiteral("AGENCIA"),
                 QStringLiteral("CLIENTE"), QStringLiteral("NOME_CLIENTE"), QStringLiteral("VENDEDOR"),
                 QStringLiteral("CGCCPF"), QStringLiteral("NOME_REVENDA"), QStringLiteral("DES_TIPO"),
                 QStringLiteral("CONDICAO"), QStringLiteral("DES_CONDICAO"), QStringLiteral("DES_LOCAL"), QStringLiteral("PLANO_CONTRATO"), QStringLiteral("TITULO"),
                 QStringLiteral("DUPLICATA"), QStringLiteral("OPERACAO"), QStringLiteral("TIPO_COBRANCA"),
                 QStringLiteral("PREVISAO"), QStringLiteral("TIPO"), QStringLiteral("ORIGEM"),
                 QStringLiteral("NOME_ORIGEM")});
    r.FieldByName(QStringLiteral("NOME_BANCO"))->SetValue(l.Valor(QStringLiteral("DES_BANCO")));
    // NOME_VENDEDOR is 40 characters wide in the result.
    r.FieldByName(QStringLiteral("NOME_VENDEDOR"))->SetAsString(l.Texto(QStringLiteral("NOME_VENDEDOR")).left(40));
    CopiaData(r, QStringLiteral("DTA_EMISSAO"), l,
              pTipoData == 2 ? QStringLiteral("DTA_CONTABIL") : QStringLiteral("DTA_EMISSAO"));
    CopiaData(r, QStringLiteral("DTA_VENCIMENTO"), l, QStringLiteral("DTA_VENCIMENTO"));
    r.FieldByName(QStringLiteral("NOSSONUMERO"))
        ->SetValue(l.Valor(pIdentificacao != 0 ? QStringLiteral("IDENTIFICACAO") : QStringLiteral("NOSSONUMERO")));
    if (imprimeHistorico)
        r.FieldByName(QStringLiteral("HISTORICO"))->SetValue(l.Valor(QStringLiteral("HISTORICO")));
    if (Vencido(l, o))
        r.FieldByName(QStringLiteral("VENCIDO"))->SetAsFloat(l.ValorVencido());
    else
        r.FieldByName(QStringLiteral("AVENCER"))->SetAsFloat(l.Saldo());
    r.Post();
}

// The running totals of one summary group.
struct TGrupoResumo {
    // First row of the group; it supplies the key columns written on the summary row.
    const TLinhaTitulo *linha = nullptr;
    double vencido = 0, avencer = 0;
    // Five aging bands each way: one for each of the four limits in dias, then one for everything
    // past the fourth (M120).
    double vencidas[5] = {0, 0, 0, 0, 0};
    double avencerFaixas[5] = {0, 0, 0, 0, 0};

    void Soma(const TLinhaTitulo &l, const TOpcoesPosicao &o)
    {
        const TDateTime vencimento = l.Data(QStringLiteral("DTA_VENCIMENTO"));
        if (Vencido(l, o)) {
            const double v = l.ValorVencido();
            vencido += v;
            // Overdue bands use days since the due date; not-yet-due bands use days until it.
            vencidas[Faixa(o.referencia - vencimento, o)] += v;
        } else {
            const double b = l.Saldo();
            avencer += b;
            avencerFaixas[Faixa(vencimento - o.referencia, o)] += b;
        }
    }

    // Returns the first band whose limit plus one exceeds the day count, which can be fractional.
    // With limits 30, 60, 90 and 120, 30 or 30.5 days give band 0, 31 gives band 1 and 121 gives
    // band 4.
    static int Faixa(double dias, const TOpcoesPosicao &o)
    {
        for (int i = 0; i < 4; ++i)
            if (dias < o.dias[i] + 1)
                return i;
        return 4;
    }

    void Grava(TDataSet &r) const
    {
        // No summary row for a group with nothing summed; a group whose amounts cancel to zero on
        // both sides is dropped as well.
        if (!linha || (avencer == 0 && vencido == 0))
            return;
        r.Append();
        r.FieldByName(QStringLiteral("TIPO_REGISTRO"))->SetAsString(QStringLiteral("R"));
        CopiaCampos(r, *linha,
                    {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("CODIGO_RESUMO"),
                     QStringLiteral("TIPO"), QStringLiteral("DESCRICAO_RESUMO")});
        r.FieldByName(QStringLiteral("VENCIDO"))->SetAsFloat(vencido);
        r.FieldByName(QStringLiteral("AVENCER"))->SetAsFloat(avencer);
        // Band index to column suffix: bands 0–3 are 30, 60, 90 and 120, and band 4 is M120.
        static const char *const sufixos[5] = {"30", "60", "90", "120", "M120"};
        for (int i = 0; i < 5; ++i) {
            r.FieldByName(QStringLiteral("VENCIDA") + QLatin1String(sufixos[i]))->SetAsFloat(vencidas[i]);
            r.FieldByName(QStringLiteral("AVENCER") + QLatin1String(sufixos[i]))->SetAsFloat(avencerFaixas[i]);
        }
        r.Post();
    }
};

// Writes one summary row ('R') per run of consecutive rows with equal Grupo, so fonte must already
// be ordered by group. Each title key counts once: a later row with the same ChaveSomada is
// skipped, even for grouping. A row that fails PassaFiltros can still start a group but adds
// nothing to it.
void GravaResumo(TDataSet &r, const std::vector<const TLinhaTitulo *> &fonte, const TOpcoesPosicao &o)
{
    if (fonte.empty())
        return;
    QSet<QString> somados;
    TGrupoResumo grupo;
    grupo.linha = fonte.front();
    for (const TLinhaTitulo *l : fonte) {
        const QString chave = l->ChaveSomada();
        if (somados.contains(chave))
            continue;
        somados.insert(chave);
        if (l->Grupo() != grupo.linha->Grupo()) {
            grupo.Grava(r);
            grupo = TGrupoResumo();
            grupo.linha = l;
        }
        if (PassaFiltros(*l, o))
            grupo.Soma(*l, o);
    }
    grupo.Grava(r);
}

bool AntesNoResumo(const TLinhaTitulo *a, const TLinhaTitulo *b)
{
    // Orders by company, branch, summary code and type. Values that cannot be compared count as
    // equal, and the next column decides.
    for (const char *c : {"EMPRESA", "REVENDA", "CODIGO_RESUMO", "TIPO"}) {
        const QString coluna = QString::fromLatin1(c);
        const QPartialOrdering ordem = QVariant::compare(a->Valor(coluna), b->Valor(coluna));
        if (ordem == QPartialOrdering::Less)
            return true;
        if (ordem == QPartialOrdering::Greater)
            return false;
    }
    return false;
}

// Runs the caller's statement on a cloned connection and returns every row in memory, with column
// names upper-cased. When two columns share a name, the later one's value is kept. antesAbrir runs
// just before Open through BeforeOpen.
std::vector<TLinhaTitulo> LeComando(TSQLConnection *base, const QString &pComando,
                                    const std::function<void(TSQLDataSet &)> &antesAbrir)
{
    std::unique_ptr<TSQLConnection> propria = base->CloneConnection();
    TSQLDataSet ds;
    ds.SetSQLConnection(propria.get());
    ds.SetNoMetadata(true);
    // Capturing antesAbrir by reference holds because ds never outlives this function.
    ds.BeforeOpen = [&antesAbrir](TDataSet &d) { antesAbrir(static_cast<TSQLDataSet &>(d)); };
    ds.SetCommandText(pComando);
    ds.Open();
    std::vector<TLinhaTitulo> linhas;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TLinha valores;
        for (int i = 0; i < ds.FieldCount(); ++i)
            valores.insert(ds.Fields(i)->FieldName().toUpper(), ds.Fields(i)->Value());
        linhas.emplace_back(std::move(valores));
    }
    ds.Close();
    // Closes the clone; unique_ptr releases it on return, or when Open or a read raises.
    propria->Close();
    return linhas;
}

} // namespace

// Server side of the report: reads the statement, writes detail rows unless pSomenteRes is set,
// then writes summary rows, all into one dataset whose data packet it returns. Errors do not
// propagate: the message goes to pErro and the rows posted so far are still returned, so callers
// must check pErro.
TPacoteDados TdmRelatoriosKestorServer::PosicaoTitulos(bool pSomenteRes, const QString &pComando, int pQuebraCont,
                                                       const QString &pQuebras, int pTipoData, int pIdentificacao,
                                                       bool pTipo2, bool pTipo5, int pVencerVencido,
                                                       const QString &pDataFim, int pNroDias1, int pNroDias2,
                                                       int pNroDias3, int pNroDias4, QString &pErro,
                                                       bool ConsiderarTitulosFinalSemana, bool ImprimeHistorico)
{
    TClientDataSet resultado;
    resultado.DefineCampos(CamposResultado(ImprimeHistorico));
    resultado.CreateDataSet();
    resultado.SetLogChanges(false);
    // Non-unique index over the same columns Locate matches below.
    resultado.AddIndex(QStringLiteral("IdxTitulo"), QStringLiteral("EMPRESA;REVENDA;TITULO;DUPLICATA;CLIENTE;TIPO"),
                       false);
    try {
        if (!m_conexao)
            throw Exception(QStringLiteral("O módulo de relatórios não tem conexão com o banco de dados."));
        TOpcoesPosicao o;
        // Without an application object, today's date is used as the processing date.
        o.processamento = m_apl ? m_apl->DataProcessamento() : ToDateTime(QDate::currentDate());
        // A nonzero pVencerVencido ages titles against pDataFim, parsed from text; otherwise they
        // are aged against the processing date.
        o.referencia = pVencerVencido != 0 ? DataHoraDeTexto(pDataFim) : o.processamento;
        o.tipo2 = pTipo2;
        o.tipo5 = pTipo5;
        o.graca = ConsiderarTitulosFinalSemana;
        o.dias[0] = pNroDias1;
        o.dias[1] = pNroDias2;
        o.dias[2] = pNroDias3;
        o.dias[3] = pNroDias4;

        // The caller's statement runs on a connection of its own: reopening the shared one would close every
        // dataset and transaction its other users hold open.
        const std::vector<TLinhaTitulo> linhas =
            LeComando(m_conexao, pComando, [this](TSQLDataSet &ds) { sdsPadraoBeforeOpen(ds); });

        std::vector<const TLinhaTitulo *> fonte;
        // Summary only: rows are not sorted here, so grouping follows the statement's own order;
        // filters apply later in GravaResumo.
        if (pSomenteRes) {
            for (const TLinhaTitulo &l : linhas)
                fonte.push_back(&l);
        } else {
            for (const TLinhaTitulo &l : linhas) {
                const QVariantList chave = {l.Valor(QStringLiteral("EMPRESA")), l.Valor(QStringLiteral("REVENDA")),
                                            l.Valor(QStringLiteral("TITULO")), l.Valor(QStringLiteral("DUPLICATA")),
                                            l.Valor(QStringLiteral("CLIENTE")), l.Valor(QStringLiteral("TIPO"))};
                // A title already written as detail gets no second detail row. It is offered to
                // the summary only when its cheque was returned on or before the processing date.
                if (resultado.Locate(QStringLiteral("EMPRESA;REVENDA;TITULO;DUPLICATA;CLIENTE;TIPO"), chave)) {
                    if (l.TemData(QStringLiteral("DTA_DEVOLUCAO_CHEQUE")) &&
                        l.Data(QStringLiteral("DTA_DEVOLUCAO_CHEQUE")) <= o.processamento)
                        fonte.push_back(&l);
                    continue;
                }
                // Filtered rows are left out of both detail and summary.
                if (!PassaFiltros(l, o))
                    continue;
                GravaDetalhe(resultado, l, o, pQuebraCont, pQuebras, pTipoData, pIdentificacao, ImprimeHistorico);
                fonte.push_back(&l);
            }
            // A stable sort keeps statement order within a group, so the first row of a title is
            // the one ChaveSomada keeps.
            std::stable_sort(fonte.begin(), fonte.end(), AntesNoResumo);
        }
        GravaResumo(resultado, fonte, o);
    } catch (const std::exception &e) {
        // A failure between Append and Post would leave the row pending; Cancel drops it so Data
        // holds only posted rows.
        if (resultado.State() != TDataSetState::dsBrowse)
            resultado.Cancel();
        const auto *ex = dynamic_cast<const Exception *>(&e);
        // Uses Exception's own message when the error is one, and the standard what() text
        // otherwise.
        pErro = ex ? ex->Message() : QString::fromUtf8(e.what());
    }
    return resultado.Data();
}

// Client side: passes pDataFim as text, which the server parses back with DataHoraDeTexto. Unlike
// the server, a missing link raises instead of filling pErro.
TPacoteDados TdmRelatoriosKestor::PosicaoTitulos(bool pSomenteRes, const QString &pComando, int pQuebraCont,
                                                 const QString &pQuebras, int pTipoData, int pIdentificacao,
                                                 bool pTipo2, bool pTipo5, int pVencerVencido, TDateTime pDataFim,
                                                 int pNroDias1, int pNroDias2, int pNroDias3, int pNroDias4,
                                                 QString &pErro, bool ConsiderarTitulosFinalSemana,
                                                 bool ImprimeHistorico)
{
    if (!dmRelatoriosKestorServer)
        throw Exception(QStringLiteral("O módulo de relatórios não está ligado ao seu servidor."));
    return dmRelatoriosKestorServer->PosicaoTitulos(pSomenteRes, pComando, pQuebraCont, pQuebras, pTipoData,
                                                    pIdentificacao, pTipo2, pTipo5, pVencerVencido,
                                                    TextoDataHora(pDataFim), pNroDias1, pNroDias2, pNroDias3,
                                                    pNroDias4, pErro, ConsiderarTitulosFinalSemana, ImprimeHistorico);
}

} // namespace ombrexa
