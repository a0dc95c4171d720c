#include "features/admin/settings/settings_form_tab.h"

#include "core/endpoints/settings_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/cell_table_model.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/table_cells.h"
#include "shared/admin_ui/typed_cells.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/sliced_build.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/time_boxes.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/snack.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QToolButton>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace zorvane {

namespace {

constexpr double kSettingsFieldWidth = 300;
constexpr double kSettingsTimeWidth = 240;
constexpr double kSettingsAreaWidth = 420;
constexpr double kSettingsCriteriaWidth = 620;
constexpr double kSettingsCriterionWidth = 240;
constexpr int kCriterionPercentage = 0;
constexpr int kCriterionDiscount = 1;
constexpr int kCriterionAction = 2;
constexpr int kSettingsBoxGap = 14;
constexpr int kSettingsRowGap = 10;
constexpr int kSettingsFounderGap = 12;
constexpr int kSettingsAreaLines = 3;
constexpr int kSettingsBoxesABlock = 200;

const QString kSettingsSaved = QStringLiteral("Information added to database successfully.");

QString settingsText(const Json& object, const char* key) { return asText(member(object, key)); }

// The field's integer part of "max"; 0 when absent or not a number.
int settingsMax(const Json& field)
{
    const Json& max = member(field, "max");
    return max.is_number() ? int(truncInt(max.get<double>())) : 0;
}

// The options of a select as read.
AppDropdown::Items settingsOptions(const Json& options)
{
    AppDropdown::Items items;
    if (!options.is_array())
        return items;
    items.reserve(qsizetype(options.size()));
    for (const Json& option : options)
        items.append({QVariant(settingsText(option, "value")), settingsText(option, "label")});
    return items;
}

constexpr const char* kCriteriaKey = "discountCriteria";

QString criterionRange(const Json& row) { return settingsText(row, "percentage").trimmed(); }

// A settings page as a save would send it untouched: every value but the secrets (never read
// back), a switch as "true" or "false", and the fee tariff's discount criteria, trimmed, blank
// rows left out.
Json settingsBodyOf(const Json& page, const QString& tab)
{
    Json values = Json::object();
    const Json& stored = member(page, "values");
    const Json& fields = member(page, "fields");
    if (fields.is_array())
        for (const Json& field : fields) {
            const std::string key = settingsText(field, "key").toStdString();
            if (member(field, "secret") == Json(true))
                continue;
            const QString text = asText(member(stored, key));
            values[key] =
                settingsText(field, "kind") == u"bool" ? (text == u"true" ? "true" : "false") : text.toStdString();
        }
    if (tab == u"fee-tariff") {
        Json rows = Json::array();
        const Json& criteria = member(page, kCriteriaKey);
        if (criteria.is_array())
            for (const Json& row : criteria) {
                const QString percentage = settingsText(row, "percentage").trimmed();
                const QString discount = settingsText(row, "discount").trimmed();
                if (!percentage.isEmpty() || !discount.isEmpty())
                    rows.push_back(Json{{"percentage", percentage.toStdString()}, {"discount", discount.toStdString()}});
            }
        values[kCriteriaKey] = rows;
    }
    return values;
}

// A part placed in a form already on screen shows in the turn it is made, as the parts made
// before the form was shown do (a layout would show it a turn later, and style it then).
void showPlaced(QWidget* part)
{
    if (part->parentWidget() && part->parentWidget()->isVisible())
        part->show();
}

QLabel* settingsSmallText(const QString& text, ColorRole color)
{
    QLabel* label = kit::plainLabel(text, nullptr);
    kit::setText(label, TextRole::BodySmall, color);
    return label;
}

}  // namespace

