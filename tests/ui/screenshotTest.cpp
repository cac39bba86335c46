// Renders a sample form with a combo box, a date edit and a message box and
// saves PNG pictures of them for a person to look at: into the folder named by
// ZV_SCREENSHOT_DIR, else "screenshots" in the working folder (the build
// folder under ctest). Each name carries the platform and the dots per inch.
// The test also checks that no caption is wider than the room it has.

#include "tests/ui/uiTestSupport.h"

#include "foundation/qzNoDbGlobals.h"
#include "foundation/ui/QzDialogs.h"
#include "foundation/ui/qzComboBox.h"
#include "foundation/ui/qzDateIln.h"
#include "foundation/ui/qzForm.h"
#include "foundation/ui/qzResStringHun.h"
#include "platform/gui/guiDialogs.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString ShotFolder()
{
    QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/screenshots");
    // mkpath runs on every call; if it cannot create the folder, the failure shows up later when
    // the picture is saved.
    QDir().mkpath(dir);
    return dir;
}

QString ShotName(const QString &what, const QWidget *w)
{
    // A device pixel ratio of 1 gives 96 dpi in the name, and 1.5 gives 144 dpi.
    const int dpi = qRound(96 * w->devicePixelRatioF());
    return ShotFolder() + QLatin1Char('/') + what + QLatin1Char('-') + QGuiApplication::platformName()
           + QLatin1Char('-') + QString::number(dpi) + QStringLiteral("dpi.png");
}

void Save(const QString &what, QWidget *w)
{
    // An ASSERT inside this helper returns only from Save, not from the test, so the remaining
    // pictures are still taken.
    const QPixmap shot = w->grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(ShotName(what, w))) << ShotName(what, w).toStdString();
}

// A label or button whose text needs more room than it has is clipped.
void ExpectUnclipped(QWidget *root)
{
    // Wrapped, empty and hidden labels are skipped; the room needed is that of the widest line,
    // because message box texts contain "\n".
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->wordWrap() || label->text().isEmpty() || !label->isVisible())
            continue;
        int needed = 0;
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            needed = std::max(needed, label->fontMetrics().horizontalAdvance(line));
        EXPECT_LE(needed, label->contentsRect().width()) << label->text().toStdString();
    }
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        // The '&' only marks a mnemonic and is not drawn, so it is removed before measuring; the
        // button must leave at least 8 pixels to spare beside its text.
        const int needed = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
        EXPECT_LE(needed + 8, b->width()) << b->text().toStdString();
    }
}

// A fixed-size form with a bold title, a group holding a bank combo box and a date edit, a line of
// Hungarian accented letters and three buttons; banks and date are public so that the test can
// open their popups.
class TSampleForm : public TqzForm
{
public:
    TSampleForm()
    {
        setWindowTitle(QString::fromUtf8("Árfolyamletöltő varázsló"));
        setFixedSize(528, 419); // the wizard's client area
        auto *title = new QLabel(QString::fromUtf8("Őrzött árfolyamok letöltése – ŰRLAP"), this);
        QFont big = title->font();
        big.setPointSize(12);
        big.setBold(true);
        title->setFont(big);
        title->setGeometry(16, 12, 496, 28);
        auto *group = new QGroupBox(QString::fromUtf8("Forrás és dátum"), this);
        group->setGeometry(16, 52, 496, 150);
        auto *bankLabel = new QLabel(QString::fromUtf8("Bank (forrás):"), group);
        bankLabel->setGeometry(12, 28, 140, 22);
        banks = new TqzComboBox(group);
        banks->setIdLength(0);
        banks->setGeometry(160, 28, 320, 24);
        // The code and the name are separated by spaces so that they line up as columns in the
        // open list.
        banks->qzItems().Add(QString::fromUtf8("MNB     Magyar Nemzeti Bank (középárfolyam)"));
        banks->qzItems().Add(QString::fromUtf8("OTP     Országos Takarékpénztár"));
        banks->qzItems().Add(QString::fromUtf8("ECB     Európai Központi Bank"));
        banks->qzItems().Add(QString::fromUtf8("SOPRON  Sopron Bank – győri fiók"));
        banks->setCurrentIndex(0);
        auto *dateLabel = new QLabel(QString::fromUtf8("Árfolyam dátuma:"), group);
        dateLabel->setGeometry(12, 66, 140, 22);
        date = new TqzDateEdit(group);
        date->setGeometry(160, 66, 140, 24);
        // The date is fixed so that every run produces the same picture.
        date->SetEditDate(EncodeDate(2026, 12, 14));
        auto *note = new QLabel(QString::fromUtf8("Ünnepnap esetén az előző munkanap árfolyamát tölti le."), group);
        note->setGeometry(12, 104, 470, 22);
        // The line holds every Hungarian accented letter in both cases, so the pictures show
        // whether the font draws ő and ű.
        auto *body = new QLabel(QString::fromUtf8("Ő ő Ű ű Á á É é Í í Ó ó Ö ö Ú ú Ü ü – tűzőgépműhely, "
                                                  "árvíztűrő tükörfúrógép"),
                                this);
        body->setGeometry(16, 216, 496, 22);
        auto *back = new TqzBitBtn(QString::fromUtf8("< Vissza"), this);
        back->setGeometry(196, 372, 96, 28);
        auto *ok = new TqzBitBtn(QString::fromUtf8("Tovább >"), this);
        ok->setGeometry(304, 372, 96, 28);
        auto *cancel = new TqzBitBtn(QString::fromUtf8("Mégsem"), this);
        cancel->setGeometry(412, 372, 96, 28);
    }
    TqzComboBox *banks;
    TqzDateEdit *date;
};

} // namespace

