/*
 * Tests the login and general helpers: function and menu rights, password checks, change rules,
 * history and the JSON of the rules, the production-database marker, the values loaded at logon,
 * agenda dates counted on working days, the parts-report block, small lookups, remanufactured-item
 * days, the partner page opened for a referral, and shrinking a picture into a blob field. The
 * fixture logs in user 10 on company 1, branch 1, which the helpers read from the application. Two
 * local helpers build a JPEG from a raw BMP and read the size back from its frame header.
 */
#include "data/consultas_gerais.h"
#include "data/direitos_usuario.h"
#include "data/senha_frm.h"
#include "data/variaveis_login.h"
#include "platform/closed/cifra.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/support/ambiente_login.h"
#include "util/lancador.h"
#include "util/redimensiona_imagem.h"

#include <QBuffer>
#include <QSize>
#include <QSqlQuery>

using namespace ombrexa;

namespace {
// AmbienteLogin gives a user row with password senha1; user, company and branch are then fixed for
// every test in this file.
class Geral : public teste::AmbienteLogin {
protected:
    void SetUp() override
    {
        AmbienteLogin::SetUp();
        apl->SetUsuario(10);
        apl->SetEmpresa(1);
        apl->SetRevenda(1);
    }
};
} // namespace

TEST_F(Geral, FunctionAndMenuRights)
{
    // User 10 gets function 456, and menu 42900 only for company 1, branch 2.
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (10, 456);"
                                 "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (10, 42900, 1, 2);"));
    TDireitosUsuario direitos;
    EXPECT_TRUE(direitos.PermissaoFuncao(10, 456));
    EXPECT_FALSE(direitos.PermissaoFuncao(10, 457));
    // User 0 is granted any function, even one with no row.
    EXPECT_TRUE(direitos.PermissaoFuncao(0, 457));
    EXPECT_TRUE(TDireitosUsuario::PermissaoFuncaoBanco(0, 1));
    // The static variant reads the rows directly: user 0 passes, and user 10 fails for function
    // 457, which has no row.
    EXPECT_FALSE(TDireitosUsuario::PermissaoFuncaoBanco(10, 457));

    // Group 0 opens everything; a user of a group needs a row, except for the entries everyone sees.
    EXPECT_TRUE(direitos.PermissaoMenu(11000));
    // From here the user is in group 3, so menus need a row.
    apl->SetGrupoUsu(3);
    EXPECT_FALSE(direitos.PermissaoMenu(11000));
    EXPECT_TRUE(direitos.PermissaoMenu(999000));
    // Without company and branch, a row for any branch is enough; with them the row must match, so
    // (1, 1) fails while (1, 2) passes.
    EXPECT_TRUE(direitos.PermissaoMenu(42900));
    EXPECT_TRUE(direitos.PermissaoMenu(42900, 1, 2));
    EXPECT_FALSE(direitos.PermissaoMenu(42900, 1, 1));
}

