// Controllers and editors that apply a style sheet, and the walk that hands a sheet to every
// holder of a view-controller tree.
#pragma once

#include <memory>

class StyleSheet;
namespace platform {
class ViewController;
}

class StylesheetHolder {
public:
    virtual ~StylesheetHolder() = default;

    virtual std::shared_ptr<StyleSheet> styleSheet() const = 0;
    // Applies the sheet (none: no sheet). Runs its update on every call, also for the sheet the
    // holder already has.
    virtual void setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet) = 0;
};

// Sets `styleSheet` on `controller` and every controller below it (the controller first, then its
// descendants in pre-order) that is a StylesheetHolder; the others are passed over.
void propagateStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet, platform::ViewController* controller);
