// What a text storage tells the objects that keep something derived from its text, such as
// layout managers: each processed edit, before the storage's didProcessEditing() signal, and the
// storage's end. The storage knows its observers through this interface alone, so it knows
// nothing of layout or views.
//
// An observer removes itself (TextStorage::removeObserver) before it is destroyed.
#pragma once

#include "platform/text/textrange.h"

class TextStorage;

class TextStorageObserver {
public:
    // `storage` processed an edit: `editedMask` holds TextStorage::EditMask bits, `range` is the
    // edited range after the edit and `changeInLength` what the edit added.
    virtual void textStorageDidProcessEditing(TextStorage* storage, int editedMask, TextRange range,
                                              qsizetype changeInLength) = 0;
    // `storage` is being destroyed and no longer holds this observer.
    virtual void textStorageWillBeDestroyed(TextStorage* storage) = 0;

protected:
    ~TextStorageObserver() = default;
};
