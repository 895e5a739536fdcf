#pragma once

// Pieces shared by the tax-reform operations of the business client module (not operations themselves).

#include "fiscal/movimento_impostos_classes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace ombrexa {

class TdmFuncoesGerais;

// One bound value of a statement and the literal it stands for in the statement's readable text.
struct TValorSql {
    QVariant Valor;
    QString Literal;
};

// A statement with "?" placeholders and their values in order.
struct TComandoSql {
    QString Sql;
    QList<TValorSql> Valores;

    QVariantList Parametros() const;
    // The statement with every placeholder replaced by its value's literal (for logs and callers' reports).
    QString Texto() const;
};

TValorSql ValorTexto(const QString &texto);
TValorSql ValorInteiro(qint64 valor);
// Rounded to the decimals the column keeps; the literal shows exactly those decimals.
TValorSql ValorDecimal(double valor, int casas);
TValorSql ValorNulo();

// The outcome of one tax-calculation call: the reply text (empty when unusable) and, when the route could not be
// reached, the text that was shown.
struct TRespostaCalculoImpostos {
    QString Texto;
    bool FalhaDeChamada = false;
    QString MensagemFalha;
};
// The request of one line, DataMovimentacao being today.
TRequest_RetornaMovimentoImpostos MontaRequisicaoImpostos(
    int PEmpresa, int PRevenda, const QString &PTipoTransacao, const QString &POrigemDaTabelaImpostos,
    const QString &PRealizaGravacao, int PContato, int PCodigoCliente, const QString &PVeiculoServico,
    int PItemEstoque, int POrdemDoItem, const QString &PNCM, double PBaseCalculo, int PPropostaVeiculo,
    int PNegociacaoVeiculo, int PNroOs, int PNroLancamento, int PNroSolicitacao, int PNroLancamentoSol,
    double PNBSServico, double dPQuantidade, const QString &sPfUf, const QString &sPfMunicipio,
    int iPfCategoriaCliente);
TRespostaCalculoImpostos ChamaCalculoImpostos(TdmFuncoesGerais &dm, const TRequest_RetornaMovimentoImpostos &req);

// The lines of one kind ("P", "L", "S", "V") of an invoice with what the reform rows need; an empty statement for
// any other kind.
TComandoSql ComandoItensDaNF(int numeroNota, const QString &serie, const QString &tipoTransacao,
                             const QString &tipoItem, int contador, int empresa, int revenda);

// The single-choice record dialog of the forms layer (SELECT, key field, preselected keys, key index, column
// titles "Title|width;...", window title with "NOTMULT" for a single choice); the forms layer installs it. Without
// one nothing can be chosen.
using TSelecionaRegistrosFiscal = std::function<bool(const QString &sql, const QString &chaves, QStringList &selecao,
                                                     int indiceChave, const QString &titulos, const QString &janela)>;
void DefineSelecionaRegistrosFiscal(TSelecionaRegistrosFiscal selecao);

} // namespace ombrexa
