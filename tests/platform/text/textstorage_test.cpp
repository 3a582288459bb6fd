#include "expectreports.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textstorage.h"

#include <gtest/gtest.h>

namespace {

// Records the order in which the layout manager and observers hear of processed edits.
class RecordingLayoutManager : public LayoutManager {
public:
    std::vector<std::string>* log = nullptr;
    void textStorageEdited(int mask, TextRange range, qsizetype delta) override
    {
        log->push_back("layout " + std::to_string(mask) + " " + std::to_string(range.location) + "+"
                       + std::to_string(range.length) + " " + std::to_string(delta));
        LayoutManager::textStorageEdited(mask, range, delta);
    }
};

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

TEST(TextStorage, LayoutFirstThenObserversAndReentrantEditsKeepTheirOrder)
{
    TextStorage storage(QStringLiteral("one\ntwo\n"));
    RecordingLayoutManager lm;
    std::vector<std::string> log;
    lm.log = &log;
    TextContainer container(QSizeF(400, 1000));
    lm.addTextContainer(&container);
    lm.setTextStorage(&storage);
    // The first observer resets the edited paragraphs' attributes in a batch of its own, as a
    // lazily styled storage does; both observers must see the character edit before it.
    QObject::connect(&storage, &TextStorage::didProcessEditing, [&](int m, TextRange r, qsizetype d) {
        log.push_back(note("first", m, r, d));
        if (m & TextStorage::EditedCharacters) {
            storage.beginEditing();
            storage.setAttributes({}, storage.paragraphRange(r));
            storage.endEditing();
            // The layout manager has not heard of the reset yet: no layout may run now.
            EXPECT_TRUE(storage.isEditing());
            EXPECT_EQ(lm.paragraphLayoutCount(), 0);
            lm.ensureLayoutForCharacterRange(TextRange(0, storage.length()));
            EXPECT_EQ(lm.paragraphLayoutCount(), 0);
        }
    });
    QObject::connect(&storage, &TextStorage::didProcessEditing,
                     [&](int m, TextRange r, qsizetype d) { log.push_back(note("second", m, r, d)); });
    storage.replaceCharacters(TextRange(5, 0), QStringLiteral("X"));
    const std::vector<std::string> expected = {
        "layout 2 5+1 1", "first 2 5+1 1", "second 2 5+1 1",
        "layout 1 4+5 0", "first 1 4+5 0", "second 1 4+5 0",
    };
    EXPECT_EQ(log, expected);
    lm.ensureLayoutForCharacterRange(TextRange(0, storage.length()));
    EXPECT_EQ(lm.paragraphLayoutCount(), 2);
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
