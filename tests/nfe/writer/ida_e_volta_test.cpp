// Shared samples and fixture notes read, written in their own layout and read again keep what was read.

#include "apoio_escritor.h"
#include "nfe/nfe_serializer.h"
#include "nfe/texto_xml.h"
#include "platform/core/programa.h"
#include "tests/support/valida_xsd.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>
#include <type_traits>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Resolves `caminho` against the folder named by the environment variable `variavel` and returns
// the decoded text, or an empty QString when the file cannot be opened; every caller asserts the
// text is non-empty, so an unset variable or a missing file shows up as a failed assertion naming
// the file.
QString LeArquivo(const char *variavel, const QString &caminho)
{
    QFile f(QDir(qEnvironmentVariable(variavel)).filePath(caminho));
    // The raw bytes go through DecodificaTextoXML before they become text, so the readers see the
    // same string whatever the file's byte form.
    return f.open(QIODevice::ReadOnly) ? DecodificaTextoXML(f.readAll()) : QString();
}

// Every property the readers fill, by path, as text; both notes are listed the same way, so a value the writer drops
// or changes shows as a difference at its path.
class Retrato {
public:
    // The whole map is built inside the constructor, and Valores() returns a reference into it.
    // Callers write `Retrato(n).Valores()` into a `const QMap`, which copies the map before the
    // temporary is destroyed at the end of that statement.
    explicit Retrato(TNotaFiscalEletronica &n);
    const QMap<QString, QString> &Valores() const { return m_r; }

private:
    // Every overload writes to `m_base + k`, so the key is the current prefix plus the leaf name.
    // A later write to the same path replaces the earlier one, and overload resolution on the
    // accessor's return type picks the text form.
    void V(const QString &k, const QString &v) { m_r[m_base + k] = v; }
    // Doubles are fixed to four decimals, so 10.5 becomes "10.5000" and 1.23456 becomes "1.2346".
    // Two notes whose values differ only past the fourth decimal therefore compare equal.
    void V(const QString &k, double v) { m_r[m_base + k] = QString::number(v, 'f', 4); }
    void V(const QString &k, int v) { m_r[m_base + k] = QString::number(v); }
    // Booleans become "S" or "N" rather than Qt's "true" or "false", so a flag compares as one
    // letter.
    void V(const QString &k, bool v) { m_r[m_base + k] = v ? QStringLiteral("S") : QStringLiteral("N"); }
    // The `requires` clause keeps this template off every non-enum type. Each enum goes through
    // the int overload, so enum members compare by their numeric value.
    template <class E>
        requires std::is_enum_v<E>
    void V(const QString &k, E v)
    {
        V(k, static_cast<int>(v));
    }
    // Sets the prefix that every later V call prepends. Each section must set its own prefix
    // first, or its keys land under whatever prefix the previous section left behind.
    void Base(const QString &b) { m_base = b; }

    // Ide, Endereco, Totais, Transporte and Local replace the prefix outright. Item writes under
    // the prefix its caller set. Icms and Reforma append to the current prefix and put it back
    // when they finish.
    void Ide(const TIde &d);
    void Endereco(const QString &b, const TEndereco &e);
    void Item(const TProduto &p);
    void Icms(const TIcms &m);
    void Reforma(const TImposto &t, const TProduto &p);
    void Totais(TNotaFiscalEletronica &n);
    void Transporte(const TFrete &f);
    void Local(const QString &b, const TLocal &l);

    // A QMap keeps the paths sorted, so both snapshots list their paths in the same order.
    QMap<QString, QString> m_r;
    QString m_base;
};

