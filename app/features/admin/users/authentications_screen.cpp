#include "features/admin/users/authentications_screen.h"

#include "core/endpoints/users_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/snack.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>

namespace zorvane {

namespace {

constexpr double kPrivilegeRoleWidth = 300;
constexpr int kPrivilegeHeadingInset = 8;  // around a heading bar's text, and under its table

// The full-width bar that heads one controller's privileges, on the outline-variant colour
// of the theme in force.
class PrivilegeHeading : public QLabel {
public:
    explicit PrivilegeHeading(const QString& text) : QLabel(text)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        setContentsMargins(kPrivilegeHeadingInset, kPrivilegeHeadingInset, kPrivilegeHeadingInset,
                           kPrivilegeHeadingInset);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colorOf(ColorRole::OutlineVariant));
        painter.end();
        QLabel::paintEvent(event);
    }
};

// Sets the flag of `id`: a known id keeps its place, a new one goes last.
void privilegePut(IdFlags& flags, qint64 id, bool allow)
{
    for (auto& entry : flags) {
        if (entry.first == id) {
            entry.second = allow;
            return;
        }
    }
    flags.append({id, allow});
}

std::optional<bool> privilegeFlag(const IdFlags& flags, qint64 id)
{
    for (const auto& entry : flags)
        if (entry.first == id)
            return entry.second;
    return std::nullopt;
}

}  // namespace

AuthenticationsScreen::AuthenticationsScreen(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Authentications"));
    outer->addWidget(page);
    errorLabel_ = dangerText(nullptr);
    errorLabel_->setObjectName(QStringLiteral("authenticationsError"));
    page->addChild(errorLabel_);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    roleBox_ = new AppDropdown(QStringLiteral("Role"));
    roleBox_->setObjectName(QStringLiteral("role"));
    column->addWidget(new FieldBox(kPrivilegeRoleWidth, roleBox_), 0, Qt::AlignLeft);
    connect(roleBox_, &AppDropdown::changed, this, [this](const QVariant& value) {
        // Unsaved changes belong to the role on screen and go with it.
        roleId_ = value.toString();
        runDetached(load());
    });
    column->addSpacing(Metrics::fieldBottomGap);
    // "Try again" asks again for what failed: the roles, or the chosen role's privileges.
    progress_ = new LoadSign([this] { runDetached(roleId_ ? load() : loadRoles()); });
    column->addWidget(progress_);
    noRoles_ = new QLabel(QStringLiteral("No role found."));
    noRoles_->setObjectName(QStringLiteral("noRoles"));
    noRoles_->setTextFormat(Qt::PlainText);
    setTextColor(noRoles_, ColorRole::Muted);
    column->addWidget(noRoles_);
    sections_ = new QWidget;
    sections_->setObjectName(QStringLiteral("privilegeSections"));
    sectionsColumn_ = new QVBoxLayout(sections_);
    sectionsColumn_->setContentsMargins(0, 0, 0, 0);
    sectionsColumn_->setSpacing(0);
    column->addWidget(sections_);

    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("privilegesSave"));
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!busy_ && !changes().isEmpty())
            runDetached(save());
    });
    page->addChild(new SectionCard(QStringLiteral("Authentications"), body, save_));
    refresh();
}

std::optional<AdminApi> AuthenticationsScreen::api()
{
    if (!api_) {
        if (AdminApi* shellApi = apiOf(this))
            api_ = *shellApi;
    }
    return api_;
}

void AuthenticationsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    runDetached(loadRoles());
}

IdFlags AuthenticationsScreen::changes() const
{
    IdFlags changed;
    for (const auto& [id, allow] : current_) {
        const std::optional<bool> loaded = privilegeFlag(loaded_, id);
        if (!loaded || *loaded != allow)
            changed.append({id, allow});
    }
    return changed;
}

void AuthenticationsScreen::setFlag(qint64 id, bool allow)
{
    privilegePut(current_, id, allow);
    refresh();
}

void AuthenticationsScreen::refresh()
{
    // Without privileges on screen, a failure stands in their place with "Try again"; with
    // them, above the cards.
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value() && rows_.has_value());
    // A school without roles has no privileges to load: that is said in their place.
    const bool noRoles = roles_ && roles_->empty();
    noRoles_->setVisible(noRoles);
    if (rows_ || noRoles)
        progress_->setDone();
    else if (error_)
        progress_->setFailed(*error_);
    else
        progress_->setLoading();
    sections_->setVisible(rows_.has_value());
    save_->setEnabled(!busy_ && !changes().isEmpty());
}

void AuthenticationsScreen::showRows()
{
    while (QLayoutItem* item = sectionsColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!rows_)
        return;
    // Sections in the order each controller first appears; rows keep their order inside.
    QStringList controllers;
    QHash<QString, JsonRows> groups;
    for (const Json& row : *rows_) {
        const QString controller = asText(member(row, "controller"));
        if (!groups.contains(controller))
            controllers.append(controller);
        groups[controller].push_back(row);
    }
    const QPointer<AuthenticationsScreen> self(this);
    for (const QString& controller : controllers) {
        sectionsColumn_->addWidget(new PrivilegeHeading(QStringLiteral("Parent: ") + controller));
        auto* table = new GridTable({QStringLiteral("Description"), QStringLiteral("Allow")});
        std::vector<GridTable::Row> cells;
        for (const Json& row : groups.value(controller)) {
            const qint64 id = asInt(member(row, "id"));
            const QString text = asText(member(row, "displayText"));
            TableCell allow = TableCell::control([self, id, text]() -> QWidget* {
                auto* box = new QCheckBox;
                box->setAccessibleName(text);
                box->setChecked(self && privilegeFlag(self->current_, id).value_or(false));
                QObject::connect(box, &QCheckBox::toggled, box, [self, id](bool on) {
                    if (self)
                        self->setFlag(id, on);
                });
                return box;
            });
            cells.push_back({text, allow});
        }
        table->setRows(std::move(cells));
        sectionsColumn_->addWidget(table);
        sectionsColumn_->addSpacing(kPrivilegeHeadingInset);
    }
}