TEST_F(Geral, PasswordCheckAndTitleRules)
{
    // Only the matching password of an existing user passes; an unknown user 77 fails even with
    // the right password.
    EXPECT_TRUE(TDireitosUsuario::ValidaSenhaUsuario(10, QStringLiteral("senha1")));
    EXPECT_FALSE(TDireitosUsuario::ValidaSenhaUsuario(10, QStringLiteral("senha2")));
    EXPECT_FALSE(TDireitosUsuario::ValidaSenhaUsuario(77, QStringLiteral("senha1")));

    banco.Executa(QStringLiteral("insert into FIN_USUARIO_ORIGEM (USUARIO, ORIGEM) values (10, 1)"));
    // ValidaFuncao answers true while user 10 has only the origin row and false once function 900
    // is granted; the test pins the result as it stands.
    EXPECT_TRUE(TDireitosUsuario::ValidaFuncao(1, 1, 10, 900));
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (10, 900)"));
    EXPECT_FALSE(TDireitosUsuario::ValidaFuncao(1, 1, 10, 900));

    // complementares and mensagem are out values that each call overwrites.
    bool complementares = true;
    QString mensagem;
    // Type "ad" with neither "R" nor "P": no function holds it.
    EXPECT_TRUE(TDireitosUsuario::PermiteAlterarPorTipoDocumento(QStringLiteral("ad"), QStringLiteral("X"), true, true, false,
                                                                 10, complementares, mensagem));
    // Without function 1005 the call permits and reports that no complementary function is held;
    // with it the answer turns to false and complementares to true.
    EXPECT_FALSE(complementares);
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (10, 1005)"));
    EXPECT_FALSE(TDireitosUsuario::PermiteAlterarPorTipoDocumento(QStringLiteral("ad"), QStringLiteral("X"), true, true,
                                                                  false, 10, complementares, mensagem));
    EXPECT_TRUE(complementares);
    EXPECT_TRUE(TDireitosUsuario::PermiteAlterarPorTipoDocumento(QStringLiteral("CR"), QString(), false, true, false, 10,
                                                                 complementares, mensagem));
    // For "CH" the refusal names function 1002 and its document type in the message.
    EXPECT_FALSE(TDireitosUsuario::PermiteAlterarPorTipoDocumento(QStringLiteral("CH"), QString(), true, true, false, 10,
                                                                  complementares, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Não é possível prosseguir! Alteração do Título depende de permissão da função: \r\n"
                                       "[1002] MANUTENÇÃO DE TÍTULOS DO TIPO CH -> CHEQUE PRÉ-DATADO\r\n\r\nCaso o Título "
                                       "tenha sido criado de forma indesejada, cancele este Título e refaça o processo."));
    EXPECT_TRUE(TDireitosUsuario::PermiteAlterarPorTipoDocumento(QStringLiteral("XX"), QString(), true, true, true, 10,
                                                                 complementares, mensagem));
    // A permitted call clears the message left by the refusal before it.
    EXPECT_TRUE(mensagem.isEmpty());
}

