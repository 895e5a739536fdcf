/*
 * Declares the item model of the note. TProduto holds one det with its product groups (vehicle,
 * import declaration, fuel, returned tax, referenced document) and a TImposto that gathers the
 * classic taxes and the tax-reform groups. Each class is a set of properties and child objects
 * declared through the OMBREXA_ macros. The children nest, so an item's pIBSUF is reached through
 * Imposto, then IBSCBS, then IBSUF. Only setters declared with a rule change their input, and
 * their rules are in produto.cpp; every other value is stored as given.
 */
#pragma once

#include "nfe/propriedade.h"
#include "platform/core/datetime.h"

#include <QString>
#include <QStringList>

namespace ombrexa {

// One item (det) of the in-memory NF-e and its taxes. Plain classes: properties only store their value unless a
// setter is declared with a rule.

enum class TModDetBaseCalculoICMS { miMargemValorAgregado, miPauta, miPrecoTabelado, miValorOperacao };
// Enumerators are numbered from 0 in the order declared, here and in the other enums of this file.
// Inserting or reordering one changes the number of every enumerator after it.
enum class TModDetBaseCalculoICMSST {
    msPrecoTabelado,
    msListaNegativa,
    msListaPositiva,
    msListaNeutra,
    msMargemValorAgregado,
    msPauta,
    msValorOperacao
};
enum class TTipoOperacaoVeic { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };

// Tax-reform groups.

class TDif { // gDif
    // The case of the prefix differs across fields (PDifIBSUF but pDifIBSMun). The accessor names
    // follow each spelling exactly, so code must use the names as declared.
    OMBREXA_PROP(double, PDifIBSUF)
    OMBREXA_PROP(double, VDifIBSUF)
    OMBREXA_PROP(double, pDifIBSMun)
    OMBREXA_PROP(double, vDifIBSMun)
    OMBREXA_PROP(double, PDifCBS)
    OMBREXA_PROP(double, VDifCBS)
};

// TIBSUF, TIBSMun and TCBS each own a separate TRed, and TImposto has its own optional one.
// Setting a value in one of them leaves the others unchanged.
class TRed { // gRed
    OMBREXA_PROP(double, pRedAliqUF)
    OMBREXA_PROP(double, pAliqEfetUF)
    OMBREXA_PROP(double, pRedAliqMun)
    OMBREXA_PROP(double, pAliqEfetMun)
    OMBREXA_PROP(double, PRedAliqCBS)
    OMBREXA_PROP(double, PAliqEfetCBS)
};

// TImposto and TIBSCBS each hold one of these as a child, and the two are distinct objects, so
// filling one does not fill the other.
class TTribRegular { // gTribRegular
    OMBREXA_PROP(QString, CSTReg)
    OMBREXA_PROP(QString, cClassTribReg)
    OMBREXA_PROP(double, pAliqEfetRegIBSUF)
    OMBREXA_PROP(double, vTribRegIBSUF)
    OMBREXA_PROP(double, pAliqEfetRegIBSMun)
    OMBREXA_PROP(double, vTribRegIBSMun)
    OMBREXA_PROP(double, pAliqEfetRegCBS)
    OMBREXA_PROP(double, vTribRegCBS)
};

// Like TTribRegular, this appears both directly in TImposto and inside TIBSCBS, as two independent
// objects.
class TTribCompraGov { // gTribCompraGov
    OMBREXA_PROP(double, pAliqIBSUF)
    OMBREXA_PROP(double, vTribIBSUF)
    OMBREXA_PROP(double, pAliqIBSMun)
    OMBREXA_PROP(double, vTribIBSMun)
    OMBREXA_PROP(double, pAliqCBS)
    OMBREXA_PROP(double, vTribCBS)
};

// Shares its layout with TIBSMun and TCBS: a p field, Dif and Red children, and a v field. Each of
// the three owns its own TDif and TRed.
class TIBSUF { // gIBSUF
    OMBREXA_PROP(double, pIBSUF)
    OMBREXA_FILHO(TDif, Dif)
    OMBREXA_FILHO(TRed, Red)
    OMBREXA_PROP(double, vIBSUF)
};

class TIBSMun { // gIBSMun
    OMBREXA_PROP(double, pIBSMun)
    OMBREXA_FILHO(TDif, Dif)
    OMBREXA_FILHO(TRed, Red)
    OMBREXA_PROP(double, vIBSMun)
};

class TCBS { // gCBS
    OMBREXA_PROP(double, pCBS)
    OMBREXA_FILHO(TDif, Dif)
    OMBREXA_FILHO(TRed, Red)
    OMBREXA_PROP(double, vCBS)
};

// Reached through TImposto::IBSCBS and separately through TTribNFe::GIBSCBS. Each path owns its
// own object.
class TIBSCBS { // gIBSCBS
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, vIBSEstCred)
    OMBREXA_PROP(double, vCBSEstCred)
    OMBREXA_FILHO(TIBSUF, IBSUF)
    OMBREXA_FILHO(TIBSMun, IBSMun)
    OMBREXA_PROP(double, vIBS)
    OMBREXA_FILHO(TCBS, CBS)
    OMBREXA_FILHO(TTribRegular, TribRegular)
    OMBREXA_FILHO(TTribCompraGov, TribCompraGov)
};

