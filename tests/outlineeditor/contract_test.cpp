// The members the host calls by name on the script editor and the script sidebar exist on live
// objects of the real bundle, and the native proxy offers every member the script editor calls
// on it. The host's names are its own constants, so a rename on either side fails here.
#include "editortest.h"
#include "outlineeditor/outlinesidebar.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "scriptcontract.h"

using namespace ScriptContract;

namespace {

const QString Document = QStringLiteral("Home:\n\t- Buy milk @due(2024-05-01)\n\t\tA note\nWork: @flag\n\tReview @waiting\n");

class ScriptContractTest : public EditorTest {
protected:
    OutlineSidebar* sidebar() const { return static_cast<OutlineSidebar*>(editor->outlineSidebar()); }
};

TEST_F(ScriptContractTest, TheScriptEditorHasTheMembersTheHostCalls)
{
    // Checked as made, before the host writes to it: a write under another name makes the member.
    outline.emplace(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), Document));
    editor = made(OutlineEditor::create(*outline, styleSheet, *context));
    using M = OutlineEditor::ScriptMember;
    const QList<Member> members{
        {M::isUpdatingNativeBuffer, Value},
        {M::selection, Value},
        {M::hoistedItem, Value | Writable},
        {M::focusedItem, Readable | Writable},
        {M::itemPathFilter, Value | Writable},
        {M::editorState, Writable},
        {M::firstDisplayedItem, Readable},
        {M::lastDisplayedItem, Readable},
        {M::restorableState, Readable | Writable},
        {M::serializedRestorableState, Value | Writable},
        {M::styleSheet, Writable},
        {M::editorStyleElement, Value},
        {M::mouseOverItem, Readable | Writable},
        {M::mouseOverItemHandle, Readable | Writable},
        {M::outline, Value},
        {M::destroy, Function},
        {M::replaceRangeWithString, Function},
        {M::moveSelectionToRange, Function},
        {M::moveSelectionToItems, Function},
        {M::focus, Function},
        {M::toggleAttribute, Function},
        {M::onDidChangeHoistedItem, Function},
        {M::onDidChangeFocusedItem, Function},
        {M::onDidChangeItemPathFilter, Function},
        {M::serializeItems, Function},
        {M::serializeRange, Function},
        {M::deserializeItems, Function},
        {M::replaceRangeWithItems, Function},
        {M::moveBranches, Function},
        {M::performCommand, Function},
        {M::evaluateScript, Function},
        {M::getGuideRangesInRange, Function},
        {M::clickedOnItemLink, Function},
        {M::getItemIDsInRange, Function},
        {M::getComputedStyleMetadataForItemIDs, Function},
        {M::getTrailingGapType, Function},
        {M::getDisplayedBodyCharacterRange, Function},
        {M::getDisplayedBranchCharacterRange, Function},
    };
    const ScriptValue jsEditor = editor->jsOutlineEditor();
    EXPECT_TRUE(hasMembers(jsEditor, members));
    EXPECT_TRUE(hasMembers(context->jsExport(QStringLiteral("OutlineEditor")), {{M::addOutlineEditor, Function}}));
    const QList<Member> selectionMembers{
        {QStringLiteral("location"), Value},
        {QStringLiteral("length"), Value},
        {M::selectedItems, Value},
        {M::displayedSelectedItems, Value},
    };
    EXPECT_TRUE(hasMembers(jsEditor.property(M::selection), selectionMembers));
    // Storage items look their items up in the editor's outline: the one it was opened with.
    EXPECT_TRUE(jsEditor.property(M::outline).strictEquals(outline->jsOutline()));
    for (const QString& subscription : {M::onDidChangeHoistedItem, M::onDidChangeFocusedItem, M::onDidChangeItemPathFilter})
        EXPECT_TRUE(answersADisposable(jsEditor, subscription));
}

