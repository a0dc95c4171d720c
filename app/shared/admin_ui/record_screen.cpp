#include "shared/admin_ui/record_screen.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <coroutine>
#include <limits>
#include <utility>

namespace zorvane {

// ---- Row actions and the delete question ----------------------------------------------------

QCoro::Task<void> confirmDelete(QWidget* context, ServerAction action, std::function<QCoro::Task<void>()> reload,
                                QString successMessage, QString message)
{
    const QPointer<QWidget> screen(context);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = message;
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(context, request);
    if (!yes || !screen)
        co_return;
    const std::optional<QString> done = successMessage;
    const bool deleted = co_await runDelete(screen, action, done);
    if (deleted && reload)
        co_await reload();
}

// ---- RecordScreen ----------------------------------------------------------------------------------

RecordScreen::RecordScreen(RecordScreenConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), controller_(std::make_shared<RecordListHandle>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new SectionPage(config_.title);
    column->addWidget(page_);

    formHolder_ = new QWidget;
    formColumn_ = new QVBoxLayout(formHolder_);
    formColumn_->setContentsMargins(0, 0, 0, 0);
    formSign_ = new LoadSign([this] { runDetached(loadLookups()); }, formHolder_);
    formColumn_->addWidget(formSign_);
    save_ = filledSaveButton(config_.saveLabel, nullptr);
    save_->setEnabled(false);
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(saveNew()); });
    page_->addChild(new SectionCard(config_.createCardTitle, formHolder_, save_));

    auto* listHolder = new QWidget;
    listColumn_ = new QVBoxLayout(listHolder);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    page_->addChild(new SectionCard(config_.listCardTitle, listHolder));
    edits_ = UnsavedEdits::comparing(this, [this] { return values_ ? *values_ : Json(); });
}

QLabel* RecordScreen::lookupsErrorLabel() const { return formSign_->errorBox()->messageLabel(); }

QProgressBar* RecordScreen::formProgress() const { return formSign_->bar(); }

void RecordScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!started_)
        start();
}

std::optional<AdminApi> RecordScreen::api()
{
    // A copy, never a pointer into the shell: the shell and its state go with a sign-out while
    // a save or a dialog of this screen may still be under way.
    if (!api_) {
        if (AdminApi* shellApi = apiOf(this))
            api_ = *shellApi;
    }
    return api_;
}

void RecordScreen::start()
{
    started_ = true;
    RecordList::Options options;
    options.controller = controller_;
    const QPointer<RecordScreen> self(this);
    const auto pageLoader = config_.pageLoader;
    options.loader = [self, pageLoader](QString search, int page, int pageSize) -> QCoro::Task<Json> {
        std::optional<AdminApi> api = self ? self->api() : std::nullopt;
        if (!api || !pageLoader)
            throw ClientError("the screen is not inside a shell");
        Json answer = co_await pageLoader(&*api, search, page, pageSize);
        co_return answer;
    };
    options.headers = config_.columnHeaders;
    options.rowBuilder = [this](const Json& row, int) { return rowOf(row); };
    options.searchHint = config_.searchHint;
    grid_ = new RecordList(std::move(options));
    listColumn_->addWidget(grid_);
    runDetached(loadLookups());
}

std::vector<TableCell> RecordScreen::rowOf(const Json& row)
{
    TableCell action = TableCell::editDeleteOnce(
        this, [this, row] { return edit(row); }, [this, row] { return remove(row); }, config_.editLabel);
    if (!config_.rowCells)
        return {};
    return config_.rowCells(row, std::move(action));
}

QCoro::Task<void> RecordScreen::loadLookups()
{
    Alive<RecordScreen> self(this);
    Json lookups = Json::object();
    std::optional<QString> failure;
    if (config_.lookupsLoader) {
        const auto loader = config_.lookupsLoader;
        std::optional<AdminApi> api = this->api();
        try {
            if (!api)
                throw ClientError("the screen is not inside a shell");
            lookups = co_await loader(&*api);
        } catch (const std::exception& e) {
            failure = failureText(e);
        } catch (...) {
            failure = kGenericFailure;
        }
        if (!self)
            co_return;
    }
    if (failure) {
        formSign_->setFailed(*failure);
        co_return;
    }
    lookups_ = std::move(lookups);
    values_ = makeValues(config_.initialValues ? config_.initialValues(this, lookups_) : Json::object());
    rebuildForm();
    setBusy(false);
    edits_->settle();
}

void RecordScreen::rebuildForm()
{
    if (!values_)
        return;
    QList<FieldSpec> specs = config_.createSpecs ? config_.createSpecs(*values_, lookups_) : QList<FieldSpec>{};
    if (!fields_) {
        formSign_->setDone();
        fields_ = new RecordFields(std::move(specs), values_, errors_, [this](const QString&) { rebuildForm(); });
        formColumn_->addWidget(fields_);
        return;
    }
    fields_->update(std::move(specs), values_, errors_);
}

void RecordScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(values_ && !busy_);
    // The form starts again from the initial values when the save succeeds: nothing may be
    // typed into it meanwhile, or it would be wiped.
    if (fields_)
        fields_->setEnabled(!busy_);
}

