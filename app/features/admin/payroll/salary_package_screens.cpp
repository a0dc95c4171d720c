#include "features/admin/payroll/salary_package_screens.h"

#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/endpoints/path_segment.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/router.h"
#include "features/admin/staff/load_box.h"
#include "features/admin/staff/staff_inputs.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/text_controller.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kPackageNameWidth = 260;
constexpr double kPackageActiveWidth = 160;
constexpr double kPackageNarrationWidth = 420;
constexpr double kPackageAmountWidth = 160;
constexpr double kPackageTotalWidth = 220;

QString packageAmountKey(int index)
{
    return QStringLiteral("payHeads[%1].amount").arg(index);
}

}  // namespace

// ---- Register -------------------------------------------------------------------------------------

SalaryPackageRegisterScreen::SalaryPackageRegisterScreen(QWidget* parent)
    : QWidget(parent), name_(new TextController({}, this)),
      list_(payrollList({QStringLiteral("Package"), QStringLiteral("Active"), QStringLiteral("Amount"),
                         QStringLiteral("Actions")}))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Salary Package Register"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    auto* grid = new FormGrid(criteria);
    FieldBox* nameBox = hrText(name_, QStringLiteral("Package Name"));
    nameBox->child()->setObjectName(QStringLiteral("name"));
    // Only "Search" loads: a new choice is kept for it.
    FieldBox* activeBox = hrChoice(QStringLiteral("Active"), active_,
                                   {QStringLiteral("All"), QStringLiteral("Yes"), QStringLiteral("No")},
                                   [this](const QString& choice) { active_ = choice; });
    activeBox->child()->setObjectName(QStringLiteral("active"));
    grid->addWidget(nameBox);
    grid->addWidget(activeBox);
    auto* search = new SearchButton(QStringLiteral("Search"), [this] {
        sayCount_ = true;
        runDetached(load());
    });
    page->addChild(new SectionCard(QStringLiteral("Salary Package Search"), criteria, search));
    page->addChild(new SectionCard(QStringLiteral("Salary Package List"), list_.box));
}

QString SalaryPackageRegisterScreen::editLocation(qint64 id)
{
    return withSegment(QStringLiteral("/hr/packages"), QString::number(id)) + QStringLiteral("/edit");
}

void SalaryPackageRegisterScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void SalaryPackageRegisterScreen::showList()
{
    showPayrollList(list_, rows_.has_value(), loadError_);
    if (!rows_)
        return;
    const QPointer<SalaryPackageRegisterScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const Json& row : *rows_) {
        const QString location = editLocation(asInt(member(row, "id")));
        TableCell action = TableCell::editDelete(
            self,
            [self, location] {
                if (Router* router = Router::of(self))
                    router->go(location);
            },
            [self, row] { runDetached(self->remove(row)); });
        const bool active = flagOf(row, "isActive");
        rows.push_back({asText(member(row, "name")), TableCell::control([active] { return tick(active); }),
                        amountText(asNum(member(row, "amount"))), action});
    }
    list_.table->setRows(std::move(rows));
}

QCoro::Task<void> SalaryPackageRegisterScreen::load()
{
    const auto ticket = serial_.next();
    Alive<SalaryPackageRegisterScreen> self(this);
    loadError_.reset();
    showList();
    std::optional<AdminApi> api = api_;
    const QString active = active_;
    const QString name = name_->text().trimmed();
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).hr().packages(active, name);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure)
        loadError_ = failure;
    else
        rows_ = std::move(rows);
    showList();
    if (std::exchange(sayCount_, false) && !failure)
        sayFound(this, std::int64_t(rows_->size()));
}

QCoro::Task<void> SalaryPackageRegisterScreen::remove(Json row)
{
    Alive<SalaryPackageRegisterScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = asText(member(row, "name"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).hr().deletePackage(id);
    };
    const std::optional<QString> done = QStringLiteral("Selected record has been deleted successfully.");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (deleted && self)
        co_await load();
}

// ---- Lines ------------------------------------------------------------------------------------------

