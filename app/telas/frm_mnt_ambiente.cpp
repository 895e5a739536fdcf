/*
 * A modal dialog for changing the processing date, company and branch. On first show it lists the
 * branches the user may choose, with the current one selected. Pressing OK goes through done into
 * FormCloseOk, which parses the chosen item and may refuse while a stock count runs in that
 * branch; otherwise it fills NovaData, NovaEmpresa and NovaRevenda and moves the session row to
 * the new branch. TrocaAmbiente then applies those three values to the application and restores
 * the old ones if the branch data cannot be loaded.
 */
#include "app/telas/frm_mnt_ambiente.h"

#include "ui/date_picker.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/execucao_modal.h"
#include "data/consulta_conexao.h"
#include "platform/core/dialogos.h"
#include "platform/db/client_dataset.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ombrexa {

namespace {

// The item text is "[empresa.revenda] nome", e.g. (1, 3, "Loja") gives "[1.3] Loja"; FormCloseOk
// reads the two numbers back from this text, so the two must keep the same format.
QString TextoItem(int empresa, int revenda, const QString &nome)
{
    return QStringLiteral("[%1.%2] %3").arg(empresa).arg(revenda).arg(nome);
}

// The user's salesperson (and department) in a company and branch, when he is one.
void AtualizaVendedor(int empresa, int revenda, bool departamento)
{
    TAplicacao *apl = Aplicacao();
    auto cds = AbreConsultaConexao(QStringLiteral("select vendedor, departamento from fat_vendedor  where empresa = ?   "
                                                  "and revenda = ?   and usuario = ?"),
                                   {empresa, revenda, apl->Usuario()});
    // With no salesperson row for the user in that branch, the salesperson and department already
    // set on the application are left untouched.
    if (cds->IsEmpty())
        return;
    apl->SetVendedorUsuario(cds->Fields(0)->AsInteger());
    if (departamento)
        apl->SetDepartamentoUsuario(cds->Fields(1)->AsInteger());
}

} // namespace

// Adds an OK/Cancel row at the end of the given layout and hands both buttons back through the
// reference parameters; OK is the default button, so Enter accepts.
void CriaBotoesOkCancelar(QDialog *dialogo, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancelar)
{
    auto *botoes = new QHBoxLayout();
    ok = new QPushButton(QStringLiteral("OK"), dialogo);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    cancelar = new QPushButton(QStringLiteral("Cancelar"), dialogo);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
}

// Status-bar text for the application's current company, branch and footer name.
QString TextoPainelEmpresa()
{
    const TAplicacao *apl = Aplicacao();
    return QStringLiteral("Empresa/Revenda [%1.%2] - %3").arg(apl->Empresa()).arg(apl->Revenda()).arg(apl->RevendaRodape());
}

TfrmMntAmbiente::TfrmMntAmbiente(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMntAmbiente"));
    setWindowTitle(QStringLiteral("Ambiente"));
    auto *layout = new QVBoxLayout(this);
    auto *campos = new QFormLayout();
    dtpData = new TDatePicker(this);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    campos->addRow(QStringLiteral("Data de Processamento"), dtpData);
    cbxRevenda = new QComboBox(this);
    cbxRevenda->setObjectName(QStringLiteral("cbxRevenda"));
    campos->addRow(QStringLiteral("Revenda"), cbxRevenda);
    layout->addLayout(campos);
    // Each group is a framed box holding a single label, appended to the main layout; the label is
    // returned so its text can be filled later.
    auto grupo = [this, layout](const QString &titulo, const char *nome) {
        auto *caixa = new QGroupBox(titulo, this);
        auto *l = new QVBoxLayout(caixa);
        auto *rotulo = new QLabel(caixa);
        rotulo->setObjectName(QLatin1String(nome));
        l->addWidget(rotulo);
        layout->addWidget(caixa);
        return rotulo;
    };
    lblBanco = grupo(QStringLiteral(" Banco de Dados "), "lblBanco");
    lblLocal = grupo(QStringLiteral("Usuário - Local"), "lblLocal");
    CriaBotoesOkCancelar(this, layout, btnOk, btnCancelar);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMntAmbiente::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The fields are filled only on the first show, so showing the dialog again keeps the user's
    // edits instead of reloading them.
    if (!m_preenchido)
        FormShow();
}

