/*
 * Shows one month of a campus's calendar as a grid of day cells with entry chips, and adds,
 * changes or removes entries through a dialog. A change of campus or month empties entries_,
 * redraws the bare month and starts monthEntries_, whose result refills entries_ and redraws.
 * Cells and chips lead to openEntry(), which waits for the dialog and reads the month again after
 * a save or a removal. Loading and editing both need the API and a chosen campus, so they begin
 * once start() has added the picker. month_ stays on the first day of its month, which the grid
 * and the month arithmetic rely on.
 */
#include "features/admin/calendar/school_calendar_screen.h"
#include "shared/admin_ui/outside_text.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/router.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/record_by_id.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_dialog.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/icons.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kCalendarCellRatio = 0.85;  // a day cell's width over its height
constexpr int kCalendarChipsShown = 2;
constexpr int kCalendarCellPad = 4;
constexpr int kCalendarChipPadH = 4;
constexpr int kCalendarChipPadV = 1;
constexpr int kCalendarDialogWidth = 460;
constexpr double kCalendarDateWidth = 180;
constexpr int kCalendarCircle = 30;
constexpr int kCalendarCircleGap = 8;
constexpr int kCalendarRing = 3;
constexpr int kCalendarTitleMax = 50;

const QRgb kCalendarStandardBlue = 0xFF0056B3;
// The first circle equals kCalendarStandardBlue, so a new entry opens with a ringed circle. An
// entry whose colour is not in this list shows no ring and keeps its colour until a circle is
// clicked.
const QList<QRgb> kCalendarPalette{0xFF0056B3, 0xFF28A745, 0xFFDC3545, 0xFFFD7E14,
                                   0xFF6F42C1, 0xFF20C997, 0xFF6C757D, 0xFFE83E8C};

QLabel* calendarLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like HTML would be rendered as
    // markup instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The text on an entry's chip: white on the entry's own colour in either theme.
QColor calendarChipText() { return colorOf(ColorRole::OnPrimary, Brightness::Light); }

// A strip in an entry's colour with its title on one line; a button, so keys reach it too.
class CalendarChip : public QAbstractButton {
public:
    CalendarChip(const QString& title, QColor color, QWidget* parent = nullptr)
        : QAbstractButton(parent), title_(title), color_(color)
    {
        // An "&" in the title is text: "R&D fair" takes no Alt+D from the window.
        setText(buttonText(title));
        setAccessibleName(title);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(AdminTheme::instance().text().style(TextRole::LabelSmall).font());
        // The width hint is ignored, so a long title cannot widen the day's column; the height
        // stays fixed at one line of text plus padding.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // A title 30 pixels wide in a font 14 high asks for 38 by 16.
        return {metrics.horizontalAdvance(title_) + 2 * kCalendarChipPadH, metrics.height() + 2 * kCalendarChipPadV};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), color_);
        if (hasFocus()) {
            painter.setPen(colorOf(ColorRole::Primary));
            // A one-pixel outline is drawn one pixel past the right and bottom of its rectangle,
            // so the rectangle is shrunk to keep those edges inside the widget.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        painter.setPen(calendarChipText());
        const QRect area = rect().adjusted(kCalendarChipPadH, 0, -kCalendarChipPadH, 0);
        // Cut with the same font and width as the drawing below; comparing the result with title_
        // then tells whether anything was lost.
        const QString shown = QFontMetrics(font()).elidedText(title_, Qt::ElideRight, area.width());
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        // A title cut to the day's width reads whole in the chip's tooltip.
        setPlainToolTip(this, shown == title_ ? QString() : title_);
    }

private:
    QString title_;
    QColor color_;
};

