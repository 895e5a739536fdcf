/*
 * Shared setup for maintenance-cycle tests. The kCiclo script seeds two brands, each with its own
 * cycle table: the KA's table restarts its counting at a revision ('S') and the GOL's does not
 * ('N'). It also seeds one KA vehicle with a workshop visit. Table 10 has a group-1 item with the
 * same labour 501 as its group-2 type 1 item but a different mileage and period, so the
 * maintenance group is what tells them apart. Order 500 carries service 77, which maps to labour
 * 501, in situation 'N'. Service 78 maps to labour 502 and is not on the order. AmbienteCiclo runs
 * the script only after the customer-relations environment is ready and the cycle services and tax
 * rules are installed.
 */
#pragma once

#include "fiscal/regras_fiscais_padrao.h"
#include "integrations/ciclo_manutencao_padrao.h"
#include "tests/integrations/apoio_crm.h"

namespace ombrexa::teste {

// Brand FORD, family "KA HATCH", model KA: cycle table 10 (a revision restarts the counting) for model years 2020
// to 2030, group 2. Revision types 1 to 3 (10,000 / 20,000 / 30,000 km at 12 / 24 / 36 months, labour 501 to 503)
// count for the classification; type 4 (5,000 km, 6 months, labour 504) does not. CH1 (a 2024 KA sold on
// 15/01/2024) had its contact 100 at the workshop on 20/12/2024 with 14,500 km, order 500 doing labour 501.
inline const char *const kCiclo =
    "insert into VEI_FAMILIA (EMPRESA, FAMILIA, DES_FAMILIA, MARCA) values (1, 'F1', 'KA HATCH', 'FORD');"
    "insert into VEI_FAMILIA (EMPRESA, FAMILIA, DES_FAMILIA, MARCA) values (1, 'F2', 'GOL', 'VW');"
    "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) values (1, 'KA', 'KA SE', 'F1');"
    "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) values (1, 'GOL', 'GOL 1.0', 'F2');"
    "insert into OFI_CICLO_MODELO (ID, MARCA, DES_FAMILIA, MODELO) values (1, 'FORD', 'KA HATCH', 'KA');"
    "insert into OFI_CICLO_MODELO (ID, MARCA, DES_FAMILIA, MODELO) values (2, 'VW', 'GOL', 'GOL');"
    "insert into OFI_CICLO_MODELO_ANO (ID_CICLO_MODELO, ID_PERIODICO, ANO_INI, ANO_FIM) values (1, 10, 2020, 2030);"
    "insert into OFI_CICLO_MODELO_ANO (ID_CICLO_MODELO, ID_PERIODICO, ANO_INI, ANO_FIM) values (2, 20, 2020, 2030);"
    "insert into OFI_CICLO_TAB_PERIODICOS (ID, DESCRICAO, REVISAO_RESETA_DATA) values (10, 'KA', 'S');"
    "insert into OFI_CICLO_TAB_PERIODICOS (ID, DESCRICAO, REVISAO_RESETA_DATA) values (20, 'GOL', 'N');"
    "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID_CICLO_TAB_PERIODICO, GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, "
    "QTD_MESES, MAODEOBRA) values (10, 2, 1, 10000, 12, 501);"
    "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID_CICLO_TAB_PERIODICO, GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, "
    "QTD_MESES, MAODEOBRA) values (10, 2, 2, 20000, 24, 502);"
    "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID_CICLO_TAB_PERIODICO, GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, "
    "QTD_MESES, MAODEOBRA) values (10, 2, 3, 30000, 36, 503);"
    "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID_CICLO_TAB_PERIODICO, GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, "
    "QTD_MESES, MAODEOBRA) values (10, 2, 4, 5000, 6, 504);"
    "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID_CICLO_TAB_PERIODICO, GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, "
    "QTD_MESES, MAODEOBRA) values (10, 1, 1, 8000, 10, 501);"
    "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID_CICLO_TAB_PERIODICO, GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, "
    "QTD_MESES, MAODEOBRA) values (20, 2, 1, 15000, 12, 501);"
    "insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO, CONSIDERA_CLASSIFICAO_VEICULO) "
    "values (1, '10.000 KM', 'S');"
    "insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO, CONSIDERA_CLASSIFICAO_VEICULO) "
    "values (2, '20.000 KM', 'S');"
    "insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO, CONSIDERA_CLASSIFICAO_VEICULO) "
    "values (3, '30.000 KM', 'S');"
    "insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO, CONSIDERA_CLASSIFICAO_VEICULO) "
    "values (4, 'TROCA DE OLEO', 'N');"
    "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, DTA_PRIMEIRA_VENDA) values (1, 'CH1', "
    "'KA', 2024, '2024-01-15 10:30:00');"
    "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI, TIPO_REVISAO_SERVICO) values (1, 2, 100, 'CH1', 1);"
    "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, KILOMETRAGEM) values (1, 2, 500, "
    "100, '2024-12-20 08:15:00', 14500);"
    "insert into OFI_SERVICO (EMPRESA, SERVICO, DES_SERVICO, MAODEOBRA) values (1, 77, 'REVISAO 10.000', 501);"
    "insert into OFI_SERVICO (EMPRESA, SERVICO, DES_SERVICO, MAODEOBRA) values (1, 78, 'REVISAO 20.000', 502);"
    "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, SERVICO, SITUACAO) values (1, 2, "
    "100, 500, 1, 77, 'N');";

// The customer-relations environment with the maintenance-cycle services installed (and the tax rules, which
// give the mileage average) and the cycle above.
class AmbienteCiclo : public AmbienteCRM {
protected:
    void SetUp() override
    {
        // The customer-relations setup runs first. It opens the database, starts the modules for
        // user 7 in company 1 and branch 2, and sets the processing date to 10/03/2026, which is
        // the date the cycle data is judged against.
        AmbienteCRM::SetUp();
        // The cycle services are installed before the tax rules, which supply the mileage average.
        InstalaServicosCicloManutencaoPadrao();
        InstalaRegrasFiscaisPadrao();
        // The seed runs last, as one multi-statement script, on the database the base setup
        // opened.
        banco.Executa(QLatin1String(kCiclo));
    }
};

} // namespace ombrexa::teste
