// Price composition of the parts selection.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral_bd.h"
#include "data/campos_execucao.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QLocale>
#include <cmath>

namespace ombrexa {

namespace {

// Rounds to cents by scaling by 100, rounding to the nearest whole number with halves away from
// zero, and scaling back. For example, 10.125 becomes 1012.5, then 1013, then 10.13.
double Round2(double v)
{
    return std::round(v * 100) / 100;
}

// Returns the named field of the current row as trimmed text. On an empty result set it returns an
// empty string without touching any field, so callers can compare the result directly without
// checking for rows first.
QString Texto(const TClientDataSet &cds, const char *campo)
{
    return cds.IsEmpty() ? QString() : cds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

// The numeric counterpart of Texto: an empty result set gives 0. Because of this, a missing
// replenishment model or stock row leaves the giro, lead time and average value at zero.
double Numero(const TClientDataSet &cds, const char *campo)
{
    return cds.IsEmpty() ? 0.0 : cds.FieldByName(QString::fromLatin1(campo))->AsFloat();
}

// The menus of the workshop's parts screens move the workshop's stock; the two price screens keep a zero price.
bool MenuOficina(int menu)
{
    // Chooses the stock side that MovimentaItem is asked about: these three menu codes give
    // "OFICINA", and every other code gives "BALCAO".
    return menu == 70200 || menu == 70730 || menu == 70780;
}

} // namespace

// Raises an exception when the general-functions module does not exist instead of dereferencing
// it. On false, cdsSelPecaCalcFields discards whatever was written to percentual and goes back to
// -1.
bool BuscaPercentualOrigemPeca(int pEmpresa, int pRevenda, double &percentual, const QString &origem)
{
    if (!dmFuncoesGerais)
        throw Exception(QStringLiteral("O módulo de funções gerais não foi criado."));
    return dmFuncoesGerais->CalculaPercentualOrigemPeca(pEmpresa, pRevenda, percentual, origem);
}

// Every output is reset first, so a row without an item or without a class row returns a giro of
// 0, a lead time of 0, an empty class and "N" for promotion. The price steps run in a fixed order:
// policy markup, then a promotion (which replaces the marked-up price entirely), then the
// stock-value fallback. Availability and cost are computed last.
void TdmGeralBDServer::AtualizaSelPeca(double &pGiroIdeal, double &pPrecoReal, double &pPrecoCusto,
                                       double &pDisponivel, int &pPrazoEntrega, QString &pClABC123,
                                       QString &pTemPromocao, int pItemEstoque, int pItemEstoqueSubstituto, bool pPreco,
                                       const QString &pValorizacao, const QString &pPromocoes,
                                       double pPctPolitica1Gar, double pPctPolitica2Gar, double pPctPolitica3Gar,
                                       double pPctPolitica4Gar, double pValPreco, bool pUtilizaPoliticaItem,
                                       int pDepartamento, double dLcPctPoliticaOrigem)
{
    TAplicacao *apl = Aplicacao();
    const int E = apl->Empresa();
    const int R = apl->Revenda();
    pGiroIdeal = 0;
    pPrazoEntrega = 0;
    pClABC123.clear();
    pTemPromocao = QStringLiteral("N");

    // Class and replenishment come from the substitute when there is one.
    QString curva;
    // An item code of 0 or less skips the class lookup. In that case curva stays empty, so the
    // department policy below is never consulted.
    if (pItemEstoque > 0) {
        const int item = pItemEstoqueSubstituto > 0 ? pItemEstoqueSubstituto : pItemEstoque;
        auto classe = AbreConsultaConexao(QStringLiteral("select CLASS_ABC, CLASS_XYZ from PEC_ITEM_REVENDA where "
                                                         "EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?"),
                                          {E, R, item});
        if (!classe->IsEmpty()) {
            curva = Texto(*classe, "CLASS_ABC");
            const QString xyz = Texto(*classe, "CLASS_XYZ");
            // The class code is the ABC class followed by the XYZ class, both trimmed. For
            // example, "A" and "1" give "A1".
            pClABC123 = curva + xyz;
            auto modelo = AbreConsultaConexao(QStringLiteral("select GIRO_IDEAL, PRAZO_ENTREGA from PEC_MODELO_REPOSICAO "
                                                             "where EMPRESA = ? and CLASS_ABC = ? and CLASS_XYZ = ?"),
                                              {E, curva, xyz});
            pGiroIdeal = Numero(*modelo, "GIRO_IDEAL");
            // The lead time is truncated toward zero. For example, 7.9 days becomes 7.
            pPrazoEntrega = static_cast<int>(Numero(*modelo, "PRAZO_ENTREGA"));
        }
    }
    // In cdsSelPecaCalcFields this is the case of a row with no PRECO field. Returning here leaves
    // pPrecoReal, pDisponivel and pPrecoCusto exactly as the caller passed them in.
    if (pPreco)
        return;

    // The base price is rounded to cents before any markup is applied.
    double X = Round2(pValPreco);
    auto par = AbreConsultaConexao(QStringLiteral("select UTILIZA_POLT_DEPTO_ABC from PEC_PARAMETRO where EMPRESA = ? "
                                                  "and REVENDA = ?"),
                                   {E, R});
    // A markup applies when either the application-wide price policy is on or the branch parameter
    // is "S". A missing PEC_PARAMETRO row reads as empty text and therefore counts as off.
    if (apl->Usa_Politica_Preco() || Texto(*par, "UTILIZA_POLT_DEPTO_ABC") == QLatin1String("S")) {
        bool achouDepto = false;
        double A = 0;
        // The department policy is read only when item policy is requested and the item has an ABC
        // class. A POLITICA of zero counts as not found, which lets the current policy apply
        // instead.
        if (pUtilizaPoliticaItem && !curva.isEmpty()) {
            try {
                auto depto = AbreConsultaConexao(
                    QStringLiteral("select POLITICA from PEC_POLT_DEPTO_ABC where EMPRESA = ? and REVENDA = ? and "
                                   "DEPTO = ? and CURVA = ? and VALORIZACAO = ?"),
                    {E, R, pDepartamento, curva, pValorizacao});
                A = Numero(*depto, "POLITICA");
                achouDepto = !depto->IsEmpty() && A != 0;
            } catch (const Exception &) {
                // A policy table that cannot be read counts as no department policy.
            }
        }
        // Values of atual outside 1 to 4 select no current-policy markup.
        const int atual = apl->Politica_Atual();
        const double O = dLcPctPoliticaOrigem;
        // Precedence is origin policy, then department policy, then current policy. Outside
        // warranty valuation, O and A are divided by 100, but the application's Politica_n values
        // are multiplied as they are. For example, X=100 with atual 2 and Politica_2 of 0.15 gives
        // 115.
        if (pValorizacao != QLatin1String("G")) {
            const double fracoes[] = {apl->Politica_1(), apl->Politica_2(), apl->Politica_3(), apl->Politica_4()};
            // The test is O greater than -1, so an origin policy of 0 still wins. It blocks the
            // department and current policies while adding nothing to the price.
            if (O > -1)
                X = X + O / 100 * X;
            else if (achouDepto)
                X = X + A / 100 * X;
            else if (atual >= 1 && atual <= 4)
                X = X + fracoes[atual - 1] * X;
        } else {
            // For valuation "G", the percentages come from the caller and each markup is rounded
            // to cents before it is added. For example, X=33.33 with O=10 gives 3.333, rounded to
            // 3.33, for a price of 36.66. A zero warranty percentage for the current policy leaves
            // the price unchanged.
            const double garantias[] = {pPctPolitica1Gar, pPctPolitica2Gar, pPctPolitica3Gar, pPctPolitica4Gar};
            if (O > -1)
                X = X + Round2(X * O / 100);
            else if (achouDepto)
                X = X + Round2(X * A / 100);
            else if (atual >= 1 && atual <= 4 && garantias[atual - 1] != 0)
                X = X + Round2(X * garantias[atual - 1] / 100);
        }
    }

    // Promotions are tried in list order, and lines that do not parse as integers are skipped. The
    // first promotion holding pItemEstoque (never the substitute) sets the price to its
    // promotional price and stops the search.
    for (const QString &promocao : pPromocoes.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int codigo = promocao.trimmed().toInt(&ok);
        if (!ok)
            continue;
        auto item = AbreConsultaConexao(QStringLiteral("select PRECO_PROMOCAO from PEC_ITEM_PROMOCAO where EMPRESA = ? "
                                                       "and REVENDA = ? and PROMOCAO = ? and ITEM_ESTOQUE = ?"),
                                        {E, R, codigo, pItemEstoque});
        if (!item->IsEmpty()) {
            X = Numero(*item, "PRECO_PROMOCAO");
            pTemPromocao = QStringLiteral("S");
            break;
        }
    }

    const int menu = apl->UltimoMenuChamado();
    // A price below 0.001 (zero or negative) falls back to the average stock value, except under
    // menus 83100 and 81000. For example, VAL_ESTOQUE 250 over QTD_CONTABIL 4 gives 62.5.
    if (X < 0.001 && menu != 83100 && menu != 81000) {
        auto estoque = AbreConsultaConexao(QStringLiteral("select VAL_ESTOQUE, QTD_CONTABIL from PEC_ITEM_REVENDA where "
                                                          "EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?"),
                                           {E, R, pItemEstoque});
        // The quantity is truncated to an integer only for the test, so a quantity below 1 gives
        // no average. The division itself uses the untruncated quantity.
        const int quantidade = static_cast<int>(Numero(*estoque, "QTD_CONTABIL"));
        if (quantidade > 0)
            X = Numero(*estoque, "VAL_ESTOQUE") / Numero(*estoque, "QTD_CONTABIL");
    }
    pPrecoReal = X;
    if (!dmGeralServer)
        throw Exception(QStringLiteral("O módulo de dados geral não está ligado ao seu servidor."));
    // Prefers the connection module's SQL connection when that module exists, and otherwise uses
    // the twin's own Conexao(). The query uses the field DISPONIVEL, quantity 0, and the
    // transaction flag set.
    pDisponivel = dmGeralServer->MovimentaItem(dmConexao ? dmConexao->SQLConnection : Conexao(), E, R, pItemEstoque,
                                               QStringLiteral("DISPONIVEL"),
                                               MenuOficina(menu) ? QStringLiteral("OFICINA") : QStringLiteral("BALCAO"),
                                               0, true);
    // The cost price is computed with an empty transaction type and customer 0.
    pPrecoCusto = dmGeralServer->CalculaPrecoCusto(E, R, pItemEstoque, QString(), 0);
}

// The query keeps only rows of this CFOP whose destination and involved rates differ, and only
// when the branch enables the surcharge. The loop takes the first row whose trimmed UF equals
// pUFCliente exactly and whose two rates are both positive. With no match, the caller's value is
// left unchanged.
void TdmGeralBDServer::RetornaPercAcrePartilha(int pCFOP, const QString &pUFCliente, double &pPercAcrescimoPartilha)
{
    TAplicacao *apl = Aplicacao();
    auto cds = AbreConsultaConexao(
        QStringLiteral("select CFU.UF, CFU.ALIQ_ICMS_UF_DESTINO, CFU.ALIQ_ICMS_UF_ENVOLVI, CFU.PER_ACRESCIMO_PARTILHA "
                       "from FAT_CODFISCAL_OPERACAO FCO join FAT_CFOP_UF CFU on CFU.EMPRESA = FCO.EMPRESA and "
                       "CFU.REVENDA = FCO.REVENDA and CFU.CODFISCAL_OPERACAO = FCO.CODFISCAL_OPERACAO join GER_REVENDA "
                       "GR on GR.EMPRESA = FCO.EMPRESA and GR.REVENDA = FCO.REVENDA where FCO.EMPRESA = ? and "
                       "FCO.REVENDA = ? and FCO.CODFISCAL_OPERACAO = ? and CFU.ALIQ_ICMS_UF_DESTINO <> "
                       "CFU.ALIQ_ICMS_UF_ENVOLVI and GR.USAR_PER_ACRESCIMO_PARTILHA = 'S'"),
        {apl->Empresa(), apl->Revenda(), pCFOP});
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const auto n = [&cds](const char *c) { return cds->FieldByName(QString::fromLatin1(c))->AsFloat(); };
        if (cds->FieldByName(QStringLiteral("UF"))->AsString().trimmed() == pUFCliente &&
            n("ALIQ_ICMS_UF_DESTINO") > 0 && n("ALIQ_ICMS_UF_ENVOLVI") > 0) {
            pPercAcrescimoPartilha = n("PER_ACRESCIMO_PARTILHA");
            return;
        }
    }
}

} // namespace ombrexa

