#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa {

// The program's command-line switches. Each argument is looked at by itself and the last occurrence of a switch
// wins. "/USU", "/SEN", "/EMP", "/REV", "/MEN" and "/MARCA" match when the upper-cased text before the first "="
// equals the switch; their value is the text between the first and the second "=". "/PRO" and "/AUT=" match
// anywhere inside the upper-cased argument and take everything after the first "=".
struct TLinhaComando {
    QString Usuario;  // "/USU": trimmed, upper-cased
    QString Senha;    // "/SEN": trimmed, upper-cased
    QString Empresa;  // "/EMP"
    QString Revenda;  // "/REV"
    QString Menu;     // "/MEN"
    QString Processo; // "/PRO"
    QString Automatico; // "/AUT": upper-cased; "S" starts a run at once
    QString Marca;    // "/MARCA": trimmed, upper-cased

    // A command line of exactly two arguments, as given: the login reads them as user and password when
    // neither "/USU" nor "/SEN" came and nobody is logged on yet.
    bool DoisArgumentos = false;
    QString PrimeiroArgumento;
    QString SegundoArgumento;

    bool TemUsuarioESenha() const { return !Usuario.isEmpty() && !Senha.isEmpty(); }
};

// argumentos: the arguments after the program's name.
TLinhaComando LeLinhaComando(const QStringList &argumentos);

} // namespace ombrexa
