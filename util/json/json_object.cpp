/*
 * Reference-counted JSON value model. IJsonObject handles share a TJsonObject whose type tag picks
 * a union field, a string, or an owned TJsonArray or TJsonTableString. Arrays keep handles in a
 * slot vector with a separate logical length. Object tables keep entries in an AVL tree ordered by
 * name hash and then by name. Path getters and putters all route through ParseString with
 * operation flags and then convert with the As* methods. TJsonAvlIterator walks a table with an
 * explicit root-to-node stack, and TJsonEnumerator and TJsonObjectIter build on it.
 */
#include "util/json/json_object.h"

#include "util/json/json_numbers.h"

#include <algorithm>
#include <cmath>

namespace ombrexa {

// ---- IJsonObject ----------------------------------------------------------------------------------------------

IJsonObject::IJsonObject(TJsonObject *value) noexcept : m_value(value)
{
    // Every handle that holds a non-null m_value owns one reference, and the destructor gives it
    // back.
    if (m_value)
        m_value->m_refCount.ref();
}

IJsonObject::IJsonObject(const IJsonObject &other) noexcept : IJsonObject(other.m_value) {}

IJsonObject &IJsonObject::operator=(const IJsonObject &other) noexcept
{
    // Copy-and-swap: the copy takes its reference before anything is released, so self-assignment
    // works. The old value is released when the copy goes out of scope.
    IJsonObject copy(other);
    std::swap(m_value, copy.m_value);
    return *this;
}

IJsonObject &IJsonObject::operator=(IJsonObject &&other) noexcept
{
    if (this != &other) {
        // The previous value moves into old and is released when this block ends, after the new
        // pointer is installed.
        IJsonObject old(std::move(*this));
        m_value = other.m_value;
        other.m_value = nullptr;
    }
    return *this;
}

IJsonObject::~IJsonObject()
{
    // deref returns false once the count reaches zero, so the last handle deletes the value.
    if (m_value && !m_value->m_refCount.deref())
        delete m_value;
}

TJsonType JsonTypeOf(const IJsonObject &value)
{
    // An empty handle reports stNull, so callers can test types without checking for null first.
    return value ? value->GetDataType() : stNull;
}

// ---- TJsonObject: construction and conversions ----------------------------------------------------------------

TJsonObject::TJsonObject(TJsonType kind) : m_type(kind)
{
    // Only objects and arrays own heap storage in the union, and the destructor frees exactly
    // these two cases.
    if (kind == stObject)
        m_data.o = new TJsonTableString;
    else if (kind == stArray)
        m_data.a = new TJsonArray;
}

TJsonObject::~TJsonObject()
{
    if (m_type == stObject)
        delete m_data.o;
    else if (m_type == stArray)
        delete m_data.a;
}

IJsonObject TJsonObject::Create(TJsonType kind)
{
    // A method value needs a callable, which no document carries; such a request gives a null value.
    return IJsonObject(new TJsonObject(kind == stMethod ? stNull : kind));
}

IJsonObject TJsonObject::CreateBoolean(bool value)
{
    auto *v = new TJsonObject(stBoolean);
    v->m_data.b = value;
    return IJsonObject(v);
}

IJsonObject TJsonObject::CreateInt(qint64 value)
{
    auto *v = new TJsonObject(stInt);
    v->m_data.i = value;
    return IJsonObject(v);
}

IJsonObject TJsonObject::CreateDouble(double value)
{
    auto *v = new TJsonObject(stDouble);
    v->m_data.d = value;
    return IJsonObject(v);
}

IJsonObject TJsonObject::CreateCurrency(Currency value)
{
    auto *v = new TJsonObject(stCurrency);
    // A currency is stored as its scaled integer in the same field as stInt, which is why many
    // switches share the stCurrency and stInt branches.
    v->m_data.i = value.Scaled();
    return IJsonObject(v);
}

IJsonObject TJsonObject::CreateString(const QString &value)
{
    auto *v = new TJsonObject(stString);
    v->m_string = value;
    return IJsonObject(v);
}

bool TJsonObject::AsBoolean() const
{
    switch (m_type) {
    case stNull: return false;
    case stBoolean: return m_data.b;
    case stDouble: return m_data.d != 0;
    case stCurrency:
    case stInt: return m_data.i != 0;
    case stString: return !m_string.isEmpty();
    // Objects, arrays and methods count as true, even when empty.
    default: return true;
    }
}

qint64 TJsonObject::AsInteger() const
{
    switch (m_type) {
    case stBoolean: return m_data.b ? 1 : 0;
    case stDouble: return RoundHalfEven(m_data.d);
    case stCurrency: return ScaledRoundHalfEven(m_data.i);
    case stInt: return m_data.i;
    case stString: {
        bool ok = false;
        // The string is parsed strictly in base 10, so "12.5" or "abc" fails and gives 0.
        const qint64 v = m_string.toLongLong(&ok, 10);
        return ok ? v : 0;
    }
    default: return 0;
    }
}

double TJsonObject::AsDouble() const
{
    switch (m_type) {
    case stBoolean: return m_data.b ? 1 : 0;
    case stDouble: return m_data.d;
    // The scaled value is divided back into units; 15000 gives 1.5.
    case stCurrency: return static_cast<double>(m_data.i) / 10000.0;
    case stInt: return static_cast<double>(m_data.i);
    case stString: {
        bool ok = false;
        const double v = m_string.toDouble(&ok);
        return ok ? v : 0;
    }
    default: return 0;
    }
}

Currency TJsonObject::AsCurrency() const
{
    switch (m_type) {
    case stBoolean: return Currency::FromScaled(m_data.b ? 10000 : 0);
    // The double is scaled and rounded: 1.23456 becomes 12345.6, which rounds to 12346.
    case stDouble: return Currency::FromScaled(RoundHalfEven(m_data.d * 10000.0));
    case stCurrency: return Currency::FromScaled(m_data.i);
    // SaturatedTimes10000 clamps large integers instead of wrapping.
    case stInt: return Currency::FromScaled(SaturatedTimes10000(m_data.i));
    case stString: {
        bool ok = false;
        const double v = m_string.toDouble(&ok);
        return Currency::FromScaled(ok ? RoundHalfEven(v * 10000.0) : 0);
    }
    default: return {};
    }
}

QString TJsonObject::AsString() const
{
    switch (m_type) {
    case stString: return m_string;
    case stNull:
    case stMethod: return {};
    // Booleans, numbers, objects and arrays are serialized through AsJSon, which is not const,
    // hence the const_cast.
    default: return const_cast<TJsonObject *>(this)->AsJSon(false, false);
    }
}

TJsonArray *TJsonObject::AsArray() const
{
    // Returns a borrowed pointer owned by this value, or null for any other type.
    return m_type == stArray ? m_data.a : nullptr;
}

TJsonTableString *TJsonObject::AsObject() const
{
    return m_type == stObject ? m_data.o : nullptr;
}

// ---- TJsonObject: access by path ------------------------------------------------------------------------------

IJsonObject TJsonObject::GetO(const QString &path)
{
    // Every Get* accessor goes through this lookup. When the path gives an empty handle, they fall
    // back to false, 0, an empty string or null.
    return ParseString(path, false, true, Self());
}

bool TJsonObject::GetB(const QString &path)
{
    const IJsonObject v = GetO(path);
    return v ? v->AsBoolean() : false;
}

qint64 TJsonObject::GetI(const QString &path)
{
    const IJsonObject v = GetO(path);
    return v ? v->AsInteger() : 0;
}

double TJsonObject::GetD(const QString &path)
{
    const IJsonObject v = GetO(path);
    return v ? v->AsDouble() : 0;
}

Currency TJsonObject::GetC(const QString &path)
{
    const IJsonObject v = GetO(path);
    return v ? v->AsCurrency() : Currency();
}

QString TJsonObject::GetS(const QString &path)
{
    const IJsonObject v = GetO(path);
    return v ? v->AsString() : QString();
}

TJsonArray *TJsonObject::GetA(const QString &path)
{
    const IJsonObject v = GetO(path);
    return v ? v->AsArray() : nullptr;
}

IJsonObject TJsonObject::GetN(const QString &path)
{
    IJsonObject v = GetO(path);
    // Never returns an empty handle; a missing path yields a fresh null object.
    return v ? v : Create(stNull);
}

void TJsonObject::PutO(const QString &path, const IJsonObject &value)
{
    // The typed Put* helpers below all wrap their value and come here.
    ParseString(path, true, false, Self(), foCreatePath | foPutValue, value);
}

void TJsonObject::PutB(const QString &path, bool value) { PutO(path, CreateBoolean(value)); }
void TJsonObject::PutI(const QString &path, qint64 value) { PutO(path, CreateInt(value)); }
void TJsonObject::PutD(const QString &path, double value) { PutO(path, CreateDouble(value)); }
void TJsonObject::PutC(const QString &path, Currency value) { PutO(path, CreateCurrency(value)); }
void TJsonObject::PutS(const QString &path, const QString &value) { PutO(path, CreateString(value)); }

void TJsonObject::PutN(const QString &path, const IJsonObject &value)
{
    // An empty value is stored as an explicit null object, so the path still ends up existing.
    ParseString(path, false, true, Self(), foCreatePath | foPutValue, value ? value : Create(stNull));
}

IJsonObject TJsonObject::ForcePath(const QString &path, TJsonType kind)
{
    // Only foCreatePath is set and no value is passed, so intermediate nodes are made with the
    // given kind, but nothing is stored.
    return ParseString(path, false, true, Self(), foCreatePath, {}, kind);
}

IJsonObject TJsonObject::Delete(const QString &path)
{
    return ParseString(path, false, true, Self(), foDelete);
}

// ---- TJsonObject: whole-value operations ----------------------------------------------------------------------

void TJsonObject::Clear(bool all)
{
    // m_processing guards against re-entry. Handles can share values, so a structure may reach
    // itself, and a repeat visit returns at once.
    if (m_processing)
        return;
    m_processing = true;
    switch (m_type) {
    case stBoolean: m_data.b = false; break;
    case stDouble: m_data.d = 0; break;
    case stCurrency:
    case stInt: m_data.i = 0; break;
    case stString: m_string.clear(); break;
    // Containers are emptied but keep their type; all=true also clears the child values
    // themselves, which any other handle sharing them will see.
    case stObject: m_data.o->Clear(all); break;
    case stArray: m_data.a->Clear(all); break;
    default: break;
    }
    m_processing = false;
}

void TJsonObject::Pack(bool all)
{
    if (m_processing)
        return;
    m_processing = true;
    // Only containers have anything to pack; scalars are left as they are.
    if (m_type == stObject)
        m_data.o->Pack(all);
    else if (m_type == stArray)
        m_data.a->Pack(all);
    m_processing = false;
}

IJsonObject TJsonObject::Clone() const
{
    switch (m_type) {
    case stNull:
    // Null and method values clone to an empty handle, not to a null object.
    case stMethod: return {};
    case stBoolean: return CreateBoolean(m_data.b);
    case stDouble: return CreateDouble(m_data.d);
    case stCurrency: return CreateCurrency(Currency::FromScaled(m_data.i));
    case stInt: return CreateInt(m_data.i);
    case stString: return CreateString(m_string);
    case stObject: {
        IJsonObject copy = Create(stObject);
        TJsonAvlIterator it(m_data.o);
        while (it.MoveNext()) {
            const TJsonAvlEntry *e = it.Current();
            // Each entry is reinserted into the new tree, and empty child handles stay empty in
            // the copy.
            copy->m_data.o->PutO(e->name, e->value ? e->value->Clone() : IJsonObject());
        }
        return copy;
    }
    case stArray: {
        IJsonObject copy = Create(stArray);
        for (int i = 0; i < m_data.a->Length(); ++i) {
            const IJsonObject el = m_data.a->GetO(i);
            copy->m_data.a->Add(el ? el->Clone() : IJsonObject());
        }
        return copy;
    }
    }
    return {};
}

void TJsonObject::Merge(const IJsonObject &other, bool reference)
{
    // Nothing happens unless both sides have the same type; a merge never changes this value's
    // type.
    if (!other || other->m_type != m_type)
        return;
    // reference=true shares the incoming handles, and otherwise they are deep-cloned. Nested
    // merges below pass false, so only direct replacements at this level are shared.
    auto take = [reference](const IJsonObject &v) { return reference || !v ? v : v->Clone(); };
    switch (m_type) {
    case stBoolean: m_data.b = other->m_data.b; break;
    case stDouble: m_data.d = other->m_data.d; break;
    case stCurrency:
    case stInt: m_data.i = other->m_data.i; break;
    case stString: m_string = other->AsString(); break;
    case stObject: {
        TJsonAvlIterator it(other->m_data.o);
        while (it.MoveNext()) {
            const TJsonAvlEntry *e = it.Current();
            const IJsonObject mine = m_data.o->GetO(e->name);
            // A child of the same type is merged in place and keeps its identity; any other child
            // is replaced wholesale.
            if (mine && e->value && mine->m_type == e->value->m_type)
                mine->Merge(e->value, false);
            else
                m_data.o->PutO(e->name, take(e->value));
        }
        break;
    }
    case stArray: {
        const TJsonArray *theirs = other->m_data.a;
        for (int i = 0; i < theirs->Length(); ++i) {
            const IJsonObject el = theirs->GetO(i);
            // Elements are matched by index. For example, merging a 2-element array into a
            // 5-element one updates indices 0 and 1 and leaves 2 to 4 untouched.
            const IJsonObject mine = m_data.a->GetO(i);
            if (mine && el && mine->m_type == el->m_type)
                mine->Merge(el, false);
            else
                m_data.a->PutO(i, take(el));
        }
        break;
    }
    default: break;
    }
}

void TJsonObject::Merge(const QString &text)
{
    // The parsed tree is new and referenced nowhere else, so sharing its handles by reference
    // avoids a clone.
    Merge(ParseString(text, false), true);
}

TJsonCompareResult TJsonObject::Compare(const IJsonObject &other) const
{
    auto isNumber = [](TJsonType t) { return t == stBoolean || t == stDouble || t == stCurrency || t == stInt; };
    const TJsonType a = m_type;
    const TJsonType b = JsonTypeOf(other);
    if (isNumber(a) && isNumber(b)) {
        double diff;
        // Pairs of the same integer-backed type compare exactly, which avoids double rounding
        // above 2^53. Mixed numeric pairs go through AsDouble, so currency 15000 (1.5) against int
        // 1 is cpGreat.
        if (a == stInt && b == stInt)
            diff = m_data.i < other->m_data.i ? -1 : (m_data.i > other->m_data.i ? 1 : 0);
        else if (a == stCurrency && b == stCurrency)
            diff = m_data.i < other->m_data.i ? -1 : (m_data.i > other->m_data.i ? 1 : 0);
        else
            diff = AsDouble() - other->AsDouble();
        return diff < 0 ? cpLess : (diff > 0 ? cpGreat : cpEqu);
    }
    // A string against a number or string compares as text, so number 10 against "9" is cpLess.
    // Objects, arrays and nulls give cpError.
    if ((a == stString && (isNumber(b) || b == stString)) || (b == stString && isNumber(a))) {
        const int c = AsString().compare(other->AsString());
        return c < 0 ? cpLess : (c > 0 ? cpGreat : cpEqu);
    }
    return cpError;
}

TJsonCompareResult TJsonObject::Compare(const QString &text) const
{
    return Compare(ParseString(text, false));
}

QString TJsonObject::Format(const QString &templ, QChar beginSep, QChar endSep)
{
    QString result;
    qsizetype pos = 0;
    while (pos < templ.size()) {
        // Each beginSep…endSep span is replaced by GetS of the path between the separators. With
        // separators { and } and x holding "5", "a{x}b" becomes "a5b".
        const qsizetype open = templ.indexOf(beginSep, pos);
        if (open < 0) {
            result += QStringView(templ).mid(pos);
            break;
        }
        result += QStringView(templ).mid(pos, open - pos);
        const qsizetype close = templ.indexOf(endSep, open + 1);
        // An unclosed separator drops the rest of the template from that point.
        if (close < 0)
            break;
        // Separators do not nest: in "{a{b}" the looked-up path is "a{b".
        result += GetS(templ.mid(open + 1, close - open - 1));
        pos = close + 1;
    }
    return result;
}

TJsonEnumerator TJsonObject::GetEnumerator()
{
    return TJsonEnumerator(Self());
}

IJsonObject JsonValueFromText(const QString &text)
{
    return TJsonObject::ParseString(text, false, true);
}

// ---- TJsonArray -----------------------------------------------------------------------------------------------

TJsonArray::TJsonArray() : m_slots(32) {}

void TJsonArray::Grow(int index)
{
    // Capacity doubles, or jumps to index+1 when doubling is not enough; with 32 slots and index
    // 100 it grows to 101.
    std::size_t capacity = m_slots.size() * 2;
    if (capacity <= static_cast<std::size_t>(index))
        capacity = static_cast<std::size_t>(index) + 1;
    m_slots.resize(capacity);
}

int TJsonArray::Add(const IJsonObject &value)
{
    const int index = m_length;
    PutO(index, value);
    return index;
}

int TJsonArray::Add(const QString &value) { return Add(TJsonObject::CreateString(value)); }
int TJsonArray::AddBoolean(bool value) { return Add(TJsonObject::CreateBoolean(value)); }
int TJsonArray::AddInt(qint64 value) { return Add(TJsonObject::CreateInt(value)); }
int TJsonArray::AddDouble(double value) { return Add(TJsonObject::CreateDouble(value)); }
int TJsonArray::AddC(Currency value) { return Add(TJsonObject::CreateCurrency(value)); }

IJsonObject TJsonArray::GetO(int index) const
{
    if (index < 0 || index >= m_length)
        return {};
    return m_slots[static_cast<std::size_t>(index)];
}

void TJsonArray::PutO(int index, const IJsonObject &value)
{
    // Negative indices are silently ignored.
    if (index < 0)
        return;
    if (static_cast<std::size_t>(index) >= m_slots.size())
        Grow(index);
    m_slots[static_cast<std::size_t>(index)] = value;
    // Writing past the end extends the length, and the skipped slots stay empty handles. With
    // length 2, PutO(5) gives length 6 with slots 2 to 4 empty.
    if (index >= m_length)
        m_length = index + 1;
}

bool TJsonArray::GetB(int index) const
{
    const IJsonObject v = GetO(index);
    return v ? v->AsBoolean() : false;
}

qint64 TJsonArray::GetI(int index) const
{
    const IJsonObject v = GetO(index);
    return v ? v->AsInteger() : 0;
}

double TJsonArray::GetD(int index) const
{
    const IJsonObject v = GetO(index);
    return v ? v->AsDouble() : 0;
}

Currency TJsonArray::GetC(int index) const
{
    const IJsonObject v = GetO(index);
    return v ? v->AsCurrency() : Currency();
}

QString TJsonArray::GetS(int index) const
{
    const IJsonObject v = GetO(index);
    return v ? v->AsString() : QString();
}

IJsonObject TJsonArray::GetN(int index) const
{
    IJsonObject v = GetO(index);
    return v ? v : TJsonObject::Create(stNull);
}

void TJsonArray::PutB(int index, bool value) { PutO(index, TJsonObject::CreateBoolean(value)); }
void TJsonArray::PutI(int index, qint64 value) { PutO(index, TJsonObject::CreateInt(value)); }
void TJsonArray::PutD(int index, double value) { PutO(index, TJsonObject::CreateDouble(value)); }
void TJsonArray::PutC(int index, Currency value) { PutO(index, TJsonObject::CreateCurrency(value)); }
void TJsonArray::PutS(int index, const QString &value) { PutO(index, TJsonObject::CreateString(value)); }

void TJsonArray::PutN(int index, const IJsonObject &value)
{
    PutO(index, value ? value : TJsonObject::Create(stNull));
}

void TJsonArray::Insert(int index, const IJsonObject &value)
{
    if (index < 0)
        return;
    // At or past the end nothing is shifted; it acts like PutO, including any gap.
    if (index >= m_length) {
        PutO(index, value);
        return;
    }
    // Makes sure slot m_length exists as the destination of the last shifted element.
    if (static_cast<std::size_t>(m_length) >= m_slots.size())
        Grow(m_length);
    std::move_backward(m_slots.begin() + index, m_slots.begin() + m_length, m_slots.begin() + m_length + 1);
    m_slots[static_cast<std::size_t>(index)] = value;
    ++m_length;
}

IJsonObject TJsonArray::Delete(int index)
{
    if (index < 0 || index >= m_length)
        return {};
    IJsonObject removed = std::move(m_slots[static_cast<std::size_t>(index)]);
    std::move(m_slots.begin() + index + 1, m_slots.begin() + m_length, m_slots.begin() + index);
    --m_length;
    // The vacated last slot is reset, so no leftover reference stays beyond the length.
    m_slots[static_cast<std::size_t>(m_length)] = IJsonObject();
    return removed;
}

void TJsonArray::Clear(bool all)
{
    for (int i = 0; i < m_length; ++i) {
        IJsonObject &slot = m_slots[static_cast<std::size_t>(i)];
        // all=true empties the child values too, before this array drops its handles.
        if (all && slot)
            slot->Clear(true);
        slot = IJsonObject();
    }
    m_length = 0;
}

void TJsonArray::Pack(bool all)
{
    int kept = 0;
    for (int i = 0; i < m_length; ++i) {
        IJsonObject &slot = m_slots[static_cast<std::size_t>(i)];
        // Empty slots are removed and the survivors keep their order. For example, [a, empty, b]
        // becomes [a, b] with length 2.
        if (!slot)
            continue;
        if (all)
            slot->Pack(true);
        if (kept != i)
            m_slots[static_cast<std::size_t>(kept)] = std::move(slot);
        ++kept;
    }
    for (int i = kept; i < m_length; ++i)
        m_slots[static_cast<std::size_t>(i)] = IJsonObject();
    m_length = kept;
}

// ---- TJsonTableString: the balanced tree ----------------------------------------------------------------------

quint32 TJsonAvlEntry::Hash(const QString &name)
{
    quint32 h = 0;
    for (const QChar c : name)
        h = h * 129 + c.unicode() + 0x9E370001u;
    return h;
}

namespace {

using Entry = TJsonAvlEntry;

// Negative when (hash, name) sorts before the entry: greater hashes first, equal hashes by name.
int CompareKey(quint32 hash, const QString &name, const Entry *e)
{
    // Greater hashes sort first, so tree order, and so every iteration and GetNames, follows hash
    // order rather than alphabetical order.
    if (hash != e->hash)
        return hash > e->hash ? -1 : 1;
    return name.compare(e->name);
}

void RotateAfterUp(Entry *&p)
{
    // The after-child rises. The balance is height(after) minus height(before), and both balances
    // are updated in place from the old ones, with no stored heights.
    Entry *q = p->after;
    p->after = q->before;
    q->before = p;
    p->balance = p->balance - 1 - std::max(q->balance, 0);
    q->balance = q->balance - 1 + std::min(p->balance, 0);
    p = q;
}

void RotateBeforeUp(Entry *&p)
{
    // Mirror of RotateAfterUp: the before-child rises.
    Entry *q = p->before;
    p->before = q->after;
    q->after = p;
    p->balance = p->balance + 1 - std::min(q->balance, 0);
    q->balance = q->balance + 1 + std::max(p->balance, 0);
    p = q;
}

void Rebalance(Entry *&node)
{
    if (node->balance > 1) {
        // When the child leans the other way, it is rotated first, which turns the case into a
        // double rotation.
        if (node->after->balance < 0)
            RotateBeforeUp(node->after);
        RotateAfterUp(node);
    } else if (node->balance < -1) {
        if (node->before->balance > 0)
            RotateAfterUp(node->before);
        RotateBeforeUp(node);
    }
}

// True when the sub-tree grew taller.
bool Insert(Entry *&node, Entry *fresh, Entry *&existing)
{
    if (!node) {
        node = fresh;
        return true;
    }
    const int c = CompareKey(fresh->hash, fresh->name, node);
    if (c == 0) {
        // For a duplicate key nothing is linked or changed; the caller finds the match in existing
        // and must dispose of fresh.
        existing = node;
        return false;
    }
    if (c < 0) {
        if (!Insert(node->before, fresh, existing))
            return false;
        --node->balance;
    } else {
        if (!Insert(node->after, fresh, existing))
            return false;
        ++node->balance;
    }
    // A balance of 0 means the shorter side caught up, so the height did not change; ±1 means this
    // subtree grew by one.
    if (node->balance == 0)
        return false;
    if (node->balance == 1 || node->balance == -1)
        return true;
    // A balance of ±2 is rotated back. After an insertion this restores the earlier height, so the
    // growth stops here.
    Rebalance(node);
    return false;
}

// After one side of node got shorter and its balance was adjusted: true when node's height went down.
bool SettleAfterShrink(Entry *&node)
{
    if (node->balance == 1 || node->balance == -1)
        return false;
    if (node->balance == 0)
        return true;
    Rebalance(node);
    // After a rotation the height went down only when the new root ended up balanced.
    return node->balance == 0;
}

bool RemoveFirst(Entry *&node, Entry *&out)
{
    // The first entry in order has no before-child. Its after-subtree takes its place, and that
    // removal shortens this subtree.
    if (!node->before) {
        out = node;
        node = node->after;
        return true;
    }
    if (!RemoveFirst(node->before, out))
        return false;
    ++node->balance;
    return SettleAfterShrink(node);
}

bool RemoveLast(Entry *&node, Entry *&out)
{
    // Mirror of RemoveFirst for the last entry in order.
    if (!node->after) {
        out = node;
        node = node->before;
        return true;
    }
    if (!RemoveLast(node->after, out))
        return false;
    --node->balance;
    return SettleAfterShrink(node);
}

// True when the sub-tree got shorter.
bool Remove(Entry *&node, quint32 hash, const QString &name, Entry *&removed)
{
    // An absent key leaves removed null and changes nothing.
    if (!node)
        return false;
    const int c = CompareKey(hash, name, node);
    if (c < 0) {
        if (!Remove(node->before, hash, name, removed))
            return false;
        ++node->balance;
        return SettleAfterShrink(node);
    }
    if (c > 0) {
        if (!Remove(node->after, hash, name, removed))
            return false;
        --node->balance;
        return SettleAfterShrink(node);
    }
    removed = node;
    if (!node->before || !node->after) {
        node = node->before ? node->before : node->after;
        return true;
    }
    // Two children: the in-order neighbour from the taller side takes the node's place.
    Entry *neighbour = nullptr;
    bool shrunk;
    if (node->balance < 0) {
        shrunk = RemoveLast(node->before, neighbour);
        // The neighbour inherits the node's balance, adjusted for the side it came from when that
        // side shrank.
        neighbour->balance = node->balance + (shrunk ? 1 : 0);
    } else {
        shrunk = RemoveFirst(node->after, neighbour);
        neighbour->balance = node->balance - (shrunk ? 1 : 0);
    }
    neighbour->before = node->before;
    neighbour->after = node->after;
    node = neighbour;
    // When the donor side kept its height, the whole subtree kept its height as well.
    return shrunk && SettleAfterShrink(node);
}

} // namespace

TJsonTableString::~TJsonTableString()
{
    // Frees every entry without clearing the values they hold.
    Clear(false);
}

void TJsonTableString::PutO(const QString &name, const IJsonObject &value)
{
    // The entry is built before the lookup. On a duplicate key it only carries the new value
    // across and is then freed.
    auto *fresh = new Entry;
    fresh->name = name;
    fresh->hash = Entry::Hash(name);
    fresh->value = value;
    Entry *existing = nullptr;
    Insert(m_root, fresh, existing);
    if (existing) {
        std::swap(existing->value, fresh->value);
        delete fresh; // releases the replaced value
        return;
    }
    // The count grows only when a key is new.
    ++m_count;
}

TJsonAvlEntry *TJsonTableString::Search(const QString &name, int flags) const
{
    const quint32 hash = Entry::Hash(name);
    Entry *greater = nullptr;
    Entry *less = nullptr;
    Entry *node = m_root;
    while (node) {
        const int c = CompareKey(hash, name, node);
        // Bit 1 accepts an exact match. An exact match without that bit gives null, even if bit 2
        // or 4 is set.
        if (c == 0)
            return (flags & 1) ? node : nullptr;
        if (c < 0) {
            // The last node where the walk went before-ward is the nearest entry sorting after the
            // key, which bit 2 returns. The last after-ward node is the nearest sorting before it,
            // which bit 4 returns.
            greater = node;
            node = node->before;
        } else {
            less = node;
            node = node->after;
        }
    }
    if (flags & 2)
        return greater;
    if (flags & 4)
        return less;
    return nullptr;
}

IJsonObject TJsonTableString::GetO(const QString &name) const
{
    const Entry *e = Search(name);
    return e ? e->value : IJsonObject();
}

bool TJsonTableString::Find(const QString &name, IJsonObject &value) const
{
    const Entry *e = Search(name);
    value = e ? e->value : IJsonObject();
    return e != nullptr;
}

bool TJsonTableString::Exists(const QString &name) const
{
    return Search(name) != nullptr;
}

bool TJsonTableString::GetB(const QString &name) const
{
    const IJsonObject v = GetO(name);
    return v ? v->AsBoolean() : false;
}

qint64 TJsonTableString::GetI(const QString &name) const
{
    const IJsonObject v = GetO(name);
    return v ? v->AsInteger() : 0;
}

double TJsonTableString::GetD(const QString &name) const
{
    const IJsonObject v = GetO(name);
    return v ? v->AsDouble() : 0;
}

Currency TJsonTableString::GetC(const QString &name) const
{
    const IJsonObject v = GetO(name);
    return v ? v->AsCurrency() : Currency();
}

QString TJsonTableString::GetS(const QString &name) const
{
    const IJsonObject v = GetO(name);
    return v ? v->AsString() : QString();
}

IJsonObject TJsonTableString::GetN(const QString &name) const
{
    IJsonObject v = GetO(name);
    return v ? v : TJsonObject::Create(stNull);
}

void TJsonTableString::PutB(const QString &name, bool value) { PutO(name, TJsonObject::CreateBoolean(value)); }
void TJsonTableString::PutI(const QString &name, qint64 value) { PutO(name, TJsonObject::CreateInt(value)); }
void TJsonTableString::PutD(const QString &name, double value) { PutO(name, TJsonObject::CreateDouble(value)); }
void TJsonTableString::PutC(const QString &name, Currency value) { PutO(name, TJsonObject::CreateCurrency(value)); }
void TJsonTableString::PutS(const QString &name, const QString &value) { PutO(name, TJsonObject::CreateString(value)); }

void TJsonTableString::PutN(const QString &name, const IJsonObject &value)
{
    PutO(name, value ? value : TJsonObject::Create(stNull));
}

IJsonObject TJsonTableString::GetNames() const
{
    IJsonObject names = TJsonObject::Create(stArray);
    TJsonAvlIterator it(this);
    while (it.MoveNext())
        names->AsArray()->Add(it.Current()->name);
    return names;
}

IJsonObject TJsonTableString::GetValues() const
{
    IJsonObject values = TJsonObject::Create(stArray);
    TJsonAvlIterator it(this);
    while (it.MoveNext())
        values->AsArray()->Add(it.Current()->value);
    return values;
}

IJsonObject TJsonTableString::Delete(const QString &name)
{
    Entry *removed = nullptr;
    Remove(m_root, Entry::Hash(name), name, removed);
    if (!removed)
        return {};
    // The value moves out before the entry is freed, so the caller keeps it alive.
    IJsonObject value = std::move(removed->value);
    delete removed;
    --m_count;
    return value;
}

void TJsonTableString::Clear(bool all)
{
    // Without a stack: a node's before-child is rotated up until it has none, then the node goes.
    Entry *node = m_root;
    while (node) {
        if (node->before) {
            Entry *up = node->before;
            node->before = up->after;
            up->after = node;
            node = up;
            continue;
        }
        Entry *next = node->after;
        // all=true empties each value too before its entry is deleted.
        if (all && node->value)
            node->value->Clear(true);
        delete node;
        node = next;
    }
    m_root = nullptr;
    m_count = 0;
}

void TJsonTableString::Pack(bool all)
{
    // Names are collected first because Delete restructures the tree and would invalidate the
    // iterator's path.
    QStringList empty;
    {
        TJsonAvlIterator it(this);
        while (it.MoveNext())
            if (!it.Current()->value)
                empty.append(it.Current()->name);
    }
    for (const QString &name : empty)
        Delete(name);
    if (!all)
        return;
    TJsonAvlIterator it(this);
    // Every remaining value is non-empty after the deletions, so it can be dereferenced.
    while (it.MoveNext())
        it.Current()->value->Pack(true);
}

// ---- iterators ------------------------------------------------------------------------------------------------

void TJsonAvlIterator::First()
{
    // m_path holds the nodes from the root down to the current entry, which is the back of the
    // stack. First descends to the first entry in order.
    m_started = true;
    m_path.clear();
    for (Entry *n = m_table->Root(); n; n = n->before)
        m_path.push_back(n);
}

void TJsonAvlIterator::Last()
{
    m_started = true;
    m_path.clear();
    for (Entry *n = m_table->Root(); n; n = n->after)
        m_path.push_back(n);
}

void TJsonAvlIterator::Next()
{
    if (m_path.empty())
        return;
    // With an after-subtree, the next entry is that subtree's first entry in order.
    if (Entry *n = m_path.back()->after) {
        for (; n; n = n->before)
            m_path.push_back(n);
        return;
    }
    for (;;) {
        Entry *child = m_path.back();
        m_path.pop_back();
        // Otherwise the walk climbs until it leaves a before-child, so that parent is next. An
        // empty path means the end.
        if (m_path.empty() || m_path.back()->before == child)
            return;
    }
}

void TJsonAvlIterator::Prior()
{
    if (m_path.empty())
        return;
    // Mirror of Next: a before-subtree gives the previous entry, and otherwise the walk climbs
    // until it leaves an after-child.
    if (Entry *n = m_path.back()->before) {
        for (; n; n = n->after)
            m_path.push_back(n);
        return;
    }
    for (;;) {
        Entry *child = m_path.back();
        m_path.pop_back();
        if (m_path.empty() || m_path.back()->after == child)
            return;
    }
}

bool TJsonAvlIterator::MoveNext()
{
    // The first call starts at the first entry, so a loop over MoveNext visits every entry, and an
    // empty table gives false at once.
    if (!m_started)
        First();
    else
        Next();
    return !m_path.empty();
}

void TJsonAvlIterator::Search(const QString &name, int flags)
{
    m_started = true;
    m_path.clear();
    const quint32 hash = Entry::Hash(name);
    std::vector<Entry *> greater, less;
    for (Entry *n = m_table->Root(); n;) {
        m_path.push_back(n);
        const int c = CompareKey(hash, name, n);
        if (c == 0) {
            if (!(flags & 1))
                m_path.clear();
            return;
        }
        if (c < 0) {
            // The whole path is kept for the nearest candidates, so a miss with bit 2 or 4 can
            // still continue with Next or Prior from that entry.
            greater = m_path;
            n = n->before;
        } else {
            less = m_path;
            n = n->after;
        }
    }
    if (flags & 2)
        m_path = greater;
    else if (flags & 4)
        m_path = less;
    else
        m_path.clear();
}

TJsonEnumerator::TJsonEnumerator(const IJsonObject &value) : m_value(value)
{
    // Objects get a tree iterator; arrays are walked by index, and any other type enumerates
    // nothing.
    if (JsonTypeOf(m_value) == stObject)
        m_iter = std::make_unique<TJsonAvlIterator>(m_value->AsObject());
}

bool TJsonEnumerator::MoveNext()
{
    if (m_iter)
        return m_iter->MoveNext();
    if (JsonTypeOf(m_value) != stArray)
        return false;
    // Reads the array length on every call, so elements added between calls are seen.
    if (m_index + 1 >= m_value->AsArray()->Length())
        return false;
    ++m_index;
    return true;
}

IJsonObject TJsonEnumerator::GetCurrent() const
{
    if (m_iter)
        return m_iter->Current() ? m_iter->Current()->value : IJsonObject();
    return JsonTypeOf(m_value) == stArray ? m_value->AsArray()->GetO(m_index) : IJsonObject();
}

bool TJsonObjectIter::First(const IJsonObject &obj)
{
    // Drops any earlier walk, so First can be called again to restart on another object.
    Close();
    if (JsonTypeOf(obj) != stObject)
        return false;
    Ite = std::make_unique<TJsonAvlIterator>(obj->AsObject());
    return Next();
}

bool TJsonObjectIter::Next()
{
    // At the end, or when not started, key and val are cleared so stale values are not read.
    if (!Ite || !Ite->MoveNext()) {
        key.clear();
        val = IJsonObject();
        return false;
    }
    key = Ite->Current()->name;
    val = Ite->Current()->value;
    return true;
}

void TJsonObjectIter::Close()
{
    Ite.reset();
    key.clear();
    val = IJsonObject();
}

} // namespace ombrexa
