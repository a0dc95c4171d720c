/*
 * Shows leave applications in a table filtered by status and sends the decision on one of them
 * with an optional comment. The loader reads the chosen filter through a shared string and fills
 * two maps by application id: the comments as stored and the comments as typed. Typing changes
 * only the second, the unsaved check compares the two, and a decision takes its comment from the
 * second. Choosing a filter must therefore write the shared string before the list starts over.
 */
#include "features/admin/leave/student_leaves_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kLeaveChipGap = 8;
constexpr int kLeaveCommentWidth = 170;
constexpr int kLeaveCommentMax = 300;
// Counted from zero in the headers set in start(): the comment stands under "Decision", and the
// untitled column after it holds the buttons. Moving a column means changing this too, or typing
// would redraw the wrong cell.
constexpr int kCommentColumn = 5;

Tone leaveTone(const QString& status)
{
    if (status == QLatin1String("Approved"))
        return Tone::Success;
    if (status == QLatin1String("Rejected"))
        return Tone::Danger;
    // Pending and any status not matched exactly above get the warning tone.
    return Tone::Warning;
}

}  // namespace

// Each word is at once the chip's label, its object name and the filter passed to the server, so
// rewording one changes the request as well.
const QStringList StudentLeavesScreen::kFilters{QStringLiteral("Pending"), QStringLiteral("Approved"),
                                                QStringLiteral("Rejected"), QStringLiteral("All")};

QString leaveRange(const Json& from, const Json& to)
{
    const std::optional<QDate> first = writtenDay(from);
    const std::optional<QDate> last = writtenDay(to);
    if (!first || !last)
        return QString();
    // Whole days are compared, so a leave from 3 March to 3 March shows one date, while one from 3
    // to 5 March shows both with a dash between. If either day cannot be read, the cell stays
    // empty.
    if (*first == *last)
        return dateLong(from);
    return dateLong(from) + QString::fromUtf8(" \u2013 ") + dateLong(to);
}

QString leaveAppliedOn(const Json& value)
{
    // As the parent's phone wrote it: no zone conversion.
    const std::optional<WrittenTime> written = writtenTime(value);
    // Without a readable time nothing is shown, not even the date.
    if (!written)
        return QString();
    const QTime time = written->time;
    return dateLong(value) + QLatin1Char(' ') + two(time.hour()) + QLatin1Char(':') + two(time.minute());
}

StudentLeavesScreen::StudentLeavesScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Student Leave Applications"));
    column->addWidget(page);

    auto* intro = new QLabel(QStringLiteral(
        "Applications sent by parents from the mobile app. The parent sees your decision and comment there."));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    kit::setText(intro, TextRole::BodyMedium, ColorRole::Muted);
    intro->setContentsMargins(0, 0, 0, kLeaveChipGap);
    page->addChild(intro);

    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, kLeaveChipGap, kLeaveChipGap);
    for (const QString& filter : kFilters) {
        auto* chip = new QPushButton(filter);
        chip->setObjectName(filter);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        setButtonKind(chip, ButtonKind::Chip);
        chip->setChecked(filter == filter_);
        // Also the chosen chip loads again.
        connect(chip, &QPushButton::clicked, this, [this, filter] { pickFilter(filter); });
        chips_.append(chip);
        flow->addWidget(chip);
    }
    page->addChild(withCardGap(chips));

    // The decision's comment is an input drawn in its cell and its buttons icons drawn beside
    // it, in a column of their own: hundreds of applications hold no control per row. The list
    // is made once the screen stands in the shell, since it loads at once.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("Student Leave Applications"), listHolder_));
    // A comment typed and not sent is unsaved.
    new UnsavedEdits(this, [this] {
        // An application with no stored entry counts as having an empty comment, so typing and
        // then clearing it leaves nothing unsaved. The comparison is exact: a stored "ok" against
        // a typed "ok " is unsaved until the space is removed.
        for (const auto& [id, typed] : comments_) {
            const auto stored = stored_.find(id);
            if (typed != (stored == stored_.end() ? QString() : stored->second))
                return true;
        }
        return false;
    });
}

GridTable* StudentLeavesScreen::table() const
{
    // There is no table until the list has been made, so callers must be ready for null.
    const RecordList* list = list_->grid();
    return list ? list->table() : nullptr;
}

