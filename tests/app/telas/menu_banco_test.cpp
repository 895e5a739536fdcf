/*
 * Checks TMenuBanco, which builds the menu bar from menu rows read through an IConsultaBanco.
 * MenuFalso answers those reads from a vector of LinhaMenu and records every SQL text, so the
 * tests can check both the menus built and the statements asked for. Montagem wires the fake, a
 * TAplicacao, the bar and a label used as a status panel into one builder. The tests cover which
 * rows become actions, sub-menus filled when about to show, the level statement for each kind of
 * user, starting programs through the launcher hook set by DefineLancador, and the hint shown on
 * the label.
 */
#include "app/aplicacao.h"
#include "app/consulta_banco.h"
#include "app/telas/menu_banco.h"
#include "platform/core/dialogos.h"
#include "util/lancador.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSqlField>
#include <QSqlRecord>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace ombrexa;

namespace {

// One menu row; tipo and programa fill the TIPO and PROGRAMA columns.
struct LinhaMenu {
    int menu;
    int pai; // 0: top level
    const char *descricao;
    const char *tipo;
    const char *programa;
};

// Builds a record with the columns the builder reads. A top-level row gets a null integer
// MENU_PAI, as the database would return it, not 0. Every row carries the same PARAMETROS, -a "b
// c", which the launcher test expects split into -a and b c.
QSqlRecord Registro(const LinhaMenu &l)
{
    QSqlRecord r;
    auto campo = [&r](const char *nome, const QVariant &v) {
        // Each field takes the type of its value, so MENU and MENU_PAI are integer fields and the
        // texts are string fields.
        QSqlField f(QString::fromLatin1(nome), v.metaType());
        f.setValue(v);
        r.append(f);
    };
    campo("MENU", l.menu);
    campo("MENU_PAI", l.pai ? QVariant(l.pai) : QVariant(QMetaType(QMetaType::Int)));
    campo("DES_MENU", QString::fromUtf8(l.descricao));
    campo("TIPO", QString::fromLatin1(l.tipo));
    campo("PROGRAMA", QString::fromUtf8(l.programa));
    campo("PARAMETROS", QStringLiteral("-a \"b c\""));
    return r;
}

// The menu rows as the database answers them: per level statement, the rows of that parent (in no order; the
// builder sorts them), and "select * from GER_MENU where MENU = ?" by number.
class MenuFalso : public IConsultaBanco {
public:
    std::vector<LinhaMenu> linhas;
    QStringList comandos;

    // Looks up by number when asked for one row; otherwise it answers every row of the parent
    // named in the statement.
    QList<QSqlRecord> Consulta(const QString &sql, const QVariantList &parametros) override
    {
        comandos << sql;
        QList<QSqlRecord> r;
        // A prefix match, so text appended after the placeholder still counts as the by-number
        // look-up; the number is the first parameter.
        if (sql.startsWith(QLatin1String("select * from GER_MENU where MENU = ?"))) {
            for (const LinhaMenu &l : linhas)
                if (l.menu == parametros.value(0).toInt())
                    r << Registro(l);
            return r;
        }
        // Takes the parent from "MENU_PAI = n". The top-level statements say "is null" instead,
        // which leaves no match and so gives parent 0.
        static const QRegularExpression igual(QStringLiteral("MENU_PAI\\s*=\\s*(\\d+)"));
        const auto m = igual.match(sql);
        const int pai = m.hasMatch() ? m.captured(1).toInt() : 0;
        // Walked backwards so rows come out in reverse order of the vector; a builder that did not
        // sort would then give the wrong order.
        for (auto it = linhas.rbegin(); it != linhas.rend(); ++it)
            if (it->pai == pai)
                r << Registro(*it);
        return r;
    }
};

// Members are built in declaration order, so banco, apl, barra and painel all exist before menu
// takes them in its initializer.
struct Montagem {
    MenuFalso banco;
    TAplicacao apl;
    QMenuBar barra;
    QLabel painel;
    TMenuBanco menu{barra, apl, banco, &painel};

