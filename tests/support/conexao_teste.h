#pragma once

// The settings object and the program's connection module (dmConexao) on a test database; header-only, for test
// folders that link the application libraries.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"

#include <memory>

namespace ombrexa::teste {

// Points the settings object at the database (Firebird kind) as the user logged on to the company and branch,
// and answers the connection module with its parameters set from them, its connection open unless abre is false.
inline std::unique_ptr<TdmConexao> ConectaBancoTeste(TAplicacao &apl, const BancoTeste &banco, int usuario,
                                                     int empresa, int revenda, bool abre = true)
{
    apl.SetBancoDados(QStringLiteral("INTERBASE"));
    apl.SetDataBase(banco.Caminho());
    apl.SetUsuario(usuario);
    apl.SetEmpresa(empresa);
    apl.SetRevenda(revenda);
    auto dm = std::make_unique<TdmConexao>(&apl);
    dm->AtribuiConexao();
    if (abre)
        dm->SQLConnection->Open();
    return dm;
}

} // namespace ombrexa::teste
