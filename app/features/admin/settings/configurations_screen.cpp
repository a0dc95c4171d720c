/*
 * Lets the user pick a campus and a settings tab and shows one body widget for that pair. Loading
 * reads both lists before either is shown; picks go through choose, which changes the held campus
 * and tab only once unsaved work may go, and showBody then builds the matching body. The exam and
 * picture tabs give a RecordEditor their load, body, reread and send steps. A load hands back a
 * closure that fills the widget, and requests keep a QPointer or copies of their inputs, since a
 * body is deleted when the choice changes.
 */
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
#include "shared/admin_ui/chip_list.h"
#include "theme/icons.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/snack.h"

#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <exception>

namespace zorvane {

namespace {

// A picture as the check compares it: a digest of its bytes; null for none.
Json pictureDigest(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return Json();
    // Hex keeps the digest to 64 plain characters; raw hash bytes need not form valid text for a
    // JSON string.
    return QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

constexpr double kConfigCampusWidth = 280;
constexpr int kConfigCampusGap = 12;
constexpr int kConfigChipGap = 8;
constexpr int kConfigPictureGap = 24;
constexpr int kConfigPictureRowGap = 16;
// Counts from zero in the header order of ViewExamTab: S.No 0, Code 1, Exam Name 2. Moving a
// column there means changing this too, as a tick redraws its cell by it.
constexpr int kViewColumn = 3;  // "View"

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

namespace {

// The switches as a save sends them: an entry per exam, in the order of the rows.
Json examViewsBody(const IdFlags& views)
{
    // An array from the start, so a list without exams is written as [] and not null. Views {7,
    // on} and {9, off} give exams [{id 7, viewAble true}, {id 9, viewAble false}].
    Json exams = Json::array();
    for (const auto& [id, on] : views)
        exams.push_back(Json{{"id", id}, {"viewAble", on}});
    return Json{{"exams", exams}};
}

// The exams as read, as a save would send them untouched.
Json examViewsOf(const JsonRows& rows)
{
    IdFlags views;
    for (const Json& row : rows)
        views.append({asInt(member(row, "id")), member(row, "viewAble") == Json(true)});
    return examViewsBody(views);
}

}  // namespace

ViewExamTab::ViewExamTab(AdminApi api, qint64 campusId, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), campusId_(campusId)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* content = nullptr;
    QWidget* body = configColumn(&content);
    // The exams load under the sign standing in the table's place.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    content->addWidget(sign);
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Code"), QStringLiteral("Exam Name"),
                            QStringLiteral("View")},
                           QStringLiteral("No record found."));
    content->addWidget(table_);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("examViewSave"));
    column->addWidget(new SectionCard(QStringLiteral("Exams List"), body, save_));
    column->addStretch(1);

    const QPointer<ViewExamTab> self(this);
    // The requests work from copies of the api and the campus: showBody may delete this tab while
    // one is still waiting for its answer.
    const AdminApi shared = api_;
    const qint64 campus = campusId_;
    RecordEditorOptions options;
    // Fetching and showing are split: the request returns a closure, and that closure fills the
    // table if the tab still stands.
    options.load = [self, shared, campus]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = shared;
        const JsonRows rows = co_await local.settings().viewExams(campus);
        co_return [self, rows] {
            if (self)
                self->showRows(rows);
        };
    };
    options.body = [this] { return examViewsBody(views_); };
    // Another user may have switched other exams since: those this user left alone go back as
    // the school holds them now.
    options.reread = [shared, campus]() -> QCoro::Task<Json> {
        AdminApi local = shared;
        const JsonRows rows = co_await local.settings().viewExams(campus);
        co_return examViewsOf(rows);
    };
    options.lists = {entriesById("exams", "id")};
    // The flags are taken from the body passed in, not from views_: it may hold reread values for
    // exams this user left alone, and views_ may have been ticked again since.
    options.send = [shared, campus](Json sent) -> QCoro::Task<QString> {
        IdFlags exams;
        for (const Json& exam : rowsOf(sent, "exams"))
            exams.append({asInt(member(exam, "id")), member(exam, "viewAble") == Json(true)});
        AdminApi local = shared;
        co_await local.settings().saveViewExams(campus, exams);
        co_return QString();
    };
    options.savedMessage = kConfigSaved;
    options.notSavedMessage = QStringLiteral("The exam view was not changed.");
    // The ticks stay as sent; after an answer that was lost the list is read again and shows
    // once it holds what was sent.
    options.reloadAfterSave = false;
    // Made before the first load, as the sign's callback and showRows both go through editor_.
    editor_ = new RecordEditor(this, table_, sign, std::move(options));
    editor_->setSaveButton(save_);
    editor_->setCanSave(false);
    runDetached(editor_->load());
}

