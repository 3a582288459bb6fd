#include "outlineeditor/outlinesidebar.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "outlineeditor/scriptgeometry.h"
#include "vetch/scriptexception.h"
#include "vetch/vetchscriptcontext.h"

#include <algorithm>
#include <cmath>

// The children's attributes as one crossing gave them (childrenAttributes): for each child,
// where its type, title and represented object start in `texts`, or -1 for a child to read.
struct ListedAttributes {
    QString texts;
    std::vector<double> lengths;
    std::vector<qsizetype> starts;

    bool has(int index) const { return size_t(index) < starts.size() && starts[size_t(index)] >= 0; }
    QString type(int index) const { return texts.mid(starts[size_t(index)], qsizetype(lengths[size_t(index) * 3])); }
    QString title(int index) const
    {
        const size_t k = size_t(index) * 3;
        return texts.mid(starts[size_t(index)] + qsizetype(lengths[k]), qsizetype(lengths[k + 1]));
    }
    OutlineSidebarItem::Attributes attributes(int index) const
    {
        const size_t k = size_t(index) * 3;
        const qsizetype represented = starts[size_t(index)] + qsizetype(lengths[k]) + qsizetype(lengths[k + 1]);
        return {title(index), lengths[k + 2] < 0 ? QVariant() : QVariant(texts.mid(represented, qsizetype(lengths[k + 2])))};
    }
};

// One item whose children are being vended: what the script said of them (its digest, when it
// gave one, with `stride` numbers a child; its children array, read when first needed) and the
// next index to read.
struct OutlineSidebar::Frame {
    std::shared_ptr<OutlineSidebarItem> item;
    ScriptValue jsItem;
    ScriptValue children;
    QStringList ids;
    std::vector<double> hashes;
    std::vector<std::shared_ptr<OutlineSidebarItem>> known; // each listed id's native item, as the frame began
    int stride = 3;
    ListedAttributes attributes;
    bool digest = false;
    int count = 0;
    int next = 0;
    bool created = false;

    const ScriptValue& jsChildren()
    {
        if (children.isEmpty())
            children = jsItem.property(OutlineSidebarItem::ScriptMember::children);
        return children;
    }
    OutlineSidebarItem::Hashes listedHashes(int index) const
    {
        const double* h = hashes.data() + size_t(index) * size_t(stride);
        return {OutlineSidebarItem::hashFromNumber(h[0]), OutlineSidebarItem::hashFromNumber(h[1]),
                OutlineSidebarItem::hashFromNumber(h[2]), stride == 4 ? OutlineSidebarItem::hashFromNumber(h[3]) : 0};
    }
};

