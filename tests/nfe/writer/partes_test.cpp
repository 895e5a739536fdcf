// emit, dest, places and authorised readers.

#include "apoio_escritor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// xNome that every recipient gets in homologation.
const QString kNomeHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString &A = kAusente;

// Expected dest values. IEModelo is the IE read back from the model after writing, which some
// cases expect to change, and enderDest says whether that group is written.
struct Esperado {
    QString CNPJ, CPF, idEstrangeiro, indIEDest, IE, xNome, IEModelo;
    bool enderDest = true;
};

struct Caso {
    const char *nome;
    TVersao versao;
    std::function<void(TNotaFiscalEletronica &)> muda;
    Esperado e;
};

void Homologacao(TNotaFiscalEletronica &n)
{
    n.Identificacao()->SettpAmb(TTipoAmbiente::taHomologacao);
}

// A natural person with an 11-digit document.
void Cpf(TNotaFiscalEletronica &n)
{
    n.Destinatario()->SetTipoPessoa(TTipoPessoa::tpPessoaFisica);
    n.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
}

void Exterior(TNotaFiscalEletronica &n)
{
    n.Destinatario()->enderDest()->SetUF(QStringLiteral("EX"));
    n.Destinatario()->SetidEstrangeiro(QStringLiteral("A1"));
}

} // namespace

