/*
 * Checks the 44-digit NF-e access key and its check digits: CalculaDigitoModulo11 on literal
 * digits and real keys, the CNPJ and CPF padding, and the key TNotaFiscalEletronica builds from
 * ide and the issuer's CNPJ. Each GeraChave test fills the note with PreencheExemplo, then changes
 * one field. DadosAdicionais builds the contingency code from the same note.
 */
#include "nfe/chave_acesso.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "platform/core/exception.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Converts to std::string so gtest can compare the texts and print them on failure.
std::string S(const QString &s) { return s.toStdString(); }

// The worked example: cUF 35, April 2025, CNPJ 12345678000190, model 55, series 1, number 1231, normal emission.
void PreencheExemplo(TNotaFiscalEletronica &nota)
{
    nota.SetVersao(TVersao::tv400);
    TIde *ide = nota.Identificacao();
    ide->SetcUF(35);
    ide->SetdhEmi(ToDateTime(QDateTime(QDate(2025, 4, 7), QTime(10, 0))));
    ide->SetmodNF("55");
    ide->Setserie(1);
    ide->SetnNF(1231);
    ide->SettpEmis(TFormaEmissao::feNormal);
    ide->SetcNF(12345678);
    nota.Emitente()->SetCNPJ("12345678000190");
}

} // namespace

