// The members the host calls by name on a script style sheet exist on a live sheet of the real
// bundle. The names are the host's own constants, so a rename on either side fails here.
#include "scriptcontract.h"
#include "style/stylesheet.h"
#include "styletest.h"

using namespace ScriptContract;

namespace {

class ScriptContractTest : public StyleTest {};

TEST_F(ScriptContractTest, AScriptStyleSheetHasTheMembersTheHostCalls)
{
    using M = StyleSheet::ScriptMember;
    const QList<Member> members{
        {M::error, Readable},
        {M::getComputedStyleKeyPathForElement, Function},
        {M::getComputedStyleForKeyPath, Function},
    };
    const std::shared_ptr<StyleSheet> sheet = StyleSheet::create(std::nullopt, *context);
    EXPECT_TRUE(hasMembers(sheet->jsStyleSheet(), members));
}

} // namespace