// The constructor dereferences every group accessor (Protocolo, Emitente, Destinatario, Frete,
// Compra and the rest) without a null check. The note must therefore expose each group object even
// when the document carried none of that group.
Retrato::Retrato(TNotaFiscalEletronica &n)
{
    // The prefix is still empty at this point, so these paths are plain "chave" and "versao".
    V(QStringLiteral("chave"), n.ChaveDeAcesso());
    V(QStringLiteral("versao"), n.Versao());
    const TProtocolo &prot = *n.Protocolo();
    V(QStringLiteral("prot/nProt"), prot.nProt());
    V(QStringLiteral("prot/dhRecbto"), prot.DtHrAutorizacao());
    V(QStringLiteral("prot/cMsg"), prot.CMsg());
    V(QStringLiteral("prot/xMsg"), prot.XMsg());
    Ide(*n.Identificacao());

    const TEmitente &e = *n.Emitente();
    Base(QStringLiteral("emit/"));
    V(QStringLiteral("CNPJ"), e.CNPJ());
    V(QStringLiteral("CPF"), e.CPF());
    V(QStringLiteral("xNome"), e.xNome());
    V(QStringLiteral("xFant"), e.xFant());
    V(QStringLiteral("IE"), e.IE());
    V(QStringLiteral("IEST"), e.IEST());
    V(QStringLiteral("IM"), e.IM());
    V(QStringLiteral("CNAE"), e.CNAE());
    V(QStringLiteral("CRT"), e.CRT());
    // Endereco receives the full "emit/ender/" because it replaces the prefix rather than
    // appending to "emit/".
    Endereco(QStringLiteral("emit/ender/"), *e.enderEmit());

    const TDestinatario &d = *n.Destinatario();
    Base(QStringLiteral("dest/"));
    V(QStringLiteral("TipoPessoa"), d.TipoPessoa());
    V(QStringLiteral("CNPJCPF"), d.CNPJCPF());
    V(QStringLiteral("xNome"), d.xNome());
    V(QStringLiteral("IE"), d.IE());
    V(QStringLiteral("ISUF"), d.ISUF());
    V(QStringLiteral("email"), d.Email());
    Endereco(QStringLiteral("dest/ender/"), *d.enderDest());

    // Resetting the prefix matters here. Without it, the item count would be stored as
    // "dest/ender/itens".
    Base(QString());
    // The count is stored under its own path. A dropped item then shows both as a changed "itens"
    // value and as paths that exist on one side only.
    V(QStringLiteral("itens"), n.Produtos()->Count());
    for (int i = 0; i < n.Produtos()->Count(); ++i) {
        // Items are numbered from 1, so the first item's paths start with "det1/", for example
        // "det1/cProd".
        Base(QStringLiteral("det%1/").arg(i + 1));
        Item(*n.Produtos()->Items(i));
    }
    // Totais and Transporte set their own prefixes, so nothing from the item loop leaks into their
    // paths.
    Totais(n);
    Transporte(*n.Frete());

    // Transporte left "transp/" as the prefix, so it is cleared before the instalment count is
    // written.
    Base(QString());
    V(QStringLiteral("cobr/dups"), n.Titulos()->Count());
    for (int i = 0; i < n.Titulos()->Count(); ++i) {
        const TTitulo &t = *n.Titulos()->Items(i);
        // Instalment paths look like "cobr/dup1/nDup". The allowed-difference rule "cobr/.*"
        // covers both these paths and the count.
        Base(QStringLiteral("cobr/dup%1/").arg(i + 1));
        V(QStringLiteral("nDup"), t.nDup());
        V(QStringLiteral("dVenc"), t.dVenc());
        V(QStringLiteral("vDup"), t.vDup());
    }

    Base(QStringLiteral("infAdic/"));
    V(QStringLiteral("infAdFisco"), n.infAdFisco());
    V(QStringLiteral("infCpl"), n.infCpl());
    // Under the "infAdic/" prefix this key becomes "infAdic/obsCont". The entry loop below builds
    // "infAdic/obsCont1/xCampo" and so on from the same prefix.
    V(QStringLiteral("obsCont"), n.ObsCont()->Count());
    for (int i = 0; i < n.ObsCont()->Count(); ++i) {
        const TObsCont &o = *n.ObsCont()->Items(i);
        V(QStringLiteral("obsCont%1/xCampo").arg(i + 1), o.xCampo());
        V(QStringLiteral("obsCont%1/xTexto").arg(i + 1), o.xTexto());
    }
    // These note-level properties are not fields of the additional-information group. They still
    // share the "infAdic/" prefix because the prefix was not changed, for example
    // "infAdic/RegDpec".
    V(QStringLiteral("RegDpec"), n.RegDpec());
    V(QStringLiteral("NProc"), n.NProc());
    V(QStringLiteral("IndProc"), n.IndProc());
    V(QStringLiteral("TpAto"), n.TpAto());
    V(QStringLiteral("ImpPerDesc"), n.ImpPerDesc());
    V(QStringLiteral("ImpValDesc"), n.ImpValDesc());
    V(QStringLiteral("ImpTotDesc"), n.ImpTotDesc());
    V(QStringLiteral("ImpDtHrSaida"), n.ImpDtHrSaida());
    V(QStringLiteral("ImpCRT"), n.ImpCRT());
    V(QStringLiteral("NaoImpIPIItem"), n.NaoImpIPIItem());
    V(QStringLiteral("TranspBranco"), n.TranspBranco());

    Base(QStringLiteral("compra/"));
    V(QStringLiteral("xNEmp"), n.Compra()->xNEmp());
    V(QStringLiteral("xPed"), n.Compra()->xPed());
    V(QStringLiteral("xCont"), n.Compra()->xCont());
    // Local replaces the prefix, so pickup and delivery paths are top-level "retirada/…" and
    // "entrega/…", not nested under "compra/".
    Local(QStringLiteral("retirada/"), *n.LocalRetirada());
    Local(QStringLiteral("entrega/"), *n.LocalEntrega());
}

void Retrato::Ide(const TIde &d)
{
    Base(QStringLiteral("ide/"));
    V(QStringLiteral("cUF"), d.cUF());
    V(QStringLiteral("cNF"), d.cNF());
    V(QStringLiteral("natOp"), d.natOp());
    V(QStringLiteral("indPag"), d.indPag());
    V(QStringLiteral("mod"), d.modNF());
    V(QStringLiteral("serie"), d.serie());
    V(QStringLiteral("nNF"), d.nNF());
    V(QStringLiteral("dhEmi"), d.dhEmi());
    V(QStringLiteral("dhSaiEnt"), d.dhSaiEnt());
    V(QStringLiteral("dPrevEntrega"), d.dtPrevEntrega());
    V(QStringLiteral("tpNF"), d.tpNF());
    V(QStringLiteral("cMunFG"), d.cMunFG());
    V(QStringLiteral("tpImp"), d.tpImp());
    V(QStringLiteral("tpEmis"), d.tpEmis());
    V(QStringLiteral("cDV"), d.cDV());
    V(QStringLiteral("tpAmb"), d.tpAmb());
    V(QStringLiteral("finNFe"), d.finNFe());
    V(QStringLiteral("procEmi"), d.procEmi());
    V(QStringLiteral("verProc"), d.verProc());
    V(QStringLiteral("dhCont"), d.dhCont());
    V(QStringLiteral("xJust"), d.xJust());
    V(QStringLiteral("indIntermed"), d.indIntermed());
    // gCompraGov is recorded on every note whatever its layout. The allowed-difference table
    // accepts changes under "ide/gCompraGov/" only for 4.00.
    V(QStringLiteral("gCompraGov/tpEnteGov"), d.gCompraGov()->tpEnteGov());
    V(QStringLiteral("gCompraGov/pRedutor"), d.gCompraGov()->pRedutor());
    V(QStringLiteral("gCompraGov/tpOperGov"), d.gCompraGov()->tpOperGov());
    V(QStringLiteral("NFrefs"), d.NFref()->Count());
    for (int i = 0; i < d.NFref()->Count(); ++i) {
        const TNFref &r = *d.NFref()->Items(i);
        // The per-reference prefix is appended to the "ide/" prefix already set, giving paths such
        // as "ide/NFref1/refNF/nNF".
        const QString b = QStringLiteral("NFref%1/").arg(i + 1);
        // Every reference records all of its forms (NF-e key, CT-e key, paper note, producer note,
        // fiscal printer), whichever one the document used. A reference that switched form
        // therefore shows as a difference.
        V(b + QStringLiteral("refNFe"), r.refNFe());
        V(b + QStringLiteral("refNFeSig"), r.RefNFeSig());
        V(b + QStringLiteral("refCTe"), r.refCTe());
        V(b + QStringLiteral("refNF/cUF"), r.RefNF()->cUF());
        V(b + QStringLiteral("refNF/AAMM"), r.RefNF()->AAMM());
        V(b + QStringLiteral("refNF/CNPJ"), r.RefNF()->CNPJ());
        V(b + QStringLiteral("refNF/mod"), r.RefNF()->modelo());
        V(b + QStringLiteral("refNF/serie"), r.RefNF()->serie());
        V(b + QStringLiteral("refNF/nNF"), r.RefNF()->nNF());
        V(b + QStringLiteral("refNFP/cUF"), r.RefNFP()->cUF());
        V(b + QStringLiteral("refNFP/AAMM"), r.RefNFP()->AAMM());
        V(b + QStringLiteral("refNFP/CNPJCPF"), r.RefNFP()->CNPJCPF());
        V(b + QStringLiteral("refNFP/IE"), r.RefNFP()->IE());
        V(b + QStringLiteral("refNFP/mod"), r.RefNFP()->modelo());
        V(b + QStringLiteral("refNFP/serie"), r.RefNFP()->serie());
        V(b + QStringLiteral("refNFP/nNF"), r.RefNFP()->nNF());
        V(b + QStringLiteral("refECF/mod"), r.RefECF()->modelo());
        V(b + QStringLiteral("refECF/nECF"), r.RefECF()->nECF());
        V(b + QStringLiteral("refECF/nCOO"), r.RefECF()->nCOO());
    }
}

