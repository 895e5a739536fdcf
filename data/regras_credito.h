#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa {

class TSQLConnection;

// The credit rules of the customer checks are built in integrations/, above this folder; the general twin keeps
// its method and hands over to the rules installed at the program's start (and by the test set-up).
class IRegrasCredito {
public:
    virtual ~IRegrasCredito() = default;

    // The rule check of one customer and one sale on the given connection: 0, or the code of the rule that
    // blocks the sale. Database and conversion errors raise.
    virtual int VerificaCreditoClienteA(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                                        int Contador, int Nro_OS, int Cliente, int Status,
                                        const QString &Tipo_Servico_OS, const QString &DataProcessamento,
                                        const QString &BancoDados, const QString &pParcelas) = 0;
};

// Shared by the checks: "exists (...)" true when the title FTI belongs to a vehicle sale (its invoice is of a CRM
// contact born in vehicle sales).
QString CondicaoVendaVeiculo();
// The instalment lines that are not blank; each holds the days to its due date, "||" and the amount.
QStringList LinhasParcelas(const QString &pParcelas);
// The days of an instalment line; a line that does not begin with a whole number raises EConvertError.
int DiasParcela(const QString &linha);

void InstalaRegrasCredito(IRegrasCredito *regras);
// A call before installation raises "Regras de crédito não instaladas.".
IRegrasCredito &RegrasCredito();

} // namespace ombrexa