class TTribNFe { // the IBSCBS element of an item
    // CST and cClassTrib have no setter rule and are kept as given, unlike TIcms::CST, which is
    // padded or cut.
    OMBREXA_PROP(QString, CST)
    OMBREXA_PROP(QString, cClassTrib)
    OMBREXA_PROP(QString, IndDoacao)
    OMBREXA_PROP(double, vIsento)
    OMBREXA_PROP(double, vIBS)
    OMBREXA_FILHO(TIBSCBS, GIBSCBS)
};

// TCredPresOper holds two of these, IBSCredPres and CBSCredPres, as independent instances.
class TCredPres {
    OMBREXA_PROP(double, pCredPres)
    OMBREXA_PROP(double, vCredPres)
    OMBREXA_PROP(double, vCredPresCondSus)
};

class TCredPresOper { // gCredPresOper
    OMBREXA_PROP(int, cCredPres)
    OMBREXA_PROP(double, vBCCredPres)
    OMBREXA_FILHO(TCredPres, IBSCredPres)
    OMBREXA_FILHO(TCredPres, CBSCredPres)
};

class TIS { // IS
    // This is the ISel child of TImposto. Its uTrib and qTrib are separate from the fields of the
    // same name in TProduto, so setting one leaves the other as it was.
    OMBREXA_PROP(QString, CSTIS)
    OMBREXA_PROP(QString, CClassTribIS)
    OMBREXA_PROP(double, vBCIS)
    OMBREXA_PROP(double, pIS)
    OMBREXA_PROP(double, pISEspec)
    OMBREXA_PROP(QString, uTrib)
    OMBREXA_PROP(double, qTrib)
    OMBREXA_PROP(double, vIS)
};

// Classic taxes.

// One ICMS group of any CST or CSOSN. CST on write: a three-character value (a CSOSN) is kept; any other value is
// left-padded with "0" to two characters or cut to its first two.
class TIcms {
    // SetCST examples: "0" becomes "00", "40" stays "40", "102" is kept as a CSOSN, "4000" becomes
    // "40" and an empty value becomes "00". orig has no rule and is stored as given.
    OMBREXA_PROP(QString, orig)
    OMBREXA_PROP_REGRA(QString, CST)
    OMBREXA_PROP(TModDetBaseCalculoICMS, modBC)
    OMBREXA_PROP(double, pRedBC)
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, pICMS)
    OMBREXA_PROP(double, vICMS)
    OMBREXA_PROP(TModDetBaseCalculoICMSST, modBCST)
    OMBREXA_PROP(double, pMVAST)
    OMBREXA_PROP(double, pRedBCST)
    OMBREXA_PROP(double, vBCST)
    OMBREXA_PROP(double, pICMSST)
    OMBREXA_PROP(double, vICMSST)
    OMBREXA_PROP(QString, UFST)
    OMBREXA_PROP(double, pBCOp)
    OMBREXA_PROP(double, vBCSTRet)
    OMBREXA_PROP(double, vICMSSTRet)
    OMBREXA_PROP(QString, motDesICMS)
    OMBREXA_PROP(QString, indDeduzDeson)
    OMBREXA_PROP(double, pCredSN)
    OMBREXA_PROP(double, vCredICMSSN)
    OMBREXA_PROP(double, vBCSTDest)
    OMBREXA_PROP(double, vICMSSTDest)
    OMBREXA_PROP(double, vICMSDeson)
    OMBREXA_PROP(double, vICMSOp)
    OMBREXA_PROP(double, pDif)
    OMBREXA_PROP(double, vICMSDif)
    OMBREXA_PROP(double, pST)
    OMBREXA_PROP(double, vBCFCP)
    OMBREXA_PROP(double, pFCP)
    OMBREXA_PROP(double, vFCP)
    OMBREXA_PROP(double, pFCPDif)
    OMBREXA_PROP(double, vFCPDif)
    OMBREXA_PROP(double, vFCPEfet)
    OMBREXA_PROP(double, vBCFCPST)
    OMBREXA_PROP(double, pFCPST)
    OMBREXA_PROP(double, vFCPST)
    OMBREXA_PROP(double, vBCFCPSTRet)
    OMBREXA_PROP(double, pFCPSTRet)
    OMBREXA_PROP(double, vFCPSTRet)
    OMBREXA_PROP(double, pRedBCEfet)
    OMBREXA_PROP(double, vBCEfet)
    OMBREXA_PROP(double, pICMSEfet)
    OMBREXA_PROP(double, vICMSEfet)
    OMBREXA_PROP(double, vICMSSubstituto)
};

