/*
 * Tests the dialog service reached through Dialogos(). GravadorDialogos takes its place while it
 * lives, records each message and answers from queued responses, then from the default button. It
 * restores the previous service when destroyed. DialogosSemTela answers without a display and
 * writes each message to standard error.
 */
#include "platform/core/dialogos.h"

#include <gtest/gtest.h>

using namespace ombrexa;

TEST(Dialogos, RecorderCapturesAndAnswersFromScriptThenDefault)
{
    GravadorDialogos gravador;
    // Queued answers are used once each; the second message finds none left and gets its default
    // button, mrYes.
    gravador.RespondeMensagem(mrNo);
    EXPECT_EQ(Dialogos().Mensagem(QString(), QStringLiteral("Continuar?"), TMsgDlgType::mtConfirmation, mbYesNo, mbYes),
              mrNo);
    EXPECT_EQ(Dialogos().Mensagem(QString(), QStringLiteral("De novo?"), TMsgDlgType::mtConfirmation, mbYesNo, mbYes),
              mrYes);
    ASSERT_EQ(gravador.Registros().size(), 2u);
    // An empty title is filled in from the dialog type, so mtConfirmation gives "Confirmação".
    EXPECT_EQ(gravador.Registros()[0].titulo, QStringLiteral("Confirmação"));
    EXPECT_EQ(gravador.Textos(), (QStringList{QStringLiteral("Continuar?"), QStringLiteral("De novo?")}));

    QString valor = QStringLiteral("antes");
    // With true as the second argument, Entrada returns false and leaves valor as it was.
    gravador.RespondeTexto(QString(), true);
    EXPECT_FALSE(Dialogos().Entrada(QStringLiteral("T"), QStringLiteral("P"), valor));
    EXPECT_EQ(valor, QStringLiteral("antes"));
    gravador.RespondeTexto(QStringLiteral("depois"));
    EXPECT_TRUE(Dialogos().Entrada(QStringLiteral("T"), QStringLiteral("P"), valor));
    EXPECT_EQ(valor, QStringLiteral("depois"));
}

TEST(Dialogos, RecorderRestoresThePreviousServiceWhenDestroyed)
{
    IDialogos *antes = &Dialogos();
    {
        GravadorDialogos gravador;
        EXPECT_EQ(&Dialogos(), &gravador);
    }
    EXPECT_EQ(&Dialogos(), antes);
}

TEST(Dialogos, HeadlessTakesTheDefaultButton)
{
    DialogosSemTela semTela;
    EXPECT_EQ(semTela.Mensagem(QString(), QStringLiteral("x"), TMsgDlgType::mtWarning, mbYesNoCancel, mbCancel),
              mrCancel);
    QString valor;
    EXPECT_FALSE(semTela.Entrada(QStringLiteral("t"), QStringLiteral("p"), valor));
    // SemTela() is true in this test process.
    EXPECT_TRUE(SemTela());
}

// Without a display every message is a line on standard error: a carriage return inside it, alone or before a line
// feed, would make a terminal draw the next line over the start of this one.
TEST(Dialogos, HeadlessLinesEndWithALineFeedAlone)
{
    // The second case traces every ending: a lone CR and a CRLF each become one LF, and one more
    // LF closes the message, giving "um\ndois\n\ntrês\n\n".
    struct Caso {
        QString texto;
        std::string escrito;
    };
    const Caso casos[] = {
        {QStringLiteral("Não foi possível localizar.\r\nConfigure-o."),
         "Confirmação: Não foi possível localizar.\nConfigure-o.\n"},
        {QStringLiteral("um\rdois\r\n\r\ntrês\n"), "Confirmação: um\ndois\n\ntrês\n\n"},
        {QStringLiteral("sem quebra"), "Confirmação: sem quebra\n"},
    };
    DialogosSemTela semTela;
    for (const Caso &c : casos) {
        testing::internal::CaptureStderr();
        semTela.Mensagem(QString(), c.texto, TMsgDlgType::mtConfirmation, mbOK, mbOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.escrito);
    }
}
