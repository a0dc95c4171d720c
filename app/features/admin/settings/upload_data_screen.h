#pragma once
// The page at "/settings/upload-data": imports students, employees and exam results from
// spreadsheets, which the server reads, and saves the server's sample sheets.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "core/support/async.h"
#include "shared/admin_ui/file_dialogs.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/small_inputs.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zorvane {

class RecordEditor;

class ChoiceFailure;

class UploadDataScreen : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Student, Employee, Result };

    explicit UploadDataScreen(QWidget* parent = nullptr);

    // Whether the card's upload can start: its file and criteria are chosen.
    bool isReady(Kind kind) const;
    bool isRunning(Kind kind) const;

protected:
    void start();

private:
    // What each card keeps of its last upload, and the controls that show it.
    struct Card {
        std::optional<PickedFile> file;
        // Sends the card's sheet: its busy flag, its hold after an answer that was lost.
        RecordEditor* editor = nullptr;
        std::optional<QString> result;
        std::optional<QString> failure;
        QPushButton* fileButton = nullptr;
        QPushButton* upload = nullptr;
        QLabel* resultLabel = nullptr;
        QLabel* failureLabel = nullptr;
    };

    Card& card(Kind kind) { return cards_[std::size_t(kind)]; }
    const Card& card(Kind kind) const { return cards_[std::size_t(kind)]; }

    QWidget* buildCard(Kind kind, const QString& sampleLabel, QWidget* fields);
    // The three cards, each with its choices, file, note and result.
    QWidget* studentCard();
    QWidget* employeeCard();
    QWidget* resultCard();
    QWidget* fileBox(Kind kind);
    QWidget* resultArea(Kind kind);
    QCoro::Task<void> load();
    QCoro::Task<void> loadMonths();
    QCoro::Task<void> pickFile(Kind kind);
    // What the card's upload sends with its sheet.
    Json criteria(Kind kind) const;
    // Sends the card's sheet with `sent` criteria; answers the server's message.
    QCoro::Task<QString> upload(Kind kind, Json sent);
    void makeEditor(Kind kind);
    QCoro::Task<void> sample(Kind kind);
    void showChoices();
    void showCard(Kind kind);

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    PickDropdown::Items campuses_;
    ClassLookups lookups_;
    PickDropdown::Items exams_;
    PickDropdown::Items months_;

    std::optional<qint64> studentCampusId_;
    std::optional<qint64> sessionId_;
    std::optional<qint64> classId_;
    std::optional<qint64> sectionId_;
    bool selectClass_ = true;
    bool selectSection_ = true;
    std::optional<qint64> employeeCampusId_;
    std::optional<qint64> resultCampusId_;
    std::optional<qint64> resultClassId_;
    std::optional<qint64> examId_;
    std::optional<qint64> examHeldId_;
    std::array<Card, 3> cards_;

    ChoiceFailure* listsFailure_;
    ChoiceFailure* monthsFailure_;
    PickDropdown* studentCampus_;
    PickDropdown* session_;
    QCheckBox* selectClassBox_;
    QWidget* classCell_;
    PickDropdown* class_;
    QWidget* selectSectionCell_;
    QCheckBox* selectSectionBox_;
    PickDropdown* section_;
    PickDropdown* employeeCampus_;
    PickDropdown* resultCampus_;
    PickDropdown* resultClass_;
    PickDropdown* exam_;
    PickDropdown* month_;
};

}  // namespace zorvane