SettingsFormTab::SettingsFormTab(AdminApi api, QString tab, qint64 campusId, bool showFounder, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), tab_(std::move(tab)), campusId_(campusId), showFounder_(showFounder)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // The tab loads under the sign standing in the card's place: what failed, and "Try again".
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    sign->setObjectName(QStringLiteral("settingsSign"));
    column_->addWidget(sign);

    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("settingsSave"));
    formHolder_ = new QWidget;
    auto* holderColumn = new QVBoxLayout(formHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    card_ = new SectionCard(QString(), formHolder_, save_);
    column_->addWidget(card_);
    column_->addStretch(1);

    const QPointer<SettingsFormTab> self(this);
    const AdminApi shared = api_;
    const QString tabId = tab_;
    const qint64 campus = campusId_;
    RecordEditorOptions options;
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        if (!self)
            co_return std::function<void()>{};
        co_return co_await self->load();
    };
    options.body = [this] { return body(); };
    // Typed beside what is sent: a secret's text, criteria while switched off, a picture.
    options.typed = [this] { return formNow(); };
    // Someone else may have saved these settings since they were loaded: a value this user left
    // alone goes back as the server holds it now.
    options.reread = [shared, tabId, campus]() -> QCoro::Task<Json> {
        AdminApi local = shared;
        const Json fresh = co_await local.settings().settingsPage(tabId, campus);
        co_return settingsBodyOf(fresh, tabId);
    };
    options.send = [self, shared, tabId, campus](Json sent) -> QCoro::Task<QString> {
        const Json switchedOn = self ? self->switchedOn(sent) : sent;
        std::optional<JsonRows> criteria;
        if (switchedOn.contains(kCriteriaKey))
            criteria = rowsOf(switchedOn, kCriteriaKey);
        Json values = switchedOn;
        values.erase(kCriteriaKey);
        AdminApi local = shared;
        co_await local.settings().saveSettings(tabId, campus, values, criteria);
        co_return QString();
    };
    // The picture goes after the settings, in a request of its own.
    // The picture picked when Save was pressed is taken as the save goes, and goes even when
    // the tab has gone meanwhile.
    auto sending = std::make_shared<std::optional<PickedImage>>();
    options.fileChosen = [self, sending] {
        *sending = self ? self->sendingPick_ : std::nullopt;
        return sending->has_value();
    };
    options.sendFile = [sending, shared](Json) -> QCoro::Task<void> {
        const std::optional<PickedImage> pick = *sending;
        if (!pick)
            co_return;
        AdminApi local = shared;
        const QString name = QStringLiteral("founder");
        co_await local.settings().saveSettingsImage(name, pick->bytes, pick->name);
    };
    options.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        self->fieldErrors_ = errors;
        self->showFieldErrors();
    };
    // The picture picked when Save was pressed is the one sent.
    options.onBusy = [self](bool busy) {
        if (!self)
            return;
        if (busy)
            self->sendingPick_ = self->founderPick_;
        self->refresh();
    };
    options.savedMessage = kSettingsSaved;
    options.notSavedMessage = QStringLiteral("The settings were not changed.");
    // A secret is never read back; a value under a switch that is off is not sent at all.
    options.readBack.unreadIn = [self](const Json& body) {
        QStringList unread;
        if (!self)
            return unread;
        const Json sent = self->switchedOn(body);
        for (auto it = body.begin(); it != body.end(); ++it)
            if (!sent.contains(it.key()))
                unread << QString::fromStdString(it.key());
        for (const FieldView& field : self->fields_)
            if (field.secret)
                unread << field.key;
        return unread;
    };
    options.texts.label = [self](const std::string& key) {
        if (key == kCriteriaKey)
            return QStringLiteral("Discount Criteria");
        const Json& fields = self && self->data_ ? member(*self->data_, "fields") : Json();
        if (fields.is_array())
            for (const Json& field : fields)
                if (settingsText(field, "key").toStdString() == key && !settingsText(field, "label").isEmpty())
                    return settingsText(field, "label");
        return QString::fromStdString(key);
    };
    // The discount criteria merge row by row: a row is told by its percentage.
    options.lists = {ListEntries{kCriteriaKey, criterionRange, criterionRange,
                                 [](const Json& row) { return settingsText(row, "discount"); }}};
    editor_ = new RecordEditor(this, card_, sign, std::move(options));
    editor_->setSaveButton(save_);
    connect(editor_, &RecordEditor::saved, this, [this] { afterSave(); });
    refresh();
    runDetached(editor_->load());
}

bool SettingsFormTab::isLoaded() const
{
    // Loaded once every part is made and the criteria rows read show too.
    return editor_->isLoaded() && data_ && build_ && build_->isDone()
           && (!criteriaGrid_ || criteriaGrid_->rowCount() == int(criteria_.size()));
}

std::optional<QString> SettingsFormTab::loadError() const
{
    if (editor_->sign()->state() != LoadSign::State::Failed)
        return std::nullopt;
    return editor_->sign()->errorBox()->messageLabel()->text();
}

QLabel* SettingsFormTab::errorLabel() const
{
    return editor_->sign()->errorBox()->messageLabel();
}

bool SettingsFormTab::isBusy() const
{
    return editor_->isBusy();
}

