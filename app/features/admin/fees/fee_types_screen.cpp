#include "features/admin/fees/fee_types_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/scaffolding.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kTypesSortWidth = 130;
constexpr double kTypesNameWidth = 260;
constexpr double kTypesNotesWidth = 320;
constexpr double kTypesDiscountWidth = 200;
constexpr double kTypesOptionalWidth = 180;
constexpr int kTypesDialogWidth = 420;

const QString kTypesSaved = QStringLiteral("Information added to database successfully.");

AppTextField* typesTextField(const QString& label, const QString& key)
{
    auto* field = new AppTextField(label);
    field->setObjectName(key);
    return field;
}

// The edit dialog of one fee type. Unlike the screen's form it keeps the messages of an
// earlier refusal until a later refusal replaces them.
class EditFeeTypeDialog : public QDialog {
public:
    EditFeeTypeDialog(AdminApi api, const Json& row, QWidget* parent)
        : QDialog(parent), api_(std::move(api)), id_(asInt(member(row, "id")))
    {
        setObjectName(QStringLiteral("EditFeeTypeDialog"));
        setWindowTitle(QStringLiteral("Edit Fee Type"));
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Edit Fee Type"), this);
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::TitleLarge);
        column->addWidget(title);

        auto* content = new QWidget;
        const int width = dialogContentWidth(parent, kTypesDialogWidth);
        content->setFixedWidth(width);
        auto* fields = new QVBoxLayout(content);
        fields->setContentsMargins(0, 0, 0, 0);
        name_ = typesTextField(QStringLiteral("Fee Type: *"), QStringLiteral("typeName"));
        name_->setText(asText(member(row, "typeName")));
        sort_ = typesTextField(QStringLiteral("Sorted order: *"), QStringLiteral("sortOrder"));
        sort_->setKeyboardKind(KeyboardKind::Number);
        sort_->setText(asText(member(row, "sortOrder")));
        notes_ = typesTextField(QStringLiteral("Note/Describtion:"), QStringLiteral("notes"));
        notes_->setText(asText(member(row, "notes")));
        discount_ = checkTile(QStringLiteral("AllowDiscount"));
        discount_->setChecked(flagOf(row, "allowDiscount"));
        optional_ = checkTile(QStringLiteral("IsOptional"));
        optional_->setChecked(flagOf(row, "isOptional"));
        for (QWidget* field : {static_cast<QWidget*>(name_), static_cast<QWidget*>(sort_),
                               static_cast<QWidget*>(notes_), static_cast<QWidget*>(discount_),
                               static_cast<QWidget*>(optional_)})
            fields->addWidget(field);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        scroll->setMinimumWidth(width);
        column->addWidget(scroll, 1);

        close_ = actionButton(QStringLiteral("Close"), QString(), ButtonKind::Text, this);
        save_ = filledSaveButton(QStringLiteral("Save"), this);
        connect(close_, &QPushButton::clicked, this, &QDialog::reject);
        connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
        column->addWidget(actionRow({close_, save_}));
    }

    void reject() override
    {
        // A save under way reports its outcome first.
        if (!busy_)
            QDialog::reject();
    }

private:
    QCoro::Task<void> save()
    {
        if (busy_)
            co_return;
        Alive<EditFeeTypeDialog> self(this);
        const FeeTypeForm form{sort_->text(), name_->text(), notes_->text(), discount_->isChecked(),
                               optional_->isChecked()};
        const FieldErrors refused = form.refusal();
        const Json body = form.body();
        const qint64 id = id_;
        const AdminApi api = api_;
        ServerAction action = [api, id, body, refused]() -> QCoro::Task<void> {
            throwIfRefused(refused);
            AdminApi local = api;
            co_await local.feeSetup().editFeeType(id, body);
        };
        const QPointer<EditFeeTypeDialog> guard(this);
        GuardOptions options;
        options.done = QStringLiteral("Saved");
        options.onFieldErrors = [guard](const FieldErrors& errors) {
            if (!guard)
                return;
            showErrorOf(guard->name_, errors, QStringLiteral("typeName"));
            showErrorOf(guard->sort_, errors, QStringLiteral("sortOrder"));
        };
        QWidget* context = parentWidget() ? parentWidget() : this;
        std::function<void(bool)> busy = [guard](bool on) {
            if (guard)
                guard->setBusy(on);
        };
        const bool saved = co_await guarded(context, busy, action, options);
        if (saved && self)
            self->accept();
    }

    void setBusy(bool busy)
    {
        busy_ = busy;
        close_->setEnabled(!busy);
        save_->setEnabled(!busy);
    }

    AdminApi api_;
    qint64 id_;
    bool busy_ = false;
    AppTextField* name_;
    AppTextField* sort_;
    AppTextField* notes_;
    QCheckBox* discount_;
    QCheckBox* optional_;
    QPushButton* close_;
    QPushButton* save_;
};

}  // namespace

// ---- FeeTypeForm ------------------------------------------------------------------------------

FieldErrors FeeTypeForm::refusal() const
{
    return numberRefusal(QStringLiteral("sortOrder"), sortOrder, readsAsNumber(sortOrder));
}

Json FeeTypeForm::body() const
{
    Json body = Json::object();
    const std::optional<std::int64_t> whole = intFromText(sortOrder.trimmed().toStdString());
    body["sortOrder"] = whole ? Json(*whole) : Json(nullptr);
    body["typeName"] = typeName.trimmed().toStdString();
    body["notes"] = notes.trimmed().toStdString();
    body["allowDiscount"] = allowDiscount;
    body["isOptional"] = isOptional;
    return body;
}

