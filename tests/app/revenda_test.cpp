#include "tests/support/ambiente_login.h"

#include <QSqlQuery>

using namespace ombrexa;

namespace {

class BuscaRevenda : public teste::AmbienteLogin {
protected:
    void Encerramento(const QDate &data)
    {
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = ?"));
        q.addBindValue(data);
        ASSERT_TRUE(q.exec());
    }
};

} // namespace

TEST_F(BuscaRevenda, ProcessingMonthWindowAgainstTheClosingDate)
{
    // Months relative to the server's: closing month, processing month, refused, the month the message names.
    struct Caso {
        int encerramento;
        int processamento;
        const char *sistema;
        bool recusa;
    } casos[] = {
        {-1, 0, "", false},  // closed last month, working this month
        {-2, 0, "", true},   // two months behind: the month after the closing must be worked first
        {0, 0, "", false},   // closed this month, still working in it
        {-1, -1, "", true},  // working in the closing month while the server is already past it
        {0, 1, "", true},    // a processing month after the server's
        {-2, 0, "NFE", false}, // this system is never held to the window
    };
    apl->SetUsuario(0); // user 0 may use any processing date
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.encerramento * 10 + c.processamento);
        Encerramento(Mes(c.encerramento).addDays(9));
        apl->SetSistema(QString::fromLatin1(c.sistema));
        apl->SetEmpresa(1);
        apl->SetRevenda(1);
        apl->SetDataProcessamento(ToDateTime(Mes(c.processamento).addDays(c.processamento == 0 ? QDate::currentDate().day() - 1 : 4)));
        dialogos.Limpa();
        EXPECT_EQ(apl->BuscaDadosRevenda(true), !c.recusa);
        if (c.recusa) {
            ASSERT_EQ(dialogos.Registros().size(), 1u);
            EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtWarning);
            EXPECT_TRUE(dialogos.Registros()[0].texto.contains(
                QStringLiteral("[%1]").arg(Mes(c.encerramento + 1).toString(QStringLiteral("MM/yyyy")))));
            EXPECT_TRUE(apl->RazaoSocial().isEmpty());
        } else {
            EXPECT_TRUE(dialogos.Registros().empty());
            EXPECT_EQ(apl->RazaoSocial(), QStringLiteral("Matriz Ltda"));
        }
    }
}

TEST_F(BuscaRevenda, ProcessingDateOtherThanTheServersNeedsFunction247)
{
    apl->SetUsuario(10);
    apl->SetEmpresa(1);
    apl->SetRevenda(1);
    apl->SetDataProcessamento(ToDateTime(QDate::currentDate().addDays(QDate::currentDate().day() > 1 ? -1 : 1)));
    EXPECT_FALSE(apl->BuscaDadosRevenda(true));
    EXPECT_EQ(dialogos.Textos().value(0),
              QStringLiteral("[Erro 2454] Usuário não possui permissão para alterar a Data de Processamento.(Função 247)"));
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (10, 247)"));
    EXPECT_TRUE(apl->BuscaDadosRevenda(true));
}

TEST_F(BuscaRevenda, DefaultBranchAndRequestedBranch)
{
    banco.Executa(QStringLiteral(
        "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (16, 1, 1, 1, 1, 'N');"
        "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (16, 1, 2, 2, 2, 's');"));
    apl->SetUsuario(16);
    ASSERT_TRUE(apl->BuscaRevendaPadraoUsuario(QString(), QString(), true));
    EXPECT_EQ(apl->Revenda(), 2);
    EXPECT_EQ(apl->CaixaUsuarioRevenda(), 2);
    // A requested branch without a row of the user is still taken; cash desk and printer stay.
    ASSERT_TRUE(apl->BuscaRevendaPadraoUsuario(QStringLiteral("1"), QStringLiteral("3"), true));
    EXPECT_EQ(apl->Revenda(), 3);
    EXPECT_EQ(apl->CaixaUsuarioRevenda(), 2);
    // Branch 2's brand "LX" reads "TOYO"; its footer uses the company name.
    apl->SetUsuario(0);
    apl->SetRevenda(2);
    ASSERT_TRUE(apl->BuscaDadosRevenda(true));
    EXPECT_EQ(apl->Marca(), QStringLiteral("TOYO"));
    EXPECT_EQ(apl->RevendaRodape(), QStringLiteral("Filial Ltda"));
    EXPECT_EQ(apl->NomeEmpresa(), QStringLiteral("Matriz Ltda"));
    // No row at all.
    apl->SetUsuario(99);
    EXPECT_FALSE(apl->BuscaRevendaPadraoUsuario(QString(), QString(), true));
    EXPECT_EQ(dialogos.Textos().value(0),
              QStringLiteral("[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema."));
}