TEST_F(Geral, PasswordChangeRules)
{
    // ForcaSenha 0, 1 and 2 ask for no, medium and strong strength; the cases run in order and
    // only the last stores a password, which the checks after the loop read.
    struct Caso {
        int criterio;
        const char *atual;
        const char *nova;
        const char *mensagem;
        bool ok;
    } casos[] = {
        {0, "senha1", "", "Senha não pode estar em branco.", false},
        {0, "ERRADA", "Nova1234", "Senha atual não é válida.", false},
        {1, "SENHA1", "Nova12", "Nível mínimo de segurança da senha exigido deve ser igual ou superior a [Média]", false},
        {2, "SENHA1", "Abcdefg1", "Nível mínimo de segurança da senha exigido deve ser igual ou superior a [Forte]", false},
        {1, "SENHA1", "Abcdefg1", "Senha alterada com sucesso.", true},
    };
    TdmSenhaFrm senha;
    // Current passwords "senha1" and "SENHA1" both pass in these tests, while "ERRADA" fails;
    // every refusal asks for a retry.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nova);
        TTrocaSenha pedido;
        pedido.ForcaSenha = c.criterio;
        pedido.SenhaAtual = QString::fromUtf8(c.atual);
        pedido.SenhaNova = QString::fromUtf8(c.nova);
        const TTrocaSenhaResposta r = senha.TrocaSenha(pedido);
        EXPECT_EQ(r.MensagemErro, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.Ok, c.ok);
        EXPECT_EQ(r.Acao, c.ok ? arNone : arRetry);
    }
    // The stored password is enciphered, so it is read back through DLL_DeCript; a successful
    // change also clears the first-access flag, stamps the change date and writes one history row.
    EXPECT_EQ(DLL_DeCript(banco.Valor(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = 10")).toString()),
              QStringLiteral("Abcdefg1"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select ALTERA_SENHA_PRIMEIRO_ACESSO from GER_USUARIO where USUARIO = 10")).toString().trimmed(),
              QStringLiteral("N"));
    EXPECT_FALSE(banco.Valor(QStringLiteral("select DTA_ULT_TROCA_SENHA from GER_USUARIO where USUARIO = 10")).isNull());
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_HISTORICO"), QStringLiteral("USUARIO = 10")), 1);
}

// A user asked to change the password at the first access keeps being asked until a password is stored: one whose
// enciphered form does not fit the column is refused with the reason, and stores nothing.
TEST_F(Geral, APasswordTooLongForItsColumnIsRefusedAndTheFirstAccessFlagStays)
{
    // The first-access flag is set so the test can show it stays after a refusal.
    banco.Executa(QStringLiteral("update GER_USUARIO set ALTERA_SENHA_PRIMEIRO_ACESSO = 'S' where USUARIO = 10"));
    struct Caso {
        const char *nome;
        QString nova;
        QString mensagem;
        const char *senhaGuardada;   // the password the row then holds
        const char *primeiroAcesso;  // the row's flag then
    };
    // 200 × 'A' + "b1" is 202 characters; enciphered it does not fit, so the row keeps "SENHA1"
    // and the flag "S". The following case then succeeds on the same row.
    const Caso casos[] = {
        {"too long", QString(200, QLatin1Char('A')) + QStringLiteral("b1"),
         QStringLiteral("A nova senha é longa demais: cifrada, ela não cabe no cadastro do usuário (coluna SENHA de "
                        "GER_USUARIO). Informe uma senha mais curta."),
         "SENHA1", "S"},
        {"one that fits", QStringLiteral("Abcdefg1"), QStringLiteral("Senha alterada com sucesso."), "Abcdefg1", "N"},
    };
    TdmSenhaFrm senha;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TTrocaSenha pedido;
        pedido.SenhaAtual = QStringLiteral("senha1");
        pedido.SenhaNova = c.nova;
        const TTrocaSenhaResposta r = senha.TrocaSenha(pedido);
        EXPECT_EQ(r.MensagemErro, c.mensagem);
        EXPECT_EQ(r.Acao, r.Ok ? arNone : arRetry);
        EXPECT_EQ(DLL_DeCript(banco.Valor(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = 10")).toString()),
                  QString::fromUtf8(c.senhaGuardada));
        EXPECT_EQ(banco.Valor(QStringLiteral("select ALTERA_SENHA_PRIMEIRO_ACESSO from GER_USUARIO where USUARIO = 10"))
                      .toString()
                      .trimmed(),
                  QString::fromUtf8(c.primeiroAcesso));
    }
}

TEST_F(Geral, PasswordHistoryRefusesTheNewestOnes)
{
    // History rows Antiga1 to Antiga4, dated one to four days back, so Antiga1 is the newest.
    for (int i = 1; i <= 4; ++i) {
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values (10, ?, ?)"));
        q.addBindValue(QDateTime::currentDateTime().addDays(-i));
        q.addBindValue(DLL_Cript(QStringLiteral("Antiga%1").arg(i)));
        ASSERT_TRUE(q.exec());
    }
    TdmSenhaFrm senha;
    TTrocaSenha pedido;
    pedido.SenhaAtual = QStringLiteral("SENHA1");
    pedido.UsaControleSenhas = QStringLiteral("S");
    // With three passwords checked, the newest three (Antiga1–Antiga3) are refused and Antiga4,
    // the fourth newest, is accepted.
    pedido.NroSenhas = 3;
    pedido.SenhaNova = QStringLiteral("Antiga3");
    EXPECT_EQ(senha.TrocaSenha(pedido).MensagemErro,
              QStringLiteral("A nova senha não pode ser igual a uma das últimas [3] senhas já utilizadas."));
    pedido.SenhaNova = QStringLiteral("Antiga4");
    EXPECT_TRUE(senha.TrocaSenha(pedido).Ok);
}

TEST_F(Geral, PasswordRulesAnswerAsJson)
{
    // The rules are read from branch 1, the logged-in branch.
    banco.Executa(QStringLiteral("update GER_REVENDA set CRITERIO_SEGURANCA_SENHA = 2, USA_CONTROLE_SENHAS = 'S', "
                                 "NRO_SENHAS_UTILIZADAS = 3, LIMITE_SENHAS_DIGITADAS = 5 where EMPRESA = 1 and REVENDA = 1"));
    const TPreparaSenhaResposta r = TdmSenhaFrm().PreparaSenha();
    EXPECT_EQ(r.ForcaSenha, 2);
    EXPECT_EQ(r.UsaControleSenhas, QStringLiteral("S"));
    EXPECT_EQ(r.NroSenhas, 3);
    EXPECT_EQ(r.LimiteSenhas, 5);
    const QString json = r.ToJson()->AsString();
    // The JSON carries status "00000" and the number of passwords checked.
    EXPECT_TRUE(json.contains(QStringLiteral("\"Status\":\"00000\""))) << json.toStdString();
    EXPECT_TRUE(json.contains(QStringLiteral("\"NroSenhas\":3"))) << json.toStdString();
}

TEST_F(Geral, ProductionDatabaseMarker)
{
    // The base counts as production, and the marker column holds a value after the check.
    EXPECT_TRUE(TConsultasGerais::EhBaseDeProducao());
    EXPECT_FALSE(banco.Valor(QStringLiteral("select BASE_PRODUCAO from GER_EMPRESA where EMPRESA = 1")).toString().isEmpty());
    EXPECT_TRUE(TConsultasGerais::EhBaseDeProducao());
    // The same file reached under another name counts as a restored copy.
    apl->SetDataBase(apl->DataBase() + QStringLiteral("-copia"));
    EXPECT_FALSE(TConsultasGerais::EhBaseDeProducao());
}

TEST_F(Geral, LoginVariables)
{
    // User 10 is salesperson 5 in department 7 of modality PC and mechanic 33, with extension 204
    // and three wrong password entries.
    banco.Executa(QStringLiteral(
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 1, 5, 10, 7);"
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 1, 7, 'PC');"
        "insert into OFI_MECANICO (EMPRESA, MECANICO, USUARIO) values (1, 33, 10);"
        "update GER_USUARIO set RAMAL_TELEFONICO = '204', NRO_DIGITACAO_SENHA_ERRADA = 3 where USUARIO = 10;"));
    QString ramal, modalidade, tipoMarca;
    int vendedor = 0, departamento = 0, mecanico = 0;
    // Results come back through the reference parameters; the IP is stored on the user row and the
    // wrong-entry count is set to null.
    TVariaveisLogin::AtualizaVarLogin(10, 1, 1, QStringLiteral("10.1.1.1"), ramal, modalidade, tipoMarca, vendedor,
                                      departamento, mecanico);
    EXPECT_EQ(ramal, QStringLiteral("204"));
    EXPECT_EQ(modalidade, QStringLiteral("PC"));
    EXPECT_EQ(tipoMarca, QStringLiteral("A"));
    EXPECT_EQ(vendedor, 5);
    EXPECT_EQ(departamento, 7);
    EXPECT_EQ(mecanico, 33);
    EXPECT_EQ(banco.Valor(QStringLiteral("select IP from GER_USUARIO where USUARIO = 10")).toString(), QStringLiteral("10.1.1.1"));
    EXPECT_TRUE(banco.Valor(QStringLiteral("select NRO_DIGITACAO_SENHA_ERRADA from GER_USUARIO where USUARIO = 10")).isNull());

    // In a branch where he is no salesperson, the previous logon's values stay.
    TVariaveisLogin::AtualizaVarLogin(10, 1, 2, QStringLiteral("10.1.1.1"), ramal, modalidade, tipoMarca, vendedor,
                                      departamento, mecanico);
    // Both the application's salesperson and the out value keep 5 from the first logon.
    EXPECT_EQ(apl->VendedorUsuario(), 5);
    EXPECT_EQ(vendedor, 5);
}

TEST_F(Geral, AgendaDatesCountWorkingDays)
{
    // Remind after 3 working days, pre-schedule after 0, tolerate 20 before pre-schedule and 1
    // before the reminder, all counted from the processing date.
    const QDate inicio = QDate(2030, 1, 1);
    apl->SetDataProcessamento(ToDateTime(inicio));
    banco.Executa(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, AGENDA_DIAS_LEMBRAR, AGENDA_DIAS_PREAGENDA, "
                                 "AGENDA_DIAS_TOLER_PRE, AGENDA_DIAS_TOLER_LEM) values (1, 1, 3, 0, 20, 1)"));
    auto dia = [&](int n, const char *tipo) {
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, ?, ?)"));
        q.addBindValue(inicio.addDays(n));
        q.addBindValue(QString::fromLatin1(tipo));
        ASSERT_TRUE(q.exec());
    };
    // Days +1 and +2 work, +3 is off, +4 to +15 work: 14 working days after the processing date.
    dia(1, "N");
    dia(2, "N");
    dia(3, "F");
    for (int n = 4; n <= 15; ++n)
        dia(n, "N");
    int cliente = 0, lembrar = 0, pre = 0, tolPre = 0, tolLem = 0;
    bool buscar = true;
    QString dLembrar, dPre, dTolPre, dTolLem;
    QStringList mensagens;
    auto chama = [&] {
        TVariaveisLogin::AtualizaParametros(cliente, lembrar, pre, tolPre, tolLem, buscar, dLembrar, dPre, dTolPre, dTolLem,
                                            [&](const QString &m) { mensagens << m; });
    };
    // Too few days: buscar turns false and one message, prefixed with its dialog type and "#$#",
    // says next month's calendar is missing.
    chama(); // 14 working days: not enough
    EXPECT_FALSE(buscar);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("mtInformation#$#O calendário para o próximo mês não está cadastrado.")));

    // A 15th working day at +16 is enough for the dates to be worked out.
    dia(16, "N");
    buscar = true;
    chama();
    EXPECT_TRUE(buscar);
    EXPECT_EQ(FromDateTime(apl->DataLembrar()).date(), inicio.addDays(4)); // the 2nd, 3rd and 5th work: the 5th
    EXPECT_EQ(apl->DataPreAgendado(), apl->DataLembrar());                 // 0 days keep the date before
    // Twenty working days do not exist within the calendar, so the tolerance stops at the last
    // working day, +16.
    EXPECT_EQ(FromDateTime(apl->DataToleranciaPre()).date(), inicio.addDays(16)); // fewer days: the last one
    EXPECT_EQ(FromDateTime(apl->DataToleranciaLem()).date(), inicio.addDays(1));
    // The text form is dd/MM/yyyy followed by midnight.
    EXPECT_EQ(dLembrar, inicio.addDays(4).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00"));
}

