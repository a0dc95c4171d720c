#pragma once
// Which kinds of event message (attendance, result, received fee, issued fee) each student's
// family receives: the students of a class are listed, their boxes ticked one by one or for
// all at once, and only the students whose boxes changed are saved.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class GridTable;
class RecordEditor;
class SearchButton;
struct TableCell;

class MessageSubscriptionScreen : public QWidget {
    Q_OBJECT
public:
    explicit MessageSubscriptionScreen(QWidget* parent = nullptr);

    // The kind keys in the order they are shown and sent.
    static const QStringList& kinds();

    const std::optional<JsonRows>& rows() const { return rows_; }
    // Row indexes in the order of their first change since the last load or save.
    const QList<int>& changedRows() const { return changed_; }

    CriteriaPicker* picker() const { return picker_; }
    SearchButton* searchButton() const { return search_; }
    QPushButton* saveButton() const { return save_; }
    QWidget* selectAllLine() const { return selectAllLine_; }
    // The "Select All:" box of a kind.
    QCheckBox* selectAllBox(const QString& kind) const;
    // The table column of a kind's ticks.
    static int kindColumn(const QString& kind);
    // The students of the class searched, each kind a tick.
    RecordList* list() const { return list_; }
    GridTable* table() const;

protected:
    void start();

private:
    // The criteria with Search; "Select All" for each kind; the students with their ticks.
    QWidget* criteriaCard();
    QWidget* selectAllRow();
    RecordList* subscriptionList();
    // The save of every row's ticks, merged with the rows as the school holds them now.
    RecordEditorOptions editorOptions();
    void markChanged(int index);
    void countTicks();
    void setKind(int index, const QString& kind, bool on);
    void setAll(const QString& kind, bool on);
    void showSelectAll();
    // New rows from the list: they hold no change yet.
    void takeRows();
    TableCell tickCell(int index, int kind, const Json& row) const;
    void search();
    // What Save sends: the rows changed since the last load or save.
    Json body() const;
    // The body with each kind this user left alone as `fresh` holds it now, student by student.
    Json mergedWith(const Json& body, const JsonRows& fresh) const;
    // Takes the rows a save asked for off the changed ones, unless changed again since; they
    // show what was sent (`sent`, the merge of `asked`).
    void savedAway(const Json& asked, const Json& sent);

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
    Criteria criteria_;
    // The campus, class and section of the rows shown.
    struct Shown {
        qint64 campusId = 0;
        qint64 classId = 0;
        qint64 sectionId = 0;
    };
    // What the list is asked for; what the rows on screen were read for.
    std::shared_ptr<Shown> asked_ = std::make_shared<Shown>();
    std::optional<Shown> shown_;
    // The rows on screen with the user's ticks; as they were read (or last saved).
    std::optional<JsonRows> rows_;
    JsonRows loadedRows_;
    // What the latest save sent, merged.
    std::optional<Json> sent_;
    QList<int> changed_;
    QSet<int> changedSet_;  // the same rows, to look up
    QList<int> ticked_;     // per kind, how many rows have it on

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* search_;
    QPushButton* save_;
    QWidget* selectAllLine_;
    QList<QCheckBox*> selectAll_;
    RecordList* list_;
    RecordEditor* saving_;
};

}  // namespace zorvane
