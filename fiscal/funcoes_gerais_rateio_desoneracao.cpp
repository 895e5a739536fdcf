// Additional-value apportionment, ICMS relief reasons and the parts-origin policy of the business client module.

#include "data/dm_funcoes_gerais.h"
#include "fiscal/consultas_fiscais.h"
#include "fiscal/regras_funcoes_gerais.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/numeros.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace ombrexa {

using namespace fiscal;

namespace {

// Shorthand for Arredonda(-2, v), applied to every line value and every share below.
double R(double v)
{
    return Arredonda(-2, v);
}

double Campo(TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome))->AsFloat();
}

// The order matters: valores, somas and restos are indexed by position in this array.
const std::array<const char *, 4> kColunasRateio{"VAL_FRETE", "VAL_SEGURO", "VAL_EMBALAGEM",
                                                 "VAL_ENCARGOS_FINANCEIROS"};

struct MotivoDesoneracao {
    int codigo;
    const char *descricao;
};
// DescricaoMotivosDesoneracao matches these codes against list entries. Code 90 lies outside the 1
// to 12 range that MotivosDesoneracaoAceitos scans, so it can only be described, never offered.
const MotivoDesoneracao kMotivos[] = {
    {1, "1=Táxi"},
    {3, "3=Produtor Agropecuário"},
    {4, "4=Frotista/Locadora"},
    {5, "5=Diplomático/Consular"},
    {6, "6=Utilitários e Motocicletas da Amazônia Ocidental e Áreas de Livre Comércio (Resolução 714/88 e 790/94 - "
        "CONTRAN e suas alterações)"},
    {7, "7=SUFRAMA"},
    {8, "8=Venda a Órgão Público"},
    {9, "9=Outros"},
    {10, "10=Deficiente Condutor (Convênio ICMS 38/12)"},
    {11, "11=Deficiente Não Condutor (Convênio ICMS 38/12)"},
    {12, "12=Órgão de fomento e desenvolvimento agropecuário"},
    {90, "90-Solicitado Pelo Fisco"},
};

