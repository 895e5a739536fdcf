/*
 * Encrypts and decrypts stored passwords with AES-256-GCM under a key held in a hexadecimal key
 * file. ArquivoChave picks the file (the one set under the mutex, else the environment), LeChave
 * reads and checks it on every call to DLL_Cript and DLL_DeCript, and CriaArquivoChave writes a
 * new one. The stored form is base64 of a version byte, a 12-byte nonce, the ciphertext and a
 * 16-byte tag. The version byte is also fed to GCM as additional authenticated data.
 */
#include "platform/closed/cifra.h"

#include "platform/core/exception.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <openssl/evp.h>
#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace ombrexa {

namespace {

constexpr int kTamanhoChave = 32;
constexpr int kTamanhoNonce = 12;
constexpr int kTamanhoTag = 16;
// Written first in the stored form and authenticated as additional data, so a stored form with
// another version byte fails the tag check.
constexpr char kVersao = 1;

// Guards g_arquivo and the remembered warned path in AvisaChaveExposta.
QMutex g_mutex;
QString g_arquivo;

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Contexto NovoContexto()
{
    Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw Exception(QStringLiteral("Não foi possível preparar a cifra de senhas."));
    return ctx;
}

// A key others can read decrypts every stored password: it is still used (refusing it would stop every run), but
// the warning names the file once per process, as ssh does for a private key.
void AvisaChaveExposta(int fd, const QString &caminho)
{
    struct stat info;
    // Any group or other permission bit triggers the warning; a failed fstat skips it without a
    // message.
    if (::fstat(fd, &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return;
    QMutexLocker trava(&g_mutex);
    static QString avisado;
    // Only the last warned path is remembered, so switching between two exposed files warns again
    // each time.
    if (avisado == caminho)
        return;
    avisado = caminho;
    // The mode is printed as four octal digits, for example 0644.
    const QByteArray aviso =
        QStringLiteral("Aviso: o arquivo de chave de senhas [%1] pode ser lido por outros usuários (permissões %2); "
                       "restrinja-o ao dono (chmod 600).\n")
            .arg(caminho, QString::number(info.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')))
            .toLocal8Bit();
    std::fwrite(aviso.constData(), 1, static_cast<size_t>(aviso.size()), stderr);
    std::fflush(stderr);
}

QByteArray LeChave()
{
    const QString caminho = ArquivoChave();
    if (caminho.isEmpty())
        throw EInOutError(QStringLiteral("Arquivo de chave de senhas não configurado (OMBREXA_CHAVE)."));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo de chave de senhas [%1].").arg(caminho));
    AvisaChaveExposta(arquivo.handle(), caminho);
    // Trimmed so the trailing newline that CriaArquivoChave writes is accepted.
    const QByteArray hex = arquivo.readAll().trimmed();
    const QByteArray chave = QByteArray::fromHex(hex);
    // Both lengths are checked because fromHex skips characters that are not hex: 64 characters
    // with one stray letter decode to fewer than 32 bytes.
    if (hex.size() != kTamanhoChave * 2 || chave.size() != kTamanhoChave)
        throw EInOutError(QStringLiteral("O arquivo de chave de senhas [%1] é inválido.").arg(caminho));
    return chave;
}

const unsigned char *U(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *U(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

} // namespace

void DefineArquivoChave(const QString &caminho)
{
    QMutexLocker trava(&g_mutex);
    g_arquivo = caminho;
}

QString ArquivoChave()
{
    {
        QMutexLocker trava(&g_mutex);
        // A key file set in code wins over the environment; the lock is released before the
        // environment is read.
        if (!g_arquivo.isEmpty())
            return g_arquivo;
    }
    return qEnvironmentVariable("OMBREXA_CHAVE");
}

void CriaArquivoChave(const QString &caminho)
{
    QByteArray chave(kTamanhoChave, '\0');
    if (RAND_bytes(U(chave), kTamanhoChave) != 1)
        throw Exception(QStringLiteral("Não foi possível gerar a chave de senhas."));
    // Created private (0600) in the same call that creates it: no moment in which others may read the key, and
    // O_EXCL never follows or replaces an existing file.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw EInOutError(QStringLiteral("Não foi possível criar o arquivo de chave de senhas [%1].").arg(caminho));
    QFile arquivo;
    // On success QFile owns fd and closes it; on failure fd is closed here.
    if (!arquivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EInOutError(QStringLiteral("Não foi possível criar o arquivo de chave de senhas [%1].").arg(caminho));
    }
    // Written as 64 lower-case hex characters and a newline, the form LeChave reads back.
    const QByteArray linha = chave.toHex() + '\n';
    if (arquivo.write(linha) != linha.size() || !arquivo.flush())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo de chave de senhas [%1].").arg(caminho));
}

QString DLL_Cript(const QString &texto)
{
    // Checked before the key is read, so an empty text needs no key file.
    if (texto.isEmpty())
        return {};
    const QByteArray chave = LeChave();
    const QByteArray claro = texto.toUtf8();
    QByteArray nonce(kTamanhoNonce, '\0');
    if (RAND_bytes(U(nonce), kTamanhoNonce) != 1)
        throw Exception(QStringLiteral("Não foi possível cifrar a senha."));
    const QByteArray versao(1, kVersao);

    Contexto ctx = NovoContexto();
    // GCM keeps the length: the ciphertext has as many bytes as the UTF-8 text, and EncryptFinal
    // adds none but completes the tag.
    QByteArray cifrado(claro.size(), '\0');
    QByteArray tag(kTamanhoTag, '\0');
    int n = 0;
    int fim = 0;
    const bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamanhoNonce, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, U(chave), U(nonce)) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &n, U(versao), 1) == 1
        && EVP_EncryptUpdate(ctx.get(), U(cifrado), &n, U(claro), static_cast<int>(claro.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), U(cifrado) + n, &fim) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTamanhoTag, tag.data()) == 1;
    if (!ok)
        throw Exception(QStringLiteral("Não foi possível cifrar a senha."));
    // Example: "abc" gives 1 + 12 + 3 + 16 = 32 bytes, which are 44 base64 characters.
    return QString::fromLatin1((versao + nonce + cifrado + tag).toBase64());
}

QString DLL_DeCript(const QString &cifrado)
{
    if (cifrado.isEmpty())
        return {};
    const QByteArray chave = LeChave();
    const auto decodificado = QByteArray::fromBase64Encoding(cifrado.trimmed().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
    const QString invalido = QStringLiteral("Senha cifrada inválida ou cifrada com outra chave.");
    const QByteArray dados = decodificado.decoded;
    // At least 29 bytes are needed for version, nonce and tag, and a body of zero bytes is an
    // encrypted empty text; the size test runs first, so at(0) never reads out of range.
    if (!decodificado || dados.size() < 1 + kTamanhoNonce + kTamanhoTag || dados.at(0) != kVersao)
        throw Exception(invalido);
    const QByteArray versao = dados.left(1);
    const QByteArray nonce = dados.mid(1, kTamanhoNonce);
    const QByteArray corpo = dados.mid(1 + kTamanhoNonce, dados.size() - 1 - kTamanhoNonce - kTamanhoTag);
    QByteArray tag = dados.right(kTamanhoTag);

    Contexto ctx = NovoContexto();
    QByteArray claro(corpo.size(), '\0');
    int n = 0;
    int fim = 0;
    // The expected tag is set before DecryptFinal, which fails when the body, the version byte or
    // the key differ; every such failure shares one message.
    const bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamanhoNonce, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, U(chave), U(nonce)) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &n, U(versao), 1) == 1
        && EVP_DecryptUpdate(ctx.get(), U(claro), &n, U(corpo), static_cast<int>(corpo.size())) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTamanhoTag, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), U(claro) + n, &fim) == 1;
    if (!ok)
        throw Exception(invalido);
    return QString::fromUtf8(claro);
}

} // namespace ombrexa