TEST_F(Geral, PartsReportBlockAndSmallLookups)
{
    // Sets the parts closing date of one branch of company 1; a null QDate clears it.
    auto encerramento = [&](int revenda, const QVariant &data) {
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = ? where EMPRESA = 1 and REVENDA = ?"));
        q.addBindValue(data);
        q.addBindValue(revenda);
        ASSERT_TRUE(q.exec());
    };
    // Branch 1 is closed through the end of the reference month and branch 2 only through the
    // month before.
    encerramento(1, QDate(2025, 3, 31));
    encerramento(2, QDate(2025, 2, 28));
    const TDateTime marco = ToDateTime(QDate(2025, 3, 15));
    // A blank branch list answers an empty string: nothing is blocked.
    EXPECT_EQ(TConsultasGerais::BloqueiaRelPecas(marco, QStringLiteral("   "), QStringLiteral("A")), QString());
    EXPECT_EQ(TConsultasGerais::BloqueiaRelPecas(marco, QStringLiteral("1"), QString()), QString());
    // Branch 2 is not closed through the reference date, so the message names it as [1.2].
    EXPECT_TRUE(TConsultasGerais::BloqueiaRelPecas(marco, QStringLiteral("1, 2"), QString()).contains(QStringLiteral("[1.2]")));
    // With kind "A", listing branch 1 alone still gives a message naming [1.2].
    EXPECT_TRUE(TConsultasGerais::BloqueiaRelPecas(marco, QStringLiteral("1"), QStringLiteral("A")).contains(QStringLiteral("[1.2]")));
    const QString b = TConsultasGerais::BloqueiaRelPecas(marco, QStringLiteral("1.1"), QStringLiteral("B"));
    EXPECT_TRUE(b.contains(QStringLiteral("[1.1]")));
    // With kind "B" the message ends asking for the period after the reference month to be
    // classified.
    EXPECT_TRUE(b.endsWith(QStringLiteral(" É necessário a classificação do período 4/2025."))) << b.toStdString();
    // A branch without a closing date is blocked too.
    encerramento(1, QVariant(QMetaType(QMetaType::QDate)));
    EXPECT_TRUE(TConsultasGerais::BloqueiaRelPecas(marco, QStringLiteral("1"), QString()).contains(QStringLiteral("[1.1]")));
    // Anything but numbers never reaches the statement.
    EXPECT_EQ(TConsultasGerais::BloqueiaRelPecas(marco, QStringLiteral("1) or (1=1"), QString()), QString());

    // Spaces, the accented letter and "!" are dropped, while letters, digits, "_", ".", "@" and
    // "-" stay.
    EXPECT_EQ(TConsultasGerais::RemoveCaracterEspecialEmail(QStringLiteral("Jo ão_x.y@ex-a.com!")),
              QStringLiteral("Joo_x.y@ex-a.com"));
    banco.Executa(QStringLiteral("insert into FAT_CLIENTE (CLIENTE, BLOQUEADO_PARA_DESCONTO) values (5, 'S')"));
    EXPECT_TRUE(TConsultasGerais::ValidaClienteBloqueadoParaDesconto(5));
    // Customer 0 has no row and is not blocked.
    EXPECT_FALSE(TConsultasGerais::ValidaClienteBloqueadoParaDesconto(0));
    TConsultasGerais::ValidaClienteBloqueadoParaDescontoAviso(5);
    // The warning is shown as a dialog; its line break is a lone "\r".
    EXPECT_EQ(dialogos.Textos().value(0),
              QStringLiteral("Cliente Bloqueado Para Desconto!\rFaturamento > Manutenção de Clientes > Cadastro de Clientes, aba Crédito"));
    EXPECT_FALSE(TConsultasGerais::UsaListag());
}