void Retrato::Endereco(const QString &b, const TEndereco &e)
{
    Base(b);
    V(QStringLiteral("xLgr"), e.xLgr());
    V(QStringLiteral("nro"), e.nro());
    V(QStringLiteral("xCpl"), e.xCpl());
    V(QStringLiteral("xBairro"), e.xBairro());
    V(QStringLiteral("cMun"), e.cMun());
    V(QStringLiteral("xMun"), e.xMun());
    V(QStringLiteral("UF"), e.UF());
    V(QStringLiteral("CEP"), e.CEP());
    V(QStringLiteral("cPais"), e.cPais());
    V(QStringLiteral("xPais"), e.xPais());
    V(QStringLiteral("fone"), e.fone());
}

// There is no Base call here: the caller's "detN/" prefix stays in force for every path this
// method and its helpers write.
void Retrato::Item(const TProduto &p)
{
    V(QStringLiteral("cProd"), p.cProd());
    V(QStringLiteral("cEAN"), p.cEAN());
    V(QStringLiteral("xProd"), p.xProd());
    V(QStringLiteral("NCM"), p.NCM());
    V(QStringLiteral("CEST"), p.CEST());
    V(QStringLiteral("EXTIPI"), p.EXTIPI());
    V(QStringLiteral("CFOP"), p.CFOP());
    V(QStringLiteral("uCom"), p.uCom());
    V(QStringLiteral("qCom"), p.qCom());
    V(QStringLiteral("vUnCom"), p.vUnCom());
    V(QStringLiteral("vProd"), p.vProd());
    V(QStringLiteral("cEANTrib"), p.cEANTrib());
    V(QStringLiteral("uTrib"), p.uTrib());
    V(QStringLiteral("qTrib"), p.qTrib());
    V(QStringLiteral("vUnTrib"), p.vUnTrib());
    V(QStringLiteral("vFrete"), p.vFrete());
    V(QStringLiteral("vSeg"), p.vSeg());
    V(QStringLiteral("vDesc"), p.vDesc());
    V(QStringLiteral("vOutro"), p.vOutro());
    V(QStringLiteral("indTot"), p.indTot());
    V(QStringLiteral("indBemMovelUsado"), p.indBemMovelUsado());
    V(QStringLiteral("xPed"), p.xPed());
    V(QStringLiteral("nItemPed"), p.nItemPed());
    V(QStringLiteral("nFCI"), p.nFCI());
    V(QStringLiteral("cProdANP"), p.cProdANP());
    V(QStringLiteral("infAdProd"), p.infAdProd());
    V(QStringLiteral("vItem"), p.vItem());
    V(QStringLiteral("gCred/cCredPresumido"), p.CCredPresumido());
    V(QStringLiteral("gCred/pCredPresumido"), p.PCredPresumido());
    V(QStringLiteral("gCred/vCredPresumido"), p.VCredPresumido());

    // Only the single object returned by DI() is recorded for each item.
    const TDI &di = *p.DI();
    V(QStringLiteral("DI/nDI"), di.nDI());
    V(QStringLiteral("DI/dDI"), di.dDI());
    V(QStringLiteral("DI/xLocDesemb"), di.xLocDesemb());
    V(QStringLiteral("DI/UFDesemb"), di.UFDesemb());
    V(QStringLiteral("DI/dDesemb"), di.dDesemb());
    V(QStringLiteral("DI/cExportador"), di.cExportador());
    V(QStringLiteral("DI/nAdicao"), di.nAdicao());
    V(QStringLiteral("DI/nSeqAdic"), di.nSeqAdic());
    V(QStringLiteral("DI/cFabricante"), di.cFabricante());
    V(QStringLiteral("DI/vDescDI"), di.vDescDI());

    // Some keys differ from the accessor names ("cilin" comes from CM3, "CMT" from CMKG). The key
    // string is what both snapshots compare.
    const TVeiculos &v = *p.veicProd();
    V(QStringLiteral("veic/tpOp"), v.tpOp());
    V(QStringLiteral("veic/chassi"), v.chassi());
    V(QStringLiteral("veic/cCor"), v.cCor());
    V(QStringLiteral("veic/xCor"), v.xCor());
    V(QStringLiteral("veic/pot"), v.pot());
    V(QStringLiteral("veic/cilin"), v.CM3());
    V(QStringLiteral("veic/pesoL"), v.pesoL());
    V(QStringLiteral("veic/pesoB"), v.pesoB());
    V(QStringLiteral("veic/nSerie"), v.nSerie());
    V(QStringLiteral("veic/tpComb"), v.tpComb());
    V(QStringLiteral("veic/nMotor"), v.nMotor());
    V(QStringLiteral("veic/CMT"), v.CMKG());
    V(QStringLiteral("veic/dist"), v.dist());
    V(QStringLiteral("veic/anoMod"), v.anoMod());
    V(QStringLiteral("veic/anoFab"), v.anoFab());
    V(QStringLiteral("veic/tpPint"), v.tpPint());
    V(QStringLiteral("veic/tpVeic"), v.tpVeic());
    V(QStringLiteral("veic/espVeic"), v.espVeic());
    V(QStringLiteral("veic/VIN"), v.VIN());
    V(QStringLiteral("veic/condVeic"), v.condVeic());
    V(QStringLiteral("veic/cMod"), v.cMod());
    V(QStringLiteral("veic/cCorDENATRAN"), v.cCorDENATRAN());
    V(QStringLiteral("veic/lota"), v.lota());
    V(QStringLiteral("veic/tpRest"), v.tpRest());

    const TImposto &t = *p.Imposto();
    V(QStringLiteral("vTotTrib"), t.vTotTrib());
    // Icms is called while the prefix is still "detN/", so it can append "ICMS/" to that prefix.
    Icms(*t.ICMS());
    // These paths work only because Icms restored the prefix. Otherwise they would become
    // "detN/ICMS/II/vII".
    V(QStringLiteral("II/vII"), t.II()->vII());
    V(QStringLiteral("II/vDespAdu"), t.II()->vDespAdu());
    V(QStringLiteral("IPI/CST"), t.IPI()->CST());
    V(QStringLiteral("IPI/vBC"), t.IPI()->vBC());
    V(QStringLiteral("IPI/pIPI"), t.IPI()->pIPI());
    V(QStringLiteral("IPI/vIPI"), t.IPI()->vIPI());
    V(QStringLiteral("PIS/CST"), t.Pis()->CST());
    V(QStringLiteral("PIS/vBC"), t.Pis()->vBC());
    V(QStringLiteral("PIS/pPIS"), t.Pis()->pPIS());
    V(QStringLiteral("PIS/vPIS"), t.Pis()->vPIS());
    V(QStringLiteral("PISST/vBC"), t.PisST()->vBC());
    V(QStringLiteral("PISST/pPIS"), t.PisST()->pPIS());
    V(QStringLiteral("PISST/vPIS"), t.PisST()->vPIS());
    V(QStringLiteral("COFINS/CST"), t.Cofins()->CST());
    V(QStringLiteral("COFINS/vBC"), t.Cofins()->vBC());
    V(QStringLiteral("COFINS/pCOFINS"), t.Cofins()->pCOFINS());
    V(QStringLiteral("COFINS/vCOFINS"), t.Cofins()->vCOFINS());
    V(QStringLiteral("COFINSST/vBC"), t.CofinsST()->vBC());
    V(QStringLiteral("COFINSST/pCOFINS"), t.CofinsST()->pCOFINS());
    V(QStringLiteral("COFINSST/vCOFINS"), t.CofinsST()->vCOFINS());
    const TISSQN &s = *t.ISSQN();
    V(QStringLiteral("ISSQN/vBC"), s.vBC());
    V(QStringLiteral("ISSQN/vAliq"), s.vAliq());
    V(QStringLiteral("ISSQN/vISSQN"), s.vISSQN());
    V(QStringLiteral("ISSQN/cMunFG"), s.cMunFG());
    V(QStringLiteral("ISSQN/cListServ"), s.cListServ());
    V(QStringLiteral("ISSQN/vISSRet"), s.vISSRet());
    // The returned-tax values come from the product, not from its tax object, but they are stored
    // under the item prefix all the same.
    V(QStringLiteral("impostoDevol/pDevol"), p.ImpostoDevolvido()->pDevol());
    V(QStringLiteral("impostoDevol/vIPIDevol"), p.ImpostoDevolvido()->vIPIDevol());
    Reforma(t, p);
}

