/*
 * Builds the admin page for one student: a summary column and a row of action buttons, with a row
 * of chips that switches between profile, fees, exam results and history. StudentDetailScreen
 * fetches the student, hands the result to a new StudentProfile together with callbacks for the
 * buttons, and runs the dialogs and route changes behind them. Once a change is saved it calls
 * reload, which swaps the whole profile instead of patching it. Photo, siblings, history and
 * session records load on their own after their widgets exist. Widgets can vanish while a
 * coroutine waits, so each one copies what it needs first and checks a QPointer afterwards.
 */
#include "features/admin/students/student_detail_screen.h"

#include "core/endpoints/path_segment.h"
#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/router.h"
#include "features/admin/students/student_actions.h"
#include "features/admin/students/student_detail_actions.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/accessible_parts.h"
#include "theme/icons.h"
#include "theme/keyboard.h"
#include "shared/admin_ui/outside_text.h"

#include <QBoxLayout>
#include <QFrame>
#include <QVBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace zorvane {

namespace {

constexpr int kDetailLabelWidth = 170;
constexpr int kDetailRowPad = 6;
constexpr int kDetailTitleAbove = 24;
constexpr int kDetailTitleBelow = 12;
constexpr int kDetailSummaryWidth = 300;
constexpr int kDetailSideGap = 20;
constexpr int kDetailStackGap = 16;
constexpr int kDetailGap = 8;
constexpr int kDetailPillGap = 6;
constexpr int kDetailTabsGap = 12;
// A radius, not a width: StudentAvatar doubles it, so the photo in the summary is 96 by 96 pixels.
constexpr int kDetailPhotoRadius = 48;
constexpr int kDetailPhotoLetter = 30;
constexpr int kDetailNameSize = 22;
constexpr int kDetailNameWeight = 800;
constexpr int kDetailIconSize = 18;
constexpr double kDetailSessionWidth = 260;

// Fixed to US English so month names do not change with the machine's language. The static is
// built on the first call and lives until the program ends, so returning a reference is fine.
const QLocale& detailLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// "dd MMM yyyy", or "-" without a date.
QString detailDate(const std::optional<QDate>& date)
{
    return date ? detailLocale().toString(*date, QStringLiteral("dd MMM yyyy")) : QStringLiteral("-");
}

// PlainText matters because most of these labels show data from the server: a value such as
// "<b>A</b>" appears as typed instead of being read as markup. Wrapping lets long values grow
// downwards.
QLabel* detailLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Takes the desktop padding whatever the window width, so panels and the page edge keep the same
// inset when the layout switches to stacked.
int detailPadding() { return Dims::of(ScreenClass::Desktop).sectionPadding; }

QMargins detailInset()
{
    const int padding = detailPadding();
    return QMargins(padding, padding, padding, padding);
}

// One line: the label in its column (muted, bold), the value filling the rest. The value
// carries the label as its accessible name.
QWidget* detailRow(const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, kDetailRowPad, 0, kDetailRowPad);
    auto* name = detailLabel(label, row);
    name->setFixedWidth(kDetailLabelWidth);
    kit::setText(name, TextRole::BodyMedium, ColorRole::Muted, QFont::Bold);
    auto* text = detailLabel(value, row);
    text->setObjectName(QStringLiteral("value"));
    text->setAccessibleName(label);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Top alignment keeps the label level with the first line of a value that wraps over several
    // lines.
    line->addWidget(name, 0, Qt::AlignTop);
    line->addWidget(text, 1);
    return row;
}

using DetailRows = QList<std::pair<QString, QString>>;

// The rows in a panel, in order.
Panel* detailTable(const DetailRows& rows, QWidget* parent)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& [label, value] : rows)
        column->addWidget(detailRow(label, value, body));
    return new Panel(body, detailInset(), {}, parent);
}

// The optional second argument of SectionTitle is left out, and the margins put twice as much
// space above the title (24) as below it (12), which ties it to the panel that follows.
SectionTitle* detailTitle(const QString& text, QWidget* parent)
{
    return new SectionTitle(text, std::nullopt, QMargins(0, kDetailTitleAbove, 0, kDetailTitleBelow), parent);
}

QFrame* detailDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    setSurface(line, Surface::Divider);
    return line;
}

// ---- Siblings and timeline: each loads itself; a failure counts as an empty list ----------------------

class DetailSiblings : public QWidget {
public:
    // Stays hidden until at least one sibling has come, so a student without siblings, or a failed
    // request, leaves no title or empty panel behind. The open callback is stored before load can
    // need it.
    DetailSiblings(AdminApi api, qint64 studentId, std::function<void(qint64)> open, QWidget* parent)
        : QWidget(parent), open_(std::move(open))
    {
        setObjectName(QStringLiteral("siblings"));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        hide();
        runDetached(load(std::move(api), studentId));
    }

private:
    // The parameters are taken by value because a coroutine keeps its own copies across a
    // suspension. References to the caller's objects could be dead by the time the answer comes.
    QCoro::Task<void> load(AdminApi api, qint64 studentId)
    {
        // Made before the first co_await, while the widget surely exists. It turns null if the
        // widget is destroyed during the request.
        QPointer<DetailSiblings> self(this);
        QList<StudentRow> rows;
        try {
            rows = co_await api.students().siblings(studentId);
        } catch (...) {
            // Ends the coroutine quietly; the widget is still hidden from the constructor, so
            // nothing has to be undone.
            co_return;
        }
        if (!self || rows.isEmpty())
            co_return;
        self->showRows(rows);
    }