QLabel* ViewExamTab::errorLabel() const
{
    return editor_->sign()->errorBox()->messageLabel();
}

void ViewExamTab::showRows(JsonRows rows)
{
    // An exam listed twice has one switch, as its last row says.
    views_.clear();
    // Maps an exam id to its index in views_. Rows 7 on, 9 off, 7 off: 7 goes to index 0 and 9 to
    // 1, then the third row finds 0 and overwrites it, leaving both exams off. The table still
    // gets three rows.
    QHash<qint64, qsizetype> placeOf;
    for (const Json& row : rows) {
        const qint64 id = asInt(member(row, "id"));
        const bool on = member(row, "viewAble") == Json(true);
        if (const auto it = placeOf.constFind(id); it != placeOf.constEnd()) {
            views_[*it].second = on;
        } else {
            // The size is read before the append, so it is the index the new entry will get.
            placeOf.insert(id, views_.size());
            views_.append({id, on});
        }
    }
    std::vector<GridTable::Row> cells;
    cells.reserve(rows.size());
    int serial = 0;
    // A second pass, because a repeated exam's switch is settled only by its last row, and its
    // earlier row must show that value too.
    for (const Json& row : rows) {
        const qint64 id = asInt(member(row, "id"));
        const QString name = asText(member(row, "examName"));
        const bool on = views_[placeOf.value(id)].second;
        cells.push_back({QString::number(serial + 1), asText(member(row, "id")), name, viewCell(serial, id, name, on)});
        ++serial;
    }
    table_->setRows(std::move(cells));
    // No exam, nothing to save.
    editor_->setCanSave(!rows.empty());
}

TableCell ViewExamTab::viewCell(int row, qint64 id, const QString& name, bool on)
{
    // A tick the table paints: one row's tick changes that row alone.
    const QPointer<ViewExamTab> guard(this);
    return TableCell::tick(on, QStringLiteral("View ") + name, [guard, row, id, name](bool now) {
        if (!guard)
            return;
        // The value a save sends changes first, then the cell is rebuilt from the new state with a
        // handler of its own. Replacing the cell comes last, since it is the one whose handler is
        // running.
        guard->setView(id, now);
        guard->table_->setCell(row, kViewColumn, guard->viewCell(row, id, name, now));
    });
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

// ---- LogoSignatureTab -------------------------------------------------------------------------

LogoSignatureTab::LogoSignatureTab(AdminApi api, QWidget* parent) : QWidget(parent), api_(std::move(api))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* content = nullptr;
    QWidget* body = configColumn(&content);
    // The pictures load under the sign standing in their place.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    content->addWidget(sign);
    boxes_ = new QWidget;
    auto* flow = new FlowLayout(boxes_, kConfigPictureGap, kConfigPictureRowGap);
    signature_ = new PictureBox(QStringLiteral("Signature"));
    background_ = new PictureBox(QStringLiteral("Background Image"));
    flow->addWidget(signature_);
    flow->addWidget(background_);
    content->addWidget(boxes_);
    connect(signature_, &PictureBox::browsePressed, this, [this] { runDetached(browse(true)); });
    connect(background_, &PictureBox::browsePressed, this, [this] { runDetached(browse(false)); });
    // Clearing drops the pick alone: the box falls back to the stored picture and nothing is sent.
    connect(signature_, &PictureBox::clearPressed, this, [this] {
        pickedSignature_.reset();
        refresh();
    });
    connect(background_, &PictureBox::clearPressed, this, [this] {
        pickedBackground_.reset();
        refresh();
    });
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("pictureSave"));
    column->addWidget(new SectionCard(QStringLiteral("School Logo /Signature"), body, save_));
    column->addStretch(1);

    const QPointer<LogoSignatureTab> self(this);
    const AdminApi shared = api_;
    RecordEditorOptions options;
    // Both pictures are read before either field is set, so a failed second read leaves the held
    // pair as it was. Picks are not touched, so one made before a reload stays.
    options.load = [self, shared]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = shared;
        const QString signatureName = QStringLiteral("signature");
        const QString backgroundName = QStringLiteral("background");
        const std::optional<QByteArray> signature = co_await local.settings().settingsImage(signatureName);
        const std::optional<QByteArray> background = co_await local.settings().settingsImage(backgroundName);
        co_return [self, signature, background] {
            if (!self)
                return;
            self->storedSignature_ = signature;
            self->storedBackground_ = background;
            self->refresh();
        };
    };
    // The pictures the school would hold after a save, each by a digest of its bytes: one
    // picked, else the one stored. A picture picked is the work a save sends.
    options.body = [this] {
        // With signature A stored and none picked, and background B picked, this gives the digests
        // of A and B; a side with neither is null. Without a pick it matches what reread builds
        // from the same pictures.
        return Json{{"signature", pictureDigest(pickedSignature_ ? std::optional<QByteArray>(pickedSignature_->bytes)
                                                                 : storedSignature_)},
                    {"background", pictureDigest(pickedBackground_ ? std::optional<QByteArray>(pickedBackground_->bytes)
                                                                   : storedBackground_)}};
    };
    // The pictures the school holds now, read again before a save and after an answer that was
    // lost: as sent, the save was booked; as before it, not.
    options.reread = [shared]() -> QCoro::Task<Json> {
        AdminApi local = shared;
        const QString signatureName = QStringLiteral("signature");
        const QString backgroundName = QStringLiteral("background");
        const std::optional<QByteArray> signature = co_await local.settings().settingsImage(signatureName);
        const std::optional<QByteArray> background = co_await local.settings().settingsImage(backgroundName);
        co_return Json{{"signature", pictureDigest(signature)}, {"background", pictureDigest(background)}};
    };
    // The pictures picked when Save was pressed are the ones sent.
    options.onBusy = [self](bool busy) {
        // The end of the run leaves sending_ as it is, because afterSave still compares the picks
        // with it.
        if (self && busy)
            self->sending_ = {self->pickedSignature_, self->pickedBackground_};
    };
    // The signature goes first; when it fails the background is not sent.
    options.send = [self, shared](Json) -> QCoro::Task<QString> {
        // The body passed in holds digests, not pictures, so the bytes come from sending_. If the
        // tab is gone by now the picks are empty and nothing is sent.
        const Picks picks = self ? self->sending_ : Picks{};
        AdminApi local = shared;
        if (picks.signature) {
            const QString name = QStringLiteral("signature");
            co_await local.settings().saveSettingsImage(name, picks.signature->bytes, picks.signature->name);
        }
        if (picks.background) {
            const QString name = QStringLiteral("background");
            co_await local.settings().saveSettingsImage(name, picks.background->bytes, picks.background->name);
        }
        co_return QString();
    };
    options.notSavedMessage = QStringLiteral("The pictures were not saved.");
    options.savedMessage = kConfigSaved;
    editor_ = new RecordEditor(this, boxes_, sign, std::move(options));
    editor_->setSaveButton(save_);
    connect(editor_, &RecordEditor::saved, this, [this] { afterSave(); });
    // Runs after editor_ is set, so that with nothing picked yet it also turns Save off.
    refresh();
    runDetached(editor_->load());
}

