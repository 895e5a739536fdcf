#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QString>

namespace ombrexa {

// A follow-up step of a CRM contact, numbered after the contact's highest providence (1 for the first).
struct TProvidenciaCRM {
    int Empresa = 0;
    int Revenda = 0;
    int Contato = 0;
    int Usuario = 0;
    int FormaContato = 0;
    QString TipoProvidencia;
    QString SubTipoProvidencia;
    QDateTime DtaProvidencia;
    QString DesProvidencia;
    QString AtivoPassivo;
    int UsuarioEncaminhado = 0;
    // Further columns of the row (names from the caller's code, values bound).
    QList<QPair<QString, QVariant>> Extras;
};

// "insert into tabela (colunas) values (?, ...)" with one bound value per column; the connection module's result
// (its error text in GetMensagemErro).
bool InsereLinhaCRM(const QString &tabela, const QString &colunas, const QVariantList &valores);

// Writes the providence and answers its number. Two writers on one contact may take the same number; the one
// whose insert meets the other's row takes the next number and tries again, a few times. Any other failure
// raises EDatabaseError with the connection's error text.
int GravaProvidenciaCRM(const TProvidenciaCRM &providencia);

} // namespace ombrexa
