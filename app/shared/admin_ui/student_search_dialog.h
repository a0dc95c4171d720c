#pragma once
// The dialog in which a record form finds a student.

#include "core/models/json.h"
#include "core/support/async.h"

#include <QDialog>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zorvane {

class AppTextField;

// Finds students by a text: the rows of "lookups/student-pick" (CampusServicesApi::studentPick).
using StudentSearch = std::function<QCoro::Task<JsonRows>(QString)>;

// Finds a student by name, father name or registration number. Opens with open(); when it
// closes, chosen() holds the picked row (all its keys), or none when it was cancelled.
// Searches start from 2 letters once the user pauses typing, and at any length on Enter at
// once; only the answer to the latest search is shown. The matches are plain list items
// (title: "registrationNo - name", subtitle under kSubtitleRole: the father's name) drawn by
// a delegate, so thousands of them show as fast as a bare list.
class StudentSearchDialog : public QDialog {
    Q_OBJECT
public:
    // The role of an item that holds its second line.
    static constexpr int kSubtitleRole = Qt::UserRole + 1;
    // The pause in typing after which a search starts.
    static constexpr int kTypingPauseMs = 250;

    explicit StudentSearchDialog(StudentSearch search, QWidget* parent = nullptr);

    const std::optional<Json>& chosen() const { return chosen_; }
    AppTextField* searchField() const { return field_; }
    QListWidget* resultList() const { return list_; }
    QLabel* errorLabel() const { return error_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    const JsonRows& rows() const { return rows_; }
    bool isBusy() const { return busy_; }

    // Closes the dialog with the row at index.
    void choose(int index);

private:
    QCoro::Task<void> go(QString text);
    void showRows();
    void setBusy(bool busy);

    StudentSearch search_;
    AppTextField* field_;
    QProgressBar* progress_;
    QLabel* error_;
    QListWidget* list_;
    QPushButton* cancel_;
    JsonRows rows_;
    std::optional<Json> chosen_;
    RequestSerial serial_;
    bool busy_ = false;
    QTimer* pause_;  // "typingPause"
};

}  // namespace zorvane
