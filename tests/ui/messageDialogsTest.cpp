// The application's exception display, the unattended message box, the
// program's message box with its recorder reports, option and automatic
// answers, and the message sink of the lower units.

#include "tests/ui/uiTestSupport.h"

#include "foundation/activationListenerToList.h"
#include "foundation/ui/QzDialogs.h"
#include "foundation/ui/qzDialogAutomation.h"
#include "foundation/ui/qzResStringHun.h"
#include "platform/gui/guiApplication.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlResStrings.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Throws from event() for QEvent::User, so the test can check that an exception raised during
// event delivery reaches the exception hook.
class TThrowingObject : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw Exception(QStringLiteral("from an event"));
        return QObject::event(e);
    }
};

// Holds attended mode for one scope; the nullopt in the destructor restores the default, which is
// unattended on the offscreen platform.
struct TAttended
{
    TAttended() { SetGuiUnattended(false); }
    ~TAttended() { SetGuiUnattended(std::nullopt); }
};

// The number of entries the recorder holds. These tests treat the recorder as a
// TActivationListenerToList.
qsizetype RecordedCount()
{
    return static_cast<TActivationListenerToList *>(ActivationListener)->Count();
}

// The payload of the newest entry; there must be at least one entry.
QString LastRecorded()
{
    auto *l = static_cast<TActivationListenerToList *>(ActivationListener);
    return l->Entry(l->Count() - 1).payload;
}

} // namespace

TEST(GuiApplication, GuardAndNotifyHandExceptionsToTheDisplayAndTheLoopGoesOn)
{
    QStringList seen;
    // The previous hook is kept and put back after the run, so the later tests get the usual
    // display.
    const TExceptionHook previous = SetOnException([&](const std::exception &e, QObject *) {
        seen << ExceptionMessage(e);
    });
    bool after = false;
    // A throwing handler wrapped in GuardEvent runs from a zero timer, and a posted User event
    // throws from event(); the 5 ms timer checks that the loop still runs after both.
    QTimer::singleShot(0, qApp, [] { GuardEvent([] { throw Exception(QStringLiteral("in a handler")); }); });
    TThrowingObject thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTimer::singleShot(5, qApp, [&] { after = true; });
    ProcessEventsFor(30);
    SetOnException(previous);
    EXPECT_TRUE(after);
    // The handler's exception is seen first, then the one from the event.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("in a handler"), QStringLiteral("from an event")}));
}

TEST(GuiApplication, UnattendedDisplayPrintsWithTheApplicationTitle)
{
    // The offscreen platform makes the program unattended by default.
    ASSERT_TRUE(GuiUnattended()); // offscreen
    TStderrCapture capture;
    HandleException(Exception(QStringLiteral("Rossz érték")));
    // The caption is the application title.
    EXPECT_EQ(capture.Text(), QString::fromUtf8("Zorvant: Rossz érték\n"));
}

TEST(MessageDialogs, UnattendedBoxPrintsAndTakesTheDefaultAnswer)
{
    struct TCase
    {
        TMsgDlgButtons buttons;
        int expected;
    };
    // The expected default answers: OK wins over Cancel and Yes, Yes over No, No over Cancel and
    // Abort over Retry. No buttons at all give Cancel.
    const TCase cases[] = {
        {MsgDlgButtons({mbOK}), mrOk},
        {MsgDlgButtons({mbYes, mbNo}), mrYes},
        {MsgDlgButtons({mbOK, mbCancel, mbYes}), mrOk},
        {MsgDlgButtons({mbNo, mbCancel}), mrNo},
        {MsgDlgButtons({mbRetry, mbAbort}), mrAbort},
        {0, mrCancel},
    };
    for (const TCase &c : cases) {
        TStderrCapture capture;
        EXPECT_EQ(MessageDlgQz(QStringLiteral("sor1\r\nsor2"), mtWarning, c.buttons, 0), c.expected) << c.buttons;
        // The \r\n is printed as \n, after the warning caption.
        EXPECT_EQ(capture.Text(), ResString(rsMsgDlgWarning) + QStringLiteral(": sor1\nsor2\n"));
    }
}