// A day of the grid: a bordered box whose free area opens a new entry on that day.
class CalendarDayCell : public QAbstractButton {
public:
    explicit CalendarDayCell(QDate day, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("day-%1").arg(day.day()));
        setAccessibleName(dmy(day));
        // A click on the day number falls through the label to this cell, while a chip is a button
        // and keeps its own click. That is how one box serves both "new entry" and "open this
        // entry".
        setFocusPolicy(Qt::StrongFocus);
        // Neither hint counts: CalendarMonthGrid::place() sets the geometry, so a day with more
        // lines does not grow taller than its neighbours.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(kCalendarCellPad, kCalendarCellPad, kCalendarCellPad, kCalendarCellPad);
        column_->setSpacing(2);
        auto* number = calendarLabel(QString::number(day.day()), this);
        kit::setText(number, TextRole::LabelSmall, ColorRole::OnSurface, 700);
        column_->addWidget(number);
    }
    void addLine(QWidget* line) { column_->addWidget(line); }
    // Call once after the last addLine(): the stretch takes the height left over and holds the
    // lines at the top, and a line added later would land beneath it.
    void finish() { column_->addStretch(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(colorOf(hasFocus() ? ColorRole::Primary : ColorRole::OutlineVariant));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QVBoxLayout* column_;
};

// An entry's day as a save sends it ("yyyy-MM-dd"): a day as the server wrote it, read as a day;
// text that reads as none goes back as it came.
Json calendarDayText(const Json& written)
{
    const std::optional<QDate> day = writtenDay(written);
    return day && day->isValid() ? Json(ymd(*day).toStdString()) : written;
}

// A palette circle of the entry dialog; the chosen one has a ring.
class CalendarColorCircle : public QAbstractButton {
public:
    CalendarColorCircle(QColor color, QWidget* parent = nullptr) : QAbstractButton(parent), color_(color)
    {
        setCheckable(true);
        setFixedSize(kCalendarCircle, kCalendarCircle);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setObjectName(calendarHex(color));
        setAccessibleName(QStringLiteral("Color ") + calendarHex(color));
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(rect());
        // The ring marks both choice and keyboard focus; when a circle has both, the colour of the
        // choice wins.
        if (isChecked() || hasFocus()) {
            QPen ring(colorOf(isChecked() ? ColorRole::OnSurface : ColorRole::Primary), kCalendarRing);
            painter.setPen(ring);
            painter.setBrush(Qt::NoBrush);
            // The pen is centred on its path, so half of its 3 pixels would fall outside the
            // 30-pixel box. An inset of 1.5 keeps the whole ring visible.
            const qreal inset = kCalendarRing / 2.0;
            painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        }
    }

private:
    QColor color_;
};

// Adds or changes one calendar entry; answers Accepted after a save or a removal. A kit record
// dialog: Close, Escape and the window's close ask before typed work is dropped.
class CalendarEventDialog : public RecordDialog {
public:
    CalendarEventDialog(AdminApi api, qint64 campusId, QDate day, std::optional<Json> entry, QWidget* parent)
        : RecordDialog(parent), api_(std::move(api)), campusId_(campusId), day_(day), entry_(std::move(entry))
    {
        setObjectName(QStringLiteral("CalendarEventDialog"));
        const QString title = QStringLiteral("New Calendar Entry ") + dmy(day);
        setPlainWindowTitle(this, title);
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* heading = calendarLabel(title, this);
        setTextStyle(heading, TextRole::TitleLarge);
        column->addWidget(heading);

        auto* content = new QWidget;
        content->setFixedWidth(dialogContentWidth(parent, kCalendarDialogWidth));
        auto* fields = new QVBoxLayout(content);
        fields->setContentsMargins(0, 0, 0, 0);

        // This holds for an edited entry too: makeDayCell() puts a chip on the day that equals the
        // entry's start, so the day opened is its first day.
        from_ = day;
        // An edited entry keeps its last day unless the user changes it.
        if (entry_)
            if (const auto end = writtenDay(member(*entry_, "end")))
                to_ = *end;
        fromBox_ = new DateBox(QStringLiteral("From Date"), kCalendarDateWidth);
        fromBox_->setObjectName(QStringLiteral("fromDate"));
        fromBox_->setValue(from_);
        // The dialog keeps the dates in from_ and to_, and body() reads those, so a handler must
        // update the field as well as the box.
        connect(fromBox_, &DateBox::changed, this, [this](QDate value) {
            from_ = value;
            fromBox_->setValue(value);
        });
        toBox_ = new DateBox(QStringLiteral("To Date"), kCalendarDateWidth);
        toBox_->setObjectName(QStringLiteral("toDate"));
        connect(toBox_, &DateBox::changed, this, [this](QDate value) {
            to_ = value;
            showTo();
        });
        auto* dates = new QWidget;
        auto* dateRow = new QHBoxLayout(dates);
        dateRow->setContentsMargins(0, 0, 0, 0);
        dateRow->addWidget(fromBox_);
        dateRow->addWidget(toBox_);
        dateRow->addStretch(1);
        fields->addWidget(dates);
        clearTo_ = actionButton(QStringLiteral("Clear To Date"), QString(), ButtonKind::Text);
        connect(clearTo_, &QPushButton::clicked, this, [this] {
            to_ = QDate();
            showTo();
        });
        fields->addWidget(clearTo_, 0, Qt::AlignLeft);
        showTo();

        title_ = new AppTextField(QStringLiteral("Holiday Description *"), 2);
        title_->setObjectName(QStringLiteral("title"));
        title_->setMaxLength(kCalendarTitleMax);
        title_->setText(entry_ ? asText(member(*entry_, "title")) : QString());
        fields->addWidget(title_);
        holiday_ = checkTile(QStringLiteral("Is Holiday"));
        // Only a JSON true ticks the box; a missing member, a number or the text "true" leaves it
        // clear. The re-read in makeEditor() applies the same test.
        holiday_->setChecked(entry_ && member(*entry_, "isHoliday") == Json(true));
        fields->addWidget(holiday_);

        // Passing the stored text through calendarColor() means that a colour name or an
        // unreadable value already has a definite colour here, which a save then writes as hex.
        color_ = entry_ ? calendarColor(asText(member(*entry_, "color"))) : QColor::fromRgba(kCalendarStandardBlue);
        fields->addWidget(calendarLabel(QStringLiteral("Select Color:")));
        auto* circles = new QWidget;
        auto* circleRow = new QHBoxLayout(circles);
        circleRow->setContentsMargins(0, 0, 0, 0);
        circleRow->setSpacing(kCalendarCircleGap);
        for (const QRgb rgb : kCalendarPalette) {
            auto* circle = new CalendarColorCircle(QColor::fromRgba(rgb));
            circle->setChecked(circle->color() == color_);
            connect(circle, &QAbstractButton::clicked, this, [this, circle] { pickColor(circle); });
            circles_.append(circle);
            circleRow->addWidget(circle);
        }
        circleRow->addStretch(1);
        fields->addWidget(circles);

        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        scroll->setMinimumWidth(content->width());
        column->addWidget(scroll, 1);

        close_ = actionButton(QStringLiteral("Close"), QString(), ButtonKind::Text, this);
        save_ = actionButton(QStringLiteral("Save Event"), QString(), ButtonKind::Filled, this);
        keys::markMainAction(save_);
        connect(close_, &QPushButton::clicked, this, &QDialog::reject);
        if (entry_) {
            remove_ = actionButton(QStringLiteral("Remove Event"), QString(), ButtonKind::Text, this);
            setTextColor(remove_, ColorRole::Error);
            connect(remove_, &QPushButton::clicked, this, [this] { runDetached(remove()); });
            column->addWidget(actionRow({remove_, close_, save_}));
        } else {
            column->addWidget(actionRow({close_, save_}));
        }
        // Must come last: it uses save_ and remove_, and body() reads the fields built above.
        makeEditor();
    }

private:
    // Brings the box and its clear button in line with to_; call it after each change of to_. An
    // invalid date stands for "no last day", and then there is nothing to clear.
    void showTo()
    {
        toBox_->setValue(to_);
        clearTo_->setVisible(to_.isValid());
    }

    // A checkable button toggles itself on a click, so clicking the ringed circle again would
    // leave none checked. Setting the state of the whole row from the chosen circle restores it.
    void pickColor(CalendarColorCircle* chosen)
    {
        color_ = chosen->color();
        for (CalendarColorCircle* circle : circles_)
            circle->setChecked(circle == chosen);
    }

    // The entry in the form a save sends, also used as the base of the re-read. A new entry on 5
    // March 2025 without a last day has id 0, from "2025-03-05" and to null. The members and their
    // spelling must match what the re-read builds, or untouched fields would look changed.
    Json body() const
    {
        Json body = Json::object();
        body["id"] = entry_ ? asInt(member(*entry_, "id")) : 0;
        body["campusId"] = campusId_;
        body["from"] = ymd(from_).toStdString();
        // A cleared last day goes out as an explicit null, the same value the re-read gives for an
        // entry that has no end.
        body["to"] = to_.isValid() ? Json(ymd(to_).toStdString()) : Json(nullptr);
        body["title"] = title_->text().trimmed().toStdString();
        body["color"] = calendarHex(color_).toStdString();
        body["isHoliday"] = holiday_->isChecked();
        return body;
    }

    // The record editor of the entry: the description's own check, the re-read and merge of an
    // entry another user may have changed since, the save held after a lost answer, and the
    // removal, all under one busy flag.
    void makeEditor()
    {
        // The callbacks may run after a wait, when the dialog can already be gone; they reach it
        // through this guarded pointer and test it before use.
        const QPointer<CalendarEventDialog> self(this);
        const std::optional<qint64> id = entry_ ? std::optional<qint64>(asInt(member(*entry_, "id"))) : std::nullopt;
        const qint64 campus = campusId_;
        const AdminApi api = api_;
        RecordEditorOptions options;
        options.body = [self] { return self ? self->body() : Json::object(); };
        // The length is taken after trimming, as body() sends it: "  ab  " counts as 2 and is
        // refused, while "Eid" passes. The upper limit of 50 is left to the field.
        options.check = [self]() -> FieldErrors {
            const QString title = self ? self->title_->text().trimmed() : QString();
            if (title.isEmpty())
                return {{QStringLiteral("title"), QStringLiteral("This field is required")}};
            if (title.size() < 3)
                return {{QStringLiteral("title"), QStringLiteral("Holiday Description must be at least 3 characters.")}};
            return {};
        };
        // Only the description can show an error; the refusal's message stands there otherwise.
        options.onRefusal = [self](const QString& message, const FieldErrors& errors) {
            if (!self)
                return;
            const QString forTitle = fieldErrorFor(errors, QStringLiteral("title"));
            const QString shown = forTitle.isEmpty() ? message : forTitle;
            self->title_->setErrorText(shown.isEmpty() ? std::nullopt : std::optional<QString>(shown));
        };
        // Acts when the errors are empty, to wipe the old message; a set with errors in it changes
        // nothing here.
        options.showErrors = [self](const FieldErrors& errors) {
            if (self && errors.isEmpty())
                self->title_->setErrorText(std::nullopt);
        };
        const auto monthOf = [self] {
            const QDate from = self ? self->from_ : QDate();
            return QDate(from.year(), from.month(), 1);
        };
        if (id) {
            // Someone may have changed the entry since it was opened here: it is read again by its
            // id, in the month it was opened in, else wherever it now stands (another user may
            // have moved it to another day of any month), and what this user left alone goes
            // back as the server holds it now, its day too. An entry no longer listed has been
            // removed: the save says so and sends nothing, so it is never made again.
            const QDate opened(day_.year(), day_.month(), 1);
            // The parts are numbered from 0 and nullopt marks the end. An entry opened on 17 March
            // is looked for from 1 March to 1 April in part 0, then over the whole range a DateBox
            // offers by default in part 1. The narrow part comes first because it usually answers
            // with far fewer rows.
            const ListParts parts = [api, campus, opened](int at) -> QCoro::Task<std::optional<JsonRows>> {
                // A captured copy is const inside a lambda that is not mutable, so the call goes
                // through a local one, which also lives in the coroutine's own frame during the
                // wait.
                AdminApi local = api;
                if (at == 0)
                    co_return co_await local.attendance().calendarEvents(opened, opened.addMonths(1), campus);
                if (at == 1)
                    co_return co_await local.attendance().calendarEvents(DateBox::defaultFirstDate(),
                                                                         DateBox::defaultLastDate(), campus);
                co_return std::nullopt;
            };
            // Starts from body() to get id and campusId, then overwrites the members a user can
            // edit with the server's values. Each is brought to the form body() uses, so that a
            // comparison finds real changes and not differences in spelling.
            options.reread = [self, parts, id]() -> QCoro::Task<Json> {
                const Json row = (co_await recordByIdIn(parts, *id)).row;
                Json theirs = self ? self->body() : Json::object();
                theirs["from"] = calendarDayText(member(row, "start"));
                const std::optional<QDate> end = writtenDay(member(row, "end"));
                theirs["to"] = end && end->isValid() ? Json(ymd(*end).toStdString()) : Json(nullptr);
                // Trimmed because body() trims too: a stored title with a space at its end would
                // otherwise count as changed by someone.
                theirs["title"] = asText(member(row, "title")).trimmed().toStdString();
                // A stored "red" becomes "#b42318" here, just as it does in body() for an entry
                // opened with that colour, so the two agree when nobody touched it.
                theirs["color"] = calendarHex(calendarColor(asText(member(row, "color")))).toStdString();
                theirs["isHoliday"] = member(row, "isHoliday") == Json(true);
                co_return theirs;
            };
        }
        options.send = [api](Json body) -> QCoro::Task<QString> {
            AdminApi local = api;
            const Json entry = body;
            co_await local.attendance().saveCalendarEvent(entry);
            co_return QString();
        };
        options.savedMessage = QString();
        // The reading after a save is left to openEntry(), which loads the month once the dialog
        // has finished.
        options.reloadAfterSave = false;
        // Held in the dialog on a lost answer until the month has been read again.
        options.saysOn = parentWidget();
        // An entry stands among the month's entries, its days listed as "start" and "end"; two
        // equal entries may stand on one day.
        options.readBack = {.renamed = {{QStringLiteral("from"), QStringLiteral("start")},
                                        {QStringLiteral("to"), QStringLiteral("end")}},
                            .rows = [api, campus](Json sent) -> QCoro::Task<JsonRows> {
                                // The month comes from the day that was sent, not from the one the
                                // dialog was opened on: an entry moved from 28 March to 2 April is
                                // looked for in April.
                                const QDate from = writtenDay(member(sent, "from")).value_or(QDate());
                                const QDate month(from.year(), from.month(), 1);
                                AdminApi local = api;
                                co_return co_await local.attendance().calendarEvents(month, month.addMonths(1), campus);
                            },
                            .repeats = true};
        // Nothing to load: the sign never shows.
        auto* sign = new LoadSign({}, this);
        sign->hide();
        editor_ = new RecordEditor(this, nullptr, sign, std::move(options));
        editor_->setSaveButton(save_);
        // A new entry has no removal button, so remove_ is null there.
        if (remove_)
            editor_->addActionButton(remove_);
        setEditor(editor_);
    }

    // Removes the entry being edited and closes the dialog as accepted, which makes openEntry()
    // read the month again. For a new entry it does nothing.
    QCoro::Task<void> remove()
    {
        if (!entry_)
            co_return;
        QPointer<CalendarEventDialog> self(this);
        const qint64 id = asInt(member(*entry_, "id"));
        const AdminApi api = api_;
        // Holds the id and the API by value rather than the dialog, so the request does not depend
        // on the dialog staying alive.
        const ServerAction action = [api, id]() -> QCoro::Task<void> {
            AdminApi local = api;
            co_await local.attendance().removeCalendarEvent(id);
        };
        // A removal whose answer was lost closes the dialog too: the month is read again.
        const bool removed = co_await deleteAfterAsking(this, {.send = action, .under = editor_, .asks = false});
        // The dialog may have been destroyed during the wait, so self is tested before accept()
        // touches it.
        if (removed && self)
            accept();
    }

    AdminApi api_;
    qint64 campusId_;
    // The day the dialog was opened on: an edited entry is looked for in its month first.
    QDate day_;
    // Empty for a new entry. Its presence decides the id sent, whether the save reads the entry
    // again first, and whether there is a removal button.
    std::optional<Json> entry_;
    RecordEditor* editor_ = nullptr;
    QDate from_;
    // Invalid while the entry has no last day; body() then sends null.
    QDate to_;
    // Can be a colour that none of the circles has, which is why it is kept here and not read from
    // the checked circle.
    QColor color_;
    DateBox* fromBox_;
    DateBox* toBox_;
    QPushButton* clearTo_;
    AppTextField* title_;
    QCheckBox* holiday_;
    QList<CalendarColorCircle*> circles_;
    QPushButton* close_;
    QPushButton* save_;
    QPushButton* remove_ = nullptr;
};

}  // namespace

