#include "theme/accessible_parts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTabBar>

namespace zorvane::keys {

namespace {

// A drop-down named by its label (its accessible name) and its choice ("Employee, Nazia
// Parveen"), with the choice as its value too; without a label it is named by its choice, as Qt
// names it. The choice goes into the name because the name is what the Linux bus carries for a
// drop-down: Qt's bridge leaves out a value that is not a number, and tells a change of choice
// as a change of the name. The list it opens is its one child, and it opens and closes by its
// actions, as Qt's own interface does.
class LabelledComboAccessible : public QAccessibleWidget {
public:
    explicit LabelledComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }

    int childCount() const override { return combo()->view() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && combo()->view() ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && combo()->view() && child->object() == combo()->view() ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString label = combo()->accessibleName();
            const QString choice = value();
            if (label.isEmpty() || choice.isEmpty() || choice == label)
                return label.isEmpty() ? choice : label;
            return label + QStringLiteral(", ") + choice;
        }
        case QAccessible::Value:
            return value();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view() && combo()->view()->isVisible();
        state.collapsed = !state.expanded;
        state.editable = combo()->isEditable();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == showMenuAction() || actionName == pressAction()) {
            if (combo()->view() && combo()->view()->isVisible())
                combo()->hidePopup();
            else
                combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    QString value() const
    {
        if (combo()->isEditable() && combo()->lineEdit())
            return combo()->lineEdit()->text();
        return combo()->currentText();
    }
};

// ---- The date picker's days ----------------------------------------------------------------
//
// Qt reads a day of the calendar by its number alone ("16"). The days are read here in full,
// with their month and year ("Monday 16 March 2026"). The cells are numbered as Qt numbers them
// in its focus events: a header row and a header column come first, shown or not.

// The day a cell of the grid stands for; invalid for the weekday row, the week numbers and
// anything else. The grid shows six weeks around the month shown: a high number in its first
// two weeks is of the month before, a low one in its last two of the month after.
QDate dayOfCell(const QCalendarWidget* calendar, const QModelIndex& index)
{
    const int firstRow = calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn = calendar->verticalHeaderFormat() == QCalendarWidget::ISOWeekNumbers ? 1 : 0;
    const int week = index.row() - firstRow;
    if (!index.isValid() || week < 0 || index.column() < firstColumn)
        return {};
    bool number = false;
    const int day = index.data(Qt::DisplayRole).toString().toInt(&number);
    if (!number || day < 1)
        return {};
    QDate month(calendar->yearShown(), calendar->monthShown(), 1);
    if (week < 2 && day > 14)
        month = month.addMonths(-1);
    else if (week >= 4 && day < 15)
        month = month.addMonths(1);
    return QDate(month.year(), month.month(), day);
}

QString spokenDay(QDate day)
{
    return QLocale().toString(day, QStringLiteral("dddd d MMMM yyyy"));
}

class CalendarGridAccessible;

class CalendarCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Row and column of the model; -1 for the header row or column before them.
    CalendarCellAccessible(QAbstractItemView* view, int row, int column) : view_(view), row_(row), column_(column) {}

    bool isValid() const override { return view_ && view_->model(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid() || row_ < 0 || column_ < 0)
            return {};
        const QDate day = dayOfCell(calendar(), index());
        return day.isValid() ? spokenDay(day) : index().data(Qt::DisplayRole).toString();
    }

    QRect rect() const override
    {
        if (!isValid() || row_ < 0 || column_ < 0)
            return {};
        const QRect shown = view_->visualRect(index());
        return QRect(view_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::Role role() const override
    {
        if (row_ < 0)
            return QAccessible::ColumnHeader;
        if (column_ < 0)
            return QAccessible::RowHeader;
        return QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid() || row_ < 0 || column_ < 0) {
            state.invisible = true;
            return state;
        }
        const QModelIndex at = index();
        state.focusable = true;
        state.selectable = true;
        state.focused = view_->hasFocus() && view_->currentIndex() == at;
        state.selected = isSelected();
        state.disabled = !(at.flags() & Qt::ItemIsEnabled);
        state.invisible = !view_->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && row_ >= 0 && column_ >= 0 && view_->selectionModel()
            && view_->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QModelIndex index() const { return view_->model()->index(row_, column_); }
    const QCalendarWidget* calendar() const { return static_cast<const QCalendarWidget*>(view_->parentWidget()); }

    QPointer<QAbstractItemView> view_;
    int row_;
    int column_;
};

class CalendarGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit CalendarGridAccessible(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::Table) {}

    ~CalendarGridAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(object()); }

