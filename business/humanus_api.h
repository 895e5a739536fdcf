#pragma once

// Commission and other pay movements of the staff sent to the outside payroll service (Humanus) through the
// system's web API, and the errors that service reports, labelled with the employee's CPF.

#include "business/layout_txt.h"
#include "util/json/json_object.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace ombrexa {

class TDataSet;

// Shared through std::shared_ptr. Neither operation raises: every failure ends in Erros().
class IHumanusAPI {
public:
    virtual ~IHumanusAPI() = default;
    virtual IHumanusAPI &AddValorDefault(const QString &nome, const QVariant &valor) = 0;
    // True when the import was accepted without errors; an empty dataset sends nothing and answers false.
    virtual bool ImportarMovimento(const QString &identificacaoProcesso, TDataSet *registroMov) = 0;
    virtual bool ExcluirMovimento(const QString &identificacaoProcesso) = 0;
    virtual const QStringList &Erros() const = 0;
    virtual QString NomeArq() const = 0;
};

class THumanusAPI : public IHumanusAPI {
public:
    IHumanusAPI &AddValorDefault(const QString &nome, const QVariant &valor) override;
    bool ImportarMovimento(const QString &identificacaoProcesso, TDataSet *registroMov) override;
    bool ExcluirMovimento(const QString &identificacaoProcesso) override;
    const QStringList &Erros() const override { return lstErros; }
    QString NomeArq() const override { return nmArq; }

    // Defaults in the order added: a name added twice keeps its first value in use.
    QList<QPair<QString, IJsonObject>> jsValorDefault;
    QStringList lstErros;
    QString nmArq;
    QMap<QString, QString> dicCpChave;

private:
    QString Requisicao(const QString &rota, const QString &metodo, const QString &corpo);
    void TrataRetorno(const QString &retorno);
    void AnotaErroDeItem(const QString &nome, IJsonObject valor);
    IJsonObject ValorItem(TDataSet &ds, const QString &campo) const;
    QString CpfRegistro(TDataSet &ds) const;
};

std::shared_ptr<IHumanusAPI> CriaHumanusAPI();
// The fixed ";"-separated layout of the payroll movements for a file export.
std::shared_ptr<ILayoutTXT> CriaLayoutTXTHumanus();

} // namespace ombrexa
