#pragma once

#include "docservices/connector/nfe_objeto.h"
#include "platform/core/datetime.h"

namespace ombrexa {

// Voiding of a range of NF-e numbers never used: Executa sends the bare infInut, reads the reply envelope and
// wraps request and answer into the processed-voiding document XmlInutilizacao (built after a failure too).
class TInutilizaNfe : public TNfeObjeto {
public:
    QString urlInutilizacao() const { return FurlInutilizacao; }
    void SeturlInutilizacao(const QString &v) { FurlInutilizacao = v; }
    int ano() const { return Fano; }
    // Keeps the last two characters of the decimal text (2025 is 25; 5 stays 5).
    void Setano(int v);
    int modNF() const { return FmodNF; }
    void SetmodNF(int v) { FmodNF = v; }
    int serie() const { return Fserie; }
    void Setserie(int v) { Fserie = v; }
    double nNFIni() const { return FnNFIni; }
    void SetnNFIni(double v) { FnNFIni = v; }
    double nNFFin() const { return FnNFFin; }
    void SetnNFFin(double v) { FnNFFin = v; }
    QString xJust() const { return FxJust; }
    void SetxJust(const QString &v) { FxJust = v; }
    // UF, year, CNPJ, model, series and the two numbers at their fixed widths (41 characters for a 14-digit CNPJ
    // and numbers of up to nine digits).
    QString ChaveDeAcesso();
    QString XmlInutilizacao() const { return FXmlInutilizacao; }
    void SetXmlInutilizacao(const QString &v) { FXmlInutilizacao = v; }
    QString Protocolo() const { return FProtocolo; }
    TDateTime DtHrRecebimento() const { return FDtHrRecebimento; }

    QString MontaXmlInutilizacao();
    bool Executa();

private:
    QString FurlInutilizacao;
    int Fano = 0;
    int FmodNF = 0;
    int Fserie = 0;
    double FnNFIni = 0;
    double FnNFFin = 0;
    QString FxJust;
    QString FChaveDeAcesso;
    QString FXmlInutilizacao;
    QString FProtocolo;
    TDateTime FDtHrRecebimento = 0;
};

// The processed-voiding document around the two contents, copied as text; the version is always "4.00".
QString ProcInutNFe(const QString &inutNFe, const QString &retInutNFe);

} // namespace ombrexa