void Retrato::Icms(const TIcms &m)
{
    // The caller's prefix is saved before it is extended, and it is restored at the end of this
    // method.
    const QString b = m_base;
    Base(b + QStringLiteral("ICMS/"));
    V(QStringLiteral("orig"), m.orig());
    V(QStringLiteral("CST"), m.CST());
    V(QStringLiteral("modBC"), m.modBC());
    V(QStringLiteral("pRedBC"), m.pRedBC());
    V(QStringLiteral("vBC"), m.vBC());
    V(QStringLiteral("pICMS"), m.pICMS());
    V(QStringLiteral("vICMS"), m.vICMS());
    V(QStringLiteral("modBCST"), m.modBCST());
    V(QStringLiteral("pMVAST"), m.pMVAST());
    V(QStringLiteral("pRedBCST"), m.pRedBCST());
    V(QStringLiteral("vBCST"), m.vBCST());
    V(QStringLiteral("pICMSST"), m.pICMSST());
    V(QStringLiteral("vICMSST"), m.vICMSST());
    V(QStringLiteral("UFST"), m.UFST());
    V(QStringLiteral("pBCOp"), m.pBCOp());
    V(QStringLiteral("vBCSTRet"), m.vBCSTRet());
    V(QStringLiteral("pST"), m.pST());
    V(QStringLiteral("vICMSSTRet"), m.vICMSSTRet());
    V(QStringLiteral("motDesICMS"), m.motDesICMS());
    V(QStringLiteral("vICMSDeson"), m.vICMSDeson());
    V(QStringLiteral("pCredSN"), m.pCredSN());
    V(QStringLiteral("vCredICMSSN"), m.vCredICMSSN());
    V(QStringLiteral("pDif"), m.pDif());
    V(QStringLiteral("vICMSDif"), m.vICMSDif());
    V(QStringLiteral("vBCFCP"), m.vBCFCP());
    V(QStringLiteral("pFCP"), m.pFCP());
    V(QStringLiteral("vFCP"), m.vFCP());
    V(QStringLiteral("vBCFCPST"), m.vBCFCPST());
    V(QStringLiteral("pFCPST"), m.pFCPST());
    V(QStringLiteral("vFCPST"), m.vFCPST());
    V(QStringLiteral("pRedBCEfet"), m.pRedBCEfet());
    V(QStringLiteral("vBCEfet"), m.vBCEfet());
    V(QStringLiteral("pICMSEfet"), m.pICMSEfet());
    V(QStringLiteral("vICMSEfet"), m.vICMSEfet());
    V(QStringLiteral("vICMSSubstituto"), m.vICMSSubstituto());
    Base(b);
}