std::optional<int> payHeadSign(const Json& type)
{
    if (!type.is_number() && !type.is_string())
        return std::nullopt;
    const double sign = asNum(type);
    if (sign == 1 || sign == -1)
        return int(sign);
    return std::nullopt;
}

std::optional<double> PackageLines::total() const
{
    CentsTotal sum;
    for (std::size_t i = 0; i < lines.size() && i < std::size_t(amounts.size()); ++i) {
        const std::int64_t amount = centsOf(numOf(amounts[qsizetype(i)]));
        if (amount > 0)
            sum.add(payHeadSign(member(lines[i], "type")).value_or(0) * amount);
    }
    return sum.amount();
}

FieldErrors PackageLines::refusal() const
{
    FieldErrors errors;
    for (int i = 0; i < amounts.size(); ++i)
        errors += numberRefusal(packageAmountKey(i), amounts[i], !unreadableAmount(amounts[i]));
    return errors;
}

Json PackageLines::body() const
{
    Json list = Json::array();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString amount = i < std::size_t(amounts.size()) ? amounts[qsizetype(i)] : QString();
        list.push_back(Json{{"payHeadId", asInt(member(lines[i], "payHeadId"))}, {"amount", numOf(amount)}});
    }
    return list;
}

QString packageAmountText(const Json& amount)
{
    const double value = asNum(amount);
    return value == 0 ? QStringLiteral("0") : amountText(value).remove(QLatin1Char(','));
}

namespace {

// The body the form sends for a package as read, untouched.
Json packageBodyOf(const Json& answer)
{
    PackageLines lines;
    lines.lines = rowsOf(answer, "payHeads");
    for (const Json& line : lines.lines)
        lines.amounts.append(packageAmountText(member(line, "amount")));
    Json body = Json::object();
    body["name"] = asText(member(answer, "name")).trimmed().toStdString();
    body["isActive"] = member(answer, "isActive") != Json(false);
    body["narration"] = asText(member(answer, "narration")).trimmed().toStdString();
    body["payHeads"] = lines.body();
    return body;
}

// A package body with each pay head's amount as a field of its own ("payHead.<id>"), so that
// two users who change different amounts do not stand in each other's way.
Json flatPackage(const Json& body)
{
    Json flat = Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != "payHeads") {
            flat[it.key()] = it.value();
            continue;
        }
        if (it.value().is_array())
            for (const Json& line : it.value())
                flat["payHead." + std::to_string(asInt(member(line, "payHeadId")))] = member(line, "amount");
    }
    return flat;
}

// `mine` with the merged values of `flat` put back, in its own order.
Json unflatPackage(const Json& mine, const Json& flat)
{
    Json body = Json::object();
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        if (it.key() != "payHeads") {
            body[it.key()] = flat.contains(it.key()) ? flat.at(it.key()) : it.value();
            continue;
        }
        Json lines = Json::array();
        for (const Json& line : it.value()) {
            const std::string key = "payHead." + std::to_string(asInt(member(line, "payHeadId")));
            Json merged = line;
            if (flat.contains(key))
                merged["amount"] = flat.at(key);
            lines.push_back(merged);
        }
        body[it.key()] = lines;
    }
    return body;
}

}  // namespace

// ---- Form -------------------------------------------------------------------------------------------

