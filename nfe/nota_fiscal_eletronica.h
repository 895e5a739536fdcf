#pragma once

#include "nfe/lista.h"
#include "nfe/produto.h"
#include "nfe/propriedade.h"
#include "platform/core/datetime.h"

#include <QString>

namespace ombrexa {

// The in-memory NF-e (or NFC-e): a tree of plain objects rooted in TNotaFiscalEletronica, which creates and owns
// every child and list. Property names are the NF-e element names. The model does not validate; only the setters
// declared with a rule do more than store the value.

enum class TFormaPagamento { fpAVista, fpAPrazo, fpOutros };
enum class TTipoNota { tnEntrada, tnSaida };
enum class TFinalidade { fnNormal, fnComplementar, fnAjuste, fnDevolucaoRetorno, fnCredito, fnDebito };
enum class TFormaEmissao {
    feNormal,
    feContingenciaOFF,
    feContingenciaSCAN,
    feDPEC,
    feSVCAN,
    feSVCRS,
    feContingenciaNFCE
};
enum class TProcessoEmissao { peAplicativoContribuinte, peAvusaFisco, peAvulsaSiteFisco, peAvulsaAplicativoFisco };
enum class TTipoAmbiente { taProducao, taHomologacao };
enum class TTipoImpressao { tiRetrato, tiPaisagem };
enum class TTipoPessoa { tpPessoaJuridica, tpPessoaFisica, tpOutros };
enum class TModalidadeFrete {
    pcEmitente,
    pcDestinatario,
    pcTerceito,
    pcProprioRemetente,
    pcProprioDestinataio,
    pcSemFrete
};
// The layout a note was read from or is to be written in.
enum class TVersao { tv110, tv200, tv300, tv310, tv400 };

// Header (ide) and referenced documents.

class TRefNF {
    OMBREXA_PROP(int, cUF)
    OMBREXA_PROP(QString, AAMM)
    OMBREXA_PROP(QString, CNPJ)
    OMBREXA_PROP(QString, modelo)
    OMBREXA_PROP(int, serie)
    OMBREXA_PROP(int, nNF)
};

class TRefNFP {
    OMBREXA_PROP(int, cUF)
    OMBREXA_PROP(QString, AAMM)
    OMBREXA_PROP(QString, CNPJCPF)
    OMBREXA_PROP(QString, IE)
    OMBREXA_PROP(QString, modelo)
    OMBREXA_PROP(int, serie)
    OMBREXA_PROP(int, nNF)
};

class TRefECF {
    OMBREXA_PROP(QString, modelo)
    OMBREXA_PROP(QString, nECF)
    OMBREXA_PROP(QString, nCOO)
};

class TNFref {
    OMBREXA_PROP(QString, refNFe)
    OMBREXA_FILHO(TRefNF, RefNF)
    OMBREXA_FILHO(TRefNFP, RefNFP)
    OMBREXA_PROP(QString, refCTe)
    OMBREXA_FILHO(TRefECF, RefECF)
    OMBREXA_PROP(QString, RefNFeSig)
};

class TGCompraGov {
    OMBREXA_PROP(int, tpEnteGov)
    OMBREXA_PROP(double, pRedutor)
    OMBREXA_PROP(int, tpOperGov)
};

class TGPagAntecipado {
    OMBREXA_PROP(QString, refNFe)
};

// natOp and xJust are cleaned on write ("&" turned into "e").
class TIde {
    OMBREXA_PROP(int, cUF)
    OMBREXA_PROP(double, cNF)
    OMBREXA_PROP_REGRA(QString, natOp)
    OMBREXA_PROP(TFormaPagamento, indPag)
    OMBREXA_PROP(QString, modNF)
    OMBREXA_PROP(int, serie)
    OMBREXA_PROP(double, nNF)
    OMBREXA_PROP(TDateTime, dhEmi)
    OMBREXA_PROP(TDateTime, dhSaiEnt)
    OMBREXA_PROP(TDateTime, dtPrevEntrega)
    OMBREXA_PROP(TTipoNota, tpNF)
    OMBREXA_PROP(int, idDest)
    OMBREXA_PROP(int, cMunFG)
    OMBREXA_FILHO(TLista<TNFref>, NFref)
    OMBREXA_PROP(TTipoImpressao, tpImp)
    OMBREXA_PROP(TFormaEmissao, tpEmis)
    OMBREXA_PROP(int, cDV)
    OMBREXA_PROP(TTipoAmbiente, tpAmb)
    OMBREXA_PROP(TFinalidade, finNFe)
    OMBREXA_PROP(QString, indFinal)
    OMBREXA_PROP(QString, indPres)
    OMBREXA_PROP(TProcessoEmissao, procEmi)
    OMBREXA_PROP(QString, verProc)
    OMBREXA_FILHO(TGCompraGov, gCompraGov)
    OMBREXA_PROP(TDateTime, dhCont)
    OMBREXA_PROP_REGRA(QString, xJust)
    OMBREXA_PROP(int, indIntermed)
    OMBREXA_PROP(QString, tpNFCredito)
    OMBREXA_PROP(QString, tpNFDebito)
    OMBREXA_FILHO(TGPagAntecipado, gPagAntecipado)
};

// Parties.

// enderEmit and enderDest: the street, number, complement, district, town, state and country names are cleaned on
// write ("&" turned into "e").
class TEndereco {
    OMBREXA_PROP_REGRA(QString, xLgr)
    OMBREXA_PROP_REGRA(QString, nro)
    OMBREXA_PROP_REGRA(QString, xCpl)
    OMBREXA_PROP_REGRA(QString, xBairro)
    OMBREXA_PROP(int, cMun)
    OMBREXA_PROP_REGRA(QString, xMun)
    OMBREXA_PROP_REGRA(QString, UF)
    OMBREXA_PROP(int, CEP)
    OMBREXA_PROP(int, cPais)
    OMBREXA_PROP_REGRA(QString, xPais)
    OMBREXA_PROP(QString, fone)
};

// CNPJ and CPF are zero-padded (or cut) to 14 and 11 characters on write; names and e-mail are cleaned.
class TEmitente {
    OMBREXA_PROP_REGRA(QString, CNPJ)
    OMBREXA_PROP_REGRA(QString, CPF)
    OMBREXA_PROP_REGRA(QString, xNome)
    OMBREXA_PROP_REGRA(QString, xFant)
    OMBREXA_FILHO(TEndereco, enderEmit)
    OMBREXA_PROP(QString, IE)
    OMBREXA_PROP(QString, IEST)
    OMBREXA_PROP(QString, IM)
    OMBREXA_PROP(QString, CNAE)
    OMBREXA_PROP_REGRA(QString, Email)
    OMBREXA_PROP(QString, CRT)
};

// CNPJCPF is padded by the kind of person, so TipoPessoa is set first. xNome keeps "&"; IE loses its blanks.
class TDestinatario {
    OMBREXA_PROP_REGRA(QString, CNPJCPF)
    OMBREXA_PROP(QString, idEstrangeiro)
    OMBREXA_PROP(TTipoPessoa, TipoPessoa)
    OMBREXA_PROP_REGRA(QString, xNome)
    OMBREXA_FILHO(TEndereco, enderDest)
    OMBREXA_PROP(QString, indIEDest)
    OMBREXA_PROP_REGRA(QString, IE)
    OMBREXA_PROP(QString, ISUF)
    OMBREXA_PROP(QString, IM)
    OMBREXA_PROP_REGRA(QString, Email)
    OMBREXA_PROP(bool, TpFisProdRural)
};

// A blank value leaves the old one; fewer than 12 characters is a CPF, otherwise a CNPJ.
class TautXML {
    OMBREXA_PROP_REGRA(QString, CNPJCPF)
};

// Totals.

class TTotalICMS {
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, vICMS)
    OMBREXA_PROP(double, vICMSDeson)
    OMBREXA_PROP(double, vFCPUFDest)
    OMBREXA_PROP(double, vICMSUFDest)
    OMBREXA_PROP(double, vICMSUFRemet)
    OMBREXA_PROP(double, vBCST)
    OMBREXA_PROP(double, vST)
    OMBREXA_PROP(double, vProd)
    OMBREXA_PROP(double, vFrete)
    OMBREXA_PROP(double, vSeg)
    OMBREXA_PROP(double, vDesc)
    OMBREXA_PROP(double, vII)
    OMBREXA_PROP(double, vIPI)
    OMBREXA_PROP(double, vPIS)
    OMBREXA_PROP(double, vCOFINS)
    OMBREXA_PROP(double, vOutro)
    OMBREXA_PROP(double, vNF)
    OMBREXA_PROP(double, vFCP)
    OMBREXA_PROP(double, vFCPST)
    OMBREXA_PROP(double, vFCPSTRet)
    OMBREXA_PROP(double, vIPIDevol)
    OMBREXA_PROP(double, vBCFCPUFDest)
};

