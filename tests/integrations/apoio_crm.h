#pragma once

#include "integrations/servicos_crm_padrao.h"
#include "tests/data/apoio_dados.h"

#include <QDate>

namespace ombrexa::teste {

// The data modules on a fresh database with the customer-relations services installed, as the program starts
// them, user 7 in company 1 and branch 2 on the processing date 10/03/2026.
class AmbienteCRM : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        InstalaServicosCRMPadrao();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
        apl.SetDataProcessamento(ToDateTime(QDate(2026, 3, 10)));
    }
};

} // namespace ombrexa::teste
