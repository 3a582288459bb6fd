// The reminders exchange behind the proxy's three members: import (the chosen reminders become
// tasks of the outline and leave the store, into its trash) and export and export copy (the
// selected branches become reminders of a chosen list; an export then removes them from the
// outline). Each flow answers the script's callback once with one Boolean: false when there is
// no editor, access was refused, the store failed before anything was chosen, the palette was
// cancelled, or an export could not save; true otherwise (an import whose removal from the store
// failed keeps its items and answers true). Store errors are shown to the user.
#pragma once

#include "vetch/scriptcallback.h"

#include <QString>
#include <memory>

class OutlineEditor;
class QWidget;
class VetchScriptContext;

// The alert and the error message of the flows, behind one replaceable object so that tests
// answer them without modal dialogs.
class RemindersFlowDialogs {
public:
    enum class LossyAnswer { Keep, Remove };

    virtual ~RemindersFlowDialogs() = default;
    // Some reminders chosen for import cannot be fully imported: keep them in the store, or
    // remove them with the others.
    virtual LossyAnswer askAboutLossyReminders(QWidget* window) = 0;
    virtual void presentError(QWidget* window, const QString& message) = 0;
};

// The dialogs in use: application-modal message boxes unless a test set its own.
RemindersFlowDialogs& remindersFlowDialogs();
// nullptr brings back the message boxes. The caller keeps ownership.
void setRemindersFlowDialogs(RemindersFlowDialogs* dialogs);

namespace RemindersFlows {

enum class Export { Move, Copy };

// `view` is the editor's view (its window owns the palette and the dialogs); may be null.
void importReminders(const std::weak_ptr<OutlineEditor>& editor, QWidget* view, ScriptCallback callback,
                     VetchScriptContext& context);
void exportReminders(const std::weak_ptr<OutlineEditor>& editor, QWidget* view, Export kind, ScriptCallback callback,
                     VetchScriptContext& context);

} // namespace RemindersFlows
