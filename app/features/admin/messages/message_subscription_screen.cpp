#include "features/admin/messages/message_subscription_screen.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "features/admin/messages/message_pieces.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>

namespace zorvane {

namespace {

constexpr int kSubscriptionKindGap = 14;
constexpr int kSubscriptionLineGap = 10;
// The columns before the kinds: "RegistrationNo", "StudentName", "FName".
constexpr int kSubscriptionFirstKindColumn = 3;

const QStringList& subscriptionLabels()
{
    static const QStringList labels{QStringLiteral("Attendence"), QStringLiteral("Result"), QStringLiteral("ReceiveFee"),
                                    QStringLiteral("IssuedFee")};
    return labels;
}

const QStringList& subscriptionColumns()
{
    static const QStringList columns{QStringLiteral("Attendance"), QStringLiteral("Result"), QStringLiteral("ReceiveFee"),
                                     QStringLiteral("IssuedFee")};
    return columns;
}

// Only the JSON boolean true counts as on: 1 or "true" from the server show as off.
bool subscribed(const Json& row, const QString& kind)
{
    const Json& value = member(row, kind.toStdString());
    return value.is_boolean() && value.get<bool>();
}

Json subscriptionItem(const Json& row)
{
    Json item{{"studentId", asInt(member(row, "studentId"))}};
    for (const QString& kind : MessageSubscriptionScreen::kinds())
        item[kind.toStdString()] = subscribed(row, kind);
    return item;
}

}  // namespace

const QStringList& MessageSubscriptionScreen::kinds()
{
    static const QStringList keys{QStringLiteral("attendance"), QStringLiteral("result"), QStringLiteral("receiveFee"),
                                  QStringLiteral("issuedFee")};
    return keys;
}

MessageSubscriptionScreen::MessageSubscriptionScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Message Subscription"));
    column->addWidget(page);

    page->addChild(criteriaCard());

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(selectAllRow());
    bodyColumn->addSpacing(kSubscriptionLineGap);
    list_ = subscriptionList();
    list_->setObjectName(QStringLiteral("subscriptionList"));
    bodyColumn->addWidget(list_);
    save_ = zorvane::saveButton({});
    page->addChild(new SectionCard(QStringLiteral("Message Subscribtion List"), body, save_));
    selectAllLine_->hide();
    save_->hide();

    saving_ = new RecordEditor(this, nullptr, nullptr, editorOptions());
    saving_->setSaveButton(save_);
    connect(list_, &RecordList::rowsShown, this, &MessageSubscriptionScreen::takeRows);
}

QWidget* MessageSubscriptionScreen::criteriaCard()
{
    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->setMinCellWidth(200);
    // The picker needs the shell's API and campuses: it joins once the screen is shown.
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    search_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    return new SectionCard(QStringLiteral("Select Criteria"), form, search_);
}

QWidget* MessageSubscriptionScreen::selectAllRow()
{
    selectAllLine_ = new QWidget;
    // Wraps on narrow windows.
    auto* line = new FlowLayout(selectAllLine_, kSubscriptionKindGap, kSubscriptionKindGap);
    line->setContentsMargins(0, 0, 0, 0);
    line->setLineAlignment(Qt::AlignVCenter);
    line->addWidget(new QLabel(QStringLiteral("Select All:")));
    for (int k = 0; k < kinds().size(); ++k) {
        auto* box = new QCheckBox(subscriptionLabels().at(k));
        const QString kind = kinds().at(k);
        // clicked, not toggled: showing the rows' state must not set every row.
        connect(box, &QCheckBox::clicked, this, [this, kind](bool on) { setAll(kind, on); });
        selectAll_.append(box);
        line->addWidget(box);
    }
    return selectAllLine_;
}

