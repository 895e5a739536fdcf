// The ICMS difference between the destination state's rate and the interstate rate on sales to final consumers in
// another state (with its split between the two states and the poverty fund, FCP), and the tax data of a separate
// delivery location.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "fiscal/apoio_consultas.h"
#include "fiscal/regras_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "util/numeros.h"

#include <cmath>

namespace ombrexa {

namespace {

// Every base and tax amount below passes through this one rounding, so each intermediate step of
// every formula is rounded the same way.
double R(double valor)
{
    return Arredonda(-2, valor);
}

// The customer (or delivery location) with its branch, state registration, category and the contact's additional
// data. The additional data is read for the current company and branch only: contacts are numbered per branch.
// The contact's form of contact comes through an aggregate, which holds the sub-select to one row on every engine.
std::unique_ptr<TClientDataSet> DadosCliente(TAplicacao *apl, int cliente, const QString &origem, int contato)
{
    // The bind list follows the placeholders in order: the contact for the sub-select, then
    // company, branch, contact and origin for the additional data join, then the customer, company
    // and branch; CONSUMIDOR_FINAL_FDA falls back to the category's flag when no additional data
    // row exists.
    return ConsultaFiscal(
        QStringLiteral(
            "select FC.UF_ENTREGA, FC.UF_COBRANCA, FC.INDICADOR_IE, FC.FISJUR, FC.ENDERECO_MALA, GR.UF, "
            "GR.PCT_PARTILHA_ICMS_INTER, FPJ.INSCRICAO_ESTADUAL, FCC.CONSUMIDOR_FINAL, "
            "coalesce(FDA.CONSUMIDOR_FINAL, FCC.CONSUMIDOR_FINAL) CONSUMIDOR_FINAL_FDA, FDA.UF_ENTREGA UF_ENTREGA_FDA, "
            "coalesce(FDA.INDICADOR_PRESENCA, (select max(FOC.INDICADOR_PRESENCA) from CAC_CONTATO CC inner join "
            "CAC_FORMA_CONTATO FOC on FOC.EMPRESA = CC.EMPRESA and FOC.FORMA_CONTATO = CC.FORMA_CONTATO where "
            "CC.EMPRESA = GR.EMPRESA and CC.REVENDA = GR.REVENDA and CC.CONTATO = ?)) INDICADOR_PRESENCA, "
            "FCCON.UF_ENTREGA UF_ENTREGA_CONTATO "
            "from GER_REVENDA GR, FAT_CLIENTE FC "
            "left outer join FAT_PESSOA_JURIDICA FPJ on FPJ.CLIENTE = FC.CLIENTE "
            "left outer join FAT_CATEGORIA_CLIENTE FCC on FCC.CATEGORIA = FC.CATEGORIA "
            "left outer join FAT_DADO_ADICIONAL FDA on FDA.EMPRESA = ? and FDA.REVENDA = ? and FDA.CONTATO = ? and "
            "FDA.ORIGEM = ? "
            "left outer join FAT_CLIENTE FCCON on FCCON.CLIENTE = FDA.COD_LOCAL_ENTREGA "
            "where FC.CLIENTE = ? and GR.EMPRESA = ? and GR.REVENDA = ?"),
        {contato, apl->Empresa(), apl->Revenda(), contato, origem, cliente, apl->Empresa(), apl->Revenda()});
}

// Accepts surrounding spaces (" 123 " gives 123) and fails on empty or non-numeric text; callers
// then return with their outputs as they were.
bool CodigoCliente(const QString &texto, int &cliente)
{
    bool ok = false;
    cliente = texto.trimmed().toInt(&ok);
    return ok;
}

// Year 0 and years before 2016 keep the branch's configured percentage; 2016, 2017 and 2018 give
// 40, 60 and 80, and any later year gives 100.
double PercentualDoAnoDevolucao(int ano, double atual)
{
    switch (ano) {
    case 0: return atual;
    case 2016: return 40;
    case 2017: return 60;
    case 2018: return 80;
    default: return ano > 2018 ? 100 : atual;
    }
}

// The state's setting wins when not empty, then the branch's, and "F" is the default when both are
// empty.
QString FormaDeCalculo(TAplicacao *apl, const QString &uf)
{
    auto estado = ConsultaFiscal(
        QStringLiteral("select FORMA_CALC_IMPOSTOS_NT2015_03 from GER_ESTADO where UF = ?"), {uf});
    QString forma = TextoCampo(*estado, QStringLiteral("FORMA_CALC_IMPOSTOS_NT2015_03"));
    if (!forma.isEmpty())
        return forma;
    auto revenda = ConsultaFiscal(QStringLiteral("select FORMA_CALC_IMPOSTOS_NT2015_03 from GER_REVENDA where "
                                                 "EMPRESA = ? and REVENDA = ?"),
                                  {apl->Empresa(), apl->Revenda()});
    forma = TextoCampo(*revenda, QStringLiteral("FORMA_CALC_IMPOSTOS_NT2015_03"));
    return forma.isEmpty() ? QStringLiteral("F") : forma;
}

} // namespace

// Here PCliente is a delivery location code; the outputs are written only when it parses and a row
// is found, so values the caller put in them beforehand survive a failed lookup.
void TRegrasFuncoesGerais::ConfereEnderecoEntrega(TdmFuncoesGerais &dm, const QString &PCliente,
                                                  const QString &POrigem, int PContato, QString &pUF_ClienteEntrega,
                                                  QString &pConsumidorFinal_ClienteEntrega,
                                                  QString &pContribuinte_ClienteEntrega,
                                                  QString &pIndicadorPresencao_ClienteEntrega)
{
    int cliente = 0;
    if (!CodigoCliente(PCliente, cliente))
        return;
    auto cds = DadosCliente(dm.AplicacaoModulo(), cliente, POrigem, PContato);
    if (cds->IsEmpty())
        return;
    // The contributor output receives the raw state registration text, not a flag; callers compare
    // it to empty or "ISENTO".
    pContribuinte_ClienteEntrega = TextoCampo(*cds, QStringLiteral("INSCRICAO_ESTADUAL"));
    pConsumidorFinal_ClienteEntrega = TextoCampo(*cds, QStringLiteral("CONSUMIDOR_FINAL_FDA"));
    pUF_ClienteEntrega = TextoCampo(*cds, QStringLiteral("UF_ENTREGA_FDA"));
    pIndicadorPresencao_ClienteEntrega = TextoCampo(*cds, QStringLiteral("INDICADOR_PRESENCA"));
}

void TRegrasFuncoesGerais::VeSeCalcICMSOperInter(
    TdmFuncoesGerais &dm, const QString &PCliente, const QString &PCodCFOP, const QString &Porigem, int PContato,
    double PValorLiq, double PValIPI, QString &PUFCliente, bool &PCalcICMSOperInter, double &PPctParilhaICMSInter,
    double &PAliqICMSUFDest, double &PAliqICMSUFEnvol, double &PAliqICMSCombPobre, double &PValICMSPartilUFRem,
    double &PValICMSPartilUFDest, double &PValICMSCombPobreza, double &PVBCUFDest, double &PBCFCP,
    double &pPCT_FCP_DIFERIDO, double &pVAL_FCP_DIFERIDO, double &pVAL_FCP_EFETIVO, double &pVAL_ICMS_Normal)
{
    TAplicacao *apl = dm.AplicacaoModulo();
    // Every output except PBCFCP is reset first, so each early return below leaves false, empty or
    // zero; PBCFCP is an input too, and a positive value from the caller becomes the FCP base.
    PCalcICMSOperInter = false;
    PUFCliente.clear();
    for (double *v : {&PPctParilhaICMSInter, &PAliqICMSUFDest, &PAliqICMSUFEnvol, &PAliqICMSCombPobre,
                      &PValICMSPartilUFRem, &PValICMSPartilUFDest, &PValICMSCombPobreza, &PVBCUFDest,
                      &pPCT_FCP_DIFERIDO, &pVAL_FCP_DIFERIDO, &pVAL_FCP_EFETIVO, &pVAL_ICMS_Normal})
        *v = 0;
    dm.dPvValICMSInterUFEnv = 0;
    dm.sPvFormaCalcImpostosNT201503.clear();
    // A service order type set on the module overrides the origin given by the caller in both
    // lookups below.
    const QString origem = dm.sPvTipoOS.isEmpty() ? Porigem : dm.sPvTipoOS;

    // A separate delivery location of a final consumer without state registration moves the sale to its state.
    QString ufEntrega;
    bool usaUFEntrega = false;
    auto local = ConsultaFiscal(QStringLiteral("select COD_LOCAL_ENTREGA, UF_ENTREGA from FAT_DADO_ADICIONAL where "
                                               "EMPRESA = ? and REVENDA = ? and CONTATO = ? order by ORIGEM"),
                                {apl->Empresa(), apl->Revenda(), PContato});
    const QString codLocal = TextoCampo(*local, QStringLiteral("COD_LOCAL_ENTREGA"));
    if (!codLocal.isEmpty()) {
        ufEntrega = TextoCampo(*local, QStringLiteral("UF_ENTREGA"));
        QString consumidorFinal, ie, presenca;
        // ufEntrega is seeded with the additional data's UF_ENTREGA and is overwritten when the
        // delivery location's own row is found.
        ConfereEnderecoEntrega(dm, codLocal, origem, PContato, ufEntrega, consumidorFinal, ie, presenca);
        const QString ieLimpa = ie.trimmed();
        // Example: consumer final "S", state registration " ISENTO " and presence "2" switch to
        // the delivery state; presence "1" or any real registration keeps the customer's state.
        usaUFEntrega = consumidorFinal == QLatin1String("S") &&
                       (ieLimpa.isEmpty() || ieLimpa == QLatin1String("ISENTO")) && presenca != QLatin1String("1");
    }

    int cliente = 0;
    if (!CodigoCliente(PCliente, cliente))
        return;
    auto cds = DadosCliente(apl, cliente, origem, PContato);
    if (cds->IsEmpty())
        return;
    const QString ufRevenda = TextoCampo(*cds, QStringLiteral("UF"));
    const QString ufContato = TextoCampo(*cds, QStringLiteral("UF_ENTREGA_CONTATO"));
    const QString presenca = TextoCampo(*cds, QStringLiteral("INDICADOR_PRESENCA"));
    QString uf;
    // The contact's delivery location state is used only when it is non-empty, differs from the
    // branch's state and presence is "1"; otherwise ENDERECO_MALA 1 picks the delivery state, 2
    // the billing state and anything else the branch's state.
    if (ufContato != ufRevenda && presenca == QLatin1String("1") && !ufContato.isEmpty()) {
        uf = ufContato;
    } else {
        const int mala = cds->FieldByName(QStringLiteral("ENDERECO_MALA"))->AsInteger();
        uf = mala == 1 ? TextoCampo(*cds, QStringLiteral("UF_ENTREGA"))
             : mala == 2 ? TextoCampo(*cds, QStringLiteral("UF_COBRANCA"))
                         : ufRevenda;
    }
    if (uf.isEmpty())
        uf = ufRevenda;

    const double partilha = PercentualDoAnoDevolucao(
        dm.iPvAnoDevolucao, NumeroCampo(*cds, QStringLiteral("PCT_PARTILHA_ICMS_INTER")));
    const QString forma = FormaDeCalculo(apl, uf);
    // With a destination outside the application's branch state, a base supplied by the caller is
    // dropped, so the FCP base is recomputed from the calculated base further down.
    if (uf != apl->UFRevenda())
        PBCFCP = 0;

    const QString ie = TextoCampo(*cds, QStringLiteral("INSCRICAO_ESTADUAL"));
    // A customer counts as a non-contributor with an empty or "ISENTO" registration, or as a legal
    // entity with INDICADOR_IE 9.
    const bool naoContribuinte = ie == QLatin1String("ISENTO") || ie.isEmpty() ||
                                 (TextoCampo(*cds, QStringLiteral("FISJUR")) == QLatin1String("J") &&
                                  cds->FieldByName(QStringLiteral("INDICADOR_IE"))->AsInteger() == 9);
    const bool consumidorFinal = SimCampo(*cds, QStringLiteral("CONSUMIDOR_FINAL_FDA"));
    const bool formaSP = forma == QLatin1String("S") || forma == QLatin1String("P");
    // Three cases calculate: a non-contributor or final consumer under any form except S and P;
    // any sale inside RJ; or, under S or P, a non-contributor final consumer whose presence is not
    // "1". Otherwise only the state is returned.
    const bool calcula = ((naoContribuinte || consumidorFinal) && !formaSP) ||
                         (uf == ufRevenda && ufRevenda == QLatin1String("RJ")) ||
                         (naoContribuinte && consumidorFinal && presenca != QLatin1String("1") && formaSP);
    if (!calcula) {
        PUFCliente = uf;
        return;
    }

    PCalcICMSOperInter = true;
    PPctParilhaICMSInter = partilha;
    // The swap to the delivery state comes after the decision, the split percentage and the form
    // were settled, so only the rates below are read for the delivery state.
    if (usaUFEntrega)
        uf = ufEntrega;
    auto aliquotas = ConsultaFiscal(
        QStringLiteral("select FCU.ALIQ_ICMS_UF_DESTINO, FCU.ALIQ_ICMS_UF_ENVOLVI, FCU.ALIQ_ICMS_COMB_POBRE, "
                       "FCU.PCT_BASE, FCO.ALIQ_DIFERIMENTO_ICMS from FAT_CFOP_UF FCU left outer join "
                       "FAT_CODFISCAL_OPERACAO FCO on FCO.EMPRESA = FCU.EMPRESA and FCO.REVENDA = FCU.REVENDA and "
                       "FCO.CODFISCAL_OPERACAO = FCU.CODFISCAL_OPERACAO where FCU.EMPRESA = ? and FCU.REVENDA = ? and "
                       "FCU.CODFISCAL_OPERACAO = ? and FCU.UF = ?"),
        {apl->Empresa(), apl->Revenda(), PCodCFOP.trimmed(), uf});
    double rd = NumeroCampo(*aliquotas, QStringLiteral("ALIQ_ICMS_UF_DESTINO"));
    double ri = NumeroCampo(*aliquotas, QStringLiteral("ALIQ_ICMS_UF_ENVOLVI"));
    const double rf = NumeroCampo(*aliquotas, QStringLiteral("ALIQ_ICMS_COMB_POBRE"));
    const double pctBase = NumeroCampo(*aliquotas, QStringLiteral("PCT_BASE"));
    // The deferral percentage is read only when the FCP rate is positive; otherwise it stays at
    // its reset value of zero.
    if (rf > 0)
        pPCT_FCP_DIFERIDO = NumeroCampo(*aliquotas, QStringLiteral("ALIQ_DIFERIMENTO_ICMS"));

    const double V = PValorLiq + PValIPI;
    // B applies the base percentage when it is positive, up grosses a value up so that it contains
    // its own tax, and icms gives zero for a rate that is not positive; example: up(1000, 18) =
    // 1000 / 0.82 = 1219.51.
    const auto B = [pctBase](double x) { return pctBase > 0 ? R(pctBase / 100 * x) : x; };
    const auto up = [](double x, double r) { return R(x / (1 - r / 100)); };
    const auto icms = [](double r, double base) { return r > 0 ? R(r / 100 * base) : 0.0; };
    double qd = 0, qo = 0, diferenca = 0, base = 0;
    bool formaConhecida = true;
    // Example for F with V 1000, rd 18 and ri 12: qd 180 and qo 120, giving a difference of 60
    // below; D and U instead gross the base up first.
    if (forma == QLatin1String("D")) {
        base = up(B(V), rd);
        qd = icms(rd, base);
        qo = icms(ri, up(B(V), ri));
    } else if (forma == QLatin1String("U")) {
        base = up(B(V), rd);
        qd = icms(rd, base);
        qo = icms(ri, base);
    } else if (forma == QLatin1String("F")) {
        base = B(V);
        qd = icms(rd, base);
        qo = icms(ri, base);
    } else if (forma == QLatin1String("S")) {
        base = B(V);
        qo = icms(ri, B(V));
        qd = icms(rd, base) - qo;
        diferenca = qd;
    } else if (forma == QLatin1String("M")) {
        // M grosses up with the destination and FCP rates together, so qd already holds the FCP;
        // its amount is taken back out of the difference further down.
        base = rd > 0 ? up(B(V), rd + rf) : 0;
        qd = rd > 0 ? R(base * (rd + rf) / 100) : 0;
        qo = icms(ri, base);
    } else if (forma == QLatin1String("B")) {
        base = up(B(V), rd);
        qd = rd > 0 ? R((rd - ri) / 100 * base) : 0;
        diferenca = qd;
    } else if (forma == QLatin1String("N")) {
        // N removes the origin tax before grossing up: with V 1000 and ri 12, liquida is 880, and
        // with rd 18 the base is 880 / 0.82 = 1073.17.
        const double liquida = R((1 - ri / 100) * B(V));
        base = rd > 0 ? up(liquida, rd) : liquida;
        qd = icms(rd, base);
        qo = icms(ri, B(V));
    } else if (forma == QLatin1String("P")) {
        dm.sPvFormaCalcImpostosNT201503 = forma;
        base = B(V);
        // Under P a zero rate on either side clears the base, both amounts and both rates, so
        // pVAL_ICMS_Normal and the destination share below also end up zero.
        if (ri <= 0 || rd <= 0) {
            base = qd = qo = rd = ri = 0;
        } else {
            base = up(base, rd);
            qo = R(ri / 100 * base);
            qd = R(rd / 100 * base);
            dm.dPvValICMSInterUFEnv = qo;
        }
        pVAL_ICMS_Normal = R(ri / 100 * base);
        // Example with V 1000, rd 18 and ri 12: base 1219.51, qd 219.51 and normal 146.34, so the
        // destination share is 73.17; P sets its share here and skips the split further down.
        qd = std::fabs(qd - pVAL_ICMS_Normal);
        PValICMSPartilUFDest = qd;
    } else {
        // An unrecognised form reports zero rates and zero FCP while still marking the sale as
        // calculated.
        formaConhecida = false;
        rd = ri = 0;
    }
    PAliqICMSUFDest = rd;
    PAliqICMSUFEnvol = ri;
    PAliqICMSCombPobre = formaConhecida ? rf : 0;
    PVBCUFDest = base;
    if (formaConhecida) {
        // Example: base 1000 with rf 2 gives FCP 20 unless the caller supplied a positive base
        // that survived the state check above; a zero FCP rate clears both the FCP base and its
        // value.
        if (PBCFCP <= 0)
            PBCFCP = base;
        if (rf > 0)
            PValICMSCombPobreza = R(rf / 100 * PBCFCP);
        else
            PBCFCP = PValICMSCombPobreza = 0;
    } else {
        pPCT_FCP_DIFERIDO = 0;
    }

    const double fcp = PValICMSCombPobreza;
    // Example: FCP 20 with a deferral of 50 gives 10 deferred and 10 effective; without deferral
    // the effective value is the whole FCP.
    if (pPCT_FCP_DIFERIDO > 0 && fcp > 0)
        pVAL_FCP_DIFERIDO = R(fcp * pPCT_FCP_DIFERIDO / 100);
    pVAL_FCP_EFETIVO = fcp - pVAL_FCP_DIFERIDO;
    // For S, and for B where qo stays zero, the difference keeps the value set in the form's own
    // branch.
    if (qd > 0 && qo > 0 && !formaSP)
        diferenca = std::fabs(qd - qo);
    if (forma == QLatin1String("M") && fcp > 0 && diferenca > 0)
        diferenca -= fcp;
    if (forma != QLatin1String("P")) {
        // Example: a difference of 60 with a 40 percent split gives 24 to the destination and 36
        // to the sending state; when the tax, the difference or the split is not positive, the
        // base and the split percentage are cleared as well.
        if (qd <= 0 || diferenca <= 0 || partilha <= 0) {
            PVBCUFDest = PValICMSPartilUFRem = PValICMSPartilUFDest = PPctParilhaICMSInter = 0;
        } else {
            PValICMSPartilUFDest = R(diferenca * partilha / 100);
            PValICMSPartilUFRem = std::fabs(diferenca - PValICMSPartilUFDest);
        }
    }
    // The state returned is the one the rates were read for, which is the delivery state when it
    // replaced the customer's.
    PUFCliente = uf;
}

} // namespace ombrexa
