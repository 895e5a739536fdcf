#pragma once

#include "platform/core/datetime.h"

#include <QAtomicInt>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace ombrexa {

// Kinds of a value, in the numbering the stored byte uses. No value of kind stMethod is ever made:
// no document of the system carries callables, so the kind only keeps its number.
enum TJsonType : quint8 { stNull, stBoolean, stDouble, stCurrency, stInt, stObject, stArray, stString, stMethod };

enum TJsonCompareResult { cpLess, cpEqu, cpGreat, cpError };

enum TJsonFindOption : unsigned { foCreatePath = 1, foPutValue = 2, foDelete = 4, foCallMethod = 8 };
using TJsonFindOptions = unsigned;

enum TJsonTokenizerError {
    teSuccess, teContinue, teDepth, teParseEof, teParseUnexpected, teParseNull, teParseBoolean,
    teParseNumber, teParseArray, teParseObjectKeyName, teParseObjectKeySep, teParseObjectValueSep,
    teParseString, teParseComment, teEvalObject, teEvalArray, teEvalMethod, teEvalInt
};

enum TJsonValidateError {
    veRuleMalformated, veFieldIsRequired, veInvalidDataType, veFieldNotFound, veUnexpectedField,
    veDuplicateEntry, veValueNotInEnum, veInvalidLength, veInvalidRange
};

class TJsonObject;
class TJsonArray;
class TJsonTableString;
class TJsonWriter;

// The reference to a value: copying adds a reference, the last release destroys the value.
class IJsonObject {
public:
    IJsonObject() noexcept = default;
    IJsonObject(std::nullptr_t) noexcept {}
    explicit IJsonObject(TJsonObject *value) noexcept;
    IJsonObject(const IJsonObject &other) noexcept;
    IJsonObject(IJsonObject &&other) noexcept : m_value(other.m_value) { other.m_value = nullptr; }
    IJsonObject &operator=(const IJsonObject &other) noexcept;
    IJsonObject &operator=(IJsonObject &&other) noexcept;
    ~IJsonObject();

    TJsonObject *get() const noexcept { return m_value; }
    TJsonObject *operator->() const noexcept { return m_value; }
    TJsonObject &operator*() const noexcept { return *m_value; }
    explicit operator bool() const noexcept { return m_value != nullptr; }
    friend bool operator==(const IJsonObject &a, const IJsonObject &b) noexcept { return a.m_value == b.m_value; }

private:
    TJsonObject *m_value = nullptr;
};

// Kind of a value that may be absent: an absent value counts as null.
TJsonType JsonTypeOf(const IJsonObject &value);

using TJsonValidateCallback = std::function<void(void *sender, TJsonValidateError error, const QString &path)>;

class TJsonEnumerator;

// One JSON value of any kind.
class TJsonObject {
public:
    TJsonObject(const TJsonObject &) = delete;
    TJsonObject &operator=(const TJsonObject &) = delete;

    static IJsonObject Create(TJsonType kind = stObject);
    static IJsonObject CreateBoolean(bool value);
    static IJsonObject CreateInt(qint64 value);
    static IJsonObject CreateDouble(double value);
    static IJsonObject CreateCurrency(Currency value);
    static IJsonObject CreateString(const QString &value);

    // Reads JSON text (and, with self given, evaluates a path on self).
    static IJsonObject ParseString(const QString &text, bool strict, bool partial = true,
                                   const IJsonObject &self = {}, TJsonFindOptions options = 0,
                                   const IJsonObject &put = {}, TJsonType kind = stNull,
                                   TJsonTokenizerError *error = nullptr);
    // Bytes starting with FF FE are UTF-16 little-endian; other bytes are taken one character each.
    static IJsonObject ParseStream(QIODevice &stream, bool strict, bool partial = true);
    static IJsonObject ParseFile(const QString &fileName, bool strict, bool partial = true);

