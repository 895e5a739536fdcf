/*
 * Classifies a customer as special. ClassificaCliente reads the CRM parameter row into three
 * criteria sets and stops when classification is off or the credit module reports a block. It then
 * tries the sets in rank order through TestaParametroClassificacao and writes the class, or 'N',
 * to FAT_CLIENTE. TestaParametroClassificacao builds one filter from the set's brand, model,
 * branch, new/used and period values, counts the customer's current vehicles with it, and for
 * those vehicles compares realised with due revisions through BuscaNroRevisoes. sdsAux carries the
 * parameter row and vehicle queries, sdsAuxClassificacao the revision queries; both open through
 * sdsPadraoBeforeOpen, which reads sPbBanco, so the bank must be stored before any open.
 */
#include "integrations/dm_integracao_vorn_dms_funcoes_gerais.h"

#include "data/abertura_sql.h"
#include "data/ponte_dll.h"
#include "integrations/dm_integracao_vorn_dms_geral.h"
#include "platform/core/datetime.h"
#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/sql_dataset.h"
#include "util/datas.h"

#include <cmath>

namespace ombrexa {

TdmIntegracaoVornDMSFuncoesGerais *dmIntegracaoVornDMSFuncoesGerais = nullptr;

namespace {

// The vehicles the customer owns now, each by its latest sale.
const QString kVeiculosCliente = QStringLiteral(
    " from OFI_FICHA_PROPRIETARIO FP join OFI_FICHA_SEGUIMENTO FS on FS.CHASSI = FP.CHASSI join VEI_MODELO MO on "
    "MO.EMPRESA = FS.EMPRESA and MO.MODELO = FS.MODELO join VEI_FAMILIA FA on FA.EMPRESA = MO.EMPRESA and FA.FAMILIA "
    "= MO.FAMILIA join VEI_VEICULO VE on VE.CHASSI = FS.CHASSI where FP.CLIENTE = ? and FP.PROPRIETARIO_ATUAL = 'S' "
    "and VE.DTA_VENDA = (select max(VV.DTA_VENDA) from VEI_VEICULO VV where VV.CHASSI = FS.CHASSI)");

// " and <coluna> in (?, ...)" of the values, nothing without values.
TComandoSQL Em(const QString &coluna, const QStringList &valores)
{
    // An empty command, so a filter appended with it gains neither text nor values when the list
    // is empty.
    TComandoSQL c;
    if (valores.isEmpty())
        return c;
    QStringList marcas;
    for (const QString &v : valores) {
        // One placeholder per value keeps the marks and c.valores the same length; for {"A", "B"}
        // the text is " and <coluna> in (?, ?)" with A and B bound in that order.
        marcas << QStringLiteral("?");
        c.valores << v;
    }
    c.texto = QStringLiteral(" and %1 in (%2)").arg(coluna, marcas.join(QStringLiteral(", ")));
    return c;
}

QString Texto(const TSQLDataSet &ds, const QString &campo)
{
    // Trimmed, so a value padded with blanks still compares equal to "S".
    return ds.FieldByName(campo)->AsString().trimmed();
}

} // namespace

// sdsAuxClassificacao is parented to the module, so Qt deletes it with the module; its opening
// hook is attached on each BuscaNroRevisoes call through LigaAbertura, not here.
TdmIntegracaoVornDMSFuncoesGerais::TdmIntegracaoVornDMSFuncoesGerais(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmIntegracaoVornDMSFuncoesGerais"));
    CriaAuxiliar(this, sdsAux, dspAux);
    sdsAuxClassificacao = new TSQLDataSet(this);
    sdsAuxClassificacao->setObjectName(QStringLiteral("sdsAuxClassificacao"));
}

TdmIntegracaoVornDMSFuncoesGerais::~TdmIntegracaoVornDMSFuncoesGerais() = default;

void TdmIntegracaoVornDMSFuncoesGerais::sdsPadraoBeforeOpen(TSQLDataSet &ds)
{
    // The module belongs to no branch: the rewriter gets branch 1, as in the business twin.
    AplicaAbertura(ds, sPbBanco, 1, kAberturaFuncoesGeraisServer);
}

void TdmIntegracaoVornDMSFuncoesGerais::LigaAbertura(TSQLDataSet &ds)
{
    ds.SetNoMetadata(true);
    // Every later open of ds runs sdsPadraoBeforeOpen, which reads sPbBanco at that moment; the
    // lambda holds this, so ds is only to be opened while the module lives.
    ds.BeforeOpen = [this](TDataSet &aberto) { sdsPadraoBeforeOpen(static_cast<TSQLDataSet &>(aberto)); };
}

QString TdmIntegracaoVornDMSFuncoesGerais::CorrigeListaAspas(const QString &lista)
{
    if (lista.isEmpty())
        return lista;
    // Cuts after the last apostrophe; with an odd count that apostrophe opened an unclosed value,
    // so the cut moves back to the apostrophe before it. For 'A','B','C the count is 5, the first
    // cut gives 'A','B',' and the second 'A','B'. For 'A','B' x the count is 4 and only " x" goes.
    const int ultima = lista.lastIndexOf(QLatin1Char('\''));
    if (ultima < 0)
        return lista;
    QString corrigida = lista.left(ultima + 1);
    if (lista.count(QLatin1Char('\'')) % 2 != 0) {
        // ultima 0 means a lone opening apostrophe at the very start; anterior is then -1 and the
        // result is empty.
        const int anterior = ultima > 0 ? corrigida.lastIndexOf(QLatin1Char('\''), ultima - 1) : -1;
        corrigida = corrigida.left(anterior + 1);
    }
    return corrigida;
}

QStringList TdmIntegracaoVornDMSFuncoesGerais::ValoresLista(const QString &lista)
{
    QStringList valores;
    // Without any apostrophe the list is read as plain comma-separated values: "A, ,B" gives A and
    // B, with blank items dropped.
    if (!lista.contains(QLatin1Char('\''))) {
        for (const QString &v : lista.split(QLatin1Char(',')))
            if (!v.trimmed().isEmpty())
                valores << v.trimmed();
        return valores;
    }
    // The text of each quoted value, a doubled apostrophe inside it standing for one; what stands between two
    // values (commas, blanks) goes.
    const QString corrigida = CorrigeListaAspas(lista);
    QString valor;
    bool dentro = false;
    // dentro tells whether the scan is inside a value; for 'D''X', 'Y' the doubled apostrophe adds
    // one apostrophe and skips its twin, giving D'X and then Y.
    for (int i = 0; i < corrigida.size(); ++i) {
        const QChar c = corrigida.at(i);
        if (c != QLatin1Char('\'')) {
            if (dentro)
                valor += c;
        } else if (dentro && i + 1 < corrigida.size() && corrigida.at(i + 1) == QLatin1Char('\'')) {
            valor += c;
            ++i;
        } else if (dentro) {
            valores << valor;
            valor.clear();
            dentro = false;
        } else {
            dentro = true;
        }
    }
    return valores;
}

TComandoSQL TdmIntegracaoVornDMSFuncoesGerais::MontaCondicaoLista(const QString &lista, const QString &campoEmpresa,
                                                                  const QString &campoRevenda)
{
    TComandoSQL c;
    QStringList itens;
    // For "1.2, 3.4" the text is two bracketed pairs joined by or, with 1, 2, 3, 4 bound in that
    // order; a blank list gives an empty text, which the caller reads as no branch filter.
    for (const QString &item : lista.split(QLatin1Char(','))) {
        if (item.trimmed().isEmpty())
            continue;
        const int ponto = item.indexOf(QLatin1Char('.'));
        bool okEmpresa = false, okRevenda = false;
        const int empresa = item.left(ponto).trimmed().toInt(&okEmpresa);
        const int revenda = item.mid(ponto + 1).trimmed().toInt(&okRevenda);
        // ponto is tested along with the parses because, without a dot, left(-1) and mid(0) both
        // return the whole item, so "5" would read as company 5, branch 5.
        if (ponto < 0 || !okEmpresa || !okRevenda)
            throw Exception(QString::fromUtf8("Local de compra inválido nos parâmetros de classificação de clientes: "
                                              "'%1' (informe empresa.revenda).")
                                .arg(item.trimmed()));
        itens << QStringLiteral("(%1 = ? and %2 = ?)").arg(campoEmpresa, campoRevenda);
        c.valores << empresa << revenda;
    }
    c.texto = itens.join(QStringLiteral(" or "));
    return c;
}

int TdmIntegracaoVornDMSFuncoesGerais::ClassificaCliente(TSQLConnection *Conexao, int Empresa, int Revenda,
                                                         int Cliente, const QString &BancoDados,
                                                         const QString &DataProcessamento, int Opcao)
{
    (void)Opcao;
    // Stored first, since the opening hook reads it on every open below.
    sPbBanco = BancoDados;
    sdsAux->Close();
    LigaAbertura(*sdsAux);
    sdsAux->SetSQLConnection(Conexao);

    AbreComando(*sdsAux, {QStringLiteral("select * from CAC_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
                          {Empresa, Revenda}});
    // No parameter row for the company and branch, or the flag not 'S': FAT_CLIENTE is left
    // untouched.
    if (sdsAux->IsEmpty() || Texto(*sdsAux, QStringLiteral("CLASSIFICA_CLIENTE_ESPECIAL")) != QLatin1String("S"))
        return 0;
    struct TConjunto {
        int nroVeiculos, aquisicao, condicao;
        QString marca, modelo, local, tipoVeiculo, revisao;
    };
    // The three sets are copied out because TestaParametroClassificacao reopens sdsAux with other
    // queries, losing the parameter row.
    std::vector<TConjunto> conjuntos;
    // The suffix picks the column group, so conjuntos[0] holds _C1; the vector index plus one
    // becomes the class.
    for (const char *sufixo : {"_C1", "_C2", "_C3"}) {
        const auto campo = [&](const char *nome) {
            return sdsAux->FieldByName(QLatin1String(nome) + QLatin1String(sufixo));
        };
        conjuntos.push_back({campo("NRO_VEICULO")->AsInteger(), campo("PERIODO_AQUISICAO")->AsInteger(),
                             campo("CONDICAO")->AsInteger(), campo("MARCA")->AsString(), campo("MODELO")->AsString(),
                             campo("LOCAL_COMPRA")->AsString(), campo("TIPO_VEICULO")->AsString(),
                             campo("REVISAO")->AsString().trimmed()});
    }

    {
        // Scoped so the credit module and its own dataset are destroyed before classification goes
        // on; Status 1 makes its overdue checks run even without a term payment.
        TdmIntegracaoVornDMSGeral credito;
        if (credito.VerificaCreditoClienteA(Conexao, Empresa, Revenda, 0, 0, 0, Cliente, 1, QString(),
                                            DataProcessamento, BancoDados, QString()) > 0)
            return 0;
    }

    int classe = 0;
    // Sets are tried in rank order and the loop stops at the first match: C1 failing and C2
    // passing gives class 2 without C3 being tested.
    for (int i = 0; i < 3 && classe == 0; ++i) {
        const TConjunto &c = conjuntos[static_cast<size_t>(i)];
        // A set with no vehicle count and no revisions flag is treated as not configured and
        // skipped.
        if (c.nroVeiculos <= 0 && c.revisao != QLatin1String("S"))
            continue;
        if (TestaParametroClassificacao(Conexao, Empresa, Cliente, c.nroVeiculos, c.aquisicao, c.condicao, c.marca,
                                        c.modelo, c.local, c.tipoVeiculo, BancoDados, DataProcessamento))
            classe = i + 1;
    }

    // The class is written as its digit with the processing day, time dropped; no match resets the
    // customer to 'N' and clears the date.
    if (classe > 0)
        ExecutaComando(*sdsAux, {QStringLiteral("update FAT_CLIENTE set TIPOCLI = ?, DTA_INCLUSAO_ESPECIAL = ? where "
                                                "CLIENTE = ?"),
                                 {QString::number(classe), DateOf(DataHoraDeTexto(DataProcessamento)), Cliente}});
    else
        ExecutaComando(*sdsAux, {QStringLiteral("update FAT_CLIENTE set TIPOCLI = 'N', DTA_INCLUSAO_ESPECIAL = null "
                                                "where CLIENTE = ?"),
                                 {Cliente}});
    return classe;
}

bool TdmIntegracaoVornDMSFuncoesGerais::TestaParametroClassificacao(
    TSQLConnection *Conexao, int Empresa, int Cliente, int NroVeiculos, int Aquisicao, int Condicao,
    const QString &Marca, const QString &Modelo, const QString &Local, const QString &NovoUsado,
    const QString &BancoDados, const QString &DataProcessamento)
{
    // Relies on the hook and sPbBanco that ClassificaCliente left on sdsAux; it binds neither
    // itself.
    sdsAux->SetSQLConnection(Conexao);
    const TDateTime processamento = DataHoraDeTexto(DataProcessamento);

    TComandoSQL filtro;
    // Pieces are appended in query order, keeping placeholders and bound values aligned; an empty
    // brand or model list adds nothing.
    filtro << Em(QStringLiteral("FA.MARCA"), ValoresLista(Marca)) << Em(QStringLiteral("MO.MODELO"), ValoresLista(Modelo));
    const TComandoSQL locais = MontaCondicaoLista(Local, QStringLiteral("FS.EMPRESA"), QStringLiteral("FS.REVENDA"));
    if (!locais.texto.isEmpty())
        filtro << QStringLiteral(" and (") << locais << QStringLiteral(")");
    // Only the first letter counts, and only N or U filter; any other value keeps new and used
    // alike. It is inlined because it can only be one of those two letters.
    const QString tipo = NovoUsado.left(1);
    if (tipo == QLatin1String("N") || tipo == QLatin1String("U"))
        filtro << QStringLiteral(" and VE.NOVO_USADO = '%1'").arg(tipo);
    // Aquisicao is a period taken back from the processing date through SomaMes; 0 or less drops
    // the period filter.
    if (Aquisicao > 0) {
        filtro.texto += QStringLiteral(" and FS.DTA_VENDA >= ?");
        filtro.valores << DateOf(SomaMes(processamento, -Aquisicao));
    }

    // Cliente is bound first, matching FP.CLIENTE = ? in kVeiculosCliente, and the same filter
    // follows both the count and the list, so both see the same vehicles.
    TComandoSQL contagem{QStringLiteral("select count(FP.CHASSI) NRO_VEICULOS") + kVeiculosCliente, {Cliente}};
    AbreComando(*sdsAux, contagem << filtro);
    // NroVeiculos of 0 or less always passes the count.
    const bool veiculos = sdsAux->Fields(0)->AsInteger() >= NroVeiculos;

    bool revisoes = false;
    // Revisions are looked at only when the count passes; otherwise revisoes stays false.
    if (veiculos) {
        TComandoSQL lista{QStringLiteral("select FP.CHASSI") + kVeiculosCliente, {Cliente}};
        AbreComando(*sdsAux, lista << filtro);
        QStringList chassis;
        // Chassis are gathered first; BuscaNroRevisoes then runs its queries on
        // sdsAuxClassificacao, leaving sdsAux alone.
        for (sdsAux->First(); !sdsAux->Eof(); sdsAux->Next())
            chassis << sdsAux->Fields(0)->AsString();
        // Starts true, so a customer with no matching vehicle passes the revisions; a single
        // chassis whose realised count differs from its due count fails them all.
        revisoes = true;
        for (const QString &chassi : chassis) {
            int devidas = 0;
            if (BuscaNroRevisoes(Conexao, chassi, BancoDados, Empresa, DataProcessamento, devidas) != devidas) {
                revisoes = false;
                break;
            }
        }
    }
    if (Condicao == 1)
        return veiculos && revisoes;
    if (Condicao == 2)
        return veiculos || revisoes;
    return false;
}

int TdmIntegracaoVornDMSFuncoesGerais::BuscaNroRevisoes(TSQLConnection *Conexao, const QString &Chassi,
                                                        const QString &BancoDados, int Empresa,
                                                        const QString &DataProcessamento, int &TotalRevisoes)
{
    (void)Empresa; // the cycle match follows the vehicle's own company
    TotalRevisoes = 0;
    // Set here too, since this method opens its own dataset through the hook.
    sPbBanco = BancoDados;
    sdsAuxClassificacao->Close();
    LigaAbertura(*sdsAuxClassificacao);
    sdsAuxClassificacao->SetSQLConnection(Conexao);
    const TDateTime processamento = DataHoraDeTexto(DataProcessamento);

    TSQLDataSet &ficha = AbreComando(*sdsAuxClassificacao,
                                     {QStringLiteral("select KM_ATUAL, DTA_ATUALIZACAO_KM, KM_MEDIA, "
                                                     "coalesce(DTA_PRIMEIRA_VENDA,DTA_VENDA) DTA_PRIMEIRA_VENDA from "
                                                     "OFI_FICHA_SEGUIMENTO where CHASSI = ?"),
                                      {Chassi}});
    // qint64 so kmMedia times idade is computed without int overflow before it is bound below.
    qint64 kmMedia = 0;
    // Without a follow-up row or a first sale date, kmMedia and idade stay 0, and only items with
    // KM or QTD_MESES of 0 or less count as due.
    int idade = 0;
    if (!ficha.IsEmpty()) {
        kmMedia = ficha.FieldByName(QStringLiteral("KM_MEDIA"))->AsInteger();
        TField *venda = ficha.FieldByName(QStringLiteral("DTA_PRIMEIRA_VENDA"));
        if (!venda->IsNull())
            idade = static_cast<int>(std::trunc((processamento - ToDateTime(venda->AsDateTime())) / 30.4375));
    }

    const TCicloManutencaoSQL sql(BancoDados);
    // Due revisions are items of the chassis within kmMedia × idade kilometres or within idade
    // months: with kmMedia 1000 and idade 13, items up to 13000 km or 13 months. DeItens gives the
    // from and where text that these and-conditions extend.
    AbreComando(*sdsAuxClassificacao,
                {QStringLiteral("select count(*) NRO_SERVICOS") + sql.DeItens() +
                     QStringLiteral(" and FICHA.CHASSI = ? and ((ITENS.KM <= ?) or (ITENS.QTD_MESES <= ?))"),
                 {Chassi, kmMedia * idade, idade}});
    TotalRevisoes = sdsAuxClassificacao->Fields(0)->AsInteger();

    // Realised revisions are items whose revision type matches a CAC_CONTATO of the chassis and
    // whose labour code is among that contact's service lines with SITUACAO 'N', counted with
    // count(*).
    AbreComando(*sdsAuxClassificacao,
                {QStringLiteral("select count(*) NRO_SERVICOS") + sql.DeItens(QStringLiteral(", CAC_CONTATO CC")) +
                     QStringLiteral(" and FICHA.CHASSI = ? and CC.CHASSI = FICHA.CHASSI and ITENS.TIPO_REVISAO_SERVICO "
                                    "= CC.TIPO_REVISAO_SERVICO and ITENS.MAODEOBRA in (select OSS.MAODEOBRA from "
                                    "OFI_SERVICO_OS OFO, OFI_SERVICO OSS where OFO.EMPRESA = CC.EMPRESA and OFO.REVENDA "
                                    "= CC.REVENDA and OFO.CONTATO = CC.CONTATO and OSS.EMPRESA = OFO.EMPRESA and "
                                    "OSS.SERVICO = OFO.SERVICO and OFO.SITUACAO = 'N')"),
                 {Chassi}});
    return sdsAuxClassificacao->Fields(0)->AsInteger();
}

} // namespace ombrexa
