#include "app/telas/grava_default.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "ui/combo_tav.h"
#include "ui/date_picker.h"
#include "ui/db_check_box.h"
#include "ui/db_date_picker.h"
#include "ui/db_edit_numero.h"
#include "ui/edit_sel_registro.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace ombrexa {

namespace {

const QString kSeparaNome = QStringLiteral("||");
const QString kFimValor = QStringLiteral(";;");
const QString kQuebra = QStringLiteral("\r\n");

// The rows read by the last GravaDefault/RestauraDefault (owned by the connection module).
QPointer<TClientDataSet> cdsDefault;

QString Logico(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

int Inteiro(const QString &texto)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d{1,10}\\s*$"));
    bool ok = false;
    const int v = re.match(texto).hasMatch() ? texto.trimmed().toInt(&ok) : 0;
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return v;
}

// Every list item is user-checkable by default; a check list is one whose items carry a check state.
bool EhChecklist(const QListWidget *l)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->data(Qt::CheckStateRole).isValid())
            return true;
    return false;
}

// The QString USER property of a widget of another kind (a folder edit, for instance).
QMetaProperty PropriedadeTexto(const QWidget *w)
{
    const QMetaProperty p = w->metaObject()->userProperty();
    return p.isValid() && p.metaType().id() == QMetaType::QString && p.isWritable() ? p : QMetaProperty();
}