TEST_F(Geral, ReconDaysBySaleKind)
{
    // Customer 7 has no recon days of its own and customer 8 has 15; branch 1 invoices after 30
    // days and warns after 5; order 100 has a recon item and 101 does not.
    banco.Executa(QStringLiteral(
        "insert into FAT_CLIENTE (CLIENTE, DIASFAT_RECON) values (7, 0);"
        "insert into FAT_CLIENTE (CLIENTE, DIASFAT_RECON) values (8, 15);"
        "update PEC_PARAMETRO set DIASFAT_RECON = 30, DIASAVISO_RECON = 5 where EMPRESA = 1 and REVENDA = 1;"
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, ITEM_RECON) "
        "values (1, 1, 100, 1, 1, 55, 'S');"
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, ITEM_RECON) "
        "values (1, 1, 101, 1, 1, 55, 'N');"
        "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ITEM_RECON) values (1, 1, 400, 55, 'S');"
        "insert into CUM_PARTNET (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, "
        "CONTADOR_SAIDA, ITEM_ESTOQUE, ITEM_ESTOQUE_CUMMINS, PEDIDO, ITEM_RECON) values (1, 1, 1, '1', 'P21', 1, 55, 9, 200, 'S');"
        "insert into CUM_CUMPAS_PEDIDO_ITENS (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, "
        "CONTADOR_SAIDA, ITEM_ESTOQUE, ITEM_ESTOQUE_CUMMINS, PEDIDO, ITEM_RECON) values (1, 1, 1, '1', 'P21', 1, 55, 9, 300, 'S');"));
    const struct {
        const char *tipo;
        int revenda, cliente, contato, dias;
    } casos[] = {
        {"O", 1, 7, 101, 999}, // no remanufactured item
        {"O", 1, 7, 100, 30},  // the branch's invoicing days when the customer has none
        {"O", 1, 8, 100, 15},  // the customer's own days first
        {"O", 2, 7, 100, 999}, // the order belongs to branch 1
        {"A", 1, 7, 0, 5},     // warning days, read without counting
        {"A", 1, 8, 0, 15},
        {"A", 2, 7, 0, 0},     // a branch without days
        {"F", 1, 7, 0, 30},
        {"P", 1, 7, 200, 30},
        {"P", 1, 7, 300, 999}, // that order is in the other programme
        {"C", 1, 7, 300, 30},
        {"B", 1, 7, 400, 30},
        {"B", 1, 7, 401, 999},
        {"X", 1, 99, 0, 30},   // an unknown kind and customer: the branch's invoicing days
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.tipo << " " << c.revenda << " " << c.cliente << " " << c.contato);
        // 999 comes back when no remanufactured item is found for the kind and reference; the
        // reference is a service-order contact, an order or a counter sale, depending on the kind.
        EXPECT_EQ(TConsultasGerais::VerificaRecon(1, c.revenda, c.cliente, c.contato, QString::fromLatin1(c.tipo)), c.dias);
    }
}