Json SettingsFormTab::formNow() const
{
    // The secrets as typed (the other texts are in the body); a secret not made yet holds none.
    Json now = Json::object();
    Json secrets = Json::object();
    for (const FieldView& field : fields_)
        if (field.secret) {
            const AppTextField* text = texts_.value(field.key);
            secrets[field.key.toStdString()] = text ? text->text().toStdString() : std::string();
        }
    now["text"] = secrets;
    Json criteria = Json::array();
    for (const Criterion& row : criteria_) {
        criteria.push_back(row.percentage.toStdString());
        criteria.push_back(row.discount.toStdString());
    }
    now["criteria"] = criteria;
    now["founder"] = founderPick_.has_value();
    now["clear"] = clearSecrets_.size();
    return now;
}

QCoro::Task<std::function<void()>> SettingsFormTab::load()
{
    // Taken before the first wait: the page may be gone when the answer comes.
    const QPointer<SettingsFormTab> self(this);
    AdminApi api = api_;
    const QString tab = tab_;
    const qint64 campus = campusId_;
    const bool founder = showFounder_;
    // Held, not copied: a page of thousands of fields and choices costs the window a copy each.
    auto page = std::make_shared<const Json>(co_await api.settings().settingsPage(tab, campus));
    std::optional<QByteArray> picture;
    if (founder) {
        const QString name = QStringLiteral("founder");
        picture = co_await api.settings().settingsImage(name);
    }
    co_return [self, page, picture] {
        if (self)
            self->showRead(page, picture);
    };
}

void SettingsFormTab::showRead(std::shared_ptr<const Json> page, std::optional<QByteArray> picture)
{
    data_ = page && page->is_object() ? std::move(page) : std::make_shared<const Json>(Json::object());
    founderBytes_ = std::move(picture);
    const Json& values = member(*data_, "values");
    const Json& fields = member(*data_, "fields");
    values_.clear();
    fields_.clear();
    fieldAt_.clear();
    groups_.clear();
    // Every field is known before any is made: what is sent and what counts as unsaved never
    // depends on how far the form has been made.
    QSet<QString> groups;
    if (fields.is_array()) {
        fields_.reserve(fields.size());
        for (const Json& field : fields) {
            FieldView view;
            view.key = settingsText(field, "key");
            view.kind = settingsText(field, "kind");
            view.group = settingsText(field, "group");
            view.enabledBy = settingsText(field, "enabledBy");
            view.secret = member(field, "secret") == Json(true);
            // A stored secret never reaches the form: its field starts empty on every load.
            values_.insert(view.key, view.secret ? QString() : asText(member(values, view.key.toStdString())));
            if (!fieldAt_.contains(view.key))
                fieldAt_.insert(view.key, int(fields_.size()));
            if (!groups.contains(view.group)) {
                groups.insert(view.group);
                groups_.append(view.group);
            }
            fields_.push_back(std::move(view));
        }
    }
    const Json& notes = member(*data_, "notes");
    if (notes.is_object())
        for (auto it = notes.begin(); it != notes.end(); ++it) {
            const QString group = QString::fromStdString(it.key());
            if (!groups.contains(group)) {
                groups.insert(group);
                groups_.append(group);
            }
        }
    criteria_.clear();
    const Json& rows = member(*data_, "discountCriteria");
    if (rows.is_array())
        for (const Json& row : rows)
            criteria_.push_back({settingsText(row, "percentage"), settingsText(row, "discount")});
    if (tab_ == u"fee-tariff" && criteria_.empty())
        criteria_.push_back({});
    // Secrets to remove were sent, or belong to a tab read afresh.
    clearSecrets_.clear();
    showPage();
    refresh();
}

void SettingsFormTab::refresh()
{
    for (const FieldView& field : fields_)
        if (field.control)
            field.control->setEnabled(isEnabled(field));
    const bool discount = isOn(QStringLiteral("ApplyDiscount"));
    for (QWidget* control : {static_cast<QWidget*>(criteriaGrid_), static_cast<QWidget*>(criteriaAdd_)})
        if (control)
            control->setEnabled(discount);
    if (founder_)
        founder_->setPictures(founderBytes_, founderPick_);
}

QStringList SettingsFormTab::groupNames() const
{
    return groups_;
}

