/*
 * Checks the note model on its own, without reading XML. It covers the defaults of a fresh note
 * and a fresh item, and how identifiers are padded according to the person type. It also covers
 * the text rules that each setter applies. The rules differ per field: some setters turn "&" into
 * "e", some strip accents, spaces or line breaks, some truncate or pad codes, and some keep the
 * text as given. Each test sets a value and compares what the getter returns.
 */
#include "nfe/nota_fiscal_eletronica.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {
// Converts a QString to std::string for readable gtest messages.
std::string S(const QString &s) { return s.toStdString(); }
}

// A new note has every sub-object allocated, every list empty and every print flag false except
// PreencherXPag.
TEST(TNotaFiscalEletronica, FreshNoteDefaults)
{
    TNotaFiscalEletronica nota;
    EXPECT_TRUE(nota.PreencherXPag());
    EXPECT_EQ(S(nota.ImpCRT()), "N");
    for (bool flag : {nota.ImpPerDesc(), nota.ImpValDesc(), nota.ImpTotDesc(), nota.ImpDtHrSaida(),
                      nota.NaoImpIPIItem(), nota.GeraTagsReforma(), nota.EhOrgaoPublico(), nota.GeraCBarra()})
        EXPECT_FALSE(flag);
    EXPECT_EQ(nota.Produtos()->Count(), 0);
    EXPECT_EQ(nota.ObsCont()->Count(), 0);
    EXPECT_EQ(nota.Titulos()->Count(), 0);
    EXPECT_EQ(nota.Identificacao()->NFref()->Count(), 0);
    ASSERT_NE(nota.Protocolo(), nullptr);
    ASSERT_NE(nota.Compra(), nullptr);
    ASSERT_NE(nota.Exporta(), nullptr);
    ASSERT_NE(nota.RespTecnico(), nullptr);
    ASSERT_NE(nota.LocalEntrega(), nullptr);
    ASSERT_NE(nota.LocalRetirada(), nullptr);
    // Delivery and pickup places are separate objects.
    EXPECT_NE(nota.LocalEntrega(), nota.LocalRetirada());
    EXPECT_TRUE(nota.Protocolo()->nProt().isEmpty());
    EXPECT_TRUE(nota.Compra()->xPed().isEmpty());
    // The default version is 1.10.
    EXPECT_EQ(nota.Versao(), TVersao::tv110);
    // Indexing an empty list throws EListError instead of returning null.
    EXPECT_THROW(nota.Produtos()->Items(0), EListError);
}

// The emitter pads a CNPJ with leading zeros to 14 digits and keeps the first 14 of a longer one.
// For example, "190" gives "00000000000190" and "123456789012345" gives "12345678901234". An empty
// CPF becomes 11 zeros.
TEST(TNotaFiscalEletronica, IdentifiersArePadded)
{
    TNotaFiscalEletronica nota;
    struct Caso { const char *entrada; const char *cnpj; };
    for (const Caso &c : {Caso{"12345678000190", "12345678000190"}, Caso{"190", "00000000000190"},
                          Caso{"123456789012345", "12345678901234"}}) {
        nota.Emitente()->SetCNPJ(c.entrada);
        EXPECT_EQ(S(nota.Emitente()->CNPJ()), c.cnpj);
    }
    nota.Emitente()->SetCPF("");
    EXPECT_EQ(S(nota.Emitente()->CPF()), "00000000000");

    // The recipient pads to 14 digits by default and to 11 once its type is tpPessoaFisica or
    // tpOutros, so SetTipoPessoa must come before SetCNPJCPF.
    TDestinatario *dest = nota.Destinatario();
    dest->SetCNPJCPF("123");
    EXPECT_EQ(S(dest->CNPJCPF()), "00000000000123");
    for (TTipoPessoa tipo : {TTipoPessoa::tpPessoaFisica, TTipoPessoa::tpOutros}) {
        dest->SetTipoPessoa(tipo);
        dest->SetCNPJCPF("123");
        EXPECT_EQ(S(dest->CNPJCPF()), "00000000123");
    }
}

// A blank value leaves the stored identifier as it was. TautXML keeps 11 digits unchanged and pads
// 12 digits to 14.
TEST(TNotaFiscalEletronica, BlankIdentifiersKeepTheOldValue)
{
    TautXML aut;
    aut.SetCNPJCPF("12345678901");
    EXPECT_EQ(S(aut.CNPJCPF()), "12345678901");
    aut.SetCNPJCPF("  ");
    EXPECT_EQ(S(aut.CNPJCPF()), "12345678901");
    aut.SetCNPJCPF("123456789012");
    EXPECT_EQ(S(aut.CNPJCPF()), "00123456789012");

    TFrete frete;
    frete.SetCNPFCPF("12345678901");
    EXPECT_EQ(S(frete.CNPFCPF()), "00012345678901"); // a fresh carrier counts as a company
    frete.SetCNPFCPF("  ");
    EXPECT_EQ(S(frete.CNPFCPF()), "00012345678901");
    // After the carrier is switched to tpPessoaFisica, "123" pads to 11 digits.
    frete.SetTipoPessoa(TTipoPessoa::tpPessoaFisica);
    frete.SetCNPFCPF("123");
    EXPECT_EQ(S(frete.CNPFCPF()), "00000000123");
}