class TTotalISSQN {
    OMBREXA_PROP(double, vServ)
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, vISS)
    OMBREXA_PROP(double, vPIS)
    OMBREXA_PROP(double, vCOFINS)
    OMBREXA_PROP(TDateTime, dCompet)
    OMBREXA_PROP(double, vDeducao)
    OMBREXA_PROP(double, vOutro)
    OMBREXA_PROP(double, vDescIncond)
    OMBREXA_PROP(double, vDescCond)
    OMBREXA_PROP(double, vISSRet)
    OMBREXA_PROP(QString, cRegTrib)
};

class TTotalRetencaoTributos {
    OMBREXA_PROP(double, vRetPIS)
    OMBREXA_PROP(double, vRetCOFINS)
    OMBREXA_PROP(double, vRetCSLL)
    OMBREXA_PROP(double, vBCIRRF)
    OMBREXA_PROP(double, vIRRF)
    OMBREXA_PROP(double, vBCRetPrev)
    OMBREXA_PROP(double, vRetPrev)
};

class TTotalISeletivo {
    OMBREXA_PROP(double, vIS)
};

class TTotalIBSCBSTot {
    OMBREXA_PROP(double, vIS)
    OMBREXA_PROP(double, vBCIBSCBS)
    OMBREXA_PROP(double, vNFTot)
    OMBREXA_PROP(double, vDif_IBSUF)
    OMBREXA_PROP(double, vDevTrib_IBSUF)
    OMBREXA_PROP(double, vIBSUF)
    OMBREXA_PROP(double, vDif_IBSMun)
    OMBREXA_PROP(double, vDevTrib_IBSMun)
    OMBREXA_PROP(double, vIBSMun)
    OMBREXA_PROP(double, vIBS)
    OMBREXA_PROP(double, vCredPresIBS)
    OMBREXA_PROP(double, vCredPresCondSusIBS)
    OMBREXA_PROP(double, vDif_CBS)
    OMBREXA_PROP(double, vDevTrib_CBS)
    OMBREXA_PROP(double, vCBS)
    OMBREXA_PROP(double, vCredPresCBS)
    OMBREXA_PROP(double, vCredPresCondSusCBS)
    OMBREXA_PROP(double, vIBSEstCred)
    OMBREXA_PROP(double, vCBSEstCred)
};

