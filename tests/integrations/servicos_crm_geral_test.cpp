/*
 * Tests the general CRM services reached through dmGeral and dmGeralServer against the fixture
 * database: the phone-exchange switch, closing a caller's phone contact with its providence row,
 * the rescue user lookup, relinking a branch to an EIS branch, the JSON of a returned part, and
 * the error raised when no CRM services are installed. Each fixture test writes rows for company
 * 1, branch 2 through banco, calls one service, then reads the tables back to check what changed.
 * The last test removes the services and reinstalls the default ones, so tests running after it
 * still find them.
 */
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/servicos_crm.h"
#include "integrations/peca_devolvida.h"
#include "platform/closed/vxcrm01.h"
#include "tests/integrations/apoio_crm.h"


using namespace ombrexa;

namespace {

// Fixture whose helpers work on company 1, branch 2 of CAC_CONTATO; every contact it inserts
// starts open ('A') with contact form 9.
class CRMGeral : public teste::AmbienteCRM {
protected:
    // Phone contact of customer 50 (origin 'T' unless said otherwise).
    void ContatoTelefone(int contato, int ddd, int telefone, const char *origem = "T", int cliente = 50)
    {
        banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, DDD_1, TELEFONE_1, "
                                     "ORIGEM, FORMA_CONTATO, SITUACAO) values (1, 2, %1, %2, %3, %4, '%5', 9, 'A');")
                          .arg(contato)
                          .arg(cliente)
                          .arg(ddd)
                          .arg(telefone)
                          .arg(QLatin1String(origem)));
    }

    // Reads a contact's state with surrounding blanks trimmed, so it compares equal to a
    // one-letter literal.
    QString Situacao(int contato)
    {
        return banco.Valor(QStringLiteral("select SITUACAO from CAC_CONTATO where EMPRESA = 1 and REVENDA = 2 and "
                                          "CONTATO = %1")
                               .arg(contato))
            .toString()
            .trimmed();
    }
};

TEST_F(CRMGeral, PhoneExchangeSwitchFollowsTheBranchParameter)
{
    // With no row for the branch, the switch reads as off.
    EXPECT_FALSE(dmGeral->UtilizaIntegracaoCentralTelefonica()) << "no parameter row";
    banco.Executa(QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, INTEGRACAO_CENTRAL_TELEFONICA) values "
                                 "(1, 2, 'N');insert into CAC_PARAMETRO (EMPRESA, REVENDA, "
                                 "INTEGRACAO_CENTRAL_TELEFONICA) values (1, 3, 'S');"));
    // Branch 3 is 'S' but the result stays false, so only branch 2's row is read.
    EXPECT_FALSE(dmGeral->UtilizaIntegracaoCentralTelefonica());
    banco.Executa(QStringLiteral("update CAC_PARAMETRO set INTEGRACAO_CENTRAL_TELEFONICA = 'S' where REVENDA = 2;"));
    EXPECT_TRUE(dmGeral->UtilizaIntegracaoCentralTelefonica());

    // The DDD and number set through dmGeral come back unchanged from dmGeralServer.
    dmGeral->SetaLigacaoTelefonica(11, 55551234);
    EXPECT_EQ(dmGeralServer->DDDLigacaoTelefonica(), 11);
    EXPECT_EQ(dmGeralServer->NroLigacaoTelefonica(), 55551234);
}

TEST_F(CRMGeral, ClosingThePhoneContactRecordsTheOpenedAttendance)
{
    struct Caso {
        const char *origem;
        const char *texto;
    };
    // Origin codes and the description each writes; "Vendas" gives the same text as "V", while "R"
    // and an empty origin leave the description empty.
    const Caso casos[] = {
        {"O", "Aberto contato nro. 900 na oficina."},
        {"P", "Aberto contato nro. 900 em peças."},
        {"V", "Aberto contato nro. 900 em veículos."},
        {"Vendas", "Aberto contato nro. 900 em veículos."},
        {"R", ""},
        {"", ""},
    };
    int contato = 10;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.origem);
        // Each case gets a fresh contact, 11 through 16, so rows from earlier cases don't
        // interfere.
        ++contato;
        ContatoTelefone(contato, 11, 5555);
        dmGeral->SetAtendeLigacao(true);
        dmGeral->FechaContatoLigacaoTel(1, 2, 50, 900, 11, 5555, QString::fromUtf8(c.origem));
        EXPECT_FALSE(dmGeralServer->AtendeLigacao());
        EXPECT_EQ(Situacao(contato), QStringLiteral("F"));
        EXPECT_FALSE(banco.Valor(QStringLiteral("select DTA_FECHAMENTO from CAC_CONTATO where CONTATO = %1")
                                     .arg(contato))
                         .isNull());
        // Joins the providence columns into one string; the part after the description is the
        // number 1, the users, form 9 and the type codes written for every origin.
        EXPECT_EQ(banco.Valor(QStringLiteral("select coalesce(DES_PROVIDENCIA, '') || '|' || PROVIDENCIA || '|' || "
                                             "USUARIO || '|' || FORMA_CONTATO || '|' || TIPO_PROVIDENCIA || "
                                             "SUB_TIPO_PROVIDENCIA || ATIVO_PASSIVO || '|' || USUARIO_ENCAMINHADO || "
                                             "'|' || cast(DTA_PROVIDENCIA as date) from CAC_PROVIDENCIA where "
                                             "CONTATO = %1")
                                  .arg(contato))
                      .toString(),
                  QString::fromUtf8(c.texto) + QStringLiteral("|1|7|9|FRP|7|2026-03-10"));
        // The contact just closed no longer counts as the newest open one for the next case.
        banco.Executa(QStringLiteral("update CAC_CONTATO set ORIGEM = 'X' where CONTATO = %1;").arg(contato));
    }
}

