#include "shared/admin_ui/record_screen.h"

#include "core/models/json_values.h"
#include "core/support/async.h"
#include "core/support/beside_window.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/icons.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <limits>
#include <utility>

namespace zorvane {

namespace {

// What an edit of `read` sends for the form's `values`: the record as read, with only what the
// user changed written over it.
Json editBody(const RecordScreenConfig::SpecsOf& specsOf, const Lookups& lookups, const ReadRecord& read,
              const Json& values, EditKeys keys,
              const std::function<Json(const Json&, const Json&, const Json&)>& writer)
{
    const QList<FieldSpec> specs = specsOf ? specsOf(values, lookups) : QList<FieldSpec>{};
    const Json body = formBody(specs, values);
    Json untouched = Json::object();
    try {
        const QList<FieldSpec> loadedSpecs = specsOf ? specsOf(read.values, lookups) : QList<FieldSpec>{};
        untouched = formBody(loadedSpecs, read.values);
    } catch (const std::exception&) {
        // The record as read does not make a body (a number field holding no number): every
        // field of the form goes as it now stands.
    }
    if (!writer)
        return editedRecord(read.record, untouched, body, keys);
    // The page's own writer, held to the form's keys where the page sends only those.
    return editedRecord(writer(read.record, untouched, body), body, body, keys);
}

// After an answer that was lost, whether the school holds the new record the screen's form sent:
// looked for in the list as its rows show it (`listedSent`), among more rows than held the same
// before. A list that shows only a page of its records is searched for the record's name, and
// read page by page where that does not find it.
std::function<QCoro::Task<SaveCheck>(Json)> savedCheck(std::shared_ptr<RecordListHandle> controller,
                                                       std::shared_ptr<Json> listedSent,
                                                       std::shared_ptr<RecordListHandle::Before> before,
                                                       const RecordScreenConfig& config)
{
    const auto labelOf = config.rowLabel;
    const bool paged = config.paged;
    const bool searches = config.paged && config.searchable;
    return [controller, listedSent, before, labelOf, searches, paged](Json) -> QCoro::Task<SaveCheck> {
        const Json sent = *listedSent;
        // The record's name searched finds it where the server searches by what names it.
        const QString label = searches && labelOf ? labelOf(sent).trimmed() : QString();
        co_return co_await controller->findAdded(sent, *before, label, paged);
    };
}

}  // namespace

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
    // Saves once the form is there (its lookups have arrived).
    save_ = filledSaveButton(QStringLiteral("Save"), nullptr);
    save_->setEnabled(false);
    page_->addChild(new SectionCard(config_.createCardTitle, formHolder_, save_));

    auto* listHolder = new QWidget;
    listColumn_ = new QVBoxLayout(listHolder);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    page_->addChild(new SectionCard(config_.listCardTitle, listHolder));
}

FollowUp RecordScreen::followUp()
{
    const QPointer<RecordScreen> self(this);
    const auto ask = config_.follow ? config_.follow->ask : nullptr;
    return [self, ask](Json values) -> QCoro::Task<Json> {
        PageApi api = self ? self->api_ : PageApi();
        if (!api || !ask)
            co_return Json::object();
        Json answer = co_await ask(api, std::move(values));
        co_return answer;
    };
}

RecordFields* RecordScreen::createFields() const { return form_ ? form_->fields() : nullptr; }

const RecordValues& RecordScreen::values() const
{
    static const RecordValues none;
    return form_ ? form_->values() : none;
}

const FieldErrors& RecordScreen::errors() const
{
    static const FieldErrors none;
    return form_ ? form_->errors() : none;
}

bool RecordScreen::isBusy() const { return form_ && form_->isBusy(); }

QLabel* RecordScreen::lookupsErrorLabel() const { return formSign_->errorBox()->messageLabel(); }

QProgressBar* RecordScreen::formProgress() const { return formSign_->bar(); }

