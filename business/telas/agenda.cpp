/*
 * Copies the values of a report screen's controls into the text held in Config and back, stores
 * that text in a GER_AGENDAMENTO row, and shifts the saved date controls to the new run date.
 * Percorre visits each widget, entering only the containers that EhContainer accepts, and both
 * SalvaEstadoControles and RestauraEstadoControles give every visited widget a run of type checks.
 * Config is the shared state: GravaAgenda clears and fills it before writing the row, and
 * RestauraAgenda loads it from the row before the controls are restored. AtualizaDatas makes a
 * recursive pass over the start dates (every date for AU), then a pass over the end dates that
 * does not descend.
 */
#include "business/telas/agenda.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/client_dataset.h"
#include "ui/date_picker.h"
#include "ui/edit_numero.h"
#include "ui/edit_sel_registro.h"
#include "ui/mes_ano_edit.h"
#include "ui/radio_group.h"
#include "util/datas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace ombrexa {

namespace {

// Placed between a control's name and its value; the name plus this separator is the key that
// Valor searches for.
const QString kSep = QStringLiteral("||");
// Ends each entry, so Valor cuts a value at the first terminator after its key.
const QString kFim = QStringLiteral(";;");

// For a tab widget this returns the pages in tab order, not its raw children, which are the
// internal tab bar and stack. For any other widget it returns the direct child widgets, skipping
// top-level windows such as dialogs parented to the panel.
QList<QWidget *> Filhos(QWidget *pai)
{
    QList<QWidget *> filhos;
    if (auto *abas = qobject_cast<QTabWidget *>(pai)) {
        for (int i = 0; i < abas->count(); ++i)
            filhos << abas->widget(i);
        return filhos;
    }
    for (QObject *o : pai->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            filhos << w;
    return filhos;
}

// Group boxes, panels (a plain frame or widget), tab widgets and their pages are entered; a radio group is a
// control of its own, and scroll areas, splitters and the like are left out.
bool EhContainer(QWidget *w)
{
    // Tested first, so a radio group is never entered even if it derives from a type accepted
    // below.
    if (qobject_cast<TRadioGroup *>(w))
        return false;
    // Matching the exact class name means only plain frames and widgets are entered. Line edits,
    // labels and other QWidget subclasses would pass a qobject_cast.
    const QByteArray classe = w->metaObject()->className();
    return qobject_cast<QGroupBox *>(w) || qobject_cast<QTabWidget *>(w) || classe == "QFrame"
           || classe == "QWidget";
}

// Pre-order and depth first: a container reaches trata before its own children. With desce false,
// only the direct children of pai are visited.
void Percorre(QWidget *pai, const std::function<void(QWidget *)> &trata, bool desce = true)
{
    for (QWidget *w : Filhos(pai)) {
        trata(w);
        if (desce && EhContainer(w))
            Percorre(w, trata, desce);
    }
}

// A combo box of the editable kind keeps its text; a fixed list keeps its item index. The month-year edit is a
// combo underneath but a control of its own.
QComboBox *ComboTexto(QWidget *w)
{
    auto *c = qobject_cast<QComboBox *>(w);
    // The month-year edit is left out so only its own branch in the save and restore handlers
    // writes or reads it.
    return c && !qobject_cast<TMesAnoEdit *>(w) && c->isEditable() ? c : nullptr;
}

QComboBox *ComboIndice(QWidget *w)
{
    auto *c = qobject_cast<QComboBox *>(w);
    return c && !qobject_cast<TMesAnoEdit *>(w) && !c->isEditable() ? c : nullptr;
}

// A check list is a list whose items carry a check state (every list item is checkable by default in Qt, so the
// flag tells nothing).
bool ListaMarcavel(const QListWidget *l)
{
    // The search stops at the first item that has a check state; an empty list counts as a plain
    // list.
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->data(Qt::CheckStateRole).isValid())
            return true;
    return false;
}

QString Booleano(bool v)
{
    // Restore compares against exactly "True", so any other stored text turns a control off.
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// The entry is the first occurrence of the key anywhere in the text, even inside a longer name ("xedtData||"
// answers for "edtData"): rows saved by earlier versions rely on this reading.
bool Valor(const QString &config, const QString &chave, QString &valor)
{
    // Example: with config "edtQtd||5;;" and key "edtQtd||", pos is 0, inicio is 8 and fim is 9,
    // so valor is "5". If no terminator follows, the value runs to the end of the text.
    const qsizetype pos = config.indexOf(chave);
    if (pos < 0)
        return false;
    const qsizetype inicio = pos + chave.size();
    const qsizetype fim = config.indexOf(kFim, inicio);
    valor = config.mid(inicio, fim < 0 ? -1 : fim - inicio);
    return true;
}

// Surrounding spaces are accepted. Empty or non-numeric text raises EConvertError naming the
// control and the text, which stops the restore walk with the earlier controls already changed.
int Inteiro(const QString &texto, const QString &controle)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Valor inválido para %1 na agenda: \"%2\".").arg(controle, texto));
    return v;
}