    // The captions of a level, "-" for separators.
    static QStringList Legendas(const QList<QAction *> &acoes)
    {
        QStringList r;
        for (QAction *a : acoes)
            r << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return r;
    }
};

// Rows are in no order of number. The first test expects 220005 dropped as a leading separator and
// 220008 as a repeat of 220007. It expects 230001 and 12500 left out by number, and 220010 kept
// under Cadastros only. Under Janelas, 14500 is shown but 15000 is not.
const std::vector<LinhaMenu> kArvore = {
    {220005, 0, "-", "", ""},
    {220006, 0, "Cadastros", "F", ""},
    {220007, 0, "-", "", ""},
    {220008, 0, "-", "", ""},
    {220009, 0, "Processos", "V", "/opt/ombrexa/processos"},
    {230001, 0, "Fora da faixa", "F", ""},
    {12500, 0, "Fora da lista", "F", ""},
    {979999, 0, "Janelas", "F", ""},
    {220010, 220006, "Importar", "F", ""},
    {220011, 220006, "-", "", ""},
    {220012, 220006, "Exportar", "F", ""},
    {220010, 979999, "Importar de novo", "F", ""},
    {220013, 979999, "Cascata", "F", ""},
    {14500, 979999, "Catorze e meio", "F", ""},
    {15000, 979999, "Quinze", "F", ""},
};

} // namespace

TEST(MenuBanco, LevelsSkipLeadingAndRepeatedSeparatorsAndFilterNumbers)
{
    Montagem m;
    m.banco.linhas = kArvore;
    m.menu.MontaMenu();
    // Sorted by number, the top level reads 12500, 220005, 220006, 220007, 220008, 220009, 230001,
    // 979999. After the drops, that leaves Cadastros, one separator, Processos and Janelas.
    EXPECT_EQ(Montagem::Legendas(m.barra.actions()),
              (QStringList{"Cadastros", "-", "Processos", "Janelas"}));
    // Actions are named mni followed by the row's number.
    for (const char *nome : {"mni220006", "mni220007", "mni220009", "mni979999"})
        EXPECT_NE(m.barra.findChild<QAction *>(QString::fromLatin1(nome)), nullptr) << nome;
    for (const char *nome : {"mni220005", "mni220008", "mni230001", "mni12500"})
        EXPECT_EQ(m.barra.findChild<QAction *>(QString::fromLatin1(nome)), nullptr) << nome;

    // Cadastros got its first child while being built; the rest comes when its sub-menu is about to show.
    QAction *cadastros = m.menu.Item(220006);
    ASSERT_NE(cadastros, nullptr);
    ASSERT_NE(cadastros->menu(), nullptr);
    EXPECT_EQ(Montagem::Legendas(cadastros->menu()->actions()), QStringList{"Importar"});
    // The level's pass starts as after a separator, and its first child was added before it: the separator that
    // follows the first child is left out.
    Q_EMIT cadastros->menu()->aboutToShow();
    EXPECT_EQ(Montagem::Legendas(cadastros->menu()->actions()), (QStringList{"Importar", "Exportar"}));
    // The query count before a second showing; it must not grow.
    const int comandos = m.banco.comandos.size();
    Q_EMIT cadastros->menu()->aboutToShow();
    EXPECT_EQ(m.banco.comandos.size(), comandos) << "a complete level is not read again";

    // 220010 was built under Cadastros: under Janelas it is left out. 14500 is one of the listed general entries,
    // 15000 is not.
    QAction *janelas = m.menu.Item(979999);
    ASSERT_NE(janelas, nullptr);
    ASSERT_NE(janelas->menu(), nullptr);
    Q_EMIT janelas->menu()->aboutToShow();
    // Sorted, the children are 14500, 15000, 220010, 220013. 15000 and the repeated 220010 go,
    // leaving Catorze e meio and Cascata.
    EXPECT_EQ(Montagem::Legendas(janelas->menu()->actions()), (QStringList{"Catorze e meio", "Cascata"}));
    EXPECT_EQ(m.barra.findChild<QAction *>(QStringLiteral("mni15000")), nullptr);
    EXPECT_EQ(m.barra.findChildren<QAction *>(QStringLiteral("mni220010")).size(), 1);
}

