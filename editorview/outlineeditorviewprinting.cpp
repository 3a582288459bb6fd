// OutlineEditorView printing: the print hook that applies the print dialog's choices, the view
// sized to the page, pages cut at line boundaries, and the drawing of one page.
#include "editorview/outlineeditorview.h"

#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlineeditor.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textstorage.h"
#include "style/stylesheet.h"

#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>

#include <cmath>

void OutlineEditorView::beginDocument()
{
    auto* controller = dynamic_cast<OutlineEditorViewController*>(delegate());
    platform::PrintOperation* operation = platform::PrintOperation::currentOperation();
    if (controller && operation) {
        const QVariantMap& dictionary = operation->printInfo().dictionary();
        const QVariant url = dictionary.value(PrintStyleSheetURLKey);
        // Without a chosen sheet the view keeps the one it was given (the window's): printing
        // unstyled would show none of what the user sees.
        if (url.typeId() == QMetaType::QUrl && url.toUrl().isLocalFile() && controller->outlineEditor())
            controller->setStyleSheet(StyleSheet::create(url.toUrl(), controller->outlineEditor()->scriptContext()));
        const QVariant background = dictionary.value(PrintBackgroundColorKey);
        if (background.typeId() == QMetaType::Bool && !background.toBool())
            setBackgroundColor(Qt::transparent);
    }
    if (textStorage() && layoutManager())
        layoutManager()->ensureLayoutForCharacterRange(TextRange(0, textStorage()->length()));
}

void OutlineEditorView::setPrintPageSize(QSizeF pageSize)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QSize old = size();
    const QSize size(std::max(1, int(std::floor(pageSize.width()))), std::max(1, int(std::floor(pageSize.height()))));
    resize(size);
    // A hidden view hears of its new size only when shown: the printed view never is.
    if (!isVisible()) {
        QResizeEvent event(size, old);
        QCoreApplication::sendEvent(this, &event);
    }
}

QList<QRectF> OutlineEditorView::pageRects(QSizeF pageSize)
{
    const qreal width = pageSize.width();
    const qreal height = pageSize.height();
    LayoutManager* layout = layoutManager();
    QList<QRectF> pages;
    if (!layout || !textContainer() || height <= 0)
        return {QRectF(0, 0, width, std::max<qreal>(height, 0))};
    const qsizetype glyphs = layout->numberOfGlyphs();
    layout->ensureLayoutForCharacterRange(TextRange(0, glyphs));
    const qreal originY = textContainerOrigin().y();
    qreal top = 0;
    qreal bottom = 0;
    bool pageHasLine = false;
    for (qsizetype glyph = 0; glyph < glyphs;) {
        TextRange lineRange;
        const QRectF line = layout->lineFragmentRectForGlyphAtIndex(glyph, &lineRange).translated(0, originY);
        glyph = std::max(glyph + 1, lineRange.location + lineRange.length);
        if (pageHasLine && line.bottom() > top + height) {
            pages.append(QRectF(0, top, width, bottom - top));
            top = line.top();
            pageHasLine = false;
        }
        // Only a line taller than a page is cut, into page-high pieces.
        while (line.bottom() > top + height) {
            pages.append(QRectF(0, top, width, height));
            top += height;
        }
        bottom = line.bottom();
        pageHasLine = true;
    }
    if (pageHasLine || pages.isEmpty())
        pages.append(QRectF(0, top, width, pageHasLine ? bottom - top : 0));
    return pages;
}

void OutlineEditorView::drawPageRect(QPainter* painter, const QRectF& rect)
{
    if (backgroundColor().alpha() > 0)
        painter->fillRect(rect, backgroundColor());
    // Lines that only touch the page's edges belong to the neighbouring pages: drawn here
    // outside the clip, their text would still be in the printed file.
    const QRectF inner = rect.height() > 1 ? rect.adjusted(0, 0.5, 0, -0.5) : rect;
    TextView::drawRect(painter, inner);
}

qreal OutlineEditorView::printingResolution() const
{
    return logicalDpiY();
}