// A text that TextoParaData rejects raises EConvertError, the same way as Inteiro.
TDateTime Data(const QString &texto, const QString &controle)
{
    TDateTime d = 0;
    if (!TextoParaData(texto, d))
        throw EConvertError(QStringLiteral("Data inválida para %1 na agenda: \"%2\".").arg(controle, texto));
    return d;
}

bool EhData(QWidget *w)
{
    return qobject_cast<TDatePicker *>(w) || qobject_cast<QDateEdit *>(w);
}

// Any other widget gives 0, which dataValida in AtualizaDatas treats as having no date.
TDateTime DataDe(QWidget *w)
{
    if (auto *p = qobject_cast<TDatePicker *>(w))
        return p->Date();
    if (auto *e = qobject_cast<QDateEdit *>(w))
        return ToDateTime(e->dateTime());
    return 0;
}

void DefineData(QWidget *w, TDateTime d)
{
    if (auto *p = qobject_cast<TDatePicker *>(w))
        p->SetDate(d);
    else if (auto *e = qobject_cast<QDateEdit *>(w))
        e->setDateTime(FromDateTime(d));
}

// Used when Hoje is not set, so tests can fix the date by setting Hoje.
TDateTime HojeDaMaquina()
{
    return ToDateTime(QDate::currentDate());
}

// The caller owns the returned dataset through the unique_ptr. A failed query is handed to
// LancaErro.
std::unique_ptr<TClientDataSet> Consulta(const QString &sql, const QVariantList &parametros)
{
    if (!dmConexao)
        throw Exception(QStringLiteral("Conexão com o banco de dados não iniciada."));
    TClientDataSet *cds = nullptr;
    if (!dmConexao->RetornaDataset(cds, sql, QString(), QString(), parametros))
        dmConexao->LancaErro();
    return std::unique_ptr<TClientDataSet>(cds);
}

void Executa(const QString &sql, const QVariantList &parametros)
{
    if (!dmConexao->ExecutaDML(sql, parametros))
        dmConexao->LancaErro();
}

} // namespace