    // Runs at most once per widget, since load is started only in the constructor. A second call
    // would add a second title and panel, as nothing here removes the first.
    void showRows(const QList<StudentRow>& rows)
    {
        column_->addWidget(detailTitle(QStringLiteral("Sibling"), this));
        // Lines painted over a model, however many siblings the school sends; a click, Return
        // or Space on one opens that student.
        std::vector<PickLineList::Line> lines;
        // Runs parallel to lines: entry n holds the id of line n, which is how the row number of a
        // pick becomes a student. Both must be filled in the same order with nothing skipped.
        QList<qint64> ids;
        for (const StudentRow& row : rows) {
            // Trimming removes the blanks left by a missing class and section: "R12" with both
            // empty gives "R12 -  " and is shown as "R12 -".
            lines.push_back({row.name, (row.registrationNo + QStringLiteral(" - ") + row.className + u' ' + row.sectionName)
                                           .trimmed()});
            ids << row.id;
        }
        // The callback copies both open_ and the ids, so it does not depend on this widget or on
        // the local list, which ends with the function.
        auto* list = new PickLineList(std::move(lines), [open = open_, ids](int row) { open(ids.at(row)); });
        list->setObjectName(QStringLiteral("siblingList"));
        list->setAccessibleName(QStringLiteral("Sibling"));
        column_->addWidget(new Panel(list, QMargins(), {}, this));
        show();
    }

    std::function<void(qint64)> open_;
    QVBoxLayout* column_;
};

class DetailTimeline : public QWidget {
public:
    // Shows the title and "No history." at once, then replaces the latter if the request brings
    // rows. The title is added first because showRows appends below whatever the column already
    // holds.
    DetailTimeline(AdminApi api, qint64 studentId, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("timeline"));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->addWidget(detailTitle(QStringLiteral("Student History"), this));
        showRows({});
        runDetached(load(std::move(api), studentId));
    }

private:
    QCoro::Task<void> load(AdminApi api, qint64 studentId)
    {
        QPointer<DetailTimeline> self(this);
        JsonRows rows;
        try {
            rows = co_await api.students().studentHistory(studentId);
        } catch (...) {
            // The "No history." line from the constructor stays, so a failed request looks the
            // same as an empty history.
            co_return;
        }
        if (self)
            self->showRows(rows);
    }

    // Can be called again: it drops what the last call added and leaves the title alone, because
    // only widgets listed in shown_ are removed. Each path must therefore record the widget it
    // adds there.
    void showRows(const JsonRows& rows)
    {
        for (QWidget* old : shown_)
            old->deleteLater();
        // deleteLater only schedules the deletion, so the pointers are forgotten here before new
        // ones are added; otherwise the next call would reach for widgets already gone.
        shown_.clear();
        if (rows.empty()) {
            auto* none = detailLabel(QStringLiteral("No history."), this);
            none->setObjectName(QStringLiteral("noHistory"));
            setTextColor(none, ColorRole::Muted);
            shown_ << none;
            column_->addWidget(none);
            return;
        }
        // A table over the rows, not a line of widgets per row.
        auto* table = new GridTable({QStringLiteral("Date"), QStringLiteral("Conduct")});
        table->setObjectName(QStringLiteral("history"));
        // An entry's cells are made when its row is shown.
        auto history = std::make_shared<const JsonRows>(rows);
        // The table asks for rows after this function has returned, when the rows parameter may no
        // longer exist. The shared pointer keeps the data alive as long as the callback, and
        // copies of the callback share one list.
        table->setRowSource(int(history->size()), [history](int at) -> GridTable::Row {
            const Json& row = (*history)[std::size_t(at)];
            // A missing or unreadable date leaves the cell empty here, whereas detailDate would
            // write "-".
            const std::optional<QDate> date = writtenDay(member(row, "date"));
            return {date ? detailLocale().toString(*date, QStringLiteral("dd MMM yyyy")) : QString(),
                    asText(member(row, "conduct"))};
        });
        auto* panel = new Panel(table, detailInset(), {}, this);
        shown_ << panel;
        column_->addWidget(panel);
    }

    QVBoxLayout* column_;
    QList<QWidget*> shown_;
};

// The mobile numbers: "-" without any, else a grid with a bold header row.
Panel* detailMobiles(const QList<MobileEntry>& mobiles, QWidget* parent)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("mobiles"));
    if (mobiles.isEmpty()) {
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(detailLabel(QStringLiteral("-"), body));
        return new Panel(body, detailInset(), {}, parent);
    }
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // A table over the numbers, not a label per cell.
    auto* table = new GridTable({QStringLiteral("Holder"), QStringLiteral("Relation"), QStringLiteral("Mobile No"),
                                 QStringLiteral("Default")});
    table->setObjectName(QStringLiteral("mobileNumbers"));
    // A number's cells are made when its row is shown.
    auto numbers = std::make_shared<const QList<MobileEntry>>(mobiles);
    table->setRowSource(int(numbers->size()), [numbers](int row) -> GridTable::Row {
        const MobileEntry& m = numbers->at(row);
        // Only the default number is marked. The others get an empty cell instead of "No", so the
        // one that matters stands out.
        return {m.holder, m.relation, m.number, m.isDefault ? QStringLiteral("Yes") : QString()};
    });
    column->addWidget(table);
    return new Panel(body, detailInset(), {}, parent);
}

