#include "features/admin/users/authentications_screen.h"

#include "core/endpoints/users_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QHash>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace zorvane {

namespace {

constexpr double kPrivilegeRoleWidth = 300;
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

// The flags as the editor holds them: one entry per privilege, in row order.
Json flagsBody(const IdFlags& flags)
{
    Json entries = Json::array();
    for (const auto& [id, allow] : flags)
        entries.push_back(Json{{"id", id}, {"allow", allow}});
    return Json{{"flags", entries}};
}

// The flags by id, to look one up without walking the list: a role's thousands of privileges
// would otherwise cost their number squared.
QHash<qint64, bool> flagsById(const IdFlags& flags)
{
    QHash<qint64, bool> byId;
    byId.reserve(flags.size());
    for (const auto& [id, allow] : flags)
        byId.insert(id, allow);
    return byId;
}

// Flags as privilegePut would set them one after another: a later entry of an id overwrites the
// flag and keeps the first place.
class FlagsBuilder {
public:
    void put(qint64 id, bool allow)
    {
        const auto at = places_.constFind(id);
        if (at != places_.constEnd()) {
            flags_[*at].second = allow;
            return;
        }
        places_.insert(id, flags_.size());
        flags_.append({id, allow});
    }
    IdFlags take() { return std::move(flags_); }

private:
    IdFlags flags_;
    QHash<qint64, qsizetype> places_;
};

IdFlags flagsIn(const Json& body)
{
    FlagsBuilder flags;
    for (const Json& entry : member(body, "flags"))
        flags.put(asInt(member(entry, "id")), member(entry, "allow") == Json(true));
    return flags.take();
}

// The flags of a role's privilege rows as the school sent them (a later row with the same id
// overwrites the flag and keeps the first place).
IdFlags flagsOfRows(const JsonRows& rows)
{
    FlagsBuilder flags;
    for (const Json& row : rows)
        flags.put(asInt(member(row, "id")), member(row, "allow") == Json(true));
    return flags.take();
}

// The entries of `wanted` whose flag differs from `held` (an id `held` lacks differs), in the
// order of `wanted`.
IdFlags flagsDiffering(const IdFlags& wanted, const IdFlags& held)
{
    IdFlags changed;
    const QHash<qint64, bool> heldById = flagsById(held);
    for (const auto& [id, allow] : wanted) {
        const auto there = heldById.constFind(id);
        if (there == heldById.constEnd() || *there != allow)
            changed.append({id, allow});
    }
    return changed;
}

}  // namespace