bool LogoSignatureTab::isLoaded() const
{
    return editor_->isLoaded();
}

QCoro::Task<void> LogoSignatureTab::browse(bool signature)
{
    // The tab may be deleted while the picker is open, so self is tested before a member is
    // touched. A picker that returns nothing leaves an earlier pick in place.
    QPointer<LogoSignatureTab> self(this);
    const std::optional<PickedImage> picked = co_await pickImage(this);
    if (!self || !picked)
        co_return;
    (signature ? pickedSignature_ : pickedBackground_) = picked;
    refresh();
}

// Brings both boxes and the Save button in line with the held pictures; it has to follow a change
// of a stored or picked one.
void LogoSignatureTab::refresh()
{
    signature_->setPictures(storedSignature_, pickedSignature_);
    background_->setPictures(storedBackground_, pickedBackground_);
    // Nothing to save until a picture is picked.
    if (editor_)
        editor_->setCanSave(pickedSignature_ || pickedBackground_);
}

void LogoSignatureTab::afterSave()
{
    // Only what went out is dropped: a picture picked while the save ran is still to send.
    if (pickedSignature_ == sending_.signature)
        pickedSignature_.reset();
    // If no background was sent and one was picked meanwhile, the two differ and the pick stays,
    // with Save still on. If the one sent is still picked, it is dropped.
    if (pickedBackground_ == sending_.background)
        pickedBackground_.reset();
    // Cleared after both comparisons, which need it.
    sending_ = {};
    refresh();
    editor_->startAgain();
}

// ---- ConfigurationsScreen ---------------------------------------------------------------------

ConfigurationsScreen::ConfigurationsScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Application Configuration"));
    column->addWidget(page);

    // The campuses and tabs that failed to load say so here, with "Try again".
    error_ = new ChoiceFailure([this] { runDetached(load()); });
    error_->setObjectName(QStringLiteral("configurationsError"));
    page->addChild(error_);

    QVBoxLayout* content = nullptr;
    QWidget* choice = configColumn(&content);
    campus_ = new PickDropdown(QStringLiteral("Campus"), kConfigCampusWidth);
    campus_->setObjectName(QStringLiteral("campus"));
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) { runDetached(choose(id, tab_)); });
    content->addWidget(campus_, 0, Qt::AlignLeft);
    content->addSpacing(kConfigCampusGap);
    // The school's pages as chips over a model, however many there are.
    tabs_ = new ChipList(QStringLiteral("Configuration"), kConfigChipGap);
    tabs_->setObjectName(QStringLiteral("tabs"));
    connect(tabs_, &ChipList::picked, this, [this](const QString& id) { runDetached(choose(campusId_, id)); });
    content->addWidget(tabs_);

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