// Makes the look of an action follow one flag: a filled button needs its icon in the colour meant
// for a primary background, an outlined one in the primary colour itself.
QPushButton* detailAction(const QString& label, const QString& icon, bool filled, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setButtonKind(button, filled ? ButtonKind::Filled : ButtonKind::Outlined);
    button->setIcon(materialIcon(icon, filled ? ColorRole::OnPrimary : ColorRole::Primary, kDetailIconSize));
    // Inside a dialog Qt would otherwise let Return press such a button while the focus is
    // elsewhere.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// ---- Display rules --------------------------------------------------------------------------------------

QString detailText(const QString& text)
{
    // Blank text and exactly "0" both count as not filled in. The comparison with "0" is made on
    // the untrimmed text, so " 0" is kept, and a kept value is returned with its own spaces.
    if (text.trimmed().isEmpty() || text == QLatin1String("0"))
        return QStringLiteral("-");
    return text;
}

// Turns the JSON value into text first, so the same rule holds for it: a value whose text is "0"
// is shown as "-". Use feeAmountText where a zero is meaningful.
QString detailText(const Json& value) { return detailText(asText(value)); }

// Whole amounts only: 1249.5 is shown as 1250, and -0.4 rounds to -0.0, which the addition makes a
// plain 0. Unlike detailText, a zero stays visible.
QString feeAmountText(const Json& value)
{
    const double amount = asNum(value);
    // Also catches NaN, which would pass through std::round unchanged.
    if (!std::isfinite(amount))
        return QStringLiteral("0");
    // std::round takes halves away from zero; adding 0.0 turns a rounded -0 into 0.
    return amountText(std::round(amount) + 0.0);
}

// ---- StudentAvatar ----------------------------------------------------------------------------------------

StudentAvatar::StudentAvatar(const QString& name, int radius, int letterSize, ColorRole fill, ColorRole letterColor,
                             QWidget* parent)
    : QWidget(parent),
      letter_(initialOf(name)),
      letterSize_(letterSize),
      fill_(fill),
      letterColor_(letterColor)
{
    // Fixed and square, so the ellipse drawn over rect() is a true circle; layouts cannot stretch
    // it.
    setFixedSize(2 * radius, 2 * radius);
    // The letter is painted, not held in a label, so assistive tools have only this name to read.
    setAccessibleName(name);
}

// Bytes that cannot be decoded give a null image, and paintEvent then draws the letter again. An
// earlier photo is replaced in either case.
void StudentAvatar::setPhoto(const QByteArray& bytes)
{
    photo_ = QImage::fromData(bytes);
    update();
}

// Draws either the photo or a filled disc with the initial, never both: the photo branch returns
// early. Colours are looked up at each paint through their roles.
void StudentAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    if (!photo_.isNull()) {
        painter.setClipPath(circle);
        // Expanding fills the circle and lets the longer side overflow. A 200 by 100 photo in a 96
        // pixel avatar becomes 192 by 96 and is drawn at x = (96 - 192) / 2 = -48, so its middle
        // shows and the clip cuts the rest.
        const QImage scaled = photo_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        return;
    }
    painter.fillPath(circle, colorOf(fill_));
    QFont font = AdminTheme::instance().text().style(TextRole::TitleLarge).font();
    // Replaces the size of the theme's title font, so the letter fits the avatar's own dimensions
    // while the typeface stays the theme's.
    font.setPixelSize(letterSize_);
    painter.setFont(font);
    painter.setPen(colorOf(letterColor_));
    painter.drawText(rect(), Qt::AlignCenter, letter_);
}

// ---- StudentSessionTab --------------------------------------------------------------------------------