// CST on write: left-padded with "0" to two characters, or cut to its first two.
class TIPI {
    // SetCST gives "5" -> "05" and "999" -> "99". Unlike TIcms, a three-character value is cut
    // too.
    OMBREXA_PROP(QString, clEnq)
    OMBREXA_PROP(QString, CNPJProd)
    OMBREXA_PROP(QString, cSelo)
    OMBREXA_PROP(double, qSelo)
    OMBREXA_PROP(QString, cEnq)
    OMBREXA_PROP_REGRA(QString, CST)
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, pIPI)
    OMBREXA_PROP(double, vIPI)
};

class TII {
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, vDespAdu)
    OMBREXA_PROP(double, vII)
    OMBREXA_PROP(double, vIOF)
};

// The PIS CST, like the COFINS CST, has no setter rule: "1" is stored as "1", not padded the way
// the ICMS and IPI CSTs are.
class TPIS {
    OMBREXA_PROP(QString, CST)
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, pPIS)
    OMBREXA_PROP(double, vPIS)
};

class TPISST {
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, pPIS)
    OMBREXA_PROP(double, vPIS)
    OMBREXA_PROP(QString, indSomaPISST)
};

class TCOFINS {
    OMBREXA_PROP(QString, CST)
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, pCOFINS)
    OMBREXA_PROP(double, vCOFINS)
};

class TCOFINSST {
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, pCOFINS)
    OMBREXA_PROP(double, vCOFINS)
    OMBREXA_PROP(QString, indSomaCOFINSST)
};

// The codes here mix types. cMunFG is an int while cMun and cPais are text, so only the text
// fields keep a leading zero.
class TISSQN {
    OMBREXA_PROP(double, vBC)
    OMBREXA_PROP(double, vAliq)
    OMBREXA_PROP(double, vISSQN)
    OMBREXA_PROP(int, cMunFG)
    OMBREXA_PROP(QString, cListServ)
    OMBREXA_PROP(QString, cSitTrib)
    OMBREXA_PROP(double, vDeducao)
    OMBREXA_PROP(double, vOutro)
    OMBREXA_PROP(double, vDescIncond)
    OMBREXA_PROP(double, vDescCond)
    OMBREXA_PROP(int, indISSRet)
    OMBREXA_PROP(double, vISSRet)
    OMBREXA_PROP(int, indISS)
    OMBREXA_PROP(QString, cServico)
    OMBREXA_PROP(QString, cMun)
    OMBREXA_PROP(QString, cPais)
    OMBREXA_PROP(QString, nProcesso)
    OMBREXA_PROP(int, indIncentivo)
};

// These fields are separate from the TTotalICMS fields of the same names (vFCPUFDest, vICMSUFDest,
// vICMSUFRemet, vBCFCPUFDest). Storing an item value here does not change the note total.
class TICMSUFDest {
    OMBREXA_PROP(double, vBCUFDest)
    OMBREXA_PROP(double, pFCPUFDest)
    OMBREXA_PROP(double, pICMSUFDest)
    OMBREXA_PROP(double, pICMSInter)
    OMBREXA_PROP(double, pICMSInterPart)
    OMBREXA_PROP(double, vFCPUFDest)
    OMBREXA_PROP(double, vICMSUFDest)
    OMBREXA_PROP(double, vICMSUFRemet)
    OMBREXA_PROP(double, vBCFCPUFDest)
};