namespace ombrexa {

namespace {

QString Moeda(double v, int casas)
{
    // Formats with Brazilian Portuguese conventions: a comma for decimals and a dot for thousands.
    // For example, 1234.5 with two places gives "1.234,50".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', casas);
}

// The selection's TEM_PROMOCAO, DISPONIVEL and PRECO_ACRESCIMO_PARTILHA come from the statement as placeholders and are
// filled per row by the calculation: they are the dataset's own from then on, never written back.
TField *CampoDaLinha(TDataSet &ds, const QString &nome)
{
    TField *campo = ds.FieldByName(nome);
    // Each field is converted once, since later calls already see fkInternalCalc. The conversion
    // happens only while the dataset is neither editing nor inserting; in those states the field
    // keeps its kind.
    if (campo->FieldKind() == TFieldKind::fkData && ds.State() != TDataSetState::dsEdit &&
        ds.State() != TDataSetState::dsInsert)
        campo->SetFieldKind(TFieldKind::fkInternalCalc);
    return campo;
}

} // namespace

// Rebuilds both lists on every opening, for the date part of the processing date, with both bounds
// inclusive. Validades receives one "S" or "N" per promotion in query order. Promocoes receives
// only the valid codes, trimmed; cdsSelPecaCalcFields joins them with newlines for
// AtualizaSelPeca.
void TdmGeralBD::cdsSelPecaBeforeOpen(TDataSet &DataSet)
{
    cdsPadraoBeforeOpen(DataSet);
    Promocoes.clear();
    Validades.clear();
    const TDateTime dia = m_apl->DataProcessamento();
    auto cds = AbreConsultaConexao(QStringLiteral("select PROMOCAO, DEPARTAMENTOS_VALIDADE from PEC_PROMOCAO where "
                                                  "EMPRESA = ? and REVENDA = ? and DTA_INICIO <= ? and DTA_FIM >= ?"),
                                   {m_apl->Empresa(), m_apl->Revenda(), DateOf(dia), DateOf(dia)});
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const bool valida =
            EncontrouCampo(cds->FieldByName(QStringLiteral("DEPARTAMENTOS_VALIDADE"))->AsString(), sPbDeptoPromo);
        Validades << (valida ? QStringLiteral("S") : QStringLiteral("N"));
        if (valida)
            Promocoes << cds->FieldByName(QStringLiteral("PROMOCAO"))->AsString().trimmed();
    }
}