TEST_F(BuscaRevenda, PeriodicPasswordChange)
{
    banco.Executa(QStringLiteral("update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 90, "
                                 "QTDE_DIAS_AVISA_TROCA = 15 where EMPRESA = 1 and REVENDA = 1"));
    const TDateTime hoje = ToDateTime(QDate::currentDate());
    apl->SetDtaUltTrocaSenha(hoje - 90 + 0.4); // changed 90 days ago, in the morning
    dialogos.RespondeMensagem(mrYes);
    EXPECT_TRUE(apl->VerificaTrocaSenha());
    EXPECT_TRUE(apl->UsuarioSenhaExpirada());
    EXPECT_TRUE(apl->UsuarioTrocaSenha());
    EXPECT_EQ(dialogos.Textos().value(0), QStringLiteral("Sua Senha expirou.\r\nDeseja alterá-la agora?"));

    dialogos.Limpa();
    apl->SetDtaUltTrocaSenha(hoje - 80);
    EXPECT_TRUE(apl->VerificaTrocaSenha());
    EXPECT_FALSE(apl->UsuarioSenhaExpirada());
    EXPECT_FALSE(apl->UsuarioTrocaSenha());
    EXPECT_EQ(dialogos.Textos().value(0), QStringLiteral("Sua Senha expira em [10] dias.\r\nDeseja alterá-la agora?"));

    dialogos.Limpa();
    apl->SetDtaUltTrocaSenha(hoje - 74);
    EXPECT_FALSE(apl->VerificaTrocaSenha());
    EXPECT_TRUE(dialogos.Registros().empty());
}

// A login nobody types (a scheduled start, the next copy of a job) is never refused for the turn of a day: its
// processing date is the server's, whatever the program's clock said a moment before, or the date the job's copy
// before it handed on when that is the server's date or the day before. Any other date handed on gives way to the
// server's.
TEST_F(BuscaRevenda, AnUnattendedLoginTakesOneProcessingDateAcrossMidnight)
{
    apl->SetUsuario(10); // without function 247
    apl->SetEmpresa(1);
    apl->SetRevenda(1);
    QSqlQuery hoje(banco.Conexao());
    ASSERT_TRUE(hoje.exec(QStringLiteral("select current_date from RDB$DATABASE")) && hoje.next());
    const QDate servidor = hoje.value(0).toDate();
    struct Caso {
        const char *nome;
        QDate relogio;  // the program's own clock at its start
        QDate herdada;  // handed on by the copy before
        QDate esperada;
    };
    const Caso casos[] = {
        {"início às 23:59:58", servidor.addDays(-1), QDate(), servidor},
        {"cópia seguinte depois da meia-noite", servidor, servidor.addDays(-1), servidor.addDays(-1)},
        {"cópia seguinte no mesmo dia", servidor, servidor, servidor},
        {"data herdada antiga demais", servidor, servidor.addDays(-2), servidor},
        {"data herdada no futuro", servidor, servidor.addDays(1), servidor},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        apl->SetDataProcessamento(ToDateTime(c.relogio));
        apl->SetDataProcessamentoDoServidor(true, c.herdada);
        dialogos.Limpa();
        EXPECT_TRUE(apl->BuscaDadosRevenda(true)) << dialogos.Textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(FromDateTime(apl->DataProcessamento()).date(), c.esperada);
    }
    // A login someone types keeps the rule: another date than the server's needs the function.
    apl->SetDataProcessamentoDoServidor(false);
    apl->SetDataProcessamento(ToDateTime(servidor.addDays(-1)));
    EXPECT_FALSE(apl->BuscaDadosRevenda(true));
}