RecordList* MessageSubscriptionScreen::subscriptionList()
{
    QStringList headers{QStringLiteral("RegistrationNo"), QStringLiteral("StudentName"), QStringLiteral("FName")};
    headers.append(subscriptionColumns());
    RecordList::Options listOptions;
    listOptions.headers = headers;
    listOptions.searchable = false;
    listOptions.searchButton = search_;
    listOptions.paged = false;
    // Until Search is pressed the list says what to choose.
    listOptions.waitText = QStringLiteral("Choose the criteria and press Search.");
    listOptions.emptyText = QStringLiteral("No data found to display");
    listOptions.foundText = [](std::int64_t count) {
        return count == 0 ? QStringLiteral("No data found to display") : QString::number(count) + QStringLiteral(" students.");
    };
    const PageApi api = api_;
    const std::shared_ptr<Shown> asked = asked_;
    listOptions.loader = RecordList::wholeList([api, asked]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        const Shown reading = *asked;
        co_return co_await local.messageMenu().subscriptions(reading.campusId, reading.classId, reading.sectionId);
    });
    listOptions.rowBuilder = [this](const Json& row, int index) {
        std::vector<TableCell> line{asText(member(row, "registrationNo")), asText(member(row, "studentName")),
                                    asText(member(row, "fName"))};
        for (int k = 0; k < kinds().size(); ++k)
            line.push_back(tickCell(index, k, row));
        return line;
    };
    return new RecordList(std::move(listOptions));
}

RecordEditorOptions MessageSubscriptionScreen::editorOptions()
{
    const QPointer<MessageSubscriptionScreen> self(this);
    RecordEditorOptions options;
    options.body = [self] { return self ? self->body() : Json::object(); };
    // Unsaved is every row's ticks as they stand against those last loaded or saved: a tick
    // changed while a save runs is in no save and stays unsaved; the rows the save files show
    // what it sent.
    options.unsaved = [self] {
        Json ticks = Json::array();
        if (self && self->rows_)
            for (const Json& row : *self->rows_)
                ticks.push_back(subscriptionItem(row));
        return ticks;
    };
    options.check = [self]() -> FieldErrors {
        if (self && member(self->body(), "items").empty())
            return {{QStringLiteral("items"), QStringLiteral("Nothing to save.")}};
        return {};
    };
    // Each item carries all four kinds: the rows are read again first, and a kind this user left
    // alone goes as the school holds it now (another user may have turned it off meanwhile).
    options.send = [self](Json body) -> QCoro::Task<QString> {
        if (!self || !self->api_ || !self->shown_)
            throw SaveCancelled();
        AdminApi api = *self->api_;
        const Shown shown = *self->shown_;
        const JsonRows fresh = co_await api.messageMenu().subscriptions(shown.campusId, shown.classId, shown.sectionId);
        if (!self)
            throw SaveCancelled();
        const Json merged = self->mergedWith(body, fresh);
        self->sent_ = merged;
        const QString answer = co_await api.messageMenu().saveSubscriptions(member(merged, "items"));
        co_return answer.isEmpty() ? QStringLiteral("Data saved successfully.") : answer;
    };
    options.reloadAfterSave = false;
    // Once filed (answered, or found booked), the rows show what went out; a row changed again
    // meanwhile stays changed.
    options.sentAway = [self](const Json& asked) {
        if (self)
            self->savedAway(asked, self->sent_.value_or(asked));
    };
    // After an answer that was lost the shown rows are read again: each student's subscriptions
    // as they went out (the merge made just before sending) stand there once saved. A
    // subscription is set, not added: one the school held as sent before cannot show it.
    options.bookedMessage = QStringLiteral("Data saved successfully.");
    options.notSavedMessage = QStringLiteral("The changes were not saved.");
    options.readBack.rows = [self](Json) -> QCoro::Task<JsonRows> {
        if (!self || !self->api_ || !self->shown_)
            throw ApiException(kNothingReadAgain);
        AdminApi api = *self->api_;
        const Shown shown = *self->shown_;
        const JsonRows fresh = co_await api.messageMenu().subscriptions(shown.campusId, shown.classId, shown.sectionId);
        JsonRows items;
        for (const Json& row : fresh)
            items.push_back(subscriptionItem(row));
        co_return items;
    };
    // What goes out is merged as the save sends: until then (the count before it) what was asked.
    options.onBusy = [self](bool busy) {
        if (self && busy)
            self->sent_.reset();
    };
    options.readBack.records = [self](const Json& sent) {
        const Json went = self && self->sent_ ? *self->sent_ : sent;
        JsonRows items;
        for (const Json& item : member(went, "items"))
            items.push_back(item);
        return items;
    };
    options.readBack.replaces = true;
    return options;
}

