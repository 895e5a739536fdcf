/*
 * Checks the reflection-based mapping between C++ objects and the JSON model. Classes list their
 * members inside OMBREXA_JSON_FIELDS. TJsonObjectHelper::ToJson writes those members, and FromJson
 * or TJsonRttiContext reads them back. The tests cover scalars, dates, records, containers,
 * variants and shared or raw pointers. They also cover the NaoGerarJson marker, shared instances
 * and back-references, the rules for reading each type, and the way a failing member stops
 * reading. Tests that involve dates set a zone bias of 180 through ZoneScope for their whole body.
 */
#include "util/json/json_mapping.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Sets the JSON time zone bias to 180 for the life of the scope and clears it on exit, so later
// tests see no zone. With it, a local 10:30 is written as 13:30 UTC.
class ZoneScope {
public:
    ZoneScope()
    {
        TJsonTimeZone z;
        z.bias = 180;
        SetJsonTimeZone(z);
    }
    ~ZoneScope() { SetJsonTimeZone(std::nullopt); }
};

// A struct member: the NaoGerarJson marker is not applied to its string members, unlike members of
// classes.
struct TPonto {
    qint32 x = 0;
    qint32 y = 0;
    QString sRotulo;
    OMBREXA_JSON_FIELDS(TPonto) {
        OMBREXA_JSON_FIELD(x)
        OMBREXA_JSON_FIELD(y)
        OMBREXA_JSON_FIELD(sRotulo)
    }
};

enum class TSituacao : qint32 { Aberta, Fechada };

class TBase {
public:
    QString sOrigem;
    OMBREXA_JSON_FIELDS(TBase) { OMBREXA_JSON_FIELD(sOrigem) }
};

// Inherits sOrigem through OMBREXA_JSON_INHERIT, listed after the item's own members. oPai is a
// raw pointer that the tests use for a back-reference to an object already being written.
class TItem : public TBase {
public:
    QString sNome;
    quint8 iByte = 0;
    qint32 iQuant = 0;
    std::shared_ptr<TItem> oIrmao;
    TItem *oPai = nullptr;
    OMBREXA_JSON_FIELDS(TItem) {
        OMBREXA_JSON_FIELD(sNome)
        OMBREXA_JSON_FIELD(iByte)
        OMBREXA_JSON_FIELD(iQuant)
        OMBREXA_JSON_FIELD(oIrmao)
        OMBREXA_JSON_FIELD(oPai)
        OMBREXA_JSON_INHERIT(TBase)
    }
};

// Holds one member of each kind tested. sOculto and vOculto exist to test the NaoGerarJson marker,
// and dDataHora is registered as a date rather than a plain number.
class TPedido {
public:
    QString sUsuario;
    QString sOculto;
    QVariant vOculto;
    bool bAtivo = false;
    qint32 iEmpresa = 0;
    qint64 iGrande = 0;
    quint32 iSemSinal = 0;
    double dValor = 0;
    Currency cPreco;
    TDateTime dDataHora = 0;
    QUuid gId;
    QChar cLetra;
    TSituacao eSituacao = TSituacao::Aberta;
    QVariant vQualquer;
    IJsonObject oExtra;
    TPonto rPonto;
    std::array<qint32, 3> aFixo{};
    QList<QString> lNomes;
    std::vector<std::unique_ptr<TItem>> lItens;
    std::shared_ptr<TItem> oA;
    std::shared_ptr<TItem> oB;
    OMBREXA_JSON_FIELDS(TPedido) {
        OMBREXA_JSON_FIELD(sUsuario)
        OMBREXA_JSON_FIELD(sOculto)
        OMBREXA_JSON_FIELD(vOculto)
        OMBREXA_JSON_FIELD(bAtivo)
        OMBREXA_JSON_FIELD(iEmpresa)
        OMBREXA_JSON_FIELD(iGrande)
        OMBREXA_JSON_FIELD(iSemSinal)
        OMBREXA_JSON_FIELD(dValor)
        OMBREXA_JSON_FIELD(cPreco)
        OMBREXA_JSON_DATETIME(dDataHora)
        OMBREXA_JSON_FIELD(gId)
        OMBREXA_JSON_FIELD(cLetra)
        OMBREXA_JSON_FIELD(eSituacao)
        OMBREXA_JSON_FIELD(vQualquer)
        OMBREXA_JSON_FIELD(oExtra)
        OMBREXA_JSON_FIELD(rPonto)
        OMBREXA_JSON_FIELD(aFixo)
        OMBREXA_JSON_FIELD(lNomes)
        OMBREXA_JSON_FIELD(lItens)
        OMBREXA_JSON_FIELD(oA)
        OMBREXA_JSON_FIELD(oB)
    }
};

