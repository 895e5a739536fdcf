/*
 * Tests three helpers: wrong-password counting in TSenhaPeriodo::GravaSenhaErrada, the date-field
 * check TSenhaPeriodo::PeriodoOK driven through a fake selector, and text export with
 * TGeraTexto::GeraTexto. The password tests read GER_USUARIO back through Coluna. The export tests
 * read the written file back, decoding it as cp1252.
 */
#include "data/dm_geral.h"
#include "data/gera_texto.h"
#include "data/senha_periodo.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"
#include "util/cp1252.h"

#include <QFile>

using namespace ombrexa;

// Seeds one unblocked user, 20. The application IP is set so a block has an address to record.
class SenhaErrada : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into "
                                     "GER_USUARIO (USUARIO, LOGIN, BLOQUEADO) values (20, 'Z', 'N');"));
        ASSERT_TRUE(Inicia().ok);
        apl.SetIP(QStringLiteral("10.1.2.3"));
    }
    // The argument is pasted into the select as is, so it may also be an expression, as in the
    // same-day check.
    QVariant Coluna(const char *coluna)
    {
        const QVariant v =
            banco.Valor(QStringLiteral("select %1 from GER_USUARIO where USUARIO = 20").arg(QLatin1String(coluna)));
        // Fixed-width text comes back padded.
        return v.metaType().id() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v;
    }
};

// With control 'S' and a limit of 3, every call shows one warning: the fixed first line plus the
// remaining tries.
TEST_F(SenhaErrada, LimitOfThreeWarnsThenBlocksWithTheAddress)
{
    const QString primeiro = QStringLiteral("Usuário ou senha inválida.\r\n");
    struct Passo {
        bool podeTentar;
        const char *mensagem;
    } passos[] = {
        {true, "Usuário ainda possui [2] tentativas antes do bloqueio do sistema."},
        {true, "Usuário ainda possui [1] tentativas antes do bloqueio do sistema."},
        {false, "Usuário ultrapassou o limite diário de [3] senhas erradas e será bloqueado. \r\nFavor entrar em "
                "contato com o Administrador do Sistema para desbloqueio."},
    };
    int i = 0;
    for (const auto &p : passos) {
        dialogos.Limpa();
        // The arguments are the user, the daily limit and the control flag. The call returns
        // whether the user may try again.
        EXPECT_EQ(TSenhaPeriodo::GravaSenhaErrada(20, 3, QStringLiteral("S")), p.podeTentar) << i;
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].texto, primeiro + QString::fromUtf8(p.mensagem));
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtWarning);
        // The stored counter rises by one each call: 1, 2, 3.
        EXPECT_EQ(Coluna("NRO_DIGITACAO_SENHA_ERRADA").toInt(), ++i);
    }
    // The third error blocks the user and stores the application IP.
    EXPECT_EQ(Coluna("BLOQUEADO").toString(), QStringLiteral("S"));
    EXPECT_EQ(Coluna("IP_BLOQUEIO").toString(), QStringLiteral("10.1.2.3"));
}

TEST_F(SenhaErrada, CountRestartsOnANewServerDayWhateverTheProcessingDate)
{
    // Leaves two errors dated yesterday by the server's clock.
    banco.Executa(QStringLiteral("update GER_USUARIO set NRO_DIGITACAO_SENHA_ERRADA = 2, DTA_DIGITACAO_SENHA_ERRADA = "
                                 "current_date - 1 where USUARIO = 20;"));
    // The count restarts at 1 because the stored date is not today's.
    EXPECT_TRUE(TSenhaPeriodo::GravaSenhaErrada(20, 3, QStringLiteral("S")));
    EXPECT_EQ(Coluna("NRO_DIGITACAO_SENHA_ERRADA").toInt(), 1);
    EXPECT_EQ(Coluna("cast(DTA_DIGITACAO_SENHA_ERRADA as date) = current_date").toBool(), true);

    // A processing date typed at login far ahead does not reset today's count.
    apl.SetDataProcessamento(ToDateTime(QDate::currentDate().addDays(30)));
    // The processing date is 30 days ahead, but the count does not restart. It goes from 1 to 2,
    // reaching the limit of 2, so the call returns false and blocks the user.
    EXPECT_FALSE(TSenhaPeriodo::GravaSenhaErrada(20, 2, QStringLiteral("S")));
    EXPECT_EQ(Coluna("NRO_DIGITACAO_SENHA_ERRADA").toInt(), 2);
    EXPECT_EQ(Coluna("BLOQUEADO").toString(), QStringLiteral("S"));
}

TEST_F(SenhaErrada, WithoutPasswordControlOnlyWarns)
{
    // Control 'N', an empty control, or a limit of 0 each disable counting.
    const std::pair<const char *, int> casos[] = {{"N", 3}, {"", 3}, {"S", 0}};
    for (const auto &[controle, limite] : casos) {
        dialogos.Limpa();
        EXPECT_TRUE(TSenhaPeriodo::GravaSenhaErrada(20, limite, QString::fromLatin1(controle)));
        // Only the bare message appears, with no trailing line break and no count of tries.
        EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Usuário ou senha inválida.")});
    }
    // The counter column is never written, so it stays null.
    EXPECT_TRUE(Coluna("NRO_DIGITACAO_SENHA_ERRADA").isNull());
}

namespace {
// Fake date selector that records the tag PeriodoOK reads and writes, and how many times focus was
// requested.
struct SeletorFalso : ISeletorData {
    QString texto;
    int tag = 0;
    int focos = 0;
    QString EditText() const override { return texto; }
    int Tag() const override { return tag; }
    void SetTag(int t) override { tag = t; }
    void SetFocus() override { ++focos; }
};
} // namespace

