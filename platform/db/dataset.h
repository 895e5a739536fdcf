#pragma once

#include "platform/db/campo.h"

#include <QObject>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace ombrexa {

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TUpdateKind { ukModify, ukInsert, ukDelete };
enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// Rows and columns as a provider hands them to a client dataset.
struct TPacoteDados {
    QVector<TFieldDef> campos;
    QVector<TProviderFlags> flags;
    QVector<QVector<QVariant>> linhas;
};

// One pending change of a client dataset: the row as it is now and as it was when fetched.
struct TAlteracao {
    TUpdateKind tipo;
    QVector<QVariant> novos;
    QVector<QVariant> originais;
};

struct TDelta {
    QVector<TFieldDef> campos;
    QVector<TProviderFlags> flags;
    std::vector<TAlteracao> alteracoes;
    bool Vazio() const { return alteracoes.empty(); }
};

struct TParam {
    QString nome;
    QVariant valor;
    TFieldType tipo = TFieldType::ftUnknown;
};

// Named parameters of a statement, matched case-insensitively as the platform does.
class TParams {
public:
    TParam *FindParam(const QString &nome);
    const TParam *FindParam(const QString &nome) const;
    // Raises when the parameter does not exist ("Parameter 'X' not found").
    TParam &ParamByName(const QString &nome);
    TParam &Add(const QString &nome, const QVariant &valor = {}, TFieldType tipo = TFieldType::ftUnknown);
    void Clear() { m_lista.clear(); }
    int Count() const { return static_cast<int>(m_lista.size()); }
    TParam &operator[](int i) { return m_lista[static_cast<size_t>(i)]; }
    const TParam &operator[](int i) const { return m_lista[static_cast<size_t>(i)]; }
    auto begin() { return m_lista.begin(); }
    auto end() { return m_lista.end(); }
    auto begin() const { return m_lista.begin(); }
    auto end() const { return m_lista.end(); }

private:
    std::vector<TParam> m_lista;
};

// An in-memory dataset: fields, rows, a cursor, edit states, a change log, indexes and events. It is a QObject
// so that data modules own it and find it by its component name.
class TDataSet : public QObject {
    Q_OBJECT
public:
    using Evento = std::function<void(TDataSet &)>;

    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    // Structure ------------------------------------------------------------------------------------------------
    void DefineCampos(const QVector<TFieldDef> &defs);
    TField *AddCampo(const TFieldDef &def, TFieldKind kind = TFieldKind::fkData);
    QVector<TFieldDef> FieldDefs() const;
    int FieldCount() const { return static_cast<int>(m_campos.size()); }
    TField *Fields(int i) const { return m_campos[static_cast<size_t>(i)].get(); }
    TField *FindField(const QString &nome) const;
    // Raises "Campo 'X' não encontrado" when absent.
    TField *FieldByName(const QString &nome) const;
    QStringList FieldNames() const;

    // Life cycle -----------------------------------------------------------------------------------------------
    void Open();
    void Close();
    bool Active() const { return m_estado != TDataSetState::dsInactive; }
    void SetActive(bool a) { a ? Open() : Close(); }
    TDataSetState State() const { return m_estado; }
    // Creates the rows from fields defined beforehand (an empty in-memory table).
    void CreateDataSet();

    // Navigation -----------------------------------------------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_linhas.empty(); }
    int RecordCount() const { return static_cast<int>(m_linhas.size()); }
    // 1-based, as the platform numbers records; 0 when empty.
    int RecNo() const { return m_linhas.empty() ? 0 : m_atual + 1; }
    void SetRecNo(int n);
    bool Locate(const QString &campos, const QVariantList &valores, bool semCaixa = false);

    // Editing --------------------------------------------------------------------------------------------------
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();

    // Change log -----------------------------------------------------------------------------------------------
    int ChangeCount() const;
    TDelta Delta() const;
    void CancelUpdates();
    void MergeChangeLog();
    // Merges the changes applied elsewhere, one flag per change in the order of Delta(); the rest stay pending.
    void MergeParcial(const std::vector<bool> &aplicadas);
    TUpdateStatus UpdateStatus() const;
    bool LogChanges() const { return m_registraAlteracoes; }
    void SetLogChanges(bool v) { m_registraAlteracoes = v; }

    // Indexes: fields separated by ";". A unique index refuses a post that repeats its values.
    void AddIndex(const QString &nome, const QString &campos, bool unico);
    // Forgets every index added (a dataset about to be recreated with another structure).
    void ClearIndexes() { m_indices.clear(); }
    void SetIndexFieldNames(const QString &campos);
    QString IndexFieldNames() const { return m_ordem; }

    // Data packets and files ------------------------------------------------------------------------------------
    TPacoteDados Data() const;
    // The posted values of the row at that 0-based position, without copying any other row.
    const QVector<QVariant> &ValoresLinha(int linha) const { return m_linhas[static_cast<size_t>(linha)].valores; }
    void SetData(const TPacoteDados &pacote);
    void SetData(TPacoteDados &&pacote);
    void SaveToFile(const QString &arquivo) const;
    void LoadFromFile(const QString &arquivo);

    // Aggregates only as named storage (the data modules keep table and key names in them).
    QStringList &Aggregates() { return m_agregados; }
    const QStringList &Aggregates() const { return m_agregados; }

    // Events ---------------------------------------------------------------------------------------------------
    Evento BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforePost, AfterPost, BeforeEdit, AfterEdit,
        BeforeInsert, AfterInsert, OnNewRecord, BeforeDelete, AfterDelete, BeforeCancel, AfterCancel, AfterScroll,
        OnCalcFields;

    // Field access used by TField.
    QVariant ValorCampo(int indice) const;
    QVariant ValorOriginal(int indice) const;
    void DefineValorCampo(int indice, const QVariant &valor);

protected:
    // Fetches the rows when the dataset opens; the base keeps whatever SetData/CreateDataSet gave it.
    virtual void CarregaDados() {}
    void Dispara(const Evento &e) { if (e) e(*this); }

private:
    struct Linha {
        QVector<QVariant> valores;
        QVector<QVariant> originais;
        TUpdateStatus status = TUpdateStatus::usUnmodified;
    };
    struct Indice {
        QString nome;
        QStringList campos;
        bool unico;
    };

    void AjustaCursor();
    void VerificaIndicesUnicos(const QVector<QVariant> &valores, int ignorar) const;
    void Ordena();
    void CalculaCampos();
    QVariant ValorLookup(const TField &campo) const;
    bool ChaveIgual(const QVector<QVariant> &a, const QVector<QVariant> &b, const QVector<int> &colunas) const;
    QVector<int> Colunas(const QStringList &nomes) const;

    std::vector<std::unique_ptr<TField>> m_campos;
    std::vector<Linha> m_linhas;
    std::vector<Linha> m_excluidas;
    QVector<QVariant> m_buffer;
    int m_atual = 0;
    int m_posicaoInsercao = 0;
    bool m_eof = true;
    bool m_bof = true;
    TDataSetState m_estado = TDataSetState::dsInactive;
    bool m_registraAlteracoes = true;
    std::vector<Indice> m_indices;
    QString m_ordem;
    QStringList m_agregados;
};

} // namespace ombrexa
