#pragma once
// The screen at "/notices": a notice (title and message) to every family or to one
// class-section, and the paged list of notices sent, each of which can be edited or deleted.

#include "core/endpoints/admin_api.h"
#include "core/endpoints/finance_api.h"
#include "core/http/errors.h"
#include "core/models/student_models.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class ClassSectionPicker;
class FieldErrorText;
class FlowLayout;
class PickDropdown;
class RecordList;
class RecordListHandle;
class TextController;
class RecordEditor;

// "dd MMM yyyy HH:mm" in English with the clock the server sent: a time with a zone shows
// its UTC clock, one without its own; "" without a time.
QString noticeDateText(const std::optional<QDateTime>& sentOn);

class NoticesScreen : public QWidget {
    Q_OBJECT
public:
    explicit NoticesScreen(QWidget* parent = nullptr);

    // The list of notices sent; none before the page is first shown inside a shell.
    RecordList* list() const;
    // "Rows per page" beside the list's pager; none before the list is there.
    QComboBox* pageSizeBox() const { return pageSizeBox_; }
    const FieldErrors& errors() const { return errors_; }
    bool isBusy() const;
    bool toClass() const { return classFlag_; }
    const std::optional<ClassSectionOption>& classSection() const { return classSection_; }

protected:
    void start();

private:
    // The title, message, audience and the note under them.
    QWidget* noticeForm();
    // The notice's send; the texts start again empty after it.
    RecordEditorOptions editorOptions();
    QCoro::Task<void> edit(NoticeItem item);
    QCoro::Task<void> remove(NoticeItem item);
    void setClassFlag(bool toClass);
    void refresh();
    void addPageSizes(RecordList* list);

    PageApi api_;
    TextController* title_;
    TextController* message_;
    bool classFlag_ = false;
    std::optional<ClassSectionOption> classSection_;
    FieldErrors errors_;

    AppTextField* titleField_;
    AppTextField* messageField_;
    PickDropdown* sendTo_;
    FlowLayout* audienceRow_;
    ClassSectionPicker* classPicker_ = nullptr;
    FieldErrorText* classError_;
    QPushButton* send_;
    RecordEditor* editor_;
    QVBoxLayout* listColumn_;
    std::shared_ptr<RecordListHandle> list_;
    QComboBox* pageSizeBox_ = nullptr;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