// Entries are appended to Config, not replaced, so a caller must clear it first (GravaAgenda
// does). A widget may match several of the independent checks below, and each match writes its own
// entry.
void TAgendaRelatorio::SalvaEstadoControles(QWidget *PForm, QWidget *PPai)
{
    Q_UNUSED(PForm);
    Percorre(PPai, [this](QWidget *w) {
        const QString nome = w->objectName();
        // Writes one entry, "name||value;;", for the current widget.
        auto grava = [&](const QString &valor) { Config += nome + kSep + valor + kFim; };
        // A hidden or blank date edit writes nothing, so a later restore leaves that control
        // unchanged.
        if (auto *e = qobject_cast<QDateEdit *>(w); e && !e->isHidden() && !e->text().isEmpty())
            grava(DataHoraParaTexto(ToDateTime(e->dateTime())));
        if (auto *r = qobject_cast<QRadioButton *>(w))
            grava(Booleano(r->isChecked()));
        // The else-if keeps a numeric edit from also being written as a plain line edit.
        if (auto *n = qobject_cast<TEditNumero *>(w))
            grava(n->Text());
        else if (auto *l = qobject_cast<QLineEdit *>(w))
            grava(l->text());
        if (auto *s = qobject_cast<TEditSelRegistro *>(w))
            grava(s->Text());
        if (QComboBox *c = ComboTexto(w))
            grava(c->currentText());
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            grava(m->toPlainText());
        if (auto *g = qobject_cast<TRadioGroup *>(w))
            grava(QString::number(g->ItemIndex()));
        if (QComboBox *c = ComboIndice(w))
            grava(QString::number(c->currentIndex()));
        if (auto *b = qobject_cast<QCheckBox *>(w))
            grava(Booleano(b->isChecked()));
        if (auto *s = qobject_cast<QSpinBox *>(w))
            grava(QString::number(s->value()));
        // A check list writes one entry per item, keyed by the item text. Items with the same text
        // share a key, and restore reads the first one.
        auto *lista = qobject_cast<QListWidget *>(w);
        if (lista && ListaMarcavel(lista))
            for (int i = 0; i < lista->count(); ++i)
                Config += nome + QLatin1Char('[') + lista->item(i)->text() + QStringLiteral("]") + kSep
                          + Booleano(lista->item(i)->checkState() == Qt::Checked) + kFim;
        if (auto *p = qobject_cast<TDatePicker *>(w))
            grava(DataHoraParaTexto(p->Date()));
        // Each item is followed by CRLF; for example, items "a" and "b" give "a\r\nb\r\n".
        if (lista && !ListaMarcavel(lista)) {
            QString linhas;
            for (int i = 0; i < lista->count(); ++i)
                linhas += lista->item(i)->text() + QStringLiteral("\r\n");
            grava(linhas);
        }
        if (auto *ma = qobject_cast<TMesAnoEdit *>(w); ma && !ma->isHidden() && !ma->Text().isEmpty())
            grava(ma->Text());
    });
}

