#pragma once
// The pages that send a typed message to people not reached through a student: the staff of
// a campus, and the school's list of public contacts, which its page also searches, extends
// and prunes.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/messages/message_pieces.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zorvane {

class AppTextField;
class CampusDrop;
class GridTable;
class RecordEditor;
class SpinnerButton;

class SendStaffMessageScreen : public QWidget {
    Q_OBJECT
public:
    explicit SendStaffMessageScreen(QWidget* parent = nullptr);

    std::optional<qint64> campusId() const { return *asked_; }

    CampusDrop* campusDrop() const { return campus_; }
    // The staff list, with its tick boxes; none before the page is first shown.
    RecordList* list() const { return list_->grid(); }
    GridTable* table() const;
    AppTextField* messageField() const { return message_; }
    SpinnerButton* sendButton() const { return send_; }

protected:
    void start();

private:
    void showList();

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    // The campus chosen; the list reads it for each load.
    std::shared_ptr<std::optional<qint64>> asked_ = std::make_shared<std::optional<qint64>>();
    std::shared_ptr<RecordListHandle> list_ = std::make_shared<RecordListHandle>();

    CampusDrop* campus_;
    QWidget* listHolder_;
    AppTextField* message_;
    SpinnerButton* send_;
    RecordEditor* sending_;
};

class SendPublicMessageScreen : public QWidget {
    Q_OBJECT
public:
    explicit SendPublicMessageScreen(QWidget* parent = nullptr);

    // "name", "mobileNo", "address", "group" or "remark": the field of that key.
    AppTextField* field(const QString& key) const;
    // The contacts found, with their tick boxes; none before the page is first shown.
    RecordList* list() const { return list_->grid(); }
    GridTable* table() const;
    AppTextField* messageField() const { return message_; }
    SpinnerButton* searchButton() const { return search_; }
    SpinnerButton* addButton() const { return add_; }
    SpinnerButton* sendButton() const { return send_; }

protected:
    void start();

private:
    struct ContactField {
        const char* key;
        AppTextField* field;
    };

    // What Search asks the list for: the name, mobile number and group searched.
    struct Asked {
        QString name;
        QString mobileNo;
        QString group;
    };

    void showErrors(const FieldErrors& errors);
    // The search fields as they are now.
    Asked typed() const;
    void search();
    // The contact as typed, and the editor that adds it.
    Json contact() const;
    RecordEditor* adder();
    QCoro::Task<void> add();
    QCoro::Task<void> remove(qint64 id);

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    std::shared_ptr<Asked> asked_ = std::make_shared<Asked>();
    std::shared_ptr<RecordListHandle> list_ = std::make_shared<RecordListHandle>();

    QList<ContactField> fields_;
    QWidget* listHolder_;
    AppTextField* message_;
    SpinnerButton* search_;
    SpinnerButton* add_;
    SpinnerButton* send_;
    RecordEditor* sending_;
    RecordEditor* adding_;
};

}  // namespace zorvane