// Turns the server's colour text into a colour: "#RRGGBB" or one of four names in any letter case,
// with spaces around it ignored. Anything else, such as "#fff" or an empty text, gives the
// standard blue, so callers get a valid colour whatever was stored.
QColor calendarColor(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    const QString trimmed = text.trimmed();
    if (hex.match(trimmed).hasMatch())
        return QColor::fromRgb(trimmed.mid(1).toUInt(nullptr, 16) | 0xFF000000u);
    const QString name = trimmed.toLower();
    if (name == QLatin1String("green"))
        return QColor::fromRgba(0xFF0F7A4A);
    if (name == QLatin1String("red"))
        return QColor::fromRgba(0xFFB42318);
    if (name == QLatin1String("blue"))
        return QColor::fromRgba(0xFF1D4ED8);
    if (name == QLatin1String("orange"))
        return QColor::fromRgba(0xFFB45309);
    return QColor::fromRgba(kCalendarStandardBlue);
}

// The inverse of calendarColor() for its "#RRGGBB" form, in lower case. Saved colours, the re-read
// and the circles' object names go through it, which keeps their spelling equal.
QString calendarHex(const QColor& color)
{
    // The mask drops the alpha byte, and the padding to six digits matters for dark colours:
    // 0x000080 gives "#000080", where an unpadded "#80" would not be read back by calendarColor().
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// ---- CalendarMonthGrid ---------------------------------------------------------------------------

CalendarMonthGrid::CalendarMonthGrid(QWidget* parent) : QWidget(parent)
{
    // The week starts on Sunday; the count of blanks in setMonth() depends on this order.
    for (const char* name : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}) {
        auto* header = calendarLabel(QString::fromLatin1(name), this);
        header->setAlignment(Qt::AlignCenter);
        kit::setText(header, TextRole::LabelMedium, ColorRole::OnSurface, 700);
        headers_.append(header);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout does not ask heightForWidth(), and the cells would lose their
    // proportions when the width changes.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Replaces the whole month: old cells go, blanks fill the first week up to the weekday of the
// first, then dayCell makes one widget per day. The argument must be the first of a month, since
// both the blanks and the dates are counted from it.
void CalendarMonthGrid::setMonth(QDate first, const std::function<QWidget*(QDate)>& dayCell)
{
    // Later, as a cell may be the sender of what led here.
    for (QWidget* cell : blankCells_ + days_) {
        // Deletion waits for the event loop, so the old cells are hidden at once to keep them from
        // showing among the new ones.
        cell->hide();
        cell->deleteLater();
    }
    blankCells_.clear();
    days_.clear();
    // Qt numbers Monday 1 to Sunday 7. March 2025 begins on a Saturday, so 6 blanks come first;
    // February 2026 begins on a Sunday, and 7 % 7 leaves none.
    blanks_ = first.dayOfWeek() % 7;  // Sunday 0 ... Saturday 6
    for (int i = 0; i < blanks_; ++i) {
        auto* blank = new QWidget(this);
        blank->setObjectName(QStringLiteral("blank"));
        blankCells_.append(blank);
    }
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        QWidget* cell = dayCell(first.addDays(day - 1));
        // The grid owns the cell from here on. setParent() also leaves a widget hidden, which is
        // why the loop below shows the cells.
        cell->setParent(this);
        days_.append(cell);
    }
    for (QWidget* cell : blankCells_ + days_)
        cell->show();
    // A new month need not change the grid's size, so no resize event can be counted on to lay out
    // the new cells. updateGeometry() then tells the layout that the number of rows, and so the
    // height, may differ.
    place();
    updateGeometry();
}

// The headers share one text style, so the first stands for the row.
int CalendarMonthGrid::headerHeight() const { return headers_.first()->sizeHint().height(); }

// Rounds up to whole weeks: 6 blanks and 31 days give (37 + 6) / 7 = 6 rows, and 28 days without
// blanks give 34 / 7 = 4.
int CalendarMonthGrid::rowCount() const { return (blanks_ + int(days_.size()) + 6) / 7; }

// At a width of 700 a column is 100 wide and a cell 100 / 0.85, about 117.6 high; five rows take
// 588.2, rounded up to 589, plus the header. The proportions must agree with place(), or the last
// row would be cut or leave a gap.
int CalendarMonthGrid::heightForWidth(int width) const
{
    const double cell = (width / 7.0) / kCalendarCellRatio;
    return headerHeight() + int(std::ceil(cell * rowCount()));
}

QSize CalendarMonthGrid::sizeHint() const { return {7 * 80, heightForWidth(7 * 80)}; }

// The least height follows the present width, taken as at least 210, so the rows are not squeezed;
// the least width is 0, which lets the page shrink.
QSize CalendarMonthGrid::minimumSizeHint() const { return {0, heightForWidth(std::max(width(), 7 * 30))}; }

void CalendarMonthGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Lays out headers and cells from rounded edges, not rounded sizes, so neighbours meet without
// gaps. At a width of 500 the edges fall at 0, 71, 143 and 214, giving columns of 71, 72 and 71.
// Rows work the same way below the header.
void CalendarMonthGrid::place()
{
    const double columnWidth = width() / 7.0;
    const double cellHeight = columnWidth / kCalendarCellRatio;
    const int top = headerHeight();
    const auto left = [&](int column) { return int(std::round(column * columnWidth)); };
    for (int column = 0; column < 7; ++column)
        headers_[column]->setGeometry(left(column), 0, left(column + 1) - left(column), top);
    const QList<QWidget*> cells = blankCells_ + days_;
    for (int i = 0; i < cells.size(); ++i) {
        const int row = i / 7;
        const int column = i % 7;
        const int y = top + int(std::round(row * cellHeight));
        const int bottom = top + int(std::round((row + 1) * cellHeight));
        cells[i]->setGeometry(left(column), y, left(column + 1) - left(column), bottom - y);
    }
}

// ---- SchoolCalendarScreen --------------------------------------------------------------------

SchoolCalendarScreen::SchoolCalendarScreen(QWidget* parent) : QWidget(parent)
{
    const QDate today = FieldClock::today();
    month_ = QDate(today.year(), today.month(), 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("School Calender"));
    column->addWidget(page);

    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    auto* holidays = actionButton(QStringLiteral("Weekly Holydays"), QStringLiteral("event_busy"), ButtonKind::Outlined);
    connect(holidays, &QPushButton::clicked, this, [this] {
        // Outside a router the button does nothing.
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/schedules/holiday"));
    });
    page->addChild(new SectionCard(QStringLiteral("Select Campus"), pickerBox, holidays));

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    auto* moves = new QWidget;
    auto* moveRow = new QHBoxLayout(moves);
    moveRow->setContentsMargins(0, 0, 0, 0);
    auto* previous = kit::pagerButton(QStringLiteral("chevron_left"), QStringLiteral("Previous month"), moves);
    previous->setObjectName(QStringLiteral("previousMonth"));
    auto* todayButton = actionButton(QStringLiteral("Today"), QString(), ButtonKind::Text, moves);
    auto* next = kit::pagerButton(QStringLiteral("chevron_right"), QStringLiteral("Next month"), moves);
    next->setObjectName(QStringLiteral("nextMonth"));
    connect(previous, &QToolButton::clicked, this, [this] { moveMonth(-1); });
    connect(next, &QToolButton::clicked, this, [this] { moveMonth(1); });
    connect(todayButton, &QPushButton::clicked, this, [this] {
        const QDate now = FieldClock::today();
        const QDate month(now.year(), now.month(), 1);
        // Nothing is read again when the current month is already shown. From November 2024 to
        // February 2025 the step is 12 + 2 - 11 = 3 months.
        if (month != month_)
            moveMonth((month.year() - month_.year()) * 12 + month.month() - month_.month());
    });
    moveRow->addWidget(previous);
    moveRow->addStretch(1);
    moveRow->addWidget(todayButton);
    moveRow->addStretch(1);
    moveRow->addWidget(next);
    bodyColumn->addWidget(moves);
    // The entries on their way: the loading sign in the month's place, never a month that
    // looks empty; a failure says why with "Try again".
    loadSign_ = new LoadSign([this] { runDetached(monthEntries_->load()); });
    bodyColumn->addWidget(loadSign_);
    grid_ = new CalendarMonthGrid;
    bodyColumn->addWidget(grid_);
    const QPointer<SchoolCalendarScreen> self(this);
    RecordEditorOptions options;
    // Works in two steps: the coroutine reads the rows, and the function it returns puts them on
    // the screen. The screen may be gone by either step, so both test self.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        if (!self || !self->api_ || !self->criteria_.campusId)
            throw ClientError("the screen is not inside a shell");
        AdminApi api = *self->api_;
        // Month and campus are copied before the wait, so one request uses a matching pair even if
        // the user moves on meanwhile.
        const QDate month = self->month_;
        const qint64 campus = *self->criteria_.campusId;
        const JsonRows rows = co_await api.attendance().calendarEvents(month, month.addMonths(1), campus);
        co_return [self, rows] {
            if (!self)
                return;
            self->entries_ = rows;
            self->redraw();
        };
    };
    monthEntries_ = new RecordEditor(this, grid_, loadSign_, std::move(options));
    monthEntries_->clear();
    monthCard_ = new SectionCard(monthLong(month_), body);
    page->addChild(monthCard_);
    // Draws the days without entries, as no campus is known yet. It has to follow the creation of
    // grid_ and monthCard_, which redraw() uses.
    redraw();
}

