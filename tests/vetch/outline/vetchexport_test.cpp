// The members of the script's "Vetch" export, read by name.
#include "scripttest.h"

#include "vetch/outline/vetchexport.h"

TEST_F(ScriptTest, VetchMembersAreReadByName)
{
    const ScriptValue commands = Vetch::member(*context, QStringLiteral("commands"));
    EXPECT_TRUE(commands.invoke(QStringLiteral("findCommands"), {context->string(QStringLiteral("*"))}).isArray());
    const ScriptValue preferences = Vetch::member(*context, QStringLiteral("preferences"));
    EXPECT_TRUE(preferences.hasProperty(QStringLiteral("nativePreferences")));
    // Each read answers the same script object.
    EXPECT_TRUE(preferences.strictEquals(Vetch::member(*context, QStringLiteral("preferences"))));
}

using VetchExportDeathTest = ScriptTest;

TEST_F(VetchExportDeathTest, MissingMemberStopsNamingIt)
{
    EXPECT_DEATH(Vetch::member(*context, QStringLiteral("noSuchMember")), "\"Vetch\" export has no member \"noSuchMember\"");
}
