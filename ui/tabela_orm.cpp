/*
 * Copies values between an entity's Qt properties and the form controls bound to it, in both
 * directions. Visita walks the form's descendant widgets and keeps the four bound control types
 * whose TabelaORM is the calling component. It resolves NomeCampo to a property without regard to
 * case and passes the control and property to an action. Abrir's action turns the property into
 * text, or into a number for the currency edit. Salvar's action converts the control's text back
 * through EscreveTexto.
 */
#include "ui/tabela_orm.h"

#include "platform/core/datetime.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "ui/date_picker.h"
#include "ui/edit_numero.h"
#include "ui/formato_numero.h"
#include "ui/moeda_edit.h"

#include <QDate>
#include <QMetaProperty>

namespace ombrexa {

namespace {

// Class info name that marks a property as bound; Fields compares each class info's value with the
// property name.
const char *const kAtributo = "CampoORM";

// The property of the entity's class named so, without regard to case; invalid when there is none.
QMetaProperty Propriedade(const QObject &obj, const QString &nome)
{
    // The scan includes inherited properties such as objectName, and the first case-insensitive
    // match wins.
    const QMetaObject *mo = obj.metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i)
        if (QString::fromLatin1(mo->property(i).name()).compare(nome, Qt::CaseInsensitive) == 0)
            return mo->property(i);
    return {};
}

// Gives up to 15 significant digits with a decimal comma and no grouping: 1234.5 gives "1234,5".
QString NumeroParaTexto(double v) { return QString::number(v, 'g', 15).replace(u'.', u','); }

QString ValorComoTexto(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? DataHoraParaTexto(ToDateTime(v.toDateTime())) : QString();
    case QMetaType::Double:
    case QMetaType::Float:
        return NumeroParaTexto(v.toDouble());
    default:
        if (!v.canConvert<QString>())
            throw EConvertError(QStringLiteral("Valor sem representação em texto"));
        return v.toString();
    }
}

double ValorComoNumero(const QVariant &v)
{
    bool ok = false;
    // Texts are parsed by TextoParaNumero and other variants by QVariant's conversion; either
    // failure raises EConvertError.
    if (v.typeId() == QMetaType::QString) {
        double n = 0;
        if (TextoParaNumero(v.toString(), n))
            return n;
        throw EConvertError(QStringLiteral("'%1' não é um número válido").arg(v.toString()));
    }
    const double n = v.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Valor não é um número válido"));
    return n;
}

// The text goes into the property as the property's type reads it; what does not convert raises.
void EscreveTexto(QObject &obj, const QMetaProperty &p, const QString &texto)
{
    QVariant valor;
    switch (p.typeId()) {
    case QMetaType::QString:
        valor = texto;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong: {
        bool ok = false;
        // Surrounding blanks are ignored, but nothing else is: " 42 " gives 42, while "4,2"
        // raises.
        const qlonglong n = texto.trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' não é um inteiro válido").arg(texto));
        valor = n;
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        valor = ValorComoNumero(texto);
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        TDateTime d = 0;
        // A blank text writes a null date, which ValorComoTexto shows as empty again.
        if (texto.trimmed().isEmpty())
            valor = p.typeId() == QMetaType::QDate ? QVariant(QDate()) : QVariant(QDateTime());
        else if (TextoParaData(texto, d))
            valor = p.typeId() == QMetaType::QDate ? QVariant(DateOf(d)) : QVariant(FromDateTime(d));
        else
            throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(texto));
        break;
    }
    default:
        // Any other type gets the text as is and relies on the property write's own conversion; a
        // refused write raises below.
        valor = texto;
        break;
    }
    if (!p.write(&obj, valor))
        throw EConvertError(QStringLiteral("Valor inválido para %1: '%2'").arg(QString::fromLatin1(p.name()), texto));
}

// Declared ahead because the Visita template refers to it before its definition.
void CampoInvalido(const QString &campo);

