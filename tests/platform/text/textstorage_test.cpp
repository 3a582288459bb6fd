#include "expectreports.h"
#include "platform/text/textstorage.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

std::string note(const char* who, int mask, TextRange range, qsizetype delta)
{
    return std::string(who) + " " + std::to_string(mask) + " " + std::to_string(range.location) + "+"
        + std::to_string(range.length) + " " + std::to_string(delta);
}

TEST(TextStorage, NestedBatchesProcessOnceWhenTheOutermostCloses)
{
    TextStorage storage(QStringLiteral("hello\nworld\n"));
    std::vector<std::string> log;
    QObject::connect(&storage, &TextStorage::didProcessEditing,
                     [&](int m, TextRange r, qsizetype d) { log.push_back(note("did", m, r, d)); });
    storage.beginEditing();
    storage.replaceCharacters(TextRange(0, 5), QStringLiteral("hi"));    // -3
    storage.beginEditing();
    storage.replaceCharacters(TextRange(3, 0), QStringLiteral("big "));  // +4 in the second line
    storage.setAttributes({{TextAttribute::Kern, 1.0}}, TextRange(0, 2));
    storage.endEditing();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(storage.isEditing());
    storage.endEditing();
    ASSERT_EQ(log.size(), 1u);
    // One edit covering both replacements, in the final coordinates.
    EXPECT_EQ(log[0], note("did", 3, TextRange(0, 7), 1));
    EXPECT_EQ(storage.string(), QStringLiteral("hi\nbig world\n"));
    EXPECT_FALSE(storage.isEditing());

    // An edit outside a batch processes at once; an unbalanced end is refused, not fatal.
    storage.replaceCharacters(TextRange(0, 0), QStringLiteral("x"));
    EXPECT_EQ(log.size(), 2u);
    ExpectWarning unbalanced(QRegularExpression(QStringLiteral("endEditing without beginEditing")));
    storage.endEditing();
    EXPECT_EQ(storage.editingDepth(), 0);
}

// Records the edits it hears of; may drop another observer while it is told of one.
class RecordingObserver : public TextStorageObserver {
public:
    RecordingObserver(const char* name, std::vector<std::string>* log) : name(name), log(log) { }
    void textStorageDidProcessEditing(TextStorage* storage, int mask, TextRange range, qsizetype delta) override
    {
        log->push_back(note(name, mask, range, delta));
        if (drops)
            storage->removeObserver(std::exchange(drops, nullptr));
    }
    void textStorageWillBeDestroyed(TextStorage*) override { log->push_back(std::string(name) + " gone"); }

    const char* name;
    std::vector<std::string>* log;
    TextStorageObserver* drops = nullptr;
};

TEST(TextStorage, ObserversHearEachEditBeforeTheSignalAndHearTheStorageGo)
{
    using Log = std::vector<std::string>;
    Log log;
    RecordingObserver first("first", &log), second("second", &log);
    {
        TextStorage storage(QStringLiteral("ab"));
        storage.addObserver(&first);
        storage.addObserver(&second);
        storage.addObserver(&first); // added once only
        QObject::connect(&storage, &TextStorage::didProcessEditing,
                         [&](int m, TextRange r, qsizetype d) { log.push_back(note("signal", m, r, d)); });
        storage.appendString(QStringLiteral("c"));
        EXPECT_EQ(log, (Log{"first 2 2+1 1", "second 2 2+1 1", "signal 2 2+1 1"}));

        // An observer that an earlier one removes while an edit is told is not told of it.
        log.clear();
        first.drops = &second;
        storage.deleteCharacters(TextRange(0, 1));
        EXPECT_EQ(log, (Log{"first 2 0+0 -1", "signal 2 0+0 -1"}));
        log.clear();
    }
    EXPECT_EQ(log, (Log{"first gone"}));
}

TEST(TextStorage, CleanUpEndsAnObserversNotifications)
{
    TextStorage storage(QStringLiteral("a"));
    QObject observer;
    int seen = 0;
    QObject::connect(&storage, &TextStorage::didProcessEditing, &observer, [&] { ++seen; });
    QObject::connect(&storage, &TextStorage::didProcessEditing, &observer, [&] { ++seen; });
    storage.appendString(QStringLiteral("b"));
    EXPECT_EQ(seen, 2);
    storage.cleanUp(&observer);
    storage.appendString(QStringLiteral("c"));
    EXPECT_EQ(seen, 2);
}

} // namespace
