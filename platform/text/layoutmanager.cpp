/*
 * Lays out a text storage's characters lazily, one paragraph at a time, for the first text
 * container. The paragraph map holds one entry per paragraph, or one gap entry for a long stretch
 * nobody has asked about, each with a measured or estimated height. Queries find an entry by
 * character index or by y; a gap is first split by materialize, and then layoutAt runs the
 * typesetter and caches the result under the entry's id. Both m_map and m_cache are cleared
 * together whenever the storage or the default font changes. The m_inLayout flag keeps typesetter
 * hooks from starting a nested layout.
 */
#include "platform/text/layoutmanager.h"

#include "platform/text/drawing.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textdisplay.h"
#include "platform/text/textpainter.h"
#include "platform/text/textstorage.h"
#include "platform/text/typesetter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
// Texts up to this length are split into paragraphs at once; longer ones start as one gap.
constexpr qsizetype ScanLimit = 1 << 16;
// Samples of this many characters at the start, middle and end estimate the mean paragraph
// length of a long text.
constexpr qsizetype SampleLength = 1 << 12;
// Gaps up to this length are split into all their paragraphs at once.
constexpr qsizetype SplitWhole = 1 << 13;
} // namespace

// Every manager starts with a default typesetter, and setTypesetter keeps that pointer non-null,
// so calls through m_typesetter need no null check.
LayoutManager::LayoutManager(QObject* parent)
    : QObject(parent), m_typesetter(std::make_unique<Typesetter>())
{
    m_linkAttributes.insert(TextAttribute::ForegroundColor, QColor(Qt::blue));
    m_linkAttributes.insert(TextAttribute::Underline, int(UnderlineStyle::Single));
}

// Unregisters from the storage and clears each container's back pointer, so neither calls into
// this manager after it is gone.
LayoutManager::~LayoutManager()
{
    if (m_storage)
        m_storage->removeObserver(this);
    for (TextContainer* c : std::as_const(m_containers))
        c->setLayoutManager(nullptr);
}

TextStorage* LayoutManager::textStorage() const
{
    return m_storage;
}

// The old storage stops notifying before the new one starts. The map is rebuilt even when the
// storage is null, which leaves it empty and emits both signals.
void LayoutManager::setTextStorage(TextStorage* storage)
{
    if (storage == m_storage)
        return;
    TextStorage* old = m_storage;
    m_storage = storage;
    if (old)
        old->removeObserver(this);
    if (storage)
        storage->addObserver(this);
    rebuildMap();
}

// Notifications from any storage other than the current one are ignored.
void LayoutManager::textStorageDidProcessEditing(TextStorage* storage, int editedMask, TextRange range,
                                                 qsizetype changeInLength)
{
    if (storage == m_storage)
        textStorageEdited(editedMask, range, changeInLength);
}

// Dropping the storage through setTextStorage also unregisters this manager and rebuilds an empty
// map.
void LayoutManager::textStorageWillBeDestroyed(TextStorage* storage)
{
    if (storage == m_storage)
        setTextStorage(nullptr);
}

// Null and duplicate containers are ignored. A new container can change the width that every
// estimate and layout depends on, so everything is invalidated.
void LayoutManager::addTextContainer(TextContainer* container)
{
    if (!container || m_containers.contains(container))
        return;
    m_containers.append(container);
    container->setLayoutManager(this);
    invalidateAll();
}

// Only a container that was actually in the list is detached and triggers invalidation.
void LayoutManager::removeTextContainer(TextContainer* container)
{
    if (m_containers.removeAll(container) > 0) {
        container->setLayoutManager(nullptr);
        invalidateAll();
    }
}

QList<TextContainer*> LayoutManager::textContainers() const
{
    return m_containers;
}

TextContainer* LayoutManager::firstTextContainer() const
{
    return m_containers.isEmpty() ? nullptr : m_containers.first();
}

// A null typesetter falls back to a new default one. Layouts made by the previous typesetter are
// dropped.
void LayoutManager::setTypesetter(std::unique_ptr<Typesetter> typesetter)
{
    m_typesetter = typesetter ? std::move(typesetter) : std::make_unique<Typesetter>();
    invalidateAll();
}

TextView* LayoutManager::textViewForBeginningOfSelection() const
{
    TextContainer* c = firstTextContainer();
    return c ? c->textView() : nullptr;
}

