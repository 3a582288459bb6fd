// Native objects exported to scripts: derived member names, one wrapper per object, errors
// thrown back into the script, and safety once the native object is gone.
#include "scripttest.h"

#include "vetch/exportedobject.h"
#include "vetch/scriptexception.h"

namespace {

// A small native object with the kinds of members the host exports.
class Counter : public ExportedObject {
public:
    int count = 0;
    QString label = QStringLiteral("counter");
    // Stays -1 until addValue:times: runs, so a test can see how many arguments the native
    // received.
    int lastArgumentCount = -1;

protected:
    // A function-local static: the table is built once, on first use, and shared by every Counter.
    const ExportTable& exportTable() const override
    {
        static const ExportTable table{
            QStringLiteral("Counter"),
            {
                ExportTable::method<Counter>(QStringLiteral("addValue:times:"),
                                             [](Counter& self, const QList<ScriptValue>& args, VetchScriptContext& context) {
                                                 self.lastArgumentCount = int(args.size());
                                                 // QList::value returns a default value past the end
                                                 // instead of indexing out of range when fewer than
                                                 // two arguments arrive.
                                                 self.count += args.value(0).toInt() * args.value(1).toInt();
                                                 return context.number(self.count);
                                             }),
                ExportTable::method<Counter>(QStringLiteral("reset"),
                                             [](Counter& self, const QList<ScriptValue>&, VetchScriptContext&) {
                                                 self.count = 0;
                                                 return ScriptValue();
                                             }),
                ExportTable::method<Counter>(QStringLiteral("refuse::"),
                                             [](Counter&, const QList<ScriptValue>& args, VetchScriptContext&) -> ScriptValue {
                                                 // The exception reaches the script as an error of
                                                 // the named kind carrying this message.
                                                 throw ScriptException{ScriptException::TypeError,
                                                                       QStringLiteral("refused ") + args.value(0).toString()};
                                             }),
                ExportTable::method<Counter>(QStringLiteral("callBack:"),
                                             [](Counter& self, const QList<ScriptValue>& args, VetchScriptContext& context) {
                                                 // Re-enters the script from inside a native call.
                                                 return args.value(0).call({context.number(self.count)});
                                             }),
            },
            {
                ExportTable::readWrite<Counter>(
                    QStringLiteral("count"), [](Counter& self, VetchScriptContext& context) { return context.number(self.count); },
                    [](Counter& self, const ScriptValue& value, VetchScriptContext&) {
                        // Anything but a number is refused with a RangeError before count changes.
                        if (!value.isNumber())
                            throw ScriptException{ScriptException::RangeError, QStringLiteral("count takes a number")};
                        self.count = value.toInt();
                    }),
                ExportTable::readOnly<Counter>(QStringLiteral("label"),
                                               [](Counter& self, VetchScriptContext& context) { return context.string(self.label); }),
            },
        };
        return table;
    }
};

// A second class, so a member of one can be tried on the other's wrapper.
class Tag : public ExportedObject {
public:
    QString name = QStringLiteral("tag");

protected:
    const ExportTable& exportTable() const override
    {
        static const ExportTable table{
            QStringLiteral("Tag"),
            {ExportTable::method<Tag>(QStringLiteral("rename:"),
                                      [](Tag& self, const QList<ScriptValue>& args, VetchScriptContext&) {
                                          self.name = args.value(0).toString();
                                          return ScriptValue();
                                      })},
            {ExportTable::readOnly<Tag>(QStringLiteral("name"),
                                        [](Tag& self, VetchScriptContext& context) { return context.string(self.name); })},
        };
        return table;
    }
};

} // namespace

