#include "outlineeditor/outlinesidebar.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "outlineeditor/scriptgeometry.h"
#include "vetch/vetchscriptcontext.h"

OutlineSidebar::OutlineSidebar(const std::shared_ptr<OutlineEditor>& editor, VetchScriptContext& context)
{
    const ScriptValue sidebarClass = context.jsExport(QStringLiteral("OutlineSidebar"));
    m_jsOutlineSidebar = sidebarClass.construct({editor ? editor->jsOutlineEditor() : context.undefined()});
    if (m_jsOutlineSidebar.isAbsent())
        qFatal("OutlineSidebar: the script made no sidebar");
    m_outlineEditor = editor;
    reload();
}

OutlineSidebar::~OutlineSidebar() = default;

void OutlineSidebar::reload() const
{
    const ScriptValue root = m_jsOutlineSidebar.property(ScriptMember::rootItem);
    if (root.isAbsent())
        qFatal("OutlineSidebar: the script sidebar has no root item");
    m_idsOfThisReload.clear();
    m_rootItem = vend(root);
    m_idsOfThisReload.clear();
}

std::shared_ptr<OutlineSidebarItem> OutlineSidebar::vend(const ScriptValue& jsItem) const
{
    const QString id = jsItem.property(OutlineSidebarItem::ScriptMember::id).toString();
    if (m_idsOfThisReload.contains(id)) {
        qCWarning(lcOutlineEditor, "sidebar: the id \"%s\" comes again in the script's tree; the entry is skipped", qPrintable(id));
        return nullptr;
    }
    m_idsOfThisReload.insert(id);
    const OutlineSidebarItem::Factory factory = [this](const ScriptValue& child) { return vend(child); };
    if (std::shared_ptr<OutlineSidebarItem> known = m_idsToItems.value(id)) {
        known->update(jsItem, factory);
        return known;
    }
    std::shared_ptr<OutlineSidebarItem> item = OutlineSidebarItem::fromJSItem(jsItem, factory);
    m_idsToItems.insert(item->id(), item);
    return item;
}

std::shared_ptr<OutlineSidebarItem> OutlineSidebar::group(const QString& property) const
{
    // The script tree follows the outline on its own; reading the changed branches first keeps
    // the answer current without a subscription of our own.
    reload();
    const QString id = m_jsOutlineSidebar.property(property).property(OutlineSidebarItem::ScriptMember::id).toString();
    std::shared_ptr<OutlineSidebarItem> item = m_idsToItems.value(id);
    if (!item)
        qFatal("OutlineSidebar: the script's %s has no native item", qPrintable(property));
    return item;
}

std::shared_ptr<OutlineSidebarItem> OutlineSidebar::homeItem() const { return group(ScriptMember::homeItem); }
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::projectsGroup() const { return group(ScriptMember::projectsGroup); }
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::searchesGroup() const { return group(ScriptMember::searchesGroup); }
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::tagsGroup() const { return group(ScriptMember::tagsGroup); }

QStringList OutlineSidebar::getTagAttributeNames() const
{
    QStringList names;
    for (const auto& tag : tagsGroup()->children())
        names.append(tag->title());
    return names;
}

QStringList OutlineSidebar::getAutocompleteTagsForPartialTag(const std::optional<QString>& partialTag) const
{
    const QStringList titles = getTagAttributeNames();
    if (!partialTag)
        return titles;
    // Canonically equivalent texts compare equal.
    const QString partial = partialTag->normalized(QString::NormalizationForm_C);
    const std::shared_ptr<OutlineEditor> editor = m_outlineEditor.lock();
    QStringList answer;
    for (const QString& title : titles) {
        const QString normalized = title.normalized(QString::NormalizationForm_C);
        if (!normalized.startsWith(partial))
            continue;
        if (normalized == partial && editor && editor->outline().evaluateItemPath(*partialTag).size() <= 1)
            continue;
        answer.append(title);
    }
    return answer;
}

void OutlineSidebar::destroy()
{
    m_jsOutlineSidebar.invoke(ScriptMember::destroy);
}