// Taxes of an item. The IND_ flags tell the writer with 1 which reform group to emit; readers leave them 0. `Red`
// is not created with the object.
class TImposto {
    // Red is the only child declared with OMBREXA_FILHO_OPCIONAL; every other child uses
    // OMBREXA_FILHO. TribRegular and TribCompraGov here are separate from those inside IBSCBS.
    // competApur is free text.
    OMBREXA_PROP(double, vTotTrib)
    OMBREXA_PROP(int, IND_GIBSCBS)
    OMBREXA_PROP(int, IND_GIBSCBSMONO)
    OMBREXA_PROP(int, IND_GRED)
    OMBREXA_PROP(int, IND_GDIF)
    OMBREXA_PROP(int, IND_GTRANSFCRED)
    OMBREXA_PROP(int, IND_GCREDPRESIBSZFM)
    OMBREXA_PROP(int, IND_GAJUSTECOMPET)
    OMBREXA_PROP(int, IND_G_TRIB_REGULAR)
    OMBREXA_PROP(int, IND_CRED_PRES)
    OMBREXA_PROP(int, IND_GESTORNOCRED)
    OMBREXA_PROP(QString, competApur)
    OMBREXA_FILHO(TIcms, ICMS)
    OMBREXA_FILHO(TIPI, IPI)
    OMBREXA_FILHO(TII, II)
    OMBREXA_FILHO(TPIS, Pis)
    OMBREXA_FILHO(TPISST, PisST)
    OMBREXA_FILHO(TCOFINS, Cofins)
    OMBREXA_FILHO(TCOFINSST, CofinsST)
    OMBREXA_FILHO(TISSQN, ISSQN)
    OMBREXA_FILHO(TICMSUFDest, ICMSUFDest)
    OMBREXA_FILHO(TTribNFe, TribNFe)
    OMBREXA_FILHO(TIBSCBS, IBSCBS)
    OMBREXA_FILHO(TIS, ISel)
    OMBREXA_FILHO(TTribRegular, TribRegular)
    OMBREXA_FILHO(TTribCompraGov, TribCompraGov)
    OMBREXA_FILHO_OPCIONAL(TRed, Red)
    OMBREXA_FILHO(TCredPresOper, CredPresOper)
};

// Product groups.

class TVeiculos { // veicProd; xCor is cleaned on write
    // Most vehicle fields are text stored as given, pot, CM3, pesoL and pesoB included, whereas
    // TFrete holds its weights as doubles. RENAVAM is a double, so it cannot keep leading zeros.
    // The years and type codes are ints. Only xCor is cleaned.
    OMBREXA_PROP(TTipoOperacaoVeic, tpOp)
    OMBREXA_PROP(QString, chassi)
    OMBREXA_PROP(QString, cCor)
    OMBREXA_PROP_REGRA(QString, xCor)
    OMBREXA_PROP(QString, pot)
    OMBREXA_PROP(QString, CM3)
    OMBREXA_PROP(QString, pesoL)
    OMBREXA_PROP(QString, pesoB)
    OMBREXA_PROP(QString, nSerie)
    OMBREXA_PROP(QString, tpComb)
    OMBREXA_PROP(QString, nMotor)
    OMBREXA_PROP(QString, CMKG)
    OMBREXA_PROP(QString, dist)
    OMBREXA_PROP(double, RENAVAM)
    OMBREXA_PROP(int, anoMod)
    OMBREXA_PROP(int, anoFab)
    OMBREXA_PROP(QString, tpPint)
    OMBREXA_PROP(int, tpVeic)
    OMBREXA_PROP(int, espVeic)
    OMBREXA_PROP(QString, VIN)
    OMBREXA_PROP(int, condVeic)
    OMBREXA_PROP(QString, cMod)
    OMBREXA_PROP(QString, cCorDENATRAN)
    OMBREXA_PROP(int, lota)
    OMBREXA_PROP(int, tpRest)
};

