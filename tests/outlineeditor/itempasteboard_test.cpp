// Items on the pasteboard over the real editor script: what a pasteboard's contents read as, in
// the reading order, and the lazily made plain text of a dragged item.
#include "editortest.h"

#include "outlineeditor/itempasteboardutilities.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/pasteboard/pasteboarditem.h"
#include "platform/pasteboard/pasteboardtypes.h"

#include <QTest>
#include <QMimeData>
#include <QUrl>
#include <functional>

namespace {

namespace Utilities = ItemPasteboardUtilities;

class ItemPasteboardTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        open(QStringLiteral("Inbox:\n\t- Buy milk @today\n\t\tNote\nWork:\n"));
    }

    // The item whose body is `body`.
    ItemType item(const QString& body) const
    {
        std::optional<ItemType> found;
        const std::function<void(const ItemType&)> visit = [&](const ItemType& parent) {
            for (const ItemType& child : parent.children()) {
                if (child.body() == body)
                    found = child;
                visit(child);
            }
        };
        visit(outline->root());
        EXPECT_TRUE(found) << body.toStdString();
        return *found;
    }

    // Each top item read, its descendants indented below it, one a line.
    static QString describe(const std::optional<QList<ItemType>>& items)
    {
        if (!items)
            return QStringLiteral("(nothing)");
        QStringList lines;
        const std::function<void(const ItemType&, int)> add = [&](const ItemType& item, int depth) {
            lines.append(QString(depth, u'\t') + item.plainText());
            for (const ItemType& child : item.children())
                add(child, depth + 1);
        };
        for (const ItemType& item : *items)
            add(item, 0);
        return lines.join(u'\n');
    }
};

TEST_F(ItemPasteboardTest, PasteboardContentsReadInTheReadingOrder)
{
    const QString reference = editor->serializeItems({item(QStringLiteral("Buy milk"))},
                                                     {{QStringLiteral("type"), Utilities::itemReferenceType()}});
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        QString items;
    };
    const QList<Case> cases = {
        {"references of this app win over text",
         [&](QMimeData& d) {
             d.setData(PasteboardTypes::mimeTypeForType(Utilities::itemReferenceType()), reference.toUtf8());
             d.setText(QStringLiteral("ignored"));
         },
         QStringLiteral("Buy milk @today\n\tNote")},
        {"references that name nothing fall to the text",
         [](QMimeData& d) {
             d.setData(PasteboardTypes::mimeTypeForType(Utilities::itemReferenceType()), "{\"outline\":\"gone\",\"items\":[]}");
             d.setText(QStringLiteral("fallback"));
         },
         QStringLiteral("fallback")},
        {"plain text keeps its tabs as structure",
         [](QMimeData& d) { d.setText(QStringLiteral("Trip:\n\t- pack\n\t\tsocks\n- call")); },
         QStringLiteral("Trip\n\tpack\n\t\tsocks\ncall")},
        {"file names come before the text, one item a path",
         [](QMimeData& d) {
             d.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/c"))});
             d.setText(QStringLiteral("/tmp/a b.txt\n/tmp/c"));
         },
         QStringLiteral("file:///tmp/a%20b.txt\nfile:///tmp/c")},
        {"a web URL is a URL, not file names",
         [](QMimeData& d) { d.setUrls({QUrl(QStringLiteral("https://example.invalid/x"))}); },
         QStringLiteral("https://example.invalid/x")},
        {"nothing readable",
         [](QMimeData& d) { d.setData(QStringLiteral("image/png"), "png"); },
         QStringLiteral("(nothing)")},
    };
    for (const Case& c : cases) {
        QMimeData data;
        c.fill(data);
        EXPECT_EQ(describe(Utilities::readFirstItems(Pasteboard::forMimeData(&data), *editor)), c.items) << c.name;
    }
}

TEST_F(ItemPasteboardTest, ReadingATypeAnswersNothingWithoutItsDataAndAnEmptyListForTextWithoutItems)
{
    QMimeData data;
    data.setData(PasteboardTypes::mimeTypeForType(PasteboardTypes::PlainText), QByteArray());
    const Pasteboard pasteboard = Pasteboard::forMimeData(&data);
    EXPECT_FALSE(Utilities::readItems(pasteboard, Utilities::itemReferenceType(), *editor));
    EXPECT_FALSE(Utilities::readItems(pasteboard, PasteboardTypes::Filenames, *editor));
    const std::optional<QList<ItemType>> empty = Utilities::readItems(pasteboard, PasteboardTypes::PlainText, *editor);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

// A dragged item's plain text is made on request, for whatever its references name then, and
// only while the editor that wrote it lives; the pasteboard item holds neither the editor nor
// the item, so a closed document's outline can go while its item is still on the clipboard.
TEST_F(ItemPasteboardTest, ADraggedItemsPlainTextIsMadeOnRequestWhileItsEditorLives)
{
    PasteboardItem* written = editor->pasteboardItem(item(QStringLiteral("Buy milk")));
    EXPECT_EQ(written->types(), (QStringList{Utilities::itemReferenceType(), PasteboardTypes::UTF8PlainText,
                                             PasteboardTypes::PlainText}));
    std::unique_ptr<LazyMimeData> data(written->releaseMimeData());
    EXPECT_EQ(data->providedCount(), 0);
    item(QStringLiteral("Note")).setBody(QStringLiteral("Note changed"));
    const Pasteboard pasteboard = Pasteboard::forMimeData(data.get());
    EXPECT_EQ(pasteboard.stringForType(PasteboardTypes::UTF8PlainText).trimmed(),
              QStringLiteral("- Buy milk @today\n\tNote changed"));
    EXPECT_EQ(data->providedCount(), 1);

    eval(QStringLiteral("(outline) => { globalThis.weakOutline = new WeakRef(outline); }")).call({outline->jsOutline()});
    editor.reset();
    outline.reset();
    EXPECT_TRUE(pasteboard.stringForType(PasteboardTypes::PlainText).isEmpty());
    // The engine's compiler threads may hold objects until they finish (seconds on a loaded
    // machine): collections are repeated until then, as a leak holds the outline through all.
    const auto collected = [&] { return eval(QStringLiteral("globalThis.weakOutline.deref() === undefined")).toBool(); };
    const bool gone = QTest::qWaitFor([&] {
        context->collectGarbage();
        return collected();
    }, 5000);
    EXPECT_TRUE(gone);
}

} // namespace
