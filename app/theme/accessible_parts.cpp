#include "theme/accessible_parts.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace zorvane::keys {

namespace {

// A drop-down named by its label (its accessible name), its choice as its value; without a
// label it is named by its choice, as Qt names it. The list it opens is its one child, and it
// opens and closes by its actions, as Qt's own interface does.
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
            return label.isEmpty() ? value() : label;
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

// Asked with the most derived class name first: the application's own drop-downs (the kit's
// field, the campus box) are answered here before Qt's interface for QComboBox is reached.
QAccessibleInterface* accessibleParts(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox") || !object || !object->isWidgetType())
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return new LabelledComboAccessible(combo);
    return nullptr;
}

}  // namespace

void installAccessibleParts()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleParts);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace zorvane::keys
