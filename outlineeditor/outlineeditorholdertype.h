// A controller that holds an editor and applies it whenever it is set (also to the editor it
// already holds), and the walk that hands an editor to every holder of a view-controller tree.
#pragma once

#include <memory>

class OutlineEditorType;
namespace platform {
class ViewController;
}

class OutlineEditorHolderType {
public:
    virtual ~OutlineEditorHolderType() = default;

    virtual std::shared_ptr<OutlineEditorType> outlineEditor() const = 0;
    // None clears the editor.
    virtual void setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor) = 0;
};

// Sets `editor` on `controller` and every controller below it (the controller first, then its
// descendants in pre-order) that is an OutlineEditorHolderType; the others are passed over.
void propagateOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor, platform::ViewController* controller);