// The recipient keeps "&" in its name, while the emitter name, street, natOp, infCpl and xPed turn
// it into "e". Accents are stripped from the street, natOp and place name. IE loses its spaces,
// while the phone and the place number are kept as given.
TEST(TNotaFiscalEletronica, TextRulesOfTheSetters)
{
    TNotaFiscalEletronica nota;
    nota.Destinatario()->SetIE("12 345 678");
    EXPECT_EQ(S(nota.Destinatario()->IE()), "12345678");
    nota.Destinatario()->SetxNome("A & B");
    EXPECT_EQ(S(nota.Destinatario()->xNome()), "A & B");
    nota.Emitente()->SetxNome("A & B");
    EXPECT_EQ(S(nota.Emitente()->xNome()), "A e B");
    nota.Emitente()->enderEmit()->SetxLgr(u"Rua São João & Cia"_qs);
    EXPECT_EQ(S(nota.Emitente()->enderEmit()->xLgr()), "Rua Sao Joao e Cia");
    nota.Emitente()->enderEmit()->Setfone("(11) 1234-5678");
    EXPECT_EQ(S(nota.Emitente()->enderEmit()->fone()), "(11) 1234-5678");
    nota.SetinfCpl("linha 1\r\nlinha 2 & 3");
    // Each of CR and LF in infCpl becomes a space, giving two spaces. In infAdFisco the LF becomes
    // one space and "&" is kept.
    EXPECT_EQ(S(nota.infCpl()), "linha 1  linha 2 e 3");
    nota.SetinfAdFisco("fisco\n& cia");
    EXPECT_EQ(S(nota.infAdFisco()), "fisco & cia");
    nota.Identificacao()->SetnatOp(u"Bonificação & brinde"_qs);
    EXPECT_EQ(S(nota.Identificacao()->natOp()), "Bonificacao e brinde");
    nota.Compra()->SetxPed("P&1");
    EXPECT_EQ(S(nota.Compra()->xPed()), "Pe1");
    nota.LocalEntrega()->SetNome(u"Galpão"_qs);
    nota.LocalEntrega()->SetNumero(u"nº 5"_qs);
    EXPECT_EQ(S(nota.LocalEntrega()->Nome()), "Galpao");
    EXPECT_EQ(S(nota.LocalEntrega()->Numero()), "nº 5");
}

// Checks a new item's defaults and allocated children. Imposto()->Red() starts null, while the CBS
// Red under TribNFe is allocated.
TEST(TProduto, FreshItemDefaults)
{
    TProduto p;
    EXPECT_TRUE(p.IndicadorEscala());
    EXPECT_EQ(p.DFeReferenciado()->NItem(), 0);
    EXPECT_EQ(p.Imposto()->Red(), nullptr);
    for (const void *filho : {static_cast<const void *>(p.veicProd()), static_cast<const void *>(p.DI()),
                              static_cast<const void *>(p.Combustivel()), static_cast<const void *>(p.Imposto()),
                              static_cast<const void *>(p.ImpostoDevolvido()), static_cast<const void *>(p.NVE()),
                              static_cast<const void *>(p.Imposto()->TribNFe()->GIBSCBS()->CBS()->Red())})
        EXPECT_NE(filho, nullptr);
    EXPECT_EQ(p.Imposto()->ICMS()->modBC(), TModDetBaseCalculoICMS::miMargemValorAgregado);
    EXPECT_EQ(p.Imposto()->ICMS()->modBCST(), TModDetBaseCalculoICMSST::msPrecoTabelado);
    EXPECT_EQ(p.veicProd()->tpOp(), TTipoOperacaoVeic::toVendaConcessionaria);
    // IBSCBS and the GIBSCBS under TribNFe are different objects.
    EXPECT_NE(p.Imposto()->IBSCBS(), p.Imposto()->TribNFe()->GIBSCBS());
}

// NCM keeps at most 8 characters. The ICMS CST keeps up to 3 and the IPI CST up to 2, and both
// left-pad a single character with a zero. "1000" gives "10" for both, and a leading space is
// kept. The PIS CST is not padded.
TEST(TProduto, WriteRules)
{
    TProduto p;
    struct Caso { const char *entrada; const char *ncm; };
    for (const Caso &c : {Caso{"12345678", "12345678"}, Caso{"1234567890", "12345678"}, Caso{"1234567", "1234567"}}) {
        p.SetNCM(c.entrada);
        EXPECT_EQ(S(p.NCM()), c.ncm);
    }
    struct CasoCST { const char *entrada; const char *icms; const char *ipi; };
    for (const CasoCST &c : {CasoCST{"0", "00", "00"}, CasoCST{"102", "102", "10"}, CasoCST{"1000", "10", "10"},
                             CasoCST{"5", "05", "05"}, CasoCST{"999", "999", "99"}, CasoCST{" 00", " 00", " 0"}}) {
        p.Imposto()->ICMS()->SetCST(c.entrada);
        p.Imposto()->IPI()->SetCST(c.entrada);
        EXPECT_EQ(S(p.Imposto()->ICMS()->CST()), c.icms) << c.entrada;
        EXPECT_EQ(S(p.Imposto()->IPI()->CST()), c.ipi) << c.entrada;
    }
    p.Imposto()->Pis()->SetCST("1");
    EXPECT_EQ(S(p.Imposto()->Pis()->CST()), "1");
    // "&" becomes "e" and "½" becomes a space, while "%" is kept.
    p.SetxProd(u"Parafuso & porca ½ 10%"_qs);
    EXPECT_EQ(S(p.xProd()), "Parafuso e porca   10%");
    p.SetinfAdProd("Lote 1.5, 10% & mais");
    EXPECT_EQ(S(p.infAdProd()), "Lote 1.5, 10% e mais");
    // Accents are stripped and the slash is kept.
    p.veicProd()->SetxCor(u"Vermelho/Pérola"_qs);
    EXPECT_EQ(S(p.veicProd()->xCor()), "Vermelho/Perola");
}
