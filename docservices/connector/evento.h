#pragma once

#include "docservices/connector/nfe_objeto.h"
#include "platform/core/datetime.h"

#include <functional>
#include <optional>

// A read-write property of the event: a getter of the name, a Set<name> setter and the field F<name>.
#define OMBREXA_PROPRIEDADE_EVENTO(Tipo, Nome)                                                                      \
public:                                                                                                             \
    Tipo Nome() const { return F##Nome; }                                                                           \
    void Set##Nome(const Tipo &v) { F##Nome = v; }                                                                  \
                                                                                                                    \
private:                                                                                                            \
    Tipo F##Nome{};

namespace ombrexa {

// An event against an NF-e (correction letter, cancellation, manifestation, EPEC, ECONF, tax-reform events...):
// Executa builds the envEvento request, hands it to the connector, reads the reply envelope and keeps a copy of the
// request as the connector sent it.
class TEvento : public TNfeObjeto {
    OMBREXA_PROPRIEDADE_EVENTO(TDateTime, DtHrRequisicao)
    OMBREXA_PROPRIEDADE_EVENTO(QString, WebServiceEnvio)
    OMBREXA_PROPRIEDADE_EVENTO(double, Lote)
    OMBREXA_PROPRIEDADE_EVENTO(QString, ChaveNfe)
    OMBREXA_PROPRIEDADE_EVENTO(QString, Ordem)
    OMBREXA_PROPRIEDADE_EVENTO(QString, Unidade)
    OMBREXA_PROPRIEDADE_EVENTO(int, cCredPres)
    OMBREXA_PROPRIEDADE_EVENTO(double, vBC)
    OMBREXA_PROPRIEDADE_EVENTO(double, vIBS)
    OMBREXA_PROPRIEDADE_EVENTO(double, vCBS)
    OMBREXA_PROPRIEDADE_EVENTO(double, vQUANTIDADE)
    OMBREXA_PROPRIEDADE_EVENTO(double, vCRED_IBS)
    OMBREXA_PROPRIEDADE_EVENTO(double, vCRED_CBS)
    OMBREXA_PROPRIEDADE_EVENTO(double, pCRED_IBS)
    OMBREXA_PROPRIEDADE_EVENTO(double, pCRED_CBS)
    OMBREXA_PROPRIEDADE_EVENTO(QString, Protocolo)
    OMBREXA_PROPRIEDADE_EVENTO(int, Sequencia)
    OMBREXA_PROPRIEDADE_EVENTO(QString, MotivoOUCorrecao)
    OMBREXA_PROPRIEDADE_EVENTO(QString, ProtAutNFe)
    OMBREXA_PROPRIEDADE_EVENTO(QString, TipoEvento)
    // 1 to 5 hours or 60 and more minutes behind UTC; 0 or less reads the machine's zone.
    OMBREXA_PROPRIEDADE_EVENTO(int, FusoLocal)
    OMBREXA_PROPRIEDADE_EVENTO(QString, UrlEvento)
    // Empty or "0" derives the organ from the key, the type, the address and CodigoUF.
    OMBREXA_PROPRIEDADE_EVENTO(QString, OrgaoRecepcaoEve)
    OMBREXA_PROPRIEDADE_EVENTO(QString, IEEmitente)
    OMBREXA_PROPRIEDADE_EVENTO(QString, IECliente)
    OMBREXA_PROPRIEDADE_EVENTO(TDateTime, DhEmissao)
    OMBREXA_PROPRIEDADE_EVENTO(int, TipoNota)
    OMBREXA_PROPRIEDADE_EVENTO(QString, UF)
    OMBREXA_PROPRIEDADE_EVENTO(double, vNF)
    OMBREXA_PROPRIEDADE_EVENTO(double, vICMS)
    OMBREXA_PROPRIEDADE_EVENTO(double, vST)
    OMBREXA_PROPRIEDADE_EVENTO(QString, XmlCompactado)
    OMBREXA_PROPRIEDADE_EVENTO(QString, Danfe)
    OMBREXA_PROPRIEDADE_EVENTO(QString, TpAutorizacao)
    OMBREXA_PROPRIEDADE_EVENTO(double, VPag)
    OMBREXA_PROPRIEDADE_EVENTO(TDateTime, DPag)
    OMBREXA_PROPRIEDADE_EVENTO(QString, IndPag)
    OMBREXA_PROPRIEDADE_EVENTO(QString, TPag)
    OMBREXA_PROPRIEDADE_EVENTO(QString, CNPJPag)
    OMBREXA_PROPRIEDADE_EVENTO(QString, UFPag)
    OMBREXA_PROPRIEDADE_EVENTO(QString, CNPJIF)
    OMBREXA_PROPRIEDADE_EVENTO(QString, tBand)
    OMBREXA_PROPRIEDADE_EVENTO(QString, cAut)
    OMBREXA_PROPRIEDADE_EVENTO(QString, CNPJReceb)
    OMBREXA_PROPRIEDADE_EVENTO(QString, UFReceb)

public:
    // More than 11 characters: the first 14, zeros on the left up to 14 (a CNPJ); else the first 11, zeros on the
    // left up to 11 (a CPF, eleven zeros for an empty value).
    QString CpfCnpj() const { return FCpfCnpj; }
    void SetCpfCnpj(const QString &v);
    QString CpfCnpjAutorizado() const { return FCpfCnpjAutorizado; }
    void SetCpfCnpjAutorizado(const QString &v);

    QString ProtocoloEvento() const { return FProtocoloEvento; }
    TDateTime DtHrRecebimento() const { return FDtHrRecebimento; }
    QString XmlEnvioEvento() const { return FXmlEnvioEvento; }

    // False on a status beginning with "9"; never raises (a request that cannot be built is not sent and ends in
    // the "9000" envelope).
    bool Executa();
    // The whole envEvento request; raises when it cannot be built (a TpAutorizacao that is not a number).
    QString MontaXmlEvento() const;

private:
    QString FCpfCnpj;
    QString FCpfCnpjAutorizado;
    QString FProtocoloEvento;
    TDateTime FDtHrRecebimento = 0;
    QString FXmlEnvioEvento;
};

// Where the machine's zone comes from: minutes behind UTC, or nothing when it cannot be read. The default reads
// the system's zone (180 in Brasília); an empty function puts the default back.
using TFonteFusoHorario = std::function<std::optional<int>()>;
void DefineFonteFusoHorario(TFonteFusoHorario fonte);
// Puts the machine's minutes behind UTC in Fuso; an unreadable zone leaves Fuso as it was.
void LeFusoHorario(int &Fuso);

// The offset text of a date-time: FusoLocal when above 0, else the machine's zone.
QString TextoFusoHorario(int FusoLocal);

// The domain of the national environment looked for in the event address (OMBREXA_NFE_DOMINIO_NACIONAL,
// default "nfe.fazenda.gov.br").
QString DominioNacionalNfe();

// Saves a sent request as "<yyyyMMddHHmmss><nnn>-eve.xml" in pasta, drawing another number when the name is taken.
// Returns the file's path; empty when the text is not well-formed XML or nothing could be written.
QString SalvaCopiaEvento(const QString &xml, const QString &pasta);
// The folder of the copies: "work" beside the program when it can be written, else OMBREXA_PASTA_DADOS_USUARIO or
// the user's data folder, with "work" below it.
QString PastaCopiaEvento();

} // namespace ombrexa