// For each row: the partilha surcharge is applied to the row price, then the origin policy is
// looked up, then the server composes the price, and the results are written. iPvItemEstoque
// records the row just calculated so that cdsSelPecaDISPONIVELGetText can reuse its availability.
void TdmGeralBD::cdsSelPecaCalcFields(TDataSet &DataSet)
{
    const int E = m_apl->Empresa();
    const int R = m_apl->Revenda();
    dPvPrecoCusto = 0;
    iPvItemEstoque = DataSet.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    TField *campoPreco = DataSet.FindField(QStringLiteral("PRECO"));
    // Without a PRECO field, P is 0 and pPreco is passed as true, so AtualizaSelPeca stops after
    // the class data.
    double P = campoPreco ? campoPreco->AsFloat() : 0;

    const int presenca = iPbIndicadorPresenca;
    // The surcharge applies only to a customer outside the branch's state whose presence indicator
    // is 2, 3 or 9.
    if (sPbUFCLiente != m_apl->UFRevenda() && (presenca == 2 || presenca == 3 || presenca == 9)) {
        const int C = dmGeral->RetornaCFO(E, R, sPbUFCLiente, sPbTipoTransacao, m_apl->Codigo_do_Cliente(),
                                          DataSet.FieldByName(QStringLiteral("CODIGO_TRIBUTACAO_S"))->AsInteger(),
                                          QStringLiteral("P"), QString(), QString(), 0, 0);
        auto destino = AbreConsultaConexao(QStringLiteral("select IDENT_DESTINO from FAT_CODFISCAL_OPERACAO where "
                                                          "EMPRESA = ? and REVENDA = ? and CODFISCAL_OPERACAO = ?"),
                                           {E, R, C});
        const QString ident = Texto(*destino, "IDENT_DESTINO");
        // A CFOP of -1 means none was found, and only destination identifiers "2" and "3" qualify.
        // When C is -1, the lookup still runs, finds no row and yields an empty identifier.
        if (C != -1 && (ident == QLatin1String("2") || ident == QLatin1String("3"))) {
            double S = 0;
            dmGeralBDServer->RetornaPercAcrePartilha(C, sPbUFCLiente, S);
            if (S > 0) {
                // For example, P=200 with S=4 gives 208. This surcharged price is written to the
                // row and is also the base price that AtualizaSelPeca marks up.
                P = P + S / 100 * P;
                CampoDaLinha(DataSet, QStringLiteral("PRECO_ACRESCIMO_PARTILHA"))->SetAsFloat(P);
            }
        }
    }

    // -1 means no origin policy. It is kept when the row has no ORIGEM_PECA field or the lookup
    // returns false, so a failed lookup never leaves a partial percentage.
    double O = -1;
    if (TField *origem = DataSet.FindField(QStringLiteral("ORIGEM_PECA")))
        if (!BuscaPercentualOrigemPeca(E, R, O, origem->AsString()))
            O = -1;

    double giro = 0, precoReal = 0;
    int prazo = 0;
    QString classe, promocao;
    // Cost and availability go straight into dPvPrecoCusto and dPvDisponivel, the members that the
    // GetText handlers reuse. The other results go into locals.
    dmGeralBDServer->AtualizaSelPeca(giro, precoReal, dPvPrecoCusto, dPvDisponivel, prazo, classe, promocao,
                                     iPvItemEstoque,
                                     DataSet.FieldByName(QStringLiteral("ITEM_ESTOQUE_SUBSTITUTO"))->AsInteger(),
                                     campoPreco == nullptr, sPbValorizacao, Promocoes.join(QLatin1Char('\n')),
                                     dPbPctPolitica1Gar, dPbPctPolitica2Gar, dPbPctPolitica3Gar, dPbPctPolitica4Gar, P,
                                     bPbUtilizaPoliticaItem, iPbDepartamento, O);
    DataSet.FieldByName(QStringLiteral("GIRO_IDEAL"))->SetAsFloat(giro);
    // The integer lead time is stored through SetAsFloat.
    DataSet.FieldByName(QStringLiteral("PRAZO_ENTREGA"))->SetAsFloat(prazo);
    DataSet.FieldByName(QStringLiteral("CL_ABC123"))->SetAsString(classe);
    DataSet.FieldByName(QStringLiteral("PRECO_REAL"))->SetAsFloat(precoReal);
    // These statement placeholders go through CampoDaLinha, which switches them to internal
    // calculated fields before they are written.
    CampoDaLinha(DataSet, QStringLiteral("TEM_PROMOCAO"))->SetAsString(promocao);
    CampoDaLinha(DataSet, QStringLiteral("DISPONIVEL"))->SetAsFloat(dPvDisponivel);
    // PRC_CUSTO is optional; a row set without it simply skips the write.
    if (TField *custo = DataSet.FindField(QStringLiteral("PRC_CUSTO")))
        custo->SetAsFloat(dPvPrecoCusto);
}

