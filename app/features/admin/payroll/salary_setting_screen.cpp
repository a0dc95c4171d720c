/*
 * Sets which salary package each employee of a campus gets for a month. A search reads the active
 * packages and then the roster, and take() turns them into choices_, one entry per employee, with
 * lookups by employee and by package id beside it. The cells, the amounts and the body of a save
 * are all worked out from these, so a new pick changes choices_ first and the employee's rows are
 * drawn again afterwards. SearchedRecord carries out search, save and reread through the callbacks
 * set in the constructor.
 */
#include "features/admin/payroll/salary_setting_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kSettingMonthWidth = 240;
constexpr double kSettingPackageWidth = 240;
// This and the next are the places of "Amount" and "Actions" among the table's headers.
// showChoice() replaces those two cells by number, so the values must follow the header order.
constexpr int kAmountColumn = 3;
constexpr int kPackageColumn = 4;

using Choices = SalarySettingScreen::Choices;

// The active packages, then the month's roster of the campus asked for.
QCoro::Task<std::pair<JsonRows, JsonRows>> readSetting(PageApi api, Json asked)
{
    AdminApi local = apiIn(api);
    HrApi hr = local.hr();
    const QString active = QStringLiteral("Yes");
    const QString name;
    JsonRows packages = co_await hr.packages(active, name);
    const QString month = asText(member(asked, "month"));
    const qint64 campus = asInt(member(asked, "campusId"));
    JsonRows roster = co_await hr.salaryRoster(month, campus);
    co_return std::pair{std::move(packages), std::move(roster)};
}

// The packages' ids, and the first's: what a roster row's package is preselected from, looked
// up once rather than for every employee.
struct PackageIds {
    QSet<qint64> ids;
    std::optional<qint64> first;

    explicit PackageIds(const JsonRows& packages)
    {
        ids.reserve(qsizetype(packages.size()));
        for (const Json& package : packages)
            ids.insert(asInt(member(package, "id")));
        // Without packages first stays empty; preselected() then gives none and settingBody()
        // leaves the employee out.
        if (!packages.empty())
            first = asInt(member(packages.front(), "id"));
    }

    // The row's default counts only if it is among the packages read. With packages 4 and 7 in
    // that order, a default of 7 gives 7, while a default of 9 falls back to 4.
    std::optional<qint64> preselected(const Json& rosterRow) const
    {
        const qint64 preferred = asInt(member(rosterRow, "defaultPackageId"));
        return ids.contains(preferred) ? std::optional<qint64>(preferred) : first;
    }
};

// Each employee once, in roster order, with the package preselected (an employee listed twice
// takes the later row's).
Choices preselectedChoices(const JsonRows& roster, const JsonRows& packages)
{
    const PackageIds packageIds(packages);
    Choices choices;
    choices.reserve(qsizetype(roster.size()));
    QHash<qint64, int> at;
    for (const Json& row : roster) {
        const qint64 employee = asInt(member(row, "employeeId"));
        const std::optional<qint64> package = packageIds.preselected(row);
        // Roster rows for employees 5, 8 and 5 give two entries: the third row finds 5 at position
        // 0 and changes only its package, so the order of first appearance stays.
        if (const auto it = at.constFind(employee); it != at.constEnd()) {
            choices[*it].second = package;
        } else {
            at.insert(employee, int(choices.size()));
            choices.append({employee, package});
        }
    }
    return choices;
}

// What a save sends: the employees with a package, in roster order.
Json settingBody(const Choices& choices)
{
    Json entries = Json::array();
    for (const auto& [employee, package] : choices)
        if (package)
            entries.push_back(Json{{"employeeId", employee}, {"packageId", *package}});
    return Json{{"entries", entries}};
}

}  // namespace

// Meant for a single row, since it builds the set of ids anew at each call; preselectedChoices()
// keeps one for the whole roster.
std::optional<qint64> preselectedPackage(const Json& rosterRow, const JsonRows& packages)
{
    return PackageIds(packages).preselected(rosterRow);
}

