/*
 * Carries out the rules of the note model's setters and derives its two codes. Setters clean free
 * text with RetiraCaracteresEspeciais, pad a CNPJ or CPF through FormataCNPJ or FormataCPF, or
 * strip blanks from an IE. For infAdFisco and infCpl they also turn line breaks into blanks.
 * GeraChave builds the access key from the header and the issuer and keeps it in the note;
 * ChaveDeAcesso calls it on the first read of an empty key. DadosAdicionais builds the contingency
 * code again on every call, from the totals, the header and the issuer.
 */
#include "nfe/nota_fiscal_eletronica.h"

#include "nfe/chave_acesso.h"
#include "util/texto.h"

#include <cmath>

namespace ombrexa {

namespace {

// The default cleaning used by most setters. The few setters that need other options call
// RetiraCaracteresEspeciais directly.
QString Limpa(const QString &valor)
{
    return RetiraCaracteresEspeciais(valor);
}

QString SemQuebras(QString valor)
{
    // Each character is replaced on its own, so a\r\nb gives "a  b" with two blanks, and the
    // length never changes.
    valor.replace(u'\n', u' ');
    valor.replace(u'\r', u' ');
    return valor;
}

// A whole number with at least `digitos` digits, rounded half away from zero ("000" of the key's formats).
QString ComZeros(double valor, int digitos)
{
    // std::round moves halves away from zero: 7.5 with 3 digits gives "008" and -2.5 gives "-003",
    // with the sign before the zeros. rightJustified never cuts, so 12345 with 3 digits stays
    // "12345".
    const double inteiro = std::round(valor);
    const QString digitosTexto = QString::number(std::fabs(inteiro), 'f', 0).rightJustified(digitos, u'0');
    return inteiro < 0 ? u'-' + digitosTexto : digitosTexto;
}

// The key's numeric code: the shortest decimal text of the number, its last 8 characters read back as a number.
QString CodigoNumerico(double cNF)
{
    // Uses 15 significant digits in 'g' form. 123456789 gives "123456789", whose last eight
    // characters "23456789" become the code. 12345 stays "12345" and is zero-filled to "00012345".
    // A fraction such as 1.5 reads back as 1.5 and rounds to "00000002".
    QString texto = QString::number(cNF, 'g', 15);
    if (texto.size() > 8)
        texto = texto.right(8);
    bool ok = false;
    const double relido = texto.toDouble(&ok);
    // Raised when the eight characters kept do not read as a number. GeraChave has not stored
    // anything yet at that point, so the key stays empty and the next read tries again.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
    return ComZeros(relido, 8);
}

QChar DigitoTipoEmissao(TFormaEmissao tpEmis)
{
    switch (tpEmis) {
    case TFormaEmissao::feContingenciaOFF: return u'2';
    case TFormaEmissao::feContingenciaSCAN: return u'3';
    case TFormaEmissao::feDPEC: return u'4';
    case TFormaEmissao::feSVCAN: return u'6';
    case TFormaEmissao::feSVCRS: return u'7';
    // feNormal and feContingenciaNFCE both give '1', as does any value that no case names.
    case TFormaEmissao::feNormal:
    case TFormaEmissao::feContingenciaNFCE: break;
    }
    return u'1';
}

} // namespace

void TIde::SetnatOp(const QString &valor) { m_natOp = Limpa(valor); }
void TIde::SetxJust(const QString &valor) { m_xJust = Limpa(valor); }

void TEndereco::SetxLgr(const QString &valor) { m_xLgr = Limpa(valor); }
void TEndereco::Setnro(const QString &valor) { m_nro = Limpa(valor); }
void TEndereco::SetxCpl(const QString &valor) { m_xCpl = Limpa(valor); }
void TEndereco::SetxBairro(const QString &valor) { m_xBairro = Limpa(valor); }
void TEndereco::SetxMun(const QString &valor) { m_xMun = Limpa(valor); }
void TEndereco::SetUF(const QString &valor) { m_UF = Limpa(valor); }
void TEndereco::SetxPais(const QString &valor) { m_xPais = Limpa(valor); }

void TEmitente::SetCNPJ(const QString &valor) { m_CNPJ = FormataCNPJ(valor); }
void TEmitente::SetCPF(const QString &valor) { m_CPF = FormataCPF(valor); }
void TEmitente::SetxNome(const QString &valor) { m_xNome = Limpa(valor); }
void TEmitente::SetxFant(const QString &valor) { m_xFant = Limpa(valor); }
void TEmitente::SetEmail(const QString &valor) { m_Email = Limpa(valor); }

void TDestinatario::SetCNPJCPF(const QString &valor)
{
    // Reads m_TipoPessoa at the time of the call. tpPessoaJuridica formats as a CNPJ;
    // tpPessoaFisica and tpOutros both format as a CPF. Changing TipoPessoa later does not
    // reformat the stored value.
    m_CNPJCPF = m_TipoPessoa == TTipoPessoa::tpPessoaJuridica ? FormataCNPJ(valor) : FormataCPF(valor);
}
void TDestinatario::SetxNome(const QString &valor) { m_xNome = RetiraCaracteresEspeciais(valor, u"&"_qs, true); }
void TDestinatario::SetIE(const QString &valor) { m_IE = RetiraEspacos(valor); }
void TDestinatario::SetEmail(const QString &valor) { m_Email = Limpa(valor); }

void TautXML::SetCNPJCPF(const QString &valor)
{
    // Blankness is tested after spaces are removed, but the length test below uses the value as
    // given: 11 characters is a CPF, 12 or more a CNPJ.
    if (RetiraEspacos(valor).isEmpty())
        return;
    m_CNPJCPF = valor.size() < 12 ? FormataCPF(valor) : FormataCNPJ(valor);
}

void TFrete::SetCNPFCPF(const QString &valor)
{
    if (RetiraEspacos(valor).isEmpty())
        return;
    m_CNPFCPF = m_TipoPessoa == TTipoPessoa::tpPessoaJuridica ? FormataCNPJ(valor) : FormataCPF(valor);
}
void TFrete::SetxNome(const QString &valor) { m_xNome = Limpa(valor); }
void TFrete::SetIE(const QString &valor) { m_IE = RetiraEspacos(valor); }
void TFrete::SetxEnder(const QString &valor) { m_xEnder = Limpa(valor); }
void TFrete::SetxMun(const QString &valor) { m_xMun = Limpa(valor); }

void TCompra::SetxPed(const QString &valor) { m_xPed = Limpa(valor); }

void TLocal::SetNome(const QString &valor) { m_Nome = Limpa(valor); }
void TLocal::SetLogradouro(const QString &valor) { m_Logradouro = Limpa(valor); }
void TLocal::SetComplemento(const QString &valor) { m_Complemento = Limpa(valor); }
void TLocal::SetBairro(const QString &valor) { m_Bairro = Limpa(valor); }
void TLocal::SetNomeMunicipio(const QString &valor) { m_NomeMunicipio = Limpa(valor); }

TNotaFiscalEletronica::TNotaFiscalEletronica() = default;
TNotaFiscalEletronica::~TNotaFiscalEletronica() = default;

void TNotaFiscalEletronica::SetinfAdFisco(const QString &valor)
{
    m_infAdFisco = SemQuebras(RetiraCaracteresEspeciais(valor, QString(), true));
}

void TNotaFiscalEletronica::SetinfCpl(const QString &valor)
{
    m_infCpl = SemQuebras(RetiraCaracteresEspeciais(valor));
}

QString TNotaFiscalEletronica::ChaveDeAcesso()
{
    // An empty key is built on this read, including one cleared with SetChaveDeAcesso(""). A
    // non-empty key is returned as it is, even a 43-character key left by a failed check digit.
    if (m_ChaveDeAcesso.isEmpty())
        GeraChave();
    return m_ChaveDeAcesso;
}

void TNotaFiscalEletronica::GeraChave()
{
    if (!m_ChaveDeAcesso.isEmpty())
        return;
    const TIde &ide = *Identificacao();
    // Parts: cUF in 2 digits, yyMM of dhEmi, the issuer CNPJ, modNF, serie in 3 digits and nNF in
    // 9. With a 14-character CNPJ and a 2-character modNF this makes 34 characters.
    QString chave = ComZeros(ide.cUF(), 2) + FromDateTime(ide.dhEmi()).toString(u"yyMM"_qs)
                    + Emitente()->CNPJ() + ide.modNF() + ComZeros(ide.serie(), 3) + ComZeros(ide.nNF(), 9);
    // Layout 1.10 ends with cNF in 9 digits. The other layouts end with the tpEmis digit and the
    // 8-digit code, also 9 characters. Either way the key before its check digit has 43
    // characters.
    if (Versao() == TVersao::tv110)
        chave += ComZeros(ide.cNF(), 9);
    else
        chave += DigitoTipoEmissao(ide.tpEmis()) + CodigoNumerico(ide.cNF());
    // Kept before the check digit: a key that cannot be completed stays without it and is not built again.
    m_ChaveDeAcesso = chave;
    // cDV is set only after the digit is computed. A failure here leaves cDV unchanged, together
    // with the partial key.
    const QString digito = CalculaDigitoModulo11(chave, 9, false);
    Identificacao()->SetcDV(digito.toInt());
    m_ChaveDeAcesso = chave + digito;
}

QString TNotaFiscalEletronica::DadosAdicionais()
{
    const double vNF = TotalICMS()->vNF();
    // A vNF of 1234.5 gives "000000001234" + "50". QString::number rounds to the two decimals, and
    // an integer part longer than 12 digits is kept whole. A negative vNF adds a leading "-".
    const QStringList partes = QString::number(std::fabs(vNF), 'f', 2).split(u'.');
    QString valor = partes.value(0).rightJustified(12, u'0') + partes.value(1);
    if (vNF < 0)
        valor.prepend(u'-');
    // Parts: cUF (2), the digit 2, the issuer CNPJ, the value (14), then for vICMS and for vST a 1
    // when above zero or a 2 otherwise, then the day of dhEmi (2). That is 35 characters with a
    // 14-character CNPJ, and 36 with the check digit.
    const QString codigo = ComZeros(Identificacao()->cUF(), 2) + u'2' + Emitente()->CNPJ() + valor
                           + (TotalICMS()->vICMS() > 0 ? u'1' : u'2') + (TotalICMS()->vST() > 0 ? u'1' : u'2')
                           + FromDateTime(Identificacao()->dhEmi()).toString(u"dd"_qs);
    m_DadosAdicionais = codigo + CalculaDigitoModulo11(codigo, 9, false);
    return m_DadosAdicionais;
}

} // namespace ombrexa
