/*
 * Turns JSON text, in a strict or a lenient dialect, into value trees, and evaluates
 * point-and-bracket paths on an existing value to read, create, store or delete members and
 * elements. One Parser walks the text once, keeping a position and the first error it met. Value
 * dispatches on the current character to the string, number, keyword, array, object and unquoted
 * readers, which recurse through Value for nested containers. Path uses the same readers for
 * literals but walks names through Steps and Brackets over the given value, steered by the find
 * options and the value to store held in the parser. ParseString runs either mode, checks the rest
 * of the text and turns any error into an empty result; ParseStream and ParseFile decode bytes and
 * hand the text to it.
 */
#include "util/json/json_object.h"

#include <QFile>
#include <QIODevice>

#include <cstring>
#include <limits>

namespace ombrexa {

namespace {

// Where a value sits: an unquoted text ends at the separators of its container.
enum class Ctx { Top, Array, Object, Index };

// Containers at this depth or deeper may not hold elements.
constexpr int kMaxContainerDepth = 30;

// Backspace counts as blank here, next to the four blanks of JSON.
bool IsWhite(char16_t c)
{
    return c == '\b' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Ends a name in paths; the zero character is included so that a name also stops at the end of the
// text, where Cur gives 0.
bool IsDelimiter(char16_t c)
{
    switch (c) {
    case 0: case '\b': case '\t': case '\n': case '\f': case '\r': case ' ': case '"': case '(': case ')':
    case ',': case '.': case ':': case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// Value of one hexadecimal digit in either case, or -1 for any other character.
int HexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Characters a number's text may run through; signs and exponent letters are accepted anywhere, so
// a text such as 1-2 is gathered as one number text and then judged by Number.
bool IsNumberChar(char16_t c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// One pass over a text: a value, or a path evaluated on a given value. Linear in the text; recursion is bounded
// by the container depth limit.
class Parser {
public:
    // Keeps a pointer into the text's characters, so the string must stay alive and unchanged
    // while the parser is used.
    Parser(const QString &text, bool strict) : m_s(text.constData()), m_n(text.size()), m_strict(strict) {}

    TJsonTokenizerError Error() const { return m_err; }
    qsizetype Pos() const { return m_pos; }
    qsizetype Size() const { return m_n; }

    // The text's zero character ends the input like its real end.
    char16_t Cur() const { return m_pos < m_n ? m_s[m_pos].unicode() : 0; }

    // Only the first error is kept; later failures still return false so callers unwind, but leave
    // the stored code as it was.
    bool Fail(TJsonTokenizerError e)
    {
        if (m_err == teSuccess)
            m_err = e;
        return false;
    }

    // Passes blanks and comments, returning false only on an unterminated block comment or a slash
    // that starts no comment; in the latter case the position is left just past the slash.
    bool SkipWhite()
    {
        for (;;) {
            const char16_t c = Cur();
            if (IsWhite(c)) {
                ++m_pos;
                continue;
            }
            if (c != '/')
                return true;
            ++m_pos;
            const char16_t kind = Cur();
            if (kind == '*') {
                ++m_pos;
                for (;;) {
                    const char16_t d = Cur();
                    if (d == 0)
                        return Fail(teParseEof);
                    ++m_pos;
                    if (d == '*' && Cur() == '/') {
                        ++m_pos;
                        break;
                    }
                }
            } else if (kind == '/') {
                // A line comment also ends with the input.
                while (Cur() != 0 && Cur() != '\n')
                    ++m_pos;
            } else {
                return Fail(teParseComment);
            }
        }
    }

    // After a backslash: one escaped character into out.
    bool Escape(QString &out)
    {
        // At the end of the text the escape fails with teParseEof; every character without a
        // listed meaning, such as a quote, backslash or slash, is kept as itself.
        const char16_t c = Cur();
        if (c == 0)
            return Fail(teParseEof);
        ++m_pos;
        switch (c) {
        case 'b': out += u'\b'; return true;
        case 'f': out += u'\f'; return true;
        case 'n': out += u'\n'; return true;
        case 'r': out += u'\r'; return true;
        case 't': out += u'\t'; return true;
        case 'u':
        case 'x': {
            const int digits = c == 'u' ? 4 : 2;
            char16_t value = 0;
            for (int i = 0; i < digits; ++i) {
                const char16_t d = Cur();
                if (d == 0)
                    return Fail(teParseEof);
                const int h = d > 255 ? -1 : HexDigit(d);
                if (h < 0)
                    return Fail(teParseString);
                // Digits accumulate most significant first: \x4f gives 4 * 16 + 15 = 79.
                value = static_cast<char16_t>(value * 16 + h);
                ++m_pos;
            }
            out += QChar(value);
            return true;
        }
        default:
            out += QChar(c);
            return true;
        }
    }

    // Reads a string opened by the quote at the current position up to the same quote, so the
    // other quote kind may appear inside unescaped; a missing closing quote fails with teParseEof.
    bool Quoted(char16_t quote, QString &out)
    {
        ++m_pos;
        for (;;) {
            const char16_t c = Cur();
            if (c == 0)
                return Fail(teParseEof);
            ++m_pos;
            if (c == quote)
                return true;
            if (c == '\\') {
                if (!Escape(out))
                    return false;
            } else {
                out += QChar(c);
            }
        }
    }

    // Reads the longest run of number characters and picks the kind: no point and no exponent
    // gives an Int, a single point with at most four decimals a Currency, anything else a Double.
    IJsonObject Number()
    {
        const qsizetype start = m_pos;
        bool point = false, floating = false, malformed = false;
        int decimals = 0;
        for (char16_t c = Cur(); IsNumberChar(c); c = Cur()) {
            if (c == '.') {
                malformed = malformed || point;
                point = true;
            } else if (c == 'e' || c == 'E') {
                floating = true;
            } else if (c >= '0' && c <= '9' && point && !floating) {
                ++decimals;
            }
            ++m_pos;
        }
        const QString text = QString(m_s + start, m_pos - start);
        // Currency keeps four places at the 10000 scale, so a text with more decimals goes to a
        // Double.
        if (decimals > 4)
            floating = true;
        bool ok = false;
        if (!floating && !malformed) {
            if (point) {
                // The point is removed and the digits scaled up to four decimals: 12.5 gives 125,
                // times factor[1] = 1000, stored as 125000, which is 12.5 at the 10000 scale.
                const int factor[] = {10000, 1000, 100, 10, 1};
                const qint64 v = QString(text).remove(u'.').toLongLong(&ok);
                // Refuses a product that would overflow 64 bits; such a text falls through to a
                // Double.
                const qint64 limit = std::numeric_limits<qint64>::max() / factor[decimals];
                if (ok && v <= limit && v >= -limit)
                    return TJsonObject::CreateCurrency(Currency::FromScaled(v * factor[decimals]));
            } else {
                const qint64 v = text.toLongLong(&ok);
                if (ok)
                    return TJsonObject::CreateInt(v);
            }
        }
        // Floating text, and integers too large for 64 bits, become a Double; what is not a number at all a 0.
        const double d = text.toDouble(&ok);
        return ok ? TJsonObject::CreateDouble(d) : TJsonObject::CreateInt(0);
    }

    // The keyword starting at the current position, or false (position unchanged) when the text goes on as an
    // unquoted word.
    bool Keyword(IJsonObject &value)
    {
        // The word is compared in lowercase character by character, so an uppercase start such as
        // True fails the comparison and is read as an unquoted word.
        const char16_t first = Cur();
        const char *word = (first == 't' || first == 'T') ? "true"
                         : (first == 'f' || first == 'F') ? "false"
                                                          : "null";
        const qsizetype len = static_cast<qsizetype>(std::strlen(word));
        for (qsizetype i = 0; i < len; ++i)
            if (m_pos + i >= m_n || m_s[m_pos + i].unicode() != static_cast<char16_t>(word[i]))
                return false;
        const char16_t next = m_pos + len < m_n ? m_s[m_pos + len].unicode() : 0;
        // A following point, underscore, letter or character above 255 makes the keyword the start
        // of a longer word, as in nullable; a digit or punctuation does not, so null1 is taken as
        // null followed by 1.
        if (next == '.' || next == '_' || next > 255 || (next != 0 && QChar(next).isLetter()))
            return false;
        m_pos += len;
        if (word[0] == 'n')
            value = TJsonObject::Create(stNull);
        else
            value = TJsonObject::CreateBoolean(word[0] == 't');
        return true;
    }

    // Collects characters up to the end of the text or the separators of its container, so at the
    // top level it takes the rest of the text. Strict mode consumes the word and then fails with
    // teParseString.
    IJsonObject Unquoted(Ctx ctx)
    {
        QString text;
        for (;;) {
            const char16_t c = Cur();
            if (c == 0)
                break;
            if ((ctx == Ctx::Array || ctx == Ctx::Index) && (c == ',' || c == ']'))
                break;
            if (ctx == Ctx::Object && (c == ',' || c == '}'))
                break;
            ++m_pos;
            if (c == '\\') {
                if (!Escape(text))
                    return {};
            } else {
                text += QChar(c);
            }
        }
        if (m_strict) {
            Fail(teParseString);
            return {};
        }
        qsizetype n = text.size();
        // Only trailing spaces, line feeds and carriage returns are trimmed; tabs stay, and
        // escapes are already resolved at this point.
        while (n > 0 && (text[n - 1] == u'\n' || text[n - 1] == u'\r' || text[n - 1] == u' '))
            --n;
        text.truncate(n);
        return TJsonObject::CreateString(text);
    }

    // Reads an array at the given depth; its elements are read one level deeper.
    IJsonObject Array(int depth)
    {
        ++m_pos;
        IJsonObject result = TJsonObject::Create(stArray);
        TJsonArray *array = result->AsArray();
        if (!SkipWhite())
            return {};
        for (;;) {
            // An empty array is accepted at any depth; the depth limit applies only once an
            // element follows.
            if (Cur() == ']') {
                ++m_pos;
                return result;
            }
            // With Value starting at depth 0, containers at depths 0 through 30, that is 31 nested
            // levels, may hold elements; a 32nd level fails with teDepth unless it is empty.
            if (depth > kMaxContainerDepth) {
                Fail(teDepth);
                return {};
            }
            IJsonObject el = Value(depth + 1, Ctx::Array);
            // Failure is judged by the error code rather than by an empty result, since the
            // readers set the code when they return nothing.
            if (m_err != teSuccess)
                return {};
            array->Add(el);
            if (!SkipWhite())
                return {};
            const char16_t c = Cur();
            if (c == ']') {
                ++m_pos;
                return result;
            }
            if (c != ',') {
                Fail(c == 0 ? teParseEof : teParseArray);
                return {};
            }
            // After a comma the loop returns to the closing-bracket test, so a trailing comma as
            // in [1,] is accepted.
            ++m_pos;
            if (!SkipWhite())
                return {};
        }
    }

    // Reads an object; names may be double- or single-quoted, and in lenient mode unquoted.
    IJsonObject Object(int depth)
    {
        ++m_pos;
        IJsonObject result = TJsonObject::Create(stObject);
        TJsonTableString *table = result->AsObject();
        if (!SkipWhite())
            return {};
        for (;;) {
            char16_t c = Cur();
            if (c == '}') {
                ++m_pos;
                return result;
            }
            QString name;
            if (c == '"' || c == '\'') {
                if (!Quoted(c, name))
                    return {};
            } else if (c == 0) {
                Fail(teParseEof);
                return {};
            } else if (m_strict || IsDelimiter(c)) {
                Fail(teParseObjectKeyName);
                return {};
            } else {
                // An unquoted name runs to the colon, blanks included.
                for (c = Cur(); c != 0 && c != ':'; c = Cur()) {
                    ++m_pos;
                    if (c == '\\') {
                        if (!Escape(name))
                            return {};
                    } else {
                        name += QChar(c);
                    }
                }
            }
            // For {a b : 1} the unquoted name is "a b " with its trailing blank; an unquoted name
            // that reaches the end of the text fails at the colon test below with teParseEof.
            if (!SkipWhite())
                return {};
            if (Cur() != ':') {
                Fail(Cur() == 0 ? teParseEof : teParseObjectKeySep);
                return {};
            }
            ++m_pos;
            if (!SkipWhite())
                return {};
            // Depth is checked only after the name and colon, so an empty object passes at any
            // depth, like an empty array.
            if (depth > kMaxContainerDepth) {
                Fail(teDepth);
                return {};
            }
            IJsonObject value = Value(depth + 1, Ctx::Object);
            if (m_err != teSuccess)
                return {};
            table->PutO(name, value);
            if (!SkipWhite())
                return {};
            c = Cur();
            if (c == '}') {
                ++m_pos;
                return result;
            }
            if (c != ',') {
                Fail(c == 0 ? teParseEof : teParseObjectValueSep);
                return {};
            }
            // A comma followed directly by the closing brace ends the object, so {a:1,} is
            // accepted.
            ++m_pos;
            if (!SkipWhite())
                return {};
        }
    }

    // Dispatches on the first non-blank character; ctx tells an unquoted word which separators end
    // it.
    IJsonObject Value(int depth, Ctx ctx)
    {
        if (!SkipWhite())
            return {};
        for (;;) {
            const char16_t c = Cur();
            switch (c) {
            case 0:
                Fail(teParseEof);
                return {};
            case '"':
            case '\'': {
                QString text;
                if (!Quoted(c, text))
                    return {};
                return TJsonObject::CreateString(text);
            }
            case '(':
                ++m_pos; // no method can be called here; the parenthesis is passed over
                // After a parenthesis the next character is dispatched directly, without skipping
                // blanks again.
                continue;
            case '[':
                return Array(depth);
            case '{':
                return Object(depth);
            case 't': case 'T': case 'f': case 'F': case 'n': case 'N': {
                IJsonObject keyword;
                if (Keyword(keyword))
                    return keyword;
                return Unquoted(ctx);
            }
            default:
                // Numbers start only with a minus or a digit; a leading plus or point makes an
                // unquoted word.
                if (c == '-' || (c >= '0' && c <= '9'))
                    return Number();
                return Unquoted(ctx);
            }
        }
    }

    // ---- paths ----

    IJsonObject Path(const IJsonObject &self, TJsonFindOptions options, const IJsonObject &put, TJsonType kind)
    {
        // Kept for Steps, Brackets and AtIndex: what to do at the last step, the value to store
        // and the kind to create.
        m_options = options;
        m_put = put;
        m_kind = kind;
        if (!SkipWhite())
            return {};
        for (;;) {
            const char16_t c = Cur();
            if (c == 0) {
                Fail(teParseEof);
                return {};
            }
            if (c == '(') {
                ++m_pos;
                continue;
            }
            // A quoted string, array or object is a literal: it is read as a value and self is not
            // consulted.
            if (c == '"' || c == '\'' || c == '[' || c == '{')
                return Value(0, Ctx::Top);
            // A keyword is a literal too; a word that only starts like one is a name.
            if (c == 't' || c == 'T' || c == 'f' || c == 'F' || c == 'n' || c == 'N') {
                IJsonObject keyword;
                if (Keyword(keyword))
                    return keyword;
                return Steps(self);
            }
            const bool digit = c >= '0' && c <= '9';
            // A leading digit on an object is a member name, so names such as 1st work there; on
            // any other value a number is read, and one with a point or exponent is returned as a
            // literal even on an array.
            if (c == '-' || (digit && JsonTypeOf(self) != stObject)) {
                IJsonObject number = Number();
                // On an array a whole number is an index, as in 2 for the third element; a
                // negative index gives nothing and sets no error.
                if (JsonTypeOf(self) == stArray && number->IsType(stInt))
                    return AtIndex(self->AsArray(), number->AsInteger());
                return number;
            }
            return Steps(self);
        }
    }

private:
    bool Create() const { return m_options & foCreatePath; }
    bool Putting() const { return m_options & foPutValue; }
    bool Deleting() const { return m_options & foDelete; }

    // Storing grows the array within the limit below and returns the stored value, deleting
    // returns what Delete gives, otherwise the element itself; storing wins when both flags are
    // set. Indexes outside 0 to the largest int give nothing and set no error.
    IJsonObject AtIndex(TJsonArray *array, qint64 index)
    {
        if (index < 0 || index > std::numeric_limits<int>::max())
            return {};
        const int i = static_cast<int>(index);
        if (Putting()) {
            if (!AlcancavelParaGravar(array, i))
                return {};
            array->PutO(i, m_put);
            return m_put;
        }
        if (Deleting())
            return array->Delete(i);
        return array->GetO(i);
    }

    // Storing at an index grows the array up to it. An index this far past the end is taken for a fault of the
    // path (a stray digit, a hostile text) rather than a wish for millions of empty slots: refused with
    // teEvalInt, the array left as it was.
    static constexpr int kFolgaIndice = 1 << 20;

    // With 3 elements, index 1048579 is 1048576 past the end and allowed, 1048580 is refused. Both
    // callers pass a non-negative index, so the difference cannot overflow.
    bool AlcancavelParaGravar(const TJsonArray *array, int index)
    {
        if (index - array->Length() <= kFolgaIndice)
            return true;
        Fail(teEvalInt);
        return false;
    }

    // Reads up to the next delimiter; the name is empty when a delimiter comes first.
    QString Name()
    {
        const qsizetype start = m_pos;
        while (!IsDelimiter(Cur()))
            ++m_pos;
        return QString(m_s + start, m_pos - start);
    }

    // Named steps separated by points, each with optional brackets.
    IJsonObject Steps(IJsonObject parent)
    {
        // One name per round. On an array the name is ignored: a point or bracket steps into the
        // last element, or into a fresh container while storing, and the end of the path appends
        // the value to store or returns the array itself.
        for (;;) {
            const QString name = Name();
            const char16_t next = Cur();
            if (next == '(') {
                Fail(teEvalMethod);
                return {};
            }
            if (JsonTypeOf(parent) == stArray) {
                TJsonArray *array = parent->AsArray();
                if (next == '.' || next == '[') {
                    ++m_pos;
                    IJsonObject el = LastOrAppended(array, next == '.' ? stObject : stArray);
                    if (next == '[')
                        return Brackets(el);
                    parent = el;
                    continue;
                }
                if (Putting()) {
                    array->Add(m_put);
                    return m_put;
                }
                return parent;
            }
            // Any other kind, and an absent parent, stops the walk with teEvalObject.
            if (JsonTypeOf(parent) != stObject) {
                Fail(teEvalObject);
                return {};
            }
            TJsonTableString *table = parent->AsObject();
            IJsonObject found = table->GetO(name);
            if (next == '.' || next == '[') {
                const TJsonType wanted = next == '.' ? stObject : stArray;
                // Missing containers on the way are made only with foCreatePath: for a.b with
                // create and put on an empty object, a becomes a new object and b is stored in it;
                // without foCreatePath the same path fails with teEvalObject.
                if (!found && Create()) {
                    found = TJsonObject::Create(wanted);
                    table->PutO(name, found);
                }
                if (JsonTypeOf(found) != wanted) {
                    Fail(next == '.' ? teEvalObject : teEvalArray);
                    return {};
                }
                ++m_pos;
                if (next == '[')
                    return Brackets(found);
                parent = found;
                continue;
            }
            // At the last name storing needs no create flag and replaces the member; storing is
            // tested before deleting, and creating last, which makes the member with the kind
            // given to Path.
            if (Putting()) {
                table->PutO(name, m_put);
                return m_put;
            }
            if (Deleting())
                return table->Delete(name);
            if (!found && Create()) {
                found = TJsonObject::Create(m_kind);
                table->PutO(name, found);
            }
            return found;
        }
    }

    // The last element of an array; while putting, a new container appended for the steps that follow.
    IJsonObject LastOrAppended(TJsonArray *array, TJsonType kind)
    {
        // While storing this always appends, so each point or bracket after an array step adds one
        // new element.
        if (Putting()) {
            IJsonObject fresh = TJsonObject::Create(kind);
            array->Add(fresh);
            return fresh;
        }
        // Without storing nothing is created: the element may be absent, and the next step then
        // fails on its kind.
        return array->GetO(array->Length() - 1);
    }

    // After an opening bracket on the array found by the previous step.
    IJsonObject Brackets(const IJsonObject &arrayValue)
    {
        // The brackets hold nothing or an index read as a value and checked to be a non-negative
        // whole number that fits an int; 1.5 reads as a Currency and -1 is negative, so both fail
        // with teEvalInt.
        if (JsonTypeOf(arrayValue) != stArray) {
            Fail(teEvalArray);
            return {};
        }
        TJsonArray *array = arrayValue->AsArray();
        if (!SkipWhite())
            return {};
        bool hasIndex = false;
        qint64 index = 0;
        if (Cur() != ']') {
            const TJsonFindOptions saved = m_options;
            const IJsonObject value = Value(1, Ctx::Index);
            m_options = saved;
            if (m_err != teSuccess)
                return {};
            if (!SkipWhite())
                return {};
            if (Cur() != ']') {
                Fail(teEvalArray);
                return {};
            }
            if (JsonTypeOf(value) != stInt || value->AsInteger() < 0 || value->AsInteger() > std::numeric_limits<int>::max()) {
                Fail(teEvalInt);
                return {};
            }
            hasIndex = true;
            index = value->AsInteger();
        }
        ++m_pos; // the closing bracket
        const char16_t next = Cur();
        if (next == '(') {
            Fail(teEvalMethod);
            return {};
        }
        // Empty brackets stand for the last element: before a point or bracket they step into it,
        // or into a new one while storing; at the end of the path they append the value to store
        // or return the last element.
        if (!hasIndex) {
            if (next == '.' || next == '[') {
                ++m_pos;
                IJsonObject el = LastOrAppended(array, next == '.' ? stObject : stArray);
                if (next == '[')
                    return Brackets(el);
                if (!el) {
                    Fail(teEvalObject);
                    return {};
                }
                return Steps(el);
            }
            if (Putting()) {
                array->Add(m_put);
                return m_put;
            }
            return array->GetO(array->Length() - 1);
        }
        const int i = static_cast<int>(index);
        IJsonObject el = array->GetO(i);
        if (next == '.') {
            // A missing object at an index is created in that slot, under the same growth limit as
            // storing.
            if (!el && Create()) {
                if (!AlcancavelParaGravar(array, i))
                    return {};
                el = TJsonObject::Create(stObject);
                array->PutO(i, el);
            }
            if (JsonTypeOf(el) != stObject) {
                Fail(teEvalObject);
                return {};
            }
            ++m_pos;
            return Steps(el);
        }
        if (next == '[') {
            if (!el && Create()) {
                el = TJsonObject::Create(stArray);
                array->Add(el);
            }
            if (JsonTypeOf(el) != stArray) {
                Fail(teEvalArray);
                return {};
            }
            ++m_pos;
            return Brackets(el);
        }
        // At the end of the path the index acts as in a plain number path.
        return AtIndex(array, index);
    }

    // Characters of the text, not owned by the parser.
    const QChar *m_s;
    qsizetype m_n;
    bool m_strict;
    qsizetype m_pos = 0;
    // First error met; teSuccess while parsing goes on.
    TJsonTokenizerError m_err = teSuccess;
    TJsonFindOptions m_options = 0;
    IJsonObject m_put;
    TJsonType m_kind = stNull;
};

} // namespace

// With self given the text is a path on it, else a JSON value. Trailing blanks and comments are
// then passed, and with partial false any other leftover, as in true false, fails with
// teParseUnexpected; an unterminated comment after a complete value also discards it. A path that
// resolves to nothing gives an empty result with teSuccess.
IJsonObject TJsonObject::ParseString(const QString &text, bool strict, bool partial, const IJsonObject &self,
                                     TJsonFindOptions options, const IJsonObject &put, TJsonType kind,
                                     TJsonTokenizerError *error)
{
    Parser parser(text, strict);
    IJsonObject result = self ? parser.Path(self, options, put, kind) : parser.Value(0, Ctx::Top);
    if (parser.Error() == teSuccess)
        parser.SkipWhite();
    if (parser.Error() == teSuccess && !partial && parser.Pos() < parser.Size())
        parser.Fail(teParseUnexpected);
    if (error)
        *error = parser.Error();
    if (parser.Error() != teSuccess)
        return {};
    return result;
}

IJsonObject TJsonObject::ParseStream(QIODevice &stream, bool strict, bool partial)
{
    const QByteArray bytes = stream.readAll();
    QString text;
    // The two marker bytes are skipped and each following pair is read low byte first: 7B 00 makes
    // the unit 0x007B. An odd last byte is dropped.
    if (bytes.startsWith("\xFF\xFE")) {
        const qsizetype units = (bytes.size() - 2) / 2;
        text.resize(units);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(static_cast<char16_t>(static_cast<uchar>(bytes[2 + 2 * i]) |
                                                  (static_cast<uchar>(bytes[3 + 2 * i]) << 8)));
    } else {
        // A multi-byte UTF-8 sequence therefore becomes several characters.
        text = QString::fromLatin1(bytes);
    }
    return ParseString(text, strict, partial);
}

IJsonObject TJsonObject::ParseFile(const QString &fileName, bool strict, bool partial)
{
    QFile file(fileName);
    // A file that cannot be opened gives an empty result, with no error code to tell it apart from
    // a failed parse.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseStream(file, strict, partial);
}

} // namespace ombrexa
