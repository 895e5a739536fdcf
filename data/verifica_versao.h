#pragma once

#include <QString>
#include <functional>

namespace ombrexa {

// The program-version check that runs after a successful logon: hands the running program's name and build
// stamp to the general-functions library, whose refusal arrives as an exception (passed on unchanged).
// pAplicacao empty: the executable's file name in upper case.
void VerificaVersao(const QString &pVersao, const QString &pAplicacao = QString());

// The general-functions library's check (program name, version, session id); it raises to refuse. The library
// is the maker's; this stand-in accepts every version until the program installs another check.
using TVerificadorVersao = std::function<void(const QString &programa, const QString &versao, double sessao)>;
void DefineVerificadorVersao(TVerificadorVersao verificador);

} // namespace ombrexa
