/*
 * Does nothing for a null controller. Otherwise it sets the editor on each controller from
 * descendentViewControllersWithSelf that casts to a holder.
 */
#include "outlineeditor/outlineeditorholdertype.h"

#include "platform/viewcontroller.h"

void propagateOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor, platform::ViewController* controller)
{
    if (!controller)
        return;
    for (platform::ViewController* each : controller->descendentViewControllersWithSelf())
        if (auto* holder = dynamic_cast<OutlineEditorHolderType*>(each))
            holder->setOutlineEditor(editor);
}
