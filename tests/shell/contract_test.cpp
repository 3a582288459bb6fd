// The preferences hand-over: the script's preferences object has the members the host and
// scripts use, and the native store handed to it offers what the script calls on it. The host's
// names are its own constants, so a rename on either side fails here.
#include "scriptcontract.h"
#include "services/defaultskeys.h"
#include "shell/preferenceswindowcontroller.h"
#include "vetch/resources.h"

using namespace ScriptContract;

namespace {

TEST(ScriptContract, ThePreferencesObjectAndTheNativeStoreHaveTheMembersEachSideCalls)
{
    // The hand-over runs on the shared context, as at launch.
    if (!VetchOutline::hasSharedContext())
        VetchOutline::setSharedContext(new VetchScriptContext(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"))));
    ASSERT_FALSE(VetchOutline::sharedContext()->loadError());

    using M = PreferencesWindowController::ScriptMember;
    const ScriptValue preferences = PreferencesWindowController::jsVetchPreferences();
    // Checked before the host writes the store: a write under another name would make the member.
    const QList<Member> members{
        {M::nativePreferences, Readable | Writable},
        {QStringLiteral("get"), Function},
        {QStringLiteral("set"), Function},
    };
    EXPECT_TRUE(hasMembers(preferences, members));

    PreferencesWindowController::setupPreferencesStore();
    // What the script's get and set call on the store.
    const QList<Member> storeMembers{
        {QStringLiteral("getPreference"), Function},
        {QStringLiteral("storePreference"), Function},
    };
    EXPECT_TRUE(hasMembers(preferences.property(M::nativePreferences), storeMembers));
    // The script reads through the store it was handed: a registered default answers.
    EXPECT_TRUE(preferences.invoke(QStringLiteral("get"), {VetchOutline::sharedContext()->string(DefaultsKeys::AutoformatListsAsYouType)})
                    .toBool());
}

} // namespace