namespace {

// Reads the digest of an item's children into the frame; false when the script gave none (or
// one that does not hold together), and the children are read one by one.
bool readDigest(const ScriptValue& jsItem, QStringList& ids, std::vector<double>& hashes, int& stride)
{
    const ScriptValue digest = jsItem.property(OutlineSidebarItem::ScriptMember::childrenDigest);
    if (!digest.isObject())
        return false;
    const ScriptValue joined = digest.property(OutlineSidebarItem::ScriptMember::digestIDs);
    if (!joined.isString())
        return false;
    try {
        hashes = ScriptGeometry::numbersArgument(digest.property(OutlineSidebarItem::ScriptMember::digestHashes), "childrenDigest");
    } catch (const ScriptException&) {
        return false;
    }
    const QString text = joined.toString();
    ids = text.isEmpty() ? QStringList() : text.split(QChar(0));
    for (const int numbers : {3, 4}) {
        if (hashes.size() == size_t(ids.size()) * size_t(numbers)) {
            stride = numbers;
            return true;
        }
    }
    return false;
}

// Reads the children's attributes in one crossing; empty when the script gave none, or lengths
// that do not fit its texts (each child is then read one by one).
ListedAttributes readAttributes(const ScriptValue& jsItem, int count)
{
    ListedAttributes listed;
    const ScriptValue attributes = jsItem.property(OutlineSidebarItem::ScriptMember::childrenAttributes);
    if (!attributes.isObject())
        return {};
    const ScriptValue texts = attributes.property(OutlineSidebarItem::ScriptMember::attributeTexts);
    if (!texts.isString())
        return {};
    try {
        listed.lengths = ScriptGeometry::numbersArgument(attributes.property(OutlineSidebarItem::ScriptMember::attributeLengths),
                                                         "childrenAttributes");
    } catch (const ScriptException&) {
        return {};
    }
    if (listed.lengths.size() != size_t(count) * 3)
        return {};
    listed.texts = texts.toString();
    listed.starts.resize(size_t(count));
    qsizetype at = 0;
    for (size_t i = 0; i < size_t(count); ++i) {
        const double* l = listed.lengths.data() + i * 3;
        if (l[0] == -2 && l[1] == -2 && l[2] == -2) {
            listed.starts[i] = -1;
            continue;
        }
        if (!(l[0] >= 0 && l[1] >= 0 && (l[2] >= 0 || l[2] == -1)) || l[0] != std::trunc(l[0]) || l[1] != std::trunc(l[1])
            || l[2] != std::trunc(l[2]) || l[0] + l[1] + std::max(l[2], 0.0) > double(listed.texts.size() - at))
            return {};
        listed.starts[i] = at;
        at += qsizetype(l[0]) + qsizetype(l[1]) + qsizetype(std::max(l[2], 0.0));
    }
    return at == listed.texts.size() ? listed : ListedAttributes{};
}

} // namespace

OutlineSidebar::OutlineSidebar(const std::shared_ptr<OutlineEditor>& editor, VetchScriptContext& context)
    : m_context(&context), m_self(std::make_shared<OutlineSidebar*>(this))
{
    const ScriptValue sidebarClass = context.jsExport(QStringLiteral("OutlineSidebar"));
    m_jsOutlineSidebar = sidebarClass.construct({editor ? editor->jsOutlineEditor() : context.undefined()});
    if (m_jsOutlineSidebar.isAbsent())
        qFatal("OutlineSidebar: the script made no sidebar");
    m_outlineEditor = editor;
    reload();
    const std::weak_ptr<OutlineSidebar*> self = m_self;
    const ScriptValue fn = context.function(ScriptMember::onDidChangeItems, [self](const QList<ScriptValue>&) {
        if (const std::shared_ptr<OutlineSidebar*> sidebar = self.lock(); sidebar && *sidebar)
            (*sidebar)->itemsDidChange();
        return ScriptValue();
    });
    m_itemsSubscription = Disposable(m_jsOutlineSidebar.invoke(ScriptMember::onDidChangeItems, {fn}));
    if (m_itemsSubscription.isDisposed())
        qCWarning(lcOutlineEditor, "sidebar: the script sidebar answered no subscription to its changes; the sidebar will not follow the outline");
}

OutlineSidebar::~OutlineSidebar()
{
    *m_self = nullptr;
    m_itemsSubscription.dispose();
    // Unlink first: the table holds every item, so freeing a deep chain link by link would
    // otherwise recurse as deep as the chain.
    for (const std::shared_ptr<OutlineSidebarItem>& item : std::as_const(m_idsToItems))
        item->dropChildren();
    m_rootItem.reset();
    m_idsToItems.clear();
}