    int childCount() const override { return (rowCount() + 1) * (columnCount() + 1); }

    QAccessibleInterface* child(int index) const override
    {
        const int width = columnCount() + 1;
        if (index < 0 || index >= childCount())
            return nullptr;
        return cell(index / width - 1, index % width - 1);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        for (auto it = cells_.cbegin(); it != cells_.cend(); ++it)
            if (it.value() == id)
                return it.key();
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return cell(row, column);
    }
    int selectedCellCount() const override { return int(selectedIndexes().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const QModelIndex& index : selectedIndexes())
            cells << cell(index.row(), index.column());
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return view()->model() ? view()->model()->columnCount() : 0; }
    int rowCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // The cells stand for places in the grid, not for days: a new month keeps them.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    QModelIndexList selectedIndexes() const
    {
        return view()->selectionModel() ? view()->selectionModel()->selectedIndexes() : QModelIndexList();
    }

    // Row and column of the model, -1 for the header row or column before them.
    QAccessibleInterface* cell(int row, int column) const
    {
        const int index = (row + 1) * (columnCount() + 1) + column + 1;
        if (const auto it = cells_.constFind(index); it != cells_.cend())
            return QAccessible::accessibleInterface(it.value());
        auto* made = new CalendarCellAccessible(view(), row, column);
        cells_.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    mutable QHash<int, QAccessible::Id> cells_;
};

// ---- The date typed into the picker ---------------------------------------------------------
//
// Digits typed on the days open a small box over them that shows the date as typed; Qt leaves
// it a bare frame. It is read as an edit named "Date typed" whose value is what it shows, and
// a change of what it shows is told.

QLabel* typedDateText(const QFrame* frame)
{
    return frame->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

class TypedDateAccessible : public QAccessibleWidget {
public:
    explicit TypedDateAccessible(QFrame* frame) : QAccessibleWidget(frame, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return QStringLiteral("Date typed");
        case QAccessible::Value: {
            const QLabel* shown = typedDateText(static_cast<QFrame*>(object()));
            return shown ? shown->text() : QString();
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }
    // What it shows is read as its value; the label inside is not read a second time.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Tells a change of the typed date: digits go to the days, and the box follows each key.
class TypedDateWatch : public QObject {
public:
    TypedDateWatch(QFrame* frame, QWidget* keys) : QObject(frame), frame_(frame)
    {
        keys->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            QMetaObject::invokeMethod(this, &TypedDateWatch::look, Qt::QueuedConnection);
        return false;
    }

private:
    void look()
    {
        const QLabel* shown = typedDateText(frame_);
        const QString text = shown && frame_->isVisible() ? shown->text() : QString();
        if (text == last_)
            return;
        last_ = text;
        if (text.isEmpty())
            return;
        QAccessibleValueChangeEvent event(frame_, text);
        QAccessible::updateAccessibility(&event);
    }

    QFrame* frame_;
    QString last_;
};

bool isTypedDateBox(QObject* object)
{
    auto* frame = qobject_cast<QFrame*>(object);
    return frame && frame->objectName().isEmpty() && qobject_cast<QCalendarWidget*>(frame->parent())
        && frame->metaObject() == &QFrame::staticMetaObject;
}

// ---- Chips standing for tabs -------------------------------------------------------------

constexpr char kTabProperty[] = "keyTab";
constexpr char kTabListProperty[] = "keyTabList";

class ChipTabAccessible : public QAccessibleWidget {
public:
    explicit ChipTabAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = button()->accessibleName();
            return name.isEmpty() ? button()->text().remove(QLatin1Char('&')) : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

// ---- The tabs of a tab bar ----------------------------------------------------------------

// A tab's text as it shows: "&&" is a shown "&", a lone "&" marks the key and is not read.
QString shownTabText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                shown += text[++i];
            continue;
        }
        shown += text[i];
    }
    return shown;
}

// A tab of a tab bar, read as selected while it is the one shown: Qt's own reading of a tab
// says only whether it has the focus, so the tab that becomes current is heard "not selected".
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state = parent()->state();
        state.focused = false;
        state.selectable = true;
        state.selected = index_ == bar_->currentIndex();
        state.focusable = bar_->focusPolicy() != Qt::NoFocus;
        state.focused = state.selected && bar_->hasFocus();
        state.disabled = !bar_->isTabEnabled(index_);
        state.invisible = !bar_->isTabVisible(index_) || !bar_->isVisible();
        return state;
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = bar_->tabRect(index_);
        return {bar_->mapToGlobal(tab.topLeft()), tab.size()};
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            const QString name = bar_->accessibleTabName(index_);
            return name.isEmpty() ? shownTabText(bar_->tabText(index_)) : name;
        }
        case QAccessible::Description: return bar_->tabToolTip(index_);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (isValid() && actionName == pressAction())
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

// The tab bar: a tab list of the tabs above, named by the tab shown, as Qt names it.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccessible() override
    {
        for (QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar* bar() const { return static_cast<QTabBar*>(object()); }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        if (const QAccessible::Id id = tabs_.value(index))
            return QAccessible::accessibleInterface(id);
        auto* tab = new TabAccessible(bar(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessible::Id id = child ? QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)) : 0;
        for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it)
            if (it.value() == id)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && bar()->accessibleName().isEmpty()) {
            const int current = bar()->currentIndex();
            return current >= 0 ? shownTabText(bar()->tabText(current)) : QString();
        }
        return QAccessibleWidget::text(t);
    }

