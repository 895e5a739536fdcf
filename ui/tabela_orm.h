#pragma once

#include <QLineEdit>
#include <QObject>
#include <QStringList>

namespace ombrexa {

// Base of the entities bound to forms. An entity declares its bound properties as Qt properties and marks each
// with Q_CLASSINFO("CampoORM", "<property name>"); Fields() lists the marked properties in declaration order.
class TTabela : public QObject {
    Q_OBJECT
public:
    explicit TTabela(QObject *parent = nullptr) : QObject(parent) {}

    // Rebuilt on every read.
    const QStringList &Fields();
    // The entity's previous state, as a descendant keeps it; not owned.
    QObject *Old() const { return m_old; }
    QString OperacaoOrm() const { return m_operacao; }
    void SetOperacaoOrm(const QString &op) { m_operacao = op; }
    virtual void MoveToObj() = 0;

protected:
    void SetOld(QObject *old) { m_old = old; }

private:
    QStringList m_campos;
    QObject *m_old = nullptr;
    QString m_operacao = QStringLiteral("C");
};

// The form's binding component: Abrir copies the entity's properties into the controls that name this component
// in TabelaORM (TVornEditORM, TDatePicker, TEditNumero, TcxMoedaEdit), Salvar copies their texts back. A control
// whose NomeCampo names no property shows "Campo X da integração ORM inválido." and the others are still
// handled; a value the property cannot take raises EConvertError and ends the operation.
class TVornTabelaORM : public QObject {
    Q_OBJECT
public:
    explicit TVornTabelaORM(QObject *parent = nullptr) : QObject(parent) {}

    QString NomeVariavel() const { return m_nomeVariavel; }
    void SetNomeVariavel(const QString &n) { m_nomeVariavel = n; }

    void Abrir(QWidget *formAtivo, TTabela *tabela);
    void Salvar(QWidget *formAtivo, TTabela *tabela);

private:
    QString m_nomeVariavel;
};

// A plain text edit with the binding properties.
class TVornEditORM : public QLineEdit {
    Q_OBJECT
public:
    explicit TVornEditORM(QWidget *parent = nullptr) : QLineEdit(parent) {}

    QObject *TabelaORM() const { return m_tabelaORM; }
    void SetTabelaORM(QObject *t) { m_tabelaORM = t; }
    QString NomeCampo() const { return m_nomeCampo; }
    void SetNomeCampo(const QString &n) { m_nomeCampo = n; }

private:
    QObject *m_tabelaORM = nullptr;
    QString m_nomeCampo;
};

} // namespace ombrexa