SalarySettingScreen::SalarySettingScreen(QWidget* parent) : QWidget(parent)
{
    // Read once, so that the year and the month come from the same day even around midnight.
    const QDate today = FieldClock::today();
    month_ = QDate(today.year(), today.month(), 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Monthly Salary Setting"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    auto* grid = new FormGrid(criteria);
    campus_ = new CampusDrop();
    campus_->setObjectName(QStringLiteral("campus"));
    // Another campus or month replaces the packages chosen for this one: asked first.
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) {
        // campusId_ keeps the old campus while the question is open. It changes only in the first
        // callback below; the second uses this copy to put the drop-down back.
        const std::optional<qint64> before = campusId_;
        changeAfterAsking(
            this,
            [this, id] {
                // Set before load(), which takes the campus from this member and not from the
                // drop-down.
                campusId_ = id;
                campus_->setValue(id);
                load();
            },
            [this, before] { campus_->setValue(before); });
    });
    monthField_ = new MonthField(QStringLiteral("Month:"), month_, kSettingMonthWidth);
    monthField_->setObjectName(QStringLiteral("month"));
    connect(monthField_, &MonthField::changed, this, [this](QDate firstOfMonth) {
        const QDate before = month_;
        changeAfterAsking(
            this,
            [this, firstOfMonth] {
                // As with the campus, the member has to change before load() reads it.
                month_ = firstOfMonth;
                monthField_->setValue(month_);
                load();
            },
            [this, before] { monthField_->setValue(before); });
    });
    grid->addWidget(campus_);
    grid->addWidget(monthField_);
    // Only the button passes true and has the number of rows found announced; the loads after a
    // change of campus or month stay quiet.
    auto* search = new SearchButton(QStringLiteral("Search"), [this] { load(true); });
    page->addChild(new SectionCard(QStringLiteral("Search Criteria"), criteria, search));

    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Code"), QStringLiteral("Name"),
                            QStringLiteral("Amount"), QStringLiteral("Actions")},
                           QStringLiteral("No record found."));
    save_ = filledSaveButton(QStringLiteral("Save"));

    const QPointer<SalarySettingScreen> self(this);
    const PageApi api = api_;
    SearchedRecord::Options sheet;
    // The roster is asked for only once the packages are in.
    sheet.read = [self, api](Json asked) -> QCoro::Task<std::function<void()>> {
        auto read = std::make_shared<std::pair<JsonRows, JsonRows>>(co_await readSetting(api, std::move(asked)));
        co_return [self, read] {
            if (self)
                self->take(std::move(read->first), std::move(read->second));
        };
    };
    // Another user may have set other employees' packages since the roster was read: those go
    // back as they stand now, employee by employee.
    sheet.reread = [api](Json listed) -> QCoro::Task<Json> {
        const std::pair<JsonRows, JsonRows> read = co_await readSetting(api, std::move(listed));
        // Goes through the same preselection as take(), so the result has the form this page
        // itself would send for a roster nobody touched.
        co_return settingBody(preselectedChoices(read.second, read.first));
    };
    sheet.editing.lists = {entriesById("entries", "employeeId")};
    // Counts roster rows, so an employee listed twice counts as two, and nothing read yet counts
    // as 0.
    sheet.count = [this] { return std::int64_t(roster_ ? roster_->size() : 0); };
    // The month the entries were listed for.
    sheet.send = [api](Json listed, Json body) -> QCoro::Task<QString> {
        const QString month = asText(member(listed, "month"));
        const JsonRows entries = rowsOf(body, "entries");
        AdminApi local = apiIn(api);
        HrApi hr = local.hr();
        const Json reply = co_await hr.saveSalarySetting(month, entries);
        co_return asText(member(reply, "message"));
    };
    sheet.editing.body = [this] { return settingBody(choices_); };
    // The options are moved away here, so every callback has to be set above this line.
    sheet_ = new SearchedRecord(table_, std::move(sheet));
    sheet_->editor()->setSaveButton(save_);
    // Saving stays off until take() has received a roster with at least one row.
    sheet_->editor()->setCanSave(false);
    page->addChild(new SectionCard(QStringLiteral("Monthly Salary Setting"), sheet_, save_));
}

void SalarySettingScreen::start()
{
    campusId_ = firstCampus(this);
    campus_->setValue(campusId_);
    // Without a first campus load() returns at once, and the page stays empty until one is picked.
    load();
}

bool SalarySettingScreen::isSaving() const { return sheet_->editor()->isBusy(); }

Money SalarySettingScreen::packageAmount(qint64 employeeId) const
{
    const std::optional<qint64> choice = choiceOf(employeeId);
    // Zero for an employee without a package and also for a package id that is not in the list.
    return choice ? packageAmount_.value(*choice) : Money();
}

// None has two meanings here: the employee is not on the roster, or has no package.
std::optional<qint64> SalarySettingScreen::choiceOf(qint64 employeeId) const
{
    const auto it = choiceAt_.constFind(employeeId);
    return it == choiceAt_.constEnd() ? std::nullopt : choices_[*it].second;
}

void SalarySettingScreen::choose(qint64 employeeId, qint64 packageId)
{
    const auto it = choiceAt_.constFind(employeeId);
    if (it == choiceAt_.constEnd())
        return;
    // Stored before the rows are drawn, since showChoice() reads the package back through
    // choiceOf(). An employee who is not on the present roster was turned away above.
    choices_[*it].second = packageId;
    showChoice(employeeId);
}

