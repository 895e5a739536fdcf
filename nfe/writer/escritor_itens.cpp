/*
 * Writes one det group per product in the note for the layouts 200, 310 and 400. Each item gets
 * nItem counted from 1, then its prod data (codes, quantities, values, import declaration,
 * vehicle, fuel), then its tax groups, the reform groups and infAdProd. Whether an item gets ISSQN
 * or ICMS depends on EhItemServico. Any Exception raised while writing an item is rethrown with
 * the item's number in front, so the message points to the product at fault.
 */
#include "nfe/writer/tributos_item.h"
#include "platform/core/exception.h"
#include "util/texto.h"

namespace ombrexa::escritor {

// An item counts as a service when any ISSQN value is nonzero or either ISSQN code is filled, and
// this chooses ISSQN over ICMS.
bool EhItemServico(const TProduto &produto)
{
    const TISSQN *iss = produto.Imposto()->ISSQN();
    return NaoZero(iss->vBC()) || NaoZero(iss->vISSQN()) || !iss->cListServ().isEmpty()
           || !iss->cSitTrib().isEmpty();
}

// The deduction (4.00, 3.10) and the 2.00 tax situation are settled here instead of in a later pass: both depend
// only on the model, and so each takes its schema place in the group.
template <int V, class Det>
void EscreveISSQN(Contexto<V> &c, const Det &det, const TProduto &produto)
{
    const TISSQN *m = produto.Imposto()->ISSQN();
    const bool comValor = NaoZero(m->vBC()) || NaoZero(m->vISSQN());
    auto iss = det.imposto().ISSQN();
    iss.set_vBC(Num("vBC", m->vBC(), "0.00"));
    iss.set_vAliq(Num("vAliq", m->vAliq(), "0.00"));
    iss.set_vISSQN(Num("vISSQN", m->vISSQN(), "0.00"));
    iss.set_cMunFG(Num("cMunFG", m->cMunFG(), "0000000"));
    iss.set_cListServ(m->cListServ());
    if constexpr (V == 200) {
        // With a value, cSitTrib is "N" when vISSQN is nonzero and "I" when only vBC is nonzero.
        // For example, vBC 100 with vISSQN 0 gives "I". Without a value, the model's code is used.
        iss.set_cSitTrib(comValor ? (m->vISSQN() != 0 ? QStringLiteral("N") : QStringLiteral("I")) : m->cSitTrib());
    } else {
        // vDeducao is written only when the item has a value and the deduction is positive.
        if (comValor && m->vDeducao() > 0)
            iss.set_vDeducao(Num("vDeducao", m->vDeducao(), "0.00"));
        if constexpr (V == 400) {
            if (NaoZero(m->vISSRet()))
                iss.set_vISSRet(Num("vISSRet", m->vISSRet(), "0.00"));
        }
        // An indISS of 0 means the model left it unset: an emitter with CRT "1" gets "3", any
        // other gets "1", and there is no incentive.
        if (m->indISS() == 0) {
            iss.set_indISS(c.nota.Emitente()->CRT() == u"1" ? QStringLiteral("3") : QStringLiteral("1"));
            iss.set_indIncentivo(QStringLiteral("2"));
        } else {
            iss.set_indISS(Num("indISS", m->indISS(), "0"));
            // The schemas require indIncentivo in every ISSQN group: the model's "1" (incentive) or "2" (none).
            iss.set_indIncentivo(m->indIncentivo() == 1 ? QStringLiteral("1") : QStringLiteral("2"));
        }
    }
}

namespace {

// toOutros gives "0".
QString CodigoOperacaoVeiculo(TTipoOperacaoVeic tp)
{
    switch (tp) {
    case TTipoOperacaoVeic::toVendaConcessionaria:
        return QStringLiteral("1");
    case TTipoOperacaoVeic::toFaturamentoDireto:
        return QStringLiteral("2");
    case TTipoOperacaoVeic::toVendaDireta:
        return QStringLiteral("3");
    case TTipoOperacaoVeic::toOutros:
        break;
    }
    return QStringLiteral("0");
}

template <int V, class Prod>
void EscreveDI(Contexto<V> &c, const Prod &prod, const TDI &m)
{
    auto di = prod.DI().Add();
    di.set_nDI(m.nDI());
    di.set_dDI(Data(m.dDI()));
    di.set_xLocDesemb(RetiraCaracteresEspeciais(m.xLocDesemb(), QString(), false));
    di.set_UFDesemb(m.UFDesemb());
    di.set_dDesemb(Data(m.dDesemb()));
    if constexpr (V != 200) {
        di.set_tpViaTransp(m.tpViaTransp());
        // Reads back the code just written, so vAFRMM appears only for transport mode "1".
        if (di.tpViaTransp() == u"1")
            di.set_vAFRMM(Num("vAFRMM", m.vAFRMM(), "0.00"));
        // The CNPJ and UF are read back from the emit group, so emit must be written before the
        // items are.
        di.set_tpIntermedio(QStringLiteral("3"));
        auto emit = c.infNFe().emit();
        di.set_CNPJ(emit.CNPJ());
        di.set_UFTerceiro(emit.enderEmit().UF());
    }
    di.set_cExportador(m.cExportador());
    // Each DI carries exactly one adi.
    auto adi = di.adi().Add();
    adi.set_nAdicao(QString::number(m.nAdicao()));
    adi.set_nSeqAdic(QString::number(m.nSeqAdic()));
    adi.set_cFabricante(m.cFabricante());
    if (m.vDescDI() > 0)
        adi.set_vDescDI(Num("vDescDI", m.vDescDI(), "0.00"));
}

template <class Veic>
void EscreveVeiculo(const Veic &v, const TVeiculos &m)
{
    v.set_tpOp(CodigoOperacaoVeiculo(m.tpOp()));
    v.set_chassi(m.chassi());
    v.set_cCor(m.cCor());
    v.set_xCor(m.xCor());
    v.set_pot(m.pot());
    // cilin comes from CM3 and CMT comes from CMKG.
    v.set_cilin(m.CM3());
    v.set_pesoL(m.pesoL());
    v.set_pesoB(m.pesoB());
    v.set_nSerie(m.nSerie());
    v.set_tpComb(m.tpComb());
    v.set_nMotor(m.nMotor());
    v.set_CMT(m.CMKG());
    v.set_dist(m.dist());
    v.set_anoMod(Num("anoMod", m.anoMod(), "0000"));
    v.set_anoFab(Num("anoFab", m.anoFab(), "0000"));
    v.set_tpPint(m.tpPint());
    v.set_tpVeic(QString::number(m.tpVeic()));
    v.set_espVeic(QString::number(m.espVeic()));
    v.set_VIN(m.VIN());
    v.set_condVeic(QString::number(m.condVeic()));
    v.set_cMod(m.cMod());
    v.set_cCorDENATRAN(m.cCorDENATRAN());
    v.set_lota(QString::number(m.lota()));
    v.set_tpRest(QString::number(m.tpRest()));
}

// Accepts surrounding spaces but requires a whole integer; other text throws EConvertError quoting
// the original value. Otherwise the number is formatted with the "00" mask.
QString ExtIPI(const QString &texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("elemento EXTIPI: \"%1\" não é um número inteiro").arg(texto));
    return Num("EXTIPI", valor, "00");
}

template <int V, class Prod>
void EscreveProd(Contexto<V> &c, const Prod &prod, const TProduto &m)
{
    const TNotaFiscalEletronica &nota = c.nota;
    prod.set_cProd(m.cProd());
    // An empty cEAN is written as "-", and cEANTrib below follows the same rule.
    prod.set_cEAN(m.cEAN().isEmpty() ? QStringLiteral("-") : m.cEAN());
    if constexpr (V == 400) {
        if (nota.GeraCBarra() && !m.cBarra().trimmed().isEmpty())
            prod.set_cBarra(m.cBarra().trimmed());
    }
    prod.set_xProd(m.xProd());
    prod.set_NCM(m.NCM());
    if constexpr (V != 200) {
        if (!m.CEST().isEmpty())
            prod.set_CEST(m.CEST());
    }
    if constexpr (V == 400) {
        if (!m.CEST().isEmpty()) {
            // indEscala goes with CEST. CNPJFab is written only when the item is not marked as
            // relevant-scale production.
            prod.set_indEscala(m.IndicadorEscala() ? QStringLiteral("S") : QStringLiteral("N"));
            if (!m.IndicadorEscala() && !m.CNPJFab().isEmpty())
                prod.set_CNPJFab(m.CNPJFab());
        }
        if (!m.CodBeneficioFiscal().isEmpty())
            prod.set_cBenef(m.CodBeneficioFiscal());
        if (!m.CCredPresumido().isEmpty()) {
            auto g = prod.gCred().Add();
            g.set_cCredPresumido(m.CCredPresumido());
            g.set_pCredPresumido(Num("pCredPresumido", m.PCredPresumido(), "0.00"));
            g.set_vCredPresumido(Num("vCredPresumido", m.VCredPresumido(), "0.00"));
        }
    }
    if (!m.EXTIPI().isEmpty())
        prod.set_EXTIPI(V == 400 ? ExtIPI(m.EXTIPI()) : m.EXTIPI());
    prod.set_CFOP(m.CFOP());
    prod.set_uCom(m.uCom());
    // Unit values use 5 decimals in 200 and 10 in later layouts, while quantities always use 4.
    const char *unitario = V == 200 ? "0.00000" : "0.0000000000";
    prod.set_qCom(Num("qCom", m.qCom(), "0.0000"));
    prod.set_vUnCom(Num("vUnCom", m.vUnCom(), unitario));
    prod.set_vProd(Num("vProd", m.vProd(), "0.00"));
    prod.set_cEANTrib(m.cEANTrib().isEmpty() ? QStringLiteral("-") : m.cEANTrib());
    if constexpr (V == 400) {
        if (nota.GeraCBarra() && !m.cBarraTrib().trimmed().isEmpty())
            prod.set_cBarraTrib(m.cBarraTrib().trimmed());
    }
    if constexpr (V == 200) {
        prod.set_uTrib(m.uTrib());
    } else {
        QString unidade;
        try {
            // The tax unit comes from c.unidadeExportacao given the CFOP, NCM and model unit. Its
            // failure is rethrown as EConvertError prefixed with the element name.
            unidade = c.unidadeExportacao(m.CFOP(), m.NCM(), m.uTrib());
        } catch (const Exception &e) {
            throw EConvertError(QStringLiteral("elemento uTrib: %1").arg(e.Message()));
        }
        prod.set_uTrib(unidade);
    }
    prod.set_qTrib(Num("qTrib", m.qTrib(), "0.0000"));
    prod.set_vUnTrib(Num("vUnTrib", m.vUnTrib(), unitario));
    // Freight, insurance, discount and other charges are written only when positive.
    if (m.vFrete() > 0)
        prod.set_vFrete(Num("vFrete", m.vFrete(), "0.00"));
    if (m.vSeg() > 0)
        prod.set_vSeg(Num("vSeg", m.vSeg(), "0.00"));
    if (m.vDesc() > 0)
        prod.set_vDesc(Num("vDesc", m.vDesc(), "0.00"));
    if (m.vOutro() > 0)
        prod.set_vOutro(Num("vOutro", m.vOutro(), "0.00"));
    prod.set_indTot(QString::number(m.indTot()));
    if constexpr (V == 400) {
        if (m.indBemMovelUsado() == u"1")
            prod.set_indBemMovelUsado(m.indBemMovelUsado());
    }
    const TDI *di = m.DI();
    // A DI is written only when nDI, xLocDesemb and UFDesemb are all filled, giving at most one DI
    // per item.
    if (!di->nDI().isEmpty() && !di->xLocDesemb().isEmpty() && !di->UFDesemb().isEmpty())
        EscreveDI(c, prod, *di);
    if (!m.xPed().isEmpty())
        prod.set_xPed(m.xPed());
    // 400 also drops a whitespace-only nItemPed; earlier layouts drop only an empty one.
    if (V == 400 ? !m.nItemPed().trimmed().isEmpty() : !m.nItemPed().isEmpty())
        prod.set_nItemPed(m.nItemPed());
    // After nItemPed in every layout: the 2.00 schema has it there too, whatever the order of its binding.
    if (!m.nFCI().isEmpty())
        prod.set_nFCI(m.nFCI());
    // The vehicle group is written only when chassi is filled.
    if (!m.veicProd()->chassi().isEmpty())
        EscreveVeiculo(prod.veicProd(), *m.veicProd());
    if (!m.cProdANP().isEmpty()) {
        auto comb = prod.comb();
        comb.set_cProdANP(m.cProdANP());
        if constexpr (V == 400)
            comb.set_descANP(m.descANP());
        // In 310 and 400 a CFOP starting with "5" uses the emitter's UF. Every other case, and all
        // of 200, uses the destination's UF.
        const bool saidaInterna = V != 200 && m.CFOP().left(1) == u"5";
        comb.set_UFCons(saidaInterna ? nota.Emitente()->enderEmit()->UF() : nota.Destinatario()->enderDest()->UF());
    }
}

// The item's tax groups in their fixed order; the ones not written here yet have their call points.
template <int V, class Det>
void EscreveTributos(Contexto<V> &c, const Det &det, const TProduto &m)
{
    const TNotaFiscalEletronica &nota = c.nota;
    if constexpr (V == 400) {
        // In 400, reform mode with Modalidade "F" writes no tax group at all for the item, not
        // even IPI or PIS/COFINS.
        if (nota.GeraTagsReforma() && nota.Modalidade() == u"F")
            return;
    }
    // Without tributosCorrentes, a non-service item gets no ICMS group but still gets the IPI,
    // PIS/COFINS and later groups.
    if (EhItemServico(m))
        EscreveISSQN(c, det, m);
    else if (nota.Emitente()->CRT() == u"3" && c.tributosCorrentes)
        EscreveICMSRegimeNormal(c, det, m);
    else if (c.tributosCorrentes)
        EscreveICMSSimples(c, det, m);
    EscreveIPIeII(c, det, m);
    EscrevePISCOFINS(c, det, m);
    if constexpr (V != 200)
        EscreveICMSUFDest(c, det, m);
    if constexpr (V == 400) {
        const TImpostoDevolvido *devol = m.ImpostoDevolvido();
        // impostoDevol is written only when pDevol is positive.
        if (devol->pDevol() > 0) {
            auto g = det.impostoDevol();
            g.set_pDevol(Num("pDevol", devol->pDevol(), "0.00"));
            g.IPI().set_vIPIDevol(Num("vIPIDevol", devol->vIPIDevol(), "0.00"));
        }
    }
}

} // namespace

template <int V>
void EscreveItens(Contexto<V> &c)
{
    TLista<TProduto> *produtos = c.nota.Produtos();
    const int n = produtos->Count();
    // Counts from 1 so that i can be used directly as nItem; the model list itself is zero-based.
    for (int i = 1; i <= n; ++i) {
        const TProduto &m = *produtos->Items(i - 1);
        try {
            auto det = c.infNFe().det().Add();
            det.set_nItem(QString::number(i));
            EscreveProd(c, det.prod(), m);
            EscreveTributos(c, det, m);
            // The reform groups are written around infAdProd, before and after it, in this order.
            EscreveReforma(c, det, m);
            if (!m.infAdProd().trimmed().isEmpty())
                det.set_infAdProd(RetiraCaracteresEspeciais(m.infAdProd(), QStringLiteral(",.%"), false));
            EscreveReformaFinal(c, det, m);
        } catch (const Exception &e) {
            // The rethrown object is a plain Exception whatever the original type, with a message
            // such as "Item 3: elemento uTrib: ...".
            throw Exception(QStringLiteral("Item %1: %2").arg(i).arg(e.Message()));
        }
    }
}

OMBREXA_ESCRITOR_INSTANCIA(EscreveItens)

} // namespace ombrexa::escritor