std::vector<SettingsFormTab::FormPart> SettingsFormTab::formParts() const
{
    // The fields of each group in their order, each group where its first field or note stands.
    std::vector<std::vector<int>> members(std::size_t(groups_.size()));
    QHash<QString, int> groupAt;
    for (int g = 0; g < int(groups_.size()); ++g)
        groupAt.insert(groups_[g], g);
    for (int i = 0; i < int(fields_.size()); ++i)
        members[std::size_t(groupAt.value(fields_[std::size_t(i)].group))].push_back(i);
    const Json& notes = member(*data_, "notes");
    std::vector<FormPart> parts;
    parts.reserve(fields_.size() + 2 * members.size() + 1);
    for (int g = 0; g < int(groups_.size()); ++g) {
        parts.push_back({FormPart::Kind::Group, g, 0});
        for (const int i : members[std::size_t(g)])
            parts.push_back({FormPart::Kind::Field, g, i});
        const Json& lines = member(notes, groups_[g].toStdString());
        if (lines.is_array())
            for (int k = 0; k < int(lines.size()); ++k)
                parts.push_back({FormPart::Kind::Note, g, k});
    }
    if (showFounder_)
        parts.push_back({FormPart::Kind::Founder, 0, 0});
    return parts;
}

// Draws the form afresh from the reply: a reload replaces every field and what was typed in it.
// The parts are made a slice a turn, so that a form of thousands of fields never holds the
// window for all of them at once.
void SettingsFormTab::showPage()
{
    texts_.clear();
    textsShown_.clear();
    lookupItems_.clear();
    criteriaBox_ = nullptr;
    criteriaGrid_ = nullptr;
    criteriaAdd_ = nullptr;
    criteriaError_ = nullptr;
    founder_ = nullptr;
    blocks_ = nullptr;
    flow_ = nullptr;
    for (FieldView& field : fields_)
        field.control = nullptr;
    delete form_;
    form_ = new QWidget;
    formHolder_->layout()->addWidget(form_);
    card_->titleLabel()->setText(settingsText(*data_, "title"));
    card_->titleLabel()->setAccessibleName(card_->titleLabel()->text());

    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* parts = new QWidget;
    partsColumn_ = new QVBoxLayout(parts);
    partsColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(parts);
    QWidget* line = SlicedBuild::busyLine();
    column->addWidget(line);
    auto made = std::make_shared<const std::vector<FormPart>>(formParts());
    build_ = SlicedBuild::start(
        form_, int(made->size()), [this, made](int at) { makePart((*made)[std::size_t(at)]); }, line);
    refresh();
    showFieldErrors();
}

void SettingsFormTab::makePart(const FormPart& part)
{
    switch (part.kind) {
    case FormPart::Kind::Group: {
        // A group after the first keeps a row's gap above its title, apart from the fields of
        // the group before.
        const QString& group = groups_[part.group];
        if (!group.isEmpty()) {
            auto* title = new SectionTitle(group, std::nullopt, QMargins(0, part.group == 0 ? 0 : kSettingsRowGap, 0, 0));
            partsColumn_->addWidget(title);
            showPlaced(title);
        }
        auto* boxes = new QWidget;
        blocks_ = new QVBoxLayout(boxes);
        blocks_->setContentsMargins(0, 0, 0, 0);
        blocks_->setSpacing(kSettingsRowGap);
        partsColumn_->addWidget(boxes);
        showPlaced(boxes);
        flow_ = nullptr;
        return;
    }
    case FormPart::Kind::Field: {
        // A group's boxes flow in blocks of some hundreds, one under the other: a box added
        // lays out its own block, not the thousands before it.
        if (!flow_ || flow_->count() >= kSettingsBoxesABlock) {
            auto* block = new QWidget;
            flow_ = new FlowLayout(block, kSettingsBoxGap, kSettingsRowGap);
            blocks_->addWidget(block);
            showPlaced(block);
        }
        QWidget* box = fieldBox(part.index);
        flow_->addWidget(box);
        showPlaced(box);
        if (tab_ != u"fee-tariff" || criteriaBox_ || fields_[std::size_t(part.index)].key != u"ExamHeldId")
            return;
        // The criteria table stands right after the exam field, within the same row of boxes.
        auto* criteria = new FieldBox(kSettingsCriteriaWidth, makeCriteriaTable());
        flow_->addWidget(criteria);
        showPlaced(criteria);
        showCriteriaError();
        // Its rows are laid out in the turn after, so that a tariff of thousands never holds
        // the window for the form and its rows at once.
        const QPointer<SettingsFormTab> self(this);
        const QPointer<GridTable> grid(criteriaGrid_);
        QMetaObject::invokeMethod(
            criteriaGrid_,
            [self, grid] {
                if (self && grid && grid == self->criteriaGrid_)
                    self->bindCriteria();
            },
            Qt::QueuedConnection);
        return;
    }
    case FormPart::Kind::Note: {
        const Json& lines = member(member(*data_, "notes"), groups_[part.group].toStdString());
        QLabel* note = settingsSmallText(asText(lines[std::size_t(part.index)]), ColorRole::Muted);
        partsColumn_->addWidget(note);
        showPlaced(note);
        return;
    }
    case FormPart::Kind::Founder:
        partsColumn_->addSpacing(kSettingsFounderGap);
        founder_ = new PictureBox(QStringLiteral("Founder Picture"));
        connect(founder_, &PictureBox::browsePressed, this, [this] { runDetached(browseFounder()); });
        connect(founder_, &PictureBox::clearPressed, this, [this] {
            founderPick_.reset();
            refresh();
        });
        founder_->setPictures(founderBytes_, founderPick_);
        partsColumn_->addWidget(founder_, 0, Qt::AlignLeft);
        showPlaced(founder_);
        return;
    }
}

