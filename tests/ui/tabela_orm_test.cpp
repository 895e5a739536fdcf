/*
 * Tests how TVornTabelaORM moves values between form controls and a TTabela object. Veiculo marks
 * three of its five properties with "CampoORM" class info. Formulario builds one form holding two
 * ORM components, and each control is given one component and a field name. Abrir copies
 * properties into the controls of the component it is called on, and Salvar copies control texts
 * back. GravadorDialogos captures any error dialog so the tests can inspect it.
 */
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "ui/date_picker.h"
#include "ui/edit_numero.h"
#include "ui/moeda_edit.h"
#include "ui/tabela_orm.h"

#include <QDate>
#include <QWidget>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Km and Cor have no CampoORM mark, so Fields leaves them out, yet the Km control is still filled
// and read by property name.
class Veiculo : public TTabela {
    Q_OBJECT
    Q_PROPERTY(QString Placa MEMBER placa)
    Q_PROPERTY(double Valor MEMBER valor)
    Q_PROPERTY(QDate Compra MEMBER compra)
    Q_PROPERTY(double Km MEMBER km)
    Q_PROPERTY(QString Cor MEMBER cor)
    Q_CLASSINFO("CampoORM", "Placa")
    Q_CLASSINFO("CampoORM", "Valor")
    Q_CLASSINFO("CampoORM", "Compra")
public:
    void MoveToObj() override {}
    QString placa;
    double valor = 0;
    QDate compra;
    double km = 0;
    QString cor;
};

class SemCampos : public TTabela {
    Q_OBJECT
    Q_PROPERTY(QString Nome MEMBER nome)
public:
    void MoveToObj() override {}
    QString nome;
};

// placa and placa2 use the names "placa" and "PLACA" and both reach the Placa property, so the
// name lookup ignores case.
struct Formulario {
    QWidget form;
    TVornTabelaORM orm{&form};
    TVornTabelaORM outro{&form};
    TVornEditORM *placa = new TVornEditORM(&form);
    TVornEditORM *placa2 = new TVornEditORM(&form);
    TcxMoedaEdit *valor = new TcxMoedaEdit(&form);
    TDatePicker *compra = new TDatePicker(&form);
    TEditNumero *km = new TEditNumero(&form);
    TVornEditORM *cor = new TVornEditORM(&form);

    Formulario()
    {
        for (auto [e, campo] : {std::pair{placa, "placa"}, {placa2, "PLACA"}, {cor, "Cor"}}) {
            e->SetTabelaORM(&orm);
            e->SetNomeCampo(QString::fromLatin1(campo));
        }
        // This runs after the loop, so it moves cor from orm to outro, and the tests expect orm
        // neither to fill nor to read it.
        cor->SetTabelaORM(&outro);
        valor->SetTabelaORM(&orm);
        valor->SetNomeCampo(QStringLiteral("Valor"));
        compra->SetTabelaORM(&orm);
        compra->SetNomeCampo(QStringLiteral("Compra"));
        km->SetTabelaORM(&orm);
        km->SetNomeCampo(QStringLiteral("Km"));
        km->SetMascaraEdicao(QStringLiteral("#########0"));
    }
};

} // namespace

TEST(TTabela, FieldsListsMarkedPropertiesOnce)
{
    Veiculo v;
    // A freshly built object reports operation "C".
    EXPECT_EQ(v.OperacaoOrm(), QStringLiteral("C"));
    // Fields follows the order of the CampoORM entries and lists each marked property once.
    EXPECT_EQ(v.Fields(), (QStringList{QStringLiteral("Placa"), QStringLiteral("Valor"), QStringLiteral("Compra")}));
    EXPECT_EQ(v.Fields().size(), 3);
    SemCampos s;
    // A property without any CampoORM mark yields an empty list.
    EXPECT_TRUE(s.Fields().isEmpty());
}

TEST(TVornTabelaORM, OpenFillsEveryControlOfThisComponentOnly)
{
    GravadorDialogos dialogos;
    Formulario f;
    f.cor->setText(QStringLiteral("intocada"));
    Veiculo v;
    v.placa = QStringLiteral("ABC1D23");
    v.valor = 1234.5;
    v.compra = QDate(2024, 2, 1);
    v.km = 15000;
    v.cor = QStringLiteral("azul");
    f.orm.Abrir(&f.form, &v);
    EXPECT_EQ(f.placa->text(), QStringLiteral("ABC1D23"));
    EXPECT_EQ(f.placa2->text(), QStringLiteral("ABC1D23"));
    // The currency control shows a dot as thousands separator and two decimals after a comma:
    // 1234.5 becomes "1.234,50".
    EXPECT_EQ(f.valor->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(f.compra->Text(), QStringLiteral("01/02/2024"));
    EXPECT_EQ(f.km->text(), QStringLiteral("15000"));
    EXPECT_EQ(f.cor->text(), QStringLiteral("intocada"));
    // When every field name resolves, no dialog is raised.
    EXPECT_TRUE(dialogos.Registros().empty());
}

TEST(TVornTabelaORM, SaveWritesTextsBackAndTheLaterControlWins)
{
    GravadorDialogos dialogos;
    Formulario f;
    f.placa->setText(QStringLiteral("PRIMEIRA"));
    f.placa2->setText(QStringLiteral("SEGUNDA"));
    f.valor->SetValue(1234.5);
    f.compra->SetText(QStringLiteral("10/11/2023"));
    f.km->SetText(QStringLiteral("321"));
    f.cor->setText(QStringLiteral("verde"));
    Veiculo v;
    v.cor = QStringLiteral("azul");
    f.orm.Salvar(&f.form, &v);
    // Both controls write Placa; placa2 is handled after placa, so its "SEGUNDA" is what remains.
    EXPECT_EQ(v.placa, QStringLiteral("SEGUNDA"));
    EXPECT_DOUBLE_EQ(v.valor, 1234.5);
    EXPECT_EQ(v.compra, QDate(2023, 11, 10));
    EXPECT_DOUBLE_EQ(v.km, 321);
    // cor belongs to outro, so Salvar on orm leaves the object's "azul" untouched.
    EXPECT_EQ(v.cor, QStringLiteral("azul"));
}

TEST(TVornTabelaORM, UnknownPropertyIsReportedAndTheRestStillFilled)
{
    GravadorDialogos dialogos;
    Formulario f;
    f.placa->SetNomeCampo(QStringLiteral("Chassi"));
    Veiculo v;
    v.placa = QStringLiteral("X");
    v.valor = 7;
    f.orm.Abrir(&f.form, &v);
    // "Chassi" matches no property, so Abrir raises exactly one error dialog and keeps filling the
    // other controls.
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].texto, QStringLiteral("Campo Chassi da integração ORM inválido."));
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    EXPECT_EQ(f.placa2->text(), QStringLiteral("X"));
    EXPECT_EQ(f.valor->text(), QStringLiteral("7,00"));

    dialogos.Limpa();
    f.orm.Salvar(&f.form, &v);
    // Salvar reports the same unresolved name again, once per call.
    EXPECT_EQ(dialogos.Registros().size(), 1u);
}

TEST(TVornTabelaORM, TextThePropertyCannotTakeRaises)
{
    GravadorDialogos dialogos;
    Formulario f;
    f.valor->SetMostrarSimboloMoeda(true);  // "R$ 0,00" is no number
    Veiculo v;
    // A text that cannot convert to the double property throws EConvertError instead of raising a
    // dialog.
    EXPECT_THROW(f.orm.Salvar(&f.form, &v), EConvertError);
}

#include "tabela_orm_test.moc"
