#pragma once

#include <QString>

namespace ombrexa {

// The maker's workshop scheduling service (interface IVornOssGM): appointments and their conversion into service
// orders, each one text in and one text out, in SOAP RPC style. The address is the caller's.
class TVornOssGM {
public:
    explicit TVornOssGM(QString endereco) : m_endereco(std::move(endereco)) {}
    QString EnviaAgendamento(const QString &Parametros) const;
    QString EnviaConversaoOS(const QString &Parametros) const;

    static constexpr const char *kNamespace = "urn:VornOssGMIntf-IVornOssGM";

private:
    QString Chama(const char *operacao, const QString &Parametros) const;
    QString m_endereco;
};

} // namespace ombrexa
