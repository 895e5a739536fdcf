#pragma once

#include "docservices/connector/nfe_objeto.h"
#include "platform/core/datetime.h"

namespace ombrexa {

// A document's situation by access key.
class TConsultaNFe : public TNfeObjeto {
public:
    QString Protocolo() const { return FProtocolo; }
    QString ChaveNfe() const { return FChaveNfe; }
    void SetChaveNfe(const QString &v) { FChaveNfe = v; }
    TDateTime DtHrProcessamento() const { return FDtHrProcessamento; }
    QString UrlConsultaNfe() const { return FUrlConsultaNfe; }
    void SetUrlConsultaNfe(const QString &v) { FUrlConsultaNfe = v; }
    QString UrlDanfe() const { return FUrlDanfe; }
    void SetUrlDanfe(const QString &v) { FUrlDanfe = v; }
    QString XmlCompactado() const { return FXmlCompactado; }
    void SetXmlCompactado(const QString &v) { FXmlCompactado = v; }
    QString Danfe() const { return FDanfe; }
    void SetDanfe(const QString &v) { FDanfe = v; }
    QString nCFe() const { return FnCFe; }
    void SetnCFe(const QString &v) { FnCFe = v; }
    QString nSerieSAT() const { return FnSerieSAT; }
    void SetnSerieSAT(const QString &v) { FnSerieSAT = v; }

    // ChaveNfe becomes the reply's key (empty when it has none); a missing processing time gives now.
    bool Executa();

private:
    QString FProtocolo;
    QString FChaveNfe;
    TDateTime FDtHrProcessamento = 0;
    QString FUrlConsultaNfe;
    QString FUrlDanfe;
    QString FXmlCompactado;
    QString FDanfe;
    QString FnCFe;
    QString FnSerieSAT;
};

// The authorizer's service status; success needs a three-character status that does not begin with "9".
class TConsultaServico : public TNfeObjeto {
public:
    QString UrlConsultaServico() const { return FUrlConsultaServico; }
    void SetUrlConsultaServico(const QString &v) { FUrlConsultaServico = v; }
    bool Executa();

private:
    QString FUrlConsultaServico;
};

// NF-e distribution by NSU (a 15-digit number, so 64-bit), and the Dome distribution.
class TDistribuicaoDFe : public TNfeObjeto {
public:
    qint64 ultNSU() const { return FultNSU; }
    void SetultNSU(qint64 v) { FultNSU = v; }
    QString urlDistribuicaoDFe() const { return FurlDistribuicaoDFe; }
    void SeturlDistribuicaoDFe(const QString &v) { FurlDistribuicaoDFe = v; }
    int DomeEmpresa() const { return Dempresa; }
    void SetDomeEmpresa(int v) { Dempresa = v; }
    int DomeRevenda() const { return Drevenda; }
    void SetDomeRevenda(int v) { Drevenda = v; }
    QString DomeCorpoJson() const { return DcorpoJson; }
    void SetDomeCorpoJson(const QString &v) { DcorpoJson = v; }