// Clearing the cached metrics makes fontEstimates measure the new font on its next call.
void LayoutManager::setDefaultFont(const QFont& font)
{
    m_defaultFont = font;
    m_fontEstimates.reset();
    // Every estimate was made in the old font: estimate again.
    rebuildMap();
}

TextDisplay* LayoutManager::display() const
{
    TextContainer* c = firstTextContainer();
    return c ? c->display() : nullptr;
}

// With no display, an empty text's line is drawn with the default font only.
TextAttributes LayoutManager::typingAttributes() const
{
    if (TextDisplay* d = display())
        return d->displayedTypingAttributes();
    return TextAttributes{{TextAttribute::Font, m_defaultFont}};
}

// A null rectangle asks for the whole container to be redrawn, because links anywhere may look
// different.
void LayoutManager::setLinkTextAttributes(const TextAttributes& attributes)
{
    m_linkAttributes = attributes;
    emit displayInvalidated(QRectF());
}

// --- glyphs

qsizetype LayoutManager::numberOfGlyphs() const
{
    // Glyph indices equal character indices, so the count is the storage length, or 0 with no
    // storage.
    return m_storage ? m_storage->length() : 0;
}

qsizetype LayoutManager::glyphIndexForCharacterAtIndex(qsizetype index) const
{
    // The end of the text (index == count) is a valid glyph index.
    return std::clamp<qsizetype>(index, 0, numberOfGlyphs());
}

TextRange LayoutManager::glyphRangeForCharacterRange(TextRange range, TextRange* actual) const
{
    const TextRange r = range.clamped(numberOfGlyphs());
    if (actual)
        *actual = r;
    return r;
}

TextRange LayoutManager::characterRangeForGlyphRange(TextRange range, TextRange* actual) const
{
    const TextRange r = range.clamped(numberOfGlyphs());
    if (actual)
        *actual = r;
    return r;
}

// --- the paragraph map

bool LayoutManager::canLayout() const
{
    // Layout needs a storage and a container, no open edit, and no layout already running;
    // m_inLayout blocks re-entry from the typesetter's hooks.
    return m_storage && firstTextContainer() && !m_storage->isEditing() && !m_inLayout;
}

qreal LayoutManager::estimatedLineHeight() const
{
    return fontEstimates().lineSpacing;
}

// The metrics are measured on first use and kept until setDefaultFont resets them.
const LayoutManager::FontEstimates& LayoutManager::fontEstimates() const
{
    if (!m_fontEstimates) {
        const QFontMetricsF metrics(m_defaultFont);
        m_fontEstimates = FontEstimates{metrics.lineSpacing(), metrics.averageCharWidth()};
    }
    return *m_fontEstimates;
}

// Estimates one line per paragraph. For example, 100000 characters at 40 characters per paragraph
// gives 2500 lines times the line spacing.
qreal LayoutManager::gapHeight(qsizetype length) const
{
    return std::ceil(qreal(length) / m_charsPerParagraph) * estimatedLineHeight();
}

// Each entry gets a fresh id from m_nextId, which keys the layout cache. Line count is characters
// times average width over usable width: 200 chars × 7 / 500 = 2.8, which rounds up to 3 lines.
// Without a container, or with zero or unlimited width, the estimate is one line.
ParagraphMap::Entry LayoutManager::newParagraphEntry(qsizetype length)
{
    ParagraphMap::Entry e;
    e.length = length;
    e.id = m_nextId++;
    qreal lines = 1;
    if (TextContainer* c = firstTextContainer()) {
        const qreal width = c->size().width() - 2 * c->lineFragmentPadding();
        const qreal charWidth = fontEstimates().averageCharWidth;
        if (width > 0 && width < TextContainer::Unlimited / 2)
            lines = std::max<qreal>(1, std::ceil(length * charWidth / width));
    }
    e.height = lines * estimatedLineHeight();
    return e;
}

// An empty range yields no entries. A range over ScanLimit becomes one gap without reading the
// text; otherwise each paragraph the storage reports becomes one entry.
std::vector<ParagraphMap::Entry> LayoutManager::scanParagraphs(TextRange range)
{
    std::vector<ParagraphMap::Entry> entries;
    if (range.length <= 0)
        return entries;
    if (range.length > ScanLimit) {
        ParagraphMap::Entry gap;
        gap.gap = true;
        gap.length = range.length;
        gap.height = gapHeight(range.length);
        entries.push_back(gap);
        return entries;
    }
    m_storage->enumerateParagraphRanges(range, [&](TextRange p, bool&) {
        entries.push_back(newParagraphEntry(p.length));
    });
    return entries;
}

