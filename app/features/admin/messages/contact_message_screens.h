#pragma once
// The pages that send a typed message to people not reached through a student: the staff of
// a campus, and the school's list of public contacts, which its page also searches, extends
// and prunes.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/messages/message_pieces.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

class LoadSign;

class AppTextField;
class CampusDrop;
class GridTable;
class RecordEditor;
class SpinnerButton;

class SendStaffMessageScreen : public QWidget {
    Q_OBJECT
public:
    explicit SendStaffMessageScreen(QWidget* parent = nullptr);

    std::optional<qint64> campusId() const { return campusId_; }
    const std::optional<JsonRows>& rows() const { return rows_; }
    const RowSelection& selection() const { return selection_; }

    CampusDrop* campusDrop() const { return campus_; }
    GridTable* table() const { return table_; }
    AppTextField* messageField() const { return message_; }
    SpinnerButton* sendButton() const { return send_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRows();
    // No busy flag and no success snack: a campus change may overlap a send.
    QCoro::Task<void> load();

    std::optional<AdminApi> api_;
    bool started_ = false;
    std::optional<qint64> campusId_;
    std::optional<JsonRows> rows_;
    RowSelection selection_;
    RequestSerial serial_;

    CampusDrop* campus_;
    GridTable* table_;
    AppTextField* message_;
    SpinnerButton* send_;
    RecordEditor* sending_;
};

class SendPublicMessageScreen : public QWidget {
    Q_OBJECT
public:
    explicit SendPublicMessageScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }
    const RowSelection& selection() const { return selection_; }

    // "name", "mobileNo", "address", "group" or "remark": the field of that key.
    AppTextField* field(const QString& key) const;
    GridTable* table() const { return table_; }
    AppTextField* messageField() const { return message_; }
    SpinnerButton* searchButton() const { return search_; }
    SpinnerButton* addButton() const { return add_; }
    SpinnerButton* sendButton() const { return send_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct ContactField {
        const char* key;
        AppTextField* field;
    };

    void setBusy(bool on);
    void showRows();
    void showErrors(const FieldErrors& errors);
    // No busy flag and no success snack, like the removal: neither waits for a send.
    QCoro::Task<void> search();
    QCoro::Task<void> add();
    QCoro::Task<void> remove(qint64 id);

    std::optional<AdminApi> api_;
    bool started_ = false;
    bool busy_ = false;
    std::optional<JsonRows> rows_;
    RowSelection selection_;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;

    QList<ContactField> fields_;
    LoadSign* listSign_;
    GridTable* table_;
    AppTextField* message_;
    SpinnerButton* search_;
    SpinnerButton* add_;
    SpinnerButton* send_;
    RecordEditor* sending_;
};

}  // namespace zorvane