QWidget* SettingsFormTab::fieldBox(int index)
{
    FieldView& view = fields_[std::size_t(index)];
    const Json& field = member(*data_, "fields")[std::size_t(index)];
    const QString key = view.key;
    const QString label = settingsText(field, "label");
    const QString value = values_.value(key);
    const int max = settingsMax(field);
    QWidget* box = nullptr;
    if (view.secret || view.kind == u"password")
        box = secretBox(view, label, value, max);
    else if (view.kind == u"bool")
        box = boolBox(key, label, value);
    else if (view.kind == u"select")
        box = selectBox(field, view, label, value);
    else if (view.kind == u"time")
        box = timeBox(key, label, value);
    else
        box = textBox(field, view, label, value, max);
    if (label.isEmpty())
        box->setAccessibleName(key);
    if (view.control)
        view.control->setEnabled(isEnabled(view));
    showErrorsOn(key, box);
    return box;
}

void SettingsFormTab::showErrorsOn(const QString& key, QWidget* box)
{
    if (fieldErrors_.isEmpty())
        return;
    const QString message = fieldErrorFor(fieldErrors_, key);
    const std::optional<QString> shown = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    for (AppTextField* text : box->findChildren<AppTextField*>())
        text->setErrorText(shown);
    for (AppDropdown* drop : box->findChildren<AppDropdown*>())
        drop->setErrorText(shown);
    for (FieldErrorText* error : box->findChildren<FieldErrorText*>())
        error->setErrors(fieldErrors_);
}

QWidget* SettingsFormTab::secretBox(FieldView& view, const QString& label, const QString& value, int max)
{
    const QString key = view.key;
    // Secrets of any kind are typed masked, and only what is typed is sent.
    auto* text = new AppTextField(label);
    text->setSecret(true);
    text->setText(view.secret ? QString() : value);
    if (max > 0)
        text->setInputValidator(new LengthValidator(max));
    if (!texts_.contains(key)) {
        texts_.insert(key, text);
        textsShown_.insert(key, text->text());
    }
    view.control = view.kind == u"password" ? nullptr : text;
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(text);
    const bool stored = member(member(*data_, "secretSet"), key.toStdString()) == Json(true);
    if (view.kind == u"password" && stored) {
        QLabel* savedLine = settingsSmallText(QStringLiteral("A value is saved. Leave blank to keep it."),
                                              ColorRole::Muted);
        savedLine->setObjectName(QStringLiteral("saved-") + key);
        savedLine->setVisible(!clearSecrets_.contains(key));
        column->addWidget(savedLine);
        auto* remove = new QCheckBox(QStringLiteral("Remove the saved value"));
        remove->setObjectName(QStringLiteral("clear-") + key);
        remove->setChecked(clearSecrets_.contains(key));
        setTextStyle(remove, TextRole::BodySmall);
        connect(remove, &QCheckBox::toggled, this, [this, key, savedLine](bool on) {
            if (on)
                clearSecrets_.insert(key);
            else
                clearSecrets_.remove(key);
            savedLine->setVisible(!on);
        });
        column->addWidget(remove);
    }
    text->setObjectName(QStringLiteral("box-") + key);
    return new FieldBox(kSettingsFieldWidth, holder);
}

QWidget* SettingsFormTab::boolBox(const QString& key, const QString& label, const QString& value)
{
    auto* check = new QCheckBox(buttonText(label));
    check->setObjectName(QStringLiteral("box-") + key);
    // As tall as a field, so that its box stands level with the fields of its line.
    kit::followTheme(check, [check] { check->setMinimumHeight(AdminTheme::instance().dims().controlHeight); });
    check->setChecked(value == u"true");
    connect(check, &QCheckBox::toggled, this, [this, key](bool on) {
        values_.insert(key, on ? QStringLiteral("true") : QStringLiteral("false"));
        refresh();
    });
    return new FieldBox(kSettingsFieldWidth, check);
}