AuthenticationsScreen::AuthenticationsScreen(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Authentications"));
    outer->addWidget(page);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    roleBox_ = new AppDropdown(QStringLiteral("Role"));
    roleBox_->setObjectName(QStringLiteral("role"));
    column->addWidget(new FieldBox(kPrivilegeRoleWidth, roleBox_), 0, Qt::AlignLeft);
    // Another role replaces the flags set for this one: asked first; kept, this role shows again.
    connect(roleBox_, &AppDropdown::changed, this, [this](const QVariant& value) {
        const QString role = value.toString();
        changeAfterAsking(
            this, [this, role] { chooseRole(role); },
            [this] { roleBox_->setValue(roleId_ ? std::optional<QVariant>(*roleId_) : std::nullopt); });
    });
    column->addSpacing(Metrics::fieldBottomGap);
    // "Try again" asks again for what failed: the roles, or the chosen role's privileges.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    column->addWidget(sign);
    noRoles_ = new QLabel(QStringLiteral("No role found."));
    noRoles_->setObjectName(QStringLiteral("noRoles"));
    noRoles_->setTextFormat(Qt::PlainText);
    setTextColor(noRoles_, ColorRole::Muted);
    column->addWidget(noRoles_);
    // One table of every controller's privileges, each under its controller's heading line:
    // its lines are made when shown, so that a role of thousands of privileges under hundreds
    // of controllers is laid out in the time of the lines in sight.
    sections_ = new QWidget;
    sections_->setObjectName(QStringLiteral("privilegeSections"));
    auto* sectionsColumn = new QVBoxLayout(sections_);
    sectionsColumn->setContentsMargins(0, 0, 0, 0);
    sectionsColumn->setSpacing(0);
    table_ = new GridTable({QStringLiteral("Description"), QStringLiteral("Allow")}, QString());
    table_->hide();
    sectionsColumn->addWidget(table_);
    column->addWidget(sections_);

    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("privilegesSave"));
    page->addChild(new SectionCard(QStringLiteral("Authentications"), body, save_));

    const QPointer<AuthenticationsScreen> self(this);
    const PageApi api = api_;
    // The flags as the school held them when the save read them again: only what differs from
    // them is sent.
    auto held = std::make_shared<IdFlags>();
    RecordEditorOptions options;
    options.load = [this] { return load(); };
    options.body = [this] { return flagsBody(current_); };
    options.reread = [self, api, held]() -> QCoro::Task<Json> {
        const std::optional<QString> role = self ? self->roleId_ : std::nullopt;
        if (!role)
            throw SaveCancelled();
        AdminApi local = apiIn(api);
        const JsonRows rows = co_await local.users().privileges(*role);
        *held = flagsOfRows(rows);
        co_return flagsBody(*held);
    };
    options.send = [self, api, held](Json body) -> QCoro::Task<QString> {
        const std::optional<QString> role = self ? self->roleId_ : std::nullopt;
        if (!role)
            throw SaveCancelled();
        const IdFlags wanted = flagsIn(body);
        if (self)
            self->sending_ = self->current_;
        const IdFlags changed = flagsDiffering(wanted, *held);
        AdminApi local = apiIn(api);
        co_await local.users().savePrivileges(*role, changed);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("Prvilidges saved successfully.");
    options.notSavedMessage = QStringLiteral("The privileges were not changed.");
    // Another user's flag of one privilege stays beside this user's flag of another.
    options.lists = {entriesById("flags", "id")};
    editor_ = new RecordEditor(this, sections_, sign, std::move(options));
    editor_->setSaveButton(save_);
    // A role is chosen for the save it goes to: not while one runs or is held.
    editor_->lockWhileBusy([this] { return QList<QWidget*>{roleBox_}; });
    refresh();
}

void AuthenticationsScreen::start()
{
    runDetached(editor_->load());
}

std::optional<QString> AuthenticationsScreen::loadError() const
{
    LoadSign* sign = editor_->sign();
    if (sign->state() != LoadSign::State::Failed)
        return std::nullopt;
    return sign->errorBox()->messageLabel()->text();
}

IdFlags AuthenticationsScreen::changes() const { return flagsDiffering(current_, loaded_); }

void AuthenticationsScreen::chooseRole(const QString& roleId)
{
    if (editor_->isBusy()) {
        roleBox_->setValue(roleId_ ? std::optional<QVariant>(*roleId_) : std::nullopt);
        return;
    }
    // Unsaved changes belong to the role on screen and go with it (the user said so).
    roleId_ = roleId;
    rows_.reset();
    loaded_.clear();
    current_.clear();
    editor_->clear();
    showRows();
    refresh();
    runDetached(editor_->load());
}

void AuthenticationsScreen::setFlag(qint64 id, bool allow)
{
    privilegePut(current_, id, allow);
    refresh();
}

void AuthenticationsScreen::refresh()
{
    // A school without roles has no privileges to load: that is said in their place.
    const bool noRoles = roles_ && roles_->empty();
    noRoles_->setVisible(noRoles);
    editor_->setCanSave(rows_.has_value() && !changes().isEmpty());
}

TableCell AuthenticationsScreen::allowCell(QPointer<AuthenticationsScreen> self, QPointer<GridTable> table, int row,
                                           qint64 id, QString text, bool on)
{
    return TableCell::tick(on, text, [self, table, row, id, text](bool now) {
        if (!self)
            return;
        self->setFlag(id, now);
        self->shown_.insert(id, now);
        if (table)
            table->setCell(row, 1, allowCell(self, table, row, id, text, now));
    });
}

