/*
 * Hands one style sheet to each StylesheetHolder among a view controller and its descendants; a
 * null controller does nothing.
 */
#include "style/stylesheetholder.h"

#include "platform/viewcontroller.h"

void propagateStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet, platform::ViewController* controller)
{
    if (!controller)
        return;
    for (platform::ViewController* each : controller->descendentViewControllersWithSelf()) {
        if (auto* holder = dynamic_cast<StylesheetHolder*>(each))
            holder->setStyleSheet(styleSheet);
    }
}