// Every bound control of the form, with the entity's property it names; a name that is no property is reported
// and the control skipped.
template <class F> void Visita(QWidget *form, QObject *componente, const QObject &entidade, F &&acao)
{
    if (!form)
        return;
    // findChildren searches recursively, so controls inside nested containers are found too.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        QObject *tabela = nullptr;
        QString campo;
        if (auto *e = qobject_cast<TVornEditORM *>(w))
            tabela = e->TabelaORM(), campo = e->NomeCampo();
        else if (auto *d = qobject_cast<TDatePicker *>(w))
            tabela = d->TabelaORM(), campo = d->NomeCampo();
        else if (auto *n = qobject_cast<TEditNumero *>(w))
            tabela = n->TabelaORM(), campo = n->NomeCampo();
        else if (auto *m = qobject_cast<TcxMoedaEdit *>(w))
            tabela = m->TabelaORM(), campo = m->NomeCampo();
        // Controls bound to no component, or to another component on the same form, are skipped.
        if (!tabela || tabela != componente)
            continue;
        const QMetaProperty p = Propriedade(entidade, campo);
        if (p.isValid())
            acao(w, p);
        else
            CampoInvalido(campo);
    }
}

void CampoInvalido(const QString &campo)
{
    // Shows one error dialog per misnamed control, so three bad names give three dialogs in one
    // Abrir or Salvar.
    Dialogos().Mensagem(QString(), QStringLiteral("Campo ") + campo + QStringLiteral(" da integração ORM inválido."),
                        TMsgDlgType::mtError, mbOK, mbOK);
}

} // namespace

const QStringList &TTabela::Fields()
{
    // The member is rebuilt on each call, so a reference kept from an earlier call sees the newest
    // list.
    m_campos.clear();
    const QMetaObject *mo = metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QString nome = QString::fromLatin1(mo->property(i).name());
        // A property is listed once for each class info entry that names it; a class info naming
        // no property adds nothing.
        for (int c = 0; c < mo->classInfoCount(); ++c)
            if (qstrcmp(mo->classInfo(c).name(), kAtributo) == 0 &&
                QString::fromLatin1(mo->classInfo(c).value()) == nome)
                m_campos << nome;
    }
    return m_campos;
}

void TVornTabelaORM::Abrir(QWidget *formAtivo, TTabela *tabela)
{
    if (!tabela)
        return;
    Visita(formAtivo, this, *tabela, [tabela](QWidget *w, const QMetaProperty &p) {
        // An exception from a conversion stops the walk, with earlier controls already filled and
        // later ones unchanged.
        const QVariant valor = p.read(tabela);
        if (auto *e = qobject_cast<TVornEditORM *>(w))
            e->setText(ValorComoTexto(valor));
        else if (auto *d = qobject_cast<TDatePicker *>(w))
            d->SetText(ValorComoTexto(valor));
        else if (auto *n = qobject_cast<TEditNumero *>(w))
            n->SetText(ValorComoTexto(valor));
        else if (auto *m = qobject_cast<TcxMoedaEdit *>(w))
            m->SetValue(ValorComoNumero(valor));
    });
}

void TVornTabelaORM::Salvar(QWidget *formAtivo, TTabela *tabela)
{
    if (!tabela)
        return;
    Visita(formAtivo, this, *tabela, [tabela](QWidget *w, const QMetaProperty &p) {
        QString texto;
        if (auto *e = qobject_cast<TVornEditORM *>(w))
            texto = e->text();
        else if (auto *d = qobject_cast<TDatePicker *>(w))
            texto = d->Text();
        else if (auto *n = qobject_cast<TEditNumero *>(w))
            texto = n->Text();
        else if (auto *m = qobject_cast<TcxMoedaEdit *>(w))
            texto = m->text().remove(u'.');
        // Properties are written one control at a time, so a conversion error leaves the earlier
        // ones already changed.
        EscreveTexto(*tabela, p, texto);
    });
}

} // namespace ombrexa