// Map and cache are cleared together because cache keys are entry ids that are about to disappear.
void LayoutManager::rebuildMap()
{
    m_map.clear();
    m_cache.clear();
    // Everything shown may have changed (another storage, or a text replaced whole).
    emit displayInvalidated(QRectF());
    if (!m_storage || m_storage->length() == 0) {
        emit layoutChanged();
        return;
    }
    // Read through substrings, so that the characters may sit in any kind of buffer.
    const qsizetype length = m_storage->length();
    qsizetype sampled = 0; // windows never overlap: each starts where the last ended or later
    qsizetype counted = 0;
    qsizetype separators = 0;
    // The three windows are start, middle and end. Clamping to `sampled` keeps them disjoint: for
    // length 5000 the windows are 0–4096, 4096–5000, then an empty one at 5000. A text shorter
    // than SampleLength is counted exactly once, through the first window.
    for (const qsizetype from : {qsizetype(0), length / 2, length - SampleLength}) {
        const qsizetype start = std::clamp<qsizetype>(from, sampled, length);
        const qsizetype end = std::min(length, start + SampleLength);
        const QString sample = m_storage->substring(TextRange::fromBounds(start, end));
        for (const QChar c : sample)
            if (m_storage->isParagraphSeparator(c))
                ++separators;
        counted += end - start;
        sampled = end;
    }
    // Characters per separator, at least 1. A text with no separators counts as one paragraph per
    // sampled length.
    m_charsPerParagraph = std::max<qreal>(1, qreal(counted) / std::max<qsizetype>(1, separators));
    for (const auto& e : scanParagraphs(TextRange(0, length)))
        m_map.append(e);
    emit layoutChanged();
}

// Expects `c` to be a gap entry. Replaces it with entries around the paragraph holding `index`,
// and returns the cursor of that paragraph.
ParagraphMap::Cursor LayoutManager::materialize(ParagraphMap::Cursor c, qsizetype index)
{
    const ParagraphMap::Entry gap = m_map.at(c);
    const qsizetype gapStart = c.start;
    const qsizetype gapEnd = c.start + gap.length;
    // A gap is never empty, so `index` is forced inside it; the end itself would belong to the
    // next entry.
    index = std::clamp(index, gapStart, gapEnd - 1);
    // A short gap is split whole: its paragraphs then carry their own estimates.
    if (gap.length <= SplitWhole) {
        m_map.replace(c, 1, scanParagraphs(TextRange(gapStart, gap.length)));
        // replace returns the first new entry, but `index` may lie in a later one, so the
        // paragraph is looked up again.
        return m_map.findCharacter(index);
    }
    TextRange p = m_storage->paragraphRange(TextRange(index, 0));
    p = TextRange::fromBounds(std::max(p.location, gapStart), std::min(p.end(), gapEnd));
    // The gap's height is shared out by characters, so nothing around it moves.
    const qreal heightBefore = gap.height * qreal(p.location - gapStart) / qreal(gap.length);
    // These heights apply only where the stretch stays a gap; a stretch short enough to be split
    // gets per-paragraph estimates instead.
    std::vector<ParagraphMap::Entry> parts = gapOrParagraphs(TextRange::fromBounds(gapStart, p.location), heightBefore);
    const size_t before = parts.size();
    parts.push_back(newParagraphEntry(p.length));
    // The remainder goes to the part after the paragraph, never below 0 when the paragraph's own
    // estimate exceeds what is left.
    const qreal heightAfter = std::max<qreal>(0, gap.height - heightBefore - parts.back().height);
    for (const auto& e : gapOrParagraphs(TextRange::fromBounds(p.end(), gapEnd), heightAfter))
        parts.push_back(e);
    ParagraphMap::Cursor first = m_map.replace(c, 1, parts);
    // Steps over the entries placed before the paragraph, so the returned cursor is the paragraph
    // itself.
    for (size_t i = 0; i < before; ++i)
        first = m_map.next(first);
    return first;
}

