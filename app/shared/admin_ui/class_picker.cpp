/*
 * Loads the class-sections and offers them in a drop-down. start() runs load() as a detached
 * coroutine, which stores either the lookups or an error and then calls refresh(), the one place
 * where that state is brought to the field. A pick goes out through the callback and leaves value_
 * as it was; the owner answers with setValue(), which refreshes again.
 */
#include "shared/admin_ui/class_picker.h"

#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/support/async.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"

#include <QHBoxLayout>

namespace zorvane {

const QString ClassSectionPicker::kLoadingHint = QStringLiteral("Loading...");
const QString ClassSectionPicker::kChooseHint = QStringLiteral("Choose");

ClassSectionPicker::ClassSectionPicker(AdminApi api, std::optional<ClassSectionOption> value, OnChanged onChanged,
                                       QString label, double width, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), value_(std::move(value)), onChanged_(std::move(onChanged)),
      dropdown_(new AppDropdown(label))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new FieldBox(width, dropdown_));
    setFocusProxy(dropdown_);
    connect(dropdown_, &AppDropdown::changed, this, [this](const QVariant& id) { picked(id.toLongLong()); });
    refresh();
}

void ClassSectionPicker::start()
{
    runDetached(load());
}

QCoro::Task<void> ClassSectionPicker::load()
{
    // The picker may be destroyed while the request runs, so no member is touched after the wait
    // until this pointer has been checked.
    QPointer<ClassSectionPicker> alive(this);
    AdminApi api = api_;  // the request keeps its own facade, whatever becomes of the picker
    StudentsApi students = api.students();
    std::optional<ClassLookups> loaded;
    QString failure;
    try {
        loaded = co_await students.classLookups();
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!alive)
        co_return;
    if (loaded)
        lookups_ = std::move(loaded);
    else
        error_ = failure;
    refresh();
}

void ClassSectionPicker::setValue(std::optional<ClassSectionOption> value)
{
    value_ = std::move(value);
    refresh();
}

void ClassSectionPicker::refresh()
{
    dropdown_->comboBox()->setHint(lookups_ || error_ ? kChooseHint : kLoadingHint);
    dropdown_->setErrorText(error_);
    // Stays disabled while loading, after a failed load, and when there are no class-sections.
    dropdown_->setEnabled(lookups_ && !lookups_->classSections.isEmpty());

    const std::pair<std::optional<qint64>, bool> on{value_ ? std::optional<qint64>(value_->id) : std::nullopt,
                                                    lookups_.has_value()};
    // The items and value are set again only when the owner's id or the arrival of the lookups
    // changes. Passing the same id again leaves the field as it stands.
    if (shownOn_ == on)
        return;
    shownOn_ = on;
    AppDropdown::Items items;
    if (lookups_) {
        for (const ClassSectionOption& option : lookups_->classSections)
            items.append({QVariant::fromValue<qint64>(option.id), option.className + QStringLiteral(" - ") + option.sectionName});
    }
    dropdown_->setItems(items);
    dropdown_->setValue(value_ ? std::optional<QVariant>(QVariant::fromValue<qint64>(value_->id)) : std::nullopt);
}

void ClassSectionPicker::picked(qint64 id)
{
    // The drop-down reports only an id; the whole class-section is found in the lookups, and an id
    // not among them is ignored.
    if (!lookups_)
        return;
    for (const ClassSectionOption& option : lookups_->classSections) {
        if (option.id == id) {
            if (onChanged_)
                onChanged_(option);
            return;
        }
    }
}

}  // namespace zorvane
