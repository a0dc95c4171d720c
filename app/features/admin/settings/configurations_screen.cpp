#include "features/admin/settings/configurations_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/router.h"
#include "features/admin/settings/settings_form_tab.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/accessible_parts.h"
#include "theme/icons.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/snack.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <exception>

namespace zorvane {

namespace {

constexpr double kConfigCampusWidth = 280;
constexpr int kConfigCampusGap = 12;
constexpr int kConfigChipGap = 8;
constexpr int kConfigPictureGap = 24;
constexpr int kConfigPictureRowGap = 16;

const QString kConfigSaved = QStringLiteral("Information added to database successfully.");

QWidget* configColumn(QVBoxLayout** layout)
{
    auto* widget = new QWidget;
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return widget;
}

}  // namespace

// ---- ViewExamTab ------------------------------------------------------------------------------

ViewExamTab::ViewExamTab(AdminApi api, qint64 campusId, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), campusId_(campusId)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* content = nullptr;
    QWidget* body = configColumn(&content);
    error_ = dangerText(nullptr);
    content->addWidget(error_);
    progress_ = progressLine(nullptr);
    content->addWidget(progress_);
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Code"), QStringLiteral("Exam Name"),
                            QStringLiteral("View")},
                           QStringLiteral("No record found."));
    content->addWidget(table_);
    save_ = zorvane::saveButton([this] {
        if (!busy_)
            runDetached(save());
    });
    save_->setObjectName(QStringLiteral("examViewSave"));
    column->addWidget(new SectionCard(QStringLiteral("Exams List"), body, save_));
    column->addStretch(1);
    refresh();
    runDetached(load());
}

QCoro::Task<void> ViewExamTab::load()
{
    Alive<ViewExamTab> self(this);
    AdminApi api = api_;
    const qint64 campus = campusId_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await api.settings().viewExams(campus);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        failure_ = failure;
        refresh();
        co_return;
    }
    views_.clear();
    for (const Json& row : rows)
        setView(asInt(member(row, "id")), member(row, "viewAble") == Json(true));
    rows_ = std::move(rows);
    const QPointer<ViewExamTab> guard(this);
    std::vector<GridTable::Row> cells;
    int serial = 0;
    for (const Json& row : *rows_) {
        const qint64 id = asInt(member(row, "id"));
        const QString name = asText(member(row, "examName"));
        TableCell view = TableCell::control([guard, id, name]() -> QWidget* {
            auto* check = new QCheckBox;
            check->setAccessibleName(QStringLiteral("View ") + name);
            if (!guard)
                return check;
            for (const auto& [exam, on] : guard->views_)
                if (exam == id)
                    check->setChecked(on);
            QObject::connect(check, &QCheckBox::toggled, guard.data(), [guard, id](bool on) {
                if (guard)
                    guard->setView(id, on);
            });
            return check;
        });
        cells.push_back({QString::number(++serial), asText(member(row, "id")), name, view});
    }
    table_->setRows(std::move(cells));
    refresh();
}

void ViewExamTab::setView(qint64 id, bool on)
{
    for (auto& [exam, value] : views_)
        if (exam == id) {
            value = on;
            return;
        }
    views_.append({id, on});
}

void ViewExamTab::refresh()
{
    error_->setText(failure_.value_or(QString()));
    error_->setVisible(failure_.has_value());
    progress_->setVisible(!failure_ && !rows_);
    table_->setVisible(!failure_ && rows_.has_value());
    save_->setEnabled(!busy_ && rows_ && !rows_->empty());
}

QCoro::Task<void> ViewExamTab::save()
{
    const AdminApi api = api_;
    const qint64 campus = campusId_;
    const IdFlags exams = views_;
    const ServerAction action = [api, campus, exams]() -> QCoro::Task<void> {
        AdminApi local = api;
        co_await local.settings().saveViewExams(campus, exams);
    };
    const QPointer<ViewExamTab> guard(this);
    const std::function<void(bool)> busy = [guard](bool on) {
        if (!guard)
            return;
        guard->busy_ = on;
        guard->refresh();
    };
    GuardOptions options;
    options.done = kConfigSaved;
    // After an answer that was lost the list is read again; it shows once it holds what was sent.
    options.recheck = [guard, exams]() -> QCoro::Task<void> {
        if (guard)
            co_await guard->recheckSaved(exams);
    };
    co_await guarded(this, busy, action, options);
}

