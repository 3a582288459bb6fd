// One prepared row of a palette's list: what the row shows (a header's title, or an entry's
// title with its matched characters, a detail text and the title's indentation) and in which
// colours. The palette makes one for each row it draws and hands it to the caller's
// willDisplay handler, which may change it (a command palette puts the key in the detail).
#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <QTextLayout>

class ChoicePaletteTableCellView {
public:
    // Light: an ordinary row; Dark: a selected row. Raised and Lowered keep the colours.
    enum class BackgroundStyle { Light, Dark, Raised, Lowered };

    ChoicePaletteTableCellView(bool isHeader, const QPalette& palette);

    // A group's header row ("HeaderCell"), or an entry's row ("TitleDataCell").
    bool isHeader() const { return m_isHeader; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // Positions (UTF-16 units) of the title drawn over the match colour.
    const QList<int>& highlightedPositions() const { return m_highlighted; }
    void setHighlightedPositions(const QList<int>& positions) { m_highlighted = positions; }
    QColor highlightColor() const { return m_highlightColor; }
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color) { m_titleColor = color; }

    // Formats a chooser lays over stretches of the title (a tint, a strikethrough), drawn
    // under the match highlight.
    const QList<QTextLayout::FormatRange>& titleFormats() const { return m_titleFormats; }
    void addTitleFormat(int start, int length, const QTextCharFormat& format)
    {
        m_titleFormats.append({start, length, format});
    }

    const QString& detail() const { return m_detail; }
    void setDetail(const QString& detail) { m_detail = detail; }
    QColor detailColor() const { return m_detailColor; }
    void setDetailColor(const QColor& color) { m_detailColor = color; }
    // Filled behind the detail text; invalid: none.
    QColor detailBackgroundColor() const { return m_detailBackgroundColor; }
    void setDetailBackgroundColor(const QColor& color) { m_detailBackgroundColor = color; }

    // The title's leading offset in pixels.
    qreal indentation() const { return m_indentation; }
    void setIndentation(qreal indentation) { m_indentation = indentation; }

    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    // Stores the style, then updateLabelColors().
    void setBackgroundStyle(BackgroundStyle style);
    // Light: the title and the detail in the control text colour; Dark: in the selected
    // row's text colour; Raised and Lowered: unchanged.
    void updateLabelColors();

    // The label colour a title starts with.
    QColor labelColor() const { return m_palette.color(QPalette::WindowText); }

private:
    bool m_isHeader;
    QPalette m_palette;
    QString m_title;
    QList<int> m_highlighted;
    QList<QTextLayout::FormatRange> m_titleFormats;
    QColor m_highlightColor;
    QColor m_titleColor;
    QString m_detail;
    QColor m_detailColor;
    QColor m_detailBackgroundColor;
    qreal m_indentation = 0;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::Light;
};
