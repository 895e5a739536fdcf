#pragma once

#include "integrations/ciclo_manutencao_sql.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace ombrexa {

class TSQLConnection;
class TSQLDataSet;
class TDataSetProvider;

// The special-customer classification: a customer gets class 1, 2 or 3 after the first of the CRM's three ranked
// criteria sets (CAC_PARAMETRO, columns ending in _C1, _C2, _C3) that he meets, or 'N'; a customer blocked for
// credit is left as he is. Works on the connection handed to it, with the database kind and the processing date
// ("dd/mm/yyyy[ hh:nn:ss]") as arguments. Nothing is caught: database errors, a processing date that is not a date
// and a branch list of purchase that is not made of "company.branch" items raise.
class TdmIntegracaoVornDMSFuncoesGerais : public QObject {
    Q_OBJECT
public:
    explicit TdmIntegracaoVornDMSFuncoesGerais(QObject *owner = nullptr);
    ~TdmIntegracaoVornDMSFuncoesGerais() override;

    TSQLDataSet *sdsAux = nullptr;
    TDataSetProvider *dspAux = nullptr;
    TSQLDataSet *sdsAuxClassificacao = nullptr;
    QString sPbBanco;

    // 1, 2 or 3 for the class written on the customer; 0 for 'N' and when nothing was done (classification off,
    // no parameter row, credit blocked). Opcao has no effect.
    int ClassificaCliente(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente, const QString &BancoDados,
                          const QString &DataProcessamento, int Opcao);
    // Whether the customer meets one criteria set: Condicao 1 needs the vehicle count and the revisions, 2 either,
    // anything else fails. Marca and Modelo are lists of quoted values (or plain comma-separated ones), Local a
    // comma-separated list of "company.branch".
    bool TestaParametroClassificacao(TSQLConnection *Conexao, int Empresa, int Cliente, int NroVeiculos,
                                     int Aquisicao, int Condicao, const QString &Marca, const QString &Modelo,
                                     const QString &Local, const QString &NovoUsado, const QString &BancoDados,
                                     const QString &DataProcessamento);
    // The revisions realised on the chassis; TotalRevisoes gets those due by its age and mileage average.
    int BuscaNroRevisoes(TSQLConnection *Conexao, const QString &Chassi, const QString &BancoDados, int Empresa,
                         const QString &DataProcessamento, int &TotalRevisoes);

    void sdsPadraoBeforeOpen(TSQLDataSet &ds);

private:
    // A list whose last value lost its closing apostrophe (a column cut short) loses that value, and text after
    // the last complete value goes.
    static QString CorrigeListaAspas(const QString &lista);
    // The values of a brand or model list, repaired first.
    static QStringList ValoresLista(const QString &lista);
    // "(FS.EMPRESA = ? and FS.REVENDA = ?) or ..." of the "company.branch" items.
    static TComandoSQL MontaCondicaoLista(const QString &lista, const QString &campoEmpresa,
                                          const QString &campoRevenda);
    void LigaAbertura(TSQLDataSet &ds);
};

// The module of the forwarded call under way (null between calls).
extern TdmIntegracaoVornDMSFuncoesGerais *dmIntegracaoVornDMSFuncoesGerais;

} // namespace ombrexa
