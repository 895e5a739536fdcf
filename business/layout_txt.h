#pragma once

// Delimited text files whose columns are declared in code: each column takes one dataset field, is cut to its
// width and, with a pad text, left-padded up to it. Numbers are written in the system's format (comma decimals),
// never in the machine's locale, so a payroll file reads the same on every machine.

#include "util/json/json_mapping.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QIODevice;

namespace ombrexa {

class TDataSet;

class TColuna {
public:
    TColuna() = default;
    TColuna(const QString &pNomeColuna, const QString &pFieldName, int pTamanho, const QVariant &pValorDefault,
            const QString &pStrPad);

    QString NomeColuna;
    QString FieldName;
    int Tamanho = 0;
    QString strPad;
    QVariant ValorDefault; // invalid = no default

    QString AsJSON() const;
    IJsonObject AsJSONObject() const;
    void AssignFromJSON(const QString &json);

    OMBREXA_JSON_FIELDS(TColuna)
    {
        OMBREXA_JSON_FIELD(NomeColuna)
        OMBREXA_JSON_FIELD(FieldName)
        OMBREXA_JSON_FIELD(Tamanho)
        OMBREXA_JSON_FIELD(strPad)
        OMBREXA_JSON_FIELD(ValorDefault)
    }
};

// Shared through std::shared_ptr: the layout lives while a reference to it does.
class ILayoutTXT {
public:
    virtual ~ILayoutTXT() = default;
    virtual ILayoutTXT &AddColuna(const QString &Coluna, const QString &FieldName, int Tamanho,
                                  const QString &strPad, const QVariant &ValorDefault) = 0;
    virtual ILayoutTXT &AddColuna(const QString &Coluna, const QString &FieldName, int Tamanho,
                                  const QString &strPad) = 0;
    // Look-ups answer nullptr when nothing matches; names compare without regard to case.
    virtual TColuna *ColunaPorID(int Index) const = 0;
    virtual TColuna *ColunaPorFieldName(const QString &FieldName) const = 0;
    virtual TColuna *ColunaPorNomeColuna(const QString &NomeColuna) const = 0;
    virtual QString TextoLayout() const = 0;
    // One line per record (CR LF ended), bytes in the system's code page. False, writing nothing, without a
    // dataset or records; the dataset is left after its last record.
    virtual bool GeraArquivo(TDataSet *dataset, QIODevice &arquivo) = 0;
    // Creates the file anew (and its missing folders); "Arquivo inválido!" for a name without extension.
    virtual bool GeraArquivo(TDataSet *dataset, const QString &Arquivo) = 0;
};

class TLayoutTxt : public ILayoutTXT {
public:
    explicit TLayoutTxt(const QString &pSeparador);

    ILayoutTXT &AddColuna(const QString &Coluna, const QString &FieldName, int Tamanho, const QString &strPad,
                          const QVariant &ValorDefault) override;
    ILayoutTXT &AddColuna(const QString &Coluna, const QString &FieldName, int Tamanho,
                          const QString &strPad) override;
    TColuna *ColunaPorID(int Index) const override;
    TColuna *ColunaPorFieldName(const QString &FieldName) const override;
    TColuna *ColunaPorNomeColuna(const QString &NomeColuna) const override;
    QString TextoLayout() const override;
    bool GeraArquivo(TDataSet *dataset, QIODevice &arquivo) override;
    bool GeraArquivo(TDataSet *dataset, const QString &Arquivo) override;

    int Count() const { return static_cast<int>(colunas.size()); }
    // The line of the dataset's current record.
    QString TextoLayoutTxt(const TDataSet &dataset) const;

    std::vector<std::unique_ptr<TColuna>> colunas;
    QString Separador;

private:
    TColuna *PrimeiraColuna(QString TColuna::*membro, const QString &nome) const;
};

std::shared_ptr<ILayoutTXT> CriaLayoutTXT(const QString &Separador);

// The usual text of a tagged value: dates "dd/mm/yyyy" (with the time when not midnight), decimals with a comma,
// an empty value as empty text.
QString TextoDoValor(const QVariant &valor);

} // namespace ombrexa
