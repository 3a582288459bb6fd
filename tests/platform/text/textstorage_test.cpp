/*
 * Checks how TextStorage groups edits into batches and reports them. It covers nested begin/end
 * pairs, observers that hear each processed edit before the didProcessEditing signal,
 * disconnection through cleanUp, and the list of disjoint edited stretches a batch keeps. A
 * didProcessEditing handler is the only place the tests read editedStretches, because the list is
 * empty again once processing ends. The last test runs seeded random batches and compares the text
 * between the stretches with the text from before the batch.
 */
#include "expectreports.h"
#include "platform/text/textstorage.h"
#include "seededrandom.h"

#include <gtest/gtest.h>
#include <functional>
#include <utility>

namespace {

// Formats one notification as "who mask location+length delta"; for example, note("did", 3,
// TextRange(0, 7), 1) gives "did 3 0+7 1", the form every log entry is compared in.
std::string note(const char* who, int mask, TextRange range, qsizetype delta)
{
    return std::string(who) + " " + std::to_string(mask) + " " + std::to_string(range.location) + "+"
        + std::to_string(range.length) + " " + std::to_string(delta);
}

TEST(TextStorage, NestedBatchesProcessOnceWhenTheOutermostCloses)
{
    // The two replacements below are traced: "hello" becomes "hi" (-3), giving "hi\nworld\n", and
    // then "big " goes in at 3 (+4), giving "hi\nbig world\n", a net change of +1.
    TextStorage storage(QStringLiteral("hello\nworld\n"));
    std::vector<std::string> log;
    QObject::connect(&storage, &TextStorage::didProcessEditing,
                     [&](int m, TextRange r, qsizetype d) { log.push_back(note("did", m, r, d)); });
    storage.beginEditing();
    storage.replaceCharacters(TextRange(0, 5), QStringLiteral("hi"));    // -3
    storage.beginEditing();
    storage.replaceCharacters(TextRange(3, 0), QStringLiteral("big "));  // +4 in the second line
    storage.setAttributes({{TextAttribute::Kern, 1.0}}, TextRange(0, 2));
    // Closing the inner batch only lowers the depth, so nothing is processed yet and the storage
    // still reports that it is editing.
    storage.endEditing();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(storage.isEditing());
    storage.endEditing();
    // Processing happens once, at the outermost end. In final coordinates "hi" is 0+2 and "big "
    // is 3+4, so their union is 0+7. The mask 3 combines the character-edit bit 2 with the
    // attribute bit 1 that these tests use throughout.
    ASSERT_EQ(log.size(), 1u);
    // One edit covering both replacements, in the final coordinates.
    EXPECT_EQ(log[0], note("did", 3, TextRange(0, 7), 1));
    EXPECT_EQ(storage.string(), QStringLiteral("hi\nbig world\n"));
    EXPECT_FALSE(storage.isEditing());

    // An edit outside a batch processes at once; an unbalanced end is refused, not fatal.
    storage.replaceCharacters(TextRange(0, 0), QStringLiteral("x"));
    // With no batch open, the replacement is processed immediately and adds the second log entry.
    EXPECT_EQ(log.size(), 2u);
    // The extra endEditing below is expected to produce a warning whose text matches this pattern,
    // and the depth must stay at zero rather than go negative.
    ExpectWarning unbalanced(QRegularExpression(QStringLiteral("endEditing without beginEditing")));
    storage.endEditing();
    EXPECT_EQ(storage.editingDepth(), 0);
}

// Records the edits it hears of; may drop another observer while it is told of one.
class RecordingObserver : public TextStorageObserver {
public:
    // Neither the name nor the log is owned; both must outlive the observer, which the test
    // arranges by declaring them before it.
    RecordingObserver(const char* name, std::vector<std::string>* log) : name(name), log(log) { }
    void textStorageDidProcessEditing(TextStorage* storage, int mask, TextRange range, qsizetype delta) override
    {
        log->push_back(note(name, mask, range, delta));
        // std::exchange clears drops before the removal, so the other observer is dropped only
        // once, on the first edit heard after drops is set.
        if (drops)
            storage->removeObserver(std::exchange(drops, nullptr));
    }
    void textStorageWillBeDestroyed(TextStorage*) override { log->push_back(std::string(name) + " gone"); }

