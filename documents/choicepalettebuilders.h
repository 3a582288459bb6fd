// The item lists of the window's palettes: the command palette (every registered command under
// its group) and the go-to palettes (clones of sidebar branches, so a chosen clone selects the
// sidebar item it was cloned from).
#pragma once

#include "palettes/choicepaletteitem.h"
#include "vetch/outline/commands.h"

#include <QList>

namespace ChoicePaletteBuilders {

// One "group" row per group name (the text before the first ":", exact), in the order the names
// first appear, each followed by its "command" rows: the text up to a second ":" with spaces and
// tabs trimmed as title, the command name as payload. A display name without ":" is a command
// row of its own, at the top level where it appears.
ChoicePaletteItemList commandItems(const QList<Commands::Entry>& entries);

// cloneBranch of each item, flattened (each clone followed by its descendants).
ChoicePaletteItemList clonedBranches(const ChoicePaletteItemList& items);

} // namespace ChoicePaletteBuilders