struct TComMarcador {
    QString sTexto;
    OMBREXA_JSON_FIELDS(TComMarcador) { OMBREXA_JSON_FIELD(sTexto) }
};

class TContemRegistro {
public:
    TComMarcador rRegistro;
    OMBREXA_JSON_FIELDS(TContemRegistro) { OMBREXA_JSON_FIELD(rRegistro) }
};

// Because NaoLer is called in its field list, FromJson leaves sCaption unchanged, while ToJson
// still writes it.
class TSomenteEscrita {
public:
    QString sCaption;
    OMBREXA_JSON_FIELDS(TSomenteEscrita) {
        OMBREXA_JSON_FIELD(sCaption)
        r.NaoLer();
    }
};

// A byte sits between two integers, so an out-of-range byte shows whether the members after it are
// still read.
class TBytes {
public:
    qint32 iAntes = 0;
    quint8 iByte = 0;
    qint32 iDepois = 0;
    OMBREXA_JSON_FIELDS(TBytes) {
        OMBREXA_JSON_FIELD(iAntes)
        OMBREXA_JSON_FIELD(iByte)
        OMBREXA_JSON_FIELD(iDepois)
    }
};

} // namespace

TEST(JsonMapping, WritesEveryKind)
{
    ZoneScope zone;
    TPedido p;
    p.sUsuario = QStringLiteral("ANA");
    p.sOculto = QStringLiteral("NaoGerarJson");
    p.vOculto = QStringLiteral("NaoGerarJson");
    p.bAtivo = true;
    p.iEmpresa = 7;
    p.iGrande = qint64(1) << 40;
    // The largest quint32 must come out unchanged, not wrapped to -1.
    p.iSemSinal = 4294967295u;
    p.dValor = 0.1;
    // The scale factor is 10000, so FromScaled(25000) is written as 2.5.
    p.cPreco = Currency::FromScaled(25000);
    p.dDataHora = ToDateTime(QDateTime(QDate(2024, 2, 29), QTime(10, 30)));
    p.gId = QUuid(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    p.cLetra = u'Z';
    p.eSituacao = TSituacao::Fechada;
    p.vQualquer = 12;
    p.oExtra = TJsonObject::ParseString(QStringLiteral("{k:1}"), false);
    p.rPonto = {1, 2, QStringLiteral("NaoGerarJson")};
    p.aFixo = {1, 2, 3};
    p.lNomes = {QStringLiteral("a"), QStringLiteral("b")};

    const IJsonObject json = TJsonObjectHelper::ToJson(p);
    TJsonTableString *o = json->AsObject();
    EXPECT_EQ(o->GetS(QStringLiteral("sUsuario")), QStringLiteral("ANA"));
    EXPECT_FALSE(o->Exists(QStringLiteral("sOculto")));
    EXPECT_FALSE(o->Exists(QStringLiteral("vOculto")));
    EXPECT_EQ(o->GetO(QStringLiteral("bAtivo"))->AsJSon(), QStringLiteral("true"));
    EXPECT_EQ(o->GetI(QStringLiteral("iGrande")), qint64(1) << 40);
    EXPECT_EQ(o->GetI(QStringLiteral("iSemSinal")), 4294967295);
    EXPECT_EQ(o->GetO(QStringLiteral("dValor"))->AsJSon(), QStringLiteral("0.1"));
    EXPECT_EQ(o->GetO(QStringLiteral("cPreco"))->AsJSon(), QStringLiteral("2.5"));
    // The date is written as milliseconds since the epoch in UTC: 10:30 local plus the 180-minute
    // bias gives 13:30 UTC.
    EXPECT_EQ(o->GetI(QStringLiteral("dDataHora")),
              QDateTime(QDate(2024, 2, 29), QTime(13, 30), Qt::UTC).toMSecsSinceEpoch());
    // The UUID is written in lower case without braces.
    EXPECT_EQ(o->GetS(QStringLiteral("gId")), QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_EQ(o->GetS(QStringLiteral("cLetra")), QStringLiteral("Z"));
    // The enum is written as its ordinal, so Fechada becomes 1.
    EXPECT_EQ(o->GetI(QStringLiteral("eSituacao")), 1);
    EXPECT_EQ(o->GetI(QStringLiteral("vQualquer")), 12);
    // An IJsonObject member is stored as the same instance, not a copy.
    EXPECT_EQ(o->GetO(QStringLiteral("oExtra")), p.oExtra);
    // A record keeps the marker: it only applies to members of objects.
    EXPECT_EQ(o->GetS(QStringLiteral("rPonto.sRotulo")), QString());
    EXPECT_EQ(json->GetS(QStringLiteral("rPonto.sRotulo")), QStringLiteral("NaoGerarJson"));
    EXPECT_EQ(json->GetO(QStringLiteral("aFixo"))->AsJSon(), QStringLiteral("[1,2,3]"));
    EXPECT_EQ(json->GetO(QStringLiteral("lNomes"))->AsJSon(), QStringLiteral("[\"a\",\"b\"]"));
    // An empty vector is still written, as an empty array.
    EXPECT_EQ(json->GetO(QStringLiteral("lItens"))->AsJSon(), QStringLiteral("[]"));
    ASSERT_TRUE(o->Exists(QStringLiteral("oA")));
    EXPECT_FALSE(o->GetO(QStringLiteral("oA"))); // an absent object is written as null
    EXPECT_TRUE(json->AsString().contains(QStringLiteral("\"oA\":null")));
}

TEST(JsonMapping, SharedInstancesAndBackReferences)
{
    TPedido p;
    auto item = std::make_shared<TItem>();
    item->sNome = QStringLiteral("peça");
    p.oA = item;
    p.oB = item;
    IJsonObject json = TJsonObjectHelper::ToJson(p);
    // One shared_ptr held by two members maps to one JSON instance, which the text then prints
    // twice.
    EXPECT_EQ(json->GetO(QStringLiteral("oA")), json->GetO(QStringLiteral("oB")));
    const QString text = json->AsString();
    EXPECT_EQ(text.count(QStringLiteral("\"sNome\":\"peça\"")), 2);

    auto parent = std::make_shared<TItem>();
    auto child = std::make_shared<TItem>();
    parent->sNome = QStringLiteral("pai");
    parent->oIrmao = child;
    child->oPai = parent.get();
    child->sNome = QStringLiteral("filho");
    IJsonObject tree = TJsonObjectHelper::ToJson(*parent);
    // The child's oPai points at the parent being written, so that member is left out instead of
    // recursing.
    EXPECT_FALSE(tree->GetO(QStringLiteral("oIrmao"))->AsObject()->Exists(QStringLiteral("oPai")));
    EXPECT_TRUE(tree->AsObject()->Exists(QStringLiteral("oPai"))); // the parent's own null pointer
    EXPECT_EQ(tree->GetS(QStringLiteral("oIrmao.sNome")), QStringLiteral("filho"));
    // The inherited member is written even when empty.
    EXPECT_EQ(tree->GetS(QStringLiteral("sOrigem")), QString()); // inherited member present
    EXPECT_TRUE(tree->AsObject()->Exists(QStringLiteral("sOrigem")));
}

TEST(JsonMapping, ReadsBackWhatItWrites)
{
    ZoneScope zone;
    TPedido p;
    p.sUsuario = QStringLiteral("ANA");
    p.vOculto = 1; // a null variant would stop the reading
    p.bAtivo = true;
    p.iEmpresa = -3;
    p.iGrande = -(qint64(1) << 50);
    // The value is above the qint32 maximum, to check that unsigned 32-bit members survive the
    // text round trip.
    p.iSemSinal = 4000000000u;
    p.dValor = 1234.5678;
    p.cPreco = Currency::FromScaled(123456);
    // Milliseconds are included, to check that the date round trip keeps sub-second precision.
    p.dDataHora = ToDateTime(QDateTime(QDate(2024, 2, 29), QTime(10, 30, 15, 250)));
    p.gId = QUuid::createUuid();
    p.cLetra = u'é';
    p.eSituacao = TSituacao::Fechada;
    p.vQualquer = QStringLiteral("texto");
    p.rPonto = {4, 5, QStringLiteral("r")};
    p.aFixo = {7, 8, 9};
    p.lNomes = {QStringLiteral("x")};
    // Elements of a unique_ptr vector are allocated while reading, and inherited members are
    // filled in as well.
    p.lItens.push_back(std::make_unique<TItem>());
    p.lItens[0]->sNome = QStringLiteral("um");
    p.lItens[0]->sOrigem = QStringLiteral("base");
    p.oA = std::make_shared<TItem>();
    p.oA->iQuant = 5;

    const QString text = TJsonObjectHelper::ToJson(p)->AsString();
    std::unique_ptr<TPedido> back = TJsonObjectHelper::FromJson<TPedido>(text);
    EXPECT_EQ(back->sUsuario, p.sUsuario);
    EXPECT_EQ(back->bAtivo, true);
    EXPECT_EQ(back->iEmpresa, -3);
    EXPECT_EQ(back->iGrande, p.iGrande);
    EXPECT_EQ(back->iSemSinal, 4000000000u);
    EXPECT_DOUBLE_EQ(back->dValor, 1234.5678);
    EXPECT_EQ(back->cPreco, p.cPreco);
    EXPECT_EQ(FromDateTime(back->dDataHora), FromDateTime(p.dDataHora));
    EXPECT_EQ(back->gId, p.gId);
    EXPECT_EQ(back->cLetra, p.cLetra);
    EXPECT_EQ(back->eSituacao, TSituacao::Fechada);
    EXPECT_EQ(back->vQualquer, QVariant(QStringLiteral("texto")));
    EXPECT_EQ(back->rPonto.y, 5);
    EXPECT_EQ(back->aFixo, p.aFixo);
    EXPECT_EQ(back->lNomes, p.lNomes);
    ASSERT_EQ(back->lItens.size(), 1u);
    EXPECT_EQ(back->lItens[0]->sNome, QStringLiteral("um"));
    EXPECT_EQ(back->lItens[0]->sOrigem, QStringLiteral("base"));
    ASSERT_TRUE(back->oA);
    EXPECT_EQ(back->oA->iQuant, 5);
    // oB was null when written, so it is read back from null as an empty pointer.
    EXPECT_FALSE(back->oB);
    EXPECT_EQ(back->oExtra->GetDataType(), stNull); // absent member: a null value
}

TEST(JsonMapping, ReadingRules)
{
    ZoneScope zone;
    struct Case { const char *json; bool ok; };
    // Each call parses the text and reads it into target with a fresh context; the return value
    // tells whether the read was accepted.
    auto read = [](const char *json, auto &target) {
        TJsonRttiContext ctx;
        return ctx.FromJson(TJsonObject::ParseString(QString::fromUtf8(json), false), target);
    };
    bool b = false;
    // Booleans accept the strings "true" and "0" and numbers, but reject other words.
    EXPECT_TRUE(read("\"true\"", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(read("\"0\"", b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(read("\"sim\"", b));
    EXPECT_TRUE(read("1", b));

    quint8 byte = 0;
    // A byte rejects 300 as out of range, but accepts "200" given as text.
    EXPECT_FALSE(read("300", byte));
    EXPECT_TRUE(read("\"200\"", byte));
    EXPECT_EQ(byte, 200);
    qint32 i32 = 0;
    EXPECT_FALSE(read("4294967301", i32)); // not cut to 32 bits
    EXPECT_FALSE(read("1.5", i32));
    // A qint32 accepts a boolean as 1, while a qint64 rejects it (below), and rejects a fraction
    // instead of rounding it.
    EXPECT_TRUE(read("true", i32));
    EXPECT_EQ(i32, 1);
    qint64 i64 = 0;
    EXPECT_TRUE(read("\"-9000000000\"", i64));
    EXPECT_EQ(i64, -9000000000);
    EXPECT_FALSE(read("true", i64));

    double d = 0;
    EXPECT_TRUE(read("\"2.5\"", d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_FALSE(read("\"abc\"", d));
    // A double rejects null, while a string reads null as empty and reads a number as its text.
    EXPECT_FALSE(read("null", d));

    QString s = QStringLiteral("x");
    EXPECT_TRUE(read("null", s));
    EXPECT_EQ(s, QString());
    EXPECT_TRUE(read("12", s));
    EXPECT_EQ(s, QStringLiteral("12"));
    EXPECT_FALSE(read("[1]", s));

    QUuid g = QUuid::createUuid();
    // A UUID reads null as the null UUID and rejects malformed text.
    EXPECT_TRUE(read("null", g));
    EXPECT_TRUE(g.isNull());
    EXPECT_FALSE(read("\"xyz\"", g));

    TJsonDateTime dt;
    ASSERT_TRUE(read("0", dt));
    // Epoch 0 in UTC reads as the epoch's local day value shifted back by the 180-minute bias,
    // which is 3/24 of a day.
    EXPECT_DOUBLE_EQ(dt.value, 25569.0 - 3.0 / 24);
    ASSERT_TRUE(read("\"1970-01-01T00:00:00Z\"", dt));
    EXPECT_DOUBLE_EQ(dt.value, 25569.0 - 3.0 / 24);
    // A day/month/year text is taken as local time with no bias applied.
    ASSERT_TRUE(read("\"29/02/2024 10:30:00\"", dt));
    EXPECT_EQ(FromDateTime(dt.value), QDateTime(QDate(2024, 2, 29), QTime(10, 30)));
    EXPECT_FALSE(read("\"ontem\"", dt));

    QList<qint32> list;
    // A scalar reads as a one-element list and null as an empty list. A bad element fails the read
    // and leaves the list empty.
    EXPECT_TRUE(read("5", list));
    EXPECT_EQ(list, QList<qint32>{5});
    EXPECT_TRUE(read("null", list));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(read("[1,'x']", list));
    EXPECT_TRUE(list.isEmpty());

    std::array<qint32, 2> fixed{};
    // A fixed array rejects a JSON array of a different length.
    EXPECT_FALSE(read("[1,2,3]", fixed));
    EXPECT_TRUE(read("[1,2]", fixed));

    QVariant v;
    EXPECT_FALSE(read("null", v));
    // A number given as a decimal fraction reads into a variant as Currency, so 1.5 becomes scaled
    // 15000.
    EXPECT_TRUE(read("1.5", v));
    EXPECT_EQ(v.value<Currency>(), Currency::FromScaled(15000));

    TPonto ponto;
    EXPECT_FALSE(read("null", ponto));
    EXPECT_FALSE(read("{x:1}", ponto)); // y absent: a number reads nothing from null
    // Members read before the failure keep their new values.
    EXPECT_EQ(ponto.x, 1);
}

TEST(JsonMapping, AFailingMemberStopsTheReading)
{
    TBytes b;
    // iByte fails at 300. iAntes keeps the 1 already read, and iDepois is never reached.
    TJsonObjectHelper::FromJson(b, QStringLiteral("{iAntes:1, iByte:300, iDepois:2}"));
    EXPECT_EQ(b.iAntes, 1);
    EXPECT_EQ(b.iByte, 0);
    EXPECT_EQ(b.iDepois, 0);

    // A text that does not parse leaves the object as it was.
    b.iDepois = 9;
    TJsonObjectHelper::FromJson(b, QStringLiteral("{iAntes:"));
    EXPECT_EQ(b.iDepois, 9);

    // An object member given as a string clears the member and stops.
    TItem item;
    item.oIrmao = std::make_shared<TItem>();
    item.sOrigem = QStringLiteral("antes");
    // Members are read in declaration order. iQuant is read before oIrmao fails on a string, and
    // the inherited sOrigem, listed last, is never reached.
    TJsonObjectHelper::FromJson(item, QStringLiteral("{sNome:'a', iByte:1, iQuant:2, oIrmao:'x', sOrigem:'depois'}"));
    EXPECT_EQ(item.iQuant, 2);
    EXPECT_FALSE(item.oIrmao);
    EXPECT_EQ(item.sOrigem, QStringLiteral("antes"));
}

TEST(JsonMapping, WriteOnlyClassesAndRecordsInObjects)
{
    TSomenteEscrita w;
    w.sCaption = QStringLiteral("antes");
    EXPECT_EQ(TJsonObjectHelper::ToJson(w)->AsString(), QStringLiteral("{\"sCaption\":\"antes\"}"));
    TJsonObjectHelper::FromJson(w, QStringLiteral("{sCaption:'depois'}"));
    EXPECT_EQ(w.sCaption, QStringLiteral("antes"));

    TContemRegistro c;
    // The marker text is written here because the member is a record, not a class.
    c.rRegistro.sTexto = QStringLiteral("NaoGerarJson");
    EXPECT_EQ(TJsonObjectHelper::ToJson(c)->AsString(),
              QStringLiteral("{\"rRegistro\":{\"sTexto\":\"NaoGerarJson\"}}"));
}