TEST_F(Geral, PartnerBankReferralOpensTheBranchPage)
{
    QStringList chamadas;
    // The launcher is replaced so each call is recorded as program|arguments instead of opening
    // anything.
    DefineLancador([&](const QString &programa, const QStringList &argumentos) {
        chamadas << programa + QLatin1Char('|') + argumentos.join(QLatin1Char('|'));
    });
    // Only the branch, the DMS, the CPF, the company name, the birth date and the year vary; the
    // other fields are fixed.
    const auto indica = [](int revenda, const QString &dms, double cpf, const QString &razao, TDateTime nascimento,
                           int ano) {
        TConsultasGerais::IndiqueItau(1, revenda, dms, QStringLiteral("V"), QString(), QStringLiteral("11222333000181"),
                                      QString(), razao, QString(), QStringLiteral("Porto Alegre"), QStringLiteral("RS"),
                                      cpf, QStringLiteral("Ana"), QString(), QStringLiteral("ana@ex.com"), nascimento, 0,
                                      QStringLiteral("S"), ano, QStringLiteral("VW"), QString(), QStringLiteral("9BW123"),
                                      QString());
    };
    // A branch without a page opens nothing.
    indica(1, QStringLiteral("KESTOR"), 123, QStringLiteral("X"), 0, 0);
    EXPECT_TRUE(chamadas.isEmpty());

    // With a page set for branch 1, each referral opens one address.
    banco.Executa(QStringLiteral("update GER_REVENDA set WS_CAPTURA_LEADS_ITAU = 'https://parceiro.example/captura-lead.html' "
                                 "where EMPRESA = 1 and REVENDA = 1"));
    indica(1, QString(), 123, QStringLiteral("Silva & Filhos #1"), ToDateTime(QDate(1990, 5, 7)), 998);
    indica(1, QStringLiteral("KESTOR"), 0, QString(), 0, 2024);
    // The default launcher is put back before the checks, so a failed assertion cannot leave the
    // recorder installed.
    DefineLancador({});
    // Each recorded call starts with the system opener's program name.
    const QString abridor = AbridorDoSistema() + QLatin1Char('|');
    ASSERT_EQ(chamadas.size(), 2);
    // Without DMS the address goes on with the next key's "&"; the CPF takes eleven digits and the year four.
    EXPECT_EQ(chamadas[0], abridor + QStringLiteral(
                                         "https://parceiro.example/captura-lead.html&IndicadorVenda=V&CNPJPDV=11222333000181"
                                         "&RazaoSocial=Silva%20%26%20Filhos%20%231&Municipio=Porto%20Alegre&UF=RS"
                                         "&CPF=00000000123&Nome=Ana&Email=ana@ex.com&DataNascimento=07/05/1990"
                                         "&Chassi=9BW123&Marca=VW&Ano=0998"));
    // A CPF of 0, an empty company name and a zero birth date leave their keys out of the address.
    EXPECT_EQ(chamadas[1], abridor + QStringLiteral(
                                         "https://parceiro.example/captura-lead.html?DMS=KESTOR&IndicadorVenda=V"
                                         "&CNPJPDV=11222333000181&Municipio=Porto%20Alegre&UF=RS&Nome=Ana&Email=ana@ex.com"
                                         "&Chassi=9BW123&Marca=VW&Ano=2024"));
}

