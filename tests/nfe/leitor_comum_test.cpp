// The text preparation and the authorisation date shared by the layout readers.

#include "nfe/leitor_comum.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace ombrexa;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

} // namespace

TEST(LeitorComum, TextPreparationRenamesTheBusinessWrapperInAnyCase)
{
    // What a case-insensitive replace of the whole text gives, after the indentation is removed.
    const auto referencia = [](QString t) {
        t.remove(u"\r\n "_qs);
        return t.replace(u"nfeProcB2B"_qs, u"XmlB2B"_qs, Qt::CaseInsensitive);
    };
    const QString casos[] = {
        u"<nfeProcB2B><nfeProc/></nfeProcB2B>"_qs,
        u"<NFEPROCB2B><nfeProc/></NfeProcb2b>"_qs,
        u"nfeprocb2bnfeprocb2b"_qs,                   // back to back
        u"nfeprocb2b2b"_qs,                           // a "2" inside the match is not a second start
        u"<x>nfeProcB2</x><y>nfeProcB3B</y>"_qs,      // near misses stay
        u"2nfeProcB2"_qs,                             // cut at the end
        u"nfe\r\n ProcB2B"_qs,                        // joined by the indentation removal
        u"ñfeProcB2B nfeProçB2B ＮfeProcB2B"_qs,      // other letters are not folded into the name
        u"222222222222"_qs,
        QString(),
    };
    for (const QString &c : casos)
        EXPECT_EQ(S(leitor::TextoSemRecuo(c)), S(referencia(c))) << S(c);
}

TEST(LeitorComum, AuthorisationDate)
{
    const TDateTime esperado = ToDateTime(QDateTime(QDate(2025, 4, 10), QTime(14, 31, 5)));
    struct Caso { QString texto; bool valido; };
    const Caso casos[] = {
        {u"2025-04-10T14:31:05-03:00"_qs, true},
        {u"2025-04-10T14:31:05"_qs, true},
        {u"2025-04-10 14:31:05Z"_qs, true}, // the separator is not looked at
        {u"2025-02-30T14:31:05-03:00"_qs, false},
        {u"2025-04-10T24:00:00-03:00"_qs, false},
        {u"2025-4-10T14:31:05-03:00"_qs, false},
        {u"2025-04-10T14:31"_qs, false},
        {u"２０２５-04-10T14:31:05"_qs, false},
        {u"0000-04-10T14:31:05"_qs, false},
        {QString(), false},
    };
    for (const Caso &c : casos) {
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        const TDateTime lido = leitor::DataHoraAutorizacao(c.texto);
        if (c.valido) {
            EXPECT_DOUBLE_EQ(lido, esperado) << S(c.texto);
        } else {
            // A text that gives no date and time gives the time of the reading.
            EXPECT_GE(FromDateTime(lido), antes) << S(c.texto);
            EXPECT_LE(FromDateTime(lido), QDateTime::currentDateTime().addSecs(1)) << S(c.texto);
        }
    }
    // Other valid moments, to the second.
    EXPECT_DOUBLE_EQ(leitor::DataHoraAutorizacao(u"2024-02-29T00:00:00-03:00"_qs),
                     ToDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0))));
    EXPECT_DOUBLE_EQ(leitor::DataHoraAutorizacao(u"1999-12-31T23:59:59+00:00"_qs),
                     ToDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))));
}
