#pragma once
// The salary packages: the register at "/hr/packages" (search, edit, delete) and the form at
// "/hr/packages/new" and "/hr/packages/<id>/edit", which gives every pay head an amount and
// shows the package's total as it is typed.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/models/money.h"
#include "core/support/async.h"
#include "features/admin/payroll/payroll_parts.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/table_cells.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zorvane {

class AppTextField;
class GridTable;
class RecordEditor;
class TextController;

class SalaryPackageRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalaryPackageRegisterScreen(QWidget* parent = nullptr);

    // The rows on screen; none before the first answer.
    std::optional<JsonRows> rows() const;
    const QString& activeFilter() const { return active_; }
    RecordList* list() const { return list_->grid(); }

    // Where "Edit" leads for a package.
    static QString editLocation(qint64 id);

protected:
    void start();

private:
    // Deletes the package after asking, naming it.
    QCoro::Task<void> remove(qint64 id, QString name);
    std::vector<TableCell> rowOf(const Json& row);

    PageApi api_;
    TextController* name_;
    QString active_ = QStringLiteral("All");
    // What the list asks for: the filter and the trimmed name of the last Search.
    struct Asked {
        QString active = QStringLiteral("All");
        QString name;
    };
    std::shared_ptr<Asked> asked_ = std::make_shared<Asked>();
    std::shared_ptr<RecordListHandle> list_ = std::make_shared<RecordListHandle>();
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

// The amounts typed against the pay-head lines of a package (the lines as the form or a read
// holds them).
struct PackageLines {
    std::span<const Json> lines;
    QStringList amounts;  // one per line

    // Σ amount × sign over the amounts as body() sends them, in whole cents, a negative amount
    // too (an unreadable one counts as 0); none when the sum passes what money can be.
    std::optional<Money> total() const;
    // "Enter a number" under "payHeads[<index>].amount" for each amount that is not empty and
    // does not read as a number once its "," are removed.
    FieldErrors refusal() const;
    // Every line, in order: {"payHeadId", "amount" as the typed Money (0 when blank)}.
    Json body() const;
};

// A pay head's "type" as the sign it stands for: 1 (addition) or -1 (deduction); none for
// anything else, which the package's load refuses as an unexpected answer.
std::optional<int> payHeadSign(const Json& type);

// The amount field's text for a line's amount: "0" for 0, else without separators.
QString packageAmountText(const Json& amount);

class SalaryPackageFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalaryPackageFormScreen(std::optional<qint64> id = std::nullopt, QWidget* parent = nullptr);

    std::optional<qint64> id() const { return id_; }
    const std::optional<JsonRows>& lines() const { return lines_; }
    bool isActive() const { return active_; }
    bool isSaving() const;
    std::optional<Money> total() const;
    RecordEditor* editor() const { return editor_; }

protected:
    void start();

private:
    // The package's name, Active and narration with Save; the pay heads' lines with their total.
    QWidget* packageCard(bool editing);
    void payHeadLines();
    // The package's read and save, with the question's names for its keys and pay heads.
    RecordEditorOptions editorOptions();
    // The pay heads as a question names them: by the names the form lists, with their amounts.
    ListEntries payHeadEntries();
    // Saved: an edit goes back to the list, a new package leaves the form ready for the next.
    void afterSave();
    PackageLines typedLines() const;
    Json body() const;
    void showErrors();
    void rebuildTable();
    void showTotal();
    // The amount of line i, drawn in its cell; shown again after it changed.
    TableCell amountCell(int i);
    void showAmount(int i);

    std::optional<qint64> id_;
    PageApi api_;
    TextController* name_;
    TextController* narration_;
    bool active_ = true;
    FieldErrors errors_;
    std::optional<JsonRows> lines_;
    // The amount of every line as typed.
    QStringList amounts_;

    AppTextField* nameField_;
    QCheckBox* activeBox_;
    QPushButton* save_;
    QWidget* content_;
    QLabel* linesError_;
    GridTable* table_;
    AppTextField* totalField_;
    // The amount fields of the last table build, by line.
    QList<QPointer<AppTextField>> amountFields_;
    RecordEditor* editor_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
