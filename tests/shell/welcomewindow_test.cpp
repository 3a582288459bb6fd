// The window at start: an editor on the welcome outline, under the main menu.
#include "editorview/outlineeditorviewcontroller.h"
#include "platform/text/textstorage.h"
#include "shell/appdelegate.h"
#include "shell/mainmenu.h"
#include "shell/welcomewindow.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(WelcomeWindow, ShowsAnEditorOnTheWelcomeOutlineUnderTheMainMenu)
{
    // The shared context is set once per process; a context already set by another test is kept.
    if (!VetchOutline::hasSharedContext())
        VetchOutline::setSharedContext(new VetchScriptContext(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"))));
    OutlineEditorAppDelegate delegate;
    MainMenu menu(delegate);
    // The menu lives on the stack, so the shared pointer is cleared at the end, after the window's
    // scope has closed.
    MainMenu::setShared(&menu);
    {
        WelcomeWindow window;
        ASSERT_NE(window.editorViewController(), nullptr);
        EXPECT_EQ(window.centralWidget(), window.editorViewController()->editorView());
        QFile file(resourcePath(QStringLiteral("Welcome"), QStringLiteral("txt")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString welcome = QString::fromUtf8(file.readAll());
        // The editor's text equals the resource file byte for byte after UTF-8 decoding.
        EXPECT_EQ(window.outlineText(), welcome);
        // Projects, tasks, notes and tags, all shown.
        EXPECT_TRUE(welcome.contains(QStringLiteral(":\n\t- ")));
        EXPECT_TRUE(welcome.contains(QStringLiteral(" @")));
        EXPECT_FALSE(window.editorViewController()->editorView()->textStorage()->string().isEmpty());
    }
    MainMenu::setShared(nullptr);
}

} // namespace
