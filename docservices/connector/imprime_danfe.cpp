/*
 * Loads one branch's logo and its four-decimal parts setting from GER_REVENDA while the object is
 * being built. It uses a private dataset bound to the given connection. CarregaRevenda closes that
 * dataset before and after its single parameterised query.
 */
#include "docservices/connector/imprime_danfe.h"

#include "platform/db/campo.h"
#include "platform/db/sql_dataset.h"

namespace ombrexa {

TImprimeDanfe::TImprimeDanfe(int PEmpresa, int PRevenda, TSQLConnection *PConexao, const QString &PChaveNfe)
    : FEmpresa(PEmpresa), FRevenda(PRevenda), FChaveNFe(PChaveNfe), FsdsAux(std::make_unique<TSQLDataSet>()),
      FConexao(PConexao)
{
    // The dataset has to be bound to the connection here, before CarregaRevenda opens it inside
    // the constructor.
    FsdsAux->SetSQLConnection(FConexao);
    FsdsAux->SetNoMetadata(true);
    CarregaRevenda();
}

TImprimeDanfe::~TImprimeDanfe() = default;

void TImprimeDanfe::CarregaRevenda()
{
    FsdsAux->Close();
    FsdsAux->SetCommandText(QStringLiteral("select LOGOMARCA, USAR_4DECIMAIS_PECAS from GER_REVENDA "
                                           "where EMPRESA = :EMPRESA and REVENDA = :REVENDA"));
    FsdsAux->Params().Clear();
    FsdsAux->Params().Add(QStringLiteral("EMPRESA"), FEmpresa);
    FsdsAux->Params().Add(QStringLiteral("REVENDA"), FRevenda);
    FsdsAux->Open();
    // No row for the branch leaves both members at their defaults.
    if (!FsdsAux->IsEmpty()) {
        const TField *logo = FsdsAux->FieldByName(QStringLiteral("LOGOMARCA"));
        if (!logo->IsNull())
            FLogotipo = logo->AsString();
        // Only an exact upper-case "S" turns the setting on; any other text, lower-case "s"
        // included, reads as false.
        FUtiliza4DecimaisPecas =
            FsdsAux->FieldByName(QStringLiteral("USAR_4DECIMAIS_PECAS"))->AsString() == QLatin1String("S");
    }
    FsdsAux->Close();
}

} // namespace ombrexa