void RecordScreen::start()
{
    RecordList::Options options;
    options.controller = controller_;
    const QPointer<RecordScreen> self(this);
    const auto pageLoader = config_.pageLoader;
    options.loader = [self, pageLoader](QString search, int page, int pageSize) -> QCoro::Task<Json> {
        PageApi api = self ? self->api_ : PageApi();
        if (!api || !pageLoader)
            throw ClientError("the screen is not inside a shell");
        Json answer = co_await pageLoader(api, search, page, pageSize);
        co_return answer;
    };
    options.headers = config_.columnHeaders;
    options.rowBuilder = [this](const Json& row, int index) { return rowOf(row, index); };
    options.searchHint = config_.searchHint;
    options.searchable = config_.paged && config_.searchable;
    options.paged = config_.paged;
    grid_ = new RecordList(std::move(options));
    listColumn_->addWidget(grid_);
    runDetached(loadLookups());
}

std::vector<TableCell> RecordScreen::rowOf(const Json& row, int index)
{
    TableCell action;
    if (!config_.rowActions || config_.rowActions(row)) {
        // A kind of record that is never deleted from the list has no delete on its rows.
        TableCell::RowTask removal;
        if (config_.del)
            removal = [this, index] { return removeAt(index); };
        action = TableCell::editDeleteOnce(this, [this, index] { return editAt(index); }, std::move(removal));
    }
    std::vector<TableCell> cells;
    if (config_.numbered) {
        const int before = grid_ && config_.paged ? (grid_->page() - 1) * RecordList::kPageSize : 0;
        cells.push_back(QString::number(before + index + 1));
    }
    if (config_.rowCells) {
        std::vector<TableCell> own = config_.rowCells(row, std::move(action));
        cells.insert(cells.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    return cells;
}

QCoro::Task<void> RecordScreen::editAt(int index)
{
    const Json* row = grid_ ? grid_->rowAt(index) : nullptr;
    if (!row)
        co_return;
    co_await edit(*row);
}

QCoro::Task<void> RecordScreen::removeAt(int index)
{
    const Json* row = grid_ ? grid_->rowAt(index) : nullptr;
    if (!row)
        co_return;
    co_await remove(*row);
}

QCoro::Task<void> RecordScreen::loadLookups()
{
    // Read again once the form is there: without a loader there is nothing to read.
    if (form_ && !config_.lookupsLoader)
        co_return;
    QPointer<RecordScreen> self(this);
    const auto ticket = lookupsSerial_.next();
    Lookups lookups;
    std::optional<QString> failure;
    if (config_.lookupsLoader) {
        const auto loader = config_.lookupsLoader;
        const auto choices = config_.lookupsChoices;
        PageApi api = api_;
        try {
            if (!api)
                throw ClientError("the screen is not inside a shell");
            Json read = co_await loader(api);
            if (choices.empty()) {
                lookups = Lookups(std::move(read));
            } else {
                // The long choice lists are made beside the window, before the form asks for them.
                std::function<Lookups()> make = [read = std::move(read), choices]() mutable {
                    Lookups made(std::move(read));
                    for (const auto& [name, maker] : choices)
                        (void)made.choices(name, maker);
                    return made;
                };
                lookups = co_await besideWindow(std::move(make));
            }
            // The fields are made from the lists inside the read, so that a list of the wrong
            // kind fails the read and is said with "Try again".
            if (self)
                self->readFields(lookups);
        } catch (const std::exception& e) {
            failure = failureText(e);
        } catch (...) {
            failure = kGenericFailure;
        }
        if (!self || !lookupsSerial_.isLatest(ticket))
            co_return;  // the screen is gone, or a later read has the say
    }
    if (form_) {
        // A failed read keeps the choices the form has.
        if (!failure)
            takeLookupsAgain(std::move(lookups));
        co_return;
    }
    if (failure) {
        formSign_->setFailed(*failure);
        co_return;
    }
    lookups_ = std::move(lookups);
    form_ = new RecordForm(formOptions());
    form_->ownCheck_ = savedCheck(controller_, listedSent_, before_, config_);
    // A new record's form: what follows from a field it starts with chosen is asked.
    form_->startAgain();
    form_->setSaveButton(save_);
    // Every save reloads the list.
    connect(form_, &RecordForm::saved, this, [this] { runDetached(reloadAfterChange()); });
    formSign_->setDone();
    formColumn_->addWidget(form_);
}

RecordFormOptions RecordScreen::formOptions()
{
    RecordFormOptions options;
    // Asked while the screen is there (the form is inside it), of the lookups it holds then.
    options.fields = [this](const Json& values) {
        return config_.createSpecs ? config_.createSpecs(values, lookups_) : QList<FieldSpec>{};
    };
    // After a save `context`, the screen, still holds the values saved.
    options.emptyValues = [this] {
        return config_.initialValues ? config_.initialValues(this, lookups_) : Json::object();
    };
    // A new record as the list's rows will show it, and the rows that already held the same
    // when it went out, so that an equal record of someone else's is not taken for this one.
    const std::shared_ptr<Json> listedSent = listedSent_;
    const std::shared_ptr<RecordListHandle::Before> before = before_;
    const QPointer<RecordScreen> self(this);
    options.save = [self, listedSent, before](Json values) -> QCoro::Task<void> {
        if (!self)
            throw ClientError("the screen is not inside a shell");
        const Lookups lookups = self->lookups_;
        const RecordScreenConfig& config = self->config_;
        const QList<FieldSpec> specs = config.createSpecs ? config.createSpecs(values, lookups) : QList<FieldSpec>{};
        const Json body = formBody(specs, values);
        PageApi api = self->api_;
        const auto store = config.save;
        if (!api || !store)
            throw ClientError("the screen is not inside a shell");
        *listedSent = config.asListed ? config.asListed(body, lookups.json()) : body;
        *before = self->controller_->holding(*listedSent);
        co_await store(api, body, std::nullopt);
    };
    options.savedMessage = config_.savedMessage;
    if (config_.follow)
        options.follow = {config_.follow->key, followUp()};
    return options;
}

void RecordScreen::readFields(const Lookups& lookups)
{
    Json start = config_.initialValues ? config_.initialValues(this, lookups) : Json::object();
    if (config_.createSpecs)
        (void)config_.createSpecs(start, lookups);
    if (config_.editSpecs)
        (void)config_.editSpecs(start, lookups);
}

void RecordScreen::takeLookupsAgain(Lookups lookups)
{
    lookups_ = std::move(lookups);
    // A choice that has left its list is no longer chosen: nothing the form does not show goes
    // out.
    const Json& values = *form_->values();
    Json gone = Json::object();
    for (const FieldSpec& spec : config_.createSpecs ? config_.createSpecs(values, lookups_) : QList<FieldSpec>{}) {
        const std::string key = spec.key.toStdString();
        const Json& chosen = member(values, key);
        if (spec.kind != FieldKind::Choice || spec.readOnly || chosen.is_null())
            continue;
        const bool offered = std::any_of(spec.options.begin(), spec.options.end(),
                                         [&](const auto& option) { return option.first == asInt(chosen); });
        if (!offered)
            gone[key] = nullptr;
    }
    form_->takeValues(gone);
}

QCoro::Task<void> RecordScreen::reloadAfterChange()
{
    const auto controller = controller_;
    co_await controller->reload();
}

FreshValues RecordScreen::freshValues(qint64 id, std::shared_ptr<ReadRecord> read) const
{
    // The list may have been loaded long ago: a save reads the record again, by its id wherever
    // it now stands, so that the fields left alone go back as the server holds them now rather
    // than as the row showed them. A record the list no longer holds is not saved over.
    const auto editValues = config_.editValues;
    const Lookups lookups = lookups_;
    const PageApi shellApi = api_;
    const auto seen = [read, editValues, lookups](const Json& record) {
        Json values = editValues ? editValues(record, lookups) : Json::object();
        if (read)
            *read = ReadRecord{record, values};
        return values;
    };
    if (const auto recordLoader = config_.recordLoader) {
        return [recordLoader, seen, shellApi, id]() -> QCoro::Task<std::optional<Json>> {
            PageApi api = shellApi;
            if (!api)
                throw ClientError("the screen is not inside a shell");
            const Json record = co_await recordLoader(api, id);
            co_return seen(record);
        };
    }
    const auto pageLoader = config_.pageLoader;
    if (!pageLoader)
        return {};
    const QString search = grid_ ? grid_->search() : QString();
    const int page = grid_ ? grid_->page() : 1;
    const bool paged = config_.paged;
    return [pageLoader, seen, shellApi, id, search, page, paged]() -> QCoro::Task<std::optional<Json>> {
        PageApi api = shellApi;
        if (!api)
            throw ClientError("the screen is not inside a shell");
        PageApi shared = api;
        RecordList::Loader loader = [pageLoader, shared](QString text, int at, int size) {
            return pageLoader(shared, text, at, size);
        };
        std::optional<Json> row;
        if (paged) {
            row = co_await rowById(loader, search, page, id);
        } else {
            const Json whole = co_await loader(QString(), 1, RecordList::kPageSize);
            for (const Json& each : rowsOf(whole)) {
                if (recordIdIn(each) == id)
                    row = each;
            }
        }
        if (!row)
            throw ApiException(kRecordGone);
        co_return seen(*row);
    };
}

QCoro::Task<void> RecordScreen::edit(Json row)
{
    QPointer<RecordScreen> self(this);
    const std::optional<qint64> recordId = recordIdIn(row);
    if (!recordId) {
        showSnack(this, kGenericFailure, true);
        co_return;
    }
    const RecordScreenConfig::SpecsOf specsOf = config_.editSpecs ? config_.editSpecs : config_.createSpecs;
    const qint64 id = *recordId;
    const Lookups lookups = lookups_;
    const auto save = config_.save;
    const PageApi shellApi = api_;

    FieldsBuilder fields = [specsOf, lookups](const Json& values) {
        return specsOf ? specsOf(values, lookups) : QList<FieldSpec>{};
    };
    // The record as last read: as loaded, then as read again before each save.
    const auto read = std::make_shared<ReadRecord>();
    const EditKeys keys = config_.editKeys;
    const auto writer = config_.editWriter;
    FormSave saveFn = [specsOf, lookups, save, shellApi, id, read, keys,
                       writer](Json values) -> QCoro::Task<void> {
        const Json body = editBody(specsOf, lookups, *read, values, keys, writer);
        PageApi api = shellApi;
        if (!api || !save)
            throw ClientError("the screen is not inside a shell");
        const std::optional<qint64> recordId = id;
        co_await save(api, body, recordId);
    };
    FreshValues reread = freshValues(id, read);
    Json record = row;
    if (config_.recordLoader) {
        // The row does not carry the whole record: it is read first, and what failed shows.
        try {
            PageApi api = shellApi;
            if (!api)
                throw ClientError("the screen is not inside a shell");
            record = co_await config_.recordLoader(api, id);
        } catch (const std::exception& e) {
            if (self)
                showSnack(this, failureText(e), true);
            co_return;
        }
        if (!self)
            co_return;
    }
    Json initial = config_.editValues ? config_.editValues(record, lookups) : Json::object();
    *read = ReadRecord{record, initial};
    const QString updated = config_.updatedMessage.isEmpty() ? config_.savedMessage : config_.updatedMessage;
    RecordFormOptions options{.fields = std::move(fields),
                              .save = std::move(saveFn),
                              .reread = std::move(reread),
                              .savedMessage = updated};
    if (config_.follow)
        options.follow = {config_.follow->key, followUp()};
    const bool saved = co_await RecordForm::inDialog(this, config_.editDialogTitle, std::move(initial),
                                                     std::move(options), {.cancelLabel = config_.editCancelLabel});
    if (!saved || !self)
        co_return;
    // The list reloads on its own: this task holds the row's Edit and Delete while it runs, and
    // they must answer again as soon as the dialog has closed. A press meanwhile acts on the
    // record the row shows, or on the row as it reloads.
    const DetachedWatch unheld(nullptr);
    runDetached(self->reloadAfterChange());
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
    const PageApi shellApi = api_;
    ServerAction action = [del, shellApi, id]() -> QCoro::Task<void> {
        PageApi api = shellApi;
        if (!api || !del)
            throw ClientError("the screen is not inside a shell");
        co_await del(api, id);
    };
    const QPointer<RecordScreen> self(this);
    const auto controller = controller_;
    std::function<QCoro::Task<void>()> reload = [self, controller]() {
        return self ? self->reloadAfterChange() : controller->reload();
    };
    Deletion deletion{.record = config_.rowLabel ? config_.rowLabel(row) : QString(),
                      .send = std::move(action),
                      .done = config_.deletedMessage,
                      .reload = std::move(reload),
                      .listed = {controller, id}};
    if (!config_.deleteTitle.isEmpty())
        deletion.question = config_.deleteTitle;
    co_await deleteAfterAsking(this, std::move(deletion));
}

}  // namespace zorvane