// An empty range yields nothing, and a short one is split into paragraphs. Only a long range stays
// a single gap with the given height.
std::vector<ParagraphMap::Entry> LayoutManager::gapOrParagraphs(TextRange range, qreal height)
{
    if (range.length <= 0)
        return {};
    if (range.length <= SplitWhole)
        return scanParagraphs(range);
    ParagraphMap::Entry e;
    e.gap = true;
    e.length = range.length;
    e.height = height;
    return {e};
}

// Finds the gap under y and maps y to a character by the same fraction of height. For example, top
// 1000, height 2000, 100000 chars and y 1500 give fraction 0.25 and offset 25000. The entry is
// then looked up again because splitting changes the heights. The guard stops after 64 splits, and
// the result may then still be a gap.
ParagraphMap::Cursor LayoutManager::materializeAtY(qreal y)
{
    ParagraphMap::Cursor c = m_map.findY(y);
    for (int guard = 0; c.isValid() && m_map.at(c).gap && guard < 64; ++guard) {
        const ParagraphMap::Entry& e = m_map.at(c);
        const qreal fraction = e.height > 0 ? std::clamp<qreal>((y - c.top) / e.height, 0, 1) : 0;
        // Clamping to length − 1 keeps the index inside the gap when y is at its bottom.
        const qsizetype index = c.start + std::min<qsizetype>(e.length - 1, qsizetype(fraction * e.length));
        materialize(c, index);
        c = m_map.findY(y);
    }
    return c;
}

// A cached layout is returned even while layout is refused, for example during an edit. Only a
// cache miss needs canLayout.
ParagraphLayout* LayoutManager::layoutAt(const ParagraphMap::Cursor& c)
{
    const ParagraphMap::Entry& e = m_map.at(c);
    if (ParagraphLayout* cached = m_cache.find(e.id))
        return cached;
    if (!canLayout())
        return nullptr;
    // The id is read before setHeight changes the map.
    const quint64 id = e.id;
    // While this flag is set, canLayout refuses nested layout and locationForGlyphAtIndex asks the
    // typesetter directly.
    m_inLayout = true;
    auto layout = m_typesetter->layoutParagraph(this, firstTextContainer(), TextRange(c.start, e.length), c.top);
    m_inLayout = false;
    ++m_layoutCount;
    const bool changed = layout->height != e.height;
    m_map.setHeight(c, layout->height, true);
    ParagraphLayout* result = m_cache.insert(id, std::move(layout));
    // Listeners hear of a layout only when the measured height differs from the estimate.
    if (changed)
        emit layoutChanged();
    return result;
}

// The entry at the index is materialized if it is a gap, then laid out. The result is empty when
// layout cannot run.
LayoutManager::Located LayoutManager::paragraphAt(qsizetype index)
{
    if (!canLayout() || m_map.isEmpty())
        return {};
    ParagraphMap::Cursor c = m_map.findCharacter(index);
    if (m_map.at(c).gap)
        c = materialize(c, index);
    ParagraphLayout* p = layoutAt(c);
    return p ? Located{p, c.start, c.top} : Located{};
}

LayoutManager::Located LayoutManager::paragraphAtY(qreal y)
{
    if (!canLayout() || m_map.isEmpty())
        return {};
    ParagraphMap::Cursor c = materializeAtY(y);
    ParagraphLayout* p = layoutAt(c);
    // Laying out may shrink the paragraph above y: move on to the one that now holds it.
    while (p && y >= c.top + p->height) {
        ParagraphMap::Cursor n = m_map.next(c);
        if (!n.isValid())
            break;
        if (m_map.at(n).gap)
            n = materialize(n, n.start);
        c = n;
        p = layoutAt(c);
    }
    return p ? Located{p, c.start, c.top} : Located{};
}

// The stop test runs after `fn`, so even an empty range visits the paragraph at its location. A
// failed layout ends the walk early.
void LayoutManager::forEachParagraph(TextRange range, const std::function<void(const Located&, bool&)>& fn)
{
    if (!canLayout() || m_map.isEmpty())
        return;
    ParagraphMap::Cursor c = m_map.findCharacter(range.location);
    bool stop = false;
    while (c.isValid() && !stop) {
        // In a gap, the paragraph at the range's start (not the gap's): the stretch before
        // the range stays a gap.
        if (m_map.at(c).gap)
            c = materialize(c, std::max(c.start, range.location));
        ParagraphLayout* p = layoutAt(c);
        if (!p)
            return;
        fn(Located{p, c.start, c.top}, stop);
        if (c.start + m_map.at(c).length >= range.end())
            break;
        c = m_map.next(c);
    }
}

