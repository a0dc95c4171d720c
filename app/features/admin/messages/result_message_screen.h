#pragma once
// The page that has the server send each chosen student's exam result to the family: the
// user views the result table the server builds for a class and an exam held (its columns
// are the server's, the first cell of a row the registration number), ticks students and
// sends, with an optional remark, positions and a saved copy. A send names the campus and
// exam held the shown rows were viewed for, not whatever the drop-downs show by then.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/messages/message_pieces.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QCheckBox;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class GridTable;
class RecordEditor;
class SearchButton;
class SpinnerButton;

class SendResultScreen : public QWidget {
    Q_OBJECT
public:
    explicit SendResultScreen(QWidget* parent = nullptr);

    // The results viewed, with their tick boxes; their columns come with them.
    RecordList* list() const { return list_; }

    CriteriaPicker* picker() const { return picker_; }
    QCheckBox* positionBox() const { return position_; }
    QCheckBox* saveBox() const { return save_; }
    AppTextField* remarkField() const { return remark_; }
    // The remark and the save box: shown only while there are rows.
    QWidget* sendExtras() const { return extras_; }
    SearchButton* viewButton() const { return view_; }
    SpinnerButton* sendButton() const { return send_; }
    GridTable* table() const;

protected:
    void start();

private:
    // Send Result through the kit's message sender, and the rows a View shows.
    void wireSending();
    // What the shown rows were viewed for; the send of their ticks uses it.
    struct Viewed {
        qint64 campusId = 0;
        qint64 classId = 0;
        qint64 sectionId = 0;
        qint64 examHeldId = 0;
        bool position = false;
    };

    // What Send sends: the ticked students, by the campus and exam held they were viewed for.
    Json body() const;
    void view();

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
    Criteria criteria_;
    // What the list is asked for; what the rows on screen were viewed for.
    std::shared_ptr<Viewed> asked_ = std::make_shared<Viewed>();
    std::optional<Viewed> viewed_;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    QCheckBox* position_;
    SearchButton* view_;
    SpinnerButton* send_;
    RecordList* list_;
    QWidget* extras_;
    AppTextField* remark_;
    QCheckBox* save_;
    RecordEditor* sending_;
};

}  // namespace zorvane