void Retrato::Reforma(const TImposto &t, const TProduto &p)
{
    // Both the IS/ and IBSCBS/ prefixes are built from the saved item prefix, so the two groups
    // are siblings, for example "det1/IS/vIS" and "det1/IBSCBS/CST".
    const QString b = m_base;
    Base(b + QStringLiteral("IS/"));
    const TIS &is = *t.ISel();
    V(QStringLiteral("CSTIS"), is.CSTIS());
    V(QStringLiteral("cClassTribIS"), is.CClassTribIS());
    V(QStringLiteral("vBCIS"), is.vBCIS());
    V(QStringLiteral("pIS"), is.pIS());
    V(QStringLiteral("uTrib"), is.uTrib());
    V(QStringLiteral("qTrib"), is.qTrib());
    V(QStringLiteral("vIS"), is.vIS());

    Base(b + QStringLiteral("IBSCBS/"));
    const TTribNFe &trib = *t.TribNFe();
    V(QStringLiteral("CST"), trib.CST());
    V(QStringLiteral("cClassTrib"), trib.cClassTrib());
    V(QStringLiteral("indDoacao"), trib.IndDoacao());
    V(QStringLiteral("vIBS"), trib.vIBS());
    V(QStringLiteral("vIsento"), trib.vIsento());
    // The "modelo/" paths read the item's separate IBSCBS object, not TribNFe. The
    // allowed-difference rule for "IBSCBS/modelo/vBC" is written against this pair of paths.
    V(QStringLiteral("modelo/vBC"), t.IBSCBS()->vBC());
    V(QStringLiteral("modelo/vIBS"), t.IBSCBS()->vIBS());
    // Rates and amounts under gCBS, gIBSUF and gIBSMun come from TribNFe's own gIBSCBS group. A
    // rule in the allowed-difference table matches exactly these three subgroups.
    const TIBSCBS &g = *trib.GIBSCBS();
    V(QStringLiteral("gCBS/pCBS"), g.CBS()->pCBS());
    V(QStringLiteral("gCBS/vCBS"), g.CBS()->vCBS());
    V(QStringLiteral("gCBS/pRedAliq"), g.CBS()->Red()->PRedAliqCBS());
    V(QStringLiteral("gCBS/pAliqEfet"), g.CBS()->Red()->PAliqEfetCBS());
    V(QStringLiteral("gCBS/pDif"), g.CBS()->Dif()->PDifCBS());
    V(QStringLiteral("gCBS/vDif"), g.CBS()->Dif()->VDifCBS());
    V(QStringLiteral("gIBSUF/pIBSUF"), g.IBSUF()->pIBSUF());
    V(QStringLiteral("gIBSUF/vIBSUF"), g.IBSUF()->vIBSUF());
    V(QStringLiteral("gIBSUF/pRedAliq"), g.IBSUF()->Red()->pRedAliqUF());
    V(QStringLiteral("gIBSUF/pAliqEfet"), g.IBSUF()->Red()->pAliqEfetUF());
    V(QStringLiteral("gIBSUF/pDif"), g.IBSUF()->Dif()->PDifIBSUF());
    V(QStringLiteral("gIBSUF/vDif"), g.IBSUF()->Dif()->VDifIBSUF());
    V(QStringLiteral("gIBSMun/pIBSMun"), g.IBSMun()->pIBSMun());
    V(QStringLiteral("gIBSMun/vIBSMun"), g.IBSMun()->vIBSMun());
    V(QStringLiteral("gIBSMun/pRedAliq"), g.IBSMun()->Red()->pRedAliqMun());
    V(QStringLiteral("gIBSMun/pAliqEfet"), g.IBSMun()->Red()->pAliqEfetMun());
    V(QStringLiteral("gIBSMun/pDif"), g.IBSMun()->Dif()->pDifIBSMun());
    V(QStringLiteral("gIBSMun/vDif"), g.IBSMun()->Dif()->vDifIBSMun());
    // The regular-taxation and government-purchase groups are filed under "IBSCBS/" with the rest
    // of the reform fields.
    const TTribRegular &reg = *t.TribRegular();
    V(QStringLiteral("gTribRegular/CSTReg"), reg.CSTReg());
    V(QStringLiteral("gTribRegular/cClassTribReg"), reg.cClassTribReg());
    V(QStringLiteral("gTribRegular/pAliqEfetRegIBSUF"), reg.pAliqEfetRegIBSUF());
    V(QStringLiteral("gTribRegular/vTribRegIBSUF"), reg.vTribRegIBSUF());
    V(QStringLiteral("gTribRegular/pAliqEfetRegIBSMun"), reg.pAliqEfetRegIBSMun());
    V(QStringLiteral("gTribRegular/vTribRegIBSMun"), reg.vTribRegIBSMun());
    V(QStringLiteral("gTribRegular/pAliqEfetRegCBS"), reg.pAliqEfetRegCBS());
    V(QStringLiteral("gTribRegular/vTribRegCBS"), reg.vTribRegCBS());
    const TTribCompraGov &gov = *t.TribCompraGov();
    V(QStringLiteral("gTribCompraGov/pAliqIBSUF"), gov.pAliqIBSUF());
    V(QStringLiteral("gTribCompraGov/vTribIBSUF"), gov.vTribIBSUF());
    V(QStringLiteral("gTribCompraGov/pAliqIBSMun"), gov.pAliqIBSMun());
    V(QStringLiteral("gTribCompraGov/vTribIBSMun"), gov.vTribIBSMun());
    V(QStringLiteral("gTribCompraGov/pAliqCBS"), gov.pAliqCBS());
    V(QStringLiteral("gTribCompraGov/vTribCBS"), gov.vTribCBS());
    Q_UNUSED(p);
    // Putting the item prefix back matters because Item may write more paths under the same
    // "detN/" prefix after Reforma returns.
    Base(b);
}