StudentSessionTab::StudentSessionTab(AdminApi api, qint64 studentId, Kind kind, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), studentId_(studentId), kind_(kind)
{
    setObjectName(kind_ == Kind::Fees ? QStringLiteral("feesTab") : QStringLiteral("examTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // The sessions, once the class lookups have come.
    picker_ = new PickDropdown(QStringLiteral("Session"), kDetailSessionWidth, this);
    // Without lookups there is nothing to choose from; the first successful load fills the list
    // and shows it.
    picker_->hide();
    column->addWidget(picker_, 0, Qt::AlignLeft);
    // Until the records of the session have come: the busy line, or what failed and "Try again".
    sign_ = new LoadSign([this] { runDetached(editor_->load()); }, this);
    column->addWidget(sign_);
    // Groups the table and the empty message so that the editor can be given one widget for the
    // records. The picker stays outside it and remains usable while records are swapped.
    auto* records = new QWidget(this);
    auto* inner = new QVBoxLayout(records);
    inner->setContentsMargins(0, 0, 0, 0);
    table_ = new AdaptiveDataTable;
    panel_ = new Panel(table_, detailInset(), {}, records);
    // Panel and status line both start hidden; showRecords later shows exactly one of them, so "No
    // records" is not claimed before an answer has come.
    panel_->hide();
    inner->addWidget(panel_);
    status_ = detailLabel(QStringLiteral("No records for this session."), records);
    status_->setObjectName(QStringLiteral("status"));
    setTextColor(status_, ColorRole::Muted);
    status_->hide();
    inner->addWidget(status_);
    column->addWidget(records);

    const QPointer<StudentSessionTab> self(this);
    RecordEditorOptions options;
    // The first read brings the sessions and the current one; each read, the chosen session's
    // records of the tab's kind.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        // The editor may start a load after the tab has gone. An empty function then says there is
        // nothing to apply.
        if (!self)
            co_return std::function<void()>{};
        // Everything the requests need is copied out of the tab here, because after the first
        // co_await the tab may no longer exist.
        AdminApi api = self->api_;
        const qint64 id = self->studentId_;
        const Kind kind = self->kind_;
        std::optional<ClassLookups> lookups = self->lookups_;
        std::optional<qint64> session = self->sessionId_;
        // Lookups are fetched only while the tab has none. They are stored when the returned
        // function runs, so if either request of the first load fails, a retry fetches them again
        // and starts from the current session.
        if (!lookups) {
            lookups = co_await api.students().classLookups();
            session = lookups->currentSessionId;
        }
        JsonRows rows;
        if (kind == Kind::Fees)
            rows = co_await api.students().studentFees(id, session);
        else
            rows = co_await api.students().studentResults(id, session);
        // The widgets are not touched here: the results travel inside the returned function, which
        // changes the tab only when it is run. It captures by value because this coroutine's
        // locals are gone by then, and it checks the tab once more.
        co_return [self, lookups, session, rows] {
            if (!self)
                return;
            // Fills the picker on the first success only; later loads change the selected value
            // and leave the list alone.
            if (!self->lookups_) {
                self->lookups_ = lookups;
                self->picker_->setItems(sessionItems(*lookups));
                self->picker_->show();
            }
            self->sessionId_ = session;
            self->picker_->setValue(session);
            self->showRecords(rows);
        };
    };
    // The retry callback of sign_ uses editor_, so this has to be set before anyone can press it,
    // and before the first load at the end of the constructor.
    editor_ = new RecordEditor(this, records, sign_, std::move(options));

    connect(picker_, &PickDropdown::changed, this, [this](qint64 id) {
        // Stored before the load starts, since the load reads sessionId_ to know which session to
        // ask for.
        sessionId_ = id;
        picker_->setValue(id);
        // The records of the session before leave at once.
        editor_->clear();
        runDetached(editor_->load());
    });
    runDetached(editor_->load());
}

QWidget* StudentSessionTab::spinner() const { return sign_; }

// Uses isHidden, which tells whether the sign itself was hidden, instead of isVisible, which would
// also be false while a parent or the window is not on screen.
bool StudentSessionTab::isLoading() const { return sign_->state() == LoadSign::State::Loading && !sign_->isHidden(); }

// Puts one session's rows in the table, with columns chosen by the tab's kind. With no rows it
// returns before setContent, so the table keeps its former content behind the hidden panel until
// the next non-empty answer.
void StudentSessionTab::showRecords(const JsonRows& rows)
{
    status_->setVisible(rows.empty());
    panel_->setVisible(!rows.empty());
    if (rows.empty())
        return;
    std::vector<AdaptiveColumn> columns;
    std::vector<AdaptiveRow> shown;
    if (kind_ == Kind::Fees) {
        // The order of these labels must match the order of the cells built below; nothing else
        // ties them together.
        for (const char* label : {"Month", "Amount", "Received", "Balance", "Payment date"})
            columns.push_back({QString::fromLatin1(label), false, {}});
        for (const Json& row : rows) {
            // Only month and year are shown: a date of 2024-03-01 becomes "March, 2024".
            const std::optional<QDate> month = writtenDay(member(row, "month"));
            const std::optional<QDate> paid = writtenDay(member(row, "receivedDate"));
            AdaptiveRow line;
            line.cells = {month ? detailLocale().toString(*month, QStringLiteral("MMMM, yyyy")) : QString(),
                          feeAmountText(member(row, "total")), feeAmountText(member(row, "received")),
                          feeAmountText(member(row, "balance")), paid ? dmy(*paid) : QString()};
            shown.push_back(std::move(line));
        }
    } else {
        for (const char* label : {"Exam Name", "Subject", "Total Marks", "Obtained Marks", "Percentage", "Status"})
            columns.push_back({QString::fromLatin1(label), false, {}});
        for (const Json& row : rows) {
            AdaptiveRow line;
            // These keys pair with the labels above by position. The values skip detailText on
            // purpose of the result: a mark of "0" is a real mark and must not turn into "-".
            for (const char* key : {"exam", "subject", "totalMarks", "obtainedMarks", "percentage", "status"})
                line.cells.emplace_back(asText(member(row, key)));
            shown.push_back(std::move(line));
        }
    }
    table_->setContent(std::move(columns), std::move(shown));
}

// ---- StudentProfile ----------------------------------------------------------------------------------------

StudentProfile::StudentProfile(AdminApi api, StudentDetail student, Actions actions, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), student_(std::move(student)), actions_(std::move(actions))
{
    split_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    split_->setContentsMargins(0, 0, 0, 0);
    // Needs student_, actions_ and api_, which the initialiser list has already set, and creates
    // avatar_, which loadPhoto uses later.
    summary_ = buildSummary();
    main_ = new QWidget(this);
    // The keyboard starts on the student's own actions: the summary beside them ends with the
    // siblings' cards, each of which opens another student.
    keys::markStart(main_);
    auto* column = new QVBoxLayout(main_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildActions());
    column->addSpacing(kDetailTabsGap);
    auto* chips = new QWidget(main_);
    auto* flow = new FlowLayout(chips, kDetailGap, kDetailGap);
    for (int i = 0; i < kTabs.size(); ++i) {
        auto* chip = new QPushButton(kTabs[i], chips);
        // A checkable button flips itself on a click, so selectTab has to set the checked state of
        // the chips again afterwards.
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        setButtonKind(chip, ButtonKind::Chip);
        // The selected chip stays selected when pressed again.
        connect(chip, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        flow->addWidget(chip);
        chips_ << chip;
    }
    // Read as the tabs they stand for, the one shown selected.
    keys::markTabs(chips, QStringLiteral("Student record"), {chips_.cbegin(), chips_.cend()});
    column->addWidget(chips);
    column->addSpacing(kDetailTabsGap);
    // A layout of its own keeps the place between chips and stretch, so selectTab can add a new
    // content widget without knowing its position in the column.
    contentHolder_ = new QVBoxLayout;
    contentHolder_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(contentHolder_);
    column->addStretch();

    // Both halves must be in split_ before relayout runs, because setAlignment there works only on
    // a widget the layout already holds.
    split_->addWidget(summary_);
    split_->addWidget(main_, 1);
    auto* watch = new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
    // Applies the present width directly instead of waiting for the first change of the window.
    relayout(watch->width());
    // The first tab is built here: selectTab skips its work only when content already exists, and
    // none does yet.
    selectTab(0);
    runDetached(loadPhoto());
}

// Puts the summary beside the main part in a wide window and above it otherwise. It returns early
// while the window stays on the same side of the limit, so dragging its edge does not redo the
// layout at each step.
void StudentProfile::relayout(int windowWidth)
{
    const bool side = isWideWidth(windowWidth);
    if (side_ == side)
        return;
    side_ = side;
    split_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    split_->setSpacing(side ? kDetailSideGap : kDetailStackGap);
    if (side)
        summary_->setFixedWidth(kDetailSummaryWidth);
    else {
        // setFixedWidth sets both the minimum and the maximum to 300, so both must be released for
        // the stacked summary to take the full width.
        summary_->setMinimumWidth(0);
        summary_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Keeps the summary at its natural height at the top instead of being stretched or centred
    // beside a taller main part.
    split_->setAlignment(summary_, Qt::AlignTop);
}

QWidget* StudentProfile::buildSummary()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    avatar_ = new StudentAvatar(student_.name, kDetailPhotoRadius, kDetailPhotoLetter, ColorRole::PrimaryContainer,
                                ColorRole::OnPrimaryContainer, body);
    column->addWidget(avatar_, 0, Qt::AlignHCenter);
    column->addSpacing(kDetailGap);
    auto* name = detailLabel(student_.name, body);
    name->setObjectName(QStringLiteral("name"));
    name->setAlignment(Qt::AlignHCenter);
    kit::setText(name, TextRole::HeadlineSmall, ColorRole::OnSurface, kDetailNameWeight, kDetailNameSize);
    column->addWidget(name);
    if (student_.isExpelled) {
        column->addSpacing(kDetailPillGap);
        auto* pill = new Pill(QStringLiteral("Expelled"), Tone::Danger, body);
        pill->setObjectName(QStringLiteral("expelled"));
        column->addWidget(pill, 0, Qt::AlignHCenter);
    }
    column->addSpacing(kDetailGap);
    column->addWidget(detailDivider(body));
    column->addSpacing(kDetailGap);

    DetailRows rows{{QStringLiteral("Reg Number"), student_.registrationNo}};
    const Json& raw = student_.raw;
    // Three outcomes: an enrolled student shows the present campus, class and section; an expelled
    // one shows the last known ones with the date; an expelled one without an expel object shows
    // neither, leaving only registration number and gender.
    if (!student_.isExpelled) {
        rows.append({QStringLiteral("Campus"), detailText(member(raw, "campusName"))});
        rows.append({QStringLiteral("Class"), detailText(member(raw, "className"))});
        rows.append({QStringLiteral("Section"), detailText(member(raw, "sectionName"))});
    } else if (member(raw, "expel").is_object()) {
        const Json& expel = member(raw, "expel");
        rows.append({QStringLiteral("Date"), detailDate(writtenDay(member(expel, "date")))});
        rows.append({QStringLiteral("Last Campus"), detailText(member(expel, "lastCampus"))});
        rows.append({QStringLiteral("Last Class"), detailText(member(expel, "lastClass"))});
        rows.append({QStringLiteral("Last Section"), detailText(member(expel, "lastSection"))});
    }
    rows.append({QStringLiteral("Gender"), detailText(student_.gender)});
    for (const auto& [label, value] : rows)
        column->addWidget(detailRow(label, value, body));
    const std::function<void(qint64)> open = actions_.openStudent;
    // Added last and hidden at first, so siblings that arrive late appear under the rows without
    // moving anything above them.
    column->addWidget(new DetailSiblings(api_, student_.id, open, body));

    auto* panel = new Panel(body, detailInset(), {}, this);
    panel->setObjectName(QStringLiteral("summary"));
    return panel;
}

// Chooses the buttons by state. An enrolled student with a CNIC gets Edit, Link parent, View
// family, Expel and Delete; an expelled one gets Link parent, View family, Expel details, Re
// admission and Delete.
QWidget* StudentProfile::buildActions()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("actions"));
    auto* flow = new FlowLayout(row, kDetailGap, kDetailGap);
    const bool expelled = student_.isExpelled;
    // Used only within this function, so capturing by reference is fine. The inner click handler
    // outlives it and therefore holds its own copy of run.
    const auto add = [&](const QString& label, const QString& icon, bool filled, const std::function<void()>& run) {
        QPushButton* button = detailAction(label, icon, filled, row);
        connect(button, &QPushButton::clicked, this, [run] {
            // Calling an empty std::function throws, so a button whose callback was not given does
            // nothing.
            if (run)
                run();
        });
        flow->addWidget(button);
        // Collected so that the screen can disable or enable the whole row together while an
        // action on this student is under way.
        actionButtons_ << button;
        return button;
    };
    if (!expelled)
        add(QStringLiteral("Edit"), QStringLiteral("edit_outlined"), true, actions_.edit);
    add(QStringLiteral("Link parent"), QStringLiteral("family_restroom_outlined"), false, actions_.link);
    // The family page's route is built from this number, so without one there is no page to open.
    if (!student_.cnic.isEmpty())
        add(QStringLiteral("View family"), QStringLiteral("groups_outlined"), false, actions_.viewFamily);
    if (!expelled)
        add(QStringLiteral("Expel"), QStringLiteral("logout"), false, actions_.expel);
    if (expelled) {
        add(QStringLiteral("Expel details"), QStringLiteral("edit_note"), false, actions_.editExpel);
        add(QStringLiteral("Re admission"), QStringLiteral("login"), true, actions_.readmit);
    }
    QPushButton* remove = add(QStringLiteral("Delete"), QStringLiteral("delete_outline"), false, actions_.remove);
    // detailAction knows only the primary colours, so text and icon are both overridden to mark
    // the destructive action.
    setTextColor(remove, ColorRole::Error);
    remove->setIcon(materialIcon(QStringLiteral("delete_outline"), ColorRole::Error, kDetailIconSize));
    return row;
}

