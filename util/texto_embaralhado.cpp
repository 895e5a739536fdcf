#include "util/texto_embaralhado.h"

#include "platform/core/exception.h"

#include <QRandomGenerator>
#include <array>

namespace ombrexa {

namespace {

// Plain characters: the 94 printable characters from "!" to "~" in the system's fixed order.
constexpr char16_t kPlano[] = u"h5JbQj[CKGOBIX\\D^|{(0;tvYqn`~,i<42Ug#-sM.zf_@FRN7VZwar?PT6l\"9%='cuWd]L)ykmS*x/p1&+A!eHE>o8:$}3";
// The scrambled stand-in of each plain character, at the same position.
constexpr char16_t kSubstituicao[] = u"L53ygD1~@!jK)u+[OS6|#H\"2v}xd^CIz9{fUb70PcV<E?'$Mp8W`oXeGwrQ/.Ykl%n4]hs-AZR=m:,B*\\FJtaiTq_>N(;&";
// Position n (from 1) of the last character stands for a plain text of n characters.
constexpr char16_t kComprimento[] = u"r.Guqi[;4+QVd5P}vTaX$m>76*Yt<DB`\"LH{Uf?2";
// Positions (from 1, ascending) of the hidden characters.
constexpr std::array<int, 40> kPosicoes = {24, 26, 31, 36, 45, 46, 47, 50, 51, 58, 70, 71, 75, 78, 82, 83, 120, 124, 125, 135, 136, 140, 151, 152, 180, 184, 185, 191, 193, 200, 211, 212, 215, 223, 225, 231, 233, 238, 241, 244};
constexpr QChar kReserva = u'*';
constexpr int kTamanhoLinha = 255;

static_assert(sizeof(kPlano) / sizeof(char16_t) == 95 && sizeof(kSubstituicao) / sizeof(char16_t) == 95);
static_assert(sizeof(kComprimento) / sizeof(char16_t) == 41);

int PosicaoEm(const char16_t *alfabeto, QChar c)
{
    for (int i = 0; alfabeto[i] != 0; ++i)
        if (alfabeto[i] == c.unicode())
            return i + 1;
    return 0;
}

} // namespace

QString TextoEmbaralhado(const QString &embaralhado)
{
    if (embaralhado.isEmpty())
        return QString();
    const int comprimento = PosicaoEm(kComprimento, embaralhado.back());
    QString texto;
    // The lowest positions carry the text, the highest of them holding its first character.
    for (int i = comprimento - 1; i >= 0; --i) {
        const int posicao = kPosicoes[static_cast<size_t>(i)];
        if (posicao > embaralhado.size())
            continue;
        const int p = PosicaoEm(kSubstituicao, embaralhado.at(posicao - 1));
        texto += p > 0 ? QChar(kPlano[p - 1]) : kReserva;
    }
    return texto;
}

QString EmbaralhaTexto(const QString &texto, quint32 semente)
{
    if (texto.isEmpty() || texto.size() > 40)
        throw Exception(QStringLiteral("A senha deve ter de 1 a 40 caracteres."));
    QRandomGenerator gerador(semente);
    QString linha(kTamanhoLinha, Qt::Uninitialized);
    for (QChar &c : linha)
        c = QChar(kSubstituicao[gerador.bounded(94)]);
    const int comprimento = static_cast<int>(texto.size());
    for (int i = 0; i < comprimento; ++i) {
        const int p = PosicaoEm(kPlano, texto.at(i));
        if (p == 0)
            throw Exception(QStringLiteral("A senha contém um caractere que não pode ser gravado: [%1].").arg(texto.at(i)));
        linha[kPosicoes[static_cast<size_t>(comprimento - 1 - i)] - 1] = QChar(kSubstituicao[p - 1]);
    }
    linha[kTamanhoLinha - 1] = QChar(kComprimento[comprimento - 1]);
    return linha;
}

QString EmbaralhaTexto(const QString &texto)
{
    return EmbaralhaTexto(texto, QRandomGenerator::system()->generate());
}

} // namespace ombrexa