SalaryPackageFormScreen::SalaryPackageFormScreen(std::optional<qint64> id, QWidget* parent)
    : QWidget(parent), id_(id), name_(new TextController({}, this)), narration_(new TextController({}, this))
{
    edits_ = UnsavedEdits::comparing(this, [this] {
        Json form = Json::array();
        form.push_back(name_->text().toStdString());
        form.push_back(narration_->text().toStdString());
        form.push_back(active_);
        for (const TextController* amount : amounts_)
            form.push_back(amount->text().toStdString());
        return form;
    });
    const bool editing = id_.has_value();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(editing ? QStringLiteral("Salary Package Edit") : QStringLiteral("Salary Package Creation"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    FieldBox* nameBox = hrText(name_, QStringLiteral("Package Name"), {.width = kPackageNameWidth});
    nameField_ = static_cast<AppTextField*>(nameBox->child());
    nameField_->setObjectName(QStringLiteral("name"));
    activeBox_ = checkTile(QStringLiteral("Active"));
    activeBox_->setChecked(active_);
    connect(activeBox_, &QCheckBox::toggled, this, [this](bool on) { active_ = on; });
    FieldBox* narrationBox = hrText(narration_, QStringLiteral("Narration"), {.width = kPackageNarrationWidth});
    narrationBox->child()->setObjectName(QStringLiteral("narration"));
    grid->addWidget(nameBox);
    grid->addWidget(new FieldBox(kPackageActiveWidth, activeBox_));
    grid->addWidget(narrationBox);
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(editing ? QStringLiteral("Salary Package Edit") : QStringLiteral("Salary Package creation"),
                                   form, save_));

    content_ = new QWidget;
    auto* lines = new QVBoxLayout(content_);
    lines->setContentsMargins(0, 0, 0, 0);
    linesError_ = kit::plainLabel(QString(), content_);
    linesError_->setObjectName(QStringLiteral("payHeadsError"));
    linesError_->setWordWrap(true);
    kit::setText(linesError_, TextRole::BodyMedium, ColorRole::Error);
    linesError_->hide();
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Description"), QStringLiteral("Type"),
                            QStringLiteral("Amount")},
                           QStringLiteral("No record found."), content_);
    totalField_ = new AppTextField(QStringLiteral("Total Amount"));
    totalField_->setObjectName(QStringLiteral("total"));
    totalField_->setReadOnly(true);
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    totalRow->addWidget(new FieldBox(kPackageTotalWidth, totalField_));
    lines->addWidget(linesError_);
    lines->addWidget(table_);
    lines->addLayout(totalRow);
    box_ = new LoadBox;
    page->addChild(new SectionCard(QStringLiteral("Pay head List"), box_));
    showLines();
}

void SalaryPackageFormScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

QCoro::Task<void> SalaryPackageFormScreen::load()
{
    Alive<SalaryPackageFormScreen> self(this);
    std::optional<AdminApi> api = api_;
    // A new package asks for package 0: the server's template with every pay head.
    const qint64 id = id_.value_or(0);
    Json answer;
    JsonRows lines;
    std::optional<QString> failure;
    try {
        answer = co_await usableApi(api).hr().package(id);
        lines = rowsOf(answer, "payHeads");
        for (const Json& line : lines) {
            if (!payHeadSign(member(line, "type")))
                throw ApiException("The school server sent an unexpected answer.");
        }
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        loadError_ = failure;
        showLines();
        co_return;
    }
    name_->setText(asText(member(answer, "name")));
    narration_->setText(asText(member(answer, "narration")));
    active_ = member(answer, "isActive") != Json(false);
    activeBox_->setChecked(active_);
    qDeleteAll(amounts_);
    amounts_.clear();
    for (const Json& line : lines) {
        auto* amount = new TextController(packageAmountText(member(line, "amount")), this);
        connect(amount, &TextController::textChanged, this, [this] { showTotal(); });
        amounts_.append(amount);
    }
    lines_ = std::move(lines);
    loadedBody_ = packageBodyOf(answer);
    rebuildTable();
    showLines();
    edits_->settle();
}

PackageLines SalaryPackageFormScreen::typedLines() const
{
    PackageLines typed;
    if (lines_)
        typed.lines = *lines_;
    for (TextController* amount : amounts_)
        typed.amounts.append(amount->text());
    return typed;
}

std::optional<double> SalaryPackageFormScreen::total() const
{
    return typedLines().total();
}