void Retrato::Totais(TNotaFiscalEletronica &n)
{
    const TTotalICMS &t = *n.TotalICMS();
    Base(QStringLiteral("total/ICMSTot/"));
    V(QStringLiteral("vBC"), t.vBC());
    V(QStringLiteral("vICMS"), t.vICMS());
    V(QStringLiteral("vICMSDeson"), t.vICMSDeson());
    V(QStringLiteral("vBCST"), t.vBCST());
    V(QStringLiteral("vST"), t.vST());
    V(QStringLiteral("vFCPST"), t.vFCPST());
    V(QStringLiteral("vProd"), t.vProd());
    V(QStringLiteral("vFCP"), t.vFCP());
    V(QStringLiteral("vFrete"), t.vFrete());
    V(QStringLiteral("vSeg"), t.vSeg());
    V(QStringLiteral("vDesc"), t.vDesc());
    V(QStringLiteral("vII"), t.vII());
    V(QStringLiteral("vIPI"), t.vIPI());
    V(QStringLiteral("vIPIDevol"), t.vIPIDevol());
    V(QStringLiteral("vPIS"), t.vPIS());
    V(QStringLiteral("vCOFINS"), t.vCOFINS());
    V(QStringLiteral("vOutro"), t.vOutro());
    V(QStringLiteral("vNF"), t.vNF());

    const TTotalISSQN &s = *n.TotalISSQN();
    Base(QStringLiteral("total/ISSQNtot/"));
    V(QStringLiteral("vServ"), s.vServ());
    V(QStringLiteral("vBC"), s.vBC());
    V(QStringLiteral("vISS"), s.vISS());
    V(QStringLiteral("vPIS"), s.vPIS());
    V(QStringLiteral("vCOFINS"), s.vCOFINS());
    V(QStringLiteral("vISSRet"), s.vISSRet());

    const TTotalRetencaoTributos &r = *n.TotalRetencaoTributos();
    Base(QStringLiteral("total/retTrib/"));
    V(QStringLiteral("vRetPIS"), r.vRetPIS());
    V(QStringLiteral("vRetCOFINS"), r.vRetCOFINS());
    V(QStringLiteral("vRetCSLL"), r.vRetCSLL());
    V(QStringLiteral("vBCIRRF"), r.vBCIRRF());
    V(QStringLiteral("vIRRF"), r.vIRRF());
    V(QStringLiteral("vBCRetPrev"), r.vBCRetPrev());
    V(QStringLiteral("vRetPrev"), r.vRetPrev());

    // The selective-tax total is written with a sub-path under "total/", giving "total/ISTot/vIS".
    // This keeps it within the "total/ISTot/.*" allowed-difference rule.
    Base(QStringLiteral("total/"));
    V(QStringLiteral("ISTot/vIS"), n.TotalISeletivo()->vIS());
    const TTotalIBSCBSTot &g = *n.TotalIBSCBSTot();
    Base(QStringLiteral("total/IBSCBSTot/"));
    V(QStringLiteral("vBCIBSCBS"), g.vBCIBSCBS());
    V(QStringLiteral("vDifUF"), g.vDif_IBSUF());
    V(QStringLiteral("vDevTribUF"), g.vDevTrib_IBSUF());
    V(QStringLiteral("vIBSUF"), g.vIBSUF());
    V(QStringLiteral("vDifMun"), g.vDif_IBSMun());
    V(QStringLiteral("vDevTribMun"), g.vDevTrib_IBSMun());
    V(QStringLiteral("vIBSMun"), g.vIBSMun());
    V(QStringLiteral("vIBS"), g.vIBS());
    V(QStringLiteral("vDifCBS"), g.vDif_CBS());
    V(QStringLiteral("vDevTribCBS"), g.vDevTrib_CBS());
    V(QStringLiteral("vCBS"), g.vCBS());
    V(QStringLiteral("vNFTot"), g.vNFTot());
}

void Retrato::Transporte(const TFrete &f)
{
    Base(QStringLiteral("transp/"));
    V(QStringLiteral("modFrete"), f.modFrete());
    // CNPFCPF is the accessor's own spelling. The key uses "CNPJCPF".
    V(QStringLiteral("CNPJCPF"), f.CNPFCPF());
    V(QStringLiteral("xNome"), f.xNome());
    V(QStringLiteral("IE"), f.IE());
    V(QStringLiteral("xEnder"), f.xEnder());
    V(QStringLiteral("xMun"), f.xMun());
    V(QStringLiteral("UF"), f.UF());
    V(QStringLiteral("retTransp/vServ"), f.vServ());
    V(QStringLiteral("retTransp/vBCRet"), f.vBCRet());
    V(QStringLiteral("retTransp/pICMSRet"), f.pICMSRet());
    V(QStringLiteral("retTransp/vICMSRet"), f.vICMSRet());
    V(QStringLiteral("retTransp/CFOP"), f.CFOP());
    V(QStringLiteral("retTransp/cMunFG"), f.cMunFG());
    V(QStringLiteral("veicTransp/placa"), f.placa());
    // The vehicle's state comes from UFPlaca, not from the carrier's UF, which is recorded
    // separately as "transp/UF".
    V(QStringLiteral("veicTransp/UF"), f.UFPlaca());
    V(QStringLiteral("veicTransp/RNTC"), f.RNTC());
    V(QStringLiteral("vol/qVol"), f.qVol());
    V(QStringLiteral("vol/esp"), f.esp());
    V(QStringLiteral("vol/marca"), f.marca());
    V(QStringLiteral("vol/nVol"), f.nVol());
    V(QStringLiteral("vol/pesoL"), f.pesoL());
    V(QStringLiteral("vol/pesoB"), f.pesoB());
}

void Retrato::Local(const QString &b, const TLocal &l)
{
    Base(b);
    V(QStringLiteral("CNPJCPF"), l.CpfCnpj());
    V(QStringLiteral("xNome"), l.Nome());
    V(QStringLiteral("xLgr"), l.Logradouro());
    V(QStringLiteral("nro"), l.Numero());
    V(QStringLiteral("xCpl"), l.Complemento());
    V(QStringLiteral("xBairro"), l.Bairro());
    V(QStringLiteral("cMun"), l.CodMunicipio());
    V(QStringLiteral("xMun"), l.NomeMunicipio());
    V(QStringLiteral("UF"), l.UF());
    V(QStringLiteral("CEP"), l.CEP());
    V(QStringLiteral("cPais"), l.CodPais());
    V(QStringLiteral("xPais"), l.NomePais());
    V(QStringLiteral("fone"), l.Telefone());
    V(QStringLiteral("email"), l.Email());
    V(QStringLiteral("IE"), l.IE());
}

// What the writer may drop or derive, each once with its rule: a difference between the read and the reread note
// is allowed only at a path one of these rules names, for the layouts it names.
struct DiferencaPermitida {
    // The pattern is anchored to the whole path. "prot/.*" matches "prot/nProt" but would not
    // match a path that merely contains "prot/" further along.
    const char *caminho; // regular expression over the whole path
    // The rule applies only when the read note's layout is one of these.
    QList<TVersao> versoes;
    // Only whether this text is present is used: the failure message prints the path and both
    // values, not the rule text.
    const char *regra;
};