private:
    mutable QHash<int, QAccessible::Id> tabs_;
};

// Asked with the most derived class name first: the application's own drop-downs (the kit's
// field, the campus box) are answered here before Qt's interface for QComboBox is reached.
QAccessibleInterface* accessibleParts(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // A plain drop-down given a label (the frame's campus box) is read as the kit's are; one
    // without is left to Qt.
    if (auto* combo = qobject_cast<QComboBox*>(object);
        combo && (className != QLatin1String("QComboBox") || !combo->accessibleName().isEmpty()))
        return new LabelledComboAccessible(combo);
    if (className == QLatin1String("QComboBox"))
        return nullptr;
    if (className == QLatin1String("QTabBar"))
        if (auto* bar = qobject_cast<QTabBar*>(object))
            return new TabBarAccessible(bar);
    if (object->property(kTabProperty).toBool())
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new ChipTabAccessible(button);
    if (object->property(kTabListProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    if (className == QLatin1String("QCalendarView") && qobject_cast<QCalendarWidget*>(object->parent()))
        if (auto* view = qobject_cast<QAbstractItemView*>(object))
            return new CalendarGridAccessible(view);
    // The picker holds its parts as they are, the typed date's box among them while it shows
    // (Qt's own reading of it knows its month bar and days only).
    if (className == QLatin1String("QCalendarWidget"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    if (className == QLatin1String("QFrame") && isTypedDateBox(object)) {
        auto* frame = static_cast<QFrame*>(object);
        auto* calendar = static_cast<QCalendarWidget*>(frame->parent());
        if (auto* days = calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview")))
            new TypedDateWatch(frame, days);
        return new TypedDateAccessible(frame);
    }
    return nullptr;
}

}  // namespace

namespace {
// Qt makes a widget's reading when it is first told of (making a button checkable does), and
// keeps it: one made before the widget was marked is dropped, to be made again as marked.
void readAgain(QWidget* widget, QAccessible::Role role)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face && face->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}
}  // namespace

void markTabs(QWidget* list, const QString& name, const QList<QAbstractButton*>& tabs)
{
    installAccessibleParts();
    list->setProperty(kTabListProperty, true);
    list->setAccessibleName(name);
    readAgain(list, QAccessible::PageTabList);
    for (QAbstractButton* tab : tabs) {
        tab->setProperty(kTabProperty, true);
        readAgain(tab, QAccessible::PageTab);
        // The tab chosen is told as its selection changes.
        QObject::connect(tab, &QAbstractButton::toggled, tab, [tab] {
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(tab, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
}

void tellShownTab(QTabBar* bar)
{
    QObject::connect(bar, &QTabBar::currentChanged, bar, [bar] {
        QAccessibleEvent event(bar, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    });
}

void setDescription(QWidget* widget, const QString& description)
{
    if (!widget || widget->accessibleDescription() == description)
        return;
    widget->setAccessibleDescription(description);
    QAccessibleEvent event(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void installAccessibleParts()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleParts);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace zorvane::keys