TEST(PartesEscritor, RecipientByLayoutEnvironmentAndKind)
{
    const QString cnpj = QStringLiteral("44555666000199");
    const QString ie = QStringLiteral("555666777888");
    const QString nome = QStringLiteral("TRANSPORTES CLIENTE SA");
    // idEstrangeiro "A1" left-padded with zeros to 20 characters.
    const QString zeros = QStringLiteral("000000000000000000A1");
    // In production the recipient is written as given. In homologation xNome is replaced, and in
    // 4.00 and 3.10 a CPF becomes the CNPJ 99999999000191, with the IE omitted and cleared in the
    // model; 3.10 writes indIEDest 9 where 4.00 writes 1. In 2.00 a CPF becomes an empty CNPJ and
    // the model keeps its IE.
    const Caso casos[] = {
        {"4.00 producao cnpj", TVersao::tv400, [](auto &) {}, {cnpj, A, A, "1", ie, nome, ie}},
        {"4.00 homologacao cnpj", TVersao::tv400, Homologacao, {cnpj, A, A, "1", ie, kNomeHomologacao, ie}},
        {"4.00 homologacao cpf", TVersao::tv400,
         [](auto &n) {
             Homologacao(n);
             Cpf(n);
             n.Destinatario()->SetIE(QStringLiteral("123456"));
         },
         {"99999999000191", A, A, "1", A, kNomeHomologacao, ""}},
        {"3.10 homologacao cpf", TVersao::tv310, [](auto &n) { Homologacao(n); Cpf(n); },
         {"99999999000191", A, A, "9", A, kNomeHomologacao, ""}},
        {"2.00 homologacao cpf", TVersao::tv200, [](auto &n) { Homologacao(n); Cpf(n); },
         {"", A, A, A, "", kNomeHomologacao, ie}},
        {"2.00 homologacao cnpj", TVersao::tv200, Homologacao,
         {"99999999000191", A, A, A, "", kNomeHomologacao, ie}},
        {"4.00 producao cpf", TVersao::tv400, Cpf, {A, "12345678909", A, "1", ie, nome, ie}},
        {"4.00 exterior", TVersao::tv400, Exterior, {A, A, zeros, "9", ie, nome, ie}},
        {"4.00 exterior sem IE", TVersao::tv400,
         [](auto &n) {
             // Abroad, 4.00 writes indIEDest 9 and keeps the IE only in production. 2.00 writes an
             // empty CNPJ and no idEstrangeiro.
             Exterior(n);
             n.Destinatario()->SetIE(QString());
         },
         {A, A, zeros, "9", A, nome, ""}},
        {"4.00 homologacao exterior", TVersao::tv400, [](auto &n) { Homologacao(n); Exterior(n); },
         {A, A, zeros, "9", A, kNomeHomologacao, ""}},
        {"2.00 producao exterior", TVersao::tv200, Exterior, {"", A, A, A, ie, nome, ie}},
        {"4.00 nfce sem rua", TVersao::tv400,
         [](auto &n) {
             // An NFC-e recipient without a street gets no enderDest in 4.00, together with
             // indIEDest 9 and no IE. 2.00 keeps both.
             n.Identificacao()->SetmodNF(QStringLiteral("65"));
             n.Destinatario()->enderDest()->SetxLgr(QString());
         },
         {cnpj, A, A, "9", A, nome, ie, false}},
        {"2.00 nfce sem rua", TVersao::tv200,
         [](auto &n) {
             n.Identificacao()->SetmodNF(QStringLiteral("65"));
             n.Destinatario()->enderDest()->SetxLgr(QString());
         },
         {cnpj, A, A, A, ie, nome, ie, true}},
        {"4.00 indIEDest do modelo", TVersao::tv400,
         [](auto &n) {
             // A model indIEDest of 2 is kept as given.
             n.Destinatario()->SetindIEDest(QStringLiteral("2"));
             n.Destinatario()->SetIE(QStringLiteral("123"));
         },
         {cnpj, A, A, "2", "123", nome, "123"}},
        {"4.00 isento consumidor final", TVersao::tv400,
         [](auto &n) {
             // ISENTO for a final consumer gives 9 and no IE, while lowercase "isento" is treated
             // as an ordinary IE (indIEDest 1). The formatted IE is written as digits only, and
             // the model keeps the punctuation.
             n.Destinatario()->SetIE(QStringLiteral("ISENTO"));
             n.Identificacao()->SetindFinal(QStringLiteral("1"));
         },
         {cnpj, A, A, "9", A, nome, "ISENTO"}},
        {"4.00 isento minusculo", TVersao::tv400, [](auto &n) { n.Destinatario()->SetIE(QStringLiteral("isento")); },
         {cnpj, A, A, "1", "isento", nome, "isento"}},
        {"4.00 ie formatada", TVersao::tv400,
         [](auto &n) { n.Destinatario()->SetIE(QStringLiteral("555.666.777/888-9")); },
         {cnpj, A, A, "1", "5556667778889", nome, "555.666.777/888-9"}},
        {"4.00 produtor rural cpf homologacao", TVersao::tv400,
         [](auto &n) {
             // A rural producer keeps its IE in 4.00 homologation, though the model's IE is still
             // cleared. 3.10 writes 9 and no IE.
             Homologacao(n);
             Cpf(n);
             n.Destinatario()->SetIE(QStringLiteral("123456"));
             n.Destinatario()->SetTpFisProdRural(true);
         },
         {"99999999000191", A, A, "1", "123456", kNomeHomologacao, ""}},
        {"3.10 produtor rural cpf homologacao", TVersao::tv310,
         [](auto &n) {
             Homologacao(n);
             Cpf(n);
             n.Destinatario()->SetTpFisProdRural(true);
         },
         {"99999999000191", A, A, "9", A, kNomeHomologacao, ""}},
        {"2.00 isento producao", TVersao::tv200, [](auto &n) { n.Destinatario()->SetIE(QStringLiteral("ISENTO")); },
         {cnpj, A, A, A, "ISENTO", nome, "ISENTO"}},
    };
    for (const Caso &c : casos) {
        auto nota = NotaServico(c.versao);
        c.muda(*nota);
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok) << c.nome << r.erro.toStdString();
        const Esperado &e = c.e;
        EXPECT_EQ(Valor(r.xml, "infNFe/dest/CNPJ"), e.CNPJ) << c.nome;
        EXPECT_EQ(Valor(r.xml, "infNFe/dest/CPF"), e.CPF) << c.nome;
        EXPECT_EQ(Valor(r.xml, "infNFe/dest/idEstrangeiro"), e.idEstrangeiro) << c.nome;
        EXPECT_EQ(Valor(r.xml, "infNFe/dest/indIEDest"), e.indIEDest) << c.nome;
        EXPECT_EQ(Valor(r.xml, "infNFe/dest/IE"), e.IE) << c.nome;
        EXPECT_EQ(Valor(r.xml, "infNFe/dest/xNome"), e.xNome) << c.nome;
        EXPECT_EQ(Existe(r.xml, "infNFe/dest/enderDest"), e.enderDest) << c.nome;
        // Runs after Escreve, so it checks what writing left in the model.
        EXPECT_EQ(nota->Destinatario()->IE(), e.IEModelo) << c.nome;
    }
}