struct AceitosPorCST {
    const char *cst;
    QList<int> motivos;
};
// Lists the reason codes each CST accepts. When several CSTs are given together, only the codes
// common to all of them are accepted.
const AceitosPorCST kAceitos[] = {
    {"20", {3, 9, 12}},
    {"30", {6, 7, 9}},
    {"40", {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {"70", {3, 9, 12}},
};

} // namespace

// Spreads the FAT_DADO_ADICIONAL values over the rows of ds in proportion to each row's value. It
// then adds the rounding remainders to one row per value. Rows are edited and posted in place.
void TRegrasFuncoesGerais::RateioDadosAdicionais(TdmFuncoesGerais & /*dm*/, TDataSet &ds, int PContato,
                                                 const QString &POrigem, const QString &PEmpresa,
                                                 const QString &PRevenda, double PTotalPecas,
                                                 const QString &QuantidadeQTde)
{
    try {
        // In mode "QL" the total is rebuilt from the rows using QUANTIDADE. Any other mode trusts
        // PTotalPecas.
        const bool ql = QuantidadeQTde == QLatin1String("QL");
        double total = PTotalPecas;
        if (ql) {
            total = 0;
            for (ds.First(); !ds.Eof(); ds.Next())
                total += R(Campo(ds, "QUANTIDADE") * Campo(ds, "VAL_UNITARIO") - Campo(ds, "VAL_DESCONTO"));
        }
        auto dados = Consulta(QStringLiteral("select VAL_FRETE, VAL_SEGURO, VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM "
                                             "from FAT_DADO_ADICIONAL where EMPRESA = ? and REVENDA = ? and CONTATO = ? "
                                             "and ORIGEM = ?"),
                              {PEmpresa, PRevenda, PContato, POrigem});
        // Example for QL: rows totalling 400 out of a PTotalPecas of 1000, with freight 50, leave
        // 20 of freight to spread.
        std::array<double, 4> valores{};
        for (size_t i = 0; i < kColunasRateio.size(); ++i)
            valores[i] = Numero(*dados, kColunasRateio[i]);
        // Only the lines present share in the values when they are part of a larger sale.
        if (ql && std::fabs(total) > 0.001 && total < PTotalPecas)
            for (double &v : valores)
                if (v > 0)
                    v = R(v * (total * 100 / PTotalPecas / 100));
        // A total within 0.001 of zero ends the function before any row is edited, which also
        // avoids dividing by it below.
        if (std::fabs(total) <= 0.001)
            return;
        std::array<double, 4> somas{};
        // Origins that contain "L" value each row as VAL_TOTAL_NOTA_ITEM minus the discount. Other
        // origins use quantity times unit price minus the discount, reading QUANTIDADE for modes
        // that start with "Q" and QTDE otherwise.
        const bool porLinhaDaNota = POrigem.contains(QLatin1Char('L'));
        const char *quantidade = QuantidadeQTde.startsWith(QLatin1Char('Q')) ? "QUANTIDADE" : "QTDE";
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const double linha =
                porLinhaDaNota ? R(Campo(ds, "VAL_TOTAL_NOTA_ITEM") - Campo(ds, "VAL_DESCONTO"))
                               : R(Campo(ds, quantidade) * Campo(ds, "VAL_UNITARIO") - Campo(ds, "VAL_DESCONTO"));
            ds.Edit();
            for (size_t i = 0; i < kColunasRateio.size(); ++i) {
                // Each share is rounded on its own. Example: three rows of 100 with freight 10 get
                // 3.33 each, which sums to 9.99.
                const double parte = R(linha * 100 / total / 100 * valores[i]);
                ds.FieldByName(QString::fromLatin1(kColunasRateio[i]))->SetAsFloat(parte);
                somas[i] += parte;
            }
            ds.Post();
        }
        std::array<double, 4> restos{};
        bool algumResto = false;
        for (size_t i = 0; i < restos.size(); ++i)
            if (std::fabs(somas[i] - valores[i]) > 0.005) {
                restos[i] = valores[i] - somas[i];
                algumResto = true;
            }
        if (!algumResto)
            return;
        // Each remainder goes once, to the first line that already holds a share of that value.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            bool mudou = false;
            for (size_t i = 0; i < restos.size(); ++i) {
                TField *campo = ds.FieldByName(QString::fromLatin1(kColunasRateio[i]));
                // Rows with a zero share of a value are skipped, so the remainder lands on the
                // first row holding a share: the first row's 3.33 becomes 3.34. If no row holds a
                // share, the remainder is not placed.
                if (restos[i] == 0 || campo->AsFloat() == 0)
                    continue;
                if (!mudou)
                    ds.Edit();
                campo->SetAsFloat(R(campo->AsFloat() + restos[i]));
                restos[i] = 0;
                mudou = true;
            }
            if (mudou)
                ds.Post();
        }
    } catch (const Exception &e) {
        // Any Exception is shown as an error dialog and not rethrown. The caller cannot tell that
        // the spread failed, and rows already posted stay changed.
        Dialogos().Mensagem(QString(), QStringLiteral("Erro ao realizar o rateio dos dados adicionais - ") + e.Message(),
                            TMsgDlgType::mtError, mbOK, mbOK);
    }
}

// Returns true after a warning when pCampo contains pCaracter as a whole substring.
bool TRegrasFuncoesGerais::ProcuraStringEmString(TdmFuncoesGerais & /*dm*/, const QString &pCampo,
                                                 const QString &pCaracter)
{
    if (!pCampo.contains(pCaracter))
        return false;
    Dialogos().Mensagem(QString(), QStringLiteral("Campo não pode conter o(s) caracter(es) [%1].").arg(pCaracter),
                        TMsgDlgType::mtWarning, mbOK, mbOK);
    return true;
}

