#include "features/admin/students/classes_screen.h"

#include "core/endpoints/students_api.h"
#include "features/admin/students/campus_choices.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "theme/icons.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <coroutine>
#include <memory>
#include <utility>

namespace zorvane {

namespace {

constexpr int kClassNameSize = 18;
constexpr int kClassNameWeight = 800;
constexpr int kClassesHeaderGap = 12;
constexpr int kClassesChipGap = 8;
constexpr int kClassesIconSize = 20;

QLabel* classesLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The choice of a section for a class: one button per section; Escape dismisses it.
struct ClassesSectionChoice {
    std::optional<qint64> chosen;
    bool finished = false;
    std::coroutine_handle<> waiting;
};

struct ClassesSectionChoiceAwaiter {
    std::shared_ptr<ClassesSectionChoice> state;
    bool await_ready() const noexcept { return state->finished; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiting = handle; }
    std::optional<qint64> await_resume() const noexcept { return state->chosen; }
};

QCoro::Task<std::optional<qint64>> chooseClassSection(QWidget* context, QString title, IdTextMap offered)
{
    auto state = std::make_shared<ClassesSectionChoice>();
    auto* dialog = new QDialog(context->window());
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = kit::plainLabel(title, dialog);
    setTextStyle(heading, TextRole::TitleLarge);
    column->addWidget(heading);
    for (const auto& [id, name] : offered) {
        auto* option = new QPushButton(buttonText(name), dialog);
        setButtonKind(option, ButtonKind::Text);
        option->setAutoDefault(false);
        const qint64 sectionId = id;
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, state, sectionId] {
            state->chosen = sectionId;
            dialog->accept();
        });
        column->addWidget(option);
    }
    const auto finish = [state] {
        if (state->finished)
            return;
        state->finished = true;
        // Resume from the event loop, once the dialog has finished closing.
        QTimer::singleShot(0, [state] {
            if (auto waiting = std::exchange(state->waiting, nullptr))
                waiting.resume();
        });
    };
    QObject::connect(dialog, &QDialog::finished, dialog, finish);
    QObject::connect(dialog, &QObject::destroyed, finish);
    closeWithOpener(dialog, context);
    dialog->open();
    ClassesSectionChoiceAwaiter awaiter{state};  // a local: GCC 12 destroys a temporary awaiter twice
    co_return co_await awaiter;
}

}  // namespace

// ---- ClassesView -------------------------------------------------------------------------------------