QCoro::Task<void> AuthenticationsScreen::loadRoles()
{
    Alive<AuthenticationsScreen> self(this);
    std::optional<AdminApi> api = this->api();
    JsonRows rows;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        rows = co_await api->users().privilegeRoles();
    } catch (const std::exception& failure) {
        if (self) {
            error_ = failureText(failure);
            refresh();
        }
        co_return;
    }
    if (!self)
        co_return;
    roles_ = rows;
    error_.reset();
    AppDropdown::Items items;
    for (const Json& row : rows)
        items.append({QVariant(asText(member(row, "id"))), asText(member(row, "name"))});
    roleBox_->setItems(items);
    roleId_ = rows.empty() ? std::nullopt : std::optional<QString>(asText(member(rows.front(), "id")));
    roleBox_->setValue(roleId_ ? std::optional<QVariant>(*roleId_) : std::nullopt);
    refresh();
    co_await load();
}

QCoro::Task<void> AuthenticationsScreen::load(IdFlags keep)
{
    if (!roleId_)
        co_return;
    Alive<AuthenticationsScreen> self(this);
    // Nothing of the role shown before stays: no rows, no changes, Save off until the rows come.
    rows_.reset();
    loaded_.clear();
    current_.clear();
    ++flagLoads_;
    // The failure of an earlier load gives way to this one's outcome.
    error_.reset();
    showRows();
    refresh();
    const QString roleId = *roleId_;
    const auto ticket = loads_.next();
    std::optional<AdminApi> api = this->api();
    JsonRows rows;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        rows = co_await api->users().privileges(roleId);
    } catch (const std::exception& failure) {
        // Only the role still chosen reports its failure.
        if (self && loads_.isLatest(ticket) && roleId_ == roleId) {
            error_ = failureText(failure);
            refresh();
        }
        co_return;
    }
    // A reply for a role no longer chosen would show, and save, its flags under another role.
    if (!self || !loads_.isLatest(ticket) || roleId_ != roleId)
        co_return;
    rows_ = rows;
    for (const Json& row : rows)
        privilegePut(loaded_, asInt(member(row, "id")), member(row, "allow") == Json(true));
    current_ = loaded_;
    for (const auto& [id, allow] : keep)
        if (privilegeFlag(loaded_, id))
            privilegePut(current_, id, allow);
    error_.reset();
    showRows();
    refresh();
}

QCoro::Task<void> AuthenticationsScreen::save()
{
    if (!roleId_)
        co_return;
    Alive<AuthenticationsScreen> self(this);
    const QString roleId = *roleId_;
    const IdFlags changed = changes();
    const IdFlags sentFlags = current_;
    const std::uint64_t flagLoads = flagLoads_;
    const std::optional<AdminApi> api = this->api();
    const ServerAction action = [api, roleId, changed]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        co_await local->users().savePrivileges(roleId, changed);
    };
    const QPointer<AuthenticationsScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Prvilidges saved successfully.");
    const std::function<void(bool)> busy = [guard](bool on) {
        if (!guard)
            return;
        guard->busy_ = on;
        guard->refresh();
    };
    // After an answer that was lost the role's privileges are read again, the ticks not yet
    // stored kept over them: a booked save leaves nothing unsaved.
    options.recheck = recheckThrough(
        this,
        [guard, roleId, changed]() -> QCoro::Task<void> {
            if (!guard || guard->roleId_ != roleId)
                co_return;
            co_await guard->load(guard->changes());
            if (!guard || guard->error_ || !guard->rows_)
                co_return;
            const bool held = std::all_of(changed.begin(), changed.end(), [&guard](const auto& flag) {
                return privilegeFlag(guard->loaded_, flag.first) == std::optional<bool>(flag.second);
            });
            if (held)
                showSnack(guard, QStringLiteral("Prvilidges saved successfully."));
            else
                showSnack(guard, QStringLiteral("The privileges were not changed."), true);
        },
        [guard]() -> std::optional<QString> { return guard ? guard->error_ : std::nullopt; });
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    // Another role on screen keeps its rows and its unsaved ticks; its own load brought its flags.
    if (roleId_ != roleId)
        co_return;
    // What the user ticked while the save ran was not sent: it outlives the reload. Were the
    // flags loaded anew meanwhile (the role left and came back), every tick since then counts.
    IdFlags late;
    if (flagLoads_ == flagLoads) {
        for (const auto& [id, allow] : current_)
            if (privilegeFlag(sentFlags, id) != std::optional<bool>(allow))
                late.append({id, allow});
    } else {
        late = changes();
    }
    co_await load(late);
}

}  // namespace zorvane
