// A script context on the real bundle with one outline made from a small document.
#pragma once

#include "scripttest.h"

#include "vetch/outline/outline.h"

#include <optional>

class OutlineTest : public ScriptTest {
protected:
    static QString documentText()
    {
        return QStringLiteral("Home:\n"
                              "\t- Buy milk @due(2024-05-01) @priority(2)\n"
                              "\t\tA note about milk\n"
                              "\t- Call (office) @done\n"
                              "Work: @flag\n"
                              "\tReview draft @waiting\n");
    }

    void SetUp() override
    {
        ScriptTest::SetUp();
        outline.emplace(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), documentText()));
    }

    void TearDown() override
    {
        outline.reset();
        ScriptTest::TearDown();
    }

    QString text() const { return outline->serialize().value_or(QStringLiteral("<serialize failed>")); }

    // The items by path of child indexes from the root: item({0, 1}) is the second child of
    // the first top-level item.
    ItemType item(std::initializer_list<int> path) const
    {
        ItemType found = outline->root();
        for (int index : path)
            found = found.children().value(index);
        return found;
    }

    // Runs a script function with the values as arguments and answers its Boolean result.
    bool check(const QString& function, const QList<ScriptValue>& args) { return eval(function).call(args).toBool(); }

    std::optional<Outline> outline;
};
