// Outside text on controls: a tooltip never reads it as markup, a button, tick or radio button
// shows its "&" and takes no key from it, and a letter avatar takes one whole character.
#include "shared/admin_ui/outside_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

using namespace zorvane;

namespace {

// A document as a tooltip lays it out, counting what it would load.
class LoadCountingDocument : public QTextDocument {
public:
    int loads = 0;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        ++loads;
        return QTextDocument::loadResource(type, name);
    }
};

// Lays the tip out as a tooltip shows it and answers its text.
QString shownTip(const QString& tip, int* loads)
{
    LoadCountingDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    document.documentLayout()->documentSize();
    *loads = document.loads;
    return document.toPlainText();
}

}  // namespace

class OutsideTextTest : public QObject {
    Q_OBJECT

    static void addOutsideTexts()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initial");
        QTest::newRow("markup") << "<b>x</b>" << "<";
        QTest::newRow("image") << "Draw <img src=\"file:///etc/hostname\"> a map" << "D";
        QTest::newRow("ampersand") << "R&D" << "R";
        QTest::newRow("double ampersand") << "A&&B" << "A";
        QTest::newRow("emoji outside the basic plane") << QString::fromUtf8("\xF0\x9F\x98\x80 Ali")
                                                        << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("letter with a combining accent") << QString::fromUtf8("e\xCC\x81lan")
                                                         << QString::fromUtf8("E\xCC\x81");
        QTest::newRow("lower case") << "ali" << "A";
        QTest::newRow("empty") << "" << "?";
    }

private slots:

    void tooltipsShowTheTextAsTyped()
    {
        QFETCH(QString, text);
        int loads = -1;
        QCOMPARE(shownTip(plainToolTip(text), &loads), text);
        QCOMPARE(loads, 0);
    }
    void tooltipsShowTheTextAsTyped_data() { addOutsideTexts(); }

    // The case the helper is for: the raw text would load the file it names.
    void aRawImageTipWouldLoadItsFile()
    {
        int loads = 0;
        shownTip("Draw <img src=\"file:///etc/hostname\"> a map", &loads);
        QVERIFY(loads > 0);
    }

    void buttonsShowTheTextAndTakeNoKey()
    {
        QFETCH(QString, text);
        if (text.isEmpty())
            return;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        int presses = 0;
        QList<QAbstractButton*> buttons{new QPushButton(&window), new QCheckBox(&window), new QRadioButton(&window)};
        for (QAbstractButton* button : buttons) {
            setButtonText(button, text);
            column->addWidget(button);
            connect(button, &QAbstractButton::pressed, &window, [&presses] { ++presses; });
        }
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        column->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (QAbstractButton* button : buttons) {
            // What the control shows and reads is the text as typed.
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), text);
            QVERIFY(QKeySequence::mnemonic(button->text()).isEmpty());
        }
        other->setFocus();
        for (Qt::Key key : {Qt::Key_D, Qt::Key_B, Qt::Key_A, Qt::Key_X})
            QTest::keyClick(other, key, Qt::AltModifier);
        QCOMPARE(presses, 0);
    }
    void buttonsShowTheTextAndTakeNoKey_data() { addOutsideTexts(); }

    // A tooltip set or shown any other way would read a school's markup again: outside the
    // helper, the program's sources set none.
    void everyTooltipGoesThroughTheHelper()
    {
        const QDir app(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../app"));
        QVERIFY(app.exists());
        const QRegularExpression raw(QStringLiteral(R"((\bsetToolTip|QToolTip::showText|setTabToolTip|setItemToolTip)\s*\()"));
        QStringList found;
        QDirIterator files(app.path(), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QLatin1String("theme/outside_text.cpp")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (int i = 0; i < lines.size(); ++i)
                if (raw.match(lines[i]).hasMatch())
                    found << app.relativeFilePath(path) + u':' + QString::number(i + 1) + u' ' + lines[i].trimmed();
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void avatarsTakeOneWholeCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, initial);
        QCOMPARE(initialOf(text), initial);
    }
    void avatarsTakeOneWholeCharacter_data() { addOutsideTexts(); }
};

QTEST_MAIN(OutsideTextTest)
#include "tst_outside_text.moc"