QCoro::Task<void> ViewExamTab::recheckSaved(IdFlags sent)
{
    Alive<ViewExamTab> self(this);
    AdminApi api = api_;
    const JsonRows rows = co_await api.settings().viewExams(campusId_);
    if (!self)
        co_return;
    for (const auto& [id, on] : sent) {
        const bool held = std::any_of(rows.begin(), rows.end(), [id = id, on = on](const Json& row) {
            return asInt(member(row, "id")) == id && (member(row, "viewAble") == Json(true)) == on;
        });
        // Not stored as sent: the ticks stay as they are, to be saved.
        if (!held) {
            showSnack(this, QStringLiteral("The exam view was not changed."), true);
            co_return;
        }
    }
    showSnack(this, kConfigSaved);
    co_await load();
}

// ---- LogoSignatureTab -------------------------------------------------------------------------

LogoSignatureTab::LogoSignatureTab(AdminApi api, QWidget* parent) : QWidget(parent), api_(std::move(api))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* content = nullptr;
    QWidget* body = configColumn(&content);
    progress_ = progressLine(nullptr);
    content->addWidget(progress_);
    boxes_ = new QWidget;
    auto* flow = new FlowLayout(boxes_, kConfigPictureGap, kConfigPictureRowGap);
    signature_ = new PictureBox(QStringLiteral("Signature"));
    background_ = new PictureBox(QStringLiteral("Background Image"));
    flow->addWidget(signature_);
    flow->addWidget(background_);
    content->addWidget(boxes_);
    connect(signature_, &PictureBox::browsePressed, this, [this] { runDetached(browse(true)); });
    connect(background_, &PictureBox::browsePressed, this, [this] { runDetached(browse(false)); });
    connect(signature_, &PictureBox::clearPressed, this, [this] {
        pickedSignature_.reset();
        refresh();
    });
    connect(background_, &PictureBox::clearPressed, this, [this] {
        pickedBackground_.reset();
        refresh();
    });
    save_ = zorvane::saveButton([this] {
        if (!busy_)
            runDetached(save());
    });
    save_->setObjectName(QStringLiteral("pictureSave"));
    column->addWidget(new SectionCard(QStringLiteral("School Logo /Signature"), body, save_));
    column->addStretch(1);
    refresh();
    runDetached(load());
}

QCoro::Task<void> LogoSignatureTab::load()
{
    Alive<LogoSignatureTab> self(this);
    AdminApi api = api_;
    const QString signatureName = QStringLiteral("signature");
    const QString backgroundName = QStringLiteral("background");
    const std::optional<QByteArray> signature = co_await api.settings().settingsImage(signatureName);
    if (!self)
        co_return;
    const std::optional<QByteArray> background = co_await api.settings().settingsImage(backgroundName);
    if (!self)
        co_return;
    storedSignature_ = signature;
    storedBackground_ = background;
    loaded_ = true;
    refresh();
}

QCoro::Task<void> LogoSignatureTab::browse(bool signature)
{
    Alive<LogoSignatureTab> self(this);
    const std::optional<PickedImage> picked = co_await pickImage(this);
    if (!self || !picked)
        co_return;
    (signature ? pickedSignature_ : pickedBackground_) = picked;
    refresh();
}

void LogoSignatureTab::refresh()
{
    progress_->setVisible(!loaded_);
    boxes_->setVisible(loaded_);
    signature_->setPictures(storedSignature_, pickedSignature_);
    background_->setPictures(storedBackground_, pickedBackground_);
    save_->setEnabled(!busy_ && loaded_ && (pickedSignature_ || pickedBackground_));
}