// The containers walked into, and the widgets they hold in order.
QList<QWidget *> Conteudo(QWidget *container)
{
    QList<QWidget *> filhos;
    if (auto *abas = qobject_cast<QTabWidget *>(container)) {
        for (int i = 0; i < abas->count(); ++i)
            filhos << abas->widget(i);
        return filhos;
    }
    if (auto *pilha = qobject_cast<QStackedWidget *>(container)) {
        for (int i = 0; i < pilha->count(); ++i)
            filhos << pilha->widget(i);
        return filhos;
    }
    if (auto *rolagem = qobject_cast<QScrollArea *>(container)) {
        if (rolagem->widget())
            filhos << rolagem->widget();
        return filhos;
    }
    for (QObject *o : container->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            filhos << w;
    return filhos;
}

bool EhContainer(const QWidget *w)
{
    if (qobject_cast<const TRadioGroup *>(w))
        return false;
    const QMetaObject *m = w->metaObject();
    return qobject_cast<const QGroupBox *>(w) || qobject_cast<const QTabWidget *>(w) ||
           qobject_cast<const QStackedWidget *>(w) || qobject_cast<const QScrollArea *>(w) ||
           m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject;
}

// Calls f for every named control inside the container, walking into containers as they come.
template <typename F>
void Percorre(QWidget *container, F &&f)
{
    for (QWidget *w : Conteudo(container)) {
        f(w);
        if (EhContainer(w))
            Percorre(w, f);
    }
}

void Entrada(QString &config, const QString &nome, const QString &valor)
{
    config += nome + kSeparaNome + valor + kFimValor;
}

void EscreveControle(QWidget *w, QString &config)
{
    const QString nome = w->objectName();
    if (nome.isEmpty())
        return;
    if (auto *p = qobject_cast<TDatePicker *>(w))
        Entrada(config, nome, DataHoraParaTexto(p->Date()));
    else if (auto *r = qobject_cast<TRadioGroup *>(w))
        Entrada(config, nome, QString::number(r->ItemIndex()));
    else if (auto *sel = qobject_cast<TEditSelRegistro *>(w))
        Entrada(config, nome, sel->Text());
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        Entrada(config, nome, e->text());
    else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        Entrada(config, nome, m->toPlainText().split(QLatin1Char('\n')).join(kQuebra));
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        Entrada(config, nome, t->toPlainText().split(QLatin1Char('\n')).join(kQuebra));
    else if (auto *c = qobject_cast<QComboBox *>(w))
        Entrada(config, nome, QString::number(c->currentIndex()));
    else if (auto *x = qobject_cast<QCheckBox *>(w))
        Entrada(config, nome, Logico(x->isChecked()));
    else if (auto *s = qobject_cast<QSpinBox *>(w))
        Entrada(config, nome, QString::number(s->value()));
    else if (auto *l = qobject_cast<QListWidget *>(w)) {
        if (EhChecklist(l)) {
            for (int i = 0; i < l->count(); ++i)
                Entrada(config, nome + QStringLiteral("[%1]").arg(i), Logico(l->item(i)->checkState() == Qt::Checked));
        } else {
            QStringList itens;
            for (int i = 0; i < l->count(); ++i)
                itens << l->item(i)->text();
            Entrada(config, nome, itens.isEmpty() ? QString() : itens.join(kQuebra) + kQuebra);
        }
    } else if (const QMetaProperty prop = PropriedadeTexto(w); prop.isValid() && !EhContainer(w))
        Entrada(config, nome, prop.read(w).toString());
}

void LeControle(QWidget *w, const QString &config)
{
    const QString nome = w->objectName();
    if (nome.isEmpty())
        return;
    QString v;
    if (auto *l = qobject_cast<QListWidget *>(w); l && EhChecklist(l)) {
        for (int i = 0; i < l->count(); ++i)
            if (ValorDefault(config, nome + QStringLiteral("[%1]").arg(i), v))
                l->item(i)->setCheckState(v == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
        return;
    }
    if (!ValorDefault(config, nome, v))
        return;
    if (auto *p = qobject_cast<TDatePicker *>(w)) {
        TDateTime d = 0;
        if (!TextoParaData(v, d))
            throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(v));
        p->SetDate(d);
    } else if (auto *r = qobject_cast<TRadioGroup *>(w))
        r->SetItemIndex(Inteiro(v));
    else if (auto *sel = qobject_cast<TEditSelRegistro *>(w))
        sel->SetText(v);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(v);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->setPlainText(QString(v).replace(kQuebra, QStringLiteral("\n")));
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->setPlainText(QString(v).replace(kQuebra, QStringLiteral("\n")));
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentIndex(Inteiro(v));
    else if (auto *x = qobject_cast<QCheckBox *>(w))
        x->setChecked(v == QLatin1String("True"));
    else if (auto *s = qobject_cast<QSpinBox *>(w))
        s->setValue(Inteiro(v));
    else if (auto *lista = qobject_cast<QListWidget *>(w)) {
        lista->clear();
        QStringList linhas = v.split(kQuebra);
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        lista->addItems(linhas);
    } else if (const QMetaProperty prop = PropriedadeTexto(w); prop.isValid() && !EhContainer(w))
        prop.write(w, v);
}

// Opens the rows of the window for the user (company and branch of the session) with the two counters.
void AbreDefault(QWidget *PForm, int contador, int contador1)
{
    if (!dmConexao || !Aplicacao())
        throw Exception(QStringLiteral("Conexão com o banco de dados não criada."));
    if (cdsDefault)
        delete cdsDefault.data();
    TClientDataSet *cds = nullptr;
    const TAplicacao &apl = *Aplicacao();
    if (!dmConexao->RetornaDataset(
            cds,
            QStringLiteral("SELECT * FROM GER_DEFAULT WHERE EMPRESA = ? AND REVENDA = ? AND FORMULARIO = ? AND "
                           "USUARIO = ? AND (CONTADOR = ? or CONTADOR < ?)"),
            QStringLiteral("GER_DEFAULT"), QStringLiteral("EMPRESA;REVENDA;FORMULARIO;USUARIO;CONTADOR"),
            {apl.Empresa(), apl.Revenda(), PForm->objectName(), apl.Usuario(), contador, contador1}))
        throw EDatabaseError(dmConexao->GetMensagemErro());
    cds->setObjectName(QStringLiteral("cdsDefault"));
    cdsDefault = cds;
}

// Puts the cursor on the row of the counter; false when there is none.
bool LocalizaContador(int contador)
{
    if (!cdsDefault || !cdsDefault->Active())
        return false;
    TField *campo = cdsDefault->FieldByName(QStringLiteral("CONTADOR"));
    for (cdsDefault->First(); !cdsDefault->Eof(); cdsDefault->Next())
        if (!campo->IsNull() && campo->AsInteger() == contador)
            return true;
    return false;
}

} // namespace

bool ValorDefault(const QString &Config, const QString &nome, QString &valor)
{
    const QString chave = nome + kSeparaNome;
    for (int pos = Config.indexOf(chave); pos >= 0; pos = Config.indexOf(chave, pos + 1)) {
        if (pos != 0 && Config.mid(pos - kFimValor.size(), kFimValor.size()) != kFimValor)
            continue;
        const int inicio = pos + static_cast<int>(chave.size());
        const int fim = Config.indexOf(kFimValor, inicio);
        valor = fim < 0 ? Config.mid(inicio) : Config.mid(inicio, fim - inicio);
        return true;
    }
    return false;
}

void ObjetoToDefault(QWidget *, QWidget *PPai, QString &Config)
{
    Percorre(PPai, [&](QWidget *w) { EscreveControle(w, Config); });
}

