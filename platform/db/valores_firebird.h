#pragma once

#include "platform/db/driver_firebird.h"

#include <QSqlError>
#include <QVariant>
#include <QVector>

#include <firebird/Interface.h>

// Values between Qt and a prepared statement's messages: a row read out of the output message, and the values of
// an execution written into the input message (blobs through the connection, the parameter's room grown for longer
// text).
namespace ombrexa::firebird {

struct Preparado;

// The current row of the statement's output message; false when a blob cannot be read (the error is in the
// connection's status).
bool Decodifica(DriverFirebird::Dados &d, const Preparado &p, Firebird::ITransaction *t, QVector<QVariant> &linha);

// Binds the values, in order, into the statement's input message for transaction t; false with the error otherwise.
bool Vincula(DriverFirebird::Dados &d, Preparado &p, const QVariantList &valores, Firebird::ITransaction *t,
             QSqlError &erro);

} // namespace ombrexa::firebird
