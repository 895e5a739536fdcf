/*
 * Implements the list helpers. A shared Hoare quicksort template, driven by a callback that reads
 * each item's value, serves both TStringLista::SortInt and TIntList::Sort. Strict date parsing
 * feeds the period lists, and TIntList checks positions before reading or removing.
 */
#include "util/listas.h"

#include "util/datas.h"

#include "platform/core/exception.h"

#include <QDate>

#include <functional>

namespace ombrexa {

namespace {

// Hoare partitioning as the platform's lists do it: recursion on the left part, a loop on the right. valor reads
// an item and answers false when it cannot, which ends the sorting of the current part.
template <typename T>
bool Ordena(std::vector<T> &itens, int primeiro, int ultimo, int deslocamentoPivo,
            const std::function<bool(const T &, qint64 &)> &valor)
{
    // After each partition the left part [primeiro, j] is sorted by recursion and the right part
    // [i, ultimo] by the next pass of this loop.
    do {
        int i = primeiro;
        int j = ultimo;
        qint64 pivo = 0;
        // The pivot value is read once, from the middle index shifted by deslocamentoPivo:
        // primeiro 0 and ultimo 4 pick index 2 with offset 0 and index 3 with offset 2.
        if (!valor(itens[(primeiro + ultimo + deslocamentoPivo) / 2], pivo))
            return false;
        do {
            qint64 v = 0;
            for (;;) {
                if (!valor(itens[i], v))
                    return false;
                // The scan also stops on an item equal to the pivot, so the pivot acts as a stop
                // for both scans.
                if (v >= pivo)
                    break;
                ++i;
            }
            for (;;) {
                if (!valor(itens[j], v))
                    return false;
                if (v <= pivo)
                    break;
                --j;
            }
            if (i <= j) {
                std::swap(itens[i], itens[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // The result is ignored: a failed read inside the left part ends only that part, and the
        // right part is still sorted.
        if (primeiro < j)
            Ordena(itens, primeiro, j, deslocamentoPivo, valor);
        primeiro = i;
    } while (primeiro < ultimo);
    return true;
}

QDate LeData(const QString &texto)
{
    // A two-digit day and month and a four-digit year are required; anything else is invalid and
    // raises below.
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(texto));
    return d;
}

} // namespace

bool TStringLista::Encontra(const QString &PString, int &PIndex) const
{
    PIndex = static_cast<int>(indexOf(PString));
    return PIndex >= 0;
}

bool TStringLista::EncontraGrupo(const QString &PString, int &PIndex) const
{
    for (int i = 0; i < size(); ++i) {
        QString primeira;
        QString segunda;
        bool depois = false;
        // Every blank is dropped wherever it sits, so "ab - cd" is compared as "ab" and "cd".
        for (const QChar c : at(i)) {
            if (c == QLatin1Char(' '))
                continue;
            if (c == QLatin1Char('-') && !depois)
                depois = true;
            else
                (depois ? segunda : primeira) += c;
        }
        if (primeira == PString || segunda == PString) {
            PIndex = i;
            return true;
        }
    }
    PIndex = -1;
    return false;
}

void TStringLista::CarregaDatasGrupo(const QString &PData1, const QString &PData2, const QString &PData3,
                                     const QString &PPeriodo)
{
    clear();
    if (PPeriodo == QLatin1String("Diario")) {
        const QDate fim = LeData(PData2);
        QDate comparacao = LeData(PData3);
        // The comparison date advances with the day, so item n pairs the n-th day from PData1 with
        // the n-th day from PData3. A PData1 after PData2 gives an empty list.
        for (QDate dia = LeData(PData1); dia <= fim; dia = dia.addDays(1), comparacao = comparacao.addDays(1))
            append(dia.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("- ")
                   + comparacao.toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    QString comparacao = PData3;
    // The end test compares texts, so it follows calendar order only when both texts share the
    // same fixed-width, year-first layout.
    for (QString p = PData1; p <= PData2; p = SomaMesAnoMes(p, 1), comparacao = SomaMesAnoMes(comparacao, 1))
        append(p + QStringLiteral("- ") + comparacao);
}

void TStringLista::ConvAmPMa()
{
    for (QString &item : *this) {
        // Only the first "-" splits the item; an item without one is converted whole.
        const qsizetype traco = item.indexOf(QLatin1Char('-'));
        if (traco < 0)
            item = AmPMesAno(item);
        else
            item = AmPMesAno(item.left(traco)) + QLatin1Char('-') + AmPMesAno(item.mid(traco + 1));
    }
}

void TStringLista::CarregaDeStringVirgula(const QString &PString)
{
    clear();
    // Quotes are removed anywhere in a part before trimming, so ' "a" , b ' gives "a" and "b".
    for (QString parte : PString.split(QLatin1Char(',')))
        append(parte.remove(QLatin1Char('"')).trimmed());
}

void TStringLista::SortInt()
{
    if (size() < 2)
        return;
    // Sorted in a copy and written back item by item, because Ordena works on a std::vector.
    std::vector<QString> itens(begin(), end());
    const std::function<bool(const QString &, qint64 &)> valor = [](const QString &s, qint64 &v) {
        bool ok = false;
        // Blanks around the number are ignored; "12a" or an empty item fails the read and leaves
        // its part unsorted.
        v = s.trimmed().toInt(&ok);
        return ok;
    };
    Ordena(itens, 0, static_cast<int>(itens.size()) - 1, 0, valor);
    for (qsizetype i = 0; i < size(); ++i)
        (*this)[i] = itens[static_cast<size_t>(i)];
}

void TIntList::Add(qint64 PValor)
{
    m_lista.push_back(PValor);
}

bool TIntList::Find(qint64 PValor, int &PPosicao) const
{
    // 0 is also a valid position, so only the return value tells whether the value is present.
    PPosicao = 0;
    for (size_t i = 0; i < m_lista.size(); ++i) {
        if (m_lista[i] == PValor) {
            PPosicao = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

int TIntList::Delete(int PPosicao)
{
    // GetInts checks the bounds and raises before anything is erased.
    const qint64 v = GetInts(PPosicao);
    m_lista.erase(m_lista.begin() + PPosicao);
    // For example, 4294967301 (2^32 + 5) gives 5.
    return static_cast<int>(static_cast<quint32>(v & 0xFFFFFFFF));
}

qint64 TIntList::GetInts(int PPosicao) const
{
    if (PPosicao < 0 || PPosicao >= Count())
        throw EListError(QStringLiteral("Índice de lista fora dos limites (%1)").arg(PPosicao));
    return m_lista[static_cast<size_t>(PPosicao)];
}

void TIntList::SetInts(int PPosicao, qint64 valor)
{
    if (PPosicao >= 0 && PPosicao < Count())
        m_lista[static_cast<size_t>(PPosicao)] = valor;
}

void TIntList::Sort()
{
    if (m_lista.size() < 2)
        return;
    // The items are already numbers, so the read always succeeds and the whole list is sorted.
    const std::function<bool(const qint64 &, qint64 &)> valor = [](const qint64 &s, qint64 &v) {
        v = s;
        return true;
    };
    // Offset 2 places the pivot one index right of the middle, because (p + u + 2) / 2 is (p + u)
    // / 2 + 1.
    Ordena(m_lista, 0, Count() - 1, 2, valor);
}

} // namespace ombrexa