QPushButton* StudentLeavesScreen::chip(const QString& filter) const
{
    for (QPushButton* chip : chips_)
        if (chip->objectName() == filter)
            return chip;
    return nullptr;
}

QString StudentLeavesScreen::comment(qint64 id) const
{
    const auto found = comments_.find(id);
    return found == comments_.end() ? QString() : found->second;
}

void StudentLeavesScreen::start()
{
    const auto make = [this] {
        RecordList::Options options;
        options.headers = {QStringLiteral("Student"), QStringLiteral("Leave"), QStringLiteral("Reason"),
                           QStringLiteral("Applied"), QStringLiteral("Status"), QStringLiteral("Decision"), QString()};
        const PageApi api = api_;
        // The loader holds the shared string and a guarded pointer, not the screen itself: a
        // filter picked later reaches the loader already built, and a load that ends after the
        // screen has gone touches none of its members.
        const std::shared_ptr<QString> listed = listed_;
        const QPointer<StudentLeavesScreen> self(this);
        options.loader = RecordList::wholeList([api, listed, self]() -> QCoro::Task<JsonRows> {
            AdminApi local = apiIn(api);
            // Copied before the wait, so picking another filter meanwhile does not alter the
            // request under way.
            const QString filter = *listed;
            JsonRows rows = rowsOf(co_await local.attendance().studentLeaves(filter));
            // The stored comment replaces whatever was typed and not sent.
            if (self)
                for (const Json& row : rows) {
                    const qint64 id = asInt(member(row, "id"));
                    // Both maps get the same text, so a freshly loaded row has nothing unsaved.
                    // Applications absent from this answer keep their entries, so a comment typed
                    // on a row that another filter hides still counts as unsaved.
                    self->stored_[id] = asText(member(row, "reviewComment"));
                    self->comments_[id] = self->stored_[id];
                }
            co_return rows;
        });
        // "Pending" gives "No pending leave applications." and "All" gives "No leave
        // applications."
        const QString which = filter_ == QLatin1String("All") ? QString() : filter_.toLower() + QLatin1Char(' ');
        options.emptyText = QStringLiteral("No ") + which + QStringLiteral("leave applications.");
        options.rowBuilder = [self](const Json& row, int index) -> std::vector<TableCell> {
            if (!self)
                return {};
            TableCell student(asText(member(row, "studentName")));
            student.note = asText(member(row, "regNo"));
            TableCell leave(leaveRange(member(row, "fromDate"), member(row, "toDate")));
            leave.note = asText(member(row, "days")) + QStringLiteral(" day(s)");
            const QString statusText = asText(member(row, "status"));
            TableCell status = TableCell::pillOf(statusText, leaveTone(statusText));
            status.note = asText(member(row, "reviewComment"));
            // The cells follow the order of the headers, seven of each, which puts the comment
            // cell at kCommentColumn.
            return {student, leave, asText(member(row, "reason")), leaveAppliedOn(member(row, "appliedOn")), status,
                    self->commentCell(row, index), self->decisionCell(row)};
        };
        return options;
    };
    showOwnListFor(listHolder_, list_, make, QStringLiteral("leaveList"));
}

void StudentLeavesScreen::pickFilter(const QString& filter)
{
    // Both copies change before the list starts over: the loader reads the shared one, while the
    // chips and the empty text go by filter_.
    filter_ = filter;
    *listed_ = filter;
    // A click toggles a checkable button by itself, so clicking the chosen chip would leave it
    // unchecked; setting every chip again keeps exactly the chosen one checked.
    for (QPushButton* chip : chips_)
        chip->setChecked(chip->objectName() == filter_);
    // Before the list is made there is nothing to reload; start() then builds it from the filter
    // kept here.
    if (RecordList* list = list_->grid()) {
        // The list was built with the empty text of an earlier filter, so the text has to be
        // replaced along with the rows.
        const QString which = filter_ == QLatin1String("All") ? QString() : filter_.toLower() + QLatin1Char(' ');
        list->table()->setEmptyText(QStringLiteral("No ") + which + QStringLiteral("leave applications."));
        // Also the chosen chip loads again, from the loading sign.
        runDetached(list->startOver());
    }
}

