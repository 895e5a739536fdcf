#pragma once

#include "tests/support/certificados_teste.h"

#include <QTemporaryDir>
#include <QString>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace ombrexa {

enum class TransporteSoap { Http, Https };

inline std::string NomeTransporte(const ::testing::TestParamInfo<TransporteSoap> &info)
{
    // Gives each parameterised test the suffix "Http" or "Https".
    return info.param == TransporteSoap::Https ? "Https" : "Http";
}

// A loopback SOAP peer, over plain HTTP or over TLS with a certificate of a test CA that the program is told to
// trust (OMBREXA_HTTP_CA, while the peer lives): records each call's action and envelope, answers what the test
// scripted.
class ServidorSoap {
public:
    explicit ServidorSoap(TransporteSoap transporte = TransporteSoap::Http) : servidor(CriaServidor(transporte))
    {
        // The delay runs before the lock is taken, so a late answer doesn't hold the mutex while
        // it sleeps.
        servidor.Post("/soap", [this](const httplib::Request &req, httplib::Response &res) {
            if (atrasoMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(atrasoMs));
            std::lock_guard<std::mutex> guarda(trava);
            acao = req.get_header_value("SOAPAction");
            tipo = req.get_header_value("Content-Type");
            corpo = req.body;
            res.status = status;
            res.set_content(resposta, "text/xml; charset=utf-8");
        });
        // Binding before the thread starts means the port is known once the constructor returns.
        porta = servidor.bind_to_any_port("127.0.0.1");
        linha = std::thread([this] { servidor.listen_after_bind(); });
    }
    ~ServidorSoap()
    {
        // Waits until the listening thread has really started, so stop() reaches a running loop
        // and join() returns.
        while (!servidor.is_running())
            std::this_thread::yield();
        servidor.stop();
        linha.join();
        if (ca)
            qunsetenv("OMBREXA_HTTP_CA");
    }
    QString Endereco() const
    {
        return QStringLiteral("%1://127.0.0.1:%2/soap").arg(ca ? QStringLiteral("https") : QStringLiteral("http")).arg(porta);
    }
    void Responde(int s, const std::string &corpoSoap, bool envelope = true)
    {
        // With envelope set, the body is wrapped in a SOAP 1.1 Envelope and Body; with it false,
        // the text is sent verbatim.
        status = s;
        resposta = envelope ? "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                              "envelope/\"><soap:Body>" + corpoSoap + "</soap:Body></soap:Envelope>"
                            : corpoSoap;
    }

    // pasta, ca and dono are declared before servidor, so they are already constructed when the
    // initializer list calls CriaServidor to set servidor.
    QTemporaryDir pasta;
    std::unique_ptr<teste::CertificadosTeste> ca;
    std::unique_ptr<httplib::Server> dono;
    // Refers to the server owned by dono, plain or SSL.
    httplib::Server &servidor;
    std::thread linha;
    int porta = 0;
    std::mutex trava;
    int status = 200;
    // Delay before each answer (a late peer).
    std::atomic<int> atrasoMs{0};
    std::string resposta;
    std::string acao, tipo, corpo;

private:
    // For TLS, issues a server certificate named "soap" from a test CA kept in pasta and starts
    // the SSL server with the certificate and key files. It then points OMBREXA_HTTP_CA at the CA
    // for as long as the peer lives.
    httplib::Server &CriaServidor(TransporteSoap transporte)
    {
        if (transporte == TransporteSoap::Http) {
            dono = std::make_unique<httplib::Server>();
            return *dono;
        }
        ca = std::make_unique<teste::CertificadosTeste>(pasta.path());
        const teste::CertificadosTeste::Par par = ca->Servidor(QStringLiteral("soap"));
        dono = std::make_unique<httplib::SSLServer>(par.certificado.toLocal8Bit().constData(),
                                                    par.chave.toLocal8Bit().constData());
        qputenv("OMBREXA_HTTP_CA", ca->CA().toLocal8Bit());
        return *dono;
    }
};

} // namespace ombrexa