GridTable* MessageSubscriptionScreen::table() const { return list_->table(); }

QCheckBox* MessageSubscriptionScreen::selectAllBox(const QString& kind) const
{
    const qsizetype k = kinds().indexOf(kind);
    return k < 0 ? nullptr : selectAll_.at(k);
}

int MessageSubscriptionScreen::kindColumn(const QString& kind)
{
    const qsizetype k = kinds().indexOf(kind);
    return k < 0 ? -1 : kSubscriptionFirstKindColumn + int(k);
}

void MessageSubscriptionScreen::start()
{
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.allSections = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    pickerHolder_->addWidget(picker_);
}

void MessageSubscriptionScreen::markChanged(int index)
{
    if (!changedSet_.contains(index)) {
        changedSet_.insert(index);
        changed_.append(index);
    }
}

void MessageSubscriptionScreen::countTicks()
{
    ticked_.fill(0, kinds().size());
    for (const Json& row : rows_.value_or(JsonRows{}))
        for (int k = 0; k < kinds().size(); ++k)
            ticked_[k] += subscribed(row, kinds().at(k)) ? 1 : 0;
}

void MessageSubscriptionScreen::setKind(int index, const QString& kind, bool on)
{
    if (!rows_ || index < 0 || std::size_t(index) >= rows_->size())
        return;
    const int k = int(kinds().indexOf(kind));
    Json& row = (*rows_)[std::size_t(index)];
    ticked_[k] += (on ? 1 : 0) - (subscribed(row, kind) ? 1 : 0);
    row[kind.toStdString()] = on;
    markChanged(index);
    // Only the tick and the "Select All:" line change.
    list_->table()->setCell(index, kSubscriptionFirstKindColumn + k, tickCell(index, k, row));
    showSelectAll();
}

void MessageSubscriptionScreen::setAll(const QString& kind, bool on)
{
    if (!rows_)
        return;
    const int k = int(kinds().indexOf(kind));
    std::vector<TableCell> ticks;
    ticks.reserve(rows_->size());
    for (std::size_t i = 0; i < rows_->size(); ++i) {
        (*rows_)[i][kind.toStdString()] = on;
        markChanged(int(i));
        ticks.push_back(tickCell(int(i), k, (*rows_)[i]));
    }
    ticked_[k] = on ? int(rows_->size()) : 0;
    // One column of ticks changes; the rest of each row stays as it is.
    list_->table()->setColumnCells(kSubscriptionFirstKindColumn + k, std::move(ticks));
    showSelectAll();
}

TableCell MessageSubscriptionScreen::tickCell(int index, int k, const Json& row) const
{
    const QString kind = kinds().at(k);
    const QString name = subscriptionColumns().at(k) + u' ' + asText(member(row, "registrationNo"));
    const QPointer<MessageSubscriptionScreen> self(const_cast<MessageSubscriptionScreen*>(this));
    return TableCell::tick(subscribed(row, kind), name, [self, index, kind](bool on) {
        if (self)
            self->setKind(index, kind, on);
    });
}