// Builds the content of a tab when it is chosen and discards the one before. Coming back to a tab
// creates it anew, so fees, results and history are requested again and the session choice starts
// over.
void StudentProfile::selectTab(int index)
{
    if (index < 0 || index >= kTabs.size())
        index = 0;
    // A click on the selected chip has just unchecked it, so it is checked again without
    // rebuilding anything.
    if (content_ && index == tab_) {
        chips_[tab_]->setChecked(true);
        return;  // the selected tab keeps what it shows
    }
    tab_ = index;
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(i == tab_);
    if (content_) {
        // deleteLater takes effect only back in the event loop. Hiding first keeps the old content
        // from showing above the new one until then.
        content_->hide();
        content_->deleteLater();
    }
    // The numbers are positions in kTabs, so reordering the labels means reordering these cases
    // too. Position 0 is the profile and falls to the default.
    switch (tab_) {
    case 1:
        content_ = new StudentSessionTab(api_, student_.id, StudentSessionTab::Kind::Fees, main_);
        break;
    case 2:
        content_ = new StudentSessionTab(api_, student_.id, StudentSessionTab::Kind::Exam, main_);
        break;
    case 3:
        content_ = new DetailTimeline(api_, student_.id, main_);
        break;
    default:
        content_ = profileTab();
        break;
    }
    contentHolder_->addWidget(content_);
}