// The table is a function-local static, built once on its first call. The local `todas` list is
// copied into the entries during that first build.
const QList<DiferencaPermitida> &DiferencasPermitidas()
{
    // Layout 1.10 is absent from `todas`, so no difference is allowed on a 1.10 note. That layout
    // is covered separately by Layout110HasNoWriter.
    const QList<TVersao> todas = {TVersao::tv200, TVersao::tv310, TVersao::tv400};
    static const QList<DiferencaPermitida> tabela = {
        {"prot/.*", todas,
         "the protocol lies outside NFe: the written text carries none, the reread note has the time of reading"},
        {"cobr/.*", {TVersao::tv400},
         "4.00 instalments are written only against a term payment (tPag 2, 14 or 15) of Pag, which no reader fills"},
        {"ide/gCompraGov/.*", {TVersao::tv400},
         "gCompraGov is written only for a public body (EhOrgaoPublico), which no reader fills"},
        {"total/ISTot/.*|total/IBSCBSTot/.*", {TVersao::tv400},
         "the reform totals are written only under the caller's totals switches, which no reader fills"},
        {"det\\d+/IBSCBS/(gIBSUF|gIBSMun|gCBS)/.*", {TVersao::tv400},
         "the reader fills the rates and amounts of gIBSCBS into TribNFe's own group, the writer takes them from the "
         "item's IBSCBS, which no reader fills"},
        {"det\\d+/IBSCBS/modelo/vBC", {TVersao::tv400},
         "the reader puts gIBSCBS/vBC into the item's IBSCBS, the writer takes it from TribNFe's own group"},
        {"det\\d+/IBSCBS/vIsento", {TVersao::tv400},
         "derived on reading: the item's vProd when the gIBSCBS base read is zero"},
    };
    return tabela;
}

// The rule that allows a difference at `caminho`, nullptr when none does.
const char *RegraDaDiferenca(const QString &caminho, TVersao versao)
{
    // Entries are tried in table order and the first match returns. The layout is checked before
    // the regular expression is built, so entries for other layouts cost nothing.
    for (const DiferencaPermitida &d : DiferencasPermitidas()) {
        // anchoredPattern wraps the whole pattern, alternation included.
        // "total/ISTot/.*|total/IBSCBSTot/.*" therefore matches "total/ISTot/vIS" or
        // "total/IBSCBSTot/vCBS" in full, but not "xtotal/ISTot/vIS". Likewise
        // "det12/IBSCBS/gCBS/pCBS" matches through `\d+`.
        if (d.versoes.contains(versao)
            && QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(d.caminho)))
                   .match(caminho)
                   .hasMatch())
            return d.regra;
    }
    // A null result makes the EXPECT_NE in the round-trip test fail for that path.
    return nullptr;
}

struct Amostra {
    const char *variavel; // folder of the file
    // The path is relative to the folder named by `variavel`, and is joined to it in LeArquivo.
    const char *arquivo;
    const char *esquema;  // nullptr: no published schema (2.00)
    // When true, LigaReforma turns on the writer's reform switches before the note is written.
    bool reforma;
};

// The reform sample holds groups the writer writes only on the caller's switches, as a caller would set them.
void LigaReforma(TNotaFiscalEletronica &n)
{
    // The note-wide switch is turned on first. The per-item switches below are then set only where
    // the read data has something to write.
    n.SetGeraTagsReforma(true);
    for (int i = 0; i < n.Produtos()->Count(); ++i) {
        TImposto *t = n.Produtos()->Items(i)->Imposto();
        // Only items whose TribNFe has a non-empty CST get IND_GIBSCBS set to 1. Every other item
        // keeps whatever value the reader left.
        if (!t->TribNFe()->CST().isEmpty())
            t->SetIND_GIBSCBS(1);
        // The same rule applies to the regular-taxation group: an item without CSTReg is left as
        // read.
        if (!t->TribRegular()->CSTReg().isEmpty())
            t->SetIND_G_TRIB_REGULAR(1);
    }
}

// The readers keep no indFinal or indPres, which the writer needs; a caller sets them, here from the document.
void CompletaIde(TNotaFiscalEletronica &n, const QString &texto)
{
    // Finds the first literal "<tag>" and takes exactly one character after it.
    // "<indFinal>1</indFinal>" gives "1". No such tag gives an empty QString, and a tag written
    // with attributes or a namespace prefix is not found.
    const auto valor = [&texto](const char *tag) {
        const QString abre = QStringLiteral("<%1>").arg(QLatin1String(tag));
        const qsizetype ini = texto.indexOf(abre);
        return ini < 0 ? QString() : texto.mid(ini + abre.size(), 1);
    };
    // A value already set on the note is never overwritten; only an empty one is filled from the
    // document.
    if (n.Identificacao()->indFinal().isEmpty())
        n.Identificacao()->SetindFinal(valor("indFinal"));
    if (n.Identificacao()->indPres().isEmpty())
        n.Identificacao()->SetindPres(valor("indPres"));
}

} // namespace

