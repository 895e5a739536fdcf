#pragma once

#include <QString>
#include <httplib.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace ombrexa {

// A loopback SOAP peer: records each call's action and envelope, answers what the test scripted.
class ServidorSoap {
public:
    ServidorSoap()
    {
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
        porta = servidor.bind_to_any_port("127.0.0.1");
        linha = std::thread([this] { servidor.listen_after_bind(); });
    }
    ~ServidorSoap()
    {
        while (!servidor.is_running())
            std::this_thread::yield();
        servidor.stop();
        linha.join();
    }
    QString Endereco() const { return QStringLiteral("http://127.0.0.1:%1/soap").arg(porta); }
    void Responde(int s, const std::string &corpoSoap, bool envelope = true)
    {
        status = s;
        resposta = envelope ? "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                              "envelope/\"><soap:Body>" + corpoSoap + "</soap:Body></soap:Envelope>"
                            : corpoSoap;
    }

    httplib::Server servidor;
    std::thread linha;
    int porta = 0;
    std::mutex trava;
    int status = 200;
    // Delay before each answer (a late peer).
    std::atomic<int> atrasoMs{0};
    std::string resposta;
    std::string acao, tipo, corpo;
};

} // namespace ombrexa