ClassesView::ClassesView(ClassesData data, Actions actions, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), actions_(std::move(actions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    new_ = new QToolButton;
    new_->setIcon(materialIcon(QStringLiteral("add"), ColorRole::OnSurface, kClassesIconSize));
    new_->setIconSize(QSize(kClassesIconSize, kClassesIconSize));
    new_->setToolTip(QStringLiteral("New"));
    new_->setAccessibleName(QStringLiteral("New"));
    new_->setPopupMode(QToolButton::InstantPopup);
    setButtonKind(new_, ButtonKind::Icon);
    auto* menu = new QMenu(new_);
    const QList<std::pair<QString, QString>> entries{{QStringLiteral("New class"), kClassNamesPath},
                                                     {QStringLiteral("New section"), kSectionNamesPath},
                                                     {QStringLiteral("New subject"), kSubjectNamesPath}};
    for (const auto& [label, path] : entries) {
        const NameDialog::Request request{path, label, QString(), std::nullopt, path == kSubjectNamesPath, false};
        menu->addAction(label, this, [this, request] { actions_.name(request); });
    }
    new_->setMenu(menu);
    header_ = new PageHeader(QStringLiteral("Classes"), PageHeaderOptions{.primary = new_}, this);
    column->addWidget(header_);
    column->addSpacing(kClassesHeaderGap);

    if (data_.items.isEmpty()) {
        empty_ = new EmptyState(QStringLiteral("No classes yet."), AsyncView::kDefaultEmptyIcon, QString(), this);
        column->addWidget(empty_);
    }
    for (const ClassInfo& item : data_.items) {
        QWidget* card = cardOf(item);
        cards_ << card;
        column->addWidget(card);
        column->addSpacing(kClassesHeaderGap);
    }
    column->addStretch();
}

QWidget* ClassesView::cardOf(const ClassInfo& item)
{
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("class-%1").arg(item.id));
    const int padding = Dims::of(ScreenClass::Desktop).sectionPadding;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(padding, padding, padding, padding);

    auto* top = new QHBoxLayout;
    auto* name = classesLine(item.name, card);
    name->setWordWrap(true);
    kit::setText(name, TextRole::TitleLarge, ColorRole::OnSurface, kClassNameWeight, kClassNameSize);
    top->addWidget(name, 1);
    auto* count = classesLine(QString::number(item.students) + QStringLiteral(" students"), card);
    setTextColor(count, ColorRole::Muted);
    top->addWidget(count);
    QToolButton* rename = kit::pagerButton(QStringLiteral("edit_outlined"), QStringLiteral("Rename class"), card);
    QToolButton* subjects = kit::pagerButton(QStringLiteral("menu_book_outlined"), QStringLiteral("Subjects"), card);
    QToolButton* add = kit::pagerButton(QStringLiteral("add_circle_outline"), QStringLiteral("Add section"), card);
    rename->setObjectName(QStringLiteral("rename"));
    subjects->setObjectName(QStringLiteral("subjects"));
    add->setObjectName(QStringLiteral("addSection"));
    connect(rename, &QToolButton::clicked, this, [this, item] {
        actions_.name({kClassNamesPath, QStringLiteral("Rename class"), item.name, item.id, false, false});
    });
    connect(subjects, &QToolButton::clicked, this, [this, item] { actions_.subjects(item); });
    connect(add, &QToolButton::clicked, this, [this, item] { actions_.addSection(item); });
    top->addWidget(rename);
    top->addWidget(subjects);
    top->addWidget(add);
    column->addLayout(top);

    if (item.sections.isEmpty()) {
        auto* none = classesLine(QStringLiteral("No sections"), card);
        setTextColor(none, ColorRole::Muted);
        column->addWidget(none);
        return card;
    }
    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, kClassesChipGap, kClassesChipGap);
    for (const SectionInfo& section : item.sections) {
        auto* chip = new QFrame(chips);
        chip->setObjectName(QStringLiteral("section-%1").arg(section.id));
        setSurface(chip, Surface::Field);
        auto* row = new QHBoxLayout(chip);
        // As tall as its remove button: an input chip, not a box around it.
        row->setContentsMargins(Metrics::inputInset, 0, 0, 0);
        row->setSpacing(Metrics::chipInset);
        row->addWidget(classesLine(section.name + QStringLiteral(" (") + QString::number(section.students) +
                                       QStringLiteral(")"),
                                   chip));
        QToolButton* remove = kit::pagerButton(QStringLiteral("close"), QStringLiteral("Remove section"), chip);
        remove->setAccessibleName(QStringLiteral("Remove section ") + section.name);
        connect(remove, &QToolButton::clicked, this, [this, item, section] { actions_.removeSection(item, section); });
        row->addWidget(remove);
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return card;
}

// ---- ClassesScreen -----------------------------------------------------------------------------------

ClassesScreen::ClassesScreen(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
}

ClassesView* ClassesScreen::classesView() const
{
    return view_ ? qobject_cast<ClassesView*>(view_->content()) : nullptr;
}

void ClassesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (view_)
        return;
    // A copy, never a pointer into the shell: a dialog of this page may outlive a sign-out.
    AdminApi* shellApi = apiOf(this);
    if (!shellApi)
        return;  // not inside a shell (yet)
    api_ = *shellApi;

    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_ = new AsyncView([]() -> QCoro::Task<ClassesData> { co_return ClassesData{}; },
                          [](const ClassesData&) -> QWidget* { return nullptr; });
    const int inset = Dims::of(ScreenClass::Desktop).sectionPadding;
    view_->setContentsMargins(inset, inset, inset, inset);
    reload();
    scroller->setWidget(view_);
    layout_->addWidget(scroller);
    view_->show();
}

