/*
 * Smoke test: a TextView builds and hands back the string it was given.
 */
#include "platform/text/layoutmanager.h"
#include "platform/text/textstorage.h"
#include "platform/text/textview.h"
#include "testfont.h"

#include <gtest/gtest.h>

TEST(TextViewSmoke, Builds)
{
    TextView view;
    view.setString(QStringLiteral("abc"));
    EXPECT_EQ(view.string(), QStringLiteral("abc"));
}