TEST(ExportedObject, ScriptNamesComeFromSelectors)
{
    // Each part after a colon is joined to the name and the colons dropped; an empty part, as in
    // storePreference::, adds nothing, and a name without colons stays as it is.
    const struct {
        const char* selector;
        const char* name;
    } cases[] = {
        {"replaceCharactersInRange:withString:", "replaceCharactersInRangeWithString"},
        {"storePreference::", "storePreference"},
        {"getItemAttributesFromUser:callback:", "getItemAttributesFromUserCallback"},
        {"getDateFromUser:dateStringTemplate:callback:", "getDateFromUserDateStringTemplateCallback"},
        {"isEditing", "isEditing"},
        {"focus", "focus"},
        {"scrollRangeToVisible:", "scrollRangeToVisible"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scriptNameForSelector(QString::fromLatin1(c.selector)), QString::fromLatin1(c.name)) << c.selector;
}

TEST_F(ScriptTest, ScriptsCallNativeMembersUnderTheirDerivedNames)
{
    Counter counter;
    const ScriptValue use = eval(QStringLiteral(R"((c) => {
        const first = c.addValueTimes(3, 4);
        c.addValueTimes(1, 1, 'ignored extra');
        c.count = c.count + 100;
        return [first, c.count, c.label, typeof c.reset, typeof c['addValue:times:']];
    })"));
    // The wrapper is passed as the function's argument; the returned array converts to a variant
    // list, with integers as qint64.
    const QVariantList answer = use.call({counter.scriptObject(*context)}).toVariant().toList();
    // Traced: 3 × 4 gives 12; 1 × 1 brings count to 13; the assignment adds 100 for 113; the raw
    // selector is no property, so its typeof is undefined.
    EXPECT_EQ(answer, (QVariantList{qint64(12), qint64(113), QStringLiteral("counter"), QStringLiteral("function"),
                                    QStringLiteral("undefined")}));
    EXPECT_EQ(counter.count, 113);
    // 3, because the extra 'ignored extra' argument still reaches the native list.
    EXPECT_EQ(counter.lastArgumentCount, 3);

    // A read-only property keeps its value; a native re-entering the script works.
    eval(QStringLiteral("(c) => { c.label = 'changed'; }")).call({counter.scriptObject(*context)});
    // Read back through the wrapper, label still holds the native value after the script's
    // assignment.
    EXPECT_EQ(counter.scriptObject(*context).property(QStringLiteral("label")).toString(), QStringLiteral("counter"));
    const ScriptValue doubled = eval(QStringLiteral("(c) => c.callBack((n) => n * 2)")).call({counter.scriptObject(*context)});
    // callBack passes the count, 113, to the script function, which doubles it to 226.
    EXPECT_EQ(doubled.toInt(), 226);
}

TEST_F(ScriptTest, NativeFailuresBecomeCatchableScriptErrors)
{
    Counter counter;
    const ScriptValue probe = eval(QStringLiteral(R"((c) => {
        const seen = [];
        try { c.refuse('this'); } catch (e) { seen.push(e instanceof TypeError, e.message); }
        try { c.count = 'many'; } catch (e) { seen.push(e instanceof RangeError, e.message); }
        try { c.reset.call({}); } catch (e) { seen.push(e instanceof Error); }
        return seen;
    })"));
    // The first two kinds and messages come from the thrown ScriptExceptions; the last true comes
    // from calling reset with a plain object as this.
    EXPECT_EQ(probe.call({counter.scriptObject(*context)}).toVariant().toList(),
              (QVariantList{true, QStringLiteral("refused this"), true, QStringLiteral("count takes a number"), true}));
    // Uncaught, the same failure reaches the error handler with the script's line.
    ExpectScriptError reported(QRegularExpression(QStringLiteral("refused again")));
    // The newline puts c.refuse on the script's second line, the line the report must carry.
    eval(QStringLiteral("(c) => {\n  c.refuse('again');\n}")).call({counter.scriptObject(*context)});
    ASSERT_EQ(reported.reports().size(), 1);
    EXPECT_EQ(reported.reports()[0].message, QStringLiteral("TypeError: refused again"));
    EXPECT_EQ(reported.reports()[0].line, 2);
}

TEST_F(ScriptTest, OneWrapperPerObjectAndContext)
{
    Counter first;
    Counter second;
    const ScriptValue wrapper = first.scriptObject(*context);
    // Asking twice for the same object in one context yields the same script object; another
    // Counter gets another one.
    EXPECT_TRUE(wrapper.strictEquals(first.scriptObject(*context)));
    EXPECT_FALSE(wrapper.strictEquals(second.scriptObject(*context)));
    eval(QStringLiteral("(c) => { globalThis.kept = c; }")).call({wrapper});
    // A wrapper the script has kept stays identical to what scriptObject returns later.
    EXPECT_TRUE(eval(QStringLiteral("(c) => c === kept")).call({first.scriptObject(*context)}).toBool());

    // Another context gets its own wrapper, and both work.
    VetchScriptContext other(std::nullopt);
    const ScriptValue elsewhere = first.scriptObject(other);
    EXPECT_EQ(elsewhere.context(), &other);
    // Both wrappers reach the same Counter: 2 × 5 from the other context plus 1 × 1 here gives 11.
    elsewhere.invoke(QStringLiteral("addValueTimes"), {other.number(2), other.number(5)});
    wrapper.invoke(QStringLiteral("addValueTimes"), {context->number(1), context->number(1)});
    EXPECT_EQ(first.count, 11);
}

TEST_F(ScriptTest, WrapperOfADestroyedObjectThrowsAndNeverCrashes)
{
    auto counter = std::make_unique<Counter>();
    eval(QStringLiteral("(c) => { globalThis.orphan = c; }")).call({counter->scriptObject(*context)});
    // The native object is destroyed while the script still holds its wrapper in orphan.
    counter.reset();
    const ScriptValue outcome = eval(QStringLiteral(R"((() => {
        const seen = [];
        for (const touch of [() => orphan.addValueTimes(1, 1), () => orphan.count, () => { orphan.count = 3; }, () => orphan.label]) {
            try { touch(); seen.push('no error'); } catch (e) { seen.push(e instanceof Error ? e.message : 'not an Error'); }
        }
        return seen;
    })())"));
    const QString gone = QStringLiteral("Counter is gone");
    // A method call, a property get, a set and a read-only get each throw the same error naming
    // the class.
    EXPECT_EQ(outcome.toStringList(), (QStringList{gone, gone, gone, gone}));
    // From C++ too: the call fails as a reported script error.
    {
        ExpectScriptError reported{QRegularExpression(gone)};
        // Invoked from C++, the failing call is reported and answers undefined.
        EXPECT_TRUE(context->globalObject().property(QStringLiteral("orphan")).invoke(QStringLiteral("reset")).isUndefined());
        EXPECT_EQ(reported.reports().size(), 1);
    }
    // Collecting the wrapper later frees only the handle.
    eval(QStringLiteral("delete globalThis.orphan"));
    context->collectGarbage();
}