// Needs no request: everything comes from the student already loaded. Some values are typed fields
// of student_, the others are read by key from its raw JSON, and both go through the same "-"
// rule.
QWidget* StudentProfile::profileTab()
{
    auto* tab = new QWidget(main_);
    tab->setObjectName(QStringLiteral("profileTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const Json& raw = student_.raw;
    // Captures a reference to the student's raw JSON, so it is usable only inside this function.
    const auto txt = [&raw](const char* key) { return detailText(member(raw, key)); };

    column->addWidget(detailTable(
        {{QStringLiteral("Admission Date"), detailDate(student_.admissionDate)},
         {QStringLiteral("Date Of Birth"), detailDate(student_.dob)},
         {QStringLiteral("Office Telephone No"), txt("officeTelephone")},
         {QStringLiteral("Residance telephone"), txt("residenceTelephone")},
         {QStringLiteral("Religion"), detailText(student_.religion)},
         {QStringLiteral("Email"), detailText(student_.email)},
         {QStringLiteral("Domicile"), txt("domicile")},
         {QStringLiteral("Missing Documents"), txt("missingDocuments")},
         {QStringLiteral("Submission Date"), txt("dateForSubmission")},
         {QStringLiteral("Student CNIC"), detailText(student_.studentCnic)},
         {QStringLiteral("Nationality"), txt("nationality")},
         {QStringLiteral("Mother Tongue"), txt("motherTongue")},
         {QStringLiteral("Live With"), txt("liveWith")},
         {QStringLiteral("Games"), txt("games")},
         {QStringLiteral("Last Intitution Attended"), txt("lastInstitution")},
         {QStringLiteral("Note"), detailText(student_.remarks)}},
        tab));

    column->addWidget(detailTitle(QStringLiteral("Address"), tab));
    column->addWidget(detailTable({{QStringLiteral("Current Address"), txt("postalAddress")},
                                   {QStringLiteral("Permanent Address"), detailText(student_.address)}},
                                  tab));

    addParentDetails(column, tab);

    addHeldRecords(column, tab);

    column->addWidget(detailTitle(QStringLiteral("Mobile Contact Details"), tab));
    column->addWidget(detailMobiles(student_.mobiles, tab));
    return tab;
}

void StudentProfile::addParentDetails(QVBoxLayout* column, QWidget* tab) const
{
    const Json& raw = student_.raw;
    const auto txt = [&raw](const char* key) { return detailText(member(raw, key)); };
    // Only an explicit JSON false gives "No". A missing key, null or a string such as "false"
    // gives "Yes". The type is tested first because get<bool>() throws on anything but a boolean.
    const Json& alive = member(raw, "fatherAlive");
    column->addWidget(detailTitle(QStringLiteral("Parent / Guardian Details"), tab));
    column->addWidget(detailTable(
        {{QStringLiteral("Father's Name"), detailText(student_.fatherName)},
         {QStringLiteral("Alive"), alive.is_boolean() && !alive.get<bool>() ? QStringLiteral("No") : QStringLiteral("Yes")},
         {QStringLiteral("CNIC No."), detailText(student_.cnic)},
         {QStringLiteral("Father Qualification"), txt("fatherQualification")},
         {QStringLiteral("Father Profession"), txt("fatherProfession")},
         {QStringLiteral("Father Nature of Job"), txt("fatherNatureOfJob")},
         {QStringLiteral("Father Department"), txt("fatherDepartment")},
         {QStringLiteral("Mother's Name"), detailText(student_.motherName)},
         {QStringLiteral("Mother Qualification"), txt("motherQualification")},
         {QStringLiteral("Mother Profession"), txt("motherProfession")},
         {QStringLiteral("Guardian's Name"), detailText(student_.guardianName)},
         {QStringLiteral("Student Relation with Guardian"), txt("stdRelation")}},
        tab));
}

// Adds the fee, transport and previous board sections, each only if the student has such a record.
// Unlike the other sections, an absent one leaves no title and no rows of "-".
void StudentProfile::addHeldRecords(QVBoxLayout* column, QWidget* tab) const
{
    const Json& raw = student_.raw;
    const auto txt = [&raw](const char* key) { return detailText(member(raw, key)); };
    // Strict: only the JSON boolean true counts. A missing key, 1 or "true" is taken as false.
    const auto isTrue = [&raw](const char* key) {
        const Json& value = member(raw, key);
        return value.is_boolean() && value.get<bool>();
    };
    // The title appears if either flag is set, and the rows are then added one by one. A fee-free
    // student without a reason reads "F (Free): -", since txt supplies the dash.
    if (isTrue("feeFree") || isTrue("exemptLateFee")) {
        DetailRows fee;
        if (isTrue("feeFree"))
            fee.append({QStringLiteral("Fee group"), QStringLiteral("F (Free): ") + txt("freeReason")});
        if (isTrue("exemptLateFee"))
            fee.append({QStringLiteral("Late fee"), QStringLiteral("Exempt")});
        column->addWidget(detailTitle(QStringLiteral("Fee"), tab));
        column->addWidget(detailTable(fee, tab));
    }

    const Json& transport = member(raw, "transport");
    // A missing or null record fails this test, so the keys below are looked up only in a real
    // object.
    if (transport.is_object()) {
        const auto of = [&transport](const char* key) { return detailText(member(transport, key)); };
        column->addWidget(detailTitle(QStringLiteral("Transport Records"), tab));
        column->addWidget(detailTable({{QStringLiteral("Driver"), of("driver")},
                                       {QStringLiteral("Trip"), of("tripNumber")},
                                       {QStringLiteral("Pick time"), of("pickTime")},
                                       {QStringLiteral("Pick point"), of("pickPoint")},
                                       {QStringLiteral("Fare"), of("fare")},
                                       {QStringLiteral("Started"), of("started")},
                                       {QStringLiteral("Closed"), of("closed")}},
                                      tab));
    }

    const Json& previous = member(raw, "previousEducation");
    if (previous.is_object()) {
        const auto of = [&previous](const char* key) { return detailText(member(previous, key)); };
        // Parsed separately because it is shown in the page's date format, while the other values
        // of this record are shown as they came.
        const std::optional<QDate> admitted = writtenDay(member(previous, "admissionDate"));
        column->addWidget(detailTitle(QStringLiteral("Previous Board Examination Records"), tab));
        column->addWidget(detailTable({{QStringLiteral("Board Name"), of("board")},
                                       {QStringLiteral("Passing year"), of("yearOfPassing")},
                                       {QStringLiteral("Obtained marks"), of("obtainedMarks")},
                                       {QStringLiteral("Group"), of("group")},
                                       {QStringLiteral("Board Reg. No."), of("regNo")},
                                       {QStringLiteral("Grade"), of("grade")},
                                       {QStringLiteral("Roll No"), of("rollNo")},
                                       {QStringLiteral("Session"), of("session")},
                                       {QStringLiteral("Admission date"), detailDate(admitted)}},
                                      tab));
    }
}

// Started once from the constructor, after the avatar exists. The letter is visible in the
// meantime, so a slow or missing photo never holds up the page.
QCoro::Task<void> StudentProfile::loadPhoto()
{
    QPointer<StudentProfile> self(this);
    AdminApi api = api_;
    const qint64 id = student_.id;
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await api.students().studentPhoto(id);
    } catch (...) {
        co_return;  // no photo: the letter stays
    }
    // Two separate cases end without a photo: the profile was destroyed during the request, or the
    // answer held no bytes. The avatar belongs to the profile, so it may be touched only after the
    // first check.
    if (self && bytes)
        self->avatar_->setPhoto(*bytes);
}

// ---- StudentDetailScreen ----------------------------------------------------------------------------------

StudentDetailScreen::StudentDetailScreen(qint64 id, QWidget* parent)
    : QWidget(parent), id_(id), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    const QPointer<StudentDetailScreen> self(this);
    // The callback is guarded because it may be called when the screen no longer exists.
    acting_.onChange([self] {
        if (self)
            self->showActing();
    });
}