void TdmGeralBD::cdsSelPecaAfterOpen(TDataSet &DataSet)
{
    // Labels and widths are set only for fields that are present, and PRECO and PRECO_REAL share
    // the label "Preço".
    const struct {
        const char *campo, *rotulo;
        int largura;
    } rotulos[] = {{"ITEM_ESTOQUE_PUB", "Item Estoque", 22}, {"DES_ITEM_ESTOQUE", "Descrição", 40},
                   {"UNIDADE_MEDIDA", "UM", 3},            {"PRECO", "Preço", 15},
                   {"PRECO_REAL", "Preço", 15},           {"ITEM_ESTOQUE_SUBSTITUTO", "Substituto", 10},
                   {"ITEM_PUB_REFERENCIADO", "Item Alternativo", 22}};
    for (const auto &r : rotulos)
        if (TField *f = DataSet.FindField(QString::fromLatin1(r.campo))) {
            f->SetDisplayLabel(QString::fromUtf8(r.rotulo));
            f->SetDisplayWidth(r.largura);
        }
    // Prices and availability use the wider mask; discounts, MVA and the partilha price use the
    // shorter one below.
    for (const char *c : {"PRECO", "PRECO_REAL", "DISPONIVEL", "PRECO_GARANTIA", "PRECO_A_VISTA"})
        if (TField *f = DataSet.FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    for (const char *c : {"PCT_DESCONTO", "PCT_DESCONTO_VENDA", "PRECO_ALTERNATIVO", "MVA", "PRECO_ACRESCIMO_PARTILHA"})
        if (TField *f = DataSet.FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("###,##0.00"));
}

QString TdmGeralBD::cdsSelPecaPRC_CUSTOGetText(const TField &Sender) const
{
    const double custo = Sender.AsFloat();
    // A zero or negative cost shows as "0,00"; a positive cost is formatted with two decimals.
    return custo <= 0 ? QStringLiteral("0,00") : Moeda(custo, 2);
}

QString TdmGeralBD::cdsSelPecaDISPONIVELGetText(const TField &Sender)
{
    // If the row asking is the one just calculated, its availability is shown once and the marker
    // is cleared. Any later request for that row asks the general module again, through the
    // MovimentaItem overload chain with the client's connection.
    const int item = Sender.DataSet()->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    if (item == iPvItemEstoque) {
        iPvItemEstoque = 0;
        return Moeda(dPvDisponivel, 3);
    }
    return Moeda(dmGeral->MovimentaItem(m_apl->Empresa(), m_apl->Revenda(), item, QStringLiteral("DISPONIVEL"),
                                        MenuOficina(m_apl->UltimoMenuChamado()) ? QStringLiteral("OFICINA")
                                                                                : QStringLiteral("BALCAO"),
                                        0),
                 3);
}

} // namespace ombrexa