    TJsonType GetDataType() const { return m_type; }
    bool IsType(TJsonType kind) const { return m_type == kind; }
    bool GetProcessing() const { return m_processing; }
    void SetProcessing(bool value) { m_processing = value; }
    void *GetDataPtr() const { return m_dataPtr; }
    void SetDataPtr(void *value) { m_dataPtr = value; }

    bool AsBoolean() const;
    qint64 AsInteger() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    QString AsString() const;
    TJsonArray *AsArray() const;
    TJsonTableString *AsObject() const;
    QString AsJSon(bool indent = false, bool escape = true) const;

    // Typed access by path; an unresolved path gives the neutral value.
    IJsonObject GetO(const QString &path);
    bool GetB(const QString &path);
    qint64 GetI(const QString &path);
    double GetD(const QString &path);
    Currency GetC(const QString &path);
    QString GetS(const QString &path);
    TJsonArray *GetA(const QString &path);
    IJsonObject GetN(const QString &path);
    void PutO(const QString &path, const IJsonObject &value);
    void PutB(const QString &path, bool value);
    void PutI(const QString &path, qint64 value);
    void PutD(const QString &path, double value);
    void PutC(const QString &path, Currency value);
    void PutS(const QString &path, const QString &value);
    void PutN(const QString &path, const IJsonObject &value = {});
    IJsonObject ForcePath(const QString &path, TJsonType kind = stObject);
    IJsonObject Delete(const QString &path);

    // Writes the text of this value; the count of the last append, negative when a writer failed.
    int Write(TJsonWriter &writer, bool indent, bool escape, int level);
    qint64 SaveTo(QIODevice &stream, bool indent = false, bool escape = true);
    qint64 SaveTo(const QString &fileName, bool indent = false, bool escape = true);
    qint64 CalcSize(bool indent = false, bool escape = true);

    void Clear(bool all = false);
    void Pack(bool all = false);
    IJsonObject Clone() const;
    void Merge(const IJsonObject &other, bool reference = false);
    void Merge(const QString &text);
    TJsonCompareResult Compare(const IJsonObject &other) const;
    TJsonCompareResult Compare(const QString &text) const;
    QString Format(const QString &templ, QChar beginSep = QLatin1Char('%'), QChar endSep = QLatin1Char('%'));
    bool Validate(const IJsonObject &rules, const IJsonObject &defs = {}, void *sender = nullptr,
                  const TJsonValidateCallback &callback = {});
    bool Validate(const QString &rules, const QString &defs = {}, void *sender = nullptr,
                  const TJsonValidateCallback &callback = {});
    TJsonEnumerator GetEnumerator();

private:
    friend class IJsonObject;
    explicit TJsonObject(TJsonType kind);
    ~TJsonObject();
    IJsonObject Self() { return IJsonObject(this); }

    QAtomicInt m_refCount{0};
    bool m_processing = false;
    TJsonType m_type = stNull;
    void *m_dataPtr = nullptr;
    union {
        bool b;
        double d;
        qint64 i; // stInt, and stCurrency scaled by 10000
        TJsonTableString *o;
        TJsonArray *a;
    } m_data{};
    QString m_string;
};

// The elements of an array value. Slots below Length() may be empty.
class TJsonArray {
public:
    TJsonArray();
    TJsonArray(const TJsonArray &) = delete;
    TJsonArray &operator=(const TJsonArray &) = delete;

    int Length() const { return m_length; }
    int Capacity() const { return static_cast<int>(m_slots.size()); }

    int Add(const IJsonObject &value);
    int Add(const QString &value);
    int AddBoolean(bool value);
    int AddInt(qint64 value);
    int AddDouble(double value);
    int AddC(Currency value);