namespace {

// A JPEG of the given size made from a plain BMP by the shared picture routine.
QByteArray JpegDeTeste(int largura, int altura)
{
    // A BMP needs a 14-byte file header and a 40-byte info header, 54 bytes before the pixels;
    // each row is padded to four bytes, so width 40 gives 120 bytes and width 5 would give 15
    // rounded up to 16.
    QByteArray bmp("BM");
    // Appends a 32-bit value least significant byte first, as BMP headers store it.
    const auto poe32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const int linha = (largura * 3 + 3) / 4 * 4;
    // File size, a reserved zero, the pixel offset 54, the info-header size 40, then width and
    // height.
    poe32(54 + linha * altura);
    poe32(0);
    poe32(54);
    poe32(40);
    poe32(largura);
    poe32(altura);
    // One plane and 24 bits per pixel, then six zero fields: compression, image size, both
    // resolutions and the two colour counts.
    bmp.append(char(1)).append(char(0)).append(char(24)).append(char(0));
    for (int i = 0; i < 6; ++i)
        poe32(0);
    // Every pixel byte is 0x80, a flat grey.
    bmp.append(QByteArray(linha * altura, char(0x80)));
    QBuffer entrada(&bmp);
    entrada.open(QIODevice::ReadOnly);
    QByteArray jpeg;
    QBuffer saida(&jpeg);
    saida.open(QIODevice::WriteOnly);
    // The shared routine is asked for the picture's own size, so the output is only a conversion
    // to JPEG.
    EXPECT_TRUE(RedimensionaImagem(entrada, saida, largura, altura, 0, tpBMP));
    return jpeg;
}

// Width and height of a baseline JPEG, from its frame header; (0, 0) when there is none.
QSize TamanhoJpeg(const QByteArray &jpeg)
{
    // The size is read from the first FF C0 frame header; the file must start with FF D8 and hold
    // the nine bytes up to the width.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (!jpeg.startsWith("\xFF\xD8") || sof < 0 || sof + 9 > jpeg.size())
        return {};
    const auto u16 = [&](qsizetype i) { return (uchar(jpeg[i]) << 8) | uchar(jpeg[i + 1]); };
    // Height sits at offset 5 and width at offset 7 after the marker, each big-endian.
    return QSize(u16(sof + 7), u16(sof + 5));
}

} // namespace