    const char* name;
    std::vector<std::string>* log;
    // The observer to remove from the storage the next time this one is told of an edit; null
    // means none.
    TextStorageObserver* drops = nullptr;
};

TEST(TextStorage, ObserversHearEachEditBeforeTheSignalAndHearTheStorageGo)
{
    using Log = std::vector<std::string>;
    Log log;
    // The observers are declared outside the storage's scope, so they still exist when the storage
    // is destroyed and can hear it go.
    RecordingObserver first("first", &log), second("second", &log);
    {
        TextStorage storage(QStringLiteral("ab"));
        storage.addObserver(&first);
        storage.addObserver(&second);
        storage.addObserver(&first); // added once only
        QObject::connect(&storage, &TextStorage::didProcessEditing,
                         [&](int m, TextRange r, qsizetype d) { log.push_back(note("signal", m, r, d)); });
        storage.appendString(QStringLiteral("c"));
        // Appending "c" to "ab" is the edit 2+1 with delta +1 and mask 2. Both observers hear it
        // in the order they were added, and the signal comes after them; the duplicate add of
        // first produced no second entry.
        EXPECT_EQ(log, (Log{"first 2 2+1 1", "second 2 2+1 1", "signal 2 2+1 1"}));

        // An observer that an earlier one removes while an edit is told is not told of it.
        log.clear();
        first.drops = &second;
        // Deleting the first character leaves an empty edited range at 0 with delta -1. First
        // removes second while it is being told, so second is skipped for this same edit.
        storage.deleteCharacters(TextRange(0, 1));
        EXPECT_EQ(log, (Log{"first 2 0+0 -1", "signal 2 0+0 -1"}));
        // Clearing here leaves only what the storage's destruction reports at the end of the
        // scope.
        log.clear();
    }
    // Only first hears the storage go, because second was removed during the delete above.
    EXPECT_EQ(log, (Log{"first gone"}));
}

TEST(TextStorage, CleanUpEndsAnObserversNotifications)
{
    TextStorage storage(QStringLiteral("a"));
    QObject observer;
    int seen = 0;
    // Both lambdas use observer as their context object, which lets cleanUp find them both.
    QObject::connect(&storage, &TextStorage::didProcessEditing, &observer, [&] { ++seen; });
    QObject::connect(&storage, &TextStorage::didProcessEditing, &observer, [&] { ++seen; });
    storage.appendString(QStringLiteral("b"));
    EXPECT_EQ(seen, 2);
    // After cleanUp with this object, neither connection fires, so the count stays at 2 through
    // the next append.
    storage.cleanUp(&observer);
    storage.appendString(QStringLiteral("c"));
    EXPECT_EQ(seen, 2);
}

// The stretches a handler of the processed batch sees, as "location+length delta mask; ...".
std::string stretchesOfBatch(TextStorage& storage, const std::function<void()>& batch)
{
    std::string seen;
    // The connection is kept so that it can be removed once this batch ends; otherwise later edits
    // in the same storage would keep appending to a string that has gone out of scope.
    const QMetaObject::Connection c = QObject::connect(&storage, &TextStorage::didProcessEditing, [&] {
        for (const EditedStretch& s : storage.editedStretches()) {
            seen += (seen.empty() ? "" : "; ") + std::to_string(s.range.location) + "+" + std::to_string(s.range.length) + " "
                + std::to_string(s.changeInLength) + " " + std::to_string(s.mask);
        }
    });
    storage.beginEditing();
    batch();
    storage.endEditing();
    QObject::disconnect(c);
    return seen;
}

TEST(TextStorage, ABatchKeepsItsEditsAsDisjointStretchesInTheFinalCoordinates)
{
    // Every case starts from "aaaa\nbbbb\ncccc\ndddd\n" (20 characters). Each expected stretch
    // reads "location+length change mask", where mask 2 is a character edit, 1 an attribute edit
    // and 3 both. The deletion case, for example, inserts x at 5 (5+1, +1) and then deletes 6
    // characters from 3, which covers it, giving 3+0 with -6+1 = -5.
    const struct {
        const char* name;
        std::function<void(TextStorage&)> batch;
        std::string stretches;
    } cases[] = {
        {"apart, in text order",
         [](TextStorage& s) { s.replaceCharacters(TextRange(1, 1), QStringLiteral("XY")); s.replaceCharacters(TextRange(12, 0), QStringLiteral("Z")); },
         "1+2 1 2; 12+1 1 2"},
        {"apart, later one first: it moves with the earlier edit",
         [](TextStorage& s) { s.replaceCharacters(TextRange(12, 0), QStringLiteral("Z")); s.replaceCharacters(TextRange(1, 1), QStringLiteral("XY")); },
         "1+2 1 2; 13+1 1 2"},
        {"touching edits are one",
         [](TextStorage& s) { s.replaceCharacters(TextRange(2, 2), QString()); s.replaceCharacters(TextRange(2, 0), QStringLiteral("QQ")); },
         "2+2 0 2"},
        {"a deletion swallows an earlier stretch",
         [](TextStorage& s) { s.replaceCharacters(TextRange(5, 0), QStringLiteral("x")); s.replaceCharacters(TextRange(3, 6), QString()); },
         "3+0 -5 2"},
        {"an attribute edit stays apart, shifted",
         [](TextStorage& s) { s.setAttributes({{TextAttribute::Kern, 1.0}}, TextRange(6, 2)); s.deleteCharacters(TextRange(0, 1)); },
         "0+0 -1 2; 5+2 0 1"},
        {"a stretch between two others joins both",
         [](TextStorage& s) {
             s.replaceCharacters(TextRange(2, 1), QStringLiteral("a"));
             s.replaceCharacters(TextRange(8, 1), QStringLiteral("b"));
             // The attribute range 3+5 reaches from the end of the first stretch (2+1) to the
             // start of the second (8+1), so all three merge into 2+7 with mask 2|1 = 3.
             s.setAttributes({{TextAttribute::Kern, 1.0}}, TextRange(3, 5));
         },
         "2+7 0 3"},
    };
    for (const auto& c : cases) {
        TextStorage storage(QStringLiteral("aaaa\nbbbb\ncccc\ndddd\n"));
        EXPECT_EQ(stretchesOfBatch(storage, [&] { c.batch(storage); }), c.stretches) << c.name;
        // Outside processing the list is empty again, so stretches must be read from inside the
        // handler, as stretchesOfBatch does.
        EXPECT_TRUE(storage.editedStretches().empty()) << c.name << ": kept after the edit was processed";
    }
}

TEST(TextStorage, RandomBatchesLeaveTheTextOutsideTheirStretchesAsItWas)
{
    // Between the stretches the text is the text before the batch, moved by the stretches
    // before; the stretches span the edited range and add up to its change in length.
    SeededRandom random = SeededRandom::fromEnvironment(11);
    // The trace puts the random source's description into any failure message, so a failing run
    // can be told apart and repeated.
    SCOPED_TRACE(random.describe());
    // The text starts as 200 dots, so any letter in it comes from an edit.
    TextStorage storage(QString(200, u'.'));
    std::vector<EditedStretch> stretches;
    TextRange edited;
    qsizetype delta = 0;
    // Only the last processed batch's stretches, edited range and delta are kept; they are read
    // after each endEditing below.
    QObject::connect(&storage, &TextStorage::didProcessEditing, [&](int, TextRange r, qsizetype d) {
        stretches = storage.editedStretches();
        edited = r;
        delta = d;
    });
    for (int batch = 0; batch < 200; ++batch) {
        const QString before = storage.string();
        storage.beginEditing();
        const int edits = 1 + random.below(6);
        for (int e = 0; e < edits; ++e) {
            const qsizetype n = storage.length();
            const qsizetype at = random.below(n + 1);
            // The length is clamped so that at + len never passes the end of the text; at can be n
            // itself, which gives an empty range at the end.
            const qsizetype len = std::min<qsizetype>(random.below(8), n - at);
            // Attributes are set only on a non-empty range; every other edit replaces the range
            // with 0 to 4 copies of a letter that changes with the batch.
            if (random.chance(0.2) && len > 0)
                storage.setAttributes({{TextAttribute::Kern, double(batch)}}, TextRange(at, len));
            else
                storage.replaceCharacters(TextRange(at, len), QString(random.below(5), QChar(u'a' + batch % 26)));
        }
        storage.endEditing();
        ASSERT_FALSE(stretches.empty()) << "batch " << batch;
        // The stretches must span exactly the reported edited range: the first starts where it
        // starts and the last ends where it ends.
        EXPECT_EQ(stretches.front().range.location, edited.location) << "batch " << batch;
        EXPECT_EQ(stretches.back().range.end(), edited.end()) << "batch " << batch;
        const QString after = storage.string();
        qsizetype shift = 0;
        qsizetype from = 0; // in `after`, where the unchanged text resumes
        // The loop visits each gap before a stretch, plus the tail after the last one when i
        // equals the count. The variable from is where unchanged text resumes in the new text, and
        // shift is the summed change of the stretches passed so far.
        for (size_t i = 0; i <= stretches.size(); ++i) {
            const qsizetype to = i < stretches.size() ? stretches[i].range.location : after.size();
            ASSERT_LE(from, to) << "batch " << batch << ": stretches overlap or are out of order";
            if (i > 0 && i < stretches.size())
                ASSERT_LT(from, to) << "batch " << batch << ": touching stretches not joined";
            // An index in the new text maps back to the old text by subtracting shift. For
            // example, after a stretch 3+2 with change +1, from is 5 and shift is 1, so the gap
            // there is compared with the old text from index 4.
            ASSERT_EQ(QStringView(after).sliced(from, to - from), QStringView(before).sliced(from - shift, to - from))
                << "batch " << batch << " before stretch " << i;
            if (i < stretches.size()) {
                shift += stretches[i].changeInLength;
                from = stretches[i].range.end();
            }
        }
        // After the loop, shift holds the sum of all stretch changes, which must equal the delta
        // the signal reported.
        EXPECT_EQ(shift, delta) << "batch " << batch;
        // Start again now and then, so stretches meet stretches of every size.
        if (storage.length() > 400)
            storage.replaceCharacters(TextRange(0, storage.length()), QString(200, u'.'));
    }
}

} // namespace
