#pragma once

#include <QString>
#include <memory>

namespace ombrexa {

class TSQLConnection;
class TSQLDataSet;

// The DANFE print settings of a branch, loaded at creation. A database error leaves the constructor; a branch
// that does not exist leaves the logo empty and the four-decimal setting false.
class TImprimeDanfe {
public:
    TImprimeDanfe(int PEmpresa, int PRevenda, TSQLConnection *PConexao, const QString &PChaveNfe);
    ~TImprimeDanfe();
    TImprimeDanfe(const TImprimeDanfe &) = delete;
    TImprimeDanfe &operator=(const TImprimeDanfe &) = delete;

    // Nothing loads a watermark: always empty.
    QString MarcaDagua() const { return FMarcaDagua; }
    QString Logotipo() const { return FLogotipo; }
    bool Utiliza4DecimaisPecas() const { return FUtiliza4DecimaisPecas; }
    QString ChaveNFe() const { return FChaveNFe; }

private:
    void CarregaRevenda();

    int FEmpresa;
    int FRevenda;
    QString FMarcaDagua;
    QString FLogotipo;
    QString FChaveNFe;
    std::unique_ptr<TSQLDataSet> FsdsAux;
    TSQLConnection *FConexao;
    bool FUtiliza4DecimaisPecas = false;
};

} // namespace ombrexa
