// The text storage: an attributed string that reports its edits to its observers.
//
// Edits collect inside nested beginEditing()/endEditing() batches; closing the outermost batch
// processes them once: first every observer (the layout managers showing the text) hears of the
// edited range, then didProcessEditing() is emitted. An edit outside a batch processes at once.
// A handler of didProcessEditing() may edit again: that edit is processed after every handler
// has seen the current one, so all observers see the edits in order.
//
// The edited range of a batch is the union of its edits, which can span the whole text when a
// batch changes a few lines here and there. The batch also keeps its edits as disjoint stretches
// (editedStretches()), so that an observer can redo only what changed; keeping them costs each
// edit a search among the stretches and, for edits in text order, nothing more.
//
// Subclasses that keep their characters elsewhere replace the primitives and call edited().
#pragma once

#include "platform/text/attributedstring.h"
#include "platform/text/gapvector.h"
#include "platform/text/textstorageobserver.h"

#include <QList>
#include <QObject>
#include <vector>

// One contiguous stretch of a processed edit: its range after the edit, what it added to the
// length, and which of characters and attributes changed in it (TextStorage::EditMask bits).
struct EditedStretch {
    int mask = 0;
    TextRange range;
    qsizetype changeInLength = 0;
};

class TextStorage : public QObject, public AttributedString {
    Q_OBJECT
public:
    enum EditMask : int { EditedAttributes = 1, EditedCharacters = 2 };

    explicit TextStorage(QObject* parent = nullptr);
    explicit TextStorage(const QString& text, const TextAttributes& attributes = {},
                         QObject* parent = nullptr);
    ~TextStorage() override;

    void replaceCharacters(TextRange range, const QString& text) override;
    void setAttributes(const TextAttributes& attributes, TextRange range) override;
    // A change of separators moves paragraph boundaries anywhere: it is reported as an edit of
    // the whole text's characters, so that layout managers split the text again.
    void setParagraphSeparators(ParagraphSeparators separators) override;
    void beginEditing() override;
    void endEditing() override;

    // Records an edit, once made: `range` is the range before the edit, `changeInLength` what it
    // added.
    void edited(int mask, TextRange range, qsizetype changeInLength);
    // Room for `count` more edits in the pending edit's record of its stretches, for a caller
    // about to make thousands in one batch: the record is made once, not grown and copied step
    // by step (each time fresh memory, the first time in a session).
    void reservePendingEdits(qsizetype count);
    // Runs the accumulated edit through the observers and the notification.
    virtual void processEditing();

    // The accumulated edit, while it is pending (range in current coordinates).
    int editedMask() const { return m_editedMask; }
    TextRange editedRange() const { return m_editedRange; }
    qsizetype changeInLength() const { return m_changeInLength; }
    // True while a batch is open or an edit waits to be processed: layout must not run then.
    bool isEditing() const { return editingDepth() > 0 || m_editedMask != 0; }
    // While observers and didProcessEditing() handlers hear of an edit: its stretches, in text
    // order, in the coordinates after the edit. Edits that overlap or touch are one stretch; the
    // stretches span the edited range. Empty at any other time.
    const std::vector<EditedStretch>& editedStretches() const { return m_stretches; }
    // The stretches of the edit `mask, range, changeInLength` as an observer or handler was told
    // of it: editedStretches() while that edit is processed, else the edit as one stretch.
    std::vector<EditedStretch> stretchesOf(int mask, TextRange range, qsizetype changeInLength) const;

    // Observers hear of processed edits in the order they were added. A layout manager adds
    // itself when it is given the storage (LayoutManager::setTextStorage).
    void addObserver(TextStorageObserver* observer);
    void removeObserver(TextStorageObserver* observer);
    const QList<TextStorageObserver*>& observers() const { return m_observers; }

    // Hooks for subclasses; attributes are never fixed here.
    virtual void invalidateAttributesInRange(TextRange) { }
    virtual void ensureAttributesAreFixedInRange(TextRange) { }
    virtual bool fixesAttributesLazily() const { return false; }

    // Ends every observation of this storage's notifications held by `observer`.
    void cleanUp(QObject* observer);

signals:
    void didProcessEditing(int editedMask, TextRange editedRange, qsizetype changeInLength);

private:
    // A stretch of the pending edit. Before the gap of m_pending its bounds are positions in the
    // text; after it, distances from the text's end, which the edits (all made at the gap) keep.
    // Left uninitialised when made (always made with its values): the record's room at the gap
    // is then not written when it grows.
    struct PendingStretch {
        qsizetype start;
        qsizetype end;
        qsizetype changeInLength;
        int mask;
    };
    void notePendingStretch(int mask, TextRange range, qsizetype changeInLength);
    void movePendingGap(qsizetype index);
    std::vector<EditedStretch> takePendingStretches();

    QList<TextStorageObserver*> m_observers;
    int m_editedMask = 0;
    TextRange m_editedRange;
    qsizetype m_changeInLength = 0;
    GapVector<PendingStretch> m_pending;
    qsizetype m_pendingLength = 0; // the text's length after the pending edits
    std::vector<EditedStretch> m_stretches;
    bool m_processing = false;
};
