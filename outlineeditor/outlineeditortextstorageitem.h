// The style record of one displayed item, as the script editor answers it: the item's id and
// type, its indentation level, the key path of its line style, and runs of inline styles and
// links over its line. Records are values; the text storage caches them by id and hands out
// copies, which keep their values after the cache entry is gone.
//
// A record holds its editor weakly. Once the editor is gone its paragraph gets only the
// "StorageItemID" marker, its geometry uses a handle width of 17 and its handle is not drawn.
#pragma once

#include "platform/text/textrange.h"
#include "platform/text/textstorage.h"
#include "vetch/outline/item.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class LayoutManager;
class OutlineEditor;
class QPainter;

// The item and handle rectangles, in the coordinates of the layout manager's first container.
struct ItemGeometry {
    QRectF itemRect;
    QRectF handleRect;
};

class OutlineEditorTextStorageItem {
public:
    static constexpr int DefaultHandleWidth = 17;

    // One inline run; runs follow each other from the line's first character.
    struct RunStyle {
        QString styleKeyPath;
        std::optional<QString> link; // none for "" or anything that is not text
        qsizetype length = 0;        // UTF-16 code units, never negative
    };

    QString id;
    QString type; // "task" gets the bullet
    double indentLevel = 0;
    QString styleKeyPath;
    QList<RunStyle> runStyles;
    std::weak_ptr<OutlineEditor> outlineEditor;

    // Writes the record onto its paragraph in the backing store: the "StorageItemID" marker,
    // then the line style, the run styles and links, and the task bullet. Attributes are added,
    // never set; runs are cut at the paragraph's end.
    void addAttributes(TextStorage& backingStorage, TextRange paragraphRange) const;

    // Item queries, asked of the script editor each time; empty answers without an editor.
    std::optional<ItemType> item() const;
    QString trailingGapType() const; // "collapsed", "filtered" or ""
    TextRange displayedBodyCharacterRange() const;
    TextRange displayedBranchCharacterRange() const;

    ItemGeometry geometry(TextRange characterRange, LayoutManager* layoutManager) const;
    // Draws the handle oval with `painter`; `origin` is where the layout manager draws its
    // container. Nothing without a painter, an editor, a style sheet or a "handle-size".
    void drawHandle(QPainter* painter, TextRange characterRange, LayoutManager* layoutManager, QPointF origin) const;

private:
    TextRange displayedRange(const QString& method) const;
};

using RunStyle = OutlineEditorTextStorageItem::RunStyle;
