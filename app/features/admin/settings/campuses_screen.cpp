#include "features/admin/settings/campuses_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/staff/staff_inputs.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/text_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr double kCampusFieldWidth = 300;
constexpr double kCampusDialogWidth = 260;
constexpr int kCampusAddressLines = 2;

const QString kCampusSaved = QStringLiteral("Information added to database successfully.");

struct CampusFieldEntry {
    const char* key;
    const char* label;
    bool required;
};

// The creation form, in the order of the screen and of the body.
const CampusFieldEntry kCampusCreateFields[] = {
    {"campusName", "Campus/Branch Name", true}, {"address", "Address", false}, {"mailingName", "Mailing Name", true},
    {"phone", "Phone", true},                   {"mobile", "Mobile", true},    {"web", "Web", true},
    {"email", "Email", true},                   {"username", "Username", true}, {"password", "Password", true},
};

// The edit dialog: never the e-mail address, user name or password.
const CampusFieldEntry kCampusEditFields[] = {
    {"campusName", "Campus Name", true}, {"address", "Address", false}, {"mailingName", "Mailing Name", true},
    {"phone", "Phone", true},            {"mobile", "Mobile", true},    {"web", "Web", true},
};

QList<FieldSpec> campusEditFieldList()
{
    QList<FieldSpec> fields;
    for (const CampusFieldEntry& f : kCampusEditFields)
        fields.append({.key = QString::fromLatin1(f.key), .label = QString::fromLatin1(f.label), .kind = FieldKind::Text,
                      .width = kCampusDialogWidth, .required = f.required});
    return fields;
}

}  // namespace

CampusesScreen::CampusesScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Campuses/Branches"));
    column->addWidget(page);

    error_ = dangerText(nullptr);
    error_->setObjectName(QStringLiteral("loadError"));
    page->addChild(error_);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    for (const CampusFieldEntry& f : kCampusCreateFields) {
        const QString key = QString::fromLatin1(f.key);
        const bool address = key == u"address";
        auto* text = new TextController({}, this);
        const QString label = QString::fromLatin1(f.label) + (f.required ? QStringLiteral(" *") : QString());
        FieldBox* box = hrText(text, label, {.lines = address ? kCampusAddressLines : 1, .width = kCampusFieldWidth});
        auto* input = static_cast<AppTextField*>(box->child());
        input->setObjectName(key);
        if (address)
            input->setKeyboardKind(KeyboardKind::Multiline);
        if (key == u"password") {
            input->setSecret(true);
        } else if (key == u"email") {
            input->setKeyboardKind(KeyboardKind::Email);
        }
        grid->addWidget(box);
        fields_.append({key, text, input});
    }
    save_ = saveButton([this] { runDetached(save()); });
    save_->setObjectName(QStringLiteral("save"));
    page->addChild(new SectionCard(QStringLiteral("Create Campus/Branch"), form, save_));

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    loading_ = new LoadSign([this] { runDetached(load()); });
    listColumn->addWidget(loading_);
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Name"), QStringLiteral("Mailing Name"),
                            QStringLiteral("Phone"), QStringLiteral("Mobile"), QStringLiteral("Address"),
                            QStringLiteral("Action")});
    table_->hide();
    listColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Campus List"), list));
}

void CampusesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void CampusesScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

void CampusesScreen::showErrors(const FieldErrors& errors)
{
    errors_ = errors;
    for (const Field& field : fields_)
        showErrorOf(field.input, errors_, field.key);
}

void CampusesScreen::showRows()
{
    if (!rows_)
        return;
    std::vector<GridTable::Row> cells;
    int position = 0;
    for (const Json& row : *rows_) {
        GridTable::Row line{QString::number(++position)};
        for (const char* key : {"campusName", "mailingName", "phone", "mobile", "address"})
            line.push_back(asText(member(row, key)));
        line.push_back(TableCell::editDelete(this, [this, row] { runDetached(edit(row)); }));
        cells.push_back(std::move(line));
    }
    table_->setRows(std::move(cells));
    loading_->setDone();
    table_->show();
}

QCoro::Task<void> CampusesScreen::load()
{
    const auto ticket = serial_.next();
    Alive<CampusesScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        if (!api)
            throw ClientError("the screen is not inside a shell");
        rows = co_await api->settings().campusRows();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        // Before the first rows, the failure stands in their place with "Try again"; after
        // them, a later successful load leaves the message standing.
        if (!rows_) {
            loading_->setFailed(*failure);
            co_return;
        }
        error_->setText(*failure);
        error_->show();
        co_return;
    }
    rows_ = std::move(rows);
    showRows();
}

QCoro::Task<void> CampusesScreen::save()
{
    if (busy_ || !api_)
        co_return;
    showErrors({});
    Json body = Json::object();
    for (const Field& field : fields_) {
        // The password goes exactly as typed: spaces may be part of it.
        const QString value = field.key == u"password" ? field.text->text() : field.text->text().trimmed();
        body[field.key.toStdString()] = value.toStdString();
    }
    const AdminApi api = *api_;
    const ServerAction action = [api, body]() -> QCoro::Task<void> {
        AdminApi own = api;
        co_await own.settings().saveCampus(body);
    };
    const QPointer<CampusesScreen> guard(this);
    const std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options;
    options.done = kCampusSaved;
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (guard)
            guard->showErrors(errors);
    };
    Alive<CampusesScreen> self(this);
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    for (const Field& field : fields_)
        field.text->setText(QString());
    runDetached(load());
}

QCoro::Task<void> CampusesScreen::edit(Json row)
{
    if (!api_)
        co_return;
    const auto valuesOf = [](const Json& record) {
        Json values = Json::object();
        for (const CampusFieldEntry& f : kCampusEditFields)
            values[f.key] = asText(member(record, f.key)).toStdString();
        return values;
    };
    const Json values = valuesOf(row);
    // A row without a readable id is saved as campus 0: the server decides what that means.
    const qint64 id = asInt(member(row, "id"));
    const AdminApi api = *api_;
    const FieldsBuilder fields = [](const Json&) { return campusEditFieldList(); };
    const FormSave saveEdit = [api, id](Json edited) -> QCoro::Task<void> {
        AdminApi own = api;
        const std::optional<qint64> campusId = id;
        const Json body = formBody(campusEditFieldList(), edited);
        co_await own.settings().saveCampus(body, campusId);
    };
    Alive<CampusesScreen> self(this);
    const QString title = QStringLiteral("Campus Edit");
    // The list may have been loaded long ago: a save reads the campuses again, so that the fields
    // left alone go back as the server holds them now.
    const FreshValues reread = [api, id, valuesOf]() -> QCoro::Task<std::optional<Json>> {
        AdminApi own = api;
        const JsonRows rows = co_await own.settings().campusRows();
        for (const Json& fresh : rows)
            if (recordIdIn(fresh) == id)
                co_return valuesOf(fresh);
        co_return std::nullopt;
    };
    const bool saved = co_await showFormDialog(this, title, values, fields, saveEdit, kCampusSaved, reread);
    if (saved && self)
        runDetached(load());
}

}  // namespace zorvane