// Transport, with the carrier, its retained ICMS, the vehicle and the first volume. A blank CNPFCPF leaves the
// old value; otherwise it is padded by TipoPessoa.
class TFrete {
    OMBREXA_PROP(TModalidadeFrete, modFrete)
    OMBREXA_PROP_REGRA(QString, CNPFCPF)
    OMBREXA_PROP(TTipoPessoa, TipoPessoa)
    OMBREXA_PROP_REGRA(QString, xNome)
    OMBREXA_PROP_REGRA(QString, IE)
    OMBREXA_PROP_REGRA(QString, xEnder)
    OMBREXA_PROP_REGRA(QString, xMun)
    OMBREXA_PROP(QString, UF)
    OMBREXA_PROP(double, vServ)
    OMBREXA_PROP(double, vBCRet)
    OMBREXA_PROP(double, pICMSRet)
    OMBREXA_PROP(double, vICMSRet)
    OMBREXA_PROP(QString, CFOP)
    OMBREXA_PROP(int, cMunFG)
    OMBREXA_PROP(QString, placa)
    OMBREXA_PROP(QString, UFPlaca)
    OMBREXA_PROP(QString, RNTC)
    OMBREXA_PROP(int, qVol)
    OMBREXA_PROP(QString, esp)
    OMBREXA_PROP(QString, marca)
    OMBREXA_PROP(QString, nVol)
    OMBREXA_PROP(double, pesoL)
    OMBREXA_PROP(double, pesoB)
};

