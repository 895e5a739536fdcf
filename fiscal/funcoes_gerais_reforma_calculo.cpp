// The tax-calculation call of the business client module and its daily log.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "fiscal/movimento_impostos_metodos.h"
#include "fiscal/reforma_tributaria.h"
#include "fiscal/regras_funcoes_gerais.h"
#include "util/filtros_sql.h"
#include "util/mensagens.h"

#include <QDate>
#include <QDir>

namespace ombrexa {

// Collects the Valor of each entry, in order, to bind the "?" placeholders.
QVariantList TComandoSql::Parametros() const
{
    QVariantList r;
    for (const TValorSql &v : Valores)
        r << v.Valor;
    return r;
}

// Replaces each "?" in order with the next Literal, including a "?" inside a quoted string. Any
// "?" beyond the count of Valores stays as it is. Example: "b = ?" with ValorInteiro(5) becomes "b
// = 5".
QString TComandoSql::Texto() const
{
    QString texto;
    texto.reserve(Sql.size() + Valores.size() * 8);
    qsizetype proximo = 0;
    for (const QChar c : Sql) {
        if (c == QLatin1Char('?') && proximo < Valores.size())
            texto += Valores[proximo++].Literal;
        else
            texto += c;
    }
    return texto;
}

TValorSql ValorTexto(const QString &texto)
{
    return {texto, LiteralSQL(texto)};
}

TValorSql ValorInteiro(qint64 valor)
{
    return {valor, QString::number(valor)};
}

TValorSql ValorDecimal(double valor, int casas)
{
    const QString literal = QString::number(valor, 'f', casas);
    // The bound value is parsed back from the formatted literal so both forms agree: 3.14159 with
    // 2 places binds 3.14 and prints "3.14".
    return {literal.toDouble(), literal};
}

TValorSql ValorNulo()
{
    // Binds a null QVariant and prints the SQL word null.
    return {QVariant(), QStringLiteral("null")};
}

QString TRegrasFuncoesGerais::RetornaFileLogImpostos(TdmFuncoesGerais &dm)
{
    TAplicacao *apl = dm.AplicacaoDoModulo();
    // Without dmGeral the folder is empty, and the result is a bare file name relative to the
    // working directory. The date in the name gives one log file per day.
    QString pasta = dmGeral ? dmGeral->BuscaDirArquivo(apl->Empresa(), apl->Revenda()) : QString();
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(pasta).filePath(QStringLiteral("LogMovImposto-") +
                                QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt"));
}

// A failed call returns at once with no dialog. An empty answer, or exactly the 3800 plus 3801
// message, shows an error dialog and clears Texto. For an empty answer the dialog shows only
// MensagemErro3801.
TRespostaCalculoImpostos ChamaCalculoImpostos(TdmFuncoesGerais &dm, const TRequest_RetornaMovimentoImpostos &req)
{
    const QString arquivoLog = dm.RetornaFileLogImpostos();
    TMovimentoImpostosMetodos metodos;
    TRespostaCalculoImpostos r;
    r.Texto = metodos.BuscaMovimentoImpostos(TJsonObjectHelper::ToJson(req)->AsJSon(false), arquivoLog);
    r.FalhaDeChamada = metodos.FalhaDeChamada();
    r.MensagemFalha = metodos.MensagemFalha();
    if (r.FalhaDeChamada)
        return r;
    if (r.Texto.isEmpty() || r.Texto == MensagemErro3800() + MensagemErro3801(arquivoLog)) {
        MensagemDlg(r.Texto + MensagemErro3801(arquivoLog), TMsgDlgType::mtError, mbOK);
        r.Texto.clear();
    }
    return r;
}

TRequest_RetornaMovimentoImpostos MontaRequisicaoImpostos(
    int PEmpresa, int PRevenda, const QString &PTipoTransacao, const QString &POrigemDaTabelaImpostos,
    const QString &PRealizaGravacao, int PContato, int PCodigoCliente, const QString &PVeiculoServico,
    int PItemEstoque, int POrdemDoItem, const QString &PNCM, double PBaseCalculo, int PPropostaVeiculo,
    int PNegociacaoVeiculo, int PNroOs, int PNroLancamento, int PNroSolicitacao, int PNroLancamentoSol,
    double PNBSServico, double dPQuantidade, const QString &sPfUf, const QString &sPfMunicipio,
    int iPfCategoriaCliente)
{
    TRequest_RetornaMovimentoImpostos req;
    req.Empresa = PEmpresa;
    req.Revenda = PRevenda;
    req.OrigemDaTabelaImpostos = POrigemDaTabelaImpostos;
    req.RealizaGravacao = PRealizaGravacao;
    req.Contato = PContato;
    // The movement date is today at midnight, not the moment of the call.
    req.DataMovimentacao = TextoDataHoraJson(QDateTime(QDate::currentDate(), QTime(0, 0)));
    req.CodigoCliente = PCodigoCliente;
    req.UFCliente = sPfUf;
    req.CodMunicipioCliente = sPfMunicipio;
    req.CategoriaCliente = iPfCategoriaCliente;
    req.VeiculoServico = PVeiculoServico;
    req.NCM = PNCM;
    req.ItemEstoque = PItemEstoque;
    req.BaseCalculo = PBaseCalculo;
    req.TipoTransacao = PTipoTransacao;
    req.PropostaVeiculo = PPropostaVeiculo;
    req.NegociacaoVeiculo = PNegociacaoVeiculo;
    req.OrdemItem = POrdemDoItem;
    req.NroOs = PNroOs;
    req.NroLancamento = PNroLancamento;
    req.NroSolicitacao = PNroSolicitacao;
    req.NroLancamentoSol = PNroLancamentoSol;
    req.NBSServico = PNBSServico;
    req.Quantidade = dPQuantidade;
    return req;
}

QString TRegrasFuncoesGerais::ChamaAPICalculoMovimentoImpostos(
    TdmFuncoesGerais &dm, int PEmpresa, int PRevenda, const QString &PTipoTransacao,
    const QString &POrigemDaTabelaImpostos, const QString &PRealizaGravacao, int PContato, int PCodigoCliente,
    const QString &PVeiculoServico, int PItemEstoque, int POrdemDoItem, const QString &PNCM, double PBaseCalculo,
    int PPropostaVeiculo, int PNegociacaoVeiculo, int PNroOs, int PNroLancamento, int PNroSolicitacao,
    int PNroLancamentoSol, double PNBSServico, double dPQuantidade, const QString &sPfUf,
    const QString &sPfMunicipio, int iPfCategoriaCliente)
{
    // Only Texto reaches the caller. FalhaDeChamada and MensagemFalha are dropped here.
    return ChamaCalculoImpostos(dm, MontaRequisicaoImpostos(
                                        PEmpresa, PRevenda, PTipoTransacao, POrigemDaTabelaImpostos, PRealizaGravacao,
                                        PContato, PCodigoCliente, PVeiculoServico, PItemEstoque, POrdemDoItem, PNCM,
                                        PBaseCalculo, PPropostaVeiculo, PNegociacaoVeiculo, PNroOs, PNroLancamento,
                                        PNroSolicitacao, PNroLancamentoSol, PNBSServico, dPQuantidade, sPfUf,
                                        sPfMunicipio, iPfCategoriaCliente))
        .Texto;
}

// Modalities "F" and "J" always qualify. "E" qualifies only with credit/debit types "01", "05" or
// "07", and "B" only with "05". Every other modality returns false.
bool TRegrasFuncoesGerais::EntraComValoresRTCNaRetaguarda(TdmFuncoesGerais & /*dm*/, const QString &pModalidade,
                                                          const QString &pTipoNfCredDeb)
{
    if (pModalidade == QLatin1String("F") || pModalidade == QLatin1String("J"))
        return true;
    if (pModalidade == QLatin1String("E"))
        return pTipoNfCredDeb == QLatin1String("01") || pTipoNfCredDeb == QLatin1String("05") ||
               pTipoNfCredDeb == QLatin1String("07");
    return pModalidade == QLatin1String("B") && pTipoNfCredDeb == QLatin1String("05");
}

} // namespace ombrexa