QCoro::Task<void> SalaryPackageFormScreen::save()
{
    if (saving_ || !lines_)
        co_return;
    Alive<SalaryPackageFormScreen> self(this);
    errors_.clear();
    showErrors();
    const PackageLines typed = typedLines();
    const FieldErrors refused = typed.refusal();
    Json body = Json::object();
    body["name"] = name_->text().trimmed().toStdString();
    body["isActive"] = active_;
    body["narration"] = narration_->text().trimmed().toStdString();
    body["payHeads"] = typed.body();
    const std::optional<qint64> id = id_;
    const std::optional<AdminApi> api = api_;
    const Json loaded = loadedBody_;
    ConflictTexts texts;
    QHash<QString, QString> labels{{"name", "Package Name"}, {"isActive", "Active"}, {"narration", "Narration"}};
    for (const Json& line : typed.lines)
        labels.insert(QStringLiteral("payHead.%1").arg(asInt(member(line, "payHeadId"))), asText(member(line, "name")));
    texts.label = [labels](const std::string& key) {
        return labels.value(QString::fromStdString(key), QString::fromStdString(key));
    };
    const QPointer<SalaryPackageFormScreen> guard(this);
    ServerAction action = [api, id, body, refused, loaded, texts, guard]() -> QCoro::Task<void> {
        throwIfRefused(refused);
        std::optional<AdminApi> local = api;
        Json sent = body;
        if (id) {
            // Someone else may have saved the package since it was loaded: what this user left
            // alone goes back as the server holds it now.
            const Json fresh = co_await usableApi(local).hr().package(*id);
            QWidget* context = guard.data();
            if (!context)
                throw SaveCancelled();
            const Json base = flatPackage(loaded);
            const Json mine = flatPackage(body);
            const Json theirs = flatPackage(packageBodyOf(fresh));
            const Json merged = co_await mergedForSave(context, base, mine, theirs, texts);
            sent = unflatPackage(body, merged);
        }
        co_await usableApi(local).hr().savePackage(sent, id);
    };
    GuardOptions options;
    options.done = id_ ? QStringLiteral("Salary package updated.") : QStringLiteral("Salary package saved.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->showErrors();
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setSaving(on);
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    if (id_) {
        edits_->settle();  // saved: the way back to the register asks nothing
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/hr/packages"));
        co_return;
    }
    // Ready for the next package: the same lines, every amount back at 0.
    name_->setText(QString());
    narration_->setText(QString());
    active_ = true;
    activeBox_->setChecked(true);
    for (TextController* amount : amounts_)
        amount->setText(QStringLiteral("0"));
    edits_->settle();
}

void SalaryPackageFormScreen::setSaving(bool saving)
{
    saving_ = saving;
    showLines();
}

void SalaryPackageFormScreen::showErrors()
{
    showErrorOf(nameField_, errors_, QStringLiteral("name"));
    const QString linesError = fieldErrorFor(errors_, QStringLiteral("payHeads"));
    linesError_->setText(linesError);
    linesError_->setVisible(!linesError.isEmpty());
    for (int i = 0; i < amountFields_.size(); ++i)
        if (amountFields_[i])
            showErrorOf(amountFields_[i], errors_, packageAmountKey(i));
}

void SalaryPackageFormScreen::showLines()
{
    save_->setEnabled(!saving_ && lines_.has_value());
    if (loadError_)
        box_->showError(*loadError_);
    else if (!lines_)
        box_->showLoading();
    else
        box_->showContent(content_);
}

void SalaryPackageFormScreen::rebuildTable()
{
    amountFields_.clear();
    std::vector<GridTable::Row> rows;
    for (int i = 0; i < int(lines_->size()); ++i) {
        const Json& line = (*lines_)[std::size_t(i)];
        const QString name = asText(member(line, "name"));
        amountFields_.append(nullptr);
        // Made again whenever the table lays itself out anew; the text stays in the screen's
        // controller, so typing never rebuilds the table.
        TableCell amount = TableCell::control([this, i, name] {
            auto* field = new AppTextField(QString());
            field->setObjectName(QStringLiteral("amount"));
            field->setKeyboardKind(KeyboardKind::Number);
            field->setInputName(QStringLiteral("Amount ") + name);
            bindText(field->lineEdit(), amounts_[i]);
            if (i < amountFields_.size())
                amountFields_[i] = field;
            showErrorOf(field, errors_, packageAmountKey(i));
            return new FieldBox(kPackageAmountWidth, field);
        });
        rows.push_back({QString::number(i + 1), name, payTypeText(asInt(member(line, "type"))), amount});
    }
    table_->setRows(std::move(rows));
    showTotal();
}

void SalaryPackageFormScreen::showTotal()
{
    const std::optional<double> sum = total();
    totalField_->setText(sum ? amountText(*sum) : QString());
}

}  // namespace zorvane
