#pragma once
// The root page of the messages area: find students by mobile number, registration number or
// class, collect them into a send list (newest on top) and have the server message their
// families.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/messages/message_pieces.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QCheckBox;
class QRadioButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class GridTable;
class RecordEditor;
class SearchButton;
class SpinnerButton;

class SendByStudentScreen : public QWidget {
    Q_OBJECT
public:
    explicit SendByStudentScreen(QWidget* parent = nullptr);

    // "mobile", "regno" or "class".
    const QString& mode() const { return mode_; }
    const JsonRows& sendList() const { return sendList_; }

    QRadioButton* modeButton(const QString& mode) const;
    CriteriaPicker* picker() const { return picker_; }
    AppTextField* mobileField() const { return mobile_; }
    AppTextField* regNoField() const { return regNo_; }
    AppTextField* messageField() const { return message_; }
    QCheckBox* rtlBox() const { return rtl_; }
    SearchButton* searchButton() const { return search_; }
    SpinnerButton* sendButton() const { return send_; }
    // The students found, each with its Add.
    RecordList* foundList() const { return found_; }
    GridTable* foundTable() const;
    GridTable* sendTable() const { return sendTable_; }

protected:
    void start();

private:
    // The cards top to bottom: how to search, with Search; the students found; the students
    // to message with the message and Send.
    QWidget* searchCard();
    RecordList* makeFoundList();
    QWidget* sendCard();
    // The message's send to the students listed.
    MessageSendOptions sendOptions();
    // What Search asks for: by class, registration number or mobile number.
    struct Asked {
        qint64 campusId = 0;
        qint64 classId = 0;
        QString mobile;
        QString regNo;
    };

    void setMode(const QString& mode);
    void add(const Json& row);
    void removeAt(int index);
    void showSendList();
    void search();

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
    QString mode_ = QStringLiteral("class");
    Criteria criteria_;
    std::shared_ptr<Asked> asked_ = std::make_shared<Asked>();
    JsonRows sendList_;

    QRadioButton* byMobile_;
    QRadioButton* byRegNo_;
    QRadioButton* byClass_;
    AppTextField* mobile_;
    AppTextField* regNo_;
    QWidget* pickerBox_;
    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* search_;
    RecordList* found_;
    GridTable* sendTable_;
    AppTextField* message_;
    QCheckBox* rtl_;
    SpinnerButton* send_;
    RecordEditor* sending_;
};

}  // namespace zorvane
