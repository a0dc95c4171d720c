#pragma once
// A list of lines of one height, painted by a delegate over a model rather than built as a
// widget per line, so that a list of many thousand lines costs what its shown lines cost. It
// is as tall as its lines and has no scrolling of its own: it stands in the page, which
// scrolls. It is one stop of the keyboard (Tab enters it once and leaves it), whose arrows,
// Page Up/Down, Home and End move through the lines, the page following the current one; a
// screen reader reads each line as its text.

#include <QAbstractListModel>
#include <QListView>
#include <QMargins>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace zorvane {

class LineList : public QListView {
    Q_OBJECT
public:
    struct Lines {
        int count = 0;
        // What a screen reader reads of a line (also its display text).
        std::function<QString(int row)> text;
        // What it reads after that; none: nothing.
        std::function<QString(int row)> description;
        // Paints line `row` into `line`, in the view's palette and the theme's fonts.
        std::function<void(QPainter& painter, const QRect& line, int row)> paint;
        // What a pointer resting on line `row`, standing at `line`, shows as plain text (the
        // whole of a text the line shows cut); none or empty: no tooltip.
        std::function<QString(int row, const QRect& line)> tip{};
        // Where the focus outline of the current line stands inside the line, and its corners'
        // radius (0: the kit's own).
        QMargins focusMargins{};
        int focusRadius = 0;
    };

    // `lineHeight` is asked again after every theme change.
    LineList(Lines lines, std::function<int()> lineHeight, QWidget* parent = nullptr);

    int count() const { return lines_.count; }
    QString lineText(int row) const;
    // A click on a line, or Return, Enter or Space on the current one, calls `onActivate` with
    // its row; none: lines are only read.
    void setOnActivate(std::function<void(int row)> onActivate) { onActivate_ = std::move(onActivate); }
    int lineHeight() const { return height_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Model;
    class Delegate;
    void fit();
    // The page that holds the list scrolls the current line into view.
    void showCurrent();

    Lines lines_;
    std::function<int()> lineHeightOf_;
    int height_ = 0;
    Model* model_;
    std::function<void(int)> onActivate_;
};

// Lines of a title over a subtitle, one of which the user picks (search results to choose
// from): a click, Return, Enter or Space on a line calls `onPick` with its row. Each line is
// read as its title, described by its subtitle.
class PickLineList : public LineList {
    Q_OBJECT
public:
    struct Line {
        QString title;
        QString subtitle;
    };
    PickLineList(std::vector<Line> lines, std::function<void(int row)> onPick, QWidget* parent = nullptr);
    const std::vector<Line>& lines() const { return *lines_; }

private:
    PickLineList(std::shared_ptr<const std::vector<Line>> lines, std::function<void(int row)> onPick, QWidget* parent);
    std::shared_ptr<const std::vector<Line>> lines_;
};

// Entries that lead on (the groups of a catalogue), each painted as a card of a title over a
// subtitle with an icon at its end, a gap under each card. A click, Return, Enter or Space on
// an entry calls `onOpen` with its row. Each is read as its title, described by its subtitle;
// a title cut to its card reads whole in its tooltip.
class EntryCardList : public LineList {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        QString subtitle;
        QString icon;  // a theme icon name, drawn at the card's end
    };
    EntryCardList(std::vector<Entry> entries, int gap, std::function<void(int row)> onOpen, QWidget* parent = nullptr);
    const std::vector<Entry>& entries() const { return *entries_; }
    // Whether the entry's title shows cut at the list's width now.
    bool isCut(int row) const;

private:
    EntryCardList(std::shared_ptr<const std::vector<Entry>> entries, int gap, std::function<void(int row)> onOpen,
                  QWidget* parent);
    std::shared_ptr<const std::vector<Entry>> entries_;
    int gap_;
};

// Lines of a label at the left and a value at the right (the lines of a pay slip), some bold,
// some under a rule that parts them from the lines above, painted over a model: thousands of
// lines cost what the lines in sight cost. Each line is read as its label and its value; a
// label cut to its room reads whole in its tooltip.
class LabelValueList : public LineList {
    Q_OBJECT
public:
    struct Line {
        QString label;
        QString value;
        bool bold = false;
        bool ruleAbove = false;
    };
    explicit LabelValueList(std::vector<Line> lines, QWidget* parent = nullptr);
    const std::vector<Line>& lines() const { return *lines_; }
    // Whether the line's label shows cut at the list's width now.
    bool isCut(int row) const;

private:
    LabelValueList(std::shared_ptr<const std::vector<Line>> lines, QWidget* parent);
    std::shared_ptr<const std::vector<Line>> lines_;
};

}  // namespace zorvane