// Check lists are handled first and return early, because their entries are keyed per item rather
// than by the control name alone.
void TAgendaRelatorio::RestauraEstadoControles(QWidget *PForm, QWidget *PPai)
{
    Q_UNUSED(PForm);
    Percorre(PPai, [this](QWidget *w) {
        const QString nome = w->objectName();
        if (auto *lista = qobject_cast<QListWidget *>(w); lista && ListaMarcavel(lista)) {
            for (int i = 0; i < lista->count(); ++i) {
                QString marcado;
                if (Valor(Config, nome + QLatin1Char('[') + lista->item(i)->text() + QStringLiteral("]") + kSep, marcado))
                    lista->item(i)->setCheckState(marcado == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
            }
            return;
        }
        QString v;
        // An empty name would make the key "||", which would match the first separator in Config.
        // A control with no stored entry is left untouched.
        if (nome.isEmpty() || !Valor(Config, nome + kSep, v))
            return;
        if (auto *e = qobject_cast<QDateEdit *>(w))
            e->setDateTime(FromDateTime(Data(v, nome)));
        if (auto *r = qobject_cast<QRadioButton *>(w))
            r->setChecked(v == QLatin1String("True"));
        if (auto *n = qobject_cast<TEditNumero *>(w))
            n->SetText(v);
        else if (auto *l = qobject_cast<QLineEdit *>(w))
            l->setText(v);
        if (auto *s = qobject_cast<TEditSelRegistro *>(w))
            s->SetText(v);
        if (QComboBox *c = ComboTexto(w))
            c->setEditText(v);
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(v);
        if (auto *g = qobject_cast<TRadioGroup *>(w))
            g->SetItemIndex(Inteiro(v, nome));
        if (QComboBox *c = ComboIndice(w))
            c->setCurrentIndex(Inteiro(v, nome));
        if (auto *b = qobject_cast<QCheckBox *>(w))
            b->setChecked(v == QLatin1String("True"));
        if (auto *s = qobject_cast<QSpinBox *>(w))
            s->setValue(Inteiro(v, nome));
        if (auto *p = qobject_cast<TDatePicker *>(w))
            p->SetDate(Data(v, nome));
        // Only a plain list reaches this point. Example: "a\r\nb\r\n" splits into "a", "b" and "",
        // and the trailing empty piece is dropped before the items are added.
        if (auto *lista = qobject_cast<QListWidget *>(w)) {
            lista->clear();
            QStringList linhas = v.split(QStringLiteral("\r\n"));
            if (!linhas.isEmpty() && linhas.last().isEmpty())
                linhas.removeLast();
            lista->addItems(linhas);
        }
        if (auto *ma = qobject_cast<TMesAnoEdit *>(w))
            ma->SetText(v);
    });
}

// The row is keyed by (Menu, Contador). Its FREQUENCIA value shows both whether the row exists and
// whether the schedule fields were ever set.
void TAgendaRelatorio::GravaAgenda(QWidget *PForm, QWidget *PPai, bool PGravar, int Contador, int Menu,
                                   const QString &Botao)
{
    const QVariantList chave{Menu, Contador};
    const auto linha = Consulta(
        QStringLiteral("select FREQUENCIA from GER_AGENDAMENTO where MENU = ? and CONTADOR = ?"), chave);
    const bool existe = !linha->IsEmpty();
    // When PGravar is false, an existing row is deleted and a missing row is left as it is.
    if (!PGravar) {
        if (existe)
            Executa(QStringLiteral("delete from GER_AGENDAMENTO where MENU = ? and CONTADOR = ?"), chave);
        return;
    }
    // Computed from the first query, before the updates below run.
    const bool primeiraGravacao = !existe || linha->Fields(0)->IsNull();
    Config.clear();
    SalvaEstadoControles(PForm, PPai);
    // A new row receives only its key here; the single update that follows fills the other columns
    // for both new and existing rows.
    if (!existe)
        Executa(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR) values (?, ?)"), chave);
    // Without an application object, the company, reseller and user columns are written as 0.
    TAplicacao *apl = Aplicacao();
    Executa(QStringLiteral("update GER_AGENDAMENTO set FORMULARIO = ?, CONFIGURACAO = ?, PANEL = ?, BOTAO = ?, "
                           "EMPRESA = ?, REVENDA = ?, USUARIO = ?, SITUACAO = 'A', PROGRAMA = ? "
                           "where MENU = ? and CONTADOR = ?"),
            {PForm->objectName(), Config, PPai->objectName(), Botao, apl ? apl->Empresa() : 0,
             apl ? apl->Revenda() : 0, apl ? apl->Usuario() : 0,
             QFileInfo(QCoreApplication::applicationFilePath()).fileName(), Menu, Contador});
    // These are the default schedule values, written only on the first save, so later saves keep
    // any schedule the user has changed. In HORA_GERACAO only the time of day varies; the date
    // part is fixed.
    if (primeiraGravacao)
        Executa(QStringLiteral("update GER_AGENDAMENTO set FREQUENCIA = 'M', DIA_GERACAO = '1', HORA_GERACAO = ?, "
                               "DIRETORIO = ?, PERIODO = 'AU' where MENU = ? and CONTADOR = ?"),
                {QDateTime(QDate(1899, 12, 30), QTime::currentTime()), QStringLiteral("C:\\"), Menu, Contador});
}

// Without a row, Config and the controls stay as they are. With a row, Config is replaced by the
// stored text before the controls are restored.
void TAgendaRelatorio::RestauraAgenda(QWidget *PForm, QWidget *PPai, int Contador, int Menu)
{
    const auto linha = Consulta(
        QStringLiteral("select PROCESSO, CONFIGURACAO from GER_AGENDAMENTO where MENU = ? and CONTADOR = ?"),
        {Menu, Contador});
    if (linha->IsEmpty())
        return;
    Config = linha->Fields(1)->AsString();
    if (TAplicacao *apl = Aplicacao())
        apl->SetProcessoAgenda(linha->Fields(0)->IsNull() ? -1 : linha->Fields(0)->AsInteger());
    RestauraEstadoControles(PForm, PPai);
}

// DataAnt is the previous reference date; a value of 0 or less means there is none, and nothing
// moves.
void TAgendaRelatorio::AtualizaDatas(QWidget *PForm, QWidget *PPai, const QString &Tipo, TDateTime DataAnt)
{
    if (DataAnt <= 0)
        return;
    // The floor calls drop the time, so dias counts whole days. For example, a previous date on
    // day N at 15:00 and today on day N+3 at 09:00 give 3.
    const TDateTime hoje = std::floor(Hoje ? Hoje() : HojeDaMaquina());
    const TDateTime dias = hoje - std::floor(DataAnt);
    const int meses = DifMes(hoje, DataAnt);
    const bool outroMes = Mes(hoje) != Mes(DataAnt) || Ano(hoje) != Ano(DataAnt);
    // A date control takes part only if it holds a positive date, so empty pickers are skipped.
    auto dataValida = [](QWidget *w) { return EhData(w) && DataDe(w) > 0; };

    Percorre(PPai, [&](QWidget *w) {
        if (!dataValida(w))
            return;
        const TDateTime data = DataDe(w);
        // With AU, every date control, start or end, moves by the same number of days, and this
        // pass enters containers.
        if (Tipo == QLatin1String("AU")) {
            DefineData(w, data + dias);
            return;
        }
        // The other codes change only start controls in this pass: those whose name contains INI
        // in any letter case.
        if (!w->objectName().toUpper().contains(QLatin1String("INI")))
            return;
        // With ME, a start date goes to the first day of its month advanced by meses, and only
        // when today is in a different month or year.
        if (Tipo == QLatin1String("ME")) {
            if (outroMes)
                DefineData(w, PrimeiroDiaMes(SomaMes(data, meses)));
            return;
        }
        // A start date without its end control keeps its date: the codes below need the pair.
        QString nomeFim = w->objectName();
        // The end control's name is found by a case-sensitive swap, so "edtDataIni" pairs with
        // "edtDataFim", while a name spelled "INI" has no pair.
        const qsizetype ini = nomeFim.indexOf(QLatin1String("Ini"));
        if (ini < 0)
            return;
        nomeFim.replace(ini, 3, QStringLiteral("Fim"));
        // The end control is searched anywhere under PForm, not only under PPai.
        QWidget *fim = PForm->findChild<QWidget *>(nomeFim);
        if (!fim || !EhData(fim))
            return;
        // The end date is read before the second pass moves it, so each start decision uses the
        // old end date.
        const TDateTime dataFim = DataDe(fim);
        const TDateTime fimMovido = dataFim + dias;
        // With MD, the start goes to the first day of a later month when moving the end by dias
        // crosses into another month. With AC, no branch applies and the start date is unchanged.
        if (Tipo == QLatin1String("MD")) {
            if (Mes(fimMovido) != Mes(dataFim))
                DefineData(w, PrimeiroDiaMes(SomaMes(data, DifMes(fimMovido, dataFim))));
        } else if (Tipo == QLatin1String("AM")) {
            // With AM, the end date is moved by whole months and taken to the last day of that
            // month; if that lands in another year, the start moves one year ahead.
            if (Ano(UltimoDiaTdt(SomaMes(dataFim, DifMes(fimMovido, dataFim)))) != Ano(dataFim))
                DefineData(w, SomaAno(data, 1));
        } else if (Tipo == QLatin1String("AD")) {
            if (Ano(fimMovido) != Ano(dataFim))
                DefineData(w, SomaAno(data, 1));
        }
    });

    // AU was fully handled above; the other codes still have their end dates to move.
    if (Tipo == QLatin1String("AU"))
        return;
    // This pass does not descend, so only direct children of PPai are reached, and end dates
    // inside group boxes or tab pages are not moved.
    Percorre(
        PPai,
        [&](QWidget *w) {
            if (!dataValida(w) || !w->objectName().toUpper().contains(QLatin1String("FIM")))
                return;
            const TDateTime data = DataDe(w);
            // With ME or AM, the end goes to the last day of its month advanced by meses, and only
            // when the month or year changed.
            if (Tipo == QLatin1String("ME") || Tipo == QLatin1String("AM")) {
                if (outroMes)
                    DefineData(w, UltimoDiaTdt(SomaMes(data, meses)));
            } else if (Tipo == QLatin1String("MD") || Tipo == QLatin1String("AD") || Tipo == QLatin1String("AC")) {
                // With MD, AD or AC, the end date moves by the whole days elapsed; any other code
                // leaves end dates unchanged.
                DefineData(w, data + dias);
            }
        },
        false);
}

} // namespace ombrexa
