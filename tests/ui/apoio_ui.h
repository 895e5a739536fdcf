#pragma once

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "tests/support/banco_teste.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ombrexa {
class TfrmFindRegistro;
class TSQLConnection;
}

namespace ombrexa::teste {

// A fresh database with the program's connection on it (company 1, branch 2, user 7) and three branches of
// company 1 plus one of company 2.
class BancoComConexao : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TSQLConnection *Conexao() const;

    BancoTeste banco;
    TAplicacao apl;
    std::unique_ptr<TdmConexao> dm;
};

// Besides the branches, the tables of the inactive-record rule: TAB_A (ID, X, INATIVO_CONSULTAS) with the rows
// 1 'um' 'N', 2 'dois' 'S' and 3 'tres' null, TAB_B without the flag, TAB_C (ID, INATIVO_CONSULTAS) empty; and
// the menu with a maintenance screen (10, the current one) and a query screen (11).
class BancoComInativos : public BancoComConexao {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs the action on the find form as soon as it is shown modally; the form is cancelled afterwards when the
// action left it open, so a failing test never hangs.
void NoFormulario(std::function<void(TfrmFindRegistro &)> acao);

} // namespace ombrexa::teste
