// The sidebar model as the editor and its controllers see it: the entries the editor needs
// (home, the projects group, the tags group), tag completion, and the end of the script sidebar.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class OutlineSidebarItem;

class OutlineSidebarType {
public:
    virtual ~OutlineSidebarType() = default;

    virtual std::shared_ptr<OutlineSidebarItem> rootItem() const = 0;
    virtual std::shared_ptr<OutlineSidebarItem> homeItem() const = 0;
    virtual std::shared_ptr<OutlineSidebarItem> projectsGroup() const = 0;
    virtual std::shared_ptr<OutlineSidebarItem> tagsGroup() const = 0;
    // The tag titles that begin with the partial tag ("@" included), in sidebar order; a title
    // equal to it only when the outline holds more than one item with that tag. None: all.
    virtual QStringList getAutocompleteTagsForPartialTag(const std::optional<QString>& partialTag) const = 0;
    // Ends the script sidebar; called once, when the editor is released.
    virtual void destroy() = 0;
};