void MessageSubscriptionScreen::showSelectAll()
{
    // Kept as counts, so a tick does not look at every row.
    const int count = rows_ ? int(rows_->size()) : 0;
    for (int k = 0; k < kinds().size(); ++k) {
        const QSignalBlocker quiet(selectAll_.at(k));
        selectAll_.at(k)->setChecked(k < ticked_.size() && ticked_[k] == count);
    }
}

void MessageSubscriptionScreen::takeRows()
{
    rows_ = list_->rows();
    loadedRows_ = rows_.value_or(JsonRows{});
    sent_.reset();
    shown_ = *asked_;
    changed_.clear();
    changedSet_.clear();
    const bool any = rows_ && !rows_->empty();
    selectAllLine_->setVisible(any);
    save_->setVisible(any);
    countTicks();
    showSelectAll();
    saving_->startAgain();
}

void MessageSubscriptionScreen::search()
{
    if (!api_)
        return;
    if (!criteria_.campusId) {
        showSnack(this, QStringLiteral("Please select a campus."), true);
        return;
    }
    // "All Sections" is a negative id; the server reads 0 as every section.
    const Shown asked{*criteria_.campusId, criteria_.classId.value_or(0), std::max<qint64>(0, criteria_.sectionId.value_or(0))};
    // Other rows replace the ticks changed on these: asked first; kept, the rows stay.
    changeAfterAsking(this, [this, asked] {
        *asked_ = asked;
        runDetached(list_->startOver());
    });
}

Json MessageSubscriptionScreen::body() const
{
    Json items = Json::array();
    for (int index : changed_)
        if (rows_ && std::size_t(index) < rows_->size())
            items.push_back(subscriptionItem(rows_->at(std::size_t(index))));
    return Json{{"items", items}};
}

Json MessageSubscriptionScreen::mergedWith(const Json& body, const JsonRows& fresh) const
{
    Json items = Json::array();
    for (Json item : member(body, "items")) {
        const qint64 student = asInt(member(item, "studentId"));
        const auto freshRow = std::find_if(fresh.begin(), fresh.end(),
                                           [student](const Json& row) { return asInt(member(row, "studentId")) == student; });
        const auto loadedRow = std::find_if(loadedRows_.begin(), loadedRows_.end(), [student](const Json& row) {
            return asInt(member(row, "studentId")) == student;
        });
        if (freshRow != fresh.end() && loadedRow != loadedRows_.end())
            for (const QString& kind : kinds()) {
                const std::string key = kind.toStdString();
                if (member(item, key) == Json(subscribed(*loadedRow, kind)))
                    item[key] = subscribed(*freshRow, kind);
            }
        items.push_back(std::move(item));
    }
    return Json{{"items", items}};
}

void MessageSubscriptionScreen::savedAway(const Json& asked, const Json& sent)
{
    // A row changed again while the save ran still differs from what was asked: it stays
    // changed, so the next save sends it. The others show what the school now holds.
    const Json& askedItems = member(asked, "items");
    const Json& sentItems = member(sent, "items");
    const QList<int> changed = changed_;
    for (int index : changed) {
        if (!rows_ || std::size_t(index) >= rows_->size())
            continue;
        Json& row = (*rows_)[std::size_t(index)];
        const Json now = subscriptionItem(row);
        for (std::size_t i = 0; i < askedItems.size(); ++i) {
            if (askedItems[i] != now)
                continue;
            const Json& went = i < sentItems.size() ? sentItems[i] : askedItems[i];
            for (int k = 0; k < kinds().size(); ++k) {
                const std::string key = kinds().at(k).toStdString();
                row[key] = member(went, key);
                if (std::size_t(index) < loadedRows_.size())
                    loadedRows_[std::size_t(index)][key] = member(went, key);
                list_->table()->setCell(index, kSubscriptionFirstKindColumn + k, tickCell(index, k, row));
            }
            changed_.removeAll(index);
            changedSet_.remove(index);
            break;
        }
    }
    countTicks();
    showSelectAll();
}

}  // namespace zorvane
