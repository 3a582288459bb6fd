// The layout manager: maps a text storage's characters to glyphs and lines in one text
// container, lazily and per paragraph.
//
// Glyph indices equal character indices. Only paragraphs that are drawn or asked about are laid
// out (by the typesetter); the others keep an estimated height, and a long stretch never asked
// about is one gap entry of the paragraph map. A storage edit invalidates only the paragraphs
// it touches. Nothing is laid out while the storage has a batch open or an edit pending:
// queries then answer from what is known and estimated.
#pragma once

#include "platform/text/layoutcache.h"
#include "platform/text/paragraphmap.h"
#include "platform/text/temporaryattributes.h"
#include "platform/text/textattributes.h"
#include "platform/text/textrange.h"
#include "platform/text/textstorageobserver.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class TextContainer;
class TextDisplay;
class TextStorage;
class TextView;
class Typesetter;
struct EditedStretch;

class LayoutManager : public QObject, private TextStorageObserver {
    Q_OBJECT
public:
    explicit LayoutManager(QObject* parent = nullptr);
    ~LayoutManager() override;

    // --- the text system
    TextStorage* textStorage() const;
    void setTextStorage(TextStorage* storage);
    void addTextContainer(TextContainer* container);
    void removeTextContainer(TextContainer* container);
    QList<TextContainer*> textContainers() const;
    TextContainer* firstTextContainer() const;
    Typesetter* typesetter() const { return m_typesetter.get(); }
    void setTypesetter(std::unique_ptr<Typesetter> typesetter);
    bool backgroundLayoutEnabled() const { return false; }
    void setBackgroundLayoutEnabled(bool) { } // layout only ever runs on request
    bool allowsNonContiguousLayout() const { return true; }
    void setAllowsNonContiguousLayout(bool) { }
    TextView* textViewForBeginningOfSelection() const;
    // What the view showing the first container draws with (selection, colours, typing
    // attributes); null when no view shows it.
    TextDisplay* display() const;

    // The font of text without a font attribute, and of estimates.
    QFont defaultFont() const { return m_defaultFont; }
    void setDefaultFont(const QFont& font);
    // Attributes for an empty text's line (the view's typing attributes when a view shows it).
    TextAttributes typingAttributes() const;
    // Attributes drawn over links (a colour and an underline by default).
    TextAttributes linkTextAttributes() const { return m_linkAttributes; }
    void setLinkTextAttributes(const TextAttributes& attributes);

    // --- temporary attributes: drawn over the text, not part of it (spelling marks, cursors)
    TemporaryAttributes& temporaryAttributes() { return m_temporaryAttributes; }
    const TemporaryAttributes& temporaryAttributes() const { return m_temporaryAttributes; }
    void addTemporaryAttribute(const QString& name, const QVariant& value, TextRange range);
    void removeTemporaryAttribute(const QString& name, TextRange range);
    QVariant temporaryAttributeAtCharacterIndex(const QString& name, qsizetype index,
                                                TextRange* effectiveRange = nullptr) const
    {
        return m_temporaryAttributes.value(name, index, effectiveRange);
    }

    // --- glyphs
    qsizetype numberOfGlyphs() const;
    qsizetype glyphIndexForCharacterAtIndex(qsizetype index) const;
    TextRange glyphRangeForCharacterRange(TextRange range, TextRange* actualCharacterRange = nullptr) const;
    TextRange characterRangeForGlyphRange(TextRange range, TextRange* actualGlyphRange = nullptr) const;

    // --- layout queries (container coordinates)
    void ensureLayoutForCharacterRange(TextRange range);
    void ensureLayoutForGlyphRange(TextRange range) { ensureLayoutForCharacterRange(range); }
    void ensureLayoutForBoundingRect(const QRectF& rect, TextContainer* container = nullptr);
    QRectF lineFragmentRectForGlyphAtIndex(qsizetype glyph, TextRange* effectiveGlyphRange = nullptr);
    QRectF lineFragmentUsedRectForGlyphAtIndex(qsizetype glyph, TextRange* effectiveGlyphRange = nullptr);
    // A glyph's position relative to its line fragment's origin: x along the line, y its baseline.
    QPointF locationForGlyphAtIndex(qsizetype glyph);
    // The union of the line-high rectangles of the range; for an empty range, the caret's
    // rectangle (width 0) at that glyph, also at the end of the text.
    QRectF boundingRectForGlyphRange(TextRange glyphRange, TextContainer* container = nullptr);
    // One rectangle per line of `glyphRange`; lines that `selectedRange` continues past run to
    // their fragment's end.
    void enumerateEnclosingRects(TextRange glyphRange, TextRange selectedRange, TextContainer* container,
                                 const std::function<void(const QRectF&, bool& stop)>& block);
    QRectF extraLineFragmentRect();
    QRectF extraLineFragmentUsedRect();
    TextContainer* extraLineFragmentTextContainer();
    TextRange glyphRangeForBoundingRect(const QRectF& rect, TextContainer* container = nullptr);
    // The glyph under `point` (the nearest on its line) and how far across it the point lies.
    qsizetype glyphIndexForPoint(QPointF point, TextContainer* container = nullptr, qreal* fraction = nullptr);
    qsizetype characterIndexForPoint(QPointF point, TextContainer* container = nullptr, qreal* fraction = nullptr);
    // The caret position nearest to `point`.
    qsizetype insertionIndexForPoint(QPointF point, TextContainer* container = nullptr);
    // The laid-out size of the whole text: measured heights plus estimates.
    QRectF usedRectForTextContainer(TextContainer* container = nullptr);