void OutlineSidebar::reload() const
{
    const ScriptValue root = m_jsOutlineSidebar.property(ScriptMember::rootItem);
    if (root.isAbsent())
        qFatal("OutlineSidebar: the script sidebar has no root item");
    std::vector<Frame> pending;
    std::shared_ptr<OutlineSidebarItem> vended = vend(root, pending);
    // Depth first, children in order: a child's branch is complete before the next child is read.
    while (!pending.empty()) {
        Frame& top = pending.back();
        if (top.next == top.count) {
            top.item->endUpdate(top.created);
            pending.pop_back();
            continue;
        }
        const int index = top.next++;
        const std::shared_ptr<OutlineSidebarItem> parent = top.item; // vend may grow `pending`
        if (top.digest) {
            if (const std::shared_ptr<OutlineSidebarItem> same = unchangedChild(top.known[size_t(index)], top.listedHashes(index))) {
                parent->appendVendedChild(same);
                continue;
            }
            if (top.attributes.has(index)) {
                if (std::shared_ptr<OutlineSidebarItem> child = vendListed(top, index, pending))
                    parent->appendVendedChild(child);
                continue;
            }
        }
        const ScriptValue jsChild = top.jsChildren().at(index);
        if (std::shared_ptr<OutlineSidebarItem> child = vend(jsChild, pending))
            parent->appendVendedChild(child);
    }
    checkKeptBranches();
    m_vendedThisReload.clear();
    m_keptThisReload.clear();
    if (vended)
        m_rootItem = vended;
}

void OutlineSidebar::checkKeptBranches() const
{
    QSet<const OutlineSidebarItem*> walked;
    std::vector<OutlineSidebarItem*> pending = m_keptThisReload;
    while (!pending.empty()) {
        OutlineSidebarItem* holder = pending.back();
        pending.pop_back();
        if (walked.contains(holder))
            continue;
        walked.insert(holder);
        for (const OutlineSidebarItemPtr& child : holder->sidebarChildren()) {
            if (m_vendedThisReload.contains(child.get()) || walked.contains(child.get())) {
                qCWarning(lcOutlineEditor, "sidebar: \"%s\" is listed again under \"%s\", whose hashes did not change; the entry is dropped",
                          qPrintable(child->id()), qPrintable(holder->id()));
                holder->dropChild(child.get());
                continue;
            }
            if (child->parent().get() != holder)
                child->setParent(holder->shared_from_this());
            pending.push_back(child.get());
        }
    }
}

// Creates or updates the native item of one script item. When its branch changed, the item is
// pushed to have its children vended; otherwise its update ends here.
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::vend(const ScriptValue& jsItem, std::vector<Frame>& pending) const
{
    if (!jsItem.isObject()) {
        qCWarning(lcOutlineEditor, "sidebar: an entry of the script's tree is not an item; it is skipped");
        return nullptr;
    }
    const QString id = jsItem.property(OutlineSidebarItem::ScriptMember::id).toString();
    bool created = false;
    const std::shared_ptr<OutlineSidebarItem> item = itemToVend(id, created, [&jsItem] {
        return std::make_pair(jsItem.property(OutlineSidebarItem::ScriptMember::type).toString(),
                              jsItem.property(OutlineSidebarItem::ScriptMember::title).toString());
    });
    if (!item)
        return nullptr;
    if (item->beginUpdate(jsItem))
        pushFrame(item, jsItem, created, pending);
    else
        endKept(*item, created);
    return item;
}

// The same for child `index` of a frame whose digest and attributes tell it: its script item is
// read only when its children are to be vended.
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::vendListed(Frame& frame, int index, std::vector<Frame>& pending) const
{
    const ListedAttributes& listed = frame.attributes;
    bool created = false;
    const std::shared_ptr<OutlineSidebarItem> item = itemToVend(frame.ids.at(index), created, [&] {
        return std::make_pair(listed.type(index), listed.title(index));
    });
    if (!item)
        return nullptr;
    if (item->beginUpdate(frame.listedHashes(index), [&] { return listed.attributes(index); })) {
        const ScriptValue jsChild = frame.jsChildren().at(index);
        pushFrame(item, jsChild, created, pending);
    } else {
        endKept(*item, created);
    }
    return item;
}

// The native item of an id met in this pass (made with the type and title `make` answers when
// new), or null when the id came before in this pass.
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::itemToVend(const QString& id, bool& created,
                                                               const std::function<std::pair<QString, QString>()>& make) const
{
    // Every id met in this pass has its item in the table by now, so an item vended already
    // is an id met again.
    std::shared_ptr<OutlineSidebarItem> item = m_idsToItems.value(id);
    if (item && m_vendedThisReload.contains(item.get())) {
        qCWarning(lcOutlineEditor, "sidebar: the id \"%s\" comes again in the script's tree; the entry is skipped", qPrintable(id));
        return nullptr;
    }
    created = !item;
    if (created) {
        const auto [type, title] = make();
        item = std::make_shared<OutlineSidebarItem>(id, type, title);
        m_idsToItems.insert(id, item);
    }
    m_vendedThisReload.insert(item.get());
    return item;
}

