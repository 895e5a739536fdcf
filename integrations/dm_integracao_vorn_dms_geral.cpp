/*
 * Decides a customer's credit code for a sale or service. VerificaCreditoClienteA stores the bank
 * and branch that the opening hook reads, binds that hook and the connection to sdsAux, packs its
 * arguments into a Contexto and runs Regras. Regras issues every query through sdsAux, so it reads
 * each result before the next Abre. It returns 0 when cleared or approved, 10 to 13 from the block
 * column, 1 or 2 from the credit situation, 3 over the limit, 4 for overdue days, 8 for titles in
 * status CD and 9 for a long-inactive customer; later rules overwrite earlier codes.
 * TRegrasCreditoIntegracao runs a fresh module per call, and InstalaRegrasCreditoPadrao installs
 * one static instance of it.
 */
#include "integrations/dm_integracao_vorn_dms_geral.h"

#include "data/abertura_sql.h"
#include "data/ponte_dll.h"
#include "integrations/comando_sql.h"
#include "platform/core/datetime.h"
#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/sql_dataset.h"
#include "util/datas.h"
#include "util/numeros.h"

#include <QStringList>
#include <cmath>

namespace ombrexa {

namespace {

// The six key columns that tie a payment or a return to its title.
QString ChaveTitulo(const QString &alias)
{
    // For alias FDE the text reads FTI.EMPRESA = FDE.EMPRESA and so on over six columns, so FTI
    // must be the FIN_TITULO alias in the query.
    return QStringLiteral("FTI.EMPRESA = %1.EMPRESA and FTI.REVENDA = %1.REVENDA and FTI.TITULO = %1.TITULO and "
                          "FTI.DUPLICATA = %1.DUPLICATA and FTI.CLIENTE = %1.CLIENTE and FTI.TIPO = %1.TIPO")
        .arg(alias);
}

// "IN ( 'CT','CH')" of the switched-on codes, or the list of every known type negated when none is on.
QString ListaTipos(const QStringList &codigos)
{
    // No type switched on gives the negated list, so the query then covers titles of types outside
    // those seven; the result follows "TIPO " directly in each query.
    if (codigos.isEmpty())
        return QStringLiteral("NOT IN ('CR', 'CT', 'CH','AD','BC','CX','CP')");
    QStringList citados;
    // For {CT, CH} the text is IN ( 'CT','CH'); the codes are inlined, and they come only from the
    // fixed literals in Regras.
    for (const QString &c : codigos)
        citados << QLatin1Char('\'') + c + QLatin1Char('\'');
    return QStringLiteral("IN ( ") + citados.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool Liga(const TSQLDataSet &ds, const char *campo)
{
    // A flag is on only when its trimmed text is exactly S; any other value is off.
    return ds.FieldByName(QLatin1String(campo))->AsString().trimmed() == QLatin1String("S");
}

// Whole days from an earlier moment to a later one, cut towards zero.
qint64 DiasEntre(TDateTime anterior, TDateTime posterior)
{
    // TDateTime differences are days with a fraction: 10.75 gives 10.
    return static_cast<qint64>(std::trunc(posterior - anterior));
}

// The days of an instalment line, whose amount must convert too although it takes no part in the comparison.
int LeParcela(const QString &linha)
{
    // Only the days are used; the amount after || is still converted, so a line with a missing or
    // unconvertible amount raises instead of being counted.
    const int dias = DiasParcela(linha);
    const int sep = linha.indexOf(QStringLiteral("||"));
    const QString valor = sep < 0 ? QString() : linha.mid(sep + 2).trimmed();
    if (valor.isEmpty())
        throw EConvertError(QStringLiteral("Parcela inválida: '%1' não tem valor.").arg(linha));
    StrParaFloat(valor);
    return dias;
}

} // namespace

// The call's arguments, with the processing date parsed once, handed whole to Regras.
struct TdmIntegracaoVornDMSGeral::Contexto {
    int Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status;
    QString Tipo_Servico_OS;
    TDateTime processamento;
    QString pParcelas;
};

TdmIntegracaoVornDMSGeral::TdmIntegracaoVornDMSGeral(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmIntegracaoVornDMSGeral"));
    CriaAuxiliar(this, sdsAux, dspAux);
}

TdmIntegracaoVornDMSGeral::~TdmIntegracaoVornDMSGeral() = default;

void TdmIntegracaoVornDMSGeral::sdsPadraoBeforeOpen(TSQLDataSet &ds)
{
    // Here the branch given to AplicaAbertura is the caller's Revenda, held in iPbRevenda.
    AplicaAbertura(ds, sPbBanco, iPbRevenda, kAberturaGeralServer);
}

TSQLDataSet &TdmIntegracaoVornDMSGeral::Abre(const QString &sql, const QVariantList &valores)
{
    // Every call reopens the one sdsAux, so a reference kept from an earlier call then shows the
    // new result.
    return AbreComando(*sdsAux, {sql, valores});
}

double TdmIntegracaoVornDMSGeral::Soma(const QString &sql, const QVariantList &valores)
{
    TSQLDataSet &ds = Abre(sql, valores);
    // An empty result reads as 0; counts and sums are compared through this.
    return ds.IsEmpty() ? 0.0 : ds.Fields(0)->AsFloat();
}

int TdmIntegracaoVornDMSGeral::VerificaCreditoClienteA(TSQLConnection *Conexao, int Empresa, int Revenda,
                                                       int Contato, int Contador, int Nro_OS, int Cliente,
                                                       int Status, const QString &Tipo_Servico_OS,
                                                       const QString &DataProcessamento, const QString &BancoDados,
                                                       const QString &pParcelas)
{
    // Both are read by the opening hook at each open, so they are stored before sdsAux is bound or
    // opened.
    sPbBanco = BancoDados;
    iPbRevenda = Revenda;
    sdsAux->Close();
    sdsAux->SetNoMetadata(true);
    sdsAux->BeforeOpen = [this](TDataSet &ds) { sdsPadraoBeforeOpen(static_cast<TSQLDataSet &>(ds)); };
    sdsAux->SetSQLConnection(Conexao);
    const Contexto c{Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status, Tipo_Servico_OS,
                     DataHoraDeTexto(DataProcessamento), pParcelas};
    const int codigo = Regras(c);
    // Closed after the rules so no result set stays open on the caller's connection.
    sdsAux->Close();
    return codigo;
}

int TdmIntegracaoVornDMSGeral::Regras(const Contexto &c)
{
    const QDateTime momento = FromDateTime(c.processamento);

    TSQLDataSet *ds = &Abre(QStringLiteral("select GD.IDENTIFICACAO from OFI_ATENDIMENTO OA join GER_DEPARTAMENTO GD "
                                           "on GD.EMPRESA = OA.EMPRESA and GD.REVENDA = OA.REVENDA and "
                                           "GD.DEPARTAMENTO = OA.DEPARTAMENTO where OA.EMPRESA = ? and "
                                           "OA.REVENDA = ? and OA.CONTATO = ?"),
                            {c.Empresa, c.Revenda, c.Contato});
    // No attendance row, or an identification other than O, leaves oficina false; that picks the
    // other day-limit flag and skips code 9.
    const bool oficina = !ds->IsEmpty() && ds->Fields(0)->AsString().trimmed() == QLatin1String("O");

    // Status 3 first checks the contact's latest approval; an S there returns 0 before any credit
    // rule runs.
    if (c.Status == 3) {
        const QString contatoVenda =
            c.Nro_OS > 0 ? QStringLiteral("(select OS.CONTATO from OFI_ORDEM_SERVICO OS where OS.EMPRESA = ? and "
                                          "OS.REVENDA = ? and OS.NRO_OS = ?)")
                         : QStringLiteral("?");
        // Values follow the placeholders: Empresa, Revenda, then the contact part, then Empresa,
        // Revenda for the max subquery. Nro_OS 7 gives {E, R, E, R, 7, E, R}; no order gives {E,
        // R, Contato, E, R}.
        QVariantList valores{c.Empresa, c.Revenda};
        valores << (c.Nro_OS > 0 ? QVariantList{c.Empresa, c.Revenda, c.Nro_OS} : QVariantList{c.Contato});
        valores << c.Empresa << c.Revenda;
        ds = &Abre(QStringLiteral("select GA.APROVADO from GER_APROVACAO GA where GA.EMPRESA = ? and GA.REVENDA = ? "
                                  "and GA.CONTATO = %1 and GA.APROVACAO = (select max(B.APROVACAO) from "
                                  "GER_APROVACAO B where B.EMPRESA = ? and B.REVENDA = ? and B.CONTATO = "
                                  "GA.CONTATO)")
                       .arg(contatoVenda),
                   valores);
        if (!ds->IsEmpty() && ds->Fields(0)->AsString().trimmed() == QLatin1String("S"))
            return 0;
    }

    ds = &Abre(QStringLiteral("select * from FIN_PARAMETRO where EMPRESA = ? and REVENDA = ?"), {c.Empresa, c.Revenda});
    const bool temParametro = !ds->IsEmpty();
    // grupo may be switched off below when the customer has no group.
    bool grupo = temParametro && Liga(*ds, "UTILIZAR_LIMITE_GRUPO");
    const bool mensal = temParametro && Liga(*ds, "LIMITE_CREDITO_MENSAL");
    QStringList l1, l2;
    // CT goes only into l1, used for titles, payments and returns; CH and CR go into both, with l2
    // serving cheque returns and the overdue and CD checks. With only the card flag on, tipos2
    // becomes the negated list.
    if (temParametro) {
        if (Liga(*ds, "CONS_LIMITECRED_CARTAO"))
            l1 << QStringLiteral("CT");
        if (Liga(*ds, "CONS_LIMITECRED_CHEQUE"))
            l1 << QStringLiteral("CH"), l2 << QStringLiteral("CH");
        if (Liga(*ds, "CONS_LIMITECRED_CTARECEBER"))
            l1 << QStringLiteral("CR"), l2 << QStringLiteral("CR");
    }
    // -1 switches the overdue-days check off; a value is taken only when the column is set and the
    // flag chosen by oficina is on.
    int diasLimite = -1;
    if (temParametro && !ds->FieldByName(QStringLiteral("DIAS_BLOQUEIO_CREDITO"))->IsNull()) {
        const bool vale = oficina ? Liga(*ds, "DIAS_BLOQUEIO_CREDITO_OFICINA") : Liga(*ds, "DIAS_BLOQUEIO_CREDITO_BALCAO");
        if (vale)
            diasLimite = ds->FieldByName(QStringLiteral("DIAS_BLOQUEIO_CREDITO"))->AsInteger();
    }
    const QString tipos1 = ListaTipos(l1);
    const QString tipos2 = ListaTipos(l2);

    int grupoCliente = 0;
    if (grupo) {
        ds = &Abre(QStringLiteral("select GRUPO_CLIENTE from FAT_CLIENTE where CLIENTE = ?"), {c.Cliente});
        grupoCliente = ds->IsEmpty() ? 0 : ds->Fields(0)->AsInteger();
        // A group number of 0, or no customer row, falls back to the customer alone.
        grupo = grupoCliente > 0;
    }
    // The customer filter on a column, with its value to bind.
    const auto filtro = [&](const QString &coluna) {
        // Either form holds exactly one placeholder, so chaveCliente (the group number or the
        // customer) binds to both.
        return grupo ? coluna + QStringLiteral(" in (select CLIENTE from FAT_CLIENTE where GRUPO_CLIENTE = ?)")
                     : coluna + QStringLiteral(" = ?");
    };
    const QVariant chaveCliente = grupo ? grupoCliente : c.Cliente;

    // No row leaves situacao and bloqueio empty and limite 0.
    ds = grupo ? &Abre(QStringLiteral("select SITUACAO_CREDITO, BLOQUEIO_CREDITO, CONCEITO, LIMITE_CREDITO from "
                                      "FAT_GRUPO_CLIENTE where GRUPO_CLIENTE = ?"),
                       {grupoCliente})
               : &Abre(QStringLiteral("select SITUACAO_CREDITO, BLOQUEIO_CREDITO, CONCEITO, LIMITE_CREDITO from "
                                      "FAT_CLIENTE where CLIENTE = ?"),
                       {c.Cliente});
    QString situacao, bloqueio;
    double limite = 0;
    if (!ds->IsEmpty()) {
        situacao = ds->FieldByName(QStringLiteral("SITUACAO_CREDITO"))->AsString().trimmed();
        bloqueio = ds->FieldByName(QStringLiteral("BLOQUEIO_CREDITO"))->AsString().trimmed();
        limite = ds->FieldByName(QStringLiteral("LIMITE_CREDITO"))->AsFloat();
    }

    int codigo = 0;
    // An empty block or 0 skips every rule from 1 to 8, leaving only the check for code 9.
    if (!bloqueio.isEmpty() && bloqueio != QLatin1String("0")) {
        static const QString kBloqueios = QStringLiteral("2345");
        // The first character picks the code: 2 gives 10, 3 gives 11, 5 gives 13; any other, 1
        // included, leaves 0 here.
        const int pos = kBloqueios.indexOf(bloqueio.at(0));
        if (pos >= 0)
            codigo = 10 + pos;

        // A term payment form on the attendance or on the order; because of ||, the order query
        // runs only when the attendance has none.
        const bool prazo =
            Soma(QStringLiteral("select count(*) from OFI_FORMA_PAGAMENTO OFP join FAT_CONDICAO_PAGAMENTO FCP on "
                                "FCP.EMPRESA = OFP.EMPRESA and FCP.CONDICAO = OFP.CONDICAO where OFP.EMPRESA = ? and "
                                "OFP.REVENDA = ? and OFP.CONTATO = ? and OFP.CONTADOR = ? and FCP.TIPO_PAGTO in "
                                "('P', 'F', 'N')"),
                 {c.Empresa, c.Revenda, c.Contato, c.Contador}) > 0 ||
            Soma(QStringLiteral("select count(*) from OFI_FORMA_PAGAMENTO_OS OFP join FAT_CONDICAO_PAGAMENTO FCP on "
                                "FCP.EMPRESA = OFP.EMPRESA and FCP.CONDICAO = OFP.CONDICAO where OFP.EMPRESA = ? and "
                                "OFP.REVENDA = ? and OFP.NRO_OS = ? and OFP.TIPO_SERVICO_OS = ? and FCP.TIPO_PAGTO in "
                                "('P', 'F', 'N')"),
                 {c.Empresa, c.Revenda, c.Nro_OS, c.Tipo_Servico_OS}) > 0;
        // These overwrite the block code: with prazo, situation 0 gives 1, and situation 1 gives 2
        // unless the block is 1.
        if (prazo && situacao == QLatin1String("0"))
            codigo = 1;
        if (prazo && situacao == QLatin1String("1") && bloqueio != QLatin1String("1"))
            codigo = 2;

        if (prazo) {
            // T - (P + D) + C of the titles not of a vehicle sale, within a due-date window when one is given.
            const auto saldo = [&](const QDate &inicio, const QDate &fim) {
                // Without a window only the customer is bound; with one, the two dates follow in
                // the order their placeholders appear in every query below, so one value list
                // serves all four.
                const bool janela = inicio.isValid();
                const QString naJanela = janela ? QStringLiteral(" and FTI.DTA_VENCIMENTO between ? and ?") : QString();
                QVariantList v{chaveCliente};
                if (janela)
                    v << inicio << fim;
                const double t = Soma(QStringLiteral("select sum(FTI.VAL_TITULO) from FIN_TITULO FTI where ") +
                                          filtro(QStringLiteral("FTI.CLIENTE")) +
                                          QStringLiteral(" and FTI.STATUS <> 'CA' and FTI.TIPO ") + tipos1 +
                                          QStringLiteral(" and not ") + CondicaoVendaVeiculo() + naJanela,
                                      v);
                const auto ligado = [&](const QString &tabela, const QString &alias, const QString &coluna,
                                        const QString &tipos) {
                    return Soma(QStringLiteral("select sum(%1.%2) from %3 %1 join FIN_TITULO FTI on ")
                                        .arg(alias, coluna, tabela) +
                                    ChaveTitulo(alias) + QStringLiteral(" where ") + filtro(alias + QStringLiteral(".CLIENTE")) +
                                    QStringLiteral(" and %1.TIPO ").arg(alias) + tipos + QStringLiteral(" and not ") +
                                    CondicaoVendaVeiculo() + naJanela,
                                v);
                };
                // Payments and returns use tipos1 like the titles; cheque returns use tipos2 and
                // are added back.
                const double p = ligado(QStringLiteral("FIN_TITULO_PAGAMENTO"), QStringLiteral("FTP"),
                                        QStringLiteral("VAL_PAGAMENTO"), tipos1);
                const double d = ligado(QStringLiteral("FIN_DEVOLUCAO"), QStringLiteral("FDE"),
                                        QStringLiteral("VAL_DEVOLUCAO"), tipos1);
                const double ch = ligado(QStringLiteral("FIN_DEVOLUCAO_CHEQUE"), QStringLiteral("FDC"),
                                         QStringLiteral("VAL_DEVOLUCAO"), tipos2);
                // Titles 1000, payments 600, returns 100 and cheque returns 50 give 1000 − 700 +
                // 50 = 350.
                return t - (p + d) + ch;
            };
            const QStringList parcelas = LinhasParcelas(c.pParcelas);
            if (mensal && !parcelas.isEmpty()) {
                for (const QString &linha : parcelas) {
                    // Each instalment's month is checked on its own: processing 10/03 plus 30 days
                    // gives 09/04, so titles due 01/04 to 30/04 are summed against limite, and the
                    // first month over it gives 3.
                    const TDateTime referencia = c.processamento + LeParcela(linha);
                    if (saldo(DateOf(PrimeiroDiaTdt(referencia)), DateOf(UltimoDiaTdt(referencia))) > limite) {
                        codigo = 3;
                        break;
                    }
                }
            } else {
                // The sale's own value: the service order's payment forms when there is an order, else the
                // attendance's; never both, so an order is not counted twice.
                const double venda =
                    c.Nro_OS > 0
                        ? Soma(QStringLiteral("select sum(VALOR) from OFI_FORMA_PAGAMENTO_OS where EMPRESA = ? and "
                                              "REVENDA = ? and NRO_OS = ? and TIPO_SERVICO_OS = ? and ORIGEM = 'G'"),
                               {c.Empresa, c.Revenda, c.Nro_OS, c.Tipo_Servico_OS})
                        : Soma(QStringLiteral("select sum(VALOR) from OFI_FORMA_PAGAMENTO where EMPRESA = ? and "
                                              "REVENDA = ? and CONTATO = ? and CONTADOR = ? and ORIGEM = 'P'"),
                               {c.Empresa, c.Revenda, c.Contato, c.Contador});
                // The open balance plus this sale against the limit: 4200 + 1000 > 5000 gives 3.
                if (saldo(QDate(), QDate()) + venda > limite)
                    codigo = 3;
            }
        }

        // Status 1 and 4 always run the overdue checks; 2 and 3 run them only with a term payment.
        if (c.Status == 1 || c.Status == 4 || ((c.Status == 2 || c.Status == 3) && prazo)) {
            ds = &Abre(QStringLiteral("select DTA_VENCIMENTO from FIN_TITULO where ") + filtro(QStringLiteral("CLIENTE")) +
                           QStringLiteral(" and STATUS in ('EM', 'PP', 'CD') and TIPO ") + tipos2 +
                           QStringLiteral(" and DTA_VENCIMENTO < ?"),
                       {chaveCliente, momento});
            // The largest day count decides, and with diasLimite 0 any overdue title gives 4: due
            // 01/03 with processing 16/03 is 15 days, which with a limit of 10 gives 4.
            if (!ds->IsEmpty() && diasLimite >= 0) {
                qint64 maior = 0;
                for (ds->First(); !ds->Eof(); ds->Next())
                    maior = std::max(maior, DiasEntre(ToDateTime(ds->Fields(0)->AsDateTime()), c.processamento));
                if (maior >= diasLimite)
                    codigo = 4;
            }
            // Code 8 is checked only when 4 was not set, so overdue days take precedence over CD
            // titles.
            if (codigo != 4 &&
                Soma(QStringLiteral("select count(*) from FIN_TITULO where ") + filtro(QStringLiteral("CLIENTE")) +
                         QStringLiteral(" and STATUS = 'CD' and TIPO ") + tipos2,
                     {chaveCliente}) > 0)
                codigo = 8;
        }
    }

    ds = &Abre(QStringLiteral("select BLOQUEAR_CLIENTE_SEM_CREDITO, BLOQUEAR_SEM_ORCAMENTO, BLOQUEAR_PF_SEM_PASSAGEM, "
                              "BLOQUEAR_PJ_SEM_PASSAGEM from OFI_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
               {c.Empresa, c.Revenda});
    // Only when oficina holds and either blocking flag is on; this rule runs even when the block
    // column skipped the rest, and it can overwrite any earlier code.
    if (oficina && !ds->IsEmpty() && (Liga(*ds, "BLOQUEAR_CLIENTE_SEM_CREDITO") || Liga(*ds, "BLOQUEAR_SEM_ORCAMENTO"))) {
        const int limitePF = ds->FieldByName(QStringLiteral("BLOQUEAR_PF_SEM_PASSAGEM"))->AsInteger();
        const int limitePJ = ds->FieldByName(QStringLiteral("BLOQUEAR_PJ_SEM_PASSAGEM"))->AsInteger();
        ds = &Abre(QStringLiteral("select FISJUR, DTA_ULTIMO_MOVIMENTO from FAT_CLIENTE where CLIENTE = ?"), {c.Cliente});
        if (!ds->IsEmpty()) {
            const QString fisjur = ds->Fields(0)->AsString().trimmed();
            // A customer never seen reads as day zero (30/12/1899), so an active limit always blocks.
            const TDateTime ultimo = ds->Fields(1)->IsNull() ? 0.0 : ToDateTime(ds->Fields(1)->AsDateTime());
            const qint64 dias = DiasEntre(ultimo, c.processamento);
            // Strictly more days than the limit for the person type; a limit of 0 switches that
            // type's check off. A limit of 180 with 200 days since the last movement gives 9.
            if ((fisjur == QLatin1String("F") && limitePF > 0 && dias > limitePF) ||
                (fisjur == QLatin1String("J") && limitePJ > 0 && dias > limitePJ))
                codigo = 9;
        }
    }
    return codigo;
}

int TRegrasCreditoIntegracao::VerificaCreditoClienteA(TSQLConnection *Conexao, int Empresa, int Revenda,
                                                      int Contato, int Contador, int Nro_OS, int Cliente,
                                                      int Status, const QString &Tipo_Servico_OS,
                                                      const QString &DataProcessamento, const QString &BancoDados,
                                                      const QString &pParcelas)
{
    // A new module per call, so sPbBanco, iPbRevenda and sdsAux never carry over between calls.
    TdmIntegracaoVornDMSGeral dm;
    return dm.VerificaCreditoClienteA(Conexao, Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                      Tipo_Servico_OS, DataProcessamento, BancoDados, pParcelas);
}

void InstalaRegrasCreditoPadrao()
{
    // Static, so the installed pointer stays valid for the program's life; repeated calls install
    // the same object.
    static TRegrasCreditoIntegracao regras;
    InstalaRegrasCredito(&regras);
}

} // namespace ombrexa