void TfrmMntAmbiente::FormShow()
{
    m_preenchido = true;
    TAplicacao *apl = Aplicacao();
    dtpData->SetDate(apl->DataProcessamento());
    auto revendas = AbreConsultaConexao(QStringLiteral("select EMPRESA, REVENDA, RAZAO_SOCIAL, USA_NOME_FANTASIA_RODAPE, "
                                                       "NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA"));
    // A branch's name is its trade name when USA_NOME_FANTASIA_RODAPE is "S" and its company name
    // otherwise; it is empty when the pair is not found in GER_REVENDA.
    auto nomeDe = [&revendas](int empresa, int revenda) {
        if (!revendas->Locate(QStringLiteral("EMPRESA;REVENDA"), {empresa, revenda}))
            return QString();
        return revendas->FieldByName(QStringLiteral("USA_NOME_FANTASIA_RODAPE"))->AsString() == QLatin1String("S")
            ? revendas->FieldByName(QStringLiteral("NOME_FANTASIA"))->AsString()
            : revendas->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString();
    };
    cbxRevenda->clear();
    QList<QPair<int, int>> itens;
    // A user whose group is not 0 is offered only the pairs granted in GER_USUARIO_REVENDA; group
    // 0 is offered every branch in GER_REVENDA.
    if (apl->GrupoUsu() != 0) {
        auto direitos = AbreConsultaConexao(QStringLiteral("SELECT * FROM GER_USUARIO_REVENDA WHERE USUARIO = ?"),
                                            {apl->Usuario()});
        for (direitos->First(); !direitos->Eof(); direitos->Next())
            itens.append({direitos->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                          direitos->FieldByName(QStringLiteral("REVENDA"))->AsInteger()});
    } else {
        for (revendas->First(); !revendas->Eof(); revendas->Next())
            itens.append({revendas->Fields(0)->AsInteger(), revendas->Fields(1)->AsInteger()});
    }
    // The combo count taken just before an add is that item's index, e.g. the current branch
    // listed third gives 2; if the current branch is not listed, the first item stays selected.
    int selecionado = 0;
    for (const auto &[empresa, revenda] : itens) {
        if (empresa == apl->Empresa() && revenda == apl->Revenda())
            selecionado = cbxRevenda->count();
        cbxRevenda->addItem(TextoItem(empresa, revenda, nomeDe(empresa, revenda)));
    }
    if (cbxRevenda->count() > 0)
        cbxRevenda->setCurrentIndex(selecionado);
    lblBanco->setText(apl->BancoDados());
    // For Oracle the label shows the Oracle user and database; any other database shows "TAV - "
    // and the database.
    lblLocal->setText(apl->BancoDados() == QLatin1String("ORACLE") ? apl->UsuarioOracle() + QStringLiteral(" - ") + apl->DataBase()
                                                                 : QStringLiteral("TAV - ") + apl->DataBase());
}

void TfrmMntAmbiente::done(int resultado)
{
    // When FormCloseOk refuses, the dialog still closes, but as rejected, so TrocaAmbiente applies
    // nothing.
    if (resultado == QDialog::Accepted && !FormCloseOk())
        resultado = QDialog::Rejected;
    QDialog::done(resultado);
}