void AuthenticationsScreen::showRows()
{
    if (!rows_ || rows_->empty()) {
        table_->setRows({});
        table_->hide();
        shown_.clear();
        return;
    }
    // Controllers in the order each first appears, each heading its privileges in the order
    // read. The rows are told by their place, not copied into their groups.
    std::vector<std::pair<QString, std::vector<std::size_t>>> groups;
    QHash<QString, std::size_t> places;
    for (std::size_t at = 0; at < rows_->size(); ++at) {
        const QString controller = asText(member((*rows_)[at], "controller"));
        auto place = places.constFind(controller);
        if (place == places.constEnd()) {
            place = places.insert(controller, groups.size());
            groups.push_back({controller, {}});
        }
        groups[*place].second.push_back(at);
    }
    auto lines = std::make_shared<std::vector<Line>>();
    lines->reserve(rows_->size() + groups.size());
    for (const auto& [controller, group] : groups) {
        lines->push_back({QStringLiteral("Parent: ") + controller, 0, true});
        for (const std::size_t place : group) {
            const Json& row = (*rows_)[place];
            lines->push_back({asText(member(row, "displayText")), asInt(member(row, "id")), false});
        }
    }
    shown_ = flagsById(current_);
    const QPointer<AuthenticationsScreen> self(this);
    const QPointer<GridTable> into(table_);
    const std::shared_ptr<const std::vector<Line>> shownLines = std::move(lines);
    table_->setRowSource(int(shownLines->size()), [self, into, shownLines](int index) -> GridTable::Row {
        const Line& line = (*shownLines)[std::size_t(index)];
        if (line.heading) {
            TableCell heading(line.text);
            heading.strong = true;
            return {heading, TableCell()};
        }
        const bool on = self && self->shown_.value(line.id, false);
        return {TableCell(line.text), allowCell(self, into, index, line.id, line.text, on)};
    });
    table_->show();
}

QCoro::Task<std::function<void()>> AuthenticationsScreen::load()
{
    const QPointer<AuthenticationsScreen> self(this);
    AdminApi local = apiIn(api_);
    // The roles are read once: a failure of the privileges after them asks only for those again.
    if (!roles_) {
        const JsonRows roles = co_await local.users().privilegeRoles();
        if (self && !self->roles_) {
            self->roles_ = roles;
            AppDropdown::Items items;
            for (const Json& row : roles)
                items.append({QVariant(asText(member(row, "id"))), asText(member(row, "name"))});
            self->roleBox_->setItems(items);
        }
    }
    if (!self)
        co_return std::function<void()>{};
    std::optional<QString> role = roleId_;
    if (!role && !roles_->empty())
        role = asText(member(roles_->front(), "id"));
    std::optional<JsonRows> rows;
    if (role)
        rows = co_await local.users().privileges(*role);
    co_return [self, role, rows] {
        if (!self)
            return;
        // What was ticked while a save of this role ran was not sent: it outlives the reload.
        IdFlags late;
        if (self->sending_ && self->roleId_ == role)
            late = flagsDiffering(self->current_, *self->sending_);
        self->sending_.reset();
        self->roleId_ = role;
        self->roleBox_->setValue(role ? std::optional<QVariant>(*role) : std::nullopt);
        self->rows_ = rows;
        self->loaded_ = rows ? flagsOfRows(*rows) : IdFlags{};
        self->current_ = self->loaded_;
        // The lines shown go at once; the role's are laid out in the turn after, so that a
        // role of thousands of privileges never holds the window for their read and their
        // lines together.
        self->table_->setRows({});
        self->table_->hide();
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->showRows();
            },
            Qt::QueuedConnection);
        self->refresh();
        if (late.isEmpty())
            return;
        // Laid over once the editor has taken the loaded flags as the record, so that they
        // count as unsaved.
        QMetaObject::invokeMethod(
            self,
            [self, late] {
                if (!self)
                    return;
                const QHash<qint64, bool> loaded = flagsById(self->loaded_);
                for (const auto& [id, allow] : late)
                    if (loaded.contains(id))
                        privilegePut(self->current_, id, allow);
                self->showRows();
                self->refresh();
            },
            Qt::QueuedConnection);
    };
}

}  // namespace zorvane