// Brings the existing buttons in line with acting_. Without a profile on show it does nothing;
// buttons created later get their state from the builder in reload.
void StudentDetailScreen::showActing()
{
    if (StudentProfile* shown = profile()) {
        const bool acting = acting_.contains(id_);
        for (QPushButton* button : shown->actionButtons())
            button->setEnabled(!acting);
    }
}

// Returns null before start has run and whenever the view shows something other than a profile, so
// callers must test the result. The pointer is good only until the next reload.
StudentProfile* StudentDetailScreen::profile() const
{
    return view_ ? qobject_cast<StudentProfile*>(view_->content()) : nullptr;
}

// Sets up the scrolling page and begins the first load. api_ should be set beforehand, since
// reload returns at once without it and the view keeps its placeholder loader.
void StudentDetailScreen::start()
{
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    // Makes the view follow the width of the scroll area, so labels wrap to fit; with the
    // horizontal bar off, anything wider would be out of reach.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_ = new AsyncView([]() -> QCoro::Task<StudentDetail> { co_return StudentDetail{}; },
                          [](const StudentDetail&) -> QWidget* { return nullptr; });
    const int inset = detailPadding();
    view_->setContentsMargins(inset, inset, inset, inset);
    reload();
    scroller->setWidget(view_);
    layout_->addWidget(scroller);
    // Qt leaves it to the caller to show a widget that is put into a scroll area which may already
    // be visible.
    view_->show();
}