QWidget* SettingsFormTab::selectBox(const Json& field, FieldView& view, const QString& label, const QString& value)
{
    const QString key = view.key;
    auto* drop = new AppDropdown(label);
    // Its own options, else those the page lists for its key (read once for all the fields
    // that share them).
    const Json& own = member(field, "options");
    AppDropdown::Items items;
    if (own.is_array() && !own.empty()) {
        items = settingsOptions(own);
    } else {
        auto listed = lookupItems_.constFind(key);
        if (listed == lookupItems_.constEnd())
            listed = lookupItems_.insert(key, settingsOptions(member(member(*data_, "lookups"), key.toStdString())));
        items = *listed;
    }
    drop->setItems(items);
    drop->setValue(QVariant(value));
    drop->setObjectName(QStringLiteral("box-%1-%2-%3").arg(key, value).arg(items.size()));
    drop->setProperty("settingsKey", key);
    connect(drop, &AppDropdown::changed, this, [this, key](const QVariant& chosen) {
        values_.insert(key, chosen.toString());
    });
    view.control = drop;
    return new FieldBox(kSettingsFieldWidth, drop);
}

QWidget* SettingsFormTab::timeBox(const QString& key, const QString& label, const QString& value)
{
    FieldLineEdit* time = pressableBox(label, QStringLiteral("schedule"));
    time->setObjectName(QStringLiteral("box-") + key);
    time->setText(value);
    QPointer<FieldLineEdit> shown(time);
    connect(time, &FieldLineEdit::pressed, this, [this, key, shown] {
        const QTime initial = parseTimeText(values_.value(key)).value_or(QTime(8, 0));
        const QPointer<SettingsFormTab> self(this);
        DateTimePicker::current().pickTime(this, initial, [self, key, shown](QTime picked) {
            if (!self || !picked.isValid())
                return;
            self->values_.insert(key, timeText(picked));
            if (shown)
                shown->setText(self->values_.value(key));
        });
    });
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(time);
    auto* error = new FieldErrorText(key);
    error->setObjectName(QStringLiteral("error-") + key);
    column->addWidget(error);
    return new FieldBox(kSettingsTimeWidth, holder);
}

QWidget* SettingsFormTab::textBox(const Json& field, FieldView& view, const QString& label, const QString& value,
                                  int max)
{
    const QString key = view.key;
    const bool area = view.kind == u"textarea";
    auto* text = new AppTextField(label, area ? kSettingsAreaLines : 1);
    text->setObjectName(QStringLiteral("box-") + key);
    text->setText(value);
    const QString placeholder = settingsText(field, "placeholder");
    if (area) {
        if (!placeholder.isEmpty())
            text->textEdit()->setPlaceholderText(placeholder);
        if (max >= 1) {
            text->setMaxLength(max);
            text->counterLabel()->hide();
        }
    } else {
        if (!placeholder.isEmpty())
            text->setPlaceholderText(placeholder);
        if (max >= 1)
            text->setMaxLength(max);
    }
    if (!texts_.contains(key)) {
        texts_.insert(key, text);
        textsShown_.insert(key, text->text());
    }
    view.control = text;
    return new FieldBox(area ? kSettingsAreaWidth : kSettingsFieldWidth, text);
}

