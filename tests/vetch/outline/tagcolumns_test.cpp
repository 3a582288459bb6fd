// The columns of common tags the host reads from a file's bytes on a thread of its own hold
// what the script reads from the same text, line for line, and a large file's rows use them.
#include "scripttest.h"

#include "vetch/outline/outline.h"
#include "vetch/outline/tagcolumns.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class TagColumnsTest : public ScriptTest {
protected:
    // Each line's value of the tag as the script's rows read it (null: none).
    QVariantList scriptColumn(const Outline& outline, const QString& name)
    {
        return eval(QStringLiteral("(o, name) => { const rows = o._rows; if (rows === null) return [];"
                                   " const column = rows.tagColumn(name); const out = []; for (let r = 1; r <= rows.count; r++) out.push(column.get(r)); return out; }"))
            .call({outline.jsOutline(), context->string(name)})
            .toVariant()
            .toList();
    }

    // The rows' count of lines and length of text, as the host's columns must match them.
    std::pair<qsizetype, qsizetype> scriptShape(const Outline& outline)
    {
        const QVariantList shape = eval(QStringLiteral("(o) => (o._rows ? [o._rows.count, o._rows.text.length] : [0, 0])"))
                                       .call({outline.jsOutline()})
                                       .toVariant()
                                       .toList();
        return {shape.value(0).toLongLong(), shape.value(1).toLongLong()};
    }

    static QVariantList hostColumn(const tagcolumns::Columns& columns, const QString& name)
    {
        QVariantList out(columns.lineCount);
        for (const tagcolumns::Column& column : columns.columns) {
            if (column.name != name)
                continue;
            for (std::size_t k = 0; k < column.rows.size(); ++k)
                out[qsizetype(column.rows[k]) - 1] = column.values.value(column.indexes[k] - 2);
        }
        return out;
    }

    // The host's reading of `text` against the script's, for each tag named.
    void expectSameColumns(const QByteArray& utf8, const QStringList& names)
    {
        const Outline outline = Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), QString::fromUtf8(utf8));
        const tagcolumns::Columns read = tagcolumns::readNamed(std::string_view(utf8.constData(), std::size_t(utf8.size())), names);
        EXPECT_EQ(std::make_pair(read.lineCount, read.textLength), scriptShape(outline));
        for (const QString& name : names) {
            const QVariantList script = scriptColumn(outline, name);
            const QVariantList host = hostColumn(read, name);
            ASSERT_EQ(host.size(), script.size()) << name.toStdString();
            for (qsizetype r = 0; r < script.size(); ++r)
                EXPECT_EQ(host[r], script[r]) << "@" << name.toStdString() << " on line " << r + 1;
        }
    }
};

TEST_F(TagColumnsTest, ReadsEachLineAsTheScriptDoes)
{
    const QStringList lines{
        QStringLiteral("Home:"),
        QStringLiteral("\t- Buy @due(2024-05-01) @due(2025-01-01)"), // the first tells
        QStringLiteral("\t- x @dues(1) @due(2)"), // a longer name first
        QStringLiteral("\tx@due(3) @due(4)"), // no tag without a space before it
        QStringLiteral("@due(5)"),
        QStringLiteral("\t\t@due(6) @done"),
        QStringLiteral("a @note(see @due(7)) b"), // inside another tag's value
        QStringLiteral("a @note(see \\) @due(8)"), // inside it, past an escaped ")"
        QStringLiteral("a (x @due(9)"), // a "(" that is no value
        QStringLiteral("a @due(x\\)y) b @done(\\\\)"), // escapes undone
        QStringLiteral("a @due( unterminated"),
        QStringLiteral("a @x( @due(10)"), // no value after an unterminated one
        QStringLiteral("a @due"),
        QStringLiteral("a @due()"),
        QStringLiteral("a @due. end @done(2020-01-01)."),
        QStringLiteral("a @due.(1)"),
        QStringLiteral("a\u00a0@due(nbsp) b\u3000@done(wide)"), // spaces beyond ASCII
        QStringLiteral("Ünïcödé @due(日本) @dué(x)"),
        QStringLiteral("😀 @due(emoji😀) x😀@done(no)"),
        QStringLiteral("xé@due(1)"),
        QStringLiteral("@due(a)@due(b)"),
        QStringLiteral("a @@due(1) @due\\(2)"),
        QStringLiteral("- @due(task)"),
        QStringLiteral("Project @due(p):"),
        QString(),
        QStringLiteral("\t"),
        QStringLiteral("a @due(cr)\rb"), // a "\r" that ends no line is text
        QStringLiteral("@duedate @due(6) email@due.com @due(13)"),
        QStringLiteral("@due\u00a0(16)"),
        QStringLiteral("@p(a (b @due(24)) @due(25)"),
        QStringLiteral("@p(x\\\\) @due(18)"),
        QStringLiteral("@p(x\\) @due(19)) @due(20)"),
        QStringLiteral("@p(a(b) @due(21)"),
        QStringLiteral("a (b) @due(22) (@done(23))"),
        QStringLiteral("@due(a\\) @done(8)) @done(9)"),
        QStringLiteral("\t@d(@due(5)) @due(6) @d(1)@d(2) @d(3)"),
    };
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8();
    const QStringList names{QStringLiteral("due"), QStringLiteral("done"), QStringLiteral("note"), QStringLiteral("dué"),
                            QStringLiteral("x"), QStringLiteral("p"), QStringLiteral("d")};
    expectSameColumns(text, names);
    // Line breaks and a byte-order mark as files hold them.
    expectSameColumns(QByteArray(text).replace('\n', "\r\n"), names);
    expectSameColumns("\xef\xbb\xbf" + text + "\r\n@due(last)\r", names);
    expectSameColumns("a @due(1)\n\n\n", names);
    expectSameColumns(QByteArray(), names);
}