// Other note-level groups.

class TTitulo {
    OMBREXA_PROP(QString, nDup)
    OMBREXA_PROP(TDateTime, dVenc)
    OMBREXA_PROP(double, vDup)
};

class TObsCont {
    OMBREXA_PROP(QString, xCampo)
    OMBREXA_PROP(QString, xTexto)
};

class TObsFisco {
    OMBREXA_PROP(QString, xCampo)
    OMBREXA_PROP(QString, xTexto)
};

class TExporta {
    OMBREXA_PROP(QString, UFEmbarq)
    OMBREXA_PROP(QString, xLocEmbarq)
};

class TProtocolo {
    OMBREXA_PROP(TDateTime, DtHrAutorizacao)
    OMBREXA_PROP(QString, nProt)
    OMBREXA_PROP(QString, CMsg)
    OMBREXA_PROP(QString, XMsg)
};

class Tcard {
    OMBREXA_PROP(QString, CNPJ)
    OMBREXA_PROP(int, tBand)
    OMBREXA_PROP(QString, cAut)
    OMBREXA_PROP(int, tpIntegra)
    OMBREXA_PROP(QString, CNPJReceb)
    OMBREXA_PROP(QString, idTermPag)
};

class TTPag {
    OMBREXA_PROP(int, tPag)
    OMBREXA_PROP(QString, xPag)
    OMBREXA_PROP(double, vPag)
    OMBREXA_PROP(QString, CNPJPag)
    OMBREXA_PROP(QString, UFPag)
    OMBREXA_FILHO(Tcard, card)
    OMBREXA_PROP(TDateTime, dPag)
};

class TInfIntermed {
    OMBREXA_PROP(QString, CNPJ)
    OMBREXA_PROP(QString, idCadIntTran)
};

class TCompra { // xPed is cleaned on write
    OMBREXA_PROP(QString, xNEmp)
    OMBREXA_PROP_REGRA(QString, xPed)
    OMBREXA_PROP(QString, xCont)
};

// Pickup and delivery places; codes held as text. Names and address lines are cleaned on write.
class TLocal {
    OMBREXA_PROP(QString, CpfCnpj)
    OMBREXA_PROP_REGRA(QString, Nome)
    OMBREXA_PROP_REGRA(QString, Logradouro)
    OMBREXA_PROP(QString, Numero)
    OMBREXA_PROP_REGRA(QString, Complemento)
    OMBREXA_PROP_REGRA(QString, Bairro)
    OMBREXA_PROP(QString, CodMunicipio)
    OMBREXA_PROP_REGRA(QString, NomeMunicipio)
    OMBREXA_PROP(QString, UF)
    OMBREXA_PROP(QString, CEP)
    OMBREXA_PROP(QString, CodPais)
    OMBREXA_PROP(QString, NomePais)
    OMBREXA_PROP(QString, Telefone)
    OMBREXA_PROP(QString, Email)
    OMBREXA_PROP(QString, IE)
};

class TRespTec {
    OMBREXA_PROP(QString, CNPJ)
    OMBREXA_PROP(QString, XContato)
    OMBREXA_PROP(QString, Email)
    OMBREXA_PROP(QString, Fone)
    OMBREXA_PROP(QString, IdCSRT)
    OMBREXA_PROP(QString, CSRT)
};

// The note.
class TNotaFiscalEletronica {
public:
    TNotaFiscalEletronica();
    ~TNotaFiscalEletronica();
    TNotaFiscalEletronica(const TNotaFiscalEletronica &) = delete;
    TNotaFiscalEletronica &operator=(const TNotaFiscalEletronica &) = delete;

    // The 44-digit access key; reading it while it is empty builds it first (GeraChave), which raises
    // EConvertError when a value that goes into the key is not made of digits.
    QString ChaveDeAcesso();
    void SetChaveDeAcesso(const QString &valor) { m_ChaveDeAcesso = valor; }

    // Builds ChaveDeAcesso from the header and the issuer and sets Identificacao.cDV; does nothing while the key is
    // not empty.
    void GeraChave();

    // The 36-digit contingency data code, rebuilt on every read.
    QString DadosAdicionais();

