#include "nfe/produto.h"

#include "util/texto.h"

namespace ombrexa {

namespace {

// The two-character CST rule: left-padded with "0", or cut to the first two characters.
QString CSTDuasPosicoes(const QString &valor)
{
    return valor.size() > 2 ? valor.left(2) : valor.rightJustified(2, u'0');
}

} // namespace

void TIcms::SetCST(const QString &valor)
{
    // A CSOSN has three characters and is kept as it came.
    m_CST = valor.size() == 3 ? valor : CSTDuasPosicoes(valor);
}

void TIPI::SetCST(const QString &valor)
{
    m_CST = CSTDuasPosicoes(valor);
}

void TVeiculos::SetxCor(const QString &valor)
{
    m_xCor = RetiraCaracteresEspeciais(valor);
}

void TProduto::SetcProd(const QString &valor)
{
    m_cProd = RetiraCaracteresEspeciais(valor);
}

void TProduto::SetxProd(const QString &valor)
{
    m_xProd = RetiraCaracteresEspeciais(valor);
}

void TProduto::SetNCM(const QString &valor)
{
    m_NCM = valor.size() >= 9 ? valor.left(8) : valor;
}

void TProduto::SetxPed(const QString &valor)
{
    m_xPed = RetiraCaracteresEspeciais(valor);
}

void TProduto::SetinfAdProd(const QString &valor)
{
    m_infAdProd = RetiraCaracteresEspeciais(valor, QStringLiteral(".,%"));
}

} // namespace ombrexa
