// Palette items copied from the sidebar mirror, for the choosers that show sidebar entries (Move
// to Project, the tag chooser): the entries keep their type, title and represented object (an
// outline item's id for home and projects, "@name" for tags).
#pragma once

#include "palettes/choicepaletteitem.h"

#include <memory>

class OutlineSidebarItem;

// The entry and its whole branch as palette items, the children in order; null for none.
ChoicePaletteItemPtr choicePaletteBranch(const std::shared_ptr<OutlineSidebarItem>& entry);
