// The region text is laid out in: a size, the padding inside every line fragment, and the
// overridable line fragment rectangle that shapes each line.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>

class LayoutManager;
class TextDisplay;
class TextView;

enum class WritingDirection { Natural = -1, LeftToRight = 0, RightToLeft = 1 };

class TextContainer {
public:
    // Wide enough never to wrap (line widths must stay within QTextLine's fixed-point range)
    // and tall enough never to end.
    static constexpr qreal Unlimited = 1.0e7;
    static constexpr qreal UnlimitedHeight = 1.0e15;

    explicit TextContainer(QSizeF size = QSizeF(Unlimited, UnlimitedHeight));
    virtual ~TextContainer();

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    bool widthTracksTextView() const { return m_widthTracksTextView; }
    void setWidthTracksTextView(bool on) { m_widthTracksTextView = on; }
    bool heightTracksTextView() const { return m_heightTracksTextView; }
    void setHeightTracksTextView(bool on) { m_heightTracksTextView = on; }
    qreal lineFragmentPadding() const { return m_lineFragmentPadding; }
    void setLineFragmentPadding(qreal padding);

    virtual bool containsPoint(QPointF point) const;
    virtual bool isSimpleRectangularTextContainer() const { return true; }
    // The rectangle a line may use for a proposed one. The base clips it to the container.
    virtual QRectF lineFragmentRect(const QRectF& proposed, qsizetype characterIndex,
                                    WritingDirection direction, QRectF* remaining) const;

    LayoutManager* layoutManager() const;
    void setLayoutManager(LayoutManager* layoutManager);
    TextView* textView() const;
    void setTextView(TextView* view);
    // What the layout manager draws with from the view showing this container; null without one.
    TextDisplay* display() const;

private:
    QSizeF m_size;
    bool m_widthTracksTextView = false;
    bool m_heightTracksTextView = false;
    qreal m_lineFragmentPadding = 5.0;
    QPointer<LayoutManager> m_layoutManager;
    QPointer<TextView> m_textView;
    TextDisplay* m_display = nullptr;
};
