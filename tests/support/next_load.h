#pragma once
// Waits for the result of the action just taken, never for a state that was already true before
// it: taken just before the action, each tells once a load that ended after it is on screen.
//
//   NextLoad next(screen->editor());
//   QTest::mouseClick(reloadButton, Qt::LeftButton);
//   QTRY_VERIFY(next.ended());

#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zorvane::testing {

// A load of a record editor that ends after now (shown, or failed).
class NextLoad {
public:
    explicit NextLoad(RecordEditor* editor) : editor_(editor), before_(editor ? editor->loadsEnded() : 0) {}
    // The editor of a page that does not name its own.
    explicit NextLoad(QWidget* page) : NextLoad(page ? page->findChild<RecordEditor*>() : nullptr) {}
    bool ended() const { return editor_ && editor_->loadsEnded() > before_; }
    // Waits for that many more from now on.
    void again() { before_ = editor_ ? editor_->loadsEnded() : 0; }

private:
    QPointer<RecordEditor> editor_;
    int before_;
};

// Rows of a record list put on screen by an answer that comes after now.
class NextRows {
public:
    explicit NextRows(RecordList* list)
    {
        if (list)
            QObject::connect(list, &RecordList::rowsShown, &guard_, [this] { ++shown_; });
    }
    NextRows(const NextRows&) = delete;
    NextRows& operator=(const NextRows&) = delete;
    bool shown() const { return shown_ > 0; }
    int count() const { return shown_; }

private:
    QObject guard_;
    int shown_ = 0;
};

}  // namespace zorvane::testing