QWidget* SettingsFormTab::makeCriteriaTable()
{
    criteriaBox_ = new QWidget;
    criteriaBox_->setObjectName(QStringLiteral("discountCriteria"));
    auto* column = new QVBoxLayout(criteriaBox_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = kit::plainLabel(QStringLiteral("Discount Criteria"), nullptr);
    kit::setText(heading, TextRole::BodyMedium, ColorRole::OnSurface, 600);
    column->addWidget(heading);
    criteriaError_ = settingsSmallText(QString(), ColorRole::DangerFg);
    criteriaError_->setObjectName(QStringLiteral("error-DiscountCriteria"));
    criteriaError_->hide();
    column->addWidget(criteriaError_);
    // The rows are drawn by the table, their inputs made only while one is typed in, so that
    // a school's thousands of criteria cost what the rows in sight cost.
    criteriaGrid_ = new GridTable({QStringLiteral("Percentage"), QStringLiteral("Discount (%)"), QStringLiteral("Action")},
                                  QString());
    criteriaGrid_->setObjectName(QStringLiteral("criteriaRows"));
    column->addWidget(criteriaGrid_);
    auto* add = new QPushButton(QStringLiteral("+ Add Row"));
    add->setObjectName(QStringLiteral("addCriteria"));
    add->setAutoDefault(false);
    setButtonKind(add, ButtonKind::Success);
    connect(add, &QPushButton::clicked, this, [this] {
        criteria_.push_back({});
        const int row = int(criteria_.size()) - 1;
        // One line more: the rows above stay as they are.
        AdaptiveRow added;
        added.cells = criterionRow(row);
        criteriaGrid_->table()->appendRow(std::move(added));
        // The keyboard to the new row's first input, and the row said.
        criteriaGrid_->table()->focusRow(row);
        showSnack(this, rowAddedText(criteria_.size()));
    });
    column->addWidget(add, 0, Qt::AlignLeft);
    criteriaAdd_ = add;
    return criteriaBox_;
}

// The cells of criterion `index`: its percentage and discount typed in the row, kept in
// `criteria_` as typed, and its "Delete".
std::vector<TableCell> SettingsFormTab::criterionRow(int index)
{
    const QPointer<SettingsFormTab> self(this);
    // Read with its row, as no cell of the row (both typed) names it.
    CellAction remove{.tooltip = QStringLiteral("Delete %1").arg(index + 1),
                      .onTriggered = [self, index] {
                          if (self)
                              self->removeCriterion(index);
                      },
                      .color = ColorRole::Error,
                      .label = QStringLiteral("Delete")};
    return {criterionCell(index, kCriterionPercentage), criterionCell(index, kCriterionDiscount),
            TableCell::actionsOf({std::move(remove)})};
}

TableCell SettingsFormTab::criterionCell(int index, int column)
{
    const QPointer<SettingsFormTab> self(this);
    const Criterion& row = criteria_[std::size_t(index)];
    const bool percentage = column == kCriterionPercentage;
    return typedFigureCell(
        {.text = percentage ? row.percentage : row.discount,
         .name = (percentage ? QStringLiteral("Percentage %1") : QStringLiteral("Discount (%) %1")).arg(index + 1),
         .width = int(kSettingsCriterionWidth),
         .placeholder = percentage ? QStringLiteral("e.g. 70 - 80") : QStringLiteral("e.g. 10%"),
         .keyboard = KeyboardKind::Text,
         .onTyped = [self, index, column, percentage](const QString& text) -> std::optional<QString> {
             if (!self || index >= int(self->criteria_.size()))
                 return std::nullopt;
             Criterion& typed = self->criteria_[std::size_t(index)];
             (percentage ? typed.percentage : typed.discount) = text;
             self->criteriaGrid_->setCell(index, column, self->criterionCell(index, column));
             return std::nullopt;
         }});
}

void SettingsFormTab::removeCriterion(int index)
{
    if (index >= int(criteria_.size()))
        return;
    criteria_.erase(criteria_.begin() + index);
    bindCriteria();
    // The pressed Delete is gone: the keyboard to the Delete now in its place, else to the row
    // above's, else to "+ Add Row".
    const int left = int(criteria_.size());
    if (left == 0) {
        criteriaAdd_->setFocus(Qt::OtherFocusReason);
        return;
    }
    tables::CellTableView* view = criteriaGrid_->table()->tableView();
    if (!view) {
        criteriaGrid_->table()->focusRow(std::min(index, left - 1));
        return;
    }
    const auto* model = qobject_cast<const tables::CellTableModel*>(view->model());
    view->setCurrentIndex(model->index(std::min(index, left - 1), model->viewColumn(kCriterionAction)));
    const std::vector<QToolButton*>& buttons = view->rowActionButtons();
    if (!buttons.empty() && !buttons.front()->isHidden())
        buttons.front()->setFocus(Qt::OtherFocusReason);
    else
        view->setFocus(Qt::OtherFocusReason);
}

// Shows the criteria rows afresh from `criteria_`. Without a table (no "ExamHeldId" field)
// the rows stay as they came and go out as such.
void SettingsFormTab::bindCriteria()
{
    if (!criteriaGrid_)
        return;
    // A row's cells are made from `criteria_` when the row is shown or asked for.
    const QPointer<SettingsFormTab> self(this);
    criteriaGrid_->setRowSource(int(criteria_.size()), [self](int i) -> GridTable::Row {
        if (!self || i < 0 || i >= int(self->criteria_.size()))
            return {};
        return self->criterionRow(i);
    });
    refresh();
}

void SettingsFormTab::showFieldErrors()
{
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) {
        AppTextField* text = it.value();
        const QString& key = it.key();
        const QString message = fieldErrorFor(fieldErrors_, key);
        text->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    }
    if (form_) {
        for (AppDropdown* drop : form_->findChildren<AppDropdown*>()) {
            const QString key = drop->property("settingsKey").toString();
            const QString message = fieldErrorFor(fieldErrors_, key);
            drop->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        }
        for (FieldErrorText* error : form_->findChildren<FieldErrorText*>())
            error->setErrors(fieldErrors_);
    }
    showCriteriaError();
}