TEST(MessageDialogs, PressedButtonGivesItsModalResult)
{
    TAttended attended;
    // Back to the English captions, so buttons can be found by texts like "&No".
    ResetResourceStrings();
    struct TCase
    {
        TMsgDlgButtons buttons;
        QString press; // empty: closed with Escape
        int expected;
    };
    const TCase cases[] = {
        {MsgDlgButtons({mbYes, mbNo, mbCancel}), QStringLiteral("&No"), mrNo},
        {MsgDlgButtons({mbYes, mbNo, mbCancel}), QString(), mrCancel},
        {MsgDlgButtons({mbYes, mbNo}), QString(), mrNo},
        {MsgDlgButtons({mbAbort, mbRetry, mbIgnore}), QStringLiteral("&Ignore"), mrIgnore},
        {MsgDlgButtons({mbYes, mbAll, mbNoToAll, mbYesToAll}), QStringLiteral("&All"), mrAll},
        {MsgDlgButtons({mbYes, mbAll, mbNoToAll, mbYesToAll}), QStringLiteral("Yes to &All"), mrYesToAll},
        {MsgDlgButtons({mbOK, mbHelp, mbClose}), QStringLiteral("&Close"), mrClose},
        {MsgDlgButtons({mbOK, mbHelp}), QStringLiteral("&Help"), mrHelp},
    };
    for (const TCase &c : cases) {
        // An empty press means Escape is sent to the box: it gives Cancel when Cancel is offered,
        // and No for a Yes/No box.
        if (c.press.isEmpty())
            WhenModalShown([](QWidget *w) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &esc);
            });
        else
            ClickMessageBoxButton(c.press);
        EXPECT_EQ(MessageDlgQz(QStringLiteral("?"), mtConfirmation, c.buttons, 0), c.expected) << c.press.toStdString();
    }
}

TEST(MessageDialogs, ClosingTheWindowWithoutAButtonGivesCancel)
{
    TAttended attended;
    // Closing the window gives Cancel even for a box that has no Cancel button.
    for (const TMsgDlgButtons buttons : {MsgDlgButtons({mbYes, mbNo}), MsgDlgButtons({mbOK})}) {
        WhenModalShown([](QWidget *w) { w->close(); }); // the window's close box
        EXPECT_EQ(MessageDlgQz(QStringLiteral("?"), mtConfirmation, buttons, 0), mrCancel) << buttons;
    }
}

TEST(MessageDialogs, OkIsYesOptionOnlyForConfirmationsOfferingYes)
{
    TAttended attended;
    ResetResourceStrings();
    const TMsgDlgButtons okYes = MsgDlgButtons({mbOK, mbYes});
    ClickMessageBoxButton(QStringLiteral("OK"));
    // Without the option, OK answers Ok. With mdoOkIsYes, a confirmation offering Yes answers Yes.
    // A warning with the same buttons still answers Ok.
    EXPECT_EQ(MessageDlgQzEx(QStringLiteral("?"), mtConfirmation, okYes, 0, 0), mrOk);
    ClickMessageBoxButton(QStringLiteral("OK"));
    EXPECT_EQ(MessageDlgQzEx(QStringLiteral("?"), mtConfirmation, okYes, 0, mdoOkIsYes), mrYes);
    ClickMessageBoxButton(QStringLiteral("OK"));
    EXPECT_EQ(MessageDlgQzEx(QStringLiteral("?"), mtWarning, okYes, 0, mdoOkIsYes), mrOk);
}

TEST(MessageDialogs, ReportsToTheRecorderByTypeName)
{
    // Swallows whatever the unattended boxes print.
    TStderrCapture quiet;
    const struct
    {
        int type;
        const char *name;
    } cases[] = {{mtWarning, "Warning"}, {mtError, "Error"}, {mtInformation, "Information "},
                 {mtConfirmation, "Confirmation"}, {mtCustom, "Custom"}, {7, "Unknown"}};
    for (const auto &c : cases) {
        const qsizetype before = RecordedCount();
        ReportMessageDialog(QStringLiteral("szöveg"), c.type);
        ASSERT_EQ(RecordedCount(), before + 1);
        auto *l = static_cast<TActivationListenerToList *>(ActivationListener);
        EXPECT_TRUE(l->Entry(l->Count() - 1).payload.contains(QStringLiteral("MessageDlg  [ ") + QLatin1String(c.name)
                                                             + QStringLiteral(" ]")))
            << l->Entry(l->Count() - 1).payload.toStdString();
    }
    // Switched off, or without a recorder: shown, nothing recorded.
    ActivationListenerEnabled = false;
    qsizetype before = RecordedCount();
    EXPECT_EQ(ShowMessageQz(QStringLiteral("x")), mrOk);
    EXPECT_EQ(RecordedCount(), before);
    ActivationListenerEnabled = true;
    TActivationListener *saved = ActivationListener;
    ActivationListener = nullptr;
    EXPECT_EQ(ShowMessageQz(QStringLiteral("x")), mrOk);
    ActivationListener = saved;
    before = RecordedCount();
    EXPECT_EQ(ShowMessageQz(QStringLiteral("látszik")), mrOk);
    EXPECT_EQ(RecordedCount(), before + 1);
    EXPECT_TRUE(LastRecorded().contains(QStringLiteral("látszik")));
}

