#pragma once
// The page at "/classes": the school's classes with their sections and head counts, where
// staff create classes, sections and subjects, rename a class, add a section to a class or
// remove it, and open the subjects a class is taught at a campus.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "features/admin/students/student_actions.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace zorvane {

class AsyncView;
class PageHeader;

// The loaded list: the header with the "New" menu, then one card per class, or the empty
// state "No classes yet." under the header, so a school can create its first class.
class ClassesView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(NameDialog::Request)> name;
        std::function<void(const ClassInfo&)> addSection;
        std::function<void(const ClassInfo&, const SectionInfo&)> removeSection;
        std::function<void(const ClassInfo&)> subjects;
    };

    ClassesView(ClassesData data, Actions actions, QWidget* parent = nullptr);

    const ClassesData& data() const { return data_; }
    PageHeader* header() const { return header_; }
    QToolButton* newButton() const { return new_; }
    // The card of each class in answer order, named "class-<id>".
    QList<QWidget*> cards() const { return cards_; }
    QWidget* emptyState() const { return empty_; }  // nullptr when there are classes

private:
    QWidget* cardOf(const ClassInfo& item);

    ClassesData data_;
    Actions actions_;
    PageHeader* header_;
    QToolButton* new_;
    QList<QWidget*> cards_;
    QWidget* empty_ = nullptr;
};

class ClassesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ClassesScreen(QWidget* parent = nullptr);

    AsyncView* loadingView() const { return view_; }
    // The list shown now; nullptr while loading, after a failure or before the first show.
    ClassesView* classesView() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    QCoro::Task<void> name(NameDialog::Request request);
    QCoro::Task<void> addSection(ClassInfo item, ClassesData data);
    QCoro::Task<void> removeSection(ClassInfo item, SectionInfo section);
    void subjects(const ClassInfo& item);
    QCoro::Task<void> run(std::function<QCoro::Task<void>(AdminApi)> request, QString done);

    std::optional<AdminApi> api_;
    int reloads_ = 0;
    QVBoxLayout* layout_;
    AsyncView* view_ = nullptr;
};

}  // namespace zorvane