void SettingsFormTab::showCriteriaError()
{
    if (!criteriaError_)
        return;
    const QString message = fieldErrorFor(fieldErrors_, QStringLiteral("DiscountCriteria"));
    criteriaError_->setText(message);
    criteriaError_->setVisible(!message.isEmpty());
}

bool SettingsFormTab::isOn(const QString& key) const
{
    return values_.value(key) == u"true";
}

bool SettingsFormTab::isEnabled(const FieldView& field) const
{
    QString toggle;
    if (field.group == u"Apply Library Late Fee")
        toggle = QStringLiteral("ApplyLibraryLateFee");
    else if (field.group == u"Apply Exam Base Discount")
        toggle = QStringLiteral("ApplyDiscount");
    if (!toggle.isEmpty() && field.key != toggle)
        return isOn(toggle);
    if (!field.enabledBy.isEmpty())
        return isOn(field.enabledBy);
    return true;
}

QCoro::Task<void> SettingsFormTab::browseFounder()
{
    QPointer<SettingsFormTab> self(this);
    const std::optional<PickedImage> picked = co_await pickImage(this);
    if (!self || !picked)
        co_return;
    founderPick_ = picked;
    refresh();
}

Json SettingsFormTab::body() const
{
    Json values = Json::object();
    if (!data_)
        return values;
    const Json& secretSet = member(*data_, "secretSet");
    for (const FieldView& field : fields_) {
        const std::string key = field.key.toStdString();
        const AppTextField* text = texts_.value(field.key);
        if (field.secret) {
            const QString typed = text ? text->text() : QString();
            if (!typed.isEmpty())
                values[key] = typed.toStdString();
            else if (clearSecrets_.contains(field.key) && member(secretSet, key) == Json(true))
                values[key] = "";
            continue;
        }
        if (field.kind == u"bool") {
            values[key] = isOn(field.key) ? "true" : "false";
            continue;
        }
        // A text not made, or showing what it showed when made, goes as it was read.
        const bool typed = text && text->text() != textsShown_.value(field.key);
        values[key] = (typed ? text->text() : values_.value(field.key)).toStdString();
    }
    if (tab_ == u"fee-tariff") {
        Json rows = Json::array();
        for (const Criterion& row : criteria_) {
            const QString percentage = row.percentage.trimmed();
            const QString discount = row.discount.trimmed();
            if (!percentage.isEmpty() || !discount.isEmpty())
                rows.push_back(Json{{"percentage", percentage.toStdString()}, {"discount", discount.toStdString()}});
        }
        values[kCriteriaKey] = rows;
    }
    return values;
}

Json SettingsFormTab::switchedOn(const Json& sent) const
{
    // The switches as the body holds them decide, as the form's do for what it shows.
    const auto on = [&sent](const QString& key) { return member(sent, key.toStdString()) == Json("true"); };
    Json kept = Json::object();
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (it.key() == kCriteriaKey) {
            if (on(QStringLiteral("ApplyDiscount")))
                kept[it.key()] = it.value();
            continue;
        }
        const auto at = fieldAt_.constFind(key);
        const FieldView* field = at == fieldAt_.constEnd() ? nullptr : &fields_[std::size_t(*at)];
        bool enabled = true;
        if (field && !field->secret && field->kind != u"bool") {
            QString toggle;
            if (field->group == u"Apply Library Late Fee")
                toggle = QStringLiteral("ApplyLibraryLateFee");
            else if (field->group == u"Apply Exam Base Discount")
                toggle = QStringLiteral("ApplyDiscount");
            if (!toggle.isEmpty() && field->key != toggle)
                enabled = on(toggle);
            else if (!field->enabledBy.isEmpty())
                enabled = on(field->enabledBy);
        }
        if (enabled)
            kept[it.key()] = it.value();
    }
    return kept;
}

void SettingsFormTab::afterSave()
{
    // A picture picked while the save ran was not sent: it stays picked.
    if (sendingPick_ && founderPick_ == sendingPick_)
        founderPick_.reset();
    sendingPick_.reset();
    refresh();
    editor_->startAgain();
}

}  // namespace zorvane