TEST_F(ScriptTest, WrappersCollectedByTheScriptAreMadeAgain)
{
    Counter counter;
    // Each round makes a wrapper, uses it, then lets collection take it, so the next round must
    // make a fresh wrapper that reaches the same Counter; three rounds of 1 × 1 give 3.
    for (int i = 0; i < 3; ++i) {
        eval(QStringLiteral("(c) => c.addValueTimes(1, 1)")).call({counter.scriptObject(*context)});
        context->collectGarbage();
    }
    EXPECT_EQ(counter.count, 3);
}

TEST_F(ScriptTest, AnObjectMadeForAScriptLivesAsLongAsItsWrapper)
{
    auto made = std::make_shared<Counter>();
    made->count = 7;
    const std::weak_ptr<Counter> watched = made;
    // scriptObjectOwning gives the wrapper its own share of the object.
    eval(QStringLiteral("(c) => { globalThis.kept = c; }")).call({ExportedObject::scriptObjectOwning(made, *context)});
    made.reset();
    // With the test's pointer dropped, only the wrapper in kept holds the Counter, and a
    // collection must not free it.
    context->collectGarbage();
    ASSERT_FALSE(watched.expired());
    // 7 plus 1 × 1 gives 8, so it is the same object.
    EXPECT_EQ(eval(QStringLiteral("kept.addValueTimes(1, 1)")).toInt(), 8);
    // The wrapper's end releases it: no leak.
    context.reset();
    // Ending the context ends the wrapper, which held the last share.
    EXPECT_TRUE(watched.expired());
}

