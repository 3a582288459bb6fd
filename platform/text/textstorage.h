// The text storage: an attributed string that reports its edits to its observers.
//
// Edits collect inside nested beginEditing()/endEditing() batches; closing the outermost batch
// processes them once: first every observer (the layout managers showing the text) hears of the
// edited range, then didProcessEditing() is emitted. An edit outside a batch processes at once. A handler of
// didProcessEditing() may edit again: that edit is processed after every handler has seen the
// current one, so all observers see the edits in order.
//
// Subclasses that keep their characters elsewhere replace the primitives and call edited().
#pragma once

#include "platform/text/attributedstring.h"
#include "platform/text/textstorageobserver.h"

#include <QList>
#include <QObject>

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

    // Records an edit: `range` is the range before the edit, `changeInLength` what it added.
    void edited(int mask, TextRange range, qsizetype changeInLength);
    // Runs the accumulated edit through the observers and the notification.
    virtual void processEditing();

    // The accumulated edit, while it is pending (range in current coordinates).
    int editedMask() const { return m_editedMask; }
    TextRange editedRange() const { return m_editedRange; }
    qsizetype changeInLength() const { return m_changeInLength; }
    // True while a batch is open or an edit waits to be processed: layout must not run then.
    bool isEditing() const { return editingDepth() > 0 || m_editedMask != 0; }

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
    QList<TextStorageObserver*> m_observers;
    int m_editedMask = 0;
    TextRange m_editedRange;
    qsizetype m_changeInLength = 0;
    bool m_processing = false;
};