QCoro::Task<void> LogoSignatureTab::save()
{
    Alive<LogoSignatureTab> self(this);
    const AdminApi api = api_;
    const std::optional<PickedImage> signature = pickedSignature_;
    const std::optional<PickedImage> background = pickedBackground_;
    // The signature goes first; when it fails the background is not sent.
    const ServerAction action = [api, signature, background]() -> QCoro::Task<void> {
        AdminApi local = api;
        if (signature) {
            const QString name = QStringLiteral("signature");
            co_await local.settings().saveSettingsImage(name, signature->bytes, signature->name);
        }
        if (background) {
            const QString name = QStringLiteral("background");
            co_await local.settings().saveSettingsImage(name, background->bytes, background->name);
        }
    };
    const QPointer<LogoSignatureTab> guard(this);
    const std::function<void(bool)> busy = [guard](bool on) {
        if (!guard)
            return;
        guard->busy_ = on;
        guard->refresh();
    };
    GuardOptions options;
    options.done = kConfigSaved;
    options.recheck = [guard, signature, background]() -> QCoro::Task<void> {
        if (guard)
            co_await guard->recheckSaved(signature, background);
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    co_await afterSave(signature, background);
}

QCoro::Task<void> LogoSignatureTab::afterSave(std::optional<PickedImage> signature, std::optional<PickedImage> background)
{
    // Only what went out is dropped: a picture picked while the save ran is still to send.
    // The old pictures stay shown, without a progress line, until the new ones arrive.
    if (pickedSignature_ == signature)
        pickedSignature_.reset();
    if (pickedBackground_ == background)
        pickedBackground_.reset();
    refresh();
    co_await load();
}

QCoro::Task<void> LogoSignatureTab::recheckSaved(std::optional<PickedImage> signature,
                                                 std::optional<PickedImage> background)
{
    Alive<LogoSignatureTab> self(this);
    AdminApi api = api_;
    const QString signatureName = QStringLiteral("signature");
    const QString backgroundName = QStringLiteral("background");
    const std::optional<QByteArray> storedSignature = co_await api.settings().settingsImage(signatureName);
    const std::optional<QByteArray> storedBackground = co_await api.settings().settingsImage(backgroundName);
    if (!self)
        co_return;
    // Stored as sent when the school gives back the very pictures; otherwise they stay picked.
    const bool held = (!signature || storedSignature == signature->bytes) &&
                      (!background || storedBackground == background->bytes);
    if (!held) {
        showSnack(this, QStringLiteral("The pictures were not saved."), true);
        co_return;
    }
    showSnack(this, kConfigSaved);
    co_await afterSave(signature, background);
}

// ---- ConfigurationsScreen ---------------------------------------------------------------------

ConfigurationsScreen::ConfigurationsScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Application Configuration"));
    column->addWidget(page);

    error_ = dangerText(nullptr);
    error_->setObjectName(QStringLiteral("configurationsError"));
    page->addChild(error_);

    QVBoxLayout* content = nullptr;
    QWidget* choice = configColumn(&content);
    campus_ = new PickDropdown(QStringLiteral("Campus"), kConfigCampusWidth);
    campus_->setObjectName(QStringLiteral("campus"));
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) { runDetached(choose(id, tab_)); });
    content->addWidget(campus_, 0, Qt::AlignLeft);
    content->addSpacing(kConfigCampusGap);
    chipRow_ = new QWidget;
    chipFlow_ = new FlowLayout(chipRow_, kConfigChipGap, kConfigChipGap);
    content->addWidget(chipRow_);

    editSchool_ = new QPushButton(materialIcon(QStringLiteral("school"), ColorRole::Primary, 18),
                                  QStringLiteral("Edit School"));
    editSchool_->setObjectName(QStringLiteral("editSchool"));
    setButtonKind(editSchool_, ButtonKind::Outlined);
    editSchool_->setAutoDefault(false);
    connect(editSchool_, &QPushButton::clicked, this, [this] {
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/settings/school"));
    });
    page->addChild(new SectionCard(QStringLiteral("Select Campus"), choice, editSchool_));

    QVBoxLayout* holder = nullptr;
    page->addChild(configColumn(&holder));
    bodyHolder_ = holder;
}

void ConfigurationsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

QCoro::Task<void> ConfigurationsScreen::load()
{
    Alive<ConfigurationsScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows campuses;
    JsonRows tabs;
    std::optional<QString> failure;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        campuses = co_await api->settings().settingsCampuses();
        tabs = co_await api->settings().settingsTabs();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        error_->setText(*failure);
        error_->setVisible(true);
        co_return;
    }
    campuses_ = std::move(campuses);
    tabs_ = std::move(tabs);
    campusId_.reset();
    tab_.reset();
    if (!campuses_.empty())
        campusId_ = asInt(member(campuses_.front(), "id"));
    if (!tabs_.empty())
        tab_ = asText(member(tabs_.front(), "id"));
    showChoices();
    showBody();
}

void ConfigurationsScreen::showChoices()
{
    PickDropdown::Items items;
    for (const Json& campus : campuses_)
        items.append({asInt(member(campus, "id")), asText(member(campus, "name"))});
    campus_->setItems(items);
    campus_->setValue(campusId_);

    for (QPushButton* chip : std::as_const(chips_))
        delete chip;
    chips_.clear();
    for (const Json& row : tabs_) {
        const QString id = asText(member(row, "id"));
        auto* chip = new QPushButton(buttonText(asText(member(row, "title"))));
        chip->setObjectName(QStringLiteral("tab-") + id);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        setButtonKind(chip, ButtonKind::Chip);
        // A chip pressed again stays chosen; the body is kept.
        connect(chip, &QPushButton::clicked, this, [this, id] { runDetached(choose(campusId_, id)); });
        chipFlow_->addWidget(chip);
        chips_.append(chip);
    }
    // Read as the tabs they stand for, the one shown selected.
    keys::markTabs(chipRow_, QStringLiteral("Configuration"), {chips_.cbegin(), chips_.cend()});
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(tab_ && asText(member(tabs_[std::size_t(i)], "id")) == *tab_);
}

QCoro::Task<void> ConfigurationsScreen::choose(std::optional<qint64> campus, std::optional<QString> tab)
{
    Alive<ConfigurationsScreen> self(this);
    // What the user pressed shows at once; it goes back when they keep their typed work.
    if (campus_->value() != campus)
        campus_->setValue(campus);
    for (int i = 0; i < chips_.size() && i < int(tabs_.size()); ++i)
        chips_[i]->setChecked(tab && asText(member(tabs_[std::size_t(i)], "id")) == *tab);
    if (campus != campusId_ || tab != tab_) {
        QList<QPointer<QWidget>> shown;
        shown.append(body_);
        const bool leave = co_await mayDiscardEdits(this, shown);
        if (!self)
            co_return;
        if (leave) {
            campusId_ = campus;
            tab_ = tab;
        }
    }
    showChosen();
    showBody();
}

void ConfigurationsScreen::showChosen()
{
    campus_->setValue(campusId_);
    for (int i = 0; i < chips_.size() && i < int(tabs_.size()); ++i)
        chips_[i]->setChecked(tab_ && asText(member(tabs_[std::size_t(i)], "id")) == *tab_);
}

// A body belongs to one tab and one campus: any change of either makes a new one, with its own
// state and load.
void ConfigurationsScreen::showBody()
{
    const QString identity =
        campusId_ && tab_ ? *tab_ + QLatin1Char('-') + QString::number(*campusId_) : QString();
    if (body_ && identity == bodyIdentity_)
        return;
    delete body_;
    body_ = nullptr;
    bodyIdentity_ = identity;
    if (identity.isEmpty() || !api_)
        return;
    if (*tab_ == u"exam-view")
        body_ = new ViewExamTab(*api_, *campusId_);
    else if (*tab_ == u"logo-signature")
        body_ = new LogoSignatureTab(*api_);
    else
        body_ = new SettingsFormTab(*api_, *tab_, *campusId_, *tab_ == u"founder");
    body_->setObjectName(QStringLiteral("body-") + identity);
    bodyHolder_->addWidget(body_);
}

}  // namespace zorvane