TEST_F(TagColumnsTest, ReadsALargeTextInStretchesAsOne)
{
    // Over 8 MB: read in several stretches and many pieces, whose lines number on and whose
    // values are kept once across them.
    QByteArray text;
    for (int i = 0; text.size() < (9 << 20); ++i) {
        text += i % 10 == 0 ? QByteArrayLiteral("Project ") + QByteArray::number(i) + ":\n" : QByteArrayLiteral("\t- task ");
        if (i % 10 == 0)
            continue;
        text += QByteArray::number(i) + (i % 7 == 0 ? " déjà" : "") + " @due(2026-" + QByteArray::number(1 + i % 12) + "-"
            + QByteArray::number(1 + i % 28) + ")" + (i % 3 == 0 ? " @done" : "") + "\n";
    }
    expectSameColumns(text, {QStringLiteral("due"), QStringLiteral("done")});
}

TEST_F(TagColumnsTest, ChoosesTheCommonTags)
{
    QByteArray text;
    for (int i = 0; i < 1000; ++i) {
        text += "- task @due(" + QByteArray::number(i % 3) + ")";
        if (i % 2 == 0)
            text += " @id(" + QByteArray::number(i) + ")"; // a value a line
        if (i % 5 == 0)
            text += " @flag";
        if (i == 500)
            text += " @rare";
        text += '\n';
    }
    const auto names = [](const tagcolumns::Columns& read) {
        QStringList out;
        for (const tagcolumns::Column& column : read.columns)
            out.append(column.name);
        return out;
    };
    const std::string_view utf8(text.constData(), std::size_t(text.size()));
    EXPECT_EQ(names(tagcolumns::readLikely(utf8)), (QStringList{QStringLiteral("due"), QStringLiteral("id"), QStringLiteral("flag")}));
    EXPECT_EQ(names(tagcolumns::readLikely(utf8, 2)), (QStringList{QStringLiteral("due"), QStringLiteral("id")}));
    // A tag with more values than a column may hold is left out.
    EXPECT_EQ(names(tagcolumns::readLikely(utf8, 6, 100)), (QStringList{QStringLiteral("due"), QStringLiteral("flag")}));
}

TEST_F(TagColumnsTest, ALargeFilesRowsUseTheHostsColumns)
{
    QByteArray text;
    for (int i = 0; text.size() < (2 << 20); ++i)
        text += "- task " + QByteArray::number(i) + " @due(2026-01-" + QByteArray::number(10 + i % 20) + ")"
            + (i % 4 == 0 ? " @done" : "") + "\n";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("large.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
    file.close();

    const Outline fromFile = Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(fromFile.replaceContentsWithUtf8(file), std::nullopt);
    const Outline fromText = Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), QString::fromUtf8(text));
    const auto answer = [&](const Outline& outline, const QString& query) {
        QStringList bodies;
        for (const ItemType& item : outline.evaluateItemPath(query))
            bodies.append(item.body());
        return bodies;
    };
    for (const QString& query : {QStringLiteral("//@due <[d] 2026-01-15 and not @done"), QStringLiteral("@done"),
                                 QStringLiteral("@due = 2026-01-29")}) {
        const QStringList expected = answer(fromText, query);
        EXPECT_FALSE(expected.isEmpty()) << query.toStdString();
        EXPECT_EQ(answer(fromFile, query), expected) << query.toStdString();
    }
    // The file's rows took both columns from the host; the text's read them itself.
    const ScriptValue taken = eval(QStringLiteral("(o) => o._rows.tagColumns.map((c) => c.constructor.name).join()"));
    EXPECT_EQ(taken.call({fromFile.jsOutline()}).toString(), QStringLiteral("RowValues,RowValues"));
    EXPECT_EQ(taken.call({fromText.jsOutline()}).toString(), QStringLiteral("TagValues,TagValues"));
}

} // namespace
