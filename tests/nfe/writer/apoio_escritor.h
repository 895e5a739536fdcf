#pragma once

#include "nfe/nota_fiscal_eletronica.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace ombrexa::teste {

// What TextoEm answers for an element the document does not hold.
inline const QString kAusente = QStringLiteral("<ausente>");

// A complete note of one service item (ISSQN), issuer in the normal regime, recipient a company in the same state,
// in production: the starting point that each test changes in the one place it is about.
std::unique_ptr<TNotaFiscalEletronica> NotaServico(TVersao versao);

// Writes the note through a fresh serializer (export table at `tabela`, none when empty); fails the test when the
// writer fails, unless `aceitaErro`.
struct Resultado {
    bool ok = false;
    QString xml;
    QString erro;
};
Resultado Escreve(TNotaFiscalEletronica &nota, const QString &tabela = QString(), const QString &raizTeste = QString());

// Text of the element at a "/"-separated path below NFe ("infNFe/ide/tpAmb"); "<ausente>" when an element of the
// path is missing. A "[n]" suffix picks the n-th (1-based) repeated element ("infNFe/det[2]/prod/cProd").
QString Valor(const QString &xml, const QString &caminho);
bool Existe(const QString &xml, const QString &caminho);

// One case of a table: what to change in the service note and the values expected at paths below `prefixo`.
struct CasoEscrita {
    const char *nome;
    TVersao versao;
    std::function<void(TNotaFiscalEletronica &)> muda;
    QList<QPair<QString, QString>> esperados;
};
void ConfereCasos(const QList<CasoEscrita> &casos, const QString &prefixo, const QString &tabela = QString());

// The NFe text with a placeholder signature (the standard namespace) before </NFe>, as the schemas require.
QByteArray ComAssinatura(const QString &xml);

TDateTime DataHoraTeste(int ano, int mes, int dia, int hora = 0, int minuto = 0);

} // namespace ombrexa::teste