TEST_F(CRMGeral, TheNewestPhoneContactOfTheCallerIsClosed)
{
    // Of 20 and 21, which both match phone origin, customer 50 and DDD 11, the higher number 21 is
    // the newest; 22, 23 and 24 each differ in one field and must stay open.
    ContatoTelefone(20, 11, 5555);
    ContatoTelefone(21, 11, 5555);
    ContatoTelefone(22, 11, 5555, "C");      // not a phone contact
    ContatoTelefone(23, 11, 5555, "T", 51);  // another customer
    ContatoTelefone(24, 21, 5555);           // another area code
    dmGeral->FechaContatoLigacaoTel(1, 2, 50, 900, 11, 5555, QStringLiteral("O"));
    EXPECT_EQ(Situacao(21), QStringLiteral("F"));
    for (int outro : {20, 22, 23, 24})
        EXPECT_EQ(Situacao(outro), QStringLiteral("A")) << outro;
    // Exactly one providence row is written, for the closed contact only.
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_PROVIDENCIA")), 1);
}

TEST_F(CRMGeral, AreaCodeZeroFindsTheContactByTheNumberAlone)
{
    // The contact has DDD 21, but DDD 0 matches it on the number 7777 alone.
    ContatoTelefone(30, 21, 7777);
    dmGeral->FechaContatoLigacaoTel(1, 2, 50, 900, 0, 7777, QStringLiteral("P"));
    EXPECT_EQ(Situacao(30), QStringLiteral("F"));
}