bool TfrmMntAmbiente::FormCloseOk()
{
    TAplicacao *apl = Aplicacao();
    const QString texto = cbxRevenda->currentText();
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    const qsizetype fecha = texto.indexOf(QLatin1Char(']'));
    // For "[12.3] X" the dot is at 3 and the bracket at 5, giving empresa "12" and revenda "3"; an
    // empty combo fails the first test and the change is refused.
    if (!texto.startsWith(QLatin1Char('[')) || ponto < 0 || fecha < ponto)
        return false;
    const int empresa = texto.mid(1, ponto - 1).toInt();
    const int revenda = texto.mid(ponto + 1, fecha - ponto - 1).toInt();

    auto apuracao = AbreConsultaConexao(
        QStringLiteral("select GSU.USUARIO,                                 (select NOME from GER_USUARIO                  "
                       "where USUARIO = GSU.USUARIO) NOME     from GER_SESSAO_USUARIO GSU                  where EMPRESA  "
                       "= ?    and REVENDA  = ?    and GSU.ACERTA_ESTOQUE = 'S' order by GSU.USUARIO"),
        {empresa, revenda});
    // Another session marked ACERTA_ESTOQUE = 'S' in the target branch blocks the change; the
    // message names the first such user in user order.
    if (!apuracao->IsEmpty()) {
        const QString aviso = QStringLiteral("O usuário %1 está executando o processo de Apuração de quantidades e saldos "
                                             "do estoque, para todo o estoque.")
                                  .arg(apuracao->FieldByName(QStringLiteral("NOME"))->AsString());
        // Any user other than 0 is refused outright; user 0 is only warned and may choose to
        // continue.
        if (apl->Usuario() != 0) {
            Dialogos().Mensagem(QString(), aviso + QStringLiteral(" Troca de ambiente não permitida."),
                                TMsgDlgType::mtInformation, mbOK, mbOK);
            return false;
        }
        if (Dialogos().Mensagem(QString(), aviso + QStringLiteral(" Continuar a troca de ambiente?"),
                                TMsgDlgType::mtWarning, mbYesNo, mbYes) == mrNo)
            return false;
    }
    // A field left without a date keeps the processing date as it was.
    NovaData = dtpData->Date() != 0 ? FromDateTime(dtpData->Date()).date() : FromDateTime(apl->DataProcessamento()).date();
    NovaEmpresa = empresa;
    NovaRevenda = revenda;

    // Only a user found in GER_USUARIO has salesperson and department reset to 0 and then looked
    // up again for the new branch. The cashier is set only when a grant row exists, so otherwise
    // it keeps its previous value.
    if (!AbreConsultaConexao(QStringLiteral("select USUARIO from GER_USUARIO where USUARIO = ?"), {apl->Usuario()})->IsEmpty()) {
        apl->SetVendedorUsuario(0);
        apl->SetDepartamentoUsuario(0);
        auto direito = AbreConsultaConexao(QStringLiteral("select CAIXA from GER_USUARIO_REVENDA where USUARIO = ? and "
                                                          "EMPRESA = ? and REVENDA = ?"),
                                           {apl->Usuario(), empresa, revenda});
        if (!direito->IsEmpty())
            apl->SetCaixaUsuarioRevenda(direito->Fields(0)->AsInteger());
        AtualizaVendedor(empresa, revenda, true);
    }
    // The session row is written here, while the dialog is still closing, using the connection's
    // current session ID.
    dmConexao->ExecutaDML(QStringLiteral("update GER_SESSAO_USUARIO    set EMPRESA = ?,        REVENDA = ? where ID = ?"),
                          QVariantList{empresa, revenda, qlonglong(dmConexao->RetornaIDSessaoUsuario())});
    return true;
}

// Runs the dialog and applies its choice. It returns false on cancel or refusal. When
// BuscaDadosRevenda rejects the new branch, it puts back the old date, company and branch, reloads
// their data and also returns false.
bool TrocaAmbiente(QWidget *janelaPrincipal)
{
    TfrmMntAmbiente dialogo(janelaPrincipal);
    if (ExecutaModal(dialogo) != QDialog::Accepted)
        return false;
    TAplicacao *apl = Aplicacao();
    const TDateTime data = apl->DataProcessamento();
    const int empresa = apl->Empresa();
    const int revenda = apl->Revenda();
    apl->SetDataProcessamento(ToDateTime(dialogo.NovaData));
    apl->SetEmpresa(dialogo.NovaEmpresa);
    apl->SetRevenda(dialogo.NovaRevenda);
    if (!apl->BuscaDadosRevenda(true)) {
        apl->SetDataProcessamento(data);
        apl->SetEmpresa(empresa);
        apl->SetRevenda(revenda);
        apl->BuscaDadosRevenda(true);
        return false;
    }
    // Looks up the salesperson again for the branch now applied, this time without the department.
    AtualizaVendedor(apl->Empresa(), apl->Revenda(), false);
    return true;
}

} // namespace ombrexa
