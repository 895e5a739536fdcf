#pragma once

#include "platform/core/datetime.h"

#include <QString>
#include <QVariant>

class QSqlQuery;
#include <functional>

namespace ombrexa {

class TSQLConnection;

// What the closed general, parts and general-functions libraries read of the settings object. The caller copies
// it from the settings object in the hand-over that precedes every call, so a library always works with the
// values of the current call.
struct TAplicacaoDLL {
    QString BancoDados;
    // The branch's A1 certificate as the NF-e settings last loaded it (file, deciphered password, serial).
    QString PathCertificado;
    QString PasswordCertificado;
    QString NfeCertificado;
    QString VersaoBD;
    int VersaoSQLServer = 0;
    int Empresa = 0;
    int Revenda = 0;
    int Usuario = 0;
    TDateTime DataProcessamento = 0;
    int QtdHorasDifServidor = 0;
};

// The text callback through which the closed libraries may talk to the user ("tipo#$#mensagem"); the answer is
// true for a confirmation answered Yes.
using TCallbackDLL = std::function<bool(const QString &)>;

// The database series the stand-ins are built for: a database version of another series is refused. An empty
// version (none read yet) is accepted.
QString SerieBancoDLL();
bool VersaoBancoAceita(const QString &versaoBD);

// A setting that makes a library refuse every database version at its start-up handshake, for tests and for
// checking the refusal path of an installation. Set in code, or by the environment variable
// OMBREXA_BIBLIOTECAS_RECUSADAS holding library names separated by "," (e.g. "VXGeral01,VXPecas01"; any case).
void DefineRecusaBiblioteca(const QString &biblioteca, bool recusa);
bool BibliotecaRecusada(const QString &biblioteca);
// Clears every refusal set in code (the environment still counts).
void LimpaRecusasBibliotecas();

// The server's current date and time on the connection for the database kind, shifted by the branch's hours
// (FusoHorario) and put on the processing date (without DataBanco), as the libraries answer it.
TDateTime DataHoraServidorDLL(TSQLConnection &conexao, const TAplicacaoDLL &apl, bool DataBanco, bool FusoHorario);

// Next number of a numbering column (GER_NUMERADOR) taken on the connection: the number handed out is the row's
// PROXIMO_NUMERO, which advances by the increment in the same transaction (the caller's when one is open), so two
// connections never receive the same number. A missing row starts at 1.
int ProximoNumeroDLL(TSQLConnection &conexao, int empresa, int revenda, const QString &tabela,
                     const QString &campo, int incremento);

// Prepares and runs one statement with its values bound in order; a driver error raises EDatabaseError.
void ExecutaComandoDLL(QSqlQuery &q, const QString &sql, const QVariantList &valores);

} // namespace ombrexa