TEST_F(CRMGeral, ProvidenceFollowsTheContactsHighest)
{
    ContatoTelefone(40, 11, 5555);
    // Providences 1 to 3 already exist, so the new one must be numbered 4, one above the highest.
    for (int n = 1; n <= 3; ++n)
        banco.Executa(QStringLiteral("insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values "
                                     "(1, 2, 40, %1);")
                          .arg(n));
    dmGeral->FechaContatoLigacaoTel(1, 2, 50, 900, 11, 5555, QStringLiteral("O"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select max(PROVIDENCIA) from CAC_PROVIDENCIA where CONTATO = 40")).toInt(),
              4);
}

TEST_F(CRMGeral, WithoutAPhoneContactOnlyTheCallStateChanges)
{
    // Origin 'C' is not a phone contact, so nothing matches and no row is touched.
    ContatoTelefone(50, 11, 5555, "C");
    dmGeral->SetAtendeLigacao(true);
    dmGeral->FechaContatoLigacaoTel(1, 2, 50, 900, 11, 5555, QStringLiteral("O"));
    EXPECT_FALSE(dmGeralServer->AtendeLigacao());
    EXPECT_EQ(Situacao(50), QStringLiteral("A"));
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_PROVIDENCIA")), 0);
}

TEST_F(CRMGeral, RescueUserIsTheOneTheCRMLibraryAnswers)
{
    // The wrapper returns the user it was given, 33 here.
    EXPECT_EQ(dmGeral->BuscaUsuarioResgate(1, 2, 33), 33);
    // Calling the library entry point directly, without the session the wrapper hands over,
    // throws.
    EXPECT_THROW(DLL_BuscaUsuarioResgateCRM01(1, 2, 33, 4242), Exception) << "session never handed over";
}

class VinculoEIS : public CRMGeral {
protected:
    // Returns "EMPRESA_KESTOR/REVENDA_KESTOR" of one EIS branch row, "0/0" when unlinked.
    QString Vinculo(int empresa, int revenda)
    {
        return banco.Valor(QStringLiteral("select EMPRESA_KESTOR || '/' || REVENDA_KESTOR from EIS_REVENDA where "
                                          "EMPRESA = %1 and REVENDA = %2")
                               .arg(empresa)
                               .arg(revenda))
            .toString();
    }
};

TEST_F(VinculoEIS, BranchMovesToAnotherEISBranch)
{
    // EIS branch 5/2 starts linked to branch 1/2.
    banco.Executa(QStringLiteral("insert into EIS_EMPRESA (EMPRESA) values (5);insert into EIS_REVENDA values (5, 2, "
                                 "1, 2);"));
    // Moving to 7/1 clears the old row to 0/0 and, since company 7 doesn't exist yet, creates it
    // before writing 7/1 as 1/2.
    dmGeral->AtualizaVinculoRevendaEIS(1, 2, 7, 1);
    EXPECT_EQ(Vinculo(5, 2), QStringLiteral("0/0"));
    EXPECT_EQ(Vinculo(7, 1), QStringLiteral("1/2"));
    EXPECT_EQ(banco.Conta(QStringLiteral("EIS_EMPRESA"), QStringLiteral("EMPRESA = 7")), 1) << "company created first";
}

TEST_F(VinculoEIS, EdgeCases)
{
    struct Caso {
        const char *nome;
        int empresaEIS, revendaEIS;
        const char *esperado52, *esperado53, *esperado71;
    };
    // Before each case: (5, 2) and (5, 3) both point to branch 1/2, (7, 1) exists unlinked.
    const Caso casos[] = {
        {"zero codes only clear", 0, 0, "0/0", "1/2", "0/0"},
        {"negative branch only clears", 7, -1, "0/0", "1/2", "0/0"},
        {"same EIS branch is cleared and written again", 5, 2, "1/2", "1/2", "0/0"},
        {"existing EIS branch is edited", 7, 1, "0/0", "1/2", "1/2"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Rebuilds the same three rows before each case, so every case starts from one state.
        banco.Executa(QStringLiteral("delete from EIS_REVENDA;delete from EIS_EMPRESA;insert into EIS_EMPRESA values "
                                     "(5);insert into EIS_EMPRESA values (7);insert into EIS_REVENDA values (5, 2, 1, "
                                     "2);insert into EIS_REVENDA values (5, 3, 1, 2);insert into EIS_REVENDA values "
                                     "(7, 1, 0, 0);"));
        dmGeral->AtualizaVinculoRevendaEIS(1, 2, c.empresaEIS, c.revendaEIS);
        // Only 5/2 is ever cleared; 5/3 keeps its link to 1/2 in every case.
        EXPECT_EQ(Vinculo(5, 2), QLatin1String(c.esperado52));
        EXPECT_EQ(Vinculo(5, 3), QLatin1String(c.esperado53));
        EXPECT_EQ(Vinculo(7, 1), QLatin1String(c.esperado71));
        // No case adds or deletes an EIS branch row; the target is edited in place or the link is
        // only cleared.
        EXPECT_EQ(banco.Conta(QStringLiteral("EIS_REVENDA")), 3);
    }
}

TEST(PecaDevolvida, JsonCarriesTheThreeMembers)
{
    TPecaDevolvida peca;
    peca.ItemEstoque = 1234;
    peca.Mecanico = 56;
    peca.QuantidadeDevolvida = 2.5;
    // The document model keeps members in its own order; names, values and count are what the app reads.
    const IJsonObject json = peca.ToJson();
    EXPECT_EQ(json->GetO(QStringLiteral("ItemEstoque"))->AsJSon(), QStringLiteral("1234"));
    EXPECT_EQ(json->GetO(QStringLiteral("Mecanico"))->AsJSon(), QStringLiteral("56"));
    EXPECT_EQ(json->GetO(QStringLiteral("QuantidadeDevolvida"))->AsJSon(), QStringLiteral("2.5"));
    // The values hold no colon, so three colons mean exactly three members.
    EXPECT_EQ(json->AsJSon().count(QLatin1Char(':')), 3);
}

TEST(ServicosCRMSemInstalacao, CallsRaiseLoudly)
{
    // With the services removed, both accessors throw instead of returning.
    RemoveServicosCRM();
    EXPECT_THROW(ServicosCRMGeralServer(), Exception);
    EXPECT_THROW(ServicosCRMGeral(), Exception);
    // Reinstalled so later tests in the same run see the default services.
    InstalaServicosCRMPadrao();
}

} // namespace
