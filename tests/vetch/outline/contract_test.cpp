// The members the host calls by name on the script outline, its items, the "Vetch" object and
// the command registry exist on live objects of the real bundle. The names are the host's own
// constants wherever the host calls them, so a rename on either side fails here.
#include "outlinetest.h"
#include "scriptcontract.h"

#include "vetch/outline/commands.h"
#include "vetch/outline/datetime.h"
#include "vetch/outline/vetchexport.h"

using namespace ScriptContract;

namespace {

class ScriptContractTest : public OutlineTest {};

TEST_F(ScriptContractTest, AnOutlineHasTheMembersTheHostCalls)
{
    using M = Outline::ScriptMember;
    const QList<Member> members{
        {M::root, Value},
        {M::metadataText, Value | Writable},
        {M::getItemForID, Function},
        {M::evaluateItemPath, Function},
        {M::createItem, Function},
        {M::cloneItem, Function},
        {M::cloneItems, Function},
        {M::groupUndo, Function},
        {M::groupChanges, Function},
        {M::updateChangeCount, Function},
        {M::onDidUpdateChangeCount, Function},
        {M::onDidChange, Function},
        {M::serialize, Function},
        {M::replaceContentsWithSerialization, Function},
        {M::serializeItems, Function},
        {M::deserializeItems, Function},
    };
    const ScriptValue jsOutline = outline->jsOutline();
    EXPECT_TRUE(hasMembers(jsOutline, members));
    // The host ends its subscriptions through what they answer.
    EXPECT_TRUE(answersADisposable(jsOutline, M::onDidChange));
    EXPECT_TRUE(answersADisposable(jsOutline, M::onDidUpdateChangeCount));
}

TEST_F(ScriptContractTest, AnItemHasTheMembersTheHostCalls)
{
    using M = ItemType::ScriptMember;
    const QList<Member> members{
        {M::outline, Value},
        {M::id, Value},
        {M::depth, Value},
        {M::parent, Readable},
        {M::firstChild, Readable},
        {M::lastChild, Readable},
        {M::previousSibling, Readable},
        {M::nextSibling, Readable},
        {M::children, Value},
        {M::isAncestorOf, Function},
        {M::insertChildren, Function},
        {M::appendChildren, Function},
        {M::removeFromParent, Function},
        {M::hasAttribute, Function},
        {M::getAttribute, Function},
        {M::setAttribute, Function},
        {M::removeAttribute, Function},
        {M::plainText, Value},
        {M::body, Value | Writable},
    };
    // "Buy milk": a parent, a child and a next sibling, no previous sibling.
    EXPECT_TRUE(hasMembers(item({0, 0}).jsItem(), members));
}

TEST_F(ScriptContractTest, TheVetchObjectHasTheMembersTheHostCalls)
{
    const QList<Member> members{
        {Vetch::ScriptMember::makeOutline, Function},
        {Vetch::ScriptMember::cleanUp, Function},
        {ItemType::ScriptMember::getCommonAncestors, Function},
        {DateTime::ScriptMember::DateTime, Value},
        // read by the document layer still to come
        {QStringLiteral("ChangeKind"), Value},
    };
    const ScriptValue vetch = context->jsExport(Vetch::ScriptMember::Vetch);
    EXPECT_TRUE(hasMembers(vetch, members));
    EXPECT_TRUE(hasMembers(vetch.property(DateTime::ScriptMember::DateTime),
                           {{DateTime::ScriptMember::parse, Function}, {DateTime::ScriptMember::format, Function}}));
}

// Exports that the search bar and the configuration files still to come read, by the names the
// contract gives them. The configuration outlines are outlines to the host.
TEST_F(ScriptContractTest, TheExportsHaveWhatTheHostPartsStillToComeRead)
{
    const ScriptValue exports = context->exports();
    EXPECT_TRUE(hasMembers(exports.property(QStringLiteral("ItemPath")),
                           {{QStringLiteral("parse"), Function}, {QStringLiteral("warmUp"), Function}, {QStringLiteral("readAhead"), Function}}));
    Vetch::warmUpItemPaths(*context); // a script error in it fails the test
    const Outline tagged = Vetch::makeOutline(*context, std::nullopt, QStringLiteral("- one @due(2026-12-20)\n- two @due(2026-12-21) @done"));
    int turns = 0;
    while (Vetch::readAheadItemPaths(*context, tagged, 0))
        ASSERT_LT(++turns, 10);
    const QList<Member> outlineMembers{
        {Outline::ScriptMember::onDidChange, Function},
        {Outline::ScriptMember::serialize, Function},
        {Outline::ScriptMember::replaceContentsWithSerialization, Function},
    };
    for (const QString& name : {QStringLiteral("searchesConfigurationOutline"), QStringLiteral("tagsConfigurationOutline")})
        EXPECT_TRUE(hasMembers(exports.property(name), outlineMembers)) << name;
}

// The registry of user-script and palette commands, through the host's handle: a native command
// registered is listed, run by its name and removed by its registration.
TEST_F(ScriptContractTest, TheCommandRegistryHasTheMembersTheHostCalls)
{
    using M = Commands::ScriptMember;
    const ScriptValue commands = Vetch::member(*context, M::commands);
    EXPECT_TRUE(hasMembers(commands, {{M::add, Function}, {M::findCommands, Function}, {M::dispatch, Function}}));

    int runs = 0;
    Disposable registration = Commands::add(*context, QStringLiteral("outlineEditor"), QStringLiteral("User Script: Tidy"), [&] { ++runs; });
    const auto listed = [&] {
        int count = 0;
        for (const Commands::Entry& entry : Commands::findCommands(*context, QStringLiteral("*")))
            count += entry.command == QLatin1String("User Script: Tidy") && entry.displayName == QLatin1String("User Script: Tidy");
        return count;
    };
    EXPECT_EQ(listed(), 1);
    Commands::dispatch(*context, QStringLiteral("outlineEditor"), QStringLiteral("User Script: Tidy"));
    Commands::dispatch(*context, QStringLiteral("other"), QStringLiteral("User Script: Tidy"));
    EXPECT_EQ(runs, 1);
    registration.dispose();
    EXPECT_EQ(listed(), 0);
    Commands::dispatch(*context, QStringLiteral("outlineEditor"), QStringLiteral("User Script: Tidy"));
    EXPECT_EQ(runs, 1);
}

} // namespace
