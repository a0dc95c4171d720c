#pragma once
// The employee details at "/hr/employees/<id>": one staff record read-only, a profile card
// with the photo beside the "Profile" and "Other Information" tabs, leading to the form.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

#include "shared/admin_ui/picture_view.h"

#include <QTabWidget>
#include <QToolButton>

class QVBoxLayout;

namespace zorvane {

class LoadSign;
class RecordEditor;

class EmployeeDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeDetailsScreen(qint64 id, QWidget* parent = nullptr);

    qint64 employeeId() const { return id_; }
    // The record shown; nullptr before it is read.
    const Json* record() const { return record_.get(); }
    // Stands in the cards' place until the record has come; what failed, with "Try again".
    LoadSign* loadSign() const;
    QWidget* profileCard() const { return profile_; }
    PictureView* photoView() const { return photoView_; }
    QTabWidget* tabs() const { return tabs_; }
    // "Add New Employee" and "Edit"; none for an employee who has left.
    QToolButton* addButton() const { return add_; }
    QToolButton* editButton() const { return edit_; }

protected:
    void start();

private:
    // The cards of the record read, put in the page.
    void content();
    void profileTab(QVBoxLayout* column);
    void otherTab(QVBoxLayout* column);
    void go(const QString& location);

    qint64 id_;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
    // Kept whole and shared with the tables of its lists, which make a row's cells from it.
    std::shared_ptr<const Json> record_;
    QByteArray photo_;
    QWidget* holder_;
    RecordEditor* editor_;
    QPointer<QWidget> profile_;
    QPointer<PictureView> photoView_;
    QPointer<QTabWidget> tabs_;
    QPointer<QToolButton> add_;
    QPointer<QToolButton> edit_;
};

}  // namespace zorvane