TEST_F(ScriptTest, ObjectOutlivingItsContextIsSafe)
{
    Counter counter;
    {
        VetchScriptContext shortLived(std::nullopt);
        counter.scriptObject(shortLived).invoke(QStringLiteral("reset"));
    }
    // After the short-lived context is gone, another context gets a working wrapper: 2 × 2 returns
    // 4.
    EXPECT_EQ(counter.scriptObject(*context).invoke(QStringLiteral("addValueTimes"), {context->number(2), context->number(2)}).toInt(), 4);
}

TEST_F(ScriptTest, AMemberCalledOnAnotherClassesWrapperIsATypeError)
{
    Counter counter;
    Tag tag;
    eval(QStringLiteral("(c, t) => { globalThis.counter = c; globalThis.tag = t; }"))
        .call({counter.scriptObject(*context), tag.scriptObject(*context)});
    const ScriptValue outcome = eval(QStringLiteral(R"((() => {
        const seen = [];
        const name = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(tag), 'name');
        for (const touch of [() => tag.rename.call(counter, 'x'), () => counter.addValueTimes.call(tag, 1, 2),
                             () => name.get.call(counter), () => tag.rename.call({}, 'x')]) {
            try { touch(); seen.push('no error'); } catch (e) { seen.push(e.name + ': ' + e.message); }
        }
        return seen;
    })())"));
    // The fourth entry is copied from the outcome itself, so its message is not pinned; the next
    // check requires only a TypeError.
    EXPECT_EQ(outcome.toStringList(), (QStringList{QStringLiteral("TypeError: not a Tag object"),
                                                   QStringLiteral("TypeError: not a Counter object"),
                                                   QStringLiteral("TypeError: not a Tag object"),
                                                   outcome.toStringList().value(3)}));
    EXPECT_TRUE(outcome.toStringList().value(3).startsWith(QStringLiteral("TypeError"))) << qPrintable(outcome.toStringList().value(3));
    // None of the refused calls reached either native object.
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(tag.name, QStringLiteral("tag"));
}

namespace {

// A class with many members: adding them allocates enough for the engine to collect meanwhile,
// which must not cost the class its prototype (the engine holds it only weakly at first).
class Wide : public ExportedObject {
protected:
    const ExportTable& exportTable() const override
    {
        // An immediately invoked lambda builds the table once, appending the 20000 methods in a
        // loop.
        static const ExportTable table = [] {
            ExportTable wide{QStringLiteral("Wide"), {}, {}};
            for (int i = 0; i < 20000; ++i) {
                wide.methods.append(ExportTable::method<Wide>(QStringLiteral("member%1").arg(i),
                                                              [i](Wide&, const QList<ScriptValue>&, VetchScriptContext& context) {
                                                                  return context.number(i);
                                                              }));
            }
            return wide;
        }();
        return table;
    }
};

TEST(ExportedClass, AClassKeepsItsMembersWhateverTheEngineCollectsMeanwhile)
{
    VetchScriptContext context(std::nullopt);
    Wide wide;
    const ScriptValue use = context.evaluate(QStringLiteral("(w) => [typeof w.member0, w.member19999(), [1, 2].map((n) => n * 2).join()]"));
    // Both the first and the last member resolve, so the prototype survived while its members were
    // added, and ordinary script code still runs afterwards.
    EXPECT_EQ(use.call({wide.scriptObject(context)}).toVariant(),
              QVariant(QVariantList{QStringLiteral("function"), qint64(19999), QStringLiteral("2,4")}));
}

} // namespace
