#pragma once
// The page at "/classes": the school's classes with their sections and head counts, where
// staff create classes, sections and subjects, rename a class, add a section to a class or
// remove it, and open the subjects a class is taught at a campus.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "features/admin/students/student_actions.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QHash>
#include <QList>
#include <QListView>
#include <QSize>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace zorvane {

class AsyncView;
class PageHeader;
class ClassCardsView;

// The loaded list: the header with the "New" menu, then one card per class, or the empty
// state "No classes yet." under the header, so a school can create its first class.
class ClassesView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(ClassNameRequest)> name;
        std::function<void(const ClassInfo&)> addSection;
        std::function<void(const ClassInfo&, const SectionInfo&)> removeSection;
        std::function<void(const ClassInfo&)> subjects;
    };

    ClassesView(ClassesData data, Actions actions, QWidget* parent = nullptr);

    const ClassesData& data() const { return data_; }
    PageHeader* header() const { return header_; }
    QToolButton* newButton() const { return new_; }
    // The cards of the classes in answer order; nullptr when there are none.
    ClassCardsView* cardsView() const { return cards_; }
    QWidget* emptyState() const { return empty_; }  // nullptr when there are classes

private:
    ClassesData data_;
    Actions actions_;
    PageHeader* header_;
    QToolButton* new_;
    ClassCardsView* cards_ = nullptr;
    QWidget* empty_ = nullptr;
};

// The classes as painted cards, one per class in answer order: the name, the head count, the
// buttons "Rename class", "Subjects" and "Add section", then the sections as chips with a
// "Remove section" icon each (or "No sections"). Hundreds of classes cost a list's rows, not
// a tree of widgets per class: the page paints the cards in sight. The icons of the current
// card carry real buttons, so Tab and screen readers reach them; arrows move between cards.
class ClassCardsView : public QListView {
    Q_OBJECT
public:
    enum class Icon { Rename, Subjects, AddSection, RemoveSection };
    // `section`: the index among the class's sections for RemoveSection, else -1.
    using Press = std::function<void(int row, Icon icon, int section)>;

    ClassCardsView(const QList<ClassInfo>& items, Press press, QWidget* parent = nullptr);

    // What a card shows, in reading order: the name, "<n> students", then "<section> (<n>)"
    // per section or "No sections".
    QStringList texts(int row) const;
    // Where a card, its icons and its chips stand, in the viewport.
    QRect cardRect(int row) const;
    QRect iconRect(int row, Icon icon, int section = -1) const;
    QRect chipRect(int row, int section) const;
    // The buttons over the current card's icons ("rename", "subjects", "addSection", then
    // "section-<class-section id>" per chip), in Tab order.
    QList<QToolButton*> buttons() const;
    void setCurrentRow(int row);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class ClassCardDelegate;
    struct Layout;
    // What a card's texts measure, at any width: its name on the lines it has, its count and
    // each section's text.
    struct Measure {
        QSize name;
        int count = 0;
        std::vector<int> chips;
    };
    const Measure& measureOf(int row) const;
    const Layout& layoutOf(int row, int width) const;
    void placeButtons();
    void fitHeight();

    const QList<ClassInfo>& items_;
    Press press_;
    QList<QToolButton*> buttons_;
    mutable std::vector<std::shared_ptr<Layout>> layouts_;
    mutable std::vector<std::optional<Measure>> measures_;
    // The widths of the texts measured, by text: the body's, and the names' sizes.
    mutable QHash<QString, int> advances_;
    mutable QHash<QString, QSize> names_;
    mutable int layoutWidth_ = -1;
    int fitted_ = 0;
};

class ClassesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ClassesScreen(QWidget* parent = nullptr);

    AsyncView* loadingView() const { return view_; }
    // The list shown now; nullptr while loading, after a failure or before the first show.
    ClassesView* classesView() const;

protected:
    void start();

private:
    void reload();
    QCoro::Task<void> name(ClassNameRequest request);
    QCoro::Task<void> addSection(ClassInfo item, ClassesData data);
    QCoro::Task<void> removeSection(ClassInfo item, SectionInfo section);
    void subjects(const ClassInfo& item);
    // Reads the classes again, for an action that went through.
    std::function<QCoro::Task<void>()> reloader();

    PageApi api_;
    // The classes a section is being added to, and the class-sections being removed.
    ActingRecords adding_;
    ActingRecords removing_;
    int reloads_ = 0;
    QVBoxLayout* layout_;
    AsyncView* view_ = nullptr;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