    // --- invalidation
    void invalidateGlyphsForCharacterRange(TextRange range, qsizetype changeInLength,
                                           TextRange* actualCharacterRange = nullptr);
    void invalidateLayoutForCharacterRange(TextRange range, TextRange* actualCharacterRange = nullptr);
    void invalidateDisplayForGlyphRange(TextRange range);
    void invalidateDisplayForCharacterRange(TextRange range) { invalidateDisplayForGlyphRange(range); }
    void invalidateAll();
    // The storage processed an edit: `range` is the edited range after the edit. Only its
    // stretches (TextStorage::stretchesOf) are redone.
    virtual void textStorageEdited(int editedMask, TextRange range, qsizetype changeInLength);
    void textContainerChangedGeometry(TextContainer* container);

    // --- drawing (painter in view coordinates; origin = the container's origin there)
    virtual void drawBackground(QPainter* painter, TextRange glyphRange, QPointF origin);
    virtual void drawGlyphs(QPainter* painter, TextRange glyphRange, QPointF origin);
    // An image of the range as drawn, as wide as the range's right edge; `rect` receives
    // (0, top, width, height) in container coordinates.
    QImage image(TextRange glyphRange, TextContainer* container, QRectF* rect);

    // --- statistics, for tests and benchmarks
    int paragraphLayoutCount() const { return m_layoutCount; }
    void resetParagraphLayoutCount() { m_layoutCount = 0; }
    int cachedParagraphCount() const { return m_cache.size(); }
    int paragraphEntryCount() const { return m_map.entryCount(); }
    // The characters the paragraph map accounts for: the text's length whenever no edit is pending.
    qsizetype mappedLength() const { return m_map.length(); }
    void setLayoutCacheCapacity(int paragraphs) { m_cache.setCapacity(paragraphs); }

signals:
    // Parts of the container to redraw (a null rectangle: all of it).
    void displayInvalidated(const QRectF& containerRect);
    // Heights changed: the document's used size may differ.
    void layoutChanged();

protected:
    // The laid-out paragraph holding `index` with its start and top; null when layout cannot
    // run (no storage or container, or an edit in progress).
    struct Located {
        ParagraphLayout* layout = nullptr;
        qsizetype start = 0;
        qreal top = 0;
    };
    Located paragraphAt(qsizetype index);
    Located paragraphAtY(qreal y);
    Located paragraphAtPoint(QPointF point, int* line);
    // Each laid-out paragraph that intersects `range`, in order.
    void forEachParagraph(TextRange range, const std::function<void(const Located&, bool& stop)>& fn);
    bool canLayout() const;

private:
    friend class TextPainter;
    void textStorageDidProcessEditing(TextStorage* storage, int editedMask, TextRange range,
                                      qsizetype changeInLength) override;
    void textStorageWillBeDestroyed(TextStorage* storage) override;
    ParagraphMap::Cursor materialize(ParagraphMap::Cursor c, qsizetype index);
    ParagraphMap::Cursor materializeAtY(qreal y);
    ParagraphLayout* layoutAt(const ParagraphMap::Cursor& c);
    void rebuildMap();
    // Redoes the stretches of one processed edit, in text order.
    void applyEdit(const std::vector<EditedStretch>& stretches, qsizetype changeInLength);
    // Splits again the paragraphs of `span` (whole paragraphs, after the edit), which the edit
    // changed by `changeInLength`; the map before the span is in the coordinates after the edit.
    void applyParagraphEdit(TextRange span, qsizetype changeInLength);
    // Drops the layout of the paragraphs covering `range`; answers their range.
    TextRange invalidateLayout(TextRange range);
    std::vector<ParagraphMap::Entry> scanParagraphs(TextRange range);
    std::vector<ParagraphMap::Entry> gapOrParagraphs(TextRange range, qreal height);
    ParagraphMap::Entry newParagraphEntry(qsizetype length);
    qreal estimatedLineHeight() const;
    // The default font's line spacing and average character width, which every estimate of a
    // paragraph's height reads: measured once per font, not per paragraph (an edit of every
    // line of a large text estimates each line again).
    struct FontEstimates {
        qreal lineSpacing = 0;
        qreal averageCharWidth = 0;
    };
    const FontEstimates& fontEstimates() const;
    qreal gapHeight(qsizetype length) const;
    bool hasExtraLineFragment() const;
    LineFragment extraLineFragment();

    QPointer<TextStorage> m_storage;
    QList<TextContainer*> m_containers;
    std::unique_ptr<Typesetter> m_typesetter;
    QFont m_defaultFont;
    mutable std::optional<FontEstimates> m_fontEstimates; // of m_defaultFont, once measured
    TextAttributes m_linkAttributes;
    TemporaryAttributes m_temporaryAttributes;
    ParagraphMap m_map;
    LayoutCache m_cache;
    quint64 m_nextId = 1;
    qreal m_charsPerParagraph = 40;
    int m_layoutCount = 0;
    bool m_inLayout = false;
};
