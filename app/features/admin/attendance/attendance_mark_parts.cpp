#include "features/admin/attendance/attendance_mark_parts.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/small_inputs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

namespace zorvane {

namespace {

constexpr double kMarkTypeWidth = 220;

}  // namespace

QString attendanceClock(QTime time) { return time.toString(QStringLiteral("HH:mm")); }

void TickOrder::set(int position, bool on)
{
    if (on) {
        if (!ticks_.contains(position))
            ticks_.append(position);
    } else {
        ticks_.removeAll(position);
    }
}

void TickOrder::setAll(int count, bool on)
{
    ticks_.clear();
    if (on)
        for (int i = 0; i < count; ++i)
            ticks_.append(i);
}

AttendanceMarkList::AttendanceMarkList(QStringList headers, QString beforeSearchText, QWidget* parent)
    : QWidget(parent), beforeSearch_(std::move(beforeSearchText))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    table_ = new GridTable(std::move(headers), beforeSearch_, this);
    column->addWidget(table_);

    actions_ = new QWidget(this);
    auto* row = new QHBoxLayout(actions_);
    row->setContentsMargins(0, 0, 0, 0);
    typeDrop_ = new PickDropdown(QStringLiteral("Attendance"), kMarkTypeWidth, actions_);
    connect(typeDrop_, &PickDropdown::changed, this, [this](qint64 id) {
        type_ = id;
        typeDrop_->setValue(id);
    });
    row->addWidget(typeDrop_);
    save_ = filledSaveButton(QStringLiteral("Save"), actions_);
    connect(save_, &QPushButton::clicked, this, &AttendanceMarkList::saveRequested);
    row->addWidget(save_, 0, Qt::AlignBottom);
    row->addStretch(1);
    column->addWidget(actions_);
    actions_->hide();
}

void AttendanceMarkList::setTypes(const JsonRows& types)
{
    PickDropdown::Items items;
    for (const Json& type : types)
        items.append({asInt(member(type, "id")), asText(member(type, "name"))});
    typeDrop_->setItems(items);
    typeDrop_->setValue(type_);
}

void AttendanceMarkList::setLines(std::optional<std::vector<GridTable::Row>> lines)
{
    ticks_.clear();
    count_ = lines ? int(lines->size()) : 0;
    table_->setEmptyText(lines ? QStringLiteral("No record found.") : beforeSearch_);
    table_->setRows(lines ? std::move(*lines) : std::vector<GridTable::Row>{});
    actions_->setVisible(count_ > 0);
    refreshTicks();
}

void AttendanceMarkList::retextLines(std::vector<GridTable::Row> lines)
{
    if (int(lines.size()) != count_) {
        setLines(std::move(lines));
        return;
    }
    table_->setRows(std::move(lines));
    refreshTicks();
}

void AttendanceMarkList::clearTicks()
{
    ticks_.clear();
    refreshTicks();
}

void AttendanceMarkList::setSaving(bool saving) { save_->setEnabled(!saving); }

void AttendanceMarkList::refreshTicks()
{
    const QPointer<AttendanceMarkList> self(this);
    std::set<int> shown(ticks_.ticks().begin(), ticks_.ticks().end());
    table_->setSelection(
        shown,
        [self](int position, bool on) {
            if (!self)
                return;
            self->ticks_.set(position, on);
            self->refreshTicks();
        },
        [self](bool on) {
            if (!self)
                return;
            self->ticks_.setAll(self->count_, on);
            self->refreshTicks();
        });
}

}  // namespace zorvane
