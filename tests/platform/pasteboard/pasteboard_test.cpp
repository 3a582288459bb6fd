/*
 * Tests the pasteboard layer over QMimeData. Items hold several named types, some made lazily by a
 * provider. Named types map to MIME types and back, and file names and URLs travel as URI lists.
 * The layer also maps drag operations to and from Qt drop actions and reads and writes the general
 * pasteboard. A Pasteboard made with forMimeData reads the data that an item's mimeData exposes.
 */
#include "platform/pasteboard/dragginginfo.h"
#include "platform/pasteboard/dragoperation.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/pasteboard/pasteboarditem.h"
#include "platform/pasteboard/pasteboardtypes.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A type with no standard counterpart maps to a MIME type made by prefixing "application/x-", as
// the mapping test below shows.
const QString ItemReference = QStringLiteral("org.quillet.ItemReferencePboardType");

// The string is set at once, but the provider only promises its two types. made counts the
// provider's runs.
TEST(Pasteboard, ItemsHoldSeveralTypesAndMakeLazyDataOnceOnRequest)
{
    PasteboardItem item;
    item.setString(QStringLiteral("ref:42"), ItemReference);
    int made = 0;
    item.setDataProvider([&](const QString& type) {
        ++made;
        return (type == PasteboardTypes::UTF8PlainText ? QStringLiteral("- task @done") : QStringLiteral("plain")).toUtf8();
    }, {PasteboardTypes::UTF8PlainText, PasteboardTypes::PlainText});
    EXPECT_EQ(item.types(), (QStringList{ItemReference, PasteboardTypes::UTF8PlainText, PasteboardTypes::PlainText}));
    EXPECT_EQ(made, 0);

    // Readers see every type, and the promised data is made only when asked, once.
    const Pasteboard pb = Pasteboard::forMimeData(item.mimeData());
    EXPECT_EQ(pb.availableTypeFromArray({QStringLiteral("nope"), ItemReference}), ItemReference);
    EXPECT_TRUE(pb.types().contains(PasteboardTypes::UTF8PlainText));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(pb.stringForType(ItemReference), QStringLiteral("ref:42"));
    // The second read of the same type does not run the provider again, so made stays 1. Reading
    // text/plain straight from the mime data runs it once more, for that type.
    EXPECT_EQ(pb.stringForType(PasteboardTypes::UTF8PlainText), QStringLiteral("- task @done"));
    EXPECT_EQ(pb.stringForType(PasteboardTypes::UTF8PlainText), QStringLiteral("- task @done"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(item.mimeData()->data(QStringLiteral("text/plain")), QByteArray("plain"));
    EXPECT_EQ(made, 2);
}

TEST(Pasteboard, TypesMapToMimeTypesAndBack)
{
    struct Case {
        QString type;
        QString mime;
    };
    // PlainText and String share text/plain, and Filenames and URL share text/uri-list. So
    // typesForMimeType answers a list, and the test checks only that the list contains the type.
    const Case cases[] = {
        {PasteboardTypes::UTF8PlainText, QStringLiteral("text/plain;charset=utf-8")},
        {PasteboardTypes::PlainText, QStringLiteral("text/plain")},
        {PasteboardTypes::String, QStringLiteral("text/plain")},
        {PasteboardTypes::Filenames, QStringLiteral("text/uri-list")},
        {PasteboardTypes::URL, QStringLiteral("text/uri-list")},
        {ItemReference, QStringLiteral("application/x-org.quillet.ItemReferencePboardType")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PasteboardTypes::mimeTypeForType(c.type), c.mime);
        EXPECT_TRUE(PasteboardTypes::typesForMimeType(c.mime).contains(c.type)) << c.type.toStdString();
    }
}

TEST(Pasteboard, FileNamesAndUrlsTravelAsUriLists)
{
    PasteboardItem files;
    // Two local paths become two URLs and read back as the same paths, with the space kept.
    files.setPropertyList(QStringList{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c.quillet")}, PasteboardTypes::Filenames);
    EXPECT_EQ(files.mimeData()->urls().size(), 2);
    const Pasteboard pb = Pasteboard::forMimeData(files.mimeData());
    EXPECT_EQ(pb.propertyListForType(PasteboardTypes::Filenames).toStringList(),
              (QStringList{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c.quillet")}));

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.invalid/x"))});
    const Pasteboard wp = Pasteboard::forMimeData(&web);
    // A URL that is not a local file gives an invalid QVariant for Filenames. The same URL is
    // still readable as a URL string.
    EXPECT_FALSE(wp.propertyListForType(PasteboardTypes::Filenames).isValid()); // no local files
    EXPECT_EQ(wp.stringForType(PasteboardTypes::URL), QStringLiteral("https://example.invalid/x"));
    // Plain text from other programs answers both text types.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_EQ(Pasteboard::forMimeData(&text).stringForType(PasteboardTypes::UTF8PlainText), QStringLiteral("hello"));
}

TEST(Pasteboard, DragOperationsMapOntoDropActions)
{
    using namespace DragOperation;
    EXPECT_EQ(None, 0u);
    EXPECT_EQ(Copy, 1u);
    EXPECT_EQ(Generic, 4u);
    EXPECT_EQ(Move, 16u);
    EXPECT_EQ(Delete, 32u);
    // Qt has no delete action, so Delete maps to MoveAction, and so does Generic. None gives no
    // actions at all.
    EXPECT_EQ(toDropActions(Copy | Move | Delete), Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(toDropActions(Copy | Delete), Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(toDropActions(None), Qt::DropActions());
    EXPECT_EQ(toDropAction(Generic), Qt::MoveAction);
    EXPECT_EQ(toDropAction(None), Qt::IgnoreAction);
    // The action chosen for a drop is one the source allows: an insertion from a source that
    // allows copy only is a copy, a move it does not allow is refused.
    EXPECT_EQ(toAllowedDropAction(Generic, Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(toAllowedDropAction(Generic, Qt::CopyAction | Qt::MoveAction), Qt::MoveAction);
    EXPECT_EQ(toAllowedDropAction(Move, Qt::CopyAction), Qt::IgnoreAction);
    EXPECT_EQ(toAllowedDropAction(Copy, Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_EQ(fromDropActions(Qt::CopyAction), Copy);
    // A move outside the program of a drag that allowed copy and delete was a delete.
    EXPECT_EQ(fromDropAction(Qt::MoveAction, Copy | Delete, true), Delete);
    EXPECT_EQ(fromDropAction(Qt::MoveAction, Copy | Move | Delete, false), Move);
    EXPECT_EQ(fromDropAction(Qt::MoveAction, Generic, false), Generic);
    EXPECT_EQ(fromDropAction(Qt::IgnoreAction, Every, false), None);

    QMimeData data;
    data.setText(QStringLiteral("x"));
    const DraggingInfo info(&data, Qt::CopyAction | Qt::MoveAction, QPointF(3, 4), nullptr);
    // A Qt mask of copy and move reads back as Copy, Move and Generic. With a null source the drag
    // counts as coming from outside this application.
    EXPECT_EQ(info.draggingSourceOperationMask(), Copy | Move | Generic);
    EXPECT_FALSE(info.isFromThisApplication());
    EXPECT_EQ(info.draggingPasteboard().stringForType(PasteboardTypes::PlainText), QStringLiteral("x"));
}

TEST(Pasteboard, WritingToTheGeneralPasteboard)
{
    // The general pasteboard is cleared first, so the read below can only see this item.
    Pasteboard general = Pasteboard::general();
    general.clearContents();
    PasteboardItem item;
    item.setString(QStringLiteral("copied"), PasteboardTypes::UTF8PlainText);
    item.setString(QStringLiteral("copied"), PasteboardTypes::PlainText);
    ASSERT_TRUE(general.writeItem(item));
    // Writing the item leaves it with no types.
    EXPECT_TRUE(item.types().isEmpty());
    EXPECT_EQ(general.stringForType(PasteboardTypes::PlainText), QStringLiteral("copied"));
}

} // namespace
