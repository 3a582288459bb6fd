// Script values: every conversion form both ways, absence, identity and member access.
#include "scripttest.h"

#include "vetch/scriptconverter.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace {

// Builds a UTC QDateTime from milliseconds since the epoch, so expected dates compare by instant
// and carry the UTC time spec that script dates convert to.
QDateTime utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

// Integral numbers become qint64 only while exact: 2 ** 53 = 9007199254740992 stays an integer,
// but 2 ** 60 comes back as a double. Undefined, null, functions and symbols all give an invalid
// QVariant, and an object's reference to itself becomes an invalid entry.
TEST_F(ScriptTest, ScriptToQtConversions)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Date.UTC counts months from 0, so month 1 is February: 2024-02-29 23:59:58.123 UTC is
    // 1709251200000 (March 1) minus 1877 ms, giving 1709251198123.
    const struct {
        QString script;
        // An invalid QVariant here means the conversion yields no value at all.
        QVariant expected;
    } cases[] = {
        {QStringLiteral("undefined"), QVariant()},
        {QStringLiteral("null"), QVariant()},
        {QStringLiteral("'tab\\there \\u00e9 \\ud83d\\ude00'"), QStringLiteral("tab\there é 😀")},
        {QStringLiteral("''"), QString(QLatin1String(""))},
        {QStringLiteral("'a\\u0000b'"), QString::fromUtf16(u"a\0b", 3)},
        // A leading U+FEFF (a file's byte-order mark in the script) is text, kept.
        {QStringLiteral("'\\ufeffx'"), QString(QChar(0xFEFF)) + QLatin1Char('x')},
        {QStringLiteral("42"), QVariant::fromValue(qint64(42))},
        {QStringLiteral("-7"), QVariant::fromValue(qint64(-7))},
        {QStringLiteral("2 ** 53"), QVariant::fromValue(qint64(9007199254740992))},
        {QStringLiteral("2 ** 60"), QVariant(std::pow(2.0, 60))},
        {QStringLiteral("0.5"), QVariant(0.5)},
        {QStringLiteral("Infinity"), QVariant(inf)},
        {QStringLiteral("-Infinity"), QVariant(-inf)},
        {QStringLiteral("true"), QVariant(true)},
        {QStringLiteral("false"), QVariant(false)},
        {QStringLiteral("[1, 'two', [3.5, null]]"),
         QVariantList{qint64(1), QStringLiteral("two"), QVariantList{3.5, QVariant()}}},
        {QStringLiteral("[]"), QVariantList{}},
        {QStringLiteral("({a: 1, b: {c: [true]}, d: undefined})"),
         QVariantMap{{QStringLiteral("a"), qint64(1)},
                     {QStringLiteral("b"), QVariantMap{{QStringLiteral("c"), QVariantList{true}}}},
                     {QStringLiteral("d"), QVariant()}}},
        {QStringLiteral("({})"), QVariantMap{}},
        {QStringLiteral("new Date(Date.UTC(2024, 1, 29, 23, 59, 58, 123))"), utc(1709251198123)},
        {QStringLiteral("new Date(-1)"), utc(-1)},
        {QStringLiteral("(() => 1)"), QVariant()},
        {QStringLiteral("Symbol('s')"), QVariant()},
        {QStringLiteral("(() => { const o = {name: 'loop'}; o.self = o; return o; })()"),
         QVariantMap{{QStringLiteral("name"), QStringLiteral("loop")}, {QStringLiteral("self"), QVariant()}}},
    };
    // The metatype is compared first because QVariant equality converts between numeric kinds, so
    // a double 42 would otherwise pass for qint64.
    for (const auto& c : cases) {
        const QVariant converted = eval(c.script).toVariant();
        EXPECT_EQ(converted.metaType(), c.expected.metaType()) << c.script;
        EXPECT_EQ(converted, c.expected) << c.script << " gave " << converted.toString();
    }
    // NaN compares unequal to itself, so it is checked on its own.
    const QVariant nan = eval(QStringLiteral("NaN")).toVariant();
    // NaN keeps its double kind rather than being dropped as absent.
    EXPECT_EQ(nan.metaType().id(), QMetaType::Double);
    EXPECT_TRUE(std::isnan(nan.toDouble()));
    // An invalid script Date converts to an invalid QDateTime.
    EXPECT_FALSE(eval(QStringLiteral("new Date(NaN)")).toVariant().toDateTime().isValid());
}