void SalarySettingScreen::load(bool sayCount)
{
    if (!campusId_)
        return;
    // readSetting() and the send callback read these keys back by name, so a renamed key has to
    // change there too.
    sheet_->search(Json{{"campusId", *campusId_}, {"month", hrMonth(month_).toStdString()}}, sayCount);
}

void SalarySettingScreen::take(JsonRows packages, JsonRows roster)
{
    packages_ = std::move(packages);
    roster_ = std::move(roster);
    // Reads the members from here on, as the two parameters have been moved from.
    choices_ = preselectedChoices(*roster_, packages_);
    choiceAt_.clear();
    // The positions hold until the next take(), because choose() changes entries in place and
    // never adds or removes one.
    for (int i = 0; i < choices_.size(); ++i)
        choiceAt_.insert(choices_[i].first, i);
    packageAmount_.clear();
    packageName_.clear();
    for (const Json& package : packages_) {
        const qint64 id = asInt(member(package, "id"));
        // The first of two packages with one id is the one that counts.
        if (!packageAmount_.contains(id)) {
            // An amount that Money cannot read is shown and counted as zero.
            packageAmount_.insert(id, Money::of(member(package, "amount")).value_or(Money()));
            packageName_.insert(id, asText(member(package, "name")));
        }
    }
    // Comes after the lookups are filled, since the cells take their amounts and package names
    // from them.
    rebuildTable();
    // Nothing to send for a month without employees.
    sheet_->editor()->setCanSave(!roster_->empty());
}

TableCell SalarySettingScreen::packageCell(qint64 employeeId, const QString& name)
{
    const std::optional<qint64> choice = choiceOf(employeeId);
    // The drop-down is made only while the cell is edited; the screen keeps the choice.
    return TableCell::input(
        choice ? packageName_.value(*choice) : QString(), int(kSettingPackageWidth),
        [this, employeeId, name](QWidget* parent) {
            PickDropdown::Items items;
            items.reserve(packages_.size());
            for (const Json& package : packages_)
                items.append({asInt(member(package, "id")), asText(member(package, "name"))});
            auto* drop = new PickDropdown(QStringLiteral("Package"), kSettingPackageWidth, parent);
            drop->setObjectName(QStringLiteral("package"));
            drop->comboBox()->setAccessibleName(QStringLiteral("Package ") + name);
            // Focus given to the wrapper passes on to the combo box, so the keyboard works as soon
            // as the cell is opened.
            drop->setFocusProxy(drop->comboBox());
            drop->setItems(items);
            // Asked for when the drop-down is made instead of captured with the cell, so it opens
            // on the choice held then.
            drop->setValue(choiceOf(employeeId));
            connect(drop, &PickDropdown::changed, this, [this, drop, employeeId](qint64 id) {
                // Done before choose(), which replaces this very cell, so the drop-down is not
                // used after that call.
                drop->setValue(id);
                choose(employeeId, id);
            });
            return drop;
        },
        true);
}

void SalarySettingScreen::rebuildTable()
{
    rowsOf_.clear();
    // Keeps all rows of an employee: roster rows for 5, 8 and 5 give rows 0 and 2 under 5.
    // showChoice() depends on it.
    for (int index = 0; index < int(roster_->size()); ++index)
        rowsOf_[asInt(member((*roster_)[std::size_t(index)], "employeeId"))].append(index);
    // A row's cells are made from the roster and the choices the page keeps when it is shown.
    const QPointer<SalarySettingScreen> self(this);
    table_->setRowSource(int(roster_->size()), [self](int index) -> GridTable::Row {
        // Rows are made later, when shown, and by then the screen may be gone or the roster
        // shorter.
        if (!self || !self->roster_ || index >= int(self->roster_->size()))
            return {};
        const Json& row = (*self->roster_)[std::size_t(index)];
        const qint64 employee = asInt(member(row, "employeeId"));
        const QString name = asText(member(row, "name"));
        return {QString::number(index + 1), asText(member(row, "code")), name,
                TableCell(self->packageAmount(employee).text()), self->packageCell(employee, name)};
    });
}

void SalarySettingScreen::showChoice(qint64 employeeId)
{
    if (!roster_)
        return;
    // Updates each row of the employee, so one listed twice shows the same package and amount in
    // both places. An unknown employee has no rows and nothing happens.
    for (int row : rowsOf_.value(employeeId)) {
        const QString name = asText(member((*roster_)[std::size_t(row)], "name"));
        table_->setCell(row, kAmountColumn, TableCell(packageAmount(employeeId).text()));
        table_->setCell(row, kPackageColumn, packageCell(employeeId, name));
    }
}

}  // namespace zorvane