// --- the extra line fragment

bool LayoutManager::hasExtraLineFragment() const
{
    if (!m_storage)
        return false;
    const qsizetype n = m_storage->length();
    return n == 0 || m_storage->isParagraphSeparator(m_storage->characterAt(n - 1));
}

// The extra fragment sits below the map's whole height. None is made during a layout, to avoid
// re-entering the typesetter.
LineFragment LayoutManager::extraLineFragment()
{
    if (!hasExtraLineFragment() || !firstTextContainer() || m_inLayout)
        return {};
    return m_typesetter->layoutExtraLineFragment(this, firstTextContainer(), m_map.height());
}

QRectF LayoutManager::extraLineFragmentRect()
{
    return extraLineFragment().rect;
}

QRectF LayoutManager::extraLineFragmentUsedRect()
{
    return extraLineFragment().usedRect;
}

TextContainer* LayoutManager::extraLineFragmentTextContainer()
{
    return hasExtraLineFragment() ? firstTextContainer() : nullptr;
}

// --- temporary attributes

void LayoutManager::addTemporaryAttribute(const QString& name, const QVariant& value, TextRange range)
{
    // Temporary attributes change only drawing, so only the range is redrawn and nothing is laid
    // out again.
    m_temporaryAttributes.add(name, value, range);
    invalidateDisplayForCharacterRange(range);
}

void LayoutManager::removeTemporaryAttribute(const QString& name, TextRange range)
{
    m_temporaryAttributes.remove(name, range);
    invalidateDisplayForCharacterRange(range);
}

// --- drawing

void LayoutManager::drawBackground(QPainter* painter, TextRange glyphRange, QPointF origin)
{
    TextPainter(this).drawBackground(painter, glyphRange, origin);
}

void LayoutManager::drawGlyphs(QPainter* painter, TextRange glyphRange, QPointF origin)
{
    // Spelling marks are drawn after the glyphs so they lie on top of them.
    TextPainter textPainter(this);
    textPainter.drawGlyphs(painter, glyphRange, origin);
    textPainter.drawSpellingMarks(painter, glyphRange, origin);
}

QImage LayoutManager::image(TextRange glyphRange, TextContainer* container, QRectF* rect)
{
    TextDisplay* d = container ? container->display() : display();
    const qreal pixelRatio = d ? d->displayPixelRatio() : 1;
    QRectF r = boundingRectForGlyphRange(glyphRange, container);
    if (d)
        r = Drawing::centerScanRect(r, pixelRatio);
    if (rect)
        *rect = QRectF(0, r.y(), r.right(), r.height());
    // The image starts at x 0, and the origin is shifted by −top so the range's top lands on the
    // image's first row.
    QImage img = Drawing::transparentImage(QSizeF(r.right(), r.height()), pixelRatio);
    if (img.isNull())
        return img;
    QPainter painter(&img);
    drawBackground(&painter, glyphRange, QPointF(0, -r.y()));
    drawGlyphs(&painter, glyphRange, QPointF(0, -r.y()));
    return img;
}

// --- layout queries

void LayoutManager::ensureLayoutForCharacterRange(TextRange range)
{
    // Laying out is a side effect of the walk, so the callback does nothing.
    forEachParagraph(range.clamped(numberOfGlyphs()), [](const Located&, bool&) { });
}

void LayoutManager::ensureLayoutForBoundingRect(const QRectF& rect, TextContainer*)
{
    // The returned range is unused; the lookup lays out every paragraph the rectangle touches.
    glyphRangeForBoundingRect(rect);
}