// Each value goes through fromVariant into a script function, so what is checked is how script
// code sees it: QByteArray arrives as a string, QVariantHash as an object like QVariantMap, and
// QDate as a Date at UTC midnight.
TEST_F(ScriptTest, QtToScriptConversions)
{
    const struct {
        QVariant value;
        QString expectedJson; // as the script's JSON.stringify sees the made value
        QString expectedType;
    } cases[] = {
        {QVariant(), QStringLiteral("undefined"), QStringLiteral("undefined")},
        {QVariant::fromValue(nullptr), QStringLiteral("null"), QStringLiteral("object")},
        {QStringLiteral("é😀\"q\""), QStringLiteral("\"é😀\\\"q\\\"\""), QStringLiteral("string")},
        {QVariant(QByteArray("bytes")), QStringLiteral("\"bytes\""), QStringLiteral("string")},
        {QVariant(7), QStringLiteral("7"), QStringLiteral("number")},
        {QVariant::fromValue(qint64(-9007199254740991)), QStringLiteral("-9007199254740991"), QStringLiteral("number")},
        {QVariant(2.25), QStringLiteral("2.25"), QStringLiteral("number")},
        {QVariant(true), QStringLiteral("true"), QStringLiteral("boolean")},
        {QStringList{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("[\"a\",\"b\"]"), QStringLiteral("object")},
        {QVariantList{1, QVariantList{QStringLiteral("x")}, QVariantMap{{QStringLiteral("k"), false}}},
         QStringLiteral("[1,[\"x\"],{\"k\":false}]"), QStringLiteral("object")},
        {QVariantMap{{QStringLiteral("n"), QVariantMap{{QStringLiteral("m"), 1}}}}, QStringLiteral("{\"n\":{\"m\":1}}"),
         QStringLiteral("object")},
        {QVariantHash{{QStringLiteral("h"), 2}}, QStringLiteral("{\"h\":2}"), QStringLiteral("object")},
        {utc(1709251198123), QStringLiteral("\"2024-02-29T23:59:58.123Z\""), QStringLiteral("object")},
        {QDate(2024, 3, 1), QStringLiteral("\"2024-03-01T00:00:00.000Z\""), QStringLiteral("object")},
    };
    // JSON.stringify(undefined) returns undefined rather than text, so undefined is spelled out to
    // keep both entries of the pair strings.
    const ScriptValue describe = eval(QStringLiteral("(v) => [typeof v, v === undefined ? 'undefined' : JSON.stringify(v)]"));
    for (const auto& c : cases) {
        const QStringList seen = describe.call({context->fromVariant(c.value)}).toStringList();
        // ASSERT rather than EXPECT, since the indexing below needs two entries.
        ASSERT_EQ(seen.size(), 2) << c.expectedJson;
        EXPECT_EQ(seen[0], c.expectedType) << c.expectedJson;
        EXPECT_EQ(seen[1], c.expectedJson);
    }
    EXPECT_TRUE(context->fromVariant(QDateTime::currentDateTimeUtc()).isDate());
    // A NaN double becomes a script number that is NaN, not undefined.
    EXPECT_TRUE(std::isnan(context->fromVariant(std::nan("")).toNumber()));
    // A script value inside a QVariant passes through as the same object.
    const ScriptValue object = eval(QStringLiteral("({})"));
    // strictEquals shows the very object comes back, not a converted copy.
    EXPECT_TRUE(context->fromVariant(QVariant::fromValue(object)).strictEquals(object));
}

TEST_F(ScriptTest, RoundTripsKeepValuesAndDatesToTheMillisecond)
{
    // Mixes values whose round trip could drift: an exact negative fraction, a date before the
    // epoch, and empty containers nested beside a date.
    const QVariantMap original{
        {QStringLiteral("text"), QStringLiteral("line\nbreak")},
        {QStringLiteral("int"), qint64(-12)},
        {QStringLiteral("real"), -0.125},
        {QStringLiteral("flag"), false},
        {QStringLiteral("when"), utc(-62135596800000)}, // 0001-01-01
        {QStringLiteral("list"), QVariantList{QVariantList{}, QVariantMap{}, utc(1)}},
    };
    // The whole map must survive fromVariant then toVariant, each nested value's kind and each
    // date's millisecond included.
    EXPECT_EQ(context->fromVariant(original).toVariant(), QVariant(original));
    // A local time arrives as the same instant in UTC.
    const QDateTime local(QDate(2023, 7, 1), QTime(12, 30, 15, 250), Qt::LocalTime);
    // QDateTime equality compares instants, so the next check also requires that the time spec is
    // UTC.
    EXPECT_EQ(context->date(local).toDateTime(), local.toUTC());
    EXPECT_EQ(context->date(local).toDateTime().timeSpec(), Qt::UTC);
}

TEST_F(ScriptTest, ReadsConvertAsFoundAndOnlySelfOrNilMeansAbsent)
{
    // toInt truncates toward zero and clamps: -2.9 gives -2, 1e300 gives INT_MAX, -Infinity gives
    // INT_MIN, and NaN or [1, 2] (not a number) give 0. toBool follows script truthiness, so 0,
    // '', false and NaN are false yet still present.
    const struct {
        QString script;
        bool absent;
        QString text;
        int integer;
        bool truth;
    } cases[] = {
        {QStringLiteral("undefined"), true, QStringLiteral("undefined"), 0, false},
        {QStringLiteral("null"), true, QStringLiteral("null"), 0, false},
        {QStringLiteral("0"), false, QStringLiteral("0"), 0, false},
        {QStringLiteral("''"), false, QString(), 0, false},
        {QStringLiteral("false"), false, QStringLiteral("false"), 0, false},
        {QStringLiteral("NaN"), false, QStringLiteral("NaN"), 0, false},
        {QStringLiteral("-2.9"), false, QStringLiteral("-2.9"), -2, true},
        {QStringLiteral("1e300"), false, QStringLiteral("1e+300"), std::numeric_limits<int>::max(), true},
        {QStringLiteral("-Infinity"), false, QStringLiteral("-Infinity"), std::numeric_limits<int>::min(), true},
        {QStringLiteral("'12'"), false, QStringLiteral("12"), 12, true},
        {QStringLiteral("[1, 2]"), false, QStringLiteral("1,2"), 0, true},
    };
    for (const auto& c : cases) {
        const ScriptValue value = eval(c.script);
        EXPECT_EQ(value.isAbsent(), c.absent) << c.script;
        // selfOrNil is the optional form of the same test, empty exactly when isAbsent holds.
        EXPECT_EQ(value.selfOrNil().has_value(), !c.absent) << c.script;
        EXPECT_EQ(value.toString(), c.text) << c.script;
        EXPECT_EQ(value.toInt(), c.integer) << c.script;
        EXPECT_EQ(value.toBool(), c.truth) << c.script;
    }
    // A default-constructed ScriptValue reads as undefined throughout: absent, "undefined" as
    // text, NaN as a number, an invalid QVariant.
    const ScriptValue empty;
    EXPECT_TRUE(empty.isAbsent());
    EXPECT_TRUE(empty.isUndefined());
    EXPECT_EQ(empty.toString(), QStringLiteral("undefined"));
    EXPECT_TRUE(std::isnan(empty.toNumber()));
    EXPECT_FALSE(empty.toVariant().isValid());
    // A present value comes back through selfOrNil with its kind still readable.
    EXPECT_TRUE(eval(QStringLiteral("'x'")).selfOrNil()->isString());
}

TEST_F(ScriptTest, KindsAreTold)
{
    const ScriptValue date = eval(QStringLiteral("new Date()"));
    const ScriptValue array = eval(QStringLiteral("[]"));
    const ScriptValue function = eval(QStringLiteral("(function f() {})"));
    const ScriptValue object = eval(QStringLiteral("({})"));
    // Dates and arrays are both objects yet never each other; a plain object is neither, and a
    // string primitive is no object.
    EXPECT_TRUE(date.isDate() && date.isObject() && !date.isArray());
    EXPECT_TRUE(array.isArray() && array.isObject() && !array.isDate());
    EXPECT_TRUE(function.isFunction() && !object.isFunction());
    EXPECT_TRUE(object.isObject() && !object.isDate() && !object.isArray());
    EXPECT_FALSE(eval(QStringLiteral("'s'")).isObject());
    EXPECT_TRUE(eval(QStringLiteral("1")).isNumber() && eval(QStringLiteral("true")).isBoolean());
}

TEST_F(ScriptTest, MembersAreReadAndWrittenByName)
{
    const ScriptValue object = eval(QStringLiteral("({ list: ['a', 'b', 'c'] })"));
    EXPECT_TRUE(object.hasProperty(QStringLiteral("list")));
    EXPECT_FALSE(object.hasProperty(QStringLiteral("missing")));
    EXPECT_TRUE(object.property(QStringLiteral("missing")).isUndefined());
    const ScriptValue list = object.property(QStringLiteral("list"));
    EXPECT_EQ(list.length(), 3);
    EXPECT_EQ(list.at(2).toString(), QStringLiteral("c"));
    // Indexes past the end or below zero read as undefined.
    EXPECT_TRUE(list.at(3).isUndefined());
    EXPECT_TRUE(list.at(-1).isUndefined());
    EXPECT_EQ(list.toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // A string gives no array elements even though it has a length, 4 for 'text'.
    EXPECT_TRUE(eval(QStringLiteral("'text'")).toArray().isEmpty());
    EXPECT_EQ(eval(QStringLiteral("'text'")).property(QStringLiteral("length")).toInt(), 4);

    object.setProperty(QStringLiteral("added"), context->number(5));
    // A default ScriptValue stores undefined, so the member exists though its value is undefined.
    object.setProperty(QStringLiteral("cleared"), ScriptValue());
    // A member set from C++ is visible to script code: 5 * 2 = 10.
    EXPECT_EQ(eval(QStringLiteral("(o) => o.added * 2")).call({object}).toInt(), 10);
    EXPECT_TRUE(object.hasProperty(QStringLiteral("cleared")));
    EXPECT_EQ(object.toDictionary().value(QStringLiteral("added")), QVariant::fromValue(qint64(5)));
    // An array gives an empty dictionary, not one keyed by index.
    EXPECT_TRUE(list.toDictionary().isEmpty());

    // Reading a member of an absent value is no error; a throwing getter is, also when a
    // conversion reads it.
    EXPECT_TRUE(context->null().property(QStringLiteral("x")).isUndefined());
    const ScriptValue broken = eval(QStringLiteral("({ fine: 1, get broken() { throw new Error('getter'); } })"));
    // Reports whose text begins "Error: getter" are expected here: one from the direct read, one
    // from the toDictionary walk, two in all.
    ExpectScriptError getter(QRegularExpression(QStringLiteral("^Error: getter")));
    EXPECT_TRUE(broken.property(QStringLiteral("broken")).isUndefined());
    // The dictionary still holds the members that read without throwing.
    EXPECT_EQ(broken.toDictionary().value(QStringLiteral("fine")), QVariant::fromValue(qint64(1)));
    EXPECT_EQ(getter.reports().size(), 2);
}

TEST_F(ScriptTest, ConstructAndCallPassArgumentsInOrder)
{
    const ScriptValue point = eval(QStringLiteral("(class Point { constructor(x, y) { this.x = x; this.y = y; } sum() { return this.x + this.y; } })"));
    // construct calls the class as with new, and invoke then calls sum on the instance: 2 + 3 = 5.
    const ScriptValue made = point.construct({context->number(2), context->number(3)});
    EXPECT_EQ(made.invoke(QStringLiteral("sum")).toInt(), 5);
    const ScriptValue join = eval(QStringLiteral("(...parts) => parts.map(String).join('|')"));
    // Arguments keep their places, a default ScriptValue arriving as undefined and null as null.
    EXPECT_EQ(join.call({context->string(QStringLiteral("a")), ScriptValue(), context->null(), context->boolean(true)}).toString(),
              QStringLiteral("a|undefined|null|true"));
    // A call with no receiver leaves this undefined inside a strict function.
    EXPECT_EQ(eval(QStringLiteral("(function () { 'use strict'; return this; })")).call().toString(), QStringLiteral("undefined"));
}

TEST_F(ScriptTest, StrictEqualsIsScriptIdentity)
{
    eval(QStringLiteral("globalThis.shared = {}; globalThis.other = {};"));
    const ScriptValue global = context->globalObject();
    const ScriptValue shared = global.property(QStringLiteral("shared"));
    EXPECT_TRUE(shared.strictEquals(global.property(QStringLiteral("shared"))));
    EXPECT_FALSE(shared.strictEquals(global.property(QStringLiteral("other"))));
    // Strings compare by content: a concatenation equals a separately made string.
    EXPECT_TRUE(eval(QStringLiteral("'ab' + 'c'")).strictEquals(context->string(QStringLiteral("abc"))));
    EXPECT_FALSE(eval(QStringLiteral("'1'")).strictEquals(context->number(1)));
    // Identity follows the script's ===: NaN differs from itself, -0 equals 0, and null differs
    // from undefined.
    EXPECT_FALSE(eval(QStringLiteral("NaN")).strictEquals(eval(QStringLiteral("NaN"))));
    EXPECT_TRUE(eval(QStringLiteral("-0")).strictEquals(context->number(0)));
    EXPECT_TRUE(ScriptValue().strictEquals(context->undefined()));
    EXPECT_FALSE(context->null().strictEquals(context->undefined()));
}

TEST_F(ScriptTest, ValuesFindTheirContext)
{
    EXPECT_EQ(eval(QStringLiteral("({})")).context(), context.get());
    // A default value belongs to no context.
    EXPECT_EQ(ScriptValue().context(), nullptr);
    ScriptValue survivor = eval(QStringLiteral("({ kept: true })"));
    context.reset();
    // The engine keeps the value alive; it just has no host any more.
    EXPECT_EQ(survivor.context(), nullptr);
    EXPECT_TRUE(survivor.property(QStringLiteral("kept")).toBool());
}

TEST_F(ScriptTest, DeepNestingConvertsWithoutOverflowingTheStack)
{
    // Only the outer kind is checked; the test passes at all only if converting 200000 levels
    // keeps within the native stack.
    const ScriptValue deep = eval(QStringLiteral("(() => { let v = [1]; for (let i = 0; i < 200000; i++) v = [v]; return v; })()"));
    const QVariant converted = deep.toVariant();
    EXPECT_EQ(converted.typeId(), QMetaType::QVariantList);
    const ScriptValue cyclic = eval(QStringLiteral("(() => { const o = {a: 1}; o.self = o; return o; })()"));
    const QVariantMap map = cyclic.toVariant().toMap();
    // QVariant(1) holds an int, and matches the converted qint64 because QVariant equality
    // converts between numeric kinds.
    EXPECT_EQ(map.value(QStringLiteral("a")), QVariant(1));
    // The reference back to the object is cut off as an invalid entry.
    EXPECT_FALSE(map.value(QStringLiteral("self")).isValid());
}