TEST_F(ScriptContractTest, TheScriptSidebarAndItsItemsHaveTheMembersTheHostCalls)
{
    open(Document);
    using M = OutlineSidebar::ScriptMember;
    const QList<Member> members{
        {M::rootItem, Value},
        {M::homeItem, Value},
        {M::projectsGroup, Value},
        {M::searchesGroup, Value},
        {M::tagsGroup, Value},
        {M::destroy, Function},
        {M::selectedItem, Value | Writable},
        {M::onDidChangeSelection, Function},
        {M::onDidChangeItems, Function},
        {M::singleAction, Function},
        {M::doubleAction, Function},
        {M::reloadImmediate, Function},
        {M::matchItemFromIDs, Function},
        {M::searchItemForID, Function},
        {M::createSearchItem, Function},
        {M::updateSearchItem, Function},
    };
    const ScriptValue jsSidebar = sidebar()->jsOutlineSidebar();
    EXPECT_TRUE(hasMembers(jsSidebar, members));

    // Every entry of the tree: root, home, the groups, the projects and the tags.
    using I = OutlineSidebarItem::ScriptMember;
    const QList<Member> itemMembers{
        {I::id, Value},
        {I::type, Value},
        {I::title, Value},
        {I::attributesHash, Value},
        {I::childrenHash, Value},
        {I::branchHash, Value},
        {I::representedObject, Readable},
        {I::children, Value},
        {I::childrenDigest, Value},
        {I::childrenAttributes, Value},
    };
    QList<ScriptValue> pending{jsSidebar.property(M::rootItem)};
    int visited = 0;
    while (!pending.isEmpty()) {
        const ScriptValue item = pending.takeFirst();
        EXPECT_TRUE(hasMembers(item, itemMembers)) << item.property(I::id).toString();
        pending += item.property(I::children).toArray();
        ++visited;
    }
    EXPECT_GE(visited, 10) << "the walk missed entries: root, home, three groups, two projects, three tags";
}

// The other direction: what the script editor calls on the proxy it is constructed with, by the
// script's names. The script passes over some members the proxy lacks (sentence selection, the
// user prompts, the reminders exchange): nothing else would fail for them.
class ProxyContractTest : public FakeEditorTest {};

TEST_F(ProxyContractTest, TheNativeProxyHasTheMembersTheScriptCalls)
{
    openFake(QStringLiteral("abc\n"));
    const QList<Member> members{
        {QStringLiteral("isEditing"), Value},
        {QStringLiteral("visibleRect"), Value},
        {QStringLiteral("scrollPoint"), Value | Writable},
        {QStringLiteral("selectedRange"), Value | Writable},
        {QStringLiteral("selectWord"), Function},
        {QStringLiteral("selectSentance"), Function},
        {QStringLiteral("expandSelection"), Function},
        {QStringLiteral("contractSelection"), Function},
        {QStringLiteral("getRectForRange"), Function},
        {QStringLiteral("getCharacterIndexForPoint"), Function},
        {QStringLiteral("scrollRangeToVisible"), Function},
        {QStringLiteral("invalidateRestorableState"), Function},
        {QStringLiteral("beginEditing"), Function},
        {QStringLiteral("replaceCharactersInRangeWithString"), Function},
        {QStringLiteral("replaceCharactersInRangesWithStrings"), Function},
        {QStringLiteral("invalidateRange"), Function},
        {QStringLiteral("endEditing"), Function},
        {QStringLiteral("focus"), Function},
        {QStringLiteral("importRemindersWithCallback"), Function},
        {QStringLiteral("exportToRemindersWithCallback"), Function},
        {QStringLiteral("exportCopyToRemindersWithCallback"), Function},
        {QStringLiteral("getItemAttributesFromUserCallback"), Function},
        {QStringLiteral("getDateFromUserDateStringTemplateCallback"), Function},
    };
    EXPECT_TRUE(hasMembers(eval(QStringLiteral("FakeOutlineEditor.instances.at(-1).proxy")), members));
}

} // namespace
