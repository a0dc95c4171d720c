/*
 * Lets the user find a student by typing and pick one from the matches. Typing restarts a pause
 * timer, while submitting searches at once; both end in go(), which runs the search callback and
 * then refills rows_ and the list. Each search takes a ticket, so only the newest answer changes a
 * visible dialog. List positions equal positions in rows_, which is how choose() turns a click
 * into the chosen record before accepting the dialog.
 */
#include "shared/admin_ui/student_search_dialog.h"

#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/status_lines.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr int kSearchDialogWidth = 420;
constexpr int kTileInsetV = 4;  // above and below a match's two lines

QFont roleFont(TextRole role) { return AdminTheme::instance().text().style(role).font(); }

// A match in two lines: its title, and under it the father's name small and muted.
class MatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style then draws the item's background and states without its text; the title is
        // read from the index again further down.
        opt.text.clear();
        const QWidget* widget = option.widget;
        // An option may come without a widget, in which case the application's style draws it.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect area = option.rect.adjusted(Metrics::inputInset, kTileInsetV, -Metrics::inputInset, -kTileInsetV);
        const QFont titleFont = roleFont(TextRole::BodyMedium);
        const QFont subtitleFont = roleFont(TextRole::BodySmall);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics subtitleMetrics(subtitleFont);
        // The view uses the same painter for other items, so the font and pen set here must be
        // restored.
        painter->save();
        painter->setFont(titleFont);
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect titleRect(area.left(), area.top(), area.width(), titleMetrics.height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width()));
        painter->setFont(subtitleFont);
        painter->setPen(colorOf(ColorRole::Muted));
        // QRect::bottom() is the last row inside the rectangle: a title at top 4 with height 20
        // ends at 23, so the subtitle starts at 24.
        const QRect subtitleRect(area.left(), titleRect.bottom() + 1, area.width(), subtitleMetrics.height());
        painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          subtitleMetrics.elidedText(index.data(StudentSearchDialog::kSubtitleRole).toString(),
                                                     Qt::ElideRight, area.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Adds up what paint() lays out: line heights of 20 and 16 with two insets of 4 make 44. A
        // change to the lines in paint() has to be made here as well, or text is cut off.
        const int height = QFontMetrics(roleFont(TextRole::BodyMedium)).height()
                           + QFontMetrics(roleFont(TextRole::BodySmall)).height() + 2 * kTileInsetV;
        return {kSearchDialogWidth, height};
    }
};

}  // namespace

// ---- StudentSearchDialog --------------------------------------------------------------------------