    bool Executa();
    // A reply of exactly "null" (the middleware has nothing) gives false and reads nothing.
    bool ExecutaDome();

private:
    qint64 FultNSU = 0;
    QString FurlDistribuicaoDFe;
    int Dempresa = 0;
    int Drevenda = 0;
    QString DcorpoJson;
};

// CT-e distribution by NSU.
class TDistribuicaoCTe : public TNfeObjeto {
public:
    qint64 ultNSU() const { return FultNSU; }
    void SetultNSU(qint64 v) { FultNSU = v; }
    QString urlDistribuicaoCTe() const { return FurlDistribuicaoCTe; }
    void SeturlDistribuicaoCTe(const QString &v) { FurlDistribuicaoCTe = v; }
    bool Executa();

private:
    qint64 FultNSU = 0;
    QString FurlDistribuicaoCTe;
};

// Start of an MF-e card-payment sale. The reply is kept unread in XmlRetorno; success is a client reference id.
class TIniciaVendaTolvSat : public TNfeObjeto {
public:
    QString SerialPos() const { return FSerialPos; }
    void SetSerialPos(const QString &v) { FSerialPos = v; }
    QString HabilitarControleAntiFraude() const { return FHabilitarControleAntiFraude; }
    void SetHabilitarControleAntiFraude(const QString &v) { FHabilitarControleAntiFraude = v; }
    QString HabilitarMultiplosPagamentos() const { return FHabilitarMultiplosPagamentos; }
    void SetHabilitarMultiplosPagamentos(const QString &v) { FHabilitarMultiplosPagamentos = v; }
    QString ChaveRequisicao() const { return FChaveRequisicao; }
    void SetChaveRequisicao(const QString &v) { FChaveRequisicao = v; }
    QString OrigemPagamento() const { return FOrigemPagamento; }
    void SetOrigemPagamento(const QString &v) { FOrigemPagamento = v; }
    double ValorTotalVenda() const { return FValorTotalVenda; }
    void SetValorTotalVenda(double v) { FValorTotalVenda = v; }
    QString Estabelecimento() const { return FEstabelecimento; }
    void SetEstabelecimento(const QString &v) { FEstabelecimento = v; }
    QString EmitirCupomNFCE() const { return FEmitirCupomNFCE; }
    void SetEmitirCupomNFCE(const QString &v) { FEmitirCupomNFCE = v; }
    QString CodigoMoeda() const { return FCodigoMoeda; }
    void SetCodigoMoeda(const QString &v) { FCodigoMoeda = v; }
    double IcmsBase() const { return FIcmsBase; }
    void SetIcmsBase(double v) { FIcmsBase = v; }
    QString IdPagamento() const { return FIdPagamento; }
    void SetIdPagamento(const QString &v) { FIdPagamento = v; }
    QString IdReferenciaClient() const { return FIdReferenciaClient; }
    void SetIdReferenciaClient(const QString &v) { FIdReferenciaClient = v; }
    // This class's own CNPJ, passed unchanged (no zero filling).
    QString Cnpj() const { return FCnpjVenda; }
    void SetCnpj(const QString &v) { FCnpjVenda = v; }
    QString UrlServico() const { return FUrlServico; }
    void SetUrlServico(const QString &v) { FUrlServico = v; }

    // A failing connector leaves both ids as they were.
    bool Executa();

private:
    QString FSerialPos;
    QString FHabilitarControleAntiFraude;
    QString FHabilitarMultiplosPagamentos;
    QString FChaveRequisicao;
    QString FOrigemPagamento;
    double FValorTotalVenda = 0;
    QString FEstabelecimento;
    QString FEmitirCupomNFCE;
    QString FCodigoMoeda;
    double FIcmsBase = 0;
    QString FIdPagamento;
    QString FIdReferenciaClient;
    QString FCnpjVenda;
    QString FUrlServico;
};

// MF-e payment reconciliation; success is a non-empty Retorno.
class TConciliarCFeMFE : public TNfeObjeto {
public:
    QString UrlGetConciliacao() const { return FUrlGetConciliacao; }
    void SetUrlGetConciliacao(const QString &v) { FUrlGetConciliacao = v; }
    QString Retorno() const { return FRetorno; }
    void SetRetorno(const QString &v) { FRetorno = v; }
    QString Chave() const { return FChave; }
    void SetChave(const QString &v) { FChave = v; }
    bool Executa();

private:
    QString FUrlGetConciliacao;
    QString FRetorno;
    QString FChave;
};

// One service-status query; every failure ends in Status and Motivo, nothing raises.
void ConsultaStatusServico(const QString &Versao, const QString &UrlConsultaServico, int Ambiente, int CodigoUF,
                           const QString &UrlWebService, const QString &Cnpj, const QString &SerialCertificado,
                           const QString &PathCertificado, const QString &PasswordCertificado,
                           const QString &TipoServico, QString &Status, QString &Motivo);

} // namespace ombrexa