// ---- FeeTypesScreen ---------------------------------------------------------------------------

FeeTypesScreen::FeeTypesScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Fee Types"));
    column->addWidget(page);

    sort_ = typesTextField(QStringLiteral("Sort order:"), QStringLiteral("sortOrder"));
    sort_->setKeyboardKind(KeyboardKind::Number);
    name_ = typesTextField(QStringLiteral("Fee Type Name:"), QStringLiteral("typeName"));
    notes_ = typesTextField(QStringLiteral("Notes"), QStringLiteral("notes"));
    discount_ = checkTile(QStringLiteral("Allow Discount"));
    optional_ = checkTile(QStringLiteral("Is Optional"));
    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->addWidget(new FieldBox(kTypesSortWidth, sort_));
    grid->addWidget(new FieldBox(kTypesNameWidth, name_));
    grid->addWidget(new FieldBox(kTypesNotesWidth, notes_));
    grid->addWidget(new FieldBox(kTypesDiscountWidth, discount_));
    grid->addWidget(new FieldBox(kTypesOptionalWidth, optional_));
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Fee Type Creation"), form, save_));

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    failure_ = new QLabel(list);
    failure_->setObjectName(QStringLiteral("loadFailure"));
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    setTextColor(failure_, ColorRole::DangerFg);
    loading_ = loadingBar(list);
    table_ = new GridTable({QStringLiteral("Sort Order"), QStringLiteral("Description"), QStringLiteral("Notes"),
                            QStringLiteral("Discount"), QStringLiteral("Optional"), QStringLiteral("Action")},
                           QStringLiteral("No record found."), list);
    listColumn->addWidget(failure_);
    listColumn->addWidget(loading_);
    listColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Fee Type List"), list));
    showList();
}

void FeeTypesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!started_)
        start();
}

void FeeTypesScreen::start()
{
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void FeeTypesScreen::showList()
{
    failure_->setText(loadFailure_.value_or(QString()));
    failure_->setVisible(loadFailure_.has_value());
    loading_->setVisible(!loadFailure_ && !rows_);
    table_->setVisible(!loadFailure_ && rows_);
    if (!rows_)
        return;
    const QPointer<FeeTypesScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const Json& row : *rows_) {
        TableCell action;
        if (flagOf(row, "allowEdit")) {
            action = TableCell::editDelete(self,
                [self, row] { runDetached(self->edit(row)); },
                [self, row] { runDetached(self->remove(row)); });
        }
        const bool discount = flagOf(row, "allowDiscount");
        const bool optional = flagOf(row, "isOptional");
        rows.push_back({asText(member(row, "sortOrder")), asText(member(row, "typeName")),
                        asText(member(row, "notes")), TableCell::control([discount] { return tick(discount); }),
                        TableCell::control([optional] { return tick(optional); }), action});
    }
    table_->setRows(std::move(rows));
}

QCoro::Task<void> FeeTypesScreen::load()
{
    const auto ticket = serial_.next();
    Alive<FeeTypesScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        if (!api)
            throw ClientError("the screen is not inside a shell");
        rows = co_await api->feeSetup().feeTypes();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        loadFailure_ = failure;
    } else {
        // A good load shows the list again after an earlier failure.
        loadFailure_.reset();
        rows_ = std::move(rows);
    }
    showList();
}

void FeeTypesScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

void FeeTypesScreen::showErrors()
{
    showErrorOf(sort_, errors_, QStringLiteral("sortOrder"));
    showErrorOf(name_, errors_, QStringLiteral("typeName"));
}

QCoro::Task<void> FeeTypesScreen::save()
{
    if (busy_)
        co_return;
    Alive<FeeTypesScreen> self(this);
    errors_.clear();
    showErrors();
    const FeeTypeForm form{sort_->text(), name_->text(), notes_->text(), discount_->isChecked(),
                           optional_->isChecked()};
    const FieldErrors refused = form.refusal();
    const Json body = form.body();
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, body, refused]() -> QCoro::Task<void> {
        throwIfRefused(refused);
        std::optional<AdminApi> local = api;
        if (!local)
            throw ClientError("the screen is not inside a shell");
        co_await local->feeSetup().addFeeType(body);
    };
    const QPointer<FeeTypesScreen> guard(this);
    GuardOptions options;
    options.done = kTypesSaved;
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->showErrors();
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    // After an unknown outcome the list is read again: a booked type shows in it.
    options.recheck = [guard]() -> QCoro::Task<void> {
        if (!guard)
            co_return;
        co_await guard->load();
        if (guard && guard->loadFailure_)
            throw ApiException(*guard->loadFailure_);
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    sort_->setText(QString());
    name_->setText(QString());
    notes_->setText(QString());
    discount_->setChecked(false);
    optional_->setChecked(false);
    co_await load();
}

QCoro::Task<void> FeeTypesScreen::edit(Json row)
{
    if (!api_)
        co_return;
    Alive<FeeTypesScreen> self(this);
    auto* dialog = new EditFeeTypeDialog(*api_, row, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result == QDialog::Accepted && self)
        co_await load();
}

QCoro::Task<void> FeeTypesScreen::remove(Json row)
{
    Alive<FeeTypesScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = asText(member(row, "typeName"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        if (!local)
            throw ClientError("the screen is not inside a shell");
        co_await local->feeSetup().deleteFeeType(id);
    };
    const std::optional<QString> done = QStringLiteral("Deleted");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await load();
}

}  // namespace zorvane