TableCell StudentLeavesScreen::commentCell(const Json& row, int index)
{
    const qint64 id = asInt(member(row, "id"));
    const QString typed = comment(id);
    // The field is made only while the comment is edited; the screen keeps the text.
    const QPointer<StudentLeavesScreen> self(this);
    TableCell cell = TableCell::input(typed.isEmpty() ? QStringLiteral("Comment (optional)") : typed, kLeaveCommentWidth,
                                      [self, id, index, row](QWidget* parent) -> QWidget* {
        if (!self)
            return nullptr;
        auto* field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("comment-%1").arg(id));
        field->setPlaceholderText(QStringLiteral("Comment (optional)"));
        field->setAccessibleName(QStringLiteral("Comment (optional)"));
        field->setValidator(new LengthValidator(kLeaveCommentMax, field));
        // Filled from the screen's map and not from the drawn cell, so the hint shown for an empty
        // comment never becomes its text.
        field->setText(self->comment(id));
        // textEdited fires for the user's typing but not for setText, so opening the field records
        // nothing.
        QObject::connect(field, &QLineEdit::textEdited, self, [self, id, index, row](const QString& text) {
            self->comments_[id] = text;
            GridTable* table = self->table();
            const std::optional<JsonRows> shown = self->list() ? self->list()->rows() : std::nullopt;
            // The index dates from when the cell was built, and a reload may have put another
            // application there. If row 2 held id 41 and now holds id 57, the text is still kept
            // under 41, but the cell of 57 is left alone.
            if (table && shown && index < int(shown->size()) && asInt(member(shown->at(std::size_t(index)), "id")) == id)
                table->setCell(index, kCommentColumn, self->commentCell(row, index));
        });
        return field;
    });
    // An empty comment shows its hint, muted.
    if (typed.isEmpty())
        cell.color = ColorRole::Muted;
    return cell;
}

TableCell StudentLeavesScreen::decisionCell(const Json& row)
{
    // A decision can be reversed: an approved application still offers Reject, a rejected one
    // Approve, and a pending one both.
    const QString status = asText(member(row, "status"));
    const QPointer<StudentLeavesScreen> self(this);
    const qint64 id = asInt(member(row, "id"));
    // The handler keeps only the id and the choice, so the comment is looked up when the button is
    // pressed, not when the row was drawn.
    const auto decide = [self, id](bool approve) {
        return [self, id, approve] {
            if (self)
                runDetached(self->decide(id, approve));
        };
    };
    return TableCell::actionsOf({
        CellAction{.icon = QStringLiteral("check"), .tooltip = QStringLiteral("Approve"), .onTriggered = decide(true),
                   .color = ColorRole::Success, .enabled = status != QLatin1String("Approved")},
        CellAction{.icon = QStringLiteral("close"), .tooltip = QStringLiteral("Reject"), .onTriggered = decide(false),
                   .color = ColorRole::Error, .enabled = status != QLatin1String("Rejected")},
    });
}

QCoro::Task<void> StudentLeavesScreen::decide(qint64 id, bool approve)
{
    // A second press while this application is still being acted on is dropped, so two decisions
    // on it do not overlap.
    if (list_->isActing(id))
        co_return;
    // Taken before anything is sent, so further typing does not change the comment that goes with
    // this decision.
    const QString comment = this->comment(id);
    const PageApi api = api_;
    // Captures plain values and no pointer to the screen, so the request does not depend on the
    // screen staying open.
    const ServerAction action = [api, id, approve, comment]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.attendance().decideLeave(id, approve, comment);
    };
    const QString done = QStringLiteral("Leave ") + (approve ? QStringLiteral("approved") : QStringLiteral("rejected"))
                         + QLatin1Char('.');
    // Held on a lost answer until the applications have been read again: the application
    // standing as decided is the decision booked.
    const QString decided = approve ? QStringLiteral("Approved") : QStringLiteral("Rejected");
    // For an approval, a row reading Approved is booked and one reading Pending or Rejected is
    // not. Without a row there is no status to judge by, so the outcome stays open instead of
    // being taken for a failure.
    const auto booked = [decided](const Json* row) {
        if (!row)
            return SaveCheck::CannotTell;
        return asText(member(*row, "status")) == decided ? SaveCheck::Booked : SaveCheck::NotBooked;
    };
    co_await actOnRow(this, {.send = action, .done = done, .on = ListedRow{list_, id}, .booked = booked});
}

}  // namespace zorvane