// An item whose children are to be vended, read from its digest when it gives one.
void OutlineSidebar::pushFrame(const std::shared_ptr<OutlineSidebarItem>& item, const ScriptValue& jsItem, bool created,
                               std::vector<Frame>& pending) const
{
    Frame frame{item, jsItem};
    frame.created = created;
    frame.digest = readDigest(jsItem, frame.ids, frame.hashes, frame.stride);
    if (frame.digest) {
        frame.count = int(frame.ids.size());
        // Many children with new attributes (a command retitling every project) are read in one
        // crossing; a few are read one by one.
        int changed = 0;
        frame.known.reserve(size_t(frame.count));
        for (int i = 0; i < frame.count; ++i) {
            const std::shared_ptr<OutlineSidebarItem>& known = frame.known.emplace_back(m_idsToItems.value(frame.ids.at(i)));
            if (!known || known->attributesHash() != OutlineSidebarItem::hashFromNumber(frame.hashes[size_t(i) * size_t(frame.stride)]))
                ++changed;
        }
        if (changed >= 2 && changed * 8 >= frame.count)
            frame.attributes = readAttributes(jsItem, frame.count);
    } else {
        frame.count = std::max(frame.jsChildren().isAbsent() ? 0 : frame.children.length(), 0);
    }
    pending.push_back(std::move(frame));
}

// The end of an update that keeps the item's children as they are.
void OutlineSidebar::endKept(OutlineSidebarItem& item, bool created) const
{
    item.endUpdate(created);
    if (item.childCount() > 0)
        m_keptThisReload.push_back(&item);
}

// A child the digest shows with the hashes its native item (`known`, if any) has: updated without
// reading the script item. None when it must be read (new, changed, or met before in this pass).
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::unchangedChild(const std::shared_ptr<OutlineSidebarItem>& known,
                                                                   const OutlineSidebarItem::Hashes& hashes) const
{
    if (!known || m_vendedThisReload.contains(known.get()) || !known->updateIfUnchanged(hashes))
        return nullptr;
    m_vendedThisReload.insert(known.get());
    if (known->childCount() > 0)
        m_keptThisReload.push_back(known.get());
    return known;
}

void OutlineSidebar::itemsDidChange()
{
    reload();
    // A subscriber may end its own or another's subscription; one ended before its turn is not called.
    QList<quint64> keys;
    for (const Listener& listener : std::as_const(m_itemsListeners))
        keys.append(listener.key);
    const std::weak_ptr<OutlineSidebar*> self = m_self;
    for (const quint64 key : keys) {
        // A subscriber may also release the editor, and this sidebar with it.
        if (const std::shared_ptr<OutlineSidebar*> alive = self.lock(); !alive || !*alive)
            return;
        const auto it = std::find_if(m_itemsListeners.cbegin(), m_itemsListeners.cend(),
                                     [key](const Listener& listener) { return listener.key == key; });
        if (it == m_itemsListeners.cend())
            continue;
        const std::function<void()> callback = it->callback;
        if (callback)
            callback();
    }
}

Disposable OutlineSidebar::onDidChangeItems(std::function<void()> callback)
{
    const quint64 key = m_nextListenerKey++;
    m_itemsListeners.append({key, std::move(callback)});
    ScriptValue disposable = m_context->object();
    const std::weak_ptr<OutlineSidebar*> self = m_self;
    disposable.setProperty(Disposable::ScriptMember::dispose,
                           m_context->function(Disposable::ScriptMember::dispose, [self, key](const QList<ScriptValue>&) {
                               if (const std::shared_ptr<OutlineSidebar*> sidebar = self.lock(); sidebar && *sidebar)
                                   (*sidebar)->m_itemsListeners.removeIf([key](const Listener& l) { return l.key == key; });
                               return ScriptValue();
                           }));
    return Disposable(disposable);
}

