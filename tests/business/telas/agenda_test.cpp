/*
 * Exercises TAgendaRelatorio, which saves the controls of a report's filter panel as name||value
 * entries joined by ;; and puts them back, moves the panel's dates for a scheduled run, and stores
 * the schedule in GER_AGENDAMENTO. Tela builds a form with one control of each kind, Preenche
 * gives each a distinct value, and the cases save from one screen and restore into a fresh one.
 * Date cases inject the current day through agenda.Hoje; database cases install apl as the
 * application so the stored row carries its company, branch and user.
 */
#include "business/telas/agenda.h"

#include "ui/date_picker.h"
#include "ui/edit_numero.h"
#include "ui/edit_sel_registro.h"
#include "ui/mes_ano_edit.h"
#include "ui/radio_group.h"
#include "util/datas.h"

#include "tests/data/apoio_dados.h"
#include "tests/support/impressao_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

TDateTime Dia(int a, int m, int d)
{
    // Day 0 stands for a picker with no date in these cases.
    return ToDateTime(QDate(a, m, d));
}

template <class T>
T *Cria(QWidget *pai, const char *nome)
{
    // The Qt parent owns the widget, so destroying the Tela's form frees every control; the name
    // is what findChild and the saved text refer to.
    auto *w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// A report screen with one control of every kind in its filter panel, a group box and a tab page inside it,
// and a scroll area whose contents the walkers must leave out.
struct Tela {
    // Its object name is stored as FORMULARIO.
    QWidget form;
    // Passed to every call as the panel to walk; its name is stored as PANEL.
    QWidget *painel;
    Tela()
    {
        form.setObjectName(QStringLiteral("frmRelTeste"));
        painel = Cria<QWidget>(&form, "pnlFiltros");
        // The two pickers come first, and the saved text is expected to start with them.
        Cria<TDatePicker>(painel, "edtDataIni");
        Cria<TDatePicker>(painel, "edtDataFim");
        Cria<QLineEdit>(painel, "edtData");
        // "Data" is the tail of "edtData", which is what the first-match lookup on restore trips
        // over.
        Cria<QLineEdit>(painel, "Data");
        Cria<TEditNumero>(painel, "edtNumero");
        Cria<TEditSelRegistro>(painel, "edtRevenda");
        auto *texto = Cria<QComboBox>(painel, "cbxTexto");
        // Editable, so it can hold the free text that the round trip expects back.
        texto->setEditable(true);
        auto *indice = Cria<QComboBox>(painel, "cbxIndice");
        // Not editable; its state travels as the index, 2 for C.
        indice->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        Cria<QCheckBox>(painel, "chkAtivo");
        auto *spin = Cria<QSpinBox>(painel, "speDias");
        spin->setRange(0, 999);
        // Checkable items are saved one by one as clbMarcas[item]||True or False.
        auto *marcas = Cria<QListWidget>(painel, "clbMarcas");
        for (const char *m : {"FIAT", "VW", "GM"}) {
            auto *item = new QListWidgetItem(QString::fromLatin1(m), marcas);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        Cria<QRadioButton>(painel, "rbNovos");
        Cria<QRadioButton>(painel, "rbUsados");
        auto *grupo = Cria<TRadioGroup>(painel, "rgTipo");
        grupo->SetItems({QStringLiteral("Um"), QStringLiteral("Dois"), QStringLiteral("Três")});
        // Not checkable: its items are expected back as CRLF-ended lines.
        Cria<QListWidget>(painel, "lstCodigos");
        Cria<TMesAnoEdit>(painel, "edtMesAno");
        Cria<QDateEdit>(painel, "dteEmissao");
        // Controls inside a group box and a tab page are saved too.
        auto *caixa = Cria<QGroupBox>(painel, "gbxOutros");
        Cria<QLineEdit>(caixa, "edtDentroGrupo");
        Cria<TDatePicker>(caixa, "edtBaseIni");
        auto *abas = Cria<QTabWidget>(painel, "pgcAbas");
        // Created without a parent; addTab reparents it under the tab widget.
        auto *aba = Cria<QWidget>(nullptr, "tabUm");
        abas->addTab(aba, QStringLiteral("Um"));
        Cria<QLineEdit>(aba, "edtNaAba");
        // setWidget reparents the contents under the scroll area, and edtFora there must stay out
        // of both saving and restoring.
        auto *rolagem = Cria<QScrollArea>(painel, "scrFora");
        auto *conteudo = Cria<QWidget>(nullptr, "conteudoFora");
        rolagem->setWidget(conteudo);
        Cria<QLineEdit>(conteudo, "edtFora");
    }
    // Recursive search by object name under the form; a null result would crash the case, so names
    // must match Tela's.
    template <class T>
    T *c(const char *nome) { return form.findChild<T *>(QString::fromLatin1(nome)); }
};

// Every control gets a value different from its default, edtFora included, which the round trip
// expects not to carry over.
void Preenche(Tela &t)
{
    t.c<TDatePicker>("edtDataIni")->SetDate(Dia(2024, 3, 1));
    t.c<TDatePicker>("edtDataFim")->SetDate(Dia(2024, 3, 31));
    t.c<QLineEdit>("edtData")->setText(QStringLiteral("longo"));
    t.c<QLineEdit>("Data")->setText(QStringLiteral("curto"));
    t.c<TEditNumero>("edtNumero")->SetText(QStringLiteral("42"));
    t.c<TEditSelRegistro>("edtRevenda")->SetText(QStringLiteral("3"));
    t.c<QComboBox>("cbxTexto")->setEditText(QStringLiteral("livre"));
    t.c<QComboBox>("cbxIndice")->setCurrentIndex(2);
    t.c<QCheckBox>("chkAtivo")->setChecked(true);
    t.c<QSpinBox>("speDias")->setValue(15);
    t.c<QListWidget>("clbMarcas")->item(1)->setCheckState(Qt::Checked);
    t.c<QRadioButton>("rbUsados")->setChecked(true);
    t.c<TRadioGroup>("rgTipo")->SetItemIndex(1);
    t.c<QListWidget>("lstCodigos")->addItems({QStringLiteral("10"), QStringLiteral("20")});
    t.c<TMesAnoEdit>("edtMesAno")->SetText(QStringLiteral("03/2024"));
    t.c<QDateEdit>("dteEmissao")->setDate(QDate(2024, 2, 10));
    t.c<QLineEdit>("edtDentroGrupo")->setText(QStringLiteral("grupo"));
    t.c<TDatePicker>("edtBaseIni")->SetDate(Dia(2023, 1, 1));
    t.c<QLineEdit>("edtNaAba")->setText(QStringLiteral("aba"));
    t.c<QLineEdit>("edtFora")->setText(QStringLiteral("fora"));
}

TEST(AgendaControles, IdaEVoltaDeTodosOsTipos)
{
    Tela origem;
    Preenche(origem);
    TAgendaRelatorio agenda;
    // Dates are saved as dd/MM/yyyy, 01/03/2024 for 1 March.
    agenda.SalvaEstadoControles(&origem.form, origem.painel);
    EXPECT_TRUE(agenda.Config.startsWith(QStringLiteral("edtDataIni||01/03/2024;;edtDataFim||31/03/2024;;")))
        << agenda.Config.toStdString();
    EXPECT_TRUE(agenda.Config.contains(QStringLiteral(";;clbMarcas[FIAT]||False;;clbMarcas[VW]||True;;")));
    EXPECT_TRUE(agenda.Config.contains(QStringLiteral(";;lstCodigos||10\r\n20\r\n;;")));
    EXPECT_TRUE(agenda.Config.contains(QStringLiteral(";;rbUsados||True;;")));
    EXPECT_TRUE(agenda.Config.contains(QStringLiteral(";;cbxIndice||2;;")));
    EXPECT_FALSE(agenda.Config.contains(QStringLiteral("edtFora"))) << "a scroll area is not entered";

    Tela destino;
    // A fresh screen, so each check below can only pass through the restore; edtFora's own text
    // must survive it.
    destino.c<QLineEdit>("edtFora")->setText(QStringLiteral("intacto"));
    agenda.RestauraEstadoControles(&destino.form, destino.painel);
    EXPECT_EQ(destino.c<TDatePicker>("edtDataIni")->Date(), Dia(2024, 3, 1));
    EXPECT_EQ(destino.c<TDatePicker>("edtDataFim")->Date(), Dia(2024, 3, 31));
    EXPECT_EQ(destino.c<QLineEdit>("edtData")->text(), QStringLiteral("longo"));
    // "Data" ends the name "edtData", saved before it: the first matching text is the other control's.
    EXPECT_EQ(destino.c<QLineEdit>("Data")->text(), QStringLiteral("longo"));
    EXPECT_EQ(destino.c<TEditNumero>("edtNumero")->Text(), QStringLiteral("42"));
    EXPECT_EQ(destino.c<TEditSelRegistro>("edtRevenda")->Text(), QStringLiteral("3"));
    EXPECT_EQ(destino.c<QComboBox>("cbxTexto")->currentText(), QStringLiteral("livre"));
    EXPECT_EQ(destino.c<QComboBox>("cbxIndice")->currentIndex(), 2);
    EXPECT_TRUE(destino.c<QCheckBox>("chkAtivo")->isChecked());
    EXPECT_EQ(destino.c<QSpinBox>("speDias")->value(), 15);
    EXPECT_EQ(destino.c<QListWidget>("clbMarcas")->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(destino.c<QListWidget>("clbMarcas")->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(destino.c<QRadioButton>("rbUsados")->isChecked());
    EXPECT_EQ(destino.c<TRadioGroup>("rgTipo")->ItemIndex(), 1);
    ASSERT_EQ(destino.c<QListWidget>("lstCodigos")->count(), 2);
    EXPECT_EQ(destino.c<QListWidget>("lstCodigos")->item(1)->text(), QStringLiteral("20"));
    EXPECT_EQ(destino.c<TMesAnoEdit>("edtMesAno")->Text(), QStringLiteral("03/2024"));
    EXPECT_EQ(destino.c<QDateEdit>("dteEmissao")->date(), QDate(2024, 2, 10));
    EXPECT_EQ(destino.c<QLineEdit>("edtDentroGrupo")->text(), QStringLiteral("grupo"));
    EXPECT_EQ(destino.c<QLineEdit>("edtNaAba")->text(), QStringLiteral("aba"));
    EXPECT_EQ(destino.c<QLineEdit>("edtFora")->text(), QStringLiteral("intacto"));
}

TEST(AgendaControles, BordasDoTexto)
{
    Tela t;
    TAgendaRelatorio agenda;
    // "Data" takes the first text that matches, which is the end of "edtData"; a value is cut at ";;"; an absent
    // name keeps the control.
    agenda.Config = QStringLiteral("edtData||longo;;Data||a;;b;;speDias||abc;;");
    t.c<QLineEdit>("edtNumero")->setText(QStringLiteral("fica"));
    t.c<QSpinBox>("speDias")->setValue(1);
    // Restore throws on speDias's abc after the two text controls are already set, so those values
    // stick and speDias keeps 1.
    EXPECT_THROW(agenda.RestauraEstadoControles(&t.form, t.painel), EConvertError);
    EXPECT_EQ(t.c<QLineEdit>("edtData")->text(), QStringLiteral("longo"));
    EXPECT_EQ(t.c<QLineEdit>("Data")->text(), QStringLiteral("longo"));
    EXPECT_EQ(t.c<QSpinBox>("speDias")->value(), 1);

    // Without an edtData entry the tail search finds Data's own; controls with no entry, such as
    // edtData and edtNumero, keep their text.
    agenda.Config = QStringLiteral("Data||so;;");
    t.c<QLineEdit>("edtData")->setText(QStringLiteral("antes"));
    agenda.RestauraEstadoControles(&t.form, t.painel);
    EXPECT_EQ(t.c<QLineEdit>("edtData")->text(), QStringLiteral("antes"));
    EXPECT_EQ(t.c<QLineEdit>("Data")->text(), QStringLiteral("so"));
    EXPECT_EQ(t.c<TEditNumero>("edtNumero")->Text(), QStringLiteral("fica"));

    // A picker without a date is saved as day 0 and restored empty; a hidden month-year edit is not saved.
    t.c<TDatePicker>("edtDataIni")->SetDate(0);
    t.c<TMesAnoEdit>("edtMesAno")->SetText(QStringLiteral("01/2020"));
    t.c<TMesAnoEdit>("edtMesAno")->setHidden(true);
    agenda.Config.clear();
    agenda.SalvaEstadoControles(&t.form, t.painel);
    // Day 0 of TDateTime is 30 December 1899, the text saved for an empty picker.
    EXPECT_TRUE(agenda.Config.startsWith(QStringLiteral("edtDataIni||30/12/1899;;"))) << agenda.Config.toStdString();
    EXPECT_FALSE(agenda.Config.contains(QStringLiteral("edtMesAno")));
    // A date is set so the restore of the saved day 0 has something to clear.
    t.c<TDatePicker>("edtDataIni")->SetDate(Dia(2024, 1, 1));
    agenda.RestauraEstadoControles(&t.form, t.painel);
    EXPECT_EQ(t.c<TDatePicker>("edtDataIni")->Date(), 0);
}

// anterior is the previous run's day and hoje today; ini and fim start the two pickers, and the
// last two are what they must become.
struct CasoDatas {
    const char *nome;
    const char *tipo;
    TDateTime anterior, hoje, ini, fim, iniEsperado, fimEsperado;
};

class AgendaDatas : public ::testing::TestWithParam<CasoDatas> {};

TEST_P(AgendaDatas, MoveAsDatas)
{
    const CasoDatas &c = GetParam();
    Tela t;
    t.c<TDatePicker>("edtDataIni")->SetDate(c.ini);
    t.c<TDatePicker>("edtDataFim")->SetDate(c.fim);
    TAgendaRelatorio agenda;
    // Hoje gets a lambda without captures, so today reaches it through a static reset for each
    // case.
    static TDateTime hoje;
    hoje = c.hoje;
    agenda.Hoje = [] { return hoje; };
    // Moves the panel's dates by the period code in tipo, from day anterior to day hoje.
    agenda.AtualizaDatas(&t.form, t.painel, QString::fromLatin1(c.tipo), c.anterior);
    // Only the day part is compared.
    EXPECT_EQ(QDate(DateOf(t.c<TDatePicker>("edtDataIni")->Date())), QDate(DateOf(c.iniEsperado)));
    EXPECT_EQ(QDate(DateOf(t.c<TDatePicker>("edtDataFim")->Date())), QDate(DateOf(c.fimEsperado)));
}

// AU shifts both dates by the days from anterior to hoje: 10 to 13 May is 3 days, so 1–10 May
// becomes 4–13 May, and an empty start stays empty. ME sets hoje's whole month; MD runs from the
// 1st of hoje's month to hoje; AM and AD from 1 January of hoje's year to hoje; AC keeps the start
// and ends at hoje. An unknown code or a zero anterior changes nothing. Each instance is named by
// nome.
INSTANTIATE_TEST_SUITE_P(
    Tabela, AgendaDatas,
    ::testing::Values(
        CasoDatas{"AUTresDias", "AU", Dia(2024, 5, 10), Dia(2024, 5, 13), Dia(2024, 5, 1), Dia(2024, 5, 10),
                  Dia(2024, 5, 4), Dia(2024, 5, 13)},
        CasoDatas{"AUSemDataFica", "AU", Dia(2024, 5, 10), Dia(2024, 5, 13), 0, Dia(2024, 5, 10), 0,
                  Dia(2024, 5, 13)},
        CasoDatas{"MEMesmoMes", "ME", Dia(2024, 3, 5), Dia(2024, 3, 20), Dia(2024, 3, 1), Dia(2024, 3, 31),
                  Dia(2024, 3, 1), Dia(2024, 3, 31)},
        CasoDatas{"MEMesSeguinte", "ME", Dia(2024, 3, 1), Dia(2024, 4, 1), Dia(2024, 3, 1), Dia(2024, 3, 31),
                  Dia(2024, 4, 1), Dia(2024, 4, 30)},
        CasoDatas{"MDViraOMes", "MD", Dia(2024, 2, 29), Dia(2024, 3, 29), Dia(2024, 2, 1), Dia(2024, 2, 29),
                  Dia(2024, 3, 1), Dia(2024, 3, 29)},
        CasoDatas{"MDMesmoMes", "MD", Dia(2024, 3, 10), Dia(2024, 3, 11), Dia(2024, 3, 1), Dia(2024, 3, 10),
                  Dia(2024, 3, 1), Dia(2024, 3, 11)},
        CasoDatas{"AMMesmoAno", "AM", Dia(2024, 11, 30), Dia(2024, 12, 31), Dia(2024, 1, 1), Dia(2024, 11, 30),
                  Dia(2024, 1, 1), Dia(2024, 12, 31)},
        CasoDatas{"AMViraOAno", "AM", Dia(2024, 12, 31), Dia(2025, 1, 31), Dia(2024, 1, 1), Dia(2024, 12, 31),
                  Dia(2025, 1, 1), Dia(2025, 1, 31)},
        CasoDatas{"ADViraOAno", "AD", Dia(2024, 12, 31), Dia(2025, 1, 1), Dia(2024, 1, 1), Dia(2024, 12, 31),
                  Dia(2025, 1, 1), Dia(2025, 1, 1)},
        CasoDatas{"ACMantemOInicio", "AC", Dia(2024, 12, 31), Dia(2025, 1, 1), Dia(2024, 1, 1),
                  Dia(2024, 12, 31), Dia(2024, 1, 1), Dia(2025, 1, 1)},
        CasoDatas{"OutroCodigoNada", "XX", Dia(2024, 12, 31), Dia(2025, 1, 1), Dia(2024, 1, 1),
                  Dia(2024, 12, 31), Dia(2024, 1, 1), Dia(2024, 12, 31)},
        CasoDatas{"SemDataAnterior", "AU", 0, Dia(2025, 1, 1), Dia(2024, 1, 1), Dia(2024, 12, 31),
                  Dia(2024, 1, 1), Dia(2024, 12, 31)}),
    [](const ::testing::TestParamInfo<CasoDatas> &caso) { return std::string(caso.param.nome); });

TEST(AgendaDatasBordas, AUMoveDentroDoGrupoEInicioSemFimFica)
{
    Tela t;
    t.c<TDatePicker>("edtBaseIni")->SetDate(Dia(2023, 1, 1));
    TAgendaRelatorio agenda;
    agenda.Hoje = [] { return Dia(2024, 5, 13); };
    // The group's picker has no end partner and stays under AD.
    agenda.AtualizaDatas(&t.form, t.painel, QStringLiteral("AD"), Dia(2023, 12, 31));
    EXPECT_EQ(t.c<TDatePicker>("edtBaseIni")->Date(), Dia(2023, 1, 1));
    // Under AU the same picker moves by the three days from 10 to 13 May, inside its group box.
    agenda.AtualizaDatas(&t.form, t.painel, QStringLiteral("AU"), Dia(2024, 5, 10));
    EXPECT_EQ(t.c<TDatePicker>("edtBaseIni")->Date(), Dia(2023, 1, 4));
}

class AgendaBanco : public AmbienteDados {
protected:
    // Company 7, branch 2 and user 15 are what the saved schedule row is expected to carry.
    void SetUp() override
    {
        AmbienteDados::SetUp();
        DefineAplicacao(&apl);
        apl.SetEmpresa(7);
        apl.SetRevenda(2);
        apl.SetUsuario(15);
    }
    void TearDown() override
    {
        // The application is removed before the base teardown.
        DefineAplicacao(nullptr);
        AmbienteDados::TearDown();
    }
};

TEST_F(AgendaBanco, GravaRestauraEExclui)
{
    Tela t;
    Preenche(t);
    TAgendaRelatorio agenda;
    agenda.GravaAgenda(&t.form, t.painel, true, 1, 42900, QStringLiteral("btnGerar"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select FORMULARIO || '/' || PANEL || '/' || BOTAO || '/' || EMPRESA || '/' "
                                         "|| REVENDA || '/' || USUARIO || '/' || SITUACAO || '/' || FREQUENCIA || '/' "
                                         "|| DIA_GERACAO || '/' || DIRETORIO || '/' || PERIODO "
                                         "from GER_AGENDAMENTO where MENU = 42900 and CONTADOR = 1"))
                  .toString(),
              QStringLiteral("frmRelTeste/pnlFiltros/btnGerar/7/2/15/A/M/1/C:\\/AU"));

    // The scheduling screens change frequency, day, hour, folder and code: a second save keeps them.
    banco.Executa(QStringLiteral("update GER_AGENDAMENTO set FREQUENCIA = 'S', DIA_GERACAO = '5', "
                                 "HORA_GERACAO = '1899-12-30 08:00:00', DIRETORIO = '/saida/', PERIODO = 'ME', "
                                 "PROCESSO = 77"));
    t.c<QLineEdit>("edtData")->setText(QStringLiteral("novo"));
    // A second save with the same counter and menu updates the stored controls but keeps the
    // scheduling columns, still in one row.
    agenda.GravaAgenda(&t.form, t.painel, true, 1, 42900, QStringLiteral("btnGerar"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select FREQUENCIA || '/' || DIA_GERACAO || '/' || DIRETORIO || '/' || "
                                         "PERIODO || '/' || extract(hour from HORA_GERACAO) from GER_AGENDAMENTO"))
                  .toString(),
              QStringLiteral("S/5//saida//ME/8"));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_AGENDAMENTO")), 1);

    Tela outra;
    TAgendaRelatorio leitura;
    // Restores from the stored row; its PROCESSO reaches the application as ProcessoAgenda.
    leitura.RestauraAgenda(&outra.form, outra.painel, 1, 42900);
    EXPECT_EQ(outra.c<QLineEdit>("edtData")->text(), QStringLiteral("novo"));
    EXPECT_EQ(outra.c<QSpinBox>("speDias")->value(), 15);
    EXPECT_EQ(apl.ProcessoAgenda(), 77);

    Tela semLinha;
    // No row exists for counter 9, so the screen is left as built.
    leitura.RestauraAgenda(&semLinha.form, semLinha.painel, 9, 42900);
    EXPECT_TRUE(semLinha.c<QLineEdit>("edtData")->text().isEmpty());

    // false removes the row of this counter and menu.
    agenda.GravaAgenda(&t.form, t.painel, false, 1, 42900, QString());
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_AGENDAMENTO")), 0);
}

} // namespace
