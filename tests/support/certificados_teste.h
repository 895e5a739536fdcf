#pragma once

#include <QString>
#include <memory>

namespace ombrexa::teste {

// A test CA made with OpenSSL in a folder of the test, and the certificates it issues: TLS servers for 127.0.0.1
// and A1 client certificates (PKCS#12 with a password) of any validity.
class CertificadosTeste {
public:
    // nomeCA tells two CAs apart in their subjects.
    CertificadosTeste(const QString &pasta, const QString &nomeCA = QStringLiteral("AC Teste Ombrexa"));
    ~CertificadosTeste();
    CertificadosTeste(const CertificadosTeste &) = delete;
    CertificadosTeste &operator=(const CertificadosTeste &) = delete;

    // PEM file of the CA's certificate.
    QString CA() const;

    struct Par {
        QString certificado; // PEM
        QString chave;       // PEM, unencrypted
    };
    // A server certificate for 127.0.0.1 and localhost.
    Par Servidor(const QString &nome);
    // How an A1 file is made, after the kinds dealerships are handed.
    enum class FormatoA1 {
        Simples,    // the certificate and its key, current encryption (AES-256)
        ComCadeia,  // issued by an intermediate CA, the file carrying intermediate and root as well
        Legado,     // as ComCadeia, in the older encryption (certificates RC2-40, key 3DES, SHA-1 MAC)
        Corrompido, // the integrity check holds for the password but the encrypted certificates are damaged
    };
    // An A1 file "<nome>.pfx" valid from now + diasInicio to now + diasFim (negative days lie in the past).
    QString A1(const QString &nome, const QString &senha, int diasInicio, int diasFim, long serial,
               FormatoA1 formato = FormatoA1::Simples);
    // PEM file of the intermediate CA that issues the ComCadeia and Legado files.
    QString Intermediaria();

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

} // namespace ombrexa::teste
