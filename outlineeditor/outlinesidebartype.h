// The sidebar model as the editor and its controllers see it: the tree's entries, the
// selection (both ways), subscriptions to its changes, the click actions, type select, saved
// searches, tag completion, and the end of the script sidebar.
#pragma once

#include "vetch/disposable.h"
#include "vetch/outline/item.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class OutlineSidebarItem;

class OutlineSidebarType {
public:
    virtual ~OutlineSidebarType() = default;

    virtual std::shared_ptr<OutlineSidebarItem> rootItem() const = 0;
    virtual std::shared_ptr<OutlineSidebarItem> homeItem() const = 0;
    virtual std::shared_ptr<OutlineSidebarItem> projectsGroup() const = 0;
    virtual std::shared_ptr<OutlineSidebarItem> searchesGroup() const = 0;
    virtual std::shared_ptr<OutlineSidebarItem> tagsGroup() const = 0;

    // The script's selected entry; never none.
    virtual std::shared_ptr<OutlineSidebarItem> selectedItem() const = 0;
    // Selects the entry with the item's id (a palette clone selects its source). The script
    // applies it at once (hoist, focus or filter the editor).
    virtual void setSelectedItem(const OutlineSidebarItem& item) = 0;

    // The callback runs after each change of the selection / of the tree (the mirror is up to
    // date by then, its change flags telling what changed) until the answer is disposed.
    virtual Disposable onDidChangeSelection(std::function<void()> callback) = 0;
    virtual Disposable onDidChangeItems(std::function<void()> callback) = 0;

    // A click and a double click in the sidebar's view; what they do is the script's affair.
    virtual void singleAction() = 0;
    virtual void doubleAction() = 0;
    // Has the script rebuild its tree now (after a drop).
    virtual void reloadImmediate() = 0;

    // The native item of an id, also of one that has left the tree; none for an unknown id.
    virtual std::shared_ptr<OutlineSidebarItem> itemForID(const QString& id) const = 0;
    // Type select: the entry among `ids` the script finds for the typed text, or none.
    virtual std::shared_ptr<OutlineSidebarItem> matchItemFromIDs(const QStringList& ids, const QString& searchString) const = 0;

    // The outline item storing the saved search with this id (in the document's outline or the
    // searches configuration outline); none when the script knows no such search.
    virtual std::optional<ItemType> searchItemForID(const QString& id) const = 0;
    // A new saved search (embedded: stored in the document's own outline), placed after the
    // reference entry when it is a saved search; none: ordinary place.
    virtual void createSearchItem(const QString& label, const QString& search, bool embedded,
                                  const std::optional<QString>& referenceItemID) = 0;
    virtual void updateSearchItem(const QString& id, const QString& label, const QString& search, bool embedded) = 0;

    // The tag titles that begin with the partial tag ("@" included), in sidebar order; a title
    // equal to it only when the outline holds more than one item with that tag. None: all.
    virtual QStringList getAutocompleteTagsForPartialTag(const std::optional<QString>& partialTag) const = 0;
    // Ends the script sidebar; called once, when the editor is released.
    virtual void destroy() = 0;
};