// Without layout, the answer is an empty range at the text's end.
TextRange LayoutManager::glyphRangeForBoundingRect(const QRectF& rect, TextContainer*)
{
    if (!canLayout() || m_map.isEmpty())
        return TextRange(numberOfGlyphs(), 0);
    Located first = paragraphAtY(rect.top());
    if (!first.layout)
        return TextRange(numberOfGlyphs(), 0);
    // Starts at the line under the rectangle's top, not at the start of its paragraph.
    const LineFragment& fl = first.layout->lines[size_t(first.layout->lineForY(rect.top() - first.top))];
    const qsizetype start = first.start + fl.start;
    qsizetype end = start;
    ParagraphMap::Cursor c = m_map.findCharacter(first.start);
    // `end` moves to the end of each line whose top lies above the rectangle's bottom. Paragraphs
    // are laid out until one starts below it.
    while (c.isValid() && c.top < rect.bottom()) {
        if (m_map.at(c).gap)
            c = materialize(c, c.start);
        ParagraphLayout* p = layoutAt(c);
        if (!p)
            break;
        for (const LineFragment& l : p->lines)
            if (c.top + l.rect.top() < rect.bottom())
                end = c.start + l.start + l.length;
        c = m_map.next(c);
    }
    return TextRange::fromBounds(start, std::max(start, end));
}

// At or past the end with an extra fragment, the answer is that fragment with an empty range at
// the end. Otherwise the glyph is clamped to the last character.
QRectF LayoutManager::lineFragmentRectForGlyphAtIndex(qsizetype glyph, TextRange* effective)
{
    const qsizetype n = numberOfGlyphs();
    if (glyph >= n && hasExtraLineFragment()) {
        if (effective)
            *effective = TextRange(n, 0);
        return extraLineFragmentRect();
    }
    const Located p = paragraphAt(std::min(glyph, n - 1));
    if (!p.layout)
        return QRectF();
    const LineFragment& l = p.layout->lines[size_t(p.layout->lineForOffset(glyph - p.start))];
    if (effective)
        *effective = TextRange(p.start + l.start, l.length);
    return l.rect.translated(0, p.top);
}

QRectF LayoutManager::lineFragmentUsedRectForGlyphAtIndex(qsizetype glyph, TextRange* effective)
{
    const qsizetype n = numberOfGlyphs();
    if (glyph >= n && hasExtraLineFragment()) {
        if (effective)
            *effective = TextRange(n, 0);
        return extraLineFragmentUsedRect();
    }
    const Located p = paragraphAt(std::min(glyph, n - 1));
    if (!p.layout)
        return QRectF();
    const LineFragment& l = p.layout->lines[size_t(p.layout->lineForOffset(glyph - p.start))];
    if (effective)
        *effective = TextRange(p.start + l.start, l.length);
    return l.usedRect.translated(0, p.top);
}

// During layout, the paragraph asked about is the one the typesetter is building, which is not yet
// in the cache.
QPointF LayoutManager::locationForGlyphAtIndex(qsizetype glyph)
{
    if (m_inLayout) {
        // The typesetter's hooks ask about the paragraph being laid out.
        if (auto location = m_typesetter->locationInCurrentParagraph(glyph))
            return *location;
        return QPointF();
    }
    const qsizetype n = numberOfGlyphs();
    if (n == 0)
        return QPointF();
    const Located p = paragraphAt(std::min(glyph, n - 1));
    if (!p.layout)
        return QPointF();
    const int line = p.layout->lineForOffset(glyph - p.start);
    const LineFragment& l = p.layout->lines[size_t(line)];
    // x is measured from the line fragment's left edge, and y is the line's baseline offset.
    return QPointF(p.layout->xForOffset(line, glyph - p.start) - l.rect.x(), l.baselineOffset);
}

QRectF LayoutManager::boundingRectForGlyphRange(TextRange glyphRange, TextContainer*)
{
    const qsizetype n = numberOfGlyphs();
    glyphRange = glyphRange.clamped(n);
    // An empty range asks for a caret: width 0, full line height.
    if (glyphRange.isEmpty()) {
        const qsizetype index = glyphRange.location;
        if (index >= n && hasExtraLineFragment()) {
            const LineFragment extra = extraLineFragment();
            return QRectF(extra.usedRect.x(), extra.rect.y(), 0, extra.rect.height());
        }
        const Located p = paragraphAt(std::min(index, n - 1));
        if (!p.layout)
            return QRectF();
        const qsizetype offset = index - p.start;
        const int line = p.layout->lineForOffset(offset);
        const LineFragment& l = p.layout->lines[size_t(line)];
        // Offsets past the line's content, such as its separator, put the caret at the content's
        // end.
        return QRectF(p.layout->xForOffset(line, std::min(offset, p.layout->lineEndOffset(line))),
                      p.top + l.rect.y(), 0, l.rect.height());
    }
    // The union of every line rectangle; it stays a null rectangle if none is reported.
    QRectF result;
    bool any = false;
    enumerateEnclosingRects(glyphRange, TextRange::notFound(), nullptr, [&](const QRectF& r, bool&) {
        if (!any) {
            result = r;
            any = true;
        } else {
            result = QRectF(QPointF(std::min(result.left(), r.left()), std::min(result.top(), r.top())),
                            QPointF(std::max(result.right(), r.right()), std::max(result.bottom(), r.bottom())));
        }
    });
    return result;
}