// Days count from 1 and the blanks are not among them, so day 31 of a 30-day month gives null.
QWidget* SchoolCalendarScreen::dayCell(int day) const
{
    const auto& cells = grid_->dayCells();
    return day >= 1 && day <= cells.size() ? cells[day - 1] : nullptr;
}

void SchoolCalendarScreen::start()
{
    const QPointer<SchoolCalendarScreen> self(this);
    // Needs api_ to be set. The callback leads to loadMonth(), so the first entries are read when
    // the picker reports a campus.
    picker_ = new CriteriaPicker(
        *api_, campusesOf(this), criteria_,
        [self] {
            if (self)
                self->campusChanged();
        },
        CriteriaPicker::Options{});
    pickerHolder_->addWidget(picker_);
}

void SchoolCalendarScreen::campusChanged()
{
    loadMonth();
}

void SchoolCalendarScreen::moveMonth(int months)
{
    // As month_ is the first of its month, addMonths() has no day to shorten, and steps back and
    // forth return to the same date.
    month_ = month_.addMonths(months);
    loadMonth();
}

void SchoolCalendarScreen::loadMonth()
{
    // The entries of another month or campus: the month shows once they have come.
    entries_.clear();
    // The new title and days appear at once, before the request; without a campus the month simply
    // stays without entries.
    redraw();
    if (!api_ || !criteria_.campusId)
        return;
    monthEntries_->clear();
    runDetached(monthEntries_->load());
}