    TProtocolo *Protocolo() const { return m_Protocolo.get(); }

    OMBREXA_PROP(int, TimeZone)
    OMBREXA_FILHO(TIde, Identificacao)
    OMBREXA_FILHO(TEmitente, Emitente)
    OMBREXA_FILHO(TDestinatario, Destinatario)
    OMBREXA_FILHO(TLista<TProduto>, Produtos)
    OMBREXA_FILHO(TTotalICMS, TotalICMS)
    OMBREXA_FILHO(TTotalISSQN, TotalISSQN)
    OMBREXA_FILHO(TTotalRetencaoTributos, TotalRetencaoTributos)
    OMBREXA_FILHO(TTotalISeletivo, TotalISeletivo)
    OMBREXA_FILHO(TTotalIBSCBSTot, TotalIBSCBSTot)
    OMBREXA_FILHO(TFrete, Frete)
    // infAdFisco keeps "&", infCpl turns it into "e"; both get blanks in place of line feeds and carriage returns.
    OMBREXA_PROP_REGRA(QString, infAdFisco)
    OMBREXA_PROP_REGRA(QString, infCpl)
    OMBREXA_FILHO(TLista<TObsCont>, ObsCont)
    OMBREXA_FILHO(TLista<TTitulo>, Titulos)
    OMBREXA_PROP(bool, ImpPerDesc)
    OMBREXA_PROP(bool, ImpValDesc)
    OMBREXA_PROP(bool, ImpTotDesc)
    OMBREXA_PROP(bool, ImpDtHrSaida)
    OMBREXA_PROP_PADRAO(QString, ImpCRT, QStringLiteral("N"))
    OMBREXA_PROP(bool, NaoImpIPIItem)
    OMBREXA_PROP_PADRAO(bool, PreencherXPag, true)
    OMBREXA_PROP(QString, TranspBranco)
    OMBREXA_PROP(QString, RegDpec)
    OMBREXA_PROP(TVersao, Versao)
    OMBREXA_FILHO(TExporta, Exporta)
    OMBREXA_FILHO(TLista<TautXML>, AutXML)
    OMBREXA_FILHO(TLista<TTPag>, Pag)
    OMBREXA_FILHO(TLista<TInfIntermed>, InfIntermed)
    OMBREXA_PROP(QString, xNEmp)
    OMBREXA_PROP(QString, xPedEmp)
    OMBREXA_PROP(QString, xCont)
    OMBREXA_PROP(double, vTroco)
    OMBREXA_FILHO(TCompra, Compra)
    OMBREXA_FILHO(TRespTec, RespTecnico)
    OMBREXA_FILHO(TLocal, LocalRetirada)
    OMBREXA_FILHO(TLocal, LocalEntrega)
    OMBREXA_PROP(bool, GeraIndSomaPISCOFINSST)
    OMBREXA_PROP(bool, GeraCBarra)
    OMBREXA_PROP(bool, GeraICMSPART)
    OMBREXA_PROP(bool, Vigencia_NT2021_004)
    OMBREXA_PROP(bool, Vigencia_NT2019_001)
    OMBREXA_PROP(QString, NProc)
    OMBREXA_PROP(int, IndProc)
    OMBREXA_PROP(QString, TpAto)
    OMBREXA_FILHO(TLista<TObsFisco>, ObsFisco)
    OMBREXA_PROP(bool, Vigencia_NT2023_004)
    OMBREXA_PROP(bool, UsaVornTef)
    OMBREXA_PROP(bool, MeioPOSConnect)
    OMBREXA_PROP(bool, GeraTagsReforma)
    OMBREXA_PROP(bool, DeveGerarTotaisCBSIBS)
    OMBREXA_PROP(bool, DeveGerarTotaisEstCred)
    OMBREXA_PROP(bool, DeveGerarTotaisIS)
    OMBREXA_PROP(bool, DeveGerarIBSeCBSNosTotais)
    OMBREXA_PROP(bool, EhOrgaoPublico)
    OMBREXA_PROP(QString, Modalidade)

private:
    QString m_ChaveDeAcesso;
    QString m_DadosAdicionais;
    std::unique_ptr<TProtocolo> m_Protocolo = std::make_unique<TProtocolo>();
};

} // namespace ombrexa
