#pragma once
// The collection desk at "/fees/receive": students are looked up by registration number, each
// is added to a list with the amount received, and the whole list is saved in one request,
// after which a receipt can be copied.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/models/money.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zorvane {

class AppTextField;
class RecordEditor;
class CampusClassPicker;
class DateBox;
class FormGrid;
class GridTable;
class StudentCardBox;

class ReceiveFeeScreen : public QWidget {
    Q_OBJECT
public:
    // One student to be received, fixed once added.
    struct Row {
        qint64 key = 0;  // tells rows apart while a save or a removal question is open
        QString registrationNo;
        QString name;
        QString className;
        Money balance;
        Money lateFee;
        Money received;
    };

    // `registrationNo`: looked up as soon as the screen is first shown, unless blank.
    explicit ReceiveFeeScreen(std::optional<QString> registrationNo = std::nullopt, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return rows_; }
    const std::optional<Json>& card() const { return card_; }
    bool isLoaded() const { return loaded_; }
    bool isBusy() const;

protected:
    void start();

private:
    // The parts, top to bottom: the date, campus, registration number and amount with Add; the
    // student's two figures; the students listed with their totals and Save.
    QWidget* entryForm(const std::optional<QString>& registrationNo);
    QWidget* figureRow();
    QWidget* studentList();
    // The save of the students listed, and how a lost answer is told.
    RecordEditorOptions editorOptions();
    QCoro::Task<void> lookup();
    void add();
    QCoro::Task<void> remove(qint64 key);
    // A save went through: the rows sent leave the list, and their receipt opens.
    void booked();
    void clearCard();
    bool listed(const QString& registrationNo) const;
    void refresh();
    void refreshRows();

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    QDate receivedOn_;
    std::optional<qint64> campusId_;
    std::optional<Json> card_;
    // The number the card on screen was looked up with: rows are booked to it.
    QString cardRegNo_;
    Money balance_;
    Money lateFee_;
    bool loaded_ = false;
    bool sendMessage_ = false;
    std::optional<QString> regError_;
    std::optional<QString> amountError_;
    QList<Row> rows_;  // newest first
    // The rows of the save under way.
    QList<Row> sent_;
    qint64 nextKey_ = 1;
    RequestSerial lookups_;

    FormGrid* form_;
    DateBox* date_;
    QWidget* campusHolder_;
    CampusClassPicker* campus_ = nullptr;
    AppTextField* reg_;
    AppTextField* amount_;
    QPushButton* add_;
    StudentCardBox* cardBox_;
    QLabel* amountBox_;
    QLabel* lateFeeBox_;
    GridTable* table_;
    QLabel* totalStudents_;
    QLabel* totalAmount_;
    QCheckBox* sendBox_;
    QPushButton* save_;
    RecordEditor* editor_;
};

}  // namespace zorvane
