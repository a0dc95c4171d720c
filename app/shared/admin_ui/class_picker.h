#pragma once
// The drop-down of the school's class-sections ("Class 5 - Blue"): loads them itself, once,
// when first shown, and reports the whole class-section the user picks. The owner keeps the
// choice and passes it back in.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_start.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zorvane {

class AppDropdown;

class ClassSectionPicker : public QWidget, public FormSpanned {
    Q_OBJECT
public:
    using OnChanged = std::function<void(std::optional<ClassSectionOption>)>;

    static const QString kLoadingHint;  // "Loading..."
    static const QString kChooseHint;   // "Choose"

    ClassSectionPicker(AdminApi api, std::optional<ClassSectionOption> value, OnChanged onChanged, QString label,
                       double width, QWidget* parent = nullptr);

    // The owner's choice. A choice of another class-section (or none) shows at once, whatever
    // the user picked in the field before.
    void setValue(std::optional<ClassSectionOption> value);
    const std::optional<ClassSectionOption>& value() const { return value_; }

    // None until the class-sections have arrived.
    const std::optional<ClassLookups>& lookups() const { return lookups_; }
    // The message of a failed load.
    const std::optional<QString>& error() const { return error_; }
    AppDropdown* dropdown() const { return dropdown_; }

    FormSpan formSpan() const override { return FormSpan::Wide; }

protected:
    void start();

private:
    QCoro::Task<void> load();
    void refresh();
    void picked(qint64 id);

    AdminApi api_;
    std::optional<ClassSectionOption> value_;
    OnChanged onChanged_;
    AppDropdown* dropdown_;
    std::optional<ClassLookups> lookups_;
    std::optional<QString> error_;
    PageStart pageStart_{this, [this] { start(); }};
    // What the field was last started on: the id of the owner's choice and whether the
    // class-sections had arrived.
    std::optional<std::pair<std::optional<qint64>, bool>> shownOn_;
};

}  // namespace zorvane