class TDI { // the first DI of an item, with its first addition
    // dDI and dDesemb are TDateTime, nAdicao and nSeqAdic are ints, and the other identifiers are
    // text, tpViaTransp and tpIntermedio included.
    OMBREXA_PROP(QString, nDI)
    OMBREXA_PROP(TDateTime, dDI)
    OMBREXA_PROP(QString, xLocDesemb)
    OMBREXA_PROP(QString, UFDesemb)
    OMBREXA_PROP(TDateTime, dDesemb)
    OMBREXA_PROP(QString, tpViaTransp)
    OMBREXA_PROP(double, vAFRMM)
    OMBREXA_PROP(QString, tpIntermedio)
    OMBREXA_PROP(QString, CNPJ)
    OMBREXA_PROP(QString, UFTerceiro)
    OMBREXA_PROP(QString, cExportador)
    OMBREXA_PROP(int, nAdicao)
    OMBREXA_PROP(int, nSeqAdic)
    OMBREXA_PROP(QString, cFabricante)
    OMBREXA_PROP(double, vDescDI)
};

class TCombustivel {
    OMBREXA_PROP(double, vBCICMS)
    OMBREXA_PROP(double, vICMS)
    OMBREXA_PROP(double, vBCICMSST)
    OMBREXA_PROP(double, vICMSST)
};

class TDFeReferenciado {
    // ChaveAcesso is stored as given with no length or digit check; NItem is an int.
    OMBREXA_PROP(QString, ChaveAcesso)
    OMBREXA_PROP(int, NItem)
};

class TImpostoDevolvido { // impostoDevol
    OMBREXA_PROP(double, pDevol)
    OMBREXA_PROP(double, vIPIDevol)
};

// One det. cProd, xProd and xPed are cleaned on write ("&" turned into "e"); NCM of 9 or more characters is cut to
// 8; infAdProd is cleaned keeping ".", "," and "%".
class TProduto {
    // NCM examples: the 9-character "123456789" becomes "12345678", and a value of 8 characters or
    // fewer is kept with no padding. IndicadorEscala is the only item property that starts at a
    // value of its own, true. NVE is a QStringList child, and amounts are doubles stored
    // unrounded.
    OMBREXA_PROP_REGRA(QString, cProd)
    OMBREXA_PROP(QString, cEAN)
    OMBREXA_PROP(QString, cBarra)
    OMBREXA_PROP_REGRA(QString, xProd)
    OMBREXA_PROP_REGRA(QString, NCM)
    OMBREXA_FILHO(QStringList, NVE)
    OMBREXA_PROP(QString, CEST)
    OMBREXA_PROP(QString, EXTIPI)
    OMBREXA_PROP(QString, genero)
    OMBREXA_PROP(QString, CFOP)
    OMBREXA_PROP(QString, uCom)
    OMBREXA_PROP(double, qCom)
    OMBREXA_PROP(double, vUnCom)
    OMBREXA_PROP(double, vProd)
    OMBREXA_PROP(QString, cEANTrib)
    OMBREXA_PROP(QString, cBarraTrib)
    OMBREXA_PROP(QString, uTrib)
    OMBREXA_PROP(double, qTrib)
    OMBREXA_PROP(double, vUnTrib)
    OMBREXA_PROP(double, vFrete)
    OMBREXA_PROP(double, vSeg)
    OMBREXA_PROP(double, vDesc)
    OMBREXA_PROP(double, vOutro)
    OMBREXA_PROP(int, indTot)
    OMBREXA_PROP(QString, indBemMovelUsado)
    OMBREXA_PROP_REGRA(QString, xPed)
    OMBREXA_PROP(QString, nItemPed)
    OMBREXA_PROP(QString, cProdANP)
    OMBREXA_PROP(QString, descANP)
    OMBREXA_FILHO(TVeiculos, veicProd)
    OMBREXA_FILHO(TDI, DI)
    OMBREXA_PROP(QString, nFCI)
    OMBREXA_FILHO(TCombustivel, Combustivel)
    OMBREXA_FILHO(TImposto, Imposto)
    OMBREXA_FILHO(TImpostoDevolvido, ImpostoDevolvido)
    OMBREXA_PROP_REGRA(QString, infAdProd)
    OMBREXA_PROP(double, vItem)
    OMBREXA_PROP_PADRAO(bool, IndicadorEscala, true)
    OMBREXA_PROP(QString, CNPJFab)
    OMBREXA_PROP(QString, CodBeneficioFiscal)
    OMBREXA_PROP(QString, CCredPresumido)
    OMBREXA_PROP(double, PCredPresumido)
    OMBREXA_PROP(double, VCredPresumido)
    OMBREXA_PROP(QString, CodBenefFiscalRBC)
    OMBREXA_FILHO(TDFeReferenciado, DFeReferenciado)
};

} // namespace ombrexa
