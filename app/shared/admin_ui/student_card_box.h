#pragma once
// The card of the student found by registration number, which the fee screens share with the
// payroll and message screens.

#include "core/models/json.h"
#include "shared/admin_ui/page_parts.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QLabel;

namespace zorvane {

// ---- StudentCardBox ----------------------------------------------------------------------------

// The student found on a fee screen: a person badge, the name, and the campus, class and
// section; placeholders while no student is found. An optional note (the month of a fee
// slip) stands in a strip under the rows.
class StudentCardBox : public Card {
    Q_OBJECT
public:
    static constexpr int kPadding = 14;
    static constexpr int kAvatarRadius = 28;
    static constexpr int kIconSize = 30;
    static constexpr int kNameSize = 17;
    // The row labels, in order.
    static const QStringList& rowLabels();

    // `student`: the student-card reply ("name", "campusName", "className", "sectionName"),
    // none while no student is found.
    explicit StudentCardBox(std::optional<Json> student = std::nullopt, std::optional<QString> note = std::nullopt,
                            QWidget* parent = nullptr);

    void setStudent(std::optional<Json> student);
    void setNote(std::optional<QString> note);
    const std::optional<Json>& student() const { return student_; }

    QLabel* nameLabel() const { return name_; }
    // The value shown in the row of the label (whole; drawn cut with an ellipsis when long).
    QString valueText(const QString& rowLabel) const;
    QLabel* valueLabel(const QString& rowLabel) const;
    // The note strip; hidden without a note.
    QLabel* noteLabel() const { return note_; }
    // The colour the person icon is drawn in.
    ColorRole iconRole() const;

private:
    void showStudent();

    std::optional<Json> student_;
    QWidget* avatar_;
    QLabel* name_;
    QList<std::pair<QString, QLabel*>> values_;
    QLabel* note_;
};

}  // namespace zorvane