QString TRegrasFuncoesGerais::MotivosDesoneracaoAceitos(TdmFuncoesGerais & /*dm*/, const QString &sPCST)
{
    QList<const AceitosPorCST *> presentes;
    for (const AceitosPorCST &a : kAceitos) {
        const QString dois = QString::fromLatin1(a.cst);
        // A CST counts when its two digits, or those digits after a "0", appear anywhere in sPCST.
        if (sPCST.contains(dois) || sPCST.contains(QLatin1Char('0') + dois))
            presentes << &a;
    }
    if (presentes.isEmpty())
        return QString();
    QString lista;
    // Only codes 1 to 12 are tested, and a code passes only if every matched CST accepts it.
    // Example: CSTs 20 and 40 give ",3,9,".
    for (int codigo = 1; codigo <= 12; ++codigo) {
        bool aceito = true;
        for (const AceitosPorCST *a : presentes)
            aceito = aceito && a->motivos.contains(codigo);
        if (aceito)
            lista += QString::number(codigo) + QLatin1Char(',');
    }
    // The surrounding commas let callers search for ",n,". An empty intersection returns an empty
    // string, the same as when no known CST is present.
    return lista.isEmpty() ? QString() : QLatin1Char(',') + lista;
}

QString TRegrasFuncoesGerais::DescricaoMotivosDesoneracao(TdmFuncoesGerais & /*dm*/, const QString &sPLista)
{
    QStringList descricoes;
    // Each comma-separated part is trimmed, and its description is kept once, in input order.
    // Unknown codes are dropped, and the results are joined with carriage returns.
    for (const QString &parte : sPLista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (const MotivoDesoneracao &m : kMotivos) {
            const QString descricao = QString::fromUtf8(m.descricao);
            if (QString::number(m.codigo) == parte.trimmed() && !descricoes.contains(descricao))
                descricoes << descricao;
        }
    }
    return descricoes.join(QLatin1Char('\r'));
}

bool TRegrasFuncoesGerais::VerificaMotivoDesoneracaoPorCST(TdmFuncoesGerais &dm, const QString &sPCST,
                                                           const QString &sPMotivoDesoneracao, QString &sPErro)
{
    sPErro.clear();
    const QString aceitos = MotivosDesoneracaoAceitos(dm, sPCST);
    // An empty accepted list passes any reason. Wrapping the reason in commas keeps "1" from
    // matching inside ",11,".
    if (aceitos.isEmpty() || aceitos.contains(QLatin1Char(',') + sPMotivoDesoneracao + QLatin1Char(',')))
        return true;
    sPErro = QStringLiteral("Motivo da Desoneração informada \"") +
             DescricaoMotivosDesoneracao(dm, sPMotivoDesoneracao) + QStringLiteral("\" Incorreta.\r\r") +
             QStringLiteral("Informe os seguintes motivos aceitos para esta(s) CST(s) \"") + sPCST +
             QStringLiteral("\":\r") + DescricaoMotivosDesoneracao(dm, aceitos);
    return false;
}

bool TRegrasFuncoesGerais::CalculaPercentualOrigemPeca(TdmFuncoesGerais & /*dm*/, int pEmpresa, int pRevenda,
                                                       double &percentual, const QString &origem)
{
    percentual = 0;
    // A failing query raises before anything is read from it.
    auto cds = Consulta(QStringLiteral("SELECT UTILIZA_POLITICA_ORIGEM_PC_IT,\r       PER_ORIGEM_NACIONAL_PC_IT,\r"
                                       "       PER_ORIGEM_IMPORTADO_PC_IT\rFROM   PEC_PARAMETRO\rWHERE  EMPRESA = ?\r"
                                       "AND    REVENDA = ?"),
                        {pEmpresa, pRevenda});
    if (Texto(*cds, "UTILIZA_POLITICA_ORIGEM_PC_IT") != QLatin1String("S"))
        return false;
    // Origin "I" reads the imported percentage; any other origin reads the national one.
    percentual = Numero(*cds, origem == QLatin1String("I") ? "PER_ORIGEM_IMPORTADO_PC_IT" : "PER_ORIGEM_NACIONAL_PC_IT");
    return true;
}

} // namespace ombrexa
