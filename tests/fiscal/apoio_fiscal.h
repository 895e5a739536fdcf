#pragma once

#include "data/regras_fiscais.h"
#include "fiscal/regras_fiscais_padrao.h"
#include "tests/data/apoio_dados.h"

namespace ombrexa::teste {

// The data modules on a fresh embedded database with the system's tax rules installed, as the program starts them.
// seed runs before the modules are created (the version row is already there).
class AmbienteFiscal : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        InstalaRegrasFiscaisPadrao();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
    }

    void IniciaModulos()
    {
        ASSERT_TRUE(Inicia().ok);
    }
};

} // namespace ombrexa::teste