QCoro::Task<void> RecordScreen::saveNew()
{
    if (!values_ || busy_)
        co_return;
    Alive<RecordScreen> self(this);
    errors_.clear();
    rebuildForm();

    const RecordValues values = values_;
    const Json lookups = lookups_;
    const auto specsOf = config_.createSpecs;
    const auto save = config_.save;
    const std::optional<AdminApi> shellApi = this->api();
    ServerAction action = [values, lookups, specsOf, save, shellApi]() -> QCoro::Task<void> {
        const QList<FieldSpec> specs = specsOf ? specsOf(*values, lookups) : QList<FieldSpec>{};
        const Json body = formBody(specs, *values);
        std::optional<AdminApi> api = shellApi;
        if (!api || !save)
            throw ClientError("the screen is not inside a shell");
        const std::optional<qint64> none;
        co_await save(&*api, body, none);
    };
    const QPointer<RecordScreen> guard(this);
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options;
    options.done = config_.savedMessage;
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->rebuildForm();
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    // A new values object: every field starts again from the initial values.
    self->values_ = makeValues(self->config_.initialValues ? self->config_.initialValues(self.get(), self->lookups_)
                                                           : Json::object());
    self->rebuildForm();
    self->edits_->settle();
    const auto controller = self->controller_;
    co_await controller->reload();
}

QCoro::Task<void> RecordScreen::edit(Json row)
{
    Alive<RecordScreen> self(this);
    const std::optional<qint64> recordId = recordIdIn(row);
    if (!recordId) {
        showSnack(this, kGenericFailure, true);
        co_return;
    }
    const RecordScreenConfig::SpecsOf specsOf = config_.editSpecs ? config_.editSpecs : config_.createSpecs;
    const qint64 id = *recordId;
    const Json lookups = lookups_;
    const auto save = config_.save;
    const std::optional<AdminApi> shellApi = this->api();

    FieldsBuilder fields = [specsOf, lookups](const Json& values) {
        return specsOf ? specsOf(values, lookups) : QList<FieldSpec>{};
    };
    FormSave saveFn = [specsOf, lookups, save, shellApi, id](Json values) -> QCoro::Task<void> {
        const QList<FieldSpec> specs = specsOf ? specsOf(values, lookups) : QList<FieldSpec>{};
        const Json body = formBody(specs, values);
        std::optional<AdminApi> api = shellApi;
        if (!api || !save)
            throw ClientError("the screen is not inside a shell");
        const std::optional<qint64> recordId = id;
        co_await save(&*api, body, recordId);
    };
    // The list may have been loaded long ago: a save reads the record's page again, so that the
    // fields left alone go back as the server holds them now rather than as the row showed them.
    const auto editValues = config_.editValues;
    const auto pageLoader = config_.pageLoader;
    const QString search = grid_ ? grid_->search() : QString();
    const int page = grid_ ? grid_->page() : 1;
    FreshValues reread;
    if (pageLoader) {
        reread = [pageLoader, editValues, lookups, shellApi, id, search, page]() -> QCoro::Task<std::optional<Json>> {
            std::optional<AdminApi> api = shellApi;
            if (!api)
                throw ClientError("the screen is not inside a shell");
            AdminApi* shared = &*api;
            RecordList::Loader loader = [pageLoader, shared](QString text, int at, int size) {
                return pageLoader(shared, text, at, size);
            };
            const std::optional<Json> row = co_await rowNear(loader, search, page, id);
            if (!row)
                co_return std::nullopt;
            co_return editValues ? editValues(*row, lookups) : Json::object();
        };
    }
    Json initial = config_.editValues ? config_.editValues(row, lookups) : Json::object();
    const bool saved = co_await showFormDialog(this, config_.editDialogTitle, std::move(initial), std::move(fields),
                                               std::move(saveFn), config_.savedMessage, std::move(reread));
    if (!saved || !self)
        co_return;
    // The list reloads on its own: this task holds the row's Edit and Delete while it runs, and
    // they must answer again as soon as the dialog has closed. A press meanwhile acts on the
    // record the row shows, or on the row as it reloads.
    const DetachedWatch unheld(nullptr);
    runDetached(self->controller_->reload());
}

QCoro::Task<void> RecordScreen::remove(Json row)
{
    const std::optional<qint64> recordId = recordIdIn(row);
    if (!recordId) {
        showSnack(this, kGenericFailure, true);
        co_return;
    }
    const qint64 id = *recordId;
    const auto del = config_.del;
    const std::optional<AdminApi> shellApi = this->api();
    ServerAction action = [del, shellApi, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> api = shellApi;
        if (!api || !del)
            throw ClientError("the screen is not inside a shell");
        co_await del(&*api, id);
    };
    const auto controller = controller_;
    std::function<QCoro::Task<void>()> reload = [controller]() { return controller->reload(); };
    const QString label = config_.rowLabel ? config_.rowLabel(row) : QString();
    co_await confirmDelete(this, std::move(action), std::move(reload), config_.deletedMessage, label);
}

}  // namespace zorvane