void ClassesScreen::reload()
{
    if (!view_ || !api_)
        return;
    const AdminApi api = *api_;
    const QPointer<ClassesScreen> self(this);
    ClassesView::Actions actions;
    actions.name = [self](NameDialog::Request request) {
        if (self)
            runDetached(self->name(std::move(request)));
    };
    actions.addSection = [self](const ClassInfo& item) {
        if (self && self->classesView())
            runDetached(self->addSection(item, self->classesView()->data()));
    };
    actions.removeSection = [self](const ClassInfo& item, const SectionInfo& section) {
        if (self)
            runDetached(self->removeSection(item, section));
    };
    actions.subjects = [self](const ClassInfo& item) {
        if (self)
            self->subjects(item);
    };
    // A new identity: the old list goes and everything loads again.
    view_->setLoader(
        QStringLiteral("classes-%1").arg(reloads_++),
        [api]() -> QCoro::Task<ClassesData> {
            AdminApi copy = api;
            StudentsApi students(copy);
            ClassesData data = co_await students.classes();
            co_return data;
        },
        [actions](const ClassesData& data) -> QWidget* { return new ClassesView(data, actions); });
}

QCoro::Task<void> ClassesScreen::name(NameDialog::Request request)
{
    if (!api_)
        co_return;
    Alive<ClassesScreen> self(this);
    const AdminApi api = *api_;
    const bool saved = co_await showNameDialog(this, api, std::move(request));
    if (!self || !saved)
        co_return;
    showSnack(this, QStringLiteral("Saved"));
    reload();
}

QCoro::Task<void> ClassesScreen::addSection(ClassInfo item, ClassesData data)
{
    IdTextMap offered;
    for (const auto& [id, name] : data.allSections) {
        bool taken = false;
        for (const SectionInfo& section : item.sections)
            taken = taken || section.sectionId == id;
        if (!taken)
            offered.set(id, name);
    }
    if (offered.isEmpty()) {
        showSnack(this, QStringLiteral("Every section is already in ") + item.name + QStringLiteral("."));
        co_return;
    }
    Alive<ClassesScreen> self(this);
    const QString title = QStringLiteral("Add section to ") + item.name;
    const std::optional<qint64> chosen = co_await chooseClassSection(this, title, offered);
    if (!self || !chosen)
        co_return;
    const qint64 classId = item.id;
    const qint64 sectionId = *chosen;
    // Locals, not temporaries, in the awaited call: GCC 12 destroys such temporaries twice.
    const std::function<QCoro::Task<void>(AdminApi)> request = [classId, sectionId](AdminApi api) -> QCoro::Task<void> {
        StudentsApi students(api);
        co_await students.addSection(classId, sectionId);
    };
    const QString done = QStringLiteral("Section added");
    co_await run(request, done);
}

QCoro::Task<void> ClassesScreen::removeSection(ClassInfo item, SectionInfo section)
{
    Alive<ClassesScreen> self(this);
    ConfirmRequest request{QStringLiteral("Remove section?"),
                           QStringLiteral("Remove section ") + section.name + QStringLiteral(" from ") + item.name +
                               QStringLiteral("?"),
                           QStringLiteral("Remove"), true};
    const bool confirmed = co_await confirmDialog(this, std::move(request));
    if (!self || !confirmed)
        co_return;
    const qint64 classSectionId = section.id;
    const std::function<QCoro::Task<void>(AdminApi)> removal = [classSectionId](AdminApi api) -> QCoro::Task<void> {
        StudentsApi students(api);
        co_await students.removeSection(classSectionId);
    };
    const QString done = QStringLiteral("Section removed");
    co_await run(removal, done);
}

void ClassesScreen::subjects(const ClassInfo& item)
{
    if (!api_)
        return;
    const std::optional<CampusChoices> campuses = campusChoicesOrSnack(this);
    if (!campuses)
        return;
    openClassSubjectsDialog(this, *api_, item.id, item.name, *campuses);
}

QCoro::Task<void> ClassesScreen::run(std::function<QCoro::Task<void>(AdminApi)> request, QString done)
{
    if (!api_)
        co_return;
    Alive<ClassesScreen> self(this);
    const AdminApi api = *api_;
    const ServerAction action = [request, api]() -> QCoro::Task<void> {
        const AdminApi copy = api;
        co_await request(copy);
    };
    const bool ok = co_await runAction(this, action, done);
    if (self && ok)
        self->reload();
}

}  // namespace zorvane