// The cases expect 11 minus the remainder of the weighted sum by 11, and 0 when that remainder is
// 0 or 1. With the third argument true, the remainder itself comes back. Weights start at 2 on the
// last digit: "5" sums to 10 and gives 1, "6" sums to 12 and gives 0.
TEST(CalculaDigitoModulo11, WeightsFromTheRight)
{
    struct Caso { const char *texto; int limite; bool resto; const char *digito; };
    const Caso casos[] = {
        {"3525041234567800019055001000001231112345678", 9, false, "7"}, // sum 609, remainder 4
        {"3525041234567800019055001000001231112345678", 9, true, "4"},
        {"35212345678000190000000001234502207", 9, false, "3"},          // sum 371, remainder 8
        {"0", 9, false, "0"},                                             // remainder 0
        {"5", 9, false, "1"},                                             // remainder 10
        {"6", 9, false, "0"},                                             // 12 % 11 = 1
        {"1", 9, false, "9"},                                             // remainder 2
        {"", 9, false, "0"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(S(CalculaDigitoModulo11(c.texto, c.limite, c.resto)), c.digito) << c.texto;
}

TEST(CalculaDigitoModulo11, RealKeysCheckOut)
{
    // The last digit of each real key is the digit of the 43 before it.
    for (const char *chave : {"35180834128745000152550010000476121675985748",
                              "41170706117473000150550010000463202612756525",
                              "15231207933914000154550010006643501427015088"}) {
        const QString k = QString::fromLatin1(chave);
        EXPECT_EQ(S(CalculaDigitoModulo11(k.left(43), 9, false)), S(k.right(1))) << chave;
    }
}

TEST(CalculaDigitoModulo11, RefusesNonDigits)
{
    // A minus sign is refused just as a letter is.
    EXPECT_THROW(CalculaDigitoModulo11("12A4", 9, false), EConvertError);
    EXPECT_THROW(CalculaDigitoModulo11("-1", 9, false), EConvertError);
}

TEST(FormataCNPJ, PadsOrCuts)
{
    // The CNPJ is padded with zeros on the left to 14 digits, and a longer text keeps its first
    // 14. The CPF works the same way at 11.
    EXPECT_EQ(S(FormataCNPJ("190")), "00000000000190");
    EXPECT_EQ(S(FormataCNPJ("123456789012345")), "12345678901234");
    EXPECT_EQ(S(FormataCPF("123")), "00000000123");
    EXPECT_EQ(S(FormataCPF("123456789012")), "12345678901");
}

TEST(GeraChave, BuildsTheWorkedExample)
{
    TNotaFiscalEletronica nota;
    PreencheExemplo(nota);
    // The key splits as 35, 2504, the CNPJ, 55, 001, 000001231, 1, 12345678 and the check digit 7,
    // which cDV also takes.
    EXPECT_EQ(S(nota.ChaveDeAcesso()), "35250412345678000190550010000012311123456787");
    EXPECT_EQ(nota.Identificacao()->cDV(), 7);
}

TEST(GeraChave, NumericCodeAndEmissionDigit)
{
    struct Caso { double cNF; TFormaEmissao tpEmis; const char *fim; };
    const Caso casos[] = {
        {12345678, TFormaEmissao::feNormal, "112345678"},
        {123, TFormaEmissao::feNormal, "100000123"},
        {912345678, TFormaEmissao::feNormal, "112345678"},
        {12345678, TFormaEmissao::feContingenciaOFF, "212345678"},
        {12345678, TFormaEmissao::feContingenciaSCAN, "312345678"},
        {12345678, TFormaEmissao::feDPEC, "412345678"},
        {12345678, TFormaEmissao::feSVCAN, "612345678"},
        {12345678, TFormaEmissao::feSVCRS, "712345678"},
        {12345678, TFormaEmissao::feContingenciaNFCE, "112345678"},
    };
    for (const Caso &c : casos) {
        TNotaFiscalEletronica nota;
        PreencheExemplo(nota);
        nota.Identificacao()->SetcNF(c.cNF);
        nota.Identificacao()->SettpEmis(c.tpEmis);
        const QString chave = nota.ChaveDeAcesso();
        ASSERT_EQ(chave.size(), 44);
        // Position 34 holds the emission digit, followed by the eight-digit cNF: 123 is padded to
        // 00000123, and 912345678 keeps only its last eight digits.
        EXPECT_EQ(S(chave.mid(34, 9)), c.fim) << c.cNF;
        EXPECT_EQ(S(chave.right(1)), S(CalculaDigitoModulo11(chave.left(43), 9, false)));
    }
}

TEST(GeraChave, Layout110HasNineDigitCodeAndNoEmissionDigit)
{
    TNotaFiscalEletronica nota;
    PreencheExemplo(nota);
    nota.SetVersao(TVersao::tv110);
    // Layout 1.10 writes no emission digit, and cNF takes nine digits: 012345678.
    EXPECT_EQ(S(nota.ChaveDeAcesso().left(43)), "3525041234567800019055001000001231012345678");
}

TEST(GeraChave, KeepsAKeyGivenBefore)
{
    TNotaFiscalEletronica nota;
    PreencheExemplo(nota);
    nota.Identificacao()->SetcDV(3);
    nota.SetChaveDeAcesso("35180834128745000152550010000476121675985748");
    // A key set before GeraChave survives it, and cDV keeps the 3 set here.
    nota.GeraChave();
    EXPECT_EQ(S(nota.ChaveDeAcesso()), "35180834128745000152550010000476121675985748");
    EXPECT_EQ(nota.Identificacao()->cDV(), 3);
}

TEST(GeraChave, NonDigitLeavesTheKeyWithoutCheckDigit)
{
    TNotaFiscalEletronica nota;
    PreencheExemplo(nota);
    nota.Identificacao()->SetmodNF("5A");
    EXPECT_THROW(nota.ChaveDeAcesso(), EConvertError);
    EXPECT_EQ(nota.ChaveDeAcesso().size(), 43); // kept without check digit, not built again
}

TEST(DadosAdicionais, BuildsTheContingencyCode)
{
    TNotaFiscalEletronica nota;
    PreencheExemplo(nota);
    nota.TotalICMS()->SetvNF(1234.5);
    // The code holds 35, a digit, the CNPJ, vNF 1234.5 as 00000000123450, the digits 2 and 2, and
    // the day 07, then the check digit 3.
    EXPECT_EQ(S(nota.DadosAdicionais()), "352123456780001900000000012345022073");
    // Once vICMS and vST are nonzero, the two digits at position 31 turn from 22 to 11.
    nota.TotalICMS()->SetvICMS(1);
    nota.TotalICMS()->SetvST(0.01);
    EXPECT_EQ(S(nota.DadosAdicionais().mid(31, 2)), "11"); // rebuilt on every read
    nota.TotalICMS()->SetvNF(-1);
    // A negative vNF throws EConvertError instead of giving a code.
    EXPECT_THROW(nota.DadosAdicionais(), EConvertError);
}