TEST(Screenshots, SampleFormComboDateAndMessageBox)
{
    ChangeResourceStringsHun();
    // As the program starts: the framework's own scaling is off, so the
    // pictures show the platform's dots per inch alone.
    NeedScaleEnabled = false;
    auto *form = TqzForm::create<TSampleForm>();
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Events are processed briefly so that layout and painting finish before the checks and the
    // grab.
    ProcessEventsFor(50);
    EXPECT_EQ(QFontInfo(form->font()).family(), QStringLiteral("Liberation Sans"));
    ExpectUnclipped(form);
    Save(QStringLiteral("form"), form);

    form->banks->setFocus();
    form->banks->showPopup();
    ProcessEventsFor(50);
    // The open list lives in its own top-level window, which is grabbed instead of the combo box.
    QWidget *popup = form->banks->view()->window();
    ASSERT_TRUE(popup->isVisible());
    // The popup must be at least as wide as the width the combo box last dropped to.
    EXPECT_GE(popup->width(), form->banks->lastDroppedWidth());
    Save(QStringLiteral("combo-open"), popup);
    form->banks->hidePopup();

    form->date->setFocus();
    // F2 opens the date edit's calendar, as the next assertion requires.
    QTest::keyClick(form->date, Qt::Key_F2);
    ProcessEventsFor(50);
    ASSERT_TRUE(form->date->calendar()->isVisible());
    Save(QStringLiteral("date-calendar"), form->date->calendar());
    // Escape goes to the focused widget, which closes the calendar before the message boxes
    // appear.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    std::unique_ptr<QMessageBox> box(CreateMessageDialog(
        QString::fromUtf8("Az őrzött árfolyamok felülírásra kerülnek.\nBiztosan folytatja a műveletet?"),
        mtConfirmation, MsgDlgButtons({mbYes, mbNo, mbCancel}), form));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    ProcessEventsFor(50);
    ExpectUnclipped(box.get());
    Save(QStringLiteral("message-box"), box.get());
    box->hide();
    std::unique_ptr<QMessageBox> error(
        CreateMessageDialog(QString::fromUtf8("Hibás dátum! (2026.13.45)"), mtError, MsgDlgButtons({mbOK}), form));
    error->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(error.get()));
    ProcessEventsFor(50);
    Save(QStringLiteral("message-error"), error.get());
    // The boxes are parented to the form, so they are deleted through their unique_ptrs before the
    // form is deleted; otherwise the form would delete them first and the unique_ptrs would delete
    // them again.
    error.reset();
    box.reset();
    // The text uses "\r\n" line breaks, and each button is given as a "name=caption" pair.
    std::unique_ptr<TqzDialog> own(CreateQzDialog(
        QString::fromUtf8("A kiválasztott bank árfolyamai nem érhetők el.\r\nPróbálja újra később, vagy válasszon másik forrást."),
        mtError, {QStringLiteral("mbOk=Ok"), QStringLiteral("mbRetry=Újra")}));
    own->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(own.get()));
    ProcessEventsFor(50);
    Save(QStringLiteral("qzdialog"), own.get());
    own.reset();
    // Puts back the switch and the English table for the tests that run later.
    NeedScaleEnabled = true;
    delete form;
    ResetResourceStrings();
}
