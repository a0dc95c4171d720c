#pragma once
// The page of one student at "/students/<id>": a summary (photo, name, status, place in the
// school, siblings), the actions that change the student, and the tabs with the full profile,
// the fees and exam results of a chosen session and the conduct history.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"
#include "theme/theme.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AdaptiveDataTable;
class AsyncView;
class LoadSign;
class PickDropdown;
class RecordEditor;

// A value as the detail view shows it: "-" when it is missing, blank or exactly "0", else
// its text unchanged.
QString detailText(const Json& value);
QString detailText(const QString& text);
// A fee amount: a number or numeric text rounded half away from zero, with "," thousands
// separators; anything else "0".
QString feeAmountText(const Json& value);

// A circle with the photo when there is one, else the first letter of the name in capitals
// ("?" for an empty name).
class StudentAvatar : public QWidget {
    Q_OBJECT
public:
    StudentAvatar(const QString& name, int radius, int letterSize, ColorRole fill, ColorRole letterColor,
                  QWidget* parent = nullptr);

    // Bytes that are no picture leave the letter.
    void setPhoto(const QByteArray& bytes);
    bool hasPhoto() const { return !photo_.isNull(); }
    const QString& letter() const { return letter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString letter_;
    int letterSize_;
    ColorRole fill_;
    ColorRole letterColor_;
    QImage photo_;
};

// The fees or exam results of one student in a chosen session. It asks for the class
// lookups as it is made, starts on the current session and shows only the latest request's
// records.
class StudentSessionTab : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Fees, Exam };

    StudentSessionTab(AdminApi api, qint64 studentId, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    std::optional<qint64> sessionId() const { return sessionId_; }
    // The busy line while the records are read, or what failed with "Try again".
    QWidget* spinner() const;
    LoadSign* sign() const { return sign_; }
    PickDropdown* sessionPicker() const { return picker_; }  // hidden until the lookups came
    // "No records for this session." when the session has none.
    QLabel* statusLabel() const { return status_; }
    AdaptiveDataTable* records() const { return table_; }
    bool isLoading() const;

private:
    void showRecords(const JsonRows& rows);

    AdminApi api_;
    qint64 studentId_;
    Kind kind_;
    std::optional<ClassLookups> lookups_;
    std::optional<qint64> sessionId_;

    PickDropdown* picker_;
    LoadSign* sign_;
    RecordEditor* editor_;
    QLabel* status_;
    QWidget* panel_;
    AdaptiveDataTable* table_;
};

// The loaded student: summary, actions and tabs. Its blocks (photo, siblings, tabs) load
// when it is made; a new identity of the screen makes a new one.
class StudentProfile : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> edit;
        std::function<void()> link;
        std::function<void()> viewFamily;
        std::function<void()> expel;
        std::function<void()> editExpel;
        std::function<void()> readmit;
        std::function<void()> remove;
        std::function<void(qint64)> openStudent;
    };

    static inline const QStringList kTabs{QStringLiteral("Profile"), QStringLiteral("Fees"), QStringLiteral("Exam"),
                                          QStringLiteral("Timeline")};

    StudentProfile(AdminApi api, StudentDetail student, Actions actions, QWidget* parent = nullptr);

    const StudentDetail& student() const { return student_; }
    // The summary panel (named "summary") and the column of actions and tabs.
    QWidget* summary() const { return summary_; }
    QWidget* mainColumn() const { return main_; }
    bool isSideBySide() const { return side_.value_or(false); }
    StudentAvatar* avatar() const { return avatar_; }
    // The action buttons shown, in order.
    QList<QPushButton*> actionButtons() const { return actionButtons_; }
    QPushButton* tabChip(int index) const { return chips_.value(index); }
    int tab() const { return tab_; }
    // An index above the last tab selects "Profile".
    void selectTab(int index);
    QWidget* tabContent() const { return content_; }

private:
    QWidget* buildSummary();
    QWidget* buildActions();
    QWidget* profileTab();
    // The profile tab's parent and guardian rows; the fee, transport and previous board
    // records, each shown only when the student has it.
    void addParentDetails(QVBoxLayout* column, QWidget* tab) const;
    void addHeldRecords(QVBoxLayout* column, QWidget* tab) const;
    QCoro::Task<void> loadPhoto();
    void relayout(int windowWidth);

    AdminApi api_;
    StudentDetail student_;
    Actions actions_;
    int tab_ = 0;
    std::optional<bool> side_;  // none until first laid out

    QBoxLayout* split_;
    QWidget* summary_;
    QWidget* main_;
    StudentAvatar* avatar_ = nullptr;
    QList<QPushButton*> actionButtons_;
    QList<QPushButton*> chips_;
    QVBoxLayout* contentHolder_;
    QWidget* content_ = nullptr;
};

class StudentDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit StudentDetailScreen(qint64 id, QWidget* parent = nullptr);

    qint64 studentId() const { return id_; }
    AsyncView* loadingView() const { return view_; }
    // The loaded student; nullptr while loading, after a failure or before the first show.
    StudentProfile* profile() const;
    // Loads the student again and shows the "Profile" tab.
    void reload();

protected:
    void start();

private:
    void edit();
    void viewFamily();
    QCoro::Task<void> link();
    QCoro::Task<void> expel(bool editing);
    QCoro::Task<void> readmit();
    QCoro::Task<void> remove();
    void openStudent(qint64 id);
    // The actions are off while the student's own action (its delete) runs.
    void showActing();

    qint64 id_;
    ActingRecords acting_;
    PageApi api_;
    int reloads_ = 0;
    QVBoxLayout* layout_;
    AsyncView* view_ = nullptr;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