void LayoutManager::enumerateEnclosingRects(TextRange glyphRange, TextRange selectedRange, TextContainer*,
                                            const std::function<void(const QRectF&, bool&)>& block)
{
    glyphRange = glyphRange.clamped(numberOfGlyphs());
    if (glyphRange.isEmpty())
        return;
    // With no selection given, the range itself decides which lines run to their edge.
    const TextRange sel = selectedRange.isNotFound() ? glyphRange : selectedRange;
    forEachParagraph(glyphRange, [&](const Located& p, bool& stop) {
        const ParagraphLayout& pl = *p.layout;
        for (int i = 0; i < int(pl.lines.size()) && !stop; ++i) {
            const LineFragment& l = pl.lines[size_t(i)];
            const TextRange line(p.start + l.start, l.length);
            const TextRange part = line.intersection(glyphRange);
            if (part.isEmpty())
                continue;
            const qsizetype contentEnd = p.start + pl.lineEndOffset(i);
            const qreal x1 = pl.xForOffset(i, part.location - p.start);
            // A selection that goes on past this line's text fills the line to its end.
            const qreal x2 = sel.end() > contentEnd && part.end() > contentEnd
                ? l.rect.right()
                : pl.xForOffset(i, std::min(part.end(), contentEnd) - p.start);
            // min and max keep the rectangle valid when x1 lies right of x2, as in right-to-left
            // text.
            const QRectF r(QPointF(std::min(x1, x2), p.top + l.rect.top()),
                           QPointF(std::max(x1, x2), p.top + l.rect.bottom()));
            block(r, stop);
        }
    });
}

LayoutManager::Located LayoutManager::paragraphAtPoint(QPointF point, int* line)
{
    Located p = paragraphAtY(point.y());
    if (p.layout && line)
        *line = p.layout->lineForY(point.y() - p.top);
    return p;
}

qsizetype LayoutManager::glyphIndexForPoint(QPointF point, TextContainer* container, qreal* fraction)
{
    return characterIndexForPoint(point, container, fraction);
}

// `fraction` is set to 0 first, so every early return leaves it defined.
qsizetype LayoutManager::characterIndexForPoint(QPointF point, TextContainer*, qreal* fraction)
{
    if (fraction)
        *fraction = 0;
    const qsizetype n = numberOfGlyphs();
    if (n == 0)
        return 0;
    // A point below all paragraphs, when an extra line exists, hits the end of the text.
    if (hasExtraLineFragment() && point.y() >= m_map.height())
        return n;
    int line = 0;
    const Located p = paragraphAtPoint(point, &line);
    if (!p.layout)
        return n;
    return p.start + p.layout->glyphOffsetForX(line, point.x(), fraction);
}

// Unlike characterIndexForPoint, this answers a caret position between characters, through
// offsetForX.
qsizetype LayoutManager::insertionIndexForPoint(QPointF point, TextContainer*)
{
    const qsizetype n = numberOfGlyphs();
    if (n == 0 || (hasExtraLineFragment() && point.y() >= m_map.height()))
        return n;
    int line = 0;
    const Located p = paragraphAtPoint(point, &line);
    if (!p.layout)
        return n;
    return p.start + p.layout->offsetForX(line, point.x());
}

// Origin is always (0, 0). Width is the container's, or 0 without one, and height is the map's
// total plus any extra line.
QRectF LayoutManager::usedRectForTextContainer(TextContainer* container)
{
    TextContainer* c = container ? container : firstTextContainer();
    qreal height = m_map.height();
    if (hasExtraLineFragment())
        height += extraLineFragmentRect().height();
    const qreal width = c ? c->size().width() : 0;
    return QRectF(0, 0, width, height);
}