TEST(PeriodoOK, InvalidDateIsReportedOnceThenOnlyFocused)
{
    // A plain TEST has no fixture, so it holds its own dialog recorder.
    GravadorDialogos dialogos;
    struct Passo {
        const char *texto;
        int tagAntes;
        bool ok;
        int tagDepois;
        int focos;
        int mensagens;
    } passos[] = {
        {"  /  /    ", 0, false, 0, 0, 0}, {"12/03/2025", 0, true, 0, 0, 0},  {"12/03/2025", 1, true, 1, 0, 0},
        {"31/02/2025", 0, false, 1, 1, 1}, {"31/02/2025", 1, false, 0, 1, 0}, {"31/02/2025", 2, true, 2, 0, 0},
    };
    for (const auto &p : passos) {
        dialogos.Limpa();
        SeletorFalso s;
        s.texto = QString::fromLatin1(p.texto);
        s.tag = p.tagAntes;
        EXPECT_EQ(TSenhaPeriodo::PeriodoOK(s), p.ok) << p.texto << " " << p.tagAntes;
        EXPECT_EQ(s.tag, p.tagDepois) << p.texto;
        EXPECT_EQ(s.focos, p.focos) << p.texto;
        EXPECT_EQ(static_cast<int>(dialogos.Registros().size()), p.mensagens) << p.texto;
    }
}

// Seeds two states; SP's name contains a semicolon and a non-ASCII letter. The grid has three
// columns, the middle one hidden.
class GeraTexto : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into GER_ESTADO (UF, NOME) "
            "values ('SP', 'São Paulo; capital');insert into GER_ESTADO (UF, NOME) values ('RJ', 'Rio');"));
        ASSERT_TRUE(Inicia().ok);
        grade.Colunas = {{QStringLiteral("Estado"), QStringLiteral("UF"), true},
                         {QStringLiteral("Oculta"), QStringLiteral("ALIQUOTA_ICMS"), false},
                         {QStringLiteral("Nome"), QStringLiteral("NOME"), true}};
        // Output goes to the test database's folder; the trailing slash is part of the path the
        // tests expect.
        pasta = banco.Pasta() + QStringLiteral("/");
    }
    // Opening failure is recorded as a non-fatal test failure, and reading continues.
    QString Le(const QString &arquivo)
    {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        return DecodificaCp1252(f.readAll());
    }
    TGradeTexto grade;
    QString pasta;
};

TEST_F(GeraTexto, WritesVisibleColumnsInTheEightBitCodePage)
{
    TClientDataSet *estado = dmGeral->Cds(QStringLiteral("cdsEstado"));
    estado->Open();
    grade.DataSet = estado;
    // An empty extension falls back to ".txt".
    const QString arquivo = TGeraTexto::GeraTexto(grade, QStringLiteral("estados"), pasta, QString());
    EXPECT_EQ(arquivo, pasta + QStringLiteral("estados.txt"));
    // Only visible columns are written, each followed by ';', the last included, with CRLF line
    // ends. The semicolon inside the name is written unquoted.
    EXPECT_EQ(Le(arquivo), QStringLiteral("Estado;Nome;\r\nRJ;Rio;\r\nSP;São Paulo; capital;\r\n"));
    QFile bruto(arquivo);
    ASSERT_TRUE(bruto.open(QIODevice::ReadOnly));
    // The raw file holds the single-byte cp1252 form of 'ã', not UTF-8.
    EXPECT_TRUE(bruto.readAll().contains("S\xe3o Paulo"));
    // Success is announced with the full path of the file.
    EXPECT_EQ(dialogos.Textos().last(), QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo));
}

TEST_F(GeraTexto, WithoutAnOpenDatasetOnlyTheTitles)
{
    // With no dataset assigned, only the title line is written.
    const QString arquivo = TGeraTexto::GeraTexto(grade, QStringLiteral("vazio"), pasta, QStringLiteral("csv"));
    EXPECT_EQ(Le(arquivo), QStringLiteral("Estado;Nome;\r\n"));
    // A dataset that is assigned but closed gives the same titles-only file.
    grade.DataSet = dmGeral->Cds(QStringLiteral("cdsEstado")); // closed
    EXPECT_EQ(Le(TGeraTexto::GeraTexto(grade, QStringLiteral("fechado"), pasta, QString())),
              QStringLiteral("Estado;Nome;\r\n"));
}

TEST_F(GeraTexto, MissingFolderOrNameStopsWithAWarning)
{
    // A folder that does not exist returns an empty path and warns.
    EXPECT_TRUE(
        TGeraTexto::GeraTexto(grade, QStringLiteral("x"), pasta + QStringLiteral("nao/existe/"), QString()).isEmpty());
    EXPECT_TRUE(dialogos.Textos().last().startsWith(QStringLiteral("O diretório para geração do arquivo")));
    // No folder at all: the name is asked for; cancelled, nothing is written.
    apl.SetDirArquivosExportacao(QString());
    dialogos.RespondeTexto(QString(), true);
    // With the name prompt cancelled, the result is empty and the required-field message is shown.
    EXPECT_TRUE(TGeraTexto::GeraTexto(grade, QStringLiteral("x"), QString(), QString()).isEmpty());
    EXPECT_EQ(dialogos.Textos().last(),
              QStringLiteral("Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]"));
    // A full path typed at the prompt is used exactly as the output file.
    dialogos.RespondeTexto(pasta + QStringLiteral("escolhido.txt"));
    EXPECT_EQ(TGeraTexto::GeraTexto(grade, QStringLiteral("x"), QString(), QString()),
              pasta + QStringLiteral("escolhido.txt"));
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("escolhido.txt")));
}