void SchoolCalendarScreen::redraw()
{
    monthCard_->titleLabel()->setText(monthLong(month_));
    // The cells are built anew rather than updated, so no widget pointer into the grid may be kept
    // across a redraw.
    grid_->setMonth(month_, [this](QDate day) { return makeDayCell(day); });
}

QWidget* SchoolCalendarScreen::makeDayCell(QDate day)
{
    auto* cell = new CalendarDayCell(day);
    connect(cell, &QAbstractButton::clicked, this, [this, day] { runDetached(openEntry(day, std::nullopt)); });
    const QString key = ymd(day);
    QList<const Json*> matching;
    // Matches by text, so "start" must read exactly as ymd() writes the day. An entry stands on
    // its first day here; its last day plays no part.
    for (const Json& entry : entries_)
        if (asText(member(entry, "start")) == key)
            matching.append(&entry);
    for (int i = 0; i < matching.size() && i < kCalendarChipsShown; ++i) {
        // The chip's callback needs its own copy: the pointers in matching lead into entries_,
        // which loadMonth() clears and a load replaces while chips still exist.
        const Json entry = *matching[i];
        auto* chip = new CalendarChip(asText(member(entry, "title")), calendarColor(asText(member(entry, "color"))));
        connect(chip, &QAbstractButton::clicked, this, [this, day, entry] { runDetached(openEntry(day, entry)); });
        cell->addLine(chip);
    }
    // Five entries on a day give two chips and "+3". The label is not a button, so a click on it
    // reaches the cell and opens a new entry.
    if (matching.size() > kCalendarChipsShown) {
        auto* more = calendarLabel(QStringLiteral("+") + QString::number(matching.size() - kCalendarChipsShown));
        kit::setText(more, TextRole::LabelSmall, ColorRole::Muted);
        cell->addLine(more);
    }
    cell->finish();
    return cell;
}

// Both arguments are taken by value because the coroutine outlives the click that started it;
// references could dangle at the first wait.
QCoro::Task<void> SchoolCalendarScreen::openEntry(QDate day, std::optional<Json> entry)
{
    if (!api_ || !criteria_.campusId)
        co_return;
    QPointer<SchoolCalendarScreen> self(this);
    auto* dialog = new CalendarEventDialog(*api_, *criteria_.campusId, day, std::move(entry), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, unlike exec(); the wait is the co_await below, and the event loop goes on
    // meanwhile. The dialog deletes itself on closing, hence the guarded pointer to it.
    dialog->open();
    // A save left while it was held may have been booked: the month is read again as after one.
    const QPointer<CalendarEventDialog> shown(dialog);
    const bool saved = co_await savedOrHeld(dialog, [shown] { return shown && shown->mayHaveSaved(); });
    // The screen may be destroyed while the dialog is open, and monthEntries_ could then no longer
    // be used.
    if (!self || !saved)
        co_return;
    // Loads directly and not through loadMonth(): the month is the same, so entries_ is kept until
    // the new rows replace it.
    co_await monthEntries_->load();
}

}  // namespace zorvane
