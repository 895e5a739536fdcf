#pragma once

#include "integrations/servicos_crm_padrao.h"
#include "platform/db/client_dataset.h"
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

    // A data packet of integer columns (CHASSI a text) with the rows given; an invalid value leaves the column null.
    static TPacoteDados Pacote(const QStringList &campos, const QList<QVariantList> &linhas)
    {
        TClientDataSet ds;
        QVector<TFieldDef> defs;
        for (const QString &c : campos)
            defs.append({c, c == QLatin1String("CHASSI") ? TFieldType::ftString : TFieldType::ftInteger,
                         c == QLatin1String("CHASSI") ? 30 : 0});
        ds.DefineCampos(defs);
        ds.CreateDataSet();
        for (const QVariantList &l : linhas) {
            ds.Append();
            for (int i = 0; i < l.size(); ++i)
                if (l.at(i).isValid())
                    ds.Fields(i)->SetValue(l.at(i));
            ds.Post();
        }
        return ds.Data();
    }

    // A day of March 2026 in the calendar of branch 1/2 with its type ("N" working, "F" holiday, "1"/"2" half).
    void Calendario(int dia, const char *tipo)
    {
        banco.Executa(QStringLiteral("update or insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, "
                                     "TIPO_DA_DATA) values (1, 2, '2026-03-%1', '%2') matching (EMPRESA, REVENDA, "
                                     "DTA_CALENDARIO);")
                          .arg(dia, 2, 10, QLatin1Char('0'))
                          .arg(QLatin1String(tipo)));
    }
};

} // namespace ombrexa::teste