TEST(MenuBanco, LevelStatementPerKindOfUser)
{
    struct Caso {
        int usuario;
        int grupo;
        QList<qint64> sempreVisivel;
        QString esperado;
    };
    // The group user's statement: that user's own active entries for company 3, branch 4. The
    // spacing is part of the text, since it is compared exactly.
    const QString grupo = QStringLiteral(
        "select M.MENU, M.MENU_PAI, M.DES_MENU, M.TIPO, M.PROGRAMA from  GER_MENU M, GER_USUARIO_MENU U where "
        "M.MENU     = U.MENU and   M.MENU_PAI  is null  and   U.EMPRESA  = 3 and   U.REVENDA  = 4 and   U.USUARIO  "
        "= 7 and   M.ATIVO    = 'S'");
    // A group user with an always-visible list adds a union for those numbers and for separators;
    // with an empty list there is no union. A user of group 0 gets every active top-level row, and
    // user 0 gets every top-level row, active or not.
    const Caso casos[] = {
        {7, 2, {10, 20},
         grupo + QStringLiteral(" union select M.MENU, M.MENU_PAI, M.DES_MENU, M.TIPO, M.PROGRAMA from  GER_MENU M "
                                "where M.MENU_PAI  is null  and   M.ATIVO      = 'S' and  (M.MENU in (10,20)   or  "
                                "M.DES_MENU   = '-')")},
        {7, 2, {}, grupo},
        {7, 0, {10},
         QStringLiteral("select MENU, MENU_PAI, DES_MENU, TIPO, PROGRAMA from  GER_MENU  where MENU_PAI  is null  "
                        "and   ATIVO = 'S' order by MENU")},
        {0, 0, {10},
         QStringLiteral("select MENU, MENU_PAI, DES_MENU, TIPO, PROGRAMA from  GER_MENU where MENU_PAI  is null  "
                        "order by MENU")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        Montagem m;
        m.apl.SetUsuario(c.usuario);
        m.apl.SetGrupoUsu(c.grupo);
        m.apl.SetEmpresa(3);
        m.apl.SetRevenda(4);
        m.apl.SetLstMenuSempreVisivel(c.sempreVisivel);
        m.menu.MontaMenu();
        // The first statement issued is the top-level one.
        ASSERT_FALSE(m.banco.comandos.isEmpty());
        EXPECT_EQ(m.banco.comandos.first(), c.esperado);
    }
    // The first child of a group user's item asks for the always-visible entries only.
    Montagem m;
    m.apl.SetUsuario(7);
    m.apl.SetGrupoUsu(2);
    m.apl.SetLstMenuSempreVisivel({220010});
    m.banco.linhas = kArvore;
    m.menu.MontaMenu();
    ASSERT_GE(m.banco.comandos.size(), 2);
    // The second statement is the first child read for Cadastros, 220006, restricted to the
    // always-visible numbers.
    EXPECT_TRUE(m.banco.comandos[1].contains(QStringLiteral("M.MENU_PAI  = 220006")));
    EXPECT_TRUE(m.banco.comandos[1].endsWith(QStringLiteral(" and   M.MENU in (220010)")));
}

TEST(MenuBanco, ProgramEntriesStartThroughTheLauncher)
{
    struct Lancado {
        QString programa;
        QStringList argumentos;
    };
    std::vector<Lancado> lancados;
    bool falha = false;
    // Records each start, or throws when falha is set, as a launcher that could not start the
    // program would.
    const auto falso = [&](const QString &p, const QStringList &a) {
        if (falha)
            throw std::runtime_error("não iniciou");
        lancados.push_back({p, a});
    };
    // The hook stays set after the test, so it is cleared at the end.
    DefineLancador(falso);
    GravadorDialogos dialogos;
    Montagem m;
    m.banco.linhas = kArvore;
    m.banco.linhas.push_back({40001, 0, "Outro sistema", "V", "/opt/outro"});
    m.banco.linhas.push_back({220014, 0, "Com argumentos", "V", "/bin/true --x \"a b\""});
    // Gives the login and password handed to some entries as arguments; the space in the password
    // shows it stays one argument.
    m.menu.CredenciaisLogin = [] { return qMakePair(QStringLiteral("JOAO"), QStringLiteral("se nha")); };
    m.menu.MontaMenu();

    // Processos starts its program with the row's PARAMETROS split at spaces outside quotes.
    m.menu.Item(220009)->trigger();
    ASSERT_EQ(lancados.size(), 1u);
    EXPECT_EQ(lancados[0].programa, QStringLiteral("/opt/ombrexa/processos"));
    EXPECT_EQ(lancados[0].argumentos, (QStringList{"-a", "b c"}));

    // A free action carrying 40001 as data goes through the same click handler; this entry gets
    // the credentials as arguments instead of the row's PARAMETROS.
    QAction outro(QStringLiteral("x"));
    outro.setData(40001);
    m.menu.mniItemVariavelClick(&outro);
    ASSERT_EQ(lancados.size(), 2u);
    EXPECT_EQ(lancados[1].argumentos, (QStringList{"JOAO", "se nha"}));

    // A program written with its own arguments starts that program, its arguments before the row's.
    QAction comArgumentos(QStringLiteral("z"));
    comArgumentos.setData(220014);
    m.menu.mniItemVariavelClick(&comArgumentos);
    ASSERT_EQ(lancados.size(), 3u);
    EXPECT_EQ(lancados[2].programa, QStringLiteral("/bin/true"));
    EXPECT_EQ(lancados[2].argumentos, (QStringList{"--x", "a b", "-a", "b c"}));
    // The same row through the real launcher starts without a complaint.
    DefineLancador({});
    m.menu.mniItemVariavelClick(&comArgumentos);
    EXPECT_TRUE(dialogos.Registros().empty()) << dialogos.Textos().join(QLatin1Char('|')).toStdString();
    DefineLancador(falso);

    // A launcher that throws gives one error dialog naming the program's path.
    falha = true;
    m.menu.Item(220009)->trigger();
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    EXPECT_TRUE(dialogos.Registros()[0].texto.startsWith(
        QStringLiteral("[Erro 2014] Programa não encontrado no Diretório: [/opt/ombrexa/processos]. \r\nAcesse:")));

    // A number with no row gives [Erro 2013].
    QAction sumido(QStringLiteral("y"));
    sumido.setData(555);
    m.menu.mniItemVariavelClick(&sumido);
    ASSERT_EQ(dialogos.Registros().size(), 2u);
    EXPECT_EQ(dialogos.Registros()[1].texto, QStringLiteral("[Erro 2013] Programa não foi encontrado."));
    DefineLancador({});
}

TEST(MenuBanco, HintShowsTheEntryNumberOnPanelTwo)
{
    Montagem m;
    // The number after MenuOpcao: goes to the panel, and anything before a "|" is ignored. A hint
    // without the marker empties the panel, and a number of 24 digits keeps only its first 20.
    const std::pair<const char *, const char *> casos[] = {
        {"MenuOpcao:220010", "220010"},
        {"curto|MenuOpcao:979999", "979999"},
        {"Outra dica", ""},
        {"MenuOpcao:123456789012345678901234", "12345678901234567890"},
    };
    for (const auto &[hint, esperado] : casos) {
        // Set before each case so that emptying the panel shows as a change.
        m.painel.setText(QStringLiteral("antes"));
        m.menu.DisplayHint(QString::fromLatin1(hint));
        EXPECT_EQ(m.painel.text(), QString::fromLatin1(esperado)) << hint;
    }
}