Disposable OutlineSidebar::onDidChangeSelection(std::function<void()> callback)
{
    const ScriptValue fn = m_context->function(ScriptMember::onDidChangeSelection,
                                               [callback = std::move(callback)](const QList<ScriptValue>&) {
                                                   if (callback)
                                                       callback();
                                                   return ScriptValue();
                                               });
    return Disposable(m_jsOutlineSidebar.invoke(ScriptMember::onDidChangeSelection, {fn}));
}

std::shared_ptr<OutlineSidebarItem> OutlineSidebar::itemNamedBy(const QString& property) const
{
    const QString id = m_jsOutlineSidebar.property(property).property(OutlineSidebarItem::ScriptMember::id).toString();
    std::shared_ptr<OutlineSidebarItem> item = m_idsToItems.value(id);
    if (!item)
        qFatal("OutlineSidebar: the script's %s has no native item", qPrintable(property));
    return item;
}

std::shared_ptr<OutlineSidebarItem> OutlineSidebar::homeItem() const { return itemNamedBy(ScriptMember::homeItem); }
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::projectsGroup() const { return itemNamedBy(ScriptMember::projectsGroup); }
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::searchesGroup() const { return itemNamedBy(ScriptMember::searchesGroup); }
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::tagsGroup() const { return itemNamedBy(ScriptMember::tagsGroup); }
std::shared_ptr<OutlineSidebarItem> OutlineSidebar::selectedItem() const { return itemNamedBy(ScriptMember::selectedItem); }

void OutlineSidebar::setSelectedItem(const OutlineSidebarItem& item)
{
    m_jsOutlineSidebar.setProperty(ScriptMember::selectedItem, m_context->string(item.id()));
}

void OutlineSidebar::singleAction() { m_jsOutlineSidebar.invoke(ScriptMember::singleAction); }
void OutlineSidebar::doubleAction() { m_jsOutlineSidebar.invoke(ScriptMember::doubleAction); }
void OutlineSidebar::reloadImmediate() { m_jsOutlineSidebar.invoke(ScriptMember::reloadImmediate); }

std::shared_ptr<OutlineSidebarItem> OutlineSidebar::matchItemFromIDs(const QStringList& ids, const QString& searchString) const
{
    QList<ScriptValue> jsIDs;
    jsIDs.reserve(ids.size());
    for (const QString& id : ids)
        jsIDs.append(m_context->string(id));
    const ScriptValue match = m_jsOutlineSidebar.invoke(ScriptMember::matchItemFromIDs,
                                                        {m_context->array(jsIDs), m_context->string(searchString)});
    if (match.isAbsent())
        return nullptr;
    return m_idsToItems.value(match.property(OutlineSidebarItem::ScriptMember::id).toString());
}

std::optional<ItemType> OutlineSidebar::searchItemForID(const QString& id) const
{
    const ScriptValue item = m_jsOutlineSidebar.invoke(ScriptMember::searchItemForID, {m_context->string(id)});
    if (item.isAbsent())
        return std::nullopt;
    return ItemType(item);
}

void OutlineSidebar::createSearchItem(const QString& label, const QString& search, bool embedded,
                                      const std::optional<QString>& referenceItemID)
{
    m_jsOutlineSidebar.invoke(ScriptMember::createSearchItem,
                              {m_context->string(label), m_context->string(search), m_context->boolean(embedded),
                               m_context->string(referenceItemID.value_or(QString()))});
}

void OutlineSidebar::updateSearchItem(const QString& id, const QString& label, const QString& search, bool embedded)
{
    m_jsOutlineSidebar.invoke(ScriptMember::updateSearchItem, {m_context->string(id), m_context->string(label),
                                                               m_context->string(search), m_context->boolean(embedded)});
}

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
    m_itemsSubscription.dispose();
    m_jsOutlineSidebar.invoke(ScriptMember::destroy);
}