void DefaultToObjeto(QWidget *, QWidget *PPai, const QString &Config)
{
    Percorre(PPai, [&](QWidget *w) { LeControle(w, Config); });
}

void GravaDefault(QWidget *PForm, QWidget *PPai, bool PGravar, int Contador, const QString &Titulo)
{
    AbreDefault(PForm, Contador, 0);
    TClientDataSet &cds = *cdsDefault;
    const bool existe = LocalizaContador(Contador);
    if (!PGravar) {
        if (existe)
            cds.Delete();
        if (cds.ChangeCount() > 0)
            throw EDatabaseError(dmConexao->GetMensagemErro());
        return;
    }
    if (existe)
        cds.Edit();
    else
        cds.Append();
    QString Config;
    ObjetoToDefault(PForm, PPai, Config);
    const TAplicacao &apl = *Aplicacao();
    cds.FieldByName(QStringLiteral("EMPRESA"))->SetValue(apl.Empresa());
    cds.FieldByName(QStringLiteral("REVENDA"))->SetValue(apl.Revenda());
    cds.FieldByName(QStringLiteral("FORMULARIO"))->SetValue(PForm->objectName());
    cds.FieldByName(QStringLiteral("USUARIO"))->SetValue(apl.Usuario());
    cds.FieldByName(QStringLiteral("CONTADOR"))->SetValue(Contador);
    cds.FieldByName(QStringLiteral("CONFIGURACAO"))->SetValue(Config);
    cds.FieldByName(QStringLiteral("TITULO"))->SetValue(Titulo);
    cds.Post();
    // The row is written when posted; a refusal leaves it pending, and the caller must not take it as saved.
    if (cds.ChangeCount() > 0) {
        const QString erro = dmConexao->GetMensagemErro();
        cds.Cancel();
        cds.CancelUpdates();
        throw EDatabaseError(erro);
    }
}

bool LeDefault(QWidget *PForm, int Contador, QString &Config)
{
    AbreDefault(PForm, Contador, 0);
    if (!LocalizaContador(Contador))
        return false;
    Config = cdsDefault->FieldByName(QStringLiteral("CONFIGURACAO"))->AsString();
    return true;
}

void RestauraDefault(QWidget *PForm, QWidget *PPai, int Contador, bool spContadores, bool bpAberto)
{
    if (!dmConexao || !Aplicacao())
        throw Exception(QStringLiteral("Conexão com o banco de dados não criada."));
    try {
        if (!bpAberto) {
            if (spContadores)
                AbreDefault(PForm, Contador, 999);
            else
                AbreDefault(PForm, Contador, 0);
        }
        if (LocalizaContador(Contador))
            DefaultToObjeto(PForm, PPai, cdsDefault->FieldByName(QStringLiteral("CONFIGURACAO"))->AsString());
    } catch (const Exception &) {
        Dialogos().Mensagem(QString(),
                            QStringLiteral("Não foi possível restaurar as opções de filtro gravadas para seu usuário "
                                           "nesta tela. As opções de filtro serão apagadas e serão recriadas na "
                                           "próxima vez que forem informadas."),
                            TMsgDlgType::mtInformation, mbOK, mbOK);
        const TAplicacao &apl = *Aplicacao();
        if (!dmConexao->ExecutaDML(QStringLiteral(" delete   from GER_DEFAULT  where FORMULARIO = ?    and EMPRESA  "
                                                  "  = ?    and REVENDA    = ?    and USUARIO    = ?"),
                                   QVariantList{PForm->objectName(), apl.Empresa(), apl.Revenda(), apl.Usuario()}))
            throw Exception(dmConexao->GetMensagemErro());
        if (cdsDefault)
            delete cdsDefault.data();
    }
}

void HabilitaDesabilitaCampos(QWidget *Compo, bool Habilita)
{
    if (!Compo)
        return;
    for (QWidget *w : Compo->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setReadOnly(!Habilita);
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            t->setReadOnly(!Habilita);
        else if (auto *n = qobject_cast<TDBEditNumero *>(w))
            n->setReadOnly(!Habilita);
        else if (auto *c = qobject_cast<TDBCheckBox *>(w))
            c->SetReadOnly(!Habilita);
        else if (qobject_cast<TDBDatePicker *>(w) || qobject_cast<TDBComboBoxTAV *>(w))
            w->setEnabled(Habilita);
        else if (qobject_cast<QToolButton *>(w) && w->objectName() != QLatin1String("btnFechar"))
            w->setEnabled(Habilita);
    }
}

} // namespace ombrexa