// Fetches the student again and builds a fresh profile. The key handed to the view counts up,
// "student-0" then "student-1", so it differs each time although the student is the same. Open tab
// and chosen session are not carried over.
void StudentDetailScreen::reload()
{
    if (!view_ || !api_)
        return;
    const AdminApi api = *api_;
    const qint64 id = id_;
    const QPointer<StudentDetailScreen> self(this);
    // Each callback is stored in the profile and checks the screen before using it. Those that
    // start a coroutine pass it to runDetached, as a button click has nobody to await it.
    StudentProfile::Actions actions;
    actions.edit = [self] {
        if (self)
            self->edit();
    };
    actions.link = [self] {
        if (self)
            runDetached(self->link());
    };
    actions.viewFamily = [self] {
        if (self)
            self->viewFamily();
    };
    actions.expel = [self] {
        if (self)
            runDetached(self->expel(false));
    };
    actions.editExpel = [self] {
        if (self)
            runDetached(self->expel(true));
    };
    actions.readmit = [self] {
        if (self)
            runDetached(self->readmit());
    };
    actions.remove = [self] {
        if (self)
            runDetached(self->remove());
    };
    actions.openStudent = [self](qint64 other) {
        if (self)
            self->openStudent(other);
    };
    // A new identity: the old view goes and everything below it loads again.
    view_->setLoader(
        QStringLiteral("student-%1").arg(reloads_++),
        [api, id]() -> QCoro::Task<StudentDetail> {
            // The copy lives in the coroutine's own frame, so it remains valid during the request
            // even if the loader function is replaced meanwhile.
            AdminApi copy = api;
            StudentDetail student = co_await copy.students().student(id);
            co_return student;
        },
        [api, actions, acting = acting_, id](const StudentDetail& student) -> QWidget* {
            auto* shown = new StudentProfile(api, student, actions);
            // A profile built while an action on this student is still running must start with its
            // buttons disabled, because showActing runs only on a change.
            for (QPushButton* button : shown->actionButtons())
                button->setEnabled(!acting.contains(id));
            return shown;
        });
}

void StudentDetailScreen::edit()
{
    Router* router = Router::of(this);
    if (!router)
        return;
    // The callback runs when the edit page returns, possibly long after this call, so it holds the
    // screen only weakly.
    QPointer<StudentDetailScreen> self(this);
    // Whatever the form did, the page shows the student as the server has it now.
    router->push(QStringLiteral("/students/%1/edit").arg(id_), [self](const QVariant&) {
        if (self)
            self->reload();
    });
}

void StudentDetailScreen::viewFamily()
{
    StudentProfile* shown = profile();
    Router* router = Router::of(this);
    if (!shown || !router)
        return;
    // Turning the CNIC into a path segment can throw. The message is then shown here, since an
    // exception must not leave a Qt click handler.
    try {
        router->push(QStringLiteral("/parents/") + locationSegment(shown->student().cnic, uriComponent));
    } catch (const std::exception& e) {
        showSnack(this, failureText(e), true);
    }
}

// Pushes a further detail page on top, so going back returns to this student.
void StudentDetailScreen::openStudent(qint64 id)
{
    if (Router* router = Router::of(this))
        router->push(QStringLiteral("/students/%1").arg(id));
}

QCoro::Task<void> StudentDetailScreen::link()
{
    StudentProfile* shown = profile();
    // Repeats the check that the disabled buttons already make, so a call arriving by another way
    // while an action runs is dropped too.
    if (!shown || !api_ || acting_.contains(id_))
        co_return;
    QPointer<StudentDetailScreen> self(this);
    const AdminApi api = *api_;
    // Copied before the wait, because a reload in the meantime would destroy the profile it comes
    // from.
    const QString cnic = shown->student().cnic;
    const bool linked = co_await linkStudentToParent(this, api, id_, cnic);
    if (self && linked)
        self->reload();
}

// One path for both buttons: false expels an enrolled student, true edits the details of an
// earlier expulsion. The flag goes on to the dialog unchanged.
QCoro::Task<void> StudentDetailScreen::expel(bool editing)
{
    StudentProfile* shown = profile();
    if (!shown || !api_ || acting_.contains(id_))
        co_return;
    QPointer<StudentDetailScreen> self(this);
    const AdminApi api = *api_;
    // A full copy, moved into the dialog call, so that nothing refers to the profile while the
    // dialog is open.
    StudentDetail student = shown->student();
    const bool saved = co_await expelStudentWithDialog(this, api, std::move(student), editing);
    if (self && saved)
        self->reload();
}

QCoro::Task<void> StudentDetailScreen::readmit()
{
    StudentProfile* shown = profile();
    if (!shown || !api_ || acting_.contains(id_))
        co_return;
    QPointer<StudentDetailScreen> self(this);
    auto* dialog = new ReadmitDialog(id_, shown->student().name, *api_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    // open() returns at once and keeps the window blocked through modality; the result is awaited
    // further down, without a nested event loop.
    dialog->open();
    // The dialog deletes itself when closed, so later questions about it go through a QPointer,
    // and held answers false once it is gone.
    const QPointer<ReadmitDialog> opened(dialog);
    const std::function<bool()> held = [opened] { return opened && opened->isHeld(); };
    const bool saved = co_await savedOrHeld(dialog, held);
    if (self && saved)
        self->reload();
}

// Hands acting_ to the deletion, and changes to that set come back through showActing, which
// disables the buttons of this page. No reload follows, as there is no student left to fetch.
QCoro::Task<void> StudentDetailScreen::remove()
{
    StudentProfile* shown = profile();
    if (!shown || !api_)
        co_return;
    QPointer<StudentDetailScreen> self(this);
    const AdminApi api = *api_;
    StudentDetail student = shown->student();
    const bool deleted = co_await deleteStudentAfterAsking(this, api, std::move(student), acting_);
    // Covers a cancelled or failed deletion as well as a screen closed in the meantime. After it,
    // the page is left only if the router has something to go back to.
    if (!self || !deleted)
        co_return;
    // The student is gone: back to the page that opened it, which reloads its list.
    if (Router* router = Router::of(self.get()); router && router->canPop())
        router->pop();
}

}  // namespace zorvane
