/*
 * Tests two walks over Qt object trees. objectNamed searches depth-first and checks the starting
 * object first. subtreeDescription writes one tab-indented line per widget below the start, and
 * skips objects that are not widgets.
 */
#include "platform/objecttree.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QObject* named(QObject* parent, const char* name)
{
    auto* object = new QObject(parent);
    object->setObjectName(name);
    return object;
}

TEST(ObjectTree, ObjectNamedSearchesDepthFirstReceiverFirst)
{
    QObject root;
    root.setObjectName("target");
    QObject* a = named(&root, "a");
    // deep is two levels under a, and a comes before late among root's children. The search
    // descends into a before moving on, so it finds deep first. Asking for "" returns nullptr even
    // though an unnamed object exists.
    QObject* deep = named(named(a, ""), "deep");
    QObject* late = named(&root, "deep");

    EXPECT_EQ(objectNamed(&root, "target"), &root);
    EXPECT_EQ(objectNamed(&root, "deep"), deep);
    EXPECT_EQ(objectNamed(late, "deep"), late);
    EXPECT_EQ(objectNamed(&root, ""), nullptr);
    EXPECT_EQ(objectNamed(&root, "none"), nullptr);
    EXPECT_EQ(objectNamed(nullptr, "a"), nullptr);
}

// Each line gives the class, name= only when a name is set, hidden= only when true, and the frame.
// When the background is auto-filled, the colour is given as fractions: alpha 128/255 prints as
// 0.5.
TEST(ObjectTree, SubtreeDescriptionHasOneLinePerWidget)
{
    QWidget root;
    root.setObjectName("root");
    root.setGeometry(10, 20, 300, 200);
    auto* label = new QLabel(&root);
    label->setGeometry(1, 2, 30, 40);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(label->backgroundRole(), QColor(255, 0, 0, 128));
    label->setPalette(palette);
    auto* hidden = new QWidget(label);
    hidden->setObjectName("gone");
    hidden->setGeometry(0, 0, 5, 6);
    hidden->hide();
    new QObject(&root); // not a widget: not described

    // Nothing is shown, so Qt counts the top-level window as hidden; children count only when hidden
    // themselves.
    EXPECT_EQ(subtreeDescription(&root), "<QWidget name=root hidden=true frame=(10, 20, 300, 200)>\n"
                                         "\t<QLabel frame=(1, 2, 30, 40) backgroundColor=(1.0, 0.0, 0.0, 0.5)>\n"
                                         "\t\t<QWidget name=gone hidden=true frame=(0, 0, 5, 6)>\n");
    EXPECT_EQ(subtreeDescription(nullptr), "");
}

} // namespace
