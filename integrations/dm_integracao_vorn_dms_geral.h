#pragma once

#include "data/regras_credito.h"

#include <QObject>
#include <QString>
#include <QVariantList>

namespace ombrexa {

class TSQLConnection;
class TSQLDataSet;
class TDataSetProvider;

// The credit rule check of one customer and one sale, on a connection handed to it so that any module can run it
// on its own connection. Codes: 0 none; 1/2 credit situation with a term payment; 3 limit; 4 overdue days;
// 8 titles in 'CD'; 9 no passage for too long; 10..13 block texts "2".."5". A later rule overwrites an earlier one.
class TdmIntegracaoVornDMSGeral : public QObject {
    Q_OBJECT
public:
    explicit TdmIntegracaoVornDMSGeral(QObject *owner = nullptr);
    ~TdmIntegracaoVornDMSGeral() override;

    TSQLDataSet *sdsAux = nullptr;
    TDataSetProvider *dspAux = nullptr;
    QString sPbBanco;
    int iPbRevenda = 0;

    // Nothing is caught: database errors, an instalment line whose days or amount do not convert and a processing
    // date that does not read as a date raise. Missing rows leave the defaults.
    int VerificaCreditoClienteA(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato, int Contador,
                                int Nro_OS, int Cliente, int Status, const QString &Tipo_Servico_OS,
                                const QString &DataProcessamento, const QString &BancoDados,
                                const QString &pParcelas);

    void sdsPadraoBeforeOpen(TSQLDataSet &ds);

private:
    struct Contexto;
    // Opens sdsAux on the statement with its values bound in order.
    TSQLDataSet &Abre(const QString &sql, const QVariantList &valores);
    double Soma(const QString &sql, const QVariantList &valores);
    int Regras(const Contexto &c);
};

// The installed form of the check: a module per call, freed afterwards.
class TRegrasCreditoIntegracao : public IRegrasCredito {
public:
    int VerificaCreditoClienteA(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato, int Contador,
                                int Nro_OS, int Cliente, int Status, const QString &Tipo_Servico_OS,
                                const QString &DataProcessamento, const QString &BancoDados,
                                const QString &pParcelas) override;
};

// Installs the credit rules of this folder (program start, test set-up).
void InstalaRegrasCreditoPadrao();

} // namespace ombrexa