StudentSearchDialog::StudentSearchDialog(StudentSearch search, QWidget* parent)
    : QDialog(parent), search_(std::move(search))
{
    setWindowTitle(QStringLiteral("Student Name"));
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("Student Name"), this);
    setTextStyle(title, TextRole::TitleLarge);
    column->addWidget(title);

    auto* content = new QWidget(this);
    content->setFixedWidth(kSearchDialogWidth);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    field_ = new AppTextField(QStringLiteral("Name, father name or Reg No (2 letters at least)"), 1, content);
    body->addWidget(field_);
    progress_ = progressLine(content);
    progress_->hide();
    body->addWidget(progress_);
    error_ = dangerText(content);
    body->addWidget(error_);
    list_ = new QListWidget(content);
    // Nothing stays selected because a click is already the choice and closes the dialog.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // Every match is two lines of the same fonts: the list measures one, not thousands.
    list_->setUniformItemSizes(true);
    // setItemDelegate() does not take ownership, so the list is given as parent to delete the
    // delegate.
    list_->setItemDelegate(new MatchDelegate(list_));
    body->addWidget(list_, 1);
    column->addWidget(content, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonKind(cancel_, ButtonKind::Text);
    // An auto-default button in a QDialog can be pressed by Enter; without this, Enter in the
    // search field could cancel the dialog.
    cancel_->setAutoDefault(false);
    actions->addWidget(cancel_);
    column->addLayout(actions);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // A search waits for a pause in typing, so a name typed at speed asks the server once.
    pause_ = new QTimer(this);
    pause_->setObjectName(QStringLiteral("typingPause"));
    pause_->setSingleShot(true);
    pause_->setInterval(kTypingPauseMs);
    // The timer can still fire after the dialog has been closed, so a hidden dialog starts no
    // search. The length is measured after trimming: " a " counts as 1 and is skipped, "al" counts
    // as 2 and is searched.
    connect(pause_, &QTimer::timeout, this, [this] {
        if (!isVisible())
            return;
        const QString trimmed = field_->text().trimmed();
        if (trimmed.size() >= 2)
            runDetached(go(trimmed));
    });
    // start() on a running timer begins the interval again, so it runs out only after the last
    // edit.
    connect(field_, &AppTextField::textEdited, this, [this] { pause_->start(); });
    connect(field_, &AppTextField::submitted, this, [this] {
        // Stopping the timer keeps a pending pause from sending the same search a second time.
        pause_->stop();
        runDetached(go(field_->text().trimmed()));
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    setFocusProxy(field_->input());
    field_->input()->setFocus();
}

void StudentSearchDialog::choose(int index)
{
    // Also covers the -1 that QListWidget::row() returns for an item it does not hold.
    if (index < 0 || index >= int(rows_.size()))
        return;
    // Stored before accept(), so code that reacts to the dialog's acceptance already finds the
    // choice.
    chosen_ = rows_[std::size_t(index)];
    accept();
}

void StudentSearchDialog::setBusy(bool busy)
{
    busy_ = busy;
    progress_->setVisible(busy);
}

// Runs one search from busy line to result. The text is taken by value because the coroutine
// outlives the call that started it.
QCoro::Task<void> StudentSearchDialog::go(QString text)
{
    // If "ali" is submitted while "al" is still under way, the answer to "al" carries an older
    // ticket and is dropped. It leaves the busy line alone, since that now belongs to the newer
    // search.
    const auto ticket = serial_.next();
    QPointer<StudentSearchDialog> self(this);
    setBusy(true);
    error_->clear();
    error_->hide();
    // The copy stays in the coroutine's frame, so the callable survives even if the dialog is
    // destroyed during the wait.
    const StudentSearch search = search_;

    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await search(text);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    // A dialog that has closed changes nothing; an answer to an older search is dropped.
    if (!self || !self->isVisible() || !self->serial_.isLatest(ticket))
        co_return;
    self->setBusy(false);
    // On failure rows_ and the list both keep the previous matches, so they still agree and remain
    // clickable under the error.
    if (failure) {
        self->error_->setText(*failure);
        self->error_->show();
        co_return;
    }
    // Nothing is awaited between replacing rows_ and rebuilding the list, so no click can meet a
    // list that belongs to other rows.
    self->rows_ = std::move(rows);
    self->showRows();
}

void StudentSearchDialog::showRows()
{
    // Painting is held back until all rows are in, which spares a long list repeated redraws.
    list_->setUpdatesEnabled(false);
    list_->clear();
    for (const Json& row : rows_) {
        auto* item = new QListWidgetItem(asText(member(row, "registrationNo")) + QStringLiteral(" - ")
                                         + asText(member(row, "name")));
        const QString father = asText(member(row, "fatherName"));
        item->setData(kSubtitleRole, father);
        // The delegate paints the father's name separately, so it is joined to the title here for
        // screen readers: "12 - A" with father "B" reads "12 - A, B", and without a father there
        // is no trailing comma.
        item->setData(Qt::AccessibleTextRole, father.isEmpty() ? item->text() : item->text() + QStringLiteral(", ") + father);
        list_->addItem(item);
    }
    list_->setUpdatesEnabled(true);
}

}  // namespace zorvane