TEST(IdaEVoltaEscritor, SamplesKeepWhatWasRead)
{
    // The writer's clock is fixed so that any time it stamps is the same on every run. The clock
    // is cleared again once the loop finishes.
    DefineRelogio([] { return QDateTime(QDate(2026, 1, 6), QTime(15, 0)); });
    // The three 2.00 samples have no schema, so the write is checked only by rereading it. The one
    // reform sample also gets its switches turned on.
    const Amostra amostras[] = {
        {"OMBREXA_SAMPLES_DIR", "nfe/NFe-4.00-35180834128745000152550010000476121675985748.xml",
         "nfe-4.00/nfe_v4.00.xsd", false},
        {"OMBREXA_SAMPLES_DIR", "nfe/procNFe-4.00-41170706117473000150550010000463202612756525.xml",
         "nfe-4.00/nfe_v4.00.xsd", false},
        {"OMBREXA_SAMPLES_DIR", "nfe/procNFe-3.10-2017.xml", "nfe-3.10/nfe_v3.10.xsd", false},
        {"OMBREXA_SAMPLES_DIR", "nfe/NFe-4.00-reforma-tributaria.xml", "nfe-4.00/nfe_v4.00.xsd", true},
        {"OMBREXA_SOURCE_DIR", "tests/nfe/fixtures/nfeproc-4.00-simples-nacional-st.xml", "nfe-4.00/nfe_v4.00.xsd",
         false},
        {"OMBREXA_SOURCE_DIR", "tests/nfe/fixtures/nfeproc-3.10-simples-nacional.xml", "nfe-3.10/nfe_v3.10.xsd",
         false},
        {"OMBREXA_SOURCE_DIR", "tests/nfe/fixtures/nfeproc-2.00-simples-nacional.xml", nullptr, false},
        {"OMBREXA_SOURCE_DIR", "tests/nfe/fixtures/nfeproc-2.00-em-b2b.xml", nullptr, false},
        {"OMBREXA_SOURCE_DIR", "tests/nfe/fixtures/nfe-2.00-com-cdata.xml", nullptr, false},
    };
    for (const Amostra &a : amostras) {
        const QString texto = LeArquivo(a.variavel, QString::fromLatin1(a.arquivo));
        ASSERT_FALSE(texto.isEmpty()) << a.arquivo;
        TNotaFiscalEletronica lida;
        QString erro;
        ASSERT_TRUE(CarregaNotaDoXML(texto, lida, erro)) << a.arquivo << erro.toStdString();
        // Completion and the reform switches are applied before the snapshot and before Escreve,
        // so the writer gets the fields it needs and `antes` describes the note exactly as it is
        // handed over.
        CompletaIde(lida, texto);
        if (a.reforma)
            LigaReforma(lida);
        // The snapshot is copied out of the temporary Retrato before that object is destroyed.
        const QMap<QString, QString> antes = Retrato(lida).Valores();
        const Resultado r = Escreve(lida);
        ASSERT_TRUE(r.ok) << a.arquivo << r.erro.toStdString();
        // Schema errors are reported with EXPECT, not ASSERT, so the reread comparison below still
        // runs and reports its own differences.
        if (a.esquema) {
            const QList<ErroXsd> erros =
                ValidaXsd(ComAssinatura(r.xml), EsquemaPublicado(QString::fromLatin1(a.esquema)));
            EXPECT_TRUE(erros.isEmpty()) << a.arquivo << "\n" << Descreve(erros).toStdString() << "\n"
                                         << r.xml.toStdString();
        }
        // The reread parses the writer's own text, so every difference below comes from a
        // write-then-read pass of that writer.
        TNotaFiscalEletronica relida;
        ASSERT_TRUE(CarregaNotaDoXML(r.xml, relida, erro)) << a.arquivo << erro.toStdString();
        const QMap<QString, QString> depois = Retrato(relida).Valores();
        // The union of both key lists means a path present on only one side is still checked.
        // removeDuplicates keeps each path to a single check.
        QStringList caminhos = antes.keys() + depois.keys();
        caminhos.removeDuplicates();
        // A path missing from one snapshot is read as kAusente. A value that disappears therefore
        // differs from any text it had, including an empty one.
        const QString &ausente = kAusente;
        for (const QString &caminho : std::as_const(caminhos)) {
            const QString lido = antes.value(caminho, ausente);
            const QString relido = depois.value(caminho, ausente);
            if (lido == relido)
                continue;
            // The allowed rules are looked up by the layout of the note as first read, not of the
            // reread note.
            EXPECT_NE(RegraDaDiferenca(caminho, lida.Versao()), nullptr)
                << a.arquivo << " " << caminho.toStdString() << ": lido \"" << lido.toStdString() << "\", relido \""
                << relido.toStdString() << "\"";
        }
        // What a caller looks up the note by never changes.
        for (const char *chave : {"chave", "itens"})
            EXPECT_EQ(depois.value(QLatin1String(chave)), antes.value(QLatin1String(chave))) << a.arquivo << chave;
        // Item names are compared directly, outside the allowed-difference table. The loop counts
        // the read note's items, so a reread missing an item yields an empty value and a failure
        // here.
        for (int i = 1; i <= lida.Produtos()->Count(); ++i) {
            const QString xProd = QStringLiteral("det%1/xProd").arg(i);
            EXPECT_EQ(depois.value(xProd), antes.value(xProd)) << a.arquivo << " " << xProd.toStdString();
        }
    }
    DefineRelogio({});
}

TEST(IdaEVoltaEscritor, SimplesNacionalNoteKeepsItsSTBaseMode)
{
    // This fixture's first three items carry the ICMSSN202, ICMSSN201 and ICMSSN900 groups, in
    // that order. The array below pairs each item position with its group.
    const QString texto =
        LeArquivo("OMBREXA_SOURCE_DIR", QStringLiteral("tests/nfe/fixtures/nfeproc-4.00-simples-nacional-st.xml"));
    ASSERT_FALSE(texto.isEmpty());
    TNotaFiscalEletronica lida;
    QString erro;
    ASSERT_TRUE(CarregaNotaDoXML(texto, lida, erro)) << erro.toStdString();
    CompletaIde(lida, texto);
    const Resultado r = Escreve(lida);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    const char *grupos[] = {"ICMSSN202", "ICMSSN201", "ICMSSN900"};
    // Item positions in the path are 1-based, so the first check reads
    // "infNFe/det[1]/imposto/ICMS/ICMSSN202/modBCST".
    for (int i = 0; i < 3; ++i) {
        const QString icms = QStringLiteral("infNFe/det[%1]/imposto/ICMS/%2/").arg(i + 1).arg(QLatin1String(grupos[i]));
        EXPECT_EQ(Valor(r.xml, icms + QStringLiteral("modBCST")).toStdString(), "4") << grupos[i];
    }
    // Only the ICMSSN900 item also has its own-operation base mode checked, and it must read "3".
    EXPECT_EQ(Valor(r.xml, QStringLiteral("infNFe/det[3]/imposto/ICMS/ICMSSN900/modBC")).toStdString(), "3");
}

TEST(IdaEVoltaEscritor, Layout110HasNoWriter)
{
    const QString texto = LeArquivo("OMBREXA_SOURCE_DIR", QStringLiteral("tests/nfe/fixtures/nfe-1.10.xml"));
    ASSERT_FALSE(texto.isEmpty());
    TNotaFiscalEletronica lida;
    QString erro;
    // The read result is ignored on purpose: the test only requires that Escreve refuses the note,
    // whatever the reader made of it.
    CarregaNotaDoXML(texto, lida, erro);
    const Resultado r = Escreve(lida);
    // A refusal must show all three signs: `ok` is false, no text is produced, and there is an
    // error message that is not just whitespace.
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.xml.isEmpty());
    EXPECT_FALSE(r.erro.trimmed().isEmpty());
}