TEST(MessageDialogs, AutomaticAnswerShowsNothingAndHungarianCaptionsAreSet)
{
    // Attended, so a box would really be shown. The 20 in WhenModalShown rejects such a box, and
    // the flag then fails the test.
    TAttended attended; // a shown box would wait for ever; the safety net below fails then
    ChangeResourceStringsHun();
    TDialogAutomation automation;
    automation.state = 2;
    // For confirmations, the answer "NO" is paired with the text "törölni", which the message
    // below contains.
    automation.Map(mtConfirmation) = {{QStringLiteral("NO"), QStringLiteral("törölni")}};
    QStringList log;
    automation.OnLog = [&](const QString &line) { log << line; };
    AutomationObject = &automation;
    bool shown = false;
    WhenModalShown([&](QWidget *w) {
        shown = true;
        static_cast<QDialog *>(w)->reject();
    }, 20);
    EXPECT_EQ(MessageDlgQz(QStringLiteral("Biztos törölni akarja?"), mtConfirmation,
                           MsgDlgButtons({mbYes, mbNo, mbCancel}), 0),
              mrNo);
    AutomationObject = nullptr;
    ProcessEventsFor(300);
    EXPECT_FALSE(shown);
    // The second log line names the button the automation pressed.
    EXPECT_EQ(log.value(1), QString::fromUtf8("MessageDlg >>> a következő gombot kell megnyomni >>> mbNo"));

    // What that box would have shown.
    std::unique_ptr<QMessageBox> box(
        CreateMessageDialog(QStringLiteral("?"), mtConfirmation, MsgDlgButtons({mbYes, mbNo, mbCancel, mbAll})));
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Jóváhagyás"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    QStringList texts;
    for (QAbstractButton *b : box->buttons())
        texts << b->text();
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Igen"), QStringLiteral("&Mind"), QStringLiteral("&Nem"),
                                  QString::fromUtf8("Mégsem")}));
    // Yes is the default button.
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("&Igen"));
    // The Hungarian caption for each type; a custom box carries the application title.
    const QPair<TMsgDlgType, QString> captions[] = {{mtWarning, QStringLiteral("Figyelem")},
                                                    {mtError, QStringLiteral("Hiba")},
                                                    {mtInformation, QString::fromUtf8("Információ")},
                                                    {mtCustom, QStringLiteral("Zorvant")}};
    for (const auto &c : captions)
        EXPECT_EQ(std::unique_ptr<QMessageBox>(CreateMessageDialog(QString(), c.first, MsgDlgButtons({mbOK})))
                      ->windowTitle(),
                  c.second);

    // Qt's own standard buttons, not set by us, read from the table too.
    QMessageBox plain;
    plain.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Close);
    EXPECT_EQ(plain.button(QMessageBox::Yes)->text(), QStringLiteral("&Igen"));
    EXPECT_EQ(plain.button(QMessageBox::No)->text(), QStringLiteral("&Nem"));
    EXPECT_EQ(plain.button(QMessageBox::Cancel)->text(), QString::fromUtf8("Mégsem"));
    EXPECT_EQ(plain.button(QMessageBox::Close)->text(), QString::fromUtf8("Be&zár"));
    QDialogButtonBox buttonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    EXPECT_EQ(buttonBox.button(QDialogButtonBox::Help)->text(), QString::fromUtf8("Sugó"));
    // Back to English, so the later tests match English captions.
    ResetResourceStrings();
}

TEST(MessageDialogs, SinkShowsTheMessageBoxOfTheCallersType)
{
    // With the sink installed, a lower unit's message prints with its type's caption and is
    // recorded with its type name. The sink is removed at the end of the test.
    InstallQzDialogsMessageSink();
    for (const auto &c : {QPair<TMsgDlgType, QString>{mtError, QStringLiteral("Error")},
                          QPair<TMsgDlgType, QString>{mtWarning, QStringLiteral("Warning")}}) {
        TStderrCapture capture;
        const qsizetype before = RecordedCount();
        ShowGuiMessage(QStringLiteral("Sikertelen Commit!"), c.first);
        EXPECT_EQ(capture.Text(), ResString(c.first == mtError ? rsMsgDlgError : rsMsgDlgWarning)
                                      + QStringLiteral(": Sikertelen Commit!\n"));
        ASSERT_EQ(RecordedCount(), before + 1);
        auto *l = static_cast<TActivationListenerToList *>(ActivationListener);
        EXPECT_TRUE(l->Entry(l->Count() - 1).payload.contains(c.second));
    }
    RemoveQzDialogsMessageSink();
}