    IJsonObject GetO(int index) const;
    void PutO(int index, const IJsonObject &value);
    bool GetB(int index) const;
    qint64 GetI(int index) const;
    double GetD(int index) const;
    Currency GetC(int index) const;
    QString GetS(int index) const;
    IJsonObject GetN(int index) const;
    void PutB(int index, bool value);
    void PutI(int index, qint64 value);
    void PutD(int index, double value);
    void PutC(int index, Currency value);
    void PutS(int index, const QString &value);
    void PutN(int index, const IJsonObject &value = {});
    void Insert(int index, const IJsonObject &value);
    IJsonObject Delete(int index);
    void Clear(bool all = false);
    void Pack(bool all = false);

private:
    void Grow(int index);

    std::vector<IJsonObject> m_slots;
    int m_length = 0;
};

// One member of an object: name, hash of the name and value, in a balanced search tree.
struct TJsonAvlEntry {
    static quint32 Hash(const QString &name);

    TJsonAvlEntry *before = nullptr; // sub-tree that sorts before this entry
    TJsonAvlEntry *after = nullptr;  // sub-tree that sorts after this entry
    int balance = 0;                 // height(after) - height(before)
    quint32 hash = 0;
    QString name;
    IJsonObject value;
};

class TJsonAvlIterator;

// The members of an object value, ordered by descending name hash (equal hashes by name).
class TJsonTableString {
public:
    TJsonTableString() = default;
    ~TJsonTableString();
    TJsonTableString(const TJsonTableString &) = delete;
    TJsonTableString &operator=(const TJsonTableString &) = delete;

    int Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    void PutO(const QString &name, const IJsonObject &value);
    IJsonObject GetO(const QString &name) const;
    bool Find(const QString &name, IJsonObject &value) const;
    bool Exists(const QString &name) const;
    bool GetB(const QString &name) const;
    qint64 GetI(const QString &name) const;
    double GetD(const QString &name) const;
    Currency GetC(const QString &name) const;
    QString GetS(const QString &name) const;
    IJsonObject GetN(const QString &name) const;
    void PutB(const QString &name, bool value);
    void PutI(const QString &name, qint64 value);
    void PutD(const QString &name, double value);
    void PutC(const QString &name, Currency value);
    void PutS(const QString &name, const QString &value);
    void PutN(const QString &name, const IJsonObject &value = {});
    IJsonObject GetNames() const;
    IJsonObject GetValues() const;
    IJsonObject Delete(const QString &name);
    void Clear(bool all = false);
    void Pack(bool all = false);

    // Search flags: equal 1, greater 2, less 4.
    TJsonAvlEntry *Search(const QString &name, int flags = 1) const;
    TJsonAvlEntry *Root() const { return m_root; }

private:
    TJsonAvlEntry *m_root = nullptr;
    int m_count = 0;
};

// Walks a table in member order (or backwards).
class TJsonAvlIterator {
public:
    explicit TJsonAvlIterator(const TJsonTableString *table) : m_table(table) {}
    void First();
    void Last();
    void Next();
    void Prior();
    bool MoveNext();
    void Search(const QString &name, int flags = 1);
    TJsonAvlEntry *GetIter() const { return m_path.empty() ? nullptr : m_path.back(); }
    TJsonAvlEntry *Current() const { return GetIter(); }

private:
    const TJsonTableString *m_table;
    std::vector<TJsonAvlEntry *> m_path; // root to current; empty when not positioned
    bool m_started = false;
};

// Walks the member values of an object (member order) or the elements of an array.
class TJsonEnumerator {
public:
    explicit TJsonEnumerator(const IJsonObject &value);
    bool MoveNext();
    IJsonObject GetCurrent() const;

private:
    IJsonObject m_value;
    int m_index = -1;
    std::unique_ptr<TJsonAvlIterator> m_iter;
};

// First / next / close walk over the members of an object value.
struct TJsonObjectIter {
    QString key;
    IJsonObject val;
    std::unique_ptr<TJsonAvlIterator> Ite;

    bool First(const IJsonObject &obj);
    bool Next();
    void Close();
};

// What the lenient parser makes of a text, allowing anything after a complete value; nothing when it fails.
IJsonObject JsonValueFromText(const QString &text);

} // namespace ombrexa
