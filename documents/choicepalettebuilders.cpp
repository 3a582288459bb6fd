/*
 * Builds the flat row lists the palettes show. commandItems turns command entries into group rows,
 * keyed by the text before a colon, with each group owning its command rows. clonedBranches copies
 * existing branches. Both pass their top-level rows to ChoicePaletteItem::itemsWithDescendents, so
 * each row comes out followed by its descendants.
 */
#include "documents/choicepalettebuilders.h"

#include <QHash>

namespace ChoicePaletteBuilders {

namespace {

// Spaces and tabs only: a line break belongs to the title.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    // Only the two ends move inward, so inner spaces stay; a text made only of spaces and tabs
    // comes out empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

ChoicePaletteItemList commandItems(const QList<Commands::Entry>& entries)
{
    ChoicePaletteItemList topLevel;
    QHash<QString, ChoicePaletteItemPtr> groups;
    for (const Commands::Entry& entry : entries) {
        const QStringList parts = entry.displayName.split(QLatin1Char(':'));
        if (parts.size() < 2) {
            ChoicePaletteItemPtr command = ChoicePaletteItem::make(QStringLiteral("command"), trimmedOfSpacesAndTabs(entry.displayName));
            command->setRepresentedObject(entry.command);
            topLevel.append(command);
            continue;
        }
        // operator[] inserts a null pointer for a name not seen before, and the check below
        // replaces it with the new group row. The name is not trimmed, so "Edit" and "Edit " make
        // two groups. Example: "Edit: Copy" and "Edit:Paste" give one "Edit" row with the children
        // "Copy" and "Paste".
        ChoicePaletteItemPtr& group = groups[parts.at(0)];
        if (!group) {
            group = ChoicePaletteItem::make(ChoicePaletteItem::groupType, parts.at(0));
            topLevel.append(group);
        }
        ChoicePaletteItemPtr command = ChoicePaletteItem::make(QStringLiteral("command"), trimmedOfSpacesAndTabs(parts.at(1)));
        command->setRepresentedObject(entry.command);
        group->appendChild(command);
    }
    return ChoicePaletteItem::itemsWithDescendents(topLevel);
}

ChoicePaletteItemList clonedBranches(const ChoicePaletteItemList& items)
{
    ChoicePaletteItemList clones;
    // This reserves only the top-level count; the flattened result can be longer.
    clones.reserve(items.size());
    for (const ChoicePaletteItemPtr& item : items) {
        if (item)
            clones.append(item->cloneBranch());
    }
    return ChoicePaletteItem::itemsWithDescendents(clones);
}

} // namespace ChoicePaletteBuilders