TEST_F(Geral, PictureShrunkIntoTheBlobField)
{
    // One real JPEG and one text file with a .jpg name, both in the fixture's folder.
    const QString jpeg = pasta.filePath(QStringLiteral("foto.jpg"));
    const QString texto = pasta.filePath(QStringLiteral("foto-texto.jpg"));
    {
        QFile f(jpeg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(JpegDeTeste(40, 20));
        QFile t(texto);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("isto nao e uma imagem");
    }
    // A memory dataset with a code and a blob field, which will receive the picture.
    TClientDataSet cds;
    cds.DefineCampos({{QStringLiteral("CODIGO"), TFieldType::ftInteger, 0}, {QStringLiteral("FOTO"), TFieldType::ftBlob, 0}});
    cds.CreateDataSet();

    // No current record: nothing is read or told.
    TConsultasGerais::ReduzImagemJPG(pasta.filePath(QStringLiteral("falta.jpg")), 10, 16, cds, QStringLiteral("FOTO"));
    EXPECT_TRUE(dialogos.Textos().isEmpty());

    cds.Append();
    cds.Fields(0)->SetValue(1);
    cds.Post();
    // With a record, the missing file is reported once and the record stays in browse state.
    TConsultasGerais::ReduzImagemJPG(pasta.filePath(QStringLiteral("falta.jpg")), 10, 16, cds, QStringLiteral("FOTO"));
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Arquivo não encontrado.")});
    EXPECT_EQ(cds.State(), TDataSetState::dsBrowse);

    // A file that is no JPEG raises and leaves the record as it was.
    EXPECT_THROW(TConsultasGerais::ReduzImagemJPG(texto, 10, 16, cds, QStringLiteral("FOTO")), Exception);
    EXPECT_EQ(cds.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("FOTO"))->Value().isNull());

    // The 40 × 20 picture stored through arguments 10 and 16 comes out 16 wide and 10 high, and
    // the record is left in edit.
    TConsultasGerais::ReduzImagemJPG(jpeg, 10, 16, cds, QStringLiteral("FOTO"));
    EXPECT_EQ(cds.State(), TDataSetState::dsEdit); // left for the caller to post
    EXPECT_EQ(TamanhoJpeg(cds.FieldByName(QStringLiteral("FOTO"))->Value().toByteArray()), QSize(16, 10));
}
