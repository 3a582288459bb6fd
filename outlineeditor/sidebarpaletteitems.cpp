/*
 * Copies a sidebar entry and its whole branch into a new tree of palette items, keeping each
 * node's type, title and represented object; a null entry gives null.
 */
#include "outlineeditor/sidebarpaletteitems.h"

#include "outlineeditor/outlinesidebaritem.h"

#include <utility>
#include <vector>

ChoicePaletteItemPtr choicePaletteBranch(const std::shared_ptr<OutlineSidebarItem>& entry)
{
    if (!entry)
        return nullptr;
    auto copyOf = [](const OutlineSidebarItem& source) {
        ChoicePaletteItemPtr copy = ChoicePaletteItem::make(source.type(), source.title());
        copy->setRepresentedObject(source.representedObject());
        return copy;
    };
    // Without recursion: project nesting has no depth limit.
    const ChoicePaletteItemPtr root = copyOf(*entry);
    // Each pending pair is a sidebar node and its copy. The stack changes which branch is copied
    // first, but each node's children are appended in their own order, so the copy has the
    // sidebar's shape and order.
    std::vector<std::pair<const OutlineSidebarItem*, ChoicePaletteItemPtr>> pending{{entry.get(), root}};
    while (!pending.empty()) {
        auto [source, copy] = std::move(pending.back());
        pending.pop_back();
        for (const std::shared_ptr<OutlineSidebarItem>& child : source->children()) {
            ChoicePaletteItemPtr childCopy = copyOf(*child);
            copy->appendChild(childCopy);
            pending.emplace_back(child.get(), childCopy);
        }
    }
    return root;
}
