#include "platform/core/leitura_limitada.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

QByteArray Conteudo(qint64 tamanho)
{
    QByteArray b(tamanho, Qt::Uninitialized);
    for (qint64 i = 0; i < tamanho; ++i)
        b[i] = static_cast<char>('a' + i % 26);
    return b;
}

// A pipe-like device: no size known ahead, and at most a few bytes per read.
class Sequencial : public QIODevice {
public:
    explicit Sequencial(QByteArray dados) : m_dados(std::move(dados)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *destino, qint64 max) override
    {
        const qint64 n = std::min<qint64>({max, 7, m_dados.size() - m_pos});
        std::memcpy(destino, m_dados.constData() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_dados;
    qint64 m_pos = 0;
};

} // namespace

// Whatever the device, the answer is the first min(size, limit + 1) bytes: the whole input when it fits, one byte
// past the limit when it does not.
TEST(LeAteLimite, ReadsTheInputOrOneBytePastTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Caso {
        qint64 tamanho;
        qint64 limite;
    };
    const Caso casos[] = {{0, 10},     {1, 10},      {10, 10},       {11, 10},     {500000, 10},
                          {4095, 5000}, {4096, 5000}, {20000, 100000}, {100001, 100000}, {300000, 100000},
                          {5, 0},      {0, 0}};
    for (const Caso &c : casos) {
        const QByteArray dados = Conteudo(c.tamanho);
        const QByteArray esperado = dados.left(std::min(c.tamanho, c.limite + 1));

        QFile f(dir.filePath(QStringLiteral("a.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dados);
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(LeAteLimite(f, c.limite), esperado) << c.tamanho << "/" << c.limite;
        EXPECT_EQ(f.error(), QFileDevice::NoError);
        f.close();

        QByteArray copia = dados;
        QBuffer buffer(&copia);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(LeAteLimite(buffer, c.limite), esperado) << "buffer " << c.tamanho;

        Sequencial seq(dados);
        EXPECT_EQ(LeAteLimite(seq, c.limite), esperado) << "sequencial " << c.tamanho;
    }
}

// The buffer is sized by the input, not by the limit: a 20 KB document under a 16 MB limit must not hold
// megabytes while it is processed.
TEST(LeAteLimite, HoldsNoMoreThanTheInputNeeds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("c.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Conteudo(20000));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = LeAteLimite(f, 16 * 1024 * 1024);
    EXPECT_EQ(bytes.size(), 20000);
    EXPECT_LT(bytes.capacity(), 40000);
}

// A file that grows between the size check and the reading is still read to its end (or one byte past the limit).
TEST(LeAteLimite, FollowsAFileThatGrewAfterItsSizeWasTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString caminho = dir.filePath(QStringLiteral("b.xml"));
    QFile escrita(caminho);
    ASSERT_TRUE(escrita.open(QIODevice::WriteOnly));
    escrita.write(Conteudo(100));
    escrita.flush();
    QFile leitura(caminho);
    ASSERT_TRUE(leitura.open(QIODevice::ReadOnly));
    ASSERT_EQ(leitura.size(), 100);
    escrita.write(Conteudo(9000).mid(100));
    escrita.flush();
    EXPECT_EQ(LeAteLimite(leitura, 100000).size(), 9000);
    leitura.seek(0);
    EXPECT_EQ(LeAteLimite(leitura, 5000).size(), 5001);
}
