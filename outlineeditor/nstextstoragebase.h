// A text storage that keeps its characters and attributes in a second, owned text storage (the
// backing store) and fills an attribute run before answering it when the run lacks the
// "StorageItemID" marker. Subclasses provide the editing primitives (replacing characters,
// setting attributes) and the filling (fillBackingStoreAttributesInRange).
//
// Every attribute read of the text layer passes through attributesAt(), so every read of an
// unfilled run fills it first; string questions (characters, substrings, paragraph ranges and
// enumeration) read the backing store's characters() only and never start a fill. The backing
// store never fixes attachment attributes, so an attachment may sit on any character (the task
// bullet does).
#pragma once

#include "platform/text/textstorage.h"

#include <memory>

class NSTextStorageBase : public TextStorage {
    Q_OBJECT
public:
    explicit NSTextStorageBase(QObject* parent = nullptr);
    ~NSTextStorageBase() override;

    TextStorage& backingStorage() const { return *m_backingStorage; }

    const TextBuffer& characters() const override;
    // The backing store's attributes at `index`; a run without "StorageItemID" is filled first
    // (at most once per read) and read again.
    TextAttributes attributesAt(qsizetype index, TextRange* effectiveRange = nullptr) const override;

    // The fill hook: makes the attributes of `range` in the backing store. Nothing here.
    virtual void fillBackingStoreAttributesInRange(TextRange range);

    // How much of an unfilled run one read fills: the run, cut to this many characters on
    // each side of the index read, so that the first read of a long, never styled text fills
    // the lines around it instead of the whole text. 0: the whole run.
    qsizetype fillWindow() const { return m_fillWindow; }
    void setFillWindow(qsizetype characters) { m_fillWindow = std::max<qsizetype>(characters, 0); }

private:
    std::unique_ptr<TextStorage> m_backingStorage;
    qsizetype m_fillWindow = 4096;
};
