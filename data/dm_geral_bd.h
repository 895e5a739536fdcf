#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "data/vinculo_modulos.h"

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
class TField;
class TDataSetProvider;
class TSQLConnection;
class TSQLDataSet;

// Server twin of the module of messages, costs and department goals.
class TdmGeralBDServer : public TServidorDados {
    Q_OBJECT
public:
    TdmGeralBDServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner);
    void SetaConexao();
    void sdsPadraoBeforeOpen(TSQLDataSet &ds);
    // The binding does not call it: this twin fronts no closed library.
    bool CriadmServer(QString &) { return true; }

    // Price composition of one row of the parts selection (E and R are the settings' company and branch): class and
    // replenishment of the substitute when given; unless pPreco, the price after origin, department or current
    // policy, the first promotion of pPromocoes (one code a line) holding the item, the average stock value for a
    // zero price, and the item's availability and cost price. dLcPctPoliticaOrigem -1 means no origin policy.
    void AtualizaSelPeca(double &pGiroIdeal, double &pPrecoReal, double &pPrecoCusto, double &pDisponivel,
                         int &pPrazoEntrega, QString &pClABC123, QString &pTemPromocao, int pItemEstoque,
                         int pItemEstoqueSubstituto, bool pPreco, const QString &pValorizacao,
                         const QString &pPromocoes, double pPctPolitica1Gar, double pPctPolitica2Gar,
                         double pPctPolitica3Gar, double pPctPolitica4Gar, double pValPreco, bool pUtilizaPoliticaItem,
                         int pDepartamento, double dLcPctPoliticaOrigem);
    // The partilha surcharge of the CFOP for the customer's state; the value passed in stays without one.
    void RetornaPercAcrePartilha(int pCFOP, const QString &pUFCliente, double &pPercAcrescimoPartilha);
};

extern TdmGeralBDServer *dmGeralBDServer;

// The parts-origin policy of the company and branch (the business module's CalculaPercentualOrigemPeca).
bool BuscaPercentualOrigemPeca(int pEmpresa, int pRevenda, double &percentual, const QString &origem);

// The client module of internal messages, monthly department goals and cost percentages: datasets bound to
// the twin (case-sensitive names), their run-time fields, display settings and the audit trail of each change.
class TdmGeralBD : public QObject {
    Q_OBJECT
public:
    explicit TdmGeralBD(TAplicacao *apl, QObject *owner = nullptr);
    ~TdmGeralBD() override;

    TClientDataSet *Cds(const QString &nome) const;
    void SetaConexao();
    // Builds the run-time fields once per life of the module.
    void PreparaCampos();
    void cdsPadraoBeforeOpen(TDataSet &DataSet);
    int ShowModalVorn();
    // The parts selection's handlers (cdsSelPeca): the promotions valid for sPbDeptoPromo at the processing date
    // before each opening; per row the partilha surcharge, the origin policy and the server's price composition
    // into PRECO_REAL, DISPONIVEL, PRC_CUSTO, GIRO_IDEAL, PRAZO_ENTREGA, CL_ABC123 and TEM_PROMOCAO; the texts of
    // the cost and of the availability (the value of the last calculation used once, else asked again).
    void cdsSelPecaBeforeOpen(TDataSet &DataSet);
    void cdsSelPecaCalcFields(TDataSet &DataSet);
    void cdsSelPecaAfterOpen(TDataSet &DataSet);
    QString cdsSelPecaPRC_CUSTOGetText(const TField &Sender) const;
    QString cdsSelPecaDISPONIVELGetText(const TField &Sender);

    bool dtsspreparados = false;
    int iPvItemEstoque = 0;
    double dPvDisponivel = 0;
    double dPvPrecoCusto = 0;
    QStringList Promocoes;
    QStringList Validades;
    QString Origem;
    QString sPbDeptoPromo;
    QString sPbValorizacao;
    QString sPbUFCLiente;
    QString sPbTipoTransacao;
    double dPbPctPolitica1Gar = 0, dPbPctPolitica2Gar = 0, dPbPctPolitica3Gar = 0, dPbPctPolitica4Gar = 0;
    bool bPbUtilizaPoliticaItem = false;
    int iPbDepartamento = 0;
    int iPbIndicadorPresenca = 0;
    TClientDataSet *cdsLcDelete = nullptr;

private:
    void InstalaEventos();
    void InstalaEdicaoAuditada(const QString &nome, const QString &tabela, const QStringList &chaves,
                               const QStringList &chavesObrigatorias);

    TAplicacao *m_apl;
};

extern TdmGeralBD *dmGeralBD;

// The layout query of the message datasets (an empty message row).
extern const char *const kComandoMensagemVazia;

} // namespace ombrexa