void ConfigurationsScreen::start()
{
    runDetached(load());
}

QLabel* ConfigurationsScreen::errorLabel() const
{
    return error_->messageLabel();
}

QCoro::Task<void> ConfigurationsScreen::load()
{
    const QPointer<ConfigurationsScreen> self(this);
    const PageApi api = api_;
    const ChoiceFailure::Read read = [self, api]() -> QCoro::Task<std::function<void()>> {
        // A missing api throws inside the read, so it reaches error_ the same way a failed request
        // does.
        PageApi local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        // If either request fails no closure is returned, and the held lists and choice stay as
        // they were.
        JsonRows campuses = co_await local->settings().settingsCampuses();
        JsonRows tabs = co_await local->settings().settingsTabs();
        co_return [self, campuses, tabs] {
            if (!self)
                return;
            self->campuses_ = campuses;
            self->tabRows_ = tabs;
            // A reload starts over with the first campus and the first tab. An empty list leaves
            // its choice unset, and showBody then shows no body.
            self->campusId_.reset();
            self->tab_.reset();
            if (!campuses.empty())
                self->campusId_ = asInt(member(campuses.front(), "id"));
            if (!tabs.empty())
                self->tab_ = asText(member(tabs.front(), "id"));
            self->showChoices();
            self->showBody();
        };
    };
    co_await error_->load(read);
}

void ConfigurationsScreen::showChoices()
{
    PickDropdown::Items items;
    for (const Json& campus : campuses_)
        items.append({asInt(member(campus, "id")), asText(member(campus, "name"))});
    campus_->setItems(items);
    campus_->setValue(campusId_);

    QList<ChipList::Chip> chips;
    chips.reserve(qsizetype(tabRows_.size()));
    for (const Json& row : tabRows_)
        chips.append({asText(member(row, "id")), asText(member(row, "title"))});
    tabs_->setChips(std::move(chips));
    tabs_->setChosen(tab_);
}

// The held pair changes only with leave. On founder with campus 3, pressing exam-view marks that
// chip at once; if the user stays, tab_ is still founder, showChosen moves the mark back and
// showBody keeps the body with its typed text.
QCoro::Task<void> ConfigurationsScreen::choose(std::optional<qint64> campus, std::optional<QString> tab)
{
    QPointer<ConfigurationsScreen> self(this);
    // What the user pressed shows at once; it goes back when they keep their typed work.
    if (campus_->value() != campus)
        campus_->setValue(campus);
    tabs_->setChosen(tab);
    if (campus != campusId_ || tab != tab_) {
        QList<QPointer<QWidget>> shown;
        shown.append(body_);
        const bool leave = co_await mayDiscardEdits(this, shown);
        // The screen may have gone while the question was open.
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
    tabs_->setChosen(tab_);
}

// A body belongs to one tab and one campus: any change of either makes a new one, with its own
// state and load.
void ConfigurationsScreen::showBody()
{
    // Tab founder and campus 3 give "founder-3"; with either unset the identity is empty, which
    // stands for no body.
    const QString identity =
        campusId_ && tab_ ? *tab_ + QLatin1Char('-') + QString::number(*campusId_) : QString();
    // An equal identity keeps the widget and what was typed in it, also after a reload that lands
    // on the same pair.
    if (body_ && identity == bodyIdentity_)
        return;
    delete body_;
    // Set to null at once, as the return below may leave without a new body.
    body_ = nullptr;
    bodyIdentity_ = identity;
    // A filled identity means both optionals are set, which the dereferences below rely on.
    // Without an api no body is made, and as body_ is null the next call tries again.
    if (identity.isEmpty() || !api_)
        return;
    // Two tab ids have their own widget; any other gets the general form, told whether it is the
    // founder tab. LogoSignatureTab takes no campus, but the identity includes it, so a new campus
    // rebuilds that tab too.
    if (*tab_ == u"exam-view")
        body_ = new ViewExamTab(*api_, *campusId_);
    else if (*tab_ == u"logo-signature")
        body_ = new LogoSignatureTab(*api_);
    else
        body_ = new SettingsFormTab(*api_, *tab_, *campusId_, *tab_ == u"founder");
    body_->setObjectName(QStringLiteral("body-") + identity);
    // The body is built without a parent; adding it to the layout gives it one.
    bodyHolder_->addWidget(body_);
}

}  // namespace zorvane