// In all three layouts, blank or zero optional issuer fields are left out, and the CEP is still
// written with eight digits.
TEST(PartesEscritor, IssuerLeavesOutWhatIsEmpty)
{
    for (TVersao v : {TVersao::tv200, TVersao::tv310, TVersao::tv400}) {
        auto nota = NotaServico(v);
        nota->Emitente()->enderEmit()->SetxCpl(QStringLiteral("   "));
        nota->Emitente()->enderEmit()->SetcPais(0);
        nota->Emitente()->enderEmit()->SetxPais(QString());
        const Resultado r = Escreve(*nota);
        ASSERT_TRUE(r.ok);
        for (const char *tag : {"xFant", "enderEmit/xCpl", "enderEmit/cPais", "enderEmit/xPais", "enderEmit/fone",
                                "IEST", "CNAE"})
            EXPECT_FALSE(Existe(r.xml, QStringLiteral("infNFe/emit/") + QString::fromLatin1(tag))) << tag;
        EXPECT_EQ(Valor(r.xml, "infNFe/emit/enderEmit/CEP"), QStringLiteral("01001000"));
    }
}

// The length of the document picks CPF or CNPJ, both in places and in autXML. A seven-digit CEP is
// left-padded to eight digits, while a non-numeric CEP and a blank complement are omitted.
TEST(PartesEscritor, PlacesAndAuthorisedReaders)
{
    auto nota = NotaServico(TVersao::tv400);
    TLocal *l = nota->LocalRetirada();
    l->SetCpfCnpj(QStringLiteral("12345678909"));
    l->SetCEP(QStringLiteral("1234567"));
    l->SetComplemento(QStringLiteral("  "));
    nota->LocalEntrega()->SetCpfCnpj(QStringLiteral("44555666000199"));
    nota->LocalEntrega()->SetCEP(QStringLiteral("ABC"));
    nota->AutXML()->Add()->SetCNPJCPF(QStringLiteral("12345678909"));
    nota->AutXML()->Add()->SetCNPJCPF(QStringLiteral("44555666000199"));
    Resultado r = Escreve(*nota);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Valor(r.xml, "infNFe/retirada/CPF"), QStringLiteral("12345678909"));
    EXPECT_EQ(Valor(r.xml, "infNFe/retirada/CEP"), QStringLiteral("01234567"));
    EXPECT_FALSE(Existe(r.xml, "infNFe/retirada/xCpl"));
    EXPECT_EQ(Valor(r.xml, "infNFe/entrega/CNPJ"), QStringLiteral("44555666000199"));
    EXPECT_FALSE(Existe(r.xml, "infNFe/entrega/CEP"));
    EXPECT_EQ(Valor(r.xml, "infNFe/autXML[1]/CPF"), QStringLiteral("12345678909"));
    EXPECT_EQ(Valor(r.xml, "infNFe/autXML[2]/CNPJ"), QStringLiteral("44555666000199"));

    // As NFC-e the same note keeps retirada but loses entrega.
    nota->Identificacao()->SetmodNF(QStringLiteral("65"));
    r = Escreve(*nota);
    EXPECT_TRUE(Existe(r.xml, "infNFe/retirada"));
    EXPECT_FALSE(Existe(r.xml, "infNFe/entrega"));

    // 3.10: an entry note in person within the state takes the pickup from the issuer's written address.
    auto v310 = NotaServico(TVersao::tv310);
    v310->Identificacao()->SettpNF(TTipoNota::tnEntrada);
    r = Escreve(*v310);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Valor(r.xml, "infNFe/retirada/CNPJ"), QStringLiteral("44555666000199"));
    EXPECT_EQ(Valor(r.xml, "infNFe/retirada/xLgr"), QStringLiteral("RUA DAS OFICINAS"));
    EXPECT_FALSE(Existe(r.xml, "infNFe/entrega"));
    // An outgoing interstate note (idDest 2) writes entrega with UF SP and no automatic retirada.
    v310->Identificacao()->SettpNF(TTipoNota::tnSaida);
    v310->Identificacao()->SetidDest(2);
    r = Escreve(*v310);
    EXPECT_EQ(Valor(r.xml, "infNFe/entrega/UF"), QStringLiteral("SP"));
    EXPECT_FALSE(Existe(r.xml, "infNFe/retirada"));
}
