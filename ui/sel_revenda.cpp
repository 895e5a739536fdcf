/*
 * Offers the company's branches for multiple choice and turns the choice, or the edit's text, into
 * integer branch keys. SelecionaRevendas configures a TSelRegistro over GER_REVENDA, marks the
 * keys parsed from the current text and, on OK, fills both the display text and the key list.
 * RevendasDoTexto parses the text alone, with no dialog. Both fall back to the current branch when
 * nothing is chosen.
 */
#include "ui/sel_revenda.h"

#include "ui/sel_registro.h"

namespace ombrexa {

bool RevendasDoTexto(const QString &texto, int revendaAtual, QList<qint64> &revendas)
{
    // Parsed into a local list, so a failed parse leaves the caller's list untouched.
    QList<qint64> lidas;
    if (!TSelRegistro::TextoParaChavesInteiras(texto, lidas))
        return false;
    if (lidas.isEmpty())
        lidas << revendaAtual;
    revendas = lidas;
    return true;
}

bool SelecionaRevendas(TSQLConnection *conexao, int empresa, int revendaAtual, const QString &textoAtual,
                       TSelecaoRevendas &resultado)
{
    TSelRegistro sel;
    sel.SetConnection(conexao);
    sel.SetCampoChave(QStringLiteral("Revenda"));
    sel.SetCaption(QStringLiteral("Seleção de Revenda"));
    sel.SetChaveTipoString(false);
    sel.SetSeparadorRegistros(QStringLiteral(","));
    sel.Columns().Clear();
    sel.Columns().Add(QStringLiteral("Revenda"), 3);
    sel.Columns().Add(QStringLiteral("Nome"), 40);
    sel.Columns().Add(QStringLiteral("CNPJ"), 15);
    sel.Columns().Add(QStringLiteral("UF"), 2);
    // The company is an integer of the session; the statement carries no outside text.
    sel.SetCommandText(QStringLiteral("Select REVENDA, NOME_FANTASIA, CNPJ, UF from GER_REVENDA where EMPRESA = ") +
                       QString::number(empresa) + QStringLiteral(" order by NOME_FANTASIA "));
    sel.SetMultiplaEscolha(true);
    // Only integers reach the preselection; a text that holds anything else marks nothing.
    QList<qint64> marcadas;
    if (TSelRegistro::TextoParaChavesInteiras(textoAtual, marcadas))
        sel.SetSelecionadosInteiros(marcadas);
    if (!sel.Execute(true))
        return false;
    resultado.revendas = sel.ChavesInteiras();
    // When nothing is marked and revendaAtual is 5, the keys become [5] and, below, the text
    // becomes "5".
    if (resultado.revendas.isEmpty())
        resultado.revendas << revendaAtual;
    resultado.texto = sel.Selecionados().isEmpty() ? QString::number(revendaAtual) : sel.Selecionados();
    return true;
}

} // namespace ombrexa
