#include "features/admin/settings/sessions_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr double kSessionDateWidth = 220;
constexpr double kSessionCheckWidth = 260;

const QString kSessionSaved = QStringLiteral("Information added to database successfully.");

}  // namespace

QString sessionDateText(const Json& value)
{
    const std::optional<QDate> date = writtenDay(value);
    if (!date || !date->isValid())
        return {};
    const QDate day = *date;
    return two(day.day()) + u'-' + two(day.month()) + u'-' + QString::number(day.year());
}

SessionsScreen::SessionsScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Add Academic Session"));
    column->addWidget(page);

    error_ = dangerText(nullptr);
    error_->setObjectName(QStringLiteral("loadError"));
    page->addChild(error_);

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QWidget;
    auto* grid = new FormGrid(fields);
    fromBox_ = new DateBox(QStringLiteral("From Date"), kSessionDateWidth);
    fromBox_->setObjectName(QStringLiteral("fromDate"));
    connect(fromBox_, &DateBox::changed, this, [this](QDate value) {
        from_ = value;
        showForm();
    });
    toBox_ = new DateBox(QStringLiteral("To Date"), kSessionDateWidth);
    toBox_->setObjectName(QStringLiteral("toDate"));
    connect(toBox_, &DateBox::changed, this, [this](QDate value) {
        to_ = value;
        showForm();
    });
    currentBox_ = checkTile(QStringLiteral("Mark As Current Session"));
    connect(currentBox_, &QCheckBox::toggled, this, [this](bool on) { current_ = on; });
    grid->addWidget(fromBox_, spanForWidth(kSessionDateWidth));
    grid->addWidget(toBox_, spanForWidth(kSessionDateWidth));
    grid->addWidget(new FieldBox(kSessionCheckWidth, currentBox_));
    formColumn->addWidget(fields);
    fieldError_ = dangerText(nullptr);
    fieldError_->setObjectName(QStringLiteral("fieldError"));
    formColumn->addWidget(fieldError_);
    save_ = saveButton([this] { runDetached(save()); });
    save_->setObjectName(QStringLiteral("save"));
    page->addChild(new SectionCard(QStringLiteral("New Academic Session"), form, save_));

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    loading_ = new LoadSign([this] { runDetached(load()); });
    listColumn->addWidget(loading_);
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Id"), QStringLiteral("Start"), QStringLiteral("End"),
                            QStringLiteral("Current")});
    table_->hide();
    listColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Change Financial Year"), list));
}

void SessionsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void SessionsScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

void SessionsScreen::showForm()
{
    fromBox_->setValue(from_);
    toBox_->setValue(to_);
    const QSignalBlocker quiet(currentBox_);
    currentBox_->setChecked(current_);
}

void SessionsScreen::showErrors(const FieldErrors& errors)
{
    errors_ = errors;
    // Only the first message of the server's map stands under the form.
    fieldError_->setText(errors_.isEmpty() ? QString() : errors_.first().second);
    fieldError_->setVisible(!errors_.isEmpty());
}

void SessionsScreen::showRows()
{
    if (!rows_)
        return;
    std::vector<GridTable::Row> cells;
    int position = 0;
    for (const Json& row : *rows_) {
        const bool current = member(row, "isCurrent") == Json(true);
        TableCell box = TableCell::control([this, row, current]() -> QWidget* {
            auto* tick = new QCheckBox;
            tick->setAccessibleName(QStringLiteral("Current"));
            tick->setChecked(current);
            // The box shows what the server says: a press asks, and only a reload ticks it.
            connect(tick, &QCheckBox::clicked, this, [this, tick, row, current] {
                tick->setChecked(current);
                runDetached(makeCurrent(row));
            });
            return tick;
        });
        cells.push_back({QString::number(++position), asText(member(row, "financialYearId")),
                         sessionDateText(member(row, "fromDate")), sessionDateText(member(row, "toDate")), box});
    }
    table_->setRows(std::move(cells));
    loading_->setDone();
    table_->show();
}

QCoro::Task<void> SessionsScreen::load()
{
    const auto ticket = serial_.next();
    Alive<SessionsScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        if (!api)
            throw ClientError("the screen is not inside a shell");
        rows = co_await api->settings().sessions();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        // Before the first rows, the failure stands in their place with "Try again".
        if (!rows_) {
            loading_->setFailed(*failure);
            co_return;
        }
        error_->setText(*failure);
        error_->show();
        co_return;
    }
    error_->hide();
    rows_ = std::move(rows);
    showRows();
}

std::function<QCoro::Task<void>()> SessionsScreen::recheck()
{
    Alive<SessionsScreen> self(this);
    return recheckThrough(
        this,
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->load();
        },
        [self]() -> std::optional<QString> {
            if (!self || !self->rows_)
                return kNothingReadAgain;
            return self->error_->isHidden() ? std::nullopt : std::optional<QString>(self->error_->text());
        });
}

QCoro::Task<void> SessionsScreen::save()
{
    if (busy_ || !api_)
        co_return;
    showErrors({});
    const QString from = from_.isValid() ? ymd(from_) : QString();
    const QString to = to_.isValid() ? ymd(to_) : QString();
    const bool current = current_;
    const AdminApi api = *api_;
    const ServerAction action = [api, from, to, current]() -> QCoro::Task<void> {
        AdminApi own = api;
        co_await own.settings().addSession(current, from, to);
    };
    const QPointer<SessionsScreen> guard(this);
    const std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options;
    options.done = kSessionSaved;
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (guard)
            guard->showErrors(errors);
    };
    options.recheck = recheck();
    Alive<SessionsScreen> self(this);
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    from_ = QDate();
    to_ = QDate();
    current_ = false;
    showForm();
    runDetached(load());
}

QCoro::Task<void> SessionsScreen::makeCurrent(Json row)
{
    const qint64 id = asInt(member(row, "id"));
    // The same change is not asked for again while it is on its way, or held after its answer was lost.
    if (member(row, "isCurrent") == Json(true) || !api_ || changing_.contains(id))
        co_return;
    Alive<SessionsScreen> self(this);
    const ConfirmRequest request{QStringLiteral("Are You Sure To Change The Current Financial Year!"), QString(),
                                 QStringLiteral("Yes"), false};
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const AdminApi api = *api_;
    const ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi own = api;
        co_await own.settings().setCurrentSession(id);
    };
    const auto busy = busyFor(this, &SessionsScreen::changing_, id);
    GuardOptions options;
    options.done = kSessionSaved;
    options.recheck = recheck();
    const bool changed = co_await guarded(this, busy, action, options);
    if (changed && self)
        runDetached(load());
}

}  // namespace zorvane
