/*
 * Exercises the pair EmbaralhaTexto / TextoEmbaralhado, which hides a text of 1 to 40 printable
 * characters in a 255-character line built from a seed, and reads it back. The tests pin down the
 * round trip, the effect of the seed, what a blank or foreign character in the line does, how a
 * truncated line is read, and which inputs EmbaralhaTexto refuses with Exception.
 */
#include "util/texto_embaralhado.h"

#include "platform/core/exception.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

QString TodosImprimiveis()
{
    QString s;
    // The range '!'..'~' gives 94 characters with no blank. left(40) takes the first 40, and
    // mid(54, 40) takes indices 54 to 93, the last 40.
    for (char16_t c = u'!'; c <= u'~'; ++c)
        s += QChar(c);
    return s;
}

} // namespace

TEST(TextoEmbaralhado, IdaEVoltaDeTextosDeUmAQuarentaCaracteres)
{
    const QString todos = TodosImprimiveis();
    const QStringList textos = {QStringLiteral("trovelpaxud"), QStringLiteral("a"), QStringLiteral("masterkey"),
                                todos.left(40), todos.mid(54, 40), QStringLiteral("\\\"'%=;[]")};
    for (const QString &texto : textos) {
        const QString linha = EmbaralhaTexto(texto, 7);
        EXPECT_EQ(linha.size(), 255) << texto.toStdString();
        EXPECT_EQ(TextoEmbaralhado(linha), texto) << texto.toStdString();
    }
}

TEST(TextoEmbaralhado, SementesDiferentesDaoLinhasDiferentesDoMesmoTexto)
{
    const QString a = EmbaralhaTexto(QStringLiteral("segredo"), 1);
    const QString b = EmbaralhaTexto(QStringLiteral("segredo"), 2);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QStringLiteral("segredo")));
    EXPECT_EQ(TextoEmbaralhado(a), TextoEmbaralhado(b));
}

TEST(TextoEmbaralhado, TextoVazioOuComprimentoDesconhecidoDaVazio)
{
    EXPECT_EQ(TextoEmbaralhado(QString()), QString());
    QString linha = EmbaralhaTexto(QStringLiteral("abc"), 3);
    // The final character governs how the length is read, so a character outside the alphabet
    // there must yield an empty text.
    linha.back() = QChar(u' '); // a blank is in no alphabet
    EXPECT_EQ(TextoEmbaralhado(linha), QString());
}

TEST(TextoEmbaralhado, UmCaractereVemDaPosicaoMaisBaixa)
{
    const QString linha = EmbaralhaTexto(QStringLiteral("Z"), 11);
    // Changing a character above the lowest hidden position leaves the one-character text alone.
    QString outra = linha;
    // Positions 0 to 39 and the last one, 254, keep their value. Flipping every character in
    // between must not change a one-character text.
    for (int i = 40; i < 254; ++i)
        outra[i] = linha.at(i) == QChar(u'A') ? QChar(u'B') : QChar(u'A');
    EXPECT_EQ(TextoEmbaralhado(outra), QStringLiteral("Z"));
}

TEST(TextoEmbaralhado, LinhaCurtaLeSoAsPosicoesQueExistem)
{
    const QString linha = EmbaralhaTexto(QStringLiteral("abcdefghij"), 5);
    // Keeps 29 characters: the first 28 plus the final one that governs the length. The text read
    // back must be shorter than 10 characters and a suffix of the original.
    const QString curta = linha.left(28) + linha.back();
    const QString lido = TextoEmbaralhado(curta);
    EXPECT_LT(lido.size(), 10);
    EXPECT_TRUE(QStringLiteral("abcdefghij").endsWith(lido));
}

TEST(TextoEmbaralhado, CaractereForaDoAlfabetoViraReserva)
{
    QString linha = EmbaralhaTexto(QStringLiteral("x"), 9);
    const QString original = TextoEmbaralhado(linha);
    // Position 254 is skipped because it governs the length. The first position whose change
    // alters the result must produce the reserve "*".
    for (int i = 0; i < 254; ++i) {
        QString mudada = linha;
        mudada[i] = QChar(u'é');
        if (TextoEmbaralhado(mudada) != original) {
            EXPECT_EQ(TextoEmbaralhado(mudada), QStringLiteral("*"));
            return;
        }
    }
    FAIL() << "nenhuma posição carrega o caractere";
}

TEST(TextoEmbaralhado, EmbaralharRecusaOQueNaoCabe)
{
    EXPECT_THROW(EmbaralhaTexto(QString(), 1), Exception);
    EXPECT_THROW(EmbaralhaTexto(QString(41, QChar(u'a')), 1), Exception);
    // Refused for the blank, which no alphabet holds.
    EXPECT_THROW(EmbaralhaTexto(QStringLiteral("com espaço"), 1), Exception);
}
